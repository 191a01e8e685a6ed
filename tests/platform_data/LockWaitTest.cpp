// Two counters writing one row at once (a member's balance): the second
// waits for the first instead of failing with an update conflict, writes on
// the row as the first left it, and gives up with a clear message only when
// the first holds the row longer than the lock time-out.
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "support/TempDatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

const char *kBalanceSchema = "sql:create table BAL (CUST varchar(10) not null primary key, AMT numeric(15,4));"
                             "insert into BAL values ('K1', 100);";

struct TSecondWriter {
    std::optional<std::string> error;
    qint64 waitedMs = 0;
    std::atomic<bool> started{false};
};

// The second counter: its own connection, in a thread of its own, takes 20
// off the balance in a transaction, in one statement or through a read and
// a write as the balance routines do.
void SecondCounter(const QString &path, int lockTimeout, TSecondWriter *out) {
    TDatabase db(QStringLiteral("SECOND"));
    db.SetParam(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
    db.SetParam(QStringLiteral("SERVER NAME"), path);
    db.LockTimeout = lockTimeout;
    try {
        db.Open();
        TTransaction tx(db);
        out->started = true;
        QElapsedTimer clock;
        clock.start();
        db.ExecSQL(QStringLiteral("update BAL set AMT = AMT - 20 where CUST = 'K1'"));
        out->waitedMs = clock.elapsed();
        tx.Commit();
    } catch (const std::exception &e) {
        out->error = e.what();
    }
}

double Balance(const QString &path) {
    TDatabase db(QStringLiteral("LOOK"));
    db.SetParam(QStringLiteral("SERVER NAME"), path);
    db.Open();
    return db.SelectValue(QStringLiteral("select AMT from BAL where CUST = 'K1'")).toDouble();
}

TEST(LockWait, TheSecondWriterWaitsForTheFirstAndWritesOnItsResult) {
    TempDatabase first(QStringLiteral("FIRST"), {QString::fromLatin1(kBalanceSchema)});
    TTransaction tx(first.Db());
    first.Db().ExecSQL(QStringLiteral("update BAL set AMT = AMT - 10 where CUST = 'K1'"));

    TSecondWriter second;
    std::thread t(SecondCounter, first.Path(), 10, &second);
    while (!second.started) QThread::msleep(10);
    QThread::msleep(800); // the second is waiting for the row now
    tx.Commit();
    t.join();

    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_GE(second.waitedMs, 500) << "it waited for the first";
    EXPECT_DOUBLE_EQ(Balance(first.Path()), 70) << "both writes count";
}

TEST(LockWait, AFirstWriterHoldingOnPastTheTimeOutGivesTheSecondAClearFailure) {
    TempDatabase first(QStringLiteral("FIRST"), {QString::fromLatin1(kBalanceSchema)});
    std::optional<TTransaction> tx;
    tx.emplace(first.Db());
    first.Db().ExecSQL(QStringLiteral("update BAL set AMT = AMT - 10 where CUST = 'K1'"));

    TSecondWriter second;
    QElapsedTimer clock;
    clock.start();
    std::thread t(SecondCounter, first.Path(), 1, &second);
    t.join();
    const qint64 elapsed = clock.elapsed();
    tx->Commit();

    ASSERT_TRUE(second.error) << "the second write must not pass a row held by the first";
    EXPECT_NE(second.error->find("in use at another counter"), std::string::npos) << *second.error;
    EXPECT_NE(second.error->find("1 seconds"), std::string::npos) << *second.error;
    EXPECT_LT(elapsed, 5000) << "it gave up after about its time-out";
    EXPECT_DOUBLE_EQ(Balance(first.Path()), 90) << "only the first write counts";
}

} // namespace
