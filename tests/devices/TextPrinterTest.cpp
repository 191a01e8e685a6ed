// The text receipt printer: what reaches a plain file, a serial printer on a
// pseudo-terminal pair and a raw print queue, read back as printer commands;
// the in-text markers; printer codes that are not in the settings' notation;
// ports that refuse to open or stop taking bytes; the printer-driver program.
#include "DeviceHome.h"
#include "devices/TextPrinter.h"
#include "platform/clock/Clock.h"
#include "platform/device/Port.h"
#include "support/CaseName.h"
#include "support/EscPos.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace devices;
using escpos::Line;

namespace {

// Checks the text receipt printer from the settings down to the bytes it sends. StartPrinter
// writes kPrinter plus a test's changes, PrintReceipt puts the text into a file and prints it, and
// Printed decodes the port file into named commands to compare with kStart, the expected lines and
// kEnd. Serial ports, FIFOs, print queues and the driver program are replaced by pseudo-terminals,
// pipes and stub scripts made in the temporary folder. The fixture's windows, the clock, port
// mappings and PATH are shared by the process and are put back after use.
const char *const kHw = "HARDWARE SETTING";
const char *const kRc = "RECEIPT SETTING";
const char *const kFp = "FRONT POS SETTING";
const char *const kModel = "TEST PRINTER 80";

// A model that starts with a reset and plain mode, prints double size with
// ESC ! 48, feeds with ESC d, cuts with GS V 1 and ends with a drawer kick.
const KelvSettings kPrinter{
    {kHw, "DirectToPrinter", "1"},
    {kHw, "Printer Port", "printer.txt"},
    {kHw, "PRINTER TIME OUT", "300"},
    {kRc, "RECEIPT PRINTER", kModel},
    {kRc, "TOTAL LINE SPOOL", "3"},
    {kRc, "SPOOLING TIME DELAY", "0"},
    {kRc, "FEED LINE", "3"},
    {kModel, "INITIAL 1", "#$1B#$40"},
    {kModel, "INITIAL 2", "#$1B#$21#$00"},
    {kModel, "PRINT DOUBLE_HEIGHT DOUBLE WIDTH", "#$1B#$21#$30"},
    {kModel, "RELEASE DOUBLE HEIGHT DOUBLE WIDTH", "#$1B#$21#$00"},
    {kModel, "FEED MULTI LINE", "#$1B#$64#$%s"},
    {kModel, "CUT PAPER", "#$1D#$56#$01"},
    {kModel, "FINALISE 1", "#$1B#$70#$00#$19#$FA"},
};

// The decoder's names for the two INITIAL codes of kPrinter: ESC @ gives INIT, and ESC ! 0 gives
// MODE 0.
const QStringList kStart{"INIT", "MODE 0"};
// Feed of FEED LINE lines, the cut and the kick, each followed by its line ends.
const QStringList kEnd{"FEED 3", "NL", "NL", "CUT 1", "NL", "NL", "KICK 0 25 250", "NL"};

// Five lines: with three lines a chunk they go in chunks of three and two.
const QByteArray kReceipt("<DEMO MART>\r\n"
                          "1001 WATER                          1.50\r\n"
                          "1002 BREAD                          3.20\r\n"
                          "<TOTAL 4.70>\r\n"
                          "THANK YOU\r\n");

// What kReceipt must decode to. A line in angle brackets loses the brackets and is set between the
// double-size code, MODE 48, and its release, MODE 0; the others print as they stand.
QStringList ReceiptPrinted() {
    return kStart + QStringList{"MODE 48", "TEXT DEMO MART", "MODE 0", "NL"} +
           Line("1001 WATER                          1.50") + Line("1002 BREAD                          3.20") +
           QStringList{"MODE 48", "TEXT TOTAL 4.70", "MODE 0", "NL"} + Line("THANK YOU") + kEnd;
}

// Stands for the program's windows and notes what the printer asks of them.
struct RecordingWindows : ITextPrinterWindows {
    QStringList progress; // "show" and "free" in order
    // Decides whether PrintReceiptOnPage takes the receipt or declines it, as a program without a
    // page report would.
    bool hasPageReport = false;
    QStringList page; // what the page report took
    void ShowProgress() override { progress << QStringLiteral("show"); }
    void FreeProgress() override { progress << QStringLiteral("free"); }
    bool PrintReceiptOnPage(const QStringList &lines) override {
        if (hasPageReport) page = lines;
        return hasPageReport;
    }
    bool LoadLogoPicture(const QString &, TLogoPicture &) override { return false; }
};

class TextPrinter : public DeviceHome {
protected:
    void SetUp() override {
        DeviceHome::SetUp();
        InstallTextPrinterWindows(windows);
    }
    void TearDown() override {
        // Static because it stays installed after this method returns, while the fixture's own
        // windows object is destroyed with the test.
        static TNullTextPrinterWindows none;
        InstallTextPrinterWindows(none);
        // Takes back the fixed time some tests set, which would otherwise carry over into later
        // tests.
        Clock::Set(QDateTime());
        DeviceHome::TearDown();
    }
    // The changes are written after kPrinter, so a test replaces a setting by naming its key
    // again.
    void StartPrinter(const KelvSettings &more = {}) { Start(kPrinter + more); }
    // The sale receipt's call: cut, progress, port claim, audit record, copy as given.
    bool PrintReceipt(const QByteArray &text, int copy = 0, bool reprint = false) {
        // The same file is written anew for each call, so a second print does not include the text
        // of the first.
        const QString file = dir.Write(QStringLiteral("Log/TempRcpt.Txt"), text);
        return PrintTextReceipt(reprint, file, true, true, false, QString(), true, true, true, true, true, copy);
    }
    // Decodes everything the file holds, initial and closing codes included; after two prints it
    // gives both.
    QStringList Printed(const QString &file = QStringLiteral("printer.txt")) const {
        return escpos::Decode(Sent(file));
    }
    QString Messages() const { return Texts().join(QStringLiteral(" | ")); }
    RecordingWindows windows;
};

} // namespace

TEST_F(TextPrinter, PlainFileGetsInitialCodesLinesCutAndKickInOrder) {
    StartPrinter();
    EXPECT_TRUE(PrintReceipt(kReceipt));
    const QStringList printed = Printed();
    EXPECT_EQ(printed, ReceiptPrinted());
    // The decoder lists here any bytes it could not name, so an empty list means that the output
    // is made of known commands.
    EXPECT_TRUE(escpos::Unknown(printed).isEmpty()) << printed.join(" | ").toStdString();
    EXPECT_TRUE(cashier.messages.empty()) << Messages().toStdString();
}

TEST_F(TextPrinter, PlainFileCollectsOnePrintAfterTheOther) {
    StartPrinter();
    ASSERT_TRUE(PrintReceipt(kReceipt));
    ASSERT_TRUE(PrintReceipt(kReceipt));
    // The port file is added to, not replaced, and the second print sends its initial codes, cut
    // and kick again.
    EXPECT_EQ(Printed(), ReceiptPrinted() + ReceiptPrinted());
}

// Two pseudo-terminals joined by socat: the till's printer port is one, the
// test reads as the printer on the other.
TEST_F(TextPrinter, SerialPrinterOnPseudoTerminalGetsTheSameCommands) {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    ASSERT_FALSE(socat.isEmpty()) << "socat is needed for the serial printer test and was not found";
    const QString base = QFileInfo(dir.Path()).fileName();
    const QString till = dir.File(base + QStringLiteral("-till"));
    const QString printer = dir.File(base + QStringLiteral("-printer"));
    QProcess link;
    link.start(socat,
               {QStringLiteral("pty,raw,echo=0,link=") + till, QStringLiteral("pty,raw,echo=0,link=") + printer});
    ASSERT_TRUE(link.waitForStarted()) << link.errorString().toStdString();
    // A started socat has not necessarily made its terminals yet, so their links are awaited for
    // up to ten seconds.
    QDeadlineTimer deadline(10000);
    while (!(QFileInfo::exists(till) && QFileInfo::exists(printer)) && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(till) && QFileInfo::exists(printer)) << "socat did not make its terminals";

    // The settings keep a bare pointer to this text, so it must outlive the StartPrinter call.
    const QByteArray tillPath = till.toLatin1();
    StartPrinter({{kHw, "Printer Port", tillPath.constData()}});
    // Opened before printing so that the printer's side is already there when the first bytes
    // arrive.
    device::Port listener(printer);
    listener.Open();
    EXPECT_TRUE(PrintReceipt(kReceipt));
    // A loaded machine may pause the writer between its blocks for a while:
    // the printer side listens until it has heard nothing for two seconds.
    const QByteArray heard = listener.Read(4096, 5000, 2000);
    listener.Close();
    // Ended after the reading is done, because both terminals go away with socat.
    link.kill();
    link.waitForFinished();
    EXPECT_EQ(escpos::Decode(heard), ReceiptPrinted());
    EXPECT_TRUE(cashier.messages.empty()) << Messages().toStdString();
}

// ---------------------------------------------------------------- in-text markers

namespace {

struct MarkerCase {
    const char *name;
    KelvSettings settings;
    QByteArray text;
    // 0 is the plain receipt without a title, 1 the customer copy and 2 the accounting copy.
    int copy;
    bool reprint;
    QStringList printed; // between the initial codes and the closing codes
    // False where the settings forbid cutting; the feed and the drawer kick are still expected
    // then.
    bool cutAtEnd;
};

// GoogleTest prints this name for a failing case instead of the raw bytes of the struct.
void PrintTo(const MarkerCase &c, std::ostream *os) { *os << c.name; }

class Marker : public TextPrinter, public ::testing::WithParamInterface<MarkerCase> {};

// Forty characters, a star at each end of 38 dashes. On a numbered copy this line is the place
// where the title is put in.
const QString kBox = QStringLiteral("*") + QString(38, QLatin1Char('-')) + QStringLiteral("*");
const QString kForty(40, QLatin1Char(' '));

} // namespace

TEST_P(Marker, PrintsAsTheMarkerSays) {
    const MarkerCase &c = GetParam();
    // Fixed because a reprint prints the current date and time, here 07-03-2025 14:05.
    Clock::Set(QDateTime(QDate(2025, 3, 7), QTime(14, 5)));
    StartPrinter(c.settings);
    ASSERT_TRUE(PrintReceipt(c.text, c.copy, c.reprint)) << Messages().toStdString();
    // The feed and its line ends stay; the cut drops out together with the two line ends that
    // follow it.
    const QStringList end = c.cutAtEnd ? kEnd : QStringList{"FEED 3", "NL", "NL", "KICK 0 25 250", "NL"};
    EXPECT_EQ(Printed(), kStart + c.printed + end);
}

// The cut marker's line vanishes whole, leading blanks included, and leaves a feed and a cut
// without a line end. On copies, forty blanks precede a title of 20 double-width characters, which
// fills the same forty columns. A reprint of copy 2 gives the copy title, the box line, the
// REPRINT title, the date centred in forty columns and the box line once more.
INSTANTIATE_TEST_SUITE_P(
    Cases, Marker,
    ::testing::Values(
        MarkerCase{"SingleLinePrintsThatLine", {}, "HELLO\r\n", 0, false, Line("HELLO"), true},
        MarkerCase{"LessThanWithoutGreaterThanPrintsUnchanged", {}, "A<B\r\n", 0, false, Line("A<B"), true},
        MarkerCase{"CutMarkerFeedsAndCutsWithoutLineEnd",
                   {},
                   "A\r\n  ->CUT HERE\r\nB\r\n",
                   0,
                   false,
                   Line("A") + QStringList{"FEED 3", "CUT 1"} + Line("B"),
                   true},
        MarkerCase{"CutMarkerIsTextWhenThePrinterMayNotCut",
                   {{kFp, "POS_PRINTER_CUT_PAPER", "0"}},
                   "A\r\n->CUT HERE\r\n",
                   0,
                   false,
                   Line("A") + Line("->CUT HERE"),
                   false},
        MarkerCase{"CopyTitleGoesAboveTheBoxLine",
                   {},
                   (kBox + QStringLiteral("\r\n")).toLatin1(),
                   1,
                   false,
                   QStringList{"TEXT " + kForty, "MODE 48", "TEXT -- CUSTOMER COPY -- ", "MODE 0", "NL"} + Line(kBox),
                   true},
        MarkerCase{"BoxLineOfThePlainReceiptPrintsAsText",
                   {},
                   (kBox + QStringLiteral("\r\n")).toLatin1(),
                   0,
                   false,
                   Line(kBox),
                   true},
        MarkerCase{"ReprintOfCopyTwoPrintsTheBoxLineTwice",
                   {},
                   (kBox + QStringLiteral("\r\n")).toLatin1(),
                   2,
                   true,
                   QStringList{"TEXT " + kForty, "MODE 48", "TEXT -- ACCOUNTING COPY -", "MODE 0", "NL"} + Line(kBox) +
                       QStringList{"TEXT " + kForty, "MODE 48", "TEXT       REPRINT       ", "MODE 0", "NL"} +
                       Line(QStringLiteral("            07-03-2025 14:05            ")) + Line(kBox),
                   true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- printer codes

namespace {

struct BadCodeCase {
    const char *key;
    const char *value;
};

// Shows the setting and its bad value when a case fails.
void PrintTo(const BadCodeCase &c, std::ostream *os) { *os << c.key << "=" << c.value; }

class BadCode : public TextPrinter, public ::testing::WithParamInterface<BadCodeCase> {};

} // namespace

TEST_P(BadCode, IsNamedToTheCashierAndNothingIsSent) {
    // Replaces or adds a single code; the rest of kPrinter stays valid, so that one code must be
    // what stops the print.
    StartPrinter({{kModel, GetParam().key, GetParam().value}});
    EXPECT_FALSE(PrintReceipt(kReceipt));
    // The codes are checked before the port gets anything. Even a bad closing code such as
    // FINALISE 2, which would be due last, holds back the whole receipt.
    EXPECT_TRUE(Sent(QStringLiteral("printer.txt")).isEmpty()) << "nothing, not even the good codes, is sent";
    ASSERT_EQ(cashier.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(cashier.LastText().startsWith(QStringLiteral("Printer Code Not Valid !")));
    EXPECT_TRUE(cashier.LastText().contains(QString::fromLatin1(GetParam().key))) << Messages().toStdString();
}

// The values are, in turn, a group with one digit, a group with a digit that is not hex, digits
// without the "#$" mark, good groups with stray text around them, and a feed whose "%s" lacks its
// own "#$". Test names are made from the key, so a key can be used in one case only.
INSTANTIATE_TEST_SUITE_P(Cases, BadCode,
                         ::testing::Values(BadCodeCase{"INITIAL 1", "#$1B#$4"}, BadCodeCase{"CUT PAPER", "#$1D#$5G"},
                                           BadCodeCase{"FINALISE 2", "1B40"},
                                           BadCodeCase{"PRINT DOUBLE_HEIGHT DOUBLE WIDTH", "ab#$1B#$21#$30xy"},
                                           BadCodeCase{"FEED MULTI LINE", "#$1B#$64%s"}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.key)}); });

TEST(ControlCodeText, AcceptsOnlyWholeGroups) {
    EXPECT_TRUE(IsControlCodeText(QString()));
    // Hex digits may be in lower case.
    EXPECT_TRUE(IsControlCodeText(QStringLiteral("#$1b#$70")));
    EXPECT_FALSE(IsControlCodeText(QStringLiteral("#$1B#$7")));
    EXPECT_FALSE(IsControlCodeText(QStringLiteral("xx#$1B")));
}

// A receipt of tests/golden/receipts, line by line (the file's last line
// end closes its last line).
QStringList GoldenReceiptLines(const char *name) {
    // POS_SOURCE_DIR is a string literal supplied by the build and is joined to the path at
    // compile time.
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/receipts/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE marks the test failed but goes on, which a function that returns a value
        // needs; the fatal assertions work only in void functions.
        ADD_FAILURE() << "missing golden file " << name;
        return {};
    }
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Splitting at a closing line feed leaves an empty piece that is not a receipt line. One is
    // removed, so real blank lines before it stay.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The demo's receipt as its paper shows it (written by hand: the double-size
// lines without their markers), and a view of the text shows the same: what
// the printer prints, line for line.
TEST_F(TextPrinter, AViewOfTheTextShowsWhatThePaperShows) {
    const QStringList text = GoldenReceiptLines("demo_member_cash_sale.txt");
    const QStringList paper = GoldenReceiptLines("demo_member_cash_sale_paper.txt");
    // The two files must match line for line: a marker changes how a line looks, not how many
    // lines there are.
    ASSERT_EQ(text.size(), paper.size());
    EXPECT_EQ(PaperLines(text), paper);
    EXPECT_EQ(PaperLine(QStringLiteral("<>")), QString()) << "an empty double-height line";
    // The ">" has no "<" before it, so it is no marker and must stay on paper.
    EXPECT_EQ(PaperLine(QStringLiteral("  >VISA                1     20.00")),
              QStringLiteral("  >VISA                1     20.00"))
        << "a lone marker prints as it stands";

    StartPrinter();
    // Joining leaves the last line without its end, so one is added to make it a full receipt
    // line.
    ASSERT_TRUE(PrintReceipt(text.join(QStringLiteral("\r\n")).toLatin1() + "\r\n"));
    const QStringList printed = Printed();
    // Cut to the length of the paper file, because the closing feed and line ends follow the
    // receipt's text.
    EXPECT_EQ(escpos::PaperRead(printed).mid(0, paper.size()), paper)
        << printed.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("MODE 48")), 2) << "the shop's name and the total print large";
}

TEST_F(TextPrinter, NoPrinterModelIsReportedAndNothingIsSent) {
    StartPrinter({{kRc, "RECEIPT PRINTER", ""}});
    EXPECT_FALSE(PrintReceipt(kReceipt));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Printer Type Not Selected !")});
    EXPECT_TRUE(Sent(QStringLiteral("printer.txt")).isEmpty());
}

// ---------------------------------------------------------------- ports that fail

TEST_F(TextPrinter, PortInAMissingFolderIsReportedOnceAndTheCallReturns) {
    // With the claim switched off, the failure comes from the print itself and is reported as "not
    // ready" instead of through the claim's question.
    StartPrinter({{kHw, "Printer Port", "no/such/folder/printer.txt"}, {kHw, "CLAIM PORT BEFORE PRINTING", "0"}});
    EXPECT_FALSE(PrintReceipt(kReceipt));
    ASSERT_EQ(cashier.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(cashier.LastText().startsWith(QStringLiteral("Receipt Printer Not Ready !")));
    EXPECT_TRUE(cashier.LastText().contains(QStringLiteral("no/such/folder/printer.txt")));
    EXPECT_EQ(windows.progress, (QStringList{"show", "free"})) << "the print window goes even when the print fails";
    // Opening the port must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("no/such/folder"))));
}

TEST_F(TextPrinter, ClaimOfAPortThatCannotOpenAsksAbortOrRetry) {
    StartPrinter({{kHw, "Printer Port", "no/such/folder/printer.txt"}});
    // Two answers for two failed claims: Retry makes the printer try again, and Abort then ends
    // the print.
    cashier.QueueButton(ui::mbRetry);
    cashier.QueueButton(ui::mbAbort);
    EXPECT_FALSE(PrintReceipt(kReceipt));
    ASSERT_EQ(cashier.messages.size(), 2u) << Messages().toStdString();
    EXPECT_TRUE(
        cashier.messages[0].text.startsWith(QStringLiteral("Printer access error on no/such/folder/printer.txt")));
    // The cause is the missing folder, not another program.
    EXPECT_TRUE(cashier.messages[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << cashier.messages[0].text.toStdString();
    // The box names the real cause, so it must not blame a program that holds the port.
    EXPECT_FALSE(cashier.messages[0].text.contains(QStringLiteral("another program")))
        << cashier.messages[0].text.toStdString();
    EXPECT_EQ(cashier.messages[1].text, cashier.messages[0].text);
}

// A stop request while the printer is missing: the claim's question is
// answered Abort at once, without a box, and the print gives up.
TEST_F(TextPrinter, AStopRequestAnswersTheClaimQuestionAbortWithoutAsking) {
    StartPrinter({{kHw, "Printer Port", "no/such/folder/printer.txt"}});
    // These answers are there to stay unused; if the question were asked after all, its box would
    // show up in messages.
    cashier.QueueButton(ui::mbRetry);
    cashier.QueueButton(ui::mbAbort);
    // The request holds for the whole process. Its withdrawal sits in a destructor so that it also
    // happens if the test leaves early.
    struct StopRequest {
        StopRequest() { ui::RequestStop(); }
        ~StopRequest() { ui::CancelStopRequest(); }
    } stop;
    EXPECT_FALSE(PrintReceipt(kReceipt));
    EXPECT_TRUE(cashier.messages.empty()) << Messages().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("no/such/folder"))));
}

// The port test when the settings are loaded: a serial printer port that
// cannot be opened is reported once, and the load goes on; one that opens,
// or a port that is no serial port, says nothing.
TEST_F(TextPrinter, PortTestAtLoadReportsASerialPrinterThatCannotOpen) {
    const QString terminal = dir.File(QStringLiteral("printer-terminal"));
    const struct {
        const char *name;
        // What COM7 stands for in this case, either a path that does not exist or the
        // pseudo-terminal made below.
        device::PortTarget target;
        const char *claim;
        bool reported;
    } cases[] = {
        {"missing serial port", {device::PortTarget::Serial, dir.File(QStringLiteral("no/tty"))}, "1", true},
        {"claim switched off", {device::PortTarget::Serial, dir.File(QStringLiteral("no/tty"))}, "0", false},
        {"port that opens", {device::PortTarget::Serial, terminal}, "1", false},
    };
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test program.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    // The other end cannot be opened until it has been granted and unlocked.
    ASSERT_EQ(::unlockpt(master), 0);
    // The system picks the terminal's name, so a link gives it the path already used in the table
    // above.
    ASSERT_EQ(::symlink(::ptsname(master), QFile::encodeName(terminal).constData()), 0);
    for (const auto &c : cases) {
        // The cases share one cashier, so boxes from the case before must not be counted again.
        cashier.messages.clear();
        device::SetPortMapping(QStringLiteral("COM7"), c.target);
        StartPrinter({{kHw, "Printer Port", "COM7"}, {kHw, "CLAIM PORT BEFORE PRINTING", c.claim}});
        LoadPortSettings();
        // Mappings are shared by the process, so this one is dropped before the checks, whatever
        // their result.
        device::ClearPortMappings();
        // A port that failed its test stays in the settings, so the till keeps the configured
        // name.
        EXPECT_EQ(SysSettings().Devices.PrinterPort, QStringLiteral("COM7")) << c.name;
        EXPECT_EQ(Texts(), c.reported ? QStringList{QStringLiteral("Initial Printer Failed !")} : QStringList{})
            << c.name;
    }
    ::close(master);
}

namespace {

// A FIFO in the home as the printer port.
class FifoPrinter : public TextPrinter {
protected:
    QString MakeFifo() {
        const QString path = dir.File(QStringLiteral("printer.fifo"));
        // Reported without stopping, since the path must still be returned; the calling test is
        // marked failed either way.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
        return path;
    }
};

} // namespace

// An ordinary open of a FIFO for writing blocks until somebody reads from it, which would hang the
// till. Here the print must fail with a message instead.
TEST_F(FifoPrinter, NobodyReadingIsReportedOnceWithoutWaiting) {
    const QByteArray fifo = MakeFifo().toLatin1();
    StartPrinter({{kHw, "Printer Port", fifo.constData()}, {kHw, "CLAIM PORT BEFORE PRINTING", "0"}});
    EXPECT_FALSE(PrintReceipt(kReceipt));
    ASSERT_EQ(cashier.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(cashier.LastText().contains(QStringLiteral("nothing is reading from it")));
}

// The reader holds the FIFO open but takes nothing, as a printer that has
// stopped; its small buffer fills long before the receipt ends.
TEST_F(FifoPrinter, PrinterThatStopsTakingBytesIsReportedAfterItsTimeOut) {
    const QString path = MakeFifo();
    // O_NONBLOCK lets the reading end open at once, although no writer is there yet.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    const QByteArray fifo = path.toLatin1();
    StartPrinter({{kHw, "Printer Port", fifo.constData()}, {kHw, "CLAIM PORT BEFORE PRINTING", "0"}});
    QByteArray longReceipt;
    // With more than 20 characters a line this is over 8,000 bytes, well past the 4,096 asked for
    // as the pipe's size.
    for (int i = 0; i < 400; ++i) longReceipt += "LINE OF A LONG RECEIPT                  \r\n";
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(PrintReceipt(longReceipt));
    // Taken before the reader closes, so the time covers the print call alone.
    const qint64 ms = took.elapsed();
    ::close(reader);
    ASSERT_EQ(cashier.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(cashier.LastText().contains(QStringLiteral("took no data"))) << Messages().toStdString();
    // The 300 milliseconds come from PRINTER TIME OUT in kPrinter. The upper bound is wide, so a
    // slow machine does not fail the test.
    EXPECT_GE(ms, 300) << "the printer gets its time-out before it is given up";
    EXPECT_LT(ms, 30000) << "the call returns once the time-out has run out";
}

// ---------------------------------------------------------------- print queue

namespace {

// A stub "lp" first in PATH: it records its arguments one a line and the job.
class QueuePrinter : public TextPrinter {
protected:
    void SetUp() override {
        TextPrinter::SetUp();
        m_path = qgetenv("PATH");
        const QString bin = dir.File(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // The stub's folder goes first, so its lp is found before a real one. The old path stays
        // behind it because the stubs need programs such as cat.
        qputenv("PATH", QFile::encodeName(bin) + ":" + m_path);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so later tests would otherwise look in a
        // folder of this test.
        qputenv("PATH", m_path);
        TextPrinter::TearDown();
    }
    void StubLp(const QByteArray &body) {
        const QString lp = dir.Write(QStringLiteral("bin/lp"), "#!/bin/sh\n" + body);
        // A freshly written file is not executable, and without this the stub could not be started
        // as lp.
        QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QByteArray m_path;
};

} // namespace

TEST_F(QueuePrinter, ReceiptGoesAsOneRawJobWithTheQueueNameAsOneArgument) {
    const QByteArray args = dir.File(QStringLiteral("lp-args.txt")).toLatin1();
    const QByteArray job = dir.File(QStringLiteral("lp-job.bin")).toLatin1();
    // Each argument goes on its own line, so a queue name split at its blanks would show as
    // several lines. The runs file is added to while the job file is overwritten, so a receipt
    // sent in several jobs would be noticed.
    StubLp("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args +
           "'; done\n"
           "echo run >> '" +
           job + ".runs'\ncat > '" + job + "'\n");
    StartPrinter({{kHw, "Printer Port", "LP: Front Desk Printer "}});
    EXPECT_TRUE(PrintReceipt(kReceipt)) << Messages().toStdString();
    // The blanks around the name are gone and those inside it are kept. The raw option asks the
    // queue to pass the printer commands on unchanged.
    EXPECT_EQ(dir.Read(QStringLiteral("lp-args.txt")), QByteArray("-d\nFront Desk Printer\n-o\nraw\n"));
    EXPECT_EQ(dir.Read(QStringLiteral("lp-job.bin.runs")), QByteArray("run\n")) << "one job for the whole receipt";
    EXPECT_EQ(escpos::Decode(dir.Read(QStringLiteral("lp-job.bin"))), ReceiptPrinted());
    EXPECT_TRUE(cashier.messages.empty()) << Messages().toStdString();
}

TEST_F(QueuePrinter, QueueThatRefusesTheJobIsReportedWithItsReason) {
    // The stub reads the whole job before it fails, so the error comes from its exit code and not
    // from a pipe closed during writing.
    StubLp("cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    StartPrinter({{kHw, "Printer Port", "LP:gone"}});
    EXPECT_FALSE(PrintReceipt(kReceipt));
    ASSERT_EQ(cashier.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(cashier.LastText().contains(QStringLiteral("The printer or class does not exist.")));
}

TEST(PrintQueueOfPort, OnlyTheLpNotationNamesAQueue) {
    // The prefix counts in lower case too, and the blank inside the name stays.
    EXPECT_EQ(PrintQueueOfPort(QStringLiteral("lp:Kitchen 2")), QStringLiteral("Kitchen 2"));
    EXPECT_EQ(PrintQueueOfPort(QStringLiteral("COM2")), QString());
    // A device path that merely contains "lp" is an ordinary port.
    EXPECT_EQ(PrintQueueOfPort(QStringLiteral("/dev/usb/lp0")), QString());
}

// ---------------------------------------------------------------- driver program

TEST_F(TextPrinter, DriverProgramGetsTheReceiptFileWithTitlesAndNoGreaterThan) {
    Clock::Set(QDateTime(QDate(2025, 3, 7), QTime(14, 5)));
    const QString ran = dir.File(QStringLiteral("driver-ran.txt"));
    // The stub writes down how many arguments it was given, which also proves that it ran.
    const QString driver =
        dir.Write(QStringLiteral("PrinterDrv"), "#!/bin/sh\necho \"$#\" > '" + ran.toLatin1() + "'\n");
    QFile::setPermissions(driver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // This port value is no device: it sends the receipt to the driver program by way of a file.
    StartPrinter({{kHw, "Printer Port", "PRN DRIVER"}, {kRc, "PRINT LOGO ON RECEIPT", "1"}});
    EXPECT_TRUE(PrintReceipt(("<SHOP>\r\n" + kBox + "\r\nEND\r\n").toLatin1(), 1, true));
    // The file keeps "<" at the start of a large line and drops the ">". Copy 1 as a reprint has
    // an empty line and the customer title above the box line, then the REPRINT title, the date
    // and the box line again.
    const QByteArray expected = "!\r\n<SHOP\r\n"
                                "\r\n<-- CUSTOMER COPY -- \r\n" +
                                kBox.toLatin1() + "\r\n<      REPRINT       \r\n" +
                                "            07-03-2025 14:05            \r\n" + kBox.toLatin1() + "\r\nEND\r\n";
    EXPECT_EQ(dir.Read(QStringLiteral("Log/TempRcptDrv.Txt")), expected);
    // The print call may return before the driver has run, so its file is awaited for up to ten
    // seconds.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(ran) && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_EQ(dir.Read(QStringLiteral("driver-ran.txt")), QByteArray("0\n")) << "started without arguments";
    EXPECT_FALSE(Exists(QStringLiteral("printer.txt")));
}

// ---------------------------------------------------------------- other roads

TEST_F(TextPrinter, FortyColumnReceiptsGoToThePageReportEvenWithPrintingOff) {
    // Direct printing is off here, and the print still succeeds because the page report is a road
    // of its own.
    StartPrinter({{kHw, "DirectToPrinter", "0"}, {kFp, "40COL_RECEIPT_ON LPT", "1"}});
    windows.hasPageReport = true;
    EXPECT_TRUE(PrintReceipt("A\r\nB\r\n"));
    // The page report gets the lines without their line ends.
    EXPECT_EQ(windows.page, (QStringList{"A", "B"}));
    EXPECT_FALSE(Exists(QStringLiteral("printer.txt")));
}

TEST_F(TextPrinter, FortyColumnReceiptWithoutAPageReportIsNotPrintedAtAll) {
    // Direct printing stays on, yet the receipt does not fall back to the printer when no page
    // report takes it.
    StartPrinter({{kFp, "40COL_RECEIPT_ON LPT", "1"}});
    EXPECT_FALSE(PrintReceipt("A\r\nB\r\n"));
    EXPECT_FALSE(Exists(QStringLiteral("printer.txt")));
}

TEST_F(TextPrinter, BlockReplacesMarkersInPlaceAndEndsWithFeedAndCut) {
    StartPrinter();
    EXPECT_TRUE(PrintTextBlock(QStringLiteral("<BIG> small\r\nX ->CUT HERE\r\n"), QString(), false, true, true, true));
    // Markers work inside a line here: "BIG" alone is large, and "X " prints before the feed and
    // cut that replace its marker. The block has no initial codes and no drawer kick, unlike a
    // receipt.
    EXPECT_EQ(Printed(), (QStringList{"MODE 48", "TEXT BIG", "MODE 0", "TEXT  small", "NL", "TEXT X ", "FEED 3",
                                      "CUT 1", "NL", "FEED 3", "NL", "NL", "CUT 1", "NL", "NL"}));
}

TEST_F(TextPrinter, PrintingSwitchedOffSendsNothing) {
    StartPrinter({{kHw, "DirectToPrinter", "0"}});
    EXPECT_FALSE(PrintReceipt(kReceipt));
    // The direct line obeys the same switch as the receipt, and neither shows a box.
    EXPECT_FALSE(PrintLineDirect(QStringLiteral("X")));
    EXPECT_FALSE(Exists(QStringLiteral("printer.txt")));
    EXPECT_TRUE(cashier.messages.empty()) << Messages().toStdString();
}

// A band is eight rows high, so 20 rows need three bands, and the last one has just four rows to
// fill.
TEST(LogoBitImage, TwentyRowsGiveThreeBandsWithTheLastOnesLowBitsClear) {
    TLogoPicture picture;
    picture.width = 2;
    picture.height = 20;
    // Column 0 all white, column 1 all black.
    for (int y = 0; y < 20; ++y) picture.pixels << 0xFFFFFFu << 0u;
    // The length is given because the header holds zero bytes, at which a plain string would end.
    // After ESC * come the mode, 0, and the width of 2 as low and high byte.
    const QByteArray band = QByteArray("\x1b*\x00\x02\x00", 5);
    // A white pixel sets its bit and a black one leaves it clear, with the top row in the highest
    // bit. The last band's four rows therefore give F0 for the white column and 00 for the black
    // one.
    const QByteArray expected = band + QByteArray("\xff\x00", 2) + "\r\n" + band + QByteArray("\xff\x00", 2) + "\r\n" +
                                band + QByteArray("\xf0\x00", 2) + "\r\n";
    EXPECT_EQ(LogoBitImageBytes(picture, 0), expected);
    EXPECT_EQ(escpos::Decode(LogoBitImageBytes(picture, 0)),
              (QStringList{"IMAGE 0 2", "NL", "IMAGE 0 2", "NL", "IMAGE 0 2", "NL"}));
}
