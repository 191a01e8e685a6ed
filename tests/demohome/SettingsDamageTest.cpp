// Damaged settings files at start: the cashier is told which file, a copy of
// it is kept before anything is written, and a file that cannot be used at
// all stops the start with a message instead of a crash.
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniCheck.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Builds a TSysUtil on temporary homes whose settings files are damaged, sound, absent or
// unusable, and checks what the start reports, keeps and rewrites. Most tests write raw bytes, run
// the start, and then look at the messages collected by the scripted interface and at the files
// left in the folder. The clock is held at kStart, so the name of a kept copy is known beforehand.
// The last test goes one step further and connects the back end, because Register.ini is checked
// at connection.
const QDateTime kStart(QDate(2025, 2, 3), QTime(14, 15, 7));
// The suffix is the held time written as date and time of day: 3 February 2025, 14:15:07 gives
// 20250203-141507. Change kStart and this name together.
const char kCopy[] = "Kelv.ini.damaged-20250203-141507";

class SettingsDamage : public ::testing::Test {
protected:
    void SetUp() override { Clock::Set(kStart); }
    // The clock is set through static calls and outlives the fixture, so a null time replaces
    // kStart before the next test runs.
    void TearDown() override { Clock::Set(QDateTime()); }
    // Matches copies of whichever settings file, numbered ones too, but only directly in the home
    // and not in its subfolders.
    QStringList Copies() const { return QDir(home.Path()).entryList({"*.damaged-*"}, QDir::Files); }

    TempDir home;
    ui::ScriptedUi script;
};

// A Kelv.ini whose counter settings survive in its readable lines.
const QByteArray kGood = "[HARDWARE SETTING]\r\nDisplayLDN=MYPOLE\r\n";

struct DamagedCase {
    const char *name;
    QByteArray bytes;
    const char *reason;  // in the message
    // Compared as the beginning of the repaired file, because the start adds defaults after it. An
    // empty value matches whatever the file begins with.
    QByteArray repaired; // the readable part that must be left before defaults are added
};

// SettingsDamage is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DamagedKelv : public SettingsDamage, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedKelv, IsNamedCopiedAsItWasAndRepaired) {
    const DamagedCase &c = GetParam();
    home.Write("Kelv.ini", c.bytes);
    {
        // The inner scope ends this start before the files are compared and before the second
        // TSysUtil is built below.
        TSysUtil su(home.Path());
        ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join('\n').toStdString();
        const auto &m = script.messages[0];
        EXPECT_EQ(m.type, ui::MsgType::Error);
        EXPECT_TRUE(m.text.contains(home.File("Kelv.ini") + " is damaged")) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QString::fromLatin1(c.reason))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(home.File(kCopy))) << m.text.toStdString();
        if (c.repaired.contains("MYPOLE")) {
            EXPECT_EQ(su.DisplayLDN, QStringLiteral("MYPOLE"));
        }
        // No case holds a readable printer name, so this value can only come from the defaults.
        EXPECT_EQ(su.PrinterLDN, QStringLiteral("GAVOPRINTER")) << "lost settings take their defaults";
    }
    EXPECT_EQ(Copies(), QStringList{kCopy});
    EXPECT_EQ(home.Read(kCopy), c.bytes) << "the copy holds the file as it was found";
    EXPECT_TRUE(home.Read("Kelv.ini").startsWith(c.repaired));
    EXPECT_FALSE(IniCheck::Check(home.File("Kelv.ini")));

    // The next start finds a sound file: no message, no second copy.
    script.Clear();
    // With the clock moved on, an unwanted second copy would get a new stamp and raise the count
    // below.
    Clock::Advance(60 * 1000);
    { TSysUtil again(home.Path()); }
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(Copies().size(), 1);
}

const DamagedCase kDamaged[] = {
    {"Empty", QByteArray(), "it is empty", QByteArray()},
    {"ZeroFilledTail", kGood + QByteArray(512, '\0'), "line 3 cannot be read", kGood},
    {"CutInAKey", kGood + "Printer Po", "line 3 cannot be read", kGood},
    {"CutInASectionHeader", kGood + "[RECEIPT SETT", "line 3 cannot be read", kGood},
    {"BinaryJunkBetweenSettings", "[HARDWARE SETTING]\r\n\x8b\x1f\x03\xff\x02junk\r\nDisplayLDN=MYPOLE\r\n",
     "line 2 cannot be read", kGood},
    {"SeveralBadLines", kGood + "garbage\r\nmore garbage\r\n=no name\r\n", "line 3 and 2 more cannot be read", kGood},
    {"Utf16Text", QByteArray("\xff\xfe[\0H\0]\0\r\0\n\0", 12), "cannot be read", QByteArray()},
};

INSTANTIATE_TEST_SUITE_P(Contents, DamagedKelv, ::testing::ValuesIn(kDamaged),
                         [](const auto &info) { return std::string(info.param.name); });

struct SoundCase {
    const char *name;
    QByteArray bytes;
};

class SoundKelv : public SettingsDamage, public ::testing::WithParamInterface<SoundCase> {};

// Files the settings reader understands are never called damaged.
TEST_P(SoundKelv, StartsWithoutAMessage) {
    const SoundCase &c = GetParam();
    home.Write("Kelv.ini", c.bytes);
    { TSysUtil su(home.Path()); }
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_TRUE(Copies().isEmpty());
}

// Several entries are close neighbours of damaged ones. "KEY=1" without a line end is whole, while
// the cut "Printer Po" has no equals sign; a file of blank lines is sound, while one of no bytes
// is damaged.
const SoundCase kSound[] = {
    {"CrLfWithByteOrderMark", "\xEF\xBB\xBF[HARDWARE SETTING]\r\nDisplayLDN=MYPOLE\r\n"},
    {"Latin1Text", "[RECEIPT SETTING]\nHEADER1=Caf\xE9 \xC0 la carte\n"},
    {"CommentsBlanksAndTabs", "; till\n# counter 1\n\n[A]\n\tKEY = value with = sign\n   \n"},
    {"KeyBeforeAnySection", "ORPHAN=1\n[A]\nKEY=1\n"},
    {"LastLineWithoutLineEnd", "[A]\nKEY=1"},
    {"BlanksOnly", "\n\n  \n"},
    {"DosEndOfFileMark", "[A]\r\nKEY=1\r\n\x1A"},
};

INSTANTIATE_TEST_SUITE_P(Contents, SoundKelv, ::testing::ValuesIn(kSound),
                         [](const auto &info) { return std::string(info.param.name); });

// Absent and empty differ: an empty Kelv.ini is reported and copied, an absent one is created
// without a word.
TEST_F(SettingsDamage, AMissingKelvIniIsAFirstRunNotDamage) {
    { TSysUtil su(home.Path()); }
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(QFile::exists(home.File("Kelv.ini")));
    EXPECT_TRUE(Copies().isEmpty());
}

// Nothing can be read from these or written to them: the start stops with
// an error that names the file, and the folder is left as it was.
TEST_F(SettingsDamage, AFolderInPlaceOfASettingsFileStopsTheStart) {
    for (const char *name : {"Kelv.ini", "VEVU.ini"}) {
        TempDir folder;
        ASSERT_TRUE(QDir().mkpath(folder.File(name)));
        try {
            TSysUtil su(folder.Path());
            // Reached only if the constructor returns. It records the failure without leaving the
            // loop, so the other file name is still tried.
            ADD_FAILURE() << name << ": the start went on";
        } catch (const EPosError &e) {
            EXPECT_TRUE(e.Message().contains(folder.File(name) + " cannot be used")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("folder")) << e.Message().toStdString();
        }
        // A constructor that throws never gets its destructor run, so the global pointer must not
        // be left set by the failed start.
        EXPECT_EQ(SysUtil, nullptr);
        // Hidden entries are listed too, so a leftover whose name begins with a dot would show up.
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{name});
        EXPECT_TRUE(QFileInfo(folder.File(name)).isDir());
    }
    EXPECT_TRUE(script.messages.empty()) << "the caller shows the error, once";
}

TEST_F(SettingsDamage, ARunawayKelvIniStopsTheStartWithAMessage) {
    home.Write("Kelv.ini", kGood);
    // Grows the file to one byte over the limit; the readable settings at its beginning do not
    // save it.
    ASSERT_TRUE(QFile(home.File("Kelv.ini")).resize(TIniFile::LargestFile + 1));
    try {
        TSysUtil su(home.Path());
        ADD_FAILURE() << "the start went on";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(home.File("Kelv.ini") + " cannot be used: it is larger than 16 MB"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(QFileInfo(home.File("Kelv.ini")).size(), TIniFile::LargestFile + 1);
    EXPECT_TRUE(Copies().isEmpty());
}

TEST_F(SettingsDamage, APipeInPlaceOfKelvIniStopsTheStartWithoutWaiting) {
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // start that simply opened the file would hang. Mode 0600 lets the owner read and write, so
    // the refusal is not one of permission.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.File("Kelv.ini")).constData(), 0600), 0);
    EXPECT_THROW(TSysUtil su(home.Path()), EPosError);
}

TEST_F(SettingsDamage, ACopyNeverReplacesAnEarlierOne) {
    // A line without an equals sign is damage, and the held clock leads to the name already taken
    // by the next file, so the new copy gets "-2".
    home.Write("Kelv.ini", "first junk");
    home.Write(kCopy, "an earlier copy");
    { TSysUtil su(home.Path()); }
    EXPECT_EQ(home.Read(kCopy), QByteArray("an earlier copy"));
    EXPECT_EQ(home.Read(QString(kCopy) + "-2"), QByteArray("first junk"));
}

// The office settings files read at connection get the same check.
TEST_F(SettingsDamage, ADamagedRegisterIniIsNamedAndTheRestStillRead) {
    const QString demo = home.File("demo");
    MakeTestHome(demo);
    const QString reg = QDir(demo).filePath("Office/Register.ini");
    QFile f(reg);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The leading line end keeps the broken header on a line of its own, so the settings before it
    // stay readable.
    f.write("\n[LICENSEE\n");
    f.close();
    TSysUtil su(demo);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_TRUE(be.Connected());
    ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join('\n').toStdString();
    EXPECT_TRUE(script.LastText().contains(reg + " is damaged")) << script.LastText().toStdString();
    EXPECT_EQ(su.ShopName, QStringLiteral("GAVO DEMO MART"));
    // The copy lies beside Register.ini in Office, where Copies() does not look.
    EXPECT_EQ(QDir(QDir(demo).filePath("Office")).entryList({"Register.ini.damaged-*"}).size(), 1);
}

} // namespace
