// The sales screen's offer list and its promotion routines.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WirePromotions() {}
