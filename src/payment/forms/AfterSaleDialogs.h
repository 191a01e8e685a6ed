#pragma once
// The after-sale changes the re-print form opens: a finished sale's customer
// tax details and a payment line's type. Each acts on the sale the re-print
// form found, by its store, counter and transaction number.
class QWidget;
#include <QString>

struct TFoundSale {
    int source = 0; // 0 the day's sales, 1 the sales copied out at day end
    QString store, ctrNo, transNo, rcptNo;
};

// The customer tax details dialog, filled from the sale; true when the sale
// was changed.
bool OpenCustGstChange(QWidget *owner, const TFoundSale &sale);
// The payment type dialog; it checks the right to change a payment itself,
// so no road reaches it without. authorisedBy, when given, is the user who
// allowed the change on the road that opened the re-print form for it, in
// this run; it is not asked again. True when a payment line was changed.
bool OpenPaymentTypeChange(QWidget *owner, const TFoundSale &sale, const QString &authorisedBy = QString());
