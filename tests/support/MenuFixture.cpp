#include "support/MenuFixture.h"

namespace menutest {

MenuHomeTest::MenuHomeTest() {
    home = dir.File("home");
    MakeTestHome(home);
    su = std::make_unique<TSysUtil>(home);
    SetMenuForms(&menuForms);
    SetMenuDevices(&menuDevices);
    // The check of an unproper shut-down is not what these tests are about.
    Kelv().WriteString("FRONT POS SETTING", "CHECK COUNTER CONNECTION", "0");
    // Fixed ticks: the shut-down window's pause moves them on instead of
    // holding every close of the menu up for two seconds.
    Clock::SetTicks(0);
}

MenuHomeTest::~MenuHomeTest() { EndMenuTest(su); }

void EndMenuTest(std::unique_ptr<TSysUtil> &su) {
    Clock::SetTicks(-1);
    SetMenuForms(nullptr);
    SetMenuDevices(nullptr);
    delete dmFBackEnd;
    su.reset();
    SysSettings().Session.UserRights.clear();
    SysSettings().Session.TerminalInfo = TTerminalInfo{};
}

} // namespace menutest
