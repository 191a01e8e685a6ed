/*
 * Starts the main menu against a demo home made afresh for each test and checks who may use what,
 * how a run ends and how the next one begins. FormCreate runs the login in a modal loop, so a test
 * queues its answers with LoginWith before calling it; timers then fill in the form from inside
 * that loop. Messages land in the scripted interface, and the shut-down mark is read back from
 * Kelv.ini. That mark is "1" while a run is open and "0" after an orderly close, which ties the
 * tests of closing, refused and killed runs together.
 */
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "ui/frm_MainMenu.h"
#include "ui/dlg_SelCtR.h"
#include "ui/frm_SystemLogin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fills the keyboard login form as soon as it shows, then presses OK; a
// second form (after a refusal) gets the next answer.
void LoginWith(QStringList answers) {
    // The timer fires only once an event loop runs, which is the login's own. The lambda is
    // mutable because each round takes one answer off its copy of the list; the list must not be
    // empty, and each answer needs a "/", as "C01/1111" gives cashier C01 and password 1111.
    QTimer::singleShot(0, [answers]() mutable {
        auto *form = qobject_cast<TfrmSystemLogin *>(QApplication::activeModalWidget());
        if (!form) {
            LoginWith(answers); // not shown yet
            return;
        }
        const QStringList a = answers.takeFirst().split('/');
        form->edCashier->setText(a[0]);
        form->edPassword->setText(a[1]);
        form->cbShift->setCurrentIndex(form->cbShift->findText("MORNING"));
        form->OKClick();
        // A form still up after OK means the login was refused. With answers left another round is
        // queued; with none left the form is rejected, as otherwise its modal loop would hold the
        // test for ever.
        if (form->isVisible() && !answers.isEmpty()) LoginWith(answers);
        else if (form->isVisible()) form->reject();
    });
}

class MainMenu : public ::testing::Test {
protected:
    MainMenu() {
        home = dir.File("home");
        MakeTestHome(home);
        su = std::make_unique<TSysUtil>(home);
    }
    ~MainMenu() override {
        // The menu is a local of the test body and is gone by now. The rights and terminal data
        // are globals, so they are emptied here lest the next test in this process inherit a
        // cashier's rights.
        delete dmFBackEnd;
        su.reset();
        UserRights.clear();
        TerminalInfo = TTerminalInfo{};
    }
    // Opens the file anew on each call; a missing key gives "", which matches neither "0" nor "1".
    QString Kelv(const char *section, const char *key) {
        return TIniFile(QDir(home).filePath("Kelv.ini")).ReadString(section, key, "");
    }

    // Declared first so that it is destroyed last, after the members that work with the home
    // inside it.
    TempDir dir;
    QString home;
    std::unique_ptr<TSysUtil> su;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(MainMenu, KeyboardLoginLeadsToTheMenuOfTheCashiersRights) {
    TfrmMainMenu menu(TCommandLine{});
    LoginWith({"C01/1111"});
    // Starts at -1 so that the 0 expected below must have been set by FormCreate.
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, CASHIER 1"));
    EXPECT_EQ(su->StoreCode, "S01");
    EXPECT_EQ(su->CounterCode, "C01");
    // isHidden tells a tile hidden on its own account from one whose window is merely not on
    // screen; isVisible would be false for both.
    EXPECT_FALSE(menu.KeyboardTile(TMenuFunction::PointOfSales)->isHidden());
    EXPECT_TRUE(menu.MenuAction(TMenuFunction::PointOfSales)->isEnabled());
    EXPECT_TRUE(menu.KeyboardTile(TMenuFunction::PosSetup)->isHidden()) << "cashiers hold no HARDST";
    EXPECT_FALSE(menu.MenuAction(TMenuFunction::PosSetup)->isEnabled());
    EXPECT_FALSE(menu.KeyboardTile(TMenuFunction::EndOfShift)->isHidden());
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "1");

    menu.FormShow();
    menu.close();
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "0");
    EXPECT_EQ(menu.ShutDownMemo.size(), 12);
    QFile tov(QDir(home).filePath("Log/TOV.txt"));
    ASSERT_TRUE(tov.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(tov.readAll());
    EXPECT_TRUE(lines.contains("Program [START]"));
    EXPECT_TRUE(lines.contains("Program [SHUTDOWN]"));
}

TEST_F(MainMenu, CancelledLoginLeavesOnlyTheFunctionsWithoutRights) {
    TfrmMainMenu menu(TCommandLine{});
    LoginWith({"C01/0000", "C01/0000", "C01/0000"});
    int rc = -1;
    // Giving up the login is no failed start: the menu still opens, with no cashier's name.
    ASSERT_TRUE(menu.FormCreate(&rc));
    EXPECT_TRUE(script.Texts().contains("Invalid Login !"));
    EXPECT_TRUE(script.Texts().contains("Access Denied !"));
    EXPECT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, "));
    for (int i = 0; i < kMenuFunctionCount; ++i) {
        const auto f = TMenuFunction(i);
        // These three need no right, so their tiles must stay while all the others are hidden.
        const bool free = f == TMenuFunction::SalesReporting || f == TMenuFunction::SwitchUser || f == TMenuFunction::SystemQuit;
        EXPECT_EQ(!menu.KeyboardTile(f)->isHidden(), free) << i;
    }
    menu.close();
}

TEST_F(MainMenu, CommandLineDayEndChecksLoginAndRight) {
    // Each refused run below leaves the counter marked in use; the check of
    // an unproper shut-down is not what this test is about.
    KelvIniFile->WriteString("FRONT POS SETTING", "CHECK COUNTER CONNECTION", "0");
    // A wrong password: refused, nothing opens.
    {
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", "9999", "S1", "POSEND"});
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_NE(rc, 0);
        EXPECT_EQ(script.LastText(), QStringLiteral("Access Denied !"));
        delete dmFBackEnd;
    }
    // A cashier without the right: refused the same way.
    {
        // The same login succeeds at the keyboard in the first test, so it is the missing right
        // that refuses this run.
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "C01", "1111", "S1", "POSEND"});
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_EQ(script.LastText(), QStringLiteral("Access Denied !"));
        delete dmFBackEnd;
    }
    // The administrator holds it: the run reaches the day end, which says it
    // is not there yet, and ends with a failure code after an orderly close.
    script.Clear();
    TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", "1234", "S1", "POSEND"});
    int rc = -1;
    EXPECT_FALSE(menu.FormCreate(&rc));
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(script.LastText(), QStringLiteral("Day End Closing is not available in this version."));
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "0");
}

TEST_F(MainMenu, AfterAKilledRunTheNextStartAsksForTheCounterAndGoesOn) {
    {
        // A run that never closed: the counter stays marked in use and the
        // shut-down mark stays set.
        TfrmMainMenu menu(TCommandLine{});
        LoginWith({"C01/1111"});
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc));
        // The backend goes without menu.close(), so nothing sets the mark back to "0".
        delete dmFBackEnd;
    }
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "1");
    // Empties the first run's messages, so the text looked for below can only come from the second
    // start.
    script.Clear();

    // The next start offers the counters; the operator takes C01 again.
    QTimer::singleShot(0, [] {
        std::function<void()> pick = [&pick] {
            auto *dlg = qobject_cast<TdlgSelCtR *>(QApplication::activeModalWidget());
            if (!dlg) {
                QTimer::singleShot(10, pick);
                return;
            }
            ASSERT_TRUE(dlg->qryCounter.Locate("M_CODE", QStringLiteral("C01")));
            dlg->OKClick();
        };
        pick();
    });
    TfrmMainMenu menu(TCommandLine{});
    // While the counter dialog is the active window LoginWith finds no login form and queues
    // itself again, so this answer waits until the counter is chosen.
    QTimer::singleShot(0, [] { LoginWith({"C01/1111"}); });
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    EXPECT_TRUE(script.Texts().contains("Select Counter : System Unproper Shut Down !"));
    EXPECT_EQ(su->CounterCode, "C01");
    EXPECT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, CASHIER 1"));
    menu.close();
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "0");
}
