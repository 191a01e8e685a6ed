// The India GST receipt of fixture sales on the demo till, at a fixed time
// with the shop's fixed header and footer, compared byte for byte with
// hand-written receipts of tests/golden/receipts: the HSN tax summaries by
// code and by line, in both column layouts, within the state and across
// states; the total in double size and on an LPT printer; a loan return, a
// deposit and the tail of on-line printing. Then the hand-overs: BIR before
// India, and the 80-column template.
#include "ReceiptFixture.h"
#include "platform/Latin1.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "promotions/dm_FCustomer.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"

#include <QDate>
#include <QTime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A sale line with the HSN code and GST rates its item's price row gives.
struct HsnLine {
    const char *plu;
    double qty, price;
    const char *hsn;
    double sgst, cgst, igst;
    const char *withPurchase = "";
    const char *promoter = "";
    int returnedDaysAgo = -1; // a loan line's return date; none when negative
};

// Text line by line, so that a difference names its line.
QStringList Lines(const QString &text) { return text.split(S("\r\n")); }

QString ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : S("<no file ") + path + S(">");
}

// Three lines, two of HSN 0401 at 9 % + 9 % and one of an eight-digit HSN
// at 2.5 % + 2.5 %: 160.00, with 11.80 SGST and 11.80 CGST.
const std::vector<HsnLine> kThreeLines{{"1001", 2, 50.00, "0401", 9, 9, 18},
                                       {"1002", 1, 20.00, "0401", 9, 9, 18},
                                       {"1009", 1, 40.00, "19059020", 2.5, 2.5, 5}};

} // namespace

class IndiaGstReceipt;

struct IndiaCase {
    const char *name;
    const char *golden;
    bool grouped;
    int format;
    std::function<void(IndiaGstReceipt &)> sale;
    const char *loanStatus = "";
    bool lpt = false;
};
void PrintTo(const IndiaCase &c, std::ostream *os) { *os << c.name; }

class IndiaGstReceipt : public ReceiptFixture {
public:
    TestSaleViews &Views() { return views; }
    void TearDown() override {
        SysSettings().Receipt.Receipt40ColOnLPT = m_lpt;
        TdmFCustomer::TaxMode = 0;
        Clock::Set(QDateTime());
    }

    // The shop's texts and an India GST counter: SGST, CGST and IGST in tax
    // slots 1 to 3, each added on top of the price.
    void Counter(bool grouped, int format) {
        auto text = [](const char *key, const char *value) {
            SysSettings().Paths.KelvIniFile->WriteString(S("RECEIPT SETTING"), S(key), EscapeNewLines(S(value)));
        };
        text("HEADER", "DEMO MART\r\nNo. 1 Jalan Utama\r\n\r\nTel 03-1234 5678");
        text("FOOTER", "Thank you\r\nPlease come again");
        SysSettings().Paths.KelvIniFile->WriteInteger(S("RECEIPT SETTING"), S("HEADER ALIGNMENT"), 0);
        SysSettings().Paths.KelvIniFile->WriteInteger(S("RECEIPT SETTING"), S("HEADER LINE DHDW"), 1);
        Setting("FRONT POS SETTING", "ENABLE_INDIA_GST", S("1"));
        Setting("FRONT POS SETTING", "INDIA_RECEIPT_FORMAT", QString::number(format));
        Setting("FRONT POS SETTING", "GROUP_INDIA_TAXCODE", S(grouped ? "1" : "0"));
        Setting("TAX", "TAX 1", S("SGST"));
        Setting("TAX", "TAX 2", S("CGST"));
        Setting("TAX", "TAX 3", S("IGST"));
        Tax("TAX1 DESCRIPTION", "GST STATE");
        Tax("TAX2 DESCRIPTION", "GST CENTRAL");
        Tax("TAX3 DESCRIPTION", "GST INTEGRATED");
        for (const char *k : {"TAX1 STATUS", "TAX2 STATUS", "TAX3 STATUS", "TAX4 STATUS"}) Tax(k, "150020000001");
        for (const char *k : {"TAX1 ACTIVE", "TAX2 ACTIVE", "TAX3 ACTIVE"}) Tax(k, "1");
        Tax("TAX4 ACTIVE", "0");
    }

    // The module on the counter, at 10 March 2026 14:05, with a new sale.
    void Open() {
        m = &Create();
        su->UserName = S("Cashier 1");
        TdmFCustomer::TaxMode = 1;
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
        m->StartNextSale();
    }

    // The lines rung up (status "LO" for goods on loan) and the header's
    // totals from them.
    void Ring(const std::vector<HsnLine> &lines, const char *status = "") {
        for (const HsnLine &h : lines) {
            TDataSet &l = Line(S(h.plu), h.qty, h.price);
            if (*status) l.FieldByName("SDTL_STATUS")->SetAsString(S(status));
            l.Post();
        }
        till.TotalFromLines();
    }

    // The GST fields of the written lines as adding each line sets them from
    // its item's price row: HSN code, rates, the line's amount taxable in
    // the three slots, each slot's tax added on top at half-cent rounding.
    void StampLines(const std::vector<HsnLine> &lines) {
        const QString status = S("1500201000");
        for (const HsnLine &h : lines) {
            const bool taxed = *h.hsn != 0;
            const double taxable = taxed ? h.qty * h.price : 0;
            const QVariant returned = h.returnedDaysAgo < 0 ? QVariant(QMetaType::fromType<QDateTime>())
                                                            : QVariant(Clock::Now().addDays(-h.returnedDaysAgo));
            Front().ExecSQL("update POS_SALESDTL set SDTL_CASHBILLNO = ?, SDTL_TAX1PCN = ?, SDTL_TAX2PCN = ?, "
                            "SDTL_TAX3PCN = ?, SDTL_TAXABLEAMT1 = ?, SDTL_TAXABLEAMT2 = ?, SDTL_TAXABLEAMT3 = ?, "
                            "SDTL_TAX1STATUS = ?, SDTL_TAX2STATUS = ?, SDTL_TAX3STATUS = ?, SDTL_WITHPURCHASE = ?, "
                            "SDTL_PROMOTERID = ?, SDTL_LRDATE = ? where SDTL_TRANSNO = ? and SDTL_PLUNO = ?",
                            {S(h.hsn), h.sgst, h.cgst, h.igst, taxable, taxable, taxable, status, status, status,
                             S(h.withPurchase), S(h.promoter), returned, TransNo(), S(h.plu)});
        }
    }

    // The header's GST of a sale within the state (SGST and CGST) or across
    // states (IGST).
    void IntraStateTaxes(double taxable, double eachTax) {
        Header("SALES_TAX1STATUS", S("1500201000"));
        Header("SALES_TAX2STATUS", S("1500201000"));
        Header("SALES_TAXABLEAMT1", taxable);
        Header("SALES_TAX1", eachTax);
        Header("SALES_TAXABLEAMT2", taxable);
        Header("SALES_TAX2", eachTax);
        Header("SALES_TAXAMT", 2 * eachTax);
    }
    void InterStateTaxes(double taxable, double tax) {
        m->InterStateSale = true;
        Header("SALES_TAX3STATUS", S("1500201000"));
        Header("SALES_TAXABLEAMT3", taxable);
        Header("SALES_TAX3", tax);
        Header("SALES_TAXAMT", tax);
    }

    // A cash sale of the lines with its header's GST.
    void CashSale(const std::vector<HsnLine> &lines, double taxable, double eachTax, double net, double cash) {
        Ring(lines);
        IntraStateTaxes(taxable, eachTax);
        Settle({{"CS", "CASH", cash}}, net, cash - net);
        StampLines(lines);
    }

    // Prints the receipt of the case's sale; its transaction number.
    int PrintCase(const IndiaCase &c) {
        Counter(c.grouped, c.format);
        Open();
        m_lpt = SysSettings().Receipt.Receipt40ColOnLPT;
        SysSettings().Receipt.Receipt40ColOnLPT = c.lpt;
        c.sale(*this);
        const int trans = TransNo();
        m->PrintSaleReceipt(S(c.loanStatus));
        return trans;
    }

private:
    bool m_lpt = false;
};

class IndiaGstGolden : public IndiaGstReceipt, public ::testing::WithParamInterface<IndiaCase> {};

TEST_P(IndiaGstGolden, StoredReceiptIsTheHandWrittenOne) {
    const IndiaCase &c = GetParam();
    const int trans = PrintCase(c);
    const QString stored = StoredReceipt(trans);
    const QString golden = GoldenText(S(c.golden));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Lines(stored), Lines(golden));
    EXPECT_EQ(stored, golden);
}

namespace {

void IntraThreeLines(IndiaGstReceipt &t) { t.CashSale(kThreeLines, 160.00, 11.80, 183.60, 200.00); }

// With a summary per line: a sales person's line comes before the summary
// of the line above it; a line without HSN code among the with-purchase
// lines is followed by a summary of the empty code.
void IntraWithPurchase(IndiaGstReceipt &t) {
    t.Setting("RECEIPT SETTING", "PRINT SALES PERSON ON RECEIPT", S("1"));
    t.CashSale({{"1001", 1, 50.00, "0401", 9, 9, 18},
                {"1009", 1, 40.00, "19059020", 2.5, 2.5, 5, "", "SP7"},
                {"1005", 1, 10.00, "", 0, 0, 0, "PWP01"},
                {"1006", 1, 20.00, "0402", 6, 6, 12, "PWP01"}},
               110.00, 6.70, 133.40, 150.00);
}

// A 15-character HSN code stays on its tax line, a 16-character one gets a
// line of its own; the customer's GST details head the receipt.
void InterStateCustomer(IndiaGstReceipt &t) {
    const std::vector<HsnLine> lines{{"1001", 2, 50.00, "040110203040506", 9, 9, 18},
                                     {"1002", 1, 20.00, "040110203040506", 9, 9, 18},
                                     {"1009", 1, 40.00, "1905902012345678", 2.5, 2.5, 5}};
    t.Ring(lines);
    t.Header("SALES_CUSTOMERGSTNO", S("29ABCDE1234F1Z5"));
    t.Header("SALES_CUSTOMERDESC", S("ACME TRADERS"));
    t.Header("SALES_CUSTOMERADD1", S("12 MG ROAD"));
    t.Header("SALES_CUSTOMERADD2", S("BENGALURU"));
    t.Header("SALES_CUSTOMERTEL", S("080-2222 3333"));
    t.InterStateTaxes(160.00, 23.60);
    t.Settle({{"CS", "CASH", 200.00}}, 183.60, 16.40);
    t.StampLines(lines);
}

void IntraPerLineLongCode(IndiaGstReceipt &t) {
    t.CashSale({{"1001", 1, 50.00, "0401", 9, 9, 18}, {"1009", 1, 40.00, "1905902012345678", 2.5, 2.5, 5}}, 90.00, 5.50,
               101.00, 101.00);
}

// Three lines lent out; two come back today, one came back yesterday.
void LoanReturn(IndiaGstReceipt &t) {
    const std::vector<HsnLine> lines{{"1001", 1, 50.00, "0401", 9, 9, 18, "", "", 0},
                                     {"1002", 1, 20.00, "0401", 9, 9, 18, "", "", 1},
                                     {"1009", 1, 40.00, "19059020", 2.5, 2.5, 5, "", "", 0}};
    t.Ring(lines, "LO");
    t.Header("SALES_TAX1STATUS", S("1500201000"));
    t.Header("SALES_STATUS", S("LO"));
    t.Settle({}, 110.00, 0);
    t.StampLines(lines);
}

// A sale of 118.00 suspended with a deposit of 50.00 paid in cash.
void Deposit(IndiaGstReceipt &t) {
    const std::vector<HsnLine> lines{{"1001", 2, 50.00, "0401", 9, 9, 18}};
    t.Ring(lines);
    t.IntraStateTaxes(100.00, 9.00);
    t.Header("SALES_STATUS", S("SP"));
    t.Header("SALES_REMARK1", S("COLLECT FRIDAY"));
    t.m->DepositAmount = Currency::FromDouble(50.00);
    t.m->DepositRequired = Currency::FromDouble(50.00);
    t.m->SplitLink = 0;
    t.m->SplitLink2 = 0;
    t.Settle({{"CS", "CASH", 50.00}}, 118.00, 0);
    t.StampLines(lines);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Sales, IndiaGstGolden,
    ::testing::Values(IndiaCase{"IntraStateByCodeWide", "india_intra_grouped_f0.txt", true, 0, IntraThreeLines},
                      IndiaCase{"IntraStatePerLineWide", "india_intra_perline_f0.txt", false, 0, IntraWithPurchase},
                      IndiaCase{"InterStateByCodeNarrow", "india_inter_grouped_f1.txt", true, 1, InterStateCustomer},
                      IndiaCase{"IntraStatePerLineNarrow", "india_intra_perline_f1.txt", false, 1,
                                IntraPerLineLongCode},
                      IndiaCase{"TotalOnLptPrinter", "india_lpt_total.txt", true, 0, IntraThreeLines, "", true},
                      IndiaCase{"LoanReturn", "india_loan_return.txt", true, 0, LoanReturn, "LR"},
                      IndiaCase{"DepositSuspend", "india_deposit.txt", true, 0, Deposit}),
    [](const ::testing::TestParamInfo<IndiaCase> &i) { return std::string(i.param.name); });

// With on-line printing the lines went out as they were sold: the tail
// printed at once, kept in its own file, holds the counts, the taxes, the
// plain total, the payment and the change.
TEST_F(IndiaGstReceipt, OnLinePrintingTail) {
    Setting("FRONT POS SETTING", "ON-LINE PRINTING", S("1"));
    const QString tailFile = AppFile(S("Log/OnLineRp.Txt"));
    QFile::remove(tailFile);
    PrintCase(IndiaCase{"OnLine", "", true, 0, [](IndiaGstReceipt &t) {
                            t.CashSale({{"1001", 2, 50.00, "0401", 9, 9, 18}}, 100.00, 9.00, 118.00, 150.00);
                        }});
    const QString tail = ReadFile(tailFile);
    const QString golden = GoldenText(S("india_online_tail.txt"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Lines(tail), Lines(golden));
    EXPECT_EQ(tail, golden);
}

// A CGST slot that is not active prints no CGST line, while the narrow
// layout's total under the summary still adds the CGST.
TEST_F(IndiaGstReceipt, InactiveCgstSlotStillCountsInTheNarrowTotal) {
    PrintCase(IndiaCase{"NoCgst", "", true, 1, [](IndiaGstReceipt &t) {
                            t.Tax("TAX2 ACTIVE", "0");
                            t.CashSale({{"1001", 2, 50.00, "0401", 9, 9, 18}}, 100.00, 9.00, 118.00, 118.00);
                        }});
    const QStringList receipt = Lines(StoredReceipt(TransNo()));
    const QStringList expected{
        S("TAXABLE AMOUNT 1") + Sp(9) + Sp(8) + S("100.00"),
        S("HSN:0401") + Sp(11) + S("SGST     9%     9.00"), // the last summary: no blank before the label
        Sp(29) + S("----------"),
        Sp(33) + S("118.00"),
    };
    const qsizetype at = receipt.indexOf(expected[0]);
    ASSERT_GE(at, 0) << receipt.join('\n').toStdString();
    EXPECT_EQ(receipt.mid(at, expected.size()), expected) << receipt.join('\n').toStdString();
}

// With BIR on as well, the BIR format prints the receipt: no HSN summary.
TEST_F(IndiaGstReceipt, BirWinsOverIndiaGst) {
    PrintCase(IndiaCase{"Bir", "", true, 0, [](IndiaGstReceipt &t) {
                            t.m->Settings.EnableBir = true;
                            IntraThreeLines(t);
                        }});
    const QString stored = StoredReceipt(TransNo());
    EXPECT_TRUE(stored.contains(S("Item(s) : 3"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(S("HSN:"))) << stored.toStdString();
}

// An 80-column counter hands the sale to the template receipt: nothing is
// composed, stored or archived here.
TEST_F(IndiaGstReceipt, EightyColumnsHandsTheSaleToTheTemplate) {
    Setting("RECEIPT SETTING", "RECEIPT COLUMN", S("80"));
    static QStringList calls;
    calls.clear();
    const int trans = PrintCase(IndiaCase{
        "Eighty", "", true, 0, [](IndiaGstReceipt &t) {
            t.Views().OnPrint80ColReceipt = [](int source, bool reprint, const QString &store, const QString &ctrNo,
                                               const QString &transNo, const QString &customer, bool preview) {
                calls << QString::number(source) + S(reprint ? "|reprint|" : "|new|") + store + S("|") + ctrNo +
                             S("|") + transNo + S("|") + customer + S(preview ? "|preview" : "|print");
            };
            t.Header("SALES_CUSTOMERID", S("CUST01"));
            IntraThreeLines(t);
        }});
    EXPECT_EQ(calls, QStringList{S("0|new|S01|C01|") + QString::number(trans) + S("|CUST01|print")});
    EXPECT_TRUE(StoredReceipt(trans).isEmpty());
    EXPECT_FALSE(QFile::exists(m->ReceiptArchiveFile()));
}

// The India format shows a customer's loyalty points from the till's own
// balance even with an outside CRM, and no CRM point line.
TEST_F(IndiaGstReceipt, LoyaltyPointsWhateverTheOutsideCrm) {
    be->dbGavAppData.ExecSQL("insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE) values ('K1', 'MEMBER', 'S')");
    be->dbGavStkData.ExecSQL("insert into SAL_CUSTOMER_BAL (CB_CODE, CB_TPOINT) values ('K1', 25)");
    su->CustCalculate = true;
    su->PointCalculation = 0;
    const int trans = PrintCase(IndiaCase{"Crm", "", true, 0, [](IndiaGstReceipt &t) {
                                              t.m->Settings.CrmOn = true;
                                              t.m->Settings.MirbleShowPoint = true;
                                              t.Header("SALES_CUSTOMERID", S("K1"));
                                              t.Header("SALES_CUSTOMERDESC", S("MEMBER"));
                                              IntraThreeLines(t);
                                          }});
    const QStringList receipt = Lines(StoredReceipt(trans));
    const QStringList expected{
        S("-").repeated(40),
        S("CUSTOMER :") + Sp(28) + S("K1"),
        Sp(34) + S("MEMBER"),
        Sp(40),
        S("LOYALTY POINTS"),
        S("  OPENING:") + Sp(25) + S("25.00"),
        S("  EARNED :") + Sp(26) + S("0.00"),
        S("  BALANCE:") + Sp(25) + S("25.00"),
        S("CHANGE") + Sp(29) + S("16.40"),
    };
    const qsizetype at = receipt.indexOf(expected[1]);
    ASSERT_GT(at, 0) << receipt.join('\n').toStdString();
    EXPECT_EQ(receipt.mid(at - 1, expected.size()), expected) << receipt.join('\n').toStdString();
}
