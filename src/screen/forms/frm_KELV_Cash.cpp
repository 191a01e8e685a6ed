#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireCashFunctions() {}
