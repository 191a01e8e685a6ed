// The 80-column template receipts of the sales screen.
#include "screen/forms/frm_KELV.h"

void TFrmKELV::Wire80ColReceipts() {}
