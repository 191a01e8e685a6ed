#pragma once
// The program put together: the forms of the lower layers are given the
// higher ones they open or print through. The program's start and the tests
// of its wiring install the same objects.
#include "devices/forms/PrintWindowHooks.h"
#include "shell/forms/frm_MainMenu.h"

// The menu's forms: the sales screen and the customer's second screen.
class TProgramMenuForms final : public IMenuForms {
public:
    void RunSalesScreen(QWidget *menu, bool touchLayout) override;
    void SwitchMediaScreen(bool on) override;
};

// The printer windows, with the 80-column page print of 40-column receipts.
class TProgramPrinterWindows final : public TTextPrinterWindows {
public:
    bool PrintReceiptOnPage(const QStringList &lines) override;
};

// Installs the shell's dialogs (the supervisor override), the device
// windows, the menu's forms, the amount entry dialog and the on-screen
// keyboard starter, kept for the whole run.
void InstallProgramForms();
