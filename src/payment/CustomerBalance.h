#pragma once
// Money a customer owes or holds in advance: the day, month, year and total
// columns of the customer's balance row move together, and every move is
// logged. Used by the conclusion of a sale paid on account or from a prepaid
// balance and by the customer payments.
#include "platform/money/Currency.h"
#include "shell/dm_FBackend.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

class TDatabase;

namespace payment {

enum class TAccountKind { Debt, Prepaid };

// Adds the amount to the four columns of the kind (CB_DEBTAMT ... or
// CB_PREPAIDAMT ...) as AddToCustomerBalance does and writes the log
// entry.
void AddToCustomerAccount(TDatabase &stock, const QString &customer, TAccountKind kind, Currency amount,
                          const QVariant &lastTransDate = QVariant());

} // namespace payment
