// The promotion engine's working rows (their edits, their life with the
// sale: new sale, suspend, recall, void) and the qualification of an item
// for the promotions of the moment.
#include "NewDiscWorkFixture.h"

#include "platform/clock/Clock.h"
#include "shell/u_SysUtil.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Pads to the ten digits of a promotion code: Code(7) gives "0000000007".
QString Code(int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }

// An item row that can match through its family column only; the level stays "1" and the
// quantities and reward stay 0.
ItemRowDef Family(const QString &plu) {
    ItemRowDef r;
    r.family = plu;
    return r;
}

const QDateTime kTuesday9(QDate(2026, 3, 10), QTime(9, 0));

} // namespace

// ---------------------------------------------------------------- qualification

struct QualifyCase {
    // Used as the test's name suffix, so it has to be unique in the suite and hold only letters,
    // digits and underscores.
    const char *name;
    std::vector<PromoDef> promos;
    // The engine's answer as text: T or F, the promotion's code, the unit price under it, then the
    // quantity, "of" quantity and reward of the matching item row. When nothing fits it is
    // "F||0|0|0|0".
    QString expected;
    double price = 1.50;
    // The code as keyed in. It can differ from the item looked up, which is the demo water in
    // every case.
    QString entered = kWaterCode;
    QDateTime at = kTuesday9;
    QString customerGroup = {}, region = QStringLiteral("CENTRAL"), storeType = {};
};

class Qualification : public NewDiscWorkFixture, public ::testing::WithParamInterface<QualifyCase> {};

// The case's promotions replace the demo ones, then the customer group, store and clock are set,
// and only then is the item offered to the engine. The link passed in does not show up in the
// record.
TEST_P(Qualification, TheItemEntersTheFirstPromotionThatFitsAtItsPrice) {
    const QualifyCase &c = GetParam();
    ClearPromotions();
    for (const PromoDef &d : c.promos) Define(d);
    engine->CustomerGroup = c.customerGroup;
    engine->StoreRegion = c.region;
    engine->StoreType = c.storeType;
    Clock::Set(c.at);
    // isDiscItem gets no brand, category or department as arguments, so the item has to be looked
    // up first for the filter columns to have something to match.
    ASSERT_TRUE(dm->FindItemWithPrices("M_BARCODE", kWaterCode));
    EXPECT_EQ(engine->isDiscItem("1001-1001", c.entered, c.price), c.expected);
}

namespace {

// Percentage off for the whole group, by default for the water. Passing {} as items gives a
// promotion with no item rows at all, not the default row.
PromoDef Pct(int code, double pct, std::vector<ItemRowDef> items = {Family("1001")}) {
    PromoDef d;
    d.code = Code(code);
    d.collective = "Pct";
    d.collectiveAmt = pct;
    d.items = std::move(items);
    return d;
}
// Works on its own copy and returns it, so a case states only what differs from the promotion it
// starts from.
template <class F>
PromoDef With(PromoDef d, F change) {
    change(d);
    return d;
}
// For item rows that need more than one column; it starts from the defaults, level "1" and zero
// figures.
ItemRowDef Row(std::function<void(ItemRowDef &)> fill) {
    ItemRowDef r;
    fill(r);
    return r;
}

} // namespace

// Unless a case says otherwise, the item is entered at 1.50 on Tuesday at 9:00, so 10 percent off
// gives 1.35, 20 percent off gives 1.2 and an amount of 0.50 off gives 1. The spelling "aMt" shows
// that the collective type is compared without regard to case. At 9.99, 15 percent is 1.4985 and
// the record holds 8.49.
INSTANTIATE_TEST_SUITE_P(
    Cases, Qualification,
    ::testing::Values(QualifyCase{"NoPromotionInItsDates",
                                  {With(Pct(1, 10), [](PromoDef &d) { d.start = d.end = QDate(2026, 3, 9); })},
                                  "F||0|0|0|0"},
                      // Priority 1 runs on Saturdays only: on a Tuesday the item enters 2.
                      QualifyCase{"WeekdayPassesToTheNextPriority",
                                  {With(Pct(1, 20), [](PromoDef &d) { d.weekdays = "FFFFFFT"; }),
                                   With(Pct(2, 10), [](PromoDef &d) { d.priority = 2; })},
                                  "T|0000000002|1.35|0|0|0"},
                      QualifyCase{"OnSaturdayTheFirstPriorityWins",
                                  {With(Pct(2, 10),
                                        [](PromoDef &d) {
                                            // The promotion with priority 2 is defined first, so
                                            // the result shows that the lower priority number
                                            // decides and not the order of definition.
                                            d.priority = 2;
                                            // The default end is 10 March, so both promotions are
                                            // extended to reach the Saturday on which this case
                                            // runs.
                                            d.end = QDate(2026, 3, 14);
                                        }),
                                   With(Pct(1, 20),
                                        [](PromoDef &d) {
                                            // Only the seventh position, Saturday, is on. On 14
                                            // March both promotions are running, and 20 percent
                                            // off 1.50 gives the expected 1.2.
                                            d.weekdays = "FFFFFFT";
                                            d.end = QDate(2026, 3, 14);
                                        })},
                                  "T|0000000001|1.2|0|0|0",
                                  1.50,
                                  kWaterCode,
                                  QDateTime(QDate(2026, 3, 14), QTime(9, 0))},
                      QualifyCase{"TheWindowsLastSecondCounts",
                                  {With(Pct(1, 10),
                                        [](PromoDef &d) {
                                            d.timeStart = QTime(8, 0);
                                            // The clock stands at exactly 9:00:00, so the end of
                                            // the window is inclusive.
                                            d.timeEnd = QTime(9, 0);
                                        })},
                                  "T|0000000001|1.35|0|0|0"},
                      QualifyCase{"OneSecondAfterTheWindow",
                                  {With(Pct(1, 10),
                                        [](PromoDef &d) {
                                            d.timeStart = QTime(8, 0);
                                            // Same window as the case before, with the clock at
                                            // 9:00:01: the date still fits, but the time no longer
                                            // does.
                                            d.timeEnd = QTime(9, 0);
                                        })},
                                  "F||0|0|0|0",
                                  1.50,
                                  kWaterCode,
                                  QDateTime(QDate(2026, 3, 10), QTime(9, 0, 1))},
                      QualifyCase{"ARegionRowFitsEveryStoreOfIt",
                                  {With(Pct(1, 10),
                                        [](PromoDef &d) {
                                            // The store column is blank and the region equals the
                                            // engine's StoreRegion, which is enough for the row to
                                            // fit.
                                            d.stores = {{"", "CENTRAL", ""}};
                                        })},
                                  "T|0000000001|1.35|0|0|0"},
                      QualifyCase{"AnotherStoresRowDoesNotFit",
                                  {With(Pct(1, 10),
                                        [](PromoDef &d) {
                                            // The till is in S01. The blank region and type do not
                                            // help, even though the engine's StoreType is blank
                                            // here too: blank against blank is not a match.
                                            d.stores = {{"S02", "", ""}};
                                        })},
                                  "F||0|0|0|0"},
                      QualifyCase{"AStoreTypeRowFitsLaterInTheList",
                                  {With(Pct(1, 10),
                                        [](PromoDef &d) {
                                            // The first row misses on store and on region, and the
                                            // second fits by type alone, so the search has to go
                                            // on past a row that fails.
                                            d.stores = {{"S02", "NORTH", ""}, {"", "", "MALL"}};
                                        })},
                                  "T|0000000001|1.35|0|0|0",
                                  1.50,
                                  kWaterCode,
                                  kTuesday9,
                                  "",
                                  "CENTRAL",
                                  "MALL"},
                      QualifyCase{"ALevelOtherThanTheSales",
                                  {With(Pct(1, 10), [](PromoDef &d) { d.levels = {"2"}; })},
                                  "F||0|0|0|0"},
                      QualifyCase{"TheSalesLevelAmongOthers",
                                  {With(Pct(1, 10),
                                        [](PromoDef &d) {
                                            // The sale is at level 1, which is only the second row
                                            // of the list. With "2" alone, as in
                                            // ALevelOtherThanTheSales, the promotion is passed
                                            // over.
                                            d.levels = {"2", "1"};
                                        })},
                                  "T|0000000001|1.35|0|0|0"},
                      QualifyCase{"ACustomerGroupPromotionWithoutCustomer",
                                  {With(Pct(1, 10), [](PromoDef &d) { d.customerGroup = "VIP"; })},
                                  "F||0|0|0|0"},
                      QualifyCase{"ACustomerGroupPromotionWithTheGroup",
                                  {With(Pct(1, 10), [](PromoDef &d) { d.customerGroup = "VIP"; })},
                                  "T|0000000001|1.35|0|0|0",
                                  1.50,
                                  kWaterCode,
                                  kTuesday9,
                                  "VIP"},
                      QualifyCase{"AnyOneFilterColumnSuffices",
                                  {Pct(1, 10, {Row([](ItemRowDef &r) {
                                           // The water's brand is B01, so this column misses while
                                           // the category matches. The columns of a row are
                                           // alternatives; they do not all have to agree.
                                           r.brand = "X";
                                           r.category = "C01";
                                       })})},
                                  "T|0000000001|1.35|0|0|0"},
                      QualifyCase{"NoFilterColumnMatches",
                                  {Pct(1, 10,
                                       {Row([](ItemRowDef &r) {
                                            // Each filled column differs from the water's B01, G01
                                            // and A1001, and the second row names another family,
                                            // so no column of either row matches.
                                            r.brand = "B02";
                                            r.group = "G09";
                                            r.alu = "A1002";
                                        }),
                                        Family("1002")})},
                                  "F||0|0|0|0"},
                      QualifyCase{"ALowerCaseAllMatchesEveryItem",
                                  {Pct(1, 10, {Row([](ItemRowDef &r) { r.barcode = "all"; })})},
                                  "T|0000000001|1.35|0|0|0"},
                      QualifyCase{"ABarCodeMatchesTheEnteredCode",
                                  {Pct(1, 10, {Row([](ItemRowDef &r) { r.barcode = "SHELF01"; })})},
                                  "T|0000000001|1.35|0|0|0",
                                  1.50,
                                  "SHELF01"},
                      QualifyCase{"APromotionWithoutItemRows", {Pct(1, 10, {})}, "F||0|0|0|0"},
                      // The second item row decides: its quantities and reward go back.
                      QualifyCase{"TheFirstMatchingItemRowGivesItsFigures",
                                  {Pct(1, 10, {Family("1002"), Row([](ItemRowDef &r) {
                                                   r.department = "D01";
                                                   r.qty = 4;
                                                   r.ofQty = 2;
                                                   // The row's reward is only handed back. The price
                                                   // still comes from the group's 10 percent: 1.50
                                                   // becomes 1.35, not 5.5.
                                                   r.reward = 5.5;
                                               })})},
                                  "T|0000000001|1.35|4|2|5.5"},
                      QualifyCase{"FifteenPercentRoundsTheDiscount", {Pct(1, 15)}, "T|0000000001|8.49|0|0|0", 9.99},
                      QualifyCase{"AnAmountOff",
                                  {With(Pct(1, 0.5), [](PromoDef &d) { d.collective = "aMt"; })},
                                  "T|0000000001|1|0|0|0"},
                      // Reward "P" divides by the group's quantity, not the item row's.
                      QualifyCase{
                          "AGroupPriceIsSharedByTheGroupsUnits",
                          {With(
                              PromoDef{
                                  .code = Code(1), .reward = "P", .rewardPrice = 4, .groupQty = 3, .groupOfQty = 3},
                              [](PromoDef &d) {
                                  d.items = {Row([](ItemRowDef &r) {
                                      r.family = "1001";
                                      // The price is 4 / 3 = 1.33, from the group's quantity of 3;
                                      // dividing by this 2 would give 2. The row's own 2 and 9
                                      // still come back in the record. In the next case the
                                      // group's quantity is 0, and the price stays at 1.5 with no
                                      // division made.
                                      r.qty = 2;
                                      r.reward = 9;
                                  })};
                              })},
                          "T|0000000001|1.33|2|0|9"},
                      QualifyCase{
                          "AGroupPriceForNoUnitsGivesNoDiscount",
                          {PromoDef{.code = Code(1), .reward = "P", .rewardPrice = 4, .items = {Family("1001")}}},
                          "T|0000000001|1.5|0|0|0"},
                      QualifyCase{"ASalesValueKindKeepsThePrice",
                                  {With(Pct(1, 10), [](PromoDef &d) { d.kind = "S"; })},
                                  "T|0000000001|1.5|0|0|0"},
                      // Kind "O" ignores the level table and takes the item rows of the
                      // store's default level.
                      QualifyCase{"PerItemRowThreeForTen",
                                  {With(PromoDef{.code = Code(1), .kind = "O", .reward = "P", .levels = {"2"}},
                                        [](PromoDef &d) {
                                            d.items = {Row([](ItemRowDef &r) {
                                                r.family = "1001";
                                                // For kind "O" the divisor is the item row's
                                                // quantity: 10 / 3 = 3.33. The group's quantity is 0
                                                // here and is not used, and the result is not held
                                                // down to the entered 1.50.
                                                r.qty = 3;
                                                r.reward = 10;
                                            })};
                                        })},
                                  "T|0000000001|3.33|3|0|10"},
                      QualifyCase{"PerItemRowOfAnotherLevel",
                                  {With(PromoDef{.code = Code(1), .kind = "O", .reward = "P"},
                                        [](PromoDef &d) {
                                            d.items = {Row([](ItemRowDef &r) {
                                                r.family = "1001";
                                                // The family matches, but the row belongs to level 2
                                                // and the store's default level is 1, so the row is
                                                // not considered and nothing else is left to fit.
                                                r.level = "2";
                                                r.qty = 3;
                                                r.reward = 10;
                                            })};
                                        })},
                                  "F||0|0|0|0"},
                      QualifyCase{"PerItemRowWithoutQuantityTakesTheReward",
                                  {With(PromoDef{.code = Code(1), .kind = "O", .reward = "P"},
                                        [](PromoDef &d) {
                                            d.items = {Row([](ItemRowDef &r) {
                                                r.family = "1001";
                                                // With a quantity of 0 the reward itself is the unit
                                                // price, 2.5. This differs from a group price, where
                                                // a quantity of 0 leaves the entered price alone.
                                                r.reward = 2.5;
                                            })};
                                        })},
                                  "T|0000000001|2.5|0|0|2.5"}),
    [](const auto &info) { return std::string(info.param.name); });

// ClearPromotions is not called here, because the demo database's own promotions are what is being
// checked.
TEST_F(NewDiscWorkFixture, TheDemoPromotionsQualifyTheirItems) {
    // Water 3 for 4.00, bread 10 % off its brand, chocolate 2 for 7.00 per
    // item row, the magazine as a purchase with purchase at 5.00, anything
    // else into the sales value discount.
    struct Demo {
        const char *barcode;
        double price;
        const char *record;
    };
    // The prices follow from 4.00 / 3 = 1.33, 3.20 less 10 percent = 2.88 and 7.00 / 2 = 3.5. Only
    // the chocolate's item row has figures of its own, so only its record ends in 2|2|7.
    for (const Demo &d :
         {Demo{"9555000010012", 1.50, "T|0000200001|1.33|0|0|0"},
          Demo{"9555000010029", 3.20, "T|0000200002|2.88|0|0|0"}, Demo{"9555000010043", 4.00, "T|0000200003|3.5|2|2|7"},
          Demo{"9555000010081", 8.00, "T|0000200004|5|0|0|0"}, Demo{"9555000012016", 2.50, "T|0000200005|2.5|0|0|0"}}) {
        // Each item is looked up before it is offered, so that the engine does not judge it by the
        // columns of the previous one.
        ASSERT_TRUE(dm->FindItemWithPrices("M_BARCODE", d.barcode)) << d.barcode;
        EXPECT_EQ(engine->isDiscItem("", d.barcode, d.price), d.record) << d.barcode;
    }
}

struct ValidCase {
    const char *name;
    PromoDef promo;
    // The code asked about, which may differ from that of the defined promotion.
    QString code;
    bool valid;
};

class Validity : public NewDiscWorkFixture, public ::testing::WithParamInterface<ValidCase> {};

// The engine is asked by code alone, with no item looked up, at the fixture's Tuesday 9:00. A
// single promotion is defined in each case, so no other can affect the answer.
TEST_P(Validity, APromotionIsValidOnlyInItsDatesWeekdaysAndHours) {
    ClearPromotions();
    Define(GetParam().promo);
    EXPECT_EQ(engine->isDiscValid(GetParam().code), GetParam().valid);
}

// In "TTFTTTT" the third position is Tuesday, counting from Sunday. The start at 9:00:01 lies one
// second after the clock, so the promotion has the right date and is still not valid. A code
// without a promotion gives false.
INSTANTIATE_TEST_SUITE_P(
    Cases, Validity,
    ::testing::Values(
        ValidCase{"Running", Pct(1, 10), Code(1), true}, ValidCase{"UnknownCode", Pct(1, 10), Code(2), false},
        ValidCase{"EndedYesterday", With(Pct(1, 10), [](PromoDef &d) { d.start = d.end = QDate(2026, 3, 9); }), Code(1),
                  false},
        ValidCase{"NotOnTuesdays", With(Pct(1, 10), [](PromoDef &d) { d.weekdays = "TTFTTTT"; }), Code(1), false},
        ValidCase{"StartsLaterToday", With(Pct(1, 10), [](PromoDef &d) { d.timeStart = QTime(9, 0, 1); }), Code(1),
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

// The last argument is the price level. A level without a price gives 0 and no error, so a caller
// cannot tell it from a price of zero.
TEST_F(NewDiscWorkFixture, TheLevelPriceOfAnItem) {
    EXPECT_DOUBLE_EQ(engine->GetPrice("1001", "1001", "1"), 1.50);
    EXPECT_DOUBLE_EQ(engine->GetPrice("1001", "1001", "2"), 1.40);
    EXPECT_DOUBLE_EQ(engine->GetPrice("1001", "1001", "9"), 0);
}

// ---------------------------------------------------------------- row edits

class WorkRows : public NewDiscWorkFixture {
protected:
    // The sale holds promotion 1 (kind "I", two water units) and promotion
    // 2 (kind "O": two chocolate units, one bread unit); another counter's
    // sale of the same number holds the same rows.
    void SetUp() override {
        // The base opens the sale whose number is read next, so it has to run first.
        NewDiscWorkFixture::SetUp();
        trans = Trans();
        // Both counters use the same sale number, so only the counter column keeps their rows
        // apart. An edit that left it out of its condition would show up on C02.
        for (const char *ctr : {"C01", "C02"}) {
            // Kind "I" has one row with no link for the whole promotion, while kind "O" has one
            // row for each item's link.
            PromoRow(ctr, trans, Code(1));
            PromoRow(ctr, trans, Code(2), "1004-1004", "O");
            PromoRow(ctr, trans, Code(2), "1002-1002", "O");
            UnitRow(ctr, trans, 1, Code(1), "1001-1001");
            UnitRow(ctr, trans, 2, Code(1), "1001-1001");
            // Units 3 and 5 share the chocolate's link, and unit 4 is the only one of the bread.
            // The voiding tests depend on this difference.
            UnitRow(ctr, trans, 3, Code(2), "1004-1004");
            UnitRow(ctr, trans, 4, Code(2), "1002-1002");
            UnitRow(ctr, trans, 5, Code(2), "1004-1004");
        }
    }
    void ExpectOtherCounterUntouched() {
        EXPECT_THAT(PromoRows("C02", trans),
                    ElementsAre("0000000001/", "0000000002/1004-1004", "0000000002/1002-1002"));
        // Only the number of unit rows is compared, which is enough to catch a deletion that
        // reached the other counter.
        EXPECT_EQ(UnitRows("C02", trans).size(), 5);
    }
    int trans = 0;
};

// "D" deletes the unit with the given row number and then drops the promotion row of its link if
// no unit with that link is left. Unit 4 was the bread's only one, so its row goes; after unit 3
// the chocolate still has unit 5, so its row stays.
TEST_F(WorkRows, VoidingTheLastUnitOfAnItemTakesItsPerItemRow) {
    engine->updateTempDtl("D", 4, Code(2), "1002-1002", 0);
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000001/", "0000000002/1004-1004"));
    EXPECT_THAT(UnitRows("C01", trans), ElementsAre("0000000001/1001-1001/1", "0000000001/1001-1001/2",
                                                    "0000000002/1004-1004/3", "0000000002/1004-1004/5"));
    // A unit of an item with more units leaves the promotion rows.
    engine->updateTempDtl("D", 3, Code(2), "1004-1004", 0);
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000001/", "0000000002/1004-1004"));
    ExpectOtherCounterUntouched();
    // An edit that succeeds shows the cashier no message.
    EXPECT_THAT(script.Texts(), IsEmpty());
}

// The row of promotion 1 has no link, so it depends on all units of the promotion: it stays after
// unit 1 and goes with unit 2.
TEST_F(WorkRows, VoidingTheLastUnitOfAPromotionTakesItsRows) {
    engine->updateTempDtl("D", 1, Code(1), "1001-1001", 0);
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000001/", "0000000002/1004-1004", "0000000002/1002-1002"));
    engine->updateTempDtl("D", 2, Code(1), "1001-1001", 0);
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000002/1004-1004", "0000000002/1002-1002"));
    // A unit whose row number and code do not go together stays.
    engine->updateTempDtl("D", 3, Code(1), "1004-1004", 0);
    // Units 1 and 2 are gone. Row number 3 exists but belongs to promotion 2, so the call with the
    // code of promotion 1 deletes nothing and three units remain.
    EXPECT_EQ(UnitRows("C01", trans).size(), 3);
    ExpectOtherCounterUntouched();
}

// "UM_QTY" and "UM_AMT" set one balance column on the promotion row found by code and link. The
// row number is passed as 0 because balances are not kept on the units.
TEST_F(WorkRows, BalancesAreWrittenToTheSalesRowOfTheItem) {
    engine->updateTempDtl("UM_QTY", 0, Code(2), "1004-1004", 1);
    // No link: the row of a promotion of the whole group, stored blank.
    engine->updateTempDtl("UM_AMT", 0, Code(1), QString(), 12.345);
    // Unlike PromoRows this has no coalesce: a null link would turn the whole string null, so the
    // expected "0000000001/=" also shows that the link is stored as a blank.
    auto bal = [&](const QString &ctr, const char *column) {
        return Rows(QStringLiteral("select trim(PM_PROMCODE) || '/' || trim(PM_PLULINKID) || '=' || %1 from "
                                   "PRCS_SALESDISC where PM_CTRNO = ? and PM_TRANSNO = ? order by PM_SEQ")
                        .arg(QString::fromLatin1(column)),
                    {ctr, trans});
    };
    EXPECT_THAT(bal("C01", "PM_BALQTY"),
                ElementsAre("0000000001/=0", "0000000002/1004-1004=1", "0000000002/1002-1002=0"));
    // The cast fixes the text at four decimals, and 12.3450 shows that the third decimal of the
    // amount survives.
    EXPECT_THAT(bal("C01", "cast(PM_BALAMT as numeric(18,4))"),
                ElementsAre("0000000001/=12.3450", "0000000002/1004-1004=0.0000", "0000000002/1002-1002=0.0000"));
    EXPECT_THAT(bal("C02", "PM_BALQTY"),
                ElementsAre("0000000001/=0", "0000000002/1004-1004=0", "0000000002/1002-1002=0"));
}

// "UM_D" removes the rows of one promotion whatever their link, so both rows of promotion 2 go in
// one call. "UM_D_ALL" needs no code and removes the rest. Neither touches the unit rows, unlike
// ClearSaleWork.
TEST_F(WorkRows, DroppingPromotionsKeepsTheUnits) {
    engine->updateTempDtl("UM_D", 0, Code(2), "", 0);
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000001/"));
    engine->updateTempDtl("UM_D_ALL", 0, "", "", 0);
    EXPECT_THAT(PromoRows("C01", trans), IsEmpty());
    EXPECT_EQ(UnitRows("C01", trans).size(), 5);
    ExpectOtherCounterUntouched();
}

// The call takes no arguments: the counter and sale number come from the sale module, and both
// working tables are emptied for that sale.
TEST_F(WorkRows, VoidAllClearsTheSalesRowsOnly) {
    engine->ClearSaleWork();
    EXPECT_THAT(PromoRows("C01", trans), IsEmpty());
    EXPECT_THAT(UnitRows("C01", trans), IsEmpty());
    ExpectOtherCounterUntouched();
}

// The database error does not leave updateTempDtl as an exception; it ends as a single message to
// the cashier, and the promotion rows are still there afterwards.
TEST_F(WorkRows, AFailedEditIsReportedAndStopsThere) {
    // A value the balance column cannot hold.
    engine->updateTempDtl("UM_QTY", 0, Code(1), "", 1e12);
    // Asserted, not just expected, because the next line reads the last message and needs one to
    // exist.
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.LastText().startsWith("Error\n")) << script.LastText().toStdString();
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000001/", "0000000002/1004-1004", "0000000002/1002-1002"));
}

TEST_F(WorkRows, ARecalledSaleLosesTheRowsOfPromotionsThatEnded) {
    // Promotion 1 still runs; promotion 2 ended yesterday. The discount on
    // its line stays.
    ClearPromotions();
    // The codes have to be those of the rows written in SetUp, since these definitions decide
    // which of the rows are still valid.
    Define(Pct(1, 10));
    Define(With(Pct(2, 10), [](PromoDef &d) { d.start = d.end = QDate(2026, 3, 9); }));
    AddLine("1004", 1, 4);
    dm->TblSalesDtl.Edit();
    dm->TblSalesDtl.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.5);
    // Posted before the check, so that the discount is part of the line and not a pending edit.
    dm->TblSalesDtl.Post();

    // Both rows of promotion 2 are dropped in one pass, but its three units stay, so all five unit
    // rows are still counted below.
    engine->CheckValidTemp();
    EXPECT_THAT(PromoRows("C01", trans), ElementsAre("0000000001/"));
    EXPECT_EQ(UnitRows("C01", trans).size(), 5);
    EXPECT_DOUBLE_EQ(dm->TblSalesDtl.FieldByName("SDTL_DISCBYMNY")->AsFloat(), 0.5);
    ExpectOtherCounterUntouched();
}

// ---------------------------------------------------------------- the sale's life

class WorkLife : public NewDiscWorkFixture {
protected:
    // A sale of two lines with working rows, suspended; its number.
    int SuspendWithRows() {
        AddLine("P1", 1, 4);
        Total();
        // The number is read while the sale is still the open one; the caller needs it to find the
        // rows after the suspension.
        const int t = Trans();
        PromoRow("C01", t, Code(7));
        UnitRow("C01", t, 1, Code(7), "LP1");
        dm->SuspendSale();
        return t;
    }
};

// The rows are cleaned up when a sale starts, not when the previous one ends. Concluded, abandoned
// and unknown numbers are all cleared, and only the suspended sale's rows are kept, since a recall
// still needs them.
TEST_F(WorkLife, ANewSaleClearsOnlyThisCountersRowsOfSalesThatAreNotSuspended) {
    const int suspended = SuspendWithRows();
    const int concluded = CashSale({2.0});
    // The sale open now, never written, and a voided one.
    dm->StartNextSale();
    const int open = Trans();
    for (int t : {concluded, open, 90}) {
        // Written after the last StartNextSale, because that call would already have cleared them.
        PromoRow("C01", t, Code(1));
        UnitRow("C01", t, 1, Code(1), "L1");
    }
    // Same number as the open sale but on the other counter, to show that the cleaning is limited
    // to C01.
    PromoRow("C02", open, Code(1));
    UnitRow("C02", open, 1, Code(1), "L1");

    dm->tblSales.Cancel();
    // This is the call under test: it has to clear the rows of all three numbers at once.
    dm->StartNextSale();

    for (int t : {concluded, open, 90}) {
        EXPECT_THAT(PromoRows("C01", t), IsEmpty()) << t;
        EXPECT_THAT(UnitRows("C01", t), IsEmpty()) << t;
    }
    // These rows have now outlived both calls of StartNextSale made since the suspension.
    EXPECT_THAT(PromoRows("C01", suspended), ElementsAre("0000000007/"));
    EXPECT_THAT(UnitRows("C01", suspended), ElementsAre("0000000007/LP1/1"));
    EXPECT_THAT(PromoRows("C02", open), ElementsAre("0000000001/"));
    EXPECT_THAT(UnitRows("C02", open), ElementsAre("0000000001/L1/1"));
}

// The test rebuilds the sale module as counter C02 and recalls the sale that C01 suspended. The
// working rows have to change both counter and sale number, or the engine would look for them
// under the new sale and find none.
TEST_F(WorkLife, ARecallFromAnotherCounterTakesTheRowsAlong) {
    const int suspended = SuspendWithRows();
    // Gives C02 a known next number, so the recalled sale can be expected under 40, well away from
    // the number it had on C01.
    Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 40, CTR_RCPTNO = 70 where CTR_CODE = 'C02'");

    // The engine goes first because it was built on the module that is dropped next.
    engine.reset();
    dm.reset();
    cust.reset();
    // Both the counter setting and the session's terminal are switched before Create, so that the
    // new module starts as C02.
    su->CounterCode = "C02";
    SysSettings().Session.TerminalInfo.Terminal = "C02";
    TdmKELV &m = Create();
    m.NewSalesDisc = true;
    engine = std::make_unique<TdmNewSalesDisc>(m);
    m.tblSales.Cancel(); // the open empty sale gives its numbers back
    // Reopened so that the list of suspended sales is read afresh before the search.
    m.tblRecall.Close();
    m.tblRecall.Open();
    // Sale numbers repeat between counters, so store and counter are part of the key.
    ASSERT_TRUE(m.tblRecall.Locate("SALES_STORE;SALES_CTRNO;SALES_TRANSNO", QVariantList{"S01", "C01", suspended}));
    ASSERT_TRUE(m.RecallSale());

    EXPECT_THAT(PromoRows("C02", 40), ElementsAre("0000000007/"));
    EXPECT_THAT(UnitRows("C02", 40), ElementsAre("0000000007/LP1/1"));
    // The rows were moved and not copied: nothing is left under the old counter and number.
    EXPECT_THAT(PromoRows("C01", suspended), IsEmpty());
    EXPECT_THAT(UnitRows("C01", suspended), IsEmpty());
    // The engine works on the recalled sale's rows.
    engine->updateTempDtl("UM_D", 0, Code(7), "", 0);
    // The edit found its row under C02 and 40, so the engine takes the number from the module at
    // the time of the call and not from when it was built.
    EXPECT_THAT(PromoRows("C02", 40), IsEmpty());
}
