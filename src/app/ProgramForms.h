#pragma once
// The program put together: the forms of the lower layers are given the
// higher ones they open or print through. The program's start and the tests
// of its wiring install the same objects.
#include "devices/TillContext.h"
#include "devices/forms/PrintWindowHooks.h"
#include "shell/forms/frm_MainMenu.h"

#include <optional>

// The start-up step that makes the till's modules once the menu's start-up
// has opened the databases (before it runs a function of the command line);
// they stay to the end of the run. The program's menu forms take them from
// here.
class TTillStartUp : public IMenuStartUp {
public:
    void DatabasesOpen() override;

    // Empty until the databases are open.
    std::optional<TTillContext> till;
};

// The menu's forms: the sales screen, the customer's second screen, the
// day-end and the end-of-shift screens, the CRM wizards, the stock
// document screens.
class TProgramMenuForms final : public IMenuForms {
public:
    // till: the till's modules as the start-up makes them (TTillStartUp),
    // empty until the databases are open; it stays with the caller.
    explicit TProgramMenuForms(const std::optional<TTillContext> &till) : m_till(till) {}

    void RunSalesScreen(QWidget *menu, bool touchLayout) override;
    void SwitchMediaScreen(bool on) override;
    // Raises EPosError while the databases are not open.
    bool RunDayEnd(QWidget *menu, bool automatic, bool print, const QDate &closeDate) override;
    // Raises EPosError while the databases are not open, and
    // what the screen's making raises (it is then not shown).
    bool RunEndOfShift(QWidget *menu) override;
    // Raises EPosError while the databases are not open, and
    // "Cannot create " + the mail-out folder.
    void SendMailOut(QWidget *menu) override;
    // Raises EPosError while the databases are not open.
    void RunCrmUpload(QWidget *menu) override;
    void RunCrmDownload(QWidget *menu) override;
    // Raises EPosError while the databases are not open, or
    // for a type without a screen.
    void RunStockDocument(QWidget *menu, QChar type) override;
    // Raises EPosError while the databases are not open, and
    // "Cannot create " + the mail folder (the screen is then not shown).
    void RunStockOrder(QWidget *menu, QChar code) override;
    // Raises EPosError while the databases are not open.
    bool RunPosSetup(QWidget *menu) override;
    // Raises EPosError while the databases are not open.
    void RunPosTool(QWidget *menu, int item, const QString &caption) override;

private:
    // The till's modules; raises EPosError(notOpen) while the databases are
    // not open.
    const TTillContext &Till(const QString &notOpen) const;

    const std::optional<TTillContext> &m_till;
};

// The main menu's devices: the till's customer display, the second
// screen's settings (CdSetup.ini), the cashier's cash drawer and the device
// module.
class TProgramMenuDevices final : public IMenuDevices {
public:
    bool MediaScreenAutoStart() override;
    QString PrepareCustomerDisplay(QObject *owner) override;
    void KickCashDrawer() override;
    void ReleaseDevices() override;
};

// The printer windows, with the 80-column page print of 40-column receipts.
class TProgramPrinterWindows final : public TTextPrinterWindows {
public:
    bool PrintReceiptOnPage(const QStringList &lines) override;
};

// Installs the shell's dialogs (the supervisor override), the device
// windows, the page report windows, the menu's forms (which stay with the
// caller for the whole run) and devices, the amount entry dialog and the
// on-screen keyboard starter.
void InstallProgramForms(TProgramMenuForms &menuForms);

// The check the program runs at start, once it is put together: every
// interface that the lower layers ask for and the program must install is
// there (the text printer's windows, the price checker's table, the view
// without a second screen, the supervisor override dialog, the page report
// windows, the main menu's devices). Raises EPosError naming each one
// missing, and the program does not start.
void CheckProgramWiring();
