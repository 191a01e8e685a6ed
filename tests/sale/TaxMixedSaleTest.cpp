// A sale of lines in several slots: the header's tax totals are the sums of
// its lines to the ten-thousandth, whatever the order of the lines, and stay
// so in the database.
#include "TaxFixture.h"

namespace {

const char *kResultFields[] = {"SALES_TAX1",        "SALES_TAX2",        "SALES_TAX3",
                               "SALES_TAX4",        "SALES_TAXABLEAMT1", "SALES_TAXABLEAMT2",
                               "SALES_TAXABLEAMT3", "SALES_TAXABLEAMT4", "SALES_TAXAMT"};

} // namespace

class TaxMixedSale : public TaxFixture {
protected:
    // Mode 1: a 6 % tax on the net, a 10 % tax contained in quantity x
    // price (with the add-in), a 5 % tax on quantity x price less the
    // subtotal-discount share; each with its own rounding.
    void Slots() {
        dm->Settings.ExemptAddInTaxFromSubtotal = "1";
        SetUpSlots({{1, Master(1, "500", 2, 6, 1)}, {2, Master(1, "900", 3, 10, 0)}, {3, Master(1, "000", 2, 5, 2)}},
                   "1");
    }
    std::vector<Line> Lines() {
        return {
            {.qty = 3, .price = 1.99, .taxable = {1, 2}, .net = 5.50, .subtotalShare = 0.07},
            {.qty = 1.5, .price = 2.35, .taxable = {1, 3}, .subtotalShare = 0.05},
            {.qty = 2, .price = 9.99, .taxable = {2, 3}, .subtotalShare = 0.31},
            {.qty = 1, .price = 0.33, .taxable = {1, 2, 3}},
            {.qty = 0.333, .price = 12.34, .taxable = {3}},
            {.qty = -1, .price = 5.00, .taxable = {1}}, // a refunded item
            {.qty = 1, .price = 7.77},                  // no tax
        };
    }
    // Every summed field of the header equals the sum of the lines' values.
    void ExpectHeaderIsSumOfLines() {
        int64_t sums[std::size(kLineTaxFields)] = {};
        TDataSet &l = dm->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next())
            for (size_t i = 0; i < std::size(kLineTaxFields); ++i) sums[i] += L(kLineTaxFields[i]).Raw();
        for (size_t i = 0; i < std::size(kHeaderTaxFields); ++i)
            EXPECT_EQ(H(kHeaderTaxFields[i]).Raw(), sums[i]) << kHeaderTaxFields[i];
    }
    std::vector<int64_t> Results() {
        std::vector<int64_t> v;
        for (const char *f : kResultFields) v.push_back(H(f).Raw());
        for (const char *f : kHeaderTaxFields) v.push_back(H(f).Raw());
        return v;
    }
};

TEST_F(TaxMixedSale, TheHeaderIsTheSumOfItsLinesAfterEveryPosting) {
    CreateTax(1);
    Slots();
    for (const Line &line : Lines()) {
        AddTaxLine(line);
        ExpectHeaderIsSumOfLines();
    }
    EXPECT_EQ(H("SALES_TAXABLE1CTOT"), M("4.355"));   // 5.50 + 3.525 + 0.33 - 5.00
    EXPECT_EQ(H("SALES_TAXABLE2CTOT"), M("26.28"));   // 5.97 + 19.98 + 0.33
    EXPECT_EQ(H("SALES_TAXABLE3CTOT"), M("27.5842")); // 3.475 + 19.67 + 0.33 + 4.1092
    EXPECT_EQ(H("SALES_TAX1"), M("0.26"));            // 0.2613
    EXPECT_EQ(H("SALES_TAX2"), M("2.39"));            // 26.28 - 23.8909, 0.91 of a cent up
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("23.89"));
    EXPECT_EQ(H("SALES_TAX3"), M("1.37"));   // 1.37921 truncated
    EXPECT_EQ(H("SALES_TAXAMT"), M("1.63")); // the two exclusive taxes

    // Exempting slots 1 and 3 of the third line; the contained tax of slot 2
    // is not touched.
    dm->TblSalesDtl.First();
    dm->TblSalesDtl.Next();
    dm->TblSalesDtl.Next();
    dm->ApplyTaxExempt(0, 0, 13);
    ExpectHeaderIsSumOfLines();
    EXPECT_EQ(H("SALES_TAXABLE3CTOT"), M("7.9142"));
    EXPECT_EQ(H("SALES_TAX3"), M("0.39"));
    EXPECT_EQ(H("SALES_TAXAMT"), M("0.65"));
    // ... and slot 2 of the first line, with its contained tax kept apart.
    dm->TblSalesDtl.First();
    dm->ApplyTaxExempt(0, 0, 2);
    EXPECT_EQ(L("SDTL_TAXEXEMPT2"), M("0.55")); // 5.97 - 5.4273 with a tenth of a cent up
    EXPECT_EQ(L("SDTL_TAXEXEMPT2TOT"), M("5.42"));
    ExpectHeaderIsSumOfLines();

    // A voided line leaves the sums of the others.
    dm->TblSalesDtl.Last();
    dm->TblSalesDtl.Prior();
    dm->TblSalesDtl.Delete();
    ExpectHeaderIsSumOfLines();
    EXPECT_EQ(H("SALES_TAXABLE1CTOT"), M("9.355"));

    // The stored sale keeps the same sums.
    Total();
    Pay(100);
    const int trans = dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    dm->FinaliseSale("NS");
    dm->WriteSale();
    for (int n = 1; n <= 4; ++n) {
        const QString sql =
            QStringLiteral("select (select SALES_TAXABLE%1CTOT from POS_SALES where SALES_TRANSNO = ?) - "
                           "(select coalesce(sum(SDTL_TAXABLEAMT%1), 0) from POS_SALESDTL where "
                           "SDTL_TRANSNO = ?) from RDB$DATABASE")
                .arg(n);
        EXPECT_EQ(Front().SelectValue(sql, {trans, trans}).toDouble(), 0.0) << "slot " << n;
    }
    EXPECT_EQ(
        Currency::FromDouble(
            Front().SelectValue("select SALES_TAXAMT from POS_SALES where SALES_TRANSNO = ?", {trans}).toDouble()),
        H("SALES_TAXAMT"));
}

TEST_F(TaxMixedSale, TheOrderOfTheLinesDoesNotMatter) {
    CreateTax(1);
    Slots();
    std::vector<Line> lines = Lines();
    for (const Line &line : lines) AddTaxLine(line);
    const std::vector<int64_t> forward = Results();
    dm.reset();
    cust.reset();

    CreateTax(1);
    Slots();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) AddTaxLine(*it);
    EXPECT_EQ(Results(), forward);
}

TEST_F(TaxMixedSale, FourSlotsWithTaxOnTax) {
    CreateTax(2);
    SetUpSlots({{1, Master(2, "500", 4, 10)},
                {2, Master(2, "500", 4, 6)},
                {3, Master(2, "904", 4, 5)},
                {4, Master(2, "000", 2, 1)}});
    AddTaxLine({.qty = 1, .price = 1.25, .taxable = {1, 2}});
    AddTaxLine({.qty = 3, .price = 3.33, .taxable = {1, 3}});
    AddTaxLine({.qty = 2, .price = 0.99, .taxable = {1, 2, 3, 4}});
    AddTaxLine({.qty = 1, .price = 20.00, .taxable = {4}});
    ExpectHeaderIsSumOfLines();
    // Slot 1's tax on each line: 0.125, 0.999, 0.198 rounded half up.
    EXPECT_EQ(H("SALES_TAXONTAX1"), M("0.33"));    // lines 1 and 3, charged by slot 2
    EXPECT_EQ(H("SALES_TAXONTAX2"), M("1.20"));    // lines 2 and 3, charged by slot 3
    EXPECT_EQ(H("SALES_TAXONTAX3"), Currency());   // slot 4 is not method 4
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("3.56"));  // 1.25 + 1.98 + 0.33
    EXPECT_EQ(H("SALES_TAXABLEAMT3"), M("13.17")); // 9.99 + 1.98 + 1.20
    EXPECT_EQ(H("SALES_TAX1"), M("1.32"));         // 13.22 x 10 %
    EXPECT_EQ(H("SALES_TAX2"), M("0.21"));         // 0.2136
    EXPECT_EQ(H("SALES_TAX3"), M("0.70"));         // 0.6585 to 0.66, up to 0.70
    EXPECT_EQ(H("SALES_TAX4"), M("0.21"));         // 21.98 x 1 % = 0.2198 truncated
    EXPECT_EQ(H("SALES_TAXAMT"), M("2.44"));
}

// The module's own line posting runs the line tax and the sale's tax totals.
TEST_F(TaxMixedSale, TheLinePostingOfTheSaleCoreKeepsTheTaxTotals) {
    TdmKELV &m = Create();
    TdmFCustomer::TaxMode = 1;
    m.StartNextSale();
    SetUpSlots({{1, Master(1, "500", 2, 6, 1)}, {2, Master(1, "500", 3, 10, 0)}});
    AddTaxLine({.qty = 2, .price = 10.00, .taxable = {1, 2}});
    AddTaxLine({.qty = 1, .price = 5.55, .taxable = {1}});
    EXPECT_EQ(H("SALES_TAXABLE1CTOT"), M("25.55"));
    EXPECT_EQ(H("SALES_TAX1"), M("1.53")); // 1.533
    EXPECT_EQ(H("SALES_TAX2"), M("1.82")); // 20.00 - 18.1818
    EXPECT_EQ(H("SALES_TAXAMT"), M("1.53"));
    EXPECT_EQ(H("SALES_GROSS"), M("25.55"));
    EXPECT_EQ(H("SALES_NETSALES"), M("27.08"));
    m.TblSalesDtl.First();
    m.TblSalesDtl.Delete();
    EXPECT_EQ(H("SALES_TAX1"), M("0.33"));
    EXPECT_EQ(H("SALES_TAX2"), Currency());
    EXPECT_EQ(H("SALES_TAXAMT"), M("0.33"));
}
