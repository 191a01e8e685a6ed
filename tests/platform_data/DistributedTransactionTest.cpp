// One transaction over two databases: what it writes on both shows on both
// at its commit, or on neither - whether it is rolled back, fails half way,
// is left without a commit, or its process is killed in the middle.
#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "support/CaseName.h"
#include "support/KilledChild.h"
#include "support/TempDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

const char *kSalesSchema = "sql:create table SALE (ID integer not null primary key, AMT numeric(15,4));";
const char *kBalanceSchema =
    "sql:create table BAL (CUST varchar(10) not null primary key, AMT numeric(15,4) check (AMT >= 0));"
    "insert into BAL values ('K1', 100);"
    "set term ^ ;"
    "create procedure ADD_BAL (C varchar(10), A numeric(15,4)) as "
    "begin update BAL set AMT = AMT + :A where CUST = :C; end^"
    "set term ; ^";

// A database of the pair opened a second time: another program's view.
class Outsider {
public:
    explicit Outsider(const QString &path) : m_db(QStringLiteral("OUTSIDER")) {
        m_db.SetParam(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
        m_db.SetParam(QStringLiteral("SERVER NAME"), path);
        m_db.Open();
    }
    QVariant Value(const QString &sql) { return m_db.SelectValue(sql); }

private:
    TDatabase m_db;
};

class DistributedTransaction : public ::testing::Test {
protected:
    DistributedTransaction()
        : front(QStringLiteral("DTXFRONT"), {QString::fromLatin1(kSalesSchema)}),
          stock(QStringLiteral("DTXSTOCK"), {QString::fromLatin1(kBalanceSchema)}) {}
    TDatabase &A() { return front.Db(); }
    TDatabase &B() { return stock.Db(); }
    // What another connection sees of each database.
    int Sales() { return Outsider(front.Path()).Value(QStringLiteral("select count(*) from SALE")).toInt(); }
    double Balance() {
        return Outsider(stock.Path()).Value(QStringLiteral("select AMT from BAL where CUST = 'K1'")).toDouble();
    }
    void WriteBoth(int id, double amount) {
        A().ExecSQL(QStringLiteral("insert into SALE (ID, AMT) values (?, ?)"), {id, amount});
        B().ExecSQL(QStringLiteral("update BAL set AMT = AMT - ? where CUST = 'K1'"), {amount});
    }
    TempDatabase front, stock;
};

TEST_F(DistributedTransaction, ACommitMakesTheWritesOfBothDatabasesVisible) {
    {
        TDistributedTransaction tx({&A(), &B()});
        WriteBoth(1, 30);
        // Nobody else sees either half before the commit.
        EXPECT_EQ(Sales(), 0);
        EXPECT_DOUBLE_EQ(Balance(), 100);
        tx.Commit();
        EXPECT_FALSE(tx.Active());
    }
    EXPECT_EQ(Sales(), 1);
    EXPECT_DOUBLE_EQ(Balance(), 70);
    EXPECT_FALSE(A().InTransaction());
    EXPECT_FALSE(B().InTransaction());
}

TEST_F(DistributedTransaction, ReadsInsideSeeItsOwnWritesOnBothDatabases) {
    TDistributedTransaction tx({&A(), &B()});
    WriteBoth(1, 30);
    EXPECT_EQ(A().SelectValue(QStringLiteral("select count(*) from SALE")).toInt(), 1);
    EXPECT_DOUBLE_EQ(B().SelectValue(QStringLiteral("select AMT from BAL where CUST = 'K1'")).toDouble(), 70);
    // Datasets read in it too.
    TQuery q;
    q.DatabaseName = QStringLiteral("DTXFRONT");
    q.SetSQL(QStringLiteral("select ID, AMT from SALE where ID = :id"));
    q.ParamByName(QStringLiteral("id"))->SetAsInteger(1);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("AMT"))->AsFloat(), 30);
}

TEST_F(DistributedTransaction, ARollbackUndoesBothDatabases) {
    TDistributedTransaction tx({&A(), &B()});
    WriteBoth(1, 30);
    tx.Rollback();
    EXPECT_EQ(Sales(), 0);
    EXPECT_DOUBLE_EQ(Balance(), 100);
    // A rolled back transaction cannot be committed by mistake.
    EXPECT_THROW(tx.Commit(), EDatabaseError);
}

TEST_F(DistributedTransaction, AStatementFailingOnTheSecondDatabaseLeavesNeither) {
    try {
        TDistributedTransaction tx({&A(), &B()});
        WriteBoth(1, 30);
        WriteBoth(2, 500); // the balance would fall below zero: refused
        tx.Commit();
        FAIL() << "the refused balance was committed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("DTXSTOCK"))) << e.what();
    }
    EXPECT_EQ(Sales(), 0);
    EXPECT_DOUBLE_EQ(Balance(), 100);
    // Both databases work on their own again.
    A().ExecSQL(QStringLiteral("insert into SALE (ID) values (9)"));
    EXPECT_EQ(Sales(), 1);
}

TEST_F(DistributedTransaction, AnUncommittedOneRollsBackWhenItEnds) {
    {
        TDistributedTransaction tx({&A(), &B()});
        WriteBoth(1, 30);
    }
    EXPECT_EQ(Sales(), 0);
    EXPECT_DOUBLE_EQ(Balance(), 100);
    EXPECT_FALSE(A().InTransaction());
}

TEST_F(DistributedTransaction, TransactionsOpenedInsideJoinIt) {
    TDistributedTransaction tx({&A(), &B()});
    {
        // As the sale core writes: its own transaction scope on one database.
        TTransaction inner(A());
        A().ExecSQL(QStringLiteral("insert into SALE (ID, AMT) values (1, 5)"));
        inner.Commit();
    }
    EXPECT_TRUE(A().InTransaction());
    EXPECT_EQ(Sales(), 0); // the inner commit wrote nothing for others yet
    {
        TStoredProc sp;
        sp.DatabaseName = QStringLiteral("DTXSTOCK");
        sp.StoredProcName = QStringLiteral("ADD_BAL");
        sp.Prepare();
        sp.ParamByName(QStringLiteral("C"))->SetAsString(QStringLiteral("K1"));
        sp.ParamByName(QStringLiteral("A"))->SetAsFloat(-5);
        sp.ExecProc();
    }
    tx.Commit();
    EXPECT_EQ(Sales(), 1);
    EXPECT_DOUBLE_EQ(Balance(), 95);
}

TEST_F(DistributedTransaction, AnInnerRollbackRollsBackBothAndTheCommitIsRefused) {
    TDistributedTransaction tx({&A(), &B()});
    A().ExecSQL(QStringLiteral("insert into SALE (ID, AMT) values (1, 5)"));
    {
        TTransaction inner(B());
        B().ExecSQL(QStringLiteral("update BAL set AMT = 1 where CUST = 'K1'"));
        // left without a commit, as when a step throws
    }
    EXPECT_FALSE(tx.Active());
    EXPECT_THROW(tx.Commit(), EDatabaseError);
    EXPECT_EQ(Sales(), 0);
    EXPECT_DOUBLE_EQ(Balance(), 100);
}

TEST_F(DistributedTransaction, CachedUpdatesAppliedInsideAreUndoneWithIt) {
    TTable t;
    t.DatabaseName = QStringLiteral("DTXFRONT");
    t.TableName = QStringLiteral("SALE");
    t.SetCachedUpdates(true);
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    t.FieldByName(QStringLiteral("AMT"))->SetAsFloat(2.5);
    t.Post();
    {
        TDistributedTransaction tx({&A(), &B()});
        t.ApplyUpdates();
        B().ExecSQL(QStringLiteral("update BAL set AMT = AMT - 2.5 where CUST = 'K1'"));
        EXPECT_EQ(A().SelectValue(QStringLiteral("select count(*) from SALE")).toInt(), 1);
    }
    EXPECT_EQ(Sales(), 0);
    EXPECT_DOUBLE_EQ(Balance(), 100);
}

TEST_F(DistributedTransaction, ADatabaseWithATransactionOfItsOwnCannotJoin) {
    TTransaction own(A());
    EXPECT_THROW(TDistributedTransaction({&A(), &B()}), EDatabaseError);
    EXPECT_FALSE(B().InTransaction());
    own.Rollback();
}

// ---------------------------------------------------------------- killed

// The child's side: runs only when the parent test starts this program again
// with the two database paths; writes, says how far it got, and waits to be
// killed.
TEST(DistributedTransactionChild, WritesAndWaitsToBeKilled) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DTX_CHILD_FRONT")))
        GTEST_SKIP() << "started by KilledDistributedTransaction only";
    TDatabase a(QStringLiteral("DTXFRONT")), b(QStringLiteral("DTXSTOCK"));
    a.SetParam(QStringLiteral("SERVER NAME"), env.value(QStringLiteral("DTX_CHILD_FRONT")));
    b.SetParam(QStringLiteral("SERVER NAME"), env.value(QStringLiteral("DTX_CHILD_STOCK")));
    const QString stopAfter = env.value(QStringLiteral("DTX_CHILD_STEP"));
    TDistributedTransaction tx({&a, &b});
    auto reached = [&](const char *step) {
        if (stopAfter == QLatin1String(step)) Hang(QString::fromLatin1(step));
    };
    a.ExecSQL(QStringLiteral("insert into SALE (ID, AMT) values (1, 30)"));
    reached("first");
    b.ExecSQL(QStringLiteral("update BAL set AMT = AMT - 30 where CUST = 'K1'"));
    reached("second");
}

class KilledDistributedTransaction : public DistributedTransaction,
                                     public ::testing::WithParamInterface<const char *> {};

TEST_P(KilledDistributedTransaction, LeavesNeitherDatabaseChanged) {
    const QString step = QString::fromLatin1(GetParam());
    // The embedded engine holds a database file for one process at a time.
    A().Close();
    B().Close();
    QProcessEnvironment env;
    env.insert(QStringLiteral("DTX_CHILD_FRONT"), front.Path());
    env.insert(QStringLiteral("DTX_CHILD_STOCK"), stock.Path());
    env.insert(QStringLiteral("DTX_CHILD_STEP"), step);
    const TKilledChild child = RunChildAndKill(QStringLiteral("DistributedTransactionChild.WritesAndWaitsToBeKilled"),
                                               env, QStringLiteral("HANG ") + step);
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    EXPECT_EQ(child.status, QProcess::CrashExit);
    EXPECT_EQ(Sales(), 0);
    EXPECT_DOUBLE_EQ(Balance(), 100);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledDistributedTransaction, ::testing::Values("first", "second"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return CaseName({QStringLiteral("after"), QString::fromLatin1(i.param)});
                         });

// ------------------------------------------------- killed inside a commit

// The child's side: writes both databases and commits.
TEST(DistributedTransactionChild, WritesAndCommits) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DTX_CHILD_FRONT"))) GTEST_SKIP() << "started by KilledInsideACommit only";
    TDatabase a(QStringLiteral("DTXFRONT")), b(QStringLiteral("DTXSTOCK"));
    a.SetParam(QStringLiteral("SERVER NAME"), env.value(QStringLiteral("DTX_CHILD_FRONT")));
    b.SetParam(QStringLiteral("SERVER NAME"), env.value(QStringLiteral("DTX_CHILD_STOCK")));
    TDistributedTransaction tx({&a, &b});
    a.ExecSQL(QStringLiteral("insert into SALE (ID, AMT) values (1, 30)"));
    b.ExecSQL(QStringLiteral("update BAL set AMT = AMT - 30 where CUST = 'K1'"));
    tx.Commit();
    std::printf("COMMITTED\n");
    std::fflush(stdout);
}

// Killed as any page write of either part's commit call begins: the
// recovery at the next opening finishes both parts alike - the sale with its
// balance or neither - and leaves nothing in limbo.
TEST_F(DistributedTransaction, KilledInsideEitherCommitCallIsFinishedAlikeInBoth) {
    A().Close();
    B().Close();
    const QString child = QStringLiteral("DistributedTransactionChild.WritesAndCommits");
    QProcessEnvironment env;
    env.insert(QStringLiteral("DTX_CHILD_FRONT"), front.Path());
    env.insert(QStringLiteral("DTX_CHILD_STOCK"), stock.Path());
    const std::vector<TCommitPart> parts = LastCommitOfChild(child, env);
    ASSERT_EQ(parts.size(), 2u) << "two parts committed in the second phase";
    ASSERT_EQ(Sales(), 1);
    int killed = 0;
    for (int part = 0; part < 2; ++part) {
        for (int write = 0; write < parts[size_t(part)].writes; ++write) {
            SCOPED_TRACE(QStringLiteral("part %1 write %2").arg(part).arg(write).toStdString());
            // Back to the state before the sale.
            A().Open();
            B().Open();
            A().ExecSQL(QStringLiteral("delete from SALE"));
            B().ExecSQL(QStringLiteral("update BAL set AMT = 100"));
            A().Close();
            B().Close();
            const TKilledChild run = RunChildStoppedInCommit(child, env, parts[size_t(part)].index, write);
            if (!run.reached) continue; // this run's commit wrote less
            ++killed;
            EXPECT_EQ(run.status, QProcess::CrashExit);
            A().Open();
            B().Open();
            const std::vector<TDatabase::TLimboOutcome> outcomes = TDatabase::ResolveLimbo({&A(), &B()});
            for (const TDatabase::TLimboOutcome &o : outcomes) {
                EXPECT_NE(o.action, TDatabase::TLimboOutcome::Left)
                    << o.alias.toStdString() << " " << o.transaction << ": " << o.reason.toStdString();
            }
            A().Close();
            B().Close();
            const int sales = Sales();
            EXPECT_DOUBLE_EQ(Balance(), sales == 1 ? 70 : 100) << "sales: " << sales;
            // A part whose commit call had begun was meant to commit.
            if (part == 1) {
                EXPECT_EQ(sales, 1);
            }
        }
    }
    EXPECT_GE(killed, 2);
}

} // namespace
