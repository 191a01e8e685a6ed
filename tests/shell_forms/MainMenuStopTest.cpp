// How the main menu ends: a stop request with dialogs open, the hold of the
// scheduled e-mail, and a start-up refused for a store that does not exist.
#include "MainMenuFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/forms/frm_SystemLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action on the keyboard login form once it shows.
void OnLoginForm(std::function<void(TfrmSystemLogin *)> action) {
    QTimer::singleShot(10, [action] {
        if (auto *form = qobject_cast<TfrmSystemLogin *>(QApplication::activeModalWidget()))
            action(form);
        else
            OnLoginForm(action);
    });
}

void LogIn(TfrmSystemLogin *form) {
    form->edCashier->setText("C01");
    form->edPassword->setText("1111");
    form->cbShift->setCurrentIndex(form->cbShift->findText("MORNING"));
    form->OKClick();
}

class MenuStop : public MainMenuFixture {
protected:
    // The workstation mark of counter C01 in the office database.
    QString Connected() {
        TdmFBackEnd be;
        be.ConnectDatabases();
        return be.dbGavAppData
            .SelectValue("select m_Connect from mas_Workstation where m_Code = ?", {QStringLiteral("C01")})
            .toString();
    }
    // A menu started by a cashier at the login form and shown.
    void Start(TfrmMainMenu &menu) {
        OnLoginForm(LogIn);
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
        menu.show();
        menu.FormShow();
        ASSERT_EQ(Flag(), "1");
    }
    // Lets the event loop run until the menu has closed, at most a while.
    static void PumpUntilClosed(TfrmMainMenu &menu) {
        for (QDeadlineTimer deadline(20000); menu.isVisible() && !deadline.hasExpired();) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
    }
};

} // namespace

TEST_F(MenuStop, AStopAtTheStartUpLoginEndsTheStartInOrder) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    OnLoginForm([&menu](TfrmSystemLogin *) { menu.RequestStop(); });
    int rc = -1;
    EXPECT_FALSE(menu.FormCreate(&rc));
    EXPECT_EQ(rc, 0) << "a requested stop is a clean end";
    EXPECT_EQ(menu.ShutDownMemo.size(), 12);
    EXPECT_EQ(Flag(), "0");
    EXPECT_EQ(Connected(), "F") << "the counter was left marked in use";
    EXPECT_TRUE(Tov().contains("Program [SHUTDOWN]"));
    EXPECT_FALSE(Tov().contains("Program [START]"));
}

TEST_F(MenuStop, AStopWithADialogOpenClosesTheDialogFirstThenTheMenuInOrder) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    Start(menu);
    QPointer<TfrmSystemLogin> login;
    OnLoginForm([&](TfrmSystemLogin *form) {
        login = form;
        menu.RequestStop();
    });
    // Switch User waits in the login form's own loop; the stop closes the
    // form, but the menu must outlive the code that opened it.
    menu.SwitchUser();
    EXPECT_FALSE(login) << "the login form was not closed";
    EXPECT_TRUE(menu.ShutDownMemo.isEmpty()) << "the menu closed while Switch User was still on the stack";
    // Nor while an operation waits in a loop of its own (a mail going out,
    // a program being started), with no dialog on screen.
    {
        QEventLoop operation;
        QTimer::singleShot(300, &operation, &QEventLoop::quit);
        operation.exec();
    }
    EXPECT_TRUE(menu.ShutDownMemo.isEmpty()) << "the menu closed under an operation still running";
    EXPECT_EQ(Flag(), "1");

    PumpUntilClosed(menu);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.ShutDownMemo.size(), 12);
    EXPECT_EQ(Flag(), "0");
    EXPECT_EQ(Connected(), "F");
    EXPECT_EQ(Tov().count("Program [SHUTDOWN]"), 1);
}

// A road that goes on after its dialog returned (a suspend storing the sale
// and printing its slip) runs inside the dialog below, and lets the screens
// paint as it prints: the stop closes that dialog, and the menu, only once
// the road has returned, never from under it.
TEST_F(MenuStop, ADialogStaysOpenWhileARoadStillRunsInIt) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    Start(menu);
    QDialog outer(&menu);
    bool roadEnded = false, outerClosedUnderRoad = false, menuClosedUnderRoad = false;
    QTimer::singleShot(0, &outer, [&] {
        QDialog inner(&outer);
        QTimer::singleShot(10, &menu, [&menu] { menu.RequestStop(); });
        inner.exec();
        for (QDeadlineTimer printing(300); !printing.hasExpired(); QThread::msleep(5)) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            outerClosedUnderRoad = outerClosedUnderRoad || !outer.isVisible();
            menuClosedUnderRoad = menuClosedUnderRoad || !menu.ShutDownMemo.isEmpty();
        }
        roadEnded = true;
    });
    outer.exec();
    EXPECT_TRUE(roadEnded);
    EXPECT_FALSE(outerClosedUnderRoad) << "the dialog was closed under the road still running in it";
    EXPECT_FALSE(menuClosedUnderRoad);

    // Nor the menu under a function of its own that runs without a dialog.
    bool functionEnded = false;
    QTimer::singleShot(0, &menu, [&] {
        for (QDeadlineTimer printing(300); !printing.hasExpired(); QThread::msleep(5)) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            menuClosedUnderRoad = menuClosedUnderRoad || !menu.ShutDownMemo.isEmpty();
        }
        functionEnded = true;
    });
    PumpUntilClosed(menu);
    EXPECT_TRUE(functionEnded);
    EXPECT_FALSE(menuClosedUnderRoad) << "the menu closed under a function still running";
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.ShutDownMemo.size(), 12);
    EXPECT_EQ(Flag(), "0");
}

TEST_F(MenuStop, TheArmedEmailHoldsSystemQuitWithAMessageButNotAStop) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    Start(menu);
    menu.SendEmailBox()->setChecked(true);

    menu.SystemQuit();
    EXPECT_TRUE(menu.isVisible());
    ASSERT_FALSE(script.messages.empty()) << "the cashier is not told why the program stays open";
    EXPECT_TRUE(script.LastText().contains("scheduled e-mail")) << script.LastText().toStdString();
    EXPECT_TRUE(script.LastText().contains("Send E-mail")) << script.LastText().toStdString();
    EXPECT_TRUE(menu.ShutDownMemo.isEmpty());
    EXPECT_EQ(Flag(), "1");

    // The system's stop request is not held; a second one changes nothing.
    menu.RequestStop();
    PumpUntilClosed(menu);
    menu.RequestStop();
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(menu.SendEmailBox()->isChecked());
    EXPECT_EQ(menu.ShutDownMemo.size(), 12);
    EXPECT_EQ(Flag(), "0");
    EXPECT_EQ(Tov().count("Program [SHUTDOWN]"), 1);
}

TEST_F(MenuStop, AStoreThatIsNotDefinedEndsTheStartWithoutLeavingTheCounterInUse) {
    TfrmMainMenu menu(TCommandLine{true, "S02", "x", "ADMIN", "1234", "S1", "POSLGI"}, startUp);
    int rc = -1;
    EXPECT_FALSE(menu.FormCreate(&rc)) << "the menu opened for a store that does not exist";
    EXPECT_NE(rc, 0);
    EXPECT_TRUE(script.Texts().contains("Unable Locate Default Store and Price Level!\nPlease Define Store Properly !"))
        << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Flag(), "0");
    EXPECT_EQ(Connected(), "F") << "the counter was left marked in use";
    EXPECT_TRUE(Tov().contains("Program [SHUTDOWN]"));
    EXPECT_FALSE(Tov().contains("Program [START]"));
}
