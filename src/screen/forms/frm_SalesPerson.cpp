/*
 * Asks for a salesperson code and closes with OK only if the code passes the check for this sale.
 * The constructor loads the user list and reads from the till's ini file where the choice is to
 * apply. The event filter turns touches and keys in the combo into opening the list or OK.
 * OkClicked and CancelClicked either close the dialog or explain the refusal and put the focus
 * back on the combo.
 */
#include "screen/forms/frm_SalesPerson.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "platform/forms/LookupComp.h"
#include "shell/u_SysUtil.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kFront = S("FRONT POS SETTING");
const QString kPromoterOrder = S("PROMOTER ORDER");

} // namespace

TfrmSalesPerson::TfrmSalesPerson(QWidget *parent, TdmKELV &sale, const QString &code, bool compulsory)
    : TTouchDialog(parent, S("frmSalesPerson"), S("Select Sales Person")), m_sale(sale), m_compulsory(compulsory) {
    // A fresh list each time: users may have been added since.
    qrySalesPerson.DatabaseName = S("dbGavApp");
    qrySalesPerson.SetSQL(S("Select m_Code , m_Desc, m_Active , m_Commission , m_CommType ") + S(" from mas_User"));
    qrySalesPerson.Close();
    qrySalesPerson.Open();

    auto *form = new QFormLayout;
    cboSalesPerson = new TLookupComboDg(this);
    cboSalesPerson->setObjectName(S("cboSalesPerson"));
    cboSalesPerson->LookupTable = &qrySalesPerson;
    cboSalesPerson->LookupField = S("M_CODE");
    cboSalesPerson->SetSelected({S("M_CODE\t10\tCODE"), S("M_DESC\t40\tDESCRIPTION"), S("M_ACTIVE\t1\tACTIVE")});
    cboSalesPerson->SetCaption(S("Sales Person"));
    cboSalesPerson->Settings().PartialSearch = true;
    cboSalesPerson->setText(code);
    // Lets eventFilter see the combo's mouse and key events before the combo handles them.
    cboSalesPerson->installEventFilter(this);
    form->addRow(new QLabel(S("Sales Person"), this), cboSalesPerson);
    Body()->addLayout(form);

    // Without an ini file the order falls back to 0. The number is kept beside the scope made from
    // it because OkClicked writes the number back.
    m_promoterOrder =
        SysSettings().Paths.KelvIniFile ? SysSettings().Paths.KelvIniFile->ReadInteger(kFront, kPromoterOrder, 0) : 0;
    m_scope = screen::PromoterScopeOf(m_promoterOrder);
    rgApplyTo = new QGroupBox(S("Apply To"), this);
    rgApplyTo->setObjectName(S("rgApplyTo"));
    auto *choices = new QVBoxLayout(rgApplyTo);
    // The loop index is cast straight to the scope, so the scope values 0, 1 and 2 must stay in
    // step with the three buttons.
    for (int i = 0; i < 3; ++i) {
        const auto scope = static_cast<screen::TPromoterScope>(i);
        rbApplyTo[i] = new QRadioButton(screen::PromoterScopeCaption(scope), rgApplyTo);
        rbApplyTo[i]->setChecked(scope == m_scope);
        choices->addWidget(rbApplyTo[i]);
    }
    // The group stays hidden and its buttons are not read back; Scope() answers from m_scope, set
    // above.
    rgApplyTo->setVisible(false);
    Body()->addWidget(rgApplyTo);
    Body()->addStretch(1);
}

QString TfrmSalesPerson::Code() const { return cboSalesPerson->text().trimmed(); }

void TfrmSalesPerson::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    cboSalesPerson->setFocus();
    cboSalesPerson->selectAll();
}

// Returning true swallows the event. A press anywhere in the combo therefore opens the list
// instead of placing the text cursor, and Enter goes to OkClicked here without reaching the
// dialog's own key handling.
bool TfrmSalesPerson::eventFilter(QObject *watched, QEvent *event) {
    if (watched == cboSalesPerson) {
        if (event->type() == QEvent::MouseButtonPress) {
            cboSalesPerson->DropDown();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Down) {
                cboSalesPerson->DropDown();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OkClicked();
                return true;
            }
        }
    }
    return TTouchDialog::eventFilter(watched, event);
}

void TfrmSalesPerson::OkClicked() {
    screen::TSalesPersonVerdict verdict;
    try {
        // An inactive table counts as a sale without lines; testing Active first keeps IsEmpty
        // from being asked of a closed table.
        const bool hasLines = m_sale.TblSalesDtl.Active() && !m_sale.TblSalesDtl.IsEmpty();
        verdict = screen::CheckSalesPerson(m_scope, hasLines, Code(), [](const QString &code) {
            // With no customer module to ask, the code's state is passed on as Unknown and
            // CheckSalesPerson decides what that means.
            return dmFCustomer ? screen::PromoterStateOf(*dmFCustomer, code) : screen::TPromoterState::Unknown;
        });
    } catch (const EPosError &e) {
        // A failure during the check becomes a refusal shown as an error, so the dialog stays open
        // and the cashier can try again.
        verdict = {false, true, e.Message()};
    }
    if (!verdict.accepted) {
        cboSalesPerson->setFocus();
        if (verdict.error)
            ui::ShowError(verdict.message);
        else
            ui::ShowInfo(verdict.message);
        return;
    }
    // Reached only for an accepted code. The value written is the one read in the constructor,
    // since nothing changes it in between.
    if (SysSettings().Paths.KelvIniFile)
        SysSettings().Paths.KelvIniFile->WriteInteger(kFront, kPromoterOrder, m_promoterOrder);
    accept();
}

void TfrmSalesPerson::CancelClicked() {
    // Both the sale's current need for a salesperson and the till's compulsory setting go into
    // this decision. A refusal leaves the dialog open.
    if (!screen::SalesPersonCancelAllowed(m_sale.SalesPersonRequired, m_compulsory)) {
        ui::ShowInfo(screen::kSalesPersonCompulsory);
        cboSalesPerson->setFocus();
        return;
    }
    reject();
}
