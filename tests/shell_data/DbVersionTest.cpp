#include "platform/Errors.h"
#include "platform/clock/Clock.h"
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
                         "CREATE TABLE POS_SALES (SALES_STORE VARCHAR(6), SALES_CTRNO VARCHAR(6), "
                         "SALES_TRANSNO INTEGER, SALES_STATUS VARCHAR(2), SALES_COMPLETE VARCHAR(1));"
                         "CREATE TABLE POS_SALESDTL (SDTL_STORE VARCHAR(6), SDTL_CTRNO VARCHAR(6), "
                         "SDTL_TRANSNO INTEGER, SDTL_STATUS VARCHAR(2));"
                         "CREATE TABLE POS_SUBDTL (SD_STORE VARCHAR(6), SD_CTRNO VARCHAR(6), SD_TRANSNO INTEGER, "
                         "SD_STATUS VARCHAR(2));"
                         "CREATE TABLE POS_PAYMENT (PYMT_STORE VARCHAR(6), PYMT_CTRNO VARCHAR(6), "
                         "PYMT_TRANSNO INTEGER, PYMT_STATUS VARCHAR(2));";

class DbVersion : public ::testing::Test {
protected:
    DbVersion()
        : su(home.Path()),
          tdb(QStringLiteral("OLDFRONT"), {TempDatabase::DbScript("domains.sql"), QString::fromLatin1(kOldSchema)}) {
        be.DBGavo.Params = {"USER NAME=SYSDBA", "PASSWORD=", "server name=" + tdb.Path()};
        be.DBGavo.Open();
        // The update's pause after each statement moves fixed ticks on
        // instead of holding the test up.
        Clock::SetTicks(0);
    }
    ~DbVersion() override { Clock::SetTicks(-1); }
    void SetVersion(const QVariant &v) {
        be.DBGavo.ExecSQL("delete from TMP_VERSION");
        be.DBGavo.ExecSQL("insert into TMP_VERSION (M_VERSION) values (?)", {v});
        be.DB_VERSION.Close();
        be.DB_VERSION.Open();
    }
    // The refund reference columns as a database of version 12 or 13 has them.
    void AddReferenceColumns(const char *type) {
        for (const char *column :
             {"POS_SALES ADD SALES_TRANSNO_RF", "POS_SALESDTL ADD SDTL_TRANSNO_RF", "POS_PAYMENT ADD PYMT_TRANSNO_RF"})
            be.DBGavo.ExecSQL(QStringLiteral("ALTER TABLE %1 %2 DEFAULT ''")
                                  .arg(QString::fromLatin1(column), QString::fromLatin1(type)));
    }
    int Width(const char *column) {
        return be.DBGavo
            .SelectValue("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
                         "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$FIELD_NAME = ?",
                         {QString::fromLatin1(column)})
            .toInt();
    }
    int Columns(const char *table) {
        return be.DBGavo
            .SelectValue("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?",
                         {QString::fromLatin1(table)})
            .toInt();
    }

    TempDir home;
    TSysUtil su;
    TdmFBackEnd be;
    TempDatabase tdb;
    ui::ScriptedUi script;
};

// The entries up to version 15, the ones this schema is made for: later
// ones change tables it does not have.
QList<TUpdateEntry> UpToFifteen(const QString &dbVersion) {
    QList<TUpdateEntry> l = UpdateEntries(dbVersion);
    for (auto &e : l)
        if (e.Version > QLatin1String("0015")) e.Ticked = false;
    return l;
}

int Ticked(const QList<TUpdateEntry> &l) {
    int n = 0;
    for (const auto &e : l) n += e.Ticked;
    return n;
}

} // namespace

TEST(DbVersionList, ProgramVersionAndTicksByDatabaseVersion) {
    // The release text says 13; the widening of the refund reference, the
    // completion procedure and every change after them are newer, and the
    // program waits for them.
    EXPECT_GE(ProgramDbVersion(), QStringLiteral("0015"));
    const auto all = UpToFifteen("0000");
    ASSERT_EQ(Ticked(all), 36);
    EXPECT_EQ(all[4].Sql, QStringLiteral("ALTER TABLE POS_SALES ADD SALES_GSTAMT_S D_MONEY DEFAULT 0"));
    EXPECT_EQ(all[0].Alias, QStringLiteral("DBData"));
    struct Case {
        const char *db;
        int ticked;
    };
    for (const Case c :
         {Case{"0000", 36}, Case{"0011", 36}, Case{"0012", 13}, Case{"0013", 4}, Case{"0014", 1}, Case{"0015", 0}})
        EXPECT_EQ(Ticked(UpToFifteen(c.db)), c.ticked) << c.db;
}

TEST_F(DbVersion, OutOfDateByPaddedTextComparison) {
    struct Case {
        QVariant stored;
        bool outOfDate;
    };
    const int newest = ProgramDbVersion().toInt();
    for (const Case &c :
         {Case{11, true}, Case{14, true}, Case{newest - 1, true}, Case{newest, false}, Case{QVariant(), true}}) {
        SetVersion(c.stored);
        EXPECT_EQ(DatabaseOutOfDate(), c.outOfDate) << c.stored.toString().toStdString();
    }
    SetVersion(QVariant());
    EXPECT_EQ(PaddedDbVersion(be.DB_VERSION), QStringLiteral("0000"));
}

TEST_F(DbVersion, UpdateFromElevenRunsEveryEntryAndSetsFifteen) {
    SetVersion(11);
    QStringList log;
    auto r = RunDatabaseUpdate(UpToFifteen("0011"), [&](const QString &l) { log << l; });
    EXPECT_EQ(r.Run, 36);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(Clock::Ticks(), 36 * 150) << "a pause after every statement";
    EXPECT_EQ(r.VersionSet, QStringLiteral("0015"));
    EXPECT_EQ(PaddedDbVersion(be.DB_VERSION), QStringLiteral("0015"));
    EXPECT_EQ(Columns("POS_SALES"), 5 + 12 + 9);
    for (const char *column : {"SALES_TRANSNO_RF", "SDTL_TRANSNO_RF", "PYMT_TRANSNO_RF"})
        EXPECT_EQ(Width(column), 40) << column;
    EXPECT_TRUE(log.first().endsWith(" Updating (1) 0012............"));
    EXPECT_EQ(log.last(), QStringLiteral("Updating [COMPLETED]"));
    EXPECT_EQ(script.LastText(), QStringLiteral("[UPDATE] completed !"));

    // The new completion procedure: a suspended sale paid in full becomes a
    // finished sale, its payment too.
    be.DBGavo.ExecSQL("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_STATUS, SALES_COMPLETE) "
                      "values ('S01', 'C01', 7, 'SP', 'F')");
    be.DBGavo.ExecSQL("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_STATUS) "
                      "values ('S01', 'C01', 7, 'SP')");
    be.DBGavo.ExecSQL("execute procedure PRCSETCOMPLETED ('S01', 'C01', 7, 'T', '')");
    EXPECT_EQ(be.DBGavo.SelectValue("select SALES_STATUS || SALES_COMPLETE from POS_SALES").toString(), "NST");
    EXPECT_EQ(be.DBGavo.SelectValue("select PYMT_STATUS from POS_PAYMENT").toString(), "NS");
}

TEST_F(DbVersion, NothingTickedLogsOnlyCompletion) {
    const int newest = ProgramDbVersion().toInt();
    SetVersion(newest);
    QStringList log;
    auto r = RunDatabaseUpdate(UpdateEntries(ProgramDbVersion()), [&](const QString &l) { log << l; });
    EXPECT_EQ(r.Run, 0);
    EXPECT_EQ(log, QStringList{"Updating [COMPLETED]"});
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), newest);
}

TEST_F(DbVersion, AColumnAlreadyThereCountsAsDone) {
    SetVersion(12);
    AddReferenceColumns("D_SHORTDESC");
    be.DBGavo.ExecSQL("ALTER TABLE POS_SALES ADD SALES_CUSTOMERTEL D_PTC");
    auto r = RunDatabaseUpdate(UpToFifteen("0012"), {});
    EXPECT_EQ(r.Run, 13);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(r.VersionSet, QStringLiteral("0015"));
    // The duplicate column was still reported to the operator.
    EXPECT_EQ(script.messages.size(), 2u);
}

TEST_F(DbVersion, AFailedStatementDoesNotAdvanceTheVersion) {
    SetVersion(11);
    be.DBGavo.ExecSQL("DROP TABLE POS_PAYMENT"); // the four payment columns cannot be added
    QStringList log;
    auto r = RunDatabaseUpdate(UpToFifteen("0011"), [&](const QString &l) { log << l; });
    // and the widening of the payment's refund reference, and the procedure
    // that completes the payments of a suspended sale
    EXPECT_EQ(r.Failed, 6);
    EXPECT_TRUE(r.VersionSet.isEmpty());
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 11);
    EXPECT_TRUE(DatabaseOutOfDate());
    EXPECT_TRUE(log.contains("         Error    (20) 0012............"));
    EXPECT_EQ(log.last(), QStringLiteral("Updating [NOT COMPLETED]"));
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
}

// A database of version 13 made by the scripts of its day holds the refund
// reference in 20 characters: a store and terminal code of six and a receipt
// number would not fit, and the sale could not be written. The update widens
// all three copies and keeps what they hold.
TEST_F(DbVersion, UpdateFromThirteenWidensTheRefundReference) {
    SetVersion(13);
    AddReferenceColumns("VARCHAR(20)");
    be.DBGavo.ExecSQL("insert into POS_SALES (SALES_STORE, SALES_TRANSNO_RF) values ('S01', 'S01|C01|7')");
    const QString longest = QStringLiteral("STORE1|TERM01|") + QString(26, QLatin1Char('9'));
    ASSERT_EQ(longest.size(), 40);
    EXPECT_THROW(be.DBGavo.ExecSQL("update POS_SALES set SALES_TRANSNO_RF = ?", {longest}), EDatabaseError);

    auto r = RunDatabaseUpdate(UpToFifteen(PaddedDbVersion(be.DB_VERSION)), {});
    EXPECT_EQ(r.Run, 4);
    EXPECT_EQ(r.Failed, 0);
    EXPECT_EQ(r.VersionSet, QStringLiteral("0015"));
    EXPECT_EQ(PaddedDbVersion(be.DB_VERSION), QStringLiteral("0015"));
    for (const char *column : {"SALES_TRANSNO_RF", "SDTL_TRANSNO_RF", "PYMT_TRANSNO_RF"})
        EXPECT_EQ(Width(column), 40) << column;
    EXPECT_EQ(be.DBGavo.SelectValue("select SALES_TRANSNO_RF from POS_SALES").toString(), QStringLiteral("S01|C01|7"));
    be.DBGavo.ExecSQL("update POS_SALES set SALES_TRANSNO_RF = ?", {longest});
    EXPECT_EQ(be.DBGavo.SelectValue("select SALES_TRANSNO_RF from POS_SALES").toString(), longest);
}
