#include "screen/forms/frm_KELV.h"

#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_RFRef.h"
#include "shell/u_SysUtil.h"

// Where refunds may not share a receipt with sales, a refund receipt names
// the receipt it gives back. Asked when refund mode starts on a sale without
// lines; a dialog that does not end with OK leaves the earlier reference.
void TFrmKELV::AskRefundReference() {
    if (!SysSettings().Paths.KelvIniFile ||
        !KelvBool(QStringLiteral("CLOSING REPORT"), QStringLiteral("NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT"),
                  false))
        return;
    TDataSet &header = m_sale->tblSales;
    TDataSet &lines = m_sale->TblSalesDtl;
    if (!header.Active() || (lines.Active() && !lines.IsEmpty())) return;
    if (header.State() == TDataSetState::dsBrowse) {
        if (header.IsEmpty()) return;
        header.Edit();
    }
    TField *reference = header.FieldByName(QStringLiteral("SALES_TRANSNO_RF"));
    const QString before = reference->AsString();
    TfrmRFRef dlg(this, header);
    if (dlg.exec() != QDialog::Accepted && reference->AsString() != before) reference->SetAsString(before);
}
