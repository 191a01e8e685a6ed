// Stock orders into the sale and loans.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::WireOrdersAndLoans() {}
