// The "ALL VOID" receipt of Void All on the demo till: the text kept with the
// voided sale and its receipt file, compared with the hand-written receipts
// of tests/golden/voids, and what the receipt printer (a plain file) is sent,
// read back as commands and text. Then the roads the receipt settings choose:
// the on-line receipt's next head, the 80-column page, 80-column receipts and
// the question before printing.
#include "support/ScreenLogicFixture.h"

#include "devices/TextPrinter.h"
#include "platform/ini/IniFile.h"
#include "shell/GenRoutines.h"
#include "support/CaseName.h"
#include "support/EscPos.h"

#include <QFile>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kBread = QStringLiteral("9555000010029"); // 3.20

// The reverse feed of the test printer model: ESC e 1, as the reader of the
// printer bytes names it, on a line of its own.
const QStringList kReverse{QStringLiteral("UNKNOWN ESC 0x65"), QStringLiteral("UNKNOWN 0x01"), QStringLiteral("NL")};
const QStringList kStart{QStringLiteral("INIT"), QStringLiteral("MODE 0")};
const QStringList kEnd{QStringLiteral("FEED 3"), QStringLiteral("NL"), QStringLiteral("NL"),
                       QStringLiteral("CUT 1"),  QStringLiteral("NL"), QStringLiteral("NL")};

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A receipt of tests/golden/voids as the till keeps it: every line ending
// in CR LF.
QString Golden(const char *name) {
    QString text =
        QString::fromUtf8(ReadBytes(QStringLiteral(POS_SOURCE_DIR "/tests/golden/voids/") + QString::fromLatin1(name)));
    EXPECT_FALSE(text.isEmpty()) << "missing golden file " << name;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QStringList TextLines(const QString &text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// What the printer is sent for a receipt text: a line holding both "<" and
// ">" in double height and width without its markers, every other line as
// it stands.
QStringList Printed(const QString &text) {
    QStringList items;
    for (QString line : TextLines(text)) {
        if (line.contains(QLatin1Char('<')) && line.contains(QLatin1Char('>'))) {
            line.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
            items << QStringLiteral("MODE 48") << QStringLiteral("TEXT ") + line << QStringLiteral("MODE 0")
                  << QStringLiteral("NL");
        } else {
            items << escpos::Line(line);
        }
    }
    return items;
}

// The page report of a till that prints its 40-column receipts on 80-column
// pages; it notes what it took.
struct PageReport : devices::TNullTextPrinterWindows {
    QList<QStringList> pages;
    bool PrintReceiptOnPage(const QStringList &lines) override {
        pages << lines;
        return true;
    }
};

class AllVoidReceipt : public ScreenLogicFixture {
protected:
    QString Rights() const override { return QStringLiteral("VOIDIT VOIDAL"); }

    void PrepareHome(const QString &home) override {
        TIniFile kelv(home + QStringLiteral("/Kelv.ini"));
        const QString hw = QStringLiteral("HARDWARE SETTING"), rc = QStringLiteral("RECEIPT SETTING"),
                      fp = QStringLiteral("FRONT POS SETTING"), model = QStringLiteral("VOID TEST PRINTER");
        kelv.WriteString(hw, QStringLiteral("DirectToPrinter"), QStringLiteral("1"));
        kelv.WriteString(hw, QStringLiteral("Printer Port"), QStringLiteral("printer.txt"));
        kelv.WriteString(rc, QStringLiteral("RECEIPT PRINTER"), model);
        kelv.WriteString(rc, QStringLiteral("FEED LINE"), QStringLiteral("3"));
        kelv.WriteString(rc, QStringLiteral("REVERSE LINE"), QStringLiteral("1"));
        kelv.WriteString(fp, QStringLiteral("POS_PRINTER_CUT_PAPER"), QStringLiteral("1"));
        kelv.WriteString(model, QStringLiteral("INITIAL 1"), QStringLiteral("#$1B#$40"));
        kelv.WriteString(model, QStringLiteral("INITIAL 2"), QStringLiteral("#$1B#$21#$00"));
        kelv.WriteString(model, QStringLiteral("PRINT DOUBLE_HEIGHT DOUBLE WIDTH"), QStringLiteral("#$1B#$21#$30"));
        kelv.WriteString(model, QStringLiteral("RELEASE DOUBLE HEIGHT DOUBLE WIDTH"), QStringLiteral("#$1B#$21#$00"));
        kelv.WriteString(model, QStringLiteral("REVERSE SINGLE LINE"), QStringLiteral("#$1B#$65#$01"));
        kelv.WriteString(model, QStringLiteral("FEED MULTI LINE"), QStringLiteral("#$1B#$64#$%s"));
        kelv.WriteString(model, QStringLiteral("CUT PAPER"), QStringLiteral("#$1D#$56#$01"));
        // The shop's texts as the setup program stores them.
        kelv.WriteString(rc, QStringLiteral("HEADER"), QStringLiteral("DEMO MART"));
        kelv.WriteString(rc, QStringLiteral("HEADER LINE DHDW"), QStringLiteral("0"));
        kelv.WriteString(rc, QStringLiteral("HEADER ALIGNMENT"), QStringLiteral("0"));
        kelv.WriteString(rc, QStringLiteral("FOOTER"),
                         EscapeNewLines(QStringLiteral("Thank you\r\nPlease come again")));
        for (const auto &[section, key, value] : extra) kelv.WriteString(section, key, value);
    }

    // Two items rung up and the sale voided as a whole; its transaction
    // number.
    int VoidTwoItems() {
        SysUtil->UserName = QStringLiteral("Cashier 1");
        Enter(kWater);
        Enter(kBread);
        EXPECT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
        const int trans = till->sale->tblSales.FieldByName(QStringLiteral("SALES_TRANSNO"))->AsInteger();
        screen->VoidAll(true);
        return trans;
    }
    QString Stored(int trans) {
        return Front(QStringLiteral("Select SALES_RCPT from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toString();
    }
    QString Status(int trans) {
        return Front(QStringLiteral("Select SALES_STATUS || SALES_COMPLETE from POS_SALES Where SALES_TRANSNO = ?"),
                     {trans})
            .toString();
    }
    QString Home(const char *name) const { return SysSettings().Paths.AppPath + QString::fromLatin1(name); }
    QStringList PrinterItems() const { return escpos::Decode(ReadBytes(Home("printer.txt"))); }

    struct Setting {
        QString section, key, value;
    };
    std::vector<Setting> extra;
};

TEST_F(AllVoidReceipt, IsKeptWithTheVoidedSaleAndPrintedAsWritten) {
    const int trans = VoidTwoItems();
    const QString golden = Golden("all_void.txt");
    ASSERT_FALSE(golden.isEmpty());

    EXPECT_EQ(Status(trans), QStringLiteral("AVT"));
    EXPECT_EQ(TextLines(Stored(trans)), QStringList{QString()} + TextLines(golden));
    EXPECT_EQ(Stored(trans), QStringLiteral("\r\n") + golden);
    EXPECT_EQ(QString::fromLocal8Bit(ReadBytes(Home("Log/TempRcpt.Txt"))), golden);

    // Not on-line: the reverse feed first, the cut at the end, nothing else
    // after it.
    const QStringList items = PrinterItems();
    EXPECT_EQ(escpos::Unknown(items), kReverse.mid(0, 2));
    EXPECT_EQ(items, kStart + kReverse + Printed(golden) + kEnd);
    // The next sale is open and empty.
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_NE(till->sale->tblSales.FieldByName(QStringLiteral("SALES_TRANSNO"))->AsInteger(), trans);
}

class AllVoidReceiptOnLine : public AllVoidReceipt {
protected:
    void SetUp() override {
        extra = {{QStringLiteral("FRONT POS SETTING"), QStringLiteral("ON-LINE PRINTING"), QStringLiteral("1")}};
        AllVoidReceipt::SetUp();
    }
};

TEST_F(AllVoidReceiptOnLine, OpensTheNextReceiptWithItsHead) {
    const int trans = VoidTwoItems();
    const QString golden = Golden("all_void.txt");
    EXPECT_EQ(Stored(trans), QStringLiteral("\r\n") + golden);

    // The lines printed as they were sold, then the void receipt without
    // the reverse feed (the paper is where the on-line lines left it), then
    // the head of the next receipt, fed back first: the shop's header and
    // the rule.
    QStringList items = PrinterItems();
    const qsizetype voidStart = items.indexOf(QStringLiteral("INIT"));
    ASSERT_GT(voidStart, 0) << items.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(items.mid(0, voidStart).contains(QStringLiteral("TEXT WHITE BREAD 400G")));
    items = items.mid(voidStart);
    const QStringList voidPrint = kStart + Printed(golden) + kEnd;
    ASSERT_GE(items.size(), voidPrint.size()) << items.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(items.mid(0, voidPrint.size()), voidPrint);
    const QStringList head = items.mid(voidPrint.size());
    const QStringList headStart =
        kStart + kReverse +
        escpos::Line(QString(15, QLatin1Char(' ')) + QStringLiteral("DEMO MART") + QString(16, QLatin1Char(' '))) +
        escpos::Line(QString()) + escpos::Line(QString(40, QLatin1Char('-')));
    ASSERT_GE(head.size(), headStart.size()) << head.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(head.mid(0, headStart.size()), headStart);
    EXPECT_FALSE(head.contains(QStringLiteral("CUT 1"))) << "the head stays on the paper for the next sale";
}

struct RoadCase {
    const char *name;
    const char *lpt;     // 40COL_RECEIPT_ON LPT
    const char *columns; // RECEIPT COLUMN
    const char *ask;     // ASKING FOR PRINT RECEIPT
    ui::Button answer;   // to "Print Receipt ?"
    const char *golden;  // the receipt kept
    bool onPrinter, onPage;
};
void PrintTo(const RoadCase &c, std::ostream *os) { *os << c.name; }

class AllVoidReceiptRoad : public AllVoidReceipt, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override {
        const RoadCase &c = GetParam();
        extra = {
            {QStringLiteral("FRONT POS SETTING"), QStringLiteral("40COL_RECEIPT_ON LPT"), QString::fromLatin1(c.lpt)},
            {QStringLiteral("RECEIPT SETTING"), QStringLiteral("RECEIPT COLUMN"), QString::fromLatin1(c.columns)},
            {QStringLiteral("RECEIPT SETTING"), QStringLiteral("ASKING FOR PRINT RECEIPT"),
             QString::fromLatin1(c.ask)}};
        AllVoidReceipt::SetUp();
        devices::InstallTextPrinterWindows(page);
    }
    void TearDown() override {
        static devices::TNullTextPrinterWindows none;
        devices::InstallTextPrinterWindows(none);
        AllVoidReceipt::TearDown();
    }
    PageReport page;
};

TEST_P(AllVoidReceiptRoad, GoesWhereTheReceiptSettingsSay) {
    const RoadCase &c = GetParam();
    script.QueueButton(c.answer);
    const int trans = VoidTwoItems();
    const QString golden = Golden(c.golden);
    // Kept with the sale whatever is printed.
    EXPECT_EQ(Status(trans), QStringLiteral("AVT"));
    EXPECT_EQ(Stored(trans), QStringLiteral("\r\n") + golden);
    EXPECT_EQ(QString::fromLocal8Bit(ReadBytes(Home("Log/TempRcpt.Txt"))), golden);

    const QStringList items = PrinterItems();
    if (c.onPrinter)
        EXPECT_EQ(items, kStart + kReverse + Printed(golden) + kEnd);
    else
        EXPECT_TRUE(items.isEmpty()) << items.join(QStringLiteral(" | ")).toStdString();
    if (c.onPage) {
        ASSERT_EQ(page.pages.size(), 1);
        EXPECT_EQ(page.pages[0], TextLines(golden));
    } else {
        EXPECT_TRUE(page.pages.isEmpty());
    }
    EXPECT_EQ(script.Texts().contains(QStringLiteral("Print Receipt ?")),
              QString::fromLatin1(c.ask) == "1" && !QString::fromLatin1(c.lpt).startsWith('1'))
        << Messages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AllVoidReceiptRoad,
    ::testing::Values(RoadCase{"PageOfEightyColumns", "1", "40", "0", ui::mbOK, "all_void_lpt.txt", false, true},
                      RoadCase{"EightyColumnReceipts", "0", "80", "0", ui::mbOK, "all_void.txt", false, false},
                      RoadCase{"AskedAndPrinted", "0", "40", "1", ui::mbOK, "all_void.txt", true, false},
                      RoadCase{"AskedAndRefused", "0", "40", "1", ui::mbCancel, "all_void.txt", false, false}),
    [](const ::testing::TestParamInfo<RoadCase> &i) { return CaseName({QString::fromLatin1(i.param.name)}); });

} // namespace
