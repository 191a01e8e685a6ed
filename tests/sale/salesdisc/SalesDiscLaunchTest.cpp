// The sales screen's Sales Discount function without its widgets, on the
// demo till and its demo discounts: 100002 takes 1.50 off three waters or
// breads.
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"

#include <gmock/gmock.h>

namespace {

struct LaunchCase {
    const char *name;
    QString entry;
    bool onLinePrinting = false;
    bool taxExempt = false;
    QStringList messages;
    std::vector<double> discounts; // of the water line and the bread line
};

class SalesDiscLaunch : public ScreenLogicFixture, public ::testing::WithParamInterface<LaunchCase> {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }
    void ChangeSettings() override { settings.OnLinePrinting = GetParam().onLinePrinting; }
};

TEST_P(SalesDiscLaunch, TheCodeBehindThePrefixIsAppliedOrDenied) {
    const LaunchCase &c = GetParam();
    Enter(QStringLiteral("9555000010012"));
    Enter(QStringLiteral("2*9555000010029"));
    ASSERT_EQ(Lines().RecordCount(), 2);
    if (c.taxExempt) {
        TDataSet &h = till->sale->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName("SALES_TAXEXEMPT1TOT")->SetAsFloat(1.50);
    }
    std::vector<screen::TDisplayLines> &shown = view.displayLines;
    shown.clear();
    script.Clear();

    entry = c.entry;
    try {
        screen->SalesDiscount();
    } catch (const EAbort &) {}

    EXPECT_EQ(script.Texts(), c.messages);
    std::vector<double> discounts;
    for (Lines().First(); !Lines().Eof(); Lines().Next())
        discounts.push_back(Lines().FieldByName("SDTL_DISCAMT")->AsFloat());
    EXPECT_THAT(discounts, ::testing::ElementsAreArray(c.discounts));
    const bool ran = !c.onLinePrinting && !c.taxExempt;
    ASSERT_EQ(shown.size(), ran ? 1u : 0u);
    if (ran) {
        EXPECT_EQ(shown[0].line1, "Sales-Discount");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SalesDiscLaunch,
    ::testing::Values(
        // base 1.50 + 6.40: water round2(1.50 / 7.90 x 1.50) = 0.28, bread the rest.
        LaunchCase{"DemoGroupCode", "00100002", false, false, {}, {0.28, 1.22}},
        // The first two characters are skipped whatever they are.
        LaunchCase{"AnyTwoCharacters", "99100002", false, false, {}, {0.28, 1.22}},
        // 100001 needs a sale of 30.00: it is not among the qualifying ones.
        LaunchCase{"NotQualifying", "00100001", false, false, {"Sales Discount Denied.\n\r00100001"}, {0, 0}},
        LaunchCase{"UnknownCode", "00999999", false, false, {"Sales Discount Denied.\n\r00999999"}, {0, 0}},
        LaunchCase{"NoCodeAppliesNothing", "", false, false, {}, {0, 0}},
        LaunchCase{"OnLinePrinting", "00100002", true, false, {}, {0, 0}},
        LaunchCase{"TaxExempted", "00100002", false, true, {"Tax Exempted !\r\nFunction Not Allow !"}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
