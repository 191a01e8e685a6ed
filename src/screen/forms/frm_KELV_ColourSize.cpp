#include "screen/forms/frm_KELV.h"

#include "sale/dm_KElv.h"
#include "screen/forms/dlg_Colour.h"

// The item lookup asks for the variant of a colour-and-size item through the
// picker; a closed picker ends the entry without a word.
bool TFrmKELV::PickColourSize(const QString &code, const QString &pluCode, const QString &csCode, int &row, int &col) {
    TdlgColour dlg(this);
    if (dlg.PickColourSize(code, pluCode, csCode) != QDialog::Accepted) return false;
    row = dlg.PickedRow();
    col = dlg.PickedColumn();
    return true;
}

void TFrmKELV::WireColourSize() {}
