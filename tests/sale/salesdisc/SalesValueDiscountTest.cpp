// Sales value discounts on the sale module: which discounts a sale
// qualifies for, the shares of the whole-sale, item and group kinds, and the
// sale's totals and tax after them.
#include "SalesDiscFixture.h"

#include "platform/Errors.h"
#include "shell/u_SysUtil.h"

#include <numeric>

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

namespace {

// The start value has to be 0.0: with a plain 0, accumulate would add in int and drop the cents at
// each step.
double Sum(const std::vector<double> &v) { return std::accumulate(v.begin(), v.end(), 0.0); }

} // namespace

// ---------------------------------------------------------------- the whole sale

struct WholeSaleCase {
    const char *name;
    QString collective;
    double amount;
    // One water line of quantity 1 is sold at each price; discounts below holds the expected share
    // of each in the same order.
    std::vector<double> prices;
    std::vector<double> discounts;
};

class WholeSaleShares : public SalesDiscFixture, public ::testing::WithParamInterface<WholeSaleCase> {};

// Follows one discount from the line shares to the header. The definition names no items and no
// group size, so the whole sale is the base.
TEST_P(WholeSaleShares, EachLineTakesItsShareAndTheTotalsFollow) {
    const WholeSaleCase &c = GetParam();
    Define({.code = "500001", .collective = c.collective, .amount = c.amount});
    for (double p : c.prices) SellAt(kWater, p);
    Apply("500001");

    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray(c.discounts));
    EXPECT_THAT(LineValues("SDTL_DISCBYMNY"), ElementsAreArray(c.discounts));
    std::vector<double> nets;
    // The difference goes through Currency so that binary noise in a subtraction such as 9.99 -
    // 1.00 does not break the exact comparison of the nets.
    for (size_t i = 0; i < c.prices.size(); ++i)
        nets.push_back(Currency::FromDouble(c.prices[i] - c.discounts[i]).ToDouble());
    EXPECT_THAT(LineValues("SDTL_NETPRICE"), ElementsAreArray(nets));
    // Every line is taxed 6 % on top: the taxable amounts and the tax follow
    // the discounted nets.
    EXPECT_THAT(LineValues("SDTL_TAXABLEAMT1"), ElementsAreArray(nets));
    const double net = Sum(nets);
    // SALES_GROSS is the sum after the discounts: 100 - 10 = 90 in the first case.
    EXPECT_DOUBLE_EQ(Header("SALES_GROSS"), net);
    EXPECT_DOUBLE_EQ(Header("SALES_SUMDISCBYMNY"), Sum(c.discounts));
    EXPECT_DOUBLE_EQ(Header("SALES_TAXABLEAMT1"), net);
    // The tolerance below leaves room for a tax rounded to cents: a net of 8.99 gives 0.5394 here,
    // and a header tax of 0.54 is still within 0.005.
    const double tax = Currency::FromDouble(net * 0.06 + 1e-9).ToDouble();
    EXPECT_NEAR(Header("SALES_TAX1"), tax, 0.005);
    EXPECT_NEAR(Header("SALES_NETSALES"), net + tax, 0.005);
    for (int i = 1; i <= static_cast<int>(c.prices.size()); ++i) {
        dm->TblSalesDtl.SetRecNo(i);
        EXPECT_EQ(dm->TblSalesDtl.FieldByName("SDTL_DISCCODE")->AsString(), "500001");
        EXPECT_EQ(dm->TblSalesDtl.FieldByName("SDTL_DISCDESC")->AsString(), "DISC 500001");
    }
    // Apply must leave the dataset with its BeforePost handler, or lines edited later would be
    // posted without it.
    EXPECT_TRUE(dm->TblSalesDtl.BeforePost) << "the line posting is back";
}

// The last line takes what rounding leaves over: 10 x 10 / 30 rounds to 3.33 for two lines, and 10
// - 6.66 = 3.34 goes to the third. Percent shares are worked out line by line and rounded to 0.05,
// so 0.999 becomes 1.00; the shares of a fixed amount stay at the cent.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeSaleShares,
    ::testing::Values(WholeSaleCase{"TenOver30_30_40", "Amt", 10, {30, 30, 40}, {3, 3, 4}},
                      WholeSaleCase{"TenOverThreeTens", "Amt", 10, {10, 10, 10}, {3.33, 3.33, 3.34}},
                      WholeSaleCase{"TenPercentOf9_99", "Pct", 10, {9.99}, {1.00}},
                      // 1.234 rounds to 1.23, then to the nearest 0.05.
                      WholeSaleCase{"TenPercentCashRounded", "Pct", 10, {12.34, 10.00}, {1.25, 1.00}}),
    [](const auto &info) { return std::string(info.param.name); });

// The base and the remainder count only the lines that take the discount:
// the amount is given in full whatever the last line of the sale is.
struct TakerCase {
    const char *name;
    // One bread line at 10.00 is sold for each entry, and the flag says whether it may be
    // discounted.
    std::vector<bool> discountable;
    double discountedLast; // a discount already on the last line
    std::vector<double> discounts;
};

class SharesAddUp : public SalesDiscFixture, public ::testing::WithParamInterface<TakerCase> {};

TEST_P(SharesAddUp, OnlyTheLinesTakingTheDiscountShareIt) {
    const TakerCase &c = GetParam();
    Define({.code = "500002", .amount = 10});
    for (bool d : c.discountable) SellAt(kBread, 10, 1, d);
    // This has to come after all the lines are sold, since it edits the last one, and before
    // Apply, which must find the discount already there.
    if (c.discountedLast > 0) DiscountLastLine(c.discountedLast);
    Apply("500002");

    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray(c.discounts));
    // The earlier discount is part of the last line's expected value but not of the 10.00 being
    // given, so it is taken off again.
    const double given = c.discountedLast > 0 ? Sum(c.discounts) - c.discountedLast : Sum(c.discounts);
    EXPECT_DOUBLE_EQ(given, 10.0);
    // The header counts both discounts: in the third case 5 + 5 + 1 = 11, which leaves a gross of
    // 19.
    EXPECT_DOUBLE_EQ(Header("SALES_SUMDISCBYMNY"), Sum(c.discounts));
    EXPECT_DOUBLE_EQ(Header("SALES_GROSS"), 30.0 - Sum(c.discounts));
    // A line that does not take it keeps its code and price.
    dm->TblSalesDtl.Last();
    if (!c.discountable.back() || c.discountedLast > 0) {
        EXPECT_NE(dm->TblSalesDtl.FieldByName("SDTL_DISCCODE")->AsString(), "500002");
    }
}

// Two lines take the discount in each case, so the base is 20 and each gets 10 x 10 / 20 = 5. With
// the third line in the base the shares would be 3.33 and the full amount would not be given.
INSTANTIATE_TEST_SUITE_P(Cases, SharesAddUp,
                         ::testing::Values(TakerCase{"LastLineNotDiscountable", {true, true, false}, 0, {5, 5, 0}},
                                           TakerCase{"MiddleLineNotDiscountable", {true, false, true}, 0, {5, 0, 5}},
                                           TakerCase{"LastLineAlreadyDiscounted", {true, true, true}, 1, {5, 5, 1}}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- which discounts are listed

TEST_F(SalesDiscFixture, AValueDiscountQualifiesFromItsValueOnTheSaleNet) {
    // A discount of kind V compares its value with the sale's net and includes the limit itself:
    // 99.99 is too little, 100.00 is enough.
    Define({.code = "500003", .amount = 1, .qualify = "V", .qualifyValue = 100});
    // Bread is not taxed: the net is the price.
    SellAt(kBread, 99.99);
    EXPECT_FALSE(Listed().contains("500003"));
    // The sale's only line is still the current one after the listing, so it can be edited
    // directly. Posting it brings the header's net up to date, which the assertion confirms before
    // the list is read again.
    dm->TblSalesDtl.Edit();
    dm->TblSalesDtl.FieldByName("SDTL_SELLPRICE")->SetAsFloat(100.00);
    dm->TblSalesDtl.Post();
    ASSERT_DOUBLE_EQ(Header("SALES_NETSALES"), 100.00);
    EXPECT_TRUE(Listed().contains("500003"));
}

struct ListingCase {
    const char *name;
    QStringList stores, levels;
    QString storeLevel;
    bool listed;
};

class Listing : public SalesDiscFixture, public ::testing::WithParamInterface<ListingCase> {};

// Checks the two restrictions apart from each other. A discount without store or level rows is
// open to all; once there are rows, one that matches is enough, as with S01 listed after S02.
TEST_P(Listing, StoresAndThePriceLevelOfTheStoreDecide) {
    const ListingCase &c = GetParam();
    Define({.code = "500004", .amount = 1});
    int seq = 0;
    for (const QString &s : c.stores)
        App("insert into MAS_SALESDISC_STORE (M_SALESDISC, M_SEQ, M_STORE) values ('500004', ?, ?)", {++seq, s});
    for (const QString &l : c.levels)
        App("insert into MAS_SALESDISC_PRICELEVEL (M_SALESDISC, M_PRICELEVEL) values ('500004', ?)", {l});
    SellAt(kBread, 5);
    // The level belongs to the shared SysUtil object, so it is changed only around the listing and
    // put back before the checks; otherwise it would carry over into later tests.
    const QString kept = SysUtil->DefaultPriceLevel;
    SysUtil->DefaultPriceLevel = c.storeLevel;
    const bool listed = Listed().contains("500004");
    SysUtil->DefaultPriceLevel = kept;
    EXPECT_EQ(listed, c.listed);
    // The sale's own level plays no part.
    EXPECT_EQ(dm->tblSales.FieldByName("SALES_PRICELVL")->AsString(), "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, Listing,
                         ::testing::Values(ListingCase{"NoRows", {}, {}, "1", true},
                                           ListingCase{"OurStoreListed", {"S02", "S01"}, {}, "1", true},
                                           ListingCase{"OtherStoreOnly", {"S02"}, {}, "1", false},
                                           ListingCase{"LevelBAtStoreOfLevelB", {}, {"B"}, "B", true},
                                           ListingCase{"LevelBAtStoreOfLevel1", {}, {"B"}, "1", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SalesDiscFixture, ADiscountOutsideTodayOrOfAnotherKindIsNotListed) {
    // The three definitions are alike apart from their codes, and each then gets a single change,
    // so each missing entry has one cause: a period that ended yesterday, another type, or no
    // group row.
    Define({.code = "500005", .amount = 1});
    Define({.code = "500006", .amount = 1});
    Define({.code = "500007", .amount = 1});
    App("update MAS_SALESDISC set M_DATE_END = '2026-03-09' where M_SALESDISC = '500005'");
    App("update MAS_SALESDISC set M_SALESDISC_TYPE = 'I' where M_SALESDISC = '500006'");
    App("delete from MAS_SALESDISC_GROUP where M_SALESDISC = '500007'");
    SellAt(kBread, 5);
    const QStringList listed = Listed();
    EXPECT_FALSE(listed.contains("500005"));
    EXPECT_FALSE(listed.contains("500006"));
    EXPECT_FALSE(listed.contains("500007")) << "no group row";
}

// ---------------------------------------------------------------- item kinds

TEST_F(SalesDiscFixture, ItemAmountOfGroupSizeOneGivesEachQualifyingLineItsShare) {
    // With a group size of one, each line of a listed item qualifies, and the amount is shared by
    // price: 3 x 10 / 30 = 1 for the water and 3 x 20 / 30 = 2 for the bread. The rice between
    // them counts neither in the base nor as a taker.
    Define({.code = "500008", .amount = 3, .groupQty = 1, .groupOfQty = 1, .items = {"1001", "1002"}});
    SellAt(kWater, 10);
    const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", "9555000010050");
    ASSERT_TRUE(item && item->HasLevelPrice); // rice: not an item of the discount
    dm->AddItemLine(*item, 1, "F", "", 30, 0, false, true);
    SellAt(kBread, 20);
    Apply("500008");
    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray({1.0, 0.0, 2.0}));
    EXPECT_DOUBLE_EQ(Header("SALES_SUMDISCBYMNY"), 3.0);
}

TEST_F(SalesDiscFixture, AGroupOfThreeForAPriceSharesTheDifference) {
    // The reward is a price for the group: three waters cost 30, so 5 is shared out as 1.67, 1.67
    // and the remaining 1.66.
    Define({.code = "500009", .reward = "P", .price = 25, .groupQty = 3, .groupOfQty = 3, .items = {"1001"}});
    for (int i = 0; i < 3; ++i) SellAt(kWater, 10);
    Apply("500009");
    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray({1.67, 1.67, 1.66}));
    EXPECT_THAT(LineValues("SDTL_NETPRICE"), ElementsAreArray({8.33, 8.33, 8.34}));
    EXPECT_DOUBLE_EQ(Header("SALES_GROSS"), 25.0);
    EXPECT_DOUBLE_EQ(Header("SALES_TAXABLEAMT1"), 25.0);
    EXPECT_NEAR(Header("SALES_TAX1"), 1.50, 0.005);
    // A group's lines carry its code filled to ten digits.
    dm->TblSalesDtl.First();
    EXPECT_EQ(dm->TblSalesDtl.FieldByName("SDTL_DISCCODE")->AsString(), "0000500009");
}

TEST_F(SalesDiscFixture, AFourthItemOpensASecondGroupAndTheWorkingRowsAreTheSales) {
    // Four breads at 3.00 fill one group of three and leave one over. The full group shares 1.50
    // as 0.50 each. Priority 2 differs from the default of 1 so that it can be recognised in the
    // working rows below.
    Define({.code = "500010", .amount = 1.5, .groupQty = 3, .groupOfQty = 3, .items = {"1002"}, .priority = 2});
    for (int i = 0; i < 4; ++i) SellAt(kBread, 3);
    Apply("500010");
    // The full group shares the amount; the open one gives nothing yet.
    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray({0.5, 0.5, 0.5, 0.0}));
    const int trans = dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    const QString mine = "PM_STORE = 'S01' and PM_CTRNO = 'C01' and PM_TRANSNO = ? and PM_PROMCODE = '500010'";
    // The full group's row has PM_SEQ 999 and three units; the group still open has PM_SEQ 1 and
    // the single unit left over. Both belong to this sale's store, counter and transaction.
    EXPECT_EQ(WorkRows(mine + " and PM_SEQ = 999 and PM_QTY01 = 3", {trans}), 1);
    EXPECT_EQ(WorkRows(mine + " and PM_SEQ = 1 and PM_QTY01 = 1", {trans}), 1);
    EXPECT_EQ(WorkRows(mine + " and PM_PRIORITY = 2 and PM_PROMTYPE = 'D' and PM_STATUS = 'A'", {trans}), 2);
    EXPECT_EQ(WorkRows("PM_STORE <> 'S01'"), 0) << "the store code, not the priority";
}

TEST_F(SalesDiscFixture, ALineOverfillingAGroupJoinsNone) {
    // Lines join a group whole and are not split. The first two waters make 2, the third line's
    // pair would make 4, so it is passed over and the group stays open without a discount.
    Define({.code = "500011", .reward = "P", .price = 25, .groupQty = 3, .groupOfQty = 3, .items = {"1001"}});
    SellAt(kWater, 10);
    SellAt(kWater, 10);
    SellAt(kWater, 10, 2); // 2 + 2 > 3
    Apply("500011");
    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray({0.0, 0.0, 0.0}));

    // A single item completes the group of the first two; the pair stays out.
    SellAt(kWater, 10);
    Apply("500011");
    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray({1.67, 1.67, 0.0, 1.66}));
}

TEST_F(SalesDiscFixture, AGroupOfANonNumericCodeStopsBeforeAnyLineChanges) {
    Define({.code = "AB12", .amount = 1.5, .groupQty = 3, .groupOfQty = 3, .items = {"1002"}});
    for (int i = 0; i < 3; ++i) SellAt(kBread, 3);
    // Group lines carry the code as a ten-digit number, so AB12 cannot be converted. Three breads
    // are sold because the group has to be full for its lines to get a discount at all.
    EXPECT_THROW(Apply("AB12"), EConvertError);
    EXPECT_THAT(LineValues("SDTL_DISCAMT"), ElementsAreArray({0.0, 0.0, 0.0}));
    EXPECT_TRUE(dm->TblSalesDtl.BeforePost) << "the line posting is back";
    // A line left in edit state by the exception would hold a half-made change, so the dataset has
    // to be back in browse state.
    EXPECT_EQ(dm->TblSalesDtl.State(), TDataSetState::dsBrowse);
}

// ---------------------------------------------------------------- the working rows

TEST_F(SalesDiscFixture, ClearingTheWorkLeavesOtherCountersAndTheQuantityPromotions) {
    SellAt(kBread, 3);
    const int trans = dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    // The rows are written directly, so each differs from the sale's own D and P rows in one
    // respect: the type, the counter or the transaction number.
    const char *insert =
        "insert into PRCS_PROMOTION (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_LEVEL, PM_PROMTYPE, PM_PROMCODE, "
        "PM_SEQ) values (?, ?, ?, '1', ?, ?, ?)";
    Front().ExecSQL(insert, {"S01", "C01", trans, "D", "1", 999});     // ours: goes
    Front().ExecSQL(insert, {"S01", "C01", trans, "P", "2", 1});       // ours: goes
    Front().ExecSQL(insert, {"S01", "C01", trans, "MB", "MB01", 0});   // our quantity promotion
    Front().ExecSQL(insert, {"S01", "C02", trans, "D", "1", 999});     // another counter
    Front().ExecSQL(insert, {"S01", "C01", trans + 1, "D", "1", 999}); // another sale
    dm->ClearPromotionWork();
    // Of this sale's three rows, types D and P are removed and only the MB row remains; the counts
    // below show that the same type D survives under another counter and another transaction.
    EXPECT_EQ(WorkRows("PM_CTRNO = 'C01' and PM_TRANSNO = ?", {trans}), 1);
    EXPECT_EQ(WorkRows("PM_PROMTYPE = 'MB'"), 1);
    EXPECT_EQ(WorkRows("PM_CTRNO = 'C02'"), 1);
    EXPECT_EQ(WorkRows("PM_TRANSNO = ?", {trans + 1}), 1);
}
