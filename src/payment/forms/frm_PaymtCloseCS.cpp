// The customer-payment tender form: layout and wiring; the decisions are
// TCustomerPayment's.
#include "payment/forms/frm_PaymtCloseCS.h"

#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/u_SysUtil.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs one customer payment as a modal dialog. ExecutePayment starts the payment object, fills the
// list from its items and enters the event loop; from then on keys, clicks and row changes are
// passed to m_payment inside Guarded, which reports a failure and redraws the form from the
// payment's state. The form holds no amounts itself, so the payment must change first and the
// widgets follow. The form ends in ConcludeClick or CloseClick, which set m_closing before done()
// so that closeEvent and reject do not ask the payment again.
QPushButton *KeyPanel(QWidget *parent, const QString &caption, const QString &shortcut) {
    auto *b = new QPushButton(caption + S("\n") + shortcut, parent);
    b->setMinimumSize(140, 64);
    // Without focus of their own, the buttons leave it on the list when clicked, and the list's
    // event filter goes on receiving the typed digits.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// The payment receives this form as its view while the widget pointers are still null, so its
// constructor must not call back into the view. m_devices is declared before m_payment and is
// therefore built when it is passed on.
TfrmPaymtCloseCS::TfrmPaymtCloseCS(QWidget *parent, TdmKELV &sale, ITenderSalesScreen &salesScreen)
    : QDialog(parent), m_sale(sale), m_salesScreen(salesScreen), m_devices(sale, salesScreen),
      m_payment(sale, *this, m_devices) {
    setObjectName(S("frmPaymtCloseCS"));
    setModal(true);
    resize(KelvInt(S("FRONT POS SETTING"), S("SCREEN_RESOLUTION_WIDTH"), 1024),
           KelvInt(S("FRONT POS SETTING"), S("SCREEN_RESOLUTION_HEIGHT"), 768));
    // Read once for the life of the form; ExecutePayment does not read the settings again.
    m_payment.Settings = payment::TCustomerPaymentSettings::Read();

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    lbPayment = new QListWidget(this);
    lbPayment->setObjectName(S("lbPayment"));
    QFont big = lbPayment->font();
    big.setPointSize(16);
    lbPayment->setFont(big);
    left->addWidget(lbPayment);
    root->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(S("lblTotal"));
    lblTotal->setFont(big);
    right->addWidget(lblTotal);
    DBEdAmt = new QLineEdit(this);
    DBEdAmt->setObjectName(S("DBEdAmt"));
    DBEdAmt->setReadOnly(true);
    DBEdAmt->setFocusPolicy(Qt::NoFocus);
    DBEdAmt->setAlignment(Qt::AlignRight);
    QFont amountFont = big;
    amountFont.setPointSize(28);
    DBEdAmt->setFont(amountFont);
    right->addWidget(DBEdAmt);
    lblRemaining = new QLabel(this);
    lblRemaining->setObjectName(S("lblRemaining"));
    right->addWidget(lblRemaining);
    auto *detail = new QLabel(S("Detail"), this);
    right->addWidget(detail);
    lblPaidRows = new QLabel(this);
    lblPaidRows->setObjectName(S("lblPaidRows"));
    lblPaidRows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    right->addWidget(lblPaidRows, 1);
    auto *keys = new QHBoxLayout;
    BBtnConclude = KeyPanel(this, S("Conclude"), S("ENTER"));
    BBtnConclude->setObjectName(S("BBtnConclude"));
    BBtnClose = KeyPanel(this, S("Close"), S("ESC"));
    BBtnClose->setObjectName(S("BBtnClose"));
    keys->addWidget(BBtnConclude);
    keys->addWidget(BBtnClose);
    right->addLayout(keys);
    root->addLayout(right, 1);

    connect(BBtnConclude, &QPushButton::clicked, this, [this] { ConcludeClick(); });
    connect(BBtnClose, &QPushButton::clicked, this, [this] { CloseClick(); });
    connect(lbPayment, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row the payment already holds is no new choice; going on would overwrite a typed
        // amount with the amount due.
        if (row == m_payment.Selected()) return;
        Guarded([&] {
            m_payment.Select(row);
            m_payment.FillDueAmount();
        });
    });
    lbPayment->installEventFilter(this);
}

TfrmPaymtCloseCS::~TfrmPaymtCloseCS() = default;

void TfrmPaymtCloseCS::FocusList() { lbPayment->setFocus(); }

void TfrmPaymtCloseCS::AmountChanged() { DBEdAmt->setText(m_payment.AmountText); }

void TfrmPaymtCloseCS::ShowDetailGrid() { lblPaidRows->show(); }

// The redraw follows a failed step too, so the form shows what the payment really holds. Nothing
// is returned: callers learn of a failure from a local flag the step did not get to set.
void TfrmPaymtCloseCS::Guarded(const std::function<void()> &run) {
    ui::RunReportingFailures(run);
    ShowState();
}

void TfrmPaymtCloseCS::ShowState() {
    const QString picture = S("#,##0.00");
    lblTotal->setText(S("Total ") + FormatFloat(picture, m_payment.AmountAsked.ToDouble()));
    lblRemaining->setText(S("Balance ") + FormatFloat(picture, m_payment.AmountRemaining.ToDouble()));
    DBEdAmt->setText(m_payment.AmountText);
    if (lbPayment->currentRow() != m_payment.Selected()) {
        // Signals are off because moving the row here would otherwise run the row handler, which
        // selects again and refills the amount.
        lbPayment->blockSignals(true);
        lbPayment->setCurrentRow(m_payment.Selected());
        lbPayment->blockSignals(false);
    }
}

int TfrmPaymtCloseCS::ExecutePayment(const QString &kind, bool refund, double amount) {
    bool started = false;
    Guarded([&] {
        m_payment.Start(kind, refund, amount);
        started = true;
    });
    // Start failed and was reported, so the form is not shown at all.
    if (!started) return QDialog::Rejected;
    setWindowTitle(m_payment.Caption());
    // Refilling the list is not a choice by the cashier, so the row handler must not hear of it.
    lbPayment->blockSignals(true);
    lbPayment->clear();
    for (const auto &t : m_payment.Items()) lbPayment->addItem(t.Caption);
    lbPayment->blockSignals(false);
    // The redraw in Guarded ran before the list was refilled; this one highlights the selected row
    // among the new items.
    ShowState();
    lbPayment->setFocus();
    // An earlier run leaves the flag true. Kept so, it would let the window close without asking
    // CloseQuery.
    m_closing = false;
    return exec();
}

void TfrmPaymtCloseCS::ConcludeClick() {
    using R = payment::TCustomerPayment::TResult;
    // Stays NotRun when Conclude fails, which keeps the form open. A part payment keeps it open as
    // well, and only the count of stored rows changes, for example to "2 payment(s) stored".
    R result = R::NotRun;
    Guarded([&] { result = m_payment.Conclude(); });
    lblPaidRows->setText(m_payment.StoredRows > 0 ? QString::number(m_payment.StoredRows) + S(" payment(s) stored")
                                                  : QString());
    if (result == R::Finished) {
        m_closing = true;
        done(QDialog::Accepted);
    }
}

void TfrmPaymtCloseCS::CloseClick() {
    // A failing CloseQuery counts as a refusal, so the form stays open.
    bool close = false;
    Guarded([&] { close = m_payment.CloseQuery(); });
    if (!close) return;
    m_closing = true;
    done(QDialog::Rejected);
}

void TfrmPaymtCloseCS::reject() {
    if (m_closing) {
        QDialog::reject();
        return;
    }
    CloseClick();
}

void TfrmPaymtCloseCS::closeEvent(QCloseEvent *event) {
    if (m_closing) {
        event->accept();
        return;
    }
    // The event is refused first; if the payment agrees, CloseClick ends the dialog itself through
    // done().
    event->ignore();
    CloseClick();
}

void TfrmPaymtCloseCS::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        CloseClick();
        return;
    }
    // Reached when the focus is not on the list. Unlike Enter on the list, this concludes without
    // applying the highlighted type first.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ConcludeClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmPaymtCloseCS::eventFilter(QObject *watched, QEvent *event) {
    if (watched != lbPayment || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        Guarded([&] { m_payment.DeleteKey(); });
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter applies the highlighted type, then concludes.
        if (!m_payment.Ready) return true;
        // Remains false when the type is refused or the step fails, and then nothing is concluded.
        bool applied = false;
        Guarded([&] { applied = m_payment.ValidatePayType(true); });
        if (applied) ConcludeClick();
        return true;
    }
    const QString text = k->text();
    // These keys are swallowed so that the list does not use them for its own search by typing:
    // "12.5" becomes four DigitKey calls. Arrows and Escape pass on.
    if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.'))) {
        Guarded([&] { m_payment.DigitKey(text[0]); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
