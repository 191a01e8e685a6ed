/*
 * Asks for a new price for the sale line and keys it in the manner of a cash register. The event
 * filter takes over the keyboard of the price field: digits and Backspace go through TypeKey,
 * which lets the amount entry work out the new text. The field itself holds the current value
 * between keys, since the touch keypad writes to it as well. OkClicked passes that text to the
 * price entry, whose result closes the dialog or leaves it open.
 */
#include "screen/forms/frm_PriceChange.h"

#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "platform/forms/FieldKeys.h"
#include "platform/forms/TouchNumPad.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *ShownField(QWidget *parent, const QString &name, const QString &text) {
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setEnabled(false);
    return e;
}

} // namespace

TfrmPriceChange::TfrmPriceChange(QWidget *parent, screen::TSalesScreen &screen, const QString &caption, bool touch)
    : TTouchDialog(parent, S("frmPriceChange"), caption), m_entry(screen, caption),
      m_typed(QString(), NumberWithDecimalPlaces) {
    auto *fields = new QFormLayout;
    wwDBEdit2 = ShownField(this, S("wwDBEdit2"), m_entry.Description);
    wwDBEdit1 = ShownField(this, S("wwDBEdit1"), m_entry.PriceText);
    cedPrice = new QLineEdit(m_entry.PriceText, this);
    cedPrice->setObjectName(S("cedPrice"));
    cedPrice->setAlignment(Qt::AlignRight);
    QFont big = cedPrice->font();
    big.setPointSize(big.pointSize() * 2);
    cedPrice->setFont(big);
    cedPrice->installEventFilter(this);
    fields->addRow(S("Description"), wwDBEdit2);
    fields->addRow(S("Price"), wwDBEdit1);
    fields->addRow(caption, cedPrice);
    Body()->addLayout(fields);

    panel_TS_Numpad = new TTouchNumPad(this, cedPrice);
    panel_TS_Numpad->setVisible(touch);
    Body()->addWidget(panel_TS_Numpad, 1, Qt::AlignHCenter);
    Body()->addStretch(1);
}

void TfrmPriceChange::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    cedPrice->setFocus();
    cedPrice->selectAll();
}

bool TfrmPriceChange::eventFilter(QObject *watched, QEvent *event) {
    if (watched != cedPrice || event->type() != QEvent::KeyPress) return TTouchDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OkClicked(); return true;
    case Qt::Key_Escape: reject(); return true;
    // Backspace goes the same way as the digits, so the amount entry also decides what a deletion
    // leaves, not the line edit.
    case Qt::Key_Backspace: TypeKey(QLatin1Char('\b')); return true;
    default: break;
    }
    // Digits go in as on a cash register; any other character (the point
    // and the minus sign too) is dropped. The keys that type no character
    // (arrows, Tab, Ctrl+A) keep their use.
    const QChar typed = TypedCharacter(key);
    if (typed.isNull()) return TTouchDialog::eventFilter(watched, event);
    if (IsDigitCharacter(typed)) TypeKey(typed);
    return true;
}

// The entry is loaded from the field before each key, because keypad input changes the field
// without passing here. Only whether something is selected is handed over, not which part.
void TfrmPriceChange::TypeKey(QChar key) {
    m_typed.SetText(cedPrice->text());
    m_typed.SetSelected(cedPrice->hasSelectedText());
    if (m_typed.Key(key) == payment::TAmountEntry::TKeyResult::Refused) ui::Beep();
    // Setting the text drops the selection. The price selected at opening therefore counts as
    // selected for the first key only, and the next digit joins what was typed.
    cedPrice->setText(m_typed.Text());
    cedPrice->end(false);
}

void TfrmPriceChange::OkClicked() {
    // A key still on show on the keypad belongs to the entry.
    panel_TS_Numpad->FinishPressedKey();
    // Stays Refused if Confirm throws, which keeps the dialog open for another try.
    screen::TEntryResult result = screen::TEntryResult::Refused;
    ui::RunReportingFailures([&] { result = m_entry.Confirm(cedPrice->text()); });
    switch (result) {
    case screen::TEntryResult::Accepted: accept(); break;
    case screen::TEntryResult::Cancelled: reject(); break;
    case screen::TEntryResult::Refused: cedPrice->setFocus(); break;
    }
}
