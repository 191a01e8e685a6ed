#pragma once
// The touch login form "Login Screen": a keypad (or a card swipe) feeds one
// hidden input that first takes the user ID, then the password; the shift
// comes from the proposal or from the shift list.
#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QWidget;
class TdmSystemLogin;

class TfrmTSLogin : public QDialog {
    Q_OBJECT
public:
    enum class Step { UserID, Password };

    TfrmTSLogin(QWidget *parent, bool checkGroup);
    ~TfrmTSLogin() override;

    // Today's date once a login was tried; null before.
    QDate BusinessDate() const { return m_businessDate; }
    int FailCount() const { return m_failCount; }
    Step CurrentStep() const { return m_step; }
    QString TypedUserID() const { return m_typedUser; }

    // The form's parts, for the tests.
    QLabel *imgPhoto = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblShift = nullptr;
    QLabel *lblStep = nullptr;
    QLabel *lblUserEcho = nullptr;
    QLabel *lblPasswordEcho = nullptr;
    QLineEdit *edInput = nullptr;
    QPushButton *btnDigit[10] = {};
    QPushButton *btnClear = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnShiftList = nullptr;
    QPushButton *btnCardMode = nullptr;
    QPushButton *btnKeypadMode = nullptr;
    QPushButton *btnKeyboard = nullptr;
    QPushButton *btnExit = nullptr;
    QWidget *pnlKeypad = nullptr;
    QWidget *pnlCard = nullptr;
    QWidget *pnlShiftList = nullptr;
    QTreeWidget *lvShift = nullptr;
    QPushButton *btnShiftSelect = nullptr;
    QPushButton *btnShiftClose = nullptr;

    // A keypad digit: pressed look now, typed when the key timer fires.
    void DigitPressed(int digit);
    // Types the digit still waiting for the key timer, if any.
    void FlushKey();
    // "A" or Enter on the keypad.
    void AcceptInput();
    // Enter while the card panel shows.
    void CardSwiped();
    // The form's start state: step "User ID", the stored mode's panel.
    void ResetLogin();
    void ShowShiftList();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetStep(Step step);
    void SetCardMode(bool card, bool store);
    void EchoInput(const QString &text);
    void ShowPhoto(const QString &userId);
    void Proceed();
    void CloseShiftList(bool take);

    TdmSystemLogin *m_login = nullptr;
    bool m_checkGroup;
    int m_failCount = 0;
    Step m_step = Step::UserID;
    QString m_typedUser, m_typedPassword;
    QDate m_businessDate;
    QTimer *m_keyTimer = nullptr;
    int m_pendingDigit = -1;
};
