#include "payment/CustomerBalance.h"

#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"

#include <QStringList>

namespace payment {

namespace {
QString S(const char *text) { return QString::fromLatin1(text); }
} // namespace

void AddToCustomerBalance(TDatabase &stock, const QString &customer, std::initializer_list<const char *> fields,
                          Currency amount, const QVariant &lastTransDate) {
    QStringList sets, columns{S("CB_CODE")}, marks{S("?")};
    QVariantList values, insertValues{customer};
    for (const char *name : fields) {
        const QString f = S(name);
        sets << f + S(" = coalesce(") + f + S(", 0) + ?");
        values << amount.ToDouble();
        columns << f;
        marks << S("?");
        insertValues << amount.ToDouble();
    }
    if (lastTransDate.isValid()) {
        sets << S("CB_LASTTRANSDATE = ?");
        values << lastTransDate;
        columns << S("CB_LASTTRANSDATE");
        marks << S("?");
        insertValues << lastTransDate;
    }
    const int rows = stock.ExecSQL(S("Update SAL_CUSTOMER_BAL set ") + sets.join(S(", ")) + S(" Where CB_CODE = ?"),
                                   values + QVariantList{customer});
    if (rows == 0)
        stock.ExecSQL(S("Insert into SAL_CUSTOMER_BAL (") + columns.join(S(", ")) + S(") values (") +
                          marks.join(S(", ")) + S(")"),
                      insertValues);
}

void AddToCustomerAccount(TDatabase &stock, const QString &customer, TAccountKind kind, Currency amount,
                          const QVariant &lastTransDate) {
    const bool debt = kind == TAccountKind::Debt;
    if (debt)
        AddToCustomerBalance(stock, customer, {"CB_DEBTAMT", "CB_MDEBTAMT", "CB_YDEBTAMT", "CB_TDEBTAMT"}, amount,
                             lastTransDate);
    else
        AddToCustomerBalance(stock, customer, {"CB_PREPAIDAMT", "CB_MPREPAIDAMT", "CB_YPREPAIDAMT", "CB_TPREPAIDAMT"},
                             amount, lastTransDate);
    if (dmFBackEnd)
        dmFBackEnd->UpdateCustomerBal(S("SAL_CUSTOMER_LOG"), customer, debt ? S("CB_DEBTAMT") : S("CB_PREPAIDAMT"),
                                      amount, Currency());
}

} // namespace payment
