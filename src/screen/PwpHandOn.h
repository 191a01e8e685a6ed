#pragma once
// The receipt's purchase-with-purchase offer after the line that held it was
// voided: it goes to the first remaining line that may take it, under the
// same checks an item meets when it is entered with the offer (zero selling
// price, below unit cost, below minimum price, the line's own percentage
// discount against the offer price).
#include <QString>
#include <functional>

class TdmKELV;

namespace screen {

// Walks the sale's lines from the first and ends at the first line given a
// decision: it takes the offer (its with-purchase code is set and posted) or
// it is refused (a zero price or a price below cost or minimum that the
// cashier may not sell at); either way showStatus gets "Purchase With
// Purchase" when the walk ends there. Lines without an active band, lines
// that already hold an offer and lines whose percentage discount keeps them
// out are passed over. The current line stays where it was and the offer
// list is rebuilt afterwards. Reads the sale module's offer settings
// (PROMOTION_PRIORITY_OFFER, ALLOW_MULTI_PWP_RECEIPT, NOT ALLOW ZERO SELLING
// PRICE) and its refund mode.
void HandOnPwpOffer(TdmKELV &sale, const std::function<void(const QString &)> &showStatus);

} // namespace screen
