// The quantity promotions of the demo catalogue, entered through the sales
// screen's code entry (the real item line), with what the posting after
// each line gives: discount lines, given items, re-pricing, and the working
// rows voids and recalls leave behind.
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "promotions/dm_FCustomer.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/SaleViewDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kChips = QStringLiteral("9555000012016");    // MB01 member 1, 2.50
const QString kCola = QStringLiteral("9555000012023");     // MB01 member 2, 1.80
const QString kCrackers = QStringLiteral("9555000012030"); // MB01 member 3, 3.00
const QString kNoodles = QStringLiteral("9555000012047");  // QD01, 1.20; 0.30 per 3, 1.00 per 6
const QString kPaste = QStringLiteral("9555000012054");    // BX01, 6.50, sets of 2
const QString kYogurt = QStringLiteral("9555000012078");   // QP01, 2.00; 1.80 from 4, 1.60 from 8
const QString kWater = QStringLiteral("9555000010012");    // no promotion, 1.50

// One sale line as the assertions read it.
struct Line {
    QString plu;
    double qty = 0;
    double price = 0;
    QString type, code, desc, func;
    double net = 0;
    bool Discount() const { return func.size() >= 9 && func.at(8) == QLatin1Char('1'); }
    QChar Window() const { return func.size() >= 6 ? func.at(5) : QChar(); }
};

class QtyPromotion : public ScreenLogicFixture {
protected:
    QString Rights() const override { return QStringLiteral("VOIDIT VOIDAL REFUND POSLGO BELCOS"); }
    void SetUp() override {
        ScreenLogicFixture::SetUp();
        // The tax master's slots as the sales screen sets them up when it
        // is made: the demo items' 6 % is charged on their lines.
        TdmKELV::RebuildTaxIni();
        Sale().StartNextSale();
        views.Attach(Sale());
        views.OnLogPermission = [this](const QString &code, const QString &, const QString &) { permissions << code; };
    }
    void TearDown() override {
        ScreenLogicFixture::TearDown();
        TdmFCustomer::TaxMode = 0;
    }
    QStringList permissions; // the function codes the sale logged
    TestSaleViews views;

    TdmKELV &Sale() { return *till->sale; }
    std::vector<Line> AllLines() {
        std::vector<Line> out;
        TDataSet &l = Lines();
        TDisabledControls quiet(l, true);
        for (l.First(); !l.Eof(); l.Next()) {
            auto s = [&](const char *f) { return l.FieldByName(f)->AsString(); };
            auto d = [&](const char *f) { return l.FieldByName(f)->AsFloat(); };
            out.push_back({s("SDTL_PLUNO"), d("SDTL_QTY"), d("SDTL_SELLPRICE"), s("SDTL_DISCTYPE").trimmed(),
                           s("SDTL_DISCCODE").trimmed(), s("SDTL_DISCDESC"), s("SDTL_FUNCSTATUS"), d("SDTL_NETPRICE")});
        }
        return out;
    }
    std::vector<Line> DiscountLines() {
        std::vector<Line> out;
        for (const Line &l : AllLines())
            if (l.Discount()) out.push_back(l);
        return out;
    }
    // A column of the sale's working row of the code; invalid when none.
    QVariant Row(const QString &code, const QString &column) {
        return Front(QStringLiteral("select ") + column +
                         QStringLiteral(" from PRCS_PROMOTION where PM_STORE = 'S01' and PM_CTRNO = 'C01' and "
                                        "PM_TRANSNO = ? and PM_PROMCODE = ?"),
                     {TransNo(), code});
    }
    int Rows(const QString &code = QString()) {
        if (code.isEmpty()) return Front(QStringLiteral("select count(*) from PRCS_PROMOTION")).toInt();
        return Front(QStringLiteral("select count(*) from PRCS_PROMOTION where PM_PROMCODE = ?"), {code}).toInt();
    }
    int TransNo() { return Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger(); }
    double Header(const char *field) { return Sale().tblSales.FieldByName(field)->AsFloat(); }
    // The header's totals are those of its lines.
    void ExpectHeaderFromLines() {
        double net = 0;
        for (const Line &l : AllLines()) net += l.net;
        EXPECT_NEAR(Header("SALES_GROSS"), net, 1e-9) << Messages().toStdString();
    }
    void EnterAll(const std::vector<QString> &entries) {
        for (const QString &e : entries) Enter(e);
    }
    QString Qty(int n, const QString &code) { return QString::number(n) + QStringLiteral("*") + code; }
};

// ---------------------------------------------------------------- one of each

// Member 1 twice, then members 2 and 3: the set is complete only with the
// third, whose posting adds one discount line for one set.
TEST_F(QtyPromotion, OneOfEachGivesItsSetWithTheLastMemberAsOneDiscountLine) {
    Enter(Qty(2, kChips));
    Enter(kCola);
    EXPECT_EQ(Row("MB01", "PM_QTY01").toDouble(), 2);
    EXPECT_EQ(Row("MB01", "PM_QTY02").toDouble(), 1);
    EXPECT_EQ(Row("MB01", "PM_MINQTY").toDouble(), 0);
    EXPECT_TRUE(DiscountLines().empty());
    Enter(kCrackers);

    const std::vector<Line> lines = AllLines();
    ASSERT_EQ(lines.size(), 4u) << Messages().toStdString() << " rows " << Rows();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[size_t(i)].type, QStringLiteral("MB"));
        EXPECT_EQ(lines[size_t(i)].code, QStringLiteral("MB01"));
    }
    EXPECT_DOUBLE_EQ(lines[0].price, 2.50);
    const Line &d = lines[3];
    EXPECT_TRUE(d.Discount());
    EXPECT_EQ(d.plu, QString());
    EXPECT_DOUBLE_EQ(d.qty, 1);
    EXPECT_DOUBLE_EQ(d.price, -1.30);
    EXPECT_DOUBLE_EQ(d.net, -1.30);
    EXPECT_EQ(d.type, QStringLiteral("MB"));
    EXPECT_EQ(d.desc.trimmed(), QStringLiteral("SNACK SET SAVE 1.30"));
    EXPECT_EQ(d.Window(), QLatin1Char('1'));
    EXPECT_EQ(Lines().FieldByName("SDTL_ITEMTYPE")->AsString(), QStringLiteral("SI"));
    EXPECT_EQ(Row("MB01", "PM_GIVENQTY").toDouble(), 1);
    EXPECT_EQ(FlagIsOn(Sale().tblSales.FieldByName("SALES_FUNCSTATUS")->AsString(), 40, 2), true);
    // 5.00 + 1.80 + 3.00 - 1.30
    EXPECT_NEAR(Header("SALES_GROSS"), 8.50, 1e-9);
    ExpectHeaderFromLines();
    EXPECT_TRUE(static_cast<bool>(Lines().AfterPost));
}

// The second chips bought above counts toward the next set: a cola and a
// cracker more complete it.
TEST_F(QtyPromotion, AMemberBoughtBeyondTheSetCountsTowardTheNextOne) {
    EnterAll({Qty(2, kChips), kCola, kCrackers, kCola});
    EXPECT_EQ(DiscountLines().size(), 1u);
    Enter(kCrackers);
    const std::vector<Line> d = DiscountLines();
    ASSERT_EQ(d.size(), 2u) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(d[1].qty, 1);
    EXPECT_DOUBLE_EQ(d[1].price, -1.30);
    EXPECT_EQ(Row("MB01", "PM_GIVENQTY").toDouble(), 2);
    ExpectHeaderFromLines();
}

// The discount line is taxed as the members: the header's 6 % sales tax is
// that of what the customer pays (8.50 after the set's 1.30).
TEST_F(QtyPromotion, TheDiscountLineCarriesTheMembersTaxSoTheSaleTaxIsOnWhatIsPaid) {
    EnterAll({Qty(2, kChips), kCola, kCrackers});
    ASSERT_EQ(DiscountLines().size(), 1u);
    Lines().Last();
    EXPECT_EQ(Lines().FieldByName("SDTL_TAX1STATUS")->AsString().mid(6, 1), QStringLiteral("1"));
    EXPECT_NEAR(Lines().FieldByName("SDTL_TAXABLEAMT1")->AsFloat(), -1.30, 1e-9);
    double taxable = 0;
    for (Lines().First(); !Lines().Eof(); Lines().Next()) taxable += Lines().FieldByName("SDTL_TAXABLEAMT1")->AsFloat();
    EXPECT_NEAR(taxable, 8.50, 1e-9);
    EXPECT_NEAR(Header("SALES_TAXABLEAMT1"), 8.50, 1e-9);
    EXPECT_NEAR(Header("SALES_TAX1"), 0.51, 1e-9);
    EXPECT_NEAR(Header("SALES_TAXAMT"), 0.51, 1e-9);
    ExpectHeaderFromLines();
}

// In refund mode a set returned takes its discount back once, even when one
// member is returned twice.
TEST_F(QtyPromotion, ARefundedSetTakesBackItsDiscountOnce) {
    EnterAll({QStringLiteral("-2*") + kChips, QStringLiteral("-1*") + kCola, QStringLiteral("-1*") + kCrackers});
    const std::vector<Line> d = DiscountLines();
    ASSERT_EQ(d.size(), 1u) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(d[0].qty, -1);
    EXPECT_DOUBLE_EQ(d[0].price, -1.30);
    EXPECT_DOUBLE_EQ(d[0].net, 1.30);
    // -5.00 - 1.80 - 3.00 + 1.30
    EXPECT_NEAR(Header("SALES_GROSS"), -8.50, 1e-9);
    // Each item line is logged for refund control once, the discount line not.
    EXPECT_EQ(permissions.count(QStringLiteral("REFUND")), 3) << permissions.join(' ').toStdString();
}

// An item naming the group that is not a member of it is told and sold at
// its normal price; no working row is written.
TEST_F(QtyPromotion, AnItemOutsideItsOneOfEachGroupIsToldAndSoldNormally) {
    App("update MAS_STOCK set M_PROMTYPE = 'MB' where M_PLULINKID = '1001-1001'");
    App("update MAS_STOCK_PRICE set M_PROMTYPE = 'MB', M_PROMCODE = 'MB01' where M_PLULINKID = '1001-1001'");
    Enter(kWater);
    EXPECT_EQ(script.LastText(), QStringLiteral("Item Not Found In Promotion Table !"));
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_SELLPRICE")->AsFloat(), 1.50);
    EXPECT_EQ(Rows(), 0);
}

// ---------------------------------------------------------------- quantity discount

struct QdCase {
    const char *name;
    std::vector<int> entries;                         // quantities of noodles, one line each
    std::vector<std::pair<double, double>> discounts; // quantity and price of each discount line
    int rowsLeft;
};

class QtyDiscount : public QtyPromotion, public ::testing::WithParamInterface<QdCase> {};

// The highest break not above the total sets the set size and the discount
// per set; a given discount clears the row, so counting starts again.
TEST_P(QtyDiscount, TheBreakReachedGivesItsDiscountPerSet) {
    const QdCase &c = GetParam();
    for (int q : c.entries) Enter(Qty(q, kNoodles));
    for (const Line &l : AllLines()) {
        if (!l.Discount()) {
            EXPECT_DOUBLE_EQ(l.price, 1.20);
        }
    }
    const std::vector<Line> d = DiscountLines();
    ASSERT_EQ(d.size(), c.discounts.size()) << Messages().toStdString();
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_DOUBLE_EQ(d[i].qty, c.discounts[i].first) << i;
        EXPECT_DOUBLE_EQ(d[i].price, c.discounts[i].second) << i;
        EXPECT_EQ(d[i].type, QStringLiteral("QD"));
    }
    EXPECT_EQ(Rows(QStringLiteral("QD01")), c.rowsLeft);
    ExpectHeaderFromLines();
}

INSTANTIATE_TEST_SUITE_P(
    Noodles, QtyDiscount,
    ::testing::Values(QdCase{"BelowTheFirstBreak", {2}, {}, 1},
                      QdCase{"TwoThenOneReachBreakThree", {2, 1}, {{1, -0.30}}, 0},
                      QdCase{"SevenUseBreakSixForOneSet", {7}, {{1, -1.00}}, 0},
                      QdCase{"FiveIsOneSetOfThree", {5}, {{1, -0.30}}, 0},
                      QdCase{"TwelveAreTwoSetsOfSix", {12}, {{2, -1.00}}, 0},
                      QdCase{"AfterASetCountingStartsAgain", {3, 2, 1}, {{1, -0.30}, {1, -0.30}}, 0}),
    [](const ::testing::TestParamInfo<QdCase> &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// ---------------------------------------------------------------- buy x

struct BxCase {
    const char *name;
    std::vector<int> entries; // quantities of toothpaste, one line each
    double brushes;           // toothbrushes given in all
    int brushLines;
};

class BuyX : public QtyPromotion, public ::testing::WithParamInterface<BxCase> {};

// Each whole multiple of the set size (2) gives its toothbrush free, once.
TEST_P(BuyX, EachWholeMultipleGivesItsItemsOnce) {
    const BxCase &c = GetParam();
    for (int q : c.entries) Enter(Qty(q, kPaste));
    double brushes = 0;
    int brushLines = 0;
    for (const Line &l : AllLines()) {
        if (l.plu != QStringLiteral("1206")) {
            EXPECT_DOUBLE_EQ(l.price, 6.50);
            continue;
        }
        ++brushLines;
        brushes += l.qty;
        EXPECT_DOUBLE_EQ(l.price, 0);
        EXPECT_EQ(l.type, QStringLiteral("BX"));
        EXPECT_EQ(l.code, QStringLiteral("BX01"));
        EXPECT_EQ(l.desc.trimmed(), QStringLiteral("FREE TOOTHBRUSH"));
    }
    EXPECT_DOUBLE_EQ(brushes, c.brushes) << Messages().toStdString();
    EXPECT_EQ(brushLines, c.brushLines);
    EXPECT_EQ(Row("BX01", "PM_BALQTY").toDouble(), 0);
    EXPECT_EQ(Row("BX01", "PM_GIVENQTY").toDouble(), c.brushes);
    ExpectHeaderFromLines();
}

INSTANTIATE_TEST_SUITE_P(
    Toothpaste, BuyX,
    ::testing::Values(BxCase{"OneIsNoSet", {1}, 0, 0}, BxCase{"TwoAtOnce", {2}, 1, 1},
                      BxCase{"OneThenOne", {1, 1}, 1, 1}, BxCase{"ThreeAtOnceIsNoWholeMultiple", {3}, 0, 0},
                      BxCase{"ThreeThenOneMakeTwoSets", {3, 1}, 2, 1}, BxCase{"TwoThenTwo", {2, 2}, 2, 2}),
    [](const ::testing::TestParamInfo<BxCase> &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// Two given items, one by three: a balance of two sets gives 2 and 6, and
// the given quantity counts the two sets once.
TEST_F(QtyPromotion, EveryGivenItemTakesItsQuantityPerSetAndTheSetsCountOnce) {
    App("insert into MAS_PROMOTION_ITEM (M_PROMTYPE, M_CODE, M_PLULINKID, M_QTY, M_PRICE, M_DESC) "
        "values ('BX', 'BX01', '1011-1011', 3, 0.10, 'SWEETS 0.10')");
    // As the sale core adds the line, so that the item query it leaves is seen.
    const std::optional<TStockItem> item = Sale().FindItemWithPrices(QStringLiteral("M_BARCODE"), kPaste);
    ASSERT_TRUE(item && item->HasLevelPrice);
    Sale().AddItemLine(*item, 4, QStringLiteral("F"), QString(), 0, 0, true, true);
    std::map<QString, std::pair<double, double>> given;
    for (const Line &l : AllLines())
        if (l.plu != QStringLiteral("1205")) given[l.plu] = {l.qty, l.price};
    ASSERT_EQ(given.size(), 2u) << Messages().toStdString();
    EXPECT_EQ(given[QStringLiteral("1206")], std::make_pair(2.0, 0.0));
    EXPECT_EQ(given[QStringLiteral("1011")], std::make_pair(6.0, 0.10));
    EXPECT_EQ(Row("BX01", "PM_GIVENQTY").toDouble(), 2);
    EXPECT_EQ(Row("BX01", "PM_BALQTY").toDouble(), 0);
    // The sweets at a price are taxed as sweets sold.
    Lines().Last();
    EXPECT_NEAR(Lines().FieldByName("SDTL_TAXABLEAMT1")->AsFloat(), 0.60, 1e-9);
    // The item query still stands on the toothpaste sold, for what follows
    // the line (sales person, offers).
    EXPECT_EQ(dmFCustomer->QryStock.FieldByName("M_PLULINKID")->AsString(), QStringLiteral("1205-1205"));
    ExpectHeaderFromLines();
}

// The free toothbrush is added while the toothpaste's line is posted; the
// sales person that follows the entry is asked for the toothpaste scanned,
// whichever of the two needs one.
struct SalesPersonCase {
    const char *name;
    const char *needsSalesPerson; // the item marked M_SALESPERSON
    bool asked;
};
class GivenItemSalesPerson : public QtyPromotion, public ::testing::WithParamInterface<SalesPersonCase> {};

TEST_P(GivenItemSalesPerson, TheSalesPersonIsAskedForTheItemScanned) {
    const SalesPersonCase &c = GetParam();
    App("update MAS_STOCK set M_SALESPERSON = 'T' where M_PLULINKID = ?", {QString::fromLatin1(c.needsSalesPerson)});
    Enter(Qty(2, kPaste));
    ASSERT_EQ(AllLines().size(), 2u) << Messages().toStdString();
    EXPECT_EQ(AllLines().back().plu, QStringLiteral("1206")) << "the toothbrush was given";
    EXPECT_EQ(Sale().SalesPersonRequired, c.asked);
}

INSTANTIATE_TEST_SUITE_P(Toothpaste, GivenItemSalesPerson,
                         ::testing::Values(SalesPersonCase{"TheToothpasteNeedsOne", "1205-1205", true},
                                           SalesPersonCase{"OnlyTheGivenToothbrushNeedsOne", "1206-1206", false}),
                         [](const ::testing::TestParamInfo<SalesPersonCase> &info) {
                             return CaseName({QString::fromLatin1(info.param.name)});
                         });

// ---------------------------------------------------------------- quantity price

struct QpCase {
    const char *name;
    std::vector<QString> entries;
    std::vector<double> prices; // of the yogurt lines, in order
};

class QtyPrice : public QtyPromotion, public ::testing::WithParamInterface<QpCase> {};

// Every whole line of the promotion takes the price of the highest break the
// sale's total reached.
TEST_P(QtyPrice, EveryLineTakesThePriceOfTheBreakReached) {
    const QpCase &c = GetParam();
    EnterAll(c.entries);
    std::vector<double> prices;
    for (const Line &l : AllLines())
        if (l.plu == QStringLiteral("1207")) prices.push_back(l.price);
    EXPECT_EQ(prices, c.prices) << Messages().toStdString();
    ExpectHeaderFromLines();
}

INSTANTIATE_TEST_SUITE_P(
    Yogurt, QtyPrice,
    ::testing::Values(QpCase{"BelowTheFirstBreak", {QStringLiteral("3*") + kYogurt}, {2.00}},
                      QpCase{"FourthCupRepricesTheFirstThree", {QStringLiteral("3*") + kYogurt, kYogurt}, {1.80, 1.80}},
                      QpCase{"EightAtOnce", {QStringLiteral("8*") + kYogurt}, {1.60}},
                      QpCase{"SecondBreakRepricesAll",
                             {QStringLiteral("4*") + kYogurt, kWater, QStringLiteral("4*") + kYogurt},
                             {1.60, 1.60}}),
    [](const ::testing::TestParamInfo<QpCase> &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(QtyPromotion, RepricedLinesCarryTheWindowOfTheirRow) {
    Enter(Qty(3, kYogurt));
    EXPECT_EQ(Row("QP01", "PM_PRICE").toDouble(), 0);
    Lines().First();
    EXPECT_EQ(Lines().FieldByName("SDTL_FUNCSTATUS")->AsString().mid(5, 1), QStringLiteral("1"));
    Enter(kYogurt);
    Lines().First();
    EXPECT_EQ(Lines().FieldByName("SDTL_FUNCSTATUS")->AsString().mid(5, 1), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_SELLPRICE")->AsFloat(), 1.80);
    EXPECT_EQ(Row("QP01", "PM_PRICE").toDouble(), 1.80);
    EXPECT_EQ(Row("QP01", "PM_QTY11").toDouble(), 4);
}

// Mix-and-match kind "R": the re-pricing is given once and the row goes.
TEST_F(QtyPromotion, AQuantityPriceOfKindRClearsItsRowAfterRepricing) {
    App("update MAS_PROMOTION_GROUP set M_MIX_MATCH = 'R' where M_CODE = 'QP01'");
    Enter(Qty(4, kYogurt));
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_SELLPRICE")->AsFloat(), 1.80);
    EXPECT_EQ(Rows(QStringLiteral("QP01")), 0);
    ExpectHeaderFromLines();
}

// A weighed quantity keeps its normal price and the engine leaves no row.
TEST_F(QtyPromotion, AFractionalQuantityNeverTakesPart) {
    TdmFCustomer &cust = *dmFCustomer;
    const std::optional<TStockItem> item = Sale().FindItemWithPrices(QStringLiteral("M_BARCODE"), kYogurt);
    ASSERT_TRUE(item && item->HasLevelPrice);
    QString record;
    EXPECT_FALSE(cust.GetItemPromotion(TransNo(), QStringLiteral("1"), cust.QryStock, record, 1.5));
    EXPECT_EQ(record, QStringLiteral("0|0|0||||0|"));
    EXPECT_EQ(Rows(), 0);

    Sale().AddItemLine(*item, 1.5, QStringLiteral("F"), QString(), 0, 0, true, true);
    Enter(QStringLiteral("4*") + kYogurt);
    std::vector<double> prices;
    for (const Line &l : AllLines()) prices.push_back(l.price);
    EXPECT_EQ(prices, (std::vector<double>{2.00, 1.80})) << Messages().toStdString();
    ExpectHeaderFromLines();
}

// With on-line printing the printed lines cannot change: no quantity price.
TEST_F(QtyPromotion, OnLinePrintingLeavesQuantityPricesAlone) {
    SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                 QStringLiteral("ON-LINE PRINTING"), QStringLiteral("1"));
    Enter(QStringLiteral("5*") + kYogurt);
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_SELLPRICE")->AsFloat(), 2.00);
    EXPECT_EQ(Rows(), 0);
}

// ---------------------------------------------------------------- voids and recall

TEST_F(QtyPromotion, VoidingAPromotionLineClearsItsRowAndVoidAllClearsTheSales) {
    EnterAll({kChips, kCola, QStringLiteral("2*") + kNoodles});
    ASSERT_EQ(Rows(QStringLiteral("MB01")), 1);
    ASSERT_EQ(Rows(QStringLiteral("QD01")), 1);
    Lines().First();
    Lines().Next(); // the cola
    screen->VoidItem(true);
    EXPECT_EQ(Rows(QStringLiteral("MB01")), 0) << Messages().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("QD01")), 1);
    // The row is gone with the cola: counting starts again from the next
    // member, so a whole set more gives one discount.
    EnterAll({kChips, kCola, kCrackers});
    EXPECT_EQ(DiscountLines().size(), 1u);

    script.QueueButton(ui::mbYes);
    screen->VoidAll(true);
    EXPECT_EQ(Rows(), 0) << Messages().toStdString();
}

// A bill suspended at counter C01 and recalled at C02 brings its running
// set along: the cracker bought at C02 completes it.
TEST_F(QtyPromotion, ARecalledBillCarriesItsRowsToTheRecallingCounter) {
    EnterAll({kChips, kCola});
    const int trans = TransNo();
    Sale().SuspendSale();
    ASSERT_EQ(Rows(QStringLiteral("MB01")), 1);

    screen.reset();
    till->sale.reset();
    till->customer.reset();
    till->su->CounterCode = QStringLiteral("C02");
    SysSettings().Session.TerminalInfo.Terminal = QStringLiteral("C02");
    TdmKELV &m = till->CreateSale();
    m.tblSales.Cancel();
    m.tblRecall.Close();
    m.tblRecall.Open();
    ASSERT_TRUE(m.tblRecall.Locate("SALES_STORE;SALES_CTRNO;SALES_TRANSNO", QVariantList{"S01", "C01", trans}));
    ASSERT_TRUE(m.RecallSale()) << Messages().toStdString();
    MakeScreen();
    const int moved = TransNo();
    EXPECT_EQ(Front("select count(*) from PRCS_PROMOTION where PM_CTRNO = 'C02' and PM_TRANSNO = ? and "
                    "PM_PROMCODE = 'MB01'",
                    {moved})
                  .toInt(),
              1);
    EXPECT_EQ(Front("select count(*) from PRCS_PROMOTION where PM_CTRNO = 'C01'").toInt(), 0);
    Enter(kCrackers);
    const std::vector<Line> d = DiscountLines();
    ASSERT_EQ(d.size(), 1u) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(d[0].price, -1.30);
    ExpectHeaderFromLines();
}

class QtyPromotionRights : public QtyPromotion {
protected:
    QString Rights() const override { return QStringLiteral("VOIDIT VOIDAL REFUND POSLGO"); }
};

// A given item refused by the line posting (below its cost without the
// right) ends the run: the handler after a line is back, and the totals are
// those of the lines that stand.
TEST_F(QtyPromotionRights, ARefusedGivenItemLeavesTheHandlerAndTotalsRight) {
    App("update MAS_STOCK set M_UNITCOST = 1.00 where M_PLULINKID = '1206-1206'");
    Enter(Qty(2, kPaste));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_TRUE(static_cast<bool>(Lines().AfterPost));
    ExpectHeaderFromLines();
    EXPECT_NEAR(Header("SALES_GROSS"), 13.00, 1e-9);
    // The next line goes through the posting after a line again.
    Enter(QStringLiteral("3*") + kNoodles);
    EXPECT_EQ(DiscountLines().size(), 1u);
    ExpectHeaderFromLines();
}

// While the screen is in purchase-with-purchase mode nothing is given.
TEST_F(QtyPromotion, NothingIsGivenInPurchaseWithPurchaseMode) {
    views.OnPurchaseWithPurchaseOn = [] { return true; };
    EnterAll({kChips, kCola, kCrackers});
    EXPECT_TRUE(DiscountLines().empty());
    ExpectHeaderFromLines();
}

} // namespace
