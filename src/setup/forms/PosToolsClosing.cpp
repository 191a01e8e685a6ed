// The roads from the POS tools menu to the closing data tool and the
// counter detail.
#include "devices/TillContext.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "setup/ClosingDataTools.h"
#include "setup/CounterDetail.h"
#include "setup/forms/PosTools.h"
#include "setup/forms/dlg_ChgCounterDetl.h"
#include "setup/forms/dlg_Password.h"
#include "setup/forms/dlg_ZClosing.h"
#include "shell/u_SysUtil.h"

#include <memory>

namespace {

// The tools are for holders of POSTOL alone, whichever road leads here.
bool PtcHoldsPosTools(const TTillContext &till) {
    if (till.Settings.Session.UserRights.join(QLatin1Char('\n')).contains(QLatin1String("POSTOL"))) return true;
    ui::ShowWarning(QStringLiteral("Access Denied !"));
    return false;
}

// Kelv.ini as the run holds it, or read from the program folder when the
// run has none open.
const TIniFile &PtcKelv(const TTillContext &till, std::unique_ptr<TIniFile> &own) {
    if (till.Settings.Paths.KelvIniFile) return *till.Settings.Paths.KelvIniFile;
    own = std::make_unique<TIniFile>(till.Settings.Paths.AppPath + QStringLiteral("Kelv.ini"));
    return *own;
}

} // namespace

void RunClosingDataTool(const TTillContext &till, QWidget *parent, int mode, const QString &caption) {
    if (!PtcHoldsPosTools(till)) return;
    std::unique_ptr<TIniFile> own;
    TClosingDataTools tools = TClosingDataTools::Of(till);
    TdlgZClosing dialog(tools, PtcKelv(till, own), parent);
    dialog.ExecuteMode(mode, caption);
}

void RunCounterDetailTool(const TTillContext &till, QWidget *parent) {
    if (!PtcHoldsPosTools(till)) return;
    std::unique_ptr<TIniFile> own;
    if (!AskPosToolsCode(PtcKelv(till, own), parent)) return;
    TCounterDetail detail = TCounterDetail::Of(till);
    TdlgChgCounterDetl dialog(detail, parent);
    dialog.exec();
}
