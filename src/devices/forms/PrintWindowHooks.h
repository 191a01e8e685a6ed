#pragma once
// Gives the text receipt printer what it needs of the user interface: the
// "Print In Progress" window and the reading of logo pictures. The program
// installs them once at start, before anything prints, and gives the 80-column
// page print of a 40-column receipt, a sale's form above the devices.
#include <QStringList>

#include <functional>

void InstallTextPrinterHooks(std::function<void(const QStringList &lines)> printReceiptOnPage);
