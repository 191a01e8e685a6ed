/*
 * Joins the lower layers to the screens, dialogs and devices they reach only through interfaces.
 * InstallProgramForms registers the implementing objects, and CheckProgramWiring then asks for the
 * required ones and names those that are absent. The menu forms hold a reference to the optional
 * till context of TTillStartUp, so they can be made before the databases open and see the context
 * once DatabasesOpen has filled it. Till guards that access: a screen that needs the context gets
 * it there or raises EPosError with a text of its own.
 */
#include "app/ProgramForms.h"

#include "closing/forms/dlg_SendEmail.h"
#include "closing/forms/frm_EODClose.h"
#include "closing/forms/frm_EOSClose.h"
#include "devices/CashDrawer.h"
#include "devices/MediaCycle.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "devices/MediaScreen.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "devices/forms/dlg_MediaScreen.h"
#include "payment/forms/frm_EntDlg.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/Errors.h"
#include "platform/forms/TouchDialog.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/forms/dlg_CRM_Download.h"
#include "promotions/forms/dlg_CRM_Upload.h"
#include "shell/CompanionPrograms.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/forms/LoginForms.h"
#include "shell/u_SysUtil.h"
#include "stock/forms/frm_Adjustment.h"
#include "stock/forms/frm_Receiving.h"
#include "stock/forms/frm_ReturnOutward.h"
#include "stock/forms/frm_StockOrder.h"
#include "stock/forms/frm_TransferOut.h"
#include "screen/forms/frm_KELV.h"
#include "setup/forms/PosTools.h"
#include "setup/forms/dlg_POSSetup.h"

#include <functional>
#include <memory>
#include <stdexcept>

// The three globals are dereferenced here, so the back end, SysUtil and the device module must
// exist before this step runs. The context is built inside the optional that TProgramMenuForms
// refers to, which is how the forms learn of it.
void TTillStartUp::DatabasesOpen() { till.emplace(*dmFBackEnd, *SysUtil, SysUtil->Settings, dmDeviceMgR); }

// The returned reference points into the start-up's optional, so it holds only as long as that
// object lives and is not filled again.
const TTillContext &TProgramMenuForms::Till(const QString &notOpen) const {
    if (!m_till) throw EPosError(notOpen);
    return *m_till;
}

void TProgramMenuForms::RunSalesScreen(QWidget *menu, bool touchLayout) {
    TFrmKELV screen(menu, touchLayout);
    screen.exec();
}

// The leading :: picks the free function. Without it the call would find this method and recurse
// without end.
void TProgramMenuForms::SwitchMediaScreen(bool on) { ::SwitchMediaScreen(on); }

bool TProgramMenuForms::RunDayEnd(QWidget *menu, bool automatic, bool print, const QDate &closeDate) {
    const TTillContext &till = Till(QStringLiteral("The day end needs the till's databases, which are not open."));
    TDayEndRequest request;
    request.fromMainMenu = true;
    request.automatic = automatic;
    // Only an automatic close may go without a printed report. A close from the menu prints
    // whatever the print argument says, and its closeDate argument is likewise ignored.
    request.printReport = automatic ? print : true;
    if (automatic) request.closeDate = closeDate;
    TfrmEODClose form(till, request, menu);
    return form.exec() == QDialog::Accepted;
}

bool TProgramMenuForms::RunEndOfShift(QWidget *menu) {
    const TTillContext &till = Till(QStringLiteral("The end of shift needs the till's databases, which are not open."));
    TfrmEOSClose form(till, menu);
    form.exec();
    // The result comes from the form's end-of-shift object, not from how the dialog was left, so
    // it has to be read while the form is still alive.
    return form.EndOfShift().ShiftClosed();
}

void TProgramMenuForms::SendMailOut(QWidget *) {
    // Both the till and its settings file are tested, in that order, since the second test reads
    // through the first and the file is dereferenced below.
    if (!m_till || !m_till->Settings.Paths.KelvIniFile)
        throw EPosError(QStringLiteral("The e-mail needs the till's settings, which are not open."));
    TMailOutWindow().SendMailOutFiles(
        ReadMailOutSettings(*m_till->Settings.Paths.KelvIniFile, m_till->Settings.Paths.AppPath));
}

void TProgramMenuForms::RunCrmUpload(QWidget *menu) {
    const TTillContext &till = Till(QStringLiteral("The CRM upload needs the till's databases, which are not open."));
    TdlgCRM_Upload dialog(till.BackEnd.dbGavStkData, till.System.StoreCode, menu);
    dialog.exec();
}

void TProgramMenuForms::RunCrmDownload(QWidget *menu) {
    TdlgCRM_Download dialog(menu);
    dialog.exec();
}

void TProgramMenuForms::RunStockDocument(QWidget *menu, QChar type) {
    const TTillContext &till =
        Till(QStringLiteral("The stock documents need the till's databases, which are not open."));
    // Each screen is made anew and freed when it closes.
    std::unique_ptr<TfrmStockDocument> screen;
    switch (type.unicode()) {
    case 'R': screen = std::make_unique<TfrmReceiving>(till, menu); break;
    case 'E': screen = std::make_unique<TfrmReturnOutward>(till, menu); break;
    case 'A': screen = std::make_unique<TfrmAdjustment>(till, menu); break;
    case 'O': screen = std::make_unique<TfrmTransferOut>(till, menu); break;
    // Letters are matched by case, so 'R' opens receiving while 'r' ends here. The throw leaves
    // before exec, when screen is still empty.
    default: throw EPosError(QStringLiteral("No stock document screen for type ") + type);
    }
    screen->exec();
}

void TProgramMenuForms::RunStockOrder(QWidget *menu, QChar code) {
    const TTillContext &till = Till(QStringLiteral("The stock orders need the till's databases, which are not open."));
    ExecuteStockOrder(till, QString(code), menu);
}

bool TProgramMenuForms::RunPosSetup(QWidget *menu) {
    const TTillContext &till = Till(QStringLiteral("The POS setup needs the till's databases, which are not open."));
    return ExecPosSetup(till, menu);
}

void TProgramMenuForms::RunPosTool(QWidget *menu, int item, const QString &caption) {
    const TTillContext &till = Till(QStringLiteral("The POS tools need the till's databases, which are not open."));
    ::RunPosTool(till, menu, item, caption);
}

bool TProgramMenuDevices::MediaScreenAutoStart() {
    return devices::ReadMediaScreenSettings(TIniFile(devices::MediaScreenSettingsFile())).AutoStart;
}

QString TProgramMenuDevices::PrepareCustomerDisplay(QObject *owner) { return devices::PrepareCustomerDisplay(owner); }

void TProgramMenuDevices::KickCashDrawer() { devices::KickCashDrawer(); }

void TProgramMenuDevices::ReleaseDevices() { delete dmDeviceMgR; }

bool TProgramPrinterWindows::PrintReceiptOnPage(const QStringList &lines) {
    PrintRcpt40To80(lines, false);
    // True is the answer whenever the print returns. The page print's own result, if it has one,
    // is not passed on.
    return true;
}

void CheckProgramWiring() {
    struct TRequired {
        const char *name;
        // Calls the getter only to see whether it throws. What it returns is dropped.
        std::function<void()> reach;
    };
    const TRequired required[] = {
        {"the text printer's windows", [] { devices::TextPrinterWindows(); }},
        {"the price checker's table", [] { devices::CheckerTable(); }},
        {"the view without a second screen", [] { devices::MediaScreen(); }},
        {"the supervisor override dialog", [] { OverrideDialog(); }},
        {"the page report windows", [] { PageReportWindows(); }},
        {"the main menu's devices", [] { MenuDevices(); }},
    };
    QStringList missing;
    for (const TRequired &r : required) {
        try {
            r.reach();
        } catch (const std::logic_error &) {
            // The loop goes on after a gap, so one start reports them all: with the first and
            // third entries absent, the message lists those two names joined by a comma. An
            // exception of another kind is not collected and leaves the function at once.
            missing << QString::fromLatin1(r.name);
        }
    }
    if (!missing.isEmpty())
        throw EPosError(QStringLiteral("The program cannot start: it has not installed ") +
                        missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

void InstallProgramForms(TProgramMenuForms &menuForms) {
    // The shell's dialogs: the supervisor override, and what every form
    // shares.
    InstallShellDialogs();
    // Static, because the hook keeps using the object after this function returns. The other
    // static objects below are there for the same reason.
    static TProgramPrinterWindows printer;
    InstallDeviceWindows(printer);
    static TPageReportWindows pageReports;
    InstallPageReportWindows(pageReports);
    // This object belongs to the caller, who must keep it alive while it is registered. The
    // program's main takes it out again with a null pointer after deleting the menu.
    SetMenuForms(&menuForms);
    static TProgramMenuDevices menuDevices;
    SetMenuDevices(&menuDevices);
    InstallAmountEntryDialog();
    SetOnScreenKeyboardStarter(&StartOnScreenKeyboardQuietly);
}
