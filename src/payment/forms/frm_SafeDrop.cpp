/*
 * Gives the shared cash amount form its safe drop name and title.
 */
#include "payment/forms/frm_SafeDrop.h"

TfrmSafeDrop::TfrmSafeDrop(QWidget *parent, payment::TCashMovement &movement)
    : TfrmCashAmount(parent, QStringLiteral("frmSafeDrop"), QStringLiteral("Safe Drop"), movement) {}
