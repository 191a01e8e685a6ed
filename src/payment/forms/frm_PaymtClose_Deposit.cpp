// Deposit and suspend at payment.
#include "payment/forms/frm_PaymtClose.h"

void TfrmPaymtClose::WireDepositActions() {}
