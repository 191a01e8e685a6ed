// Sale-level functions of the sales screen.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireSaleFunctions() {}
