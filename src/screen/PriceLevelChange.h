#pragma once
// The sale's price level chosen from the levels the cashier's group may
// use (the lines already rung up are priced again at the new level), and
// the refund key that switches refund mode on and off.
#include "platform/data/LookupRoutines.h"
#include "screen/ScreenDialogs.h"

#include <QString>

namespace screen {

class TSalesScreen;

// The statement of the level list: the levels of mas_PriceLevel that
// mas_User_PriceLevel gives the user group bound to :UserGroup. A group
// without rows sees an empty list.
QString PriceLevelListSql();

// The warning asked before the lines of a sale are priced again.
QString PriceLevelWarning(const QString &levelDesc);

// Select Price Level. Refuses a loan sale, a sale with a promotion item or
// a tax exemption; with ON-LINE PRINTING a sale with lines and, in
// purchase-with-purchase mode, every sale are left alone silently. Then the
// function-use entry and PRILVL, the list (the cashier's lookup), and on a
// pick the level goes on the header; a sale with lines is priced again when
// the cashier confirms the warning, and keeps its level when he cancels it.
void SelectPriceLevel(TSalesScreen &screen, ISalesScreenDialogs &dialogs, bool fromAction);

// The Refund key. With NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT on, a
// sale with lines is refused. Otherwise the function-use entry and REFUND
// (both ways: switching off is guarded too), then refund mode flips after
// the payment check. Returns the new mode; the approving user is kept in
// the screen's RefundAuthoriserId while the mode is on.
bool RefundKey(TSalesScreen &screen, bool fromAction);

} // namespace screen
