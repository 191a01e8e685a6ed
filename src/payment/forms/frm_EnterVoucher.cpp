// The voucher entry screen's layout and keys.
#include "payment/forms/frm_EnterVoucher.h"

#include "payment/PaymentScreen.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Taking no focus keeps Tab and mouse clicks from moving the keyboard away from the voucher and
// customer boxes while these boxes show the customer's details.
QLineEdit *ReadOnlyBox(QWidget *parent, const QString &name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// The entry logic receives this screen before its boxes exist, so the logic's own constructor must
// not call back into the screen. The boxes are built next, and only then is the customer panel's
// state settled from the sale.
TfrmEnterVoucher::TfrmEnterVoucher(QWidget *parent, payment::TPaymentScreen &screen, payment::TTakenVouchers &taken,
                                   bool skipConclusion, payment::ITenderConclusion &tender,
                                   const std::function<QString()> &chooseCrm)
    : TTouchDialog(parent, S("frmEnterVoucher"), S("Enter Your Voucher No.")), m_entry(screen, taken, *this, tender) {
    m_entry.SkipConclusion = skipConclusion;

    edVoucher = new QLineEdit(this);
    edVoucher->setObjectName(S("edVoucher"));
    edVoucher->setMaxLength(40); // the widest number a payment row keeps
    QFont big = edVoucher->font();
    big.setPointSize(24);
    big.setBold(true);
    edVoucher->setFont(big);
    edVoucher->installEventFilter(this);
    Body()->addWidget(edVoucher);

    chkTracking = new QCheckBox(S("Run Voucher Count/Serial Track"), this);
    chkTracking->setObjectName(S("chkTracking"));
    chkTracking->setChecked(m_entry.Settings.Tracking);
    chkTracking->setEnabled(false); // shows the setting; it is not changed here
    Body()->addWidget(chkTracking);

    PanelCustomer = new QFrame(this);
    PanelCustomer->setObjectName(S("PanelCustomer"));
    PanelCustomer->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(PanelCustomer);
    grid->addWidget(new QLabel(S("Customer"), PanelCustomer), 0, 0);
    lcdCust = new QLineEdit(PanelCustomer);
    lcdCust->setObjectName(S("lcdCust"));
    lcdCust->installEventFilter(this);
    grid->addWidget(lcdCust, 0, 1);
    Image2 = new QToolButton(PanelCustomer);
    Image2->setObjectName(S("Image2"));
    Image2->setText(S("Search"));
    // The search and reset buttons take no focus, so pressing one does not by itself move the
    // cursor out of the box being typed in.
    Image2->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(Image2, 0, 2);
    lblReset = new QPushButton(S("RESET"), PanelCustomer);
    lblReset->setObjectName(S("lblReset"));
    lblReset->setAutoDefault(false);
    lblReset->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(lblReset, 0, 3);
    edCustNo = ReadOnlyBox(PanelCustomer, S("edCustNo"));
    edCustName = ReadOnlyBox(PanelCustomer, S("edCustName"));
    grid->addWidget(new QLabel(S("Customer No."), PanelCustomer), 1, 0);
    grid->addWidget(edCustNo, 1, 1, 1, 3);
    grid->addWidget(new QLabel(S("Name"), PanelCustomer), 2, 0);
    grid->addWidget(edCustName, 2, 1, 1, 3);
    // The four address lines fill grid rows 3 to 6 and only the first carries a caption; the phone
    // follows in row 7, so another line would need that row moved.
    for (int i = 0; i < 4; ++i) {
        edAddress[i] = ReadOnlyBox(PanelCustomer, QStringLiteral("edAddress%1").arg(i + 1));
        grid->addWidget(new QLabel(i == 0 ? S("Address") : QString(), PanelCustomer), 3 + i, 0);
        grid->addWidget(edAddress[i], 3 + i, 1, 1, 3);
    }
    edPhone = ReadOnlyBox(PanelCustomer, S("edPhone"));
    grid->addWidget(new QLabel(S("H/Phone"), PanelCustomer), 7, 0);
    grid->addWidget(edPhone, 7, 1, 1, 3);
    Body()->addWidget(PanelCustomer);
    Body()->addStretch(1);
    connect(Image2, &QToolButton::clicked, this, [this] { SearchClick(); });
    connect(lblReset, &QPushButton::clicked, this, [this] { ResetClick(); });

    TdmKELV &sale = screen.Sale();
    // The panel has three states: hidden without CRM, filled but disabled when the sale already
    // has a customer, and otherwise open for input only if a CRM program was chosen.
    if (!m_entry.Settings.CrmEnabled) {
        PanelCustomer->hide();
    } else if (m_entry.SaleHasCustomer()) {
        m_entry.CrmProgram = sale.CrmChosenPath;
        m_entry.ShowSaleCustomer();
        ShowCustomer();
        lcdCust->setText(m_entry.Customer.Id);
        PanelCustomer->setEnabled(false);
    } else {
        // Calling an empty std::function throws, so a caller that passes no chooser gets the
        // sale's path instead.
        m_entry.CrmProgram = chooseCrm ? chooseCrm() : sale.CrmChosenPath;
        PanelCustomer->setEnabled(!m_entry.CrmProgram.isEmpty());
    }
    // This runs after the panel's state is decided: when the chooser returns an empty path, the
    // entry falls back to the sale's path but the panel stays disabled.
    if (m_entry.CrmProgram.isEmpty()) m_entry.CrmProgram = sale.CrmChosenPath;
    edVoucher->setFocus();
}

void TfrmEnterVoucher::SelectVoucherText() {
    edVoucher->setFocus();
    edVoucher->selectAll();
}

void TfrmEnterVoucher::ClearVoucherText() { edVoucher->clear(); }

// Both the panel and the box may have been disabled separately, and Qt gives no focus to a
// disabled widget, so both are enabled before the focus is set.
void TfrmEnterVoucher::AskForCustomer() {
    lcdCust->clear();
    PanelCustomer->setEnabled(true);
    lcdCust->setEnabled(true);
    lcdCust->setFocus();
}

// Copies the entry's customer to the read-only boxes; an empty customer blanks them. The search
// box is left alone, so callers set or clear it themselves.
void TfrmEnterVoucher::ShowCustomer() {
    const auto &c = m_entry.Customer;
    edCustNo->setText(c.Id);
    edCustName->setText(c.Name);
    for (int i = 0; i < 4; ++i) edAddress[i]->setText(c.Address[i]);
    edPhone->setText(c.Telephone);
}

void TfrmEnterVoucher::OkClicked() {
    using O = payment::TVoucherEntry::TOutcome;
    // Starting from Stay means that a failure inside Enter, which leaves this unassigned, closes
    // nothing.
    O outcome = O::Stay;
    // A database failure shows its message; the screen and the sale stay.
    ui::RunReportingFailures([&] { outcome = m_entry.Enter(edVoucher->text()); });
    ShowCustomer();
    if (outcome == O::Ok)
        accept();
    else if (outcome == O::Cancel)
        reject();
}

void TfrmEnterVoucher::CustomerEnter() {
    if (lcdCust->text().trimmed().isEmpty()) return;
    bool found = false;
    ui::RunReportingFailures([&] { found = m_entry.FindCrmCustomer(lcdCust->text()); });
    if (!found) {
        lcdCust->setFocus();
        lcdCust->selectAll();
        return;
    }
    ShowCustomer();
    lcdCust->setText(m_entry.Customer.Id);
    // A found customer locks the box until RESET or AskForCustomer opens it again.
    lcdCust->setEnabled(false);
    edVoucher->setFocus();
    edVoucher->selectAll();
}

void TfrmEnterVoucher::SearchClick() {
    // Locking the box leaves the search button clickable, so the lock is tested here to keep a
    // found customer from being replaced.
    if (!lcdCust->isEnabled() || !PanelCustomer->isEnabled()) return;
    bool found = false;
    ui::RunReportingFailures([&] { found = m_entry.SearchCrmCustomer(); });
    if (!found) {
        lcdCust->setFocus();
        lcdCust->selectAll();
        return;
    }
    ShowCustomer();
    lcdCust->setText(m_entry.Customer.Id);
    lcdCust->setEnabled(false);
}

void TfrmEnterVoucher::ResetClick() {
    // A customer that belongs to the sale cannot be cleared from this screen.
    if (!m_entry.Settings.CrmEnabled || m_entry.SaleHasCustomer()) return;
    m_entry.Customer = {};
    ShowCustomer();
    lcdCust->clear();
    lcdCust->setEnabled(true);
    lcdCust->setFocus();
}

bool TfrmEnterVoucher::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edVoucher) {
                OkClicked();
                // Reporting the key as handled stops Enter from going on to the box and the
                // dialog, which could act on it a second time.
                return true;
            }
            if (watched == lcdCust) {
                CustomerEnter();
                return true;
            }
        }
    }
    return TTouchDialog::eventFilter(watched, event);
}
