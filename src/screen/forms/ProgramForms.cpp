/*
 * Connects the lower layers to the forms and printer windows they call through, by handing hook
 * objects to each layer's installer at start-up.
 */
#include "screen/forms/ProgramForms.h"

#include "devices/forms/dlg_MediaScreen.h"
#include "payment/forms/frm_EntDlg.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/forms/TouchDialog.h"
#include "shell/CompanionPrograms.h"
#include "shell/forms/LoginForms.h"
#include "screen/forms/frm_KELV.h"

void TProgramMenuForms::RunSalesScreen(QWidget *menu, bool touchLayout) {
    TFrmKELV screen(menu, touchLayout);
    screen.exec();
}

// The leading :: picks the free function; without it the method would call itself.
void TProgramMenuForms::SwitchMediaScreen(bool on) { ::SwitchMediaScreen(on); }

bool TProgramPrinterWindows::PrintReceiptOnPage(const QStringList &lines) {
    PrintRcpt40To80(lines, false);
    return true;
}

void InstallProgramForms() {
    // The shell's dialogs: the supervisor override, and what every form
    // shares.
    InstallShellDialogs();
    // Static, so the hooks stay valid after this function returns.
    static TProgramPrinterWindows printer;
    InstallDeviceWindows(printer);
    static TProgramMenuForms menuForms;
    SetMenuForms(&menuForms);
    InstallAmountEntryDialog();
    SetOnScreenKeyboardStarter(&StartOnScreenKeyboardQuietly);
}
