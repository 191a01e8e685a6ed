// The sale-level functions on the real sales screen: Transaction Void from
// its touch key through the void's list, and Recall's refusal on a store
// without suspended bills.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "platform/data/Database.h"
#include "platform/forms/frm_LookupDlg.h"

// Runs the void and the recall against sales written straight into the database, and judges the
// result by the stored rows and the last message. The form already exists when a test starts, so a
// sale stored by the test has to be picked up when the list opens. The ModalAnswer is set up
// before the action, because the action shows the modal list.
class SaleFuncScreen : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO TRVOID"); }

    // A concluded cash sale of this counter, as the day's list shows it.
    void StoreConcludedSale(int trans) {
        TDatabase &db = *TDatabase::FindByAlias(S("DBData"));
        db.ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, SALES_STATUS, "
                     "SALES_COMPLETE, SALES_NETSALES, SALES_DATETIME, SALES_OPERID, SALES_SHIFT) values ('S01', "
                     "'C01', ?, ?, 'NS', 'T', 12.5, ?, 'C01', 'S1')"),
                   {trans, trans, QDateTime(QDate(2026, 12, 14), QTime(9, 30))});
    }
    // Reads the status back from the table, not from the screen, and trims it so that column
    // padding does not affect the comparison.
    QString Status(int trans) {
        return Front(S("Select SALES_STATUS from POS_SALES where SALES_CTRNO = 'C01' and SALES_TRANSNO = ?"), {trans})
            .toString()
            .trimmed();
    }
};

TEST_F(SaleFuncScreen, TouchKeyVoidsTheSalePickedInTheList) {
    StoreConcludedSale(900);
    QString listTitle;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &dlg) {
        listTitle = dlg.windowTitle();
        dlg.DataSet()->Locate(S("SALES_TRANSNO"), 900);
        dlg.PressOK();
    });
    form->execFunction(S("0107"));
    EXPECT_EQ(listTitle, S("Void Sales Transaction"));
    EXPECT_EQ(Status(900), S("TV")) << Messages().toStdString();
    // Besides the changed status, the void must leave exactly one record of its own.
    EXPECT_EQ(Front(S("Select count(*) from POS_TRANSVOID where TV_CTRNO = 'C01' and TV_TRANSNO = 900")).toInt(), 1);
    // Afterwards the screen's header stands in insert state, on a new sale and not on the voided
    // one.
    EXPECT_EQ(Header().State(), TDataSetState::dsInsert);
}

TEST_F(SaleFuncScreen, CancelledListVoidsNothing) {
    StoreConcludedSale(901);
    ModalAnswer<TfrmLookupDlg> list([](TfrmLookupDlg &dlg) { dlg.reject(); });
    form->RunAction(S("Transaction Void"));
    EXPECT_TRUE(list.Ran());
    EXPECT_EQ(Status(901), S("NS"));
}

// No suspended bill is stored here, so the recall has to end with its message.
TEST_F(SaleFuncScreen, RecallKeyOnStoreWithoutSuspendedBills) {
    form->execFunction(S("0501"));
    EXPECT_EQ(script.LastText(), S("Suspended Record Not Found !"));
}
