// Price level, refund mode, tax exemption and item functions of the sales screen.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireItemFunctions() {}
