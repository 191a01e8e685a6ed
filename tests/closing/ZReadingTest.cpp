// The day end's Z reading on the demo till: the totalisers of the day, the
// close-information record, the day's over or short, the saved files, and
// whole readings of fixture days compared byte for byte with the readings of
// tests/golden/closing, written by hand.
#include "closing/ZReading.h"
#include "closing/ClosingText.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <ostream>

namespace {

// A file that cannot be opened comes back as a text naming its path, so a comparison fails with
// the missing file in its message instead of against an empty string.
QString ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : S("<no file %1>").arg(path);
}

// A text line by line, so that a difference names its line; a bare CR or LF
// is marked so that it shows.
QStringList Lines(QString text) {
    // The CR LF pairs must go first: what is left of \n and \r afterwards is bare and can be
    // marked. A text "A\r\nB\nC" gives the two entries "A" and "B<LF>C". A text that ends in CR LF
    // gives an empty last entry.
    text.replace(S("\r\n"), S("\x01"));
    text.replace(S("\n"), S("<LF>")).replace(S("\r"), S("<CR>"));
    return text.split(QLatin1Char('\x01'));
}

// A reading of tests/golden/closing as it is stored: every line feed of the
// file a CR LF.
QString GoldenText(const QString &name) {
    // POS_SOURCE_DIR has to be a string literal, since it is joined to the path at compile time.
    QFile f(S(POS_SOURCE_DIR "/tests/golden/closing/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE records the failure without leaving the function, which FAIL could not do
        // here because the function returns a value. The caller goes on with an empty text.
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    QString text = QString::fromUtf8(f.readAll());
    // Pairs are first reduced to single line feeds, so that a golden file checked out with either
    // kind of line end gives the same text and no line ends in CR CR LF.
    text.replace(S("\r\n"), S("\n"));
    text.replace(S("\n"), S("\r\n"));
    return text;
}

// Keeps the progress texts in the order they were shown, so that a test can compare the whole
// sequence.
class TRecordingProgress final : public IClosingProgress {
public:
    void ShowProgress(const QString &step) override { steps << step; }
    QStringList steps;
};

struct TLine {
    QString plu;
    double qty, price;
    // The empty defaults let a test give only article, quantity and price. Sale() still writes all
    // four fields, as empty strings.
    QString dept{}, group{}, brand{}, category{};
};

struct TTender {
    QString code, desc;
    double amount = 0, roundAdj = 0;
    // When empty, Sale() does not write PYMT_CC_TYPE at all.
    QString ccType{};
};

} // namespace

class ZReadingTest : public ::testing::Test {
public:
    // The count and amount of one pay code row. A count and amount of -1 stand for a row that does
    // not exist, see PayCode().
    struct TRow {
        double count, amount;
        // The doubles are compared exactly, so a total passes only if it was rounded before it was
        // stored: 28.303 is not equal to 28.30.
        bool operator==(const TRow &) const = default;
    };

    static constexpr const char *kStore = "S01";
    static constexpr const char *kCounter = "C01";

    void SetUp() override { Start(); }

    // Makes the till and everything that hangs on it. The order matters: the options must be
    // complete before the harness is made, and the context is put together from parts of the
    // finished till.
    void Start(const std::function<void(const QString &)> &prepare = {}) {
        TillOptions o;
        o.DemoCashier();
        // The clock's date is the same as closeDate in Input(), so that the sales of a test fall
        // on the day being closed.
        o.clock = QDateTime(QDate(2026, 3, 10), QTime(9, 15));
        o.prepareHome = prepare;
        till = std::make_unique<TillHarness>(o);
        till->CreateSale();
        till->su->UserName = S("Cashier 1");
        // The day holds only what the test rings up.
        for (const char *t : {"POS_SALES", "POS_SALESDTL", "POS_PAYMENT", "POS_ACTIVITIES", "POS_PAYSUMM"})
            till->be->DBGavo.ExecSQL(S("delete from ") + S(t));
        // POS_PAYCODE is not emptied above, so its rows may hold what the demo till brought along.
        // Tests therefore set the codes they look at. The device manager passed here is null.
        context = std::make_unique<TTillContext>(TTillContext{*till->be, *till->su, till->su->Settings, deviceMgr});
    }

    // Makes a new builder on each call. The tests change settings before they call this, and take
    // a new builder after a later change.
    TZReadingBuilder Builder() { return TZReadingBuilder(*context, settings, progress); }
    // The front database holds the sales, payments, activities and pay codes. The
    // close-information records are in the other one, reached by Stock().
    TDatabase &Front() { return till->be->DBGavo; }
    TDatabase &Stock() { return till->be->dbGavStkData; }

    // One sale of the day at the clock's time, written as the tender writes
    // it; returns its transaction number.
    int Sale(const std::vector<TLine> &lines, const std::vector<TTender> &tenders) {
        // The steps follow each other as at the till: the lines are posted, the totals are taken
        // from them, the tenders are added, and only then is the sale written and completed.
        till->StartSale();
        for (const TLine &l : lines) {
            TDataSet &d = till->AppendLine(l.plu, l.qty, l.price);
            d.FieldByName(S("SDTL_STK_DEPARTMENT"))->SetAsString(l.dept);
            d.FieldByName(S("SDTL_STK_GROUP"))->SetAsString(l.group);
            d.FieldByName(S("SDTL_STK_BRAND"))->SetAsString(l.brand);
            d.FieldByName(S("SDTL_STK_CATEGORY"))->SetAsString(l.category);
            // An ordinary line: neither free of charge nor a promotion line.
            d.FieldByName(S("SDTL_FUNCSTATUS"))->SetAsString(QString(40, QLatin1Char('0')));
            d.Post();
        }
        till->TotalFromLines();
        TDataSet &p = till->sale->tblsPymt;
        for (const TTender &t : tenders) {
            p.Append();
            p.FieldByName(S("PYMT_PAYBYCODE"))->SetAsString(t.code);
            // The tender's code serves as its master code too, so a test gives one code per
            // tender.
            p.FieldByName(S("PYMT_MASTCODE"))->SetAsString(t.code);
            p.FieldByName(S("PYMT_PAYBYCODEDESC"))->SetAsString(t.desc);
            p.FieldByName(S("PYMT_PAYAMT"))->SetAsFloat(t.amount);
            p.FieldByName(S("PYMT_ROUND_ADJ"))->SetAsFloat(t.roundAdj);
            if (!t.ccType.isEmpty()) p.FieldByName(S("PYMT_CC_TYPE"))->SetAsString(t.ccType);
            p.Post();
        }
        // The number comes from Write(), so it is kept here before Complete() finishes the sale.
        const int trans = till->Write();
        till->Complete();
        return trans;
    }
    // One article paid exactly, so the sale has neither change nor rounding.
    int CashSale(double amount) { return Sale({{S("P1"), 1, amount}}, {{S("CS"), S("CASH"), amount}}); }

    void Exec(const QString &sql, const QVariantList &values = {}) { Front().ExecSQL(sql, values); }
    // Makes the row or overwrites the one with the same code, so it works whether or not the demo
    // data already has the code. Tests use it to put in figures that a totaliser has to replace.
    void SetPayCode(const QString &code, const QString &desc, double count, double amount) {
        Exec(S("update or insert into POS_PAYCODE (PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT) values (?, ?, "
               "'T', ?, ?) matching (PC_CODE)"),
             {code, desc, count, amount});
    }
    TRow PayCode(const QString &code) {
        TQuery q;
        q.SetDatabase(&Front());
        q.SetSQL(S("select PC_COUNT, PC_AMOUNT from POS_PAYCODE where PC_CODE = :c"));
        q.ParamByName(S("c"))->SetAsString(code);
        q.Open();
        // A missing row must differ from a row with zero totals, because some tests check that no
        // row was made. No expected total is negative in both fields, so -1 and -1 cannot be
        // mistaken for one.
        if (q.IsEmpty()) return {-1, -1};
        return {q.Fields(0)->AsFloat(), q.Fields(1)->AsFloat()};
    }

    TZReadingInput Input() {
        TZReadingInput in;
        in.store = S(kStore);
        in.counter = S(kCounter);
        in.terminal = S(kCounter);
        in.userName = S("Cashier 1");
        in.shopLine = S("DEMO MART (REG 1234567-X)");
        in.closeDate = QDate(2026, 3, 10);
        // UpdateCloseInfo writes this number to CI_RESETNO, where a test looks for the 7.
        in.zNumber = 7;
        return in;
    }

    TdmDeviceMgR *deviceMgr = nullptr;
    std::unique_ptr<TillHarness> till;
    std::unique_ptr<TTillContext> context;
    TDayEndSettings settings;
    TRecordingProgress progress;
    // A member is built before SetUp() runs, so the script exists before the till is made. The
    // golden test reads its messages to see that nothing was shown to the user.
    ui::ScriptedUi script;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ZReadingTest. It makes a failed comparison show both figures.
void PrintTo(const ZReadingTest::TRow &r, std::ostream *os) { *os << "{" << r.count << ", " << r.amount << "}"; }

// ---------------------------------------------------------------- totalisers

TEST_F(ZReadingTest, TaxTotalisersCountTheNormalSalesOfTheCounterByBucket) {
    const int a = CashSale(10);
    const int b = CashSale(20);
    const int voided = CashSale(30);
    // The assignments go into the statement as text, while the transaction number is bound. Only
    // the header of the one sale is changed.
    auto header = [&](int trans, const char *set) {
        Exec(S("update POS_SALES set %1 where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and SALES_TRANSNO = ?")
                 .arg(S(set)),
             {trans});
    };
    // The same for the lines of a sale. A sale rung up with CashSale has a single line, so nothing
    // is counted twice.
    auto lines = [&](int trans, const char *set) {
        Exec(S("update POS_SALESDTL set %1 where SDTL_STORE = 'S01' and SDTL_CTRNO = 'C01' and SDTL_TRANSNO = ?")
                 .arg(S(set)),
             {trans});
    };
    // Slot 1 is fed by the fields ending in _S and slot 2 by SALES_GSTAMT_Z. The header amounts
    // are chosen to need rounding: 9.433 + 18.87 = 28.303 gives 28.30, and 0.566 + 1.13 = 1.696
    // gives 1.70.
    header(a, "SALES_GSTAMT_S = 9.433, SALES_GSTTAX_S = 0.566");
    lines(a, "SDTL_TAXABLEAMT1 = 9.43");
    header(b, "SALES_GSTAMT_S = 18.87, SALES_GSTTAX_S = 1.13, SALES_GSTAMT_Z = 1.005");
    // The line amount for slot 2 is 1 while the header says 1.005. The expected 1.01 can therefore
    // only come from the header.
    lines(b, "SDTL_TAXABLEAMT1 = 18.87, SDTL_TAXABLEAMT2 = 1");
    // Status TV on header and lines must keep this sale out. If it counted, TA1 would show 3 sales
    // and 128.30.
    header(voided, "SALES_GSTAMT_S = 100, SALES_GSTTAX_S = 6, SALES_STATUS = 'TV'");
    lines(voided, "SDTL_TAXABLEAMT1 = 100, SDTL_STATUS = 'TV'");
    // Every row starts at 9 and 9, so that a row the update passes over shows, even where the
    // right result is zero.
    for (int slot = 1; slot <= 4; ++slot) {
        SetPayCode(S("TA%1").arg(slot), S("TAXABLE %1").arg(slot), 9, 9);
        SetPayCode(S("TAX%1").arg(slot), S("TAX %1").arg(slot), 9, 9);
    }

    Builder().UpdateTaxTotalisers(S(kStore), S(kCounter));

    // Amounts to two decimals, half away from zero.
    EXPECT_EQ(PayCode(S("TA1")), (TRow{2, 28.30}));
    EXPECT_EQ(PayCode(S("TAX1")), (TRow{2, 1.70}));
    EXPECT_EQ(PayCode(S("TA2")), (TRow{1, 1.01}));
    // The count is 1 although the tax is 0: a sale counts in its slot even when the slot has a
    // taxable amount but no tax.
    EXPECT_EQ(PayCode(S("TAX2")), (TRow{1, 0}));
    EXPECT_EQ(PayCode(S("TA3")), (TRow{0, 0}));
    EXPECT_EQ(PayCode(S("TAX4")), (TRow{0, 0}));
}

// Without sales the sums have nothing to add up, and the old figures must still be replaced by
// zeros. The rows start at 3 and 4.5 to prove that they were written.
TEST_F(ZReadingTest, ADayWithoutSalesTotalsZeroInEveryRowAndMakesNoMissingRow) {
    for (const char *code : {"TA1", "TAX1", "TEX1TL", "TEXMT2", "DISCSC", "DISCPD"})
        SetPayCode(S(code), S(code), 3, 4.5);
    // Takes the row out in case the demo data has it. The update must leave it missing, which the
    // last check reads as -1 and -1.
    Exec(S("delete from POS_PAYCODE where PC_CODE = 'TA3'"));
    // Set before the builder is made, because this test also covers the discount rows DISCSC and
    // DISCPD.
    settings.EnableBir = true;
    TZReadingBuilder b = Builder();
    b.UpdateTaxExemptTotalisers(S(kStore), S(kCounter));
    b.UpdateSpecialDiscountTotalisers(S(kStore), S(kCounter));
    b.UpdateTaxTotalisers(S(kStore), S(kCounter));
    for (const char *code : {"TA1", "TAX1", "TEX1TL", "TEXMT2", "DISCSC", "DISCPD"})
        EXPECT_EQ(PayCode(S(code)), (TRow{0, 0})) << code;
    EXPECT_EQ(PayCode(S("TA3")), (TRow{-1, -1}));
}

TEST_F(ZReadingTest, AnExemptionOfOneSlotCountsInThatSlotAlone) {
    const int a = CashSale(10);
    // A second sale without any exemption. It must not raise the count of slot 2 above 1.
    CashSale(5);
    // The sale's exempt amount goes to the row TEX2TL and its exemption to TEXMT2, the latter
    // rounded from 0.604 to 0.60.
    Exec(S("update POS_SALES set SALES_TAXEXEMPT2TOT = 10, SALES_TAXEXEMPT2 = 0.604 where SALES_TRANSNO = ?"), {a});
    for (int slot = 1; slot <= 4; ++slot) {
        SetPayCode(S("TEX%1TL").arg(slot), S("EXEMPT %1").arg(slot), 9, 9);
        SetPayCode(S("TEXMT%1").arg(slot), S("EXEMPTION %1").arg(slot), 9, 9);
    }
    Builder().UpdateTaxExemptTotalisers(S(kStore), S(kCounter));
    EXPECT_EQ(PayCode(S("TEX2TL")), (TRow{1, 10}));
    EXPECT_EQ(PayCode(S("TEXMT2")), (TRow{1, 0.60}));
    for (int slot : {1, 3, 4}) {
        EXPECT_EQ(PayCode(S("TEX%1TL").arg(slot)), (TRow{0, 0})) << slot;
        EXPECT_EQ(PayCode(S("TEXMT%1").arg(slot)), (TRow{0, 0})) << slot;
    }
}

TEST_F(ZReadingTest, SpecialDiscountsAreTotalledByTheirDiscountType) {
    // Three lines in one sale, told apart by article number in the updates below, so that the
    // totals are seen to work line by line and not sale by sale.
    const int a = Sale({{S("P1"), 1, 50}, {S("P2"), 1, 30}, {S("P3"), 1, 20}}, {{S("CS"), S("CASH"), 100}});
    Exec(S("update POS_SALESDTL set SDTL_DISCTYPE = 'CP', SDTL_DISCBYMNY = 10.005 where SDTL_TRANSNO = ? and "
           "SDTL_PLUNO = 'P1'"),
         {a});
    Exec(S("update POS_SALESDTL set SDTL_DISCTYPE = 'PP', SDTL_DISCBYMNY = 6 where SDTL_TRANSNO = ? and SDTL_PLUNO = "
           "'P2'"),
         {a});
    // A senior-citizen type without a money discount is not counted.
    Exec(S("update POS_SALESDTL set SDTL_DISCTYPE = 'CP', SDTL_DISCBYMNY = 0 where SDTL_TRANSNO = ? and SDTL_PLUNO = "
           "'P3'"),
         {a});
    settings.EnableBir = true;
    TZReadingBuilder b = Builder();
    // The discount rows must exist first: the updates change rows but make none. With EnableBir
    // on, this call adds them.
    b.EnsureExtraPayCodes();
    b.UpdateSpecialDiscountTotalisers(S(kStore), S(kCounter));
    // Type CP goes to DISCSC and type PP to DISCPD. The amount 10.005 is rounded away from zero to
    // 10.01, and the count stays 1 because the line of P3 has no money discount.
    EXPECT_EQ(PayCode(S("DISCSC")), (TRow{1, 10.01}));
    EXPECT_EQ(PayCode(S("DISCPD")), (TRow{1, 6}));
}

TEST_F(ZReadingTest, TheExtraRowsAreMadeOnceAndTheDiscountRowsOnlyForBir) {
    // A row that is already there must keep its figures, so it is given a count and amount that a
    // newly made row would not have.
    SetPayCode(S("TEX1TL"), S("KEPT"), 2, 3);
    Builder().EnsureExtraPayCodes();
    EXPECT_EQ(PayCode(S("TEX1TL")), (TRow{2, 3}));
    EXPECT_EQ(Front().SelectValue(S("select PC_DESC from POS_PAYCODE where PC_CODE = 'TEX3TL'")).toString().trimmed(),
              S("TAX EXMPTION AMT 3"));
    EXPECT_EQ(PayCode(S("DISCSC")), (TRow{-1, -1}));
    settings.EnableBir = true;
    Builder().EnsureExtraPayCodes();
    EXPECT_EQ(Front().SelectValue(S("select PC_DESC from POS_PAYCODE where PC_CODE = 'DISCPD'")).toString().trimmed(),
              S("PWD DISCOUNT"));
    // The underscore stands for exactly one character, so this finds TEX1TL to TEX4TL and not the
    // TEXMT rows. Four rows after two calls show that the second call made no duplicates.
    EXPECT_EQ(Front().SelectValue(S("select count(*) from POS_PAYCODE where PC_CODE like 'TEX_TL'")).toInt(), 4);
}

// ---------------------------------------------------------------- over/short

TEST_F(ZReadingTest, TheDayOverShortSumsTheEndOfShiftRowsOfTheCloseDate) {
    // With no activity rows the result is 0 and not an error, so a day without a closed shift can
    // still be read.
    EXPECT_EQ(Builder().GetDayOverShort(S(kStore), S(kCounter), QDate(2026, 3, 10)), 0);
    auto activity = [&](const char *code, const char *counter, QDate date, double amount) {
        Exec(S("insert into POS_ACTIVITIES (OR_CODE, OR_STORE, OR_CTRNO, OR_DATE, OR_ITEMDISCAMT) values (?, 'S01', ?, "
               "?, ?)"),
             {S(code), S(counter), date, amount});
    };
    // These two rows count: -1.25 + 3.5 = 2.25. The insert gives them no shift, operator or
    // number, and they are still not taken for one shift closed twice. Each row of 100 below
    // differs in one thing only: the date, the counter or the code.
    activity("EOS", "C01", QDate(2026, 3, 10), -1.25);
    activity("EOS", "C01", QDate(2026, 3, 10), 3.5);
    activity("EOS", "C01", QDate(2026, 3, 9), 100);
    activity("EOS", "C02", QDate(2026, 3, 10), 100);
    activity("SD", "C01", QDate(2026, 3, 10), 100);
    EXPECT_DOUBLE_EQ(Builder().GetDayOverShort(S(kStore), S(kCounter), QDate(2026, 3, 10)), 2.25);
}

// A shift closed again after a stop (same sales, same drawer) is counted once,
// by its last reading; other shifts and other operators each count.
TEST_F(ZReadingTest, AShiftClosedTwiceCountsOnceInTheDayOverShort) {
    // Shift and operator together identify a closing, and xNumber, stored in OR_SEQNO, decides
    // which of several rows for the same pair is the last.
    auto eos = [&](const char *shift, const char *oper, int xNumber, double overShort) {
        Exec(S("insert into POS_ACTIVITIES (OR_CODE, OR_STORE, OR_CTRNO, OR_DATE, OR_SHIFT, OR_OPERID, OR_SEQNO, "
               "OR_ITEMDISCAMT) values ('EOS', 'S01', 'C01', ?, ?, ?, ?, ?)"),
             {QDate(2026, 3, 10), S(shift), S(oper), xNumber, overShort});
    };
    eos("S1", "", 0, 0);       // a run that stopped before its reading
    eos("S1", "", 5, -170);    // the morning's reading
    eos("S1", "", 6, -170);    // the same shift closed again after a crash
    eos("S2", "", 7, 10);      // the evening
    eos("S2", "C02", 8, -1.5); // one cashier of the evening on his own
    // One row is taken per shift and operator: -170 + 10 - 1.5 = -161.5. Adding up all the rows
    // would give -331.5. The two rows of S2 both stay because their operators differ.
    EXPECT_DOUBLE_EQ(Builder().GetDayOverShort(S(kStore), S(kCounter), QDate(2026, 3, 10)), -161.5);
}

// ---------------------------------------------------------------- close information

class ZCloseInfoTest : public ZReadingTest {
protected:
    // Puts in only the key of the record. UpdateCloseInfo fills an existing record and stops the
    // closing if there is none, so a test has to call this first.
    void OpenDay(QDate date) {
        Stock().ExecSQL(S("insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE) values ('S01', 'C01', ?)"),
                        {date});
    }
    // The column name is put into the text because SQL takes parameters for values only.
    QVariant Info(const char *column, QDate date = QDate(2026, 3, 10)) {
        return Stock().SelectValue(
            S("select %1 from POS_CLOSEINFO where CI_STORE = 'S01' and CI_CTRNO = 'C01' and CI_CLOSEDATE = ?")
                .arg(S(column)),
            {date});
    }
    // The reading's totals as the reading took them before the zeroing.
    static TZReading Reading(std::initializer_list<std::pair<const char *, double>> amounts) {
        TZReading r;
        // Every total gets a count of 1; the tests of the record look at amounts alone.
        for (const auto &[code, amount] : amounts) r.totals.insert(S(code), TPayCodeTotal{S(code), 1, amount});
        return r;
    }
};

TEST_F(ZCloseInfoTest, TheRecordHoldsTheDaysTotalsWithMissingCodesAsZero) {
    OpenDay(QDate(2026, 3, 10));
    OpenDay(QDate(2026, 3, 9));
    // The pay codes in the database are zero already: the record does not
    // read them.
    SetPayCode(S("NSALES"), S("NET SALES"), 0, 0);
    // TA2, TA3, TAX3, TAX4 and TEXMT1 are left out on purpose: their columns must come out as 0.
    // The amounts that are not zero all differ, so a code written to the wrong column is noticed.
    const TZReading reading = Reading({{"NSALES", 95.5},
                                       {"GS", 100},
                                       {"PRM", 1.25},
                                       {"SP", 2},
                                       {"PP", 12},
                                       {"DB", 3},
                                       {"PO", 4},
                                       {"IV", 5},
                                       {"TV", 6},
                                       {"SR", 7},
                                       {"AV", 8},
                                       {"HB", 9},
                                       {"TA1", 90},
                                       {"TA4", 0.5},
                                       {"TAX1", 5.4},
                                       {"TAX2", 0.25},
                                       {"TEXMT3", 1.5},
                                       {"TRD", -0.02}});
    TZReadingInput in = Input();
    // The over or short reaches the record through the input and not through the reading's totals.
    in.dayOverShort = -3.75;
    Builder().UpdateCloseInfo(in, reading);

    EXPECT_EQ(progress.steps, QStringList{S("Updating Summary Data...")});
    const std::pair<const char *, double> expected[] = {{"CI_NETSALES", 95.5},
                                                        {"CI_GROSS", 100},
                                                        {"CI_PREMIUM", 1.25},
                                                        {"CI_DEPAMT", 2},
                                                        {"CI_PREPAID", 12},
                                                        {"CI_DEBTPAID", 3},
                                                        {"CI_PAIDOUT", 4},
                                                        {"CI_ITEMVOID", 5},
                                                        {"CI_TRANSVOID", 6},
                                                        {"CI_REFUND", 7},
                                                        {"CI_ALLVOID", 8},
                                                        {"CI_HOUSEBON", 9},
                                                        {"CI_TAXABLEAMT1", 90},
                                                        {"CI_TAXABLEAMT2", 0},
                                                        {"CI_TAXABLEAMT3", 0},
                                                        {"CI_TAXABLEAMT4", 0.5},
                                                        {"CI_TAX1", 5.4},
                                                        {"CI_TAX2", 0.25},
                                                        {"CI_TAX3", 0},
                                                        {"CI_TAX4", 0},
                                                        {"CI_TAXEXEMPT1", 0},
                                                        {"CI_TAXEXEMPT3", 1.5},
                                                        {"CI_TOTROUNDING", -0.02},
                                                        {"CI_OVERSHORT", -3.75}};
    for (const auto &[column, value] : expected) EXPECT_DOUBLE_EQ(Info(column).toDouble(), value) << column;
    EXPECT_EQ(Info("CI_RESETNO").toInt(), 7);
    // A day without sales: the procedure's nulls are zero.
    for (const char *column : {"CI_STRRCPTNO", "CI_ENDRCPTNO", "CI_SUMDISCBYMNY", "CI_SUBTOTALDISCMNY"}) {
        // A null would read as 0 in the next check as well, so only this one shows that a zero was
        // really stored.
        EXPECT_FALSE(Info(column).isNull()) << column;
        EXPECT_EQ(Info(column).toDouble(), 0) << column;
    }
    // The other day's row is untouched.
    EXPECT_EQ(Info("CI_RESETNO", QDate(2026, 3, 9)).toInt(), 0);
    // Null and 0 are both accepted, because an untouched column holds whatever the table gives it
    // by default.
    EXPECT_TRUE(Info("CI_NETSALES", QDate(2026, 3, 9)).isNull() ||
                Info("CI_NETSALES", QDate(2026, 3, 9)).toDouble() == 0);
}

TEST_F(ZCloseInfoTest, TheReceiptRangeOfTheDayIsRecorded) {
    OpenDay(QDate(2026, 3, 10));
    CashSale(1);
    CashSale(2);
    CashSale(3);
    // The expected numbers are read from the sales themselves, so the test does not depend on
    // where the till's receipt numbers start.
    const QVariant first = Front().SelectValue(S("select min(SALES_RCPTNO) from POS_SALES"));
    const QVariant last = Front().SelectValue(S("select max(SALES_RCPTNO) from POS_SALES"));
    Builder().UpdateCloseInfo(Input(), Reading({}));
    EXPECT_EQ(Info("CI_STRRCPTNO").toInt(), first.toInt());
    EXPECT_EQ(Info("CI_ENDRCPTNO").toInt(), last.toInt());
    // Makes sure that the range spans more than one receipt; with equal ends, a record that mixed
    // up first and last would pass.
    EXPECT_LT(first.toInt(), last.toInt());
}

TEST_F(ZCloseInfoTest, AMissingRecordStopsTheClosing) {
    // A record for the day before must not be taken in place of the missing one.
    OpenDay(QDate(2026, 3, 9));
    try {
        Builder().UpdateCloseInfo(Input(), Reading({{"NSALES", 1}}));
        // FAIL leaves the test by returning, so the handler below does not catch it.
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("Closing Record Not Found !\r\nSystem Abort !"));
    }
}

// ---------------------------------------------------------------- files

TEST_F(ZReadingTest, AnArchiveFolderThatCannotBeMadeStopsAfterTheWorkCopy) {
    QDir().mkpath(AppFile(S("Log")));
    // A plain file takes the name of the archive folder, so no folder can be made there or below
    // it, whatever rights the test runs with.
    QFile blocker(AppFile(S("Log/EOD")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TZReading reading;
    // The lines carry no line ends of their own. Saving puts a CR LF after each one, also after
    // the last.
    reading.lines << S("LINE 1") << S("LINE 2");
    try {
        Builder().SaveZReport(reading, QDate(2026, 3, 10));
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("Cannot create ") + AppFile(S("Log/EOD/2026M03")));
    }
    // The work copy is complete although the archive failed, which shows that it is written first.
    EXPECT_EQ(ReadFile(AppFile(S("Log/TmpClose.Txt"))), S("LINE 1\r\nLINE 2\r\n"));
}

TEST_F(ZReadingTest, ZeroingLeavesEveryPayCodeAtZero) {
    SetPayCode(S("GS"), S("GROSS"), 3, 10);
    // A negative amount must be cleared as well.
    SetPayCode(S("TRD"), S("TOTAL ROUNDING"), 1, -0.02);
    Builder().ZeroPayCodes();
    // Looks at the whole table, so codes that the test did not set itself are covered too.
    EXPECT_EQ(Front().SelectValue(S("select count(*) from POS_PAYCODE where PC_COUNT <> 0 or PC_AMOUNT <> 0")).toInt(),
              0);
    EXPECT_EQ(PayCode(S("GS")), (TRow{0, 0}));
}

// ---------------------------------------------------------------- the drawer

// The reading's lines from the first that begins with the text.
QStringList From(const TZReading &r, const QString &start) {
    for (int i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].startsWith(start)) return r.lines.mid(i);
    // An empty list means that no line begins with the text. Callers check the size before they
    // use an index, or read with value(), which gives an empty string.
    return {};
}

TEST_F(ZReadingTest, OnlyTendersCalledCashThatAreCashCountIntoTheDrawer) {
    // The local payment types as the start-up refreshes them.
    for (const char *row : {"'CS', 'CASH', 'CS'", "'VC', 'CASH VOUCHER', 'VC'"})
        Exec(S("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE) values (%1)").arg(S(row)));
    // The tenders come to 31, but only 10 + 4 = 14 count. CASH VOUCHER has the type VC, and "Cash"
    // is not written in capitals. US CASH has the code FC, for which no payment type was put in
    // above, and it counts.
    Sale({{S("P1"), 1, 31}}, {{S("CS"), S("CASH"), 10},
                              {S("VC"), S("CASH VOUCHER"), 5},
                              {S("FC"), S("US CASH"), 4},
                              {S("CS"), S("Cash"), 12}});
    // Each tender taken whole against the sale.
    Exec(S("update POS_PAYMENT set PYMT_ACTPAID = PYMT_PAYAMT"));
    TZReadingInput in = Input();
    const TZReading r = Builder().BuildZReport(in);
    // CASH and US CASH (a type the till does not know): 14.00.
    const QStringList drawer = From(r, S("           CASH COLLECTION"));
    ASSERT_GE(drawer.size(), 7);
    EXPECT_EQ(drawer[0], S("           CASH COLLECTION         14.00"));
    EXPECT_EQ(drawer[6], S("            CASH IN DRAWER         14.00"));
}

TEST_F(ZReadingTest, AFigureWiderThanItsColumnPushesItsLabelAside) {
    // The amount ends in .25, which a double holds exactly at this size, so all 16 characters
    // print as written.
    Sale({{S("P1"), 1, 1234567890123.25}}, {{S("CS"), S("CASH TENDERED IN ALL"), 1234567890123.25}});
    const TZReading r = Builder().BuildZReport(Input());
    const QString amount = S("1234567890123.25"); // two characters more than its column of 14
    const QStringList payments = From(r, S("CASH TENDERED"));
    ASSERT_GE(payments.size(), 3);
    // The description of 20 characters is cut to 18 so that the line stays at 40: 18 + 6 for the
    // count + 16 for the amount.
    EXPECT_EQ(payments[0], S("CASH TENDERED IN A") + S("     1") + amount);
    // The label gives up two of its 21 leading blanks, again for 40 characters. The entry ends in
    // its own CR LF, so the saved text has a blank line after the total.
    EXPECT_EQ(payments[2], QString(19, QLatin1Char(' ')) + S("TOTAL") + amount + S("\r\n"));
    EXPECT_EQ(From(r, S("GROSS SALES")).value(0), S("GROSS SALES : ") + QString(7, QLatin1Char(' ')) + amount);
}

TEST_F(ZReadingTest, ADayWithoutPaymentsStillTotalsItsCollection) {
    const TZReading r = Builder().BuildZReport(Input());
    const QStringList payments = From(r, S("...........PAYMENT COLLECTION..........."));
    ASSERT_GE(payments.size(), 3);
    EXPECT_EQ(payments[1], closing::Rule());
    // The usual layout of the total: 21 blanks, the label of 5 and an amount column of 14 make 40
    // characters.
    EXPECT_EQ(payments[2], QString(21, QLatin1Char(' ')) + S("TOTAL") + S("0.00").rightJustified(14) + S("\r\n"));
}

// Card types follow the EDC tender only with the "EDC" box ticked, the
// e-wallet tender always.
TEST_F(ZReadingTest, CardTypesFollowTheEdcTenderWhenAskedAndTheEwalletAlways) {
    Sale({{S("P1"), 1, 30}}, {{S("EF"), S("EDC"), 20, 0, S("MASTER")}, {S("EW"), S("EWALLET"), 10, 0, S("GRABPAY")}});
    Exec(S("update POS_PAYMENT set PYMT_ACTPAID = PYMT_PAYAMT"));
    // A card type line is narrower than a tender line: 20 for the name, 4 for the count and 10 for
    // the amount.
    const QString master = S("  >MASTER").leftJustified(20) + S("1").rightJustified(4) + S("20.00").rightJustified(10);
    const QString grab = S("  >GRABPAY").leftJustified(20) + S("1").rightJustified(4) + S("10.00").rightJustified(10);
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box);
        TZReadingInput in = Input();
        in.printEdc = box;
        const TZReading r = Builder().BuildZReport(in);
        // The two blanks after EDC make this match the padded tender line and not a longer
        // description that begins with the same letters.
        const QStringList payments = From(r, S("EDC  "));
        ASSERT_GE(payments.size(), 4);
        // The index walks past the card type only when the box is ticked. Unticked, the order is
        // EDC, EWALLET, GRABPAY; ticked, it is EDC, MASTER, EWALLET, GRABPAY.
        int i = 1;
        if (box) {
            EXPECT_EQ(payments[i++], master);
        }
        EXPECT_TRUE(payments[i++].startsWith(S("EWALLET ")));
        EXPECT_EQ(payments[i], grab);
    }
}

TEST_F(ZReadingTest, ABirHeaderThatBeginsWithItsRulePrintsNoHeaderLines) {
    settings.EnableBir = true;
    // The header's lines are printed up to its first rule line. As the rule comes first here, DEMO
    // MART must not appear, and the title follows directly on the blank rule.
    settings.BirHeader = S("---\r\nDEMO MART");
    const TZReading r = Builder().BuildZReport(Input());
    ASSERT_GE(r.lines.size(), 3);
    EXPECT_EQ(r.lines[0], closing::Rule(QLatin1Char(' ')));
    EXPECT_EQ(r.lines[1], S("Z-READING"));
}

// ---------------------------------------------------------------- whole readings

class ZReadingGolden;

// One fixture day and the file its reading must equal. The setup takes the fixture by reference,
// for which the forward declaration above is enough; the cases themselves are defined after the
// class.
struct TGoldenCase {
    const char *name;
    const char *golden;
    // Settings and files of the till, and what the day holds besides its
    // sales.
    std::function<void(ZReadingGolden &)> setup;
    // The card sale's tender.
    const char *cardDesc = "Credit Card";
    const char *cardType = "";
};
// Without this, GoogleTest would print the bytes of the structure as the parameter's value.
void PrintTo(const TGoldenCase &c, std::ostream *os) { *os << c.name; }

class ZReadingGolden : public ZReadingTest, public ::testing::WithParamInterface<TGoldenCase> {
public:
    // The fixture day: two cash sales, one of them rounded, and a card sale,
    // at 09:15, 11:40 and 11:55; returns their transaction numbers.
    std::vector<int> Day(const TGoldenCase &c) {
        // The first sale comes to 10 + 2 x 2.5 = 15, at the 09:15 that Start() set.
        std::vector<int> trans;
        trans.push_back(Sale({{S("P1"), 1, 10, S("D01"), S("G01"), S("B01"), S("C01")},
                              {S("P2"), 2, 2.5, S("D02"), S("G02"), S("B02"), S("C02")}},
                             {{S("CS"), S("CASH"), 15}}));
        // The clock is moved before each sale, because the sale is written with the clock's time.
        // The second sale of 7.37 is paid with 7.35 and a rounding of -0.02.
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(11, 40)));
        trans.push_back(
            Sale({{S("P3"), 1, 7.37, S("D01"), S("G01"), S("B01"), S("C01")}}, {{S("CS"), S("CASH"), 7.35, -0.02}}));
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(11, 55)));
        trans.push_back(Sale({{S("P1"), 2, 10, S("D01"), S("G01"), S("B01"), S("C01")}},
                             {{S("CR"), S(c.cardDesc), 20, 0, S(c.cardType)}}));
        return trans;
    }
    // The tax that the sale core leaves on a sale and its lines.
    void Tax(int trans, double taxable, double tax) {
        // Taxable amount and tax are expected to add up to the sale, as the tax is within the
        // price: 14.15 + 0.85 = 15 for the first sale. The lines get their taxable amount from
        // their net price instead.
        Exec(S("update POS_SALES set SALES_GSTAMT_S = ?, SALES_GSTTAX_S = ? where SALES_TRANSNO = ?"),
             {taxable, tax, trans});
        Exec(S("update POS_SALESDTL set SDTL_TAXABLEAMT1 = SDTL_NETPRICE where SDTL_TRANSNO = ?"), {trans});
    }
    void Shift(const char *shift, double overShort) {
        // Writes the over or short to OR_ITEMDISCAMT, the column that GetDayOverShort adds up. No
        // operator or number is given, so a test should use each shift name once.
        Exec(S("insert into POS_ACTIVITIES (OR_CODE, OR_STORE, OR_CTRNO, OR_DATE, OR_SHIFT, OR_ITEMDISCAMT) values "
               "('EOS', 'S01', 'C01', ?, ?, ?)"),
             {QDate(2026, 3, 10), S(shift), overShort});
    }
    // A receive amount, paid out or safe drop of the drawer.
    void Movement(const char *code, const char *desc, double amount) {
        // The time comes from the clock. A setup runs after Day(), so a movement made there is
        // stamped 11:55.
        Exec(S("execute procedure PRCPAYSUMM (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {S("C01"), Clock::Now(), S("S1"), S("C01"), S(code), S(desc), S(code), amount, QString(), QString(),
              S("S01")});
    }
    void ClosedDay(QDate date, const char *counter, double netSales, double rounding) {
        // Closed days go to the stock database, where the close-information records are kept.
        Stock().ExecSQL(S("insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_RESETNO, CI_NETSALES, "
                          "CI_TOTROUNDING) values ('S01', ?, ?, 1, ?, ?)"),
                        {S(counter), date, netSales, rounding});
    }
    void KelvBool(const char *section, const char *key, bool value) {
        till->su->Settings.Paths.KelvIniFile->WriteBool(S(section), S(key), value);
    }

    // Builds the reading as the day end does and saves it.
    TZReading Run(bool printEdc) {
        TZReadingBuilder b = Builder();
        // The extra rows have to be there before totals are taken, since the updates do not make a
        // missing row.
        b.EnsureExtraPayCodes();
        TZReadingInput in = Input();
        in.printEdc = printEdc;
        // The day end's e-pay line when the e-payment program took nothing.
        in.epayLine = S("TOTAL EPAY").leftJustified(20) + S("0").rightJustified(6) + S("0.00").rightJustified(14);
        // Taken after the setup has run, so that the shifts it added are included.
        in.dayOverShort = b.GetDayOverShort(in.store, in.counter, in.closeDate);
        // The reading is taken at 22:30:05, well after the last sale, so the time printed cannot
        // be mistaken for that of a sale. The close date stays the one from Input().
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(22, 30, 5)));
        TZReading reading = b.BuildZReport(in);
        b.SaveZReport(reading, in.closeDate);
        return reading;
    }
    // Filled from Day() before the setup runs; the setups use it to reach single sales, index 0 to
    // 2 in the order they were rung up.
    std::vector<int> trans;
    // Kept here and not in the settings because it belongs to the input, which Run() makes only
    // after the setup.
    bool printEdc = false;
};

TEST_P(ZReadingGolden, TheSavedReadingIsTheHandWrittenOne) {
    const TGoldenCase &c = GetParam();
    // The sales must exist before the setup, which may change their rows.
    trans = Day(c);
    if (c.setup) c.setup(*this);
    const TZReading reading = Run(printEdc);
    const QString golden = GoldenText(S(c.golden));
    const QString saved = ReadFile(AppFile(S("Log/TmpClose.Txt")));
    // Compared by lines first, so that a failure names the lines that differ; the next check
    // compares the text as a whole.
    EXPECT_EQ(Lines(saved), Lines(golden));
    EXPECT_EQ(saved, golden);
    // The archive sorts by month folder and day: 10 March 2026 becomes 2026M03/EOD10.TXT. It must
    // hold the same text as the work copy.
    EXPECT_EQ(ReadFile(AppFile(S("Log/EOD/2026M03/EOD10.TXT"))), golden);
    EXPECT_EQ(reading.text(), golden);
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(S("|")).toStdString();
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
const TGoldenCase kGoldenCases[] = {
    {"PlainDay", "plain_day.txt", {}},
    {"ZeroSkip", "zero_skip.txt", [](ZReadingGolden &t) { t.settings.ZeroSkip = true; }},
    {"TotalInDrawer", "total_in_drawer.txt", [](ZReadingGolden &t) { t.settings.PrintTotalInDrawer = true; }},
    {"TaxInPrice", "tax_in_price.txt",
     [](ZReadingGolden &t) {
         // The file has to be in place before Run() builds the reading. Only the first and third
         // sales are given tax; the second stays without.
         QFile f(AppFile(S("Tax.ini")));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("[TAX SETTING]\r\nTAX1 DESCRIPTION=GST\r\nTAX1 ACTIVE=1\r\nTAX1 STATUS=0000300000\r\n");
         f.close();
         t.Tax(t.trans[0], 14.15, 0.85);
         t.Tax(t.trans[2], 18.87, 1.13);
     }},
    {"EverySection", "every_section.txt",
     [](ZReadingGolden &t) {
         // Goes through the switches by pointer so that each one is set in the fixture's own
         // settings.
         for (bool *on :
              {&t.settings.PrintHourly, &t.settings.PrintPlu, &t.settings.PrintGroup, &t.settings.PrintCategory,
               &t.settings.PrintDepartment, &t.settings.PrintBrand, &t.settings.PrintPluByDepartment})
             *on = true;
         // The card sale of this case is paid by a tender called EDC with the type VISA, so the
         // ticked box has a card type to show.
         t.printEdc = true;
     },
     "EDC", "VISA"},
    {"BirAfterAnEarlierClosedDay", "bir_second_day.txt",
     [](ZReadingGolden &t) {
         // The switch is set in the builder's settings and, on the next line, in the till's own
         // ini file as well.
         t.settings.EnableBir = true;
         t.KelvBool("FRONT POS SETTING", "ENABLE_BIR", true);
         // The header counts up to its rule line and the footer from its rule line on, so each has
         // a text on the wrong side of the rule that must not be printed.
         t.settings.BirHeader = S("DEMO MART\r\nVAT REG TIN 000-123-456-000\r\nMIN 1234567890\r\n---\r\nNOT PRINTED");
         t.settings.BirFooter = S("NOT PRINTED EITHER\r\n----------\r\nTHIS SERVES AS AN OFFICIAL RECEIPT");
         t.settings.ReceiptCounterResetNo = 2;
         t.Tax(t.trans[2], 17.86, 2.14);
         // The two earlier days of C01 come to 150.5 net and -0.02 rounding. Including C02 would
         // make it 1150.5, which would show at once.
         t.ClosedDay(QDate(2026, 3, 8), "C01", 100, -0.05);
         t.ClosedDay(QDate(2026, 3, 9), "C01", 50.5, 0.03);
         // Another counter's day and the day being closed are not earlier
         // days of this counter.
         t.ClosedDay(QDate(2026, 3, 9), "C02", 1000, 0);
         t.ClosedDay(QDate(2026, 3, 10), "C01", 0, 0);
     }},
    {"OverShortOfTwoShifts", "over_short_two_shifts.txt",
     [](ZReadingGolden &t) {
         // Two different shifts, so both count: -1.25 + 0.5 = -0.75 for the day.
         t.Shift("S1", -1.25);
         t.Shift("S2", 0.5);
         t.Movement("RA", "RECEIVE AMOUNT", 50);
         t.Movement("PO", "PAID OUT", 5.5);
         t.Movement("SD", "SAFE DROP", 20);
     }},
};

INSTANTIATE_TEST_SUITE_P(Days, ZReadingGolden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto &info) { return std::string(info.param.name); });
