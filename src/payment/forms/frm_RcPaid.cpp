/*
 * Lets one cash amount form post either of two movements, chosen by a pair of radio buttons. The
 * buttons hold the only copy of the choice: clicks and the F1 and F2 actions change them, and the
 * window title, the heading and the movement kind are read back from them.
 */
#include "payment/forms/frm_RcPaid.h"
#include "platform/Latin1.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmRcPaid::TfrmRcPaid(QWidget *parent, payment::TCashMovement &movement)
    : TfrmCashAmount(parent, S("frmRcPaid"), S("Receive"), movement) {
    rgRcPd = new QGroupBox(S("Options "), this);
    rgRcPd->setObjectName(S("rgRcPd"));
    auto *options = new QHBoxLayout(rgRcPd);
    rbReceive = new QRadioButton(S("[ F1 ] Receive"), rgRcPd);
    rbPaidOut = new QRadioButton(S("[ F2 ] Paid Out"), rgRcPd);
    for (QRadioButton *b : {rbReceive, rbPaidOut}) {
        b->setFocusPolicy(Qt::NoFocus);
        options->addWidget(b);
        // A change toggles both buttons, one off and one on; only the one switched on refreshes
        // the caption.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ShowItemCaption();
        });
    }
    rbReceive->setChecked(true);
    Body()->insertWidget(0, rgRcPd);

    actRc = new QAction(S("Receive"), this);
    actRc->setObjectName(S("actRc"));
    actRc->setShortcut(Qt::Key_F1);
    actPd = new QAction(S("Paid Out"), this);
    actPd->setObjectName(S("actPd"));
    actPd->setShortcut(Qt::Key_F2);
    for (QAction *a : {actRc, actPd}) {
        // The keys work wherever the focus is in the window; the buttons themselves take none, so
        // a click leaves it in place.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(actRc, &QAction::triggered, this, [this] { SetItemIndex(0); });
    connect(actPd, &QAction::triggered, this, [this] { SetItemIndex(1); });
    ShowItemCaption();
}

int TfrmRcPaid::ItemIndex() const { return rbPaidOut->isChecked() ? 1 : 0; }

// An index other than 1 selects receive.
void TfrmRcPaid::SetItemIndex(int index) { (index == 1 ? rbPaidOut : rbReceive)->setChecked(true); }

payment::TCashMovementKind TfrmRcPaid::Kind() const {
    return ItemIndex() == 1 ? payment::TCashMovementKind::PaidOut : payment::TCashMovementKind::ReceiveAmount;
}

// The caption and the heading follow the option: its text after "]".
void TfrmRcPaid::ShowItemCaption() {
    const QString text = (ItemIndex() == 1 ? rbPaidOut : rbReceive)->text();
    // "[ F2 ] Paid Out" gives " Paid Out", with the blank after the bracket; a text without "]"
    // would be taken whole.
    const QString caption = text.mid(text.indexOf(QLatin1Char(']')) + 1);
    setWindowTitle(caption);
    Heading->setText(caption);
}

void TfrmRcPaid::OkClicked() {
    // The option cannot change while its row is being posted.
    rgRcPd->setEnabled(false);
    TfrmCashAmount::OkClicked();
    rgRcPd->setEnabled(true);
}
