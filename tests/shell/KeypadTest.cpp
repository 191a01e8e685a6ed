#include "shell/DataRoutines.h"
#include "support/CaseName.h"

#include "platform/Errors.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FormatCase {
    const char *picture;
    double value;
    const char *expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, Formats) {
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromLatin1(c.picture), c.value), QString::fromLatin1(c.expected))
        << c.picture << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    ::testing::Values(
        // plain two decimals, rounding half away from zero as written
        FormatCase{"#0.00", 0.0, "0.00"}, FormatCase{"#0.00", 1.25, "1.25"}, FormatCase{"#0.00", 1.005, "1.01"},
        FormatCase{"#0.00", -1.005, "-1.01"}, FormatCase{"#0.00", 2.675, "2.68"}, FormatCase{"#0.00", 0.995, "1.00"},
        FormatCase{"#0.00", 9.999, "10.00"}, FormatCase{"#0.00", -0.005, "-0.01"},
        // a negative that rounds to zero has no minus sign
        FormatCase{"#0.00", -0.001, "0.00"}, FormatCase{"#0", -0.4, "0"},
        // no decimals
        FormatCase{"#0", 2.5, "3"}, FormatCase{"#0", -2.5, "-3"}, FormatCase{"#0", 0.4, "0"},
        FormatCase{"#0", 1234567.0, "1234567"}, FormatCase{"#", 0.0, ""}, FormatCase{"#", 7.0, "7"},
        // thousands
        FormatCase{"#,##0.00", 1234567.891, "1,234,567.89"}, FormatCase{"#,##0.00", -1234.5, "-1,234.50"},
        FormatCase{"#,##0.00", 999.995, "1,000.00"}, FormatCase{"#,##0", 999.0, "999"},
        FormatCase{"#,##0", 1000.0, "1,000"}, FormatCase{"#,##0", 100000.0, "100,000"},
        FormatCase{"#,##0", -100000.0, "-100,000"}, FormatCase{"#,##0.000", 0.5, "0.500"},
        FormatCase{"#,##0.000", 0.0004, "0.000"}, FormatCase{"#,##0.000", 12345.0005, "12,345.001"},
        // required and optional digits
        FormatCase{"0000", 42.0, "0042"}, FormatCase{"00.0", 3.14159, "03.1"}, FormatCase{"#0.##", 1.0, "1"},
        FormatCase{"#0.##", 1.5, "1.5"}, FormatCase{"#0.0#", 1.257, "1.26"}, FormatCase{"#0.0#", 2.0, "2.0"},
        FormatCase{".00", 0.5, ".50"}, FormatCase{".00", 12.5, "12.50"}, FormatCase{"#.##", 0.0, ""},
        FormatCase{"#0.0000", 0.00005, "0.0001"}, FormatCase{"#0.0000", 1.23456, "1.2346"},
        // literals and sections
        FormatCase{"$#,##0.00", 1234.5, "$1,234.50"}, FormatCase{"$#,##0.00", -5.0, "-$5.00"},
        FormatCase{"#0.00 'kg'", 2.0, "2.00 kg"}, FormatCase{"\"#\"0", 5.0, "#5"},
        FormatCase{"#0.00;(#0.00)", -3.5, "(3.50)"}, FormatCase{"#0.00;(#0.00)", 3.5, "3.50"},
        FormatCase{"#0.00;(#0.00);'nil'", 0.0, "nil"}, FormatCase{"#0.00;(#0.00);'nil'", 0.001, "nil"},
        FormatCase{"#0.00;;'nil'", -2.0, "-2.00"}, FormatCase{"'a;b' #0", 1.0, "a;b 1"},
        // large values keep every integer digit
        FormatCase{"#0.00", 123456789012.34, "123456789012.34"}, FormatCase{"#0", 1e15, "1000000000000000"},
        FormatCase{"#,##0", 1e18, "1,000,000,000,000,000,000"},
        // an empty picture gives the plain number
        FormatCase{"", 1.5, "1.5"}),
    [](const ::testing::TestParamInfo<FormatCase> &i) {
        // Pictures are mostly signs, so the number leads.
        return CaseName(
            {QString::number(i.index), QString::fromLatin1(i.param.picture), QString::number(i.param.value, 'g', 12)});
    });

TEST(FormatFloat, NotANumber) {
    EXPECT_EQ(FormatFloat(QStringLiteral("#0.00"), std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#0.00"), -std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
}

TEST(FormatFloat, IgnoresMachineLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FormatFloat(QStringLiteral("#,##0.00"), 1234.5);
    QLocale::setDefault(before);
    EXPECT_EQ(text, QStringLiteral("1,234.50"));
}

// Feeds the keys one by one into an edit that starts with the given text and
// collects the edit's text after each key.
QStringList Feed(QString text, const char *keys, const QString &picture, int mode) {
    QStringList seen;
    for (const char *k = keys; *k; ++k) {
        text = mode < 0 ? AmountKeyInEdit(text, QLatin1Char(*k), picture)
                        : AmountKeyInDBEdit(text, QLatin1Char(*k), picture, mode);
        seen << text;
    }
    return seen;
}

struct KeyCase {
    const char *start;
    const char *keys;
    const char *picture;
    int mode; // NumberWithDecimalPlaces; -1 for the plain edit
    QStringList expected;
};

class KeypadTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeypadTest, Keys) {
    const KeyCase &c = GetParam();
    EXPECT_EQ(Feed(QString::fromLatin1(c.start), c.keys, QString::fromLatin1(c.picture), c.mode), c.expected)
        << "start '" << c.start << "' keys " << c.keys << " picture " << c.picture << " mode " << c.mode;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, KeypadTest,
    ::testing::Values(
        // each digit enters at the last decimal
        KeyCase{"", "125", "#0.00", 1, {"0.01", "0.12", "1.25"}},
        KeyCase{"", "125", "#0.00", -1, {"0.01", "0.12", "1.25"}}, KeyCase{"", "7", "#0.000", 1, {"0.007"}},
        KeyCase{"", "0", "#0.00", 1, {"0.00"}}, KeyCase{"0.05", "30", "#0.00", 1, {"0.53", "5.30"}},
        KeyCase{"", "1234567", "#,##0.00", -1, {"0.01", "0.12", "1.23", "12.34", "123.45", "1,234.56", "12,345.67"}},
        // a point in a shifted amount changes nothing
        KeyCase{"0.05", ".3", "#0.00", 1, {"0.05", "0.53"}},
        // a picture without decimals takes whole digits
        KeyCase{"", "12", "#0", -1, {"1", "12"}},
        // the limit of 10,000,000: reached is kept, passed empties the edit
        KeyCase{"1,000,000.00", "0", "#,##0.00", -1, {"10,000,000.00"}},
        KeyCase{"1,000,000.00", "1", "#,##0.00", 1, {""}}, KeyCase{"9,999,999.99", "9", "#,##0.00", -1, {""}},
        // typed as they are when amounts have no decimal places
        KeyCase{"", "125", "#0.00", 0, {"1", "12", "125"}}, KeyCase{"", "1.5", "#0.00", 0, {"1", "1.", "1.5"}},
        KeyCase{"9999999999", "8", "#0", 0, {"99999999998"}}, KeyCase{"9999999999", "9", "#0", 0, {""}},
        // other keys and settings leave the text alone
        KeyCase{"1.25", "A-", "#0.00", 1, {"1.25", "1.25"}}, KeyCase{"1.25", "A", "#0.00", 0, {"1.25"}},
        KeyCase{"1.25", "A", "#0.00", -1, {"1.25"}}, KeyCase{"1.25", "5", "#0.00", 2, {"1.25"}}),
    [](const ::testing::TestParamInfo<KeyCase> &i) {
        const KeyCase &c = i.param;
        return CaseName({QString::number(i.index), QString::fromLatin1(c.start), QString::fromLatin1(c.keys),
                         QString::fromLatin1(c.picture),
                         c.mode < 0 ? QStringLiteral("Edit") : QStringLiteral("Mode%1").arg(c.mode)});
    });

TEST(Keypad, UnreadableTextReachesTheCaller) {
    // A point into an empty edit makes "0.0.".
    EXPECT_THROW(AmountKeyInDBEdit(QString(), QLatin1Char('.'), QStringLiteral("#0.00"), 1), EConvertError);
    EXPECT_THROW(AmountKeyInEdit(QStringLiteral("abc"), QLatin1Char('5'), QStringLiteral("#0.00")), EConvertError);
    EXPECT_THROW(AmountKeyInDBEdit(QStringLiteral("1.5"), QLatin1Char('.'), QStringLiteral("#0"), 0), EConvertError);
}

} // namespace
