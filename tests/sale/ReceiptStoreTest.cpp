// Storing a finished receipt with its sale and printing it: the text in the
// sale header, the receipt file and the archive of the sale's month, the
// copies and the duplicate on a printer that is a plain file, the
// purchase-information template, the double receipt part and a printer that
// cannot be reached.
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/Errors.h"
#include "shell/MainMenuLogic.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// A helper local to these tests; the unnamed namespace keeps it apart from the function of the
// same name in the item tests when both are linked together.
QString Sp(int n) { return QString(n, QLatin1Char(' ')); }

// Gives an empty array for a file that does not exist or cannot be read. The counts below rely on
// this: before anything is printed there may be no printer file, and that counts as 0 prints.
QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Brings the golden text to CRLF whatever its line endings are. Going by way of LF matters:
// replacing LF directly in a CRLF file would give "\r\r\n". A missing file gives an empty text,
// which the caller has to check.
QString Golden(const QString &name) {
    QString text = QString::fromUtf8(ReadBytes(QStringLiteral(POS_SOURCE_DIR "/tests/golden/receipts/") + name));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// Marks the start of a print, so counting it in the printer file counts the prints. It must stay
// equal to the bytes of the INITIAL 1 setting below, or every count would be 0.
const QByteArray kInitial("\x1b\x40");

} // namespace

// Sends receipts to a plain file in the test's own folder instead of a device, so a test can read
// back the bytes that a printer would have got.
class ReceiptStoreFixture : public SaleCoreFixture {
protected:
    ReceiptStoreFixture() : m(Create()) {
        // Filled in the order in which the struct declares its members: direct, port, claim. It
        // has to come before the assignments below, which overwrite two of the three.
        saved = {SysSettings().Devices.DirectToPrinter, SysSettings().Devices.PrinterPort,
                 SysSettings().Devices.ClaimPortBeforePrinting};
        SysSettings().Devices.DirectToPrinter = true;
        // The port member already has its value here, since default member initialisers run before
        // the constructor's body.
        SysSettings().Devices.PrinterPort = port;
        // A printer model whose every print starts with ESC @ and ends with
        // a full cut.
        SysSettings().Paths.KelvIniFile->WriteString("RECEIPT SETTING", "RECEIPT PRINTER", "TEST PRINTER");
        SysSettings().Paths.KelvIniFile->WriteString("TEST PRINTER", "INITIAL 1", "#$1B#$40");
        SysSettings().Paths.KelvIniFile->WriteString("TEST PRINTER", "CUT PAPER", "#$1D#$56#$00");
        SysSettings().Paths.KelvIniFile->WriteBool("RECEIPT SETTING", "USE PRINT CONTROL",
                                                   false); // no pauses between chunks
        // With no codes in it no payment asks for a duplicate. A test that wants one sets the
        // codes after this.
        su->ReprintPaymentCodes.clear();
    }
    ~ReceiptStoreFixture() override {
        SysSettings().Devices.DirectToPrinter = saved.direct;
        SysSettings().Devices.PrinterPort = saved.port;
        SysSettings().Devices.ClaimPortBeforePrinting = saved.claim;
    }

    // A cash sale of water and bread, written and completed as the payment
    // screen leaves it for its receipt.
    int Sale() {
        // 1.50 + 2 x 3.20 = 7.90, which is also what is paid, so no change is due. The total must
        // be worked out before the payment, and the sale written before it is completed. The
        // transaction number that comes back finds the sale in the database.
        m.StartNextSale();
        AddLine("1001", 1, 1.50);
        AddLine("1002", 2, 3.20);
        Total();
        Pay(7.90);
        const int trans = till.Write();
        till.Complete();
        return trans;
    }
    // The second line is a box line of 1 + 38 + 1 = 40 columns, the place where a copy gets its
    // title. Without it the copies could not be told apart in the printer file.
    QStringList Receipt() { return {"TEST RECEIPT", "*" + QString(38, '-') + "*", "WATER 1.50", "BREAD 6.40"}; }
    // Asks the database and not m.tblSales, so it shows what was really written. A sale without a
    // receipt text gives an empty string.
    QString StoredReceipt(int trans) {
        return Front()
            .SelectValue("select SALES_RCPT from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                         "SALES_TRANSNO = ?",
                         {trans})
            .toString();
    }
    // Reads the file again at each call, so the count covers everything printed up to now.
    int Prints() { return int(ReadBytes(port).count(kInitial)); }
    int Occurrences(const char *text) { return int(ReadBytes(port).count(QByteArray(text))); }

    TdmKELV &m;
    // Lies in the base fixture's folder, which exists before this member is set.
    QString port = dir.File("printer.prn");
    struct {
        bool direct = false;
        QString port;
        bool claim = true;
    } saved;
};

// ---------------------------------------------------------------- storing

TEST_F(ReceiptStoreFixture, TextGoesToTheSaleAndTheReceiptFileBeforeTheDuplicateLine) {
    const int trans = Sale();
    QStringList receipt = Receipt();
    // The first argument lists the payment names, the third says whether a receipt may be recorded
    // only, and the fourth is true for a sale, which is then archived and may get purchase
    // information.
    m.StoreAndPrintReceipt("ERROR,Cash", receipt, true, true);

    const QString stored = StoredReceipt(trans);
    EXPECT_TRUE(stored.startsWith("TEST RECEIPT\r\n*--------------------------------------*\r\nWATER 1.50\r\n"
                                  "BREAD 6.40\r\n"))
        << stored.toStdString();
    // The sale keeps the receipt without the duplicate line, which is added after the text has
    // been stored.
    EXPECT_FALSE(stored.contains("Duplicate Copy"));

    // The caller's list and the receipt file end with the duplicate line,
    // also when no duplicate is printed.
    EXPECT_EQ(receipt.last(), Sp(11) + "* Duplicate Copy *" + Sp(11));
    // The whole file is compared, so it must be the stored text and one more line, nothing else.
    EXPECT_EQ(QString::fromLocal8Bit(ReadBytes(AppFile("Log/TempRcpt.Txt"))),
              stored + Sp(11) + "* Duplicate Copy *" + Sp(11) + "\r\n");
    EXPECT_EQ(Prints(), 1);
    // The line is in the list and in the file but not on the paper, because no reprint code is
    // set.
    EXPECT_EQ(Occurrences("Duplicate Copy"), 0);
}

TEST_F(ReceiptStoreFixture, CompletedSaleTakesItsReceiptAndStaysLockedAfter) {
    const int trans = Sale();
    // A precondition: on a sale not yet completed the checks below would say nothing about the
    // lock.
    ASSERT_EQ(m.tblSales.FieldByName("SALES_COMPLETE")->AsString().trimmed(), "T");
    QStringList receipt = Receipt();
    m.StoreAndPrintReceipt("ERROR,Cash", receipt, true, true);
    EXPECT_FALSE(StoredReceipt(trans).isEmpty());
    EXPECT_TRUE(m.tblSales.CachedUpdates());
    // The receipt text still had to be written to the completed sale. This shows that doing so did
    // not leave the header open for editing.
    EXPECT_THROW(m.tblSales.Edit(), EPosError);
    // The payment and lines stay as written.
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_TRANSNO = ?", {trans}), 2);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?", {trans}), 1);
}

TEST_F(ReceiptStoreFixture, ArchiveFollowsTheSaleDateAcrossAMonthEnd) {
    // The sale is made two minutes before midnight and its receipt printed two minutes after, in
    // the next month. The folder must follow the sale: 26M03, not 26M04.
    Clock::Set(QDateTime(QDate(2026, 3, 31), QTime(23, 58)));
    const int trans = Sale();
    Clock::Set(QDateTime(QDate(2026, 4, 1), QTime(0, 2)));
    m.PrintSaleReceipt(QString());
    // The number is padded with zeros to ten digits: transaction 42 gives C01_0000000042.txt.
    const QString name = QStringLiteral("/C01_%1.txt").arg(trans, 10, 10, QLatin1Char('0'));
    EXPECT_TRUE(QFileInfo::exists(AppFile("Log/RCPT/S01/26M03") + name));
    EXPECT_FALSE(QFileInfo::exists(AppFile("Log/RCPT/S01/26M04") + name));
}

TEST_F(ReceiptStoreFixture, ReceiptsOtherThanSalesAreNotArchived) {
    const int trans = Sale();
    QStringList receipt = Receipt();
    // The last argument is false, as for a void or a redemption. The text is still stored and
    // printed; just the archive file is left out.
    m.StoreAndPrintReceipt("ERROR", receipt, false, false);
    EXPECT_FALSE(StoredReceipt(trans).isEmpty());
    EXPECT_FALSE(
        QDir(AppFile("Log/RCPT/S01/26M03")).exists(QStringLiteral("C01_%1.txt").arg(trans, 10, 10, QLatin1Char('0'))));
    EXPECT_EQ(Prints(), 1);
}

TEST_F(ReceiptStoreFixture, PrinterThatCannotBeOpenedLeavesTheSaleAndItsReceiptStored) {
    // The folder does not exist, so opening the port fails.
    SysSettings().Devices.PrinterPort = dir.File("no such folder/printer.prn");
    // Queued beforehand, because the error message comes up inside the call below and needs an
    // answer there.
    script.QueueButton(ui::mbAbort);
    const int trans = Sale();
    QStringList receipt = Receipt();
    // The sale is already paid, so a printer failure must end in a message and not in an exception
    // that reaches the payment.
    EXPECT_NO_THROW(m.StoreAndPrintReceipt("ERROR,Cash", receipt, true, true));
    EXPECT_TRUE(StoredReceipt(trans).startsWith("TEST RECEIPT"));
    EXPECT_FALSE(script.messages.empty());
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_TRANSNO = ? and SALES_COMPLETE = 'T'", {trans}), 1);
}

// ---------------------------------------------------------------- copies and the duplicate

struct CopyCase {
    const char *name;
    // Runs after the sale is completed and just before its receipt is stored, so it affects the
    // receipt and not the sale.
    std::function<void(TdmKELV &, TSysUtil &)> settings;
    // Separated by commas, with "ERROR" at the start. The reprint codes are compared with whole
    // names and with regard to case.
    const char *paymentNames;
    // Makes a difference only with on-line printing: there true prints nothing and false prints
    // once. Without it a case with true still prints.
    bool recordOnly;
    // The number of prints includes the copies and the duplicate. The two copy counts are per box
    // line, while the duplicates are counted as they stand.
    int prints, customerCopies, accountingCopies, duplicates;
    // Empty leaves the line as it was sold. The default lets most cases leave this member out.
    const char *lineDiscType = ""; // of the sale's first line
};

class ReceiptCopies : public ReceiptStoreFixture, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(ReceiptCopies, PrintedAsTheSettingsSay) {
    const CopyCase &c = GetParam();
    const int trans = Sale();
    // Changed in the database after the sale is written. The senior and disability cases get their
    // copies from this alone, so the kind of sale is judged by the stored lines.
    if (*c.lineDiscType)
        Front().ExecSQL("update POS_SALESDTL set SDTL_DISCTYPE = ? where SDTL_TRANSNO = ? and SDTL_PLUNO = '1001'",
                        {QString::fromLatin1(c.lineDiscType), trans});
    if (c.settings) c.settings(m, *su);
    QStringList receipt = Receipt();
    m.StoreAndPrintReceipt(QString::fromLatin1(c.paymentNames), receipt, c.recordOnly, true);
    // A copy's title stands on each copy-title box line of the receipt.
    int boxLines = 0;
    // Counted in the stored text and not assumed to be 1, so the test holds if the receipt gains
    // further box lines.
    for (const QString &line : StoredReceipt(trans).split("\r\n")) boxLines += line.trimmed().startsWith("*-");
    // With no box line both products below would be 0, and a copy without a title would pass.
    ASSERT_GE(boxLines, 1);
    EXPECT_EQ(Prints(), c.prints);
    EXPECT_EQ(Occurrences("CUSTOMER COPY"), c.customerCopies * boxLines);
    EXPECT_EQ(Occurrences("ACCOUNTING COPY"), c.accountingCopies * boxLines);
    EXPECT_EQ(Occurrences("* Duplicate Copy *"), c.duplicates);
}

// The codes are captured by value, since the function runs long after the argument of this call is
// gone.
auto Reprint(QStringList codes) {
    return [codes](TdmKELV &, TSysUtil &s) { s.ReprintPaymentCodes = codes; };
}
// With both osca and diplomat false each sale gets its copies; with one of them true a sale gets
// them only if it has a line of that kind. The third copy adds a print but neither of the two
// counted titles.
auto Bir(bool osca, bool diplomat, bool copy3 = false) {
    return [=](TdmKELV &k, TSysUtil &) {
        k.Settings.EnableBir = true;
        k.Settings.PrintOscaCopy = osca;
        k.Settings.PrintDiplomatCopy = diplomat;
        k.Settings.PrintCopy3 = copy3;
    };
}
// Switches on on-line printing, where the lines are printed as they are sold. The reprint codes
// are set too, to show that they give no duplicate in this mode.
auto OnLine(QStringList codes = {}) {
    return [codes](TdmKELV &, TSysUtil &s) {
        SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "ON-LINE PRINTING", true);
        s.ReprintPaymentCodes = codes;
    };
}

// One duplicate is the limit: two matching codes still give 2 prints, the receipt and the
// duplicate. "VISA" does not match "VISA CARD", nor "ERR" the leading "ERROR". The plain copies of
// a BIR sale make 2 prints, one titled for the customer and one for accounting.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptCopies,
    ::testing::Values(
        CopyCase{"PlainSale", {}, "ERROR,Cash", true, 1, 0, 0, 0},
        CopyCase{"ReprintCodeOfAPayment", Reprint({"VISA"}), "ERROR,Cash,VISA", true, 2, 0, 0, 1},
        CopyCase{"TwoReprintCodesOneDuplicate", Reprint({"VISA", "Cash"}), "ERROR,Cash,VISA", true, 2, 0, 0, 1},
        // A code matches a payment's whole name, never a part of it.
        CopyCase{"ReprintCodeInsideAPaymentName", Reprint({"VISA"}), "ERROR,Cash,VISA CARD", true, 1, 0, 0, 0},
        CopyCase{"ReprintCodeInsideTheListStart", Reprint({"ERR"}), "ERROR,Cash", true, 1, 0, 0, 0},
        CopyCase{"ReprintCodeOtherCase", Reprint({"visa"}), "ERROR,Cash,VISA", true, 1, 0, 0, 0},
        CopyCase{"BirCopiesForEverySale", Bir(false, false), "ERROR,Cash", true, 2, 1, 1, 0},
        CopyCase{"BirThirdCopy", Bir(false, false, true), "ERROR,Cash", true, 3, 1, 1, 0},
        CopyCase{"BirOscaSaleWithoutOscaLine", Bir(true, true), "ERROR,Cash", true, 1, 0, 0, 0},
        CopyCase{"BirOscaSaleWithSeniorLine", Bir(true, false), "ERROR,Cash", true, 2, 1, 1, 0, "CP"},
        CopyCase{"BirOscaSaleWithDisabilityLine", Bir(true, false), "ERROR,Cash", true, 2, 1, 1, 0, "PP"},
        CopyCase{"BirNoXCopy",
                 [](TdmKELV &k, TSysUtil &) {
                     Bir(false, false)(k, *SysUtil);
                     // Bir leaves this setting alone, so it is set here. Switched off, it brings
                     // the prints back to one without a title, although the other settings would
                     // give copies to every sale.
                     k.Settings.PrintXCopy = false;
                 },
                 "ERROR,Cash", true, 1, 0, 0, 0},
        CopyCase{"OnLineRecordedOnly", OnLine({"VISA"}), "ERROR,VISA", true, 0, 0, 0, 0},
        CopyCase{"OnLineVoidReceiptPrintedWithoutDuplicate", OnLine({"VISA"}), "ERROR,VISA", false, 1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CopyCase> &i) { return CaseName({QString::fromLatin1(i.param.name)}); });

TEST_F(ReceiptStoreFixture, OnLineRecordOnlyWritesTheAuditRollInsteadOfPrinting) {
    SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "ON-LINE PRINTING", true);
    const int trans = Sale();
    QStringList receipt = Receipt();
    // A text that occurs nowhere else, so any file that holds it got it from this receipt.
    receipt << "UNIQUE LINE 7731";
    m.StoreAndPrintReceipt("ERROR,Cash", receipt, true, true);
    EXPECT_TRUE(StoredReceipt(trans).contains("UNIQUE LINE 7731"));
    EXPECT_EQ(Prints(), 0);
    // Looks through all folders below Log, so the test need not know the name of the day's log.
    QDirIterator it(AppFile("Log"), QDir::Files, QDirIterator::Subdirectories);
    QStringList withLine;
    while (it.hasNext()) {
        const QString f = it.next();
        if (ReadBytes(f).contains("UNIQUE LINE 7731")) withLine << QFileInfo(f).fileName();
    }
    // The day's log holds it besides the receipt file.
    EXPECT_TRUE(withLine.contains("TempRcpt.Txt")) << withLine.join(", ").toStdString();
    EXPECT_GE(withLine.size(), 2) << withLine.join(", ").toStdString();
}

// ---------------------------------------------------------------- pieces

TEST_F(ReceiptStoreFixture, CopySaleTestsTheSalesLinesByKind) {
    const int trans = Sale();
    const QString alias = m.tblSales.DatabaseName;
    EXPECT_FALSE(m.IsCopySale(alias, trans, "OSCA"));
    EXPECT_FALSE(m.IsCopySale(alias, trans, "DIPLOMAT"));
    // The line is changed by SQL and the result below changes with it, so IsCopySale works from
    // the stored lines. The line then counts for "DIPLOMAT" and not for "OSCA".
    Front().ExecSQL("update POS_SALESDTL set SDTL_TAXTYPE = 'S', SDTL_TAXABLEAMT2 = 1.5 where SDTL_TRANSNO = ? and "
                    "SDTL_PLUNO = '1001'",
                    {trans});
    EXPECT_TRUE(m.IsCopySale(alias, trans, "DIPLOMAT"));
    EXPECT_FALSE(m.IsCopySale(alias, trans, "OSCA"));
    // A number without a sale has no lines to match and gives false, not an error.
    EXPECT_FALSE(m.IsCopySale(alias, trans + 1, "DIPLOMAT"));
}

TEST_F(ReceiptStoreFixture, PurchaseInfoTemplateLinesBecomeTheirSections) {
    m.ItemQtyLines = QStringList{"Qty 3", "Items 2"};
    m.PaymentLines = QStringList{"CASH 10.00"};
    m.SystemFooterLines = QStringList{"F1", "F2", "F3"};
    // A line with a mark is replaced as a whole, so the asterisks around %#ITEM/QTY vanish. The
    // footer numbers are a range: 1,3 gives F1, F2 and F3. %#CHANGE has no lines here and leaves
    // an empty one. The last line gives no text although it also names %#PAYMENT.
    const QString filled = m.FillPurchaseInfoTemplate("Thank you\n"
                                                      "** %#ITEM/QTY **\n"
                                                      "%#PAYMENT\n"
                                                      "%#CHANGE\n"
                                                      "%#SYSTEM_FOOTER1,2\n"
                                                      "%#SYSTEM_FOOTER3\n"
                                                      "%#SYSTEM_FOOTER1,3\n"
                                                      "%#-\n"
                                                      "%#HEADER %#PAYMENT");
    EXPECT_EQ(filled, "Thank you\r\nQty 3\r\nItems 2\r\nCASH 10.00\r\n\r\nF1\r\nF2\r\nF3\r\nF1\r\nF2\r\nF3\r\n" +
                          QString(40, '-') + "\r\n");
}

TEST_F(ReceiptStoreFixture, PurchaseInfoIsAddedWhenTheScreenGivesItAndTheSectionsAreEmptiedAfter) {
    const int trans = Sale();
    m.PaymentLines = QStringList{"CASH 7.90"};
    // No sale here has this net amount, so finding it unchanged means that the screen was not
    // asked.
    double askedFor = -1;
    views.OnPurchaseInfoText = [&](double net) {
        askedFor = net;
        return QStringLiteral("INFO\n%#PAYMENT");
    };
    QStringList receipt = Receipt();
    m.StoreAndPrintReceipt("ERROR,Cash", receipt, true, true);
    EXPECT_DOUBLE_EQ(askedFor, 7.90);
    EXPECT_TRUE(StoredReceipt(trans).contains("BREAD 6.40\r\n") &&
                StoredReceipt(trans).contains("INFO\r\nCASH 7.90\r\n"));
    // The sections belong to one receipt. Left filled, they would turn up in the purchase
    // information of the next sale.
    EXPECT_TRUE(m.PaymentLines.isEmpty());

    // Without the flag (a void or a redemption) the screen is not asked.
    askedFor = -1;
    receipt = Receipt();
    m.StoreAndPrintReceipt("ERROR", receipt, false, false);
    EXPECT_DOUBLE_EQ(askedFor, -1);
}

TEST_F(ReceiptStoreFixture, DoubleReceiptPartListsTheMarkedLinesAsItsGoldenFile) {
    const int trans = Sale();
    EXPECT_EQ(m.ComposeDoubleReceiptPart(), QString()); // off by default
    SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "APPLY DOUBLE BON RECEIPT", true);
    EXPECT_EQ(m.ComposeDoubleReceiptPart(), QString()); // no line marked
    // Marks both lines of the sale; until then the part stays empty even with the setting on.
    Front().ExecSQL("update POS_SALESDTL set SDTL_FUNCSTATUS = '001' where SDTL_TRANSNO = ?", {trans});
    // Gives the bread a discount, 6.40 - 0.40 = 6.00, so the golden file covers a line with one.
    Front().ExecSQL("update POS_SALESDTL set SDTL_DISCBYMNY = 0.40, SDTL_NETPRICE = 6.00 "
                    "where SDTL_TRANSNO = ? and SDTL_PLUNO = '1002'",
                    {trans});
    const QString part = m.ComposeDoubleReceiptPart();
    const QString golden = Golden("store-double-receipt.txt");
    // Golden gives an empty text for a missing file, which would make the lengths below negative.
    ASSERT_FALSE(golden.isEmpty());
    // Leaves out the last line break of the golden text and compares just that length, so whatever
    // follows in the part is not looked at.
    EXPECT_EQ(part.left(golden.size() - 2), golden.left(golden.size() - 2)) << part.toStdString();
}

// ---------------------------------------------------------------- on-line printing

TEST_F(ReceiptStoreFixture, SoldLinePrintedAsItIsSoldOnlyWithOnLinePrinting) {
    m.StartNextSale();
    // The line is not posted: it is printed while still being made, and cancelled at the end.
    TDataSet &l = till.AppendLine("1002", 2, 3.20);
    l.FieldByName("SDTL_DISCDESC")->SetAsString("MEMBER 5%");
    l.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.40);
    l.FieldByName("SDTL_NETPRICE")->SetAsFloat(6.00);
    l.FieldByName("SDTL_TRANSNO_RF")->SetAsString("R9");
    m.PrintSoldLine();
    EXPECT_EQ(Prints(), 0); // on-line printing is off

    SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "ON-LINE PRINTING", true);
    // Set beforehand so that the check below can see it cleared by the printing.
    m.AddOnItemsPrinted = true;
    m.PrintSoldLine();
    const QByteArray printed = ReadBytes(port);
    const QString expected = "ITEM 1002\r\n1002" + Sp(17) + "2 X   3.20     6.40\r\n" + Sp(21) + "MEMBER 5%" + Sp(5) +
                             "-0.40\r\n" + Sp(24) + " @" + Sp(10) + "6.00\r\nRF REF:R9\r\n";
    // Looks for the text inside the output, because the printer's control bytes stand around it.
    EXPECT_TRUE(printed.contains(expected.toLatin1())) << printed.toStdString();
    // Emptied after printing, or the next sold line would print this one again.
    EXPECT_TRUE(m.LinePrintList.isEmpty());
    EXPECT_FALSE(m.AddOnItemsPrinted); // not a recalled suspended sale
    l.Cancel();
}

TEST_F(ReceiptStoreFixture, HeadEndsInARuleAndTheItemHeadingWhenItIsPrinted) {
    m.Settings.PrintItemHeading = true;
    m.PrintReceiptHeader(true, false);
    // The empty line at the end comes from the rule, which brings its own line break besides the
    // one that ends each line of the text.
    const QString head = QString::fromLocal8Bit(ReadBytes(AppFile("Log/TempTxt.txt")));
    EXPECT_TRUE(head.endsWith(QString(40, '-') + "\r\nDescription" + Sp(7) + "Qty" + Sp(5) + "Price" + Sp(3) +
                              "Amount\r\n" + QString(40, '-') + "\r\n\r\n"))
        << head.toStdString();
    EXPECT_EQ(Prints(), 1);

    m.Settings.PrintItemHeading = false;
    m.PrintReceiptHeader(false, false);
    EXPECT_TRUE(QString::fromLocal8Bit(ReadBytes(AppFile("Log/TempTxt.txt"))).endsWith(QString(40, '-') + "\r\n\r\n"));
}
