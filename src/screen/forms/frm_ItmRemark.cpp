/*
 * Edits one remark and closes with OK only when RemarkFitsReceipt accepts the text. Nothing is
 * stored here: the caller reads the result through Remark() while the dialog object still exists.
 */
#include "screen/forms/frm_ItmRemark.h"

#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "screen/LineEdits.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QVBoxLayout>

TfrmItmRemark::TfrmItmRemark(QWidget *parent, const QString &remark, bool receipt80Column)
    : TTouchDialog(parent, S("frmItmRemark"), S("Enter Item Remark")), m_receipt80Column(receipt80Column) {
    pnlRemark = new QFrame(this);
    pnlRemark->setObjectName(S("pnlRemark"));
    pnlRemark->setFrameShape(QFrame::StyledPanel);
    auto *inner = new QVBoxLayout(pnlRemark);
    inner->setContentsMargins(4, 4, 4, 4);
    memRemark = new QPlainTextEdit(pnlRemark);
    memRemark->setObjectName(S("memRemark"));
    memRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves the focus on instead of putting a tab character into the remark.
    memRemark->setTabChangesFocus(true);
    // Enter starts a new remark line; the OK panel or F1 confirms.
    memRemark->setPlainText(remark);
    inner->addWidget(memRemark);
    Body()->addWidget(pnlRemark, 1);
}

QString TfrmItmRemark::Remark() const { return memRemark->toPlainText(); }

void TfrmItmRemark::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    memRemark->setFocus();
    // The caret goes behind the text already there, so typing continues the remark.
    memRemark->moveCursor(QTextCursor::End);
}

void TfrmItmRemark::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F1) {
        OkClicked();
        return;
    }
    TTouchDialog::keyPressEvent(event);
}

void TfrmItmRemark::OkClicked() {
    // The check runs on the whole text at OK, not while typing; a refused remark stays in the memo
    // to be shortened.
    if (!screen::RemarkFitsReceipt(Remark(), m_receipt80Column)) {
        ui::ShowInfo(screen::kRemarkTooLong);
        memRemark->setFocus();
        return;
    }
    accept();
}
