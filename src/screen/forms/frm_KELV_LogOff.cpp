// Cashier change and log off on the sales screen, its idle counters and its
// clock.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "devices/PoleDisplay.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/SaleFunctions.h"
#include "screen/SalesScreen.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

bool TFrmKELV::SaleHasLines() const { return m_sale && m_sale->TblSalesDtl.Active() && !m_sale->TblSalesDtl.IsEmpty(); }

bool TFrmKELV::ScreenActive() const { return isVisible() && isActiveWindow(); }

bool TFrmKELV::EntryFocused() const {
    const QWidget *focus = focusWidget();
    return focus == lcdSearchCode || focus == edInputValue || focus == wwDBGPos || focus == wwTS_DBGPos;
}

// Read at each use, so a message set while the till runs shows.
QString TFrmKELV::DisplayMessage() const {
    return SysSettings().Paths.KelvIniFile ? KelvString(S("FRONT POS SETTING"), S("DISPLAY MESSAGE"), QString())
                                           : QString();
}

void TFrmKELV::IdleLogOff() {
    Guarded([this] { LogOff(false); });
}

void TFrmKELV::ShowIdleMessage(const screen::TDisplayLines &lines) {
    devices::ShowCustomerDisplay(screen::PoleMessage(lines), true);
}

void TFrmKELV::WireIdleTimers() {
    const TSalesScreenSettings &settings = m_screen->Settings;
    m_idle.LogOffSeconds = settings.LogOffSeconds;
    m_idle.DisplayDuration = settings.DisplayMessageDuration;
    m_idleTimer = new QTimer(this);
    m_idleTimer->setObjectName(S("TimerLogOff"));
    m_idleTimer->setInterval(1000);
    connect(m_idleTimer, &QTimer::timeout, this, [this] { m_idle.Tick(); });
    m_idleTimer->start();

    tmPos = new QTimer(this);
    tmPos->setObjectName(S("tmPos"));
    tmPos->setInterval(1000);
    connect(tmPos, &QTimer::timeout, this, [this] { ShowClock(); });
    tmPos->start();
    ShowClock();

    // The hardware status has nothing to show on this till: its use is
    // logged, as every function's.
    AddRunner(S("Hardware Status"), [] { EnterScreenFunction({S("Hardware Status"), QString()}, true); });
}

// A key on the screen: the counters start again from 0.
void TFrmKELV::ResetIdleTimers() { m_idle.KeyPressed(); }

void TFrmKELV::ShowClock() { StbPosClock->setText(QLocale::c().toString(Clock::Now(), S("dd/MM/yyyy  hh:mm:ss AP"))); }

bool TFrmKELV::AskLogin() { return m_login->AskLogin(); }

bool TScreenLoginForm::AskLogin() {
    // The main menu keeps the business day the login chooses.
    if (frmMainMenu) return frmMainMenu->RunLogin(true);
    return ExecLoginForm(&m_screen, m_screen.TouchLayout(), true, nullptr);
}

void TFrmKELV::ReLoginUser(bool fromAction) {
    EnterScreenFunction({S("Re-Login User"), QString()}, fromAction);
    if (!m_sale->TblSalesDtl.IsEmpty()) {
        ui::ShowInfo(S("Incomplete Transaction !"));
        return;
    }
    if (!m_screen->CanCloseSale()) return;
    if (!AskLogin()) return;
    // The open header still carries the previous cashier; the new sale takes
    // the new one.
    TDataSet &h = m_sale->tblSales;
    if (h.State() == TDataSetState::dsInsert || h.State() == TDataSetState::dsEdit) h.Cancel();
    m_screen->ShowCashierAndShift();
    m_saleFunctions->NewSales(false);
}

void TFrmKELV::LogOff(bool fromAction) {
    EnterScreenFunction({S("Log Off"), QString()}, fromAction);
    if (!m_screen->CanCloseSale()) return;
    if (!m_sale->TblSalesDtl.IsEmpty()) {
        ui::ShowInfo(S("Incomplete Transaction !"));
        return;
    }
    m_idle.Stop();
    // The sale's contents go out of sight while nobody is logged in. The
    // window itself stays: hiding a modal window ends the main menu's wait
    // for it, which would close the screen under the login form.
    PageControl1->hide();
    if (m_menu) m_menu->setEnabled(false);
    if (SysUtil) {
        SysUtil->ShiftCode.clear();
        SysUtil->CounterCode.clear();
        SysUtil->UserID.clear();
        SysUtil->UserDrawer = S("N");
    }
    devices::ShowCustomerDisplay(S("USER LOG OFF\r\n "), false);
    const bool loggedIn = AskLogin();
    PageControl1->show();
    if (m_menu) m_menu->setEnabled(true);
    if (loggedIn) {
        TDataSet &h = m_sale->tblSales;
        if (h.State() == TDataSetState::dsInsert || h.State() == TDataSetState::dsEdit) h.Cancel();
        m_screen->ShowCashierAndShift();
        m_saleFunctions->NewSales(false);
        return;
    }
    if (frmMainMenu) frmMainMenu->ApplyMenuRights();
    // Nobody is logged in to answer the close query's log-out right: the
    // empty sale closes as it is, back to the main menu.
    QTimer::singleShot(0, this, [this] {
        if (m_closed) return;
        ShutDownScreen();
        QDialog::done(QDialog::Rejected);
    });
}
