// Gift voucher entry.
#include "payment/forms/frm_PaymtClose.h"

void TfrmPaymtClose::WireVoucherActions() {}
