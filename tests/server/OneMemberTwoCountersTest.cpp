// Two counters of one store conclude sales of the same member at the same
// time on one Firebird server: each write of the member's balance waits for
// the other's instead of failing with an update conflict, every sale is
// concluded, and the member's balance and log hold every one of them. Each
// sale also loads the tender's payment types, as the tender screen does, on
// the shared front database.
#include "FbServer.h"

#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kSales = 25;

} // namespace

TEST(OneMemberTwoCounters, BothCountersConcludeEverySaleOfTheMember) {
    TempDir dir;
    TestFbServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();

    const QStringList counters = {QStringLiteral("C01"), QStringLiteral("C02")};
    const QString dataHome = MakeCounterHomes(dir.Path(), server, counters);
    auto database = [&](const QString &file) {
        auto db = std::make_unique<TDatabase>(QStringLiteral("member-check"));
        db->SetParam("SERVER NAME", server.HostName() + ':' + QDir(dataHome).filePath(file));
        db->SetParam("USER NAME", "SYSDBA");
        db->SetParam("PASSWORD", TestFbServer::kPassword);
        db->Open();
        return db;
    };
    database(QStringLiteral("Office/POSAPP.FDB"))
        ->ExecSQL(
            QStringLiteral("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE) values ('K1', 'MEMBER', 'S')"));

    const std::vector<TPosterRun> runs =
        RunPosters(dir.Path(), counters, {QString::number(kSales), QStringLiteral("1"), QStringLiteral("MEMBER=K1")});
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_TRUE(runs[i].ended) << counters[i].toStdString() << " did not end";
        EXPECT_EQ(runs[i].exitCode, 0) << counters[i].toStdString() << ": " << runs[i].err.toStdString();
        EXPECT_FALSE(runs[i].err.contains(QStringLiteral("update conflict"))) << runs[i].err.toStdString();
    }

    auto front = database(QStringLiteral("Data/FRONTPOS.FDB"));
    EXPECT_EQ(
        front->SelectValue("select count(*) from POS_SALES where SALES_COMPLETE = 'T' and SALES_CUSTOMERID = 'K1'")
            .toInt(),
        2 * kSales);
    EXPECT_EQ(front->SelectValue("select count(*) from POS_PAYMENT").toInt(), 2 * kSales);
    auto stock = database(QStringLiteral("Office/POSSTK.FDB"));
    // Each sale is one line of 1.00.
    EXPECT_DOUBLE_EQ(stock->SelectValue("select CB_TSALESAMT from SAL_CUSTOMER_BAL where CB_CODE = 'K1'").toDouble(),
                     2.0 * kSales);
    EXPECT_DOUBLE_EQ(
        stock->SelectValue("select sum(CB_SALESAMT) from SAL_CUSTOMER_LOG where CB_CODE = 'K1'").toDouble(),
        2.0 * kSales);
}
