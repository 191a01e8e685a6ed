// The 80-column templates printed from fixture sales: painted into a PDF and
// read back as text, and sent to a stub print command.
#include "Receipt80Fixture.h"
#include "platform/Latin1.h"

#include <QFileInfo>
#include <QRegularExpression>

// Gives each test a fresh Tu80ColRc with known header and footer texts, and stands in for the page
// windows so that previews and print dialogs are recorded instead of shown. Tests write a sale
// with the base fixture's helpers, print it through rc, then check the report's text, the preview
// list or the arguments the stub print command was given.
class Receipt80Print : public Receipt80Fixture {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so rc lives wholly inside it.
        Receipt80Fixture::SetUp();
        rc = std::make_unique<Tu80ColRc>();
        rc->Settings.Header80 = {S("GAVO DEMO MART"), S("12 JALAN BESAR")};
        rc->Settings.Header802 = {S("TEL 03-1111111")};
        rc->Settings.Footer80 = {S("THANK YOU, COME AGAIN")};
    }
    void TearDown() override {
        rc.reset();
        Receipt80Fixture::TearDown();
    }
    // The sale receipt prepared and read back.
    QString Receipt(int transNo, bool reprint = false, const QString &customer = QString()) {
        // PrintReceipt80 only prepares rpReceipt. Nothing is printed until OutputReceipt is
        // called, so the text can be read here without a dialog or a print command.
        rc->PrintReceipt80(0, S("S01"), S("C01"), QString::number(transNo), customer, reprint);
        return PdfText(rc->rpReceipt, S("receipt-%1").arg(transNo));
    }

    std::unique_ptr<Tu80ColRc> rc;
    RecordingPageWindows page;
    // These references are short names for the members of page itself. Setting dialogAnswer or
    // dialogCopies through them changes what the next dialog answers. They are declared after page
    // because members are initialised in declaration order.
    QStringList &previewed = page.previewed;
    int &printDialogs = page.printDialogs;
    int &dialogCopies = page.dialogCopies;
    bool &dialogAnswer = page.dialogAnswer;
};

TEST_F(Receipt80Print, SaleReceiptWithWordsMaskedCardAndUnsignedChange) {
    // The change is stored as a negative amount but printed without its sign: -12.5 has to come
    // out as CHANGE : 12.50, and -12.50 must not turn up anywhere on the page.
    Sale(9101, 1234.50, S("NS"), {{S("SALES_CHANGE"), -12.5}, {S("SALES_GROSS"), 1250}});
    Line(9101, 1, S("1001"), S("MINERAL WATER"), 2, 625, {{S("SDTL_REMARK"), S("GIFT WRAP")}});
    SerialNo(9101, 1, 1, S("SN-778"));
    Payment(9101, 1, S("VISA CARD"), 1234.50, 0,
            {{S("PYMT_CC_NO"), S("4111111111111234")},
             {S("PYMT_CC_HOLDER"), S("ALICE TAN")},
             {S("PYMT_REMARK1"), S("APPROVAL 55")}});
    const QString text = Receipt(9101);
    EXPECT_TRUE(text.contains(S("INVOICE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("GAVO DEMO MART")));
    EXPECT_TRUE(text.contains(S("TEL 03-1111111")));
    EXPECT_TRUE(text.contains(S("THANK YOU, COME AGAIN")));
    EXPECT_TRUE(text.contains(S("One Thousand Two Hundred Thirty Four Ringgit and Fifty Cents")));
    // Sixteen digits become twelve stars and the last four digits. The next check makes sure the
    // full number is not printed somewhere else as well.
    EXPECT_TRUE(text.contains(S("************1234")));
    EXPECT_FALSE(text.contains(S("4111111111111234")));
    EXPECT_TRUE(text.contains(S("ALICE TAN")));
    EXPECT_TRUE(text.contains(S("APPROVAL 55")));
    EXPECT_TRUE(text.contains(S("GIFT WRAP")));
    EXPECT_TRUE(text.contains(S("SN-778")));
    EXPECT_FALSE(text.contains(S("REPRINT")));
    EXPECT_FALSE(text.contains(S("Deposit Paid")));
    EXPECT_EQ(LineWith(text, S("CHANGE")), S("CHANGE : 12.50"));
    EXPECT_FALSE(text.contains(S("-12.50")));
    // The tax captions of Kelv.ini, in a region the layout keeps hidden.
    EXPECT_FALSE(text.contains(S("TAX 1")));
}

TEST_F(Receipt80Print, WholeAmountEndsAfterTheDollarWordAndReprintIsMarked) {
    // The word goes into the ini file and also into the settings rc already holds, because rc was
    // made in SetUp, before this change to the file.
    Kelv(S("FRONT POS SETTING"), S("DOLLAR_WORD"), S("Dollars"));
    rc->Settings.DollarWord = S("Dollars");
    Sale(9102, 1234, S("NS"));
    Line(9102, 1, S("1001"), S("MINERAL WATER"), 1, 1234);
    Payment(9102, 1, S("CASH"), 1234, 0);
    const QString text = Receipt(9102, true);
    // The whole row is compared, so words for cents after Dollars would fail the test. 1234.50 in
    // the test above does go on with "and Fifty Cents".
    EXPECT_EQ(LineWith(text, S("Dollars")), S("One Thousand Two Hundred Thirty Four Dollars")) << text.toStdString();
    EXPECT_EQ(LineWith(text, S("REPRINT")), S("** REPRINT COPY **")) << text.toStdString();
    // The row read back from the PDF has single spaces. The template's double spacing can only be
    // seen in the report's own page texts, so the mark is checked in both places.
    EXPECT_TRUE(rc->rpReceipt.PageTexts().join(QString()).contains(S("**  REPRINT  COPY  **")));
}

TEST_F(Receipt80Print, SuspendedDepositShowsNewBalanceAndThisVisit) {
    SuspendedDeposit(9103);
    const QString text = Receipt(9103);
    // The deposit rows hold different figures, so a mix-up shows: 100.00 was paid before, 50.00 on
    // this visit, and 0.00 is left.
    EXPECT_EQ(LineWith(text, S("New Balance")), S("New Balance : 0.00")) << text.toStdString();
    EXPECT_FALSE(text.contains(S("Deposit Paid")));
    EXPECT_EQ(LineWith(text, S("Deposit :")), S("Deposit : 50.00")) << text.toStdString();
    EXPECT_EQ(LineWith(text, S("PREV. DEPOSIT")), S("PREV. DEPOSIT : 100.00"));
    EXPECT_EQ(LineWith(text, S("NOW DEPOSIT")), S("NOW DEPOSIT : 50.00"));
    EXPECT_TRUE(text.contains(S("Dep. Change")));
    EXPECT_TRUE(text.contains(S("COLLECT FRIDAY")));
    EXPECT_FALSE(text.contains(S("SUSPENDED")));
    // Only this visit's payment row.
    EXPECT_EQ(text.count(QRegularExpression(S("CASH\\s+:"))), 1);
}

TEST_F(Receipt80Print, CompletedDepositShowsDepositPaidAndTheBalance) {
    CompletedDeposit(9104);
    const QString text = Receipt(9104);
    EXPECT_EQ(LineWith(text, S("Deposit Paid")), S("Deposit Paid : 100.00")) << text.toStdString();
    EXPECT_EQ(LineWith(text, S("CHANGE")), S("CHANGE : 0.00"));
    // New Balance and Dep. Change belong to a deposit still suspended. Once it is completed,
    // Deposit Paid and the ordinary CHANGE row take their place.
    EXPECT_FALSE(text.contains(S("New Balance")));
    EXPECT_FALSE(text.contains(S("Dep. Change")));
    EXPECT_TRUE(text.contains(S("NORMAL SALE")));
    // The balance after the deposit: gross 300.00 less 100.00.
    EXPECT_TRUE(text.contains(QRegularExpression(S("TOTAL\\s+:\\s+200.00"))));
}

TEST_F(Receipt80Print, RefundTemplateByTheSwitchAndTheSign) {
    struct Case {
        int transNo;
        double net;
        bool refundSwitch;
        const char *title;
    } cases[] = {{9105, -20, true, "REFUND"}, {9106, -20, false, "INVOICE"}, {9107, 0, true, "INVOICE"}};
    // A refund needs both the switch and a net below zero. With the switch on, -20 prints REFUND
    // but 0 prints INVOICE, and with it off -20 stays an INVOICE.
    for (const Case &c : cases) {
        Sale(c.transNo, c.net, S("NS"));
        // The line agrees with the sale: a net of -20 gives a price of 20, and a quantity of -1 at
        // 20 comes to -20 again.
        Line(c.transNo, 1, S("1001"), S("WATER"), -1, -c.net);
        rc->Data.RefundReceipt = c.refundSwitch;
        const QString text = Receipt(c.transNo);
        EXPECT_TRUE(text.contains(S(c.title))) << c.transNo << text.toStdString();
        // The file name is checked besides the title, since a refund is printed from a template of
        // its own and not from Rcpt80.rtm with another heading.
        EXPECT_EQ(QFileInfo(rc->rpReceipt.FileName()).fileName(),
                  S(c.title) == S("REFUND") ? S("Rcpt80_Refund.rtm") : S("Rcpt80.rtm"));
    }
}

TEST_F(Receipt80Print, LoanReturnPrintsTodaysLinesAndItsDescription) {
    Sale(9108, 20, S("LR"), {{S("SALES_SURVEY1"), 7}});
    Line(9108, 1, S("1001"), S("DRILL RETURNED"), 1, 10, {{S("SDTL_LRDATE"), Clock::Now()}});
    // Same sale, but returned two days ago by its SDTL_LRDATE, so the line must be left out
    // although it is stored next to today's.
    Line(9108, 2, S("1002"), S("LADDER KEPT"), 1, 10, {{S("SDTL_LRDATE"), Clock::Now().addDays(-2)}});
    const QString text = Receipt(9108);
    EXPECT_TRUE(text.contains(S("DRILL RETURNED"))) << text.toStdString();
    EXPECT_FALSE(text.contains(S("LADDER KEPT")));
    // The customer caption is on the same row, so the row is cut at " Customer" before it is
    // compared.
    EXPECT_EQ(LineWith(text, S("Sales")).section(S(" Customer"), 0, 0), S("Sales : LOAN RETURN"));
}

TEST_F(Receipt80Print, RedemptionReceipt) {
    Sale(9109, 0, S("RD"), {{S("SALES_CUSTOMERID"), S("M001")}});
    Line(9109, 1, S("1001"), S("MINERAL WATER"), 2, 0, {{S("SDTL_POINT"), 500}, {S("SDTL_TOTPOINT"), 1000}});
    // The fraction tests the sum's rounding: 1000 + 234.565 = 1234.565, which prints as 1,234.57
    // with a thousands separator.
    Line(9109, 2, S("1002"), S("BREAD"), 1, 0, {{S("SDTL_POINT"), 234.565}, {S("SDTL_TOTPOINT"), 234.565}});
    rc->PrintRedeemReceipt(S("S01"), S("C01"), S("9109"), S("M001"), true, 0);
    // Unlike PrintReceipt80, this call brings up the page by itself, with no OutputReceipt after
    // it. Comparing the whole list also proves that there was just one preview.
    EXPECT_EQ(previewed, QStringList{SysSettings().Paths.AppPath + S("Report/Rcpt/Redeem.rtm")});
    const QString text = PdfText(rc->rptRedeem);
    EXPECT_TRUE(text.contains(S("REDEMPTION"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("ALICE TAN")));
    EXPECT_TRUE(text.contains(S("GOLD")));
    EXPECT_EQ(LineWith(text, S("Redeemed")), S("Redeemed : 1,234.57"));
    EXPECT_EQ(LineWith(text, S("REPRINT")), S("** REPRINT COPY **"));
    EXPECT_TRUE(rc->rptRedeem.PageTexts().join(QString()).contains(S("**  REPRINT  COPY  **")));
    EXPECT_TRUE(text.contains(S("THANK YOU, COME AGAIN")));
}

TEST_F(Receipt80Print, SlipCaptions) {
    rc->PrintSlip(S("SAFE DROP"), S("AMOUNT 500.00"), S("TO OFFICE"), S("000123"), S("S1"), S("C01"), S("C01"));
    ASSERT_EQ(previewed.size(), 1);
    const QString text = PdfText(rc->rptBtmTitle);
    EXPECT_TRUE(text.contains(S("SAFE DROP"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("AMOUNT 500.00")));
    EXPECT_TRUE(text.contains(S("TO OFFICE")));
    EXPECT_EQ(LineWith(text, S("Workstation")), S("Workstation : C01 Receipt : 000123"));
    EXPECT_EQ(LineWith(text, S("Operator")), S("Operator : C01 Shift : S1"));
    EXPECT_TRUE(text.contains(S("GAVO DEMO MART")));
    // A slip is made from its arguments alone, so printing one must not open the sale query.
    EXPECT_FALSE(rc->Data.qrySales.Active());
}

TEST_F(Receipt80Print, PrintingReachesThePrintCommandWithThePdf) {
    StubPrintCommand();
    SysSettings().Devices.DirectToPrinter = true;
    rc->PrintSlip(S("PAID OUT"), S("AMOUNT 12.00"), S(""), S("000124"), S("S1"), S("C01"), S("C01"));
    // The arguments are the printer, then the file. A single copy adds no -n option.
    EXPECT_EQ(PrintArgs(), (QStringList{S("-d"), S("FRONT80"), SysSettings().Paths.AppPath + S("Log/RcptBtm.pdf")}));
    EXPECT_TRUE(PrintedText().contains(S("PAID OUT")));
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(Receipt80Print, SaleReceiptAsksForPrinterAndCopies) {
    StubPrintCommand();
    Sale(9110, 10, S("NS"));
    Line(9110, 1, S("1001"), S("WATER"), 1, 10);
    rc->PrintReceipt80(0, S("S01"), S("C01"), S("9110"), QString(), false);
    // The number of copies can still be set after the receipt is prepared, because the dialog
    // comes up in OutputReceipt.
    dialogCopies = 2;
    rc->OutputReceipt(payment::TReceiptOutput::Print);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(PrintArgs(),
              (QStringList{S("-d"), S("FRONT80"), S("-n"), S("2"), SysSettings().Paths.AppPath + S("Log/Rcpt80.pdf")}));
    // Cancel in the dialog prints nothing.
    QFile::remove(SysSettings().Paths.AppPath + S("lp-args.txt"));
    // The recorded arguments were removed just before this, so an empty list means the command did
    // not run, not that an old record was read.
    dialogAnswer = false;
    rc->OutputReceipt(payment::TReceiptOutput::Print);
    EXPECT_TRUE(PrintArgs().isEmpty());
    // Without the dialog the settings' printer takes it at once.
    rc->ShowPrintDialog = false;
    rc->OutputReceipt(payment::TReceiptOutput::Print);
    // The count stays at two, one dialog accepted and one cancelled. The third output opened none,
    // and so the dialog's two copies do not apply to it: the arguments below carry no -n.
    EXPECT_EQ(printDialogs, 2);
    EXPECT_EQ(PrintArgs(), (QStringList{S("-d"), S("FRONT80"), SysSettings().Paths.AppPath + S("Log/Rcpt80.pdf")}));
}

TEST_F(Receipt80Print, AskedFirstAndCancelledPrintsNothing) {
    StubPrintCommand();
    SysSettings().Devices.DirectToPrinter = true;
    rc->Settings.AskPrintReceipt = true;
    // The answer is queued before the call because the question is asked, and has to be answered,
    // inside PrintSlip.
    script.QueueButton(ui::mbCancel);
    rc->PrintSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, S("Print Receipt ?"));
    EXPECT_EQ(script.messages[0].buttons, ui::mbOK | ui::mbCancel);
    EXPECT_TRUE(PrintArgs().isEmpty());
    script.QueueButton(ui::mbOK);
    rc->PrintSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
    // The same slip answered with OK does reach the command, which shows that it was the Cancel
    // that stopped the first one.
    EXPECT_FALSE(PrintArgs().isEmpty());
}

TEST_F(Receipt80Print, PrintingOffAndNoPreviewGivesNothingAndNoError) {
    StubPrintCommand();
    // With the preview off and DirectToPrinter not switched on by this test, the page has nowhere
    // to go. That has to pass quietly, for the slip and for the redemption receipt alike.
    rc->Settings.ViewOnScreen = false;
    rc->PrintSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
    Sale(9111, 0, S("RD"));
    rc->PrintRedeemReceipt(S("S01"), S("C01"), S("9111"), QString(), false, 0);
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_TRUE(PrintArgs().isEmpty());
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(Receipt80Print, AFailingPrintCommandIsTold) {
    // No such program exists, so the command cannot start. The failure must arrive as one message
    // to the user and not as an exception out of PrintSlip.
    Kelv(S("HARDWARE SETTING"), S("80 COLUMN PRINT COMMAND"), SysSettings().Paths.AppPath + S("no-such-lp"));
    SysSettings().Devices.DirectToPrinter = true;
    rc->PrintSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(script.messages[0].text.startsWith(S("The receipt was not printed."))) << Messages().toStdString();
}

TEST_F(Receipt80Print, ABrokenTemplateNamesItsFile) {
    const QString file = SysSettings().Paths.AppPath + S("Report/Rcpt/RcptBtm.rtm");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The third line names an item kind the template reader does not know, so reading fails before
    // any page is made.
    f.write("page width=210\nband title\n  gizmo name=x\nend\n");
    f.close();
    try {
        rc->PrintSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
        // Reached only when PrintSlip returns normally; the expected way out is the EReportError
        // caught below.
        FAIL() << "a broken template printed";
    } catch (const report::EReportError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(S("RcptBtm.rtm"))) << e.what();
    }
    EXPECT_TRUE(previewed.isEmpty());
    // A template put right takes effect at the next print.
    QFile::remove(file);
    // QFile::copy does not overwrite, so the broken file has to be removed first.
    QFile::copy(S(POS_SOURCE_DIR "/reports/Rcpt/RcptBtm.rtm"), file);
    rc->PrintSlip(S("NO SALE"), S(""), S(""), S(""), S("S1"), S("C01"), S("C01"));
    EXPECT_EQ(previewed.size(), 1);
}

TEST_F(Receipt80Print, FortyColumnReceiptOnAPage) {
    StubPrintCommand();
    SysSettings().Receipt.Receipt40ColOnLPT = true;
    SysSettings().Devices.DirectToPrinter = true;
    // Turns the dialog off through the ini file, so that PrintRcpt40To80 goes straight to the
    // command and printDialogs stays at 0.
    Kelv(S("RECEIPT SETTING"), S("80 COLUMN SHOW PRINT DIALOG"), S("0"));
    const QStringList lines{S("        GAVO DEMO MART"), S("WATER                1 x 1.20      1.20"),
                            S("TOTAL                              1.20")};
    PrintRcpt40To80(lines, false);
    const QString text = PrintedText();
    EXPECT_TRUE(text.contains(S("GAVO DEMO MART"))) << text.toStdString();
    EXPECT_EQ(LineWith(text, S("TOTAL")), S("TOTAL 1.20"));
    EXPECT_EQ(printDialogs, 0);
    // The preview flag shows it instead, even while printing is on.
    PrintRcpt40To80(lines, true);
    EXPECT_EQ(previewed, QStringList{SysSettings().Paths.AppPath + S("Report/Rcpt/Rcpt40to80.rtm")});
    // Switched off, nothing at all.
    SysSettings().Receipt.Receipt40ColOnLPT = false;
    QFile::remove(SysSettings().Paths.AppPath + S("lp-args.txt"));
    PrintRcpt40To80(lines, false);
    EXPECT_TRUE(PrintArgs().isEmpty());
}

// The demo's cash sale as composed for the receipt printer (its shop name
// and total double size) reaches the page as its paper shows it; the page is
// written by hand.
TEST_F(Receipt80Print, FortyColumnPageShowsDoubleSizeLinesWithoutTheirMarkers) {
    StubPrintCommand();
    SysSettings().Receipt.Receipt40ColOnLPT = true;
    SysSettings().Devices.DirectToPrinter = true;
    Kelv(S("RECEIPT SETTING"), S("80 COLUMN SHOW PRINT DIALOG"), S("0"));
    const QStringList receipt = GoldenLines(S("receipts/whole_plain_cash_sale.txt"));
    // Both the expected page and the shown one pass through ShownRows, so they are compared in the
    // same form.
    const QStringList expected = ShownRows(GoldenLines(S("receipts/whole_plain_cash_sale_page80.txt")));

    PrintRcpt40To80(receipt, true);
    ASSERT_EQ(page.shownPages.size(), 1);
    EXPECT_EQ(ShownRows(page.shownPages[0].split(QLatin1Char('\n'))), expected);

    PrintRcpt40To80(receipt, false);
    const QString printed = PrintedText();
    EXPECT_EQ(LineWith(printed, S("DEMO MART")), S("DEMO MART"));
    EXPECT_EQ(LineWith(printed, S("TOTAL")), S("TOTAL 9.90"));
    // The size markers are written with angle brackets, so a single bracket left on the printed
    // page means a marker got through.
    EXPECT_FALSE(printed.contains(u'<') || printed.contains(u'>')) << printed.toStdString();
}

TEST_F(Receipt80Print, FortyColumnPageWithoutItsTemplateIsToldNotRaised) {
    SysSettings().Receipt.Receipt40ColOnLPT = true;
    SysSettings().Devices.DirectToPrinter = true;
    QFile::remove(SysSettings().Paths.AppPath + S("Report/Rcpt/Rcpt40to80.rtm"));
    // A missing template ends in a message here, whereas PrintSlip lets its EReportError out to
    // the caller. An exception from this call would fail the test.
    PrintRcpt40To80({S("LINE")}, false);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains(S("Rcpt40to80.rtm"))) << Messages().toStdString();
}
