/*
 * Edits the short description of whichever sale line is current in the sale module's detail
 * dataset. Showing the dialog loads the text from that line, and OK checks it, stores it through
 * the screen helper and closes only if both succeed. The dialog holds no copy of the line, so the
 * dataset must stay on the same line while it is open.
 */
#include "screen/forms/dlg_DescChange.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "sale/dm_KElv.h"
#include "screen/LineEdits.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

TdlgDescChange::TdlgDescChange(QWidget *parent, TdmKELV &sale)
    : TTouchDialog(parent, S("dlgDescChange"), S("Edit Item Description")), m_sale(sale) {
    pnlOldDesc = new QFrame(this);
    pnlOldDesc->setObjectName(S("pnlOldDesc"));
    auto *old = new QFormLayout(pnlOldDesc);
    edOldDesc = new QLineEdit(pnlOldDesc);
    edOldDesc->setObjectName(S("edOldDesc"));
    old->addRow(new QLabel(S("Current Description"), pnlOldDesc), edOldDesc);
    // Disabling the frame disables the edit inside it, so the current description can be read but
    // takes neither typing nor focus.
    pnlOldDesc->setEnabled(false);
    auto *fresh = new QFormLayout;
    edNewDesc = new QLineEdit(this);
    edNewDesc->setObjectName(S("edNewDesc"));
    fresh->addRow(new QLabel(S("New Description"), this), edNewDesc);
    Body()->addWidget(pnlOldDesc);
    Body()->addLayout(fresh);
    Body()->addStretch(1);

    TField *desc = m_sale.TblSalesDtl.FieldByName(S("SDTL_SHORTDESC"));
    // Longer than the column would only fail when the line is written.
    if (desc->Size() > 0) edNewDesc->setMaxLength(desc->Size());
    connect(edNewDesc, &QLineEdit::returnPressed, this, [this] { OkClicked(); });
}

void TdlgDescChange::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    // Read at each showing, not in the constructor, so both boxes match the line as it is then.
    // The new text starts out selected, and typing replaces it whole.
    const QString current = m_sale.TblSalesDtl.FieldByName(S("SDTL_SHORTDESC"))->AsString();
    edOldDesc->setText(current);
    edNewDesc->setText(current);
    edNewDesc->selectAll();
    edNewDesc->setFocus();
}

void TdlgDescChange::OkClicked() {
    const QString text = edNewDesc->text();
    if (!screen::DescriptionAccepted(text)) {
        m_sale.ShowErrorDlg(S("Error"), screen::kDescEmpty);
        edNewDesc->setFocus();
        return;
    }
    try {
        screen::StoreLineDescription(m_sale, text);
    } catch (const EAbort &) {
        // The line's own checks refused it and said why.
        edNewDesc->setFocus();
        return;
    } catch (const EPosError &e) {
        edNewDesc->setFocus();
        m_sale.ShowErrorDlg(S("Database Error"), e.Message());
        return;
    }
    // Reached only when the line has taken the text; each refusal above returns first and leaves
    // what was typed for another try.
    accept();
}
