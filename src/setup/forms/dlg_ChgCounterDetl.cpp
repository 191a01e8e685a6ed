/*
 * Shows the counter row that TCounterDetail reads and hands the typed texts back to it on OK. The
 * constructor builds the whole form first and reads the row last, so a failed or empty read still
 * leaves a complete form with blank fields. OK closes the dialog only when Change returns true; on
 * false it stays open with what was typed.
 */
#include "setup/forms/dlg_ChgCounterDetl.h"

#include "platform/Errors.h"
#include "platform/forms/FieldKeys.h"
#include "platform/ui/UiService.h"
#include "setup/CounterDetail.h"
#include "setup/forms/dlg_Password.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *CdEdit(QWidget *parent, const char *name, bool readOnly) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    return edit;
}

} // namespace

TdlgChgCounterDetl::TdlgChgCounterDetl(TCounterDetail &detail, QWidget *parent) : QDialog(parent), m_detail(detail) {
    setObjectName(QStringLiteral("dlgChgCounterDetl"));
    setWindowTitle(QStringLiteral("Change Counter Detail"));
    auto *layout = new QVBoxLayout(this);
    auto *pictures = new QHBoxLayout;
    auto *closePicture = new QToolButton(this);
    closePicture->setObjectName(QStringLiteral("imgClose"));
    closePicture->setText(QStringLiteral("Close"));
    connect(closePicture, &QToolButton::clicked, this, &QDialog::reject);
    pictures->addStretch();
    pictures->addWidget(closePicture);
    layout->addLayout(pictures);

    auto *form = new QFormLayout;
    edCounter = CdEdit(this, "edCounter", true);
    edDescription = CdEdit(this, "edDescription", true);
    edTransNo = CdEdit(this, "edTransNo", false);
    edRcptNo = CdEdit(this, "edRcptNo", false);
    edPrefix = CdEdit(this, "edPrefix", false);
    // One character at most. The prefix is left out of the number filter below, so it may be a
    // letter.
    edPrefix->setMaxLength(1);
    edZCount = CdEdit(this, "edZCount", false);
    form->addRow(QStringLiteral("Counter"), edCounter);
    form->addRow(QStringLiteral("Description"), edDescription);
    form->addRow(QStringLiteral("Trans. No. : "), edTransNo);
    form->addRow(QStringLiteral("Rcpt. No. : "), edRcptNo);
    form->addRow(QStringLiteral("Rcpt. Prefix : "), edPrefix);
    form->addRow(QStringLiteral("Z Count : "), edZCount);
    layout->addLayout(form);
    // Digits and "-" are the numbers' characters; the editing keys keep
    // their use, so a number is typed over as in any field.
    for (QLineEdit *e : {edTransNo, edRcptNo, edZCount}) TakeOnlyCharacters(e, IsWholeNumberCharacter);

    auto *buttons = new QHBoxLayout;
    // Fills in both button pointers, which are null until here, so the connect below has to follow
    // it.
    AddOkCancelButtons(this, buttons, bbtnOK, bbtnCancel);
    layout->addLayout(buttons);
    connect(bbtnOK, &QPushButton::clicked, this, &TdlgChgCounterDetl::OkClick);

    // Stays empty when Read finds no row and also when it throws; in the second case the message
    // is shown first.
    std::optional<TCounterRow> row;
    try {
        row = m_detail.Read();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    if (!row) return; // a counter without its row shows no values
    edCounter->setText(row->Code);
    edDescription->setText(row->Description);
    edTransNo->setText(QString::number(row->TransNo));
    edRcptNo->setText(QString::number(row->RcptNo));
    edPrefix->setText(row->Prefix);
    edZCount->setText(QString::number(row->ZCount));
}

void TdlgChgCounterDetl::OkClick() {
    // The texts go over as typed, without conversion. The braces fill by position: transaction
    // number, receipt number, prefix, Z count. As all four are strings, two swapped ones would
    // still compile and land in the wrong fields.
    if (m_detail.Change({edTransNo->text(), edRcptNo->text(), edPrefix->text(), edZCount->text()})) accept();
}
