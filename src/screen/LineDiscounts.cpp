// The frame the cashier's line discounts share.
#include "screen/LineDiscounts.h"

#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"

namespace screen {

TLineDiscounts::TLineDiscounts(TSalesScreen &screen) : Screen(screen), Sale(screen.Sale) {}

} // namespace screen
