#pragma once
// Rounding of an amount of a second currency to its practical step (100
// riel, 500 dong ...). The cash-rounding routine only knows the steps 0.05,
// 0.10, 0.50 and 1.00, so a larger step is worked at its own magnitude: the
// amount is scaled down by 100, 1000 or 10000 until the step is one of those,
// rounded to the nearest, and scaled back. The change in two currencies, the
// multi-currency tender dialog and the receipt's two-currency lines all round
// the second currency this way, so it sits with the sale's receipts, below
// the sale module and the payment screens, where each of them can reach it.
//
// Header only: nothing here needs a unit of its own.
#include "platform/money/Currency.h"
#include "shell/KwbLib.h"

#include <QString>

// The amount rounded to the nearest multiple of the step:
//   step <= 1            RoundCurrency("N", step, amount)
//   1 < step <= 100      RoundCurrency("N", step / 100, amount / 100) x 100
//   100 < step <= 1000   the same at 1000
//   1000 < step <= 10000 the same at 10000
//   step > 10000         the amount unchanged
// A step the cash rounding does not know at its magnitude (25, 200, 0 or
// below) leaves the amount unchanged, as the cash rounding itself does.
inline Currency RoundByMagnitude(Currency amount, Currency step) {
    const QString nearest = QStringLiteral("N");
    if (step <= Currency(1)) return Currency::FromDouble(RoundCurrency(nearest, step, amount));
    long long scale = 0;
    if (step <= Currency(100))
        scale = 100;
    else if (step <= Currency(1000))
        scale = 1000;
    else if (step <= Currency(10000))
        scale = 10000;
    else
        return amount;
    const Currency unit(scale);
    return Currency::FromDouble(RoundCurrency(nearest, step / unit, amount / unit)) * unit;
}
