#pragma once
// Receive amount and paid out in one screen: F1 or the first option for cash
// put into the drawer, F2 or the second for cash paid from it.
#include "payment/forms/frm_CashAmount.h"

class QAction;
class QGroupBox;
class QRadioButton;

class TfrmRcPaid : public TfrmCashAmount {
    Q_OBJECT
public:
    TfrmRcPaid(QWidget *parent, payment::TCashMovement &movement);

    QGroupBox *rgRcPd = nullptr;
    QRadioButton *rbReceive = nullptr, *rbPaidOut = nullptr;
    QAction *actRc = nullptr, *actPd = nullptr;

    // 0 receive, 1 paid out.
    int ItemIndex() const;
    void SetItemIndex(int index);

    void OkClicked() override;

protected:
    payment::TCashMovementKind Kind() const override;

private:
    void ShowItemCaption();
};
