// The fast-track cash dialog of a redemption.
#include "payment/forms/fm_RedeemPymt.h"

#include "payment/forms/frm_EntDlg.h"
#include "platform/Latin1.h"

#include "devices/PoleDisplay.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

// The labels, the proposed amount and the pole text are all set here, before the dialog is shown.
// The exact due stays in m_cashDue, because OK checks the typed amount against that and not
// against the rounded label.
Tfm_RedeemPymt::Tfm_RedeemPymt(QWidget *parent, TdmKELV &sale, Currency cashDue, double points)
    : TTouchDialog(parent, S("fm_RedeemPymt"), S("Fast Track Payment")), m_sale(sale), m_cashDue(cashDue),
      m_entry(QString(), true) {
    auto *grid = new QGridLayout;
    Body()->addLayout(grid);
    grid->addWidget(new QLabel(S("Point value"), this), 0, 0);
    lbPoint = new QLabel(FormatFloat(S("#0.00"), points), this);
    lbPoint->setObjectName(S("lbPoint"));
    grid->addWidget(lbPoint, 0, 1);
    grid->addWidget(new QLabel(S("Cash value"), this), 1, 0);
    lbCash = new QLabel(FormatFloat(S("#0.00"), cashDue.ToDouble()), this);
    lbCash->setObjectName(S("lbCash"));
    grid->addWidget(lbCash, 1, 1);
    grid->addWidget(new QLabel(S("CASH"), this), 2, 0);
    cedPrice = new QLineEdit(this);
    cedPrice->setObjectName(S("cedPrice"));
    cedPrice->setAlignment(Qt::AlignRight);
    cedPrice->installEventFilter(this);
    grid->addWidget(cedPrice, 2, 1);
    Body()->addStretch();
    // The entry holds the amount and the box mirrors it, so the proposal goes into the entry
    // first. A due of 12.5 is proposed as 12.50.
    m_entry.SetText(FormatFloat(S("#0.00"), RoundAmount(2, cashDue).ToDouble()));
    ShowEntry();
    // The pole display shows what is due.
    const int width = devices::PoleDisplayWidth();
    // The amount is filled up on the left to the display's width, which puts it at the right edge
    // of the second line: at width 20, 12.50 gets 15 spaces before it. The sign is dropped.
    devices::ShowCustomerDisplay(PadRight(S("Total Due"), width) + S("\r\n") +
                                     PadLeft(FormatFloat(S("#,0.00"), std::abs(cashDue.ToDouble())), width),
                                 false);
}

void Tfm_RedeemPymt::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    m_entry.Show();
    ShowEntry();
    cedPrice->setFocus();
}

void Tfm_RedeemPymt::ShowEntry() { ShowAmountBox(cedPrice, m_entry); }

bool Tfm_RedeemPymt::eventFilter(QObject *watched, QEvent *event) {
    if (watched != cedPrice) return TTouchDialog::eventFilter(watched, event);
    return AmountBoxEvent(
        cedPrice, m_entry, event, [this] { ShowEntry(); }, [this] { OkClicked(); }, [this] { CancelClicked(); });
}

// Ends an OK that failed: once the message is closed, the entry is presented anew and the dialog
// stays open, since accept is not called.
void Tfm_RedeemPymt::Refused(const QString &message) {
    ui::ShowError(message);
    m_entry.Show();
    ShowEntry();
    cedPrice->setFocus();
}

void Tfm_RedeemPymt::OkClicked() {
    Currency typed;
    try {
        // The commas are taken out of a copy of the text, so 1,234.50 is parsed as 1234.50 while
        // the box keeps what it shows.
        typed = Currency::FromDouble(ParseAmount(cedPrice->text().remove(QLatin1Char(','))));
    } catch (const std::exception &) {
        Refused(S("Invalid Amount !"));
        return;
    }
    if (!dmFCustomer) {
        Refused(S("Cash Payment Not Found !"));
        return;
    }
    // The table must be open before its field is read; with no open sale the check runs as for a
    // sale that is not a redemption.
    const bool redemption = m_sale.tblSales.Active() &&
                            m_sale.tblSales.FieldByName(S("SALES_STATUS"))->AsString().trimmed() == QLatin1String("RD");
    payment::TFastTrackCheck check;
    try {
        check = payment::CheckFastTrack(dmFCustomer->TblMasPymt, m_cashDue, typed, redemption);
    } catch (const std::exception &e) {
        Refused(QString::fromUtf8(e.what()));
        return;
    }
    if (!check.Payment) {
        if (check.DiscountReset) m_sale.ClearSubtotalDisc();
        Refused(check.Error);
        return;
    }
    // Set before accept, because the caller reads Payment only after exec has returned Accepted.
    Payment = check.Payment;
    accept();
}

std::optional<payment::TFastTrackPayment> ShowFastTrackPayment(QWidget *parent, TdmKELV &sale, Currency cashDue,
                                                               double points) {
    Tfm_RedeemPymt dlg(parent, sale, cashDue, points);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Payment;
}
