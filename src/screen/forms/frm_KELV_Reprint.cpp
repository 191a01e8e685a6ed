// The re-print and printer functions of the sales screen.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireReprint() {}
