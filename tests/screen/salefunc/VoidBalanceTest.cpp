// A member's sale concluded through the tender screen's conclusion, then
// taken back by the transaction void: the customer's balance row and the
// balance log end as they were before the sale, whichever way the sale had
// moved them (points by payment or by item, on account, from the prepaid
// balance, an expired membership), and a customer gone from the master
// still lets the void through.
#include "SaleFuncFixture.h"
#include "platform/Latin1.h"

#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "support/PaymentViewDoubles.h"
#include "support/CaseName.h"

#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Balances = std::map<QString, double>;

// Every amount column of the balance row; the dates are left out.
const char *const kAmountColumns[] = {
    "CB_DEBTAMT",     "CB_MDEBTAMT",    "CB_YDEBTAMT", "CB_TDEBTAMT",  "CB_PREPAIDAMT", "CB_MPREPAIDAMT",
    "CB_YPREPAIDAMT", "CB_TPREPAIDAMT", "CB_SALESAMT", "CB_MSALESAMT", "CB_YSALESAMT",  "CB_TSALESAMT",
    "CB_EXPSALESAMT", "CB_OPOINT",      "CB_TPOINT",   "CB_POINT",     "CB_MPOINT",     "CB_YPOINT",
    "CB_RPOINT",      "CB_MRPOINT",     "CB_YRPOINT"};
const char *const kPointColumns[] = {"CB_TPOINT", "CB_POINT", "CB_MPOINT", "CB_YPOINT"};
// The columns the till logs a balance move under.
const char *const kLogColumns[] = {"CB_SALESAMT", "CB_DEBTAMT", "CB_PREPAIDAMT", "CB_POINT"};

struct Tender {
    const char *caption;
    const char *typed;
};

struct BalanceCase {
    const char *name;
    const char *limitType; // M_LIMITTYPE of the member
    const char *prepaid;   // M_PREPAID
    const char *expire;    // M_EXPIRE; the till's day is 2026-12-14
    int pointCalculation;  // Setup.ini POINT_CALCULATION: 0 by payment, 1 by item
    std::vector<Tender> tenders;
    bool calculateAtVoid; // CUST_CALCULATE still on when the sale is voided
    const char *moved;    // a column the sale must have moved
};
void PrintTo(const BalanceCase &c, std::ostream *os) { *os << c.name; }

class VoidBalanceFixture : public SaleFuncFixture {
protected:
    void SetUp() override {
        SaleFuncFixture::SetUp();
        // Charge and prepaid next to the demo's types; every type earns
        // points and cash is not rounded.
        for (const char *t : {"('CH', 'Charge', 'CH', 4)", "('PP', 'Prepaid', 'PP', 5)"})
            App(S("Update or insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ") + S(t) +
                S(" matching (M_CODE)"));
        App(S("Update MAS_PAYMENT set M_DRAWER = 'F', M_POINT = 'T', M_ROUND = 'F', M_ROUND_AMT = 0, M_ACTIVE = 'T' "
              "Where M_CODE in ('CS', 'CH', 'PP')"));
    }
    void TearDown() override {
        conclusion.reset();
        payScreen.reset();
        SaleFuncFixture::TearDown();
    }

    // The member and a balance row that already carries a history, so that
    // "as before" is more than zeros.
    void Member(const char *limitType, const char *prepaid, const char *expire) {
        App(S("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE, M_PREPAID, M_EXPIRE) values (?, 'VOID MEMBER', "
              "?, ?, ?)"),
            {kMember, S(limitType), S(prepaid), S(expire)});
        QStringList columns{S("CB_CODE")}, marks{S("?")};
        QVariantList values{kMember};
        double v = 10;
        for (const char *c : kAmountColumns) {
            columns << S(c);
            marks << S("?");
            values << (v += 7.25);
        }
        Stock(S("Delete from SAL_CUSTOMER_LOG Where CB_CODE = ?"), {kMember});
        Stock(S("Update or insert into SAL_CUSTOMER_BAL (") + columns.join(S(", ")) + S(") values (") +
                  marks.join(S(", ")) + S(") matching (CB_CODE)"),
              values);
    }

    // Two waters of 2 points and a bread of 3 (6.20, 7 points by item) for
    // the member, concluded by these tenders; the screen then on the next
    // sale. Returns the sale's transaction number.
    int ConcludeMemberSale(int pointCalculation, const std::vector<Tender> &tenders) {
        till->su->CustCalculate = true;
        till->su->PointCalculation = pointCalculation;
        TDataSet &water = till->AppendLine(S("1001"), 2, 1.50);
        water.FieldByName("SDTL_POINT_COLLECT")->SetAsFloat(2);
        water.Post();
        TDataSet &bread = till->AppendLine(S("1002"), 1, 3.20);
        bread.FieldByName("SDTL_POINT_COLLECT")->SetAsFloat(3);
        bread.Post();
        till->TotalFromLines();
        TDataSet &h = Sale().tblSales;
        EnsureEdit(h);
        h.FieldByName("SALES_CUSTOMERID")->SetAsString(kMember);

        payScreen = std::make_unique<payment::TPaymentScreen>(Sale(), doubles.Views());
        payScreen->DecimalEntry = false;
        payScreen->LoadPaymentTypes(S("S01"));
        payScreen->PreparePayment();
        payScreen->PaymentReady = true;
        conclusion = std::make_unique<payment::TConclusion>(*payScreen);
        auto &s = conclusion->Settings;
        s.CustCalculate = true;
        s.PointCalculation = pointCalculation;
        s.CounterPointAmt = s.CounterPoint = 0;
        s.CustAmount = S("1"); // a point for every whole 1.00 paid
        s.CustPoint = S("1");
        s.CustCalculateFlag = S("Y");

        payment::TConclusion::TResult result = payment::TConclusion::TResult::Refused;
        for (const Tender &t : tenders) {
            EXPECT_TRUE(payScreen->SelectCaption(S(t.caption))) << t.caption;
            payScreen->FillDueAmount();
            payScreen->AmountText = S(t.typed);
            result = conclusion->Run();
        }
        EXPECT_EQ(result, payment::TConclusion::TResult::Completed) << Messages().toStdString();
        const int trans = conclusion->SaleTransNo;
        conclusion.reset();
        payScreen.reset();
        Sale().StartNextSale();
        return trans;
    }

    Balances Row() {
        Balances b;
        for (const char *c : kAmountColumns)
            b[S(c)] =
                StockValue(S("Select ") + S(c) + S(" from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {kMember}).toDouble();
        return b;
    }
    double Logged(const char *column) {
        return StockValue(S("Select coalesce(sum(") + S(column) + S("), 0) from SAL_CUSTOMER_LOG Where CB_CODE = ?"),
                          {kMember})
            .toDouble();
    }

    const QString kMember = S("V101");
    TPaymentDoubles doubles;
    std::unique_ptr<payment::TPaymentScreen> payScreen;
    std::unique_ptr<payment::TConclusion> conclusion;
};

class VoidBalance : public VoidBalanceFixture, public ::testing::WithParamInterface<BalanceCase> {};

} // namespace

TEST_P(VoidBalance, TheVoidPutsTheBalanceRowBackAsBeforeTheSale) {
    const BalanceCase &c = GetParam();
    Member(c.limitType, c.prepaid, c.expire);
    const Balances before = Row();
    const int trans = ConcludeMemberSale(c.pointCalculation, c.tenders);
    const Balances afterSale = Row();
    const double pointsLogged = Logged("CB_POINT");
    ASSERT_NE(afterSale.at(S(c.moved)), before.at(S(c.moved))) << "the sale moved " << c.moved;

    till->su->CustCalculate = c.calculateAtVoid;
    voidPick = trans;
    funcs->TransactionVoid(true);
    ASSERT_EQ(SaleStatus(trans), S("TV")) << Messages().toStdString();

    Balances expected = before;
    if (!c.calculateAtVoid)
        for (const char *p : kPointColumns) expected[S(p)] = afterSale.at(S(p));
    const Balances after = Row();
    for (const char *col : kAmountColumns) EXPECT_NEAR(after.at(S(col)), expected.at(S(col)), 1e-9) << col;
    // What the log gained with the sale it loses with the void.
    for (const char *col : kLogColumns) {
        const double kept = (!c.calculateAtVoid && QLatin1String(col) == QLatin1String("CB_POINT")) ? pointsLogged : 0;
        EXPECT_NEAR(Logged(col), kept, 1e-9) << col;
    }
    EXPECT_FALSE(Messages().contains(S("Customer Not Found"))) << Messages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Members, VoidBalance,
    ::testing::Values(
        // 6.20 in cash: 6 points, 6.20 of sales.
        BalanceCase{"PointsByPayment", "C", "F", "2027-12-31", 0, {{"Cash", "6.20"}}, true, "CB_POINT"},
        // 2 x 2 + 1 x 3 points from the lines.
        BalanceCase{"PointsByItem", "C", "F", "2027-12-31", 1, {{"Cash", "6.20"}}, true, "CB_POINT"},
        // 4.00 on account, the rest in cash: the debt, and the points of
        // both payments.
        BalanceCase{"DebtCustomerPaysOnAccount",
                    "D",
                    "F",
                    "2027-12-31",
                    0,
                    {{"Charge", "4.00"}, {"Cash", "2.20"}},
                    true,
                    "CB_DEBTAMT"},
        BalanceCase{
            "PrepaidCustomerPaysFromPrepaid", "C", "T", "2027-12-31", 0, {{"Prepaid", "6.20"}}, true, "CB_PREPAIDAMT"},
        // The membership ends today: the sale counted as expired sales too.
        BalanceCase{"ExpiredMembership", "C", "F", "2026-12-14", 0, {{"Cash", "6.20"}}, true, "CB_EXPSALESAMT"},
        // Points no longer calculated when the sale is voided: they stay.
        BalanceCase{
            "PointsNotCalculatedAtTheVoid", "D", "F", "2027-12-31", 0, {{"Charge", "6.20"}}, false, "CB_DEBTAMT"},
        // A member without a limit keeps no money balances, but earns points
        // and has the sale logged.
        BalanceCase{"MemberWithoutLimit", "N", "F", "2027-12-31", 0, {{"Cash", "6.20"}}, true, "CB_POINT"}),
    [](const auto &info) { return CaseName({S(info.param.name)}); });

// The member deleted from the master after the sale: the cashier is told,
// the balance row stays as the sale left it, and the sale is voided all the
// same.
TEST_F(VoidBalanceFixture, CustomerGoneFromTheMasterIsReportedAndTheVoidGoesOn) {
    Member("D", "F", "2027-12-31");
    const int trans = ConcludeMemberSale(0, {{"Charge", "6.20"}});
    const Balances afterSale = Row();
    App(S("Delete from MAS_CUSTOMER Where M_CODE = ?"), {kMember});

    voidPick = trans;
    funcs->TransactionVoid(true);

    EXPECT_TRUE(script.Texts().contains(S("Customer Not Found !\r\nSystem Abort"))) << Messages().toStdString();
    EXPECT_EQ(SaleStatus(trans), S("TV"));
    EXPECT_EQ(TransVoidRows(trans), 1);
    const Balances after = Row();
    for (const char *col : kAmountColumns) EXPECT_NEAR(after.at(S(col)), afterSale.at(S(col)), 1e-9) << col;
    EXPECT_EQ(Sale().tblSales.State(), TDataSetState::dsInsert);
}
