/*
 * Carries a tax as an exact 128-bit integer from the multiplication to the rounding that makes it
 * a Currency, and reads the digit fields of status strings. Fine and PercentOf give the exact
 * value. H2 and Hd round it in integers, T2 and C go through millionths first, and MT, MN and MU
 * pass it as a double to the shared RoundAmountByMode. Nothing is kept between calls here, so
 * their order does not matter.
 */
#include "sale/tax/TaxRound.h"

#include "platform/Errors.h"
#include "shell/KwbLib.h"

#include <algorithm>

namespace taxcalc {

namespace {

constexpr __int128 Pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Units of TFine in one ten-thousandth.
constexpr __int128 kFinePerRaw = 1'000'000;

// With two decimals the step is 100: 1.005 is 10'050'000'000 units, divided by 100'000'000 that is
// 100.5, which rounds to 101 and returns as raw 10100, or 1.01. Negative decimals round to tens,
// hundreds and so on.
Currency RoundFine(TFine x, int decimals) {
    decimals = std::clamp(decimals, -6, 4);
    const __int128 step = Pow10(4 - decimals); // ten-thousandths in one unit of the last kept place
    return Currency::FromRaw(DivRoundHalfAway(x.v, step * kFinePerRaw) * int64_t(step));
}

// The value in millionths, half away from zero: the shared cent routines
// look at six decimals and no further.
__int128 Millionths(TFine x) { return DivRoundHalfAway(x.v, 10'000); }

double ToDouble(TFine x) { return double(static_cast<long double>(x.v) / 1e10L); }

Currency ByMode(TFine x, int mode) { return Currency::FromDouble(RoundAmountByMode(-2, mode, true, ToDouble(x))); }

} // namespace

TFine Fine(Currency c) { return {__int128(c.Raw()) * kFinePerRaw}; }

TFine PercentOf(Currency amount, Currency rate) { return {__int128(amount.Raw()) * rate.Raw()}; }

// 107.00 at 7 percent gives a divisor of 1'070'000 and a base of 100.00.
Currency InclusiveBase(Currency amount, Currency rate) {
    const __int128 den = __int128(100) * Currency::Scale + rate.Raw();
    if (den <= 0) return amount;
    return Currency::FromRaw(DivRoundHalfAway(__int128(amount.Raw()) * 100 * Currency::Scale, den));
}

Currency RoundRatio(__int128 num, __int128 den, int decimals) {
    decimals = std::clamp(decimals, -6, 4);
    const __int128 step = Pow10(4 - decimals);
    return Currency::FromRaw(DivRoundHalfAway(num, den * step) * int64_t(step));
}

Currency H2(TFine x) { return RoundFine(x, 2); }
Currency Hd(TFine x, int decimals) { return RoundFine(x, decimals); }

Currency T2(TFine x) {
    const __int128 cents = Millionths(x) / 10'000; // toward zero
    return Currency::FromRaw(int64_t(cents * 100));
}

// 1.231 leaves a rest of 10 and becomes 1.24; 1.2309 leaves 9 and stays 1.23.
Currency C(TFine x) {
    const __int128 m = Millionths(x);
    __int128 cents = m / 10'000;
    // What is left below the cent, in hundredths of a cent.
    const __int128 rest = DivRoundHalfAway(m - cents * 10'000, 100);
    if (rest >= 10 || rest <= -10) cents += x.v > 0 ? 1 : -1;
    return Currency::FromRaw(int64_t(cents * 100));
}

Currency MT(TFine x) { return ByMode(x, 3); }
Currency MN(TFine x) { return ByMode(x, 0); }
Currency MU(TFine x) { return ByMode(x, 2); }

Currency U5(Currency x) { return Currency::FromDouble(RoundCurrency(QStringLiteral("U"), Currency::FromRaw(500), x)); }

bool IsKnownCode(int code) {
    return code == 0 || code == 4 || code == 500 || code == 504 || code == 900 || code == 904;
}

QString Status10(const QString &status) {
    if (status.size() >= 10) return status;
    return status + QString(10 - status.size(), QLatin1Char('0'));
}

// A short status is padded first, so "1500" has code 500 and method 0.
int StatusNumber(const QString &status, int from, int len) {
    if (status.isEmpty()) return 0;
    const QString part = Status10(status).mid(from - 1, len);
    bool ok = !part.isEmpty();
    // QChar::isDigit also accepts digits of other scripts; the upper bound keeps those out.
    for (QChar ch : part)
        if (!ch.isDigit() || ch.unicode() > '9') ok = false;
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
    return part.toInt();
}

QChar StatusChar(const QString &status, int position) {
    if (position < 1 || position > status.size()) return QLatin1Char('0');
    return status.at(position - 1);
}

QString ShortestText(Currency c) {
    QString s = c.ToString(4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

} // namespace taxcalc
