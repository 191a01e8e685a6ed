/*
 * Suspends a sale at counter C01 and recalls it at the same or another counter, then checks both
 * the open module and the stored rows. The module is torn down and built again to change counters,
 * so both counters work on one database and what is handed over goes through its tables. A recall
 * at the suspending counter just reopens the bill; one at C02 gives it new numbers, moves its
 * lines, copies its payments and marks the source bill. The remaining tests cover refusals: a bill
 * already taken, card terminal rows, a database error half way and loan sales.
 */
#include "support/SaleCoreFixture.h"

#include "platform/Errors.h"

namespace {

// Caret-separated, with the bill's store, counter and transaction number as the fifth to seventh
// fields. The %1 is filled with the number the suspended sale really got, so the recall has a true
// key to rewrite.
const QString kBuffer = "1^0^0^0^S01^C01^%1^1^LP1^P1^^NM^^1^1^T^0^1^03/10/2026^0";

} // namespace

// The helpers build on each other: SuspendTwoLines makes the bill, AtCounter swaps the module,
// PickAndRecall selects the bill and recalls it. A test that needs something to happen between
// selecting and recalling has to spell the steps out itself.
class SaleRecall : public SaleCoreFixture {
protected:
    // Counter C01 suspends a sale of two lines; its transaction number.
    int SuspendTwoLines() {
        TdmKELV &m = Create();
        m.StartNextSale();
        AddLine("P1", 1, 4);
        AddLine("P2", 2, 3);
        Total();
        Pay(5); // dropped by the suspend: not written yet
        // Read before the suspend, because afterwards this sale is no longer the current one and
        // the field would not give its number.
        const int trans = m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
        m.SuspendSale();
        return trans;
    }

    // The module of another counter of the store.
    TdmKELV &AtCounter(const QString &ctr) {
        // The old module goes first, so a reference kept from an earlier Create or AtCounter must
        // not be used after this call. The counter code is then set in both places, the user's and
        // the terminal's, before Create builds the new module under it.
        dm.reset();
        cust.reset();
        su->CounterCode = ctr;
        SysSettings().Session.TerminalInfo.Terminal = ctr;
        return Create();
    }

    // The ctr argument is the counter that suspended the bill, not the one recalling it. Closing
    // and opening tblRecall reads the list afresh, so a bill suspended since the last opening is
    // found. A failed Locate is recorded but does not stop the helper, so RecallSale still runs
    // and its result is returned.
    bool PickAndRecall(TdmKELV &m, int trans, const QString &ctr = "C01") {
        m.tblSales.Cancel(); // the open empty sale gives its numbers back
        m.tblRecall.Close();
        m.tblRecall.Open();
        EXPECT_TRUE(m.tblRecall.Locate("SALES_STORE;SALES_CTRNO;SALES_TRANSNO", QVariantList{"S01", ctr, trans}));
        return m.RecallSale();
    }
};

TEST_F(SaleRecall, ASuspendedSaleIsStoredWithItsLinesAndWithoutUnwrittenPayments) {
    const int trans = SuspendTwoLines();
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_TRANSNO = ? and SALES_STATUS = 'SP' and "
                    "SALES_COMPLETE = 'F' and SALES_SUSPENDDATE is not null",
                    {trans}),
              1);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_TRANSNO = ? and SDTL_STATUS = 'SP'", {trans}), 2);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT"), 0);
    // The counter row holds the next number to hand out: the suspended sale used one, and the sale
    // opened below takes this 2.
    EXPECT_EQ(CounterTrans(), 2);
    // A suspended sale is not the current one: the next sale opens.
    dm->StartNextSale();
    // The new sale is still an unposted insert, so it has no row in POS_SALES yet.
    EXPECT_EQ(dm->tblSales.State(), TDataSetState::dsInsert);
    EXPECT_EQ(dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 2);
}

// The sale opened after the suspend takes number 2, and PickAndRecall cancels it. The bill comes
// back under its own transaction and receipt numbers, the counter still stands at 2, and POS_SALES
// still holds the single row of the bill.
TEST_F(SaleRecall, RecallingOnTheSuspendingCounterWritesNothing) {
    const int trans = SuspendTwoLines();
    dm->StartNextSale();
    EXPECT_TRUE(PickAndRecall(*dm, trans));
    EXPECT_EQ(dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), trans);
    EXPECT_EQ(dm->tblSales.FieldByName("SALES_RCPTNO")->AsInteger(), 1);
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 2);
    EXPECT_EQ(CounterTrans(), 2);
    EXPECT_EQ(Count("select count(*) from POS_SALES"), 1);
}

TEST_F(SaleRecall, ABillFromAnotherCounterMovesWholeUnderThisCountersNumbers) {
    const int trans = SuspendTwoLines();
    // Gives the bill a buffer that names its old key, to be compared with the rewritten one after
    // the move.
    Front().ExecSQL("update POS_SALES set SALES_ONLINEBUFF = ? where SALES_TRANSNO = ?", {kBuffer.arg(trans), trans});
    // A deposit taken on the bill, with no voucher expiry.
    Front().ExecSQL("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                    "PYMT_PAYBYCODE, PYMT_PAYAMT, PYMT_ACTPAID, PYMT_RCPTNO, PYMT_SPLINK, PYMT_CC_NO) "
                    "values ('S01', 'C01', ?, 0, 'SP', 'CS', 5, 5, 1, 1, 'it''s')",
                    {trans});
    // Numbers far from C01's and different from each other, so a bill that kept its old numbers,
    // or had transaction and receipt number swapped, shows at once.
    Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 40, CTR_RCPTNO = 70 where CTR_CODE = 'C02'");

    TdmKELV &m = AtCounter("C02");
    ASSERT_TRUE(PickAndRecall(m, trans));
    // The current sale is the moved bill.
    EXPECT_EQ(m.tblSales.FieldByName("SALES_CTRNO")->AsString(), "C02");
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 40);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_RCPTNO")->AsInteger(), 70);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_STATUS")->AsString(), "SP");
    EXPECT_EQ(m.TblSalesDtl.RecordCount(), 2);
    auto v = [&](const char *sql) { return Front().SelectValue(sql).toString(); };
    // The SALES_STR_ fields keep where the bill came from. Joining with || gives NULL as soon as
    // one part is NULL, so one comparison also catches a field left unset.
    EXPECT_EQ(v("select SALES_STR_CTRNO || '/' || SALES_STR_TRANSNO || '/' || SALES_STR_RCPTNO || '/' || "
                "SALES_STR_OPERID from POS_SALES where SALES_CTRNO = 'C02'"),
              QStringLiteral("C01/%1/1/C01").arg(trans));
    // Only the counter and transaction number change, C01 to C02 and the old number to 40. The 1
    // after them stays, although the bill's receipt number is now 70.
    EXPECT_EQ(v("select SALES_ONLINEBUFF from POS_SALES where SALES_CTRNO = 'C02'"),
              "1^0^0^0^S01^C02^40^1^LP1^P1^^NM^^1^1^T^0^1^03/10/2026^0");
    // The lines are moved rather than copied: two under the new key and none left under C01.
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_CTRNO = 'C02' and SDTL_TRANSNO = 40"), 2);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_CTRNO = 'C01'"), 0);
    // The payment is copied, marked as carried in; the source keeps its own.
    EXPECT_EQ(v("select PYMT_STATUS || '/' || PYMT_RCPTNO || '/' || PYMT_STR_STORE || '/' || PYMT_STR_CTRNO || '/' "
                "|| PYMT_STR_TRANSNO || '/' || PYMT_STR_RCPTNO || '/' || PYMT_CC_NO from POS_PAYMENT where "
                "PYMT_CTRNO = 'C02'"),
              QStringLiteral("SI/70/S01/C01/%1/1/it's").arg(trans));
    // A missing expiry must stay NULL and not turn into some default date.
    EXPECT_TRUE(Front().SelectValue("select PYMT_VCEXPIRY from POS_PAYMENT where PYMT_CTRNO = 'C02'").isNull());
    EXPECT_EQ(Front().SelectValue("select PYMT_ACTPAID from POS_PAYMENT where PYMT_CTRNO = 'C02'").toDouble(), 5.0);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_CTRNO = 'C01'"), 1);
    // The source bill stays, marked as moved; both counters moved on only where a bill was made.
    EXPECT_EQ(v("select SALES_STATUS || SALES_COMPLETE from POS_SALES where SALES_CTRNO = 'C01'"), "SOT");
    // Count returns the first value of the query, so here it reads the number itself: 40 and 70
    // were used, leaving 41 and 71.
    EXPECT_EQ(Count("select CTR_TRANSNO from POS_COUNTER where CTR_CODE = 'C02'"), 41);
    EXPECT_EQ(Count("select CTR_RCPTNO from POS_COUNTER where CTR_CODE = 'C02'"), 71);
    EXPECT_EQ(CounterTrans(), 2);
}

// The steps of PickAndRecall are written out because the other counter's update has to fall
// between Locate and RecallSale. The selected row was read while the bill was still suspended, so
// the refusal shows that the recall goes by the database and not by the list.
TEST_F(SaleRecall, ABillTakenByAnotherCounterMeanwhileIsRefused) {
    const int trans = SuspendTwoLines();
    TdmKELV &m = AtCounter("C02");
    m.tblSales.Cancel();
    m.tblRecall.Close();
    m.tblRecall.Open();
    ASSERT_TRUE(m.tblRecall.Locate("SALES_STORE;SALES_CTRNO;SALES_TRANSNO", QVariantList{"S01", "C01", trans}));
    // Another counter recalls it first.
    Front().ExecSQL("update POS_SALES set SALES_STATUS = 'SO', SALES_COMPLETE = 'T' where SALES_TRANSNO = ?", {trans});
    EXPECT_FALSE(m.RecallSale());
    EXPECT_FALSE(script.LastText().isEmpty());
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_CTRNO = 'C02'"), 0);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_CTRNO = 'C01'"), 2);
    // C02's number is untouched, so a refused recall uses none up.
    EXPECT_EQ(Count("select CTR_TRANSNO from POS_COUNTER where CTR_CODE = 'C02'"), 1);
}

TEST_F(SaleRecall, ABillWithCardTerminalPaymentsStaysWhereItIs) {
    const int trans = SuspendTwoLines();
    // Another bill of the same counter with card rows does not block.
    Front().ExecSQL("insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_STATUS) "
                    "values ('S01', 'C01', 99, 'NS')");
    TdmKELV &m = AtCounter("C02");
    EXPECT_TRUE(PickAndRecall(m, trans));
    dm->StartNextSale();

    // A bill of its own with card rows is refused.
    dm.reset();
    cust.reset();
    su->CounterCode = "C01";
    SysSettings().Session.TerminalInfo.Terminal = "C01";
    const int second = SuspendTwoLines();
    Front().ExecSQL("insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_STATUS) "
                    "values ('S01', 'C01', ?, 'SP')",
                    {second});
    TdmKELV &m2 = AtCounter("C02");
    // This time the card row carries the bill's own transaction number, unlike the 99 above, and
    // that alone makes the recall refuse.
    EXPECT_FALSE(PickAndRecall(m2, second));
    EXPECT_EQ(script.LastText(), "Unable Recall Bill Consist Of EFT Payment !\r\nSystem Abort !");
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_CTRNO = 'C01' and SDTL_TRANSNO = ?", {second}), 2);
}

// A bill from another counter whose move the database refuses part way:
// nothing of it has moved, neither counter's numbers either, and the same
// recall goes through once the database takes it.
class SaleRecallRefused : public SaleRecall, public ::testing::WithParamInterface<const char *> {};

TEST_P(SaleRecallRefused, HalfWayLeavesNeitherHalf) {
    const int trans = SuspendTwoLines();
    Front().ExecSQL("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                    "PYMT_PAYBYCODE, PYMT_PAYAMT, PYMT_ACTPAID, PYMT_RCPTNO, PYMT_SPLINK) "
                    "values ('S01', 'C01', ?, 0, 'SP', 'CS', 5, 5, 1, 1)",
                    {trans});
    Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 40, CTR_RCPTNO = 70 where CTR_CODE = 'C02'");
    TdmKELV &m = AtCounter("C02");
    // The trigger makes each insert or update on the chosen table fail. It is created only after
    // the payment, the counter numbers and the C02 module are in place, because the setup writes
    // to these tables too.
    Front().ExecSQL("create exception E_LOCKED 'locked for the test'");
    Front().ExecSQL(QStringLiteral("create trigger T_LOCKED for %1 before insert or update as begin exception "
                                   "E_LOCKED; end")
                        .arg(QString::fromLatin1(GetParam())));

    bool recalled = true;
    // The refusal may arrive as a false result or as a database exception; both count, as long as
    // the message was shown.
    try {
        recalled = PickAndRecall(m, trans);
    } catch (const EDatabaseError &) {
        recalled = false;
    }
    EXPECT_FALSE(recalled);
    EXPECT_TRUE(script.LastText().startsWith("Recall Fail on :")) << script.LastText().toStdString();
    // Binds the bill's number, so a query passed to v needs exactly one placeholder.
    auto v = [&](const char *sql) { return Front().SelectValue(sql, {trans}).toString(); };
    EXPECT_EQ(v("select SALES_STATUS || SALES_COMPLETE from POS_SALES where SALES_CTRNO = 'C01' and "
                "SALES_TRANSNO = ?"),
              "SPF");
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_CTRNO = 'C02'"), 0);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_CTRNO = 'C01' and SDTL_TRANSNO = ?", {trans}), 2);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_CTRNO = 'C02'"), 0);
    EXPECT_EQ(Count("select CTR_TRANSNO from POS_COUNTER where CTR_CODE = 'C02'"), 40);
    EXPECT_EQ(Count("select CTR_RCPTNO from POS_COUNTER where CTR_CODE = 'C02'"), 70);
    // The module's own copy of the counter row must be back at 40 as well, not just the stored
    // one, or the retry would start from a wrong number.
    EXPECT_EQ(m.qryCounter.FieldByName("CTR_TRANSNO")->AsInteger(), 40) << "the counter row as it was";
    EXPECT_FALSE(m.WriteHeld());

    Front().ExecSQL("drop trigger T_LOCKED");
    // The retry runs on the same module without building it again, so anything left over from the
    // failed attempt would show here. The bill gets 40, the number the first attempt had tried to
    // use.
    ASSERT_TRUE(PickAndRecall(m, trans)) << script.LastText().toStdString();
    EXPECT_EQ(m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger(), 40);
    EXPECT_EQ(m.tblSales.FieldByName("SALES_RCPTNO")->AsInteger(), 70);
    EXPECT_EQ(m.TblSalesDtl.RecordCount(), 2);
    EXPECT_EQ(v("select SALES_STATUS || SALES_COMPLETE from POS_SALES where SALES_CTRNO = 'C01' and "
                "SALES_TRANSNO = ?"),
              "SOT");
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_CTRNO = 'C02'"), 1);
    EXPECT_EQ(Count("select CTR_TRANSNO from POS_COUNTER where CTR_CODE = 'C02'"), 41);
}

// The lines, the carried payment, the counter's numbers: the first, a
// middle and the last step of the move.
INSTANTIATE_TEST_SUITE_P(Steps, SaleRecallRefused, ::testing::Values("POS_SALESDTL", "POS_PAYMENT", "POS_COUNTER"),
                         [](const auto &info) { return std::string(info.param).substr(4); });

// The status is set only on the open, unposted sale, so the check goes by the current record. It
// stops its caller by throwing EAbort after the message, not by a return value.
TEST_F(SaleRecall, LoanSalesRefuseTheFunction) {
    TdmKELV &m = Create();
    m.StartNextSale();
    m.tblSales.FieldByName("SALES_STATUS")->SetAsString("LO");
    EXPECT_THROW(m.CheckNotLoanSale(), EAbort);
    EXPECT_EQ(script.LastText(), "Function Not Allow For Loan Out !");
}
