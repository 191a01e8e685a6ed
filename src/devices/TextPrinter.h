#pragma once
// The text receipt printer: receipts, slips and reports held as 40-column
// text files with a few in-text markers, printed with the control codes of
// the printer model, through the receipt printer's port or the outside
// printer-driver program.
#include <QString>
#include <QStringList>

namespace devices {

// A whole receipt, slip or report from a text file.
void PrintTextReceipt(bool reprint, const QString &fileName, bool reverseLines, bool feedAtEnd, bool askFirst,
                      const QString &unused, bool showProgress, bool claimPort, bool allowCut, bool receiptRecord,
                      bool logo, int copyNumber);
// A short block written at once (on-line line printing, small texts).
void PrintTextBlock(const QString &text, const QString &unused, bool unusedFlag, bool feedAtEnd, bool claimPort,
                    bool allowCut);
// One line, unchanged, when printing is on.
void PrintLineDirect(const QString &text);
// A text file on the slip station.
void PrintValidationSlip(const QString &fileName);
void PrintPrinterTestPage(const QStringList &headerLines);
void TestPrinterPort();
void ViewTenderReceipt();
void PrintLogoBitImage(const QString &pictureFile, const QString &deviceName, int mode);

} // namespace devices
