// Applying a payment type to the payment row on the demo till: what each
// type refuses with which message, and what it writes (pay code, rounding
// adjustment, amount, drawer, remarks, card fields).
#include "support/PaymentFixture.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using namespace payment;

// A sale of 3.22 (rounds to 3.20 in cash), the type chosen, an amount typed.
struct ValidationCase {
    const char *name;
    const char *masterUpdate; // run on the application database first; may be empty
    const char *caption;
    const char *typed;
    bool depositMode;
    const char *outcome; // "" applied, "abort" silent stop, else the raised text
    const char *shown;   // the message box shown, or empty
    // Rounded due less exact due, so 3.20 - 3.22 = -0.02 in this table. It is 0 where no rounding
    // was applied.
    double roundAdj;     // PYMT_ROUND_ADJ afterwards
    double payAmt;       // PYMT_PAYAMT afterwards
    const char *payCode; // PYMT_PAYBYCODE afterwards
};

// Runs one row of the table: the master update goes in before the sale, the type is chosen, the
// text is typed over and Validate gives the outcome. The message box and three fields of the
// payment row are compared as well. In each refused case the row must still hold no adjustment,
// 3.22 and an empty pay code, so a refusal may leave nothing half applied.
class ValidationTable : public PaymentFixture, public ::testing::WithParamInterface<ValidationCase> {
protected:
    void BeforeSale() override {
        // Tests the first character: an empty string runs no SQL and leaves the demo's own
        // settings in force.
        if (*GetParam().masterUpdate) App(QString::fromLatin1(GetParam().masterUpdate));
    }
};

// The limits are held against the amount typed and not the due: 0.50 by card is refused for the
// low limit of 1.00 although 3.22 is owed. A high limit of 0 refuses 3.22 too, so zero does not
// mean unlimited.
TEST_P(ValidationTable, AppliesOrRefusesAsTheTypeSays) {
    const ValidationCase &c = GetParam();
    SaleOf(1.50, 1.72);
    Choose(QString::fromLatin1(c.caption));
    // Replaces the proposal directly, so the digit handling of AmountKey plays no part in these
    // cases.
    screen->AmountText = QString::fromLatin1(c.typed);
    if (c.depositMode) DepositStep(Head("SALES_NETSALES"));
    EXPECT_EQ(Validate(), QString::fromLatin1(c.outcome)) << Messages().toStdString();
    EXPECT_EQ(Messages(), QString::fromLatin1(c.shown));
    EXPECT_NEAR(Pymt("PYMT_ROUND_ADJ"), c.roundAdj, 1e-9);
    EXPECT_NEAR(Pymt("PYMT_PAYAMT"), c.payAmt, 1e-9);
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QString::fromLatin1(c.payCode));
}

const char *kStep = "Amount Must Round To 0.05 Cents !";

// Cash of 5.00 on 3.22 notes -0.02 and leaves 3.22 in the row. Exactly 3.20 notes the same but
// writes 3.20. A part payment of 1.00 notes nothing, because the due is not settled by it. Cash of
// 3.22 is no multiple of 0.05 and stops. The card with rounding switched on differs from cash:
// given 5.00, it puts the rounded 3.20 in the row.
INSTANTIATE_TEST_SUITE_P(
    Demo, ValidationTable,
    ::testing::Values(
        // Cash rounding: more given keeps the row amount, the adjustment noted.
        ValidationCase{"CashAboveDue", "", "Cash", "5.00", false, "", "", -0.02, 3.22, "CS"},
        ValidationCase{"CashExactRounded", "", "Cash", "3.20", false, "", "", -0.02, 3.20, "CS"},
        ValidationCase{"CashPartPayment", "", "Cash", "1.00", false, "", "", 0, 3.22, "CS"},
        ValidationCase{"CashNotInSteps", "", "Cash", "3.22", false, "abort", kStep, 0, 3.22, ""},
        // A rounded card type takes the rounded amount.
        ValidationCase{"RoundedCardAboveDue",
                       "Update MAS_PAYMENT set M_ROUND = 'T', M_ROUND_AMT = 0.05 Where M_CODE = 'CR'", "Credit Card",
                       "5.00", false, "", "", -0.02, 3.20, "CR"},
        ValidationCase{"CardUnrounded", "", "Credit Card", "3.22", false, "", "", 0, 3.22, "CR"},
        // Limits of the type.
        ValidationCase{"HighLimitZero", "Update MAS_PAYMENT set M_HIGHLIMIT = 0 Where M_CODE = 'CR'", "Credit Card",
                       "3.22", false, "Amount Below or Over Low And High Limit !", "", 0, 3.22, ""},
        ValidationCase{"BelowLowLimit", "Update MAS_PAYMENT set M_LOWLIMIT = 5 Where M_CODE = 'CR'", "Credit Card",
                       "3.22", false, "Amount Below or Over Low And High Limit !", "", 0, 3.22, ""},
        ValidationCase{"WithinLimits", "Update MAS_PAYMENT set M_LOWLIMIT = 1, M_HIGHLIMIT = 100 Where M_CODE = 'CR'",
                       "Credit Card", "3.22", false, "", "", 0, 3.22, "CR"},
        ValidationCase{"AboveHighLimit", "Update MAS_PAYMENT set M_HIGHLIMIT = 3 Where M_CODE = 'CR'", "Credit Card",
                       "3.22", false, "Amount Below or Over Low And High Limit !", "", 0, 3.22, ""},
        // The demo's own limits: cash up to 99,999.00, a card from 1.00.
        ValidationCase{"DemoCashAboveItsHighLimit", "", "Cash", "9999999.95", false,
                       "Amount Below or Over Low And High Limit !", "", 0, 3.22, ""},
        ValidationCase{"DemoCardBelowItsLowLimit", "", "Credit Card", "0.50", false,
                       "Amount Below or Over Low And High Limit !", "", 0, 3.22, ""},
        // A deposit must be whole steps of the type.
        ValidationCase{"DepositOffStep", "Update MAS_PAYMENT set M_ROUND_AMT = 1 Where M_CODE = 'CS'", "Cash", "10.50",
                       true, "Deposit Amount Must Round To 1.00 Cents !", "", 0, 3.22, ""},
        // Types this till cannot take.
        ValidationCase{"CardTerminalWithoutTerminal", "Update MAS_PAYMENT set M_PAYTYPE = 'EF' Where M_CODE = 'CR'",
                       "Credit Card", "3.22", false, "abort", "No EDC Module or No Use EDC !", 0, 3.22, ""},
        ValidationCase{"VoucherWithoutVoucherEntry", "", "Cash Voucher", "3.22", false, "abort",
                       "Voucher entry is not available in this version. Payment refused.", 0, 3.22, ""}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

class PaymentValidationTest : public PaymentFixture {};

// Counterpart of the DepositOffStep case: with a step of 1, a deposit of 10.00 is ten whole steps,
// where 10.50 was half a step over. The sale of 20.00 is larger than the deposit.
TEST_F(PaymentValidationTest, DepositInWholeStepsPasses) {
    App(QStringLiteral("Update MAS_PAYMENT set M_ROUND_AMT = 1 Where M_CODE = 'CS'"));
    till->AddLine(QStringLiteral("1001"), 1, 20.00);
    till->TotalFromLines();
    OpenScreen();
    DepositStep(10.00);
    screen->AmountText = QStringLiteral("10.00");
    EXPECT_EQ(Validate(), QString());
}

// A due of 0.02 is less than one step of 0.05, so it cannot be paid in cash. The refusal also
// changes the sale: the subtotal discount goes to 0, the net returns to 1.00 and that amount is
// proposed. A caller therefore has to read the totals again after such an abort.
TEST_F(PaymentValidationTest, BelowOneStepWithSubtotalDiscountResetsTheDiscount) {
    till->AddLine(QStringLiteral("1001"), 1, 1.00);
    till->TotalFromLines();
    TDataSet &h = till->sale->tblSales;
    // Fields can be set only while the data set is being edited or inserted, so a header in browse
    // state is put into edit first.
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    // Set after the totals and before the screen opens: 1.00 less 0.98 leaves 0.02, which the
    // payment row must hold when the screen takes its due.
    h.FieldByName("SALES_SUBTOTALDISCMNY")->SetAsFloat(0.98);
    OpenScreen();
    ASSERT_NEAR(Pymt("PYMT_PAYAMT"), 0.02, 1e-9);
    screen->AmountText = QStringLiteral("0.02");
    EXPECT_EQ(Validate(), QStringLiteral("abort"));
    EXPECT_EQ(Messages(), QStringLiteral("Amount Must Round To 0.05 Cents !\r\n- Discount Reset To 0"));
    EXPECT_EQ(Head("SALES_SUBTOTALDISCMNY"), 0);
    EXPECT_NEAR(Head("SALES_NETSALES"), 1.00, 1e-9);
    EXPECT_EQ(screen->AmountText, QStringLiteral("1.00")) << "the full due is proposed again";
}

// Both types are applied to the same row, card first, so the drawer flag has to change from false
// to true with the type. The stored description is CASH in capitals although the caption is Cash.
TEST_F(PaymentValidationTest, CashOpensTheDrawerTheCardDoesNot) {
    SaleOf(1.50, 1.72);
    Choose(QStringLiteral("Credit Card"));
    ASSERT_EQ(Validate(), QString());
    EXPECT_FALSE(screen->DrawerToOpen);
    Choose(QStringLiteral("Cash"));
    screen->AmountText = QStringLiteral("5.00");
    ASSERT_EQ(Validate(), QString());
    EXPECT_TRUE(screen->DrawerToOpen);
    EXPECT_EQ(PymtText("PYMT_PAYBYCODEDESC"), QStringLiteral("CASH"));
    EXPECT_EQ(PymtText("PYMT_MASTCODE"), QStringLiteral("CS"));
}

TEST_F(PaymentValidationTest, ATypeMissingFromTheMasterIsRefused) {
    SaleOf(1.50, 1.72);
    // Done after SaleOf, so the screen's list still offers Credit Card while the master no longer
    // has that description. The code CR is still there, which shows that the lookup does not go by
    // code alone.
    App(QStringLiteral("Update MAS_PAYMENT set M_DESC = 'Renamed' Where M_CODE = 'CR'"));
    Choose(QStringLiteral("Credit Card"));
    EXPECT_EQ(Validate(), QStringLiteral("Payment Type Not Found In Master Table"));
}

// The setting asks for a card reader, but the devices double has not been given one. The type is
// refused by its message, with no pay code and no card number in the row.
TEST_F(PaymentValidationTest, CardReaderWithoutSwipeFormRefusesTheCard) {
    SaleOf(1.50, 1.72);
    screen->Validation.UseCardReader = true;
    Choose(QStringLiteral("Credit Card"));
    // Set to false by hand, so that the true expected below can only come from the validation.
    screen->PaymentReady = false;
    EXPECT_EQ(Validate(), QString::fromLatin1(kMsgNoCardReader));
    EXPECT_TRUE(screen->PaymentReady);
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QString()) << "never approved";
    EXPECT_EQ(PymtText("PYMT_CC_NO"), QString());
}

// Here the double has a reader but no card to return, which ends as a raised error and not as a
// silent abort.
TEST_F(PaymentValidationTest, CancelledSwipeIsAValidationError) {
    SaleOf(1.50, 1.72);
    screen->Validation.UseCardReader = true;
    doubles.Devices.Reader = true; // the swipe is cancelled
    Choose(QStringLiteral("Credit Card"));
    EXPECT_EQ(Validate(), QStringLiteral("Credit Card Validation Error."));
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QString());
}

// The first three letters of the type's name, VIS, are looked for in the card's label in capitals:
// not found in MASTERCARD, found in VISA CLASSIC. The card fields are filled before that check, so
// after the mismatch the row holds the masked number and the holder. The mask drops the hyphens
// and keeps the last four digits, 8431.
TEST_F(PaymentValidationTest, SwipedCardIsMaskedAndItsTypeCheckedAgainstTheName) {
    // Renamed before the sale, so the screen's list and the master agree on VISA CARD and the type
    // can be chosen by it.
    App(QStringLiteral("Update MAS_PAYMENT set M_DESC = 'VISA CARD' Where M_CODE = 'CR'"));
    SaleOf(1.50, 1.72);
    screen->Validation.UseCardReader = true;
    screen->Validation.CheckCardType = true;
    // A reference to the double's own counter, so it follows the swipes made after this line.
    const int &swipes = doubles.Devices.Swipes;
    doubles.Devices.Reader = true;
    doubles.Devices.Card =
        TCardRead{QStringLiteral("3714-4963-5398-431"), QStringLiteral("MasterCard"), QStringLiteral("Ann Lee")};
    Choose(QStringLiteral("VISA CARD"));
    EXPECT_EQ(Validate(), QStringLiteral("Credit Card Mismatch")) << "VIS is not in MASTERCARD";
    EXPECT_EQ(PymtText("PYMT_CC_NO"), QStringLiteral("***********8431"));
    EXPECT_EQ(PymtText("PYMT_CC_HOLDER"), QStringLiteral("ANN LEE"));

    // Only the label changes. Validating again swipes again although a number is already in the
    // row, which brings the count to 2.
    doubles.Devices.Card->TypeLabel = QStringLiteral("Visa Classic");
    EXPECT_EQ(Validate(), QString());
    EXPECT_EQ(swipes, 2);
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QStringLiteral("CR"));
    // Chosen again by another way than the list, a row with a card is not
    // swiped again.
    EXPECT_TRUE(screen->ValidatePayType(false));
    EXPECT_EQ(swipes, 2);
}

// The same row is validated twice. The accepted entry writes VC; the refused one that follows must
// empty the code again, so an earlier approval does not outlast a later refusal.
TEST_F(PaymentValidationTest, AcceptedVoucherEntryAppliesTheVoucherType) {
    SaleOf(1.50, 1.72);
    doubles.View.VoucherAnswer = true;
    Choose(QStringLiteral("Cash Voucher"));
    EXPECT_EQ(Validate(), QString());
    EXPECT_EQ(doubles.View.VoucherEntries, 1);
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QStringLiteral("VC"));

    doubles.View.VoucherAnswer = false;
    EXPECT_EQ(Validate(), QStringLiteral("abort"));
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QString()) << "a refused voucher clears the type";
}

// With the first remark off and the second on, Enter sends the focus straight to the second. After
// the change to Cash the card's remark must be hidden again, or the conclusion would wait for a
// field that cash does not ask for.
TEST_F(PaymentValidationTest, RemarksAskedByTheTypeComeBeforeTheConclusion) {
    App(QStringLiteral("Update MAS_PAYMENT set M_REMARK1 = 'F', M_REMARK2 = 'T', M_REMNOTE2 = 'Approval code' "
                       "Where M_CODE = 'CR'"));
    SaleOf(1.50, 1.72);
    Choose(QStringLiteral("Credit Card"));
    EXPECT_EQ(screen->Enter(), TPaymentScreen::TAfterEnter::FocusRemark2);
    Choose(QStringLiteral("Cash"));
    screen->AmountText = QStringLiteral("5.00");
    EXPECT_EQ(screen->Enter(), TPaymentScreen::TAfterEnter::Conclude);
    // The array counts from 0 and the master's columns from 1, so index 1 is M_REMARK2.
    EXPECT_FALSE(screen->RemarkVisible[1]);
}

// The demo's card asks for the approval code and the card's last digits,
// under the captions the type gives them.
TEST_F(PaymentValidationTest, TheDemoCardAsksForItsRemarksByTheirCaptions) {
    SaleOf(1.50, 1.72);
    Choose(QStringLiteral("Credit Card"));
    // Both remarks are asked for, and the focus goes to the first of them.
    EXPECT_EQ(screen->Enter(), TPaymentScreen::TAfterEnter::FocusRemark1);
    EXPECT_TRUE(screen->RemarkVisible[0]);
    EXPECT_TRUE(screen->RemarkVisible[1]);
    EXPECT_FALSE(screen->RemarkVisible[2]);
    EXPECT_EQ(screen->RemarkCaption[0], QStringLiteral("Approval Code"));
    EXPECT_EQ(screen->RemarkCaption[1], QStringLiteral("Card No. (last 4 digits)"));
}

TEST_F(PaymentValidationTest, TypedCentsAreCheckedAsTheConclusionReadsThem) {
    // With decimal entry, "320" typed is 3.20: within a limit of 10.
    decimalEntry = true;
    App(QStringLiteral("Update MAS_PAYMENT set M_HIGHLIMIT = 10 Where M_CODE = 'CS'"));
    SaleOf(1.50, 1.72);
    // Read as 320.00 this would be over the limit of 10 and refused, so the empty outcome shows
    // that the check took it as cents.
    screen->AmountText = QStringLiteral("320");
    EXPECT_EQ(Validate(), QString());
    EXPECT_NEAR(Pymt("PYMT_ROUND_ADJ"), -0.02, 1e-9);
}

// An empty sale gives an outcome of its own, neither abort nor a raised text, and the pay code
// stays empty.
TEST_F(PaymentValidationTest, NothingIsAppliedToASaleWithoutLines) {
    till->TotalFromLines();
    OpenScreen();
    EXPECT_EQ(Validate(), QStringLiteral("not applied"));
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE"), QString());
}

// A payment screen cannot be made without one of what it asks: the form,
// the devices or the programs. The sale module keeps the tender view it had.
TEST_F(PaymentValidationTest, AScreenWithoutItsFormDevicesOrProgramsIsRefused) {
    // The address is kept to show that a constructor that throws has not left the sale pointing at
    // a screen that no longer exists.
    ITenderView *before = &till->sale->TenderView();
    for (int missing = 0; missing < 3; ++missing) {
        // Taken afresh on each turn, so exactly one of the three pointers is null.
        payment::TPaymentViews views = doubles.Views();
        if (missing == 0) views.View = nullptr;
        if (missing == 1) views.Devices = nullptr;
        if (missing == 2) views.Programs = nullptr;
        EXPECT_THROW({ payment::TPaymentScreen made(*till->sale, views); }, std::invalid_argument) << missing;
        EXPECT_EQ(&till->sale->TenderView(), before);
    }
}

} // namespace
