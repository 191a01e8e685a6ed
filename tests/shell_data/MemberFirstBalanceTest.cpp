// A member's first sale at two counters at once: neither has a balance row
// yet, both add one. The second waits for the first and then adds its
// amounts to the row the first wrote, instead of failing on the row's key
// (which refused the second counter's payment).
#include "shell/dm_FBackend.h"
#include "support/TempDatabase.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

const char *kSchema = "sql:create table SAL_CUSTOMER_BAL (CB_CODE varchar(20) not null primary key, "
                      "CB_POINT numeric(15,4), CB_TPOINT numeric(15,4), CB_LASTTRANSDATE timestamp);";

struct TSecond {
    std::optional<std::string> error;
    std::atomic<bool> started{false};
};

void SecondCounter(const QString &path, TSecond *out) {
    TDatabase db(QStringLiteral("SECOND"));
    db.SetParam(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
    db.SetParam(QStringLiteral("SERVER NAME"), path);
    db.LockTimeout = 30;
    try {
        db.Open();
        TTransaction tx(db);
        out->started = true;
        AddToCustomerBalance(db, QStringLiteral("K1"), {"CB_POINT", "CB_TPOINT"}, Currency::FromDouble(2));
        tx.Commit();
    } catch (const std::exception &e) {
        out->error = e.what();
    }
}

TEST(MemberFirstBalance, TwoCountersAddingTheFirstRowAtOnceBothCount) {
    TempDatabase first(QStringLiteral("FIRSTBAL"), {QString::fromLatin1(kSchema)});
    TTransaction tx(first.Db());
    AddToCustomerBalance(first.Db(), QStringLiteral("K1"), {"CB_POINT", "CB_TPOINT"}, Currency::FromDouble(5));

    TSecond second;
    std::thread t(SecondCounter, first.Path(), &second);
    while (!second.started) QThread::msleep(10);
    QThread::msleep(500); // the second is waiting on the new row's key now
    tx.Commit();
    t.join();

    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(first.Db().SelectValue(QStringLiteral("select count(*) from SAL_CUSTOMER_BAL")).toInt(), 1);
    EXPECT_DOUBLE_EQ(first.Db().SelectValue(QStringLiteral("select CB_POINT from SAL_CUSTOMER_BAL")).toDouble(), 7);
    EXPECT_DOUBLE_EQ(first.Db().SelectValue(QStringLiteral("select CB_TPOINT from SAL_CUSTOMER_BAL")).toDouble(), 7);
}

} // namespace
