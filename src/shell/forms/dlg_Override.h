#pragma once
// The "Supervisor Override" dialog: a supervisor authorises, by ID and
// password or by card, one function code the cashier lacks. What OK decides
// is SupervisorApproves; the dialog only gathers the fields.
#include "shell/RightsCheck.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

class TdlgOverride : public QDialog {
    Q_OBJECT
public:
    explicit TdlgOverride(QWidget *parent = nullptr);
    ~TdlgOverride() override;

    // The function code the supervisor's group must hold.
    QString FunctionCode;
    // The supervisor ID as typed or swiped, trimmed.
    QString SupervisorID() const;

    QLabel *lblHeading = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblClock = nullptr;
    QLabel *lblVersion = nullptr;
    QLineEdit *edSupervisor = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edCard = nullptr;
    QWidget *pnlCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnCard = nullptr;

    void OKClick();
    void CardEntered();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Tick();
    QTimer *m_clock = nullptr;
};

// Shows the dialog modally with the caption for the code; true when a
// supervisor approved, with his ID in supervisorId.
bool ExecOverrideDialog(QWidget *parent, const QString &caption, const QString &code, QString &supervisorId);

// The override dialog of the program: the form, over the active window.
class TOverrideDialogForm final : public IOverrideDialog {
public:
    bool Ask(const QString &caption, const QString &code, QString &supervisorId) override;
};
