/*
 * Tests how a front POS database is found out of date and brought up to the version of the
 * program. UpdateEntries lists the statements and ticks those the given version still needs,
 * RunDatabaseUpdate executes the ticked ones and stores the new version, and DatabaseOutOfDate
 * compares the stored version with the program's. The fixture builds an old schema in a temporary
 * database, and SetVersion puts it at a chosen starting point.
 */
#include "platform/data/DBDataSet.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/DbVersion.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A front POS database from before the columns of the update list.
const char *kOldSchema = "sql:"
                         "CREATE TABLE TMP_VERSION (M_VERSION D_SMALLINT);"
                         "CREATE TABLE MAS_PAYMENT (M_CODE VARCHAR(20) NOT NULL PRIMARY KEY);"
                         "CREATE TABLE POS_SALES (SALES_STORE VARCHAR(6));"
                         "CREATE TABLE POS_SALESDTL (SDTL_STORE VARCHAR(6));"
                         "CREATE TABLE POS_PAYMENT (PYMT_STORE VARCHAR(6));";

class DbVersion : public ::testing::Test {
protected:
    // domains.sql has to run first, because the old schema uses the domain D_SMALLINT without
    // defining it.
    DbVersion()
        : su(home.Path()),
          tdb(QStringLiteral("OLDFRONT"), {TempDatabase::DbScript("domains.sql"), QString::fromLatin1(kOldSchema)}) {
        be.DBGavo.Params = {"USER NAME=SYSDBA", "PASSWORD=", "server name=" + tdb.Path()};
        be.DBGavo.Open();
    }
    // Leaves exactly one version row. The dataset is reopened because an open one would still hold
    // the row read earlier.
    void SetVersion(const QVariant &v) {
        be.DBGavo.ExecSQL("delete from TMP_VERSION");
        be.DBGavo.ExecSQL("insert into TMP_VERSION (M_VERSION) values (?)", {v});
        be.DB_VERSION.Close();
        be.DB_VERSION.Open();
    }
    // Counts the table's rows in the Firebird system catalogue, one per column. Unquoted names are
    // stored in capitals, so the name must be passed that way.
    int Columns(const char *table) {
        return be.DBGavo.SelectValue("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?",
                                     {QString::fromLatin1(table)})
            .toInt();
    }

    TempDir home;
    TSysUtil su;
    TdmFBackEnd be;
    TempDatabase tdb;
    ui::ScriptedUi script;
};

int Ticked(const QList<TUpdateEntry> &l) {
    int n = 0;
    for (const auto &e : l) n += e.Ticked;
    return n;
}

} // namespace

TEST(DbVersionList, ProgramVersionAndTicksByDatabaseVersion) {
    EXPECT_EQ(ProgramDbVersion(), QStringLiteral("0013"));
    const auto all = UpdateEntries("0000");
    ASSERT_EQ(all.size(), 32);
    EXPECT_EQ(all[4].Sql, QStringLiteral("ALTER TABLE POS_SALES ADD SALES_GSTAMT_S D_MONEY DEFAULT 0"));
    EXPECT_EQ(all[0].Alias, QStringLiteral("DBData"));
    struct Case {
        const char *db;
        int ticked;
    };
    // From 0012 on 9 entries remain of the 32, so 23 belong to the step before. A database newer
    // than the program, 0014, gets no ticks.
    for (const Case c : {Case{"0000", 32}, Case{"0011", 32}, Case{"0012", 9}, Case{"0013", 0}, Case{"0014", 0}})
        EXPECT_EQ(Ticked(UpdateEntries(c.db)), c.ticked) << c.db;
}

// Versions are compared as text padded to four digits; unpadded, "9" would sort after "13". A null
// version counts as "0000" and so is out of date.
TEST_F(DbVersion, OutOfDateByPaddedTextComparison) {
    struct Case {
        QVariant stored;
        bool outOfDate;
    };
    for (const Case &c : {Case{11, true}, Case{12, true}, Case{13, false}, Case{QVariant(), true}}) {
        SetVersion(c.stored);
        EXPECT_EQ(DatabaseOutOfDate(), c.outOfDate) << c.stored.toString().toStdString();
    }
    SetVersion(QVariant());
    EXPECT_EQ(PaddedDbVersion(be.DB_VERSION), QStringLiteral("0000"));
}

TEST_F(DbVersion, UpdateFromElevenRunsEveryEntryAndSetsThirteen) {
    SetVersion(11);
    QStringList log;
    auto r = RunDatabaseUpdate(UpdateEntries("0011"), [&](const QString &l) { log << l; });
    EXPECT_EQ(r.Run, 32);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(r.VersionSet, QStringLiteral("0013"));
    EXPECT_FALSE(DatabaseOutOfDate());
    // The old table has one column and the update adds 21 to it.
    EXPECT_EQ(Columns("POS_SALES"), 1 + 12 + 9);
    EXPECT_TRUE(log.first().endsWith(" Updating (1) 0012............"));
    EXPECT_EQ(log.last(), QStringLiteral("Updating [COMPLETED]"));
    EXPECT_EQ(script.LastText(), QStringLiteral("[UPDATE] completed !"));
}

// An empty run still ends with the completion line, and the stored version stays at 13.
TEST_F(DbVersion, NothingTickedLogsOnlyCompletion) {
    SetVersion(13);
    QStringList log;
    auto r = RunDatabaseUpdate(UpdateEntries("0013"), [&](const QString &l) { log << l; });
    EXPECT_EQ(r.Run, 0);
    EXPECT_EQ(log, QStringList{"Updating [COMPLETED]"});
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 13);
}

// One of the nine columns is added beforehand, so its statement fails as a duplicate. It must
// count as run and not as failed, or the version could not move on.
TEST_F(DbVersion, AColumnAlreadyThereCountsAsDone) {
    SetVersion(12);
    be.DBGavo.ExecSQL("ALTER TABLE POS_SALES ADD SALES_CUSTOMERTEL D_PTC");
    auto r = RunDatabaseUpdate(UpdateEntries("0012"), {});
    EXPECT_EQ(r.Run, 9);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(r.VersionSet, QStringLiteral("0013"));
    // The duplicate column was still reported to the operator.
    EXPECT_EQ(script.messages.size(), 2u);
}

// The run goes on after an error, which is why all four failures are counted. The version stays at
// 11, so the update is offered again, and columns added this time will then count as done.
TEST_F(DbVersion, AFailedStatementDoesNotAdvanceTheVersion) {
    SetVersion(11);
    be.DBGavo.ExecSQL("DROP TABLE POS_PAYMENT"); // the four payment columns cannot be added
    QStringList log;
    auto r = RunDatabaseUpdate(UpdateEntries("0011"), [&](const QString &l) { log << l; });
    EXPECT_EQ(r.Failed, 4);
    EXPECT_TRUE(r.VersionSet.isEmpty());
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 11);
    EXPECT_TRUE(DatabaseOutOfDate());
    EXPECT_TRUE(log.contains("         Error    (20) 0012............"));
    EXPECT_EQ(log.last(), QStringLiteral("Updating [NOT COMPLETED]"));
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
}
