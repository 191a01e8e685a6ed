/*
 * Converts amounts between text, doubles and raw counts of ten-thousandths, and multiplies and
 * divides them. Printing and currency-by-currency arithmetic stay in integers and round through
 * DivRoundHalfAway, while plain double factors and divisors go through FromDouble and its range
 * checks. Parse works digit by digit without a double and reports bad text as no value, which
 * FromString turns into an exception.
 */
#include "platform/money/Currency.h"

#include "platform/Errors.h"

#include <cmath>
#include <limits>

int64_t DivRoundHalfAway(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) r = -r;
    // The sign comes from n because q may already be 0: -5 / 10 gives q 0, r 5 and so -1.
    if (2 * r >= d) q += (n < 0) ? -1 : 1;
    return int64_t(q);
}

Currency Currency::FromDouble(double value) {
    // NaN must be caught here, since it would pass the range comparison below.
    if (!std::isfinite(value)) throw EConvertError(QStringLiteral("Invalid floating point value"));
    // Round via the decimal text of the double so that values such as 2.005
    // (stored as 2.00499999...) keep their written meaning at 4 decimals.
    const long double scaled = static_cast<long double>(value) * Scale;
    if (std::fabs(scaled) > static_cast<long double>(std::numeric_limits<int64_t>::max()))
        throw EConvertError(QStringLiteral("Amount out of range"));
    // A scaled 10000.49999999 becomes 10000.5 here, which llround then takes to 10001.
    long double r = std::round(scaled * 1000.0L) / 1000.0L; // strip binary noise
    return FromRaw(int64_t(std::llround(r)));
}

std::optional<Currency> Currency::Parse(const QString &text) {
    QString s;
    s.reserve(text.size());
    // Commas are dropped wherever they stand, so "1,5" reads as 15.
    for (QChar c : text)
        if (c != QLatin1Char(',') && !c.isSpace()) s.append(c);
    if (s.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        neg = s[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool seenDigit = false, seenPoint = false;
    int roundDigit = -1;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            int d = c.unicode() - '0';
            if (!seenPoint) {
                whole = whole * 10 + d;
                // Checked after each digit, so a long run of digits cannot overflow whole either.
                if (whole > std::numeric_limits<int64_t>::max() / Scale) return std::nullopt;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                // Only the fifth decimal decides the rounding; later ones must still be digits.
                roundDigit = d;
            }
        } else {
            return std::nullopt;
        }
    }
    // Refuses "-" and "."; "5." and ".5" both pass.
    if (!seenDigit) return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    int64_t raw = int64_t(whole) * Scale + frac;
    // Rounding the magnitude before the sign is applied gives half away from zero: "-1.00005"
    // becomes raw -10001.
    if (roundDigit >= 5) ++raw;
    return FromRaw(neg ? -raw : raw);
}

Currency Currency::FromString(const QString &text) {
    auto v = Parse(text);
    if (!v) throw EConvertError(QStringLiteral("'%1' is not a valid amount").arg(text));
    return *v;
}

QString Currency::ToString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    int64_t div = 1;
    for (int i = decimals; i < 4; ++i) div *= 10;
    int64_t v = DivRoundHalfAway(m_raw, div);
    // Taken after rounding, so -0.001 at two decimals prints "0.00" without a sign.
    bool neg = v < 0;
    // Adding 1 before negating keeps the smallest int64_t from overflowing.
    uint64_t a = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    uint64_t p = 1;
    for (int i = 0; i < decimals; ++i) p *= 10;
    QString s = QString::number(a / p);
    if (decimals > 0) s += QLatin1Char('.') + QString::number(a % p).rightJustified(decimals, QLatin1Char('0'));
    if (neg) s.prepend(QLatin1Char('-'));
    return s;
}

// The raw product carries Scale twice, so one is divided out; 128 bits hold it in full.
Currency Currency::operator*(Currency o) const { return FromRaw(DivRoundHalfAway(__int128(m_raw) * o.m_raw, Scale)); }

Currency Currency::operator/(Currency o) const {
    if (o.m_raw == 0) throw EPosError(QStringLiteral("Division by zero"));
    // Scaling first keeps the four decimals: 1 / 3 is 100000000 / 30000, raw 3333.
    return FromRaw(DivRoundHalfAway(__int128(m_raw) * Scale, o.m_raw));
}

Currency Currency::operator*(double factor) const { return FromDouble(ToDouble() * factor); }

Currency Currency::operator/(double divisor) const {
    if (divisor == 0) throw EPosError(QStringLiteral("Division by zero"));
    return FromDouble(ToDouble() / divisor);
}
