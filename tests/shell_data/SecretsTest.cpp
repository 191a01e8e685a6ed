/*
 * Runs the back end with two known database passwords and then searches everything it showed or
 * logged for them. The passwords are encoded into the ini files first, because the back end reads
 * them from there when it connects. One good connection, four kinds of log and one failed
 * connection follow, and the messages and log files are searched last.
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
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

// The database passwords never reach a log file or a message, whatever
// happens on the way: a good connection, a failed one, and every log written.
TEST(Secrets, DatabasePasswordsStayOutOfLogsAndMessages) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);
    const QString frontSecret = QStringLiteral("Front-Secret-71");
    const QString officeSecret = QStringLiteral("Office-Secret-42");
    // Each password is stored encoded and has its own text, so a failure names the one that got
    // out.
    TIniFile(QDir(home).filePath("VEVU.ini"))
        .WriteString("DATABASE REGISTRATION", "PASSWORD", EncodePassword(frontSecret, kDbPasswordKey));
    TIniFile(QDir(home).filePath("Office/Register.ini"))
        .WriteString("DATABASE", "PASSWORD", EncodePassword(officeSecret, kDbPasswordKey));
    TIniFile kelv(QDir(home).filePath("Kelv.ini"));
    kelv.WriteString("FRONT POS SETTING", "Enable TOV_Log", "1");
    kelv.WriteString("FRONT POS SETTING", "TOV_Log FileName", QDir(home).filePath("Log/tov.txt"));
    kelv.WriteString("FRONT POS SETTING", "SAVE_AUDITTRAIL_EOD", "1");

    ui::ScriptedUi script;
    {
        // The inner block destroys both objects before the logs are read, so anything they write
        // while closing is searched too.
        TSysUtil su(home);
        TdmFBackEnd be;
        be.ConnectDatabases();
        ASSERT_TRUE(be.Connected());
        // Proves that the plain passwords were really in memory; without this the searches below
        // could pass with nothing to find.
        EXPECT_EQ(be.FrontPosPassword, frontSecret);
        EXPECT_EQ(be.OfficePassword, officeSecret);
        SysSettings().Session.TerminalInfo.Store = su.StoreCode = "S01";
        SysSettings().Session.TerminalInfo.Terminal = su.CounterCode = "C01";
        su.UserID = "C01";
        be.WriteTovLog("Program [START]");
        be.WriteAuditRoll("Login To Sales");
        be.WriteJournal("RECEIPT LINE");
        be.WriteTenderLog("SUBTOTAL 10.00");
        // A failed connection names the file, not the password.
        QFile::remove(QDir(home).filePath("Office/POSHIS.FDB"));
        be.ConnectDatabases();
        EXPECT_FALSE(be.Connected());
    }
    // The failed connection must have shown something, or the loop below would check nothing.
    ASSERT_FALSE(script.messages.empty());
    for (const auto &m : script.messages) {
        EXPECT_FALSE(m.text.contains(frontSecret)) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(officeSecret)) << m.text.toStdString();
    }
    int files = 0;
    QDirIterator it(QDir(home).filePath("Log"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        ++files;
        EXPECT_FALSE(text.contains(frontSecret.toUtf8())) << f.fileName().toStdString();
        EXPECT_FALSE(text.contains(officeSecret.toUtf8())) << f.fileName().toStdString();
    }
    // The minimum keeps the test from passing on an empty or half-filled log folder.
    EXPECT_GE(files, 5) << "every log was written";
}
