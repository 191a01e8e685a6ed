/*
 * Registers two actions that change the texts of the sale's current line, each through its own
 * modal dialog. Both put the same editable check first and end without a message when it refuses,
 * so EnterScreenFunction runs only for a line that may change.
 */
#include "screen/forms/frm_KELV.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/LineEdits.h"
#include "screen/SalesScreen.h"
#include "screen/forms/dlg_DescChange.h"
#include "screen/forms/frm_ItmRemark.h"
#include "shell/u_SysUtil.h"

// The remark and the description of the current line. With on-line
// printing only the last line may change: the lines before it are printed.
void TFrmKELV::WireLineTexts() {
    // Holds only the form pointer, so the copies kept in both runners stay usable after this
    // method returns.
    const auto editable = [this] {
        TdmKELV &sale = *m_sale;
        // Active comes before IsEmpty: a closed line table counts as having no line.
        return screen::LineTextEditable(sale.TblSalesDtl.Active() && !sale.TblSalesDtl.IsEmpty(),
                                        m_screen->Settings.OnLinePrinting, [&sale] { return sale.IsLastLine(); });
    };

    AddRunner(QStringLiteral("Add/Edit Item Remark"), [this, editable] {
        if (!editable()) return;
        EnterScreenFunction({QStringLiteral("Add/Edit Item Remark"), QString()}, true);
        TdmKELV &sale = *m_sale;
        TfrmItmRemark dlg(this, sale.TblSalesDtl.FieldByName(QStringLiteral("SDTL_REMARK"))->AsString(),
                          SysSettings().Receipt.Receipt80Column);
        // Leaving here on a cancel keeps the stored remark and prints nothing.
        if (dlg.exec() != QDialog::Accepted) return;
        const QString remark = dlg.Remark();
        screen::StoreLineRemark(sale, remark);
        // Printed at once: the item it belongs to is on paper already.
        if (m_screen->Settings.OnLinePrinting) sale.Printer().PrintTextBlock(screen::RemarkPrintLines(remark));
    });

    AddRunner(QStringLiteral("Edit Item"), [this, editable] {
        if (!editable()) return;
        EnterScreenFunction({QStringLiteral("Edit Item"), QStringLiteral("EDITIT")}, true);
        TdmKELV &sale = *m_sale;
        if (!screen::DescriptionEditable(sale.TblSalesDtl.FieldByName(QStringLiteral("SDTL_STK_STATUS"))->AsString())) {
            sale.ShowErrorDlg(QStringLiteral("Error"), screen::kDescNotEditable);
            return;
        }
        // The dialog gets the sale itself and its result is ignored; unlike the remark, no new
        // text is stored here.
        TdlgDescChange dlg(this, sale);
        dlg.exec();
    });
}
