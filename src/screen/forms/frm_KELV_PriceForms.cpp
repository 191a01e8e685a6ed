// The price change, item price discount and free-of-charge forms of the
// sales screen.
#include "screen/forms/frm_KELV.h"

#include "sale/dm_KElv.h"
#include "screen/LineDiscounts.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_FOC.h"
#include "screen/forms/frm_PluPriceDisc.h"
#include "screen/forms/frm_PriceChange.h"

// Open pricing of a new item and the price change of a line.
bool TFrmKELV::PriceChangeDialog(const QString &caption) {
    TfrmPriceChange dialog(this, *m_screen, caption, m_touch);
    return dialog.exec() == QDialog::Accepted;
}

bool TFrmKELV::ItemPriceDiscDialog(const QString &caption) {
    TfrmPluPriceDisc dialog(this, *m_screen, caption, m_touch);
    return dialog.exec() == QDialog::Accepted;
}

bool TFrmKELV::ShowFocForm() {
    TfrmFOC dialog(this, *m_screen);
    return dialog.exec() == QDialog::Accepted;
}
