/*
 * Takes a customer code that is typed, picked from a list or swiped, and closes with the resolved
 * code in the combo. Showing the form reloads the customers and reads whether a swipe is
 * compulsory; closing it closes the query. The event filter sends list requests through DropList
 * and Enter through EnterPressed. With a compulsory swipe, printable keys also go with their times
 * into a swipe buffer, and OkClicked goes on only when EnterPressed has accepted that buffer.
 */
#include "screen/forms/frm_SelectCustomer.h"

#include "devices/PoleDisplay.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "platform/forms/LookupComp.h"
#include "shell/u_SysUtil.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCompulsorySwipe = S("Compulsory Swipe Card !");

} // namespace

TfrmSelectCustomer::TfrmSelectCustomer(QWidget *parent, bool partialSearch)
    : TTouchDialog(parent, S("frmSelectCustomer"), S("Customer Selection")) {
    qryCust.DatabaseName = S("dbGavApp");
    // The two calculated fields are declared before showEvent opens the query; the list columns
    // below refer to them by name.
    qryCust.AddCalcField(S("LimitTypeDesc"), TFieldType::ftString, 10);
    qryCust.AddCalcField(S("PrepaidDesc"), TFieldType::ftString, 5);
    qryCust.OnCalcFields = [this](TDataSet *) { CalcFields(); };

    lblPrompt = new QLabel(S("Enter Customer Code Or Swipe Card"), this);
    lblPrompt->setObjectName(S("lblPrompt"));
    Body()->addWidget(lblPrompt);
    dblcCust = new TLookupComboDg(this);
    dblcCust->setObjectName(S("dblcCust"));
    dblcCust->LookupTable = &qryCust;
    dblcCust->LookupField = S("M_CODE");
    dblcCust->SetCaption(S("Customer Selection"));
    dblcCust->SetSelected({S("M_CODE\t20\tCode"), S("M_DESC\t40\tDescription"), S("M_TEL\t15\tTelNo"),
                           S("M_IC\t15\tIC"), S("M_LIMIT\t10\tLimit"), S("LimitTypeDesc\t10\tLimitType"),
                           S("PrepaidDesc\t5\tPrepaid"), S("M_PRICELEVEL\t6\tPrice_Level")});
    dblcCust->Settings().DefaultMatch = S("P");
    dblcCust->Settings().PartialSearch = partialSearch;
    // m_changed records that a code was picked or typed. OkClicked rejects when it is false, so
    // text that was merely left standing is not taken as a choice.
    dblcCust->OnCloseUp = [this](TLookupComboDg *, TDataSet *, bool modified) { m_changed = modified; };
    connect(dblcCust, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    dblcCust->installEventFilter(this);
    // The drop-down button is a widget of its own, so its clicks do not pass through the combo's
    // filter and need this second one.
    if (dblcCust->Button()) dblcCust->Button()->installEventFilter(this);
    Body()->addWidget(dblcCust);
    Body()->addStretch(1);
}

QString TfrmSelectCustomer::Code() const { return dblcCust->text().trimmed(); }

// Runs for a record of the query to put its codes into words. Limit type "S" or "s" gives SALES,
// "D" or "d" gives DEBT, and anything else, blank included, gives NONE.
void TfrmSelectCustomer::CalcFields() {
    const QString type = qryCust.FieldByName(S("M_LIMITTYPE"))->AsString().trimmed();
    QString desc = S("NONE");
    if (type.compare(S("S"), Qt::CaseInsensitive) == 0)
        desc = S("SALES");
    else if (type.compare(S("D"), Qt::CaseInsensitive) == 0)
        desc = S("DEBT");
    qryCust.FieldByName(S("LimitTypeDesc"))->SetAsString(desc);
    // Only an upper-case "T" marks a prepaid account.
    qryCust.FieldByName(S("PrepaidDesc"))
        ->SetAsString(qryCust.FieldByName(S("M_PREPAID"))->AsString() == QLatin1String("T") ? S("Yes") : S("No"));
}

void TfrmSelectCustomer::showEvent(QShowEvent *event) {
    // A fresh list each time: customers may have been added since.
    qryCust.Close();
    qryCust.SetSQL(S(" Select m_code , m_desc , m_limit, m_memo , m_class , m_type , m_ic ,  m_limitDay , m_discount "
                     ", m_expire , m_checkDate , m_PriceLevel ,  m_prepaid , m_limitType, m_tel from mas_customer "));
    qryCust.Open();
    m_compulsorySwipe =
        SysSettings().Paths.KelvIniFile && KelvBool(S("FRONT POS SETTING"), S("COMPULSORY SWIPE CUSTOMER CARD"), false);
    // Keys left from an earlier showing would otherwise be timed together with the next card.
    m_swipe.Clear();
    TTouchDialog::showEvent(event);
    dblcCust->setFocus();
}

// accept and reject both end here, so the query is closed whichever way the dialog finishes.
void TfrmSelectCustomer::done(int r) {
    qryCust.Close();
    TTouchDialog::done(r);
}

bool TfrmSelectCustomer::DropList() {
    if (m_compulsorySwipe) {
        ui::ShowError(kCompulsorySwipe);
        return false;
    }
    dblcCust->DropDown();
    return true;
}

bool TfrmSelectCustomer::eventFilter(QObject *watched, QEvent *event) {
    // Release and double click are swallowed along with the press. If they reached the button, its
    // own click handling could open the list past the compulsory swipe check in DropList.
    if (dblcCust && watched == dblcCust->Button() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        if (event->type() == QEvent::MouseButtonPress) DropList();
        return true;
    }
    if (watched == dblcCust) {
        if (event->type() == QEvent::MouseButtonPress) {
            DropList();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_F4) {
                DropList();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                EnterPressed();
                return true;
            }
            // Only keys that make characters count: an Enter or a shift key
            // between two codes must not stretch the next code's span.
            if (m_compulsorySwipe && !key->text().isEmpty() && key->text().at(0).isPrint())
                m_swipe.Key(Clock::Ticks(), key->text());
        }
    }
    return TTouchDialog::eventFilter(watched, event);
}

// Without a compulsory swipe, Enter on a code that is not blank counts as a choice even if the
// text was not edited, so OkClicked will not reject it as unchanged.
void TfrmSelectCustomer::EnterPressed() {
    if (!m_compulsorySwipe) {
        if (!Code().isEmpty()) m_changed = true;
        OkClicked();
        return;
    }
    // Nothing has been keyed in yet, so Enter does nothing and the form waits for the card.
    if (m_swipe.IsBlank()) return;
    if (!m_swipe.IsSwipe()) {
        // A code keyed too slowly is dropped from both the buffer and the combo, so the next swipe
        // starts from nothing.
        m_swipe.Clear();
        ui::ShowError(kCompulsorySwipe);
        dblcCust->clear();
        return;
    }
    m_changed = true;
    // The code comes from the buffer that was timed, not from whatever the combo holds.
    dblcCust->setText(m_swipe.Text().trimmed());
    m_swipe.Clear();
    // Without this flag OkClicked would call EnterPressed again, find the buffer just cleared and
    // return without closing the form.
    m_swiped = true;
    OkClicked();
    m_swiped = false;
}

void TfrmSelectCustomer::OkClicked() {
    // The OK panel is no way round a compulsory swipe: what was keyed in is
    // judged as Enter judges it.
    if (m_compulsorySwipe && !m_swiped) {
        EnterPressed();
        return;
    }
    // OK with no code opens the list from its first customer. The code is read again afterwards,
    // so a pick made there is used at once.
    if (Code().isEmpty()) {
        if (qryCust.Active()) qryCust.First();
        if (!DropList()) return;
    }
    QString code = Code();
    // The order matters: ResolveCustomerCode comes last, so it is asked only for a changed code
    // that is not blank. It may replace the code, for instance a card's by its customer's, which
    // is why the combo is set again below.
    if (code.isEmpty() || !m_changed || !dmFCustomer || !dmFCustomer->ResolveCustomerCode(code)) {
        reject();
        return;
    }
    dblcCust->setText(code);
    QString name;
    // If the customer is not in the list, the name stays empty and the display shows the code
    // alone.
    if (qryCust.Active() && qryCust.Locate(S("M_CODE"), code)) name = qryCust.FieldByName(S("M_DESC"))->AsString();
    devices::ShowCustomerDisplay(code + S("\r\n") + name.left(devices::PoleDisplayWidth()), false);
    accept();
}
