#pragma once
// "Fast Track Payment": the small dialog that takes the cash part of a
// redemption in cash. It shows the points and the cash due, proposes the
// cash due (selected, so the first key replaces it) and takes digits the way
// a cash register does. OK stays open on every refusal; only Cancel ends it
// without a payment.
#include "payment/AmountEntry.h"
#include "payment/Redemption.h"
#include "platform/forms/TouchDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class TdmKELV;

class Tfm_RedeemPymt : public TTouchDialog {
    Q_OBJECT
public:
    Tfm_RedeemPymt(QWidget *parent, TdmKELV &sale, Currency cashDue, double points);

    QLabel *lbPoint = nullptr, *lbCash = nullptr;
    QLineEdit *cedPrice = nullptr;

    // The payment taken by OK.
    std::optional<payment::TFastTrackPayment> Payment;

    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowEntry();
    void Refused(const QString &message);
    TdmKELV &m_sale;
    Currency m_cashDue;
    payment::TAmountEntry m_entry;
};

// The cash part paid in the dialog; none when it was cancelled.
std::optional<payment::TFastTrackPayment> ShowFastTrackPayment(QWidget *parent, TdmKELV &sale, Currency cashDue,
                                                               double points);
