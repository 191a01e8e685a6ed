/*
 * Edits the reference of a refunded receipt as three parts and stores them joined in one header
 * field. The constructor splits the stored value into the boxes, and OkClicked checks, joins and
 * writes it back. The two lookup tables only feed the drop-down lists, so the codes can be keyed
 * without them. The terminal list depends on the store box and is brought up to date by
 * FollowStore, at opening and at each drop of that list.
 */
#include "screen/forms/frm_RFRef.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "screen/RefundReference.h"
#include "platform/forms/LookupComp.h"
#include "shell/u_SysUtil.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const QString kField = S("SALES_TRANSNO_RF");

// The store and terminal codes are at most as long as their columns; the
// receipt number takes what is left of the reference.
constexpr int kCodeLength = 6;
// The 2 stands for the two separators: the full length less 6 + 6 for the codes and 2 for the "|"
// signs is what the receipt number may take.
constexpr int kReceiptNoLength = screen::TRefundReference::kMaxLength - 2 * kCodeLength - 2;

TLookupComboDg *MakeCodeCombo(QWidget *parent, const QString &name, TTable &table, const QString &caption) {
    auto *c = new TLookupComboDg(parent);
    c->setObjectName(name);
    c->LookupTable = &table;
    c->LookupField = S("M_CODE");
    c->SetSelected({S("M_CODE\t10\tCode"), S("M_DESC\t40\tDescription")});
    c->SetCaption(caption);
    c->setMaxLength(kCodeLength);
    // "|" separates the parts of the stored reference.
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[^|]*")), c));
    return c;
}

} // namespace

TfrmRFRef::TfrmRFRef(QWidget *parent, TDataSet &header)
    : TTouchDialog(parent, S("frmRFRef"), S("RF Reference")), m_header(header) {
    tblStore.DatabaseName = S("dbGavSys");
    tblStore.TableName = S("MAS_STORE");
    tblStore.ReadOnly = true;
    tblTerminal.DatabaseName = S("dbGavApp");
    tblTerminal.TableName = S("MAS_WORKSTATION");
    tblTerminal.ReadOnly = true;
    // The parameter is filled by FollowStore, which has to run before this table is opened.
    tblTerminal.ServerFilter = S("M_STORE = ?");

    auto *form = new QFormLayout;
    lblStore = new QLabel(S("Store Code"), this);
    lblTerminal = new QLabel(S("Terminal Code"), this);
    lblReceiptNo = new QLabel(S("Receipt No."), this);
    cboStore = MakeCodeCombo(this, S("cboStore"), tblStore, S("Store"));
    cboTerminal = MakeCodeCombo(this, S("cboTerminal"), tblTerminal, S("Terminal"));
    edReceiptNo = new QLineEdit(this);
    edReceiptNo->setObjectName(S("edReceiptNo"));
    edReceiptNo->setMaxLength(kReceiptNoLength);
    edReceiptNo->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[^|]*")), edReceiptNo));
    form->addRow(lblStore, cboStore);
    form->addRow(lblTerminal, cboTerminal);
    form->addRow(lblReceiptNo, edReceiptNo);
    Body()->addLayout(form);
    Body()->addStretch(1);

    // Opening here too gives a list that could not be read when the dialog appeared another
    // chance.
    cboStore->OnDropDown = [this](TLookupComboDg *) { tblStore.Open(); };
    cboTerminal->OnDropDown = [this](TLookupComboDg *) { FollowStore(); };
    connect(edReceiptNo, &QLineEdit::returnPressed, this, [this] { OkClicked(); });

    // Without SysUtil the own store and counter codes are passed as empty texts.
    const screen::TRefundReference r = screen::TRefundReference::ForEntry(m_header.FieldByName(kField)->AsString(),
                                                                          SysUtil ? SysUtil->StoreCode : QString(),
                                                                          SysUtil ? SysUtil->CounterCode : QString());
    cboStore->setText(r.Store);
    cboTerminal->setText(r.Terminal);
    edReceiptNo->setText(r.ReceiptNo);
}

void TfrmRFRef::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    // The lists are a help to pick from; a store or terminal database that
    // cannot be read leaves the codes to be keyed.
    try {
        tblStore.Open();
        // Skipped when the store table fails to open; the terminal list then gets its first load
        // from its own drop-down.
        FollowStore();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    edReceiptNo->setFocus();
}

void TfrmRFRef::FollowStore() {
    const QString store = cboStore->text().trimmed();
    // Saves a query while the store is unchanged. With "01" loaded, a second drop returns here,
    // while "02" in the store box closes the table and reads it again.
    if (tblTerminal.Active() && store == m_terminalStore) return;
    tblTerminal.Close();
    tblTerminal.ServerFilterParams = {store};
    tblTerminal.Open();
    // Noted only after a successful open. If Open throws, the old store stays noted.
    m_terminalStore = store;
}

void TfrmRFRef::OkClicked() {
    screen::TRefundReference r{cboStore->text().trimmed(), cboTerminal->text().trimmed(),
                               edReceiptNo->text().trimmed()};
    // An empty text means that the reference can be stored.
    const QString problem = r.Problem();
    if (!problem.isEmpty()) {
        ui::ShowError(problem);
        edReceiptNo->setFocus();
        return;
    }
    try {
        // A header already being edited or inserted keeps its state and its pending values; only a
        // browsing one is put in edit.
        if (m_header.State() == TDataSetState::dsBrowse) m_header.Edit();
        m_header.FieldByName(kField)->SetAsString(r.Join());
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        // The dialog stays open with what was keyed, and accept is reached only after the field
        // has taken the value.
        return;
    }
    accept();
}
