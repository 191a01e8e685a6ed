#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "demohome/DemoHome.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {
QMap<QString, QDateTime> Snapshot(const QString &dir) {
    QMap<QString, QDateTime> m;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString f = it.next();
        m[f] = QFileInfo(f).lastModified();
    }
    return m;
}

// Every file of a folder with its bytes, by path relative to it.
QMap<QString, QByteArray> Contents(const QString &dir) {
    QMap<QString, QByteArray> m;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        m[QDir(dir).relativeFilePath(f.fileName())] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    }
    return m;
}

void Touch(const QString &path, const QByteArray &bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
} // namespace

TEST(DemoHome, MakesSettingsAndDatabasesAndASecondRunChangesNothing) {
    TempDir dir;
    const QString home = dir.File("home");
    EXPECT_FALSE(DemoHome::Exists(home));
    DemoHome::Make(home);
    EXPECT_TRUE(DemoHome::Exists(home));
    EXPECT_EQ(DemoHome::Check(home).kind, DemoHome::HomeState::Ready);
    for (const auto &spec : DemoHome::Databases())
        EXPECT_TRUE(QFile::exists(QDir(home).filePath(spec.fileName))) << spec.fileName.toStdString();
    TIniFile vevu(QDir(home).filePath("VEVU.ini"));
    const QString front = vevu.ReadString("DATABASE REGISTRATION", "FRONT_POS_APPLICATION_FILE", "");
    EXPECT_EQ(front, QStringLiteral("Data/FRONTPOS.FDB"));

    // The front POS database opens and holds its version row.
    {
        TDatabase db(QStringLiteral("DBData"));
        db.SetParam("SERVER NAME", QDir(home).filePath(front));
        db.Open();
        EXPECT_EQ(db.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 31);
    }
    // Each database is made faster without its writes synced, but a shop's
    // must have them: they are on in every file made.
    for (const auto &spec : DemoHome::Databases()) {
        TDatabase db(QStringLiteral("MADE-") + spec.kind);
        db.SetParam("SERVER NAME", QDir(home).filePath(spec.fileName));
        db.Open();
        EXPECT_EQ(db.SelectValue("select MON$FORCED_WRITES from MON$DATABASE").toInt(), 1)
            << spec.fileName.toStdString();
    }

    const auto before = Snapshot(home);
    DemoHome::Make(home);
    EXPECT_EQ(Snapshot(home), before);
}

TEST(DemoHome, AMissingDatabaseIsMadeAgainAndAnExistingSettingIsKept) {
    TempDir dir;
    const QString home = dir.File("home");
    DemoHome::Make(home);
    TIniFile setup(QDir(home).filePath("Office/Setup.ini"));
    setup.WriteString("GENERAL", "AMT_PICTURE", "#,##0.000");
    QFile::remove(QDir(home).filePath("Office/POSSTK.FDB"));
    DemoHome::Make(home);
    EXPECT_TRUE(QFile::exists(QDir(home).filePath("Office/POSSTK.FDB")));
    EXPECT_EQ(TIniFile(QDir(home).filePath("Office/Setup.ini")).ReadString("GENERAL", "AMT_PICTURE", ""),
              QStringLiteral("#,##0.000"));
}

// The demo shop sells by weight: its quantity picture shows a whole
// quantity without decimals and a weight with up to three (its grams), and
// lets a typed quantity carry them.
TEST(DemoHome, TheQuantityPictureSuitsAShopSellingByWeight) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);
    const QString picture = TIniFile(QDir(home).filePath("Office/Setup.ini")).ReadString("GENERAL", "QTY_PICTURE", "");
    EXPECT_EQ(picture, QStringLiteral("#0.###"));
    EXPECT_EQ(PictureDecimals(FirstPictureSection(picture)), 3);
    EXPECT_EQ(FormatQuantity(picture, 12), QStringLiteral("12"));
    EXPECT_EQ(FormatQuantity(picture, 0.75), QStringLiteral("0.75"));
}

TEST(DemoHome, NoSettingHoldsThePathOfTheFolderItWasMadeIn) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);
    for (const QString name : {"VEVU.ini", "Kelv.ini", "Office/Register.ini", "Office/Setup.ini"}) {
        const QByteArray text = dir.Read("home/" + name);
        ASSERT_FALSE(text.isEmpty()) << name.toStdString();
        EXPECT_FALSE(text.contains(dir.Path().toUtf8())) << name.toStdString() << ":\n" << text.toStdString();
    }
}

// What the start does with a folder, by what the folder holds.
struct HomeCase {
    const char *name;
    std::function<void(const QString &home, const QString &made)> prepare; // made: a finished demo home
    DemoHome::HomeState::Kind expected;
    QStringList named; // texts the refusal must hold
};

class HomeCheck : public ::testing::TestWithParam<HomeCase> {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        MakeTestHome(s_dir->File("made"));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static TempDir *s_dir;
};
TempDir *HomeCheck::s_dir = nullptr;

void CopyFile(const QString &made, const QString &home, const QString &name) {
    QDir().mkpath(QFileInfo(QDir(home).filePath(name)).absolutePath());
    ASSERT_TRUE(QFile::copy(QDir(made).filePath(name), QDir(home).filePath(name))) << name.toStdString();
}

TEST_P(HomeCheck, DecidesWhetherToMakeTheDemoShop) {
    const HomeCase &c = GetParam();
    TempDir dir;
    const QString home = dir.File("home");
    c.prepare(home, s_dir->File("made"));
    const auto before = Contents(dir.Path());
    const DemoHome::HomeState state = DemoHome::Check(home);
    EXPECT_EQ(state.kind, c.expected) << state.message.toStdString();
    for (const QString &text : c.named)
        EXPECT_TRUE(state.message.contains(text)) << text.toStdString() << " not in: " << state.message.toStdString();
    if (c.expected == DemoHome::HomeState::Refuse) {
        EXPECT_TRUE(state.message.contains(home));
    }
    EXPECT_EQ(Contents(dir.Path()), before) << "the check changes nothing";
}

const HomeCase kHomeCases[] = {
    {"NewFolder", [](const QString &, const QString &) {}, DemoHome::HomeState::MakeDemo, {}},
    {"EmptyFolder",
     [](const QString &home, const QString &) { QDir().mkpath(home); },
     DemoHome::HomeState::MakeDemo,
     {}},
    {"FinishedHome",
     [](const QString &home, const QString &made) {
         for (const QString name : {"VEVU.ini", "Kelv.ini", "Data/FRONTPOS.FDB"}) CopyFile(made, home, name);
     },
     DemoHome::HomeState::Ready,
     {}},
    // A first run stopped while its first database was being made.
    {"OnlyFoldersAndAHalfMadeDatabase",
     [](const QString &home, const QString &) {
         QDir().mkpath(QDir(home).filePath("Office"));
         Touch(QDir(home).filePath("Data/FRONTPOS.FDB.part"));
     },
     DemoHome::HomeState::MakeDemo,
     {}},
    // A configured home that lost its database settings and front database:
    // its counter settings and office databases are still there.
    {"LostSettingsAndFrontDatabase",
     [](const QString &home, const QString &made) {
         for (const QString name : {"Kelv.ini", "Office/Register.ini", "Office/POSAPP.FDB"}) CopyFile(made, home, name);
     },
     DemoHome::HomeState::Refuse,
     {"VEVU.ini", "FRONTPOS.FDB", "--home"}},
    {"LostOnlySettings",
     [](const QString &home, const QString &made) {
         for (const QString name : {"Data/FRONTPOS.FDB", "Office/POSAPP.FDB"}) CopyFile(made, home, name);
     },
     DemoHome::HomeState::Refuse,
     {"VEVU.ini"}},
    {"ProgramFolderWithoutSettings",
     [](const QString &home, const QString &) {
         Touch(QDir(home).filePath("gavo-pos"), "\x7f"
                                                "ELF");
     },
     DemoHome::HomeState::Refuse,
     {"VEVU.ini", "FRONTPOS.FDB"}},
    {"LogsLeftInTheLogFolder",
     [](const QString &home, const QString &) { Touch(QDir(home).filePath("Log/TOV.txt")); },
     DemoHome::HomeState::Refuse,
     {"VEVU.ini"}},
    {"AFileInPlaceOfTheFolder",
     [](const QString &home, const QString &) { Touch(home); },
     DemoHome::HomeState::Refuse,
     {"not a folder"}},
};

INSTANTIATE_TEST_SUITE_P(Folders, HomeCheck, ::testing::ValuesIn(kHomeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A first run cut short (here: one database could not be made) is finished
// by the next start, even though it already holds databases and folders.
TEST(DemoHome, AnInterruptedFirstRunIsFinishedNotRefused) {
    TempDir dir;
    const QString made = dir.File("made");
    MakeTestHome(made);
    const QString home = dir.File("home");
    for (const auto &spec : DemoHome::Databases())
        if (spec.fileName != QLatin1String("Office/POSHIS.FDB")) CopyFile(made, home, spec.fileName);
    // A folder where the database is made stops Make at that database.
    QDir().mkpath(QDir(home).filePath("Office/POSHIS.FDB.part/in-the-way"));
    EXPECT_THROW(DemoHome::Make(home), EPosError);
    EXPECT_FALSE(DemoHome::Exists(home));
    EXPECT_EQ(DemoHome::Check(home).kind, DemoHome::HomeState::MakeDemo);

    QDir(QDir(home).filePath("Office/POSHIS.FDB.part")).removeRecursively();
    CopyFile(made, home, "Office/POSHIS.FDB"); // spares the test making it from the scripts
    DemoHome::Make(home);
    EXPECT_EQ(DemoHome::Check(home).kind, DemoHome::HomeState::Ready);
    EXPECT_EQ(QDir(home).entryList({"*.unfinished"}, QDir::Files | QDir::Hidden), QStringList());
}

// Settings cut short: the database settings are there but the counter
// settings were never written; the mark left by Make sends it back to Make.
TEST(DemoHome, SettingsCutShortAreFinished) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);
    ASSERT_TRUE(QFile::remove(QDir(home).filePath("Office/Setup.ini")));
    ASSERT_TRUE(QFile::remove(QDir(home).filePath("Kelv.ini")));
    Touch(QDir(home).filePath("demo-home.unfinished"));
    EXPECT_EQ(DemoHome::Check(home).kind, DemoHome::HomeState::MakeDemo);
    DemoHome::Make(home);
    EXPECT_TRUE(QFile::exists(QDir(home).filePath("Office/Setup.ini")));
    EXPECT_TRUE(QFile::exists(QDir(home).filePath("Kelv.ini")));
    EXPECT_EQ(DemoHome::Check(home).kind, DemoHome::HomeState::Ready);
}
