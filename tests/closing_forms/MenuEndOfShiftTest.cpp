// The main menu's way into the end of shift: F4 opens the screen, a closed
// shift may bring the day end after it and the next login, and the command
// line's POSEOS ends with the shift's result.
#include "ClosingFormsFixture.h"
#include "MenuFixture.h"

#include "closing/forms/frm_EOSClose.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "screen/forms/ProgramForms.h"
#include "shell/dm_FBackend.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/forms/frm_SystemLogin.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

using closingforms::WithModal;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The keyboard login: the cashier and password, shift MORNING, OK.
void LoginAs(const QString &cashier, const QString &password, int *logins) {
    WithModal<TfrmSystemLogin>([=](TfrmSystemLogin &form) {
        ++*logins;
        form.edCashier->setText(cashier);
        form.edPassword->setText(password);
        form.cbShift->setCurrentIndex(form.cbShift->findText(S("MORNING")));
        form.OKClick();
    });
}

// The menu's forms with the screens standing in: the end of shift closes
// the shift or not, as the run would (writing what the run writes); the
// day end notes how it was asked for.
struct FakeMenuForms : IMenuForms {
    void RunSalesScreen(QWidget *, bool) override {}
    void SwitchMediaScreen(bool) override {}
    bool RunDayEnd(QWidget *, bool automatic, bool print, const QDate &closeDate) override {
        dayEnds.push_back({automatic, print, closeDate});
        return true;
    }
    bool RunEndOfShift(QWidget *menu) override {
        ++endOfShifts;
        parent = menu;
        if (!closeShift.isEmpty()) {
            TIniFile kelv(SysSettings().Paths.AppPath + S("Kelv.ini"));
            kelv.WriteString(S("EOS"), S("EOS_SHIFT_CLOSED"), closeShift);
            kelv.WriteBool(S("EOS"), S("EOS_SHIFT_RESET"), true);
        }
        return !closeShift.isEmpty();
    }
    struct DayEnd {
        bool automatic, print;
        QDate date;
    };
    QString closeShift; // the shift the run closes; empty: none
    int endOfShifts = 0;
    QWidget *parent = nullptr;
    std::vector<DayEnd> dayEnds;
};

class MenuEndOfShift : public closingforms::MenuHomeTest {
protected:
    MenuEndOfShift() { SetMenuForms(&fake); }
    // The day end after the last shift, "EVENING", without its print.
    void LastShiftIsEvening() {
        TIniFile kelv = Kelv();
        kelv.WriteString("FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "1");
        kelv.WriteString("FRONT POS SETTING", "EOS_SHIFT", " evening ");
        kelv.WriteString("FRONT POS SETTING", "PRINT_EOD_AFTER_EOS", "0");
        kelv.WriteString("FRONT POS SETTING", "CUTOFF_TIME", "23:59:59");
    }
    TCommandLine CommandLine(const char *function) {
        return TCommandLine{true, "S01", "x", "ADMIN", "1234", "S1", function};
    }

    FakeMenuForms fake;
};

} // namespace

// F4 opens the end-of-shift screen over the menu; Close leaves the shift
// open and nothing follows.
TEST_F(MenuEndOfShift, F4OpensTheScreenAndCloseClosesNoShift) {
    SetMenuForms(&menuForms);
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    QAction *eos = menu.MenuAction(TMenuFunction::EndOfShift);
    ASSERT_TRUE(eos->isEnabled());
    EXPECT_EQ(eos->shortcut(), QKeySequence(S("F4")));

    bool opened = false;
    WithModal<TfrmEOSClose>([&](TfrmEOSClose &form) {
        opened = true;
        EXPECT_EQ(form.parentWidget(), &menu);
        EXPECT_EQ(form.windowTitle(), S("EOS Closing"));
        EXPECT_FALSE(form.dxButton3->isEnabled());
        form.btnCancel->click();
    });
    menu.ShiftClosed = true;
    eos->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(menu.ShiftClosed);
    EXPECT_TRUE(Tov().contains(S("Login To EOS Closing-ADMIN"))) << Tov().toStdString();
    EXPECT_NE(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("1"));
    menu.close();
}

// The day's last shift closed: the day end follows by itself for the
// business date; another shift, or none closed, brings nothing.
TEST_F(MenuEndOfShift, ClosingTheLastShiftStartsTheAutomaticDayEnd) {
    LastShiftIsEvening();
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();

    fake.closeShift.clear();
    EXPECT_FALSE(menu.EosClosing());
    EXPECT_FALSE(menu.ShiftClosed);
    EXPECT_EQ(fake.parent, &menu);
    EXPECT_TRUE(fake.dayEnds.empty());

    fake.closeShift = S("MORNING");
    EXPECT_TRUE(menu.EosClosing());
    EXPECT_TRUE(menu.ShiftClosed);
    EXPECT_TRUE(fake.dayEnds.empty()) << "not the day's last shift";

    fake.closeShift = S("Evening");
    menu.MenuAction(TMenuFunction::EndOfShift)->trigger();
    EXPECT_EQ(fake.endOfShifts, 3);
    EXPECT_TRUE(menu.ShiftClosed);
    ASSERT_EQ(fake.dayEnds.size(), 1u);
    EXPECT_TRUE(fake.dayEnds[0].automatic);
    EXPECT_FALSE(fake.dayEnds[0].print) << "PRINT_EOD_AFTER_EOS is off";
    EXPECT_EQ(fake.dayEnds[0].date, menu.BusinessDate);
    menu.close();
}

// Without the setting the day stays open after its last shift.
TEST_F(MenuEndOfShift, NoDayEndFollowsWithoutTheSetting) {
    LastShiftIsEvening();
    Kelv().WriteString("FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "0");
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc));
    fake.closeShift = S("EVENING");
    EXPECT_TRUE(menu.EosClosing());
    EXPECT_TRUE(fake.dayEnds.empty());
    menu.close();
}

// A closed shift ends the cashier's session at the counter: the next one
// logs in. Without a closed shift nobody is asked.
TEST_F(MenuEndOfShift, AClosedShiftAsksForTheNextLogin) {
    int logins = 0;
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginAs(S("C01"), S("1111"), &logins);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    ASSERT_EQ(logins, 1);
    EXPECT_EQ(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("0")) << "the login sets the request back";

    fake.closeShift.clear();
    menu.EosClosing();
    EXPECT_EQ(logins, 1);

    fake.closeShift = S("MORNING");
    LoginAs(S("ADMIN"), S("1234"), &logins);
    EXPECT_TRUE(menu.EosClosing());
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(su->UserID, S("ADMIN"));
    EXPECT_EQ(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("0"));
    menu.close();
}

// POSEOS on the command line: the screen, then the end of the program with
// 0 when a shift was closed and 1 when not; no login follows.
TEST_F(MenuEndOfShift, CommandLineEndOfShiftEndsWithTheShiftsResult) {
    struct Case {
        QString closeShift;
        int exitCode;
    };
    for (const Case &c : {Case{S("MORNING"), 0}, Case{QString(), 1}}) {
        fake.closeShift = c.closeShift;
        fake.endOfShifts = 0;
        TfrmMainMenu menu(CommandLine("POSEOS"), startUp);
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_EQ(fake.endOfShifts, 1);
        EXPECT_EQ(rc, c.exitCode) << script.Texts().join(" | ").toStdString();
        EXPECT_EQ(Kelv().ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""), S("0"));
        delete dmFBackEnd;
    }
    // The program's own screen: Close leaves the shift open.
    SetMenuForms(&menuForms);
    script.Clear();
    TfrmMainMenu menu(CommandLine("POSEOS"), startUp);
    bool opened = false;
    WithModal<TfrmEOSClose>([&](TfrmEOSClose &form) {
        opened = true;
        form.btnCancel->click();
    });
    int rc = -1;
    EXPECT_FALSE(menu.FormCreate(&rc));
    EXPECT_TRUE(opened);
    EXPECT_EQ(rc, 1) << script.Texts().join(" | ").toStdString();
}

// The screen that cannot be made (its log folder cannot be): the menu tells
// why and shows no screen.
TEST_F(MenuEndOfShift, AScreenThatCannotBeMadeIsToldAndNotShown) {
    SetMenuForms(&menuForms);
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    QDir().mkpath(QDir(home).filePath("Log"));
    QFile blocker(QDir(home).filePath("Log/EOS"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<TfrmEOSClose *>(QApplication::activeModalWidget())) {
            shown = true;
            form->reject();
        }
    });
    script.Clear();
    EXPECT_FALSE(menu.EosClosing());
    EXPECT_FALSE(shown);
    ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_TRUE(script.LastText().startsWith(S("Cannot create "))) << script.LastText().toStdString();
    menu.close();
}
