// Two counters of one store on a Firebird server: the working rows of a
// running quantity promotion of one counter outlive what the other counter
// does with its own working rows, so the first counter's set still comes.
#include "FbServer.h"

#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "shell/GenRoutines.h"
#include "shell/PasswordKeys.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Follows one quantity promotion through a suspended sale, with three tills opened one after
// another on the same server databases. C02 sells two goods of a set and suspends, C01 then clears
// and rewrites its own promotion rows, and a new C02 till recalls the sale and sells the third
// good. The transaction number kept in held links the first step to the later two. The proof is
// the set's discount line, which can come only if C02's working rows survived.
const QString kChips = QStringLiteral("9555000012016");
const QString kCola = QStringLiteral("9555000012023");
const QString kCrackers = QStringLiteral("9555000012030");
const QString kNoodles = QStringLiteral("9555000012047");

class QtyPromotionServer : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();
        home = dir.File("home");
        MakeTestHome(home);
        // The home has to exist before its settings can be turned to the server.
        PointHomeAtServer(home, server);
    }

    // A counter of store S01 on the shared databases, its sale module made.
    std::unique_ptr<TillHarness> Counter(const QString &ctr) {
        TillOptions o;
        o.home = home;
        // SetUp has already made the home, and the tills must share it to see one another's rows.
        o.makeHome = false;
        // A fixed clock gives the tills the same day and time whenever the test runs.
        o.clock = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        o.DemoCashier();
        o.terminal = ctr;
        o.counter = ctr;
        auto till = std::make_unique<TillHarness>(o);
        till->CreateSale();
        return till;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on. The item is tested
    // for presence before its price flag is read.
    static void Sell(TdmKELV &sale, const QString &barcode, double qty = 1) {
        const std::optional<TStockItem> item = sale.FindItemWithPrices("M_BARCODE", barcode);
        ASSERT_TRUE(item && item->HasLevelPrice) << barcode.toStdString();
        sale.AddItemLine(*item, qty, "F", "", 0, 0, true, true);
    }
    static int Rows(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(QStringLiteral("DBData"))->SelectValue(sql, params).toInt();
    }

    TempDir dir;
    TestFbServer server; // stops before the folder goes
    QString home;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(QtyPromotionServer, AnotherCountersWorkLeavesTheRunningSetOfThisCounter) {
    int held = 0;
    {
        // The block ends this till before C01 opens, so what is left of the sale is what the
        // databases hold.
        auto c2 = Counter(QStringLiteral("C02"));
        TdmKELV &sale = *c2->sale;
        sale.StartNextSale();
        Sell(sale, kChips);
        Sell(sale, kCola);
        // Taken while the sale is still the current record, since the later blocks find the
        // suspended sale by this number.
        held = sale.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
        sale.SuspendSale();
        ASSERT_EQ(Rows("select count(*) from PRCS_PROMOTION where PM_CTRNO = 'C02' and PM_TRANSNO = ?", {held}), 1)
            << script.Texts().join(" | ").toStdString();
    }
    {
        auto c1 = Counter(QStringLiteral("C01"));
        TdmKELV &sale = *c1->sale;
        sale.StartNextSale();
        Sell(sale, kNoodles, 2);
        const int own = sale.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
        // The sales value discount empties its work and writes its groups.
        sale.ClearPromotionWork();
        // Written by hand under C01's own key with code 1, so the count of QD01 rows below does
        // not include it.
        c1->be->DBGavo.ExecSQL("insert into PRCS_PROMOTION (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_LEVEL, PM_PROMTYPE, "
                               "PM_PROMCODE, PM_SEQ, PM_PRICE, PM_DISCAMT, PM_QTY01, PM_PRIORITY) "
                               "values ('S01', 'C01', ?, '1', 'D', '1', 1, 0, 5, 1, 1)",
                               {own});
        EXPECT_EQ(Rows("select count(*) from PRCS_PROMOTION where PM_CTRNO = 'C01' and PM_PROMCODE = 'QD01'"), 1)
            << "the sale's own quantity promotion stays";
        // One chips and one cola were sold, so the row must still hold 1 in both quantities, not
        // merely exist.
        EXPECT_EQ(Rows("select count(*) from PRCS_PROMOTION where PM_CTRNO = 'C02' and PM_TRANSNO = ? and "
                       "PM_PROMCODE = 'MB01' and PM_QTY01 = 1 and PM_QTY02 = 1",
                       {held}),
                  1)
            << "the other counter's running set stays";
    }
    {
        auto c2 = Counter(QStringLiteral("C02"));
        TdmKELV &sale = *c2->sale;
        sale.StartNextSale();
        sale.tblSales.Cancel(); // the open empty sale gives its numbers back
        // Closing and opening again reads the recall list afresh before the suspended sale is
        // looked up in it.
        sale.tblRecall.Close();
        sale.tblRecall.Open();
        ASSERT_TRUE(sale.tblRecall.Locate("SALES_STORE;SALES_CTRNO;SALES_TRANSNO", QVariantList{"S01", "C02", held}));
        ASSERT_TRUE(sale.RecallSale()) << script.Texts().join(" | ").toStdString();
        Sell(sale, kCrackers);
        TDataSet &lines = sale.TblSalesDtl;
        // Three goods were sold, chips, cola and crackers, so the fourth line is the one the
        // completed set added.
        ASSERT_EQ(lines.RecordCount(), 4) << script.Texts().join(" | ").toStdString();
        lines.Last();
        EXPECT_EQ(lines.FieldByName("SDTL_DISCCODE")->AsString().trimmed(), QStringLiteral("MB01"));
        // The set's saving is booked as a line of its own: quantity 1 at a price of minus 1.30.
        EXPECT_DOUBLE_EQ(lines.FieldByName("SDTL_SELLPRICE")->AsFloat(), -1.30);
        EXPECT_DOUBLE_EQ(lines.FieldByName("SDTL_QTY")->AsFloat(), 1);
    }
}
