// The till's devices the main menu works: the customer display made ready at
// the menu's first showing and again after the POS setup, the second screen
// switched on at the first showing when its settings ask for it, the drawer
// opened after the cashier's own day end that closed the day, and the device
// ports let go before the setup and at the end. First through devices and
// forms that note what the menu asks of them, then the program's own devices
// on the files of the demo home.
#include "platform/Latin1.h"
#include "support/MenuFixture.h"

#include "devices/dm_DeviceMgR.h"
#include "devices/forms/dlg_MediaScreen.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The menu's devices, noting each call in the order of the menu's calls.
struct NotingDevices : IMenuDevices {
    explicit NotingDevices(QStringList &calls) : calls(calls) {}
    bool MediaScreenAutoStart() override {
        calls << S("auto start?");
        return autoStart;
    }
    QString PrepareCustomerDisplay(QObject *owner) override {
        calls << S("prepare display");
        displayOwner = owner;
        return S("CLOSED\r\nNEXT");
    }
    void KickCashDrawer() override { calls << S("kick drawer"); }
    void ReleaseDevices() override { calls << S("release devices"); }

    QStringList &calls;
    bool autoStart = false;
    QObject *displayOwner = nullptr;
};

// The forms of the menu that concern the devices, noting their calls too.
struct NotingForms : menutest::TNullMenuForms {
    explicit NotingForms(QStringList &calls) : calls(calls) {}
    void SwitchMediaScreen(bool on) override { calls << (on ? S("second screen on") : S("second screen off")); }
    bool RunDayEnd(QWidget *, bool automatic, bool, const QDate &) override {
        calls << (automatic ? S("automatic day end") : S("day end"));
        return dayClosed;
    }
    bool RunPosSetup(QWidget *) override {
        calls << S("setup");
        return false;
    }

    QStringList &calls;
    bool dayClosed = false;
};

class MenuDevices : public menutest::MenuHomeTest {
protected:
    MenuDevices() {
        SetMenuForms(&forms);
        SetMenuDevices(&devices);
    }
    // The menu started by the administrator, with what its start asked of
    // the devices forgotten.
    void Start(TfrmMainMenu &menu) {
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
        calls.clear();
    }

    QStringList calls;
    NotingDevices devices{calls};
    NotingForms forms{calls};
};

TEST_F(MenuDevices, AMenuMadeWithoutDevicesRefusesToBeMade) {
    SetMenuDevices(nullptr);
    EXPECT_THROW(TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp), std::logic_error);
}

// The first showing asks whether the second screen starts by itself, then
// makes the customer display ready with the menu as the owner of its
// module; the close switches the second screen off and lets the ports go.
class MenuFirstShowing : public MenuDevices, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuFirstShowing, MakesTheDisplayReadyAndTheCloseLetsThePortsGo) {
    devices.autoStart = GetParam();
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    Start(menu);
    menu.FormShow();
    const QStringList shown = devices.autoStart
                                  ? QStringList{S("auto start?"), S("second screen on"), S("prepare display")}
                                  : QStringList{S("auto start?"), S("prepare display")};
    EXPECT_EQ(calls, shown);
    EXPECT_EQ(devices.displayOwner, &menu);
    EXPECT_EQ(menu.CounterCloseMessage, S("CLOSED\r\nNEXT"));

    calls.clear();
    menu.close();
    EXPECT_EQ(calls, (QStringList{S("second screen off"), S("release devices")}));
}

INSTANTIATE_TEST_SUITE_P(, MenuFirstShowing, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "AutoStart" : "NoAutoStart"); });

struct DayEndCase {
    const char *name;
    bool automatic; // the day end that follows the day's last shift
    bool closed;    // the day-end screen closed the day
    QStringList calls;
};
std::ostream &operator<<(std::ostream &os, const DayEndCase &c) { return os << c.name; }

class MenuDayEndDrawer : public MenuDevices, public ::testing::WithParamInterface<DayEndCase> {};

TEST_P(MenuDayEndDrawer, OnlyTheCashiersOwnDayEndThatClosedTheDayOpensTheDrawer) {
    const DayEndCase &c = GetParam();
    TIniFile kelv = Kelv();
    kelv.WriteString("FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "1");
    kelv.WriteString("FRONT POS SETTING", "EOS_SHIFT", "EVENING");
    kelv.WriteString("FRONT POS SETTING", "CUTOFF_TIME", "23:59:59");
    kelv.WriteString("EOS", "EOS_SHIFT_CLOSED", "EVENING");
    forms.dayClosed = c.closed;
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    Start(menu);
    EXPECT_EQ(c.automatic ? menu.AutoDayEndAfterShift() : menu.DayEndClosing(), c.automatic || c.closed);
    EXPECT_EQ(calls, c.calls);
    menu.close();
}

INSTANTIATE_TEST_SUITE_P(
    , MenuDayEndDrawer,
    ::testing::Values(DayEndCase{"CashiersDayClosed", false, true, {S("day end"), S("kick drawer")}},
                      DayEndCase{"CashiersDayLeftOpen", false, false, {S("day end")}},
                      DayEndCase{"AfterTheLastShiftClosed", true, true, {S("automatic day end")}},
                      DayEndCase{"AfterTheLastShiftLeftOpen", true, false, {S("automatic day end")}}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// The setup opens the ports itself: the menu lets them go first and makes
// the display ready again after it.
TEST_F(MenuDevices, ThePosSetupRunsWithThePortsLetGoAndTheDisplayMadeReadyAfter) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    Start(menu);
    EXPECT_FALSE(menu.PosSetup());
    EXPECT_EQ(calls, (QStringList{S("release devices"), S("setup"), S("prepare display")}));
    EXPECT_EQ(devices.displayOwner, &menu);
    menu.close();
}

// The program's own devices on the demo home: the customer display writes
// to pole.txt, the second screen's settings switch it on by themselves.
class ProgramMenuDevices : public menutest::MenuHomeTest {
protected:
    QByteArray Pole() const {
        QFile f(QDir(home).filePath("pole.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProgramMenuDevices, TheMenuShowsTheClosedCounterAndTheSecondScreenAndLetsBothGoAtTheEnd) {
    TIniFile kelv = Kelv();
    kelv.WriteString("HARDWARE SETTING", "Enable Customer Display", "1");
    kelv.WriteString("HARDWARE SETTING", "Display Port", "pole.txt");
    kelv.WriteString("HARDWARE SETTING", "INITIAL DISPLAY", "0");
    kelv.WriteString("FRONT POS SETTING", "DISPLAY LENGTH", "20");
    TIniFile(QDir(home).filePath("CdSetup.ini")).WriteString("SECOND_DISPLAY", "SD_AUTO_START", "1");
    su->LoadDeviceFlags();

    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    menu.FormShow();
    EXPECT_EQ(menu.CounterCloseMessage, S("Counter Closed !\r\nNext Counter Please"));
    EXPECT_EQ(Pole(), QByteArray("Counter Closed !    Next Counter Please"));
    ASSERT_NE(dmDeviceMgR, nullptr);
    EXPECT_EQ(dmDeviceMgR->parent(), &menu);
    ASSERT_NE(dlgMediaScreen, nullptr) << "the second screen started by itself";
    EXPECT_TRUE(dlgMediaScreen->isVisible());

    menu.close();
    EXPECT_EQ(dlgMediaScreen, nullptr);
    EXPECT_EQ(dmDeviceMgR, nullptr);
}

} // namespace
