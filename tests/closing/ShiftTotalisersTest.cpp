// The end of shift's tax, exemption and special-discount totalisers on the
// demo till: what each selects by shift, operator and counter range, how
// the sums are rounded, and which pay-code rows they make and write.
#include "closing/ShiftTotalisers.h"
#include "platform/Latin1.h"

#include "ClosingFixture.h"

#include <ostream>

namespace {

using namespace closing_test;

// Both numbers are compared exactly, without a tolerance, so an expected amount has to be the
// rounded value as it comes back from the table. The pair {-1, -1} means that Row found no such
// row.
struct TRow {
    double count, amount;
    bool operator==(const TRow &) const = default;
};
// GoogleTest finds this overload by the argument's type, so it has to stay in the same namespace
// as TRow.
void PrintTo(const TRow &r, std::ostream *os) { *os << "{" << r.count << ", " << r.amount << "}"; }

// The values go in the order first store, last store, first counter, last counter, shift and
// operator. A blank operator takes in each operator of the shift.
TShiftSelection Selection(const char *shift = "S1", const char *oper = "") {
    return {S("S01"), S("S01"), S("C01"), S("C01"), S(shift), S(oper)};
}

class ShiftTotalisersTest : public ClosingFixture {
protected:
    // The base fixture is set up first, then the pay-code table is emptied, so a row found later
    // was made by the test itself or by the totalisers.
    void SetUp() override {
        ClosingFixture::SetUp();
        Front().ExecSQL(S("delete from POS_PAYCODE"));
    }

    // A sale header of the shift with its tax and exemption fields.
    struct THeader {
        int trans;
        QString shift = S("S1");
        QString oper = S("C01");
        QString counter = S("C01");
        QString status = S("NS");
        double taxable1 = 0, tax1 = 0;
        double exemptTotal1 = 0, exempt1 = 0;
    };
    // The header is made by Sale and then completed by an update keyed by number and counter. Two
    // sales with the same number on one counter would both get the later values.
    void Header(const THeader &h) {
        Sale(h.trans, S("10:00"), 1, 0, h.status, h.shift, h.counter);
        Front().ExecSQL(S("update POS_SALES set SALES_OPERID = ?, SALES_GSTAMT_S = ?, SALES_GSTTAX_S = ?, "
                          "SALES_TAXEXEMPT1TOT = ?, SALES_TAXEXEMPT1 = ? where SALES_TRANSNO = ? and SALES_CTRNO = ?"),
                        {h.oper, h.taxable1, h.tax1, h.exemptTotal1, h.exempt1, h.trans, h.counter});
    }
    // A line of a sale: its bucket-1 taxable amount and its discount.
    struct TDtl {
        int trans;
        double taxable1 = 0;
        QString discType{};
        double disc = 0;
        QString shift = S("S1");
        QString oper = S("C01");
        QString counter = S("C01");
        QString status = S("NS");
    };
    // The update reaches the new line as the one with the highest SDTL_SEQNO in the whole table,
    // so it depends on Line giving each new line a higher number than those before.
    void Dtl(const TDtl &d) {
        TLine l;
        l.trans = d.trans;
        l.plu = S("P1");
        l.net = 1;
        l.discByMoney = d.disc;
        l.shift = d.shift;
        l.counter = d.counter;
        l.status = d.status;
        Line(l);
        Front().ExecSQL(S("update POS_SALESDTL set SDTL_SALES_OPERID = ?, SDTL_TAXABLEAMT1 = ?, SDTL_DISCTYPE = ? "
                          "where SDTL_SEQNO = (select max(SDTL_SEQNO) from POS_SALESDTL)"),
                        {d.oper, d.taxable1, Null(d.discType)});
    }

    // The rows of the store and counter given (blank: the store's list).
    void PayCode(const QString &code, double count = 9, double amount = 9, const QString &store = {},
                 const QString &counter = {}) {
        // The code is written as the description too. The default count and amount of 9 differ
        // from the sums these tests expect, so a row left alone can be told from one written with
        // 0.
        Front().ExecSQL(S("insert into POS_PAYCODE (PC_STORE, PC_CTRNO, PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, "
                          "PC_AMOUNT) values (?, ?, ?, ?, 'T', ?, ?)"),
                        {store, counter, code, code, count, amount});
    }
    TRow Row(const QString &code, const QString &store = {}, const QString &counter = {}) {
        TQuery q;
        q.SetDatabase(&Front());
        q.SetSQL(S("select PC_COUNT, PC_AMOUNT from POS_PAYCODE where PC_CODE = :c and PC_STORE = :s and PC_CTRNO = "
                   ":n"));
        q.ParamByName(S("c"))->SetAsString(code);
        q.ParamByName(S("s"))->SetAsString(store);
        q.ParamByName(S("n"))->SetAsString(counter);
        q.Open();
        // A count of -1 cannot come from counting sales, so a missing row is not mistaken for a
        // total of zero.
        if (q.IsEmpty()) return {-1, -1};
        return {q.Fields(0)->AsFloat(), q.Fields(1)->AsFloat()};
    }
    // A fresh TShiftTotalisers is made on each call, so two calls in one test share nothing but
    // the database.
    void RunAll(const TShiftSelection &sel, bool bir = true) {
        TShiftTotalisers t(*till, bir);
        // The rows come first because the sums go into rows that are already there: a total whose
        // row is missing at that point is not written.
        t.EnsureShiftPayCodeRows(sel);
        t.SumShiftTaxExemptions(sel);
        t.SumShiftSeniorPwdDiscounts(sel);
        t.SumShiftTaxTotals(sel);
    }
    // These are the six codes the selection cases read back, placed in the store's list, with no
    // rows for a counter of its own.
    void AllRows() {
        for (const char *code : {"TA1", "TAX1", "TEXMT1", "TEX1TL", "DISCSC", "DISCPD"}) PayCode(S(code));
    }
};

struct TSelectCase {
    const char *name;
    TShiftSelection sel;
    TRow exemptTotal, exempt, senior, pwd, taxable, tax;
};
void PrintTo(const TSelectCase &c, std::ostream *os) { *os << c.name; }

class ShiftTotalisersSelect : public ShiftTotalisersTest, public ::testing::WithParamInterface<TSelectCase> {
public:
    // Sale 1 is the plain one, and each of the others differs from it in one selecting field: 2 in
    // operator, 3 in shift, 4 in counter and 5 in status. A total that wrongly takes one in is off
    // by that sale's own amount.
    void Sales() {
        Header({.trans = 1, .taxable1 = 14.15, .tax1 = 0.85, .exemptTotal1 = 10, .exempt1 = 0.6});
        Header({.trans = 2, .oper = S("C02"), .taxable1 = 9.43, .tax1 = 0.57, .exemptTotal1 = 5, .exempt1 = 0.3});
        Header({.trans = 3, .shift = S("S2"), .taxable1 = 100, .tax1 = 12, .exemptTotal1 = 7, .exempt1 = 0.42});
        Header({.trans = 4, .counter = S("C02"), .taxable1 = 50, .tax1 = 6, .exemptTotal1 = 8, .exempt1 = 0.48});
        Header({.trans = 5, .status = S("VS"), .taxable1 = 99, .tax1 = 9, .exemptTotal1 = 99, .exempt1 = 9});
        // Three taxed lines of sale 1 (one of them a senior discount, one a
        // senior discount of nothing), one of sale 2 with a PWD discount.
        Dtl({.trans = 1, .taxable1 = 5, .discType = S("CP"), .disc = 10.005});
        // With a discount of 0 this line must not raise the senior count, which stays 1, but its
        // taxable amount still makes it one of the taxed lines.
        Dtl({.trans = 1, .taxable1 = 5, .discType = S("CP")});
        Dtl({.trans = 1, .taxable1 = 4.15});
        // Without a taxable amount the line is left out of the tax counts: the shift has three
        // taxed lines in sale 1 and one in sale 2, so 4 and not 5.
        Dtl({.trans = 1});
        Dtl({.trans = 2, .taxable1 = 9.43, .discType = S("PP"), .disc = 6, .oper = S("C02")});
        Dtl({.trans = 3, .taxable1 = 100, .discType = S("CP"), .disc = 20, .shift = S("S2")});
        Dtl({.trans = 4, .taxable1 = 50, .discType = S("CP"), .disc = 3, .counter = S("C02")});
        Dtl({.trans = 5, .taxable1 = 99, .discType = S("CP"), .disc = 99, .status = S("VS")});
    }
};

// The three totalisers run over the same sales with one selection and write separate rows, so a
// condition applied to the wrong one shows in its own row.
TEST_P(ShiftTotalisersSelect, EachTotaliserSelectsItsOwnSales) {
    const TSelectCase &c = GetParam();
    Sales();
    AllRows();
    RunAll(c.sel);
    EXPECT_EQ(Row(S("TEX1TL")), c.exemptTotal);
    EXPECT_EQ(Row(S("TEXMT1")), c.exempt);
    EXPECT_EQ(Row(S("DISCSC")), c.senior);
    EXPECT_EQ(Row(S("DISCPD")), c.pwd);
    EXPECT_EQ(Row(S("TA1")), c.taxable);
    EXPECT_EQ(Row(S("TAX1")), c.tax);
}

// For the whole shift the exemption totals come from the headers of sales 1 and 2, 10 + 5 = 15
// with a count of 2. The taxes count lines instead: 14.15 + 9.43 = 23.58 and 0.85 + 0.57 = 1.42,
// with a count of 4.
const TSelectCase kSelectCases[] = {
    {"EveryOperatorOfTheShift", Selection(), {2, 15}, {2, 0.9}, {1, 10.01}, {1, 6}, {4, 23.58}, {4, 1.42}},
    // The operator narrows the exemptions and discounts, never the taxes.
    {"OneOperator", Selection("S1", "C01"), {1, 10}, {1, 0.6}, {1, 10.01}, {0, 0}, {4, 23.58}, {4, 1.42}},
    {"AnOperatorWithBlanks", Selection("S1", "  "), {2, 15}, {2, 0.9}, {1, 10.01}, {1, 6}, {4, 23.58}, {4, 1.42}},
    {"AnotherShift", Selection("S2"), {1, 7}, {1, 0.42}, {1, 20}, {0, 0}, {1, 100}, {1, 12}},
    // The counter range reaches the taxes alone; the others take its start.
    {"ACounterRange",
     {S("S01"), S("S01"), S("C01"), S("C02"), S("S1"), S("")},
     {2, 15},
     {2, 0.9},
     {1, 10.01},
     {1, 6},
     {5, 73.58},
     {5, 7.42}},
    // A blank shift is every shift, for every totaliser.
    {"EveryShift", Selection(""), {3, 22}, {3, 1.32}, {2, 30.01}, {1, 6}, {5, 123.58}, {5, 13.42}},
    {"EveryShiftOfOneOperator", Selection("", "C01"), {2, 17}, {2, 1.02}, {2, 30.01}, {0, 0}, {5, 123.58}, {5, 13.42}},
    {"AStoreOutsideTheRange",
     {S("S02"), S("S02"), S("C01"), S("C01"), S("S1"), S("")},
     {0, 0},
     {0, 0},
     {0, 0},
     {0, 0},
     {0, 0},
     {0, 0}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Selections, ShiftTotalisersSelect, ::testing::ValuesIn(kSelectCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShiftTotalisersTest, SumsAreRoundedHalfAwayFromZeroToTwoDecimals) {
    struct TCase {
        double value, written;
    };
    // As a double, 2.675 lies slightly below its decimal value, so cutting at the binary value
    // would give 2.67. The expected 2.68 needs the half recognised as a half, and -10.005 shows
    // that negative sums move away from zero too.
    for (const TCase &c : {TCase{10.005, 10.01}, TCase{-10.005, -10.01}, TCase{2.675, 2.68}, TCase{0.0049, 0}}) {
        SCOPED_TRACE(c.value);
        // The cases share one database, so the sale and the rows of the previous value are
        // cleared. Otherwise the count would be 2 and the amounts would add up.
        Front().ExecSQL(S("delete from POS_SALES"));
        Front().ExecSQL(S("delete from POS_PAYCODE"));
        AllRows();
        Header({.trans = 1, .exemptTotal1 = c.value});
        RunAll(Selection());
        EXPECT_EQ(Row(S("TEX1TL")), (TRow{1, c.written}));
    }
}

TEST_F(ShiftTotalisersTest, AShiftWithoutSalesTotalsZeroAndAMissingRowStaysMissing) {
    AllRows();
    Front().ExecSQL(S("delete from POS_PAYCODE where PC_CODE = 'TEXMT1'"));
    // The one sale belongs to another shift, so the totals asked for have nothing to add up and
    // must replace the 9s with 0.
    Header({.trans = 1, .shift = S("S2"), .exemptTotal1 = 5, .exempt1 = 0.3});
    RunAll(Selection());
    for (const char *code : {"TA1", "TAX1", "TEX1TL", "DISCSC", "DISCPD"})
        EXPECT_EQ(Row(S(code)), (TRow{0, 0})) << code;
    // EnsureShiftPayCodeRows does not make this code, and the sum does not insert it either.
    EXPECT_EQ(Row(S("TEXMT1")), (TRow{-1, -1}));
}

TEST_F(ShiftTotalisersTest, OutsideBirTheDiscountRowsAreNeitherMadeNorWritten) {
    Dtl({.trans = 1, .discType = S("CP"), .disc = 4});
    // One discount row is there with values of its own and the other is missing, so both writing
    // and making would be seen.
    PayCode(S("DISCSC"), 2, 3);
    RunAll(Selection(), false);
    EXPECT_EQ(Row(S("DISCSC")), (TRow{2, 3}));
    EXPECT_EQ(Row(S("DISCPD")), (TRow{-1, -1}));
    // The exemption totals are made always, once, with their descriptions.
    RunAll(Selection(), false);
    // The underscore in the pattern stands for one character, which takes in TEX1TL and TEX3TL.
    // Still four rows after two runs means that the second run added none.
    EXPECT_EQ(Front().SelectValue(S("select count(*) from POS_PAYCODE where PC_CODE like 'TEX_TL'")).toInt(), 4);
    EXPECT_EQ(Front().SelectValue(S("select PC_DESC from POS_PAYCODE where PC_CODE = 'TEX3TL'")).toString().trimmed(),
              S("TAX EXMPTION AMT 3"));
    RunAll(Selection(), true);
    EXPECT_EQ(Front().SelectValue(S("select PC_DESC from POS_PAYCODE where PC_CODE = 'DISCPD'")).toString().trimmed(),
              S("PWD DISCOUNT"));
    // The same row that kept 2 and 3 before now takes the one senior line of 4.
    EXPECT_EQ(Row(S("DISCSC")), (TRow{1, 4}));
}

// Once the counter has rows of its own the totals go there, and the store's
// list and another counter's rows keep theirs.
TEST_F(ShiftTotalisersTest, TheCounterOwnRowsTakeTheTotals) {
    Header({.trans = 1, .taxable1 = 14.15, .tax1 = 0.85, .exemptTotal1 = 10});
    Dtl({.trans = 1, .taxable1 = 14.15});
    // Each code gets three rows: the store's list, counter C01, which is the one selected, and
    // counter C02. All start at 9, so the row that was written stands out.
    for (const char *code : {"TA1", "TEX1TL"}) {
        PayCode(S(code));
        PayCode(S(code), 9, 9, S("S01"), S("C01"));
        PayCode(S(code), 9, 9, S("S01"), S("C02"));
    }
    RunAll(Selection());
    EXPECT_EQ(Row(S("TA1"), S("S01"), S("C01")), (TRow{1, 14.15}));
    EXPECT_EQ(Row(S("TEX1TL"), S("S01"), S("C01")), (TRow{1, 10}));
    EXPECT_EQ(Row(S("TA1")), (TRow{9, 9}));
    EXPECT_EQ(Row(S("TEX1TL"), S("S01"), S("C02")), (TRow{9, 9}));
    // The missing exemption rows were made among the counter's own.
    EXPECT_EQ(Row(S("TEX2TL"), S("S01"), S("C01")), (TRow{0, 0}));
    // The row is looked for in the store's list as well, because a row made there would not be
    // seen by the check on the counter's own rows.
    EXPECT_EQ(Row(S("TEX2TL")), (TRow{-1, -1}));
}

} // namespace
