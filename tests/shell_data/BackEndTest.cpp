/*
 * Runs the connection of TdmFBackEnd against a throwaway home and checks which databases open,
 * what the operator is told and what lands in the shared settings. The connection tests change the
 * ini files or database files first, then build TSysUtil on the home, then the module, and call
 * ConnectDatabases last, so the changes are in place when they are read. Results come back three
 * ways: the module's own databases, SysSettings(), and the messages collected by the scripted UI.
 * One failure arrives as an exception instead, when no set-up file can be found.
 */
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "demohome/DemoHome.h"
#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

class BackEnd : public ::testing::Test {
protected:
    BackEnd() {
        home = dir.File("home");
        MakeTestHome(home);
    }
    // Each call makes a new TIniFile on the path, so no test holds an ini object across the
    // connection.
    TIniFile Vevu() { return TIniFile(QDir(home).filePath("VEVU.ini")); }
    TIniFile Register() { return TIniFile(QDir(home).filePath("Office/Register.ini")); }
    TIniFile SetupIni() { return TIniFile(QDir(home).filePath("Office/Setup.ini")); }

    // Declared first and so destroyed last, after everything else in the fixture that may refer to
    // the directory.
    TempDir dir;
    QString home;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(BackEnd, ConnectsEveryDatabaseOfTheDemoHome) {
    SetupIni().WriteString("GENERAL", "QTY_PICTURE", "#,##0.000");
    SetupIni().WriteString("GENERAL", "AMT_PICTURE", "#0");
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_TRUE(be.Connected());
    EXPECT_TRUE(be.DatabasesConnected());
    EXPECT_TRUE(script.messages.empty()) << script.LastText().toStdString();
    EXPECT_EQ(su.ShopName, QStringLiteral("GAVO DEMO MART"));
    EXPECT_EQ(su.ReportHeader, QStringLiteral("GAVO DEMO MART (REG 0000001-X)"));
    EXPECT_EQ(su.RegisterIni, QDir(home).filePath("Office/Register.ini"));
    EXPECT_EQ(SysSettings().Office.RunningModeLabel, QStringLiteral("Application Mode"));
    // The decimals are the digits after the point in the picture: "#,##0.000" gives 3, and "#0",
    // which has no point, gives 0.
    EXPECT_EQ(SysSettings().Formats.QtyDecimals, 3);
    EXPECT_EQ(SysSettings().Formats.QtyPlaces, 3);
    EXPECT_EQ(SysSettings().Formats.AmtDecimals, 0);
    EXPECT_EQ(SysSettings().Formats.AmtPlaces, 0);
    EXPECT_TRUE(be.DB_VERSION.Active());
    EXPECT_EQ(be.DB_VERSION.FieldByName("M_VERSION")->AsInteger(), 31);

    // A second connection finds the version table and creates nothing.
    be.ConnectDatabases();
    EXPECT_TRUE(be.Connected());
    EXPECT_EQ(be.DBGavo.SelectValue("select count(*) from TMP_VERSION").toInt(), 1);
}

// The office set-up's Register.ini holds the office databases' password,
// wherever the set-up lies: found readable by others, it is narrowed at
// the connection, as VEVU.ini is at the start.
TEST_F(BackEnd, TheFilesWithTheDatabasePasswordAreKeptToTheirOwner) {
    const QString files[] = {QDir(home).filePath("VEVU.ini"), QDir(home).filePath("Office/Register.ini")};
    // Both files start out as 0644; otherwise the test could pass on files that were narrow from
    // the beginning.
    for (const QString &f : files)
        ASSERT_TRUE(
            QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    ASSERT_TRUE(be.Connected()) << script.LastText().toStdString();
    for (const QString &f : files) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0) << f.toStdString();
        // st_mode also carries the file type, so the mask keeps the permission bits alone. It
        // includes the set-id and sticky bits, making this an exact match with 0600.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << f.toStdString();
    }
}

TEST_F(BackEnd, VersionTableIsMadeWhenMissing) {
    {
        // The inner block ends this separate database object before the module is built, so the
        // table is already gone when ConnectDatabases looks for it.
        TDatabase db("tmp");
        db.SetParam("SERVER NAME", QDir(home).filePath("Data/FRONTPOS.FDB"));
        db.ExecSQL("DROP TABLE TMP_VERSION");
    }
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    // A table made by the connection starts at 8, while the one delivered with the demo home reads
    // 31, so the value shows which of the two is there.
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 8);
}

TEST_F(BackEnd, RunningModeIsCaseSensitiveAndAFailedConnectionNamesTheFile) {
    // A lower-case c selects no front database, leaving the file name empty. The path complaint
    // comes first; the connection is still tried and fails, which is why nothing follows "server
    // name=" in the second message.
    Vevu().WriteString("DATABASE REGISTRATION", "FRONT_POS_RUNNING_MODE", "c");
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_FALSE(be.Connected());
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[0].text, QStringLiteral("Invalid Path / Filename For Front Pos !"));
    EXPECT_EQ(script.messages[1].text, QStringLiteral("server name=\n\rDatabase connection error."));
    EXPECT_FALSE(be.dbGavAppData.Connected()) << "the databases after the failing one stay closed";
}

TEST_F(BackEnd, TrainingModeUsesTheTrainingFiles) {
    // The mode is set in two places, VEVU.ini and the office Register.ini. With both at T, the
    // front database and the office application database are each the training file.
    Vevu().WriteString("DATABASE REGISTRATION", "FRONT_POS_RUNNING_MODE", "T");
    Register().WriteString("DATABASE", "DEFAULT", "T");
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_TRUE(be.Connected());
    EXPECT_TRUE(be.DBGavo.Location().endsWith("Data/TRAINING.FDB"));
    EXPECT_TRUE(SysSettings().Office.OfficeAppDb.endsWith("Office/TRAINAPP.FDB"));
    EXPECT_EQ(SysSettings().Office.RunningModeLabel, QStringLiteral("Training Mode"));
}

TEST_F(BackEnd, MissingOfficeDatabaseStopsTheConnectionWithItsPath) {
    const QString stk = QDir(home).filePath("Office/POSSTK.FDB");
    QFile::remove(stk);
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_FALSE(be.Connected());
    // The databases open in a fixed order and the first failure ends it: the system database comes
    // before the stock database and is open, the counter database comes after and is not.
    EXPECT_TRUE(be.dbGavSysData.Connected());
    EXPECT_FALSE(be.dbFrontPosCtr.Connected());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.LastText(), "server name=" + stk + "\n\rDatabase connection error.");
}

TEST_F(BackEnd, RemoteOfficeFilesJoinServerAndFileWithoutSeparator) {
    Register().WriteString("DATABASE", "DATABASE_SERVER", "REMOTE");
    Register().WriteString("DATABASE", "SERVER_NAME", "127.0.0.1/1");
    // The two entries are joined as they stand, so the colon between server and path has to be
    // part of the file entry.
    Register().WriteString("DATABASE", "POSAPP_FILE_R", ":/srv/gavo/POSAPP.FDB");
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_EQ(SysSettings().Office.OfficeAppDb, QStringLiteral("127.0.0.1/1:/srv/gavo/POSAPP.FDB"));
    EXPECT_FALSE(be.Connected());
}

TEST_F(BackEnd, RemoteSetupFileFallsBackToTheBackupOrFails) {
    Vevu().WriteString("DATABASE REGISTRATION", "OFFICE_DATABASE_SERVER", "remote");
    Vevu().WriteString("DATABASE REGISTRATION", "OFFICE_REMOTE_SETUPINI", dir.File("gone/Setup.ini"));
    Vevu().WriteString("DATABASE REGISTRATION", "BACKUP_OFFICE_REMOTE_SETUPINI", dir.File("alsogone/Setup.ini"));
    {
        // This pair lives in its own block because the ini file changes afterwards; the second
        // attempt builds both objects anew.
        TSysUtil su(home);
        TdmFBackEnd be;
        try {
            be.ConnectDatabases();
            FAIL() << "no set-up file anywhere";
        } catch (const EPosError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Application Mode : Unable To Locate Remote Master And Backup Database"));
        }
    }
    // The master path still points nowhere; now only the backup exists, so a successful connection
    // proves the switch.
    Vevu().WriteString("DATABASE REGISTRATION", "BACKUP_OFFICE_REMOTE_SETUPINI",
                       QDir(home).filePath("Office/Setup.ini"));
    Vevu().WriteString("DATABASE REGISTRATION", "BACKUP_OFFICE_REMOTE_SERVER_NAME", "backup-host");
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_TRUE(SysSettings().Office.UsingBackupLocation);
    // The name in the message is the backup server name from VEVU.ini, not the path of the set-up
    // file that was used.
    EXPECT_EQ(script.messages.at(0).text, QStringLiteral("Back End Data Switch To Backup Location of \"backup-host\""));
    EXPECT_TRUE(be.Connected());
}

TEST_F(BackEnd, PasswordOtherThanTheDefaultIsStoredScrambled) {
    TSysUtil su(home);
    {
        TdmFBackEnd be;
        EXPECT_EQ(be.FrontPosPassword, QStringLiteral("plumacorn"));
    }
    // The password is read when the module is constructed, without any connection: the same
    // TSysUtil stays in use, and a new TdmFBackEnd is enough to pick up the changed entry.
    Vevu().WriteString("DATABASE REGISTRATION", "PASSWORD", EncodePassword("n3w-secret", kDbPasswordKey));
    TdmFBackEnd be;
    EXPECT_EQ(be.FrontPosPassword, QStringLiteral("n3w-secret"));
}
