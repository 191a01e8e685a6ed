// Several counters share one set of databases through a Firebird server: the
// settings files of a home point the connections at the server, and what one
// counter writes the other reads.
#include "FbServer.h"

#include "platform/data/Database.h"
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
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const QString kReg = QStringLiteral("DATABASE REGISTRATION");

struct Connection {
    const char *name;
    TDatabase TdmFBackEnd::*db;
    QString file; // relative to the home
};

const std::vector<Connection> &Connections() {
    static const std::vector<Connection> c = {
        {"front POS", &TdmFBackEnd::DBGavo, QStringLiteral("Data/FRONTPOS.FDB")},
        {"office application", &TdmFBackEnd::dbGavAppData, QStringLiteral("Office/POSAPP.FDB")},
        {"office system", &TdmFBackEnd::dbGavSysData, QStringLiteral("Office/POSSYS.FDB")},
        {"office stock", &TdmFBackEnd::dbGavStkData, QStringLiteral("Office/POSSTK.FDB")},
        {"office history", &TdmFBackEnd::dbFrontPosCtr, QStringLiteral("Office/POSHIS.FDB")},
    };
    return c;
}

// Every user table of a database with its row count.
std::map<QString, int> RowCounts(TDatabase &db) {
    std::map<QString, int> counts;
    for (const QString &table : db.TableNames())
        counts[table] = db.SelectValue(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
    return counts;
}

class ServerBackEnd : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();
        home = dir.File("home");
        MakeTestHome(home);
        PointSettingsAtServer(TestFbServer::kPassword);
    }

    QString Path(const QString &file) const { return QDir(home).filePath(file); }
    QString ServerLocation(const QString &file) const { return server.HostName() + ':' + Path(file); }

    // The same settings files as the embedded home, turned to the server.
    void PointSettingsAtServer(const QString &officePassword) { PointHomeAtServer(home, server, {}, officePassword); }

    TempDir dir;
    TestFbServer server; // stops before the folder goes
    QString home;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(ServerBackEnd, TwoCountersShareTheDatabasesThroughTheServer) {
    TSysUtil su(home);
    std::map<QString, std::map<QString, int>> seenThroughServer;
    {
        TdmFBackEnd counter1;
        counter1.ConnectDatabases();
        ASSERT_TRUE(counter1.Connected()) << script.Texts().join('\n').toStdString();
        EXPECT_TRUE(script.messages.empty()) << script.Texts().join('\n').toStdString();
        EXPECT_EQ(SysSettings().Office.OfficeAppDb, ServerLocation("Office/POSAPP.FDB"));

        for (const Connection &c : Connections()) {
            TDatabase &db = counter1.*c.db;
            SCOPED_TRACE(c.name);
            EXPECT_EQ(db.Location(), ServerLocation(c.file));
            // The attachment is a network one, served by our server process
            // (an embedded open would show no protocol and this process).
            EXPECT_EQ(db.SelectValue("select trim(MON$REMOTE_PROTOCOL) from MON$ATTACHMENTS "
                                     "where MON$ATTACHMENT_ID = current_connection")
                          .toString(),
                      QStringLiteral("TCPv4"));
            EXPECT_EQ(db.SelectValue("select MON$SERVER_PID from MON$ATTACHMENTS "
                                     "where MON$ATTACHMENT_ID = current_connection")
                          .toLongLong(),
                      server.Pid());
        }

        TdmFBackEnd counter2;
        counter2.ConnectDatabases();
        ASSERT_TRUE(counter2.Connected()) << script.Texts().join('\n').toStdString();

        // Counter 1 moves its receipt number on; counter 2 sees it at once.
        const QString counterRow = "select CTR_RCPTNO from POS_COUNTER where CTR_STORE = ? and CTR_CODE = ?";
        ASSERT_EQ(counter2.DBGavo.SelectValue(counterRow, {"S01", "C01"}).toInt(), 1);
        EXPECT_EQ(counter1.DBGavo.ExecSQL("update POS_COUNTER set CTR_RCPTNO = ? where CTR_STORE = ? and CTR_CODE = ?",
                                          {57, "S01", "C01"}),
                  1);
        EXPECT_EQ(counter2.DBGavo.SelectValue(counterRow, {"S01", "C01"}).toInt(), 57);
        // And the other way round on an office database.
        counter2.dbGavSysData.ExecSQL("update MAS_STORE set M_ADDR3 = ? where M_CODE = ?", {"SHARED BY TWO", "S01"});
        EXPECT_EQ(
            counter1.dbGavSysData.SelectValue("select M_ADDR3 from MAS_STORE where M_CODE = ?", {"S01"}).toString(),
            QStringLiteral("SHARED BY TWO"));

        for (const Connection &c : Connections()) seenThroughServer[c.file] = RowCounts(counter1.*c.db);
    }
    ASSERT_GT(seenThroughServer["Data/FRONTPOS.FDB"].size(), 0u);
    ASSERT_GT(seenThroughServer["Office/POSAPP.FDB"].size(), 0u);
    server.Stop();

    // The files themselves, opened embedded once the server is gone, hold the
    // same rows and both counters' writes.
    for (const Connection &c : Connections()) {
        SCOPED_TRACE(c.name);
        TDatabase db(QStringLiteral("embedded"));
        db.SetParam("SERVER NAME", Path(c.file));
        ASSERT_NO_THROW(db.Open());
        EXPECT_EQ(RowCounts(db), seenThroughServer[c.file]);
        if (c.file == QLatin1String("Data/FRONTPOS.FDB")) {
            EXPECT_EQ(db.SelectValue("select CTR_RCPTNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'")
                          .toInt(),
                      57);
        }
        if (c.file == QLatin1String("Office/POSSYS.FDB")) {
            EXPECT_EQ(db.SelectValue("select M_ADDR3 from MAS_STORE where M_CODE = 'S01'").toString(),
                      QStringLiteral("SHARED BY TWO"));
        }
    }
}

// An embedded open takes any password; the server checks it, so a wrong
// office password stops the connection at the first office database.
TEST_F(ServerBackEnd, ServerRefusesAWrongOfficePassword) {
    PointSettingsAtServer(QStringLiteral("not-the-password"));
    TSysUtil su(home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    EXPECT_FALSE(be.Connected());
    EXPECT_TRUE(be.DBGavo.Connected());
    EXPECT_FALSE(be.dbGavAppData.Connected());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.LastText(),
              "server name=" + ServerLocation("Office/POSAPP.FDB") + "\n\rDatabase connection error.");
    EXPECT_THAT(script.LastText().toStdString(), Not(HasSubstr("not-the-password")));
}

// Without a server the tests must fail and say why, never pass or skip.
TEST(TestFbServerStart, NamesTheMissingServerProgram) {
    TestFbServer server(QStringLiteral("/nonexistent/firebird"));
    QString error;
    EXPECT_FALSE(server.Start(&error));
    EXPECT_THAT(error.toStdString(), HasSubstr("/nonexistent/firebird is missing"));
}
