// The touch keys and keypad of the touch layout.
#include "payment/forms/frm_PaymtClose.h"

void TfrmPaymtClose::WireTouchKeys() {}
