/*
 * Drives the touch login form by sent key events and button clicks, and checks the user, shift and
 * business date that result. In keypad mode the user code comes first and the password second; in
 * card mode a single card number is enough. Both go through one hidden input, while the labels
 * show the echo. The mode is read from the ini file when the form is built, so a test stores it
 * before that.
 */
#include "support/LoginFixture.h"

#include "shell/forms/LoginForms.h"
#include "shell/forms/frm_TSLogin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Keys typed on the hidden input, as a keyboard or a card reader sends them.
void Type(QLineEdit *edit, const QString &text) {
    // The character travels in the event's text, with no key code. sendEvent delivers at once and
    // needs no focus, so the form may stay unshown.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}
void Enter(QLineEdit *edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}
// Digits on the keypad.
void Keypad(TfrmTSLogin &f, const QString &digits) {
    // Takes digits only: digitValue gives -1 for other characters, which would index in front of
    // the buttons.
    for (const QChar c : digits) f.btnDigit[c.digitValue()]->click();
}

class TouchLogin : public LoginFixture {
protected:
    // Call it before the form is built; KB shows the keypad and SC the card panel.
    void Mode(const char *mode) {
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "LOGIN_SCREEN", mode);
    }
    // The boxes the form showed, as "caption: text".
    QStringList Boxes() const {
        QStringList l;
        for (const auto &m : script.messages) l << m.caption + ": " + m.text;
        return l;
    }
};

} // namespace

TEST_F(TouchLogin, KeypadLogsTheCashierInThroughTheLoginEntry) {
    Mode("KB");
    // A date that differs from the expected one, so the check below proves that the login filled
    // it in.
    QDate date(2000, 1, 1);
    QStringList seen;
    // ExecLoginForm blocks until the form closes, so the whole dialogue is queued ahead and its
    // observations are kept in seen for later.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *f = qobject_cast<TfrmTSLogin *>(w);
            if (!f || !f->isVisible()) continue;
            seen << f->windowTitle() << f->lblShift->text();
            seen << QString::number(f->pnlKeypad->isVisible()) + QString::number(f->pnlCard->isVisible());
            Type(f->edInput, "c01");
            seen << f->lblUserEcho->text();
            f->btnAccept->click();
            seen << f->lblStep->text();
            // Clear has to drop both digits, including the one still waiting, or the password
            // would be 991111.
            Keypad(*f, "99");
            f->btnClear->click();
            Keypad(*f, "1111");
            // Each click types the digit before it, so after four clicks three stars show. Accept
            // must take in the fourth digit itself, as the login succeeds without waiting for the
            // timer.
            seen << f->lblPasswordEcho->text(); // the last digit still waits for its timer
            f->btnAccept->click();
        }
    });
    ASSERT_TRUE(ExecLoginForm(nullptr, true, true, &date));
    EXPECT_EQ(seen, (QStringList{"Login Screen", "MORNING", "10", "C01", "Password", "***"}));
    EXPECT_EQ(su->UserID, "C01");
    EXPECT_EQ(su->UserGroup, "CSH");
    EXPECT_EQ(su->ShiftCode, "S1");
    EXPECT_EQ(date, QDate(2026, 3, 10));
    EXPECT_TRUE(script.messages.empty()) << Boxes().join('\n').toStdString();
}

TEST_F(TouchLogin, KeyTimerTypesTheDigit) {
    Mode("KB");
    TfrmTSLogin f(nullptr, false);
    // The button stays down and the input empty until the timer fires, so the loop below has to
    // run the event loop to get the digit.
    f.btnDigit[7]->click();
    EXPECT_TRUE(f.btnDigit[7]->isDown());
    EXPECT_EQ(f.edInput->text(), "");
    while (f.edInput->text().isEmpty()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(f.edInput->text(), "7");
    EXPECT_FALSE(f.btnDigit[7]->isDown());
}

TEST_F(TouchLogin, ThirdFailureDeniesAccess) {
    Mode("KB");
    TfrmTSLogin f(nullptr, false);
    f.btnAccept->click(); // nothing typed: no step, no message
    EXPECT_EQ(f.CurrentStep(), TfrmTSLogin::Step::UserID);
    EXPECT_TRUE(script.messages.empty());
    // A wrong password, an unknown user and a password that is not that user's: all three count
    // alike and give no hint which part was wrong.
    struct Attempt {
        const char *user, *password;
    } attempts[] = {{"C01", "2222"}, {"NOBODY", "1111"}, {"SUP01", "1111"}};
    for (const auto &a : attempts) {
        EXPECT_EQ(f.result(), 0) << a.user; // still open
        Type(f.edInput, a.user);
        Enter(f.edInput);
        Keypad(f, a.password);
        Enter(f.edInput);
        // After the third failure the form is closed, so the return to an empty user step is
        // checked for the first two.
        if (f.FailCount() < 3) {
            EXPECT_EQ(f.CurrentStep(), TfrmTSLogin::Step::UserID) << a.user;
            EXPECT_EQ(f.lblUserEcho->text(), "") << a.user;
        }
    }
    EXPECT_EQ(Boxes(), (QStringList{"ERROR: Invalid Login !", "ERROR: Invalid Login !", "ERROR: Access Denied !"}));
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(f.FailCount(), 3);
    EXPECT_TRUE(su->UserID.isEmpty());
}

TEST_F(TouchLogin, CardSwipeWithAShiftFromTheList) {
    App("update MAS_USER set M_CARDID = 'CARD77' where M_CODE = 'SUP01'");
    Mode("SC");
    TfrmTSLogin f(nullptr, false);
    // isHidden reads the panel's own state; the form itself is not shown here, so isVisible would
    // be false for both panels.
    EXPECT_FALSE(f.pnlCard->isHidden());
    EXPECT_TRUE(f.pnlKeypad->isHidden());

    Type(f.edInput, "nope");
    EXPECT_EQ(f.lblUserEcho->text(), ""); // a card is never echoed
    Enter(f.edInput);
    EXPECT_EQ(script.LastText(), "Card No. not found !\n\rNOPE");
    EXPECT_EQ(f.edInput->text(), "");
    // An unknown card clears the input but does not count towards the three failures.
    EXPECT_EQ(f.FailCount(), 0);

    // The shift list takes the place of the card panel, which returns once a shift is selected.
    f.btnShiftList->click();
    EXPECT_FALSE(f.pnlShiftList->isHidden());
    EXPECT_TRUE(f.pnlCard->isHidden());
    ASSERT_EQ(f.lvShift->topLevelItemCount(), 2);
    QTreeWidgetItem *evening = f.lvShift->topLevelItem(1);
    EXPECT_EQ(evening->text(0) + "/" + evening->text(1), "S2/EVENING");
    f.lvShift->setCurrentItem(evening);
    f.btnShiftSelect->click();
    EXPECT_EQ(f.lblShift->text(), "EVENING");
    EXPECT_TRUE(f.pnlShiftList->isHidden());
    EXPECT_FALSE(f.pnlCard->isHidden());

    Type(f.edInput, "CARD77");
    Enter(f.edInput);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(su->UserID, "SUP01");
    // The shift picked from the list is the one logged in with, not the form's own first choice.
    EXPECT_EQ(su->ShiftCode, "S2");
    EXPECT_EQ(f.BusinessDate(), QDate(2026, 3, 10));
}

TEST_F(TouchLogin, ModePicturesStoreTheModeAndAnOldDatabaseIsReported) {
    be->DBGavo.ExecSQL("update TMP_VERSION set M_VERSION = 12");
    // The dataset is already open with the earlier version, so it has to be opened again to read
    // the 12.
    be->DB_VERSION.Close();
    be->DB_VERSION.Open();
    TfrmTSLogin f(nullptr, false);
    // The box comes from building the form, before anything is pressed.
    EXPECT_EQ(Boxes(), QStringList{"ERROR: Database found out-date"});
    // The click both swaps the panels and stores the mode at once; no login is needed for it to
    // last.
    f.btnKeypadMode->click();
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadString("FRONT POS SETTING", "LOGIN_SCREEN", ""), "KB");
    EXPECT_FALSE(f.pnlKeypad->isHidden());
    f.btnCardMode->click();
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadString("FRONT POS SETTING", "LOGIN_SCREEN", ""), "SC");
    EXPECT_TRUE(f.pnlKeypad->isHidden());
    f.btnExit->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
}
