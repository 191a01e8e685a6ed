#pragma once
// The program's own message box: an error look (picture and "OK [Esc]") and a
// confirmation look (picture, "OK" and "Cancel"). The answer is 1 when an OK
// button was pressed, else 0. The box has its design size, 313 by 214, and
// grows where a long message needs more, so the whole text always shows.
#include <QDialog>

class QLabel;
class QPushButton;

class TdlgMessageDlg : public QDialog {
    Q_OBJECT
public:
    explicit TdlgMessageDlg(QWidget *parent = nullptr);

    QLabel *lblMessage;
    QLabel *imgError, *imgConfirm;
    QPushButton *btnOK, *btnCancel, *btnErrorOK;

    // kind is compared in upper case with "MTERROR" and "MTCONFIRMATION";
    // any other kind shows neither picture nor button.
    int Execute(const QString &message, const QString &kind);
    // Lays the window out for the message without showing it.
    void Prepare(const QString &message, const QString &kind);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FitMessage();
};

// The answer of the last box: 0 when a box is created, 1 when OK was pressed.
extern int MessageDlgAnswer;
