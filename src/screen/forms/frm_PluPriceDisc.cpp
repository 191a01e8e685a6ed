/*
 * Lets the cashier key a new unit price for one sale line and shows the resulting discount and new
 * total while typing. The texts on show come from the entry object, which does the arithmetic; the
 * dialog only copies them into its widgets. Each change of the price field, from keyboard or
 * keypad, passes through PriceTyped to refresh the two result figures. OkClicked hands the final
 * text to the entry, whose answer closes the dialog or keeps it open.
 */
#include "screen/forms/frm_PluPriceDisc.h"

#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "platform/forms/FieldKeys.h"
#include "platform/forms/TouchNumPad.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *ShownField(QWidget *parent, const QString &name, const QString &text) {
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setEnabled(false);
    return e;
}

QLabel *Figure(QWidget *parent, const QString &name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TfrmPluPriceDisc::TfrmPluPriceDisc(QWidget *parent, screen::TSalesScreen &screen, const QString &caption, bool touch)
    : TTouchDialog(parent, S("frmPluPriceDisc"), caption), m_entry(screen, caption) {
    auto *fields = new QFormLayout;
    wwDBEdit2 = ShownField(this, S("wwDBEdit2"), m_entry.Description);
    wwDBEdit1 = ShownField(this, S("wwDBEdit1"), m_entry.Barcode);
    edtPrice = Figure(this, S("edtPrice"), m_entry.PriceText);
    edtQuantity = Figure(this, S("edtQuantity"), m_entry.QuantityText);
    edtTotal = Figure(this, S("edtTotal"), m_entry.TotalText);
    // The start text goes in before textChanged is connected, so filling the field does not count
    // as typing.
    edtEnterPrice = new QLineEdit(m_entry.StartText, this);
    edtEnterPrice->setObjectName(S("edtEnterPrice"));
    edtEnterPrice->setAlignment(Qt::AlignRight);
    edtEnterPrice->installEventFilter(this);
    edtDisc = Figure(this, S("edtDisc"), m_entry.DiscText);
    edtNewTotal = Figure(this, S("edtNewTotal"), m_entry.NewTotalText);
    fields->addRow(S("Description"), wwDBEdit2);
    fields->addRow(S("Bar Code"), wwDBEdit1);
    fields->addRow(S("Item Price"), edtPrice);
    fields->addRow(S("Quantity"), edtQuantity);
    fields->addRow(S("Total Price"), edtTotal);
    fields->addRow(S("Please enter your item price"), edtEnterPrice);
    fields->addRow(S("DISCOUNT-"), edtDisc);
    fields->addRow(S("New -> Total Price"), edtNewTotal);
    Body()->addLayout(fields);
    connect(edtEnterPrice, &QLineEdit::textChanged, this, [this](const QString &text) { PriceTyped(text); });

    // The keypad is made even without a touch screen and merely hidden, because OkClicked calls it
    // without a null test.
    panel_TS_Numpad = new TTouchNumPad(this, edtEnterPrice);
    panel_TS_Numpad->setVisible(touch);
    Body()->addWidget(panel_TS_Numpad, 1, Qt::AlignHCenter);
    Body()->addStretch(1);
}

void TfrmPluPriceDisc::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    edtEnterPrice->setFocus();
    edtEnterPrice->selectAll();
}

void TfrmPluPriceDisc::PriceTyped(const QString &text) {
    // On false the two figures keep their last texts.
    if (!m_entry.PriceTyped(text)) return;
    edtDisc->setText(m_entry.DiscText);
    edtNewTotal->setText(m_entry.NewTotalText);
}

bool TfrmPluPriceDisc::eventFilter(QObject *watched, QEvent *event) {
    if (watched != edtEnterPrice || event->type() != QEvent::KeyPress) return TTouchDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        OkClicked();
        // The key ends here; passed on, the dialog's own handling of Enter could act on it a
        // second time.
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Digits and the point are the price's characters; any other character
    // is dropped, the editing keys keep their use.
    return RefusedCharacter(event, [](QChar c) { return IsDigitCharacter(c) || c == QLatin1Char('.'); }) ||
           TTouchDialog::eventFilter(watched, event);
}

void TfrmPluPriceDisc::OkClicked() {
    // The keypad comes first: a key still pressed there can change the text that Confirm reads
    // below.
    panel_TS_Numpad->FinishPressedKey();
    // Refused is the starting value so that a Confirm which throws leaves the dialog open, with
    // the focus back in the price.
    screen::TEntryResult result = screen::TEntryResult::Refused;
    ui::RunReportingFailures([&] { result = m_entry.Confirm(edtEnterPrice->text()); });
    switch (result) {
    case screen::TEntryResult::Accepted: accept(); break;
    case screen::TEntryResult::Cancelled: reject(); break;
    case screen::TEntryResult::Refused: edtEnterPrice->setFocus(); break;
    }
}
