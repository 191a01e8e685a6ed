#include "shell/CompanionPrograms.h"

#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A companion stand-in: writes each argument it gets on a line of its own
// into <itself>.args (renamed into place, so a reader never sees half; by
// its full path, as some tests leave the PATH empty).
const QByteArray kRecorder =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\n";

class Companions : public ::testing::Test {
protected:
    Companions() : su(std::make_unique<TSysUtil>(dir.Path())) {}
    ~Companions() override {
        if (!savedPath.isNull()) qputenv("PATH", savedPath);
    }

    // A recorder at the path (relative to the home), executable.
    QString Recorder(const QString &relative) {
        const QString path = dir.File(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kRecorder);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return path;
    }
    // What the recorder at the path was started with; waits for it to run.
    static QStringList Recorded(const QString &recorder) {
        QFile f(recorder + ".args");
        for (QDeadlineTimer deadline(10000); !f.exists() && !deadline.hasExpired();) QThread::msleep(20);
        if (!f.open(QIODevice::ReadOnly)) return {"<not started>"};
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        lines.removeLast(); // after the last newline
        return lines;
    }
    void Set(const QString &key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(kCompanionSection, key, value);
    }
    // The PATH holds only that folder for the rest of the test.
    void OnlyOnPath(const QString &folder) {
        if (savedPath.isNull()) savedPath = qgetenv("PATH");
        qputenv("PATH", folder.toLocal8Bit());
    }

    TempDir dir;
    std::unique_ptr<TSysUtil> su;
    ui::ScriptedUi script;
    QByteArray savedPath;
};

struct StartCase {
    const char *name;
    TCompanion companion;
    const char *key;
    const char *program;   // as written in Kelv.ini; the recorder is made there
    const char *arguments; // nullptr: the key is not written
    TCompanionValues values;
    QStringList expected;
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }
class CompanionStarts : public Companions, public ::testing::WithParamInterface<StartCase> {};

} // namespace

TEST_P(CompanionStarts, WithItsArgumentListAndNoShell) {
    const StartCase &c = GetParam();
    const QString recorder = Recorder(QString::fromLatin1(c.program).replace('\\', '/'));
    Set(c.key, c.program);
    if (c.arguments) Set(QString::fromLatin1(c.key) + "_ARGUMENTS", c.arguments);
    ASSERT_TRUE(StartCompanionProgram(c.companion, c.values)) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Recorded(recorder), c.expected);
    EXPECT_TRUE(script.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Companions, CompanionStarts,
    ::testing::Values(
        // The reporting program gets the cashier's login as it always did; a
        // blank or a place-holder inside a value stays part of that value.
        StartCase{"SalesReportingGetsTheLogin",
                  TCompanion::SalesReporting,
                  "SALES_REPORTING",
                  "report.sh",
                  nullptr,
                  {{"USER", "C01"}, {"PASSWORD", "a b;%SHIFT%"}, {"SHIFT", "S1"}},
                  {"-C01", "-a b;%SHIFT%", "-S1", "-0"}},
        StartCase{"ShutDownPowersOff", TCompanion::ShutDown, "SHUT_DOWN", "bin/off.sh", nullptr, {}, {"poweroff"}},
        StartCase{"QuotedArgumentsStayWhole",
                  TCompanion::TimeManagement,
                  "TIME_MANAGEMENT",
                  "tms.sh",
                  "--kiosk \"two words\" $HOME",
                  {},
                  {"--kiosk", "two words", "$HOME"}},
        StartCase{"BackslashPathUnderTheHome", TCompanion::Backup, "BACKUP", "tools\\backup.sh", "", {}, {}},
        StartCase{
            "KeyboardWithoutArguments", TCompanion::OnScreenKeyboard, "ON_SCREEN_KEYBOARD", "osk.sh", nullptr, {}, {}}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

namespace {
struct ProblemCase {
    const char *name;
    TCompanion companion;
    const char *setTo;    // nullptr: not set
    const char *fileMode; // "plain": the setting names a file that is not executable
    QStringList mustSay;
};
void PrintTo(const ProblemCase &c, std::ostream *os) { *os << c.name; }
class CompanionProblems : public Companions, public ::testing::WithParamInterface<ProblemCase> {};
} // namespace

TEST_P(CompanionProblems, NameTheSettingToChange) {
    const ProblemCase &c = GetParam();
    OnlyOnPath(dir.File("empty-path")); // none of the desktop's programs is found
    if (c.setTo) Set(CompanionSpec(c.companion).Key, c.setTo);
    if (c.fileMode) dir.Write(c.setTo, "not a program");
    EXPECT_FALSE(StartCompanionProgram(c.companion, {{"USER", "C01"}}));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Warning);
    for (const QString &part : c.mustSay)
        EXPECT_TRUE(script.LastText().contains(part))
            << script.LastText().toStdString() << "\nlacks: " << part.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Companions, CompanionProblems,
    ::testing::Values(
        ProblemCase{"SetProgramMissing",
                    TCompanion::Backup,
                    "BackUtil.exe",
                    nullptr,
                    {"Backup Data", "\"BackUtil.exe\" not found", "[COMPANION PROGRAMS] BACKUP in Kelv.ini"}},
        ProblemCase{"NothingSetAndNoDefault",
                    TCompanion::SalesReporting,
                    nullptr,
                    nullptr,
                    {"Sales Reporting is not set up", "[COMPANION PROGRAMS] SALES_REPORTING in Kelv.ini"}},
        ProblemCase{"NoDefaultInstalled",
                    TCompanion::TaskManager,
                    nullptr,
                    nullptr,
                    {"none of gnome-system-monitor, xfce4-taskmanager, lxtask is installed",
                     "[COMPANION PROGRAMS] TASK_MANAGER in Kelv.ini"}},
        ProblemCase{"SetFileIsNotAProgram",
                    TCompanion::TimeManagement,
                    "tms.txt",
                    "plain",
                    {"is not a program that can be run", "[COMPANION PROGRAMS] TIME_MANAGEMENT in Kelv.ini"}}),
    [](const ::testing::TestParamInfo<ProblemCase> &info) { return std::string(info.param.name); });

TEST_F(Companions, AnUnsetKeyTakesTheFirstInstalledDefault) {
    // Two of the desktop's task managers are installed; the list's order decides.
    const QString lxtask = Recorder("path/lxtask");
    const QString xfce = Recorder("path/xfce4-taskmanager");
    OnlyOnPath(dir.File("path"));
    const TCompanionLaunch launch = ResolveCompanion(TCompanion::TaskManager);
    EXPECT_EQ(launch.Program, xfce);
    EXPECT_TRUE(launch.Problem.isEmpty());
    ASSERT_TRUE(StartCompanionProgram(TCompanion::TaskManager));
    EXPECT_EQ(Recorded(xfce), QStringList{});
    EXPECT_FALSE(QFile::exists(lxtask + ".args"));
}
