// The mall and airport sales interface files of the day end: the records the
// Z reading builds for each interface on a small day, compared with the
// files of tests/golden/closing (iface_*.txt, worked out by hand), the files'
// names and folders, a write that fails half way, the gateway program and a
// whole day end that leaves its file in the folder.
#include "ClosingFixture.h"
#include "closing/CloseOut.h"
#include "closing/DayEnd.h"
#include "closing/DayEndSettings.h"
#include "closing/InterfaceFiles.h"
#include "closing/InterfaceUpload.h"
#include "closing/InterfaceZip.h"
#include "closing/ZReading.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "support/CaseName.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <sys/resource.h>

namespace {

using namespace closing_test;

// The fixed business day of the tests. It shows up in the expected file names in several shapes:
// 15122026 for interfaces 1 and 9, 20261215 for interface 2 and 261215 with a closing day of month
// 15 for interface 3. Moving it means changing the golden files and those names too.
const QDate kDay(2026, 12, 15);
const QString kTenant = S("T12345");

// A golden file as the program writes it: every line ended by CR LF.
QByteArray Golden(const char *name) {
    // The file is looked up under POS_SOURCE_DIR, so the tests find it whatever directory they are
    // run from.
    QFile f(S(POS_SOURCE_DIR "/tests/golden/closing/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE marks the test as failed but lets it go on, which is needed here because the
        // fatal gtest macros cannot be used in a function that returns a value.
        ADD_FAILURE() << "missing golden file " << name;
        return {};
    }
    QByteArray bytes = f.readAll();
    // Two steps, so that a golden file stored with either kind of line end gives the same bytes.
    // Replacing LF straight away would turn an existing CR LF into CR CR LF.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

// A file that cannot be opened gives the marker "<missing>" instead of no bytes, so a comparison
// can tell an absent file from an empty one.
QByteArray Bytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Joins the records with the program's own InterfaceOutputText, so a comparison with a golden file
// also covers the separators and the end of the last line, not just the text of the records.
QByteArray Joined(const QStringList &lines) { return closing::InterfaceOutputText(lines).toUtf8(); }

// The hidden files of a folder: a write under way, or one that failed and
// left its part behind.
QStringList HiddenFiles(const QString &folder) {
    QStringList hidden;
    // QDir leaves dot files out of a plain listing, so the Hidden flag is what makes a part file
    // visible here. The tests that list with QDir::Files alone see just the finished files and
    // need this helper beside them.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.'))) hidden << name;
    return hidden;
}

// An archive as another program reads it: the names of its entries and the
// bytes of the first, or why it could not be read.
struct TZipRead {
    // On a failed read the names and bytes stay empty and error is filled; on success error stays
    // empty. A test should look at error first, or print it with the failed comparison.
    QStringList names;
    QByteArray first;
    QString error;
};
// Reads the archive with Python's zipfile, independent of the code that wrote it. testzip checks
// the checksums of the entries. The script prints the names on one line, joined by '|', and then
// the raw bytes of the first entry. An archive without entries fails at names[0] and so ends up in
// error.
TZipRead ReadZip(const QString &path) {
    static const char *script = "import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                "    bad = z.testzip()\n"
                                "    if bad: sys.exit('bad entry ' + bad)\n"
                                "    names = z.namelist()\n"
                                "    sys.stdout.buffer.write(('|'.join(names) + '\\n').encode())\n"
                                "    sys.stdout.buffer.write(z.read(names[0]))\n";
    QProcess p;
    p.start(S("/usr/bin/python3"), {S("-c"), QString::fromLatin1(script), path});
    TZipRead r;
    // waitForFinished is also false when the interpreter could not be started, so a machine
    // without Python reports an error here and does not look like an empty archive. A run of more
    // than 60 seconds counts as failed as well.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return r;
    }
    const QByteArray out = p.readAllStandardOutput();
    // Only the first line feed divides names from content. The entry's own line ends come after it
    // and must reach the caller untouched, so the output is cut by position and not split into
    // lines.
    const qsizetype nl = out.indexOf('\n');
    r.names = QString::fromUtf8(out.left(nl)).split(QLatin1Char('|'));
    r.first = out.mid(nl + 1);
    return r;
}

// The day-end screen as far as interface 1's PDF goes: it writes a stand-in
// PDF where it is told, or refuses, and notes what it was given.
class TPdfView final : public TNullDayEndView {
public:
    bool PrintClosingReport80(const QString &) override { return true; }
    bool WriteClosingReportPdf(const QString &textFile, const QString &pdfFile) override {
        textFiles << textFile;
        pdfFiles << pdfFile;
        QFile text(textFile);
        // The text is copied now because the reading's file can be gone or rewritten by the time
        // the test compares it.
        texts << (text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray("<missing>"));
        // Shows the order of the two outputs: true means the interface's text file was already in
        // place when the PDF was asked for. With linesFile left empty the entry is false and says
        // nothing.
        linesFileThere << (!linesFile.isEmpty() && QFile::exists(linesFile));
        if (!answer) return false;
        QFile pdf(pdfFile);
        return pdf.open(QIODevice::WriteOnly) && pdf.write("%PDF-1.4 the reading") > 0;
    }

    // Set to false, the view refuses and creates no file at pdfFile, which stands for a screen
    // that could not make the PDF.
    bool answer = true;
    QString linesFile;
    QStringList textFiles, pdfFiles;
    QList<QByteArray> texts;
    QList<bool> linesFileThere;
};

// Gives each test a till with a fixed clock, a tenant code and counter C01, and the helpers to
// store sales and payments directly in the front database. Tests of single steps pass the settings
// member along; tests that run a whole TDayEnd write the same choices to Kelv.ini instead.
class InterfaceFilesTest : public ClosingFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: h, the till and the databases used in the lines below come
        // from it.
        ClosingFixture::SetUp();
        // The time of day matters as well as the date, because the names of interfaces 4, 6 and 8
        // contain it. A running clock would make such names differ from one run to the next.
        Clock::Set(QDateTime(kDay, QTime(23, 10, 42)));
        settings.InterfaceTenant = kTenant;
        h->su->Settings.Session.TerminalInfo.Terminal = S("C01");
        Front().ExecSQL(S("delete from POS_ACTIVITIES"));
    }
    void TearDown() override {
        // Takes the fixed moment away again, so that the date of this test does not carry over
        // into the next one.
        Clock::Set(QDateTime());
        ClosingFixture::TearDown();
    }

    QString Home() const { return h->su->Settings.Paths.AppPath; }

    // A sale with its GST figures of the standard-rated bucket.
    void GstSale(const QString &counter, int trans, const char *time, double net, double tax, double taxable,
                 const QString &status = S("NS"), double roundAdj = 0) {
        const QDateTime at(kDay, QTime::fromString(QLatin1String(time), S("hh:mm")));
        Front().ExecSQL(S("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                          "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES, "
                          "SALES_ROUND_ADJ, SALES_TAX1, SALES_TAX1PCN, SALES_GSTAMT_S, SALES_GSTTAX_S) "
                          "values ('S01', ?, ?, 'C01', ?, ?, 'S1', ?, 1, ?, ?, ?, 6, ?, ?)"),
                        {counter, trans, at, trans, status, net, roundAdj, tax, taxable, tax});
    }
    // Stores one payment line of a sale. The caller chooses seq, so lines can be stored in another
    // order than they were paid. The status has to be given again for a sale that is not normal,
    // since it is not taken from the sale's row. One code fills the pay-by code, the master code
    // and the description.
    void Pay(const QString &counter, int trans, int seq, const char *code, double paid,
             const QString &status = S("NS")) {
        Front().ExecSQL(S("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                          "PYMT_PAYBYCODE, PYMT_MASTCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_ACTPAID, "
                          "PYMT_OPERID, PYMT_OPERSHIFT) values ('S01', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'C01', 'S1')"),
                        {counter, trans, seq, status, S(code), S(code), S(code), paid, paid});
    }

    // The day: sales 501 (106.00 at 09:05, paid in two), 502 (10.00 at
    // 10:40, with a rounding adjustment the landlord does not see) and 650
    // (21.20 at 21:30); a voided sale and another counter's sale that no
    // file shows.
    void Day() {
        GstSale(S("C01"), 501, "09:05", 106.00, 6.00, 100.00);
        Pay(S("C01"), 501, 1, "CS", 50.00);
        Pay(S("C01"), 501, 2, "CC", 56.00);
        GstSale(S("C01"), 502, "10:40", 10.00, 0.57, 9.43, S("NS"), 0.02);
        Pay(S("C01"), 502, 1, "CS", 10.00);
        GstSale(S("C01"), 503, "13:10", 5.30, 0.30, 5.00, S("TV"));
        Pay(S("C01"), 503, 1, "CS", 5.30, S("TV"));
        GstSale(S("C01"), 650, "21:30", 21.20, 1.20, 20.00);
        Pay(S("C01"), 650, 1, "CS", 21.20);
        GstSale(S("C02"), 504, "12:00", 53.00, 3.00, 50.00);
        Pay(S("C02"), 504, 1, "CS", 53.00);
    }

    // The default Z number 12345 is above the wrap point of interfaces 7 and 8, so their short
    // numbers differ visibly from its last digits: 12345 modulo 999 is 357 and modulo 9999 is
    // 2346.
    TZReadingInput Input(int zNumber = 12345) {
        TZReadingInput in;
        in.store = S("S01");
        in.counter = S("C01");
        in.terminal = S("C01");
        in.userName = S("Cashier 1");
        in.closeDate = kDay;
        in.zNumber = zNumber;
        return in;
    }
    // Builds the Z reading anew for the chosen interface and returns just the interface's lines.
    // The choice stays in settings after the call, so a later use of settings in the same test
    // still sees it.
    QStringList Records(int choice, int zNumber = 12345) {
        settings.InterfaceTo = choice;
        return TZReadingBuilder(*till, settings, progress).BuildZReport(Input(zNumber)).interfaceLines;
    }
    // Switches the till's tax setting in its ini file. It has to be called before Records, which
    // builds the reading that depends on it.
    void TaxInPrices(bool on) {
        TIniFile(h->su->TaxIni).WriteString(S("TAX SETTING"), S("TAX1 STATUS"), on ? S("00003") : S("00001"));
    }

    // The settings handed to the builder and to WriteInterfaceOutput. A TDayEnd run is not given
    // this object, so changing it has no effect on the whole day ends below.
    TDayEndSettings settings;
    TNullClosingProgress progress;
    TNullDayEndView nullView;
};

// ---------------------------------------------------------------- records

struct TGoldenCase {
    int choice;
    const char *golden;
};
class InterfaceGolden : public InterfaceFilesTest, public ::testing::WithParamInterface<TGoldenCase> {};

// Compares whole files byte for byte, so a missing last CR LF or a changed number format fails as
// surely as a wrong amount.
TEST_P(InterfaceGolden, TheReadingBuildsTheDaysRecords) {
    Day();
    EXPECT_EQ(Joined(Records(GetParam().choice)), Golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(Interfaces, InterfaceGolden,
                         ::testing::Values(TGoldenCase{3, "iface_capital.txt"}, TGoldenCase{4, "iface_hourly.txt"},
                                           TGoldenCase{6, "iface_hourly.txt"},
                                           TGoldenCase{8, "iface_sales_records.txt"}, TGoldenCase{9, "iface_gst.txt"}),
                         [](const ::testing::TestParamInfo<TGoldenCase> &i) {
                             return CaseName({S("interface_%1").arg(i.param.choice)});
                         });

// Net sales 137.20, tax 7.77: the interfaces that report sales without tax
// take it off only when the prices hold the tax.
TEST_F(InterfaceFilesTest, TheOneLineInterfacesAndTaxInPrices) {
    Day();
    struct {
        int choice;
        bool taxInPrices;
        QString line;
    } cases[] = {
        {1, false, S("T12345,15122026,137.20")},
        {1, true, S("T12345,15122026,129.43")},
        {2, true, S("T12345,15/12/2026,137.20")},
        {5, true, S("T12345,15122026,137.20")},
        {7, false, S("DT123452026121500000129.43")},
        {0, true, QString()},
        {10, true, QString()},
        {11, true, QString()},
    };
    for (const auto &c : cases) {
        // Set for each case, because the ini file keeps the value of the case before.
        TaxInPrices(c.taxInPrices);
        const QStringList records = Records(c.choice);
        EXPECT_EQ(records, c.line.isEmpty() ? QStringList() : QStringList{c.line})
            << "interface " << c.choice << (c.taxInPrices ? " tax in prices" : "");
    }
}

// Calls the three exports directly to show how each treats the list it is given and a day with
// nothing but a voided sale. The sales records leave the list as it was, the CSV export empties
// it, and the hourly export still delivers a full day.
TEST_F(InterfaceFilesTest, ACounterWithoutNormalSales) {
    GstSale(S("C01"), 503, "13:10", 5.30, 0.30, 5.00, S("TV"));
    QStringList records{S("kept")};
    Module().BuildSalesRecordExport(records, S("S01"), S("C01"), S("C01"), S("S1"), kTenant, S("20261215"), S("2346"));
    EXPECT_EQ(records, QStringList{S("kept")});
    QStringList csv{S("old")};
    Module().BuildGstCsvExport(csv, S("S01"), S("C01"), QString(), QString(), kTenant, S("15/12/2026"));
    EXPECT_TRUE(csv.isEmpty());
    QStringList hourly;
    Module().BuildHourlyExport(hourly, S("S01"), S("C01"), QString(), QString(), S("P"), false);
    // An hour without sales still has its line, so there are always 24, labelled by the last
    // minute of the hour: 0059 for the first and 2359 for the last. ASSERT is used because the
    // lines below index into the list.
    ASSERT_EQ(hourly.size(), 24);
    EXPECT_EQ(hourly[0], S("P|0059|0|0.00|0.00|0.00|0"));
    EXPECT_EQ(hourly[23], S("P|2359|0|0.00|0.00|0.00|0"));
}

// Guards the matching of payments to sales. If a payment of a sale that is left out were not
// skipped, it would end up under a neighbouring sale or push the later payments out of step.
TEST_F(InterfaceFilesTest, EachSaleRecordTakesItsOwnPaymentsOnly) {
    // Payments of sales the export leaves out lie before the first sale,
    // between two sales and after the last; a sale without payment lies
    // between; a sale's payments come in their order whatever the order they
    // were stored in.
    GstSale(S("C01"), 400, "08:00", 4.00, 0.00, 4.00, S("SP"));
    Pay(S("C01"), 400, 1, "CS", 4.00, S("SP"));
    GstSale(S("C01"), 501, "09:05", 106.00, 6.00, 100.00);
    // Stored with sequence 2 before 1 on purpose; the expected records list the CS payment before
    // the CC one.
    Pay(S("C01"), 501, 2, "CC", 56.00);
    Pay(S("C01"), 501, 1, "CS", 50.00);
    GstSale(S("C01"), 502, "10:40", 10.00, 0.57, 9.43);
    GstSale(S("C01"), 503, "13:10", 5.30, 0.30, 5.00, S("TV"));
    Pay(S("C01"), 503, 1, "CS", 5.30, S("TV"));
    GstSale(S("C01"), 504, "14:00", 1.00, 0.00, 1.00);
    Pay(S("C01"), 504, 1, "VC", 1.00);
    GstSale(S("C01"), 700, "22:00", 7.00, 0.00, 7.00, S("SP"));
    Pay(S("C01"), 700, 1, "CS", 7.00, S("SP"));
    const QStringList records = Records(8);
    // Keeps the 101 record that opens a sale and its 131 payment records, and drops the other
    // kinds, so the expected list shows just which payment follows which sale.
    const QStringList payments = records.filter(QRegularExpression(S("^(101|131)\\|")));
    EXPECT_EQ(
        payments,
        (QStringList{S("101|501|1|20261215|09:05:00|C01||||C01||0|N|SALE"), S("131|T|CS|RM|1.000000|50.00|||50.00"),
                     S("131|T|CC|RM|1.000000|56.00|||56.00"), S("101|502|1|20261215|10:40:00|C01||||C01||0|N|SALE"),
                     S("101|504|1|20261215|14:00:00|C01||||C01||0|N|SALE"), S("131|T|VC|RM|1.000000|1.00|||1.00")}));
    // The last record carries 504 in its fifth field: sale 700 was made later but has status SP,
    // so it must not count as the last sale of the file.
    EXPECT_EQ(records.last().split(QLatin1Char('|')).value(4), S("504"));
}

TEST_F(InterfaceFilesTest, NumbersOfTheSalesRecordsAndTheCsvLines) {
    Day();
    // The Z number's four digits wrap at 9999.
    const QStringList records = Records(8, 10000);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.first().split(QLatin1Char('|')).value(5), S("0001"));
    // A two-character counter and sale 37: twelve characters.
    GstSale(S("01"), 37, "08:00", 1.06, 0.06, 1.00);
    QStringList csv;
    Module().BuildGstCsvExport(csv, S("S01"), S("01"), QString(), QString(), kTenant, S("15/12/2026"));
    ASSERT_EQ(csv.size(), 1);
    // The transaction number is filled with zeros to ten digits behind the counter, so counter 01
    // and sale 37 give 010000000037. A three-character counter such as C01 gives thirteen
    // characters.
    EXPECT_EQ(csv[0].split(QLatin1Char(',')).value(1), S("01") + S("00000000") + S("37"));
}

// ---------------------------------------------------------------- files

TEST_F(InterfaceFilesTest, FileNamesAndFolders) {
    TDayEndSettings s;
    s.InterfaceTenant = S("T01");
    s.InterfaceFolder = S("D:\\Mall\\Out\\");
    const QDate day(2024, 3, 5);
    const QDateTime now(day, QTime(21, 7, 9));
    const QString home = QDir::cleanPath(Home());
    const QString mall = home + S("/Mall/Out"), gateway = home + S("/gatewaysales");
    struct {
        int choice, z;
        QString path;
    } cases[] = {
        {1, 7, mall + S("/T01_05032024_A.txt")},
        {2, 7, home + S("/DUVOVerer/Upload/T01_20240305_A.txt")},
        {3, 7, mall + S("/T01_240305_D_05.txt")},
        {4, 7, mall + S("/T01_20240305_210709.txt")},
        {5, 7, mall + S("/T01_05032024.txt")},
        {6, 7, mall + S("/T01_20240305_210709.txt")},
        {7, 999, gateway + S("/DT01.000")},
        {7, 1000, gateway + S("/DT01.001")},
        {8, 12345, gateway + S("/T01_02_2346_202403052107.txt")},
        {9, 7, gateway + S("/T01-05032024.csv")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(closing::InterfaceFileOf(c.choice, s, day, c.z, S("02"), now).Path(), c.path)
            << "interface " << c.choice;
    // An empty name is the sign that a choice has no file. It holds for 0 (no interface), for 10
    // and 11, which deal with the gateway program, and for the unknown number 12.
    for (int none : {0, 10, 11, 12})
        EXPECT_TRUE(closing::InterfaceFileOf(none, s, day, 7, S("02"), now).name.isEmpty());
    // Nothing of a folder setting leads out of the home.
    s.InterfaceFolder = S("../../etc");
    // The two steps upward are dropped and the rest is kept, so ../../etc becomes the folder etc
    // inside the home.
    EXPECT_EQ(closing::InterfaceFileOf(1, s, day, 7, S("02"), now).folder, home + S("/etc"));
}

// Interface 2 is used while the folder setting names another place, so a folder made needlessly
// for that setting would show up.
TEST_F(InterfaceFilesTest, TheFileReplacesAnOlderOneAndOnlyItsOwnFolderIsMade) {
    settings.InterfaceFolder = S("C:\\Mall");
    const QString folder = QDir::cleanPath(Home()) + S("/DUVOVerer/Upload");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + S("/T12345_20261215_A.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new content, so that writing over the old file without cutting it would
    // leave a visible tail.
    old.write("an older file, longer than the new one\r\n");
    old.close();
    closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(2, S("T12345_20261215_A.txt")),
                                  S("T12345,15/12/2026,137.20\r\n"), kDay, nullView, QString());
    EXPECT_EQ(Bytes(old.fileName()), QByteArray("T12345,15/12/2026,137.20\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("T12345_20261215_A.txt")});
    EXPECT_FALSE(QDir(Home() + S("Mall")).exists());
    EXPECT_FALSE(QDir(Home() + S("gatewaysales")).exists());
    // A name that would leave its folder is refused, not written.
    EXPECT_THROW(closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(3, S("../../escaped.txt")),
                                               S("x\r\n"), kDay, nullView, QString()),
                 EPosError);
    EXPECT_FALSE(QFile::exists(Home() + S("escaped.txt")));
    EXPECT_FALSE(QDir(Home() + S("Mall")).exists());
}

// Uses the process limit on file size to make a real write stop part way. The new content must go
// to another name first and take the final name once complete; otherwise yesterday's file would
// already be lost when the error comes.
TEST_F(InterfaceFilesTest, AWriteThatFailsHalfWayLeavesNoPartOfItUnderTheName) {
    const QString folder = QDir::cleanPath(Home()) + S("/gatewaysales");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = S("T12345-15122026.csv");
    QFile old(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("yesterday\r\n");
    old.close();
    QStringList lines;
    // Each line is 62 bytes with its CR LF, so the whole is about 124,000 bytes, far beyond the
    // limit of 4096 set below.
    for (int i = 0; i < 2000; ++i) lines << S("T12345,C010000000501,15/12/2026,09:05:00,C,100.00,0,0,6,6.00");
    // The disk takes 4 KB of the file and no more.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead, and that is the case the program has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(9, name),
                                      closing::InterfaceOutputText(lines), kDay, nullView, QString());
    } catch (const EPosError &e) {
        // The error is noted here and checked after the limit is lifted, so that the checks and
        // any output of the test framework do not run under the 4 KB limit.
        raised = e.Message().startsWith(S("Cannot write "));
    }
    // Limit and signal handler belong to the whole process, so both go back to their old values
    // before anything else is done; the tests that follow would otherwise inherit them.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(Bytes(old.fileName()), QByteArray("yesterday\r\n"));
    // The listing also shows that no archive was made: interface 9 would go on to pack its CSV,
    // but the failed write ends the output first.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{name});
    EXPECT_EQ(HiddenFiles(folder), QStringList());
}

// Covers both sides of the gateway program. When it is missing, the user gets one message and no
// exception is raised; when it is there, it gets the switch -A and the closing date as
// -D15/12/2026.
TEST_F(InterfaceFilesTest, TheGatewayProgramIsToldWhenMissingAndStartedWithItsArguments) {
    const QString program = Home() + S("Pgateway.exe");
    closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(10, QString()), QString(), kDay, nullView,
                                  QString());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, S("Gateway Program Not Found : ") + QDir::toNativeSeparators(program));

    const QString args = Home() + S("gateway_args.txt");
    QFile stub(program);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // A shell script takes the program's place and writes one argument per line. It writes to a
    // .tmp name and then renames, so the loop below cannot find the file half written.
    stub.write(("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + args + ".tmp\"\nmv \"" + args + ".tmp\" \"" +
                args + "\"\n")
                   .toUtf8());
    stub.close();
    // A newly written file has no execute permission, and without it the script could not be
    // started under the program's name.
    stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(11, QString()), QString(), kDay, nullView,
                                  QString());
    // The test cannot count on the program having finished when the call returns, so it looks for
    // the result every 20 ms, for about 10 seconds at most. If it never comes, the comparison
    // fails with "<missing>".
    for (int i = 0; i < 500 && !QFile::exists(args); ++i) QThread::msleep(20);
    EXPECT_EQ(Bytes(args), QByteArray("-A\n-D15/12/2026\n"));
}

// A whole day end: the file is in its folder after the commit, made from
// the reading of the day.
TEST_F(InterfaceFilesTest, TheDayEndLeavesTheDaysFileInTheFolder) {
    Day();
    // TDayEnd gets the till, a view and a request but no settings, so the interface, tenant and
    // folder have to be in Kelv.ini before it is constructed.
    Kelv().WriteString(S("POS_INTERFACE"), S("INTERFACE_TO"), S("3"));
    Kelv().WriteString(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), kTenant);
    Kelv().WriteString(S("FTP_SERVER1"), S("FILE_DIRECTORY"), S("C:\\Mall\\Out"));
    Front().ExecSQL(S("Update POS_COUNTER set CTR_ZCTRNO = 12345"));
    TNullDayEndView view;
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = kDay;
    TDayEnd dayEnd(*till, view, request);
    // The messages shown to the user are printed on failure, as Run itself only returns true or
    // false.
    ASSERT_TRUE(dayEnd.Run()) << ui.Texts().join(S(" / ")).toStdString();
    const QString folder = QDir::cleanPath(Home()) + S("/Mall/Out");
    // The fixed clock and close date give the name: tenant, 261215, D and the day of the month,
    // 15.
    EXPECT_EQ(Bytes(folder + S("/T12345_261215_D_15.txt")), Golden("iface_capital.txt"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("T12345_261215_D_15.txt")});
    EXPECT_FALSE(QDir(Home() + S("DUVOVerer")).exists());
    EXPECT_FALSE(QDir(Home() + S("gatewaysales")).exists());
}

// ---------------------------------------------------------------- interface 1's PDF

TEST_F(InterfaceFilesTest, InterfaceOnesPdfComesBeforeItsLineUnderAHiddenNameFirst) {
    settings.InterfaceFolder = S("C:\\Mall");
    const QString folder = QDir::cleanPath(Home()) + S("/Mall");
    const QString lines = folder + S("/T12345_15122026_A.txt"), pdf = folder + S("/T12345_15122026_ZRPT.pdf");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile older(pdf);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("yesterday's PDF, longer than today's stand-in");
    older.close();
    TPdfView view;
    view.linesFile = lines;
    const QString reading = Home() + S("Log/TmpClose.Txt");
    closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(1, S("T12345_15122026_A.txt")),
                                  S("T12345,15122026,137.20\r\n"), kDay, view, reading);
    EXPECT_EQ(view.textFiles, QStringList{reading});
    // The view is given the hidden name, never the final one. The PDF's name comes from the text
    // file's: T12345_15122026_A.txt leads to T12345_15122026_ZRPT.pdf.
    EXPECT_EQ(view.pdfFiles, QStringList{folder + S("/.T12345_15122026_ZRPT.pdf.part")});
    EXPECT_EQ(view.linesFileThere, QList<bool>{false});
    EXPECT_EQ(Bytes(pdf), QByteArray("%PDF-1.4 the reading"));
    EXPECT_EQ(Bytes(lines), QByteArray("T12345,15122026,137.20\r\n"));
    EXPECT_EQ(HiddenFiles(folder), QStringList());

    // No PDF, no line: the output is left to be done again.
    QFile::remove(pdf);
    QFile::remove(lines);
    view.answer = false;
    // A refused PDF ends the output with EAbort before the line is written, and with both earlier
    // files removed the folder must stay completely empty.
    EXPECT_THROW(closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(1, S("T12345_15122026_A.txt")),
                                               S("T12345,15122026,137.20\r\n"), kDay, view, reading),
                 EAbort);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The PDF the screen could not make keeps the interface output undone; the
// next day end's start makes both files, the PDF from the day's reading
// even when its text file has gone.
TEST_F(InterfaceFilesTest, AFailedPdfLeavesTheInterfaceOutputForTheNextDayEnd) {
    Day();
    Kelv().WriteString(S("POS_INTERFACE"), S("INTERFACE_TO"), S("1"));
    Kelv().WriteString(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), kTenant);
    Kelv().WriteString(S("FTP_SERVER1"), S("FILE_DIRECTORY"), S("C:\\Mall"));
    const QString folder = QDir::cleanPath(Home()) + S("/Mall");
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = kDay;
    QByteArray reading;
    {
        TPdfView refusing;
        refusing.answer = false;
        TDayEnd dayEnd(*till, refusing, request);
        ASSERT_TRUE(dayEnd.Run()) << ui.Texts().join(S(" / ")).toStdString();
        ASSERT_EQ(refusing.texts.size(), 1);
        // Kept for the comparison below: the PDF made later must come from exactly the same text.
        reading = refusing.texts[0];
    }
    EXPECT_TRUE(reading.contains("EOD CLOSING REPORT")) << reading.constData();
    EXPECT_FALSE(QFile::exists(folder + S("/T12345_15122026_A.txt")));
    EXPECT_EQ(Front()
                  .SelectValue(S("Select EO_DONE from POS_EODOUTPUT Where EO_KIND = ? and EO_CLOSEDATE = ?"),
                               {S("INTERFACE"), kDay})
                  .toString(),
              S("F"));

    // Takes away the text file of the first run, so the second PDF can only match if the reading
    // is restored from somewhere else.
    ASSERT_TRUE(QFile::remove(Home() + S("Log/TmpClose.Txt")));
    TPdfView view;
    view.linesFile = folder + S("/T12345_15122026_A.txt");
    // Run is not called: constructing a TDayEnd is enough to carry out the outputs still open. The
    // view must therefore be ready, with linesFile set, before this line.
    TDayEnd next(*till, view, request);
    ASSERT_EQ(view.texts.size(), 1);
    EXPECT_EQ(view.texts[0], reading);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{S("T12345_15122026_A.txt"), S("T12345_15122026_ZRPT.pdf")}));
    EXPECT_EQ(Front().SelectValue(S("Select count(*) from POS_EODOUTPUT Where EO_DONE <> 'T'")).toInt(), 0);
}

// ---------------------------------------------------------------- interface 9's archive

TEST_F(InterfaceFilesTest, InterfaceNinesCsvGoesInItsArchiveAndIntoSent) {
    Day();
    const QString folder = QDir::cleanPath(Home()) + S("/gatewaysales");
    // Yesterday's copy of the same name in Sent is replaced.
    ASSERT_TRUE(QDir().mkpath(folder + S("/Sent")));
    QFile older(folder + S("/Sent/T12345-15122026.csv"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older copy\r\n");
    older.close();
    closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(9, S("T12345-15122026.csv")),
                                  closing::InterfaceOutputText(Records(9)), kDay, nullView, QString());
    const TZipRead zip = ReadZip(folder + S("/T12345-15122026.zip"));
    // Without a readable archive the names and bytes below would be empty, so the test stops here
    // and shows Python's reason.
    ASSERT_TRUE(zip.error.isEmpty()) << zip.error.toStdString();
    EXPECT_EQ(zip.names, QStringList{S("T12345-15122026.csv")});
    EXPECT_EQ(zip.first, Golden("iface_gst.txt"));
    EXPECT_EQ(Bytes(folder + S("/Sent/T12345-15122026.csv")), Golden("iface_gst.txt"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("T12345-15122026.zip")});
    EXPECT_EQ(HiddenFiles(folder), QStringList());
    EXPECT_EQ(HiddenFiles(folder + S("/Sent")), QStringList());
}

// An archive that cannot take its name (a folder of that name is in the
// way) is an error; the day's CSV stays for the next try and nothing half
// made is left.
TEST_F(InterfaceFilesTest, AnArchiveThatCannotBeMadeLeavesTheCsv) {
    Day();
    const QString folder = QDir::cleanPath(Home()) + S("/gatewaysales");
    // mkpath makes a folder with the archive's own name and another one inside it. As it is not
    // empty, it cannot simply be removed or replaced to make room for the archive.
    ASSERT_TRUE(QDir().mkpath(folder + S("/T12345-15122026.zip/in the way")));
    QString message;
    try {
        closing::WriteInterfaceOutput(settings, closing::InterfaceOutputParam(9, S("T12345-15122026.csv")),
                                      closing::InterfaceOutputText(Records(9)), kDay, nullView, QString());
    } catch (const EPosError &e) {
        message = e.Message();
    }
    // Stays empty if nothing was thrown, so this check also fails when the error is missing
    // altogether.
    EXPECT_TRUE(message.startsWith(S("Cannot make the archive ") +
                                   QDir::toNativeSeparators(folder + S("/T12345-15122026.zip"))))
        << message.toStdString();
    // The CSV must stay in place and not be in Sent, because moving it there before the archive
    // exists would leave nothing to pack at the next try.
    EXPECT_EQ(Bytes(folder + S("/T12345-15122026.csv")), Golden("iface_gst.txt"));
    EXPECT_FALSE(QFile::exists(folder + S("/Sent/T12345-15122026.csv")));
    EXPECT_EQ(HiddenFiles(folder), QStringList());
    // A CSV that cannot be read makes no archive either.
    EXPECT_THROW(closing::ArchiveInterfaceCsv(folder + S("/T12345-16122026.csv")), EPosError);
    EXPECT_FALSE(QFile::exists(folder + S("/T12345-16122026.zip")));
    EXPECT_EQ(HiddenFiles(folder), QStringList());
}

// ---------------------------------------------------------------- the upload's settings

TEST_F(InterfaceFilesTest, TheFtpSettingsOfTheInterfaceFiles) {
    TDayEndSettings none = ReadDayEndSettings(Kelv(), SysSettings().Paths.AppPath);
    EXPECT_TRUE(none.FtpServer.isEmpty());
    EXPECT_EQ(none.FtpUploadLocation, S("Incoming"));
    net::FtpSettings ftp = closing::InterfaceFtpSettings(none);
    EXPECT_EQ(ftp.remoteFolder, S("Incoming"));
    EXPECT_EQ(ftp.security, net::FtpSecurity::TlsIfOffered);
    EXPECT_TRUE(ftp.caFile.isEmpty());

    Kelv().WriteString(S("FTP_SERVER1"), S("FTP_SERVER"), S(" ftp.mall.example:2121 "));
    Kelv().WriteString(S("FTP_SERVER1"), S("USER_NAME"), S("tenant7"));
    Kelv().WriteString(S("FTP_SERVER1"), S("PASSWORD"), S("s3cret pass"));
    Kelv().WriteString(S("FTP_SERVER1"), S("UPLOAD_LOCATION"), S("Sales/In"));
    Kelv().WriteString(S("FTP_SERVER1"), S("CA_FILE"), S("Data\\mall-ca.pem"));
    // TLS_REQUIRED is recognised in upper and lower case. Any other value tried here, NONE and
    // empty included, gives TlsIfOffered, so writing NONE does not switch TLS off.
    struct {
        const char *security;
        net::FtpSecurity expected;
    } cases[] = {{"TLS_REQUIRED", net::FtpSecurity::TlsRequired},
                 {"tls_required", net::FtpSecurity::TlsRequired},
                 {"TLS_IF_OFFERED", net::FtpSecurity::TlsIfOffered},
                 {"NONE", net::FtpSecurity::TlsIfOffered},
                 {"", net::FtpSecurity::TlsIfOffered}};
    for (const auto &c : cases) {
        Kelv().WriteString(S("FTP_SERVER1"), S("FTP_SECURITY"), S(c.security));
        ftp = closing::InterfaceFtpSettings(ReadDayEndSettings(Kelv(), SysSettings().Paths.AppPath));
        EXPECT_EQ(ftp.security, c.expected) << c.security;
        EXPECT_EQ(ftp.host, S("ftp.mall.example:2121"));
        EXPECT_EQ(ftp.userName, S("tenant7"));
        EXPECT_EQ(ftp.password, S("s3cret pass"));
        EXPECT_EQ(ftp.remoteFolder, S("Sales/In"));
        EXPECT_EQ(ftp.caFile, Home() + S("Data/mall-ca.pem"));
    }
}

// The upload is its own output, after the file, only for the interfaces
// that send and only with a server.
TEST_F(InterfaceFilesTest, TheUploadIsRecordedOnlyForTheSendingInterfacesWithAServer) {
    for (int choice : {1, 3, 5, 6, 7, 8, 9}) EXPECT_TRUE(closing::InterfaceUploads(choice)) << choice;
    for (int choice : {0, 2, 4, 10, 11, 12}) EXPECT_FALSE(closing::InterfaceUploads(choice)) << choice;

    Kelv().WriteString(S("POS_INTERFACE"), S("INTERFACE_TO"), S("3"));
    Kelv().WriteString(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), kTenant);
    // A server has to be named for the upload to be recorded at all. None is started by this test,
    // so the upload is expected to fail while the day end still completes.
    Kelv().WriteString(S("FTP_SERVER1"), S("FTP_SERVER"), S("127.0.0.1:1"));
    Kelv().WriteString(S("FTP_SERVER1"), S("PASSWORD"), S("never-shown-7Qx"));
    TNullDayEndView view;
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = kDay;
    TDayEnd dayEnd(*till, view, request);
    ASSERT_TRUE(dayEnd.Run()) << ui.Texts().join(S(" / ")).toStdString();
    const auto rows = SelectRows(Front(),
                                 S("Select EO_KIND, EO_DETAIL, EO_DONE from POS_EODOUTPUT Where EO_KIND in "
                                   "(?, ?) Order by EO_KIND"),
                                 {S("INTERFACE"), S("UPLOAD")});
    // One row for the file and one for the upload. Sorted by kind, INTERFACE comes before UPLOAD,
    // so the upload is rows[1]; its detail holds the interface number as text. It is marked T
    // although nothing was sent, because files not sent wait in their folder and not as an open
    // output.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0].toString().trimmed(), S("UPLOAD"));
    EXPECT_EQ(rows[1][1].toString(), S("3"));
    EXPECT_EQ(rows[1][2].toString(), S("T"));
    EXPECT_FALSE(ui.Texts().join(S(" ")).contains(S("never-shown-7Qx")));
}

// ---------------------------------------------------------------- the upload

// A day end of the interface whose files go to the landlord's FTP server
// (this test's own), with the password only in Kelv.ini.
class InterfaceUploadTest : public InterfaceFilesTest {
protected:
    void SetUp() override {
        InterfaceFilesTest::SetUp();
        Day();
        Front().ExecSQL(S("Update POS_COUNTER set CTR_ZCTRNO = 12345"));
        Kelv().WriteString(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), kTenant);
        Kelv().WriteString(S("FTP_SERVER1"), S("USER_NAME"), ftptest::kUser);
        Kelv().WriteString(S("FTP_SERVER1"), S("PASSWORD"), ftptest::kPassword);
    }
    // The server, speaking TLS with a certificate of its own that CA_FILE
    // names; TLS required.
    void StartServer(const QString &password = ftptest::kPassword) {
        ftptest::FtpServerOptions options;
        options.home = serverDir.File(S("home"));
        options.password = password;
        options.tlsCert = serverDir.File(S("server.pem"));
        options.tlsKey = serverDir.File(S("server.key"));
        QString error;
        ASSERT_TRUE(smtptest::MakeCertificate(options.tlsCert, options.tlsKey, &error)) << error.toStdString();
        ASSERT_TRUE(QDir().mkpath(options.home + S("/Incoming")));
        server = std::make_unique<ftptest::FtpServer>(options);
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        // The server's certificate is its own authority, so the client can check it only if the
        // same file is in the home and named as CA_FILE.
        ASSERT_TRUE(QFile::copy(options.tlsCert, Home() + S("mall-ca.pem")));
        Kelv().WriteString(S("FTP_SERVER1"), S("FTP_SERVER"), S("127.0.0.1:%1").arg(server->Port()));
        Kelv().WriteString(S("FTP_SERVER1"), S("FTP_SECURITY"), S("TLS_REQUIRED"));
        Kelv().WriteString(S("FTP_SERVER1"), S("CA_FILE"), S("mall-ca.pem"));
    }
    // Runs one day end as of the given day, with the clock moved to that evening. Constructing
    // TDayEnd already carries out outputs left open by an earlier run, so a second call does the
    // old work before the new day's.
    bool RunDayEnd(const QDate &day, IDayEndView &view) {
        Clock::Set(QDateTime(day, QTime(23, 10, 42)));
        TDayEndRequest request;
        request.automatic = true;
        request.printReport = false;
        request.closeDate = day;
        TDayEnd dayEnd(*till, view, request);
        return dayEnd.Run();
    }
    QString Folder(const char *relative) const { return QDir::cleanPath(Home()) + QLatin1Char('/') + S(relative); }
    // Hidden files are listed too, so an upload that left its part name on the server shows up.
    // Sorting by name lets the tests compare with a fixed order.
    QStringList Incoming() const {
        return QDir(server->Home() + S("/Incoming")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The number of outputs not yet marked done, whatever their kind or day. Files that wait after
    // a failed upload do not count here, since their upload is marked done.
    int Pending() { return Front().SelectValue(S("Select count(*) from POS_EODOUTPUT Where EO_DONE <> 'T'")).toInt(); }
    // Every file of the home but Kelv.ini that holds the password.
    QStringList FilesHoldingThePassword() const {
        QStringList holding;
        // Goes through all subfolders, so logs, sent files and other data below the home are
        // searched as well. A file that cannot be opened is passed over.
        QDirIterator it(Home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).fileName() == QLatin1String("Kelv.ini")) continue;
            QFile f(file);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(ftptest::kPassword.toUtf8())) holding << file;
        }
        return holding;
    }

    // Declared before the server on purpose: members are destroyed in reverse order, so the server
    // goes first and its home and certificate are still there while it shuts down.
    TempDir serverDir;
    std::unique_ptr<ftptest::FtpServer> server;
};

// The names have to be in alphabetical order, because they are compared with sorted listings of
// the server's folder and of Sent.
struct TUploadCase {
    int choice;
    const char *folder;
    std::vector<const char *> names;
};
class InterfaceUploads : public InterfaceUploadTest, public ::testing::WithParamInterface<TUploadCase> {};

// The day's files arrive under their names (whatever their extension) and
// move to the folder's Sent/<date>; nothing is told, nothing left undone.
TEST_P(InterfaceUploads, TheDaysFilesReachTheServerAndMoveToSent) {
    const TUploadCase &c = GetParam();
    StartServer();
    Kelv().WriteString(S("POS_INTERFACE"), S("INTERFACE_TO"), QString::number(c.choice));
    // Needed for interface 1, whose PDF this view writes; the other interfaces run with the same
    // view.
    TPdfView view;
    ASSERT_TRUE(RunDayEnd(kDay, view)) << ui.Texts().join(S(" / ")).toStdString();
    EXPECT_EQ(ui.Texts(), QStringList{S("Day End Closing Completed !")});
    QStringList names;
    for (const char *n : c.names) names << S(n);
    EXPECT_EQ(Incoming(), names);
    const QString folder = Folder(c.folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // After an upload, files lie in a subfolder of Sent named after the day, unlike interface 9's
    // CSV, which goes directly into Sent when it is packed.
    EXPECT_EQ(QDir(folder + S("/Sent/2026-12-15")).entryList(QDir::Files), names);
    for (const QString &name : names)
        EXPECT_EQ(server->Read(S("Incoming/") + name), Bytes(folder + S("/Sent/2026-12-15/") + name))
            << name.toStdString();
    if (c.choice == 9) {
        const TZipRead zip = ReadZip(folder + S("/Sent/2026-12-15/T12345-15122026.zip"));
        EXPECT_EQ(zip.first, Golden("iface_gst.txt")) << zip.error.toStdString();
    }
    EXPECT_EQ(server->LogCount(S("clear STOR")), 0) << "TLS was required";
    // One STOR for each file shows that nothing was sent twice, and the count of zero for clear
    // transfers shows that none of them fell back to an open connection.
    EXPECT_EQ(server->LogCount(S("tls STOR")), int(names.size()));
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(FilesHoldingThePassword(), QStringList());
}

// No folder is written to Kelv.ini in these cases, and interfaces 1 and 3 then use gatewaysales as
// well. Interface 7's extension 357 is the Z number 12345 modulo 999. Interface 9 sends its
// archive and not the CSV.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, InterfaceUploads,
    ::testing::Values(TUploadCase{1, "gatewaysales", {"T12345_15122026_A.txt", "T12345_15122026_ZRPT.pdf"}},
                      TUploadCase{3, "gatewaysales", {"T12345_261215_D_15.txt"}},
                      TUploadCase{7, "gatewaysales", {"DT12345.357"}},
                      TUploadCase{9, "gatewaysales", {"T12345-15122026.zip"}}),
    [](const ::testing::TestParamInfo<TUploadCase> &i) { return CaseName({S("interface_%1").arg(i.param.choice)}); });

// A refused login and a stopped server: the day end completes, the upload
// counts as done, the file is told without the password and waits; the
// next day end's upload sends it once, with that day's file.
class UploadFailures : public InterfaceUploadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UploadFailures, FilesNotSentWaitForTheNextDayEndsUpload) {
    const bool stopped = GetParam();
    // Refused: the server takes another password than the settings give.
    StartServer(stopped ? ftptest::kPassword : S("another-password"));
    if (stopped) server->Stop();
    Kelv().WriteString(S("POS_INTERFACE"), S("INTERFACE_TO"), S("3"));
    const QString folder = Folder("gatewaysales");
    TNullDayEndView view;
    ASSERT_TRUE(RunDayEnd(kDay, view)) << ui.Texts().join(S(" / ")).toStdString();
    // Two messages are expected: the warning about the file not sent, then the notice that the day
    // end completed. The count is asserted because the next lines read the first message.
    ASSERT_EQ(ui.messages.size(), 2u) << ui.Texts().join(S(" / ")).toStdString();
    const QString warning = ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].type, ui::MsgType::Warning);
    EXPECT_TRUE(warning.startsWith(S("Interface Files Not Sent :\nT12345_261215_D_15.txt: "))) << warning.toStdString();
    EXPECT_FALSE(warning.contains(ftptest::kPassword));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{S("T12345_261215_D_15.txt")});
    // No output is left open although the file was not sent. The next upload finds the file
    // because it still lies in the folder, not through a pending row.
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(FilesHoldingThePassword(), QStringList());

    // Each failure is mended on its own side: the stopped server is started again, or the settings
    // get the password the server accepts. The server address in Kelv.ini is not rewritten, so a
    // restarted server has to answer on its old port.
    if (stopped)
        ASSERT_TRUE(server->Start());
    else
        Kelv().WriteString(S("FTP_SERVER1"), S("PASSWORD"), S("another-password"));
    // Cleared so that the check after the second day end sees just that run's messages.
    ui.messages.clear();
    ASSERT_TRUE(RunDayEnd(kDay.addDays(1), view)) << ui.Texts().join(S(" / ")).toStdString();
    EXPECT_EQ(ui.Texts(), QStringList{S("Day End Closing Completed !")});
    EXPECT_EQ(Incoming(), (QStringList{S("T12345_261215_D_15.txt"), S("T12345_261216_D_16.txt")}));
    // The file travels under a hidden .part name. A count of one over both runs shows that it was
    // stored once, and not again with the second day's file.
    EXPECT_EQ(server->CommandCount(S("STOR .T12345_261215_D_15.txt.part")), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Both files are under 2026-12-16: the subfolder follows the day of the upload, not the date
    // in the file's name.
    EXPECT_EQ(QDir(folder + S("/Sent/2026-12-16")).entryList(QDir::Files),
              (QStringList{S("T12345_261215_D_15.txt"), S("T12345_261216_D_16.txt")}));
}

INSTANTIATE_TEST_SUITE_P(Server, UploadFailures, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &i) {
    return std::string(i.param ? "stopped" : "login_refused");
});

// The upload waits for the day's files: with interface 1's PDF not made,
// nothing goes and both outputs stay; the next day end's start makes the
// files and sends them.
TEST_F(InterfaceUploadTest, TheUploadWaitsForTheDaysFiles) {
    StartServer();
    Kelv().WriteString(S("POS_INTERFACE"), S("INTERFACE_TO"), S("1"));
    TPdfView refusing;
    refusing.answer = false;
    ASSERT_TRUE(RunDayEnd(kDay, refusing)) << ui.Texts().join(S(" / ")).toStdString();
    EXPECT_EQ(Incoming(), QStringList());
    // No USER command means that the till did not even try to log in, so the upload was held back
    // and did not fail.
    EXPECT_EQ(server->CommandCount(S("USER")), 0);
    // The two open rows are the file output and the upload that depends on it. This differs from a
    // failed transfer, after which nothing stays open.
    EXPECT_EQ(Pending(), 2);

    TPdfView view;
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = kDay;
    // As no Run follows, the constructor alone must make both files and then send them, in that
    // order.
    TDayEnd next(*till, view, request);
    EXPECT_EQ(Incoming(), (QStringList{S("T12345_15122026_A.txt"), S("T12345_15122026_ZRPT.pdf")}));
    EXPECT_EQ(Pending(), 0);
}

} // namespace
