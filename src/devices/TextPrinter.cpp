// The text receipt printer.
#include "devices/TextPrinter.h"

namespace devices {

void PrintTextReceipt(bool, const QString &, bool, bool, bool, const QString &, bool, bool, bool, bool, bool, int) {}
void PrintTextBlock(const QString &, const QString &, bool, bool, bool, bool) {}
void PrintLineDirect(const QString &) {}
void PrintValidationSlip(const QString &) {}
void PrintPrinterTestPage(const QStringList &) {}
void TestPrinterPort() {}
void ViewTenderReceipt() {}
void PrintLogoBitImage(const QString &, const QString &, int) {}

} // namespace devices
