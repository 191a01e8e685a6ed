/*
 * Opens the POS tool dialogs, with a check of the user's right ahead of each one opened here.
 * RunPosTool turns an item number into a call; item 0 first shows the touch menu and then sends
 * the choice through the same function. The dialogs live on the stack and run modally, so each is
 * gone when its function returns.
 */
#include "setup/forms/PosTools.h"

#include "devices/TillContext.h"
#include "platform/ui/UiService.h"
#include "setup/forms/dlg_ErrorPatch.h"
#include "setup/forms/dlg_Querypatch.h"
#include "setup/forms/dlg_TSPOSTools.h"
#include "shell/u_SysUtil.h"

namespace {

// The menu offers the tools only with the right; every road checks it again,
// since a menu left open may outlive a change of user.
bool PosToolsAllowed(const TTillContext &till) {
    if (HoldsPosToolsRight(till)) return true;
    ui::ShowWarning(QStringLiteral("Access Denied !"));
    return false;
}

} // namespace

void RunSalesPaymentPatch(const TTillContext &till, QWidget *parent, const QString &caption) {
    if (!PosToolsAllowed(till)) return;
    TdlgErrorPatch dialog(till, parent);
    dialog.ExecuteFromMenu(caption, 1);
}

void RunQueryPatch(const TTillContext &till, QWidget *parent) {
    if (!PosToolsAllowed(till)) return;
    TdlgQuerypatch dialog(till, parent);
    dialog.exec();
}

void RunPosTool(const TTillContext &till, QWidget *parent, int item, const QString &caption) {
    if (!PosToolsAllowed(till)) return;
    switch (item) {
    case 0: {
        int chosen = 0;
        {
            // This inner block destroys the menu before the chosen tool opens.
            TdlgTSPOSTools menu(parent);
            chosen = menu.Choose();
        }
        // A choice of 5 comes back in as item 5 and meets the right check again; 0 runs nothing.
        if (chosen != 0) RunPosTool(till, parent, chosen, TdlgTSPOSTools::MenuCaption(chosen));
        return;
    }
    case 1:
    case 2:
    case 3:
    case 4: RunClosingDataTool(till, parent, item, caption); return;
    case 5: RunCounterDetailTool(till, parent); return;
    case 6: RunSalesPaymentPatch(till, parent, caption); return;
    case 7: RunQueryPatch(till, parent); return;
    default: ui::ShowInfo(caption + QStringLiteral(" is not available in this version."));
    }
}
