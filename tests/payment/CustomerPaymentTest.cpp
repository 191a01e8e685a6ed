// Customer payments on the demo till's empty sale: debt payments and
// top-ups against the real front and stock databases, the write of each
// payment row with its balance as one transaction, the cash-register entry,
// masked card numbers, cash rounding and the slip.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"
#include "payment/CustomerPayment.h"
#include "payment/PaymentValidation.h"
#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "promotions/dm_FCustomer.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/PaymentViewDoubles.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {

// The customer-payment form: what it was asked to do, counted.
class TCustomerPaymentViewDouble : public payment::ICustomerPaymentView {
public:
    // Plain counters, so a test can check how often the payment asked for something as well as
    // that it did.
    int ListFocus = 0, AmountShown = 0, DetailShown = 0, Hidden = 0;
    void FocusList() override { ++ListFocus; }
    void AmountChanged() override { ++AmountShown; }
    void ShowDetailGrid() override { ++DetailShown; }
    void HideForm() override { ++Hidden; }
};

// Starts each test with an open, empty sale on the demo till. A test then sets the debt with Owes,
// creates the payment with Begin, tenders with Pay and reads the outcome back from the databases.
// The helpers that use pay need Begin to have run first.
class CustomerPaymentTest : public DemoTill {
protected:
    QString Rights() const override { return S("POSLGI POSLGO POS002"); }
    void SetUp() override {
        DemoTill::SetUp();
        till->CreateSale();
        till->StartSale();
    }
    void TearDown() override {
        // The payment holds on to the till's sale, so it has to go before the base class takes the
        // till down.
        pay.reset();
        DemoTill::TearDown();
    }

    // The demo debt customer D001 owing `debt` (all four debt columns).
    void Owes(double debt) {
        Stock(S("Update SAL_CUSTOMER_BAL set CB_DEBTAMT = ?, CB_MDEBTAMT = ?, CB_YDEBTAMT = ?, CB_TDEBTAMT = ? "
                "Where CB_CODE = 'D001'"),
              {debt, debt, debt, debt});
    }
    // The customer loaded and on the header, and the payment started.
    void Begin(double amount, const QString &kind = S("D-"), const QString &customer = S("D001")) {
        // The customer must be loaded and stand on the header before Start is called. The header
        // is put into edit only from browse, as it may already be in edit or insert.
        ASSERT_TRUE(dmFCustomer->OpenCustomer(customer));
        TDataSet &h = till->sale->tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName(S("SALES_CUSTOMERID"))->SetAsString(customer);
        pay = std::make_unique<payment::TCustomerPayment>(*till->sale, view, devices);
        pay->Settings.DisplayCurrencySymbol = S("RM");
        pay->Start(kind, false, amount);
    }
    // The amount typed over the proposal, then the conclusion; the raised
    // message, or empty.
    QString Pay(const QString &amount, const QString &type = S("Cash")) {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
        // failed selection the conclusion is still tried.
        EXPECT_TRUE(pay->SelectCaption(type)) << type.toStdString();
        pay->AmountText = amount;
        // An empty text means only that nothing was thrown. A refusal also comes back empty, with
        // Refused in last, so a test has to look at both. After an exception last keeps the result
        // of the attempt before it.
        try {
            last = pay->Conclude();
            return QString();
        } catch (const EPosError &e) {
            return e.Message();
        }
    }
    // Asks the stock database itself, so a balance changed only in memory would not be seen here.
    double Debt() {
        return TDatabase::FindByAlias(S("dbGavStk"))
            ->SelectValue(S("Select CB_TDEBTAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'D001'"))
            .toDouble();
    }
    int LogRows() {
        return TDatabase::FindByAlias(S("dbGavStk"))
            ->SelectValue(S("Select count(*) from SAL_CUSTOMER_LOG Where CB_CODE = 'D001'"))
            .toInt();
    }
    // seq counts the rows of this transaction from 1 in the order of PYMT_SEQNO. The column name
    // is joined into the statement because a parameter can only stand for a value.
    QVariant Row(const char *column, int seq = 1) {
        return Front(S("Select ") + S(column) +
                         S(" from POS_PAYMENT Where PYMT_TRANSNO = ? Order by PYMT_SEQNO rows ? to ?"),
                     {pay->TransNo, seq, seq});
    }
    // Counts by this payment's transaction number, so rows of other sales in the demo database do
    // not matter.
    int PaymentRows() {
        return Front(S("Select count(*) from POS_PAYMENT Where PYMT_TRANSNO = ?"), {pay->TransNo}).toInt();
    }
    int SaleRows() {
        return Front(S("Select count(*) from POS_SALES Where SALES_TRANSNO = ?"), {pay->TransNo}).toInt();
    }

    // The view and the devices are declared before pay, so they are built first and destroyed
    // after it; the payment refers to both. The two references below devices need the same order.
    TCustomerPaymentViewDouble view;
    TPaymentDevicesDouble devices;
    QStringList &pole = devices.Pole;
    QStringList &slip = devices.Slip;
    std::unique_ptr<payment::TCustomerPayment> pay;
    payment::TCustomerPayment::TResult last = payment::TCustomerPayment::TResult::NotRun;
};

using R = payment::TCustomerPayment::TResult;

// ---------------------------------------------------------------- worked examples

struct WorkedCase {
    // One tender worked through: the debt is also the amount the payment is started for, and
    // proposed, tendered and nextProposal are texts as the amount box shows them.
    const char *name;
    double debt;
    const char *proposed; // the box on showing
    const char *tendered;
    R result;
    // actPaid is what the row stores without the change, and roundAdj is the part of it that comes
    // from rounding. The debt falls by actPaid less roundAdj.
    double actPaid, roundAdj, debtAfter, change;
    const char *nextProposal; // the box after the row, part-paid only
};

void PrintTo(const WorkedCase &c, std::ostream *os) { *os << c.name; }

class CustomerPaymentWorked : public CustomerPaymentTest, public ::testing::WithParamInterface<WorkedCase> {};

// One conclusion must leave its traces on both sides: the payment row and the header on the front
// database, the balance and one more log row on the stock database.
TEST_P(CustomerPaymentWorked, StoresRowBalanceAndLogTogether) {
    const WorkedCase c = GetParam();
    Owes(c.debt);
    Begin(c.debt);
    EXPECT_EQ(pay->AmountText, S(c.proposed));
    const int logsBefore = LogRows();
    ASSERT_EQ(Pay(S(c.tendered)), QString()) << Messages().toStdString();
    EXPECT_EQ(last, c.result) << Messages().toStdString();
    EXPECT_NEAR(Row("PYMT_ACTPAID").toDouble(), c.actPaid, 1e-9);
    EXPECT_NEAR(Row("PYMT_ROUND_ADJ").toDouble(), c.roundAdj, 1e-9);
    EXPECT_EQ(Row("PYMT_STATUS").toString(), S("D-"));
    EXPECT_EQ(Row("PYMT_CUSTID").toString().trimmed(), S("D001"));
    EXPECT_NEAR(Debt(), c.debtAfter, 1e-9);
    EXPECT_EQ(LogRows(), logsBefore + 1);
    EXPECT_EQ(Front(S("Select SALES_STATUS from POS_SALES Where SALES_TRANSNO = ?"), {pay->TransNo}).toString(),
              S("D-"));
    // After a part payment the box proposes the rest, no slip is printed yet, and the form may not
    // be closed: CloseQuery says no and tells the cashier why.
    if (c.result == R::PartPaid) {
        EXPECT_EQ(pay->AmountText, S(c.nextProposal));
        EXPECT_TRUE(slip.isEmpty());
        EXPECT_FALSE(pay->CloseQuery());
        EXPECT_TRUE(script.Texts().contains(S("Incomplete Payment !"))) << Messages().toStdString();
    } else {
        EXPECT_FALSE(slip.isEmpty());
        EXPECT_NEAR(Front(S("Select SALES_CHANGE from POS_SALES Where SALES_TRANSNO = ?"), {pay->TransNo}).toDouble(),
                    c.change, 1e-9);
        // The slip has a CHANGE line only when there is change to give, so an exact payment does
        // not print a zero.
        const bool changeLine = slip.join(S("\n")).contains(S("CHANGE"));
        EXPECT_EQ(changeLine, c.change > 0) << slip.join(S("\n")).toStdString();
        // The finished sale also keeps its receipt text on the header.
        EXPECT_FALSE(
            Front(S("Select SALES_RCPT from POS_SALES Where SALES_TRANSNO = ?"), {pay->TransNo}).toString().isEmpty());
    }
}

// PartOfTheDebt leaves 100 - 60 = 40 to pay. OverpaidGivesChange stores 40 of the 50 tendered and
// gives 10 back. CashRoundedUp takes a debt of 10.03 to the nearest 0.05, which is 10.05: the row
// stores 10.05 with an adjustment of 0.02, and the debt falls by 10.03 to exactly zero, not to
// -0.02.
INSTANTIATE_TEST_SUITE_P(
    Examples, CustomerPaymentWorked,
    ::testing::Values(WorkedCase{"PartOfTheDebt", 100, "100.00", "60.00", R::PartPaid, 60, 0, 40, 0, "40.00"},
                      WorkedCase{"OverpaidGivesChange", 40, "40.00", "50.00", R::Finished, 40, 0, 0, 10, ""},
                      WorkedCase{"CashRoundedUp", 10.03, "10.05", "10.05", R::Finished, 10.05, 0.02, 0, 0, ""},
                      WorkedCase{"Exact", 25, "25.00", "25.00", R::Finished, 25, 0, 0, 0, ""}),
    [](const ::testing::TestParamInfo<WorkedCase> &i) { return CaseName({S(i.param.name)}); });

// Overpaying 40 with 50.00 makes the change 10.00, which must be the last thing sent to the pole.
TEST_F(CustomerPaymentTest, ChangeGoesToThePoleDisplay) {
    Owes(40);
    Begin(40);
    ASSERT_EQ(Pay(S("50.00")), QString());
    ASSERT_FALSE(pole.isEmpty());
    EXPECT_TRUE(pole.last().contains(S("Change"))) << pole.last().toStdString();
    EXPECT_TRUE(pole.last().endsWith(S("10.00"))) << pole.last().toStdString();
}

// The row that pays the rest stores the sale completed with it, in its
// own write: a till stopped right after it leaves no open sale.
TEST_F(CustomerPaymentTest, PartPaidThenRestFinishes) {
    Owes(100);
    Begin(100);
    // Reads the flag from the database at each call, so the same check serves before and after the
    // second payment.
    auto stored = [this] {
        return Front(S("Select SALES_COMPLETE from POS_SALES Where SALES_TRANSNO = ?"), {pay->TransNo})
            .toString()
            .trimmed();
    };
    ASSERT_EQ(Pay(S("60.00")), QString());
    EXPECT_NE(stored(), S("T")) << "a part payment completes nothing";
    ASSERT_EQ(Pay(S("40.00")), QString());
    EXPECT_EQ(stored(), S("T"));
    EXPECT_EQ(last, R::Finished);
    EXPECT_EQ(PaymentRows(), 2);
    EXPECT_NEAR(Debt(), 0, 1e-9);
    EXPECT_TRUE(pay->CloseQuery());
    // The trace starts anew at every conclusion.
    QFile trace(AppFile(S("Log/TraceTenderCust.txt")));
    // Two conclusions were made, yet the file holds a single Start line: the second one overwrote
    // the trace of the first instead of adding to it.
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_EQ(trace.readAll(), QByteArray("Start\r\n"));
}

// ---------------------------------------------------------------- one write over both databases

TEST_F(CustomerPaymentTest, FailureBetweenSaleAndBalanceLeavesBothDatabasesAsBefore) {
    Owes(100);
    Begin(100);
    // Log rows and the counter's transaction number are noted first, since a failed write must
    // give both back.
    const int logsBefore = LogRows();
    const int counterBefore =
        Front(S("Select CTR_TRANSNO from POS_COUNTER Where CTR_CODE = 'C01' and CTR_STORE = 'S01'")).toInt();
    // OnWriteStep is called with the name of the step during the write. Throwing at "sale" breaks
    // off when the front database is already being written and the balance is still to come, the
    // moment at which the two could part.
    pay->OnWriteStep = [](const QString &step) {
        if (step == QLatin1String("sale")) throw EPosError(S("injected"));
    };
    const QString error = Pay(S("60.00"));
    EXPECT_TRUE(error.contains(S("injected"))) << error.toStdString();
    EXPECT_EQ(PaymentRows(), 0);
    EXPECT_EQ(SaleRows(), 0);
    EXPECT_NEAR(Debt(), 100, 1e-9);
    EXPECT_EQ(LogRows(), logsBefore);
    // The number taken for the failed sale is not used up: the counter stands where it stood.
    EXPECT_EQ(Front(S("Select CTR_TRANSNO from POS_COUNTER Where CTR_CODE = 'C01' and CTR_STORE = 'S01'")).toInt(),
              counterBefore);

    // The entry is usable again and the same payment goes through.
    EXPECT_TRUE(pay->Ready);
    // The proposal is back at the full debt, not at the 60.00 that was typed nor at the 40.00 that
    // would have been left.
    EXPECT_EQ(pay->AmountText, S("100.00"));
    pay->OnWriteStep = nullptr;
    ASSERT_EQ(Pay(S("60.00")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::PartPaid);
    EXPECT_EQ(PaymentRows(), 1);
    EXPECT_NEAR(Debt(), 40, 1e-9);
    EXPECT_EQ(LogRows(), logsBefore + 1);
}

// An update conflict on the balance row: the cashier reads a sentence and
// the database's text goes to the tender log; the sale's header and the row
// being paid are in memory as before the attempt, and the payment goes
// through once the row is free.
TEST_F(CustomerPaymentTest, ConflictOnTheBalanceLeavesTheSaleAsItWasAndSaysWhatWasRefused) {
    Owes(100);
    Begin(100);
    TDataSet &h = till->sale->tblSales;
    TDataSet &p = till->sale->tblsPymt;
    // The header is noted as it stands in memory: undoing the transaction restores the databases,
    // but the fields changed for the attempt have to be put back separately.
    const auto headerState = h.State();
    const QString status = h.FieldByName(S("SALES_STATUS"))->AsString();
    const double paid = h.FieldByName(S("SALES_PAID"))->AsFloat();
    // An EDatabaseError is treated differently from the EPosError injected above: that one's own
    // text reaches the cashier, while this one is replaced by a fixed sentence and its text goes
    // to the log.
    pay->OnWriteStep = [](const QString &step) {
        if (step == QLatin1String("balance")) throw EDatabaseError(S("update conflicts with concurrent update"));
    };
    const QString error = Pay(S("60.00"));
    EXPECT_EQ(error, S("The payment was not stored: the database refused the customer's balance. Nothing of it "
                       "was changed; please tender again."));
    EXPECT_EQ(h.State(), headerState);
    EXPECT_EQ(h.FieldByName(S("SALES_STATUS"))->AsString(), status);
    EXPECT_DOUBLE_EQ(h.FieldByName(S("SALES_PAID"))->AsFloat(), paid);
    // The row being paid is still open for entry but not posted, so the data set is in edit and
    // counts no records.
    EXPECT_TRUE(Editing(p));
    EXPECT_EQ(p.RecordCount(), 0) << "no row of the attempt is left in memory";
    EXPECT_EQ(PaymentRows(), 0);
    EXPECT_EQ(SaleRows(), 0);
    QString log;
    // Reads every file in the folder, so the test does not depend on how the tender log is named.
    for (const QString &name : QDir(SysSettings().Paths.AppPath + S("Log/TENDER/S01")).entryList(QDir::Files)) {
        QFile f(SysSettings().Paths.AppPath + S("Log/TENDER/S01/") + name);
        if (f.open(QIODevice::ReadOnly)) log += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(log.contains(S("update conflicts with concurrent update"))) << log.toStdString();

    pay->OnWriteStep = nullptr;
    ASSERT_EQ(Pay(S("60.00")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::PartPaid);
    EXPECT_EQ(PaymentRows(), 1);
    EXPECT_NEAR(Debt(), 40, 1e-9);
}

// Each row is a transaction of its own. The second failure takes back only the second row: the
// 60.00 stays stored, the debt stays at 40, and the box proposes 40.00 again.
TEST_F(CustomerPaymentTest, FailedSecondRowKeepsTheFirst) {
    Owes(100);
    Begin(100);
    ASSERT_EQ(Pay(S("60.00")), QString());
    pay->OnWriteStep = [](const QString &step) {
        if (step == QLatin1String("balance")) throw EPosError(S("injected"));
    };
    EXPECT_FALSE(Pay(S("40.00")).isEmpty());
    EXPECT_EQ(PaymentRows(), 1);
    EXPECT_NEAR(Debt(), 40, 1e-9);
    EXPECT_TRUE(pay->Ready);
    EXPECT_EQ(pay->AmountText, S("40.00"));
    pay->OnWriteStep = nullptr;
    ASSERT_EQ(Pay(S("40.00")), QString());
    EXPECT_EQ(last, R::Finished);
    EXPECT_EQ(PaymentRows(), 2);
    EXPECT_NEAR(Debt(), 0, 1e-9);
}

// ---------------------------------------------------------------- rounding

TEST_F(CustomerPaymentTest, AmountOffTheRoundingStepIsRefused) {
    Owes(10.03);
    Begin(10.03);
    // 10.03 is just what is owed, but cash must be a multiple of 0.05. The refusal is a message
    // and a result, not an exception, so Pay returns an empty text here too.
    EXPECT_EQ(Pay(S("10.03")), QString());
    EXPECT_EQ(last, R::Refused);
    EXPECT_TRUE(script.Texts().contains(S("Amount Must Round To 0.05 Cents !"))) << Messages().toStdString();
    EXPECT_EQ(PaymentRows(), 0);
    EXPECT_NEAR(Debt(), 10.03, 1e-9);
    EXPECT_TRUE(pay->Ready);
}

TEST_F(CustomerPaymentTest, RoundingStepBelowOneCentMeansNoRounding) {
    // The step is changed before Begin so that the first proposal is already made with it.
    App(S("Update MAS_PAYMENT set M_ROUND_AMT = 0.001 Where M_CODE = 'CS'"));
    Owes(10.03);
    Begin(10.03);
    // With a step under one cent the proposal stays at 10.03, where the normal step would make it
    // 10.05, and the same 10.03 refused in the test above is now accepted.
    EXPECT_EQ(pay->AmountText, S("10.03"));
    ASSERT_EQ(Pay(S("10.03")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::Finished) << Messages().toStdString();
    EXPECT_NEAR(Row("PYMT_ROUND_ADJ").toDouble(), 0, 1e-9);
    EXPECT_NEAR(Debt(), 0, 1e-9);
}

// ---------------------------------------------------------------- cards, list, entry

TEST_F(CustomerPaymentTest, SwipedCardIsStoredMasked) {
    Owes(30);
    Begin(30);
    // The setting and the device must both say that there is a reader; the card given below is
    // what a swipe returns.
    pay->Settings.UseCardReader = true;
    devices.Reader = true;
    devices.Card = payment::TCardRead{S("4111 1111 1111 1234"), S("VISA"), S("Lee")};
    ASSERT_TRUE(pay->SelectCaption(S("Credit Card")));
    ASSERT_TRUE(pay->ValidatePayType(true)) << Messages().toStdString();
    ASSERT_EQ(Pay(S("30.00"), S("Credit Card")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::Finished);
    // Sixteen digits become twelve stars and the last four; the blanks between the groups are
    // dropped and not starred. The holder is stored in capitals.
    EXPECT_EQ(Row("PYMT_CC_NO").toString(), S("************1234"));
    EXPECT_EQ(Row("PYMT_CC_HOLDER").toString(), S("LEE"));
    // The receipt text is a second place where the number could be kept, so it is checked on its
    // own for the first four digits and for the masked form.
    const QString stored =
        Front(S("Select SALES_RCPT from POS_SALES Where SALES_TRANSNO = ?"), {pay->TransNo}).toString();
    EXPECT_FALSE(stored.contains(S("4111"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(S("************1234"))) << stored.toStdString();
}

// A card the reader does not give is refused before anything is stored:
// the row's card fields are emptied, the list takes the focus again and the
// entry waits for another type.
struct RefusedCardCase {
    const char *name;
    bool reader; // the till has a reader; without one the null devices answer
    const char *message;
};

class CustomerPaymentRefusedCard : public CustomerPaymentTest, public ::testing::WithParamInterface<RefusedCardCase> {};

// Builds the payment by hand because Begin always passes the devices double, and one of the two
// cases needs the null devices instead.
TEST_P(CustomerPaymentRefusedCard, IsRefusedWithItsMessage) {
    const RefusedCardCase c = GetParam();
    Owes(30);
    payment::TNullPaymentDevices none;
    ASSERT_TRUE(dmFCustomer->OpenCustomer(S("D001")));
    TDataSet &h = till->sale->tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName(S("SALES_CUSTOMERID"))->SetAsString(S("D001"));
    devices.Reader = true; // a reader whose swipe is cancelled
    // The two devices are of different classes, so one is cast to the common interface to give the
    // choice a single type. The result is a reference, and no device is copied.
    pay = std::make_unique<payment::TCustomerPayment>(
        *till->sale, view, c.reader ? static_cast<payment::IPaymentDevices &>(devices) : none);
    pay->Settings.UseCardReader = true;
    pay->Start(S("D-"), false, 30);
    ASSERT_TRUE(pay->SelectCaption(S("Credit Card")));
    // Noted after the type was selected, so that only the focus asked for by the refusal is
    // counted.
    const int focusBefore = view.ListFocus;
    EXPECT_FALSE(pay->ValidatePayType(true));
    EXPECT_TRUE(script.Texts().contains(S(c.message))) << Messages().toStdString();
    EXPECT_EQ(view.ListFocus, focusBefore + 1);
    EXPECT_TRUE(pay->Ready);
    EXPECT_TRUE(till->sale->tblsPymt.FieldByName(S("PYMT_CC_NO"))->AsString().isEmpty());
    EXPECT_EQ(PaymentRows(), 0);
    // Another type still concludes.
    ASSERT_EQ(Pay(S("30.00")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::Finished);
}

INSTANTIATE_TEST_SUITE_P(Cards, CustomerPaymentRefusedCard,
                         ::testing::Values(RefusedCardCase{"SwipeCancelled", true, "Credit Card Validation Error."},
                                           RefusedCardCase{"NoReader", false, payment::kMsgNoCardReader}),
                         [](const ::testing::TestParamInfo<RefusedCardCase> &i) {
                             return CaseName({S(i.param.name)});
                         });

// What the form and the devices are asked through a payment with change:
// the detail for a type without remarks, the due amount and the change on
// the sales screen's display, the form hidden while the change shows, the
// drawer of a cash type kicked and the slip printed as the settings say.
TEST_F(CustomerPaymentTest, FormAndDevicesFollowThePayment) {
    Owes(40);
    Begin(40);
    pay->Settings.KickDrawer = true;
    pay->Settings.Receipt40ColOnLpt = true;
    pay->Settings.AskPrintReceipt = true;
    // The amount due is shown as soon as the payment starts, before any type is chosen.
    ASSERT_FALSE(devices.Customer.empty());
    EXPECT_EQ(devices.Customer.back(), std::make_pair(S("Total Due"), 40.0));
    ASSERT_TRUE(pay->SelectCaption(S("Cash")));
    ASSERT_TRUE(pay->ValidatePayType(true)) << Messages().toStdString();
    EXPECT_EQ(view.DetailShown, 1);
    EXPECT_EQ(view.Hidden, 0);
    ASSERT_EQ(Pay(S("50.00")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::Finished);
    // The form was still shown after the type was validated; it is the conclusion with change that
    // hides it, once.
    EXPECT_EQ(view.Hidden, 1);
    EXPECT_EQ(devices.Customer.back(), std::make_pair(S("Change"), 10.0));
    EXPECT_EQ(devices.DrawerKicks, 1);
    EXPECT_EQ(devices.Slips, 1);
    // OnPage follows Receipt40ColOnLpt and AskFirst follows AskPrintReceipt. OnLine belongs to a
    // setting that was not switched on and must stay false.
    EXPECT_TRUE(devices.SlipHow.OnPage);
    EXPECT_TRUE(devices.SlipHow.AskFirst);
    EXPECT_FALSE(devices.SlipHow.OnLine);
    EXPECT_GT(view.AmountShown, 0);
}

// A slip the printer did not take is said to be unprinted; the payment is
// stored all the same.
TEST_F(CustomerPaymentTest, UnprintedSlipIsSaid) {
    // The payment is committed before the slip is printed, so a printer failure cannot undo it:
    // the result is still Finished and the debt is gone.
    Owes(25);
    Begin(25);
    devices.SlipPrinted = false;
    ASSERT_EQ(Pay(S("25.00")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::Finished);
    EXPECT_TRUE(script.Texts().contains(S("The payment is stored, but its slip was not printed.")))
        << Messages().toStdString();
    EXPECT_NEAR(Debt(), 0, 1e-9);
}

TEST_F(CustomerPaymentTest, CreditorAndPrepaidTypesAreNeverListed) {
    // The two types are written in mixed and small letters, 'ch' and 'Pp', so leaving them out
    // must not depend on case. They are added before Begin, in time for the list the payment
    // builds.
    App(S("Insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ('AC', 'Account', 'ch', 4)"));
    App(S("Insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ('PR', 'Prepaid', 'Pp', 5)"));
    Owes(10);
    Begin(10);
    QStringList captions;
    for (const auto &t : pay->Items()) captions << t.Caption;
    // The whole list is compared, so neither an extra type nor a changed order goes unnoticed.
    EXPECT_EQ(captions, (QStringList{S("Cash"), S("Credit Card"), S("Cash Voucher")}));
}

TEST_F(CustomerPaymentTest, DigitsShiftInOverTheProposal) {
    Owes(25);
    Begin(25);
    ASSERT_EQ(pay->AmountText, S("25.00"));
    QStringList seen;
    // The first digit replaces the proposal, and each further one moves the others a place to the
    // left: 1 gives 000.01, 2 gives 0.12, 3 gives 1.23 and 4 gives 12.34. The leading zeros appear
    // only after the first key.
    for (QChar k : QString(S("1234"))) {
        pay->DigitKey(k);
        seen << pay->AmountText;
    }
    EXPECT_EQ(seen, (QStringList{S("000.01"), S("0.12"), S("1.23"), S("12.34")}));
    // Delete does not take back one digit; it brings the whole proposal back.
    pay->DeleteKey();
    EXPECT_EQ(pay->AmountText, S("25.00"));
}

TEST_F(CustomerPaymentTest, TopUpOfADebtCustomerChangesPrepaidAndPrintsTheDebtSection) {
    Owes(150);
    // The kind P+ adds to the prepaid balance and must leave the debt alone: 20 is prepaid and 150
    // is still owed.
    Begin(20, S("P+"));
    ASSERT_EQ(Pay(S("20.00")), QString()) << Messages().toStdString();
    EXPECT_EQ(last, R::Finished);
    EXPECT_NEAR(TDatabase::FindByAlias(S("dbGavStk"))
                    ->SelectValue(S("Select CB_TPREPAIDAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'D001'"))
                    .toDouble(),
                20, 1e-9);
    EXPECT_NEAR(Debt(), 150, 1e-9);
    // The debt section depends on the customer owing something, not on the kind of payment, so it
    // is on the slip of a top-up too.
    EXPECT_TRUE(slip.join(S("\n")).contains(S("NEW DEBT"))) << slip.join(S("\n")).toStdString();
}

// ---------------------------------------------------------------- the slip

TEST_F(CustomerPaymentTest, DebtPaymentSlipReadsAsWritten) {
    // Owes is not called, so the demo database's own debt stands. Paying 100.00 is Finished
    // although 50.00 is still owed, because completion is measured against the amount the payment
    // was started for.
    Begin(100); // the demo debt of 150.00
    ASSERT_EQ(Pay(S("100.00")), QString()) << Messages().toStdString();
    ASSERT_EQ(last, R::Finished);
    ASSERT_GE(slip.size(), 3);
    EXPECT_EQ(slip.first(), till->sale->ComposeReceiptHeader());
    // The first entry of the slip is the receipt header and the last is the footer. Both are
    // checked apart, and only the entries between them are compared with the stored text.
    QString body;
    for (int i = 1; i < slip.size() - 1; ++i) body += slip[i] + S("\r\n");
    QFile f(S(POS_SOURCE_DIR "/tests/golden/receipts/debt_payment_body.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString golden = QString::fromUtf8(f.readAll());
    // First every line end is brought down to a bare line feed, then all are raised to the pair.
    // Without the first step a file that already has pairs would get a second carriage return, so
    // the test passes however the file was checked out.
    golden.replace(S("\r\n"), S("\n")).replace(S("\n"), S("\r\n"));
    EXPECT_EQ(body, golden);
    // Only one word of the footer is looked for; the rest of it is not fixed by this test.
    EXPECT_TRUE(slip.last().contains(S("OPERATOR"))) << slip.last().toStdString();
}

} // namespace
