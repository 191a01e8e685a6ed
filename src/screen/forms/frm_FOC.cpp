/*
 * Edits the sale header's three remarks and, on OK, passes them to ConfirmFreeOfCharge. The
 * constructor only reads the header, so closing the form without OK leaves it as it was. Enter
 * leads from one remark to the next and confirms from the third.
 */
#include "screen/forms/frm_FOC.h"

#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/PriceEntry.h"
#include "screen/SalesScreen.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmFOC::TfrmFOC(QWidget *parent, screen::TSalesScreen &screen)
    : TTouchDialog(parent, S("frmFOC"), S("Free of Charge")), m_screen(screen) {
    auto *fields = new QFormLayout;
    TDataSet &header = screen.Sale.tblSales;
    // The addresses of the members let one loop set all three: i = 0 creates edtRmk1 and reads
    // SALES_REMARK1.
    QLineEdit **edits[3] = {&edtRmk1, &edtRmk2, &edtRmk3};
    for (int i = 0; i < 3; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(S("edtRmk%1").arg(i + 1));
        // The header's remark fields: what they hold shows, and they hold
        // 40 characters.
        e->setMaxLength(40);
        e->setText(header.FieldByName(S("SALES_REMARK%1").arg(i + 1))->AsString());
        // Remarks are written in capitals.
        connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
            if (text == text.toUpper()) return;
            // setText sends the caret to the end, so its place is kept for typing in mid-text.
            const int at = e->cursorPosition();
            e->setText(text.toUpper());
            e->setCursorPosition(at);
        });
        e->installEventFilter(this);
        fields->addRow(S("Remark [%1]").arg(i + 1), e);
        *edits[i] = e;
    }
    Body()->addLayout(fields);
    Body()->addStretch(1);
}

void TfrmFOC::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    edtRmk1->setFocus();
}

bool TfrmFOC::eventFilter(QObject *watched, QEvent *event) {
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || event->type() != QEvent::KeyPress) return TTouchDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (edit == edtRmk3)
            OkClicked();
        else
            (edit == edtRmk1 ? edtRmk2 : edtRmk3)->setFocus();
        return true;
    }
    // Esc belongs to the form, not to a remark being typed.
    return key == Qt::Key_Escape;
}

void TfrmFOC::OkClicked() {
    // Set only when ConfirmFreeOfCharge returns normally. If it throws, the exception is dealt
    // with by RunReportingFailures, done stays false and the form stays open with the remarks as
    // typed.
    bool done = false;
    ui::RunReportingFailures([&] {
        screen::ConfirmFreeOfCharge(m_screen, {edtRmk1->text(), edtRmk2->text(), edtRmk3->text()});
        done = true;
    });
    if (done) accept();
}
