// The end of shift's X reading on the demo till: whole readings of a
// fixture shift compared byte for byte with the readings of
// tests/golden/closing, written by hand, and the rules of its figures.
#include "closing/XReading.h"
#include "platform/Latin1.h"

#include "closing/ClosingText.h"
#include "closing/ShiftTotalisers.h"
#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

namespace {

// A text line by line, so that a difference names its line; a bare CR or LF
// is marked so that it shows.
QStringList Lines(QString text) {
    text.replace(S("\r\n"), S("\x01"));
    text.replace(S("\n"), S("<LF>")).replace(S("\r"), S("<CR>"));
    return text.split(QLatin1Char('\x01'));
}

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

struct TLine {
    QString plu;
    double qty, price;
};
struct TTender {
    QString code, desc;
    double amount = 0, roundAdj = 0;
};

class XReadingTest : public ::testing::Test {
public:
    void SetUp() override {
        TillOptions o;
        o.DemoCashier();
        o.clock = QDateTime(QDate(2026, 3, 10), QTime(9, 15));
        till = std::make_unique<TillHarness>(o);
        till->CreateSale();
        till->su->UserName = S("Cashier 1");
        for (const char *t : {"POS_SALES", "POS_SALESDTL", "POS_PAYMENT", "POS_ACTIVITIES", "POS_PAYSUMM"})
            Front().ExecSQL(S("delete from ") + S(t));
        context = std::make_unique<TTillContext>(TTillContext{*till->be, *till->su, till->su->Settings, deviceMgr});
    }
    TDatabase &Front() { return till->be->DBGavo; }

    void Sale(const std::vector<TLine> &lines, const std::vector<TTender> &tenders) {
        till->StartSale();
        for (const TLine &l : lines) {
            TDataSet &d = till->AppendLine(l.plu, l.qty, l.price);
            d.FieldByName(S("SDTL_FUNCSTATUS"))->SetAsString(QString(40, QLatin1Char('0')));
            d.Post();
        }
        till->TotalFromLines();
        TDataSet &p = till->sale->tblsPymt;
        for (const TTender &t : tenders) {
            p.Append();
            p.FieldByName(S("PYMT_PAYBYCODE"))->SetAsString(t.code);
            p.FieldByName(S("PYMT_MASTCODE"))->SetAsString(t.code);
            p.FieldByName(S("PYMT_PAYBYCODEDESC"))->SetAsString(t.desc);
            p.FieldByName(S("PYMT_PAYAMT"))->SetAsFloat(t.amount);
            p.FieldByName(S("PYMT_ROUND_ADJ"))->SetAsFloat(t.roundAdj);
            p.Post();
        }
        till->Write();
        till->Complete();
    }
    // The fixture shift: two cash sales, one of them rounded, and a card
    // sale, all of cashier C01 on shift S1.
    void Shift() {
        Sale({{S("P1"), 1, 10}, {S("P2"), 2, 2.5}}, {{S("CS"), S("CASH"), 15}});
        Sale({{S("P3"), 1, 7.37}}, {{S("CS"), S("CASH"), 7.35, -0.02}});
        Sale({{S("P1"), 2, 10}}, {{S("CR"), S("Credit Card"), 20}});
    }

    // Moves the sales written so far that have no shift of their own yet
    // onto the shift given.
    void MoveTo(const char *shift, const char *from = "S1") {
        Front().ExecSQL(S("update POS_SALES set SALES_SHIFT = ? where SALES_SHIFT = ?"), {S(shift), S(from)});
        Front().ExecSQL(S("update POS_SALESDTL set SDTL_SALES_SHIFT = ? where SDTL_SALES_SHIFT = ?"),
                        {S(shift), S(from)});
        Front().ExecSQL(S("update POS_PAYMENT set PYMT_OPERSHIFT = ? where PYMT_OPERSHIFT = ?"), {S(shift), S(from)});
    }
    void KelvBool(const char *section, const char *key, bool value) {
        till->su->Settings.Paths.KelvIniFile->WriteBool(S(section), S(key), value);
    }

    TShiftSelection Selection() const { return {S("S01"), S("S01"), S("C01"), S("C01"), S("S1"), S("C01")}; }

    // The run's steps before the text: the shift's pay codes by the
    // server's procedure into the counter's own rows, then its totalisers.
    void Totals(const TShiftSelection &sel, bool bir) {
        Front().ExecSQL(S("execute procedure PRCUPDSHIFTRPT (?, ?, ?, ?, ?, ?)"),
                        {sel.startStore, sel.startCounter, sel.endCounter, sel.shiftCode, sel.operatorId, S("T")});
        TShiftTotalisers t(*context, bir);
        t.EnsureShiftPayCodeRows(sel);
        t.SumShiftTaxExemptions(sel);
        t.SumShiftSeniorPwdDiscounts(sel);
        t.SumShiftTaxTotals(sel);
    }

    TXReadingInput Input() const {
        TXReadingInput in;
        in.selection = Selection();
        in.operatorName = S("Cashier 1");
        in.shiftDescription = S("MORNING");
        in.reportDate = QDate(2026, 3, 10);
        in.xNumber = 7;
        in.shopLine = S("DEMO MART (REG 1234567-X)");
        in.userName = S("Cashier 1");
        in.epayLine = S("TOTAL EPAY").leftJustified(20) + S("0").rightJustified(6) + S("0.00").rightJustified(14);
        in.gross = 42.37;
        in.rounding = -0.02;
        in.itemCount = 4;
        // Two notes, two coins of one and five of five cents.
        in.declaration.local = {
            true, QString(), {{S(" 20.00 "), 1, 20}, {S("1.00"), 2, 2}, {S("0.05"), 5, 0.25}}, 22.25};
        in.declaration.declared = 22.25;
        return in;
    }

    TXReading Build(const TXReadingInput &in) {
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(22, 30, 5)));
        return TXReadingBuilder(*context, settings).Build(in);
    }

    TdmDeviceMgR *deviceMgr = nullptr;
    std::unique_ptr<TillHarness> till;
    std::unique_ptr<TTillContext> context;
    TXReadingSettings settings;
};

struct TGoldenCase {
    const char *name;
    const char *golden;
    std::function<void(XReadingTest &, TXReadingInput &)> setup;
};
void PrintTo(const TGoldenCase &c, std::ostream *os) { *os << c.name; }

class XReadingGolden : public XReadingTest, public ::testing::WithParamInterface<TGoldenCase> {};

TEST_P(XReadingGolden, TheReadingIsTheHandWrittenOne) {
    const TGoldenCase &c = GetParam();
    Shift();
    TXReadingInput in = Input();
    if (c.setup) c.setup(*this, in);
    Totals(in.selection, settings.common.EnableBir);
    const TXReading reading = Build(in);
    const QString golden = GoldenText(S(c.golden));
    EXPECT_EQ(Lines(reading.text()), Lines(golden));
    EXPECT_EQ(reading.text(), golden);
}

const TGoldenCase kGoldenCases[] = {
    {"PlainShift", "x_plain_shift.txt", {}},
    // Zero skip: with nothing discounted the discount totaliser has no row
    // to stand on and is left out whole.
    {"ZeroSkip", "x_zero_skip.txt", [](XReadingTest &t, TXReadingInput &) { t.settings.common.ZeroSkip = true; }},
    // Only the payments and the declaration, here with a foreign currency
    // whose heading is cut with its "TOTAL ".
    {"DeclarationOnly", "x_declaration_only.txt",
     [](XReadingTest &, TXReadingInput &in) {
         in.showOnlyDeclaration = true;
         in.declaration.local.subtotal = 22.25;
         in.declaration.foreign1 = {true, S("US DOLLAR (RATE 4.5000)"), {{S("USD 10"), 2, 90}}, 90};
         in.declaration.declared = 112.25;
     }},
    // BIR: the shift "10" after a sale of shift "9" and before one of "11",
    // after two closed days of the counter (and one of another counter).
    {"BirAfterEarlierShifts", "x_bir_later_shift.txt",
     [](XReadingTest &t, TXReadingInput &in) {
         t.settings.common.EnableBir = true;
         t.KelvBool("FRONT POS SETTING", "ENABLE_BIR", true);
         t.settings.common.BirHeader =
             S("DEMO MART\r\nVAT REG TIN 000-123-456-000\r\nMIN 1234567890\r\n---\r\nNOT PRINTED");
         t.settings.common.BirFooter = S("NOT PRINTED EITHER\r\n----------\r\nTHIS SERVES AS AN OFFICIAL RECEIPT");
         t.settings.common.ReceiptCounterResetNo = 2;
         // The card sale taxed.
         t.Front().ExecSQL(
             S("update POS_SALES set SALES_GSTAMT_S = 17.86, SALES_GSTTAX_S = 2.14 where SALES_NETSALES = 20"));
         t.Front().ExecSQL(S("update POS_SALESDTL set SDTL_TAXABLEAMT1 = SDTL_NETPRICE where SDTL_NETPRICE = 20"));
         t.MoveTo("10");
         t.Sale({{S("P1"), 1, 5}}, {{S("CS"), S("CASH"), 5}});
         t.MoveTo("9");
         t.Sale({{S("P1"), 1, 7}}, {{S("CS"), S("CASH"), 7}});
         t.MoveTo("11");
         TDatabase &app = t.till->be->dbGavAppData;
         app.ExecSQL(S("delete from MAS_SHIFT"));
         for (const char *code : {"9", "10", "11"})
             app.ExecSQL(S("insert into MAS_SHIFT (M_CODE, M_DESC) values (?, ?)"), {S(code), S("SHIFT ") + S(code)});
         TDatabase &stock = t.till->be->dbGavStkData;
         const auto closed = [&stock](QDate date, const char *counter, double net, double rounding) {
             stock.ExecSQL(S("insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_RESETNO, CI_NETSALES, "
                             "CI_TOTROUNDING) values ('S01', ?, ?, 1, ?, ?)"),
                           {S(counter), date, net, rounding});
         };
         closed(QDate(2026, 3, 8), "C01", 100, -0.05);
         closed(QDate(2026, 3, 9), "C01", 50.5, 0.03);
         closed(QDate(2026, 3, 9), "C02", 1000, 0);
         closed(QDate(2026, 3, 10), "C01", 0, 0);
         in.selection.shiftCode = S("10");
         in.shiftDescription = S("SHIFT 10");
         in.taxTotal = 2.14;
         in.vatAmount = 2.14;
     }},
};

INSTANTIATE_TEST_SUITE_P(Shifts, XReadingGolden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Cash in the drawer is what the tenders called cash took, but not a tender
// of another payment type that the till knows, nor one spelt in lower case.
TEST_F(XReadingTest, CashCollectionTakesOnlyTheCashTenders) {
    for (const char *row : {"'CS', 'CASH', 'CS'", "'VC', 'CASH VOUCHER', 'VC'"})
        Front().ExecSQL(S("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE) values (%1)").arg(S(row)));
    Sale({{S("P1"), 1, 31}}, {{S("CS"), S("CASH"), 10},
                              {S("VC"), S("CASH VOUCHER"), 5},
                              {S("FC"), S("US CASH"), 4},
                              {S("CS"), S("Cash"), 12}});
    Front().ExecSQL(S("update POS_PAYMENT set PYMT_ACTPAID = PYMT_PAYAMT"));
    Totals(Selection(), false);
    TXReadingInput in = Input();
    in.gross = 31;
    const TXReading r = Build(in);
    EXPECT_DOUBLE_EQ(r.cashCollection, 14);
    EXPECT_DOUBLE_EQ(r.cashInDrawer, 14);
    EXPECT_TRUE(r.lines.contains(S("           CASH COLLECTION         14.00")));
    EXPECT_TRUE(r.lines.contains(S("              OVER / SHORT          8.25")));
}

TEST_F(XReadingTest, WithoutItemsThereIsNoAverageLine) {
    Shift();
    Totals(Selection(), false);
    TXReadingInput in = Input();
    in.itemCount = 0;
    const TXReading r = Build(in);
    for (const QString &line : r.lines) EXPECT_FALSE(line.startsWith(S("AVERAGE PER ITEM"))) << line.toStdString();
    EXPECT_DOUBLE_EQ(r.netSales, 42.37);
}

// A BIR header without its rule prints every line; a footer without it none.
TEST_F(XReadingTest, BirTextsWithoutTheirRule) {
    settings.common.EnableBir = true;
    settings.common.BirHeader = S("DEMO MART\r\nMIN 1234567890");
    settings.common.BirFooter = S("THANK YOU");
    Totals(Selection(), true);
    const TXReading r = Build(Input());
    ASSERT_GE(r.lines.size(), 5);
    EXPECT_EQ(r.lines[0], S("<     DEMO MART      >"));
    EXPECT_EQ(r.lines[1], S("MIN 1234567890").rightJustified(27).leftJustified(40));
    EXPECT_EQ(r.lines[2], closing::Rule(QLatin1Char(' ')));
    EXPECT_EQ(r.lines[3], S("X-READING"));
    const QString blank = closing::Rule(QLatin1Char(' '));
    EXPECT_EQ(r.lines.mid(r.lines.size() - 5),
              (QStringList{S("PRINTED BY : Cashier 1"), blank, blank, blank, closing::Rule(QLatin1Char('*'))}));
}

TEST_F(XReadingTest, TheSettingsOfTheShiftReading) {
    TIniFile &kelv = *till->su->Settings.Paths.KelvIniFile;
    const TXReadingSettings off = ReadXReadingSettings(kelv, till->su->Settings.Paths.AppPath);
    EXPECT_FALSE(off.PrintSections);
    EXPECT_FALSE(off.HideTaxSummary);
    kelv.WriteBool(S("FRONT POS SETTING"), S("EOS_PRINT_XZ"), true);
    kelv.WriteBool(S("FRONT POS SETTING"), S("EOS_HIDE_TAXSUMMARY"), true);
    kelv.WriteBool(S("REPORT SETTING"), S("X/Z REPORT ZERO SKIP"), true);
    const TXReadingSettings on = ReadXReadingSettings(kelv, till->su->Settings.Paths.AppPath);
    EXPECT_TRUE(on.PrintSections);
    EXPECT_TRUE(on.HideTaxSummary);
    EXPECT_TRUE(on.common.ZeroSkip);
}

TEST_F(XReadingTest, OnlyTheListedGroupsSeeTheDeclarationAlone) {
    TIniFile &kelv = *till->su->Settings.Paths.KelvIniFile;
    kelv.WriteString(S("FRONT POS SETTING"), S("EOS_SHOWONLY_DECLARATION_GROUP"), S("cashier;trainee"));
    EXPECT_FALSE(ShowOnlyDeclaration(kelv, S("CASHIER"))); // the switch off
    kelv.WriteBool(S("FRONT POS SETTING"), S("EOS_HIDE_SHOWONLY_DECLARATION"), true);
    struct TCase {
        const char *group;
        bool only;
    };
    for (const TCase &c : {TCase{"CASHIER", true}, TCase{"Trainee", true}, TCase{"SUPERVISOR", false}, TCase{"", false},
                           TCase{"  ", false}}) {
        EXPECT_EQ(ShowOnlyDeclaration(kelv, S(c.group)), c.only) << c.group;
    }
}

} // namespace
