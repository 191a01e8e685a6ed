// A home is found by its own settings wherever it lies: paths inside it are
// relative, and the start takes them against the home it was given.
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Connection {
    const char *name;
    TDatabase TdmFBackEnd::*db;
    const char *file; // relative to the home
};

const Connection kConnections[] = {
    {"front POS", &TdmFBackEnd::DBGavo, "Data/FRONTPOS.FDB"},
    {"office application", &TdmFBackEnd::dbGavAppData, "Office/POSAPP.FDB"},
    {"office system", &TdmFBackEnd::dbGavSysData, "Office/POSSYS.FDB"},
    {"office stock", &TdmFBackEnd::dbGavStkData, "Office/POSSTK.FDB"},
    {"office history", &TdmFBackEnd::dbFrontPosCtr, "Office/POSHIS.FDB"},
};

class CopiedHome : public ::testing::Test {
protected:
    void SetUp() override {
        original = dir.File("original");
        copy = dir.File("elsewhere/copy");
        MakeTestHome(original);
        QDir().mkpath(dir.File("elsewhere"));
        ASSERT_EQ(QProcess::execute("cp", {"-r", original, copy}), 0);
    }
    void TearDown() override {
        SysSettings().Devices.EnableTOVLog = false;
        SysSettings().Devices.TOVLogFileName.clear();
    }
    QString InCopy(const QString &file) const { return QDir::cleanPath(QDir(copy).filePath(file)); }

    TempDir dir;
    QString original, copy;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(CopiedHome, OpensTheCopysOwnDatabasesAndLogs) {
    TSysUtil su(copy);
    TdmFBackEnd be;
    be.ConnectDatabases();
    ASSERT_TRUE(be.Connected()) << script.Texts().join('\n').toStdString();
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join('\n').toStdString();
    for (const Connection &c : kConnections) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((be.*c.db).Location(), InCopy(c.file));
    }
    EXPECT_EQ(su.SetupIni, InCopy("Office/Setup.ini"));
    EXPECT_EQ(su.RegisterIni, InCopy("Office/Register.ini"));

    // A row written through the copy lands in the copy's file only.
    be.DBGavo.ExecSQL("update TMP_VERSION set M_VERSION = 77");
    be.DisconnectAll();
    for (const QString &home : {copy, original}) {
        TDatabase db(QStringLiteral("check"));
        db.SetParam("SERVER NAME", QDir(home).filePath("Data/FRONTPOS.FDB"));
        db.Open();
        EXPECT_EQ(db.SelectValue("select M_VERSION from TMP_VERSION").toInt(), home == copy ? 77 : 31)
            << home.toStdString();
    }

    // The TOV log of the demo settings goes to the copy's Log folder too.
    ASSERT_TRUE(SysSettings().Devices.EnableTOVLog);
    be.WriteTovLog(QStringLiteral("Copied home"));
    EXPECT_TRUE(QFile::exists(InCopy("Log/TOV.txt")));
    EXPECT_FALSE(QFile::exists(QDir(original).filePath("Log/TOV.txt")));
}

TEST_F(CopiedHome, TrainingModeOpensTheCopysTrainingFiles) {
    TIniFile(QDir(copy).filePath("VEVU.ini")).WriteString("DATABASE REGISTRATION", "FRONT_POS_RUNNING_MODE", "T");
    TIniFile(QDir(copy).filePath("Office/Register.ini")).WriteString("DATABASE", "DEFAULT", "T");
    ASSERT_TRUE(QDir(original).removeRecursively()); // nothing of the original can be used
    TSysUtil su(copy);
    TdmFBackEnd be;
    be.ConnectDatabases();
    ASSERT_TRUE(be.Connected()) << script.Texts().join('\n').toStdString();
    EXPECT_EQ(be.DBGavo.Location(), InCopy("Data/TRAINING.FDB"));
    EXPECT_EQ(SysSettings().Office.OfficeAppDb, InCopy("Office/TRAINAPP.FDB"));
    EXPECT_EQ(SysSettings().Office.OfficeHisDb, InCopy("Office/TRAINHIS.FDB"));
}

// A path the shop set itself, outside the home, is used as written.
TEST_F(CopiedHome, AnAbsolutePathSetByTheShopIsKept) {
    const QString shared = dir.File("shared/POSSTK.FDB");
    QDir().mkpath(dir.File("shared"));
    ASSERT_TRUE(QFile::copy(QDir(original).filePath("Office/POSSTK.FDB"), shared));
    TIniFile(QDir(copy).filePath("Office/Register.ini")).WriteString("DATABASE", "POSSTK_FILE", shared);
    TSysUtil su(copy);
    TdmFBackEnd be;
    be.ConnectDatabases();
    ASSERT_TRUE(be.Connected()) << script.Texts().join('\n').toStdString();
    EXPECT_EQ(be.dbGavStkData.Location(), shared);
}

// How a path from the settings is taken, for the files of the home and for
// database locations (which may name a server or an engine alias).
struct PathCase {
    const char *name;
    const char *value;
    const char *file;     // expected HomePath; "=" for unchanged, "~/" for inside the home
    const char *database; // expected HomeDatabasePath, same notation
};

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, IsTakenAgainstTheHomeOnlyWhenPlainRelative) {
    const PathCase &c = GetParam();
    TempDir home;
    home.Write("Data/FRONTPOS.FDB", "db");
    home.Write("LOCAL.FDB", "db");
    TSysUtil su(home.Path());
    auto expected = [&](const char *e) {
        const QString s = QString::fromUtf8(e);
        if (s == QLatin1String("=")) return QString::fromUtf8(c.value);
        if (s.startsWith(QLatin1String("~/"))) return home.Path() + s.mid(1);
        return s;
    };
    EXPECT_EQ(HomePath(QString::fromUtf8(c.value)), expected(c.file));
    EXPECT_EQ(HomeDatabasePath(QString::fromUtf8(c.value)), expected(c.database));
}

const PathCase kPathCases[] = {
    {"RelativeWithFolder", "Data/FRONTPOS.FDB", "~/Data/FRONTPOS.FDB", "~/Data/FRONTPOS.FDB"},
    {"WindowsSeparators", "Data\\FRONTPOS.FDB", "~/Data/FRONTPOS.FDB", "~/Data/FRONTPOS.FDB"},
    {"DotFolder", "./Log/../Log/TOV.txt", "~/Log/TOV.txt", "~/Log/TOV.txt"},
    {"MissingFileStillInTheHome", "Office/GONE.FDB", "~/Office/GONE.FDB", "~/Office/GONE.FDB"},
    {"BareNameOfAFileInTheHome", "LOCAL.FDB", "~/LOCAL.FDB", "~/LOCAL.FDB"},
    {"BareNameThatMayBeAnAlias", "employee", "~/employee", "="},
    {"Absolute", "/srv/gavo/POSAPP.FDB", "=", "="},
    {"ServerAndPath", "dbhost:/srv/gavo/POSAPP.FDB", "=", "="},
    {"ServerPortAndAlias", "dbhost/3051:posapp", "=", "="},
    {"ServerWithRelativeLookingPath", "dbhost:Data/FRONTPOS.FDB", "=", "="},
    {"Url", "inet://dbhost/posapp", "=", "="},
    {"WindowsDrive", "C:\\Gavo\\Data\\FRONTPOS.FDB", "=", "="},
    {"WindowsShare", "\\\\office\\gavo\\POSAPP.FDB", "=", "="},
    {"Empty", "", "=", "="},
};

INSTANTIATE_TEST_SUITE_P(Settings, SettingsPath, ::testing::ValuesIn(kPathCases),
                         [](const auto &info) { return std::string(info.param.name); });
