// The amount box of the amount entry dialog, driven key by key without the
// form: cash-register entry, the start text typed over, keys it ignores,
// Backspace, the limit, leaving an empty box, and asking for an amount
// through an installed dialog or the ui service.
#include "payment/AmountEntry.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using payment::TAmountEntry;
using Result = payment::TAmountEntry::TKeyResult;

namespace {

// Keys reach the box as single characters, so Backspace, Enter and Esc are given by their control
// codes. The backspace can therefore also stand inside a key string, as in "125\b".
const QChar kBackspace('\b'), kEnter('\r'), kEsc(0x1B);

// With shiftDigits the digits move in from the right as cents, so "125" reads 1.25; without it
// they are appended and "125" stays 125.
struct KeysCase {
    const char *name;
    const char *start;
    bool shiftDigits;
    QString keys; // typed after the box is shown
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeysCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeysCase &c, std::ostream *os) { *os << c.name; }

class AmountEntryKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(AmountEntryKeys, GiveTheText) {
    const KeysCase &c = GetParam();
    TAmountEntry box(QString::fromLatin1(c.start), c.shiftDigits);
    // Show selects a start text that is not empty, and that selection is what makes the first
    // digit replace the text instead of adding to it.
    box.Show();
    box.Keys(c.keys);
    EXPECT_EQ(box.Text(), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountEntryKeys,
    ::testing::Values(KeysCase{"DigitsShiftInFromTheRight", "", true, "125", "1.25"},
                      KeysCase{"ThousandsAreGrouped", "", true, "123456", "1,234.56"},
                      KeysCase{"StartZeroIsTypedOver", "0", true, "5", "0.05"},
                      KeysCase{"StartAmountIsTypedOver", "12.50", true, "7", "0.07"},
                      KeysCase{"LettersAreIgnored", "", true, "1a2B", "0.12"},
                      KeysCase{"DecimalPointIsIgnored", "", true, "1.25", "1.25"},
                      KeysCase{"BlankAndSignsAreIgnored", "", true, "1 -+2", "0.12"},
                      KeysCase{"IgnoredKeyKeepsTheStartText", "12.50", true, "x", "12.50"},
                      KeysCase{"BackspaceTakesBackTheLastDigit", "", true, QStringLiteral("125\b"), "0.12"},
                      KeysCase{"BackspaceDownToZero", "", true, QStringLiteral("12\b\b\b"), "0.00"},
                      KeysCase{"BackspaceThenDigit", "", true, QStringLiteral("125\b9"), "1.29"},
                      KeysCase{"BackspaceRemovesTheSelectedStart", "12.50", true, QStringLiteral("\b"), ""},
                      KeysCase{"StartTextThatIsNoAmountIsTypedOver", "abc", true, "5", "0.05"},
                      KeysCase{"WholeNumbersAppended", "", false, "125", "125"},
                      KeysCase{"WholeNumbersStartZeroTypedOver", "0", false, "7", "7"},
                      KeysCase{"WholeNumbersBackspace", "", false, QStringLiteral("125\b"), "12"},
                      KeysCase{"WholeNumbersIgnoreThePoint", "", false, "12.5", "125"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AmountEntry, EnterAcceptsAndEscCancelsWithoutTouchingTheText) {
    TAmountEntry box(QStringLiteral("12.50"));
    box.Show();
    EXPECT_EQ(box.Key(kEnter), Result::Accept);
    // A line feed counts as Enter just like the carriage return.
    EXPECT_EQ(box.Key(QLatin1Char('\n')), Result::Accept);
    EXPECT_EQ(box.Key(kEsc), Result::Cancel);
    EXPECT_EQ(box.Text(), QStringLiteral("12.50"));
    // The selection survives both keys, so a digit typed afterwards would still replace 12.50.
    EXPECT_TRUE(box.Selected());
}

TEST(AmountEntry, OnlyANonEmptyStartIsSelected) {
    TAmountEntry empty;
    empty.Show();
    EXPECT_FALSE(empty.Selected());
    TAmountEntry zero(QStringLiteral("0"));
    zero.Show();
    EXPECT_TRUE(zero.Selected());
    // An ignored key must not drop the selection, or the next digit would be added to the start
    // text instead of replacing it.
    EXPECT_EQ(zero.Key(QLatin1Char('q')), Result::Ignored);
    EXPECT_TRUE(zero.Selected());
    EXPECT_EQ(zero.Key(QLatin1Char('3')), Result::Typed);
    EXPECT_FALSE(zero.Selected());
}

// The keypad routine stops above 10,000,000: the digit that would pass it
// is refused and what was typed stays.
TEST(AmountEntry, ADigitPastTheLimitIsRefusedAndTheAmountKept) {
    TAmountEntry box;
    box.Show();
    // One and eight zeros are nine digits, the last two of them cents, which makes 1,000,000.00.
    EXPECT_EQ(box.Keys(QStringLiteral("100000000")), Result::Typed);
    EXPECT_EQ(box.Text(), QStringLiteral("1,000,000.00"));
    // This zero brings the amount to exactly 10,000,000.00. The limit itself is still accepted.
    EXPECT_EQ(box.Key(QLatin1Char('0')), Result::Typed);
    EXPECT_EQ(box.Text(), QStringLiteral("10,000,000.00"));
    // Shifting in the 1 would make 100,000,000.01, so the key is refused as a whole and not cut
    // down to the limit.
    EXPECT_EQ(box.Key(QLatin1Char('1')), Result::Refused);
    EXPECT_EQ(box.Text(), QStringLiteral("10,000,000.00"));
}

TEST(AmountEntry, LeavingAnEmptyBoxPutsZeroBack) {
    TAmountEntry box(QStringLiteral("12.50"));
    box.Show();
    // The start text is still selected, so one Backspace removes all of it.
    box.Key(kBackspace);
    ASSERT_EQ(box.Text(), QString());
    box.Leave();
    // Leave writes a plain "0", not the "0.00" that Backspace arrives at.
    EXPECT_EQ(box.Text(), QStringLiteral("0"));

    // Blanks alone count as empty. Leave also works on a box that was never shown.
    TAmountEntry blank(QStringLiteral("   "));
    blank.Leave();
    EXPECT_EQ(blank.Text(), QStringLiteral("0"));

    TAmountEntry typed(QStringLiteral("3.20"));
    typed.Leave();
    EXPECT_EQ(typed.Text(), QStringLiteral("3.20"));
}

// ------------------------------------------------------------ asking for an amount

payment::TAmountRequest VoucherRequest() {
    payment::TAmountRequest r;
    r.Caption = QStringLiteral("Store Voucher");
    r.Prompt = QStringLiteral("Amount");
    return r;
}

// An amount dialog that keeps the request and the start text and gives
// its answer (none: cancelled).
class TAmountDialogDouble : public payment::IAmountDialog {
public:
    // Left without a value, Ask reports a cancel and does not touch the caller's text.
    std::optional<QString> Answer;
    payment::TAmountRequest Seen;
    QString Start;
    bool Ask(const payment::TAmountRequest &request, QString &amount) override {
        Seen = request;
        // The amount goes in and comes out through the same reference, so the start text is copied
        // before the answer overwrites it.
        Start = amount;
        if (!Answer) return false;
        amount = *Answer;
        return true;
    }
};

class AskAmountTest : public ::testing::Test {
protected:
    // The installed dialog is shared by the whole process, and the double is a member of this
    // fixture. TearDown runs before the members are destroyed, so putting the ui dialog back here
    // keeps later tests from reaching a dead object.
    void TearDown() override { payment::InstallAmountDialog(payment::UiAmountDialog()); }
    // Nothing hands this object to AskAmount. The answers queued on it come back through the ui
    // service, in the order of the calls.
    ui::ScriptedUi cashier;
    TAmountDialogDouble dialog;
};

TEST_F(AskAmountTest, TheInstalledDialogGetsTheRequestAndTheStartText) {
    dialog.Answer = QStringLiteral("2.50");
    // Installing returns the dialog that was in place before. The comparison also shows that the
    // ui dialog is the one in use when a test begins.
    EXPECT_EQ(&payment::InstallAmountDialog(dialog), &payment::UiAmountDialog());
    QString amount = QStringLiteral("0");
    const payment::TAmountRequest request{"Item Discount", "Discount Amount", "9555000010012", "WATER", "1 x 1.50"};
    EXPECT_TRUE(payment::AskAmount(request, amount));
    EXPECT_EQ(amount, QStringLiteral("2.50"));
    EXPECT_EQ(dialog.Start, QStringLiteral("0"));
    EXPECT_EQ(dialog.Seen.Caption, request.Caption);
    EXPECT_EQ(dialog.Seen.Prompt, request.Prompt);
    EXPECT_EQ(dialog.Seen.Line1, request.Line1);
    EXPECT_EQ(dialog.Seen.Line2, request.Line2);
    EXPECT_EQ(dialog.Seen.Line3, request.Line3);
}

TEST_F(AskAmountTest, WithoutADialogTheUiServiceAnswers) {
    cashier.QueueAmount(Currency::FromString(QStringLiteral("7.5")));
    QString amount = QStringLiteral("1.00");
    EXPECT_TRUE(payment::AskAmount(VoucherRequest(), amount));
    // The answer 7.5 comes back as text with two decimals, replacing the start text.
    EXPECT_EQ(amount, QStringLiteral("7.50"));
}

TEST_F(AskAmountTest, CancelLeavesTheCallersText) {
    cashier.QueueAmount(std::nullopt);
    QString amount = QStringLiteral("1.00");
    EXPECT_FALSE(payment::AskAmount(VoucherRequest(), amount));
    EXPECT_EQ(amount, QStringLiteral("1.00"));

    // The double has no Answer here, so the same cancel is now checked through an installed
    // dialog.
    payment::InstallAmountDialog(dialog);
    EXPECT_FALSE(payment::AskAmount(VoucherRequest(), amount));
    EXPECT_EQ(amount, QStringLiteral("1.00"));
}

} // namespace
