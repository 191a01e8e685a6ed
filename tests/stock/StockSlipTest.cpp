// The 40-column slip of the stock documents: one document of each kind of
// slip (receiving with its short and over summary, return outward,
// adjustment, transfer out) and a receiving and an adjustment of weighed
// quantities, compared line for line with the slips of tests/golden/stock,
// worked out by hand from the documents made here, also under a
// decimal-comma locale; the work file and the printed bytes; and what is
// kept but not printed.
#include "StockFixture.h"
#include "devices/TextPrinter.h"
#include "platform/clock/Clock.h"
#include "stock/StockSlip.h"
#include "support/CaseName.h"
#include "support/EscPos.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <clocale>
#include <ostream>
#include <string>

using namespace stock;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLongDesc = QStringLiteral("ASSORTED CREAM BISCUITS FAMILY TIN 1000G"); // 40 characters

// A slip of tests/golden/stock, line by line.
QStringList Golden(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/stock/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    QStringList lines = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The machine's number conventions set to German ("," for decimals) while
// it lives: the C library's where the system has the locale, Qt's always.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() : m_qt(QLocale()), m_c(std::setlocale(LC_NUMERIC, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~DecimalCommaLocale() {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_NUMERIC, m_c.c_str());
    }

private:
    QLocale m_qt;
    std::string m_c;
};

class StockSlipTest : public StockFixture {
public:
    StockSlipTest() {
        till.su->ReportHeader = QStringLiteral("GAVO DEMO MART (REG 0000001-X)");
        till.su->UserName = QStringLiteral("CASHIER 1");
        // An item whose description fills the line, without a price.
        till.be->dbGavAppData.ExecSQL(
            QStringLiteral("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_LINKCODE, M_TYPE, "
                           "M_DESC, M_UNITCOST) values ('2001-2001', '2001', '9555000020011', 'A2001', '2001', 'NM', "
                           "?, 9.5)"),
            {kLongDesc});
        till.be->dbGavSysData.ExecSQL(
            QStringLiteral("insert into MAS_STORE (M_CODE, M_DESC) values ('S02', 'GAVO DEMO MART NORTH')"));
        QFile::remove(Home() + QStringLiteral("printer.txt"));
    }

    QString Home() const { return till.su->Settings.Paths.AppPath; }
    QString SlipFile() const { return Home() + QStringLiteral("Log/TmpSrc.Txt"); }
    QStringList Printed() { return escpos::Decode(ReadBytes(Home() + QStringLiteral("printer.txt"))); }

    // A saved line; on an imported receiving its short or over quantity
    // follows from what was sent.
    void Line(TStockHeader &h, const QString &code, double qty, double foc = 0, std::optional<double> sent = {}) {
        auto l = docs.NewLine(h);
        ASSERT_TRUE(l.has_value());
        ASSERT_TRUE(docs.EnterCode(h, *l, code)) << script.Texts().join(" / ").toStdString();
        l->Qty = qty;
        l->Foc = foc;
        if (sent) l->SentQty = sent;
        ASSERT_TRUE(docs.SaveLine(h, *l)) << script.Texts().join(" / ").toStdString();
    }
    void SetStatus(const TStockHeader &h, const QString &status) {
        Stock().ExecSQL(QStringLiteral("update STK_MLEDGER set S_STATUS = ? where S_ID = ?"), {status, h.Id});
    }

    // A receiving imported from a transfer file and posted: short, exact,
    // a negative line and a half unit, which keeps its decimals.
    QString Receiving() {
        TStockHeader h = Held(kReceiving);
        h.Remark = QStringLiteral("MARCH DELIVERY");
        h.ShipPost = QStringLiteral("DOWNLOADED");
        h.Ship2 = QStringLiteral(" S02_0000000007.txt ");
        EXPECT_TRUE(docs.SaveHeader(h));
        Line(h, QStringLiteral("9555000010012"), 8, 0, 10);
        Line(h, QStringLiteral("2001"), 5, 0, 5);
        Line(h, QStringLiteral("1002"), -3, 0, 0);
        Line(h, QStringLiteral("1006"), 2.5, 0, 2.5);
        SetStatus(h, kPosted);
        return h.Id;
    }
    // On hold, without a subject; a free quantity that the slip leaves out
    // and a small negative quantity, not rounded to 0.
    QString ReturnOutward() {
        TStockHeader h = Held(kReturnOutward);
        Line(h, QStringLiteral("1003"), 4, 1);
        Line(h, QStringLiteral("1004"), -2);
        Line(h, QStringLiteral("2001"), 1);
        Line(h, QStringLiteral("A1006"), -0.4);
        return h.Id;
    }
    // Without supplier, trashed, in a store whose name is longer than the
    // line; a quantity in the thousands, which has no grouping, and a total
    // wider than its column, which is not cut.
    QString Adjustment() {
        till.be->dbGavSysData.ExecSQL(QStringLiteral(
            "update MAS_STORE set M_DESC = 'GAVO DEMO MART SUPERSTORE AND WAREHOUSE OUTLET' where M_CODE = 'S01'"));
        TStockHeader h = Held(kAdjustment);
        h.Remark = QStringLiteral("STOCK TAKE CORRECTION");
        EXPECT_TRUE(docs.SaveHeader(h));
        Line(h, QStringLiteral("1005"), -1);
        Line(h, QStringLiteral("9555000010081"), 1200);
        Line(h, QStringLiteral("1006"), 1.5);
        SetStatus(h, kTrashed);
        return h.Id;
    }
    // Weighed goods received by weight: 2.5 kg of bananas, half a kilogram
    // short of what was sent, and 30 bottles; 32.5 in all.
    QString DecimalReceiving() {
        TStockHeader h = Held(kReceiving);
        h.ShipPost = QStringLiteral("DOWNLOADED");
        EXPECT_TRUE(docs.SaveHeader(h));
        Line(h, QStringLiteral("1009"), 2.5, 0, 3);
        Line(h, QStringLiteral("1001"), 30, 0, 30);
        SetStatus(h, kPosted);
        return h.Id;
    }
    // A quarter of a kilogram written off.
    QString DecimalAdjustment() {
        TStockHeader h = Held(kAdjustment);
        Line(h, QStringLiteral("1009"), -0.25);
        return h.Id;
    }
    // Posted and uploaded.
    QString TransferOut() {
        TStockHeader h = Held(kTransferOut);
        h.Remark = QStringLiteral("WEEKLY TOP-UP");
        EXPECT_TRUE(docs.SaveHeader(h));
        Line(h, QStringLiteral("1007"), 6);
        Line(h, QStringLiteral("2001"), 3);
        Stock().ExecSQL(QStringLiteral("update STK_MLEDGER set S_SHIPPOST = 'UPLOAD-ED', S_SHIP2 = "
                                       "'S01_0000000003.txt' where S_ID = ?"),
                        {h.Id});
        SetStatus(h, kPosted);
        return h.Id;
    }
};

struct GoldenCase {
    const char *name;
    const char *golden;
    QString (StockSlipTest::*make)();
    bool decimalComma;
};

void PrintTo(const GoldenCase &c, std::ostream *os) {
    *os << c.name << (c.decimalComma ? " under a decimal comma" : "");
}

class StockSlipGoldenTest : public StockSlipTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(StockSlipGoldenTest, TheSlipIsTheOneWorkedOutByHand) {
    const GoldenCase &c = GetParam();
    const QString key = (this->*c.make)();
    ASSERT_FALSE(HasFailure());
    std::optional<DecimalCommaLocale> locale;
    if (c.decimalComma) locale.emplace();

    const QStringList expected = Golden(QString::fromLatin1(c.golden));
    EXPECT_EQ(ReadStockSlip(context, key), expected);

    // Kept in the work file, CR LF after every line, and printed.
    ASSERT_TRUE(PrintStockSlip(context, key, 1)) << script.Texts().join(" / ").toStdString();
    QString text;
    for (const QString &line : expected) text += line + kCrLf;
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SlipFile())), text);
    const QStringList printed = Printed();
    EXPECT_TRUE(printed.contains(QStringLiteral("TEXT ") + expected.at(3))) << printed.join(" | ").toStdString();
    EXPECT_TRUE(escpos::Unknown(printed).isEmpty()) << printed.join(" | ").toStdString();
    // The paper reads the slip line for line, the title without its
    // double-width marks.
    const QStringList paper = escpos::PaperRead(printed);
    const qsizetype start = paper.indexOf(expected.at(0));
    ASSERT_GE(start, 0) << printed.join(" | ").toStdString();
    EXPECT_EQ(paper.mid(start, expected.size()), devices::PaperLines(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StockSlipGoldenTest,
    ::testing::Values(
        GoldenCase{"Receiving", "receiving.txt", &StockSlipTest::Receiving, false},
        GoldenCase{"ReturnOutward", "return_outward.txt", &StockSlipTest::ReturnOutward, false},
        GoldenCase{"Adjustment", "adjustment.txt", &StockSlipTest::Adjustment, false},
        GoldenCase{"TransferOut", "transfer_out.txt", &StockSlipTest::TransferOut, false},
        GoldenCase{"DecimalReceiving", "receiving_decimal.txt", &StockSlipTest::DecimalReceiving, false},
        GoldenCase{"DecimalAdjustment", "adjustment_decimal.txt", &StockSlipTest::DecimalAdjustment, false},
        GoldenCase{"Receiving", "receiving.txt", &StockSlipTest::Receiving, true},
        GoldenCase{"ReturnOutward", "return_outward.txt", &StockSlipTest::ReturnOutward, true},
        GoldenCase{"Adjustment", "adjustment.txt", &StockSlipTest::Adjustment, true},
        GoldenCase{"TransferOut", "transfer_out.txt", &StockSlipTest::TransferOut, true},
        GoldenCase{"DecimalReceiving", "receiving_decimal.txt", &StockSlipTest::DecimalReceiving, true},
        GoldenCase{"DecimalAdjustment", "adjustment_decimal.txt", &StockSlipTest::DecimalAdjustment, true}),
    [](const ::testing::TestParamInfo<GoldenCase> &info) {
        return CaseName({QString::fromLatin1(info.param.name),
                         info.param.decimalComma ? QStringLiteral("DecimalComma") : QStringLiteral("C")});
    });

// ---------------------------------------------------------------- printing

TEST_F(StockSlipTest, TwoCopiesPrintTheSlipTwiceWithTheTitleDoubleAndACutEach) {
    const QString key = Receiving();
    ASSERT_TRUE(PrintStockSlip(context, key, 2)) << script.Texts().join(" / ").toStdString();
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();

    const QStringList printed = Printed();
    const QString all = printed.join(QStringLiteral(" | "));
    // The title without its brackets (three blanks after it) in double height
    // and width.
    EXPECT_EQ(all.count(QStringLiteral("MODE 48 | TEXT STOCK RECEIVING    | MODE 0 | NL")), 2) << all.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("CUT 1")), 2) << all.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("TEXT 1002                          *** [ -3 ]")), 2);
    EXPECT_EQ(printed.count(QStringLiteral("TEXT           [17.500][12.500][    -5]")), 2);
    // Each copy whole before its cut: the last line, then the feed and the cut.
    const qsizetype lastStars = printed.lastIndexOf(QStringLiteral("TEXT ") + QString(40, QLatin1Char('*')));
    const qsizetype lastCut = printed.lastIndexOf(QStringLiteral("CUT 1"));
    EXPECT_LT(lastStars, lastCut);
    EXPECT_GT(printed.indexOf(QStringLiteral("CUT 1")),
              printed.indexOf(QStringLiteral("TEXT ") + QString(40, QLatin1Char('*'))));
    EXPECT_TRUE(escpos::Unknown(printed).isEmpty()) << all.toStdString();

    // The journal of the day keeps what was printed.
    const QString journal =
        QString::fromLatin1(ReadBytes(Home() + QStringLiteral("Log/RCPT/S01/JOURNAL/C01_20260310.txt")));
    EXPECT_EQ(journal.count(QStringLiteral("REFNO : 0000000001              @ UPDATE")), 2) << journal.toStdString();
}

TEST_F(StockSlipTest, ADocumentWithoutLinesPrintsNothingAndLeavesTheLastSlip) {
    TStockHeader empty = Held(kReceiving);
    QDir().mkpath(Home() + QStringLiteral("Log"));
    {
        QFile f(SlipFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the last slip\r\n");
    }
    EXPECT_TRUE(ReadStockSlip(context, empty.Id).isEmpty());
    EXPECT_FALSE(PrintStockSlip(context, empty.Id, 2));
    EXPECT_FALSE(PrintStockSlip(context, QStringLiteral("S01-R-9999999999-S01"), 2));
    EXPECT_EQ(ReadBytes(SlipFile()), QByteArray("the last slip\r\n"));
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("printer.txt")));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
}

// The "40 Columns" box unchecked (no copies) or a receipt printer of 80
// columns: the slip is kept, not printed.
TEST_F(StockSlipTest, WithoutCopiesOrOnEightyColumnsTheSlipIsOnlyKept) {
    const QString key = ReturnOutward();
    for (const bool eighty : {false, true}) {
        SCOPED_TRACE(eighty ? "80 columns" : "no copies");
        QFile::remove(SlipFile());
        till.su->Settings.Receipt.Receipt80Column = eighty;
        EXPECT_FALSE(PrintStockSlip(context, key, eighty ? 2 : 0));
        EXPECT_EQ(QString::fromUtf8(ReadBytes(SlipFile())).split(kCrLf).value(2),
                  QStringLiteral("<RETURN OUTWARD>    "));
        EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("printer.txt")));
    }
    till.su->Settings.Receipt.Receipt80Column = false;
}

TEST_F(StockSlipTest, APrinterThatCannotBeReachedIsToldAndTheSlipIsKept) {
    const QString key = Adjustment();
    till.su->Settings.Devices.PrinterPort = Home() + QStringLiteral("no such folder/printer.txt");
    script.Clear();
    script.QueueButton(ui::mbAbort);
    EXPECT_FALSE(PrintStockSlip(context, key, 2));
    // Given up once, the second copy is not tried.
    ASSERT_EQ(script.Texts().size(), 1) << script.Texts().join(" / ").toStdString();
    EXPECT_TRUE(script.Texts().at(0).startsWith(QStringLiteral("Printer access error on ")));
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SlipFile())).split(kCrLf).value(2), QStringLiteral("<ADJUSTMENT>        "));
}

// A stored status that has no word leaves the place after "@" blank; a
// receiving line short or over by less than one unit (0.4 kg) is starred,
// and its summary shows the decimals held.
TEST(StockSlipLines, StatusWordsAndStarsFollowTheQuantitiesHeld) {
    TStockHeader h;
    h.Document = kReceiving;
    h.RefNo = QStringLiteral("0000000042");
    h.Status = QStringLiteral("X");
    TStockLine l;
    l.Barcode = QStringLiteral("9555000010012");
    l.Qty = 10;
    l.Foc = 0.4;
    l.SentQty = 9.6;
    TStockSlipNames names;
    names.Descriptions = {QStringLiteral("MINERAL WATER")};
    names.PrintedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QStringList lines = StockSlipLines(h, {l}, names);
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines.at(3), QStringLiteral("REFNO : 0000000042") + QString(20, QLatin1Char(' ')) + QStringLiteral("@ "));
    EXPECT_EQ(lines.at(7), QString(40, QLatin1Char(' '))) << "no file line without a file name";
    EXPECT_EQ(lines.at(9),
              QStringLiteral("9555000010012") + QString(17, QLatin1Char(' ')) + QStringLiteral("*** [ 10 ]"));
    EXPECT_TRUE(lines.contains(QString(10, QLatin1Char(' ')) + QStringLiteral("[ 9.600][    10][ 0.400]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("02-01-2026 03:04:05        End of Report")));

    // Nothing short or over at the four decimals a quantity holds: no star.
    l.Foc = 0.00001;
    EXPECT_EQ(StockSlipLines(h, {l}, names).at(9),
              QStringLiteral("9555000010012") + QString(21, QLatin1Char(' ')) + QStringLiteral("[ 10 ]"));

    // A figure wider than its column takes its room from the bar code's.
    l.Qty = 1234.125;
    l.Foc = -0.5;
    EXPECT_EQ(StockSlipLines(h, {l}, names).at(9),
              QStringLiteral("9555000010012") + QString(11, QLatin1Char(' ')) + QStringLiteral("*** [ 1234.125 ]"));

    // Orders have a slip of their own.
    h.Document = kStockOrder;
    EXPECT_TRUE(StockSlipLines(h, {l}, names).isEmpty());
}

} // namespace
