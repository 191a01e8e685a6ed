/*
 * Checks the exact results of helpers for text, numbers, dates, wording and rounding, often by
 * looping over a local table of inputs and expected values and streaming the input so that a
 * failing row can be told apart. Failures show up in two ways: as an EConvertError the test
 * catches, or as a message box that a ScriptedUi collects in its messages list. The currency
 * symbol and the India GST switch outlive the call that sets them, so the tests that change either
 * put the earlier value back. Money values are written as decimal text and parsed by a small
 * helper.
 */
#include "shell/KwbLib.h"

#include "platform/Errors.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Takes text so that a row holds the very digits under test. A literal such as 2.005 has no exact
// double, which would blur the cases that sit on a rounding half.
Currency C(const char *text) { return Currency::FromString(QString::fromLatin1(text)); }

// Restores the India GST switch whatever a test leaves behind.
class IndiaSwitch {
public:
    // The initializer list runs before the body, so the old setting is read before it is
    // overwritten. Setting the switch first would make the destructor restore the new value.
    explicit IndiaSwitch(bool on) : m_before(IndiaGstRounding()) { SetIndiaGstRounding(on); }
    // Runs however the scope ends, also when a fatal assertion returns early or an exception
    // unwinds, so the setting can't leak into the next test.
    ~IndiaSwitch() { SetIndiaGstRounding(m_before); }

private:
    bool m_before;
};

} // namespace

// ---------------------------------------------------------------- text

TEST(KwbLibText, CutsAndPicks) {
    // A count past the end gives the whole text and a negative one gives nothing.
    EXPECT_EQ(StrLeft("abcdef", 3), "abc");
    EXPECT_EQ(StrLeft("abc", 10), "abc");
    EXPECT_EQ(StrLeft("abc", -1), "");
    // Here the count wraps at 65536, unlike in StrLeft: 65538 becomes 2, and -1 becomes a count
    // larger than the text, so all of it comes back.
    EXPECT_EQ(LeftChars("abc", 65536 + 2), "ab");
    EXPECT_EQ(LeftChars("abc", -1), "abc"); // 65,535 characters
    EXPECT_EQ(StrRight("abcdef", 2), "ef");
    EXPECT_EQ(StrRight("abc", 0), "");
    // Positions count from one, so 3 starts at "c". Position 0 acts like 1, and a position past
    // the last character gives empty text.
    EXPECT_EQ(StrFrom("abcdef", 3), "cdef");
    EXPECT_EQ(StrFrom("abcdef", 0), "abcdef");
    EXPECT_EQ(StrFrom("abc", 4), "");
    EXPECT_EQ(Replicate("ab", 3), "ababab");
    EXPECT_EQ(Replicate("ab", -2), "");
    EXPECT_EQ(Spaces(3), "   ");
}

TEST(KwbLibText, Pads) {
    struct Case {
        // The three pad functions share one signature, so a pointer to each lets them run through
        // the same table.
        QString (*pad)(const QString &, int, const QString &);
        const char *text;
        int width;
        const char *fill;
        const char *expected;
    };
    // All three cut a text that is too long and keep its left part, PadLeft included. The fill is
    // repeated once for each missing column, so "ab" to width 5 with "xy" gets three copies and
    // ends up 8 characters long. When centring leaves an odd number of columns, the extra one goes
    // to the right: 5 - 2 = 3 gives one on the left and two on the right. An empty fill adds
    // nothing.
    const Case cases[] = {
        {PadRight, "abc", 5, " ", "abc  "},   {PadRight, "abcdef", 3, " ", "abc"},
        {PadRight, "abc", 3, "*", "abc"},     {PadRight, "ab", 5, "xy", "abxyxyxy"},
        {PadLeft, "abc", 5, " ", "  abc"},    {PadLeft, "abcdef", 3, " ", "abc"},
        {PadCenter, "ab", 5, "*", "*ab**"},   {PadCenter, "ab", 6, "*", "**ab**"},
        {PadCenter, "abcdef", 3, "*", "abc"}, {PadCenter, "", 3, "-", "---"},
        {PadCenter, "ab", 5, "", "ab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.pad(c.text, c.width, c.fill), QString::fromLatin1(c.expected))
            << c.text << " width " << c.width << " fill '" << c.fill << "'";

    // The fill goes in front of the minus sign, so -42 to width 5 with zeros reads "00-42". A
    // number wider than the field keeps all its digits, whereas PadLeft would cut it.
    EXPECT_EQ(PadNumber(42, 5, '0'), "00042");
    EXPECT_EQ(PadNumber(-42, 5, ' '), "  -42");
    EXPECT_EQ(PadNumber(-42, 5, '0'), "00-42");
    EXPECT_EQ(PadNumber(123456, 3, '0'), "123456");
}

TEST(KwbLibText, Replaces) {
    // ReplaceAll makes one pass, matches case exactly and returns the text unchanged when the
    // searched text is empty.
    EXPECT_EQ(ReplaceAll("a,b,,c", ",", ""), "abc");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa"); // replacements not searched again
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("AbA", "a", "x"), "AbA");

    // StrReplace goes on until no occurrence is left. With two blanks replaced by one, "b   c"
    // first becomes "b  c" and then "b c"; a single pass would stop at two blanks.
    EXPECT_EQ(StrReplace("1, 234, 567", ",", ""), "1 234 567");
    EXPECT_EQ(StrReplace("a  b   c", "  ", " "), "a b c"); // searched again from the start
    EXPECT_EQ(StrReplace("aabb", "ab", ""), "");           // a removal forms a new occurrence
    EXPECT_EQ(StrReplace("xaabbx", "ab", ""), "xx");
    EXPECT_EQ(StrReplace("abc", "", "x"), "abc");
    // A replacement containing the searched text would never finish; one pass.
    EXPECT_EQ(StrReplace("a-b", "-", "--"), "a--b");
}

TEST(KwbLibText, GetToken) {
    struct Case {
        const char *text;
        const char *sep;
        int index;
        const char *expected;
    };
    // Tokens count from zero and empty fields keep their place, so "A,,B" has "B" at 2. An index
    // that is negative or past the end also gives empty text, so a caller can't tell it from an
    // empty field. An empty separator leaves the whole text as token 0.
    const Case cases[] = {
        {"A,,B", ",", 0, "A"}, {"A,,B", ",", 1, ""},   {"A,,B", ",", 2, "B"}, {"A,,B", ",", 3, ""},
        {"A,B,", ",", 2, ""},  {",A", ",", 0, ""},     {",A", ",", 1, "A"},   {"", ",", 0, ""},
        {"A", ",", 0, "A"},    {"A::B", "::", 1, "B"}, {"A,B", ",", -1, ""},  {"AB", "", 0, "AB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetToken(c.text, c.sep, c.index), QString::fromLatin1(c.expected))
            << c.text << " [" << c.index << "]";
}

TEST(KwbLibText, ListsFlagsAndDigits) {
    // Case is ignored and the first match wins: "CASH" at 1 is found before the exact "cash" at 2.
    EXPECT_EQ(IndexOfText("cash", {"VISA", "CASH", "cash"}), 1);
    EXPECT_EQ(IndexOfText("cheque", {"VISA", "CASH"}), -1);
    EXPECT_EQ(ChooseValue(true, QString("Y"), QString("N")), "Y");
    EXPECT_EQ(ChooseValue(false, 1, 2), 2);
    EXPECT_EQ(BoolDigit(true), QChar('1'));
    EXPECT_EQ(BoolDigit(false), QChar('0'));

    // Flag positions count from one. A position past the end, or an empty flag text, reads as off.
    EXPECT_TRUE(FlagIsOn("0100", 4, 2));
    EXPECT_FALSE(FlagIsOn("0100", 4, 1));
    EXPECT_FALSE(FlagIsOn("0100", 4, 9));
    EXPECT_FALSE(FlagIsOn("", 4, 2));
    // The text is filled with "0" to the given length before the flag is placed: empty text
    // becomes "0000", then "0010". Position 0 is refused before any filling, so "11" stays two
    // characters long.
    EXPECT_EQ(SetFlagChar("", 4, 3, '1'), "0010");
    EXPECT_EQ(SetFlagChar("1111", 4, 1, '0'), "0111");
    EXPECT_EQ(SetFlagChar("11", 4, 4, '1'), "1101"); // a short flag text grows with "0"
    EXPECT_EQ(SetFlagChar("11", 4, 0, '0'), "11");

    // Positions count from one here too. The answer -1 covers both a missing position and a
    // character that is no digit, and can't be mistaken for a real 0.
    EXPECT_EQ(DigitAt("1234", 3), 3);
    EXPECT_EQ(DigitAt("", 1), -1);
    EXPECT_EQ(DigitAt("12", 5), -1);
    EXPECT_EQ(DigitAt("1A", 2), -1);

    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(0x1B), "1B");
    EXPECT_EQ(ByteToHex(255), "FF");
}

// ---------------------------------------------------------------- numbers

TEST(KwbLibNumbers, CharacterTests) {
    struct Case {
        const char *text;
        bool number, whole, digits;
    };
    // These tests look at single characters only, not at whether the text converts. Empty text
    // passes them all because it holds no wrong character, "1.2.3" and "." pass IsNumber, and a
    // minus sign or blank fails. A caller that means to convert the text needs IsFloatText or
    // IsIntegerText.
    const Case cases[] = {
        {"", true, true, true},        {"123", true, true, true},   {"12.5", true, false, false},
        {"1.2.3", true, false, false}, {"-1", false, false, false}, {"1 2", false, false, false},
        {"12a", false, false, false},  {".", true, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
        EXPECT_EQ(IsWholeNumber(c.text), c.whole) << c.text;
        EXPECT_EQ(AllDigits(c.text), c.digits) << c.text;
        EXPECT_EQ(IsAllNumeric(c.text), c.digits) << c.text;
    }
}

TEST(KwbLibNumbers, Conversions) {
    struct Case {
        const char *text;
        bool isFloat, isInteger;
    };
    // Unlike the character tests, these need text that really converts. Outer blanks and a sign
    // are accepted, a thousands comma is not, and 1e999 fails because it exceeds the range of a
    // double. Integers are held to 32 bits: 2147483647 passes, 2147483648 is only a float, and
    // -2147483648 still passes.
    const Case cases[] = {
        {"12", true, true},          {" -12 ", true, true}, {"+7", true, true},         {"12.5", true, false},
        {".5", true, false},         {"1e3", true, false},  {"2147483647", true, true}, {"2147483648", true, false},
        {"-2147483648", true, true}, {"", false, false},    {"abc", false, false},      {"1,000", false, false},
        {"1.2.3", false, false},     {"nan", false, false}, {"inf", false, false},      {"1e999", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsFloatText(c.text), c.isFloat) << c.text;
        EXPECT_EQ(IsIntegerText(c.text), c.isInteger) << c.text;
    }
}

TEST(KwbLibNumbers, ParseAmount) {
    // Commas and blanks are dropped wherever they stand, so "1 234" reads as 1234.
    EXPECT_DOUBLE_EQ(ParseAmount(" 1,234.50 "), 1234.5);
    EXPECT_DOUBLE_EQ(ParseAmount("1 234"), 1234);
    EXPECT_DOUBLE_EQ(ParseAmount("-0.05"), -0.05);
    // A lone comma has no digits and is refused just as empty text is.
    for (const char *bad : {"", "12a", "1.2.3", ","}) {
        // Caught by hand because the message is checked as well as the type; ADD_FAILURE is
        // reached only when nothing was thrown.
        try {
            ParseAmount(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), "Conversion Error !");
        }
    }
}

TEST(KwbLibNumbers, AmountAndWeightChecksShowTheirMessages) {
    struct Case {
        bool (*check)(const QString &);
        const char *text;
        bool valid;
        const char *message; // nullptr: no box
    };
    // The amount limit of 99,000,000 is itself allowed, and one cent more is refused. Weights must
    // stay below 10,000,000. Commas are accepted in an amount but make a weight unreadable. A
    // value out of range shows one line, while text that can't be converted adds the second line.
    const Case cases[] = {
        {IsValidAmount, "99,000,000", true, nullptr},
        {IsValidAmount, "99000000.00", true, nullptr},
        {IsValidAmount, "-5", true, nullptr},
        {IsValidAmount, "99,000,000.01", false, "Invalid Amount !"},
        {IsValidAmount, "12a", false, "Invalid Amount !\nConversion Error"},
        {IsValidAmount, "", false, "Invalid Amount !\nConversion Error"},
        {IsValidWeight, "9999999.99", true, nullptr},
        {IsValidWeight, "10000000", false, "Invalid Weight !"},
        {IsValidWeight, "1,5", false, "Invalid Weight !\nConversion Error"},
    };
    for (const auto &c : cases) {
        // Created anew for each row, so that the message count below covers this row alone.
        ui::ScriptedUi cashier;
        EXPECT_EQ(c.check(c.text), c.valid) << c.text;
        if (c.message) {
            // Must be fatal: with no message recorded, reading messages[0] in the next lines would
            // go out of bounds.
            ASSERT_EQ(cashier.messages.size(), 1u) << c.text;
            EXPECT_EQ(cashier.messages[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(cashier.messages[0].type, ui::MsgType::Information);
        } else {
            EXPECT_TRUE(cashier.messages.empty()) << c.text;
        }
    }
}

TEST(KwbLibNumbers, DecimalsWithin) {
    ui::ScriptedUi cashier;
    EXPECT_TRUE(DecimalsWithin(1.25, 2));
    EXPECT_FALSE(DecimalsWithin(1.255, 2));
    EXPECT_TRUE(DecimalsWithin(12, 0));
    // The double sum is 0.30000000000000004, yet it counts as one decimal, so the noise in the
    // last digits must not be taken for real decimals.
    EXPECT_TRUE(DecimalsWithin(0.1 + 0.2, 1));
    EXPECT_FALSE(DecimalsWithin(0.00001, 4)); // written 1e-05 by the shortest form
    EXPECT_TRUE(DecimalsWithin(1e20, 0));
    // Too many decimals is an ordinary answer and shows no box. This has to be checked before the
    // NaN call, which adds one to the same list.
    EXPECT_TRUE(cashier.messages.empty());
    EXPECT_FALSE(DecimalsWithin(std::nan(""), 2));
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_EQ(cashier.messages[0].text, "Convertion Error !");
    EXPECT_EQ(cashier.messages[0].type, ui::MsgType::Error);
}

TEST(KwbLibNumbers, RangesAndBits) {
    // Both ends belong to the range.
    EXPECT_TRUE(FloatBetween(1, 1, 2));
    EXPECT_TRUE(FloatBetween(2, 1, 2));
    EXPECT_FALSE(FloatBetween(2.0001, 1, 2));

    const QTime from(9, 0, 0), to(17, 30, 0);
    EXPECT_TRUE(TimeBetween(QTime(9, 0, 0), from, to));
    EXPECT_TRUE(TimeBetween(QTime(17, 30, 0, 999), from, to)); // milliseconds ignored
    EXPECT_FALSE(TimeBetween(QTime(17, 30, 1), from, to));
    EXPECT_FALSE(TimeBetween(QTime(8, 59, 59, 999), from, to));
    EXPECT_FALSE(TimeBetween(QTime(23, 0), QTime(22, 0), QTime(2, 0))); // no wrap past midnight
    // The QDateTime form compares the time of day only: the dates lie 31 years apart, yet 10:00
    // falls between 9:00 and 17:30.
    EXPECT_TRUE(TimeBetween(QDateTime(QDate(2031, 3, 5), QTime(10, 0)), QDateTime(QDate(2000, 1, 1), from),
                            QDateTime(QDate(2000, 1, 1), to)));

    // Bits count from zero. 5 is 101 in binary, so bits 0 and 2 are set and bit 1 is not.
    EXPECT_TRUE(BitIsSet(0x80000000u, 31));
    EXPECT_TRUE(BitIsSet(5, 2));
    EXPECT_FALSE(BitIsSet(5, 1));
    // A bit number outside 0 to 31 must be answered before any shift, because shifting a 32-bit
    // value by 32 or by a negative count is undefined in C++.
    EXPECT_FALSE(BitIsSet(0xFFFFFFFFu, 32));
    EXPECT_FALSE(BitIsSet(0xFFFFFFFFu, -1));
}

TEST(KwbLibNumbers, NullToNumber) {
    // A variant that has a type but no value, as opposed to QVariant(), which has no type either.
    // Both must count as zero.
    const QVariant sqlNull(QMetaType::fromType<int>());
    ASSERT_TRUE(sqlNull.isNull());
    EXPECT_EQ(NullToInt(QVariant()), 0);
    EXPECT_EQ(NullToInt(sqlNull), 0);
    EXPECT_EQ(NullToFloat(QVariant(QMetaType::fromType<double>())), 0.0);
    EXPECT_EQ(NullToInt64(sqlNull), 0);
    EXPECT_EQ(NullToInt(QVariant(42)), 42);
    EXPECT_EQ(NullToInt(QVariant(QStringLiteral("17"))), 17);
    EXPECT_DOUBLE_EQ(NullToFloat(QVariant(QStringLiteral("1.5"))), 1.5);
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(NullToInt64(QVariant(2.5)), 3);
    EXPECT_EQ(NullToInt64(QVariant(-2.5)), -3);
    EXPECT_EQ(NullToInt64(QVariant(qlonglong(9000000000LL))), 9000000000LL);
    // Only null turns into zero. A value too large for a 32-bit int, or text that is no number,
    // throws instead of wrapping or becoming 0.
    EXPECT_THROW(NullToInt(QVariant(qlonglong(9000000000LL))), EConvertError);
    EXPECT_THROW(NullToInt(QVariant(QStringLiteral("abc"))), EConvertError);
    EXPECT_THROW(NullToFloat(QVariant(QStringLiteral("abc"))), EConvertError);

    // Cuts towards zero, in contrast to the rounding of NullToInt64 above.
    EXPECT_EQ(TruncToInt(2.9), 2);
    EXPECT_EQ(TruncToInt(-2.9), -2);
    EXPECT_EQ(TruncToInt(1e15 + 0.5), 1000000000000000LL);
    // 1e19 is beyond the 64-bit maximum of about 9.22e18, and NaN has no integer value, so both
    // throw.
    EXPECT_THROW(TruncToInt(1e19), EConvertError);
    EXPECT_THROW(TruncToInt(std::nan("")), EConvertError);
}

// ---------------------------------------------------------------- dates, words

TEST(KwbLibDates, PartsAndMDY) {
    const QDate d(2031, 3, 5);
    EXPECT_EQ(DateMonth(d), 3);
    EXPECT_EQ(DateDay(d), 5);
    EXPECT_EQ(DateYear(d), 2031);
    // Month, day, year, filled with zeros to two, two and four digits.
    EXPECT_EQ(DateToMDY(d), "03/05/2031");
    EXPECT_EQ(DateToMDY(QDate(999, 12, 31)), "12/31/0999");
    EXPECT_THROW(DateToMDY(QDate()), EConvertError);
}

TEST(KwbLibDates, StrToDateByPicture) {
    struct Case {
        const char *text, *picture;
        QDate expected;
    };
    // The letters of the picture, in either case, tell which characters hold the day, month and
    // year. A two-digit year up to 50 falls in the 2000s and from 51 in the 1900s: "50" gives
    // 2050, "51" gives 1951.
    const Case cases[] = {
        {"311299", "DDMMYY", QDate(1999, 12, 31)},   {"010150", "DDMMYY", QDate(2050, 1, 1)},
        {"010151", "ddmmyy", QDate(1951, 1, 1)},     {"123199", "MMDDYY", QDate(1999, 12, 31)},
        {"20310305", "YYYYMMDD", QDate(2031, 3, 5)}, {"05/03/2031", "DD/MM/YYYY", QDate(2031, 3, 5)},
    };
    for (const auto &c : cases) EXPECT_EQ(StrToDateByPicture(c.text, c.picture), c.expected) << c.text;

    const char *const bad[][2] = {
        {"31129", "DDMMYY"},  // length differs from the picture
        {"310299", "DDMMYY"}, // 31 February
        {"AB1299", "DDMMYY"}, // no number
        {"311299", "XXMMYY"}, // no day in the picture
    };
    for (const auto &b : bad) EXPECT_THROW(StrToDateByPicture(b[0], b[1]), EConvertError) << b[0] << " " << b[1];
}

TEST(KwbLibWords, AmountInWords) {
    struct Case {
        int32_t n;
        const char *words;
    };
    // Groups that are zero are left out: 1000100 goes from the million straight to the hundred,
    // with no word for thousands. The smallest int32_t has no positive counterpart in that type,
    // so its words can't come from simply negating the number.
    const Case cases[] = {
        {0, "zero"},
        {5, "Five"},
        {-5, "Minus Five"},
        {13, "Thirteen"},
        {20, "Twenty"},
        {21, "Twenty One"},
        {100, "One Hundred"},
        {110, "One Hundred Ten"},
        {1234, "One Thousand Two Hundred Thirty Four"},
        {1000000, "One Million"},
        {1000100, "One Million One Hundred"},
        {1000000000, "One Bllion"},
        {-1000000000, "Minus One Bllion"},
        {2147483647, "Two Bllion One Hundred Forty Seven Million Four Hundred Eighty Three Thousand Six Hundred "
                     "Forty Seven"},
        {std::numeric_limits<int32_t>::min(), "Minus Two Bllion One Hundred Forty Seven Million Four Hundred "
                                              "Eighty Three Thousand Six Hundred Forty Eight"},
    };
    for (const auto &c : cases) EXPECT_EQ(AmountInWords(c.n), QString::fromLatin1(c.words)) << c.n;
}

TEST(KwbLibWords, CurrencyText) {
    // The system object clears the symbol: an earlier test's may be left.
    const QString before = CurrencySymbol();
    SetCurrencySymbol("$");
    // Rounding is half away from zero and comes before the sign is chosen: -1234.5 without
    // decimals gives 1,235 with the minus ahead of the symbol, and -0.001 becomes zero and loses
    // its minus. Passing false drops the symbol but keeps the thousands commas.
    EXPECT_EQ(CurrencyText(C("1234.5"), 2), "$1,234.50");
    EXPECT_EQ(CurrencyText(C("1234567.891"), 2), "$1,234,567.89");
    EXPECT_EQ(CurrencyText(C("-1234.5"), 0), "-$1,235");
    EXPECT_EQ(CurrencyText(C("-0.001"), 2), "$0.00");
    EXPECT_EQ(CurrencyText(C("999.99"), 2, false), "999.99");
    EXPECT_EQ(CurrencyText(C("-1000"), 2, false), "-1,000.00");
    SetCurrencySymbol("RM");
    EXPECT_EQ(CurrencyText(C("5"), 2), "RM5.00");
    EXPECT_EQ(CurrencyText(C("5"), 2, false), "5.00");
    // The checks above are all non-fatal, so a failing one still lets the test get here and
    // restore the symbol.
    SetCurrencySymbol(before);
}

// ---------------------------------------------------------------- rounding

TEST(KwbLibRounding, RoundAmount) {
    struct Case {
        int decimals;
        const char *value, *expected;
    };
    // Halves go away from zero. The value is rounded once, not digit by digit: 1.2349 gives 1.23,
    // whereas going through 1.235 would give 1.24. Negative decimals round to the left of the
    // point, so -1 means tens: 15 gives 20 and 14.99 gives 10.
    const Case cases[] = {
        {2, "2.005", "2.01"},   {2, "-2.005", "-2.01"}, {0, "0.5", "1"},       {0, "-0.5", "-1"},
        {2, "1.235", "1.24"},   {2, "-1.235", "-1.24"}, {2, "1.2349", "1.23"}, {2, "4.35", "4.35"},
        {3, "1.0005", "1.001"}, {1, "0.05", "0.1"},     {2, "0.0049", "0"},    {4, "1.2345", "1.2345"},
        {-1, "15", "20"},       {-1, "14.99", "10"},    {-40, "123", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundAmount(c.decimals, C(c.value)), C(c.expected)) << c.decimals << " " << c.value;
}

TEST(KwbLibRounding, RoundCurrency) {
    // The rows for 1.00 and 0.10 that end in an exact half depend on this switch, so it is fixed
    // for the whole test.
    IndiaSwitch off(false);
    struct Case {
        // "N" takes the nearest step, "U" moves away from zero and "D" towards it, in either
        // letter case. Negative values mirror positive ones: "U" takes -12.03 to -12.50.
        const char *method, *amount, *value, *expected;
    };
    // With 0.05, last digits 1 and 2 drop to 0 under "N", 3 to 7 become 5, and 8 and 9 go up to
    // the next ten cents; a third decimal leaves the value alone. With 0.50 the midpoints go to
    // the whole unit: 12.25 gives 12.00 and 12.75 gives 13.00. With 0.10 the second decimal
    // decides: "U" takes 12.315 to 12.40 but returns 12.305 as it is. An unlisted step or method
    // changes nothing.
    const Case cases[] = {
        // five cents by the last digit
        {"N", "0.05", "12.33", "12.35"},
        {"N", "0.05", "12.32", "12.30"},
        {"N", "0.05", "12.38", "12.40"},
        {"N", "0.05", "12.31", "12.30"},
        {"N", "0.05", "12.37", "12.35"},
        {"N", "0.05", "12.39", "12.40"},
        {"N", "0.05", "-12.33", "-12.35"},
        {"N", "0.05", "-12.38", "-12.40"},
        {"N", "0.05", "12.30", "12.30"},
        {"U", "0.05", "12.31", "12.35"},
        {"U", "0.05", "12.35", "12.35"},
        {"U", "0.05", "12.36", "12.40"},
        {"D", "0.05", "12.39", "12.35"},
        {"D", "0.05", "12.34", "12.30"},
        {"D", "0.05", "-12.39", "-12.35"},
        {"n", "0.05", "12.33", "12.35"},
        {"N", "0.05", "12.333", "12.333"},
        // fifty cents by the first decimal
        {"N", "0.50", "12.25", "12.00"},
        {"N", "0.50", "12.75", "13.00"},
        {"N", "0.50", "12.74", "12.50"},
        {"N", "0.50", "12.30", "12.50"},
        {"N", "0.50", "12.85", "13.00"},
        {"N", "0.50", "12.03", "12.00"},
        {"N", "0.50", "-12.75", "-13.00"},
        {"U", "0.50", "12.51", "13.00"},
        {"U", "0.50", "12.50", "12.50"},
        {"U", "0.50", "12.03", "12.50"},
        {"U", "0.50", "12.13", "12.50"},
        {"U", "0.50", "12.60", "13.00"},
        {"D", "0.50", "12.03", "12.00"},
        {"D", "0.50", "12.53", "12.50"},
        {"D", "0.50", "12.99", "12.50"},
        {"U", "0.50", "12.00", "12.00"},
        {"U", "0.50", "-12.03", "-12.50"},
        {"U", "0.50", "-0.03", "-0.50"},
        {"u", "0.50", "12.03", "12.50"},
        {"u", "0.50", "12.53", "13.00"},
        // ten cents and one unit
        {"N", "1.00", "12.50", "13.00"},
        {"N", "1.00", "12.51", "13.00"},
        {"N", "1.00", "12.49", "12.00"},
        {"N", "1.00", "-12.50", "-13.00"},
        {"U", "1.00", "12.03", "13.00"},
        {"U", "1.00", "12.10", "13.00"},
        {"D", "1.00", "12.93", "12.00"},
        {"N", "0.10", "12.35", "12.40"},
        {"N", "0.10", "12.34", "12.30"},
        {"U", "0.10", "12.31", "12.40"},
        {"U", "0.10", "12.315", "12.40"},
        {"D", "0.10", "12.39", "12.30"},
        {"U", "0.10", "12.305", "12.305"},
        {"D", "0.10", "12.305", "12.305"},
        {"N", "0.10", "12.30", "12.30"},
        // anything else is left alone
        {"N", "0.20", "12.33", "12.33"},
        {"X", "0.05", "12.33", "12.33"},
        {"X", "0.50", "12.03", "12.03"},
        {"U", "2.00", "12.03", "12.03"},
        {"", "0.05", "12.33", "12.33"},
    };
    // Compared without tolerance: the result must be the same double that the expected text
    // converts to.
    for (const auto &c : cases)
        EXPECT_EQ(RoundCurrency(c.method, C(c.amount), C(c.value)), C(c.expected).ToDouble())
            << c.method << " " << c.amount << " " << c.value;
}

TEST(KwbLibRounding, IndiaGstSwitchRoundsExactHalvesDown) {
    struct Case {
        const char *amount, *value, *off, *on;
    };
    // Down means towards zero: with the switch on, 12.50 gives 12 and -12.50 gives -12. Only an
    // exact half is affected, so 12.51 still gives 13.
    const Case cases[] = {
        {"1.00", "12.50", "13", "12"},    {"1.00", "12.51", "13", "13"},
        {"1.00", "12.60", "13", "13"},    {"0.10", "12.35", "12.40", "12.30"},
        {"1.00", "-12.50", "-13", "-12"}, {"0.05", "12.37", "12.35", "12.35"}, // five-cent rounding ignores the switch
    };
    for (const auto &c : cases) {
        {
            // The inner braces end this switch before the next one is made, so each reads and
            // restores the setting that held before the row.
            IndiaSwitch sw(false);
            EXPECT_EQ(RoundCurrency("N", C(c.amount), C(c.value)), C(c.off).ToDouble()) << c.value;
        }
        {
            IndiaSwitch sw(true);
            EXPECT_EQ(RoundCurrency("N", C(c.amount), C(c.value)), C(c.on).ToDouble()) << c.value;
            // The Ex form never rounds halves down.
            EXPECT_EQ(RoundCurrencyEx("N", true, C(c.amount), C(c.value)), C(c.off).ToDouble()) << c.value;
        }
    }
    // With the flag off the amount comes back unrounded.
    EXPECT_EQ(RoundCurrencyEx("N", false, C("1.00"), C("12.50")), 12.5);
}

TEST(KwbLibRounding, Cents) {
    struct Case {
        double x, round, trunc;
    };
    // RoundCents moves away from zero as soon as the third decimal isn't 0, judged after rounding
    // to four: 1.23095 becomes 1.2310 and gives 1.24, while 1.2309 has a 0 there and stays at
    // 1.23. TruncCents cuts towards zero, but must keep 4.35 although 4.35 * 100 falls just short
    // of 435 in a double.
    const Case cases[] = {
        {2.341, 2.35, 2.34},   {2.349, 2.35, 2.34},   {-2.349, -2.35, -2.34}, {1.2310, 1.24, 1.23},
        {1.2309, 1.23, 1.23},  {1.23095, 1.24, 1.23}, {1.23049, 1.23, 1.23},  {4.35, 4.35, 4.35},
        {-4.35, -4.35, -4.35}, {2.34, 2.34, 2.34},    {0.0, 0.0, 0.0},        {-2.341, -2.35, -2.34},
        {0.001, 0.01, 0.0},    {1.005, 1.01, 1.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RoundCents(c.x), c.round) << c.x;
        EXPECT_EQ(TruncCents(c.x), c.trunc) << c.x;
    }
}

TEST(KwbLibRounding, RoundToMode) {
    struct Case {
        double x;
        // Here digits is a power of ten, so -2 means cents and 2 means hundreds. RoundAmount uses
        // the opposite sign.
        int digits, mode;
        double expected;
    };
    // Mode 0 rounds to nearest, 1 to the lower value, 2 to the higher and 3 towards zero. Negative
    // input tells them apart: -1.231 gives -1.24 in mode 1, and -1.239 gives -1.23 in modes 2 and
    // 3.
    const Case cases[] = {
        {1.234, -2, 0, 1.23}, {1.235, -2, 0, 1.24},   {1.231, -2, 2, 1.24}, {-1.239, -2, 2, -1.23},
        {1.239, -2, 3, 1.23}, {-1.239, -2, 3, -1.23}, {1.239, -2, 1, 1.23}, {-1.231, -2, 1, -1.24},
        {1.01, -2, 3, 1.01},  {1.01, -2, 2, 1.01},    {1234, 2, 0, 1200},   {1.5, 0, 0, 2},
    };
    for (const auto &c : cases) EXPECT_EQ(RoundToMode(c.x, c.digits, c.mode), c.expected) << c.x << " mode " << c.mode;
    EXPECT_THROW(RoundToMode(1.0, -2, 7), EConvertError);
    EXPECT_THROW(RoundToMode(std::nan(""), -2, 0), EConvertError);
}

TEST(KwbLibRounding, RoundAmountByMode) {
    struct Case {
        int mode;
        double x, expected;
    };
    // The doubles for 1.005 and 2.675 lie slightly below the written values, so the expected 1.01
    // and 2.68 need rounding by the decimal value. Likewise, amounts already in whole cents, such
    // as 1.01 and 4.35, must not move in modes 2 and 3.
    const Case cases[] = {
        {0, 1.005, 1.01}, {0, 1.004, 1.00}, {0, 2.675, 2.68}, {2, 1.01, 1.01},   {2, 1.011, 1.02},   {2, -1.019, -1.01},
        {3, 1.019, 1.01}, {3, 1.01, 1.01},  {3, 4.35, 4.35},  {3, -1.01, -1.01}, {3, -1.019, -1.01}, {0, 0.0, 0.0},
    };
    for (const auto &c : cases) EXPECT_EQ(RoundAmountByMode(-2, c.mode, true, c.x), c.expected) << c.mode << " " << c.x;
    EXPECT_EQ(RoundAmountByMode(-2, 0, false, 1.005), 1.005);
    EXPECT_EQ(RoundAmountByMode(-2, 9, true, 1.005), 1.005); // a failure gives the input back
}
