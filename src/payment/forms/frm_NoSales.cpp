/*
 * Asks the cashier for one remark in a touch dialog. Enter in the box does the same as the
 * dialog's OK, and the opener reads the text through Remark() after the dialog has closed.
 */
#include "payment/forms/frm_NoSales.h"

#include "payment/CashMovement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmNoSales::TfrmNoSales(QWidget *parent)
    : TTouchDialog(parent, QStringLiteral("frmNoSales"), QStringLiteral("No Sales")) {
    imgKeyboard->setObjectName(QStringLiteral("imgTS_Keyboard"));
    Label1 = new QLabel(QStringLiteral("No Sales Remark"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ednSales = new QLineEdit(this);
    ednSales->setObjectName(QStringLiteral("ednSales"));
    // Stored as the pay-summary row's first remark of 40 characters.
    ednSales->setMaxLength(payment::kCashRemarkLength);
    // Sends the box's key presses to eventFilter below, where Enter is caught before the line edit
    // handles it.
    ednSales->installEventFilter(this);
    Body()->addWidget(Label1);
    Body()->addWidget(ednSales);
    Body()->addStretch(1);
}

QString TfrmNoSales::Remark() const { return ednSales->text(); }

void TfrmNoSales::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    ednSales->setFocus();
}

bool TfrmNoSales::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ednSales && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkClicked();
            // The key press ends here, so neither the box nor the dialog acts on the same Enter
            // again.
            return true;
        }
    }
    return TTouchDialog::eventFilter(watched, event);
}
