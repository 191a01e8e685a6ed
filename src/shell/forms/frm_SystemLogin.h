#pragma once
// The keyboard login form "Security Login": cashier ID, password, shift,
// card swipe and, when the automatic day end is in use, the business date.
#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TdmSystemLogin;

class TfrmSystemLogin : public QDialog {
    Q_OBJECT
public:
    TfrmSystemLogin(QWidget *parent, bool checkGroup);
    ~TfrmSystemLogin() override;

    QDate BusinessDate() const;
    int FailCount() const { return m_failCount; }

    // The form's fields, for the tests.
    QLineEdit *edCashier = nullptr;
    QLineEdit *edPassword = nullptr;
    QComboBox *cbShift = nullptr;
    QLineEdit *edCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnUpdate = nullptr;
    QWidget *pnlCard = nullptr;
    QDateEdit *dtpBusiness = nullptr;

    void OKClick();
    void CardEntered();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdmSystemLogin *m_login = nullptr;
    bool m_checkGroup;
    int m_failCount = 0;
};
