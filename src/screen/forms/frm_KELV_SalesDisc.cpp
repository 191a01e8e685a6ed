// The sales screen's sales value discount.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireSalesDiscount() {}
