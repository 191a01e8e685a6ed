/*
 * Takes a cash amount and two remarks and hands them to a cash movement for posting. Typed keys
 * reach m_entry through the event filter and keypad touches reach it through a short timer; after
 * either, the amount box is redrawn from the entry. OK first lets a waiting keypad key act, then
 * posts the text of the box, and the result decides whether the screen closes. A derived class
 * supplies the kind of movement. The entry and the box must be kept in step, because the entry
 * works out the amount but the box is what gets posted.
 */
#include "payment/forms/frm_CashAmount.h"

#include "payment/forms/frm_EntDlg.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt reports the main Enter key and the one on the number pad as different keys, so both are
// tested.
bool IsEnter(const QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLineEdit *MakeRemark(QWidget *parent, const QString &name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The pay-summary remarks hold 40 characters.
    edit->setMaxLength(payment::kCashRemarkLength);
    return edit;
}

} // namespace

TfrmCashAmount::TfrmCashAmount(QWidget *parent, const QString &name, const QString &caption,
                               payment::TCashMovement &movement)
    : TTouchDialog(parent, name, caption), m_movement(movement), m_entry(QString(), movement.Settings().DecimalEntry) {
    imgKeyboard->setObjectName(S("imgTS_Keyboard"));
    pnlOK->setObjectName(S("PanelH1"));
    pnlCancel->setObjectName(S("PanelH2"));

    auto *form = new QGridLayout;
    auto *amountLabel = new QLabel(S("Amount"), this);
    cedAmount = new QLineEdit(this);
    cedAmount->setObjectName(S("cedAmount"));
    cedAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cedAmount->setContextMenuPolicy(Qt::NoContextMenu); // no paste around the key routine
    QFont big = cedAmount->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    cedAmount->setFont(big);
    cedAmount->installEventFilter(this);
    edtRemark1 = MakeRemark(this, S("edtRemark1"));
    edtRemark2 = MakeRemark(this, S("edtRemark2"));
    edtRemark1->installEventFilter(this);
    edtRemark2->installEventFilter(this);
    form->addWidget(amountLabel, 0, 0);
    form->addWidget(cedAmount, 0, 1);
    form->addWidget(new QLabel(S("Remarks"), this), 1, 0);
    form->addWidget(edtRemark1, 1, 1);
    form->addWidget(edtRemark2, 2, 1);
    Body()->addLayout(form);

    panel_TS_Numpad = new QWidget(this);
    panel_TS_Numpad->setObjectName(S("panel_TS_Numpad"));
    auto *pad = new QGridLayout(panel_TS_Numpad);
    // Each key carries its character as the tool tip, which KeypadKey reads back, so changing a
    // hint changes what the key types. Without focus of its own, a touched key leaves the cursor
    // and selection in the amount box.
    auto makeKey = [this, pad](const QString &objectName, const QString &text, const QString &hint, int row, int col) {
        auto *key = new QToolButton(panel_TS_Numpad);
        key->setObjectName(objectName);
        key->setText(text);
        key->setToolTip(hint);
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(60, 48);
        pad->addWidget(key, row, col);
        connect(key, &QToolButton::clicked, this, [this, key] { KeypadClick(key); });
        return key;
    };
    // Laid out as on a calculator, with 7 8 9 on top: 1 goes to row 2, column 0; 5 to row 1,
    // column 1; 9 to row 0, column 2.
    for (int digit = 1; digit <= 9; ++digit)
        imgTS_key[digit] = makeKey(S("imgTS_key%1").arg(digit), QString::number(digit), QString::number(digit),
                                   2 - (digit - 1) / 3, (digit - 1) % 3);
    imgTS_key[0] = makeKey(S("imgTS_key0"), S("0"), S("0"), 3, 0);
    imgTS_keyDot = makeKey(S("imgTS_keyDot"), S("."), S("."), 3, 1);
    imgTS_KeyClear = makeKey(S("imgTS_KeyClear"), S("C"), S("C"), 3, 2);
    Body()->addWidget(panel_TS_Numpad, 0, Qt::AlignHCenter);
    Body()->addStretch(1);
    panel_TS_Numpad->setVisible(KelvBool(S("FRONT POS SETTING"), S("ENABLE TOUCHSCREEN"), false));

    timer_KeyCalculator = new QTimer(this);
    timer_KeyCalculator->setObjectName(S("timer_KeyCalculator"));
    timer_KeyCalculator->setSingleShot(true);
    timer_KeyCalculator->setInterval(100);
    connect(timer_KeyCalculator, &QTimer::timeout, this, [this] {
        // m_pressed is emptied before the key acts, so the same touch cannot be taken up again by
        // OK or by the next touch.
        QToolButton *key = m_pressed;
        m_pressed = nullptr;
        if (key) KeypadKey(key);
    });
}

void TfrmCashAmount::SetAmount(const QString &text) {
    m_entry.SetText(text);
    ShowEntry();
}

QString TfrmCashAmount::Amount() const { return cedAmount->text(); }

void TfrmCashAmount::ShowEntry() { ShowAmountBox(cedAmount, m_entry); }

void TfrmCashAmount::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    m_entry.Show();
    ShowEntry();
    cedAmount->setFocus();
}

// The key shows pressed for the timer's moment, then acts.
void TfrmCashAmount::KeypadClick(QToolButton *key) {
    // A different key touched within the 100 ms makes the waiting one act at once. Touching 1 and
    // then 2 quickly therefore enters 12, with neither digit lost or out of order.
    if (m_pressed && m_pressed != key) KeypadKey(m_pressed);
    m_pressed = key;
    key->setDown(true);
    timer_KeyCalculator->start();
}

void TfrmCashAmount::KeypadKey(QToolButton *key) {
    key->setDown(false);
    if (key == imgTS_KeyClear) {
        m_entry.SetText(QString());
    } else {
        const QString hint = key->toolTip();
        if (hint.isEmpty()) return;
        // The selection lives in the box, so the entry is told of it before the key; a digit typed
        // over the selected amount can then replace it instead of being added to it.
        m_entry.SetSelected(cedAmount->hasSelectedText());
        if (m_entry.Key(hint.at(0)) == payment::TAmountEntry::TKeyResult::Refused) ui::Beep();
    }
    ShowEntry();
}

bool TfrmCashAmount::eventFilter(QObject *watched, QEvent *event) {
    if (watched == cedAmount)
        return AmountBoxEvent(
            cedAmount, m_entry, event, [this] { ShowEntry(); }, [this] { edtRemark1->setFocus(); },
            [this] { CancelClicked(); });
    // Enter walks down the screen: from the first remark to the second, and from there straight to
    // OK.
    if (watched == edtRemark1 && IsEnter(event)) {
        edtRemark2->setFocus();
        return true;
    }
    if (watched == edtRemark2 && IsEnter(event)) {
        OkClicked();
        return true;
    }
    return TTouchDialog::eventFilter(watched, event);
}

void TfrmCashAmount::OkClicked() {
    // A key still showing pressed counts before the amount is read.
    if (m_pressed) {
        // The timer is stopped first, otherwise it would still fire while the posting runs.
        timer_KeyCalculator->stop();
        QToolButton *key = m_pressed;
        m_pressed = nullptr;
        KeypadKey(key);
    }
    using R = payment::TCashMovement::TResult;
    // Starts as Refused so that a failure inside Post, which leaves it unassigned, is treated as a
    // refusal: the screen stays open with the amount ready to be corrected.
    R result = R::Refused;
    // Both keys are off while Post runs, so a second touch can neither post again nor close the
    // screen under it.
    pnlOK->setEnabled(false);
    pnlCancel->setEnabled(false);
    ui::RunReportingFailures(
        [&] { result = m_movement.Post(Kind(), Amount(), edtRemark1->text(), edtRemark2->text()); });
    pnlOK->setEnabled(true);
    pnlCancel->setEnabled(true);
    switch (result) {
    case R::Posted: accept(); break;
    case R::Refused:
        cedAmount->setFocus();
        m_entry.Show();
        ShowEntry();
        break;
    // The screen is left as it is, neither closed nor given a new focus.
    case R::InProgress: break;
    }
}
