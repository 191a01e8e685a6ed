#pragma once
// The text receipt printer: receipts, slips and reports held as 40-column
// text files with a few in-text markers, printed with the control codes of
// the printer model, through the receipt printer's port or the outside
// printer-driver program.
//
// [HARDWARE SETTING] "Printer Port" chooses the road:
//   "COM1".."COMn"     a serial printer (see platform/device/Port.h)
//   "LPT1".."LPTn"     a USB or parallel printer's device file
//   a path             a device, a terminal (taken as serial) or a plain file;
//                      a plain relative path is taken in the program folder.
//                      A plain file collects everything printed, one print
//                      after the other, as a paper roll would.
//   "LP:<queue>"       a raw print queue: each print goes as one job to
//                      "lp -d <queue> -o raw" (the queue name is everything
//                      after the colon, blanks trimmed, and may hold blanks)
//   "PRN DRIVER"       whole receipts go to the outside printer-driver
//                      program; blocks and lines go to the printer driver's
//                      raw queue (device::SetPrinterDriverQueue)
//
// The printer model is the section of Kelv.ini named by [RECEIPT SETTING]
// "RECEIPT PRINTER"; its codes are written as "#$" and two hexadecimal digits
// a byte. Before anything is sent every code of the model is checked: a code
// that is not in that notation is named to the cashier and nothing is sent,
// so the printer never gets half a command.
//
// The sale is stored before any receipt is printed, so the printer never
// decides the fate of a sale: nothing here raises to the caller. A printer
// that is missing, refuses to open or stops taking bytes for
// [HARDWARE SETTING] "PRINTER TIME OUT" milliseconds (default 5000) ends the
// print with one message, and the routine returns false. While it waits for
// the printer the screens keep being painted.
//
// Called from the screens' thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace devices {

// A picture as the logo routine reads it: rows from the top, each pixel's
// colour as 0xRRGGBB.
struct TLogoPicture {
    int width = 0;
    int height = 0;
    QList<quint32> pixels; // width * height, row after row
    quint32 Pixel(int x, int y) const { return pixels.value(qsizetype(y) * width + x); }
};

// What the printer needs of the user interface. The program installs its
// windows at start (devices/forms/PrintWindowHooks.h); a till without
// windows (the test programs, the benchmarks, the sale poster) installs
// TNullTextPrinterWindows. Printing before either is installed is a fault of
// the program's wiring and raises std::logic_error from TextPrinterWindows().
class ITextPrinterWindows {
public:
    virtual ~ITextPrinterWindows() = default;

    // The "Print In Progress" window, shown while a receipt prints.
    virtual void ShowProgress() = 0;
    virtual void FreeProgress() = 0;
    // The 80-column page report that takes 40-column receipts when
    // [FRONT POS SETTING] "40COL_RECEIPT_ON LPT" is on; false when there is
    // none to take them.
    virtual bool PrintReceiptOnPage(const QStringList &lines) = 0;
    // Reads a picture file; false when it cannot be read.
    virtual bool LoadLogoPicture(const QString &file, TLogoPicture &picture) = 0;
};

// No windows: no progress window, no page report, no logo picture.
class TNullTextPrinterWindows : public ITextPrinterWindows {
public:
    void ShowProgress() override {}
    void FreeProgress() override {}
    bool PrintReceiptOnPage(const QStringList &) override { return false; }
    bool LoadLogoPicture(const QString &, TLogoPicture &) override { return false; }
};

// Puts in the windows every print uses from now on; the caller keeps them
// alive until the end of the run or the next installation.
void InstallTextPrinterWindows(ITextPrinterWindows &windows);
// The windows installed; raises std::logic_error when none are.
ITextPrinterWindows &TextPrinterWindows();

// A whole receipt, slip or report from a text file. copyNumber 0 is the plain
// receipt, 1 to 3 the copy whose title goes on the copy-title box line.
// True when the text reached the printer (or the driver program, or the page
// report); false when it was not printed, for whatever reason.
bool PrintTextReceipt(bool reprint, const QString &fileName, bool reverseLines, bool feedAtEnd, bool askFirst,
                      const QString &unused, bool showProgress, bool claimPort, bool allowCut, bool receiptRecord,
                      bool logo, int copyNumber);
// A short block written at once (on-line line printing, small texts).
bool PrintTextBlock(const QString &text, const QString &unused, bool unusedFlag, bool feedAtEnd, bool claimPort,
                    bool allowCut);
// One line, unchanged, when printing is on.
bool PrintLineDirect(const QString &text);
// A text file on the slip station, with the slip's fixed codes.
bool PrintValidationSlip(const QString &fileName);
void PrintPrinterTestPage(const QStringList &headerLines);
// Opens and closes a serial receipt printer, when the port is a COM port and
// the port test is asked for; "Initial Printer Failed !" when it cannot.
void TestPrinterPort();
// The system object's port settings read again, then the port test above:
// at start, when the sales screen opens and after the setup saves.
void LoadPortSettings();
// The claim made before each print (the port opens now; Abort or Retry
// while it does not), for a screen that wants to know before it prints.
bool ClaimReceiptPrinter();
void ViewTenderReceipt();
// The picture as 8-dot bands of bit-image data (mode 0 to 7: ESC "*" mode;
// -1 ESC "K", -2 ESC "L", -3 ESC "Y", -4 ESC "Z"; other modes no command).
// Written to the device when the receipt is not 80 columns wide.
bool PrintLogoBitImage(const QString &pictureFile, const QString &deviceName, int mode);

// ---- the text as the paper shows it

// A line of a receipt or report text that prints in double height and
// width: it holds both "<" and ">", and the printer leaves every one of them
// out ("<>" gives an empty double-height line).
bool IsDoubleSizeLine(QStringView line);
// The text as the receipt paper shows it, for a view of it on the screen or
// on a page: a double-size line without its markers (its text shown plainly,
// at the normal size), every other line as it stands. The texts themselves
// (files, the stored receipt, the journal) keep their markers.
QString PaperLine(const QString &line);
QStringList PaperLines(const QStringList &lines);

// ---- the pieces, for the tests and the setup

// The text is a run of "#$hh" groups and nothing else (the empty text too).
bool IsControlCodeText(const QString &text);

// A print queue named by the port setting ("LP:<queue>"); empty when the
// port names none.
QString PrintQueueOfPort(const QString &port);

// The bit-image bands of a picture (see PrintLogoBitImage), without the
// line-spacing command: per band of 8 rows the command, the width's low and
// high byte, one byte a column (bit 128 the band's top row; a bit is set for
// a colour that is not black, rows below the picture stay 0) and CR LF.
QByteArray LogoBitImageBytes(const TLogoPicture &picture, int mode);

} // namespace devices
