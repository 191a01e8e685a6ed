#pragma once
// The program put together: the forms of the lower layers are given the
// higher ones they open or print through. The program's start and the tests
// of its wiring install the same objects.
#include "devices/forms/PrintWindowHooks.h"
#include "shell/forms/frm_MainMenu.h"

struct TTillContext;

// The menu's forms: the sales screen, the customer's second screen, the
// day-end and the end-of-shift screens, the CRM wizards, the stock
// document screens.
class TProgramMenuForms final : public IMenuForms {
public:
    void RunSalesScreen(QWidget *menu, bool touchLayout) override;
    void SwitchMediaScreen(bool on) override;
    // Raises EPosError while the till's modules have not been given.
    bool RunDayEnd(QWidget *menu, bool automatic, bool print, const QDate &closeDate) override;
    // Raises EPosError while the till's modules have not been given, and
    // what the screen's making raises (it is then not shown).
    bool RunEndOfShift(QWidget *menu) override;
    // Raises EPosError while the till's modules have not been given, and
    // "Cannot create " + the mail-out folder.
    void SendMailOut(QWidget *menu) override;
    // Raises EPosError while the till's modules have not been given.
    void RunCrmUpload(QWidget *menu) override;
    void RunCrmDownload(QWidget *menu) override;
    // Raises EPosError while the till's modules have not been given, or
    // for a type without a screen.
    void RunStockDocument(QWidget *menu, QChar type) override;
    // Raises EPosError while the till's modules have not been given, and
    // "Cannot create " + the mail folder (the screen is then not shown).
    void RunStockOrder(QWidget *menu, QChar code) override;
    // Raises EPosError while the till's modules have not been given.
    bool RunPosSetup(QWidget *menu) override;
    // Raises EPosError while the till's modules have not been given.
    void RunPosTool(QWidget *menu, int item, const QString &caption) override;

    // The till's modules, for the screens that take them: given once the
    // menu's start-up has opened the databases (before it runs a function
    // of the command line). The context stays with the caller.
    void UseTill(const TTillContext &till) { m_till = &till; }

private:
    const TTillContext *m_till = nullptr;
};

// The printer windows, with the 80-column page print of 40-column receipts.
class TProgramPrinterWindows final : public TTextPrinterWindows {
public:
    bool PrintReceiptOnPage(const QStringList &lines) override;
};

// Installs the shell's dialogs (the supervisor override), the device
// windows, the menu's forms, the amount entry dialog and the on-screen
// keyboard starter, kept for the whole run. Gives the menu's forms, which
// the program hands the till's modules once they are there.
TProgramMenuForms &InstallProgramForms();
