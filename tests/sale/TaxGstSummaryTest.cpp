// The GST summary buckets, the cash-voucher excess spread over them at
// conclusion, and the BIR zero rating of a diplomat sale.
#include "TaxFixture.h"

#include <cctype>

namespace {

struct Pymt {
    const char *code;
    double amount;
};

// Amounts are text so that M reads them as exact decimals. Cases that keep the tender values leave
// both null, and the test does not read them then.
struct Bucket {
    const char *amt, *tax;
};

struct GstCase {
    const char *name;
    std::vector<std::pair<double, int>> lines; // price, slot (0 none)
    std::vector<Pymt> payments;
    // When true, an excess of zero leaves buckets and flags alone; when false, a zero or negative
    // excess is spread as well.
    bool applyWhenExcess;
    bool changed; // the buckets were recomputed
    Bucket s, z, e;
    // Position 34 is 1 for a negative excess. Positions 35-40 hold its size in cents, padded with
    // zeros to six characters: 20.00 gives 0002000, -10.00 gives 1001000 and 12.345 gives 01234.5.
    const char *marker; // positions 34-40, or null when SALES_FUNCSTATUS stays
};

// Forty characters, filled so that any write shows: the first 33 must survive, and the last seven
// differ from every marker expected below.
const QString kFlagsBefore = QString(33, '1') + "1" + "999999";

} // namespace

class TaxGstSummary : public TaxFixture, public ::testing::WithParamInterface<GstCase> {};

// The sale runs in its real order: total, fill the buckets, pay, finalise, write, then compute the
// summary. The summary changes the header after the first write, so a second write is needed
// before the database is read.
TEST_P(TaxGstSummary, TheVoucherExcessIsSpreadOverTheBuckets) {
    const GstCase c = GetParam();
    SysSettings().Paths.KelvIniFile->WriteBool("RECEIPT SETTING", "APPLY WHEN EXCESS GC", c.applyWhenExcess);
    CreateTax(1);
    // Slot 1 standard-rated at 6 %, slots 2 and 3 without a rate.
    SetUpSlots({{1, Master(1, "500", 2, 6)}, {2, Master(1, "500", 2, 0)}, {3, Master(1, "500", 2, 0)}});
    for (const auto &[price, slot] : c.lines) {
        if (slot)
            AddTaxLine({.qty = 1, .price = price, .taxable = {slot}});
        else
            AddTaxLine({.qty = 1, .price = price});
    }
    Total();
    SetH("SALES_FUNCSTATUS", kFlagsBefore);
    dm->FillGstBuckets();
    // The tender values are kept here because the cases without a recompute compare against them
    // after the summary has run.
    const Currency tenderS = H("SALES_GSTAMT_S"), tenderSTax = H("SALES_GSTTAX_S");
    for (const Pymt &p : c.payments) Pay(p.amount, 0, p.code);
    dm->FinaliseSale("NS");
    dm->WriteSale();

    dm->CalcGstSummary();
    if (c.changed) {
        EXPECT_EQ(H("SALES_GSTAMT_S"), M(c.s.amt));
        EXPECT_EQ(H("SALES_GSTTAX_S"), M(c.s.tax));
        EXPECT_EQ(H("SALES_GSTAMT_Z"), M(c.z.amt));
        EXPECT_EQ(H("SALES_GSTTAX_Z"), M(c.z.tax));
        EXPECT_EQ(H("SALES_GSTAMT_E"), M(c.e.amt));
        EXPECT_EQ(H("SALES_GSTTAX_E"), M(c.e.tax));
    } else {
        EXPECT_EQ(H("SALES_GSTAMT_S"), tenderS);
        EXPECT_EQ(H("SALES_GSTTAX_S"), tenderSTax);
    }
    const QString flags = dm->tblSales.FieldByName("SALES_FUNCSTATUS")->AsString();
    if (c.marker) {
        EXPECT_EQ(flags.left(33), kFlagsBefore.left(33));
        EXPECT_EQ(flags.mid(33), QString::fromLatin1(c.marker));
    } else {
        EXPECT_EQ(flags, kFlagsBefore);
    }
    // The values reach the database with the rest of the conclusion.
    dm->WriteSale();
    EXPECT_EQ(Front()
                  .SelectValue("select SALES_FUNCSTATUS from POS_SALES where SALES_TRANSNO = ?",
                               {dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger()})
                  .toString(),
              flags);
}

// The excess is all payments less the taxable amounts before tax, so 120 paid on 100 leaves 20.
// Each bucket takes a share by its amount, rounded to cents, and the sum is split at the standard
// 6 %: 120 / 1.06 = 113.21 and 6.79. With buckets of 100, 50 and 30 and 200 paid, the second gets
// 20 x 50 / 180 = 5.56, and 55.56 / 1.06 = 52.42 leaves 3.14. In the last case no slot holds an
// amount, so all 120 counts as excess and only the marker is written.
INSTANTIATE_TEST_SUITE_P(
    Tax, TaxGstSummary,
    ::testing::Values(
        GstCase{"excess of 20 on a standard sale",
                {{100, 1}},
                {{"VC", 120}},
                true,
                true,
                {"113.21", "6.79"},
                {"0", "0"},
                {"0", "0"},
                "0002000"},
        GstCase{"no excess", {{100, 1}}, {{"VC", 50}, {"CS", 50}}, true, false, {}, {}, {}, nullptr},
        GstCase{"no excess, spread all the same",
                {{100, 1}},
                {{"VC", 50}, {"CS", 50}},
                false,
                true,
                {"94.34", "5.66"},
                {"0", "0"},
                {"0", "0"},
                "0000000"},
        GstCase{"a negative excess takes its share off",
                {{100, 1}},
                {{"VC", 30}, {"CS", 60}},
                false,
                true,
                {"84.91", "5.09"},
                {"0", "0"},
                {"0", "0"},
                "1001000"},
        GstCase{"the zero-rated and exempt buckets are split at the standard rate",
                {{100, 1}, {50, 2}, {30, 3}},
                {{"VC", 200}},
                true,
                true,
                {"104.82", "6.29"},
                {"52.42", "3.14"},
                {"31.44", "1.89"},
                "0002000"},
        GstCase{"an excess with a fraction of a cent",
                {{100, 1}},
                {{"VC", 112.345}},
                true,
                true,
                {"105.99", "6.36"},
                {"0", "0"},
                {"0", "0"},
                "01234.5"},
        GstCase{"no voucher", {{100, 1}}, {{"CS", 120}}, false, false, {}, {}, {}, nullptr},
        GstCase{
            "nothing taxable keeps the tender values", {{100, 0}}, {{"VC", 120}}, true, false, {}, {}, {}, "0012000"}),
    [](const ::testing::TestParamInfo<GstCase> &info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so other characters become
        // underscores; case names must still differ after that. The cast is needed because isalnum
        // is undefined for negative char values.
        for (const char *p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

class TaxGstBuckets : public TaxFixture {};

TEST_F(TaxGstBuckets, TheTenderFillsTheBucketsFromTheSlots) {
    for (bool bir : {false, true}) {
        SCOPED_TRACE(bir);
        TdmKELV &m = CreateTax(1);
        m.Settings.EnableBir = bir;
        // The header is filled directly, without lines. Every slot has its own amounts, so a value
        // landing in the wrong bucket would show.
        const char *values[][2] = {{"SALES_TAXABLEAMT1", "10"},   {"SALES_TAX1", "1"},
                                   {"SALES_TAXABLEAMT2", "20"},   {"SALES_TAX2", "2"},
                                   {"SALES_TAXABLEAMT3", "100"},  {"SALES_TAX3", "3"},
                                   {"SALES_TAXABLEAMT4", "40"},   {"SALES_TAX4", "4"},
                                   {"SALES_TAXEXEMPT1TOT", "20"}, {"SALES_TAXEXEMPT1", "2.40"}};
        for (const auto &v : values) SetH(v[0], M(v[1]).ToDouble());
        m.FillGstBuckets();
        EXPECT_EQ(H("SALES_GSTAMT_S"), Currency(10));
        EXPECT_EQ(H("SALES_GSTTAX_S"), Currency(1));
        EXPECT_EQ(H("SALES_GSTAMT_Z"), Currency(20));
        EXPECT_EQ(H("SALES_GSTTAX_Z"), Currency(2));
        // With BIR on, the exempt bucket also takes slot 1's exempt amounts: 100 + 20 = 120, and 3
        // + 2.40 = 5.40 of tax.
        EXPECT_EQ(H("SALES_GSTAMT_E"), bir ? Currency(120) : Currency(100));
        EXPECT_EQ(H("SALES_GSTTAX_E"), bir ? M("5.40") : Currency(3));
        EXPECT_EQ(H("SALES_GSTAMT_O"), Currency(40));
        EXPECT_EQ(H("SALES_GSTTAX_O"), Currency(4));
        dm.reset();
        cust.reset();
    }
}

// ---------------------------------------------------------------- BIR zero rating

class TaxBirZeroRate : public TaxFixture {
protected:
    // Collects the kinds of receipt mark the sale asks for, so a test can count how often it was
    // marked.
    TdmKELV &CreateBir() {
        TdmKELV &m = CreateTax(1);
        m.Settings.EnableBir = true;
        views.OnMarkReceiptCopy = [this](const QString &kind) { kinds << kind; };
        return m;
    }
    QStringList kinds;
};

TEST_F(TaxBirZeroRate, ASaleWithoutLinesStaysAsItIs) {
    CreateBir();
    dm->ApplyBirZeroRate();
    EXPECT_TRUE(kinds.isEmpty());
    EXPECT_TRUE(dm->TblSalesDtl.IsEmpty());
}

TEST_F(TaxBirZeroRate, EveryVatLineMovesItsAmountToTheZeroRatedSlot) {
    CreateBir();
    SetUpSlots({{1, Master(1, "500", 2, 12, 1)}, {2, Master(1, "500", 2, 0, 1)}});
    // Exclusive VAT on a net of 100.00 after a money discount of 10.00.
    AddTaxLine({.qty = 1, .price = 110.00, .taxable = {1}, .net = 100.00, .discMoney = 10.00});
    AddTaxLine({.qty = 1, .price = 5.00}); // no VAT
    // 12 % of the net 100.00, with nothing from the second line. If this failed, the zero checked
    // after the rating would prove nothing.
    ASSERT_EQ(H("SALES_TAX1"), M("12.00"));
    dm->ApplyBirZeroRate();
    dm->TblSalesDtl.First();
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
    // The moved amount is the one before the money discount: 100.00 net plus 10.00.
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), M("110.00"));
    // Position 10 of the slot 1 status tells a line that was moved from one that was not; the
    // second line, without VAT, keeps it off.
    EXPECT_TRUE(FlagIsOn(LS("SDTL_TAX1STATUS"), 10, 10));
    EXPECT_EQ(dm->TblSalesDtl.State(), TDataSetState::dsBrowse);
    dm->TblSalesDtl.Next();
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency());
    EXPECT_FALSE(FlagIsOn(LS("SDTL_TAX1STATUS"), 10, 10));
    // One mark for the whole sale, not one for each line.
    EXPECT_EQ(kinds, QStringList{"DIPLOMAT"});
    // The sale's VAT is gone and the zero-rated slot carries the amount.
    EXPECT_EQ(H("SALES_TAX1"), Currency());
    EXPECT_EQ(H("SALES_TAXAMT"), Currency());
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("110.00"));

    // A second run changes no line and marks the sale again; an edit of the
    // line leaves its frozen amounts.
    dm->ApplyBirZeroRate();
    dm->TblSalesDtl.First();
    dm->TblSalesDtl.Edit();
    // Posting runs CalcLineTax again, which must leave a moved line alone. Otherwise the new
    // quantity would change the amounts and bring the VAT back.
    SetL("SDTL_QTY", 2);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), M("110.00"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
    EXPECT_EQ(kinds, (QStringList{"DIPLOMAT", "DIPLOMAT"}));
}

TEST_F(TaxBirZeroRate, AnInclusiveVatLineKeepsItsAmountNetOfVat) {
    CreateBir();
    SetUpSlots({{1, Master(1, "500", 3, 12, 1)}});
    AddTaxLine({.qty = 1, .price = 112.00, .taxable = {1}});
    dm->ApplyBirZeroRate();
    // 112.00 / 1.12 = 100.00, so the contained VAT of 12.00 is taken out before the amount moves.
    // Slot 2 receives it although only slot 1 was set up.
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), M("100.00"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
    EXPECT_EQ(H("SALES_TAX1"), Currency());
}

// An active VAT slot is not enough for a mark: neither line is taxable in it, so the rating finds
// nothing to move.
TEST_F(TaxBirZeroRate, ASaleWithoutVatIsNotMarked) {
    CreateBir();
    SetUpSlots({{1, Master(1, "500", 2, 12, 1)}});
    AddTaxLine({.qty = 1, .price = 5.00});
    AddTaxLine({.qty = 2, .price = 7.00});
    dm->ApplyBirZeroRate();
    EXPECT_TRUE(kinds.isEmpty());
}
