// Sale discounts, premium and store vouchers.
#include "payment/forms/frm_PaymtClose.h"

void TfrmPaymtClose::WireDiscountActions() {}
