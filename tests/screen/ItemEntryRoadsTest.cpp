// Price and weight labels and items without a level price, entered through
// the sales screen's code entry on the demo catalogue: 2100010 cheese (25.00
// a kilogram at the store's level, 24.00 at member level), 2200009 bananas
// (4.00 a kilogram, weighed in grams) and 9555000010111 sweets (no price).
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"
#include "sale/dm_KElv.h"
#include "screen/ItemEntryRoads.h"
#include "screen/SalesScreen.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/SaleViewDoubles.h"

#include <gtest/gtest.h>

namespace {

// Enters label codes and plain codes on the sales screen and checks the sale line, or the refusal
// message, that comes out. A label is cut into a seven-digit item code and a five-digit value; the
// value is an amount to divide by the store level price, or a weight to convert to the item's
// unit. The tests change the demo catalogue or the settings first, then call Enter, then read the
// current line through Qty and Price. Where several lines exist the cursor has to be moved before
// reading.
class ItemEntryRoads : public ScreenLogicFixture {
protected:
    QString Rights() const override { return S("REFUND"); }
    // Both kinds of label are switched on for all the tests here, so a label that is refused or
    // not found below has another cause than a kind switched off.
    void ChangeSettings() override {
        settings.PluWithPrice = true;
        settings.PluWithWeight = true;
    }
    double Qty() { return Lines().FieldByName(S("SDTL_QTY"))->AsFloat(); }
    double Price() { return Lines().FieldByName(S("SDTL_SELLPRICE"))->AsFloat(); }
};

// With lengths 7 and 5 the code 2100010005003 gives 2100010 and 00500, and the final 3 is left
// over. Twelve characters are the least that can be split: the code of eleven is refused, and so
// is an item length of zero.
TEST(EmbeddedCode, SplitsIntoItemCodeAndValueAndIgnoresTheRest) {
    screen::TEmbeddedCode parts;
    ASSERT_TRUE(screen::SplitEmbeddedCode(S("2100010005003"), 7, 5, parts));
    EXPECT_EQ(parts.itemCode, S("2100010"));
    EXPECT_EQ(parts.valueText, S("00500"));
    EXPECT_FALSE(screen::SplitEmbeddedCode(S("21000100050"), 7, 5, parts));
    EXPECT_FALSE(screen::SplitEmbeddedCode(S("2100010005003"), 0, 5, parts));
}

// The value part is 05000, an amount in hundredths: 50.00 / 25.00 = 2 kilograms. The line carries
// the unit price, not the label's amount.
TEST_F(ItemEntryRoads, APriceLabelSellsTheAmountOverTheStoreLevelPrice) {
    Enter(S("2100010050003")); // 50.00 of cheese at 25.00
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Qty(), 2.0);
    EXPECT_DOUBLE_EQ(Price(), 25.0);
    // The link id shows that the label's item code 2100010 was resolved to the catalogue item
    // 1010-1010.
    EXPECT_EQ(Lines().FieldByName(S("SDTL_PLULINKID"))->AsString(), S("1010-1010"));
    EXPECT_EQ(Lines().FieldByName(S("SDTL_MEMOMISC"))->AsString(), S(",PP,\n0,\nT,"));
    EXPECT_EQ(Lines().FieldByName(S("SDTL_FUNCSTATUS"))->AsString().mid(3, 2), S("11"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_UNITCOST"))->AsFloat(), 18.0);
    EXPECT_EQ(Lines().FieldByName(S("SDTL_UOM"))->AsString(), S("KG"));
}

TEST_F(ItemEntryRoads, AtMemberLevelTheQuantityStaysFromTheStoreLevelAndThePriceIsTheMembers) {
    TDataSet &h = till->sale->tblSales;
    // The header takes a field value only while it is in edit, and a header already in edit must
    // not be put there twice.
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName(S("SALES_PRICELVL"))->SetAsString(S("2"));
    Enter(S("2100010050003"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Qty(), 2.0);
    EXPECT_DOUBLE_EQ(Price(), 24.0);
}

// The value part is 01500, in grams, and the item is sold by the kilogram: 1500 / 1000 = 1.5. The
// price plays no part in the quantity.
TEST_F(ItemEntryRoads, AWeightLabelSellsTheWeightInTheItemsUnit) {
    Enter(S("2200009015004")); // 1500 g of bananas
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Qty(), 1.5);
    EXPECT_DOUBLE_EQ(Price(), 4.0);
    EXPECT_EQ(Lines().FieldByName(S("SDTL_ITEMTYPE"))->AsString(), S("PW"));
}

// The sign goes on the quantity. Refund mode is set again before the second label, so the test
// does not depend on the mode outlasting an entry.
TEST_F(ItemEntryRoads, InRefundModeBothLabelsGiveNegativeQuantities) {
    screen->SetRefundMode(true, false);
    Enter(S("2100010050003"));
    screen->SetRefundMode(true, false);
    Enter(S("2200009015004"));
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    Lines().First();
    EXPECT_DOUBLE_EQ(Qty(), -2.0);
    Lines().Next();
    EXPECT_DOUBLE_EQ(Qty(), -1.5);
}

// The label switches are on, but the item's type no longer makes it a price or weight item. The
// entry then ends as an unknown code, unlike the refusals in LabelRefusal, which have messages of
// their own.
TEST_F(ItemEntryRoads, ALabelOfAnItemThatIsNeitherKindIsNotFound) {
    App(S("UPDATE MAS_STOCK SET M_TYPE = 'NM' WHERE M_PLULINKID = '1010-1010'"));
    Enter(S("2100010050003"));
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(Messages().contains(S("Not Found !"))) << Messages().toStdString();
}

TEST_F(ItemEntryRoads, AWholeWeightOfAQuantityBreakItemBecomesMixAndMatchLines) {
    App(S("INSERT INTO MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PLUCODE, M_LINKCODE, M_PRICE, "
          "M_MIX_MATCH) VALUES ('1009-1009', '1', 3, 3, '1009', '1009', 10.00, 'R')"));
    Enter(S("2200009020004")); // 2 kg
    ASSERT_GE(Lines().RecordCount(), 1) << Messages().toStdString();
    double total = 0;
    for (Lines().First(); !Lines().Eof(); Lines().Next()) {
        total += Qty();
        EXPECT_EQ(Lines().FieldByName(S("SDTL_MIXMATCH"))->AsString(), S("T"));
    }
    EXPECT_DOUBLE_EQ(total, 2.0);

    Enter(S("2200009015004")); // 1.5 kg: one plain line
    Lines().Last();
    EXPECT_DOUBLE_EQ(Qty(), 1.5);
    EXPECT_NE(Lines().FieldByName(S("SDTL_MIXMATCH"))->AsString(), S("T"));
}

// The setup text may be empty but not null, because the test looks at its first character to
// decide whether there is SQL to run.
struct RefusalCase {
    const char *name;
    const char *setup; // SQL on the application database, or empty
    const char *code;
    const char *message;
};

class LabelRefusal : public ItemEntryRoads, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LabelRefusal, ShowsItsMessageAndAddsNothing) {
    if (*GetParam().setup) App(S(GetParam().setup));
    Enter(S(GetParam().code));
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(script.Texts().contains(S(GetParam().message))) << Messages().toStdString();
    // The refusal must end the entry: going on to look the label up as an ordinary code would add
    // this second message.
    EXPECT_FALSE(Messages().contains(S("Not Found !"))) << Messages().toStdString();
}

// The value parts are A0500, 01500 and 1.500. The last one reads as a number but is not a whole
// count of grams, so it is refused as a weight.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelRefusal,
    ::testing::Values(RefusalCase{"AmountNotANumber", "", "2100010A05003", "Conversion Error !"},
                      RefusalCase{"UnitWithoutMeasure",
                                  "UPDATE MAS_STOCK SET M_STOCKPACK = 'BAG' WHERE M_PLULINKID = '1009-1009'",
                                  "2200009015004", "Stock's Unit Measurement not define yet !"},
                      RefusalCase{"WeightNotWhole", "", "22000091.5004", "Weight Conversion Error"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return CaseName({S(info.param.name)}); });

// The member price is still there, but the quantity is the amount over the store level price, and
// without that row there is nothing to divide by. The sale must not fall back to the member price
// as divisor.
TEST_F(ItemEntryRoads, APriceLabelAtMemberLevelWithoutAStoreLevelPriceIsRefused) {
    App(S("DELETE FROM MAS_STOCK_PRICE WHERE M_PLULINKID = '1010-1010' AND M_LEVEL = '1'"));
    TDataSet &h = till->sale->tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName(S("SALES_PRICELVL"))->SetAsString(S("2"));
    Enter(S("2100010050003"));
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(script.Texts().contains(S("Value Devided By Zero !\nPrice Level Not Found !")))
        << Messages().toStdString();
}

TEST_F(ItemEntryRoads, ARefusedQuantityLimitLeavesTheBelowCostMessageAsItWas) {
    App(S("UPDATE MAS_STOCK SET M_QTY_PER_RCPT = 1 WHERE M_PLULINKID = '1009-1009'"));
    settings.ApplyQtyPerReceipt = true;
    // The limit was switched on after the fixture's set-up, so the screen is made again to work
    // with it.
    MakeScreen();
    till->sale->Settings.MessageSellingBelowCost = true;
    // 1.5 kilograms is over the limit of 1 and adds no line, while 0.8 below is within it. The
    // message setting must read true after both, since a refusal leaves the entry by another way
    // than a sale.
    Enter(S("2200009015004"));
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(till->sale->Settings.MessageSellingBelowCost);
    Enter(S("2200009008004")); // 0.8 kg fits
    EXPECT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_TRUE(till->sale->Settings.MessageSellingBelowCost);
}

TEST_F(ItemEntryRoads, AnItemWithoutALevelPriceNeedsTheKeyedPrice) {
    TestSaleViews views(*till->sale);
    views.OnPriceChangeDialog = [](const QString &) { return false; };
    Enter(S("9555000010111"));
    EXPECT_EQ(Lines().RecordCount(), 0);

    QString caption;
    views.OnPriceChangeDialog = [this, &caption](const QString &c) {
        caption = c;
        Lines().FieldByName(S("SDTL_SELLPRICE"))->SetAsFloat(0.8);
        return true;
    };
    Enter(S("2*9555000010111"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(caption, S("Open Pricing"));
    EXPECT_DOUBLE_EQ(Price(), 0.8);
    EXPECT_DOUBLE_EQ(Qty(), 2.0);
    EXPECT_EQ(Lines().FieldByName(S("SDTL_MEMOMISC"))->AsString(), S(",NM,\n0,\nF,"));
}

TEST_F(ItemEntryRoads, AGiveBackItemTakesTheKeyedPriceNegated) {
    // Given back below its cost: allowed for the item and the cashier.
    App(S("UPDATE MAS_STOCK SET M_STATUS = '01000000000000000000', M_BELOWCOST = 'T' "
          "WHERE M_PLULINKID = '1011-1011'"));
    SysSettings().Session.UserRights = QStringList{S("BELCOS BLWPRI")};
    TestSaleViews views(*till->sale);
    views.OnPriceChangeDialog = [this](const QString &) {
        Lines().FieldByName(S("SDTL_SELLPRICE"))->SetAsFloat(1.25);
        return true;
    };
    // The cashier keys a positive 1.25 and the line stores -1.25. The sign is put on the price
    // here, where a refund puts it on the quantity.
    Enter(S("9555000010111"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(Price(), -1.25);
}

} // namespace
