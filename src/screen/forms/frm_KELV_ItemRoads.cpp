#include "screen/forms/frm_KELV.h"

// The keyed price of an item sold without a level price comes from the
// price dialog, which WirePriceForms installs.
void TFrmKELV::WireItemRoads() {}
