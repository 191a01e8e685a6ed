// The sales screen's Sales Discount function.
#include "screen/SalesScreen.h"

#include "platform/ui/UiService.h"

namespace screen {

void TSalesScreen::SalesDiscount() {
    ClearEntry();
    ui::ShowInfo(QStringLiteral("Sales Discount is not available in this version."));
}

} // namespace screen
