// Keys and placing of the login forms, as a cashier at a keyboard meets them.
#include "support/LoginFixture.h"

#include "shell/forms/frm_SystemLogin.h"
#include "shell/forms/frm_TSLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

// A key as the keyboard sends it to the focused control.
void Key(QWidget *to, int key) {
    // Sent straight to the control and handled before the call returns, so a test can check the
    // outcome at once. A press the control ignores climbs to its parents. The events carry no
    // text, so this suits Return, Escape or Down, not typing.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

// Qt gives a widget keyboard focus only in the active window, so the form is activated and the
// pending events are run before a test calls setFocus or checks hasFocus.
void ShowActive(QWidget *form) {
    form->show();
    form->activateWindow();
    QApplication::processEvents();
}

class LoginKeys : public LoginFixture {
protected:
    // Call this before constructing the form, as the tests here do, so the setting is in place by
    // then.
    void Mode(const char *mode) {
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "LOGIN_SCREEN", mode);
    }
};

// The form exists only inside the test body, so a case names its button by a pointer to member,
// which the test applies to its own form.
struct ButtonCase {
    const char *name;
    QPushButton *TfrmSystemLogin::*button;
    int result;
    const char *user; // logged in afterwards
};
// Found by GoogleTest through the argument's namespace; a failure then prints the case's name and
// not its raw bytes.
void PrintTo(const ButtonCase &c, std::ostream *os) { *os << c.name; }
class EnterOnButton : public LoginKeys, public ::testing::WithParamInterface<ButtonCase> {};

} // namespace

TEST_P(EnterOnButton, PressesTheFocusedButton) {
    const ButtonCase &c = GetParam();
    Mode("KB");
    TfrmSystemLogin f(nullptr, false);
    ShowActive(&f);
    // Both cases start from a valid login. If Return on Close reached OK as well, the result would
    // be Accepted and the user C01, not Rejected and empty.
    f.edCashier->setText("C01");
    f.edPassword->setText("1111");
    QPushButton *button = f.*(c.button);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    Key(button, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible()) << "the form is still open";
    EXPECT_EQ(f.result(), c.result);
    EXPECT_EQ(su->UserID, c.user);
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
}

// The last argument turns each case's name into the end of the test name, so names must be unique
// and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(LoginKeys, EnterOnButton,
                         ::testing::Values(ButtonCase{"OK", &TfrmSystemLogin::btnOK, QDialog::Accepted, "C01"},
                                           ButtonCase{"Close", &TfrmSystemLogin::btnClose, QDialog::Rejected, ""}),
                         [](const ::testing::TestParamInfo<ButtonCase> &info) { return std::string(info.param.name); });

TEST_F(LoginKeys, EnterInThePasswordLogsInOnce) {
    // Enter in the password presses OK; it must not press it a second time on
    // its way up to the form (a second press would count a failure).
    Mode("KB");
    TfrmSystemLogin f(nullptr, false);
    ShowActive(&f);
    f.edCashier->setText("C01");
    f.edPassword->setText("0000");
    f.edPassword->setFocus();
    Key(f.edPassword, Qt::Key_Return);
    EXPECT_EQ(f.FailCount(), 1);
    EXPECT_EQ(script.Texts(), QStringList{"Invalid Login !"});
    // A dialog starts with result 0, which is also QDialog::Rejected, so this shows only that the
    // wrong password was not accepted.
    EXPECT_EQ(f.result(), 0);
}

// Enter in the shift box logs in, as OK does, and once only.
TEST_F(LoginKeys, EnterInTheShiftBoxLogsIn) {
    Mode("KB");
    TfrmSystemLogin f(nullptr, false);
    ShowActive(&f);
    f.edCashier->setText("C01");
    f.edPassword->setText("1111");
    f.cbShift->setFocus();
    ASSERT_TRUE(f.cbShift->hasFocus());
    Key(f.cbShift, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(su->UserID, "C01");
    EXPECT_EQ(f.FailCount(), 0);
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
}

TEST_F(LoginKeys, EnterOnTheShiftListTakesTheChosenShift) {
    Mode("KB");
    TfrmTSLogin f(nullptr, false);
    ShowActive(&f);
    ASSERT_EQ(f.lblShift->text(), "MORNING");
    // The list is opened twice: first left with Esc, then used to choose. The second opening also
    // shows that Esc did not disable it.
    f.btnShiftList->click();
    ASSERT_TRUE(f.lvShift->hasFocus()) << "the list takes the keys while it shows";
    // Esc leaves the list without a change and keeps the form open.
    Key(f.lvShift, Qt::Key_Escape);
    EXPECT_TRUE(f.pnlShiftList->isHidden());
    EXPECT_EQ(f.lblShift->text(), "MORNING");
    EXPECT_EQ(f.result(), 0);

    f.btnShiftList->click();
    // One step down from MORNING is EVENING, the shift with code S2 that the login must record at
    // the end.
    Key(f.lvShift, Qt::Key_Down);
    Key(f.lvShift, Qt::Key_Return);
    EXPECT_TRUE(f.pnlShiftList->isHidden());
    EXPECT_EQ(f.lblShift->text(), "EVENING");
    EXPECT_TRUE(f.edInput->hasFocus());

    // The same edit takes the cashier code first and the password next; each Return hands in what
    // it holds, so the order matters.
    for (const char *typed : {"C01", "1111"}) {
        f.edInput->setText(typed);
        Key(f.edInput, Qt::Key_Return);
    }
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(su->ShiftCode, "S2");
}

TEST_F(LoginKeys, KeyboardLoginOpensCentredOnTheScreen) {
    Mode("KB");
    // The menu is still being built (not shown, at the top left) when the
    // login opens over it.
    QMainWindow menu;
    // The menu's centre lies near (511, 383). On a 1920x1080 screen a form centred over its parent
    // would be far from (959, 539), and the check below would catch it.
    menu.setGeometry(0, 0, 1024, 768);
    TfrmSystemLogin f(&menu, false);
    ShowActive(&f);
    const QRect screen = f.screen()->availableGeometry();
    const QPoint off = f.frameGeometry().center() - screen.center();
    // The centres are whole pixels, so halving an even size may be off by one; 2 allows one pixel
    // across and one down.
    EXPECT_LE(off.manhattanLength(), 2) << "centre at " << f.frameGeometry().center().x() << ","
                                        << f.frameGeometry().center().y();
    EXPECT_TRUE(f.edCashier->hasFocus());
}

TEST_F(LoginKeys, TouchLoginFillsTheScreenUnlessTheSettingsSayOtherwise) {
    Mode("KB");
    {
        // Checked without showing the form, so the geometry must be set during construction. The
        // block destroys this form before the settings change.
        TfrmTSLogin f(nullptr, false);
        EXPECT_EQ(f.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    }
    SysSettings().Paths.KelvIniFile->WriteInteger("FRONT POS SETTING", "SCREEN_RESOLUTION_WIDTH", 640);
    SysSettings().Paths.KelvIniFile->WriteInteger("FRONT POS SETTING", "SCREEN_RESOLUTION_HEIGHT", 480);
    SysSettings().Paths.KelvIniFile->WriteInteger("FRONT POS SETTING", "SCREEN_RESOLUTION_TOP", 20);
    TfrmTSLogin f(nullptr, false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With a 1920x1080 area at the origin this is (0, 20) and 640x480. A narrower or lower screen
    // caps the size, and the top is taken as written, not added to the screen's own top.
    EXPECT_EQ(f.geometry(), QRect(screen.x(), 20, qMin(640, screen.width()), qMin(480, screen.height())));
}
