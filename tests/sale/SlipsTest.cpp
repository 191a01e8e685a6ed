/*
 * Checks the exact texts and stored effects of the till's smaller routines: card masks, the sales
 * log, validation slips, the void-all slip, voucher and payment type updates and two field events.
 * A typical test creates the till, starts a sale, adds a line and totals it; where the routine
 * reads stored rows, the sale is also finalised and written first. Results are then read back from
 * a file, from a view callback or from the database. The device settings and the decimal places
 * flag outlive a single test, so the code that changes them also puts them back.
 */
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"
#include "support/EscPos.h"

#include "platform/Errors.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A file that cannot be opened comes back as a text naming its path, so the comparison in the test
// fails and shows which file was absent instead of comparing with an empty string.
QString ReadFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(f.readAll());
}

} // namespace

// ---------------------------------------------------------------- card mask and text routines

struct MaskCase {
    const char *number;
    bool section1, section4;
    const char *expected;
};

class CardMask : public SaleCoreFixture, public ::testing::WithParamInterface<MaskCase> {};

// The two flags are written after the till is created, so the mask has to take them from the ini
// file at the time of the call. The masked number keeps its length: 16 characters become 12 stars
// and 4 that can be read.
TEST_P(CardMask, HidesAllButFourCharacters) {
    const MaskCase c = GetParam();
    TdmKELV &m = Create();
    SysSettings().Paths.KelvIniFile->WriteBool("HARDWARE SETTING", "MSR MASK SECTION 1", c.section1);
    SysSettings().Paths.KelvIniFile->WriteBool("HARDWARE SETTING", "MSR MASK SECTION 4", c.section4);
    EXPECT_EQ(m.MaskCardNumber(c.number), QString(c.expected));
}

// The first four characters show when section 4 is masked and section 1 is not; the other three
// combinations show the last four. With "1234" or anything shorter there is nothing beyond four
// characters to hide, so the number comes back whole.
INSTANTIATE_TEST_SUITE_P(Cases, CardMask,
                         ::testing::Values(MaskCase{"4111222233334444", false, false, "************4444"},
                                           MaskCase{"4111222233334444", false, true, "4111************"},
                                           MaskCase{"4111222233334444", true, true, "************4444"},
                                           MaskCase{"4111222233334444", true, false, "************4444"},
                                           MaskCase{"1234", false, false, "1234"}, MaskCase{"123", false, true, "123"},
                                           MaskCase{"", false, false, ""}),
                         [](const ::testing::TestParamInfo<MaskCase> &i) {
                             // The same number is used with all four flag combinations, and
                             // googletest needs a unique name for each case, so both flags go into
                             // the name.
                             const MaskCase &c = i.param;
                             return CaseName({QString::fromLatin1(c.number), c.section1 ? "Section1" : "NoSection1",
                                              c.section4 ? "Section4" : "NoSection4"});
                         });

// Letters, signs and blanks drop out and the rest closes up, giving "41112222333344" for the first
// text. QChar's own isDigit also accepts the Arabic-Indic three and four of the second text, so a
// filter built on it would return four digits there instead of two.
TEST(SlipTextRoutines, DigitsOnlyKeepsAsciiDigitsInOrder) {
    EXPECT_EQ(TdmKELV::DigitsOnly("%B4111-2222 3333^x44?"), "411122223333"
                                                            "44");
    // Digits of other scripts are no card digits.
    EXPECT_EQ(TdmKELV::DigitsOnly(QString::fromUtf8("1\u0663\u0664"
                                                    "2")),
              "12");
    EXPECT_EQ(TdmKELV::DigitsOnly(""), "");
}

// The text is trimmed before it is measured: "  AB " counts as two characters and gets two fill
// characters at width 4. A text that is too long loses its right end in both directions, so
// AlignRight of "ABCDEF" to 3 gives "ABC", not "DEF".
TEST(SlipTextRoutines, AlignFillsOrCutsTheTrimmedText) {
    EXPECT_EQ(TdmKELV::AlignLeft("AB", 5, '.'), "AB...");
    EXPECT_EQ(TdmKELV::AlignLeft("ABCDEF", 3, '.'), "ABC");
    EXPECT_EQ(TdmKELV::AlignLeft("  AB ", 4, '-'), "AB--");
    EXPECT_EQ(TdmKELV::AlignLeft("ABC", 3, '.'), "ABC");
    EXPECT_EQ(TdmKELV::AlignRight("AB", 5, '0'), "000AB");
    EXPECT_EQ(TdmKELV::AlignRight("ABCDEF", 3, ' '), "ABC");
}

TEST_F(SaleCoreFixture, ErrorDialogBeepsAndShowsTitleAboveText) {
    TdmKELV &m = Create();
    m.ShowErrorDlg("Stock Not Active !", "P100");
    ASSERT_EQ(script.messages.size(), 1u);
    // Title and text are joined by a line feed followed by a carriage return, the reverse of the
    // order used in the log and slip files.
    EXPECT_EQ(script.messages[0].text, "Stock Not Active !\n\rP100");
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_EQ(script.beeps, 1);
}

// ---------------------------------------------------------------- PLU sales log

TEST_F(SaleCoreFixture, PluLogLinesCarryTimeCounterAndUserPaddedOrCut) {
    TdmKELV &m = Create();
    // The log uses a 12-hour clock, so 13:05:09 is written as 01:05:09 PM.
    At(13, 5, 9);
    su->UserID = "CASHIER12345"; // 12 characters
    m.WritePluSalesLog("#1 first");
    At(9, 0, 0);
    su->UserID = "C01";
    m.WritePluSalesLog("#1 second");
    // The user takes exactly ten characters: the long name is cut to "CASHIER123" and "C01" gets
    // seven dots. No blank separates it from the text, so the fixed width is what keeps the
    // columns readable. The second call adds to the file and leaves the first line in place.
    EXPECT_EQ(ReadFile(m.PluSalesLogPath), "2026-03-10 01:05:09 PM S01 C01 CASHIER123#1 first\r\n"
                                           "2026-03-10 09:00:00 AM S01 C01 C01.......#1 second\r\n");
}

TEST_F(SaleCoreFixture, PluLogMakesItsFolderAgainWhenItWasRemoved) {
    TdmKELV &m = Create();
    // The folder goes after the till is created, so the write itself has to make it again. Only
    // the end of the line is compared, which keeps the clock out of this test.
    QDir(QFileInfo(m.PluSalesLogPath).path()).removeRecursively();
    m.WritePluSalesLog("x");
    EXPECT_TRUE(ReadFile(m.PluSalesLogPath).endsWith("C01.......x\r\n"));
}

// ---------------------------------------------------------------- validation slips

struct ValidationDate {
    QDate date;
    // Day and month are written without leading zeros and the year with two digits: 5 March 2026
    // is "5326", and 9 January 2005 is "9105".
    const char *datePart;
};

class LineValidation : public SaleCoreFixture, public ::testing::WithParamInterface<ValidationDate> {};

TEST_P(LineValidation, PrintsOneLineWithDateCounterReceiptPersonDescriptionAndAmount) {
    TdmKELV &m = Create();
    QStringList printed;
    // The slip is read inside the callback, so the test sees the file as it stands when it is
    // handed over for printing.
    views.OnPrintValidationSlip = [&](const QString &path) { printed << ReadFile(path); };
    m.StartNextSale();
    AddLine("P1", 2, 12.5);
    // No Post follows these edits, so the routine meets the line still in edit state and has to
    // store the description and the promoter before it reads them.
    m.TblSalesDtl.Edit();
    m.TblSalesDtl.FieldByName("SDTL_SHORTDESC")->SetAsString("CHOCOLATE BAR 100G LARGE");
    m.TblSalesDtl.FieldByName("SDTL_PROMOTERID")->SetAsString("C02");
    // A pending edit is posted before the line is read.
    Clock::Set(QDateTime(GetParam().date, QTime(10, 0)));
    m.PrintLineValidation();
    EXPECT_EQ(m.TblSalesDtl.State(), TDataSetState::dsBrowse);
    ASSERT_EQ(printed.size(), 1);
    // 20 less "C02", "1" and "C01" leaves 13 characters of the description.
    EXPECT_EQ(printed[0], QString(GetParam().datePart) + " C01 1 C02 CHOCOLATE BAR 25.00\r\n");
}

INSTANTIATE_TEST_SUITE_P(Dates, LineValidation,
                         ::testing::Values(ValidationDate{QDate(2026, 3, 5), "5326"},
                                           ValidationDate{QDate(2026, 12, 12), "121226"},
                                           ValidationDate{QDate(2005, 1, 9), "9105"}),
                         [](const ::testing::TestParamInfo<ValidationDate> &i) {
                             return CaseName({i.param.date.toString(Qt::ISODate)});
                         });

TEST_F(SaleCoreFixture, PaymentValidationTakesTheLastOpenPaymentOfTheSale) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 30);
    Total();
    // The two payments make 35 against a total of 30, and the cash row is appended last, so it is
    // the row the first validation must pick.
    for (auto [desc, amount] : {std::pair{"CREDIT CARD VISA", 20.0}, std::pair{"CASH", 15.0}}) {
        TDataSet &p = m.tblsPymt;
        p.Append();
        p.FieldByName("PYMT_PAYBYCODE")->SetAsString("CS");
        p.FieldByName("PYMT_PAYBYCODEDESC")->SetAsString(desc);
        p.FieldByName("PYMT_PAYAMT")->SetAsFloat(amount);
        p.FieldByName("PYMT_ACTPAID")->SetAsFloat(amount);
        p.Post();
    }
    // The validation follows changes made straight to POS_PAYMENT further down, so it reads stored
    // rows; the sale has to be written before the first call.
    m.FinaliseSale("NS");
    m.WriteSale();
    // The old entry shows that a found payment replaces the list rather than being added to it.
    m.PaymentValidationList = QStringList{"old"};

    m.MakePymtValidation();
    // The change of 5.00 comes off the last payment; 19 less "C01", "1" and
    // "C01" leaves 12 characters, trimmed.
    EXPECT_EQ(m.PaymentValidationList, QStringList{"10326 C01 1 C01 CASH 10.00"});

    // A payment closed by the day end is not the last one any more.
    Front().ExecSQL("update POS_PAYMENT set PYMT_CLOSEDATE = '2026-03-10 23:00:00' where PYMT_PAYBYCODEDESC = 'CASH'");
    m.MakePymtValidation();
    // Twelve characters of this description are "CREDIT CARD" and a blank, and the trim takes the
    // blank. The change is not taken off this row, so its full 20.00 is printed.
    EXPECT_EQ(m.PaymentValidationList, QStringList{"10326 C01 1 C01 CREDIT CARD 20.00"});

    // Without any open payment the list stays as it is.
    Front().ExecSQL("update POS_PAYMENT set PYMT_CLOSEDATE = '2026-03-10 23:00:00'");
    m.MakePymtValidation();
    EXPECT_EQ(m.PaymentValidationList, QStringList{"10326 C01 1 C01 CREDIT CARD 20.00"});
}

// ---------------------------------------------------------------- void-all slip

// A receipt printer that is a plain file, with a model that starts each
// print with ESC @ and prints double size with ESC ! 48.
class VoidAllSlip : public SaleCoreFixture {
protected:
    VoidAllSlip() {
        // The device settings are kept before they are changed, because the destructor writes
        // these copies back.
        saved = {SysSettings().Devices.DirectToPrinter, SysSettings().Devices.PrinterPort};
        SysSettings().Devices.DirectToPrinter = true;
        SysSettings().Devices.PrinterPort = port;
        auto model = [](const char *key, const char *codes) {
            SysSettings().Paths.KelvIniFile->WriteString("VOID SLIP PRINTER", key, codes);
        };
        // This setting names the ini section that holds the printer's codes, so its value must
        // match the section used by the model lambda.
        SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "RECEIPT PRINTER", "VOID SLIP PRINTER");
        // A code is written as #$ and two hex digits for each byte. #$1B#$21#$30 is ESC ! 48 and
        // #$1B#$21#$00 is ESC ! 0, which come back from the decoder as MODE 48 and MODE 0.
        model("INITIAL 1", "#$1B#$40");
        model("PRINT DOUBLE_HEIGHT DOUBLE WIDTH", "#$1B#$21#$30");
        model("RELEASE DOUBLE HEIGHT DOUBLE WIDTH", "#$1B#$21#$00");
    }
    ~VoidAllSlip() override {
        // This runs even when an ASSERT has left the test body early, so later tests do not print
        // to this test's file.
        SysSettings().Devices.DirectToPrinter = saved.direct;
        SysSettings().Devices.PrinterPort = saved.port;
        SysSettings().Receipt.Receipt40ColOnLPT = false;
    }
    QStringList Printed() {
        QFile f(port);
        // A port file that does not exist gives an empty list, and the 80-column test takes that
        // to mean that nothing was printed.
        return f.open(QIODevice::ReadOnly) ? escpos::Decode(f.readAll()) : QStringList();
    }
    // The text of each print, one entry a print.
    QList<QStringList> PrintedTexts() {
        // A new entry starts at each INIT item. Text before the first INIT is dropped, and mode
        // changes and line feeds are skipped; mid(5) takes off the "TEXT " prefix.
        QList<QStringList> prints;
        for (const QString &item : Printed()) {
            if (item == "INIT")
                prints << QStringList();
            else if (item.startsWith("TEXT ") && !prints.isEmpty())
                prints.last() << item.mid(5);
        }
        return prints;
    }

    QString port = dir.File("printer.prn");
    struct {
        bool direct = false;
        QString port;
    } saved;
};

TEST_F(VoidAllSlip, IsSavedPrintedAndKeptWithTheCompletedSale) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 5);
    Total();
    const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();

    m.PrintAllVoidSlip();

    // The slip's head, then the receipt's closing block (its own tests
    // check its lines) with the counter's identification line.
    const QString id = m.ComposeReceiptIdLines(false);
    ASSERT_TRUE(id.contains("S01  C01  000000001")) << id.toStdString();
    // In the saved slip the angle brackets mark double-size lines. The copy kept in SALES_RCPT is
    // the same text with one line break in front.
    const QString expected = "<**   ALL VOID   **>\r\n<REC. NO. 000000001>\r\n\r\n" + id + "\r\n";
    EXPECT_EQ(ReadFile(SysSettings().Paths.AppPath + "Log/TempRcpt.Txt"), expected);
    EXPECT_EQ(Front().SelectValue("select SALES_COMPLETE from POS_SALES where SALES_TRANSNO = ?", {trans}).toString(),
              "T");
    EXPECT_EQ(Front().SelectValue("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?", {trans}).toString(),
              "\r\n" + expected);
    // The test does not write the sale itself, so the stored line shows that printing the void
    // slip also writes the sale.
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_TRANSNO = ?", {trans}), 1);

    // One print: the two double-size lines without their markers, then the
    // closing block.
    const QStringList items = Printed();
    EXPECT_TRUE(escpos::Unknown(items).isEmpty()) << items.join(" | ").toStdString();
    // Each marked line turns into double size on, its text and double size off. The last NL is the
    // empty line between the slip's head and the closing block.
    const QStringList head{"INIT", "MODE 48", "TEXT **   ALL VOID   **", "MODE 0",
                           "NL",   "MODE 48", "TEXT REC. NO. 000000001", "MODE 0",
                           "NL",   "NL"};
    ASSERT_GE(items.size(), head.size());
    EXPECT_EQ(items.mid(0, head.size()), head);
    EXPECT_EQ(items.count("INIT"), 1);
    // One star, 38 dashes and one star fill a 40-column line; it belongs to the closing block and
    // shows that the block reached the printer too.
    EXPECT_TRUE(items.contains("TEXT *" + QString(38, '-') + "*"));
}

TEST_F(VoidAllSlip, OnA40ColumnLptAndWith80ColumnReceipts) {
    SysSettings().Receipt.Receipt40ColOnLPT = true;
    SysSettings().Paths.KelvIniFile->WriteInteger("RECEIPT SETTING", "RECEIPT COLUMN", 80);
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 5);
    Total();
    m.PrintAllVoidSlip();
    // With the 40-column setting the title has no markers and is centred by blanks: 11 + 18 + 11
    // makes 40. The number line also loses its markers but starts at the left edge. The slip file
    // is written although nothing goes to the printer.
    EXPECT_EQ(ReadFile(SysSettings().Paths.AppPath + "Log/TempRcpt.Txt"),
              QString(11, ' ') + "**   ALL VOID   **" + QString(11, ' ') + "\r\nREC. NO. 000000001\r\n\r\n" +
                  m.ComposeReceiptIdLines(false) + "\r\n");
    EXPECT_TRUE(Printed().isEmpty()) << "an 80-column receipt prints no text slip";
}

TEST_F(VoidAllSlip, OnLinePrintingStartsTheNextReceiptAfterTheSlip) {
    SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "ON-LINE PRINTING", true);
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 5);
    Total();
    m.PrintAllVoidSlip();
    const QList<QStringList> prints = PrintedTexts();
    ASSERT_EQ(prints.size(), 2);
    // value(0) gives an empty string for a print without text, where an index would be out of
    // range.
    EXPECT_EQ(prints[0].value(0), "**   ALL VOID   **");
    // The next receipt's head ends in the rule below the shop's header.
    EXPECT_TRUE(prints[1].contains(QString(40, '-'))) << prints[1].join(" | ").toStdString();
    EXPECT_FALSE(prints[1].join(" ").contains("ALL VOID"));
}

// ---------------------------------------------------------------- vouchers

TEST_F(SaleCoreFixture, EveryTrackedVoucherOfTheConcludedSaleIsUsedUp) {
    TDatabase &stk = be->dbGavStkData;
    // All three vouchers start in the same state, so a difference afterwards comes from their
    // payment row alone.
    for (const char *id : {"V1", "V2", "V3"})
        stk.ExecSQL("insert into MAS_VOUCHER (M_ID, M_STATUS, M_BALANCE_COUNT) values (?, 'T', 3)", {id});
    TdmKELV &m = Create();
    m.Settings.RunVoucherTracking = true; // keeps the voucher fields of "VC" payments
    m.StartNextSale();
    AddLine("P1", 1, 40);
    Total();
    // A cash payment first: the vouchers are not on the sale's first row.
    for (auto [code, type, id] : {std::tuple{"CS", "", ""}, std::tuple{"VC", "VST", "V1"}, std::tuple{"VC", "VC", "V2"},
                                  std::tuple{"VC", "VST", "V3"}}) {
        TDataSet &p = m.tblsPymt;
        p.Append();
        p.FieldByName("PYMT_PAYBYCODE")->SetAsString(code);
        p.FieldByName("PYMT_PAYAMT")->SetAsFloat(10);
        p.FieldByName("PYMT_VCTYPE")->SetAsString(type);
        p.FieldByName("PYMT_VCID")->SetAsString(id);
        p.Post();
    }
    // UpdateVoucherStatus finds the sale by these two fields, not by the current record, so they
    // are filled while tblSales still stands on the sale.
    m.ConcludedCtrNo = "C01";
    m.ConcludedTransNo = m.tblSales.FieldByName("SALES_TRANSNO")->AsString();
    m.FinaliseSale("NS");
    m.WriteSale();

    m.UpdateVoucherStatus();

    auto status = [&](const char *id) {
        return stk.SelectValue("select M_STATUS || '/' || M_BALANCE_COUNT from MAS_VOUCHER where M_ID = ?", {id})
            .toString();
    };
    // The status goes from T to C and the balance count stays at 3. V2 has the same payment code
    // as the others, so the voucher type VST decides, not the code.
    EXPECT_EQ(status("V1"), "C/3");
    EXPECT_EQ(status("V2"), "T/3") << "only tracked voucher types change";
    EXPECT_EQ(status("V3"), "C/3");
}

TEST_F(SaleCoreFixture, VouchersOfAnotherSaleAreLeftAlone) {
    be->dbGavStkData.ExecSQL("insert into MAS_VOUCHER (M_ID, M_STATUS, M_BALANCE_COUNT) values ('V1', 'T', 0)");
    TdmKELV &m = Create();
    m.Settings.RunVoucherTracking = true;
    m.StartNextSale();
    AddLine("P1", 1, 10);
    Total();
    TDataSet &p = m.tblsPymt;
    p.Append();
    p.FieldByName("PYMT_PAYBYCODE")->SetAsString("VC");
    p.FieldByName("PYMT_PAYAMT")->SetAsFloat(10);
    p.FieldByName("PYMT_VCTYPE")->SetAsString("VST");
    p.FieldByName("PYMT_VCID")->SetAsString("V1");
    p.Post();
    m.ConcludedCtrNo = "C01";
    // V1 sits on a payment of the current sale, while the concluded number names a different one,
    // so the voucher must keep its status.
    m.ConcludedTransNo = "999";
    m.UpdateVoucherStatus();
    EXPECT_EQ(be->dbGavStkData.SelectValue("select M_STATUS from MAS_VOUCHER where M_ID = 'V1'").toString(), "T");
}

// ---------------------------------------------------------------- payment types

TEST_F(SaleCoreFixture, PaymentTypesAreFoundByUpperCaseDescriptionAndByType) {
    // The table is emptied first so that the lookups can meet just the two rows inserted here.
    Front().ExecSQL("delete from MAS_PAYMENT");
    Front().ExecSQL("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_REMARK2) values ('GC', 'GIFT CARD', "
                    "'GIFT', 'T')");
    Front().ExecSQL(
        "insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_REMARK1) values ('CS', 'CASH', 'CASH', 'F')");
    TdmKELV &m = Create();
    QString type = "stale";
    bool remarks = false;
    // The description is put into upper case before the search, so "Gift Card" finds GIFT CARD.
    // Its T in M_REMARK2 sets the flag, while the F in M_REMARK1 of CASH clears it.
    m.GetListPayType("Gift Card", type, remarks);
    EXPECT_EQ(type, "GIFT");
    EXPECT_TRUE(remarks);
    m.GetListPayType("cash", type, remarks);
    EXPECT_EQ(type, "CASH");
    EXPECT_FALSE(remarks);
    // The type is emptied when nothing is found but the flag is not touched, so a caller has to
    // give the flag a starting value.
    remarks = true;
    m.GetListPayType("CHEQUE", type, remarks);
    EXPECT_EQ(type, "");
    EXPECT_TRUE(remarks) << "the flag is left as it was when nothing is found";
    EXPECT_FALSE(m.tblMasLocPymt.Active());

    EXPECT_EQ(m.GetPayTypeDesc("GIFT"), "GIFT CARD");
    EXPECT_EQ(m.GetPayTypeDesc("NONE"), "");
}

// ---------------------------------------------------------------- field events

TEST_F(SaleCoreFixture, TenderAmountIsShownByTheDecimalPlacesSetting) {
    TdmKELV &m = Create();
    QStringList shown;
    views.OnSetPaymentAmountText = [&](const QString &t) { shown << t; };
    m.StartNextSale();
    AddLine("P1", 1, 30);
    Total();
    m.tblsPymt.Append();
    // Texts shown while the payment row was being appended are dropped, so the list holds just the
    // two amounts set below.
    shown.clear();
    m.tblsPymt.FieldByName("PYMT_PAYAMT")->SetAsFloat(12.5);
    NumberWithDecimalPlaces = false;
    // The flag is global; the destructor sets it back to true when the test ends, also when an
    // exception ends it.
    struct Reset {
        ~Reset() { NumberWithDecimalPlaces = true; }
    } reset;
    m.tblsPymt.FieldByName("PYMT_PAYAMT")->SetAsFloat(7.5);
    EXPECT_EQ(shown, (QStringList{"12.50", "8"}));
}

TEST_F(SaleCoreFixture, TransactionListShowsThePrefixedReceiptNumber) {
    TdmKELV &m = Create();
    CashSale({4});
    su->ReceiptPrefix = "RA";
    // The sale was stored before the prefix was set, so the prefix is added when the list is read;
    // closing and opening the list makes it read again.
    m.tblvTranssdw.Close();
    m.tblvTranssdw.Open();
    ASSERT_FALSE(m.tblvTranssdw.IsEmpty());
    EXPECT_EQ(m.tblvTranssdw.FieldByName("ReceiptNo")->AsString(), "RA000000001");
    m.tblvTranssdw.Close();
    // With this setting the number is padded to ten digits instead of nine, still behind the
    // prefix.
    m.Settings.EnableBir = true;
    m.tblvTranssdw.Open();
    EXPECT_EQ(m.tblvTranssdw.FieldByName("ReceiptNo")->AsString(), "RA0000000001");
}
