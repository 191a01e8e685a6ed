#pragma once
// Money a customer owes or holds in advance: the day, month, year and total
// columns of the customer's balance row move together, and every move is
// logged. Used by the conclusion of a sale paid on account or from a prepaid
// balance and by the customer payments.
#include "platform/money/Currency.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

class TDatabase;

namespace payment {

// Adds the amount to the given columns of the customer's balance row (made
// when the customer has none yet) and sets the last transaction date when
// one is given. Runs in the caller's transaction on the stock database.
void AddToCustomerBalance(TDatabase &stock, const QString &customer, std::initializer_list<const char *> fields,
                          Currency amount, const QVariant &lastTransDate = QVariant());

enum class TAccountKind { Debt, Prepaid };

// Adds the amount to the four columns of the kind (CB_DEBTAMT ... or
// CB_PREPAIDAMT ...) as AddToCustomerBalance does and writes the log
// entry.
void AddToCustomerAccount(TDatabase &stock, const QString &customer, TAccountKind kind, Currency amount,
                          const QVariant &lastTransDate = QVariant());

} // namespace payment
