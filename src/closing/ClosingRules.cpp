#include "closing/ClosingRules.h"

#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"

namespace closing {

namespace {
QString S(const char *text) { return QString::fromLatin1(text); }
} // namespace

TPayCodeRows PayCodeRows(TDatabase &front, const QString &store, const QString &counter) {
    const TPayCodeRows own{store.trimmed(), counter.trimmed()};
    if (own.counter.isEmpty()) return {};
    const QVariant found = front.SelectValue(
        S("Select first 1 PC_CODE from POS_PAYCODE Where PC_STORE = ? and PC_CTRNO = ?"), {own.store, own.counter});
    return found.isNull() ? TPayCodeRows{} : own;
}

bool IsCashTender(TDatabase &front, const QString &description) {
    if (!description.contains(QLatin1String("CASH"))) return false;
    // A tender called cash in its description but of another payment type
    // (a cash voucher) is not money in the drawer.
    TQuery q;
    q.SetDatabase(&front);
    q.SetSQL(S("Select M_PAYTYPE from MAS_PAYMENT Where M_DESC = :desc"));
    q.ParamByName(S("desc"))->SetAsString(description);
    q.Open();
    bool known = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = q.Fields(0)->AsString().trimmed().toUpper();
        if (type.isEmpty()) continue;
        if (type == QLatin1String("CS")) return true;
        known = true;
    }
    return !known;
}

} // namespace closing
