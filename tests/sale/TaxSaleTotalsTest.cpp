// The sale's tax totals from the summed taxable amounts of its lines.
#include "TaxFixture.h"

namespace {

// Feeds the header fields straight into CalcSaleTax, without any sale lines, and compares the
// totals it leaves there. A SaleCase sets the mode, the decimals and the header's amounts on
// entry, and its SlotIn entries describe the slots in use. Run writes all of this to the header,
// calculates and checks the expected fields. The last two tests call the helpers ExclusiveTaxSum
// and TaxOnTaxTaxable on their own, with slots filled by the same kind of master strings.
struct SlotIn {
    int n;
    QString master;
    // Goes into both the summed amount and the taxable amount of the slot. The calculation may
    // change the second, for example from 10.60 to 10.00 when a 6 % tax is contained in it.
    const char *ctot;        // summed taxable amount of the lines
    const char *taxIn = "0"; // SALES_TAXn on entry (India GST: the lines' sums)
};

// The cases are brace-initialised by position, so a new member in the middle shifts the values of
// each case below.
struct SaleCase {
    const char *name;
    int mode;
    bool india;
    // Decimals of amounts: with 3, a 6 % tax on 10.05 in slot 1 of mode 2 stays 0.603 while the
    // sale's tax is 0.60.
    int amtDecimals;
    std::vector<SlotIn> slotList;
    // May be shorter than three; Run fills the rest with zero.
    std::vector<const char *> taxOnTax; // SALES_TAXONTAX1..3
    // A value left from an earlier calculation. It must be replaced, not added to: 9.99 on entry
    // becomes 0 when the one tax is inclusive. Mode 0 alone leaves it standing.
    const char *taxAmtIn;
    // Field name and value; fields not listed here are not checked.
    std::vector<std::pair<const char *, const char *>> expected;
};

} // namespace

// Works on the header of a module that the test has created before; Run does not create one
// itself.
class TaxSaleTotals : public TaxFixture {
protected:
    // Each call has to set everything the calculation reads, because the cases share one module
    // and would otherwise see the values of the case before.
    void Run(const SaleCase &c) {
        SCOPED_TRACE(c.name);
        // The mode is a static member and the amount decimals are shared settings, so both outlive
        // a case and are written each time.
        TdmFCustomer::TaxMode = c.mode;
        dm->Settings.EnableIndiaGst = c.india;
        SysSettings().Formats.AmtDecimals = c.amtDecimals;
        TDataSet &h = dm->tblSales;
        // Clears all four slots, including those the case does not mention. A rate or status left
        // by the previous case would add its tax to this one.
        for (int n = 1; n <= 4; ++n) {
            for (const char *f : {"SALES_TAX%1", "SALES_TAXABLEAMT%1", "SALES_TAX%1PCN", "SALES_TAXABLE%1CTOT"})
                h.FieldByName(QString::fromLatin1(f).arg(n))->SetAsFloat(0);
            h.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(n))->SetAsString("0000000000");
        }
        for (const SlotIn &s : c.slotList) {
            h.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(s.n))
                ->SetAsString(TdmKELV::HeaderTaxStatus(s.master, "0"));
            // For India the header holds no rates; the tax comes in through taxIn as the sum of
            // the lines' GST instead.
            h.FieldByName(QStringLiteral("SALES_TAX%1PCN").arg(s.n))
                ->SetAsCurrency(c.india ? Currency() : TdmKELV::MasterTaxRate(s.master));
            h.FieldByName(QStringLiteral("SALES_TAXABLE%1CTOT").arg(s.n))->SetAsCurrency(M(s.ctot));
            // Starts equal to the line sum, before any tax on tax is added or contained tax taken
            // off.
            h.FieldByName(QStringLiteral("SALES_TAXABLEAMT%1").arg(s.n))->SetAsCurrency(M(s.ctot));
            h.FieldByName(QStringLiteral("SALES_TAX%1").arg(s.n))->SetAsCurrency(M(s.taxIn));
        }
        // The bound check keeps a short list from being read past its end and resets the amounts
        // it leaves out.
        for (int k = 1; k <= 3; ++k)
            h.FieldByName(QStringLiteral("SALES_TAXONTAX%1").arg(k))
                ->SetAsCurrency(k <= int(c.taxOnTax.size()) ? M(c.taxOnTax[k - 1]) : Currency());
        h.FieldByName("SALES_TAXAMT")->SetAsCurrency(M(c.taxAmtIn));
        dm->CalcSaleTax();
        // Both sides are compared as text with four decimals, so 0.603 is told apart from 0.60 and
        // a failure shows readable amounts.
        for (const auto &[field, value] : c.expected) EXPECT_EQ(H(field).ToString(4), M(value).ToString(4)) << field;
    }
};

// Some figures traced: code 900 turns 10.02 x 6 % = 0.6012 into 0.61, but leaves 10.01 x 6 % =
// 0.6006 at 0.60, while 904 raises that one to 0.61 as well. Contained tax is amount x rate / (100
// + rate): 10.00 x 7 / 107 = 0.6542, kept as 0.654 or 0.65 by the decimals. In the case of four
// slots, slot 3 is taxed on 40 + 4 = 44 and slot 4 on 10 + 1 = 11, so the sale's tax is 10.00 +
// 6.00 + 2.20 + 0.11 = 18.31.
TEST_F(TaxSaleTotals, WorkedExamples) {
    const std::vector<SaleCase> cases = {
        {"mode 1 exclusive, half up",
         1,
         false,
         2,
         {{1, Master(1, "500", 2, 6), "10.05"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAXAMT", "0.60"}, {"SALES_TAXABLEAMT1", "10.05"}}},
        {"mode 1 exclusive, truncated",
         1,
         false,
         2,
         {{1, Master(1, "000", 2, 6), "10.09"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAXAMT", "0.60"}}},
        {"a tenth of a cent goes up",
         1,
         false,
         2,
         {{1, Master(1, "900", 2, 6), "10.02"}},
         {},
         "0",
         {{"SALES_TAX1", "0.61"}, {"SALES_TAXAMT", "0.61"}}},
        {"less than a tenth of a cent stays",
         1,
         false,
         2,
         {{1, Master(1, "900", 2, 6), "10.01"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}}},
        {"by mode toward zero",
         1,
         false,
         2,
         {{1, Master(1, "004", 2, 6), "10.09"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAXAMT", "0.60"}}},
        {"by mode nearest", 1, false, 2, {{1, Master(1, "504", 2, 6), "10.09"}}, {}, "0", {{"SALES_TAX1", "0.61"}}},
        {"by mode up",
         1,
         false,
         2,
         {{1, Master(1, "904", 2, 6), "10.01"}},
         {},
         "0",
         {{"SALES_TAX1", "0.61"}, {"SALES_TAXAMT", "0.61"}}},
        {"mode 1 inclusive",
         1,
         false,
         2,
         {{1, Master(1, "500", 3, 6), "10.60"}},
         {},
         "9.99",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAXABLEAMT1", "10.00"}, {"SALES_TAXAMT", "0"}}},
        {"inclusive by mode up",
         1,
         false,
         2,
         {{1, Master(1, "904", 3, 6), "10.60"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAXABLEAMT1", "10.00"}}},
        {"inclusive slot 1, exclusive slot 2",
         1,
         false,
         2,
         {{1, Master(1, "500", 3, 6), "10.60"}, {2, Master(1, "500", 2, 10), "10.60"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAX2", "1.06"}, {"SALES_TAXAMT", "1.06"}}},
        {"three exclusive slots add up",
         1,
         false,
         2,
         {{1, Master(1, "500", 2, 6), "10.00"},
          {2, Master(1, "000", 2, 5), "10.00"},
          {3, Master(1, "900", 2, 10), "3.33"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAX2", "0.50"}, {"SALES_TAX3", "0.34"}, {"SALES_TAXAMT", "1.44"}}},
        {"mode 3 charges slot 3 on slot 1's tax",
         3,
         false,
         2,
         {{1, Master(3, "500", 4, 5), "100"}, {3, Master(3, "500", 2, 10), "100"}},
         {"5"},
         "0",
         {{"SALES_TAX1", "5.00"}, {"SALES_TAXABLEAMT3", "105.00"}, {"SALES_TAX3", "10.50"}, {"SALES_TAXAMT", "15.50"}}},
        {"mode 3 on both taxes",
         3,
         false,
         2,
         {{1, Master(3, "500", 4, 5), "100"}, {2, Master(3, "500", 4, 8), "50"}, {3, Master(3, "500", 2, 10), "150"}},
         {"5", "4"},
         "0",
         {{"SALES_TAXABLEAMT3", "159.00"}, {"SALES_TAX3", "15.90"}, {"SALES_TAXAMT", "24.90"}}},
        {"mode 2, slot 2 of method 4 is charged on slot 1's tax",
         2,
         false,
         2,
         {{1, Master(2, "500", 4, 10), "100"}, {2, Master(2, "500", 4, 6), "100"}},
         {"10"},
         "0",
         {{"SALES_TAX1", "10.00"}, {"SALES_TAXABLEAMT2", "110.00"}, {"SALES_TAX2", "6.60"}, {"SALES_TAXAMT", "16.60"}}},
        {"mode 2, slot 2 of method 2 is not",
         2,
         false,
         2,
         {{1, Master(2, "500", 4, 10), "100"}, {2, Master(2, "500", 2, 6), "100"}},
         {"10"},
         "0",
         {{"SALES_TAXABLEAMT2", "100.00"}, {"SALES_TAX2", "6.00"}, {"SALES_TAXAMT", "16.00"}}},
        {"mode 2, four slots",
         2,
         false,
         2,
         {{1, Master(2, "500", 4, 10), "100"},
          {2, Master(2, "500", 2, 6), "100"},
          {3, Master(2, "500", 4, 5), "40"},
          {4, Master(2, "000", 4, 1), "10"}},
         {"10", "4", "1"},
         "0",
         {{"SALES_TAXABLEAMT3", "44.00"},
          {"SALES_TAX3", "2.20"},
          {"SALES_TAXABLEAMT4", "11.00"},
          {"SALES_TAX4", "0.11"},
          {"SALES_TAXAMT", "18.31"}}},
        {"a slot without a rate is skipped, its old tax too",
         1,
         false,
         2,
         {{1, Master(1, "500", 2, 6), "10.00"}, {2, Master(1, "500", 2, 0), "10.00", "5.00"}},
         {},
         "7",
         {{"SALES_TAX2", "0"}, {"SALES_TAXAMT", "0.60"}}},
        {"a rounding code the engine does not know gives no tax",
         1,
         false,
         2,
         {{1, Master(1, "123", 2, 6), "10.00", "5.00"}},
         {},
         "5",
         {{"SALES_TAX1", "0"}, {"SALES_TAXAMT", "0"}}},
        {"mode 2 slot 1 exclusive keeps the amount decimals",
         2,
         false,
         3,
         {{1, Master(2, "500", 2, 6), "10.05"}},
         {},
         "0",
         {{"SALES_TAX1", "0.603"}, {"SALES_TAXAMT", "0.60"}}},
        // Cash rounding to five cents leaves a three-decimal value as it is.
        {"mode 2 slot 1 inclusive 504, three decimals",
         2,
         false,
         3,
         {{1, Master(2, "504", 3, 7), "10.00"}},
         {},
         "0",
         {{"SALES_TAX1", "0.654"}, {"SALES_TAXABLEAMT1", "9.35"}, {"SALES_TAXAMT", "0"}}},
        {"mode 2 slot 1 inclusive 504, two decimals",
         2,
         false,
         2,
         {{1, Master(2, "504", 3, 7), "10.00"}},
         {},
         "0",
         {{"SALES_TAX1", "0.65"}, {"SALES_TAXABLEAMT1", "9.35"}}},
        {"mode 2 inclusive slot 3 by the rate",
         2,
         false,
         2,
         {{1, Master(2, "500", 2, 10), "50"}, {3, Master(2, "004", 3, 6), "10.60"}},
         {},
         "0",
         {{"SALES_TAX3", "0.60"}, {"SALES_TAXABLEAMT3", "10.00"}, {"SALES_TAXAMT", "5.00"}}},
        {"India mode 2: IGST is not added on top",
         2,
         true,
         2,
         {{1, Master(2, "500", 2, 0), "10", "0.60"},
          {2, Master(2, "500", 2, 0), "10", "0.60"},
          {3, Master(2, "500", 2, 0), "10", "1.20"}},
         {},
         "0",
         {{"SALES_TAX1", "0.60"}, {"SALES_TAX3", "1.20"}, {"SALES_TAXAMT", "1.20"}}},
        {"India mode 1: IGST is not added on top either",
         1,
         true,
         2,
         {{1, Master(1, "500", 2, 0), "10", "0.60"},
          {2, Master(1, "500", 2, 0), "10", "0.60"},
          {3, Master(1, "500", 2, 0), "10", "1.20"}},
         {},
         "0",
         {{"SALES_TAXAMT", "1.20"}}},
        {"India inclusive takes both GST off",
         1,
         true,
         2,
         {{1, Master(1, "500", 3, 0), "112", "6"}, {2, Master(1, "500", 3, 0), "112", "6"}},
         {},
         "0",
         {{"SALES_TAXABLEAMT1", "100.00"},
          {"SALES_TAXABLEAMT2", "100.00"},
          {"SALES_TAX1", "6"},
          {"SALES_TAXAMT", "0"}}},
        {"India, no GST left on the lines",
         1,
         true,
         2,
         {{1, Master(1, "500", 2, 0), "0", "0"}},
         {},
         "13.44",
         {{"SALES_TAXAMT", "0"}}},
        {"mode 0 writes nothing",
         0,
         false,
         2,
         {{1, Master(1, "500", 2, 6), "10.00", "5.00"}},
         {},
         "5",
         {{"SALES_TAX1", "5.00"}, {"SALES_TAXAMT", "5.00"}}},
    };
    // One module serves the whole table; the mode given here is replaced by that of each case.
    CreateTax(1);
    for (const SaleCase &c : cases) Run(c);
}

// The argument is a set of slots written as digits: 13 means slots 1 and 3. Slot 2 has method 3,
// an inclusive tax, and adds nothing, so 12 gives 1 and 123 gives 1 + 3 = 4.
TEST_F(TaxSaleTotals, ExclusiveTaxSumTakesTheExclusiveSlotsOfTheSet) {
    CreateTax(2);
    TDataSet &h = dm->tblSales;
    const int methods[] = {2, 3, 4, 2};
    for (int n = 1; n <= 4; ++n) {
        h.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(n))
            ->SetAsString(TdmKELV::HeaderTaxStatus(Master(2, "500", methods[n - 1], 6), "0"));
        // Each slot's tax equals its number, which shows in the sum which slots were added.
        h.FieldByName(QStringLiteral("SALES_TAX%1").arg(n))->SetAsCurrency(Currency(n)); // 1, 2, 3, 4
    }
    // The sets 24 and 1234 give 0, although slot 4 alone gives 4: not every combination of digits
    // is summed.
    const std::pair<int, int> cases[] = {{1, 1},  {2, 0},  {3, 3},   {4, 4},  {12, 1},  {13, 4},
                                         {14, 5}, {23, 3}, {123, 4}, {24, 0}, {1234, 0}};
    for (const auto &[set, sum] : cases) EXPECT_EQ(dm->ExclusiveTaxSum(set), Currency(sum)) << set;
}

// The taxable amount is rebuilt from the summed amount of the lines, 100 + 10 = 110. Adding to the
// previous result instead would give 120 after the second call, and the tax would grow each time
// the totals are calculated.
TEST_F(TaxSaleTotals, TaxOnTaxStartsFromTheLineSumsEachTime) {
    CreateTax(2);
    SetUpSlots({{1, Master(2, "500", 4, 10)}, {2, Master(2, "500", 4, 6)}});
    // Set by hand, as there are no lines here to sum. Slot 2 has method 4, which in mode 2 makes
    // it take the tax of slot 1 into its base.
    SetH("SALES_TAXABLE2CTOT", 100.0);
    SetH("SALES_TAXONTAX1", 10.0);
    dm->TaxOnTaxTaxable();
    dm->TaxOnTaxTaxable();
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), Currency(110));
}
