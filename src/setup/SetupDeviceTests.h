#pragma once
// The POS setup's buttons that try the devices, start the outside programs
// and send a test e-mail, with the values on the form at the moment of the
// click (not the saved ones, except where a device service reads its own
// settings). Each button handler of the form fills the small struct of its
// button and calls the one function here, inside ui::RunReportingFailures so
// that a raised failure is shown to the user:
//
//   "Test Display"            TestDisplay(till, {Customer Display, its port, TOV Comport, the TOV port,
//                                                 Initialize Customer Display, the initial code, the length})
//   "Kick Drawer" (1 to 4)    KickDrawerTest({that drawer's kick code, the receipt printer port})
//   the receipt printer test  PrinterTest(till, {Print Receipt, the receipt header memo's lines})
//   "Configure" (EDC)         StartEdcSetup()
//   "Epay System"             RunEpaySystem(till)
//   "Start ->" (live data)    GenerateLiveData(till, {Periodic Sales, the live-data file, the live-data date})
//   "Test E-mail Settings"    SendTestEmail(kelv, {the fields of "E-mail Settings" and "Advance Settings"},
//                                           the mail-out window)
//
// The messages are the user's through ui (platform/ui/UiService.h). The
// display and printer tests leave "Enable Customer Display" and
// "DirectToPrinter" switched on in memory when they switch them on; the
// main menu reads the device settings again after the setup closes.
#include <QDate>
#include <QString>
#include <QStringList>

class TIniFile;
class IMailOutWindow;
struct TTillContext;

namespace setup {

// ---------------------------------------------------------------- "Test Display"

struct TDisplayTestValues {
    bool CustomerDisplay = false; // "Customer Display"
    QString DisplayPort;          // "COM1".."COM8" (or a device path)
    bool TovDisplay = false;      // "TOV Comport"
    QString TovPort;
    bool SendInitial = false;                      // "Initialize Customer Display"
    QString InitialCodes = QStringLiteral("27,@"); // the initial-code edit, "#$hh" notation
    int DisplayLength = 20;                        // 20 to 40
};

// Ticked "Customer Display" switches "Enable Customer Display" on. The
// device module is made when there is none (and freed again at the end), the
// display parameters set, the display port (and, with both boxes ticked,
// the TOV port) opened afresh on the form's ports; a port that does not open
// gives "Unable To Open Display Port on " + the display port and both ports
// are closed. With the display enabled the display shows
// "1.CUSTOMER DISPLAY" and "2." + port + " TIME:" + hh:mm:ss and the ports
// are closed; otherwise "Display Not Connected !" tells the user to check
// the display's settings.
void TestDisplay(const TTillContext &till, const TDisplayTestValues &values);

// ---------------------------------------------------------------- "Kick Drawer"

struct TDrawerTestValues {
    QString KickCode;    // the clicked drawer's kick-code edit ("#$1B#$70#$30#$19#$FA")
    QString PrinterPort; // the receipt printer port list ("PRN DRIVER" in any case: the driver)
};

// A blank code says "Invalid Drawer Code !" and the test goes on. With the
// printer driver the code's bytes and CR LF go through the driver's raw
// pass-through (a driver that takes nothing is said so); any other printer
// port opens the logged-in cashier's drawer on its saved settings.
void KickDrawerTest(const TDrawerTestValues &values);

// ---------------------------------------------------------------- the printer test

struct TPrinterTestValues {
    bool PrintReceipt = false; // "Print Receipt"
    QStringList HeaderLines;   // the receipt header memo
};

// Ticked: "DirectToPrinter" switched on and the test page printed (headed by
// the memo's lines) on the saved receipt printer. Unticked: "Please Tick On
// Use Receipt Printer" and nothing else.
void PrinterTest(const TTillContext &till, const TPrinterTestValues &values);

// ---------------------------------------------------------------- outside programs

// The card terminal's program, [FRONT POS SETTING] CARD_TERMINAL_PROGRAM
// (default "EDC.EXE" in the program folder), started in its setup mode with
// the one argument "SETUP#" + the daily launch token, not waited for. False,
// with the user told which file was looked for and which setting names it,
// when it is missing or does not start.
bool StartEdcSetup();

// The e-payment program, [FRONT POS SETTING] EPAY_GATEWAY_PROGRAM (default
// "Epay/Epay.exe" in the program folder), run with the arguments "-" + the
// daily launch token, "-" + store, "-" + counter, "-" + user ID and "-" +
// shift code of the logged-in cashier, and waited for while the screens keep
// painting. False, with the user told why, when it is missing or does not
// start; what it returns is not looked at.
bool RunEpaySystem(const TTillContext &till);

// ---------------------------------------------------------------- "Start ->" (live data)

struct TLiveDataValues {
    bool PeriodicSales = false; // "Periodic Sales"
    QString DataFile;           // the live-data file edit
    QDate Date;                 // the live-data date
};

// A blank file edit does nothing (false). Otherwise the live-data
// generation starts (1 for periodic sales, else 0; the trimmed edit; the
// date) and "Done!" is shown. The live-data layer says itself when its
// program is missing; a program that cannot be started raises EPosError
// (and no "Done!").
bool GenerateLiveData(const TTillContext &till, const TLiveDataValues &values);

// ---------------------------------------------------------------- "Test E-mail Settings"

struct TTestMailValues {
    QString Name;                       // "Your Name:"
    QString Email;                      // "E-mail Address:"
    QString Smtp;                       // "Outgoing mail Server (SMTP):"
    QString UserName;                   // "User Name:"
    QString Password;                   // "Password:"
    bool RequireAuthentication = false; // "Require Password Authentication"
    bool SendEodMail = false;           // "EOD Send E-mail"
    bool SendByServerDataFiles = false; // "Send E-mail by Server Data Files"
    bool EnableLiveData = false;        // "Enable Gavo Live"
    QString LiveDataFile;               // the live-data file edit
    QString SendTo, SendCc, SendBcc;    // "To:", "Cc:", "Bcc:"
    QString SmtpPort, TimeOut;
    QString MailOutFolder; // the mail-out folder ("DATE_FILE")
};

struct TTestMailResult {
    bool Written = false; // the test file was written
    QString File;         // its full path
    bool Tried = false;   // the mail-out ran ("EOD Send E-mail" ticked)
    int Sent = 0;         // files the mail-out sent
};

// Only with "Send E-mail by Server Data Files" ticked (otherwise nothing at
// all). Writes the mail keys of [SEND_MAIL] to kelv (the program's Kelv.ini,
// written through at once) from the values, makes the mail-out folder
// (raises EPosError "Cannot create " + the folder), writes that day's
// "EOD Test yy-mm-dd.txt" there in place of an earlier one, the password
// shown as asterisks, and with "EOD Send E-mail" ticked sends the folder's
// files through the mail-out (closing/MailOut.h), its lines in the mail-out
// window and what stays unsent told in one warning. The password goes nowhere but to
// Kelv.ini and the mail server. home: the program's home folder, which the
// setup's defaults are under.
TTestMailResult SendTestEmail(TIniFile &kelv, const QString &home, const TTestMailValues &values,
                              IMailOutWindow &mailOut);

} // namespace setup
