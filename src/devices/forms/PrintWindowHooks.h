#pragma once
// The windows the device routines use in the program: the text receipt
// printer's "Print In Progress" window, its page report for 40-column
// receipts and its reading of logo pictures; and the price checker's
// advertisement table, which the program does not have (the null table).
// The program installs them once at start, before anything prints
// (InstallDeviceWindows); the wiring test calls the same routine.
#include "devices/TextPrinter.h"

class TTextPrinterWindows : public devices::ITextPrinterWindows {
public:
    void ShowProgress() override;
    void FreeProgress() override;
    bool PrintReceiptOnPage(const QStringList &lines) override;
    bool LoadLogoPicture(const QString &file, devices::TLogoPicture &picture) override;
};

// Installs the program's device windows (kept for the whole run).
void InstallDeviceWindows();
