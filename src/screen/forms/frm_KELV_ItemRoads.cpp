#include "screen/forms/frm_KELV.h"

#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"

// The keyed price of an item sold without a level price comes from the
// price-change dialog; until the screen has one, the cashier is told so
// and the line is taken back.
void TFrmKELV::WireItemRoads() {
    TSaleHooks &h = m_sale->Hooks;
    if (!h.PriceChangeDialog)
        h.PriceChangeDialog = [](const QString &caption) {
            ui::ShowInfo(caption + QStringLiteral(" is not available in this version."));
            return false;
        };
}
