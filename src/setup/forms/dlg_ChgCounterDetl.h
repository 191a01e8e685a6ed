#pragma once
// "Change Counter Detail": the logged-in counter's numbering row, its
// numbers and receipt prefix open to a supervisor who passed the access code.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TCounterDetail;

class TdlgChgCounterDetl : public QDialog {
    Q_OBJECT
public:
    explicit TdlgChgCounterDetl(TCounterDetail &detail, QWidget *parent = nullptr);

    QLineEdit *edCounter = nullptr, *edDescription = nullptr;
    QLineEdit *edTransNo = nullptr, *edRcptNo = nullptr, *edPrefix = nullptr, *edZCount = nullptr;
    QPushButton *bbtnOK = nullptr, *bbtnCancel = nullptr;

private:
    void OkClick();

    TCounterDetail &m_detail;
};
