#include "MainMenuFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/forms/dlg_SelCtR.h"
#include "shell/forms/frm_SystemLogin.h"

#include "shell/CompanionPrograms.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "setup/forms/dlg_POSSetup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// Fills the keyboard login form as soon as it shows, then presses OK; a
// second form (after a refusal) gets the next answer.
void LoginWith(QStringList answers) {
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
        if (form->isVisible() && !answers.isEmpty())
            LoginWith(answers);
        else if (form->isVisible())
            form->reject();
    });
}

// Closes the login form, whichever style, as soon as it shows.
void CloseLogin() {
    auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!form) {
        QTimer::singleShot(10, [] { CloseLogin(); });
        return;
    }
    form->reject();
}

using MainMenu = MainMenuFixture;

} // namespace

TEST_F(MainMenu, KeyboardLoginLeadsToTheMenuOfTheCashiersRights) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginWith({"C01/1111"});
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(startUp.databasesOpen, QList<bool>{true}) << "told once, with the databases open";
    EXPECT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, CASHIER 1"));
    EXPECT_EQ(su->StoreCode, "S01");
    EXPECT_EQ(su->CounterCode, "C01");
    EXPECT_FALSE(menu.KeyboardTile(TMenuFunction::PointOfSales)->isHidden());
    EXPECT_TRUE(menu.MenuAction(TMenuFunction::PointOfSales)->isEnabled());
    EXPECT_TRUE(menu.KeyboardTile(TMenuFunction::PosSetup)->isHidden()) << "cashiers hold no HARDST";
    EXPECT_FALSE(menu.MenuAction(TMenuFunction::PosSetup)->isEnabled());
    EXPECT_FALSE(menu.KeyboardTile(TMenuFunction::EndOfShift)->isHidden());
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "1");
    EXPECT_EQ(menu.LastLoginLabel()->text(), QStringLiteral("Last Login : ")) << "the first start has none";

    menu.FormShow();
    menu.close();
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "0");
    EXPECT_TRUE(Kelv("TERMINAL SETTING", "LAST_LOGIN").startsWith("Last Login : ")) << "the close is the next one";
    EXPECT_EQ(menu.ShutDownMemo.size(), 12);
    QFile tov(QDir(home).filePath("Log/TOV.txt"));
    ASSERT_TRUE(tov.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(tov.readAll());
    EXPECT_TRUE(lines.contains("Program [START]"));
    EXPECT_TRUE(lines.contains("Program [SHUTDOWN]"));
}

TEST_F(MainMenu, IsNotMadeWithoutTheFormsItOpens) {
    // A program put together without the sales screen or the media screen
    // finds out when it makes the menu, not when a cashier presses F1.
    SetMenuForms(nullptr);
    EXPECT_THROW(TfrmMainMenu menu(TCommandLine{}, startUp), std::logic_error);
}

TEST_F(MainMenu, CancelledLoginLeavesOnlyTheFunctionsWithoutRights) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginWith({"C01/0000", "C01/0000", "C01/0000"});
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc));
    EXPECT_TRUE(script.Texts().contains("Invalid Login !"));
    EXPECT_TRUE(script.Texts().contains("Access Denied !"));
    EXPECT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, "));
    for (int i = 0; i < kMenuFunctionCount; ++i) {
        const auto f = TMenuFunction(i);
        const bool free =
            f == TMenuFunction::SalesReporting || f == TMenuFunction::SwitchUser || f == TMenuFunction::SystemQuit;
        EXPECT_EQ(!menu.KeyboardTile(f)->isHidden(), free) << i;
    }
    menu.close();
}

TEST_F(MainMenu, CommandLineDayEndChecksLoginAndRight) {
    // The check of an unproper shut-down is not what this test is about.
    SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "CHECK COUNTER CONNECTION", "0");
    // A wrong password: refused, nothing opens.
    {
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", "9999", "S1", "POSEND"}, startUp);
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_NE(rc, 0);
        EXPECT_EQ(script.LastText(), QStringLiteral("Access Denied !"));
        delete dmFBackEnd;
    }
    // A cashier without the right: refused the same way.
    {
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "C01", "1111", "S1", "POSEND"}, startUp);
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_EQ(script.LastText(), QStringLiteral("Access Denied !"));
        delete dmFBackEnd;
    }
    // The administrator holds the POS setup: the run opens it over the
    // till's modules, as the program gives them; confirmed, the run ends
    // with 0, cancelled with a failure code, both after an orderly close.
    // (The day end's and the end of shift's own runs: tests/closing_forms.)
    // The setup's OK refuses an odd feed count, which the demo home has.
    SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "FEED LINE", "2");
    for (const bool confirm : {true, false}) {
        script.Clear();
        bool answered = false;
        QTimer::singleShot(0, [confirm, &answered] {
            std::function<void()> answer = [confirm, &answered, &answer] {
                auto *setup = qobject_cast<Tfm_Rcpt *>(QApplication::activeModalWidget());
                if (!setup) {
                    QTimer::singleShot(10, answer);
                    return;
                }
                answered = true;
                setup->findChild<QPushButton *>(confirm ? "bbtnok" : "bbtnCancel")->click();
                if (setup->isVisible()) setup->reject(); // refused: the test fails, not hangs
            };
            answer();
        });
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", "1234", "S1", "HARDST"}, tillStartUp);
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_TRUE(answered);
        EXPECT_EQ(rc, confirm ? 0 : 1) << script.Texts().join(" | ").toStdString();
        EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "0");
        delete dmFBackEnd;
    }
    // The confirmed run wrote every key of the setup.
    EXPECT_EQ(Kelv("HARDWARE SETTING", "EDC TIME OUT SETTLEMENT"), "240000");
}

TEST_F(MainMenu, AfterAKilledRunTheNextStartAsksForTheCounterAndGoesOn) {
    {
        // A run that never closed: the counter stays marked in use and the
        // shut-down mark stays set.
        TfrmMainMenu menu(TCommandLine{}, startUp);
        LoginWith({"C01/1111"});
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc));
        delete dmFBackEnd;
    }
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "1");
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
    TfrmMainMenu menu(TCommandLine{}, startUp);
    QTimer::singleShot(0, [] { LoginWith({"C01/1111"}); });
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    // Three questions before the login: the shut-down, the counter and,
    // since the killed run left C01 marked in use, whether to share it.
    const QStringList asked = script.Texts();
    const qsizetype shutDown = asked.indexOf("Select Counter : System Unproper Shut Down !");
    const qsizetype shared = asked.indexOf("Terminal Currently Active,\r\nSharing Terminal May Cause Posting Error ! "
                                           "Continue ? ");
    EXPECT_GE(shutDown, 0) << asked.join(" | ").toStdString();
    EXPECT_GT(shared, shutDown) << asked.join(" | ").toStdString();
    EXPECT_EQ(su->CounterCode, "C01");
    EXPECT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, CASHIER 1"));
    menu.close();
    EXPECT_EQ(Kelv("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN"), "0");
}

namespace {
struct SwitchCase {
    const char *name;
    QStringList answers; // cashier/password of each try
    QString welcome;
    bool pointOfSales; // the tile shows and F1 is enabled
};
void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }
class SwitchUser : public MainMenu, public ::testing::WithParamInterface<SwitchCase> {};
} // namespace

TEST_P(SwitchUser, GreetsAndServesWhoeverIsLoggedInNow) {
    const SwitchCase &c = GetParam();
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginWith({"C01/1111"});
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    ASSERT_EQ(menu.WelcomeLabel()->text(), QStringLiteral("Welcome, CASHIER 1"));

    LoginWith(c.answers);
    menu.SwitchUser();
    EXPECT_EQ(menu.WelcomeLabel()->text(), c.welcome);
    EXPECT_EQ(!menu.KeyboardTile(TMenuFunction::PointOfSales)->isHidden(), c.pointOfSales);
    EXPECT_EQ(menu.MenuAction(TMenuFunction::PointOfSales)->isEnabled(), c.pointOfSales);
    if (!c.pointOfSales) {
        // Nobody is logged in: what needs no right is all that is left.
        EXPECT_TRUE(su->UserID.isEmpty());
        EXPECT_TRUE(su->UserName.isEmpty());
        EXPECT_TRUE(su->UserPassword.isEmpty());
        EXPECT_TRUE(SysSettings().Session.UserRights.isEmpty());
        for (int i = 0; i < kMenuFunctionCount; ++i) {
            const auto f = TMenuFunction(i);
            const bool free =
                f == TMenuFunction::SalesReporting || f == TMenuFunction::SwitchUser || f == TMenuFunction::SystemQuit;
            EXPECT_EQ(!menu.KeyboardTile(f)->isHidden(), free) << i;
        }
        EXPECT_FALSE(menu.MenuAction(TMenuFunction::EndOfShift)->isEnabled());
    }
    menu.close();
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, SwitchUser,
    ::testing::Values(SwitchCase{"ThreeRefusalsLeaveNobody", {"C01/0000", "C01/0000", "C01/0000"}, "Welcome, ", false},
                      SwitchCase{
                          "AnotherCashierTakesOver", {"C02/0000", "ADMIN/1234"}, "Welcome, ADMINISTRATOR", true}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

TEST_F(MainMenu, FillsTheScreenUnlessTheSettingsSayOtherwise) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TfrmMainMenu menu(TCommandLine{}, startUp);
        LoginWith({"C01/1111"});
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc));
        EXPECT_EQ(menu.geometry(), screen);
        menu.close();
    }
    delete dmFBackEnd;
    SysSettings().Paths.KelvIniFile->WriteInteger("FRONT POS SETTING", "SCREEN_RESOLUTION_WIDTH", screen.width() - 100);
    SysSettings().Paths.KelvIniFile->WriteInteger("FRONT POS SETTING", "SCREEN_RESOLUTION_HEIGHT",
                                                  screen.height() - 50);
    SysSettings().Paths.KelvIniFile->WriteInteger("FRONT POS SETTING", "SCREEN_RESOLUTION_LEFT", screen.x() + 10);
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginWith({"C01/1111"});
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc));
    EXPECT_EQ(menu.geometry(), QRect(screen.x() + 10, screen.y(), screen.width() - 100, screen.height() - 50));
    menu.close();
}

TEST_F(MainMenu, SalesReportingStartsTheSetProgramWithTheCashiersLogin) {
    const QString recorder =
        dir.Write("report.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    QFile::setPermissions(recorder, QFile::permissions(recorder) | QFileDevice::ExeOwner);
    SysSettings().Paths.KelvIniFile->WriteString(kCompanionSection, "SALES_REPORTING", recorder);
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginWith({"C01/1111"});
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc));
    menu.MenuAction(TMenuFunction::SalesReporting)->trigger();
    QFile args(recorder + ".args");
    for (QDeadlineTimer deadline(10000); !args.exists() && !deadline.hasExpired();) QThread::msleep(20);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << script.Texts().join(" | ").toStdString();
    // The password goes as it is stored.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("-C01\n-PJjYBg\n-S1\n-0\n"));
    menu.close();
}

// The room a push button has for its caption: inside its frame and margins.
int CaptionRoom(QPushButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

// On the small displays every tile of the shown layout lies inside the
// window above its status bar, with every line of its caption whole: the
// right column is not cut and no caption is elided.
void ExpectTilesFitSmallDisplays(TfrmMainMenu &menu, bool touch) {
    menu.setWindowState(Qt::WindowNoState);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        menu.resize(size);
        menu.show();
        QApplication::processEvents();
        // No larger than the display (the test display is narrower than the
        // wider sizes: the window keeps to it).
        EXPECT_LE(menu.width(), size.width());
        EXPECT_LE(menu.height(), size.height());
        QWidget *panel =
            (touch ? menu.TouchTile(TMenuFunction::PointOfSales) : menu.KeyboardTile(TMenuFunction::PointOfSales))
                ->parentWidget();
        ASSERT_TRUE(panel->isVisible());
        const QRect room = menu.centralWidget()->geometry();
        QList<QPushButton *> tiles;
        for (int i = 0; i < kMenuFunctionCount; ++i)
            tiles << (touch ? menu.TouchTile(TMenuFunction(i)) : menu.KeyboardTile(TMenuFunction(i)));
        // The touch layout's small pictures under the tiles too.
        if (touch)
            for (const char *name : {"imgTS_Email", "imgTS_SelCounter", "imgTS_POSTools", "imgTS_Keyboard"})
                tiles << panel->findChild<QPushButton *>(QString::fromLatin1(name));
        for (QPushButton *tile : tiles) {
            ASSERT_NE(tile, nullptr);
            const QString caption = tile->text().simplified();
            const QRect at(tile->mapTo(&menu, QPoint(0, 0)), tile->size());
            EXPECT_TRUE(room.contains(at)) << caption.toStdString();
            const int captionRoom = CaptionRoom(tile);
            for (const QString &line : tile->text().split(QLatin1Char('\n')))
                EXPECT_LE(tile->fontMetrics().horizontalAdvance(line), captionRoom) << line.toStdString();
        }
    }
    menu.hide();
}

TEST_F(MainMenu, EveryTileLiesInsideTheWindowOnSmallDisplays) {
    TfrmMainMenu menu(TCommandLine{}, startUp);
    ExpectTilesFitSmallDisplays(menu, false);
}

TEST_F(MainMenu, EveryTouchTileLiesInsideTheWindowOnSmallDisplays) {
    SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "ENABLE TOUCHSCREEN", "1");
    TfrmMainMenu menu(TCommandLine{}, startUp);
    // The login is left: the tiles stand where they stand for any cashier.
    QTimer::singleShot(0, [] { CloseLogin(); });
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc));
    ASSERT_TRUE(menu.TouchScreenMode);
    ExpectTilesFitSmallDisplays(menu, true);
    menu.close();
}
