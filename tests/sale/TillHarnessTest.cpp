// The till the benchmarks, the sale poster and the sale fixtures share: what
// they rely on it for, on a real home and the embedded engine.
#include "platform/clock/Clock.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

int Int(TDatabase &db, const QString &sql, const QVariantList &params) { return db.SelectValue(sql, params).toInt(); }

} // namespace

// The poster's and the benchmark's sale: lines at 1.00, 2.00 ..., paid
// exactly, each sale whole under its own number once completed.
TEST(TillHarness, CashSalesAreWrittenWholeUnderConsecutiveNumbers) {
    ui::ScriptedUi script;
    TillOptions options;
    options.counterFromSettings = true;
    TillHarness till(options.DemoCashier());
    till.CreateSale();
    const std::vector<double> prices = TillHarness::RisingPrices(3);
    const int first = till.PostCashSale(prices);
    till.Complete();
    const int second = till.PostCashSale(prices);
    till.Complete();
    EXPECT_EQ(second, first + 1);

    TDatabase &db = till.be->DBGavo;
    for (int trans : {first, second}) {
        SCOPED_TRACE(trans);
        const QVariantList key = {trans};
        EXPECT_EQ(Int(db,
                      "select count(*) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                      "SALES_TRANSNO = ? and SALES_COMPLETE = 'T' and SALES_OPERID = 'C01'",
                      key),
                  1);
        EXPECT_EQ(Int(db,
                      "select cast(sum(SDTL_NETPRICE) * 100 as integer) from POS_SALESDTL where SDTL_STORE = 'S01' "
                      "and SDTL_CTRNO = 'C01' and SDTL_TRANSNO = ?",
                      key),
                  600);
        EXPECT_EQ(Int(db,
                      "select cast(sum(PYMT_PAYAMT) * 100 as integer) from POS_PAYMENT where PYMT_STORE = 'S01' and "
                      "PYMT_CTRNO = 'C01' and PYMT_TRANSNO = ?",
                      key),
                  600);
    }
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join("|").toStdString();
}

// A fixed clock or counter left behind would move every test that runs after
// in the same process.
TEST(TillHarness, ClosingPutsTheClockAndTheCounterBack) {
    ui::ScriptedUi script;
    const QDateTime nine(QDate(2026, 3, 10), QTime(9, 0));
    TillOptions options;
    options.clock = nine;
    TillHarness till(options);
    EXPECT_EQ(Clock::Now(), nine);
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C01");
    till.Close();
    EXPECT_NE(Clock::Now(), nine);
    EXPECT_TRUE(SysSettings().Session.TerminalInfo.Terminal.isEmpty());
    EXPECT_EQ(till.be.get(), nullptr);
}

// A home whose databases do not open stops the set-up with its name, instead
// of handing a half-connected till to a test or a benchmark.
TEST(TillHarness, AHomeThatDoesNotConnectIsNamed) {
    ui::ScriptedUi script;
    TillOptions options;
    options.prepareHome = [](const QString &home) {
        ASSERT_TRUE(QFile::remove(QDir(home).filePath(QStringLiteral("Data/FRONTPOS.FDB"))));
    };
    try {
        TillHarness till(options);
        FAIL() << "the till was set up without its front database";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("/home do not connect"))) << e.what();
    }
}
