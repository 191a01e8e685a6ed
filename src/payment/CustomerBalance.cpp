/*
 * Chooses the four debt or four prepaid columns by kind and adds one signed amount to them, then
 * passes the same amount to the backend's customer log under the kind's first column.
 */
#include "payment/CustomerBalance.h"

#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"

#include <QStringList>

namespace payment {

void AddToCustomerAccount(TDatabase &stock, const QString &customer, TAccountKind kind, Currency amount,
                          const QVariant &lastTransDate) {
    const bool debt = kind == TAccountKind::Debt;
    if (debt)
        AddToCustomerBalance(stock, customer, {"CB_DEBTAMT", "CB_MDEBTAMT", "CB_YDEBTAMT", "CB_TDEBTAMT"}, amount,
                             lastTransDate);
    else
        AddToCustomerBalance(stock, customer, {"CB_PREPAIDAMT", "CB_MPREPAIDAMT", "CB_YPREPAIDAMT", "CB_TPREPAIDAMT"},
                             amount, lastTransDate);
    // Without a backend module the balance still moves, but no log entry is written.
    if (dmFBackEnd)
        dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, debt ? S("CB_DEBTAMT") : S("CB_PREPAIDAMT"),
                                      amount, Currency());
}

} // namespace payment
