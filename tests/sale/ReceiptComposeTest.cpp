// The sale receipt's own lines: counts, discounts, taxes, totals, payments,
// change, points, the two-currency lines, the loan title and the BIR
// differences, found in the receipt archive of fixture sales on the demo
// till; and the drawer kick and the 80-column hand-over that come before any
// composing.
#include "ReceiptFixture.h"
#include "platform/Latin1.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <string>

namespace {

// A hand-written receipt block from tests/golden/receipts/: its lines as
// stored, without the last line break.
QStringList Golden(const char *name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/receipts/") + S(name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name;
        return {};
    }
    QString text = QString::fromUtf8(f.readAll());
    text.replace(S("\r\n"), S("\n"));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace

class ReceiptCompose : public ReceiptFixture {
protected:
    void SetUp() override {
        m = &Create();
        m->StartNextSale();
    }

    // The receipt of the written sale as its archive file holds it, one
    // entry per printed line.
    QStringList Print(const QString &loan = QString()) {
        m->PrintSaleReceipt(loan);
        QFile f(m->ReceiptArchiveFile());
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no archive file " << f.fileName().toStdString();
            return {};
        }
        QString text = QString::fromLocal8Bit(f.readAll());
        if (text.endsWith(S("\r\n"))) text.chop(2);
        return text.split(S("\r\n"));
    }

    // The lines from the one that starts with `first` on, as many as the
    // expected block has.
    static QStringList BlockFrom(const QStringList &receipt, const QString &first, qsizetype count) {
        const qsizetype at = IndexStarting(receipt, first);
        return at < 0 ? QStringList() : receipt.mid(at, count);
    }
    static qsizetype IndexStarting(const QStringList &receipt, const QString &first) {
        for (qsizetype i = 0; i < receipt.size(); ++i)
            if (receipt[i].startsWith(first)) return i;
        return -1;
    }
};

TEST_F(ReceiptCompose, APlainCashSalePrintsCountTotalPaymentAndChange) {
    till.AddLine("1001", 1, 1.50);
    till.AddLine("1002", 2, 3.20);
    till.AddLine("1009", 1, 2.00);
    Total();
    Settle({{"CS", "CASH", 20.00}}, 9.90, 10.10);
    const QStringList receipt = Print();
    const QStringList expected = Golden("plain_cash_sale.txt");
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), expected.size()), expected) << receipt.join('\n').toStdString();
}

// Rows of an earlier settlement step print their remarks but no amount; the
// rows of this step print their amount, card and remark lines in order.
TEST_F(ReceiptCompose, SeveralPaymentsPrintTheirLinesAndTheChangeOfTheLastCashRow) {
    till.AddLine("1003", 1, 15.30);
    Total();
    Settle({{"CS", "CASH", 3.00, 0, "EARLIER STEP"},
            {"CR", "VISA", 5.00, 1, "REF 77", "TABLE 4", "VISA", "4111111111111111", "J TAN"},
            {"CS", "CASH", 10.00}},
           15.30, 2.70);
    const QStringList expected{
        S("Remark  : EARLIER STEP"),
        S("VISA") + Sp(31) + S(" 5.00"),
        S("************1111"),
        S("J TAN"),
        S("Remark  : REF 77"),
        S("        : TABLE 4"),
        S("CASH") + Sp(30) + S(" 10.00"),
        S("CHANGE") + Sp(29) + S(" 2.70"),
    };
    const QStringList receipt = Print();
    EXPECT_EQ(BlockFrom(receipt, S("Remark  : EARLIER"), expected.size()), expected)
        << receipt.join('\n').toStdString();
    EXPECT_FALSE(receipt.join('\n').contains(S("4111111111111111")));
}

// Change held by a sale whose last tender is a card is not printed.
TEST_F(ReceiptCompose, NoChangeLineWhenTheLastTenderIsNotCash) {
    till.AddLine("1003", 1, 15.30);
    Total();
    Settle({{"CS", "CASH", 10.00}, {"CR", "VISA", 6.00, 1, "", "", "VISA", "4111111111111111", "J TAN"}}, 15.30, 0.70);
    const QStringList receipt = Print();
    for (const QString &line : receipt) EXPECT_FALSE(line.startsWith(S("CHANGE"))) << line.toStdString();
}

// A discounted line is followed by its discount and its nett; a period
// offer shows its percentage when asked to.
TEST_F(ReceiptCompose, LineAndSubtotalDiscounts) {
    Setting("RECEIPT SETTING", "SHOW DISC% ON RECEIPT", S("1"));
    TDataSet &a = Line("1003", 1, 10.00);
    a.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(10);
    a.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(1.00);
    a.FieldByName("SDTL_DISCDESC")->SetAsString("MEMBER 10%");
    a.FieldByName("SDTL_NETPRICE")->SetAsFloat(9.00);
    a.Post();
    TDataSet &b = Line("1004", 1, 2.00);
    b.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(20);
    b.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.40);
    b.FieldByName("SDTL_DISCDESC")->SetAsString("PERIOD OFFER");
    b.FieldByName("SDTL_NETPRICE")->SetAsFloat(1.60);
    b.Post();
    Total();
    // An amount given while the net is still open keeps no percentage.
    Header("SALES_NETSALES", 0);
    Header("SALES_SUBTOTALDISCMNY", 0.50);
    Settle({{"CS", "CASH", 20.00}}, 10.10, 9.90);
    const QStringList receipt = Print();

    const QString memberDisc = Sp(20) + S("MEMBER 10%") + Sp(5) + S("-1.00");
    const QString memberNett = Sp(17) + S("*** 9.00 Nett");
    const QString offerDisc = Sp(13) + S("PERIOD OFFER -20%") + Sp(5) + S("-0.40");
    const QString offerNett = Sp(17) + S("*** 1.60 Nett");
    const qsizetype at = receipt.indexOf(memberDisc);
    ASSERT_GE(at, 0) << receipt.join('\n').toStdString();
    EXPECT_EQ(receipt.value(at + 1), memberNett);
    const qsizetype offerAt = receipt.indexOf(offerDisc);
    ASSERT_GT(offerAt, at) << receipt.join('\n').toStdString();
    EXPECT_EQ(receipt.value(offerAt + 1), offerNett);

    const QStringList expected = Golden("discounts.txt");
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), expected.size()), expected) << receipt.join('\n').toStdString();
}

// A percentage subtotal discount shows the discountable amount and the
// discount under its description.
TEST_F(ReceiptCompose, PercentSubtotalDiscount) {
    till.AddLine("1003", 1, 10.60);
    Total();
    Header("SALES_SUBTOTALDISCPCN", 5);
    Header("SALES_SUBTOTALDISCMNY", 0.53);
    Header("SALES_DISCDESC", S("STAFF 5%"));
    Settle({{"CS", "CASH", 10.07}}, 10.07, 0);
    const QStringList expected{
        S("-").repeated(40),
        S("SUBTOTAL") + Sp(26) + S(" 10.60"),
        S("DISCOUNTABLE AMOUNT") + Sp(1) + Sp(14) + S(" 10.60"),
        S("STAFF 5%") + Sp(12) + Sp(13) + S("-  0.53"),
    };
    const QStringList receipt = Print();
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), expected.size() + 1).mid(1), expected)
        << receipt.join('\n').toStdString();
}

struct TaxCase {
    const char *name;
    bool printTaxable;
    const char *status; // of all four slots
    const char *golden;
};
void PrintTo(const TaxCase &c, std::ostream *os) { *os << c.name; }

class ReceiptTax : public ReceiptCompose, public ::testing::WithParamInterface<TaxCase> {};

// Two slots with their taxable amounts and taxes under a subtotal; with the
// taxable amounts off and every slot's tax in the price, none of it.
TEST_P(ReceiptTax, TaxLinesOfTwoSlots) {
    const TaxCase c = GetParam();
    Setting("TAX", "PRINT TAXABLE AMOUNT", S(c.printTaxable ? "1" : "0"));
    Tax("TAX1 DESCRIPTION", "SALES TAX 6%");
    Tax("TAX2 DESCRIPTION", "SERVICE TAX 10%");
    for (const char *k : {"TAX1 STATUS", "TAX2 STATUS", "TAX3 STATUS", "TAX4 STATUS"}) Tax(k, c.status);
    till.AddLine("1003", 1, 10.00);
    till.AddLine("1004", 1, 5.00);
    Total();
    Header("SALES_TAXABLEAMT1", 10.00);
    Header("SALES_TAX1", 0.60);
    Header("SALES_TAXABLEAMT2", 5.00);
    Header("SALES_TAX2", 0.50);
    Header("SALES_TAXAMT", 1.10);
    Settle({{"CS", "CASH", 20.00}}, 16.10, 3.90);
    const QStringList receipt = Print();
    const QStringList expected = Golden(c.golden);
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), expected.size()), expected) << receipt.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiptTax,
                         ::testing::Values(TaxCase{"TaxAddedOnTop", true, "150020600001", "tax_two_slots.txt"},
                                           TaxCase{"IncludedAndTaxableOff", false, "150030600001", "tax_hidden.txt"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The BIR format: the invoice number under the header, the VAT taken out
// before a senior citizen's discount under the line, the VAT summary by
// bucket, amounts without the symbol but the total, and the customer
// identification block with the ID kind of the discount.
class ReceiptBir : public ReceiptCompose {
protected:
    // A BIR counter's sale of one VAT-inclusive line of 112.00 at 12 % with
    // a senior citizen's 20 % discount, to a customer with an ID.
    void SeniorSale(const QString &status) {
        m->Settings.EnableBir = true;
        m->Settings.DisplayInvoiceNo = true;
        m->Settings.DisplayVoidNo = true;
        Setting("FRONT POS SETTING", "DISPLAY CURRENCY SYMBOL", S("P"));
        Setting("RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 1", S("1"));
        Setting("RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 2", S("1"));
        Tax("TAX1 DESCRIPTION", "VAT 12%");
        Tax("TAX1 STATUS", "150031200000");
        Tax("TAX1 ACTIVE", "1");
        Tax("TAX2 ACTIVE", "0");
        Tax("TAX3 ACTIVE", "1");
        Tax("TAX4 ACTIVE", "0");
        SeniorLine();
        Total();
        Header("SALES_TAX1STATUS", S("1500312000"));
        Header("SALES_GSTAMT_E", 80.00);
        Header("SALES_OPENMEMB_CODE", S("OSCA-123"));
        Header("SALES_CUSTOMERDESC", S("JUAN CRUZ"));
        Header("SALES_GROSS", 80.00);
        Header("SALES_STATUS", status);
        Settle({{"CS", "CASH", 100.00}}, 80.00, 20.00);
        // The line as the senior discount leaves a VAT-inclusive line at 12 %:
        // 20 % off the price without its VAT.
        Front().ExecSQL("update POS_SALESDTL set SDTL_TAXABLEAMT1 = 100, SDTL_TAX1PCN = 12, SDTL_DISCBYMNY = 20, "
                        "SDTL_NETPRICE = 80 where SDTL_TRANSNO = ?",
                        {m->tblSales.FieldByName("SALES_TRANSNO")->AsInteger()});
    }
};

TEST_F(ReceiptBir, SaleWithASeniorCitizenDiscount) {
    SeniorSale(S("NS"));
    const QStringList receipt = Print();

    const QString invoice = S("INVOICE#: 0000-") + PadNumber(m->tblSales.FieldByName("SALES_RCPTNO")->AsInteger(), 10);
    const qsizetype at = receipt.indexOf(invoice);
    ASSERT_GT(at, 0) << receipt.join('\n').toStdString();
    EXPECT_EQ(receipt[at - 1], QString()); // the empty line before the number

    const QStringList rows = Golden("bir_senior_line.txt");
    EXPECT_EQ(BlockFrom(receipt, Sp(15) + S("TAX EXEMPTION 1"), rows.size()), rows) << receipt.join('\n').toStdString();
    const QStringList totals = Golden("bir_totals.txt");
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), totals.size()), totals) << receipt.join('\n').toStdString();
}

// The same line on the receipt of its voided transaction: the void number
// under the header, the exemption positive, subtotals, tax and nett with a
// minus sign, and the total with the symbol and the minus sign.
TEST_F(ReceiptBir, VoidedTransactionShowsTheLineNegative) {
    Setting("RECEIPT SETTING", "TRANSACTION VOID NO", S("12"));
    SeniorSale(S("TV"));
    m->PrintSaleReceipt(QString());
    QFile f(AppFile(S("Log/TempRcpt.Txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList receipt = QString::fromLocal8Bit(f.readAll()).split(S("\r\n"));

    const qsizetype at = receipt.indexOf(S("VOID#: 0000-0000000012"));
    ASSERT_GT(at, 0) << receipt.join('\n').toStdString();
    EXPECT_EQ(receipt[at - 1], QString());
    EXPECT_LT(IndexStarting(receipt, S("INVOICE#")), 0); // no invoice number under the header
    const QStringList rows = Golden("bir_void_line.txt");
    EXPECT_EQ(BlockFrom(receipt, Sp(15) + S("TAX EXEMPTION 1"), rows.size()), rows) << receipt.join('\n').toStdString();
    EXPECT_TRUE(receipt.contains(S("<TOTAL") + S(" >").repeated(7) + S("P -80.00")))
        << receipt.join('\n').toStdString();
}

// A loan prints its title in place of the total; a returned loan lists only
// the lines returned today.
TEST_F(ReceiptCompose, LoanTitleAndTheLinesReturnedToday) {
    till.AddLine("1003", 1, 5.00);
    till.AddLine("1004", 1, 6.00);
    till.AddLine("1005", 1, 7.00);
    Total();
    Header("SALES_STATUS", S("LO"));
    Settle({}, 18.00, 0);
    const int trans = m->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    const QDateTime today = Clock::Now();
    Front().ExecSQL("update POS_SALESDTL set SDTL_LRDATE = ? where SDTL_TRANSNO = ? and SDTL_PLUNO = '1003'",
                    {today, trans});
    Front().ExecSQL("update POS_SALESDTL set SDTL_LRDATE = ? where SDTL_TRANSNO = ? and SDTL_PLUNO = '1004'",
                    {today.addDays(-1), trans});
    const QString title = S("<") + PadCenter(m->LoanStatusDesc(S("LR")), 20) + S(">");
    const QStringList receipt = Print(S("LR"));
    const QStringList expected{S("Item(s) : 1") + Sp(9) + Sp(10) + S("Qty(s) : 1"), S("-").repeated(40), title};
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), expected.size()), expected) << receipt.join('\n').toStdString();
    for (const QString &line : receipt) EXPECT_FALSE(line.contains(S("TOTAL"))) << line.toStdString();
}

// Lines numbered above 10000 are neither printed nor counted.
TEST_F(ReceiptCompose, LinesNumberedAbove10000AreLeftOut) {
    till.AddLine("1003", 1, 5.00);
    till.AddLine("1004", 1, 6.00);
    Total();
    Settle({{"CS", "CASH", 11.00}}, 11.00, 0);
    Front().ExecSQL("update POS_SALESDTL set SDTL_SEQNO = 10001 where SDTL_TRANSNO = ? and SDTL_PLUNO = '1004'",
                    {m->tblSales.FieldByName("SALES_TRANSNO")->AsInteger()});
    const QStringList receipt = Print();
    EXPECT_TRUE(receipt.contains(S("Item(s) : 1") + Sp(9) + Sp(10) + S("Qty(s) : 1")))
        << receipt.join('\n').toStdString();
}

// The change in two currencies: the whole units in the first, the rest
// converted and rounded in the second; the total in both.
TEST_F(ReceiptCompose, ChangeInTwoCurrencies) {
    m->Settings.MultiCurrencyChange = true;
    m->BalanceChangeRate = S("4000");
    till.AddLine("1003", 1, 6.25);
    Total();
    Settle({{"CS", "CASH", 10.00}}, 6.25, 3.75);
    const QStringList expected = Golden("two_currency_change.txt");
    const QStringList receipt = Print();
    EXPECT_EQ(BlockFrom(receipt, S("Item(s) : "), expected.size()), expected) << receipt.join('\n').toStdString();
}

// The drawer opens once: the first print kicks it and clears the request,
// a second print of the same sale does not kick again.
TEST_F(ReceiptCompose, TheDrawerIsKickedOnceBeforePrinting) {
    SysSettings().Devices.KickDrawer = true;
    SysUtil->UserDrawer = S("1");
    const QString hw = S("HARDWARE SETTING");
    SysSettings().Paths.KelvIniFile->WriteString(hw, S("USE_DRAWER1"), S("1"));
    SysSettings().Paths.KelvIniFile->WriteString(hw, S("PORT_DRAWER1"), S("drawer1.txt"));
    SysSettings().Paths.KelvIniFile->WriteString(hw, S("KICK_DRAWER1_CODE"), S("#$1B#$70#$30#$19#$FA"));
    const QString drawer = SysSettings().Paths.AppPath + S("drawer1.txt");
    QFile::remove(drawer);
    till.AddLine("1003", 1, 5.00);
    Total();
    Settle({{"CS", "CASH", 10.00}}, 5.00, 5.00);
    m->DrawerToOpen = true;
    Print();
    EXPECT_FALSE(m->DrawerToOpen);
    QFile f(drawer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x1b@\x1bp0\x19\xfa"));
    f.close();
    QFile::remove(drawer);
    Print();
    EXPECT_FALSE(QFile::exists(drawer));
}

// With the drawers off nothing is kicked even when a payment asked for it.
TEST_F(ReceiptCompose, NoKickWhileDrawersAreOff) {
    SysSettings().Devices.KickDrawer = false;
    SysUtil->UserDrawer = S("1");
    const QString drawer = SysSettings().Paths.AppPath + S("drawer1.txt");
    QFile::remove(drawer);
    till.AddLine("1003", 1, 5.00);
    Total();
    Settle({{"CS", "CASH", 5.00}}, 5.00, 0);
    m->DrawerToOpen = true;
    Print();
    EXPECT_FALSE(QFile::exists(drawer));
    EXPECT_FALSE(m->DrawerToOpen);
}

// An 80-column counter hands the sale to the template receipt: nothing is
// composed, stored or archived here.
TEST_F(ReceiptCompose, EightyColumnsHandsTheSaleToTheTemplate) {
    Setting("RECEIPT SETTING", "RECEIPT COLUMN", S("80"));
    till.AddLine("1003", 1, 5.00);
    Total();
    Settle({{"CS", "CASH", 5.00}}, 5.00, 0);
    QStringList calls;
    views.OnPrint80ColReceipt = [&](int, bool reprint, const QString &store, const QString &ctrNo,
                                    const QString &transNo, const QString &customer, bool preview) {
        calls << QStringList{reprint ? S("reprint") : S("new"),  store, ctrNo, transNo, customer,
                             preview ? S("preview") : S("print")}
                     .join(QLatin1Char('|'));
    };
    m->PrintSaleReceipt(QString());
    const QString trans = m->tblSales.FieldByName("SALES_TRANSNO")->AsString();
    EXPECT_EQ(calls, QStringList{S("new|S01|C01|") + trans + S("||print")});
    EXPECT_FALSE(QFile::exists(m->ReceiptArchiveFile()));
    EXPECT_TRUE(Front()
                    .SelectValue("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?", {trans.toInt()})
                    .toString()
                    .isEmpty());
}

// Without the sales screen's template the 80-column setting still gets a
// receipt: the 40-column one.
TEST_F(ReceiptCompose, EightyColumnsWithoutTheTemplatePrintsFortyColumns) {
    Setting("RECEIPT SETTING", "RECEIPT COLUMN", S("80"));
    till.AddLine("1003", 1, 5.00);
    Total();
    Settle({{"CS", "CASH", 5.00}}, 5.00, 0);
    const QStringList receipt = Print();
    EXPECT_TRUE(receipt.contains(S("Item(s) : 1") + Sp(9) + Sp(10) + S("Qty(s) : 1")));
}

struct TotalCase {
    const char *name;
    const char *bold;
    bool lpt;
    const char *label;
    std::string expected; // the total line
};
void PrintTo(const TotalCase &c, std::ostream *os) { *os << c.name; }

class ReceiptTotal : public ReceiptCompose, public ::testing::WithParamInterface<TotalCase> {};

// The forms of the total line: double size with its fill of " >", the plain
// form on an LPT printer, the full width without bold, and a label longer
// than its room.
TEST_P(ReceiptTotal, TotalLine) {
    const TotalCase c = GetParam();
    Setting("RECEIPT SETTING", "BOLD_TOTAL", S(c.bold));
    Setting("RECEIPT SETTING", "CHAR_TOTAL", S(c.label));
    const bool lpt = SysSettings().Receipt.Receipt40ColOnLPT;
    SysSettings().Receipt.Receipt40ColOnLPT = c.lpt;
    till.AddLine("1003", 1, 1234.50);
    Total();
    Settle({{"CS", "CASH", 1234.50}}, 1234.50, 0);
    const QStringList receipt = Print();
    SysSettings().Receipt.Receipt40ColOnLPT = lpt;
    const qsizetype count = IndexStarting(receipt, S("Item(s) : "));
    ASSERT_GE(count, 0);
    EXPECT_EQ(receipt.value(count + 2), QString::fromStdString(c.expected)) << receipt.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptTotal,
    ::testing::Values(TotalCase{"BoldDoubleSize", "1", false, "TOTAL", "<TOTAL > > > > > > > 1234.50"},
                      TotalCase{"BoldOnLpt", "1", true, "TOTAL", "TOTAL" + std::string(8, ' ') + "1234.50"},
                      TotalCase{"NotBold", "0", false, "TOTAL", "TOTAL" + std::string(28, ' ') + "1234.50"},
                      TotalCase{"LabelWiderThanItsRoom", "1", false, "GRAND TOTAL TO BE PAID",
                                "<GRAND TOTAL TO BE PAID"}),
    [](const auto &info) { return std::string(info.param.name); });

// With on-line printing the lines went out as they were sold: the tail
// printed at once holds the counts, the plain total, the payment and the
// change, and is kept in its own file.
TEST_F(ReceiptCompose, OnLinePrintingPrintsTheTail) {
    Setting("FRONT POS SETTING", "ON-LINE PRINTING", S("1"));
    till.AddLine("1003", 2, 2.50);
    Total();
    Settle({{"CS", "CASH", 10.00}}, 5.00, 5.00);
    const QString tailFile = AppFile(S("Log/OnLineRp.Txt"));
    QFile::remove(tailFile);
    m->PrintSaleReceipt(QString());
    QFile f(tailFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList tail = QString::fromLocal8Bit(f.readAll()).split(S("\r\n"));
    const QStringList expected{
        QString(), // the line break that opens the count line
        S("Qty(s) : ") + Sp(10) + S("2 Item(s) : ") + Sp(6) + S("1"),
        S("-").repeated(40),
        S("TOTAL") + Sp(30) + S(" 5.00"),
        S("CASH") + Sp(30) + S(" 10.00"),
        S("CHANGE") + Sp(29) + S(" 5.00"),
    };
    EXPECT_EQ(tail.mid(0, expected.size()), expected) << tail.join('\n').toStdString();
}
