// The customer's two display lines: on the sales screen itself and on the
// pole display. Every expected line is written out by hand.
#include "screen/ScreenDisplay.h"
#include "platform/data/ColumnFit.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace screen {
// Found by argument lookup, so failures show both lines.
std::ostream &operator<<(std::ostream &os, const TDisplayLines &l) {
    return os << '[' << l.line1.toStdString() << "] / [" << l.line2.toStdString() << ']';
}
} // namespace screen

using namespace screen;

namespace {

struct ScreenCase {
    const char *name;
    QString text;
    double amount, qty;
    int width;
    QString prefix;
    QString line1, line2; // expected
};

void PrintTo(const ScreenCase &c, std::ostream *os) { *os << c.name; }

class ScreenDisplayLines : public ::testing::TestWithParam<ScreenCase> {};

} // namespace

TEST_P(ScreenDisplayLines, FollowTheTextKind) {
    const ScreenCase &c = GetParam();
    const TDisplayLines got =
        CustomerDisplayLines(c.text, c.amount, c.qty, c.width, c.prefix, QStringLiteral("ann lee"),
                             QStringLiteral("#0"), QStringLiteral("#0.00"));
    EXPECT_EQ(got, (TDisplayLines{c.line1, c.line2})) << got;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenDisplayLines,
    ::testing::Values(
        // 12 characters of greeting in 24: six blanks each side; the name
        // line " ANN LEE " (9) leaves 15 stars, the odd one to the right.
        ScreenCase{"StarGreetsWithTheCashiersName", "*", 9.99, 1, 24, "$ ", "      HELLO, I AM       ",
                   "******* ANN LEE ********"},
        ScreenCase{"StarWithBlanksAroundStillGreets", "  * ", 0, 0, 24, "$ ", "      HELLO, I AM       ",
                   "******* ANN LEE ********"},
        ScreenCase{"EmptyTextClearsBothLines", "", 3.5, 2, 24, "$ ", "", ""},
        ScreenCase{"SplitMarkerGivesTwoLines", "COKE 1.5L|@%|CHANGE $ 2.00", 3.5, 2, 24, "$ ", "COKE 1.5L",
                   "CHANGE $ 2.00"},
        ScreenCase{"SplitPartsAreEachCutToTheWidth", "CHOCOLATE WAFERS|@%|PAID BY VOUCHER", 0, 0, 10, "", "CHOCOLATE ",
                   "PAID BY VO"},
        // Quantity part "2 x" (3), then "$ 3.50" right-aligned in 21.
        ScreenCase{"QuantityAndAmountFillTheWidth", "COKE 1.5L", 3.5, 2, 24, "$ ", "COKE 1.5L",
                   "2 x               $ 3.50"},
        ScreenCase{"NoQuantityPartForQuantityZero", "DEPOSIT", 12, 0, 24, "$ ", "DEPOSIT", "                 $ 12.00"},
        ScreenCase{"NoAmountForAmountZero", "FREE GIFT", 0, 3, 24, "$ ", "FREE GIFT", "3 x"},
        ScreenCase{"EmptyPrefixShowsTheBareAmount", "TEA", 1.2, 1, 12, "", "TEA", "1 x     1.20"},
        ScreenCase{"LongTextIsCutToTheWidth", "EXTRA LARGE FAMILY PIZZA WITH CHEESE", 0, 0, 24, "",
                   "EXTRA LARGE FAMILY PIZZA", ""},
        ScreenCase{"AmountRoundsHalfAwayFromZero", "NUTS", 2.675, 1, 12, "", "NUTS", "1 x     2.68"},
        ScreenCase{"NegativeAmountKeepsItsSign", "REFUND", -3.5, -1, 12, "", "REFUND", "-1 x   -3.50"},
        // "12 x" leaves 6 characters, too few for "$ 123456.78": shown whole.
        ScreenCase{"AmountTooWideIsNeverCut", "TV", 123456.78, 12, 10, "$ ", "TV", "12 x$ 123456.78"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenDisplayPoleLine, DescriptionTrimmedAndPriceAtTheRightEdge) {
    const TDisplayLines l =
        PoleLine(QStringLiteral("  COKE 1.5L  "), 2, 3.5, 20, QStringLiteral("#0"), QStringLiteral("#0.00"));
    EXPECT_EQ(l.line1, QStringLiteral("COKE 1.5L"));
    // "X" + "2" + 14 blanks + "3.50": the blanks are 20 - 1 - 4 - 1.
    EXPECT_EQ(l.line2, QStringLiteral("X2              3.50"));
}

TEST(ScreenDisplayPoleLine, LongDescriptionIsCutToTheWidth) {
    const TDisplayLines l =
        PoleLine(QStringLiteral("EXTRA LARGE FAMILY PIZZA"), 1, 25, 20, QStringLiteral("#0"), QStringLiteral("#0.00"));
    EXPECT_EQ(l.line1, QStringLiteral("EXTRA LARGE FAMILY P"));
    EXPECT_EQ(l.line2, QStringLiteral("X1             25.00"));
}

TEST(ScreenDisplayPoleLine, NoBlanksWhenQuantityAndPriceFillTheWidth) {
    const TDisplayLines l =
        PoleLine(QStringLiteral("TV"), 1000, 123456.5, 10, QStringLiteral("#0"), QStringLiteral("#0.00"));
    EXPECT_EQ(l.line2, QStringLiteral("X1000123456.50"));
}

TEST(ScreenDisplayPoleGreeting, CentresInTwentyWithStarsAroundTheName) {
    EXPECT_EQ(PoleGreeting(QStringLiteral("ann")),
              (TDisplayLines{QStringLiteral("    HELLO, I AM     "), QStringLiteral("******* ANN ********")}));
}

TEST(ScreenDisplayPoleGreeting, LongNameIsCutToTwenty) {
    EXPECT_EQ(PoleGreeting(QStringLiteral("maximilian von oberhausen")).line2, QStringLiteral(" MAXIMILIAN VON OBER"));
}

TEST(ScreenDisplayPoleVoids, ItemVoidOverABlankLine) {
    EXPECT_EQ(PoleMessage(PoleItemVoid()), QStringLiteral("ITEM VOID\r\n "));
}

TEST(ScreenDisplayPoleVoids, AllVoidRightAlignsTheReceiptNumber) {
    // Width 20 less the 9 characters of "RECEIPT #" leaves 11.
    EXPECT_EQ(PoleMessage(PoleAllVoid(QStringLiteral("R000123"), 20)),
              QStringLiteral("ALL VOID\r\nRECEIPT #    R000123"));
    EXPECT_EQ(PoleAllVoid(QStringLiteral("R000000000123"), 20).line2, QStringLiteral("RECEIPT #R000000000123"))
        << "a number wider than its room is not cut";
}

// The line grid's columns fitted to its width: a code, the description
// (stretching), and two amounts that never give up room.
TEST(GridColumnFit, TheDescriptionGivesFirstAndTheAmountsNever) {
    const QList<TColumnFit> cols{{100, 40, false}, {240, 80, true}, {70, 70, false}, {70, 70, false}};
    struct Case {
        int width;
        QList<int> widths;
    } cases[] = {
        {600, {100, 360, 70, 70}}, // room to spare goes to the description
        {480, {100, 240, 70, 70}}, // exactly what they ask for
        {400, {100, 160, 70, 70}}, // the description gives
        {300, {80, 80, 70, 70}},   // then the code
        {200, {40, 80, 70, 70}},   // not even the leasts fit: the grid scrolls
    };
    for (const Case &c : cases) {
        const QList<int> w = FitColumnWidths(cols, c.width);
        EXPECT_EQ(w, c.widths) << c.width;
    }
}

TEST(GridColumnFit, TwoGivingColumnsShareTheShortageAndNoneStretchesIntoTheLast) {
    // No stretching column: the last one takes the spare room.
    EXPECT_EQ(FitColumnWidths({{50, 50, false}, {60, 60, false}}, 130), (QList<int>{50, 80}));
    // Two codes above their leasts by 60 and 20 give 3 to 1.
    EXPECT_EQ(FitColumnWidths({{100, 40, false}, {60, 40, false}, {50, 50, false}}, 170), (QList<int>{70, 50, 50}));
    EXPECT_EQ(FitColumnWidths({}, 300), QList<int>());
}
