#pragma once
// Arithmetic shared by the tax routines of the sale module. A tax is the
// product of a fixed-point amount and a fixed-point percentage; it is kept
// exact (TFine, in units of 10^-10) until one of the rounding operators
// below takes it to cents, so no intermediate rounding to four decimals can
// move a half cent across the line. The tax status strings are read here
// too: ten characters of digits, where an empty string counts as all "0".
#include "platform/money/Currency.h"

#include <QString>
#include <array>
#include <optional>

namespace taxcalc {

// An exact amount in units of 10^-10.
struct TFine {
    __int128 v = 0;
};

// The amount itself.
TFine Fine(Currency c);
// amount x rate / 100, exact.
TFine PercentOf(Currency amount, Currency rate);
// The amount net of an inclusive tax of the rate: amount x 100 / (100 +
// rate), to a whole ten-thousandth. A rate of -100 or below has no net part
// to divide out; the amount is returned unchanged.
Currency InclusiveBase(Currency amount, Currency rate);
// num / den taken to the given number of decimals, half away from zero
// (den != 0).
Currency RoundRatio(__int128 num, __int128 den, int decimals);

// The rounding operators of the tax engine.
Currency H2(TFine x);               // half away from zero to cents
Currency Hd(TFine x, int decimals); // half away from zero to the amount decimals
Currency T2(TFine x);               // toward zero to cents (the value first taken to six decimals)
Currency C(TFine x);                // to cents, one more cent from a tenth of a cent on
Currency MT(TFine x);               // by mode: toward zero
Currency MN(TFine x);               // by mode: nearest
Currency MU(TFine x);               // by mode: up
Currency U5(Currency x);            // cash rounding up to five cents
inline Currency H2(Currency x) { return H2(Fine(x)); }
inline Currency Hd(Currency x, int decimals) { return Hd(Fine(x), decimals); }
inline Currency T2(Currency x) { return T2(Fine(x)); }
inline Currency C(Currency x) { return C(Fine(x)); }
inline Currency MT(Currency x) { return MT(Fine(x)); }
inline Currency MN(Currency x) { return MN(Fine(x)); }
inline Currency MU(Currency x) { return MU(Fine(x)); }

// The rounding codes a status may carry.
bool IsKnownCode(int code);

// The status padded with "0" to ten characters.
QString Status10(const QString &status);
// The number at 1-based positions from..from+len-1 of a status; an empty
// status reads as 0. Anything but digits raises EConvertError.
int StatusNumber(const QString &status, int from, int len);
inline int StatusCode(const QString &status) { return StatusNumber(status, 2, 3); }
inline int StatusMethod(const QString &status) { return StatusNumber(status, 5, 1); }
inline bool IsExclusiveMethod(int m) { return m == 2 || m == 4; }
// The character at the 1-based position of the status ("0" past its end).
QChar StatusChar(const QString &status, int position);

// The shortest decimal text of an amount: 0.6 is "0.6", 6.00 is "6", 0 is "0".
QString ShortestText(Currency c);

} // namespace taxcalc
