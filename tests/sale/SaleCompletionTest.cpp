// A sale paid in full is stored completed by the same write that stores it;
// a sale with a balance left, a suspended one and a header written without
// being finalised stay open.
#include "support/SaleCoreFixture.h"

namespace {

struct CompletionCase {
    const char *name;
    double net;
    double paid;
    const char *status;
    const char *stored; // SALES_COMPLETE right after the write
};
void PrintTo(const CompletionCase &c, std::ostream *os) { *os << c.name; }

} // namespace

// A new sale of one line of `net`, totalled and paid `paid`, not finalised:
// its transaction number, and its SALES_COMPLETE as stored.
class SaleCompletionFixture : public SaleCoreFixture {
protected:
    int PaidSale(TdmKELV &m, double net, double paid) {
        m.StartNextSale();
        AddLine("P1", 1, net);
        Total();
        Pay(paid);
        return m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    }
    QString StoredComplete(int trans) {
        return Front().SelectValue("select SALES_COMPLETE from POS_SALES where SALES_TRANSNO = ?", {trans}).toString();
    }
};

class SaleCompletion : public SaleCompletionFixture, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(SaleCompletion, TheWriteOfAPaidSaleStoresItCompleted) {
    const CompletionCase c = GetParam();
    TdmKELV &m = Create();
    const int trans = PaidSale(m, c.net, c.paid);
    m.FinaliseSale(QString::fromLatin1(c.status));
    const QString held = m.tblSales.FieldByName("SALES_COMPLETE")->AsString();
    m.WriteSale();
    // Read before the payment screen's own completing step.
    EXPECT_EQ(StoredComplete(trans), QString::fromLatin1(c.stored));
    // The header in memory is left to that step.
    EXPECT_EQ(m.tblSales.FieldByName("SALES_COMPLETE")->AsString(), held);
}

// A sale stored open before (a payment taken, a balance left) is stored
// completed by the write that concludes it.
TEST_F(SaleCompletionFixture, ASaleStoredOpenIsCompletedByTheWriteThatConcludesIt) {
    TdmKELV &m = Create();
    const int trans = PaidSale(m, 10, 4);
    m.FinaliseSale("NS");
    m.WriteSale();
    ASSERT_EQ(StoredComplete(trans), "F");
    Pay(6);
    m.FinaliseSale("NS");
    m.WriteSale();
    EXPECT_EQ(StoredComplete(trans), "T");
}

INSTANTIATE_TEST_SUITE_P(Cases, SaleCompletion,
                         ::testing::Values(CompletionCase{"PaidExactly", 10, 10, "NS", "T"},
                                           CompletionCase{"PaidWithChange", 10, 20, "NS", "T"},
                                           CompletionCase{"BalanceLeft", 10, 4, "NS", "F"},
                                           CompletionCase{"SuspendedWithDeposit", 10, 4, "SP", "F"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A line changed after the sale was finalised makes the finalising stale:
// that write does not complete the sale.
TEST_F(SaleCoreFixture, AChangeAfterFinalisingLeavesTheSaleOpen) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 10);
    Total();
    Pay(10);
    const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    m.FinaliseSale("NS");
    AddLine("P2", 1, 5);
    m.WriteSale();
    EXPECT_EQ(Front().SelectValue("select SALES_COMPLETE from POS_SALES where SALES_TRANSNO = ?", {trans}).toString(),
              "F");
}
