/*
 * Checks the fixed-point money type, which holds an amount as a whole number of ten-thousandths,
 * so 12.34 is 123400. The tests go through reading and writing text, arithmetic, and conversion
 * from and to double, with most checks on where rounding happens.
 */
#include "platform/money/Currency.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

TEST(Currency, ParsesAndFormats) {
    struct Case {
        const char *in;
        int64_t raw;
        const char *out2;
    };
    // Commas and outer spaces are dropped, and halves round away from zero: 0.00005 is kept as 1,
    // and -2.005 shows as -2.01 with two decimals.
    const Case cases[] = {
        {"12.34", 123400, "12.34"},  {"-0.05", -500, "-0.05"}, {"1,234.5", 12345000, "1234.50"},
        {" 7 ", 70000, "7.00"},      {"0.00005", 1, "0.00"},   {"-2.005", -20050, "-2.01"},
        {"+3.14159", 31416, "3.14"},
    };
    for (const auto &c : cases) {
        auto v = Currency::Parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(v.has_value()) << c.in;
        EXPECT_EQ(v->Raw(), c.raw) << c.in;
        EXPECT_EQ(v->ToString(2), QString::fromLatin1(c.out2)) << c.in;
    }
    for (const char *bad : {"", "abc", "1.2.3", "12a", "-", "."})
        EXPECT_FALSE(Currency::Parse(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_THROW(Currency::FromString(QStringLiteral("x1")), EConvertError);
}

TEST(Currency, ArithmeticIsExact) {
    Currency a = Currency::FromString("0.1"), b = Currency::FromString("0.2");
    EXPECT_EQ(a + b, Currency::FromString("0.3"));
    EXPECT_EQ(Currency::FromString("19.99") * Currency(3), Currency::FromString("59.97"));
    EXPECT_EQ(Currency::FromString("10") / Currency(3), Currency::FromString("3.3333"));
    EXPECT_EQ(Currency::FromString("-10") / Currency(3), Currency::FromString("-3.3333"));
    // The rounding to 1 happens when the text is read; multiplying by one then changes nothing.
    EXPECT_EQ(Currency::FromString("0.00005") * Currency(1), Currency::FromRaw(1));
    EXPECT_THROW(a / Currency(), EPosError);
}

TEST(Currency, FromDoubleKeepsWrittenDecimals) {
    EXPECT_EQ(Currency::FromDouble(2.005).Raw(), 20050);
    // 1.23455 is 12345.5 ten-thousandths, a half, and goes away from zero under either sign.
    EXPECT_EQ(Currency::FromDouble(1.23455).Raw(), 12346);
    EXPECT_EQ(Currency::FromDouble(-1.23455).Raw(), -12346);
    EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).Raw(), 3000);
    EXPECT_DOUBLE_EQ(Currency::FromRaw(123456).ToDouble(), 12.3456);
}
