// Two counters of one store write their sales at the same time into one
// front POS database on a Firebird server: each counter numbers its own
// sales, and no sale, line or payment is lost or doubled.
#include "FbServer.h"

#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

// Starts one database server, makes the homes of two counters on it and lets a poster run for each
// counter write 200 sales into the shared front database. The result is then judged twice: by the
// report of each run, and by counts read over a connection of the test's own. Those counts go from
// totals and repeated keys to headers lacking a line or payment, and end with the number range of
// each counter. The server must run before the homes are pointed at it, and the counts are taken
// only after RunPosters has returned.
constexpr int kSales = 200;
constexpr int kLines = 3;

} // namespace

TEST(MultiCounter, TwoCountersPostingAtOnceKeepTheirOwnNumbersAndLoseNothing) {
    TempDir dir;
    // Locals are destroyed in reverse order of declaration, so this must stay below dir.
    TestFbServer server; // stops before the folder goes
    QString error;
    ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();

    const QStringList counters = {QStringLiteral("C01"), QStringLiteral("C02")};
    const QString dataHome = MakeCounterHomes(dir.Path(), server, counters);

    QElapsedTimer clock;
    clock.start();
    const std::vector<TPosterRun> runs =
        RunPosters(dir.Path(), counters, {QString::number(kSales), QString::number(kLines)});
    // Index i pairs a run with its counter's name, so the runs must come back in the order of
    // counters.
    for (size_t i = 0; i < runs.size(); ++i) {
        const TPosterRun &r = runs[i];
        const QString &out = r.out;
        // These checks do not end the test, so a failing first counter still lets the second one's
        // output be shown.
        EXPECT_TRUE(r.ended) << counters[i].toStdString() << " did not end";
        EXPECT_EQ(r.status, QProcess::NormalExit) << counters[i].toStdString();
        EXPECT_EQ(r.exitCode, 0) << counters[i].toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("transactions 1 to %1").arg(kSales))) << out.toStdString();
        std::cout << "[ counter  ] " << out.toStdString() << std::endl;
    }
    std::cout << "[ counters ] both ended after " << clock.elapsed() << " ms" << std::endl;

    TDatabase db(QStringLiteral("multi-counter-check"));
    db.SetParam("SERVER NAME", server.HostName() + ':' + QDir(dataHome).filePath("Data/FRONTPOS.FDB"));
    db.SetParam("USER NAME", "SYSDBA");
    db.SetParam("PASSWORD", TestFbServer::kPassword);
    ASSERT_NO_THROW(db.Open());
    auto n = [&](const QString &sql, const QVariantList &params = {}) { return db.SelectValue(sql, params).toInt(); };

    EXPECT_EQ(n("select count(*) from POS_SALES"), 2 * kSales);
    // The inner query keeps only keys used more than once. The counter is part of the key because
    // C01 and C02 both have a transaction 1.
    EXPECT_EQ(n("select count(*) from (select SALES_STORE, SALES_CTRNO, SALES_TRANSNO from POS_SALES "
                "group by SALES_STORE, SALES_CTRNO, SALES_TRANSNO having count(*) > 1)"),
              0);
    EXPECT_EQ(n("select count(*) from (select SALES_STORE, SALES_CTRNO, SALES_RCPTNO from POS_SALES "
                "group by SALES_STORE, SALES_CTRNO, SALES_RCPTNO having count(*) > 1)"),
              0);
    // Every header has all its lines and its payment, and is completed.
    EXPECT_EQ(n("select count(*) from POS_SALES s where (select count(*) from POS_SALESDTL d where "
                "d.SDTL_STORE = s.SALES_STORE and d.SDTL_CTRNO = s.SALES_CTRNO and d.SDTL_TRANSNO = s.SALES_TRANSNO) "
                "<> ?",
                {kLines}),
              0);
    // Comparing with exactly 1 catches a lost payment (0) as well as a doubled one (2).
    EXPECT_EQ(n("select count(*) from POS_SALES s where (select count(*) from POS_PAYMENT p where "
                "p.PYMT_STORE = s.SALES_STORE and p.PYMT_CTRNO = s.SALES_CTRNO and p.PYMT_TRANSNO = s.SALES_TRANSNO) "
                "<> 1"),
              0);
    // Without coalesce a null flag would compare as unknown and the unfinished sale would drop out
    // of the count.
    EXPECT_EQ(n("select count(*) from POS_SALES where coalesce(SALES_COMPLETE, 'F') <> 'T'"), 0);
    // Nothing of a sale outside its header.
    EXPECT_EQ(n("select count(*) from POS_SALESDTL"), 2 * kSales * kLines);
    // Each header was just shown to have one payment, so a total of 2 * 200 = 400 leaves no room
    // for a payment without a header.
    EXPECT_EQ(n("select count(*) from POS_PAYMENT"), 2 * kSales);
    // A line stamped with another sale's receipt number would show a mix-up
    // between the counters' writes.
    EXPECT_EQ(n("select count(*) from POS_SALESDTL d join POS_SALES s on s.SALES_STORE = d.SDTL_STORE and "
                "s.SALES_CTRNO = d.SDTL_CTRNO and s.SALES_TRANSNO = d.SDTL_TRANSNO "
                "where d.SDTL_SALES_RCPTNO is distinct from s.SALES_RCPTNO"),
              0);

    for (const QString &c : counters) {
        SCOPED_TRACE(c.toStdString());
        const QVariantList key = {c};
        EXPECT_EQ(n("select count(*) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = ?", key), kSales);
        // The counter's numbers run 1 .. kSales without a gap.
        EXPECT_EQ(n("select min(SALES_TRANSNO) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = ?", key), 1);
        // Lowest 1, highest 200, 200 rows and no repeated number together rule out a gap; none of
        // these checks proves it alone.
        EXPECT_EQ(n("select max(SALES_TRANSNO) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = ?", key),
                  kSales);
        EXPECT_EQ(
            n("select count(distinct SALES_RCPTNO) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = ?", key),
            kSales);
        EXPECT_EQ(n("select max(SALES_RCPTNO) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = ?", key),
                  kSales);
        // The counter row holds the next number to give out, so after 200 sales it stands at 201.
        EXPECT_EQ(n("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = ?", key), kSales + 1);
        EXPECT_EQ(n("select CTR_RCPTNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = ?", key), kSales + 1);
    }
    db.Close();
}
