// Points a sale collects, point-redemption lines against the customer's
// balance, and the total-saving line of the receipt, on the demo home.
#include "platform/Latin1.h"
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/KwbLib.h"

#include <QDir>
#include <ostream>
#include <vector>

// ------------------------------------------------------------ redemption lines

// A sale of the points member T001, whose balance the test sets, with the
// redemption view open.
class PointRedemption : public SaleCoreFixture {
protected:
    // Leaves a sale open with the customer loaded and the redemption table ready for appending. A
    // failed assertion in here returns only from this helper, so the calling test would run on
    // with the table still closed.
    void Begin(double points) {
        Create();
        dm->StartNextSale();
        // The balance is written before the customer is opened, because the assertion below
        // expects the loaded customer to carry this figure already.
        be->dbGavStkData.ExecSQL(S("update SAL_CUSTOMER_BAL set CB_TPOINT = ? where CB_CODE = 'T001'"), {points});
        ASSERT_TRUE(cust->OpenCustomer(S("T001")));
        ASSERT_DOUBLE_EQ(Cust("Point"), points);
        dm->tblPointDtl.Open();
    }
    double Cust(const char *f) { return cust->qryCustomer.FieldByName(S(f))->AsFloat(); }
    TDataSet &View() { return dm->tblPointDtl; }
    TField *P(const char *f) { return dm->tblPointDtl.FieldByName(S(f)); }
    TField *H(const char *f) { return dm->tblSales.FieldByName(S(f)); }
    // Appends and posts a redemption line: points a unit, quantity, cash a unit.
    void Redeem(const QString &plu, double points, double qty, double cash = 0) {
        // A refused line leaves this helper as EAbort, which the tests catch around the whole
        // call. The link id repeats the code, so 1004 becomes 1004-1004.
        View().Append();
        P("SDTL_PLUNO")->SetAsString(plu);
        P("SDTL_PLULINKID")->SetAsString(plu + S("-") + plu);
        P("SDTL_SHORTDESC")->SetAsString(S("ITEM ") + plu);
        P("SDTL_ITEMTYPE")->SetAsString(S("NM"));
        P("SDTL_POINT")->SetAsFloat(points);
        P("SDTL_SELLPRICE")->SetAsFloat(cash);
        P("SDTL_QTY")->SetAsFloat(qty);
        View().Post();
    }
    // Joins the texts of the whole test so far, so checks on the latest message use endsWith; an
    // earlier refusal may still stand in front of it.
    QString Messages() const { return script.Texts().join(S("|")); }
};

// A new line, or a posted line raised, against a balance. Every line is of
// items of 10 points, so a line's points are ten times its quantity.
struct PointCase {
    const char *name;
    double balance;
    std::vector<double> posted; // points of the lines posted before
    // Zero-based index into posted, and at the same time the number of rows to move on from the
    // first row of the view.
    int raised;                 // the posted line changed, -1: a new line
    double points;              // the new or raised line's points
    const char *refusal;        // "" when the line passes
};

// GoogleTest finds this overload by argument lookup and prints the case name in its output instead
// of the raw bytes of the struct.
void PrintTo(const PointCase &c, std::ostream *os) { *os << c.name; }

class PointLimit : public PointRedemption, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointLimit, TheRedemptionNeverExceedsTheBalance) {
    const PointCase &c = GetParam();
    Begin(c.balance);
    double before = 0;
    for (size_t i = 0; i < c.posted.size(); ++i) {
        // The index makes the item codes differ (100, 101 and so on). Points turn into quantity
        // here: 41 points become 4.1 units of 10.
        Redeem(S("10") + QString::number(i), 10, c.posted[i] / 10);
        before += c.posted[i];
    }
    // Stops the case when the lines posted beforehand did not add up, since the later checks all
    // build on this sum.
    ASSERT_DOUBLE_EQ(dm->RedeemPointTotal, before);

    const bool refused = *c.refusal != 0;
    // Kept as a lambda so that the same action can run under EXPECT_THROW or EXPECT_NO_THROW. It
    // captures by reference and is used only while the case is in scope.
    auto post = [&] {
        if (c.raised < 0) {
            Redeem(S("1099"), 10, c.points / 10);
        } else {
            View().First();
            View().MoveBy(c.raised);
            View().Edit();
            // Only the quantity is changed and the points a unit stay at 10, so raising a line
            // from 30 to 50 points means going from 3 units to 5.
            P("SDTL_QTY")->SetAsFloat(c.points / 10);
            View().Post();
        }
    };
    if (refused) {
        EXPECT_THROW(post(), EAbort);
        EXPECT_TRUE(Messages().endsWith(S(c.refusal))) << Messages().toStdString();
        EXPECT_EQ(View().State(), TDataSetState::dsBrowse) << "the refused change is cancelled";
        // A refused new line must not stay behind as a row, and a refused change must not remove
        // one, so the count equals the lines posted before in both cases.
        EXPECT_EQ(View().RecordCount(), int(c.posted.size()));
        double kept = 0;
        // Adds up the rows themselves instead of relying on RedeemPointTotal, so that a running
        // total that is right over changed rows is noticed too.
        for (View().First(); !View().Eof(); View().Next()) kept += P("SDTL_TOTPOINT")->AsFloat();
        EXPECT_DOUBLE_EQ(kept, before) << "the lines are as they were";
        EXPECT_DOUBLE_EQ(dm->RedeemPointTotal, before);
    } else {
        EXPECT_NO_THROW(post()) << Messages().toStdString();
        // A raised line replaces its old points instead of adding to them. With 30 and 50 posted
        // and the first raised to 50, the result is 80 + 50 - 30 = 100.
        const double after = before + c.points - (c.raised < 0 ? 0 : c.posted[size_t(c.raised)]);
        EXPECT_DOUBLE_EQ(dm->RedeemPointTotal, after);
        EXPECT_DOUBLE_EQ(Cust("PointAvail"), c.balance - after);
    }
}

// The limit is inclusive: 40 + 60 = 100 passes and 41 + 60 = 101 does not. For a raised line the
// other lines count with its new value, so 50 + 50 passes and 50 + 51 is refused. The refusal text
// shows the balance without trailing zeros, as 100 or 99.5.
INSTANTIATE_TEST_SUITE_P(
    Points, PointLimit,
    ::testing::Values(PointCase{"SixtyAfterFortyFillsAHundred", 100, {40}, -1, 60, ""},
                      PointCase{"SixtyAfterFortyOneIsOver", 100, {41}, -1, 60, "Over Point Limit :100"},
                      PointCase{"FirstLineOverTheBalance", 100, {}, -1, 110, "Over Point Limit :100"},
                      PointCase{"FractionalBalance", 99.5, {}, -1, 100, "Over Point Limit :99.5"},
                      PointCase{"RaisedThirtyToFiftyWithinBalance", 100, {30, 50}, 0, 50, ""},
                      PointCase{"RaisedThirtyToFiftyOverBalance", 100, {30, 51}, 0, 50, "Over Point Limit :100"},
                      PointCase{"LoweredLineAlwaysPasses", 100, {60, 40}, 0, 20, ""}),
    [](const ::testing::TestParamInfo<PointCase> &i) { return CaseName({S(i.param.name)}); });

TEST_F(PointRedemption, ALineWithoutQuantityIsRefusedWhateverItsPoints) {
    Begin(500);
    for (const double qty : {0.0, -1.0}) {
        // The line asks for 0 points against a balance of 500, so the point limit cannot be what
        // refuses it; only the quantity is left as a reason.
        EXPECT_THROW(Redeem(S("1004"), 0, qty), EAbort) << qty;
        EXPECT_TRUE(Messages().endsWith(S("Invalid Quantity !"))) << Messages().toStdString();
        EXPECT_EQ(View().State(), TDataSetState::dsBrowse);
        EXPECT_EQ(View().RecordCount(), 0);
    }
    EXPECT_DOUBLE_EQ(dm->RedeemPointTotal, 0);
}

TEST_F(PointRedemption, ANewLineTakesTheSaleAndTheRedemptionDefaults) {
    Begin(500);
    // Two units at 100 points and 1.25 cash give the 200 points and the 2.50 net price checked
    // below.
    Redeem(S("1004"), 100, 2, 1.25);
    EXPECT_EQ(P("SDTL_STATUS")->AsString(), S("RD"));
    EXPECT_EQ(P("SDTL_STORE")->AsString(), S("S01"));
    EXPECT_EQ(P("SDTL_CTRNO")->AsString(), H("SALES_CTRNO")->AsString());
    EXPECT_EQ(P("SDTL_TRANSNO")->AsInteger(), H("SALES_TRANSNO")->AsInteger());
    EXPECT_EQ(P("SDTL_SEQNO")->AsInteger(), 1);
    // The line key is rebuilt from store, counter, transaction and sequence number 1, so the
    // stored link must agree with the other fields of the same row.
    EXPECT_EQ(P("SDTL_DTLLINK")->AsString(),
              TdmKELV::MakeLineKey(S("S01"), H("SALES_CTRNO")->AsString(), H("SALES_TRANSNO")->AsInteger(), 1));
    EXPECT_DOUBLE_EQ(P("SDTL_TOTPOINT")->AsFloat(), 200);
    EXPECT_EQ(P("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(2.5));
    Redeem(S("1002"), 200, 1);
    EXPECT_EQ(P("SDTL_SEQNO")->AsInteger(), 2) << "the line counter moves on after a new line";
    EXPECT_EQ(dm->RedeemLineCount, 2);
}

// With a CRM in use its reported balance decides, not the loaded customer's.
TEST_F(PointRedemption, TheCrmBalanceDecidesAndTextThatIsNoNumberIsRefusedClearly) {
    Begin(500);
    dm->Settings.CrmOn = true;
    dm->CrmLastPoint = S("100");
    // 11 units of 10 are 110 points: below the 500 of the loaded customer but above the 100 the
    // CRM reported, so a refusal shows which balance was used.
    EXPECT_THROW(Redeem(S("1004"), 10, 11), EAbort);
    EXPECT_TRUE(Messages().endsWith(S("Over Point Limit :100"))) << Messages().toStdString();
    // Exactly 100 points pass, so the limit is inclusive for the CRM balance as well. This line
    // stays in the sale for the checks further down.
    Redeem(S("1004"), 10, 10);
    EXPECT_DOUBLE_EQ(dm->RedeemPointTotal, 100);

    // The reported balance turns unreadable in the middle of a sale. New lines are then refused
    // with a message quoting the text, while the line already accepted keeps its points.
    dm->CrmLastPoint = S("abc");
    EXPECT_THROW(Redeem(S("1002"), 1, 1), EAbort) << "refused, not a conversion error";
    EXPECT_TRUE(Messages().contains(S("\"abc\""))) << Messages().toStdString();
    EXPECT_TRUE(Messages().contains(S("not a number"))) << Messages().toStdString();
    EXPECT_EQ(View().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(View().RecordCount(), 1) << "the redemption so far is kept";
    EXPECT_DOUBLE_EQ(dm->RedeemPointTotal, 100);
}

TEST_F(PointRedemption, DeletingALineRecomputesTheSaleAndThePointsLeft) {
    Begin(500);
    dm->UseOnlineStock = true;
    // The array gets its size before the first line is entered, since the checks below read row 2
    // of it.
    dm->SizeOnlineStkArray(dm->OnlineStk);
    Redeem(S("1004"), 100, 1, 1.00);
    Redeem(S("1002"), 50, 2, 0.50);
    Redeem(S("1001"), 25, 4, 0.25);
    // The row number follows the order of entry: row 2 belongs to the second line. Column 0 holds
    // the store, column 5 the item code and column 9 the quantity as text.
    EXPECT_EQ(dm->OnlineStk.Line(2, 0), S("S01"));
    EXPECT_EQ(dm->OnlineStk.Line(2, 5), S("1002"));
    EXPECT_EQ(dm->OnlineStk.Line(2, 9), S("2"));
    // The quantities are 1 + 2 + 4 = 7 and the cash is 1.00 + 2 x 0.50 + 4 x 0.25 = 3.00. Each
    // line costs 100 points, which leaves 200 of the 500.
    EXPECT_DOUBLE_EQ(H("SALES_QTY")->AsFloat(), 7);
    EXPECT_EQ(H("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(3));
    EXPECT_DOUBLE_EQ(Cust("PointAvail"), 200);

    ASSERT_TRUE(View().Locate(S("SDTL_PLUNO"), S("1002")));
    // Read before the deletion, because afterwards the view no longer stands on this record.
    const QString trans = P("SDTL_TRANSNO")->AsString();
    View().Delete();
    // The row of a deleted line is not removed or closed up; it is marked DELETE in column 0 and
    // still carries the transaction number in column 2.
    EXPECT_EQ(dm->OnlineStk.Line(2, 0), S("DELETE"));
    EXPECT_EQ(dm->OnlineStk.Line(2, 2), trans);
    EXPECT_EQ(dm->RedeemLineCount, 2);
    // Two lines of 100 points remain, so 200 are used and 300 of the 500 are free again.
    EXPECT_DOUBLE_EQ(dm->RedeemPointTotal, 200);
    EXPECT_DOUBLE_EQ(dm->RedeemQtyTotal, 5);
    EXPECT_DOUBLE_EQ(H("SALES_QTY")->AsFloat(), 5);
    EXPECT_EQ(H("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(2));
    EXPECT_DOUBLE_EQ(Cust("PointAvail"), 300);
    // The points freed by the deletion may be redeemed again.
    Redeem(S("1002"), 100, 3);
    // The new line takes 3 x 100 points, exactly the 300 that were free, so the balance is used to
    // the last point.
    EXPECT_DOUBLE_EQ(Cust("PointAvail"), 0);
}

// ------------------------------------------------------------ points collected

struct CollectCase {
    const char *calculate; // Setup.ini [POS] CUST_CALCULATE
    // Asks the calculation to work out the line totals afresh and store them; without it the
    // stored totals are summed as they are.
    bool update;
    double expected;
};

void PrintTo(const CollectCase &c, std::ostream *os) { *os << c.calculate << (c.update ? " update" : " as stored"); }

// Line 1: 2 x 1.5 points, its stored total stale at 0; line 2: 1 x 0.25
// points, stale at 7.
class CollectedPoints : public SaleFixture, public ::testing::WithParamInterface<CollectCase> {
protected:
    CollectedPoints() : SaleFixture(WithCalculate(GetParam().calculate)) {}
    // Static because it runs while the base class is still being constructed, when no member of
    // this class exists yet.
    static TillOptions WithCalculate(const char *flag) {
        TillOptions o = SaleFixture::Options().DemoCashier();
        const QString value = S(flag);
        // The value is captured by copy, since the callback is stored in the returned options and
        // runs after this function has ended.
        o.prepareHome = [value](const QString &home) {
            TIniFile(QDir(home).filePath(S("Office/Setup.ini"))).WriteString(S("POS"), S("CUST_CALCULATE"), value);
        };
        return o;
    }
    int SaleWithPoints() {
        till.CreateSale();
        till.StartSale();
        struct Row {
            const char *plu;
            double qty, each, stale;
        };
        // Fresh totals would be 2 x 1.5 + 1 x 0.25 = 3.25, while the stale ones add up to 0 + 7 =
        // 7. The two sums differ, so each result tells which totals were used.
        for (const Row &r : {Row{"1001", 2, 1.5, 0}, Row{"1002", 1, 0.25, 7}}) {
            TDataSet &l = till.AppendLine(S(r.plu), r.qty, 1);
            l.FieldByName(S("SDTL_POINT_COLLECT"))->SetAsFloat(r.each);
            l.FieldByName(S("SDTL_TOT_POINT_COLLECT"))->SetAsFloat(r.stale);
            l.Post();
        }
        // The sale is totalled before it is paid. Both items cost 1 a unit, so 2 + 1 units make
        // the 3 that is paid.
        till.TotalFromLines();
        till.Pay(3);
        return till.Write();
    }
    // Reads the written lines back from the database, so it shows what the calculation stored and
    // not what it returned.
    double Stored(int trans) {
        return Front()
            .SelectValue(S("select sum(SDTL_TOT_POINT_COLLECT) from POS_SALESDTL where SDTL_CTRNO = 'C01' and "
                           "SDTL_TRANSNO = ?"),
                         {trans})
            .toDouble();
    }
};

TEST_P(CollectedPoints, TheSaleCountsItsItemsPoints) {
    const CollectCase &c = GetParam();
    const int trans = SaleWithPoints();
    EXPECT_DOUBLE_EQ(till.sale->CalcPointsCollected(S("C01"), QString::number(trans), c.update), c.expected);
    // With the flag at N the calculation returns 0 and must leave the stored totals alone even
    // when an update is asked for, so they still sum to 7.
    const bool refreshed = c.update && c.expected > 0;
    EXPECT_DOUBLE_EQ(Stored(trans), refreshed ? 3.25 : 7) << "stored totals change only with update";
    // The number lies 1000 above the only sale this test writes, so no lines match and the sum
    // must come out as 0.
    EXPECT_DOUBLE_EQ(till.sale->CalcPointsCollected(S("C01"), QString::number(trans + 1000), c.update), 0)
        << "a transaction without lines";
}

INSTANTIATE_TEST_SUITE_P(Points, CollectedPoints,
                         ::testing::Values(CollectCase{"Y", true, 3.25}, CollectCase{"y", true, 3.25},
                                           CollectCase{"Y", false, 7}, CollectCase{"N", true, 0},
                                           CollectCase{"N", false, 0}),
                         [](const ::testing::TestParamInfo<CollectCase> &i) {
                             // GoogleTest needs a distinct name for each case, and Y and N both
                             // occur with and without update, so the flag alone would not do.
                             return CaseName({S(i.param.calculate), S(i.param.update ? "Update" : "AsStored")});
                         });

// ------------------------------------------------------------ total saving

class TotalSaving : public SaleCoreFixture {
protected:
    void Begin() {
        Create();
        dm->StartNextSale();
        dm->Settings.PrintTotalSaving = true;
    }
    // The returned line is still being edited: callers set further fields on it and must post it
    // themselves.
    TDataSet &Line(const QString &plu, double qty, double price) { return till.AppendLine(plu, qty, price); }
    void Symbol(const char *symbol) {
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), S(symbol));
    }
    void MoneyDiscount(double amount) {
        TDataSet &l = Line(S("1003"), 1, 20);
        l.FieldByName(S("SDTL_DISCBYMNY"))->SetAsFloat(amount);
        l.Post();
    }
    // Expected text of the receipt part: a line of 40 blanks, then the centred line, each ended by
    // a carriage return and line feed.
    static QString Saved(const QString &middle) {
        const QString blanks(40, QLatin1Char(' '));
        return blanks + S("\r\n") + middle + S("\r\n");
    }
};

TEST_F(TotalSaving, QuantityDiscountAndQuantityPriceLinesAddTheirSaving) {
    Begin();
    // A quantity-price line: 3 waters (1.50 each at level 1) for 3.60.
    TDataSet &qp = Line(S("1001"), 3, 1.2);
    // The link is what leads to the regular price. Three at 1.50 would cost 4.50 and three at 1.20
    // cost 3.60, so this line saves 0.90.
    qp.FieldByName(S("SDTL_PLULINKID"))->SetAsString(S("1001-1001"));
    qp.FieldByName(S("SDTL_DISCTYPE"))->SetAsString(S("QP"));
    qp.Post();
    // A quantity-discount line of the promotions.
    TDataSet &qd = Line(S("QD01"), 1, -1);
    qd.FieldByName(S("SDTL_DISCTYPE"))->SetAsString(S("QD"));
    // This item type sets the line apart from the plain QD line further down. Its price of -1
    // counts as a saving of 1.00.
    qd.FieldByName(S("SDTL_ITEMTYPE"))->SetAsString(S("SI"));
    qd.Post();
    // A "QD" line that is not a promotion line saves nothing.
    TDataSet &other = Line(S("1002"), 1, 3.2);
    other.FieldByName(S("SDTL_DISCTYPE"))->SetAsString(S("QD"));
    other.Post();
    EXPECT_NEAR(dm->CalcTotalSaving(), 0.9 + 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(dm->GetStockLevelPrice(S("1001-1001"), S("1")), 1.5);
    EXPECT_DOUBLE_EQ(dm->GetStockLevelPrice(S("1001-1001' or ''='"), S("1")), 0) << "codes are bound, not spliced";
    EXPECT_DOUBLE_EQ(dm->GetStockLevelPrice(S("NONE"), S("1")), 0);
}

TEST_F(TotalSaving, OfferLinesReadTheirRegularPriceThroughTheHooks) {
    Begin();
    TDataSet &pwp = Line(S("1004"), 2, 1.2);
    pwp.FieldByName(S("SDTL_PLULINKID"))->SetAsString(S("1004-1004"));
    pwp.FieldByName(S("SDTL_WITHPURCHASE"))->SetAsString(S("PWP01"));
    // These two numbers come back in the second half of the test, where the engine hook receives 7
    // as the code and 3 as the last argument.
    pwp.FieldByName(S("SDTL_SURVEY4"))->SetAsInteger(7);
    pwp.FieldByName(S("SDTL_SURVEY5"))->SetAsInteger(3);
    pwp.Post();
    TDataSet &mnm = Line(S("1005"), 1, 4);
    mnm.FieldByName(S("SDTL_PLULINKID"))->SetAsString(S("1005-1005"));
    mnm.FieldByName(S("SDTL_MIXMATCH"))->SetAsString(S("T"));
    mnm.Post();
    EXPECT_DOUBLE_EQ(dm->CalcTotalSaving(), 0) << "without the offer list nothing is added";

    QStringList asked;
    // The hook records how it was called, so the test can check the order of the questions and the
    // position, which counts lines from 1.
    views.OnOfferRegularPrice = [&](const QString &kind, const QString &link, int position) {
        asked << kind + S(" ") + link + S(" ") + QString::number(position);
        return kind == S("PWP") ? std::optional<double>(2.0) : std::optional<double>(5.0);
    };
    // The first line saves 0.80 on each of 2 units and the second 1.00 on one, 2.60 in all.
    EXPECT_NEAR(dm->CalcTotalSaving(), (2.0 - 1.2) * 2 + (5.0 - 4.0), 1e-9);
    EXPECT_EQ(asked, QStringList({S("PWP 1004-1004 1"), S("MNM 1005-1005 2")}));

    // The newer engine prices the purchase-with-purchase line by its code and
    // link, once per line.
    dm->NewSalesDisc = true;
    views.OnEngineRegularPrice = [&](const QString &code, const QString &link, const QString &pwpLink) {
        asked << S("ENGINE ") + code + S(" ") + link + S(" ") + pwpLink;
        return std::optional<double>(2.0);
    };
    asked.clear();
    // The quantity of 2 no longer multiplies the first line, so it saves 0.80 and the total is
    // 1.80. The mix-and-match line still goes through the offer hook.
    EXPECT_NEAR(dm->CalcTotalSaving(), (2.0 - 1.2) + (5.0 - 4.0), 1e-9);
    EXPECT_EQ(asked, QStringList({S("ENGINE 7 1004-1004 3"), S("MNM 1005-1005 2")}));
}

struct SavingLineCase {
    const char *name;
    bool print;
    const char *symbol;
    const char *caption;
    double discount;
    const char *middle; // the centred line, "" for no saving line at all
};

void PrintTo(const SavingLineCase &c, std::ostream *os) { *os << c.name; }

class SavingLine : public TotalSaving, public ::testing::WithParamInterface<SavingLineCase> {};

TEST_P(SavingLine, IsCentredInFortyColumns) {
    const SavingLineCase &c = GetParam();
    Begin();
    // Replaces the value that Begin has just switched on, so this must come after it.
    dm->Settings.PrintTotalSaving = c.print;
    dm->Settings.TotalSaving = S(c.caption);
    Symbol(c.symbol);
    // A discount of 0 leaves the sale without any line, which is the nothing-saved case.
    if (c.discount > 0) MoneyDiscount(c.discount);
    const QString text = dm->ComposeTotalSavingLine();
    if (*c.middle == 0) {
        EXPECT_EQ(text, QString());
    } else {
        EXPECT_EQ(text, Saved(S(c.middle)));
        // Checks the expected text of the table itself, so a miscounted blank in a case shows up
        // as such.
        EXPECT_EQ(S(c.middle).size(), 40);
    }
}

// The fill is 40 less the text, split in two: 24 characters get 8 blanks on each side and 26 get
// 7. An odd fill puts the extra blank on the right, so 21 characters get 9 before and 10 after.
INSTANTIATE_TEST_SUITE_P(
    Receipt, SavingLine,
    ::testing::Values(
        // No symbol: the amount keeps its leading blank, two blanks in all.
        SavingLineCase{"NoSymbolTwoBlanks", true, "", "TOTAL SAVED", 12.5, "        ** TOTAL SAVED  12.50 **        "},
        SavingLineCase{"WithSymbol", true, "RM", "TOTAL SAVED", 12.5, "       ** TOTAL SAVED RM 12.50 **       "},
        SavingLineCase{"OwnCaptionOddFill", true, "", "YOU SAVED", 3, "         ** YOU SAVED  3.00 **          "},
        SavingLineCase{"SettingOff", false, "", "TOTAL SAVED", 12.5, ""},
        SavingLineCase{"NothingSaved", true, "", "TOTAL SAVED", 0, ""}),
    [](const ::testing::TestParamInfo<SavingLineCase> &i) { return CaseName({S(i.param.name)}); });
