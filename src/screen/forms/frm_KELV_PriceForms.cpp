// The price change, item price discount and free-of-charge forms of the
// sales screen.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WirePriceForms() {}
