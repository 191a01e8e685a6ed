// The program's check at start that it installed every interface the lower
// layers ask for. This test program has a main of its own that installs
// nothing, so the check meets what a program that forgot a step would be.
#include "app/ProgramForms.h"
#include "devices/forms/PrintWindowHooks.h"
#include "platform/Errors.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/frm_MainMenu.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

// The check's refusal, or "" when it lets the program start.
std::string Refusal() {
    try {
        CheckProgramWiring();
    } catch (const EPosError &e) {
        return e.Message().toStdString();
    }
    return {};
}

// The program refuses to start with every interface it has not installed
// named (each raises when asked for before it is there, never answering
// with a silent stand-in), and starts once its wiring has put each in.
TEST(ProgramStart, RefusesUntilEveryRequiredInterfaceIsInstalled) {
    EXPECT_EQ(Refusal(), std::string("The program cannot start: it has not installed the text printer's windows, "
                                     "the price checker's table, the view without a second screen, the "
                                     "supervisor override dialog, the page report windows, the main menu's "
                                     "devices."));

    // The shell's dialogs and the device windows, not the page reports nor
    // the menu's devices.
    InstallShellDialogs();
    static TProgramPrinterWindows printer;
    InstallDeviceWindows(printer);
    EXPECT_EQ(Refusal(), std::string("The program cannot start: it has not installed the page report windows, "
                                     "the main menu's devices."));

    TTillStartUp startUp;
    TProgramMenuForms menuForms(startUp.till);
    InstallProgramForms(menuForms);
    EXPECT_EQ(Refusal(), "");
    SetMenuForms(nullptr);
    SetMenuDevices(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
