#pragma once
// An amount as the tender's screens show it: thousands separators allowed,
// blanks around; none when the text is empty or no finite number.
#include <QString>

#include <cmath>
#include <optional>

namespace payment {

inline std::optional<double> AmountNumber(const QString &text) {
    QString t = text;
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace payment
