/*
 * Drives the supervisor override dialog and checks which IDs, passwords and cards it accepts and
 * who is recorded as the approver. The fixture logs in C01, a cashier without the right to VOIDAL.
 * Some tests build the dialog and call OKClick themselves; others go through CheckFunctionAccess,
 * which returns only when the dialog has closed, so they queue their actions with OnDialog
 * beforehand. The outcome is read from the shared Approval record and from the messages collected
 * in script.
 */
#include "support/LoginFixture.h"

#include "shell/RightsCheck.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/dlg_Override.h"
#include "support/OverrideAnswers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// Acts on the override dialog once it is shown.
void OnDialog(std::function<void(TdlgOverride &)> act) {
    // The timer fires once an event loop runs, which is the dialog's own, so this must be called
    // before the dialog opens. act is copied because it runs after this function has returned.
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TdlgOverride *>(w); d && d->isVisible()) return act(*d);
    });
}

class Override : public LoginFixture {
protected:
    Override() {
        InstallShellDialogs();
        // Approval is shared by the whole process, so it is cleared both here and in the
        // destructor to keep one test's approver out of the next.
        Approval = TApprovalState{};
        int fails = 0;
        EXPECT_TRUE(Module().CheckLogin("C01", "1111", false, fails, "S1")); // a cashier of group CSH
    }
    ~Override() override {
        AnswerOverrides(nullptr);
        Approval = TApprovalState{};
    }
};

} // namespace

TEST_F(Override, SupervisorApprovesARefusedRight) {
    // Were the right already granted, no override would be needed and the queued actions would
    // have no dialog to act on.
    ASSERT_FALSE(UserHasRight("VOIDAL"));
    QStringList seen;
    OnDialog([&](TdlgOverride &d) {
        seen << d.windowTitle() << d.lblHeading->text() << d.lblVersion->text();
        d.edSupervisor->setText("SUP01");
        d.edPassword->setText("9999");
        d.btnOK->click();
    });
    EXPECT_TRUE(CheckFunctionAccess("VOIDAL", "Void All", false));
    EXPECT_EQ(seen, (QStringList{"Supervisor Override - Void All", "Supervisor Override ...", "Version 10.13.93.3"}));
    EXPECT_EQ(Approval.ApprovedByUserID, "SUP01");
    // VOIDAL leaves the refund approver empty; the REFUND override in CardSwipe fills in both
    // fields.
    EXPECT_TRUE(Approval.RefundApprovedByUserID.isEmpty());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(Override, RefusalsCloseTheDialogAndEmptyFieldsKeepItOpen) {
    struct Case {
        const char *id, *password;
        int result; // QDialog result; 0 while the dialog stays open
    } cases[] = {
        {"", "9999", 0},                      // no ID
        {"SUP01", " ", 0},                    // no password
        {"SUP01", "1111", QDialog::Rejected}, // wrong password
        {"NOBODY", "9999", QDialog::Rejected},
        {"C01", "1111", QDialog::Rejected},   // group lacks the code
        {"sup01", "9999", QDialog::Accepted}, // typed in lower case
    };
    for (const auto &c : cases) {
        TdlgOverride d;
        d.FunctionCode = "VOIDAL";
        // setText would bypass the field's key handling, which the row typed in lower case is
        // there to exercise.
        for (const QChar ch : QString::fromLatin1(c.id)) { // typed, as the cashier would
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(d.edSupervisor, &key);
        }
        d.edPassword->setText(c.password);
        d.OKClick();
        EXPECT_EQ(d.result(), c.result) << c.id << "/" << c.password;
    }
    // The dialog itself reports none of these refusals; the message checked below comes up on the
    // way through CheckFunctionAccess.
    EXPECT_TRUE(script.messages.empty());

    // Escape refuses the override once, with the one message.
    OnDialog([](TdlgOverride &d) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
    });
    EXPECT_FALSE(CheckFunctionAccess("VOIDAL", "Void All", false));
    EXPECT_EQ(script.Texts(), QStringList{"Invalid User Level On Module Access !"});
    // After a refusal the field names the logged-in cashier, so a filled approver does not mean
    // approval; the return value decides.
    EXPECT_EQ(Approval.ApprovedByUserID, "C01");
}

TEST_F(Override, SupervisorOutsideHoursMayRetry) {
    // The allowed hours begin at 10:00, and the date part only stands for a bare time of day.
    App("update MAS_USER set M_DATEFROM = '1899-12-30 10:00:00' where M_CODE = 'SUP01'");
    TdlgOverride d;
    d.FunctionCode = "VOIDAL";
    d.edSupervisor->setText("SUP01");
    d.edPassword->setText("9999");
    d.OKClick();
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(script.LastText(), "User not allow to login at this time !");
    At(10, 0);
    // The fields kept their text, so OK alone is enough the second time. Exactly 10:00 already
    // counts as inside the hours.
    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Override, CardSwipe) {
    App("update MAS_USER set M_CARDID = 'SUPCARD' where M_CODE = 'SUP01'");
    // Must be set before the dialog is built, as it brings up the card panel.
    SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "LOGIN_SCREEN", "SC");
    OnDialog([](TdlgOverride &d) {
        EXPECT_TRUE(d.pnlCard->isVisible());
        d.edCard->setText("WRONG");
        d.CardEntered();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edCard->text(), "");
        d.edCard->setText("SUPCARD");
        // Sent as the field's signal, not a direct call, so the connection to the card check is
        // tested too.
        emit d.edCard->returnPressed();
    });
    EXPECT_TRUE(CheckFunctionAccess("REFUND", "Refund", false));
    EXPECT_EQ(script.Texts(), QStringList{"Card No. not found !\n\rWRONG"});
    EXPECT_EQ(Approval.ApprovedByUserID, "SUP01");
    EXPECT_EQ(Approval.RefundApprovedByUserID, "SUP01");
}
