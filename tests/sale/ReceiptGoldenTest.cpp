// Whole receipts of fixture sales on the demo till, at a fixed time with the
// shop's fixed header and footer texts, each printed through the sale
// receipt and compared byte for byte with a hand-written receipt of
// tests/golden/receipts: the text stored with the sale and, for the plain
// sale, the receipt file and the archive copy that end in the duplicate line.
#include "ReceiptFixture.h"

#include "shell/GenRoutines.h"
#include "shell/u_SysUtil.h"
#include "support/EscPos.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Receipt text line by line, so that a difference names its line; a bare
// CR or LF is marked so that it shows.
QStringList Lines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\x01"));
    text.replace(QStringLiteral("\n"), QStringLiteral("<LF>")).replace(QStringLiteral("\r"), QStringLiteral("<CR>"));
    return text.split(QLatin1Char('\x01'));
}

QString ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QStringLiteral("<no file %1>").arg(path);
}

} // namespace

class ReceiptGolden;

struct GoldenCase {
    const char *name;
    const char *golden;
    // Settings of the counter, written before the sale module is made.
    std::function<void(ReceiptGolden &)> counter;
    // The sale, rung up and written.
    std::function<void(ReceiptGolden &)> sale;
    const char *loanStatus = "";
};
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }

class ReceiptGolden : public ReceiptFixture, public ::testing::WithParamInterface<GoldenCase> {
public:
    // The shop's texts as the setup program stores them: one line each with
    // escaped line breaks.
    void ShopTexts() {
        auto text = [](const char *key, const char *value) {
            SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("RECEIPT SETTING"), QString::fromLatin1(key),
                                                         EscapeNewLines(QString::fromLatin1(value)));
        };
        text("HEADER", "DEMO MART\r\nNo. 1 Jalan Utama\r\n\r\nTel 03-1234 5678");
        text("FOOTER", "Thank you\r\nPlease come again");
        text("HEADER FOR BIR", "DEMO MART\r\nVAT REG TIN 000-123-456-000\r\n\r\nMIN 1234567890");
        text("FOOTER FOR BIR INVOICE", "THIS SERVES AS AN OFFICIAL RECEIPT");
        text("HEADER FOR BIR VOID", "DEMO MART\r\n\r\nVOID SLIP\r\nTIN 000-123");
        text("FOOTER FOR BIR VOID", "THIS IS NOT AN OFFICIAL RECEIPT\r\n\r\nVOID");
        SysSettings().Paths.KelvIniFile->WriteInteger(QStringLiteral("RECEIPT SETTING"),
                                                      QStringLiteral("HEADER ALIGNMENT"), 0);
        SysSettings().Paths.KelvIniFile->WriteInteger(QStringLiteral("RECEIPT SETTING"),
                                                      QStringLiteral("HEADER LINE DHDW"), 1);
    }

    // Prints the receipt of the case's sale; its transaction number.
    int PrintCase(const GoldenCase &c) {
        ShopTexts();
        if (c.counter) c.counter(*this);
        m = &Create();
        su->UserName = QStringLiteral("Cashier 1");
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
        m->StartNextSale();
        c.sale(*this);
        const int trans = TransNo();
        m->PrintSaleReceipt(QString::fromLatin1(c.loanStatus));
        return trans;
    }
};

TEST_P(ReceiptGolden, StoredReceiptIsTheHandWrittenOne) {
    const GoldenCase &c = GetParam();
    const int trans = PrintCase(c);
    const QString stored = StoredReceipt(trans);
    const QString golden = GoldenText(QString::fromLatin1(c.golden));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Lines(stored), Lines(golden));
    EXPECT_EQ(stored, golden);
}

namespace {

void PlainCashSale(ReceiptGolden &t) {
    t.till.AddLine("1002", 2, 3.20);
    t.till.AddLine("1001", 1, 1.50);
    t.till.AddLine("1009", 1, 2.00);
    t.till.TotalFromLines();
    t.Settle({{"CS", "CASH", 20.00}}, 9.90, 10.10);
}

// A card, a tracked voucher and cash; the cash gives the change.
void SeveralPayments(ReceiptGolden &t) {
    t.m->Settings.RunVoucherTracking = true;
    t.till.AddLine("1001", 4, 1.50);
    t.till.AddLine("1002", 3, 3.20);
    t.till.TotalFromLines();
    t.Settle({{"CR", "VISA", 5.00, 1, "REF 77", "", "VISA", "4111111111111111", "J TAN"},
              {"VC", "VOUCHER", 5.00, 1, "", "", "", "", "", "VC", "V0001"},
              {"CS", "CASH", 10.00}},
             15.60, 4.40);
}

// A percentage and an amount discount on the lines, then 10 % off the
// subtotal.
void Discounts(ReceiptGolden &t) {
    TDataSet &a = t.Line("1001", 2, 1.50);
    a.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(10);
    a.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.30);
    a.FieldByName("SDTL_DISCDESC")->SetAsString("MEMBER 10%");
    a.FieldByName("SDTL_NETPRICE")->SetAsFloat(2.70);
    a.Post();
    TDataSet &b = t.Line("1002", 1, 3.20);
    b.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.20);
    b.FieldByName("SDTL_DISCDESC")->SetAsString("ITEM DISC");
    b.FieldByName("SDTL_NETPRICE")->SetAsFloat(3.00);
    b.Post();
    t.till.TotalFromLines();
    t.Header("SALES_SUBTOTALDISCPCN", 10);
    t.Header("SALES_SUBTOTALDISCMNY", 0.57);
    t.Header("SALES_DISCDESC", QStringLiteral("STAFF 10%"));
    t.Settle({{"CS", "CASH", 10.00}}, 5.13, 4.87);
}

void TaxTwoSlotsCounter(ReceiptGolden &t) {
    t.Tax("TAX1 DESCRIPTION", "SALES TAX 6%");
    t.Tax("TAX2 DESCRIPTION", "SERVICE TAX 10%");
    for (const char *k : {"TAX1 STATUS", "TAX2 STATUS", "TAX3 STATUS", "TAX4 STATUS"}) t.Tax(k, "150020600001");
}

void TaxTwoSlots(ReceiptGolden &t) {
    t.till.AddLine("1001", 2, 1.50);
    t.till.AddLine("1002", 1, 3.20);
    t.till.TotalFromLines();
    t.Header("SALES_TAXABLEAMT1", 3.00);
    t.Header("SALES_TAX1", 0.18);
    t.Header("SALES_TAXABLEAMT2", 3.20);
    t.Header("SALES_TAX2", 0.32);
    t.Header("SALES_TAXAMT", 0.50);
    t.Settle({{"CS", "CASH", 10.00}}, 6.70, 3.30);
}

void BirCounter(ReceiptGolden &t) {
    t.Setting("FRONT POS SETTING", "DISPLAY CURRENCY SYMBOL", QStringLiteral("P"));
    t.Setting("RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 1", QStringLiteral("1"));
    t.Setting("RECEIPT SETTING", "DISPLAY CUSTOMER REMARK 2", QStringLiteral("1"));
    t.Tax("TAX1 DESCRIPTION", "VAT 12%");
    t.Tax("TAX1 STATUS", "150031200000");
    t.Tax("TAX1 ACTIVE", "1");
    t.Tax("TAX2 ACTIVE", "0");
    t.Tax("TAX3 ACTIVE", "1");
    t.Tax("TAX4 ACTIVE", "0");
}

// A VAT-inclusive line of 112.00 at 12 % with a senior citizen's 20 %
// taken off the price without its VAT, to a customer with an ID.
void BirSeniorSale(ReceiptGolden &t, const QString &status) {
    t.m->Settings.EnableBir = true;
    t.m->Settings.DisplayInvoiceNo = true;
    t.m->Settings.DisplayVoidNo = true;
    t.SeniorLine();
    t.till.TotalFromLines();
    t.Header("SALES_TAX1STATUS", QStringLiteral("1500312000"));
    t.Header("SALES_GSTAMT_E", 80.00);
    t.Header("SALES_OPENMEMB_CODE", QStringLiteral("OSCA-123"));
    t.Header("SALES_CUSTOMERDESC", QStringLiteral("JUAN CRUZ"));
    t.Header("SALES_GROSS", 80.00);
    t.Header("SALES_STATUS", status);
    t.Settle({{"CS", "CASH", 100.00}}, 80.00, 20.00);
    // The line as the senior discount leaves it, which the sale core's own
    // discount steps do not compute: 20 % off the price without its VAT.
    t.Front().ExecSQL("update POS_SALESDTL set SDTL_TAXABLEAMT1 = 100, SDTL_TAX1PCN = 12, SDTL_DISCBYMNY = 20, "
                      "SDTL_NETPRICE = 80 where SDTL_TRANSNO = ?",
                      {t.TransNo()});
}

void BirSale(ReceiptGolden &t) { BirSeniorSale(t, QStringLiteral("NS")); }

// The same sale voided: the counter's twelfth void.
void BirVoidCounter(ReceiptGolden &t) {
    BirCounter(t);
    t.Setting("RECEIPT SETTING", "TRANSACTION VOID NO", QStringLiteral("12"));
}
void BirVoidedSale(ReceiptGolden &t) { BirSeniorSale(t, QStringLiteral("TV")); }

// A sale paid by voucher and cash, then voided.
void VoidedSale(ReceiptGolden &t) {
    t.m->Settings.RunVoucherTracking = true;
    t.till.AddLine("1001", 1, 1.50);
    t.till.AddLine("1002", 1, 3.20);
    t.till.TotalFromLines();
    t.Header("SALES_STATUS", QStringLiteral("TV"));
    t.Settle({{"VC", "VOUCHER", 2.00, 1, "", "", "", "", "", "VC", "V0001"}, {"CS", "CASH", 2.70}}, 4.70, 0);
}

// Three bottles and 0.750 kg of bananas at 4.00 a kilogram with their 10 %
// off, as the demo's weight label 220000900750 rings them up: the weight
// keeps its decimals on its line and in the quantity total.
void WeighedSale(ReceiptGolden &t) {
    t.till.AddLine("1001", 3, 1.50);
    TDataSet &b = t.Line("1009", 0.75, 4.00);
    b.FieldByName("SDTL_SHORTDESC")->SetAsString("BANANAS");
    b.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(10);
    b.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.30);
    b.FieldByName("SDTL_DISCDESC")->SetAsString("FRESH 10% OFF");
    b.FieldByName("SDTL_NETPRICE")->SetAsFloat(2.70);
    b.Post();
    t.till.TotalFromLines();
    t.Settle({{"CS", "CASH", 10.00}}, 7.20, 2.80);
}

// Two items given out on loan: no charge and no payment.
void LoanOut(ReceiptGolden &t) {
    for (auto [plu, price] : {std::pair{"1001", 1.50}, std::pair{"1002", 3.20}}) {
        TDataSet &l = t.Line(QString::fromLatin1(plu), 1, price);
        l.FieldByName("SDTL_STATUS")->SetAsString("LO");
        l.Post();
    }
    t.till.TotalFromLines();
    t.Header("SALES_STATUS", QStringLiteral("LO"));
    t.Settle({}, 4.70, 0);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Sales, ReceiptGolden,
    ::testing::Values(GoldenCase{"PlainCashSale", "whole_plain_cash_sale.txt", {}, PlainCashSale},
                      GoldenCase{"SeveralPaymentsWithChange", "whole_several_payments.txt", {}, SeveralPayments},
                      GoldenCase{"LineAndSubtotalDiscounts", "whole_discounts.txt", {}, Discounts},
                      GoldenCase{"TaxInTwoSlots", "whole_tax_two_slots.txt", TaxTwoSlotsCounter, TaxTwoSlots},
                      GoldenCase{"BirSeniorSale", "whole_bir_sale.txt", BirCounter, BirSale},
                      GoldenCase{"BirTransactionVoid", "whole_bir_void.txt", BirVoidCounter, BirVoidedSale},
                      GoldenCase{"TransactionVoid", "whole_void.txt", {}, VoidedSale},
                      GoldenCase{"LoanOut", "whole_loan_out.txt", {}, LoanOut, "LO"},
                      GoldenCase{"WeighedItem", "whole_weighed_sale.txt", {}, WeighedSale}),
    [](const ::testing::TestParamInfo<GoldenCase> &i) { return std::string(i.param.name); });

// The receipt file the printer printed from and the archive copy of the
// sale hold the stored text and, after it, the line of the duplicate.
TEST_F(ReceiptGolden, ReceiptFileAndArchiveEndInTheDuplicateLine) {
    PrintCase(GoldenCase{"PlainCashSale", "", {}, PlainCashSale});
    const QString golden = GoldenText(QStringLiteral("whole_plain_cash_sale_duplicate.txt"));
    ASSERT_FALSE(golden.isEmpty());
    const QString file = ReadFile(AppFile(QStringLiteral("Log/TempRcpt.Txt")));
    EXPECT_EQ(Lines(file), Lines(golden));
    EXPECT_EQ(file, golden);
    EXPECT_EQ(ReadFile(m->ReceiptArchiveFile()), golden);
}

// The weighed sale on paper: the receipt printer's bytes, decoded, read the
// hand-written receipt line for line, the double-size lines without their
// markers.
TEST_F(ReceiptGolden, AWeighedItemPrintsItsWeightOnThePaper) {
    QFile::remove(AppFile(QStringLiteral("printer.txt")));
    PrintCase(GoldenCase{"WeighedItem", "", {}, WeighedSale});
    QFile printer(AppFile(QStringLiteral("printer.txt")));
    ASSERT_TRUE(printer.open(QIODevice::ReadOnly));
    const QStringList printed = escpos::Decode(printer.readAll());
    const QStringList paper = escpos::PaperRead(printed);
    QStringList golden = GoldenText(QStringLiteral("whole_weighed_sale_paper.txt")).split(QStringLiteral("\r\n"));
    golden.removeLast(); // after the last line end
    ASSERT_FALSE(golden.isEmpty());
    const qsizetype start = paper.indexOf(golden.first());
    ASSERT_GE(start, 0) << printed.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(paper.mid(start, golden.size()), golden);
    EXPECT_TRUE(escpos::Unknown(printed).isEmpty()) << printed.join(QStringLiteral(" | ")).toStdString();

    // The day's journal keeps the weight as printed.
    QFile journal(AppFile(QStringLiteral("Log/RCPT/S01/JOURNAL/C01_20260310.txt")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString kept = QString::fromLatin1(journal.readAll());
    EXPECT_TRUE(kept.contains(golden.at(8))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(golden.at(12))) << kept.toStdString();
}

// Under a quantity picture without decimals ("#0", the program's default)
// the weight still keeps its grams: 0.750, and 3.750 in all, never 1 and 4.
TEST_F(ReceiptGolden, AWeighedItemKeepsItsGramsUnderAWholeNumberPicture) {
    struct Picture {
        QString kept = SysSettings().Formats.QtyPicture;
        Picture() { SysSettings().Formats.QtyPicture = QStringLiteral("#0"); }
        ~Picture() { SysSettings().Formats.QtyPicture = kept; }
    } wholeNumbers;
    const int trans = PrintCase(GoldenCase{"WeighedItem", "", {}, WeighedSale});
    const QString stored = StoredReceipt(trans);
    const QString golden = GoldenText(QStringLiteral("whole_weighed_sale_picture_0.txt"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Lines(stored), Lines(golden));
    EXPECT_EQ(stored, golden);
}

// The demo shop's own receipt, as a new shop first sees it: its name,
// address and registration on top, its footer below, and the member named
// once in the customer block with her points.
TEST_F(ReceiptGolden, DemoShopReceiptOfAMembersCashSale) {
    m = &Create();
    su->UserName = QStringLiteral("Cashier 1");
    Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
    m->StartNextSale();
    till.AddLine("1001", 2, 1.50);
    till.AddLine("1002", 1, 3.20);
    till.TotalFromLines();
    Header("SALES_CUSTOMERID", QStringLiteral("M001"));
    Header("SALES_CUSTOMERDESC", QStringLiteral("ALICE TAN"));
    Settle({{"CS", "CASH", 10.00}}, 6.20, 3.80);
    const int trans = TransNo();
    m->PrintSaleReceipt(QString());
    const QString stored = StoredReceipt(trans);
    const QString golden = GoldenText(QStringLiteral("demo_member_cash_sale.txt"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Lines(stored), Lines(golden));
    EXPECT_EQ(stored, golden);
}
