#pragma once
// Fixed-point money: a signed 64-bit count of ten-thousandths. Arithmetic
// between currencies is exact; products and quotients round half away from
// zero to the fourth decimal.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int units) : m_raw(int64_t(units) * Scale) {}
    constexpr Currency(long long units) : m_raw(int64_t(units) * Scale) {}

    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Rounds half away from zero to four decimals.
    static Currency FromDouble(double value);
    // Parses "1234.5", "-0.05", "1,234.50" (thousand separators and blanks are
    // ignored). Anything else gives no value.
    static std::optional<Currency> Parse(const QString &text);
    // As Parse, but a text that is not an amount raises EConvertError.
    static Currency FromString(const QString &text);

    constexpr int64_t Raw() const { return m_raw; }
    double ToDouble() const { return double(m_raw) / Scale; }
    // Fixed notation with the given number of decimals (0..4), rounding half
    // away from zero; no thousand separators, "-" for negatives.
    QString ToString(int decimals = 2) const;

    constexpr Currency operator-() const { return FromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return FromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return FromRaw(m_raw - o.m_raw); }
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    Currency operator*(double factor) const;
    Currency operator/(double divisor) const;
    Currency &operator+=(Currency o) {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o) {
        m_raw -= o.m_raw;
        return *this;
    }
    Currency &operator*=(Currency o) { return *this = *this * o; }
    Currency &operator/=(Currency o) { return *this = *this / o; }

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr bool operator==(const Currency &) const = default;

    constexpr bool IsZero() const { return m_raw == 0; }
    constexpr Currency Abs() const { return FromRaw(m_raw < 0 ? -m_raw : m_raw); }

private:
    int64_t m_raw = 0;
};

// Divides n by d rounding half away from zero (d != 0).
int64_t DivRoundHalfAway(__int128 n, __int128 d);
