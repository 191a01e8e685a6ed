// Customer and cashier functions of the sales screen.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireCashierFunctions() {}
