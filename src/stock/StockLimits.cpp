/*
 * Checks the numbers of a stock line against fixed limits and words the refusal. The problem
 * functions return the end of a sentence, such as "is more than 999,999", or an empty text when
 * the value fits; TypedLineProblem puts the line number, field and value before it.
 */
#include "stock/StockLimits.h"

#include <cmath>

namespace stock {

// Typed out apart from kMostLineQty, so a change of the limit must be made in both.
QString MostLineQtyText() { return QStringLiteral("999,999"); }

QString MostUnitAmountText() { return QStringLiteral("99,000,000.00"); }

QString LineQtyProblem(double qty) {
    // Tested first, since a NaN would pass both comparisons below. The limit itself fits: 999999
    // is accepted, 999999.5 is not.
    if (!std::isfinite(qty)) return QStringLiteral("is not a number");
    if (qty > kMostLineQty) return QStringLiteral("is more than ") + MostLineQtyText();
    if (qty < -kMostLineQty) return QStringLiteral("is less than -") + MostLineQtyText();
    return {};
}

QString UnitAmountProblem(double amount) {
    if (!std::isfinite(amount)) return QStringLiteral("is not a number");
    if (amount > kMostUnitAmount) return QStringLiteral("is more than ") + MostUnitAmountText();
    if (amount < -kMostUnitAmount) return QStringLiteral("is less than -") + MostUnitAmountText();
    return {};
}

// Fifteen significant digits show 2147483647 in full, where Qt's default of six would give
// 2.14748e+09.
QString LineValueText(double value) { return QString::number(value, 'g', 15); }

QString TypedLineProblem(int seqNo, const std::optional<double> &qty, const std::optional<double> &sentQty,
                         const std::optional<double> &price) {
    const struct {
        const char *name;
        const std::optional<double> &value;
        bool amount;
    } values[] = {{"quantity", qty, false}, {"actual quantity", sentQty, false}, {"price", price, true}};
    for (const auto &v : values) {
        if (!v.value) continue;
        const QString problem = v.amount ? UnitAmountProblem(*v.value) : LineQtyProblem(*v.value);
        if (!problem.isEmpty())
            return QStringLiteral("Line %1: the %2 %3 %4.")
                .arg(seqNo)
                .arg(QLatin1String(v.name), LineValueText(*v.value), problem);
    }
    return {};
}

} // namespace stock
