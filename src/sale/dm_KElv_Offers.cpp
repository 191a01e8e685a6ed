// The offer refresh: which with-purchase lines get their PWP price, and the
// offer prices that replace a line's own percentage discount.
#include "sale/dm_KElv.h"

void TdmKELV::RefreshPeriodOffers() {}
