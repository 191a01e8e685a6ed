/*
 * Checks the system object that opens Kelv.ini in a home folder at the start, adds the defaults it
 * finds missing, narrows file permissions and fills the shared settings; then the claim of the
 * printer port and its warning text. The constructor does the loading, so a test writes its ini
 * file before it makes a TSysUtil, and the destructor lets go of the file and clears the global
 * SysUtil. The settings outlive the object, which is why the printer tests put DirectToPrinter off
 * before they end. ScriptedUi answers the dialogs.
 */
#include "platform/device/Port.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// The object lives in an inner scope so that its destructor has run before the file is read back
// and the global pointer is checked.
TEST(SysUtil, FirstStartWritesReceiptAndHardwareDefaultsOnce) {
    TempDir home;
    {
        TSysUtil su(home.Path());
        EXPECT_EQ(SysUtil, &su);
        EXPECT_EQ(su.KelvIni, home.File("Kelv.ini"));
        EXPECT_EQ(su.PrinterLDN, QStringLiteral("GAVOPRINTER"));
    }
    EXPECT_EQ(SysUtil, nullptr);
    TIniFile ini(home.File("Kelv.ini"));
    struct Case {
        // The value is given as the file holds it: the footer has a backslash and an n between its
        // two words, not a line break.
        const char *section, *key, *value;
    };
    const Case cases[] = {
        {"RECEIPT SETTING", "HEADER LINE DHDW", "1"},
        {"RECEIPT SETTING", "HEADER ALIGNMENT", "0"},
        {"RECEIPT SETTING", "FOOTER", "FOOTER\\nFOOTER"},
        {"RECEIPT SETTING", "ASKING FOR PRINT RECEIPT", "0"},
        {"RECEIPT SETTING", "CREDIT CARD INFO APPEAR ON RECEIPT", "0"},
        {"RECEIPT SETTING", "TENDER TYPE APPEAR ON SCREEN", "0"},
        {"RECEIPT SETTING", "PRINT LOGO", "0"},
        {"FRONT POS SETTING", "RECEIVE AMOUNT WHEN SHIFT LOGIN", "0"},
        {"HARDWARE SETTING", "USE Magnetic Stripe Reader", "0"},
        {"HARDWARE SETTING", "Credit Card Track No", "1"},
        {"HARDWARE SETTING", "PrinterLDN", "GAVOPRINTER"},
        {"HARDWARE SETTING", "DisplayLDN", "GAVODisplay"},
        {"HARDWARE SETTING", "DrawerLDN", "GAVODrawer"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<missing>"), QString::fromLatin1(c.value)) << c.key;

    const QByteArray before = home.Read("Kelv.ini");
    { TSysUtil again(home.Path()); }
    EXPECT_EQ(home.Read("Kelv.ini"), before) << "a second start writes nothing new";
}

// A home whose files with passwords were left readable by everyone (as
// they were once made) has them narrowed at the start, with nothing to write.
TEST(SysUtil, StartKeepsTheFilesWithPasswordsToTheirOwner) {
    TempDir home;
    // Tax.ini is the counter-example: it has the same content and starting mode but must stay
    // 0644, so the name of the file decides and not what is in it.
    const std::pair<const char *, unsigned> files[] = {
        {"Kelv.ini", 0600}, {"Crm_Ftp.ini", 0600}, {"Send_Email.ini", 0600}, {"VEVU.ini", 0600}, {"Tax.ini", 0644}};
    for (const auto &[name, mode] : files) {
        home.Write(name, "[FTP_SERVER1]\nPASSWORD=secret\n");
        // Sets 0644 outright, since the mode of a new file depends on the umask.
        QFile::setPermissions(home.File(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    { TSysUtil su(home.Path()); }
    for (const auto &[name, mode] : files) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(home.File(name)).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, mode) << name;
    }
}

// PrinterLDN is there without a value and gets its default, while MYPOLE survives the same pass.
TEST(SysUtil, BlankKeysCountAsMissingAndPresentOnesAreKept) {
    TempDir home;
    home.Write("Kelv.ini", "[HARDWARE SETTING]\r\nPrinterLDN=\r\nDisplayLDN=MYPOLE\r\n");
    TSysUtil su(home.Path());
    EXPECT_EQ(su.PrinterLDN, QStringLiteral("GAVOPRINTER"));
    EXPECT_EQ(su.DisplayLDN, QStringLiteral("MYPOLE"));
}

// Codes are read from 1 upwards until one is missing. CODE3 is absent, so VC under CODE4 is not
// reached.
TEST(SysUtil, ReprintCodesStopAtTheFirstGap) {
    TempDir home;
    home.Write("Kelv.ini", "[RECEIPT SETTING]\nREPRINT_PAYMENT_CODE1=CS\nREPRINT_PAYMENT_CODE2=CR\n"
                           "REPRINT_PAYMENT_CODE4=VC\n");
    TSysUtil su(home.Path());
    EXPECT_EQ(su.ReprintPaymentCodes, (QStringList{"CS", "CR"}));
}

// The print code picks a comma-separated description of the column to print: 3 gives an empty one,
// and text that is no number counts as 0. For the width, 80 alone sets the flag; 79 and 81 would
// catch a comparison by size.
TEST(SysUtil, ReceiptCodeAndColumnSettings) {
    struct Case {
        const char *printCode;
        const char *column;
        const char *expectCode;
        bool col80;
    };
    const Case cases[] = {
        {"0", "80", "0,sdtl_PLUNo,PLU CODE,M_PLUCODE_1", true},
        {"1", "79", "1,sdtl_BarCode,BAR CODE,M_Barcode", false},
        {"2", "81", "2,sdtl_ALU,ALU CODE,M_ALU", false},
        {"3", "40", "", false},
        {"x", "abc", "0,sdtl_PLUNo,PLU CODE,M_PLUCODE_1", false},
    };
    for (const auto &c : cases) {
        // A new home each time, since the constructor adds defaults to the file it finds.
        TempDir home;
        home.Write("Kelv.ini", QByteArray("[RECEIPT SETTING]\nRECEIPT PRINT CODE=") + c.printCode +
                                   "\nRECEIPT COLUMN=" + c.column + "\n");
        TSysUtil su(home.Path());
        EXPECT_EQ(SysSettings().Receipt.ReceiptPrintCode, QString::fromLatin1(c.expectCode)) << c.printCode;
        EXPECT_EQ(SysSettings().Receipt.Receipt80Column, c.col80) << c.column;
    }
}

TEST(SysUtil, PortsAndDeviceFlags) {
    TempDir home;
    // A flag reads as an integer: "T" is no value and gives the default.
    home.Write("Kelv.ini", "[HARDWARE SETTING]\nPrinter Port=/dev/usb/lp0\nDirectToPrinter=1\nKickDrawer=1\n"
                           "Enable Customer Display=T\n"
                           "[FRONT POS SETTING]\nEnable TOV_Log=1\nTOV_Log FileName=tov.txt\n");
    TSysUtil su(home.Path());
    EXPECT_EQ(SysSettings().Devices.PrinterPort, QStringLiteral("/dev/usb/lp0"));
    // Ports absent from the file take their defaults, COM2 here and COM1 for the third drawer
    // port.
    EXPECT_EQ(SysSettings().Devices.DisplayPort, QStringLiteral("COM2"));
    EXPECT_EQ(SysSettings().Devices.DrawerPort3, QStringLiteral("COM1"));
    EXPECT_TRUE(SysSettings().Devices.DirectToPrinter);
    EXPECT_TRUE(SysSettings().Devices.KickDrawer);
    EXPECT_FALSE(SysSettings().Devices.EnableCustomerDisplay);
    EXPECT_TRUE(SysSettings().Devices.EnableTOVLog);
    EXPECT_EQ(SysSettings().Devices.TOVLogFileName, QStringLiteral("tov.txt"));
}

// Goes from the switches that skip the claim to a port that opens, then to one that cannot. The
// path no/such/port lies in a folder that does not exist, so a true result without a message means
// that no attempt was made.
TEST(SysUtil, PrinterClaimAsksAbortOrRetry) {
    TempDir home;
    TSysUtil su(home.Path());
    ui::ScriptedUi script;
    SysSettings().Devices.DirectToPrinter = false;
    EXPECT_TRUE(ClaimPrinterPort(home.File("no/such/port")));
    EXPECT_TRUE(script.messages.empty()) << "with DirectToPrinter off the port is not touched";
    SysSettings().Devices.DirectToPrinter = true;
    // The second switch skips the claim even with DirectToPrinter on.
    SysSettings().Devices.ClaimPortBeforePrinting = false;
    EXPECT_TRUE(ClaimPrinterPort(home.File("no/such/port")));
    SysSettings().Devices.ClaimPortBeforePrinting = true;
    EXPECT_TRUE(ClaimPrinterPort(home.File("printer.out")));
    EXPECT_TRUE(script.messages.empty());

    // A port that cannot be opened: Abort gives false.
    script.QueueButton(ui::mbAbort);
    EXPECT_FALSE(ClaimPrinterPort(home.File("no/such/port")));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.LastText().startsWith("Printer access error on " + home.File("no/such/port") + "\r\n"));
    // Its folder is missing: the message says so, naming the path, and does
    // not blame another program.
    EXPECT_TRUE(script.LastText().contains("Cannot open " + home.File("no/such/port") + ": " +
                                           QString::fromLocal8Bit(std::strerror(ENOENT))))
        << script.LastText().toStdString();
    EXPECT_FALSE(script.LastText().contains("another program")) << script.LastText().toStdString();
    // Retry tries the configured printer port again, which now works.
    SysSettings().Devices.PrinterPort = home.File("printer.out");
    script.QueueButton(ui::mbRetry);
    // The argument still names the bad path, so true can come only from the retry having gone to
    // PrinterPort.
    EXPECT_TRUE(ClaimPrinterPort(home.File("no/such/port")));
    SysSettings().Devices.DirectToPrinter = false;
}

// The printer's warning gives the cause it met: a port held by another
// program in the words the cashier knows, any other cause in the system's.
TEST(SysUtil, PrinterAccessMessageGivesTheCause) {
    const QString crlf = "\r\n";
    struct Case {
        // An errno value; the checks after the table pass -1 for a name that leads to no port.
        int error;
        QString text;
    };
    // LPT1 is the name shown to the cashier and /nowhere/lp0 the path that was tried, which is
    // left out for EBUSY. The system's words are taken from strerror at run time, as they differ
    // between systems.
    const Case cases[] = {
        {EBUSY, "Printer access error on LPT1" + crlf + "Cannot access the port. It may be use by another program." +
                    crlf + "Quit other programs and try printing again."},
        {ENOENT, "Printer access error on LPT1" + crlf +
                     "Cannot open /nowhere/lp0: " + QString::fromLocal8Bit(std::strerror(ENOENT)) + crlf +
                     "Check the printer port in the setup and try printing again."},
        {EACCES, "Printer access error on LPT1" + crlf +
                     "Cannot open /nowhere/lp0: " + QString::fromLocal8Bit(std::strerror(EACCES)) + crlf +
                     "Check the printer port in the setup and try printing again."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(device::PrinterAccessMessage("LPT1", "/nowhere/lp0", c.error), c.text) << c.error;
    // A name that leads to no port is not blamed on another program.
    EXPECT_EQ(device::PrinterAccessMessage("PRN DRIVER", "PRN DRIVER", -1),
              "Printer access error on PRN DRIVER" + crlf + "No print queue is set up for PRN DRIVER." + crlf +
                  "Check the printer port in the setup and try printing again.");
    // With no name at all the text says that no port is set up, not that a queue is missing.
    EXPECT_EQ(device::PrinterAccessMessage("", "", -1),
              "Printer access error on " + crlf + "No printer port is set up." + crlf +
                  "Check the printer port in the setup and try printing again.");
}

// A port named by a plain relative path is a file of the home, where the
// printer writes it, not of whatever folder the program was started in.
TEST(SysUtil, PrinterClaimTakesARelativePortInTheHome) {
    TempDir home, elsewhere;
    TSysUtil su(home.Path());
    ui::ScriptedUi script;
    const QString started = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back as soon as the claim is
    // made, before the results are checked.
    QDir::setCurrent(elsewhere.Path());
    SysSettings().Devices.DirectToPrinter = true;
    SysSettings().Devices.ClaimPortBeforePrinting = true;
    SysSettings().Devices.PrinterPort = QStringLiteral("printer.txt");
    const bool claimed = ClaimPrinterPort();
    SysSettings().Devices.DirectToPrinter = false;
    QDir::setCurrent(started);
    EXPECT_TRUE(claimed);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_FALSE(QFile::exists(elsewhere.File("printer.txt")));
    // The claim only asks for the port: what the printer wrote stays.
    home.Write("printer.txt", "last receipt");
    SysSettings().Devices.DirectToPrinter = true;
    EXPECT_TRUE(ClaimPrinterPort());
    SysSettings().Devices.DirectToPrinter = false;
    // The text written above has 12 bytes; an open that cut the file would leave 0.
    EXPECT_EQ(QFileInfo(home.File("printer.txt")).size(), 12);
}

// Tests, tools and the start-up read the settings with no system object: the
// system object shares the one instance, fills what its loaders read, and
// leaves what came from elsewhere (the office formats) as it was.
TEST(SysUtil, SettingsAreOneInstanceThatOutlivesTheSystemObject) {
    // Taking the reference before an object exists shows that the settings do not depend on one.
    TSysSettings &settings = SysSettings();
    ASSERT_EQ(SysUtil, nullptr);
    // Kept to be restored at the end, because a change to the one instance would reach later
    // tests.
    const int amtDecimals = settings.Formats.AmtDecimals;
    settings.Formats.AmtDecimals = 3;
    TempDir home;
    home.Write("Kelv.ini", "[HARDWARE SETTING]\nWEIGHT PORT=/dev/ttyS3\n");
    {
        TSysUtil su(home.Path());
        EXPECT_EQ(&su.Settings, &settings);
        EXPECT_EQ(settings.Paths.AppPath, home.Path() + "/");
        // The pointer is good for the object's lifetime only; the values read through it stay
        // behind, as the checks after the scope show.
        ASSERT_TRUE(settings.Paths.KelvIniFile);
        EXPECT_EQ(settings.Devices.WeightPort, QStringLiteral("/dev/ttyS3"));
        EXPECT_EQ(settings.Formats.AmtDecimals, 3);
    }
    EXPECT_FALSE(settings.Paths.KelvIniFile) << "Kelv.ini is closed with the system object";
    EXPECT_EQ(settings.Devices.WeightPort, QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(settings.Formats.AmtDecimals, 3);
    settings.Formats.AmtDecimals = amtDecimals;
}
