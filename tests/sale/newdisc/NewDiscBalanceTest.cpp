// Balances, item discounts, purchase with purchase and sales value discounts
// of the promotion engine, on working rows and lines of a real sale.
#include "NewDiscBalanceFixture.h"

#include "shell/u_SysUtil.h"

#include <QDirIterator>
#include <QFile>
#include <vector>

namespace {

const QString kCode = QStringLiteral("0000200001");

struct ItemDiscCase {
    const char *name;
    BalPromoDef promo;
    std::vector<double> prices;  // one unit each, in entry order
    int dropUnit;                // row number removed before the run (0 none)
    std::vector<double> discAmt; // SDTL_DISCAMT of each unit line, entry order
};

BalPromoDef Q(const char *reward, const char *type, double amt, double rewardAmt, int min, int max) {
    BalPromoDef p;
    p.code = kCode;
    p.reward = reward;
    p.discType = type;
    p.discAmt = amt;
    p.rewardAmt = rewardAmt;
    p.minQty = min;
    p.maxQty = max;
    return p;
}

} // namespace

class NdBalItemDisc : public NewDiscBalanceFixture, public ::testing::WithParamInterface<ItemDiscCase> {};

// Quantity mode: the cheapest units first; a price for a group of min
// units is spread in rounded shares, the last unit taking what is left.
TEST_P(NdBalItemDisc, DiscountsTheUnitsOfThePromotion) {
    const ItemDiscCase &c = GetParam();
    Promo(c.promo);
    std::vector<int> rnos;
    int n = 0;
    for (double price : c.prices) rnos.push_back(Unit(kCode, QString("A%1").arg(++n), price));
    if (c.dropUnit) DropUnit(c.dropUnit);

    engine->CalculateItemDisc(kCode, QString(), false, 0);

    for (size_t i = 0; i < rnos.size(); ++i) {
        if (int(i) + 1 == c.dropUnit) continue;
        EXPECT_DOUBLE_EQ(LineOf(rnos[i], "SDTL_DISCAMT"), c.discAmt[i]) << "unit " << i + 1;
        EXPECT_DOUBLE_EQ(LineOf(rnos[i], "SDTL_NETPRICE"), c.prices[i] - c.discAmt[i]) << "unit " << i + 1;
        EXPECT_EQ(LineText(rnos[i], "SDTL_DISCCODE"), c.discAmt[i] != 0 ? QString("200001") : QString());
    }
    ExpectHeaderEqualsLines();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NdBalItemDisc,
    ::testing::Values(
        ItemDiscCase{"PercentOnTheCheapestOfThree", Q("D", "PCT", 50, 0, 3, 3), {10, 8, 6}, 0, {0, 0, 3}},
        ItemDiscCase{
            "PercentOnTwoCheapestOfSix", Q("D", "PCT", 50, 0, 3, 3), {10, 8, 6, 10, 8, 6}, 0, {0, 0, 3, 0, 0, 3}},
        ItemDiscCase{"AmountOnTheCheaperOfTwo", Q("D", "AMT", 1, 0, 2, 2), {4, 3}, 0, {0, 1}},
        ItemDiscCase{"PriceForThreeSpreadInShares", Q("P", "AMT", 0, 10, 3, 3), {5, 5, 5}, 0, {1.67, 1.67, 1.66}},
        ItemDiscCase{"PriceForThreeNotReachedByTwo", Q("P", "AMT", 0, 10, 3, 3), {5, 5, 5}, 3, {0, 0, 0}},
        ItemDiscCase{"GroupBrokenByAVoidLosesItsDiscount", Q("D", "PCT", 50, 0, 3, 3), {10, 8, 6}, 3, {0, 0, 0}},
        ItemDiscCase{"NoQualifyingQuantityGivesNoDiscount", Q("D", "PCT", 50, 0, 0, 0), {10, 8}, 0, {0, 0}},
        ItemDiscCase{"NoUnitPriceGivesNoDiscount", Q("P", "AMT", 0, 1, 1, 1), {0}, 0, {0}}),
    [](const auto &info) { return std::string(info.param.name); });

// A unit removed from a completed group takes the discount off the others.
TEST_F(NewDiscBalanceFixture, RemovingAUnitRecomputesTheGroup) {
    Promo(Q("D", "PCT", 50, 0, 3, 3));
    const int a = Unit(kCode, "A1", 10), b = Unit(kCode, "A2", 8), c = Unit(kCode, "A3", 6);
    engine->CalculateItemDisc(kCode, QString(), false, 0);
    ASSERT_DOUBLE_EQ(LineOf(c, "SDTL_DISCAMT"), 3);
    DropUnit(a);
    engine->CalculateItemDisc(kCode, QString(), false, 0);
    EXPECT_DOUBLE_EQ(LineOf(b, "SDTL_DISCAMT"), 0);
    EXPECT_DOUBLE_EQ(LineOf(c, "SDTL_DISCAMT"), 0);
    EXPECT_DOUBLE_EQ(LineOf(c, "SDTL_NETPRICE"), 6);
    ExpectHeaderEqualsLines();
}

// ---------------------------------------------------------------- balances

namespace {

struct BalanceCase {
    const char *name;
    BalPromoDef promo;
    int units;          // units of 1.00 in the promotion
    double other;       // value of the lines outside it
    double otherQty;    // their quantity
    const char *column; // the balance column
    double balance;
};

BalPromoDef V(const char *kind, const char *promType, double target) {
    BalPromoDef p;
    p.code = kCode;
    p.kind = kind;
    p.promType = promType;
    p.reward = "P";
    p.rewardAmt = 0.5;
    p.qualify = "V";
    p.minQty = 1;
    p.maxQty = 1;
    p.target = target;
    return p;
}
BalPromoDef SalesQty(int max) {
    BalPromoDef p = V("S", "PO", 0);
    p.qualify = "Q";
    p.maxQty = max;
    return p;
}

} // namespace

class NdBalBalance : public NewDiscBalanceFixture, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(NdBalBalance, ShowsWhatIsStillToBuy) {
    const BalanceCase &c = GetParam();
    Promo(c.promo);
    for (int i = 0; i < c.units; ++i) Unit(kCode, QString("A%1").arg(i), 1, c.promo.promType);
    if (c.otherQty > 0) Plain("B1", c.other / c.otherQty, c.otherQty);

    engine->CalculateBal();
    engine->CalculateBal_SalesValue();

    EXPECT_DOUBLE_EQ(Bal(kCode, c.column), c.balance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NdBalBalance,
    ::testing::Values(BalanceCase{"QuantityOneShortOfTwoGroups", Q("D", "PCT", 50, 0, 3, 3), 4, 0, 0, "PM_BALQTY", 2},
                      BalanceCase{"QuantityGroupComplete", Q("D", "PCT", 50, 0, 3, 3), 3, 0, 0, "PM_BALQTY", 0},
                      BalanceCase{"QuantityWithoutGroupSize", Q("D", "PCT", 50, 0, 0, 0), 2, 0, 0, "PM_BALQTY", 0},
                      BalanceCase{"PwpBelowTarget", V("I", "PWP", 50), 1, 32.40, 1, "PM_BALAMT", 17.60},
                      BalanceCase{"PwpACentShort", V("I", "PWP", 50), 1, 49.99, 1, "PM_BALAMT", 0.01},
                      BalanceCase{"PwpTargetReached", V("I", "PWP", 50), 1, 50, 1, "PM_BALAMT", 0},
                      BalanceCase{"SalesValueBelowTarget", V("S", "PO", 100), 1, 59, 1, "PM_BALAMT", 40},
                      BalanceCase{"SalesQtyByWholeUnits", SalesQty(5), 1, 2.5, 2.5, "PM_BALQTY", 2}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- purchase with purchase

namespace {
struct PwpCase {
    const char *name;
    double other;                // value of the rest of the sale
    int units;                   // PWP units of 8.00 (reward price 5.00)
    std::vector<double> discAmt; // per unit, entry order
};

} // namespace

class NdBalPwp : public NewDiscBalanceFixture, public ::testing::WithParamInterface<PwpCase> {};

// The reward follows the rest of the sale against the target, compared in
// the amount decimals: a cent short is short.
TEST_P(NdBalPwp, RewardFollowsTheRestOfTheSale) {
    const PwpCase &c = GetParam();
    BalPromoDef p = V("I", "PWP", 50);
    p.rewardAmt = 5;
    Promo(p);
    std::vector<int> rnos;
    for (int i = 0; i < c.units; ++i) rnos.push_back(Unit(kCode, "W1", 8, "PWP"));
    Plain("B1", c.other);

    engine->CalculatePWP();

    for (size_t i = 0; i < rnos.size(); ++i) {
        EXPECT_DOUBLE_EQ(LineOf(rnos[i], "SDTL_DISCAMT"), c.discAmt[i]) << "unit " << i + 1;
        EXPECT_EQ(LineText(rnos[i], "SDTL_WITHPURCHASE"), c.discAmt[i] != 0 ? QString("200001") : QString());
        EXPECT_DOUBLE_EQ(engine->GetPWPSPrice(200001, "LW1", rnos[i]), 8);
    }
    ExpectHeaderEqualsLines();
}

INSTANTIATE_TEST_SUITE_P(Cases, NdBalPwp,
                         ::testing::Values(PwpCase{"BelowTarget", 40, 1, {0}}, PwpCase{"ACentShort", 49.99, 1, {0}},
                                           PwpCase{"TargetReached", 50, 1, {3}},
                                           PwpCase{"OneOfTwoAtTheTarget", 50, 2, {3, 0}},
                                           PwpCase{"BothAtTwiceTheTarget", 100, 2, {3, 3}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Crossing the target and back: the reward comes and goes, the balance
// with it.
TEST_F(NewDiscBalanceFixture, PwpRewardComesAndGoesWithTheSale) {
    BalPromoDef p = V("I", "PWP", 50);
    p.rewardAmt = 5;
    Promo(p);
    const int w = Unit(kCode, "W1", 8, "PWP");
    Plain("B1", 40);
    engine->CalculatePWP();
    engine->CalculateBal();
    EXPECT_DOUBLE_EQ(LineOf(w, "SDTL_DISCAMT"), 0);
    EXPECT_DOUBLE_EQ(Bal(kCode, "PM_BALAMT"), 10);

    Plain("B2", 10);
    engine->CalculatePWP();
    engine->CalculateBal();
    EXPECT_DOUBLE_EQ(LineOf(w, "SDTL_DISCAMT"), 3);
    EXPECT_DOUBLE_EQ(Bal(kCode, "PM_BALAMT"), 0);

    ASSERT_TRUE(dm->TblSalesDtl.Locate("SDTL_PLULINKID", "LB2"));
    dm->TblSalesDtl.Delete();
    dm->RecalcSaleTotals();
    engine->CalculatePWP();
    EXPECT_DOUBLE_EQ(LineOf(w, "SDTL_DISCAMT"), 0);
    EXPECT_DOUBLE_EQ(LineOf(w, "SDTL_NETPRICE"), 8);
    ExpectHeaderEqualsLines();
}

// ---------------------------------------------------------------- sales value

namespace {
BalPromoDef SalesPercent(double pcn, double target) {
    BalPromoDef p = V("S", "PO", target);
    p.reward = "D";
    p.discType = "PCT";
    p.discAmt = pcn;
    return p;
}
QString TenderLogText() {
    QString text;
    QDirIterator it(HomePath("Log/TENDER"), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
    }
    return text;
}
} // namespace

// Applied at the tender key over a target and taken off again when the
// payment is cancelled; the last line takes what is left of the discount.
TEST_F(NewDiscBalanceFixture, SalesValuePercentAppliedAndReset) {
    Promo(SalesPercent(10, 50));
    const int a = Unit(kCode, "A1", 10), b = Unit(kCode, "A2", 20), c = Unit(kCode, "A3", 30.01);
    const double net = Header("SALES_NETSALES");
    ASSERT_DOUBLE_EQ(net, 60.01);

    EXPECT_TRUE(engine->CalculateSalesValueDisc());
    EXPECT_DOUBLE_EQ(LineOf(a, "SDTL_DISCAMT"), 1.00);
    EXPECT_DOUBLE_EQ(LineOf(b, "SDTL_DISCAMT"), 2.00);
    EXPECT_DOUBLE_EQ(LineOf(c, "SDTL_DISCAMT"), 3.00);
    EXPECT_EQ(LineText(c, "SDTL_DISCCODE"), "200001");
    EXPECT_DOUBLE_EQ(Header("SALES_NETSALES"), 54.01);
    ExpectHeaderEqualsLines();

    engine->resetSalesDtl();
    for (int rno : {a, b, c}) {
        EXPECT_DOUBLE_EQ(LineOf(rno, "SDTL_DISCAMT"), 0) << rno;
        EXPECT_DOUBLE_EQ(LineOf(rno, "SDTL_PROFIT"), LineOf(rno, "SDTL_SELLPRICE")) << rno;
    }
    EXPECT_DOUBLE_EQ(Header("SALES_NETSALES"), net);
    ExpectHeaderEqualsLines();

    // The next tender computes it again from the lines' full value.
    EXPECT_TRUE(engine->CalculateSalesValueDisc());
    EXPECT_DOUBLE_EQ(Header("SALES_NETSALES"), 54.01);
}

TEST_F(NewDiscBalanceFixture, SalesValueShortOfItsTargetIsNotApplied) {
    Promo(SalesPercent(10, 60.02));
    const int a = Unit(kCode, "A1", 60.01);
    EXPECT_TRUE(engine->CalculateSalesValueDisc());
    EXPECT_DOUBLE_EQ(LineOf(a, "SDTL_DISCAMT"), 0);
    EXPECT_TRUE(TenderLogText().contains("SALES VALUE DISC: === Not reaching Target Value [60.02] vs [60.01]"));
}

TEST_F(NewDiscBalanceFixture, SalesValueByQuantityCountsWholeUnits) {
    BalPromoDef p = SalesPercent(10, 0);
    p.qualify = "Q";
    p.maxQty = 5;
    Promo(p);
    const int a = Unit(kCode, "A1", 2, "PO", 4.5);
    EXPECT_TRUE(engine->CalculateSalesValueDisc());
    EXPECT_DOUBLE_EQ(LineOf(a, "SDTL_DISCAMT"), 0);
    EXPECT_TRUE(TenderLogText().contains("SALES VALUE DISC: === Not reaching Target Qty [5] vs [4]"));
}

// A line the sale core refuses half way (selling below cost) leaves every
// line and the header as they were before the tender key.
TEST_F(NewDiscBalanceFixture, SalesValueFailingHalfWayLeavesTheSaleAsItWas) {
    Promo(SalesPercent(10, 50));
    const int a = Unit(kCode, "A1", 10), b = Unit(kCode, "A2", 20), c = Unit(kCode, "A3", 30.01);
    ASSERT_TRUE(dm->TblSalesDtl.Locate("SDTL_SURVEY5", c));
    dm->TblSalesDtl.Edit();
    dm->TblSalesDtl.FieldByName("SDTL_UNITCOST")->SetAsFloat(29);
    dm->TblSalesDtl.Post();
    const double net = Header("SALES_NETSALES");

    EXPECT_ANY_THROW(engine->CalculateSalesValueDisc());

    for (int rno : {a, b, c}) EXPECT_DOUBLE_EQ(LineOf(rno, "SDTL_DISCAMT"), 0) << rno;
    EXPECT_DOUBLE_EQ(LineOf(a, "SDTL_NETPRICE"), 10);
    EXPECT_TRUE(LineText(a, "SDTL_DISCCODE").isEmpty());
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(Header("SALES_NETSALES"), net);
    ExpectHeaderEqualsLines();
}
