// Overall Loan Return holds the screen's action block until the loan is
// posted, keeps the line display off only while it marks the lines, and a
// recalled loan brings its customer back through the sale functions' reload.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "promotions/dm_FCustomer.h"
#include "screen/CustomerFunctions.h"
#include "screen/Loans.h"

namespace {

class FixLoanBlock : public ScreenLogicFixture {
protected:
    QString Rights() const override { return QString(); }

    void SetUp() override {
        ScreenLogicFixture::SetUp();
        loans = std::make_unique<screen::TLoans>(*screen, dialogs);
        dialogs.pickLoan = [this](TSearchDialogDef &dialog) {
            return dialog.ShadowTable->Locate(S("SALES_TRANSNO"), pickTrans);
        };
    }
    void TearDown() override {
        loans.reset();
        ScreenLogicFixture::TearDown();
    }

    void Ring(const char *barcode) {
        const std::optional<TStockItem> item = till->sale->FindItemWithPrices(S("M_BARCODE"), S(barcode));
        ASSERT_TRUE(item && item->HasLevelPrice);
        till->sale->AddItemLine(*item, 1, S("F"), QString(), 0, 0, true, true);
    }
    // A concluded loan of water and bread, for the customer when one is given.
    int Lend(const QString &customer = QString()) {
        loans->LoanOut(true);
        if (!customer.isEmpty()) {
            TDataSet &h = till->sale->tblSales;
            h.FieldByName(S("SALES_CUSTOMERID"))->SetAsString(customer);
        }
        Ring("9555000010012");
        Ring("9555000010029");
        const int trans = till->sale->tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger();
        script.QueueButton(ui::mbOK);
        loans->LoanConclude(true);
        return trans;
    }
    void Recall(int trans) {
        pickTrans = trans;
        loans->LoanReturn(true);
    }
    QString StoredStatus(int trans) {
        return Front(S("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString().trimmed();
    }
    int LinesMarkedInMemory() {
        TDataSet &l = Lines();
        int n = 0;
        const int at = l.RecNo();
        for (l.First(); !l.Eof(); l.Next()) n += l.FieldByName(S("SDTL_STATUS"))->AsString().trimmed() == S("LR");
        l.SetRecNo(at);
        return n;
    }

    std::unique_ptr<screen::TLoans> loans;
    int pickTrans = 0;
};

// What the screen saw at each switch of the block and of the line display:
// the block is let go only once the return is stored; the display is off
// before the first mark and on again after the last, before the posting,
// and the block holds all the while.
TEST_F(FixLoanBlock, OverallReturnKeepsTheBlockUntilTheLoanIsPosted) {
    const int trans = Lend();
    Recall(trans);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();

    bool blocked = false;
    QStringList events;
    view.onBlocked = [&](bool on) {
        blocked = on;
        events << (on ? S("block") : S("unblock:") + StoredStatus(trans));
    };
    view.onLineDisplay = [&](bool on) {
        events << (on ? S("display on:") : S("display off:")) + QString::number(LinesMarkedInMemory()) +
                      (blocked ? S(":blocked") : S(":free")) + S(":") + StoredStatus(trans);
    };
    script.QueueButton(ui::mbYes);
    loans->OverallLoanReturn(true);

    EXPECT_EQ(events,
              (QStringList{S("block"), S("display off:0:blocked:LO"), S("display on:2:blocked:LO"), S("unblock:LR")}))
        << events.join(S(" | ")).toStdString();
    EXPECT_FALSE(blocked);
}

// A posting that fails still lets the block and the display go.
TEST_F(FixLoanBlock, AFailedPostingLetsTheBlockAndTheDisplayGo) {
    const int trans = Lend();
    TDatabase::FindByAlias(S("DBData"))
        ->ExecSQL(S("ALTER PROCEDURE PRCONLOANINSERT (ISTORE VARCHAR(6), ICTRNO VARCHAR(6), ITRANSNO INTEGER) "
                    "RETURNS (OROWS INTEGER) AS BEGIN OROWS = 1 / 0; END"));
    TDatabase::SchemaChanged();
    Recall(trans);
    QList<bool> blockedLog, displayLog;
    view.onBlocked = [&](bool on) { blockedLog << on; };
    view.onLineDisplay = [&](bool on) { displayLog << on; };
    script.QueueButton(ui::mbYes);
    EXPECT_ANY_THROW(loans->OverallLoanReturn(true));
    EXPECT_EQ(blockedLog, (QList<bool>{true, false}));
    EXPECT_EQ(displayLog, (QList<bool>{false, true}));
    EXPECT_EQ(StoredStatus(trans), S("LO"));
}

// Answered No, nothing is blocked or switched.
TEST_F(FixLoanBlock, OverallReturnAnsweredNoTouchesNeitherBlockNorDisplay) {
    Recall(Lend());
    int calls = 0;
    view.onBlocked = [&](bool) { ++calls; };
    view.onLineDisplay = [&](bool) { ++calls; };
    script.QueueButton(ui::mbNo);
    EXPECT_THROW(loans->OverallLoanReturn(true), EAbort);
    EXPECT_EQ(calls, 0);
}

// The recalled loan's customer is loaded by the sale functions' reload; a
// customer that is gone is named, as a recall names it.
TEST_F(FixLoanBlock, RecalledLoanBringsItsCustomerBack) {
    ASSERT_NE(dmFCustomer, nullptr);
    const int trans = Lend(S("M001"));
    dmFCustomer->CloseCustomerTables();
    Recall(trans);
    ASSERT_TRUE(dmFCustomer->qryCustomer.Active()) << Messages().toStdString();
    EXPECT_EQ(dmFCustomer->qryCustomer.FieldByName(S("M_CODE"))->AsString().trimmed(), S("M001"));

    till->sale->CancelSaleUpdates();
    till->sale->StartNextSale();
    const int gone = Lend(S("X999"));
    try {
        Recall(gone);
        ADD_FAILURE() << "a loan of a customer that is gone came back without a word";
    } catch (const EAbort &) {
        ADD_FAILURE() << "refused silently";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), S("Error Loading Customer Info"));
    }
}

// A recalled loan sits on the screen with its header not being edited; a
// customer payment taken now would write its customer and "D-" over the
// loan, so it is refused as one on a sale being rung up is.
TEST_F(FixLoanBlock, CustomerPaymentIsRefusedOnARecalledLoan) {
    const int trans = Lend();
    Recall(trans);
    ASSERT_EQ(Lines().RecordCount(), 2);
    ASSERT_EQ(till->sale->tblSales.State(), TDataSetState::dsBrowse);
    try {
        screen::CheckCustomerPaymentAllowed(*screen);
        ADD_FAILURE() << "the payment was let start on the loan";
    } catch (const EAbort &) {
        ADD_FAILURE() << "refused without a word";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), S("Incomplete Transaction !"));
    }
    EXPECT_EQ(StoredStatus(trans), S("LO"));
}

} // namespace
