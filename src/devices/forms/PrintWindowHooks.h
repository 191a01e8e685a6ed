#pragma once
// The windows the device routines use in the program: the text receipt
// printer's "Print In Progress" window and its reading of logo pictures; the
// price checker's advertisement table, which the program does not have (the
// null table); and the null view of the customer's second screen while none
// is shown. The page print of 40-column receipts belongs to the
// sale's forms above the devices, which complete the printer windows. The
// program installs them once at start, before anything prints.
#include "devices/TextPrinter.h"

class TTextPrinterWindows : public devices::ITextPrinterWindows {
public:
    void ShowProgress() override;
    void FreeProgress() override;
    bool LoadLogoPicture(const QString &file, devices::TLogoPicture &picture) override;
};

// Installs the device windows; the printer's stay with the caller for the
// whole run.
void InstallDeviceWindows(TTextPrinterWindows &printer);
