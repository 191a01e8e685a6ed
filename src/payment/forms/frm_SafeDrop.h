#pragma once
// The safe drop: cash taken from the drawer to the safe.
#include "payment/forms/frm_CashAmount.h"

class TfrmSafeDrop : public TfrmCashAmount {
    Q_OBJECT
public:
    TfrmSafeDrop(QWidget *parent, payment::TCashMovement &movement);

protected:
    payment::TCashMovementKind Kind() const override { return payment::TCashMovementKind::SafeDrop; }
};
