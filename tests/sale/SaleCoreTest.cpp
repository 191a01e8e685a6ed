/*
 * Runs the sale module through counter repair, numbering, writing, finalising, totals, creation
 * settings, the drawer and suspended change. Rows and settings that creation reads are put in
 * place first, and Create comes after them. A sale then goes through StartNextSale, AddLine, Total
 * and Pay, and ends either in Conclude or in separate FinaliseSale and WriteSale calls when the
 * state in between matters. Many tests compare two views: the module's datasets, which hold the
 * pending sale and counter numbers, and the stored tables read through Front() or Count. Messages
 * raised on the way are read back from script.
 */
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Puts a bare header straight into the given database, bypassing the module, so no counter moves.
// The one number serves as both transaction and receipt number, which is why the repair test can
// expect the same result for both.
void InsertSale(TDatabase &db, const QString &ctr, int trans, const QString &status = "NS") {
    db.ExecSQL("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, SALES_DATETIME, "
               "SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, SALES_NETSALES) "
               "values ('S01', ?, ?, 'C01', '2026-03-09 10:00:00', ?, 'S1', ?, 1, 1)",
               {ctr, trans, trans, status});
}

} // namespace

// ---------------------------------------------------------------- numbering repair

struct RepairCase {
    // A front or stock of 0 means that database gets no sale for the counter. The counter column
    // holds the next number to use, while front and stock hold numbers already used.
    int counter, front, stock, expected;
};

class CounterRepair : public SaleCoreFixture, public ::testing::WithParamInterface<RepairCase> {};

// A used number at or above the counter pushes the counter to one past it. With counter 100, front
// 120 and stock 150 the result is 151; with counter 130 and nothing used above 120 it stays 130.
TEST_P(CounterRepair, TakesTheHighestOfCounterFrontAndStock) {
    const RepairCase c = GetParam();
    Front().ExecSQL(
        "update POS_COUNTER set CTR_TRANSNO = ?, CTR_RCPTNO = ? where CTR_STORE = 'S01' and CTR_CODE = 'C01'",
        {c.counter, c.counter});
    if (c.front) InsertSale(Front(), "C01", c.front);
    if (c.stock) InsertSale(be->dbGavStkData, "C01", c.stock);
    // Another counter's higher numbers are not ours.
    InsertSale(Front(), "C02", 900);
    // The repair happens during creation, so the counter row and the sales must be stored before
    // this call.
    Create();
    EXPECT_EQ(CounterTrans(), c.expected);
    EXPECT_EQ(CounterRcpt(), c.expected);
    const QString audit = Front()
                              .SelectValue("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = 'S01' and "
                                           "CTR_CODE = 'C01'")
                              .toString();
    // The audit text gets a "Trn#" entry only when the number moved, for example "Trn# 100 To
    // 151"; an unchanged counter must leave no such entry.
    if (c.expected != c.counter)
        EXPECT_TRUE(audit.contains(QStringLiteral("Trn# %1 To %2").arg(c.counter).arg(c.expected)))
            << audit.toStdString();
    else
        EXPECT_FALSE(audit.contains("Trn# ")) << audit.toStdString();
}

// The second case is the boundary: stock has used exactly the counter's 100, so 100 is taken and
// 101 is next. The last one is a fresh counter with no sales, which must stay at 1.
INSTANTIATE_TEST_SUITE_P(Cases, CounterRepair,
                         ::testing::Values(RepairCase{100, 120, 150, 151}, RepairCase{100, 99, 100, 101},
                                           RepairCase{130, 120, 110, 130}, RepairCase{1, 0, 0, 1}),
                         [](const ::testing::TestParamInfo<RepairCase> &i) {
                             const RepairCase &c = i.param;
                             return CaseName({QStringLiteral("Counter%1").arg(c.counter),
                                              QStringLiteral("Front%1").arg(c.front),
                                              QStringLiteral("Stock%1").arg(c.stock)});
                         });

// ---------------------------------------------------------------- new sale and numbers

TEST_F(SaleCoreFixture, AFirstSaleTakesTheCountersNumbersOnlyWhenItIsWritten) {
    // The sale shows its numbers from the start, but the stored counter is read separately below
    // to prove that it has not moved yet.
    TdmKELV &m = Create();
    m.StartNextSale();
    ASSERT_EQ(m.tblSales.State(), TDataSetState::dsInsert);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 1);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_RCPTNO")->AsInteger(), 1);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_OPERID")->AsString(), "C01");
    EXPECT_EQ(m.tblSales.FieldByName("SALES_SHIFT")->AsString(), "S1");
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TAX1STATUS")->AsString(), "0000000000");
    AddLine("P1", 2, 1.5);
    EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_SEQNO")->AsInteger(), 1);
    // The link is built from store, counter, the transaction number padded to ten digits and the
    // line number padded to six.
    EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_DTLLINK")->AsString(), "S01-C01-0000000001-000001");
    EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_STATUS")->AsString(), "NS");
    AddLine("P2", 1, 2);
    EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_SEQNO")->AsInteger(), 2);
    Total();
    Pay(10);
    // Payments are numbered from 0, unlike lines, which start at 1.
    EXPECT_EQ(m.tblsPymt.FieldByName("PYMT_SEQNO")->AsInteger(), 0);
    EXPECT_EQ(CounterTrans(), 1) << "nothing is used up before the sale is written";
    EXPECT_EQ(Count("select count(*) from POS_SALES"), 0);

    // Conclude returns the number of the sale it wrote, not that of the sale it opens afterwards.
    // The header, both lines, the payment and the counter must all be stored by now.
    EXPECT_EQ(Conclude(), 1);
    EXPECT_EQ(CounterTrans(), 2);
    EXPECT_EQ(CounterRcpt(), 2);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_TRANSNO = 1"), 2);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_TRANSNO = 1"), 1);
    EXPECT_EQ(Front().SelectValue("select SALES_COMPLETE from POS_SALES where SALES_TRANSNO = 1").toString(), "T");
    // The next sale is open with the next numbers.
    EXPECT_EQ(m.tblSales.State(), TDataSetState::dsInsert);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 2);
}

// Starting a sale moves the module's own counter row from 1 to 2 at once. Cancelling the header
// must take that back for both numbers and drop the pending lines, or the next sale would skip a
// number.
TEST_F(SaleCoreFixture, ACancelledNewSaleGivesItsNumbersBack) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 1);
    EXPECT_EQ(m.qryCounter.FieldByName("CTR_TRANSNO")->AsInteger(), 2);
    m.tblSales.Cancel();
    EXPECT_EQ(m.qryCounter.FieldByName("CTR_TRANSNO")->AsInteger(), 1);
    EXPECT_EQ(m.qryCounter.FieldByName("CTR_RCPTNO")->AsInteger(), 1);
    EXPECT_FALSE(m.TblSalesDtl.UpdatesPending());
    m.StartNextSale();
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 1);
}

TEST_F(SaleCoreFixture, AnOpenNormalSaleStaysCurrent) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 1);
    Total();
    m.WriteSale(); // written, not completed
    EXPECT_EQ(CounterTrans(), 2);
    // The stored sale is still open, so this returns to it in browse state instead of inserting a
    // new one. The counter was already moved to 2 by the write, yet the current sale remains
    // number 1.
    m.StartNextSale();
    EXPECT_EQ(m.tblSales.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 1);
    // A new line of the stored sale counts on from its stored lines.
    AddLine("P2", 1, 1);
    EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_SEQNO")->AsInteger(), 2);
}

TEST_F(SaleCoreFixture, ACompletedSaleRefusesEdits) {
    TdmKELV &m = Create();
    CashSale({1.0});
    // CashSale ends by opening the next sale, so that insert is cancelled before moving to the
    // stored one.
    m.tblSales.Cancel();
    ASSERT_TRUE(m.tblSales.Locate("SALES_TRANSNO", 1));
    // Caught by hand because the exact message is checked as well as the type; the refusal must
    // also leave the dataset in browse state.
    try {
        m.tblSales.Edit();
        FAIL() << "edit of a completed sale";
    } catch (const EPosError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Completed Sale\nEdit not allow");
    }
    EXPECT_EQ(m.tblSales.State(), TDataSetState::dsBrowse);
}

// ---------------------------------------------------------------- writing the sale

TEST_F(SaleCoreFixture, TheHeadersValuesAreStampedOnLinesAndPayments) {
    TdmKELV &m = Create();
    m.StartNextSale();
    // Both values are set on the header alone. The queries below find them on the line and the
    // payment, so they can only have been copied there when the sale was concluded.
    m.tblSales.FieldByName("SALES_CUSTOMERID")->SetAsString("CASH");
    m.tblSales.FieldByName("SALES_SURVEY2")->SetAsInteger(7);
    AddLine("P1", 1, 3);
    Total();
    Pay(3);
    Conclude();
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_SALES_RCPTNO = 1 and SDTL_SALES_OPERID = 'C01' "
                    "and SDTL_SALES_CUSTOMERID = 'CASH' and SDTL_SURVEY2 = 7 and SDTL_SALES_DATETIME is not null"),
              1);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_CUSTID = 'CASH' and PYMT_SALES_CUSTOMERID = 'CASH' "
                    "and PYMT_SALES_PRICELVL = '1' and PYMT_SALES_DATETIME is not null"),
              1);
}

TEST_F(SaleCoreFixture, AFailureWhileStampingLeavesNoSaleAndKeepsTheCache) {
    // The trigger refuses a payment whose customer is BOOM. The test never sets that on the
    // payment, only on the header, so the error arises when the header's customer is stamped on
    // the payment. SET TERM changes the statement end so that the semicolons inside the trigger
    // body do not cut it short.
    Front().RunScript("CREATE EXCEPTION E_REFUSED 'refused';\n"
                      "SET TERM ^ ;\n"
                      "CREATE TRIGGER T_REFUSE FOR POS_PAYMENT BEFORE INSERT OR UPDATE AS BEGIN\n"
                      "  IF (NEW.PYMT_CUSTID = 'BOOM') THEN EXCEPTION E_REFUSED;\n"
                      "END^\n"
                      "SET TERM ; ^\n");
    TdmKELV &m = Create();
    m.StartNextSale();
    m.tblSales.FieldByName("SALES_CUSTOMERID")->SetAsString("BOOM");
    AddLine("P1", 1, 3);
    Total();
    Pay(3);
    m.FinaliseSale("NS");
    // The write is all or nothing: header, lines, payment and counter must be as before, while the
    // pending changes stay in memory for another try.
    EXPECT_THROW(m.WriteSale(), EDatabaseError);
    EXPECT_EQ(Count("select count(*) from POS_SALES"), 0);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL"), 0);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT"), 0);
    EXPECT_EQ(CounterTrans(), 1);
    EXPECT_TRUE(m.tblSales.UpdatesPending());
    EXPECT_TRUE(m.TblSalesDtl.UpdatesPending());
    // Once the cause is gone the same sale is written whole.
    m.tblSales.Edit();
    // The trigger is still in place; what goes away is the customer value that set it off. The
    // second write must store each row once and move the counter by one, from 1 to 2.
    m.tblSales.FieldByName("SALES_CUSTOMERID")->SetAsString("CASH");
    m.WriteSale();
    EXPECT_EQ(Count("select count(*) from POS_SALES"), 1);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL"), 1);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT"), 1);
    EXPECT_EQ(CounterTrans(), 2);
}

TEST_F(SaleCoreFixture, ACounterMovedByAnotherProgramRefusesTheSale) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 3);
    Total();
    Pay(3);
    m.FinaliseSale("NS");
    // The module already holds the counter as it was when the sale started, so this update goes on
    // behind its back. The write must fail rather than put 2 over the other program's 5, and no
    // header may be left behind.
    Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 5, CTR_RCPTNO = 5 where CTR_CODE = 'C01'");
    EXPECT_THROW(m.WriteSale(), EDatabaseError);
    EXPECT_EQ(Count("select count(*) from POS_SALES"), 0);
    EXPECT_EQ(CounterTrans(), 5);
}

// ---------------------------------------------------------------- finalising

struct FinaliseCase {
    const char *name;
    double net;
    // The adjustment is signed: -0.02 means the customer pays two cents less than the net.
    std::vector<std::pair<double, double>> payments; // amount, rounding adjustment
    // Change is paid less the net after rounding: 10 - (10.02 - 0.02) gives 0. lastActPaid is what
    // the last payment really contributes once the change is taken off it.
    double paid, change, roundAdj, lastActPaid;
};

class Finalise : public SaleCoreFixture, public ::testing::WithParamInterface<FinaliseCase> {};

// Checks the money fields first in memory after finalising, then the change as stored by the
// write.
TEST_P(Finalise, MoneyFieldsOfANormalSale) {
    const FinaliseCase c = GetParam();
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, c.net);
    Total();
    for (auto [amount, adj] : c.payments) Pay(amount, adj);
    m.FinaliseSale("NS");
    auto h = [&](const char *f) { return m.tblSales.FieldByName(f)->AsCurrency(); };
    EXPECT_EQ(h("SALES_PAID"), Currency::FromDouble(c.paid));
    EXPECT_EQ(h("SALES_CHANGE"), Currency::FromDouble(c.change));
    EXPECT_EQ(h("SALES_ROUND_ADJ"), Currency::FromDouble(c.roundAdj));
    // The change is taken off the last payment, so the cursor must stand there. In the case of 5
    // and 15 on a net of 10, the change is 10 and the last payment keeps 15 - 10 = 5.
    m.tblsPymt.Last();
    EXPECT_EQ(m.tblsPymt.FieldByName("PYMT_ACTPAID")->AsCurrency(), Currency::FromDouble(c.lastActPaid));
    m.WriteSale();
    EXPECT_DOUBLE_EQ(Front().SelectValue("select SALES_CHANGE from POS_SALES").toDouble(), c.change);
    // Sequence 0 is an earlier payment only when there are several; with one payment it is the
    // last and does carry the amount. The coalesce lets an empty column count as 0.
    if (c.payments.size() > 1) {
        EXPECT_EQ(
            Front().SelectValue("select coalesce(PYMT_ACTPAID, 0) from POS_PAYMENT where PYMT_SEQNO = 0").toDouble(),
            0.0)
            << "the earlier payments keep their own";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Finalise,
                         ::testing::Values(FinaliseCase{"OneCashPayment", 10, {{20, 0}}, 20, 10, 0, 10},
                                           FinaliseCase{"TwoPayments", 10, {{5, 0}, {15, 0}}, 20, 10, 0, 5},
                                           FinaliseCase{"RoundedDown", 10.02, {{10, -0.02}}, 10, 0, -0.02, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- totals

TEST_F(SaleCoreFixture, TheSubtotalDiscountRemainderGoesToTheLastLine) {
    // A discount of 1.00 over three equal lines is 0.33 each, which leaves a cent over. The last
    // line takes it and gets 0.34, so the shares add up to the discount.
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 1);
    AddLine("P2", 1, 1);
    AddLine("P3", 1, 1);
    Total();
    m.tblSales.FieldByName("SALES_SUBTOTALDISCMNY")->SetAsFloat(1);
    m.SpreadSubtotalDisc();
    std::vector<Currency> shares;
    for (m.TblSalesDtl.First(); !m.TblSalesDtl.Eof(); m.TblSalesDtl.Next())
        shares.push_back(m.TblSalesDtl.FieldByName("SDTL_DISCSUBTOTAL")->AsCurrency());
    EXPECT_EQ(shares, (std::vector<Currency>{Currency::FromDouble(0.33), Currency::FromDouble(0.33),
                                             Currency::FromDouble(0.34)}));
    // The flag must be down again once the spreading is done.
    EXPECT_FALSE(m.SpreadingSubtotalDisc);
}

// The shares are based on the discountable lines alone: 1.00 over 3.00 gives 0.33 a line, where
// the full 8.00 would give less. The last line cannot take the leftover cent, so the shares add up
// to 0.99 and not 1.00.
TEST_F(SaleCoreFixture, WithTheLastLineNotDiscountableEachLineKeepsItsShare) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 1);
    AddLine("P2", 1, 1);
    AddLine("P3", 1, 1);
    AddLine("P4", 1, 5, false);
    Total();
    m.tblSales.FieldByName("SALES_SUBTOTALDISCMNY")->SetAsFloat(1);
    m.SpreadSubtotalDisc();
    Currency sum;
    for (m.TblSalesDtl.First(); !m.TblSalesDtl.Eof(); m.TblSalesDtl.Next()) {
        const Currency share = m.TblSalesDtl.FieldByName("SDTL_DISCSUBTOTAL")->AsCurrency();
        // RecNo counts from 1, so records 1 to 3 are the discountable lines and record 4 must have
        // no share.
        EXPECT_EQ(share, m.TblSalesDtl.RecNo() < 4 ? Currency::FromDouble(0.33) : Currency());
        sum += share;
    }
    EXPECT_EQ(sum, Currency::FromDouble(0.99));
    // Clearing must reach both places that hold the discount, the header's amount and the share on
    // each line.
    m.ClearSubtotalDisc();
    EXPECT_EQ(m.tblSales.FieldByName("SALES_SUBTOTALDISCMNY")->AsCurrency(), Currency());
    for (m.TblSalesDtl.First(); !m.TblSalesDtl.Eof(); m.TblSalesDtl.Next())
        EXPECT_EQ(m.TblSalesDtl.FieldByName("SDTL_DISCSUBTOTAL")->AsCurrency(), Currency());
}

// Each assignment sets off recalculation of other header fields, so the steps build on one another
// and their order matters.
TEST_F(SaleCoreFixture, NetAndSubtotalDiscountFollowEachOther) {
    TdmKELV &m = Create();
    m.StartNextSale();
    auto h = [&](const char *f) { return m.tblSales.FieldByName(f); };
    // Net 0: only the net moves.
    h("SALES_SUBTOTALDISCMNY")->SetAsFloat(1);
    EXPECT_EQ(h("SALES_SUBTOTALDISCPCN")->AsFloat(), 0);
    EXPECT_EQ(h("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(-1));
    // Takes the discount back so that the totals below start from a net of 0.
    h("SALES_SUBTOTALDISCMNY")->SetAsFloat(0);
    AddLine("P1", 1, 20);
    Total();
    EXPECT_EQ(h("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(20));
    // 10 percent of 20 is 2, leaving a net of 18.
    h("SALES_SUBTOTALDISCPCN")->SetAsFloat(10);
    EXPECT_EQ(h("SALES_SUBTOTALDISCMNY")->AsCurrency(), Currency::FromDouble(2));
    EXPECT_EQ(h("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(18));
    // The percent is worked out against the net before this change, 4.5 / 18 = 25, while the new
    // net comes from the gross, 20 - 4.5 = 15.5.
    h("SALES_SUBTOTALDISCMNY")->SetAsFloat(4.5);
    EXPECT_DOUBLE_EQ(h("SALES_SUBTOTALDISCPCN")->AsFloat(), 25.0); // against the net of 18
    EXPECT_EQ(h("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(15.5));
    // The premium is taken on the discounted net: 10 percent of 15.50 is 1.55. The amount due
    // becomes 17.05, which the change below is measured against.
    h("SALES_PREMIUMPCN")->SetAsFloat(10);
    EXPECT_EQ(h("SALES_PREMIUM")->AsCurrency(), Currency::FromDouble(1.55));
    // Change follows what is paid.
    h("SALES_PAID")->SetAsFloat(20);
    EXPECT_EQ(h("SALES_CHANGE")->AsCurrency(), Currency::FromDouble(20 - 17.05));
    // A percent out of range is reset with a message, and the edit goes on.
    h("SALES_SUBTOTALDISCPCN")->SetAsFloat(150);
    EXPECT_EQ(h("SALES_SUBTOTALDISCPCN")->AsFloat(), 0);
    EXPECT_TRUE(script.Texts().contains("Invalid Discount"));
}

TEST_F(SaleCoreFixture, ADepositAboveTheSaleIsRefused) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 20);
    Total();
    // The check runs when the field is set, before any posting. It shows a message, aborts the
    // assignment and leaves the deposit at 0.
    EXPECT_THROW(m.tblSales.FieldByName("SALES_DEPAMT")->SetAsFloat(25), EAbort);
    EXPECT_TRUE(script.Texts().contains("Deposit amount cannot more than selling price"));
    EXPECT_EQ(m.tblSales.FieldByName("SALES_DEPAMT")->AsCurrency(), Currency());
}

TEST_F(SaleCoreFixture, DisplayFieldsOfTheHeader) {
    TdmKELV &m = Create();
    // The currency words belong to the module and are set before the net is read as text.
    m.DollarWord = "Ringgit";
    m.CentsWord = "Cents";
    m.StartNextSale();
    AddLine("P1", 1, 12.5);
    Total();
    auto h = [&](const char *f) { return m.tblSales.FieldByName(f); };
    EXPECT_EQ(h("NetSalesToWords")->AsString(), "Twelve Ringgit and Fifty Cents");
    EXPECT_EQ(h("RcptNo")->AsString(), "000000001");
    EXPECT_EQ(h("RecCount")->AsInteger(), 1);
    EXPECT_EQ(h("GrossPlusTaxAmt")->AsCurrency(), Currency::FromDouble(12.5));
}

// Appending a payment fills in the amount still due, which is the net less the header's
// SALES_PAID.
TEST_F(SaleCoreFixture, TheTenderAmountIsWhatIsStillDue) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 7.3);
    Total();
    m.tblsPymt.Append();
    EXPECT_EQ(m.tblsPymt.FieldByName("PYMT_PAYAMT")->AsCurrency(), Currency::FromDouble(7.3));
    m.tblsPymt.FieldByName("PYMT_PAYBYCODE")->SetAsString("CS");
    m.tblsPymt.FieldByName("PYMT_PAYAMT")->SetAsFloat(5);
    m.tblsPymt.Post();
    // The header's paid amount is set by hand here, since the next default depends on it: 7.30 - 5
    // = 2.30.
    m.tblSales.FieldByName("SALES_PAID")->SetAsFloat(5);
    m.tblsPymt.Append();
    EXPECT_EQ(m.tblsPymt.FieldByName("PYMT_PAYAMT")->AsCurrency(), Currency::FromDouble(2.3));
    EXPECT_EQ(m.tblsPymt.FieldByName("PYMT_SEQNO")->AsInteger(), 1);
    // An amount cannot be emptied; the attempt shows a message and aborts.
    EXPECT_THROW(m.tblsPymt.FieldByName("PYMT_PAYAMT")->Clear(), EAbort);
    EXPECT_TRUE(script.Texts().contains("Invalid Amount !"));
}

// ---------------------------------------------------------------- creation

TEST_F(SaleCoreFixture, CreationPreparesThePluLogAndTheReceiptSettings) {
    // The log path is built from the date during creation, so the clock is set first. 5 March 2031
    // gives the folder 31M03 and the file PluLOG_05.txt.
    Clock::Set(QDateTime(QDate(2031, 3, 5), QTime(9, 0)));
    TdmKELV &m = Create();
    EXPECT_TRUE(m.PluSalesLogPath.endsWith("Log/PluSales_Log/31M03/PluLOG_05.txt")) << m.PluSalesLogPath.toStdString();
    // Creation must make the folder as well as name it.
    EXPECT_TRUE(QDir(QFileInfo(m.PluSalesLogPath).path()).exists());
    TIniFile kelv(su->KelvIni);
    // The default "x" tells a key that creation wrote as 0 from one that is not in the file.
    EXPECT_EQ(kelv.ReadString("RECEIPT SETTING", "RECEIPT COUNTER RESET NO", "x"), "0");
    EXPECT_EQ(kelv.ReadString("RECEIPT SETTING", "VOID COUNTER RESET NO", "x"), "0");
    EXPECT_EQ(m.ReceiptTexts.Footer80, QStringList{"Thank You"});
    // No normal sale yet: the first receipt counts 1.
    EXPECT_EQ(m.ReceiptCountBase, "0");
}

TEST_F(SaleCoreFixture, OnlineStockIsOffOnTheBackupDatabaseUnlessAskedFor) {
    TIniFile kelv(su->KelvIni);
    kelv.WriteString("STOCK", "USE ONLINE STOCK", "1");
    SysSettings().Office.UsingBackupLocation = true;
    // The setting is global and outlives this test, so a guard puts it back even if an exception
    // ends the test early.
    struct Reset {
        ~Reset() { SysSettings().Office.UsingBackupLocation = false; }
    } reset;
    EXPECT_FALSE(Create().UseOnlineStock);
    // The first module goes before the second Create. Create replaces cust before dm, so without
    // this the old dm would still exist while its customer module was destroyed.
    dm.reset();
    // With this at 0, online stock stays on in backup mode. The setting is written before
    // creation, which is when it takes effect.
    kelv.WriteString("STOCK", "NO UPDATE STOCK ON BACKUP MODE", "0");
    EXPECT_TRUE(Create().UseOnlineStock);
}

// The base is one less than the first normal sale's number, 40 - 1 = 39, so that sale counts as 1.
// The suspended sale 39 is lower but must be passed over; otherwise the base would be 38.
TEST_F(SaleCoreFixture, TheReceiptCountStartsAtTheFirstNormalSale) {
    InsertSale(Front(), "C01", 40);
    InsertSale(Front(), "C01", 41);
    InsertSale(Front(), "C01", 39, "SP");
    TdmKELV &m = Create();
    EXPECT_EQ(m.ReceiptCountBase, "39");
}

// ---------------------------------------------------------------- drawer

TEST_F(SaleCoreFixture, ASaleOpensTheDrawerWhenOneOfItsPaymentTypesDoes) {
    // The two payment types differ in M_DRAWER, which decides the result. Update or insert gives
    // the same rows whether or not the demo data already has these codes.
    Front().ExecSQL("update or insert into MAS_PAYMENT (M_CODE, M_DESC, M_DRAWER) values ('CS', 'Cash', 'T') "
                    "matching (M_CODE)");
    Front().ExecSQL("update or insert into MAS_PAYMENT (M_CODE, M_DESC, M_DRAWER) values ('CR', 'Card', 'F') "
                    "matching (M_CODE)");
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 3);
    Total();
    Pay(3, 0, "CR");
    const int first = Conclude();
    EXPECT_FALSE(m.SaleOpensDrawer("S01", "C01", first));
    // No StartNextSale is needed here, because Conclude has already opened the next sale.
    AddLine("P1", 1, 3);
    Total();
    Pay(3, 0, "CS");
    EXPECT_TRUE(m.SaleOpensDrawer("S01", "C01", Conclude()));
}

// ---------------------------------------------------------------- sales person, suspended change

TEST_F(SaleCoreFixture, ALinesSalesPersonMustBeAnActiveUser) {
    App("update MAS_USER set M_ACTIVE = 'F' where M_CODE = 'C02'");
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 1);
    // AddLine has posted the line, so it must be reopened before a field can be set.
    m.TblSalesDtl.Edit();
    TField *promoter = m.TblSalesDtl.FieldByName("SDTL_PROMOTERID");
    EXPECT_NO_THROW(promoter->SetAsString("C01"));
    EXPECT_NO_THROW(promoter->SetAsString(""));
    // The two refusals differ: an unknown user raises EPosError with its text, while an inactive
    // one shows a message and aborts.
    try {
        promoter->SetAsString("NOBODY");
        FAIL() << "unknown sales person";
    } catch (const EPosError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Invalid Promoter");
    }
    EXPECT_THROW(promoter->SetAsString("C02"), EAbort);
    EXPECT_EQ(script.LastText(), "Inactive Promoter !");
    // Neither refused value may stick, so the field still holds the empty value accepted earlier.
    EXPECT_EQ(promoter->AsString(), "");
}

TEST_F(SaleCoreFixture, ASuspendedSalesChangeCountsOnlyPaymentsOutsideSplits) {
    TdmKELV &m = Create();
    m.StartNextSale();
    AddLine("P1", 1, 30);
    Total();
    m.SuspendSale();
    const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    // The payments go straight into the table, so the module's own payment dataset does not hold
    // them. The one of 7 has split link 1 and must be left out; counting it would give -5.5.
    for (auto [seq, link, paid] : {std::tuple{0, 0, 10.0}, std::tuple{1, 1, 7.0}, std::tuple{2, 0, 2.5}})
        Front().ExecSQL("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_SPLINK, "
                        "PYMT_ACTPAID) values ('S01', 'C01', ?, ?, ?, ?)",
                        {trans, seq, link, paid});
    m.tblSales.Edit();
    // Setting the deposit is what makes the change be worked out again, now with the stored
    // payments.
    m.tblSales.FieldByName("SALES_DEPAMT")->SetAsFloat(5);
    // 5 deposit - 30 net + 12.50 paid outside the split steps.
    EXPECT_EQ(m.tblSales.FieldByName("SALES_CHANGE")->AsCurrency(), Currency::FromDouble(-12.5));
}
