#pragma once
// The amount entry dialog: one amount or percentage, typed on the keyboard
// or the on-screen keyboard the way a cash register takes it, under a
// prompt and up to three lines that tell what it is for (for an item
// discount: the bar code, the description and the quantity line). What a
// key does to the amount is TAmountEntry's; the dialog shows it.
#include "payment/AmountEntry.h"
#include "platform/forms/TouchDialog.h"

#include <functional>

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;

// The key as an amount box's logic takes it: typed text, or Enter ('\r'),
// Backspace ('\b') and Esc (0x1B); a null character for any other key.
QChar AmountEntryKey(const QKeyEvent *k);

// The entry's text in its box, wholly selected or with the cursor at the end.
void ShowAmountBox(QLineEdit *box, const payment::TAmountEntry &entry);

// An event of an amount box run through its entry: leaving the box ends the
// entry; a key goes through the entry (replacing a selected amount), and
// Enter accepts, Esc cancels. True when the event was taken.
bool AmountBoxEvent(QLineEdit *box, payment::TAmountEntry &entry, QEvent *event, const std::function<void()> &show,
                    const std::function<void()> &accept, const std::function<void()> &cancel);

class TfrmEntDlg : public TTouchDialog {
    Q_OBJECT
public:
    TfrmEntDlg(QWidget *parent, const QString &caption);

    QFrame *Panel7 = nullptr, *Panel8 = nullptr, *Panel5 = nullptr;
    QLabel *Label1 = nullptr; // the prompt
    QLabel *LabelName1 = nullptr, *LabelName2 = nullptr, *LabelName3 = nullptr;
    QLineEdit *cedAmount = nullptr;
    // Hidden; the OK and Cancel panels click them.
    QPushButton *bbtnok = nullptr, *bbtnClose = nullptr;

    void SetAmount(const QString &text);
    QString Amount() const;

    void OkClicked() override;
    void CancelClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowEntry();
    payment::TAmountEntry m_entry;
};

// Asks for an amount with the dialog: true with the text typed on OK
// (amount replaced), false otherwise (amount unchanged). The dialog is made
// for the call and freed when it returns.
bool InputAmountDlg(const QString &caption, const QString &prompt, QString &amount, const QString &line1 = QString(),
                    const QString &line2 = QString(), const QString &line3 = QString());

// InputAmountDlg as the dialog of payment::AskAmount, for the logic that
// asks for an amount without a form of its own.
class TEntDlgAmountDialog : public payment::IAmountDialog {
public:
    bool Ask(const payment::TAmountRequest &request, QString &amount) override;
};

// Installs the TEntDlgAmountDialog; the program does at start.
void InstallAmountEntryDialog();
