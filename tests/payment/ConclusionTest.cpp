// The conclusion of a sale on the demo till: what a payment stores in the
// front and the stock database, what the refusals leave behind, the texts of
// the pole display and the logs, the customer's balances and points, a
// stock-side failure that must leave the whole payment unstored, and the
// orders a sale was made from, delivered with it.
#include "support/PaymentFixture.h"
#include "payment/Conclusion.h"
#include "support/CaseName.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using payment::TConclusion;
using Result = TConclusion::TResult;

// Turns a literal into a QString, so that SQL text, codes and expected screen texts can be joined
// with + and compared directly.
QString L(const char *text) { return QString::fromLatin1(text); }

// Shared ground of the suites below. BeforeSale seeds payment types and members, Open builds a
// sale with a conclusion over its screen, SetCustomer attaches a member, and Tender pays. The
// readers then look at the stored rows rather than the screen, so a test can tell what was written
// from what is merely shown.
class ConclusionFixture : public PaymentFixture {
protected:
    // Charge account, prepaid, house bon and e-wallet types next to the demo
    // ones, and three members: a charge account, one without any limit, and
    // one whose membership ends today.
    void BeforeSale() override {
        // Each entry is a complete value tuple pasted into the insert below, so its order has to
        // match the column list there: code, caption, pay type, sequence. Tests select a type by
        // the caption and check PYMT_PAYBYCODE against the code.
        const char *types[] = {"('CH', 'Charge', 'CH', 4)", "('PP', 'Prepaid', 'PP', 5)",
                               "('HB', 'House Bon', 'HB', 6)", "('EW', 'E-Wallet', 'EW', 7)"};
        for (const char *t : types)
            App(L("Insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ") + L(t));
        // Rounding is off for these types, so a charge of 3.22 is stored as a debt of 3.22 where
        // cash would take 3.20. M_POINT is on because the Escape test expects a charge of 10.00 to
        // earn points.
        App(L("Update MAS_PAYMENT set M_DRAWER = 'F', M_POINT = 'T', M_ROUND = 'F', M_ROUND_AMT = 0, M_ACTIVE = 'T' "
              "Where M_CODE in ('CH', 'PP', 'HB', 'EW')"));
        // These members take the place of the demo customers of the same codes.
        App(L("Delete from MAS_CUSTOMER_SUB Where M_CODE in ('M001', 'M002', 'M003')"));
        // The demo rows must be gone before the inserts below reuse their codes.
        App(L("Delete from MAS_CUSTOMER Where M_CODE in ('M001', 'M002', 'M003')"));
        // Balances live in the stock database, hence the other alias. A leftover row would break
        // the HasBalanceRow checks, which take a row for M001 as proof that a test's payment wrote
        // one, and would add to the exact sums.
        TDatabase::FindByAlias(L("dbGavStk"))
            ->ExecSQL(L("Delete from SAL_CUSTOMER_BAL Where CB_CODE in ('M001', 'M002', 'M003')"));
        // Limit type C is the one whose charges and prepaid payments the tests expect to find in
        // SAL_CUSTOMER_BAL.
        App(L("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE, M_EXPIRE) values "
              "('M001', 'ANN LEE', 'C', '2027-12-31')"));
        // Limit type N: a charge by this member completes and its sale is logged, but no balance
        // row appears.
        App(L("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE, M_EXPIRE) values "
              "('M002', 'BOB TAN', 'N', '2027-12-31')"));
        // This expiry has to be reached on the day the till works with, while that of the other
        // two must still lie ahead. The expired case expects CB_EXPSALESAMT to fill for M003, and
        // the M001 cases expect it to stay 0.
        App(L("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE, M_EXPIRE) values "
              "('M003', 'CHE WU', 'C', '2026-12-14')"));
        // Runs last, so an override can change rows that are already seeded.
        MoreMaster();
    }
    // Does nothing by default. PaymentPoints overrides it to switch point collection of cash on or
    // off before the sale is made.
    virtual void MoreMaster() {}

    // The screen over a sale of these lines, and the conclusion over the
    // screen with its outside world captured.
    void Open(double first, double second = 0) {
        // Comes first because the conclusion is built over *screen, which must exist by then.
        SaleOf(first, second);
        conclusion = std::make_unique<TConclusion>(*screen);
        // Points by payment are switched off so that the balance tests see amounts alone. A test
        // that wants points sets this back to true after Open, since Open makes a new conclusion
        // with new settings.
        conclusion->Settings.CustCalculate = false;
    }
    // Writes the code into the header in memory without posting it. An empty code stands for a
    // sale without a customer, as most of the refusal cases use it.
    void SetCustomer(const QString &code) {
        TDataSet &h = till->sale->tblSales;
        // A dataset in browse state takes no field values until Edit. A header already being
        // inserted or edited is left in that state, so its pending values stay.
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName("SALES_CUSTOMERID")->SetAsString(code);
    }
    // The type highlighted, the amount typed over the proposal, CONCLUDE.
    Result Tender(const char *caption, const char *typed) {
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value. A missing caption fails the test but the tender still runs.
        EXPECT_TRUE(screen->SelectCaption(L(caption))) << caption;
        // Must come before the typed text: the proposal it fills in would otherwise replace the
        // amount under test.
        screen->FillDueAmount();
        screen->AmountText = L(typed);
        return conclusion->Run();
    }

    // A sale of member M001, who earns a point for every `perPoint` of each
    // payment.
    void MemberSaleWithPaymentPoints(double amount, const char *perPoint) {
        // Open switches the points off, so the settings have to follow it. With perPoint "10", a
        // payment of 20.00 earns 2 points and one of 5.00 earns none; with "5", payments of 10.00
        // and 5.00 earn 2 and 1.
        Open(amount);
        SetCustomer(L("M001"));
        auto &s = conclusion->Settings;
        s.CustCalculate = true;
        // 0 counts points by payment; ItemPointsSale uses 1 to count them by item.
        s.PointCalculation = 0;
        s.CustAmount = L(perPoint);
        s.CustPoint = L("1");
    }

    // Two waters of 2 points and a bread of 3 (7 points by item), the
    // conclusion counting points by item.
    void ItemPointsSale() {
        // AppendLine hands back the line still open, so the points can be set before Post. The
        // sale comes to 2 x 1.50 + 3.20 = 6.20, and its points to 2 x 2 + 1 x 3 = 7.
        TDataSet &water = till->AppendLine(L("1001"), 2, 1.50);
        water.FieldByName("SDTL_POINT_COLLECT")->SetAsFloat(2);
        water.Post();
        TDataSet &bread = till->AppendLine(L("1002"), 1, 3.20);
        bread.FieldByName("SDTL_POINT_COLLECT")->SetAsFloat(3);
        bread.Post();
        // The total is taken from posted lines, and the screen opens on that total, so this order
        // matters: lines, total, screen, conclusion.
        till->TotalFromLines();
        OpenScreen();
        // Built here and not through Open, so CustCalculate keeps the value TConclusion gives it.
        conclusion = std::make_unique<TConclusion>(*screen);
        conclusion->Settings.PointCalculation = 1;
    }

    // Counts the whole table, not one sale's rows. The exact counts in the tests therefore rely on
    // the demo database starting without payments.
    int StoredPayments() { return Front(L("Select count(*) from POS_PAYMENT")).toInt(); }
    // Reads one column of the stored header of the current sale. The column name is pasted in
    // because SQL parameters can stand for values but not for identifiers.
    QVariant Sale(const char *field) {
        return Front(L("Select ") + L(field) + L(" from POS_SALES Where SALES_TRANSNO = ?"), {TransNo()});
    }
    // Picks the payment by its place in sequence order, not by the value of PYMT_SEQNO. Firebird's
    // ROWS counts from 1 and takes both ends, so passing seq twice yields exactly that one row:
    // seq 2 becomes rows 2 to 2.
    QVariant Payment(const char *field, int seq = 1) {
        return Front(L("Select ") + L(field) +
                         L(" from POS_PAYMENT Where PYMT_TRANSNO = ? order by PYMT_SEQNO rows ? to ?"),
                     {TransNo(), seq, seq});
    }
    QVariant StockValue(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(L("dbGavStk"))->SelectValue(sql, params);
    }
    // A missing row reads as 0, the same as a zero balance. A test that must tell the two apart
    // asks HasBalanceRow as well.
    double Balance(const char *field, const char *customer) {
        return StockValue(L("Select ") + L(field) + L(" from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {L(customer)})
            .toDouble();
    }
    bool HasBalanceRow(const char *customer) {
        return StockValue(L("Select count(*) from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {L(customer)}).toInt() > 0;
    }
    // Adds up the customer's log entries, so an entry and its reversal cancel out. SUM over no
    // rows is null, which converts to 0.
    double Logged(const char *field, const char *customer) {
        return StockValue(L("Select sum(") + L(field) + L(") from SAL_CUSTOMER_LOG Where CB_CODE = ?"), {L(customer)})
            .toDouble();
    }
    // Takes the number the conclusion holds, and falls back to the header in memory while there is
    // no conclusion or its number is still 0, as in a test that reads the sale before any tender
    // has run.
    int TransNo() {
        return conclusion && conclusion->SaleTransNo ? conclusion->SaleTransNo : int(Head("SALES_TRANSNO"));
    }

    // Null until Open or the test itself makes it, which TransNo allows for. It works on *screen,
    // so it has to be made after the screen.
    std::unique_ptr<TConclusion> conclusion;
    // The pole, the customer display and the receipts of the devices.
    QStringList &pole = doubles.Devices.Pole;
    // These members are references into the device doubles, so they gather everything sent during
    // one test. A second payment shows up as the second entry, not in place of the first.
    std::vector<std::pair<QString, double>> &customerDisplay = doubles.Devices.Customer;
    int &receipts = doubles.Devices.Receipts;
};

// Carries the plain tests. The table-driven suites derive from ConclusionFixture directly, as they
// need the parameter interface too.
class ConclusionTest : public ConclusionFixture {};

// ---------------------------------------------------------------- cash

TEST_F(ConclusionTest, CashAboveTheTotalCompletesTheSaleWithItsChange) {
    // The net is 3.22 and cash rounds it by -0.02 to 3.20, so 5.00 tendered gives 1.80 back.
    Open(1.50, 1.72); // 3.22, 3.20 in cash
    ASSERT_EQ(Tender("Cash", "5.00"), Result::Completed) << Messages().toStdString();

    EXPECT_EQ(Sale("SALES_COMPLETE").toString(), L("T"));
    EXPECT_NEAR(Sale("SALES_PAID").toDouble(), 5.00, 1e-9);
    EXPECT_NEAR(Sale("SALES_CHANGE").toDouble(), 1.80, 1e-9) << "5.00 less the 3.20 cash takes";
    ASSERT_EQ(StoredPayments(), 1);
    EXPECT_EQ(Payment("PYMT_PAYBYCODE").toString(), L("CS"));
    // PYMT_PAYAMT keeps what was handed over and PYMT_ACTPAID what remains after the change: 5.00
    // - 1.80 = 3.20.
    EXPECT_NEAR(Payment("PYMT_PAYAMT").toDouble(), 5.00, 1e-9);
    EXPECT_NEAR(Payment("PYMT_ACTPAID").toDouble(), 3.20, 1e-9) << "the net less the cash rounding stays";
    EXPECT_NEAR(Payment("PYMT_ROUND_ADJ").toDouble(), -0.02, 1e-9);

    // The stored row must not stay current, or the next tender would write over it.
    EXPECT_EQ(till->sale->tblsPymt.State(), TDataSetState::dsInsert) << "a new empty row";
    EXPECT_TRUE(till->sale->tblsPymt.FieldByName("PYMT_PAYBYCODE")->AsString().isEmpty());
    ASSERT_EQ(pole.size(), 1);
    // Two lines of 20 characters, the label at the left and the amount at the right edge, parted
    // by CR LF. The spaces are part of what is checked.
    EXPECT_EQ(pole[0], L("Tendered        5.00\r\n"
                         "Changed         1.80"));
    ASSERT_EQ(customerDisplay.size(), 1u);
    EXPECT_EQ(customerDisplay[0].first, QString());
    EXPECT_NEAR(customerDisplay[0].second, 1.80, 1e-9);
    EXPECT_EQ(conclusion->ChangeDisplayText, L("1.80"));
    EXPECT_FALSE(conclusion->EntryPromptArmed);
    EXPECT_EQ(receipts, 1);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();

    // The PLU sales log: the payment line, then the end of the tender.
    QFile log(till->sale->PluSalesLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << till->sale->PluSalesLogPath.toStdString();
    // Skipping empty parts drops the piece after the final CR LF, so last() is the last record and
    // not an empty string.
    const QStringList lines = QString::fromLatin1(log.readAll()).split(L("\r\n"), Qt::SkipEmptyParts);
    // The payment line carries the number padded to eight digits, 42 as 00000042, while the
    // closing line has it unpadded.
    const QString number = QString::number(TransNo()).rightJustified(8, QLatin1Char('0'));
    ASSERT_GE(lines.size(), 2);
    // Only the ends of the last two lines are compared, so earlier records and whatever a line
    // starts with do not matter.
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(L("[") + number + L("][            CASH][5.00]")))
        << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(lines.last().endsWith(L("#") + QString::number(TransNo()) + L(" Tender -> END")))
        << lines.last().toStdString();
}

// Once the sale is paid the screen shows its total and its change, while
// the row that waits for a further payment proposes the change as an
// amount still due (the sale module's proposal, as stored payments leave
// it); a part payment still proposes the balance (below).
TEST_F(ConclusionTest, APaidSaleKeepsItsTotalAndChangeOnTheScreen) {
    // 8.00 paid with 10.00 gives 2.00 change. The waiting row holds the same figure as an amount
    // due, 8.00 - 10.00 = -2.00, and the screen must not take that for its amount.
    Open(8.00);
    ASSERT_EQ(Tender("Cash", "10.00"), Result::Completed) << Messages().toStdString();
    EXPECT_EQ(screen->AmountText, L("8.00"));
    EXPECT_EQ(screen->BalanceText(), L("2.00"));
    EXPECT_TRUE(screen->PaidSaleShown());
    EXPECT_NEAR(Pymt("PYMT_PAYAMT"), -2.00, 1e-9) << "the waiting row, never stored";
    EXPECT_EQ(StoredPayments(), 1);

    // The next sale's start state proposes its own amount again.
    till->sale->StartNextSale();
    // The new lines must be added and totalled before PreparePayment, which takes its proposal
    // from the header. 3.20 proves that neither the old total of 8.00 nor the -2.00 of the waiting
    // row survived.
    till->AddLine(L("1002"), 1, 3.20);
    till->TotalFromLines();
    screen->PreparePayment();
    EXPECT_FALSE(screen->PaidSaleShown());
    EXPECT_EQ(screen->AmountText, L("3.20"));
}

// The card takes 1.00 of 3.22 and leaves 2.22, which cash rounds to 2.20. The second payment of
// 5.00 therefore gives 2.80 back, and the header holds 1.00 + 5.00 = 6.00 as paid. The rounding
// applies to the remaining balance, not to the first payment.
TEST_F(ConclusionTest, PartPaymentLeavesTheRoundedBalanceAndASecondCashPaymentEndsInChange) {
    Open(1.50, 1.72);
    ASSERT_EQ(Tender("Credit Card", "1.00"), Result::BalanceLeft) << Messages().toStdString();

    EXPECT_EQ(StoredPayments(), 1);
    EXPECT_NEAR(Sale("SALES_PAID").toDouble(), 1.00, 1e-9) << "the header is written with the payment";
    EXPECT_NE(Sale("SALES_COMPLETE").toString(), L("T"));
    EXPECT_TRUE(screen->PaymentReady);
    EXPECT_EQ(screen->Current()->Caption, L("Cash")) << "the default type again";
    EXPECT_EQ(screen->AmountText, L("2.20")) << "2.22 due, cash rounded";
    EXPECT_EQ(till->sale->tblsPymt.State(), TDataSetState::dsInsert) << "a new row waits";
    ASSERT_EQ(pole.size(), 1);
    EXPECT_EQ(pole[0], L("Tendered        1.00\r\n"
                         "Balance         2.20"));
    // The customer display and the receipt wait for the payment that settles the sale; the pole
    // alone reports a part payment.
    EXPECT_TRUE(customerDisplay.empty());
    EXPECT_EQ(receipts, 0);

    ASSERT_EQ(Tender("Cash", "5.00"), Result::Completed) << Messages().toStdString();
    EXPECT_EQ(StoredPayments(), 2);
    EXPECT_NEAR(Sale("SALES_PAID").toDouble(), 6.00, 1e-9);
    EXPECT_NEAR(Sale("SALES_CHANGE").toDouble(), 2.80, 1e-9);
    EXPECT_NEAR(Payment("PYMT_ACTPAID", 2).toDouble(), 2.20, 1e-9);
    ASSERT_EQ(pole.size(), 2);
    // The pole adds up both payments here, 6.00, and not just the last 5.00.
    EXPECT_EQ(pole[1], L("Tendered        6.00\r\n"
                         "Changed         2.80"));
}

TEST_F(ConclusionTest, ASecondConcludeWhileTheFirstRunsDoesNothing) {
    Open(1.50, 1.72);
    // PaymentReady is the guard against a second start: Run returns NotRun while it is false.
    screen->PaymentReady = false; // a conclusion started already
    EXPECT_TRUE(screen->SelectCaption(L("Cash")));
    screen->AmountText = L("5.00");
    EXPECT_EQ(conclusion->Run(), Result::NotRun);
    EXPECT_EQ(StoredPayments(), 0);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    // The call that was turned away must leave the guard down. Raising it would let a third press
    // in while the first conclusion is still at work.
    EXPECT_FALSE(screen->PaymentReady);
}

TEST_F(ConclusionTest, ChangeAfterANonCashPaymentIsNotShown) {
    Open(1.50, 1.72);
    // A card payment is not rounded, so the change is 4.00 - 3.22 = 0.78. It is stored in the
    // header, but the pole and the customer display stay silent and the entry prompt is armed
    // instead.
    ASSERT_EQ(Tender("Credit Card", "4.00"), Result::Completed) << Messages().toStdString();
    EXPECT_NEAR(Sale("SALES_CHANGE").toDouble(), 0.78, 1e-9);
    EXPECT_TRUE(pole.isEmpty());
    EXPECT_TRUE(customerDisplay.empty());
    EXPECT_TRUE(conclusion->EntryPromptArmed);
}

// ---------------------------------------------------------------- decimal entry

struct DecimalCase {
    // One way of typing an amount, with the figure that must end up in PYMT_PAYAMT. The name
    // becomes part of the test's name.
    const char *name;
    bool decimalEntry;
    const char *typed;
    double paid;
};
// gtest finds this overload by the argument's type and prints the case by name; without it a
// failure would show the raw bytes of the struct. The same holds for the other PrintTo functions
// below.
void PrintTo(const DecimalCase &c, std::ostream *os) { *os << c.name; }

class DecimalEntry : public ConclusionFixture, public ::testing::WithParamInterface<DecimalCase> {};

TEST_P(DecimalEntry, TheAmountIsReadAsTheCashRegisterTypesIt) {
    // Set before Open so that the entry mode is already in place when the till's screen is made.
    decimalEntry = GetParam().decimalEntry;
    Open(20.00);
    // The result is not checked because it differs by case: 12.50 leaves a balance on the 20.00
    // sale, 25.00 completes it. Either way one payment is stored.
    Tender("Cash", GetParam().typed);
    ASSERT_EQ(StoredPayments(), 1) << Messages().toStdString();
    EXPECT_NEAR(Payment("PYMT_PAYAMT").toDouble(), GetParam().paid, 1e-9);
}

// With decimal entry, digits alone count as cents, so "1250" is 12.50. A typed point is taken as
// it stands, and "2,500" loses its comma and then reads as 2500 cents, 25.00. Without decimal
// entry "25" is 25.00.
INSTANTIATE_TEST_SUITE_P(Demo, DecimalEntry,
                         ::testing::Values(DecimalCase{"DigitsAreCents", true, "1250", 12.50},
                                           DecimalCase{"PointStays", true, "12.5", 12.50},
                                           DecimalCase{"CommasDropped", true, "2,500", 25.00},
                                           DecimalCase{"WithoutDecimalEntryDigitsAreUnits", false, "25", 25.00}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- refusals

struct RefusalCase {
    // One tender that must be turned away, together with the settings and header values that lead
    // to it and the exact message the cashier sees.
    const char *name;
    const char *customer; // SALES_CUSTOMERID, may be empty
    const char *caption;
    const char *typed; // "=net": the net the header holds once the screen is open
    bool depositMode;
    bool tenderMustMoreThanSales;
    double premium; // SALES_PREMIUM set after the screen opened
    const char *message;
    ui::MsgType kind;
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Refusal : public ConclusionFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ShowsItsMessageStoresNothingAndWaitsForTheTender) {
    const RefusalCase &c = GetParam();
    Open(1.50, 1.72);
    SetCustomer(L(c.customer));
    conclusion->Settings.TenderMustMoreThanSales = c.tenderMustMoreThanSales;
    // Set in the header after Open, so the sale's lines and the amount typed for it are the same
    // as in the other cases.
    if (c.premium != 0) till->sale->tblSales.FieldByName("SALES_PREMIUM")->SetAsFloat(c.premium);
    if (c.depositMode) DepositStep(Head("SALES_NETSALES"));

    screen->FillDueAmount();
    // Read from the header at this point, since the house bon case has to offer the net exactly to
    // get past the amount check.
    const QString net = QString::number(Head("SALES_NETSALES"), 'f', 2);
    // The byte array behind constData() is a temporary, which lives until the whole expression
    // ends, and so through the Tender call that reads it. Storing the pointer in a variable first
    // would leave it dangling.
    EXPECT_EQ(Tender(c.caption, qstrcmp(c.typed, "=net") == 0 ? net.toLatin1().constData() : c.typed), Result::Refused);
    // Exactly one message: the first rule that fails must end the run, with no second complaint
    // after it.
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_EQ(script.messages[0].text, L(c.message));
    EXPECT_EQ(script.messages[0].type, c.kind);
    EXPECT_EQ(StoredPayments(), 0);
    // Phrased this way the check holds both for a header without a paid amount and for one that
    // holds 0, as a null value converts to 0.
    EXPECT_FALSE(Sale("SALES_PAID").toDouble() != 0) << "the header holds no payment";
    EXPECT_TRUE(screen->PaymentReady) << "the cashier may tender again";
    EXPECT_TRUE(pole.isEmpty());
    EXPECT_FALSE(HasBalanceRow("M001"));
}

using ui::MsgType;
// Each case is meant to fail on one rule alone. The charge and prepaid cases without a customer
// type the full 3.22, so the amount is not the cause. A house bon must equal the net, so 3.00 and
// 5.00 both fail, while the premium case types the net itself. The charge during a deposit has its
// member and stays below the due amount.
INSTANTIATE_TEST_SUITE_P(
    Demo, Refusal,
    ::testing::Values(RefusalCase{"NotANumber", "", "Cash", "abc", false, false, 0,
                                  "Invalid Amount !\nConversion Error", MsgType::Information},
                      RefusalCase{"AboveTheLargestAmount", "", "Cash", "99000000.05", false, false, 0,
                                  "Invalid Amount !", MsgType::Information},
                      RefusalCase{"Zero", "", "Cash", "0", false, false, 0, "\"0\" Value Not Allow !", MsgType::Error},
                      RefusalCase{"PartPaymentWhenTenderMustCoverTheSale", "", "Cash", "1.00", false, true, 0,
                                  "Tender Amount Must More Than Sales Figure !", MsgType::Information},
                      RefusalCase{"ChargeWithoutCustomer", "", "Charge", "3.22", false, false, 0, "Invalid Paid Type !",
                                  MsgType::Information},
                      RefusalCase{"PrepaidWithoutCustomer", "", "Prepaid", "3.22", false, false, 0,
                                  "Invalid Paid Type !", MsgType::Information},
                      RefusalCase{"HouseBonBelowTheNet", "", "House Bon", "3.00", false, false, 0, "Invalid Amount !",
                                  MsgType::Information},
                      RefusalCase{"HouseBonAboveTheNet", "", "House Bon", "5.00", false, false, 0, "Invalid Amount !",
                                  MsgType::Information},
                      RefusalCase{"HouseBonWithPremium", "", "House Bon", "=net", false, false, 1.00,
                                  "Premium Not Allow For House Bon Tender Type !", MsgType::Error},
                      RefusalCase{"ChargeDuringADeposit", "M001", "Charge", "2.00", true, false, 0,
                                  "Payment Type Not Allow !", MsgType::Information},
                      RefusalCase{"ChargeAboveTheDue", "M001", "Charge", "5.00", false, false, 0, "Amount Exceed !",
                                  MsgType::Information}),
    [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- outside programs

struct EPaymentCase {
    // One outcome of the outside e-wallet program: how the run must end, how many payments are
    // stored, and the full text of the messages.
    const char *name;
    int hook; // -1 no program, 0 declines, 1 approves
    Result result;
    int stored;
    const char *message;
};
void PrintTo(const EPaymentCase &c, std::ostream *os) { *os << c.name; }

class EPayment : public ConclusionFixture, public ::testing::WithParamInterface<EPaymentCase> {};

TEST_P(EPayment, IsStoredOnlyWhenTheProgramApproves) {
    const EPaymentCase &c = GetParam();
    Open(1.50, 1.72);
    // For -1 the double is left untouched, which is how it plays a till without the program;
    // otherwise it answers with approval or refusal.
    if (c.hook >= 0) doubles.Programs.EPayment = c.hook == 1;
    EXPECT_EQ(Tender("E-Wallet", "3.22"), c.result) << Messages().toStdString();
    // Counts the starts: a program that is missing is not run, and one that answers is asked once,
    // even when it declines.
    EXPECT_EQ(doubles.Programs.EPaymentRuns, c.hook >= 0 ? 1 : 0);
    EXPECT_EQ(StoredPayments(), c.stored);
    // The whole message text is compared, so an empty expectation means that nothing was shown. A
    // declined payment is refused without a message from the till.
    EXPECT_EQ(Messages(), L(c.message));
    if (c.stored == 0) {
        EXPECT_TRUE(screen->PaymentReady);
        // The code of the type tried must be gone from the waiting row, or the next tender would
        // start from the refused e-wallet.
        EXPECT_TRUE(till->sale->tblsPymt.FieldByName("PYMT_PAYBYCODE")->AsString().isEmpty());
    } else {
        EXPECT_EQ(Payment("PYMT_PAYBYCODE").toString(), L("EW"));
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, EPayment,
                         ::testing::Values(EPaymentCase{"ProgramMissing", -1, Result::Refused, 0,
                                                        "E-pay\n\rApplication not found !"},
                                           EPaymentCase{"Declined", 0, Result::Refused, 0, ""},
                                           EPaymentCase{"Approved", 1, Result::Completed, 1, ""}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- customers

struct CustomerCase {
    // One completed sale of 3.22 and what it must leave in the customer's balance row and in the
    // log. The two are listed apart because they can differ, as for a member without a limit type.
    const char *name;
    const char *customer;
    const char *caption;
    const char *typed;
    bool crm;
    bool balanceRow;                           // a SAL_CUSTOMER_BAL row afterwards
    double debt, prepaid, sales, expiredSales; // the balance columns (each of day, month, year, total)
    double loggedDebt, loggedPrepaid, loggedSales;
};
void PrintTo(const CustomerCase &c, std::ostream *os) { *os << c.name; }

class CustomerBalances : public ConclusionFixture, public ::testing::WithParamInterface<CustomerCase> {};

TEST_P(CustomerBalances, ThePaymentAndTheSaleAddToTheCustomersBalances) {
    const CustomerCase &c = GetParam();
    Open(1.50, 1.72);
    // Set after Open and before the tender, as the flag is a setting of the sale that exists by
    // then.
    till->sale->Settings.CrmOn = c.crm;
    SetCustomer(L(c.customer));
    ASSERT_EQ(Tender(c.caption, c.typed), Result::Completed) << Messages().toStdString();
    EXPECT_EQ(Payment("PYMT_CUSTID").toString(), L(c.customer));

    // Checked first and on its own: Balance gives 0 for a missing row too, so the sums below could
    // not show that a row was written, or kept away, by mistake.
    ASSERT_EQ(HasBalanceRow(c.customer), c.balanceRow);
    // The day, month, year and total columns must all hold the same figure, because the member
    // starts without a row and has this one sale.
    for (const char *f : {"CB_DEBTAMT", "CB_MDEBTAMT", "CB_YDEBTAMT", "CB_TDEBTAMT"})
        EXPECT_NEAR(Balance(f, c.customer), c.debt, 1e-9) << f;
    for (const char *f : {"CB_PREPAIDAMT", "CB_MPREPAIDAMT", "CB_YPREPAIDAMT", "CB_TPREPAIDAMT"})
        EXPECT_NEAR(Balance(f, c.customer), c.prepaid, 1e-9) << f;
    for (const char *f : {"CB_SALESAMT", "CB_MSALESAMT", "CB_YSALESAMT", "CB_TSALESAMT"})
        EXPECT_NEAR(Balance(f, c.customer), c.sales, 1e-9) << f;
    EXPECT_NEAR(Balance("CB_EXPSALESAMT", c.customer), c.expiredSales, 1e-9);
    // The flag is expected exactly where the case counts expired sales, so it must be down for
    // members still in date.
    EXPECT_EQ(conclusion->MembershipExpired, c.expiredSales != 0);

    EXPECT_NEAR(Logged("CB_DEBTAMT", c.customer), c.loggedDebt, 1e-9);
    EXPECT_NEAR(Logged("CB_PREPAIDAMT", c.customer), c.loggedPrepaid, 1e-9);
    EXPECT_NEAR(Logged("CB_SALESAMT", c.customer), c.loggedSales, 1e-9);
}

// Sales count with the net of 3.22, even where cash takes 3.20 after rounding. Prepaid is a
// credit, so using it gives -3.22. M002 leaves a log of the sale but no row and no logged debt.
// With CRM on, neither the balance nor the log is written here.
INSTANTIATE_TEST_SUITE_P(Demo, CustomerBalances,
                         ::testing::Values(CustomerCase{"ChargeRaisesTheDebt", "M001", "Charge", "3.22", false, true,
                                                        3.22, 0, 3.22, 0, 3.22, 0, 3.22},
                                           CustomerCase{"PrepaidLowersThePrepaid", "M001", "Prepaid", "3.22", false,
                                                        true, 0, -3.22, 3.22, 0, 0, -3.22, 3.22},
                                           CustomerCase{"CashCountsAsSalesOnly", "M001", "Cash", "5.00", false, true, 0,
                                                        0, 3.22, 0, 0, 0, 3.22},
                                           CustomerCase{"ExpiredMembershipCountsExpiredSales", "M003", "Cash", "5.00",
                                                        false, true, 0, 0, 3.22, 3.22, 0, 0, 3.22},
                                           CustomerCase{"NoLimitTypeKeepsNoBalanceButLogsTheSale", "M002", "Charge",
                                                        "3.22", false, false, 0, 0, 0, 0, 0, 0, 3.22},
                                           CustomerCase{"CrmTouchesNoBalance", "M001", "Charge", "3.22", true, false, 0,
                                                        0, 0, 0, 0, 0, 0}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// Points by payment: the counter's rule before the office's, none for a type
// that collects no points; the sale's payment carries them too.
struct PointsCase {
    // The rules in force and the points that 25.00 in cash must earn under them. The counter's
    // rule is given as numbers, the office's as text, as the settings hold them.
    const char *name;
    double counterAmt, counterPoint;
    const char *custAmount, *custPoint, *calculate;
    const char *cashCollects; // M_POINT of cash
    double points;
};
void PrintTo(const PointsCase &c, std::ostream *os) { *os << c.name; }

class PaymentPoints : public ConclusionFixture, public ::testing::WithParamInterface<PointsCase> {
protected:
    void MoreMaster() override {
        // Cash is a demo type, so its flag is updated rather than inserted. This has to happen
        // before the sale, as the master is read when payments are made.
        App(L("Update MAS_PAYMENT set M_POINT = ? Where M_CODE = 'CS'"), {L(GetParam().cashCollects)});
    }
};

TEST_P(PaymentPoints, TheLastPaymentEarnsPointsByTheRule) {
    const PointsCase &c = GetParam();
    // 25.00 does not divide evenly by 10, which shows that only whole steps earn points, and it
    // needs no cash rounding.
    Open(25.00);
    SetCustomer(L("M001"));
    auto &s = conclusion->Settings;
    s.CustCalculate = true;
    s.PointCalculation = 0;
    s.CounterPointAmt = c.counterAmt;
    s.CounterPoint = c.counterPoint;
    s.CustAmount = L(c.custAmount);
    s.CustPoint = L(c.custPoint);
    s.CustCalculateFlag = L(c.calculate);
    ASSERT_EQ(Tender("Cash", "25.00"), Result::Completed) << Messages().toStdString();

    // Working the points out again for the stored sale must give the same figure as the run itself
    // put into the balance, the log and the payment row checked below.
    EXPECT_NEAR(conclusion->CalcPaymentPoints(conclusion->SaleCounterNo, TransNo(), L("CS")), c.points, 1e-9);
    for (const char *f : {"CB_POINT", "CB_TPOINT", "CB_MPOINT", "CB_YPOINT"})
        EXPECT_NEAR(Balance(f, "M001"), c.points, 1e-9) << f;
    EXPECT_NEAR(Logged("CB_POINT", "M001"), c.points, 1e-9);
    EXPECT_NEAR(Payment("PYMT_POINT").toDouble(), c.points, 1e-9);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

// The office rule gives 2 whole tens x 2 = 4 points, the counter rule 5 fives x 1 = 5. A counter
// rule with an amount but 0 points is passed over, so the office's 4 applies again, and its
// lower-case "y" counts as yes. An amount of 0 must yield 0 points rather than a division by zero.
INSTANTIATE_TEST_SUITE_P(Demo, PaymentPoints,
                         ::testing::Values(PointsCase{"OfficeRule", 0, 0, "10", "2", "Y", "T", 4},
                                           PointsCase{"CounterRuleFirst", 5, 1, "10", "2", "Y", "T", 5},
                                           PointsCase{"HalfACounterRuleIsNone", 5, 0, "10", "2", "y", "T", 4},
                                           PointsCase{"OfficeCalculationOff", 0, 0, "10", "2", "N", "T", 0},
                                           PointsCase{"NoAmountNoPoints", 0, 0, "0", "2", "Y", "T", 0},
                                           PointsCase{"TypeCollectsNoPoints", 0, 0, "10", "2", "Y", "F", 0}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

TEST_F(ConclusionTest, PointsByItemComeFromTheLinesAndLeaveThePaymentAlone) {
    ItemPointsSale();
    // The payment rule is filled in on purpose: 6.20 at 1 a point would give 6, so a balance of 7
    // can only come from the items.
    conclusion->Settings.CustAmount = L("1"); // the payment rule would give 6
    conclusion->Settings.CustPoint = L("1");
    SetCustomer(L("M001"));
    ASSERT_EQ(Tender("Cash", "6.20"), Result::Completed) << Messages().toStdString();
    EXPECT_NEAR(Balance("CB_POINT", "M001"), 7, 1e-9) << "2 x 2 + 1 x 3";
    EXPECT_NEAR(Logged("CB_POINT", "M001"), 7, 1e-9);
    EXPECT_EQ(Payment("PYMT_POINT").toDouble(), 0) << "points by payment only";
}

// Points by item belong to the sale: a sale paid in two parts earns them
// once, with the payment that settles it.
TEST_F(ConclusionTest, PointsByItemAreEarnedOnceForASalePaidInParts) {
    // The sale is 6.20. After 2.00 by card 4.20 is left, and the 5.00 in cash settles it.
    ItemPointsSale();
    SetCustomer(L("M001"));
    ASSERT_EQ(Tender("Credit Card", "2.00"), Result::BalanceLeft) << Messages().toStdString();
    EXPECT_NEAR(Balance("CB_POINT", "M001"), 0, 1e-9) << "nothing for a part payment";
    ASSERT_EQ(Tender("Cash", "5.00"), Result::Completed) << Messages().toStdString();
    EXPECT_NEAR(Balance("CB_POINT", "M001"), 7, 1e-9) << "2 x 2 + 1 x 3, once";
    EXPECT_NEAR(Logged("CB_POINT", "M001"), 7, 1e-9);
}

// Each payment keeps the points it earned by the payment rule.
TEST_F(ConclusionTest, EachPaymentKeepsThePointsItEarned) {
    // Points are worked out payment by payment: 20.00 gives 2 and 5.00 gives 0, and the balance is
    // their sum. The balance row and the payment rows must agree, as taking payments back relies
    // on what they added.
    MemberSaleWithPaymentPoints(25.00, "10");
    ASSERT_EQ(Tender("Cash", "20.00"), Result::BalanceLeft) << Messages().toStdString();
    ASSERT_EQ(Tender("Cash", "5.00"), Result::Completed) << Messages().toStdString();
    EXPECT_NEAR(Payment("PYMT_POINT", 1).toDouble(), 2, 1e-9) << "20.00 at 10 a point";
    EXPECT_NEAR(Payment("PYMT_POINT", 2).toDouble(), 0, 1e-9) << "5.00 earns none";
    EXPECT_NEAR(Balance("CB_POINT", "M001"), 2, 1e-9);
}

TEST_F(ConclusionTest, APaymentTypeMissingFromTheMasterEarnsNoPoints) {
    // The sale has no customer and payment points stay off, so the tender itself asks for no
    // points. The one message expected below thus comes from the direct call.
    Open(25.00);
    conclusion->Settings.CustAmount = L("10");
    conclusion->Settings.CustPoint = L("1");
    ASSERT_EQ(Tender("Cash", "25.00"), Result::Completed);
    // No row of the master has the code ZZ. The lookup answers with 0 points and a message instead
    // of an exception.
    EXPECT_EQ(conclusion->CalcPaymentPoints(conclusion->SaleCounterNo, TransNo(), L("ZZ")), 0);
    EXPECT_EQ(Messages(), L("Payment File Does Not Match !"));
}

// ---------------------------------------------------------------- escape

// Leaving the screen with Escape after a charge and a cash payment: the
// payments go, and so do the debt and the points they had added.
TEST_F(ConclusionTest, EscapeTakesBackTheDebtAndThePointsOfTheStoredPayments) {
    // Of the 25.00, 15.00 gets paid, so the sale is still open when the screen is left. At 5.00 a
    // point the charge earns 2 points and the cash 1.
    MemberSaleWithPaymentPoints(25.00, "5");
    ASSERT_EQ(Tender("Charge", "10.00"), Result::BalanceLeft) << Messages().toStdString();
    ASSERT_EQ(Tender("Cash", "5.00"), Result::BalanceLeft) << Messages().toStdString();
    ASSERT_EQ(StoredPayments(), 2);
    ASSERT_NEAR(Balance("CB_DEBTAMT", "M001"), 10.00, 1e-9);
    ASSERT_NEAR(Balance("CB_POINT", "M001"), 3, 1e-9) << "2 for the charge, 1 for the cash";

    // These two fields make CloseScreen take the Escape path and keep it from starting another
    // sale. The conclusion is passed in so that the stored payments can be undone together with
    // what they added to the balances.
    screen->EscapePressed = 1;
    screen->AppendNextSale = false;
    ASSERT_TRUE(screen->CloseScreen(*conclusion)) << Messages().toStdString();

    EXPECT_EQ(StoredPayments(), 0);
    // Both a row set back to 0 and a row removed would pass here, since Balance reads a missing
    // row as 0.
    for (const char *f : {"CB_DEBTAMT", "CB_MDEBTAMT", "CB_YDEBTAMT", "CB_TDEBTAMT", "CB_POINT", "CB_TPOINT"})
        EXPECT_NEAR(Balance(f, "M001"), 0, 1e-9) << f;
    // The log is checked by its sum, so it may keep the original entries as long as reversals
    // cancel them.
    EXPECT_NEAR(Logged("CB_DEBTAMT", "M001"), 0, 1e-9);
    EXPECT_NEAR(Logged("CB_POINT", "M001"), 0, 1e-9);
}

// ---------------------------------------------------------------- all or nothing

// A write that fails part way, in either database: the charge payment, the
// header, the balance and its log are all or nothing.
struct FailedWriteCase {
    // Names one table that refuses changes. The alias is needed because the tables are spread over
    // the front and the stock database.
    const char *name;
    const char *alias; // the database whose table refuses
    const char *table;
};
void PrintTo(const FailedWriteCase &c, std::ostream *os) { *os << c.name; }

class FailedWrite : public ConclusionFixture, public ::testing::WithParamInterface<FailedWriteCase> {
protected:
    // Runs on the database of the current case, so the lock is created and dropped in the same
    // place.
    void Exec(const QString &sql) { TDatabase::FindByAlias(L(GetParam().alias))->ExecSQL(sql); }
};

TEST_P(FailedWrite, StoresNoneOfThePaymentAndTheSameTenderGoesThroughLater) {
    Open(1.50, 1.72);
    SetCustomer(L("M001"));
    // A first payment that is stored gives the failure something to preserve. It is cash and
    // leaves the sale open, so M001 has no balance row yet, and a row found later could only come
    // from the failed charge.
    ASSERT_EQ(Tender("Cash", "1.00"), Result::BalanceLeft) << Messages().toStdString();
    ASSERT_EQ(StoredPayments(), 1);

    // The table refuses every change from now on.
    Exec(L("Create exception E_LOCKED 'locked for the test'"));
    // The exception must exist before the trigger that names it. The trigger fires on insert and
    // update, so it stops the write whether the row is new or already there.
    Exec(L("Create trigger T_LOCKED for ") + L(GetParam().table) +
         L(" before insert or update as begin exception E_LOCKED; end"));

    QString raised;
    // Caught by hand rather than with EXPECT_THROW, because the start of the message is checked as
    // well.
    try {
        Tender("Charge", "2.22");
        ADD_FAILURE() << "the write went through";
    } catch (const EPosError &e) {
        raised = e.Message();
    }
    EXPECT_TRUE(raised.startsWith(L("The payment was not stored: "))) << raised.toStdString();
    EXPECT_EQ(StoredPayments(), 1) << "no charge payment";
    EXPECT_NEAR(Sale("SALES_PAID").toDouble(), 1.00, 1e-9) << "the stored header is as before";
    EXPECT_NE(Sale("SALES_COMPLETE").toString(), L("T"));
    // A database rollback does not reach datasets in memory, so the header on the screen has to be
    // put back separately. Left at 3.22 paid, it would make the retry below believe the sale was
    // settled.
    EXPECT_NEAR(Head("SALES_PAID"), 1.00, 1e-9) << "and so is the one on the screen";
    EXPECT_FALSE(HasBalanceRow("M001")) << "no debt without its payment";
    EXPECT_EQ(Logged("CB_DEBTAMT", "M001"), 0);
    EXPECT_EQ(till->sale->tblsPymt.State(), TDataSetState::dsInsert) << "a fresh row";
    EXPECT_TRUE(till->sale->tblsPymt.FieldByName("PYMT_PAYBYCODE")->AsString().isEmpty());
    // The guard must be raised again even when the run ends in an exception, or the cashier could
    // not tender a second time.
    EXPECT_TRUE(screen->PaymentReady);
    EXPECT_EQ(receipts, 0);

    // Once the database takes it again, the same tender goes through.
    Exec(L("Drop trigger T_LOCKED"));
    // 2.22 is what 3.22 leaves after 1.00, unrounded because charge does not round. The total of
    // two payments shows that the failed attempt left no row behind.
    ASSERT_EQ(Tender("Charge", "2.22"), Result::Completed) << Messages().toStdString();
    EXPECT_EQ(StoredPayments(), 2);
    EXPECT_EQ(Sale("SALES_COMPLETE").toString(), L("T"));
    EXPECT_NEAR(Balance("CB_DEBTAMT", "M001"), 2.22, 1e-9);
    EXPECT_NEAR(Logged("CB_DEBTAMT", "M001"), 2.22, 1e-9);
    // The sale counts once with its full 3.22 when it completes, although 1.00 of it was paid
    // earlier.
    EXPECT_NEAR(Balance("CB_SALESAMT", "M001"), 3.22, 1e-9);
}

// The four tables lie at different points of the write and in both databases, so a failure in
// either one has to undo work in the other.
INSTANTIATE_TEST_SUITE_P(Demo, FailedWrite,
                         ::testing::Values(FailedWriteCase{"BalanceRow", "dbGavStk", "SAL_CUSTOMER_BAL"},
                                           FailedWriteCase{"BalanceLog", "dbGavStk", "SAL_CUSTOMER_LOG"},
                                           FailedWriteCase{"SaleHeader", "DBData", "POS_SALES"},
                                           FailedWriteCase{"PaymentRow", "DBData", "POS_PAYMENT"}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- loaded orders

// A sale made from two stock orders, concluded in one cash payment whose
// write fails at a point: the orders are delivered with the sale or not at
// all, and once the write goes through both are.
struct LoadedOrderCase {
    // A case fails in one of two ways: through a table that refuses changes, with alias and table
    // set, or through an exception after a named step of the write, with step set and the alias
    // null.
    const char *name;
    const char *alias; // the database whose table refuses; null: a failure after a step
    const char *table;
    const char *step;
};
void PrintTo(const LoadedOrderCase &c, std::ostream *os) { *os << c.name; }

class LoadedOrders : public ConclusionFixture, public ::testing::WithParamInterface<LoadedOrderCase> {
protected:
    // Takes the alias as an argument, because the orders always go into the stock database while
    // the refusing table may be in the front.
    void Exec(const char *alias, const QString &sql) { TDatabase::FindByAlias(L(alias))->ExecSQL(sql); }
    QString OrderStatus(const char *table, const char *id) {
        return StockValue(L("Select S_STATUS from ") + L(table) + L(" Where S_ID = ?"), {L(id)}).toString();
    }
};

TEST_P(LoadedOrders, AreMarkedInTheSalesWriteOrNotAtAll) {
    const LoadedOrderCase &c = GetParam();
    // Every order gets a header and one line, both with status O. The sale line is tied to its
    // order by the order's id in SDTL_STATUSDESC, which has to be set before Post.
    for (const char *id : {"SO-1", "SO-2"}) {
        Exec("dbGavStk", L("Insert into STK_MLEDGER (S_ID, S_STATUS) values ('%1', 'O')").arg(L(id)));
        Exec("dbGavStk", L("Insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS) values ('%1', 1, 'O')").arg(L(id)));
        TDataSet &line = till->AppendLine(L("1001"), 1, 1.50);
        line.FieldByName("SDTL_STATUSDESC")->SetAsString(L(id));
        line.Post();
    }
    till->TotalFromLines();
    OpenScreen();
    conclusion = std::make_unique<TConclusion>(*screen);
    conclusion->Settings.CustCalculate = false;
    // Tells the conclusion that the sale came from orders. It is set on the new conclusion, before
    // the first tender.
    conclusion->OrderLoaded = true;

    if (c.alias) {
        Exec(c.alias, L("Create exception E_LOCKED 'locked for the test'"));
        Exec(c.alias, L("Create trigger T_LOCKED for ") + L(c.table) +
                          L(" before insert or update as begin exception E_LOCKED; end"));
    } else {
        // The step name is copied into the lambda, which is kept in the conclusion and called
        // later, during Run. Throwing from the hook stands in for a database conflict at that
        // point, with no table refusing anything.
        conclusion->OnWriteStep = [step = L(c.step)](const QString &s) {
            if (s == step) throw EDatabaseError(L("update conflicts with concurrent update"));
        };
    }
    // Whichever way the write fails, the caller meets an EPosError, also where the hook threw an
    // EDatabaseError.
    EXPECT_THROW(Tender("Cash", "5.00"), EPosError);
    EXPECT_EQ(StoredPayments(), 0) << "the sale is not stored";
    EXPECT_NE(Sale("SALES_COMPLETE").toString(), L("T"));
    for (const char *id : {"SO-1", "SO-2"}) {
        EXPECT_EQ(OrderStatus("STK_MLEDGER", id), L("O")) << id;
        EXPECT_EQ(OrderStatus("STK_SLEDGER", id), L("O")) << id;
        // An invoice number on an order that is still open would point to a sale that was not
        // stored.
        EXPECT_TRUE(StockValue(L("Select S_INVOICENO from STK_MLEDGER Where S_ID = ?"), {L(id)}).isNull()) << id;
    }
    EXPECT_EQ(receipts, 0);

    // The cause is removed the way it was set up; a hook left in place would make the second
    // tender fail as well.
    if (c.alias)
        Exec(c.alias, L("Drop trigger T_LOCKED"));
    else
        conclusion->OnWriteStep = nullptr;
    ASSERT_EQ(Tender("Cash", "5.00"), Result::Completed) << Messages().toStdString();
    EXPECT_EQ(Sale("SALES_COMPLETE").toString(), L("T"));
    // The invoice is the shop, the counter and the sale number padded to ten digits, so sale 42
    // would give S01/C01/0000000042. The sales log pads the same number to eight.
    const QString invoice = L("S01/C01/") + QString::number(TransNo()).rightJustified(10, QLatin1Char('0'));
    for (const char *id : {"SO-1", "SO-2"}) {
        EXPECT_EQ(OrderStatus("STK_MLEDGER", id), L("P")) << id;
        EXPECT_EQ(OrderStatus("STK_SLEDGER", id), L("P")) << id;
        EXPECT_EQ(StockValue(L("Select S_INVOICENO from STK_MLEDGER Where S_ID = ?"), {L(id)}).toString(), invoice);
    }
    // The two order ids may land in either remark, so the pair is sorted before it is compared.
    QStringList remarks = {Sale("SALES_REMARK1").toString().trimmed(), Sale("SALES_REMARK2").toString().trimmed()};
    remarks.sort();
    EXPECT_EQ(remarks, QStringList({L("SO-1"), L("SO-2")}));
    // One receipt over both tenders: the failed one must not have printed.
    EXPECT_EQ(receipts, 1);
}

// The cases fail in the front database, in the stock database, and after the completion step, when
// the sale's rows are already written but not yet committed.
INSTANTIATE_TEST_SUITE_P(Demo, LoadedOrders,
                         ::testing::Values(LoadedOrderCase{"SaleHeader", "DBData", "POS_SALES", nullptr},
                                           LoadedOrderCase{"OrderLines", "dbGavStk", "STK_SLEDGER", nullptr},
                                           LoadedOrderCase{"AfterCompletion", nullptr, nullptr, "completion"}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

// ---------------------------------------------------------------- cash in drawer

struct DrawerLimitCase {
    // A drawer limit and the warning it must bring; an empty warning means that none is shown.
    const char *name;
    double limit;
    const char *warning;
};
void PrintTo(const DrawerLimitCase &c, std::ostream *os) { *os << c.name; }

class CashInDrawer : public ConclusionFixture, public ::testing::WithParamInterface<DrawerLimitCase> {};

TEST_P(CashInDrawer, WarnsOnceTheCashReachesTheLimitAndStillCompletes) {
    Open(1.50, 1.72);
    // The drawer holds 3.20 after this sale, the 5.00 tendered less 1.80 change. That net figure
    // is what the limit is compared with, not the 5.00.
    conclusion->Settings.PromptCashLimit = Currency::FromDouble(GetParam().limit);
    ASSERT_EQ(Tender("Cash", "5.00"), Result::Completed);
    EXPECT_EQ(Sale("SALES_COMPLETE").toString(), L("T"));
    EXPECT_EQ(Messages(), L(GetParam().warning));
    // Guards the index, as two of the cases expect no message at all.
    if (!script.messages.empty()) {
        EXPECT_EQ(script.messages[0].type, ui::MsgType::Warning);
    }
}

// 3.20 against a limit of 3.20 already warns, so reaching the limit is enough, while 3.25 stays
// quiet. A limit of 0 switches the check off instead of warning on every sale.
INSTANTIATE_TEST_SUITE_P(Demo, CashInDrawer,
                         ::testing::Values(DrawerLimitCase{"Below", 2.00, "Cash In Drawer Exceed Limit 2.00 !"},
                                           DrawerLimitCase{"Reached", 3.20, "Cash In Drawer Exceed Limit 3.20 !"},
                                           DrawerLimitCase{"Above", 3.25, ""}, DrawerLimitCase{"Off", 0, ""}),
                         [](const auto &info) { return CaseName({L(info.param.name)}); });

} // namespace
