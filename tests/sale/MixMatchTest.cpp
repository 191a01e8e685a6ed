/*
 * Sells items through their rows of set and unit prices and compares the resulting sale lines with
 * the expected split. A test writes the price rows, opens a sale, hands a quantity to
 * AddMixMatchItem and reads the lines back in table order. Further tests put dated offer windows
 * on a row, or change the price level in the header and have the mix-and-match lines repriced. The
 * level or clock in force when an item is added decides which price counts, so the order of these
 * steps matters.
 */
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/Errors.h"

#include <cmath>
#include <vector>

namespace {

// ofQty is the break that forms a set and qty the number of units the price covers: 10.00 for 3
// units sells at 10 / 3 each. Rows belong to level 1 unless another is named.
struct PriceRow {
    const char *kind;
    int ofQty, qty;
    double price;
    const char *level = "1";
};

// A sale line as the split leaves it.
struct Line {
    double qty, price;
    QString mix;
    QString linkId = QString();
};

std::ostream &operator<<(std::ostream &os, const Line &l) {
    return os << "{" << l.qty << " x " << l.price << " mix " << l.mix.toStdString() << " " << l.linkId.toStdString()
              << "}";
}

// The two sides are not alike: b is the expected line, and an empty linkId there matches any item.
// Prices may differ by less than 0.0001, since set prices such as 10 / 3 have no exact value.
bool operator==(const Line &a, const Line &b) {
    return a.qty == b.qty && std::fabs(a.price - b.price) < 0.0001 && a.mix == b.mix &&
           (b.linkId.isEmpty() || a.linkId == b.linkId);
}

QDateTime Stamp(const char *text) { return QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss"); }

} // namespace

class MixMatchFixture : public SaleCoreFixture {
protected:
    // The link id also serves as PLU and bar code, so it must be unique among the items of a test.
    void Item(const QString &linkId, std::initializer_list<PriceRow> rows) {
        App("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_SHORTDESC, M_DESC, M_STOCKPACK) "
            "values (?, ?, ?, ?, ?, 'PCS')",
            {linkId, linkId, linkId, "MIX " + linkId, "MIX " + linkId});
        for (const PriceRow &r : rows)
            App("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PRICE, M_MIX_MATCH) "
                "values (?, ?, ?, ?, ?, ?)",
                {linkId, r.level, r.ofQty, r.qty, r.price, r.kind});
    }

    TdmKELV &Sale() {
        TdmKELV &m = Create();
        m.StartNextSale();
        return m;
    }

    std::vector<Line> Lines() {
        std::vector<Line> out;
        TDataSet &l = dm->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next())
            out.push_back({l.FieldByName("SDTL_QTY")->AsFloat(), l.FieldByName("SDTL_SELLPRICE")->AsFloat(),
                           l.FieldByName("SDTL_MIXMATCH")->AsString(), l.FieldByName("SDTL_PLULINKID")->AsString()});
        return out;
    }
};

TEST_F(MixMatchFixture, WholeSetsFirstThenTheRestAtTheUnitRow) {
    Item("MM-A", {{"R", 3, 3, 10.00}, {"N", 1, 1, 4.00}});
    TdmKELV &m = Sale();
    // 7 holds two whole sets of 3, which become one line of 6 at 10 / 3; the unit left over goes
    // to the N row at 4.00.
    m.AddMixMatchItem(7, "MM-A");
    EXPECT_EQ(Lines(), (std::vector<Line>{{6, 10.0 / 3, "T", "MM-A"}, {1, 4.00, "T", "MM-A"}}));
    // Mix-and-match lines take no further discount.
    for (m.TblSalesDtl.First(); !m.TblSalesDtl.Eof(); m.TblSalesDtl.Next())
        EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_DISCOUNTABLE")->AsString(), "F");
}

TEST_F(MixMatchFixture, AnOfferSetIsSoldOnceAndTheRestAtTheNextUnitRow) {
    Item("MM-O", {{"O", 2, 2, 5.00}, {"N", 1, 1, 4.00}});
    TdmKELV &m = Sale();
    // Two sets of 2 would fit into 5, but the O row gives only one, at 5.00 / 2 = 2.50. The other
    // 3 units sell at 4.00.
    m.AddMixMatchItem(5, "MM-O");
    // The unit row prices the rest once; it is not visited a second time.
    EXPECT_EQ(Lines(), (std::vector<Line>{{2, 2.50, "T"}, {3, 4.00, "T"}}));
}

TEST_F(MixMatchFixture, AQuantityBelowEveryBreakAddsNothing) {
    Item("MM-R", {{"R", 2, 2, 7.00}});
    TdmKELV &m = Sale();
    // 1 is less than the break of 2 and there is no unit row to take it, so nothing is sold and no
    // error is raised.
    m.AddMixMatchItem(1, "MM-R");
    EXPECT_TRUE(m.TblSalesDtl.IsEmpty());
}

TEST_F(MixMatchFixture, ARefundIsSplitWithItsSign) {
    Item("MM-R", {{"R", 3, 3, 9.00}, {"E", 1, 1, 1.00}});
    TdmKELV &m = Sale();
    m.RefundMode = true;
    // The set is matched by size and the sign goes back on the line: -3 at 9.00 / 3 = 3.00.
    // Nothing is left for the E row.
    m.AddMixMatchItem(-3, "MM-R");
    EXPECT_EQ(Lines(), (std::vector<Line>{{-3, 3.00, "T"}}));
}

TEST_F(MixMatchFixture, UnitsAreSoldOnceEvenWithSeveralUnitRows) {
    // Two unit rows: the first sells every unit left, the second sells none.
    Item("MM-N", {{"N", 2, 1, 4.00}, {"N", 1, 1, 5.00}});
    TdmKELV &m = Sale();
    m.AddMixMatchItem(3, "MM-N");
    EXPECT_EQ(Lines(), (std::vector<Line>{{3, 4.00, "T"}}));
}

TEST_F(MixMatchFixture, ARowPricedForNoUnitsIsTakenAsAUnitPrice) {
    // With 0 units there is nothing to divide by, so the 3.00 is used as it stands for each unit.
    Item("MM-Z", {{"R", 2, 0, 3.00}});
    TdmKELV &m = Sale();
    m.AddMixMatchItem(2, "MM-Z");
    EXPECT_EQ(Lines(), (std::vector<Line>{{2, 3.00, "T"}}));
}

TEST_F(MixMatchFixture, SetRowsWithoutABreakAreSkipped) {
    // The R and C rows with breaks of 0 and -2 are passed over. The N row still sells both units
    // in spite of its negative break, because only set rows need one.
    Item("MM-Z", {{"R", 0, 3, 9.00}, {"C", -2, 2, 5.00}, {"N", -3, 1, 4.00}});
    TdmKELV &m = Sale();
    m.AddMixMatchItem(2, "MM-Z");
    EXPECT_EQ(Lines(), (std::vector<Line>{{2, 4.00, "T"}}));
}

struct ComboCase {
    int calculatePwp;
    bool refund;
    const char *restFlag;
};

class ComboRest : public MixMatchFixture, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboRest, TheRestOfAComboIsAPlainLineOnlyWithPwpPricingOutsideRefunds) {
    const ComboCase c = GetParam();
    Item("MM-C", {{"C", 3, 3, 9.00}});
    TdmKELV &m = Sale();
    m.Settings.CalculatePwp = c.calculatePwp;
    m.RefundMode = c.refund;
    const int sign = c.refund ? -1 : 1;
    // 4 units make one set of 3 and a rest of 1. The rest keeps the set's unit price, 9.00 / 3 =
    // 3.00, in all cases; only its SDTL_MIXMATCH flag differs.
    m.AddMixMatchItem(4 * sign, "MM-C");
    EXPECT_EQ(Lines(), (std::vector<Line>{{3.0 * sign, 3.00, "T"}, {1.0 * sign, 3.00, c.restFlag}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComboRest, ::testing::Values(ComboCase{0, false, "T"}, ComboCase{1, false, "F"}, ComboCase{1, true, "T"}),
    [](const ::testing::TestParamInfo<ComboCase> &i) {
        return CaseName({QStringLiteral("Pwp%1").arg(i.param.calculatePwp), i.param.refund ? "Refund" : "Sale"});
    });

// ---------------------------------------------------------------- offer windows

struct WindowCase {
    const char *name;
    const char *dateTo1;
    const char *timeFrom1, *timeTo1;
    bool window2;
    double unitPrice;
};

class OfferWindow : public MixMatchFixture, public ::testing::WithParamInterface<WindowCase> {};

// All prices are for the set of 3: 10.00 without an offer gives 10 / 3 each, window 1 at 6 gives
// 2.00 and window 2 at 9 gives 3.00.
TEST_P(OfferWindow, TheSetPriceFollowsTheActiveWindow) {
    const WindowCase c = GetParam();
    Item("MM-W", {{"R", 3, 3, 10.00}});
    App("update MAS_STOCK_PRICE set M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-01 00:00:00', M_DATETO = ?, "
        "M_TIMEACTIVE = 'T', M_TIMEFROM = ?, M_TIMETO = ?, M_DISCPRICE = 6 where M_PLULINKID = 'MM-W'",
        {Stamp(c.dateTo1), Stamp(c.timeFrom1), Stamp(c.timeTo1)});
    if (c.window2)
        App("update MAS_STOCK_PRICE set M_DATEACTIVE2 = 'T', M_DATEFROM2 = '2026-03-10 00:00:00', "
            "M_DATETO2 = '2026-03-10 00:00:00', M_TIMEACTIVE2 = 'F', M_DISCPRICE2 = 9 where M_PLULINKID = 'MM-W'");
    TdmKELV &m = Sale(); // the clock stands at 10 March 2026, 09:00
    m.AddMixMatchItem(3, "MM-W");
    EXPECT_EQ(Lines(), (std::vector<Line>{{3, c.unitPrice, "T"}})) << c.name;
}

// Both ends of a window belong to it: at 09:00 hours up to 09:00:00 still count, and those up to
// 08:59:59 do not. An end date stored as midnight covers that whole day. Window 2 applies here
// once the hours of window 1 have passed.
INSTANTIATE_TEST_SUITE_P(Cases, OfferWindow,
                         ::testing::Values(WindowCase{"inside the hours", "2026-03-31 00:00:00", "1899-12-30 08:00:00",
                                                      "1899-12-30 09:00:00", false, 2.00},
                                           WindowCase{"hours passed", "2026-03-31 00:00:00", "1899-12-30 08:00:00",
                                                      "1899-12-30 08:59:59", false, 10.0 / 3},
                                           WindowCase{"hours passed, window 2 on", "2026-03-31 00:00:00",
                                                      "1899-12-30 08:00:00", "1899-12-30 08:30:00", true, 3.00},
                                           WindowCase{"ended yesterday", "2026-03-09 00:00:00", "1899-12-30 00:00:00",
                                                      "1899-12-30 23:59:59", false, 10.0 / 3},
                                           WindowCase{"ends today", "2026-03-10 00:00:00", "1899-12-30 00:00:00",
                                                      "1899-12-30 23:59:59", false, 2.00}),
                         [](const ::testing::TestParamInfo<WindowCase> &i) {
                             return CaseName({QString::fromLatin1(i.param.name)});
                         });

// ---------------------------------------------------------------- price level change

TEST_F(MixMatchFixture, ALevelChangeAddsEachGroupAgainAndLeavesOtherLinesAlone) {
    Item("MM-A", {{"R", 3, 3, 10.00}, {"N", 1, 1, 4.00}, {"R", 3, 3, 9.00, "2"}, {"N", 1, 1, 3.50, "2"}});
    Item("MM-B", {{"C", 2, 2, 6.00}, {"C", 2, 2, 5.00, "2"}});
    TdmKELV &m = Sale();
    m.AddMixMatchItem(4, "MM-A");
    AddLine("X", 1, 2.00);
    m.AddMixMatchItem(2, "MM-B");
    ASSERT_EQ(Lines(),
              (std::vector<Line>{
                  {3, 10.0 / 3, "T", "MM-A"}, {1, 4.00, "T", "MM-A"}, {1, 2.00, "F", "LX"}, {2, 3.00, "T", "MM-B"}}));

    TDataSet &h = m.tblSales;
    // The header may already be open for editing, and Edit() is called only when it is not. The
    // new level has to be in the header before the lines are repriced.
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_PRICELVL")->SetAsString("2");
    m.RepriceMixMatchLines();

    // Both groups are taken out and added again at the end, so the plain line moves to the front.
    // The 4 units of MM-A are split afresh at level 2: 3 at 9.00 / 3 and 1 at 3.50.
    EXPECT_EQ(Lines(),
              (std::vector<Line>{
                  {1, 2.00, "F", "LX"}, {3, 3.00, "T", "MM-A"}, {1, 3.50, "T", "MM-A"}, {2, 2.50, "T", "MM-B"}}));
}

TEST_F(MixMatchFixture, TheRestLinesOfASetGoWithItsGroup) {
    Item("MM-C", {{"C", 3, 3, 9.00}, {"C", 3, 3, 6.00, "2"}});
    TdmKELV &m = Sale();
    m.Settings.CalculatePwp = 1; // the rest of the set is a plain line
    m.AddMixMatchItem(4, "MM-C");
    ASSERT_EQ(Lines(), (std::vector<Line>{{3, 3.00, "T"}, {1, 3.00, "F"}}));
    TDataSet &h = m.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_PRICELVL")->SetAsString("2");
    // The rest line is flagged F like an ordinary line, yet it must go with its set. The 4 units
    // are split again as 3 + 1 at 6.00 / 3 = 2.00; a rest left behind would still stand at 3.00.
    m.RepriceMixMatchLines();
    EXPECT_EQ(Lines(), (std::vector<Line>{{3, 2.00, "T"}, {1, 2.00, "F"}}));
}

TEST_F(MixMatchFixture, AGroupThatCannotBeAddedAgainDoesNotKeepTheOthersOut) {
    Item("MM-A", {{"R", 2, 2, 8.00}, {"R", 2, 2, 6.00, "2"}});
    Item("MM-B", {{"R", 2, 2, 4.00}, {"R", 2, 2, 3.00, "2"}});
    TdmKELV &m = Sale();
    m.AddMixMatchItem(2, "MM-A");
    m.AddMixMatchItem(2, "MM-B");
    // The first item leaves the master file while the sale is open.
    App("delete from MAS_STOCK_PRICE where M_PLULINKID = 'MM-A'");
    App("delete from MAS_STOCK where M_PLULINKID = 'MM-A'");
    TDataSet &h = m.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_PRICELVL")->SetAsString("2");
    // The error still reaches the caller, but MM-B has been added again by then, at 3.00 / 2 =
    // 1.50. The old lines of MM-A are gone and are not put back.
    EXPECT_THROW(m.RepriceMixMatchLines(), EPosError);
    EXPECT_EQ(Lines(), (std::vector<Line>{{2, 1.50, "T", "MM-B"}}));
}
