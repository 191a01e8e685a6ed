// The main menu's way into the day end, with the menu's forms as the program
// gives them: F3 opens the day-end screen, the day end after the last shift
// starts by itself, and the command line's POSEND ends with the day's
// result.
#include "ClosingFormsFixture.h"
#include "platform/Latin1.h"
#include "support/MenuFixture.h"

#include "closing/forms/frm_EODClose.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "app/ProgramForms.h"
#include "shell/dm_FBackend.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

using closingforms::CloseWhenRunOver;
using menutest::WithModal;

namespace {

class MenuDayEnd : public menutest::MenuHomeTest {
protected:
    // The cashier's drawer 1 kicked into drawer1.txt of the home.
    void DrawerToFile() {
        SysSettings().Devices.KickDrawer = true;
        SysUtil->UserDrawer = S("1");
        TIniFile kelv = Kelv();
        kelv.WriteString("HARDWARE SETTING", "KickDrawer", "1");
        kelv.WriteString("HARDWARE SETTING", "USE_DRAWER1", "1");
        kelv.WriteString("HARDWARE SETTING", "PORT_DRAWER1", "drawer1.txt");
        QFile::remove(QDir(home).filePath("drawer1.txt"));
    }
    QByteArray Drawer() const {
        QFile f(QDir(home).filePath("drawer1.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int Confirmations() const {
        int n = 0;
        for (const auto &m : script.messages)
            if (m.type == ui::MsgType::Confirmation) ++n;
        return n;
    }
};

} // namespace

TEST_F(MenuDayEnd, F3OpensTheDayEndScreenForTodayAndCloseLeavesTheDayOpen) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    QAction *dayEnd = menu.MenuAction(TMenuFunction::DayEnd);
    ASSERT_TRUE(dayEnd->isEnabled());
    EXPECT_EQ(dayEnd->shortcut(), QKeySequence(S("F3")));

    bool opened = false;
    WithModal<TfrmEODClose>([&](TfrmEODClose &form) {
        opened = true;
        EXPECT_EQ(form.parentWidget(), &menu);
        EXPECT_FALSE(form.DayEnd().Request().automatic);
        EXPECT_TRUE(form.DayEnd().Request().printReport);
        EXPECT_TRUE(form.DayEnd().Request().fromMainMenu);
        EXPECT_EQ(form.dtpClosing->date(), QDate::currentDate());
        EXPECT_FALSE(form.Timer1->isActive());
        form.btnCancel->click();
    });
    dayEnd->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Tov().contains(S("Login To Day End Closing"))) << Tov().toStdString();
    EXPECT_EQ(Confirmations(), 0) << script.Texts().join(" | ").toStdString();
    EXPECT_NE(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("1")) << "no day end ran";
    menu.close();
}

// The cashier's day end from the menu opens the drawer for the day's
// takings once it has closed the day; one left open opens nothing.
TEST_F(MenuDayEnd, TheCashiersDayEndOpensTheDrawerOnceTheDayIsClosed) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    DrawerToFile();
    QAction *dayEnd = menu.MenuAction(TMenuFunction::DayEnd);

    WithModal<TfrmEODClose>([](TfrmEODClose &form) { form.btnCancel->click(); });
    dayEnd->trigger();
    EXPECT_EQ(Drawer(), QByteArray()) << "the day is still open";

    WithModal<TfrmEODClose>([](TfrmEODClose &form) {
        CloseWhenRunOver(form);
        form.dxButton1->click();
    });
    dayEnd->trigger();
    EXPECT_TRUE(script.Texts().contains(S("Day End Closing Completed !"))) << script.Texts().join(" | ").toStdString();
    // The printer's initialise code, then drawer 1's default kick code.
    EXPECT_EQ(Drawer(), QByteArray("\x1b@\x1bp0\x19\xfa"));
    menu.close();
}

// The end of shift closed the day's last shift: the day end follows by
// itself for the business date, asks nothing and prints nothing without
// PRINT_EOD_AFTER_EOS.
TEST_F(MenuDayEnd, TheDayEndAfterTheLastShiftRunsByItself) {
    TIniFile kelv = Kelv();
    kelv.WriteString("FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "1");
    kelv.WriteString("FRONT POS SETTING", "EOS_SHIFT", " evening ");
    kelv.WriteString("FRONT POS SETTING", "PRINT_EOD_AFTER_EOS", "0");
    kelv.WriteString("FRONT POS SETTING", "CUTOFF_TIME", "23:59:59");
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();

    // Another shift than the last: nothing follows.
    kelv.WriteString("EOS", "EOS_SHIFT_CLOSED", "MORNING");
    EXPECT_FALSE(menu.AutoDayEndAfterShift());

    kelv.WriteString("EOS", "EOS_SHIFT_CLOSED", "EVENING");
    bool automatic = false;
    QDate shown;
    WithModal<TfrmEODClose>([&](TfrmEODClose &form) {
        automatic = form.DayEnd().Request().automatic;
        shown = form.dtpClosing->date();
        EXPECT_FALSE(form.DayEnd().Request().printReport);
        CloseWhenRunOver(form);
    });
    EXPECT_TRUE(menu.AutoDayEndAfterShift());
    EXPECT_TRUE(automatic);
    EXPECT_EQ(shown, menu.BusinessDate);
    EXPECT_EQ(Confirmations(), 0) << script.Texts().join(" | ").toStdString();
    EXPECT_TRUE(script.Texts().contains(S("Day End Closing Completed !"))) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("1"));
    menu.close();
}

// POSEND on the command line: the day-end screen, then the end of the
// program, whose code says whether the day was closed.
TEST_F(MenuDayEnd, CommandLineDayEndEndsWithTheDaysResult) {
    {
        // Closed without a day end: 1.
        TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", "1234", "S1", "POSEND"}, startUp);
        WithModal<TfrmEODClose>([](TfrmEODClose &form) { form.btnCancel->click(); });
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(Kelv().ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""), S("0"));
    }
    // OK and the confirmation: the day closes and the run ends with 0.
    script.Clear();
    TfrmMainMenu menu(TCommandLine{true, "S01", "x", "ADMIN", "1234", "S1", "POSEND"}, startUp);
    WithModal<TfrmEODClose>([](TfrmEODClose &form) {
        CloseWhenRunOver(form);
        form.dxButton1->click();
    });
    int rc = -1;
    EXPECT_FALSE(menu.FormCreate(&rc));
    EXPECT_EQ(rc, 0) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Confirmations(), 1);
    EXPECT_TRUE(script.Texts().contains(S("Day End Closing Completed !")));
    EXPECT_EQ(Kelv().ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""), S("0"));
}
