// A suspended bill that holds a with-purchase line comes back from the
// recall with the purchase-with-purchase mode on, under the band of what was
// bought outside the offer, and with the offer's entitlement counting the
// line already taken; a bill without such a line leaves the mode off.
#include "SaleFuncFixture.h"
#include "platform/Latin1.h"

#include "support/CaseName.h"

#include <ostream>

namespace {

struct RecallPwpCase {
    const char *name;
    const char *counter; // the counter the bill was suspended on
    bool pwpLine;        // the bill holds a with-purchase line
};
void PrintTo(const RecallPwpCase &c, std::ostream *os) { *os << c.name; }

class RecallPwp : public SaleFuncFixture, public ::testing::WithParamInterface<RecallPwpCase> {
protected:
    void SetUp() override {
        SaleFuncFixture::SetUp();
        screen->PwpActionEnabled = true;
        // Two bands this month: below 10.00 and from 10.00. Bought outside
        // the offer 9.60, with the offer's line 10.60: only the first is
        // right for the bill.
        App(S("Delete from MAS_PURCHASE_AMOUNT"));
        App(S("Delete from MAS_STOCK_PURC_AMT"));
        for (const auto &[code, from, to] : {std::tuple{"B10", 0.0, 9.99}, std::tuple{"B20", 10.0, 99.99}})
            App(S("Insert into MAS_PURCHASE_AMOUNT (M_CODE, M_PRICEFROM, M_PRICETO, M_DATEACTIVE, M_DATEFROM, "
                  "M_DATETO, M_TIMEACTIVE) values (?, ?, ?, 'T', '2026-12-01 00:00:00', '2026-12-31 00:00:00', 'F')"),
                {S(code), from, to});
    }

    // A bill of two ordinary lines (9.60) and, when asked, a with-purchase
    // line of band B10 (1.00), suspended; the screen then on a new sale.
    int SuspendBill(bool pwpLine) {
        till->StartSale();
        till->AddLine(S("P1"), 1, 4.00);
        till->AddLine(S("P2"), 2, 2.80);
        if (pwpLine) {
            TDataSet &l = till->AppendLine(S("P3"), 1, 1.00);
            l.FieldByName("SDTL_WITHPURCHASE")->SetAsString(S("B10"));
            l.Post();
        }
        till->TotalFromLines();
        const QString level = Sale().tblSales.FieldByName("SALES_PRICELVL")->AsString();
        for (const char *band : {"B10", "B20"})
            App(S("Insert into MAS_STOCK_PURC_AMT (M_CODE, M_PLULINKID, M_LEVEL, M_PRICE, M_QTY) values (?, 'LP3', ?, "
                  "1.00, 2)"),
                {S(band), level});
        const int trans = Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
        Sale().SuspendSale();
        Sale().StartNextSale();
        return trans;
    }
};

} // namespace

TEST_P(RecallPwp, TheModeFollowsTheBillsWithPurchaseLines) {
    const RecallPwpCase &c = GetParam();
    const int trans = SuspendBill(c.pwpLine);
    if (QLatin1String(c.counter) != QLatin1String("C01")) MoveToCounter(trans, S(c.counter));
    // Left on by the sale before: the recalled bill decides.
    screen->PwpActionChecked = true;
    screen->PwpCode = S("OLD");
    recallCtr = S(c.counter);
    recallTrans = trans;
    funcs->Recall(true);
    ASSERT_EQ(Lines().RecordCount(), c.pwpLine ? 3 : 2) << Messages().toStdString();
    EXPECT_TRUE(script.Texts().isEmpty()) << Messages().toStdString();

    EXPECT_EQ(screen->PwpActionChecked, c.pwpLine);
    if (!c.pwpLine) return;
    EXPECT_EQ(screen->PwpCode, S("B10"));
    // The line already sold counts against the offer's limit of 2.
    TMemTable &taken = Sale().cdsWithPurchase;
    ASSERT_TRUE(taken.Active());
    ASSERT_EQ(taken.RecordCount(), 1);
    taken.First();
    EXPECT_EQ(taken.FieldByName("M_CODE")->AsString().trimmed(), S("B10"));
    EXPECT_EQ(taken.FieldByName("M_PLULINKID")->AsString().trimmed(), S("LP3"));
    EXPECT_DOUBLE_EQ(taken.FieldByName("M_QTY")->AsFloat(), 1);
    EXPECT_DOUBLE_EQ(taken.FieldByName("M_LIMITQTY")->AsFloat(), 2);
}

INSTANTIATE_TEST_SUITE_P(Bills, RecallPwp,
                         ::testing::Values(RecallPwpCase{"WithPurchaseLineOfThisCounter", "C01", true},
                                           RecallPwpCase{"WithPurchaseLineOfAnotherCounter", "C02", true},
                                           RecallPwpCase{"NoWithPurchaseLine", "C01", false}),
                         [](const auto &info) { return CaseName({S(info.param.name)}); });
