// The one road by which the sale reaches its databases: inside a write the
// sale's rows wait for it; committed, they are stored and marked written;
// left without a commit, nothing is stored, the rows stay pending, and the
// sale in memory is put back or kept as the writer chose.
#include "support/SaleCoreFixture.h"
#include "sale/SaleWrite.h"

namespace {

const char *kSaleRows = "select count(*) from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                        "SALES_TRANSNO = ?";
const char *kLineRows = "select count(*) from POS_SALESDTL where SDTL_STORE = 'S01' and SDTL_CTRNO = 'C01' and "
                        "SDTL_TRANSNO = ?";

} // namespace

TEST_F(SaleCoreFixture, TheHeaderPostedInsideAWriteWaitsForItsCommit) {
    TdmKELV &m = Start();
    AddLine("P1", 1, 2.50);
    Total();
    const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    {
        TSaleWrite write(m, {&Front()});
        EXPECT_TRUE(m.WriteHeld());
        m.tblSales.Edit();
        m.tblSales.FieldByName("SALES_REMARK1")->SetAsString("held");
        m.tblSales.Post();
        EXPECT_EQ(Count(kSaleRows, {trans}), 0) << "a post inside a write wrote the sale on its own";
        write.WriteSale();
        write.Commit();
    }
    EXPECT_FALSE(m.WriteHeld());
    EXPECT_EQ(Count(kSaleRows, {trans}), 1);
    EXPECT_EQ(Count(kLineRows, {trans}), 1);
    EXPECT_EQ(Front()
                  .SelectValue("select SALES_REMARK1 from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' "
                               "and SALES_TRANSNO = ?",
                               {trans})
                  .toString()
                  .trimmed(),
              "held");
}

// Posting the header is no write: the sale stays in the cache, whole, until
// it is written explicitly.
TEST_F(SaleCoreFixture, PostingTheHeaderAloneWritesNothing) {
    TdmKELV &m = Start();
    AddLine("P1", 1, 2.50);
    Total();
    Pay(2.50);
    m.FinaliseSale("NS");
    const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    m.tblSales.Post();
    EXPECT_EQ(Count(kSaleRows, {trans}), 0) << "the header's post wrote the sale";
    EXPECT_EQ(Count(kLineRows, {trans}), 0);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?", {trans}), 0);
    EXPECT_TRUE(m.tblSales.UpdatesPending());
    EXPECT_TRUE(m.TblSalesDtl.UpdatesPending());
    EXPECT_TRUE(m.tblsPymt.UpdatesPending());

    m.WriteSale();
    EXPECT_EQ(Count(kSaleRows, {trans}), 1);
    EXPECT_EQ(Count(kLineRows, {trans}), 1);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?", {trans}), 1);
    EXPECT_FALSE(m.TblSalesDtl.UpdatesPending());
}

struct FailedWriteCase {
    const char *name;
    TSaleWrite::TOnFailure onFailure;
    const char *remarkAfter; // the header's remark in memory after the failure
};
void PrintTo(const FailedWriteCase &c, std::ostream *os) { *os << c.name; }

class FailedSaleWrite : public SaleCoreFixture, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedSaleWrite, StoresNothingAndLeavesTheRowsToWriteAgain) {
    const FailedWriteCase c = GetParam();
    TdmKELV &m = Start();
    AddLine("P1", 1, 2.50);
    Total();
    m.tblSales.Edit();
    m.tblSales.FieldByName("SALES_REMARK1")->SetAsString("before");
    const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    try {
        TSaleWrite write(m, {&Front()}, c.onFailure);
        m.tblSales.FieldByName("SALES_REMARK1")->SetAsString("during");
        write.WriteSale();
        throw EPosError("the write fails after the rows");
    } catch (const EPosError &) {}
    EXPECT_FALSE(m.WriteHeld());
    EXPECT_EQ(Count(kSaleRows, {trans}), 0) << "the rolled-back rows are stored";
    EXPECT_EQ(Count(kLineRows, {trans}), 0);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_REMARK1")->AsString().trimmed(), c.remarkAfter);
    EXPECT_EQ(m.TblSalesDtl.RecordCount(), 1);

    // The rows are pending still: the next write stores all of them.
    {
        TSaleWrite again(m, {&Front()});
        again.WriteSale();
        again.Commit();
    }
    EXPECT_EQ(Count(kSaleRows, {trans}), 1);
    EXPECT_EQ(Count(kLineRows, {trans}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaleWrite,
                         ::testing::Values(FailedWriteCase{"Restore", TSaleWrite::TOnFailure::Restore, "before"},
                                           FailedWriteCase{"Keep", TSaleWrite::TOnFailure::Keep, "during"}),
                         [](const auto &info) { return std::string(info.param.name); });
