// Whole X readings of small shifts made row by row, compared byte for byte
// with the readings of tests/golden/closing, which were worked out by hand
// from these rows: the BIR layout under zero skip after earlier shifts and
// closed days (and the same shift for a group that sees only its
// declaration), tax inside the prices with two foreign currencies declared
// and every operator's sales, and the vouchers, complimentary sales and the
// tenders that do or do not count as cash in the drawer.
#include "ClosingFixture.h"
#include "closing/ShiftTotalisers.h"
#include "closing/XReading.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"

#include <QFile>
#include <tuple>
#include <vector>

namespace {

using namespace closing_test;

// A reading of tests/golden/closing as it is stored: every line feed of the
// file a CR LF.
QString GoldenText(const QString &name) {
    QFile f(S(POS_SOURCE_DIR "/tests/golden/closing/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    QString text = QString::fromUtf8(f.readAll());
    text.replace(S("\r\n"), S("\n"));
    text.replace(S("\n"), S("\r\n"));
    return text;
}

// A text line by line, so that a difference names its line.
QStringList Lines(QString text) {
    text.replace(S("\r\n"), S("\x01"));
    text.replace(S("\n"), S("<LF>")).replace(S("\r"), S("<CR>"));
    return text.split(QLatin1Char('\x01'));
}

struct TTender {
    QString code, desc;
    double payAmt = 0, actPaid = 0;
    QString ccType{};
    double roundAdj = 0;
};

// A sale of one line as the till leaves it: the line after its item
// discount, the header's subtotal discount or store voucher and premium,
// its bucket-1 tax and tax-exempt total, and its tenders.
struct TShiftSale {
    int trans = 0;
    QString shift;
    QString oper = QStringLiteral("C01");
    QString status = QStringLiteral("NS");
    QString plu = QStringLiteral("P1");
    double qty = 1;
    double lineNet = 0;
    double lineDisc = 0;
    QString discType{};
    double subtotalDisc = 0;
    QString subDiscType{};
    QString discDesc{};
    double premium = 0;
    double roundAdj = 0;
    double taxable = 0, tax = 0;
    double exemptTotal = 0;
    std::vector<TTender> tenders{};
};

class XReadingGoldenTest : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        h->su->UserName = S("Cashier 1");
        for (const char *t : {"POS_PAYSUMM", "POS_VOIDITEM", "POS_TRANSVOID", "POS_ACTIVITIES", "MAS_PAYMENT"})
            Front().ExecSQL(S("delete from ") + S(t));
    }
    void TearDown() override {
        Clock::Set(QDateTime());
        ClosingFixture::TearDown();
    }

    void Sale(const TShiftSale &s) {
        const QDateTime at(QDate(2026, 12, 15), QTime(8, 0).addSecs(s.trans * 600));
        Front().ExecSQL(
            S("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, SALES_DATETIME, "
              "SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_GROSS, SALES_SUBTOTALDISCMNY, "
              "SALES_SUBDISCTYPE, SALES_DISCDESC, SALES_PREMIUM, SALES_NETSALES, SALES_ROUND_ADJ, SALES_GSTAMT_S, "
              "SALES_GSTTAX_S, SALES_TAXEXEMPT1TOT) values ('S01', 'C01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?)"),
            {s.trans, s.oper, at, s.trans, s.shift, s.status, s.qty, s.lineNet, s.subtotalDisc, Null(s.subDiscType),
             Null(s.discDesc), s.premium, s.lineNet - s.subtotalDisc + s.premium, s.roundAdj, s.taxable, s.tax,
             s.exemptTotal});
        Front().ExecSQL(
            S("insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, SDTL_DTLLINK, SDTL_STATUS, "
              "SDTL_FUNCSTATUS, SDTL_PLUNO, SDTL_BARCODE, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, SDTL_QTY, "
              "SDTL_SELLPRICE, SDTL_NETPRICE, SDTL_DISCBYMNY, SDTL_DISCTYPE, SDTL_TAXABLEAMT1, SDTL_SALES_SHIFT, "
              "SDTL_SALES_OPERID) values ('S01', 'C01', ?, 1, ?, ?, ?, ?, ?, ?, ?, 'NM', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {s.trans, S("L%1").arg(s.trans), s.status, Flags(), s.plu, s.plu, S("ITEM ") + s.plu, S("L") + s.plu, s.qty,
             (s.lineNet + s.lineDisc) / s.qty, s.lineNet, s.lineDisc, Null(s.discType), s.taxable, s.shift, s.oper});
        int seq = 0;
        for (const TTender &t : s.tenders)
            Front().ExecSQL(
                S("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                  "PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_ACTPAID, PYMT_CC_TYPE, PYMT_ROUND_ADJ, "
                  "PYMT_OPERID, PYMT_OPERSHIFT) values ('S01', 'C01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {s.trans, ++seq, s.status, t.code, t.desc, t.payAmt, t.actPaid, Null(t.ccType), t.roundAdj, s.oper,
                 s.shift});
    }
    // A receive amount, paid out or safe drop of the drawer.
    void Movement(const char *code, const char *desc, double amount, const char *oper, const char *shift) {
        Front().ExecSQL(S("execute procedure PRCPAYSUMM (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {S("C01"), QDateTime(QDate(2026, 12, 15), QTime(15, 0)), S(shift), S(oper), S(code), S(desc),
                         S(code), amount, QString(), QString(), S("S01")});
    }
    void TaxIni(const char *text) {
        QFile f(h->su->TaxIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TXReadingInput Input(const char *shift, const char *description) const {
        TXReadingInput in;
        in.selection = {S("S01"), S("S01"), S("C01"), S("C01"), S(shift), QString()};
        in.operatorText = S("C01");
        in.operatorName = S("Cashier 1");
        in.shiftDescription = S(description);
        in.reportDate = QDate(2026, 12, 15);
        in.shopLine = S("KELV MART SDN BHD (123456-A)");
        in.userName = S("Cashier 1");
        return in;
    }

    // The run's steps before the text: the server's totals of the shift in
    // the counter's own rows, then the shift totalisers; the run's figures
    // (gross, discount ...) are the test's, worked out by hand from them.
    TXReading Build(const TXReadingInput &in) {
        const TShiftSelection &sel = in.selection;
        Front().ExecSQL(S("execute procedure PRCUPDSHIFTRPT (?, ?, ?, ?, ?, ?)"),
                        {sel.startStore, sel.startCounter, sel.endCounter, sel.shiftCode, sel.operatorId, S("T")});
        const bool bir = settings.common.EnableBir;
        TShiftTotalisers t(*till, bir);
        t.EnsureShiftPayCodeRows(sel);
        t.SumShiftTaxExemptions(sel);
        if (bir) t.SumShiftSeniorPwdDiscounts(sel);
        t.SumShiftTaxTotals(sel);
        Clock::Set(QDateTime(QDate(2026, 12, 15), QTime(22, 30, 5)));
        return TXReadingBuilder(*till, settings).Build(in);
    }

    void ExpectGolden(const TXReading &reading, const char *golden) {
        const QString expected = GoldenText(S(golden));
        EXPECT_EQ(Lines(reading.text()), Lines(expected));
        EXPECT_EQ(reading.text(), expected);
    }

    // The BIR shift "2" (AFTERNOON) of every operator: a senior citizen's
    // sale exempt from tax, an e-wallet sale and a rounded cash sale, both
    // taxed, an all-voided sale and a safe drop; before it shift "1" of two
    // operators (and an all-voided sale there), after it shift "3", and two
    // closed days of the counter before today (and one of another counter).
    TXReadingInput BirShift() {
        settings.common.EnableBir = true;
        settings.common.ZeroSkip = true;
        Kelv().WriteBool(S("FRONT POS SETTING"), S("ENABLE_BIR"), true);
        settings.common.BirHeader = S("KELV MART\nTIN 123-456-789-000\nSN 0042\n---\nNOT PRINTED");
        settings.common.BirFooter = S("THANK YOU\n---\nTHIS SERVES AS AN OFFICIAL RECEIPT\nPTU NO. FP012345");
        settings.common.ReceiptCounterResetNo = 3;
        TaxIni("[TAX SETTING]\r\nTAX1 ACTIVE=1\r\nTAX2 ACTIVE=1\r\n");
        App().ExecSQL(S("delete from MAS_SHIFT"));
        for (const char *shift : {"1 MORNING", "2 AFTERNOON", "3 NIGHT"}) {
            const QStringList codeDesc = S(shift).split(QLatin1Char(' '));
            App().ExecSQL(S("insert into MAS_SHIFT (M_CODE, M_DESC) values (?, ?)"), {codeDesc[0], codeDesc[1]});
        }
        const TTender cash{S("CS"), S("CASH")};
        auto paid = [](TTender t, double amount, double roundAdj = 0) {
            t.payAmt = t.actPaid = amount;
            t.roundAdj = roundAdj;
            return t;
        };
        Sale({.trans = 1, .shift = S("1"), .lineNet = 30, .roundAdj = -0.01, .tenders = {paid(cash, 29.99, -0.01)}});
        Sale({.trans = 2,
              .shift = S("1"),
              .oper = S("C02"),
              .plu = S("P2"),
              .lineNet = 50,
              .tenders = {paid(cash, 50)}});
        Sale({.trans = 3, .shift = S("1"), .status = S("AV"), .plu = S("P3"), .lineNet = 9});
        Sale({.trans = 4,
              .shift = S("2"),
              .lineNet = 4200,
              .lineDisc = 1050,
              .discType = S("CP"),
              .exemptTotal = 4200,
              .tenders = {paid(cash, 4200)}});
        Sale({.trans = 5,
              .shift = S("2"),
              .plu = S("P2"),
              .qty = 2,
              .lineNet = 56,
              .taxable = 50,
              .tax = 6,
              .tenders = {{S("EW"), S("EWALLET"), 56, 56, S("GRABPAY")}}});
        Sale({.trans = 6,
              .shift = S("2"),
              .plu = S("P3"),
              .lineNet = 12.34,
              .roundAdj = 0.01,
              .taxable = 11.02,
              .tax = 1.32,
              .tenders = {paid(cash, 12.35, 0.01)}});
        Sale({.trans = 7, .shift = S("2"), .status = S("AV"), .lineNet = 5});
        Sale({.trans = 8, .shift = S("3"), .plu = S("P2"), .lineNet = 7, .tenders = {paid(cash, 7)}});
        Movement("SD", "SAFE DROP", 50, "C01", "2");
        for (const auto &[date, counter, net] :
             {std::tuple{QDate(2026, 12, 14), "C01", 200.0}, std::tuple{QDate(2026, 12, 14), "C02", 500.0},
              std::tuple{QDate(2026, 12, 15), "C01", 80.0}})
            h->be->dbGavStkData.ExecSQL(S("insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_RESETNO, "
                                          "CI_NETSALES, CI_TOTROUNDING) values ('S01', ?, ?, 1, ?, ?)"),
                                        {S(counter), date, net, S(counter) == S("C01") ? 0.02 : 0.0});

        TXReadingInput in = Input("2", "AFTERNOON");
        in.xNumber = 12;
        in.epayLine = S("TOTAL EPAY").leftJustified(20) + S("1").rightJustified(6) + S("56.00").rightJustified(14);
        // GS 4268.34 and the senior discount DISCSC 1050.00; TAX1 7.32 of
        // two taxed lines; the rounding 0.01.
        in.gross = 5318.34;
        in.discount = 1050;
        in.taxTotal = 7.32;
        in.vatAmount = 7.32;
        in.itemCount = 2;
        in.rounding = 0.01;
        in.declaration.local = {
            true, QString(), {{S("1000.00"), 4, 4000}, {S("50.00"), 3, 150}, {S(" 0.01"), 1230, 12.3}}, 4162.3};
        in.declaration.declared = 4162.3;
        return in;
    }

    TXReadingSettings settings;
};

TEST_F(XReadingGoldenTest, BirShiftUnderZeroSkipAfterEarlierShiftsAndClosedDays) {
    const TXReading r = Build(BirShift());
    ExpectGolden(r, "x_bir_zero_skip.txt");
    EXPECT_DOUBLE_EQ(r.netSales, 4268.34);
    EXPECT_DOUBLE_EQ(r.cashCollection, 4212.35);
    EXPECT_DOUBLE_EQ(r.cashInDrawer, 4162.35);
}

// The same shift for a group that sees only its declaration: BIR header
// and footer, the payments and the declaration, and nothing of the BIR
// balances; the drawer is still worked out for the activity row.
TEST_F(XReadingGoldenTest, BirShiftForAGroupThatSeesOnlyItsDeclaration) {
    TXReadingInput in = BirShift();
    in.showOnlyDeclaration = true;
    const TXReading r = Build(in);
    ExpectGolden(r, "x_bir_declaration_only.txt");
    EXPECT_DOUBLE_EQ(r.cashInDrawer, 4162.35);
}

// Tax inside the prices (method "3" of tax slot 1), every operator's sales
// of shift S1 (C02 sold one of them and paid out), an item and a sales
// discount, a premium, card types under the EDC tender, cash declared in
// local money and two foreign currencies, and no e-payment line.
TEST_F(XReadingGoldenTest, TaxInThePricesWithForeignCurrenciesDeclared) {
    TaxIni("[TAX SETTING]\r\nTAX1 DESCRIPTION=GST\r\nTAX1 ACTIVE=1\r\nTAX1 STATUS=0000300000\r\n");
    Sale({.trans = 1,
          .shift = S("S1"),
          .lineNet = 50,
          .lineDisc = 5,
          .subtotalDisc = 2.5,
          .subDiscType = S("P"),
          .taxable = 44.81,
          .tax = 2.69,
          .tenders = {{S("CS"), S("CASH"), 47.5, 47.5}}});
    Sale({.trans = 2,
          .shift = S("S1"),
          .plu = S("P2"),
          .qty = 3,
          .lineNet = 30,
          .premium = 1.5,
          .taxable = 29.72,
          .tax = 1.78,
          .tenders = {{S("EF"), S("EDC"), 31.5, 31.5, S("VISA")}}});
    Sale({.trans = 3,
          .shift = S("S1"),
          .plu = S("P3"),
          .lineNet = 18.88,
          .roundAdj = -0.03,
          .taxable = 17.81,
          .tax = 1.07,
          .tenders = {{S("CS"), S("CASH"), 18.85, 18.85, QString(), -0.03}}});
    Sale({.trans = 4,
          .shift = S("S1"),
          .oper = S("C02"),
          .lineNet = 12,
          .taxable = 11.32,
          .tax = 0.68,
          .tenders = {{S("EF"), S("EDC"), 12, 12, S("MASTER")}}});
    Movement("RA", "RECEIVE AMOUNT", 100, "C01", "S1");
    Movement("PO", "PAID OUT", 8.4, "C02", "S1");

    TXReadingInput in = Input("S1", "MORNING");
    in.xNumber = 3;
    in.printEdc = true;
    // GS 110.88 with the item discount 5.00; the sales discount 2.50; the
    // premium 1.50; TAX1 6.22 of four taxed lines; the rounding -0.03.
    in.gross = 115.88;
    in.discount = 7.5;
    in.premium = 1.5;
    in.taxTotal = 6.22;
    in.vatAmount = 6.22;
    in.itemCount = 4;
    in.rounding = -0.03;
    TCashDeclaration &d = in.declaration;
    d.local = {true, QString(), {{S("50.00"), 1, 50}, {S("1.00"), 7, 7}, {S("0.05"), 3, 0.15}}, 57.15};
    d.foreign1 = {true, S("US DOLLAR"), {{S("USD 20"), 1, 90}}, 90};
    d.foreign2 = {true, S("SINGAPORE DOLLAR"), {{S("SGD 1"), 4, 13.2}}, 13.2};
    d.declared = 160.35;
    const TXReading r = Build(in);
    ExpectGolden(r, "x_tax_in_price_foreign.txt");
    EXPECT_DOUBLE_EQ(r.netSales, 109.88);
    EXPECT_DOUBLE_EQ(r.cashInDrawer, 157.95);
}

// Operator C01's shift under zero skip: a cash voucher worth more than the
// sale, a foreign cash tender the till does not know, a card spelt "Cash",
// a store voucher off the subtotal, a complimentary sale, an item discount
// and a safe drop; C02's cash sale and receive amount of the same shift
// stay out. Only the tenders the till knows as cash, or does not know at
// all, are cash in the drawer.
TEST_F(XReadingGoldenTest, VouchersComplimentarySalesAndTheTendersThatAreCash) {
    settings.common.ZeroSkip = true;
    for (const char *row : {"'CS', 'CASH', 'CS'", "'VC', 'CASH VOUCHER', 'VC'"})
        Front().ExecSQL(S("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE) values (%1)").arg(S(row)));
    Sale({.trans = 1, .shift = S("S1"), .lineNet = 40, .tenders = {{S("VC"), S("CASH VOUCHER"), 50, 40}}});
    Sale({.trans = 2,
          .shift = S("S1"),
          .plu = S("P2"),
          .lineNet = 25,
          .tenders = {{S("FC"), S("US CASH"), 20, 20}, {S("CS"), S("CASH"), 5, 5}}});
    Sale({.trans = 3,
          .shift = S("S1"),
          .plu = S("P3"),
          .lineNet = 70,
          .subtotalDisc = 10,
          .subDiscType = S("SV"),
          .discDesc = S("STORE VCHR 10"),
          .tenders = {{S("CC"), S("Cash Card"), 60, 60}}});
    Sale({.trans = 4, .shift = S("S1"), .lineNet = 15, .tenders = {{S("HB"), S("HOUSE BON"), 15, 15}}});
    Sale({.trans = 5,
          .shift = S("S1"),
          .plu = S("P2"),
          .qty = 2,
          .lineNet = 18,
          .lineDisc = 2,
          .tenders = {{S("CS"), S("CASH"), 18, 18}}});
    Sale({.trans = 6,
          .shift = S("S1"),
          .oper = S("C02"),
          .plu = S("P3"),
          .lineNet = 33,
          .tenders = {{S("CS"), S("CASH"), 33, 33}}});
    Movement("SD", "SAFE DROP", 30, "C01", "S1");
    Movement("RA", "RECEIVE AMOUNT", 100, "C02", "S1");

    TXReadingInput in = Input("S1", "MORNING");
    in.selection.operatorId = S("C01");
    in.xNumber = 27;
    in.epayLine = S("TOTAL EPAY").leftJustified(20) + S("0").rightJustified(6) + S("0.00").rightJustified(14);
    // GS 168.00 with the item discount 2.00; the store voucher 10.00.
    in.gross = 170;
    in.discount = 12;
    in.declaration.local = {true, QString(), {{S("10.00"), 1, 10}, {S("1.00"), 3, 3}}, 13};
    in.declaration.declared = 13;
    const TXReading r = Build(in);
    ExpectGolden(r, "x_vouchers_cash_rule.txt");
    EXPECT_DOUBLE_EQ(r.cashCollection, 43);
    EXPECT_DOUBLE_EQ(r.cashInDrawer, 13);
}

} // namespace
