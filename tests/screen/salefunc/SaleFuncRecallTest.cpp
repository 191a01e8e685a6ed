// Recall of a suspended bill, of this counter and of another of the store,
// and New Sales.
#include "SaleFuncFixture.h"
#include "platform/Latin1.h"

#include "platform/Errors.h"
#include "sale/dm_NewSalesDisc.h"

// Rings up, suspends and recalls bills on the demo till and checks which sale ends up on the
// screen. SuspendBill parks a bill and returns its number; a test then puts counter and number
// into recallCtr and recallTrans, from which the fixture's list handler locates the row when
// Recall asks. While recallCtr is empty the handler returns false, which acts as Cancel.
class SaleFuncRecall : public SaleFuncFixture {
protected:
    // A bill of two lines suspended on this counter; the screen then on a new
    // sale.
    int SuspendBill() {
        till->StartSale();
        till->AddLine(S("P1"), 1, 4);
        till->AddLine(S("P2"), 2, 3);
        till->TotalFromLines();
        // Read the number before suspending: StartNextSale puts another sale into tblSales.
        const int trans = Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
        Sale().SuspendSale();
        Sale().StartNextSale();
        return trans;
    }
    int HeaderTrans() { return Sale().tblSales.FieldByName("SALES_TRANSNO")->AsInteger(); }
};

TEST_F(SaleFuncRecall, BillOfThisCounterComesBackWithItsNumbers) {
    const int trans = SuspendBill();
    recallCtr = S("C01");
    recallTrans = trans;
    bool runningWhileListed = false;
    // The fixture's handler is wrapped, not replaced, so the bill is still picked while
    // RecallRunning is sampled inside the list. The flag has to be true there and false again
    // after Recall.
    auto pick = dialogs.pickSuspendedSale;
    dialogs.pickSuspendedSale = [&](TdmKELV &sale) {
        runningWhileListed = funcs->RecallRunning();
        return pick(sale);
    };
    funcs->Recall(true);
    EXPECT_TRUE(runningWhileListed);
    EXPECT_FALSE(funcs->RecallRunning());
    EXPECT_EQ(HeaderTrans(), trans) << Messages().toStdString();
    EXPECT_EQ(Lines().RecordCount(), 2);
}

TEST_F(SaleFuncRecall, BillOfAnotherCounterMovesToThisCounterAndTheBoardIsRefreshed) {
    const int trans = SuspendBill();
    MoveToCounter(trans, S("C02"));
    // The newer promotion engine is on: its board is shown again for the bill.
    TdmNewSalesDisc engine(Sale());
    screen->Settings.NewSalesDisc = true;
    // Zeroed after the bill was suspended, so the count of 1 at the end belongs to the recall
    // alone.
    promotions.boardRefreshes = 0;
    recallCtr = S("C02");
    recallTrans = trans;
    funcs->Recall(true);

    EXPECT_EQ(Sale().tblSales.FieldByName("SALES_CTRNO")->AsString().trimmed(), S("C01")) << Messages().toStdString();
    // The bill gets a different number here, SALES_STR_CTRNO keeps the counter it came from, and
    // the row stored under C02 stays behind with status SO.
    EXPECT_NE(HeaderTrans(), trans);
    EXPECT_EQ(Sale().tblSales.FieldByName("SALES_STR_CTRNO")->AsString().trimmed(), S("C02"));
    EXPECT_EQ(Lines().RecordCount(), 2);
    EXPECT_EQ(Front(S("Select SALES_STATUS from POS_SALES where SALES_CTRNO = 'C02' and SALES_TRANSNO = ?"), {trans})
                  .toString()
                  .trimmed(),
              S("SO"));
    EXPECT_EQ(promotions.boardRefreshes, 1);
}

TEST_F(SaleFuncRecall, CancelledListStartsTheNextSale) {
    SuspendBill();
    // recallCtr was never set, so the list is shown once and answered with Cancel.
    funcs->Recall(true);
    EXPECT_EQ(recallListsShown, 1);
    EXPECT_EQ(Sale().tblSales.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(Lines().IsEmpty());
}

TEST_F(SaleFuncRecall, StoreWithoutSuspendedBillRefuses) {
    // The refusal comes before any list, and the running flag must be cleared even though Recall
    // leaves by an exception.
    EXPECT_THROW(funcs->Recall(true), EAbort);
    EXPECT_EQ(script.LastText(), S("Suspended Record Not Found !"));
    EXPECT_EQ(recallListsShown, 0);
    EXPECT_FALSE(funcs->RecallRunning());
}

TEST_F(SaleFuncRecall, UnpaidSaleWithNetIsRefusedByTheGuard) {
    // With a suspended bill present, the refusal can only come from the unpaid 5.00 on the screen.
    SuspendBill();
    till->StartSale();
    till->AddLine(S("P1"), 1, 5);
    till->TotalFromLines();
    EXPECT_THROW(funcs->Recall(true), EPosError);
    EXPECT_EQ(recallListsShown, 0);
}

TEST_F(SaleFuncRecall, NewSalesAsksBeforeDroppingARungUpSale) {
    settings.NewSalesDisc = false;
    till->StartSale();
    // A price of 0 gives the sale a line but no net amount. No keeps that line; the second call
    // queues no button and the line is dropped.
    till->AddLine(S("P1"), 1, 0);
    script.QueueButton(ui::mbNo);
    funcs->NewSales(true);
    EXPECT_EQ(script.LastText(), S("Incomplete Transaction !\r\nContinue ?"));
    EXPECT_FALSE(Lines().IsEmpty());
    funcs->NewSales(true);
    EXPECT_TRUE(Lines().IsEmpty());
}
