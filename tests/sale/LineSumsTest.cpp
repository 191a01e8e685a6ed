// The header's sums of the lines, kept from one recalculation to the next
// (only a changed line is read again), stay what a reading of every line
// gives after any change of the sale.
#include "TaxFixture.h"

#include <functional>

class LineSums : public TaxFixture {
protected:
    // A sale of the module's own line posting in three tax slots, with a
    // few lines already in it.
    void SetUp() override {
        TdmKELV &m = Create();
        TdmFCustomer::TaxMode = 1;
        m.StartNextSale();
        // The slots are set up before the first line is added. The numbers in each line's taxable
        // list are slot numbers, and the last line below has none.
        SetUpSlots({{1, Master(1, "500", 2, 6, 1)}, {2, Master(1, "900", 3, 10, 0)}, {3, Master(1, "000", 2, 5, 2)}});
        AddTaxLine({.qty = 3, .price = 1.99, .taxable = {1, 2}});
        AddTaxLine({.qty = 1.5, .price = 2.35, .taxable = {1, 3}});
        AddTaxLine({.qty = 0.333, .price = 12.34, .taxable = {3}});
        AddTaxLine({.qty = 1, .price = 7.77});
    }

    // One edit and one post, with recNo counted from 1 in the current order of the lines.
    void EditLine(int recNo, const std::function<void(TDataSet &)> &change) {
        TDataSet &l = dm->TblSalesDtl;
        l.SetRecNo(recNo);
        l.Edit();
        change(l);
        l.Post();
    }

    // The header against the lines read one by one here, and the kept sums
    // against a reading of every line.
    void ExpectHeaderIsSumOfEveryLine() {
        TDataSet &l = dm->TblSalesDtl;
        // Money is added in raw whole units, so these sums are exact. The quantity is a double
        // whose sum can depend on the order of adding; it is compared exactly too, so the header
        // has to match a sum taken from the first line to the last.
        int64_t net = 0, disc = 0, taxes[std::size(kLineTaxFields)] = {};
        double qty = 0;
        for (l.First(); !l.Eof(); l.Next()) {
            net += L("SDTL_NETPRICE").Raw();
            disc += L("DiscAmt").Raw();
            qty += l.FieldByName("SDTL_QTY")->AsFloat();
            for (size_t i = 0; i < std::size(kLineTaxFields); ++i) taxes[i] += L(kLineTaxFields[i]).Raw();
        }
        EXPECT_EQ(H("SALES_GROSS").Raw(), net);
        EXPECT_EQ(H("SALES_SUMDISCBYMNY").Raw(), disc);
        EXPECT_EQ(dm->tblSales.FieldByName("SALES_QTY")->AsFloat(), qty);
        // Line and header tax fields are paired by index, so both lists must keep the same length
        // and order.
        for (size_t i = 0; i < std::size(kHeaderTaxFields); ++i)
            EXPECT_EQ(H(kHeaderTaxFields[i]).Raw(), taxes[i]) << kHeaderTaxFields[i];
        // The plain call may use what was kept from earlier recalculations; passing false reads
        // every line. Both must agree with each other and with the sums added up above.
        const TdmKELV::TLineSums kept = dm->SumLines();
        const TdmKELV::TLineSums fresh = dm->SumLines(false);
        EXPECT_TRUE(kept == fresh);
        EXPECT_EQ(kept.net.Raw(), net);
        EXPECT_EQ(kept.qty, qty);
    }
};

TEST_F(LineSums, StayTheSumOfEveryLineThroughTheChangesOfASale) {
    // The changes run in this order on one sale, so the record numbers refer to what the earlier
    // ones left. The sale goes from 4 lines to 6, and ends at 4 again.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"a new line",
         [&] {
             AddTaxLine({.qty = 2, .price = 9.99, .taxable = {2, 3}});
         }},
        {"the same item again",
         [&] {
             EditLine(2, [](TDataSet &l) {
                 l.FieldByName("SDTL_QTY")->SetAsFloat(l.FieldByName("SDTL_QTY")->AsFloat() + 1);
             });
         }},
        {"a discount off a line",
         [&] { EditLine(1, [](TDataSet &l) { l.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(10); }); }},
        {"a discount in money",
         [&] { EditLine(3, [](TDataSet &l) { l.FieldByName("SDTL_DISCBYMNY")->SetAsFloat(0.555); }); }},
        {"a price change",
         [&] {
             EditLine(4, [](TDataSet &l) {
                 l.FieldByName("SDTL_SELLPRICE")->SetAsFloat(6.45);
                 l.FieldByName("SDTL_NETPRICE")->SetAsFloat(6.45);
             });
         }},
        {"a refunded item",
         [&] {
             // Refund mode is on only while this line is posted, so the later lines are ordinary
             // sales again.
             dm->RefundMode = true;
             AddTaxLine({.qty = -1, .price = 5.00, .taxable = {1}});
             dm->RefundMode = false;
         }},
        {"a line left as it was, posted again", [&] { EditLine(2, [](TDataSet &) {}); }},
        {"a line voided from the middle",
         [&] {
             dm->TblSalesDtl.SetRecNo(2);
             dm->TblSalesDtl.Delete();
         }},
        {"a tenth of a quantity",
         [&] {
             AddTaxLine({.qty = 0.1, .price = 3.10, .taxable = {1, 2, 3}});
         }},
        {"the last line removed",
         [&] {
             // This is the 0.1 line just added. Adding 0.1 to a double and taking it off again
             // need not restore the old value, so a sum kept that way could fail the exact
             // comparison.
             dm->TblSalesDtl.Last();
             dm->TblSalesDtl.Delete();
         }},
        {"the first line removed",
         [&] {
             dm->TblSalesDtl.First();
             dm->TblSalesDtl.Delete();
         }},
    };
    ExpectHeaderIsSumOfEveryLine();
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        // The check moves through the lines, so each change must have left the table with no edit
        // open.
        ASSERT_EQ(dm->TblSalesDtl.State(), TDataSetState::dsBrowse);
        ExpectHeaderIsSumOfEveryLine();
    }
}
