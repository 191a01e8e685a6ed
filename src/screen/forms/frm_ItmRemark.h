#pragma once
// The remark of the current sale line: free text the receipt prints under
// the item. The dialog only collects the text; the sales screen stores it
// on the line when the dialog ends with OK.
#include "platform/forms/TouchDialog.h"

class QFrame;
class QPlainTextEdit;

class TfrmItmRemark : public TTouchDialog {
    Q_OBJECT
public:
    // remark: the line's remark as it stands; receipt80Column: the receipt
    // is of the 80-column kind, which takes remark lines of any length.
    TfrmItmRemark(QWidget *parent, const QString &remark, bool receipt80Column);

    QFrame *pnlRemark = nullptr;
    QPlainTextEdit *memRemark = nullptr;

    QString Remark() const;

    // A line too long for the receipt keeps the dialog open with
    // "Line(s) Exceed 40 Character !".
    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    // F1 confirms like the OK panel; the memo passes it on.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_receipt80Column = false;
};
