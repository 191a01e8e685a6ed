// The figures of the sales screen's totals panel over a sale header of the
// demo till: the item discounts and the sale's own discount off the
// subtotal stand together as the panel's discount, so that gross less
// discount plus tax is the total, and the subtotal stays the gross after
// the item discounts plus the tax.
#include "screen/SaleTotals.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TotalsCase {
    QString name;
    // The header: the lines after their item discounts, those discounts,
    // the sale's discount off the subtotal, the tax and the payment's
    // rounding.
    double gross, itemDisc, subtotalDisc, tax, roundAdj;
    // The panel.
    double shownGross, shownDiscount, shownSubTotal, shownTotal;
};

class SaleTotalsPanel : public ::testing::TestWithParam<TotalsCase> {
protected:
    void SetUp() override {
        till = std::make_unique<TillHarness>(TillOptions{}.DemoCashier());
        till->CreateSale();
        till->StartSale();
    }
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;
};

TEST_P(SaleTotalsPanel, ShowsEveryDiscountSoTheFiguresAddUpToTheTotal) {
    const TotalsCase &c = GetParam();
    TDataSet &h = till->sale->tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    auto set = [&h](const char *f, double v) {
        h.FieldByName(QString::fromLatin1(f))->SetAsCurrency(Currency::FromDouble(v));
    };
    // An amount off the subtotal, as the tender's amount discount gives it.
    h.FieldByName("SALES_SUBDISCTYPE")->SetAsString(QStringLiteral("DA"));
    set("SALES_GROSS", c.gross);
    set("SALES_SUMDISCBYMNY", c.itemDisc);
    set("SALES_TAXAMT", c.tax);
    set("SALES_SUBTOTALDISCMNY", c.subtotalDisc);
    set("SALES_ROUND_ADJ", c.roundAdj);

    const screen::TSaleTotals t = screen::SaleTotals(h, 2);
    EXPECT_EQ(t.Gross, Currency::FromDouble(c.shownGross));
    EXPECT_EQ(t.Discount, Currency::FromDouble(c.shownDiscount));
    EXPECT_EQ(t.Tax, Currency::FromDouble(c.tax));
    EXPECT_EQ(t.SubTotal, Currency::FromDouble(c.shownSubTotal));
    EXPECT_EQ(t.Total, Currency::FromDouble(c.shownTotal));
    EXPECT_EQ(t.Gross - t.Discount + t.Tax + Currency::FromDouble(c.roundAdj), t.Total);
}

INSTANTIATE_TEST_SUITE_P(Sales, SaleTotalsPanel,
                         ::testing::Values(
                             // The member's 10 % off two waters of 1.40, 6 % tax on top.
                             TotalsCase{"member discount", 2.80, 0, 0.28, 0.17, 0, 2.80, 0.28, 2.97, 2.69},
                             // 0.20 off a line of 3.00 and the member's 0.28 off the rest.
                             TotalsCase{"item and member discount", 2.80, 0.20, 0.28, 0.17, 0, 3.00, 0.48, 2.97, 2.69},
                             TotalsCase{"item discount only", 2.80, 0.20, 0, 0.17, 0, 3.00, 0.20, 2.97, 2.97},
                             // Paid in cash, rounded down to the 0.05.
                             TotalsCase{"paid with rounding", 2.80, 0, 0.28, 0.17, -0.04, 2.80, 0.28, 2.97, 2.65}),
                         [](const auto &info) { return CaseName({info.param.name}); });

} // namespace
