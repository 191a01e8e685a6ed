// The sales screen as the cashier uses it: keys typed and scanned into the
// code field of the keyboard layout, the functions run through their
// actions, on a demo home's databases. Checks the grid, the totals, the
// display and pole texts, the activity log and the rows of the sale.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50 at level 1
const QString kBread = QStringLiteral("9555000010029"); // 3.20 at level 1

// The helpers read from two places. H and TransNo take the header of the sale now open in the
// form, so their values change as soon as a new sale starts. ActivityCodes, VoidRecords and
// VoidTotal query the stored tables, so they show what a void really wrote. The tests enter lines,
// run a function by its caption, let the events settle, and then compare both sides.
class SalesScreenForm : public ScreenFormFixture {
protected:
    // This hook runs before the sales screen opens, so the pole output is already going to the
    // file by the time the tests enter items and read it back with Pole().
    void BeforeForm() override { PoleToFile(); }

    double H(const char *f) { return Header().FieldByName(f)->AsFloat(); }
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }
    // Gives one "code/authoriser" entry per log row of the sale, in AL_ID order, such as
    // "VOIDIT/C01". Comparing the whole list therefore checks the number and order of the rows as
    // well, and a sale without rows gives an empty list.
    QStringList ActivityCodes(int trans) {
        TQuery q(QStringLiteral("q"));
        q.DatabaseName = QStringLiteral("DBData");
        q.SetSQL(QStringLiteral(
            "Select AL_CODE, AL_AUTHORISEID from POS_ACTIVITIESLOG Where AL_TRANSNO = :t Order by AL_ID"));
        q.ParamByName(QStringLiteral("t"))->SetAsInteger(trans);
        q.Open();
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next())
            codes << q.FieldByName("AL_CODE")->AsString() + QLatin1Char('/') +
                         q.FieldByName("AL_AUTHORISEID")->AsString();
        return codes;
    }
    // Counts by void code alone, over all sales in the table. An expected 1 holds as long as no
    // other sale in the test's database has a void with that code.
    int VoidRecords(const QString &code) {
        return Front(QStringLiteral("Select count(*) from POS_VOIDITEM Where VI_CODE = ?"), {code}).toInt();
    }
    double VoidTotal(const QString &code) {
        return Front(QStringLiteral("Select sum(VI_TOTAL) from POS_VOIDITEM Where VI_CODE = ?"), {code}).toDouble();
    }
    // Two lines: three waters typed with a quantity prefix, a bread scanned.
    void TwoLines() {
        // Three waters at 1.50 make 4.50 and one bread 3.20, so the sale stands at 7.70 gross.
        // Tests that void the waters go to the first line themselves.
        Type(QStringLiteral("3*") + kWater);
        Scan(kBread);
        // A failed ASSERT returns from this helper and not from the test that called it; the test
        // is marked as failed but goes on with its own checks.
        ASSERT_EQ(Lines().RecordCount(), 2) << script.Texts().join(" | ").toStdString();
    }
};

TEST_F(SalesScreenForm, TypedQuantityPrefixAndScannedCodeBecomeLinesWithTotals) {
    TwoLines();
    Lines().First();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kWater);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 3.0);
    EXPECT_NEAR(Lines().FieldByName("SDTL_NETPRICE")->AsFloat(), 4.50, 1e-9);
    Lines().Last();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kBread);
    // 4.50 + 3.20 is compared with a small tolerance because such amounts have no exact binary
    // form; the quantities above are whole numbers and can be compared exactly.
    EXPECT_NEAR(H("SALES_GROSS"), 7.70, 1e-9);
    EXPECT_EQ(form->lcdSearchCode->text(), QString()) << "the code field is emptied after each entry";

    // The grid shows both lines; the totals show the net with its tax.
    EXPECT_EQ(form->wwDBGPos->model()->rowCount(), 2);
    EXPECT_EQ(form->dbGross->text(), QStringLiteral("7.70"));
    // The expected net comes from the header and not from a fixed figure, so this checks that the
    // label follows the data. The check after it rules out the case where both sides agree on
    // zero.
    EXPECT_EQ(form->dbNetSales->text(), QString::number(H("SALES_NETSALES"), 'f', 2));
    EXPECT_GT(H("SALES_NETSALES"), 0);

    // The last line on the screen's display and on the pole.
    EXPECT_EQ(form->lblDispDesc->text(), QStringLiteral("WHITE BREAD 400G"));
    EXPECT_TRUE(form->lblDispQty->text().endsWith(QStringLiteral("3.20")));
    // Each line as the display takes it: line 1 filled to the width of 20,
    // line 2 right after it.
    const QString pole = Pole();
    // Both items are looked for with contains because the file still holds the water's text after
    // the bread's. "WHITE BREAD 400G" has 16 characters and is filled with four spaces, "MINERAL
    // WATER 500ML" has 19 and gets one.
    EXPECT_TRUE(pole.contains(QStringLiteral("WHITE BREAD 400G    "
                                             "X1              3.20")))
        << pole.toStdString();
    EXPECT_TRUE(pole.contains(QStringLiteral("MINERAL WATER 500ML "
                                             "X3              4.50")))
        << pole.toStdString();
}

TEST_F(SalesScreenForm, AnItemScannedAgainAddsToItsLine) {
    Scan(kWater);
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 2.0);
}

TEST_F(SalesScreenForm, AnUnknownCodeIsReportedAndAddsNothing) {
    // This code is not among the demo home's items, so the search ends in the message. The field
    // must be emptied here too, or the next scan would be added to the end of the failed code.
    Scan(QStringLiteral("4006381333931"));
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(script.Texts().join("|").contains(QStringLiteral("BAR CODE Not Found !")));
    EXPECT_EQ(form->lcdSearchCode->text(), QString());
}

// A quantity the line cannot hold is refused with its message; the code
// field goes on taking scans, Esc and the tender as before.
TEST_F(SalesScreenForm, AQuantityTooLargeIsRefusedAndTheCodeFieldGoesOn) {
    // The bread gives the sale a good line first, so the checks can show that the refused entry
    // neither changes it nor adds a second one.
    Scan(kBread);
    Type(QStringLiteral("1000000000*") + kWater);
    // The whole list of messages is compared: the refusal must be the one message shown, with no
    // further error after it.
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Invalid Quantity For 1000000000")});
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(form->lcdSearchCode->text(), QString());
    EXPECT_TRUE(form->Action(QStringLiteral("Tender"))->isEnabled());

    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 2) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kWater);
    // The refused quantity must not carry over to the next entry: the plain scan counts as 1,
    // which makes the gross 3.20 + 1.50 = 4.70.
    EXPECT_DOUBLE_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 1.0);
    EXPECT_NEAR(H("SALES_GROSS"), 4.70, 1e-9);

    // Without Enter the digits are just text in the field, and Escape must clear them without
    // looking them up.
    QTest::keyClicks(form->lcdSearchCode, QStringLiteral("123"));
    QTest::keyClick(form->lcdSearchCode, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(form->lcdSearchCode->text(), QString());
}

TEST_F(SalesScreenForm, KeysTypedBeforeAScanStayInFrontOfIt) {
    // A quantity typed by hand, then the scanner: one entry "2*code".
    QTest::keyClicks(form->lcdSearchCode, QStringLiteral("2*"), Qt::NoModifier, 40);
    // The delay between the keys and this pause keep the typed part apart in time from the scan
    // that follows. The scan must then add to the field's text and not replace it.
    QTest::qWait(40);
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 2.0);
}

// "2*" and Enter drops the item list down; the picked item comes in twice.
TEST_F(SalesScreenForm, AQuantityAndAStarOpenTheItemListAndThePickIsEntered) {
    // The answer has to be set up before the keys are sent, because the list is modal and opens
    // while Type is still running. If the bread is not in the list, the dialog is rejected, so the
    // test fails at the line count and does not wait on an open dialog.
    ModalAnswer<TfrmLookupDlg> pick([](TfrmLookupDlg &dlg) {
        if (dlg.DataSet()->Locate("M_BARCODE", QVariant(kBread)))
            dlg.PressOK();
        else
            dlg.reject();
    });
    Type(QStringLiteral("2*"));
    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kBread);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 2.0);
}

TEST_F(SalesScreenForm, KeypadPlusChangesTheCurrentLine) {
    // The setting is switched on for this test on the form's own sale module, before the keypad
    // keys are used on the grid.
    form->Sale().Settings.AllowItemAddSubtract = true;
    Scan(kWater);
    form->wwDBGPos->setFocus();
    QTest::keyClick(form->wwDBGPos, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(form->wwDBGPos, Qt::Key_Escape);
    Settle();
    // After Escape the line must be out of editing with the raised quantity kept: one water plus
    // one is 2, and 2 x 1.50 gives the 3.00 checked below.
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 2.0);
    EXPECT_NEAR(H("SALES_GROSS"), 3.00, 1e-9);
    // "-" on a line of quantity 1 would change nothing; here 2 goes to 1.
    form->wwDBGPos->setFocus();
    // The key is pressed twice to cover the lower limit as well: the first press takes 2 to 1, the
    // second meets a quantity of 1 and must leave it there.
    QTest::keyClick(form->wwDBGPos, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(form->wwDBGPos, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(form->wwDBGPos, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 1.0);
}

TEST_F(SalesScreenForm, VoidItemRemovesTheLineWithItsRecords) {
    TwoLines();
    const int trans = TransNo();
    // Void Item works on the current line, so the cursor decides which of the two goes; the bread
    // left over below confirms the choice.
    Lines().First(); // the waters
    ASSERT_TRUE(form->RunAction(QStringLiteral("Void Item")));
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kBread);
    EXPECT_NEAR(H("SALES_GROSS"), 3.20, 1e-9);
    // Nobody had to allow this void, so the entry carries C01. When a supervisor allows it, as in
    // the next test, the supervisor's name stands there instead.
    EXPECT_EQ(ActivityCodes(trans), QStringList{QStringLiteral("VOIDIT/C01")});
    EXPECT_EQ(VoidRecords(QStringLiteral("IV")), 1);
    // The record holds the value of the whole line, 3 x 1.50, and not the price of one piece.
    EXPECT_NEAR(VoidTotal(QStringLiteral("IV")), 4.50, 1e-9);
    EXPECT_TRUE(Pole().contains(QStringLiteral("ITEM VOID            "))) << Pole().toStdString();
}

TEST_F(SalesScreenForm, ARefusedVoidAsksForTheSupervisorAndLogsWhoAllowedIt) {
    TwoLines();
    const int trans = TransNo();
    // The rights are cut after the lines are in, so entering them is not affected and the void is
    // the first step to meet the shorter list.
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO")};
    QStringList asked;
    AnswerOverrides([&asked](const QString &caption, const QString &code, QString &supervisor) {
        asked << caption + QLatin1Char('/') + code;
        supervisor = QStringLiteral("SUP1");
        // The question is added to the list before this line, so the size is 1 at the first call,
        // which refuses, and 2 at the second, which approves. The supervisor's name is filled in
        // both times, so the empty log after the refusal shows that the name alone does not count.
        return !asked.isEmpty() && asked.size() == 2; // refused first, approved the second time
    });
    form->RunAction(QStringLiteral("Void Item"));
    Settle();
    EXPECT_EQ(Lines().RecordCount(), 2) << "refused: nothing voided";
    EXPECT_TRUE(script.Texts().join("|").contains(QStringLiteral("Invalid User Level On Module Access !")));
    EXPECT_TRUE(ActivityCodes(trans).isEmpty());

    form->RunAction(QStringLiteral("Void Item"));
    Settle();
    // Two equal entries are expected: the second attempt has to ask again, with the same caption
    // and code, and must not rely on the first answer.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Supervisor Override - Void Item/VOIDIT")));
    EXPECT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(ActivityCodes(trans), QStringList{QStringLiteral("VOIDIT/SUP1")});
}

TEST_F(SalesScreenForm, VoidAllEndsTheSaleAsVoidedAndStartsTheNext) {
    TwoLines();
    // The number and the net are read now because Void All moves the header on to the next sale,
    // after which H and TransNo would describe that one.
    const int trans = TransNo();
    const double net = H("SALES_NETSALES");
    form->RunAction(QStringLiteral("Void All"));
    Settle();
    // The values are bound by position, so their order has to match the store, counter and
    // transaction placeholders of the queries below.
    const QVariantList key{SysUtil->StoreCode, QStringLiteral("C01"), trans};
    EXPECT_EQ(Front(QStringLiteral("Select SALES_STATUS from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? "
                                   "and SALES_TRANSNO = ?"),
                    key)
                  .toString(),
              QStringLiteral("AV"));
    EXPECT_EQ(Front(QStringLiteral("Select SALES_COMPLETE from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? "
                                   "and SALES_TRANSNO = ?"),
                    key)
                  .toString(),
              QStringLiteral("T"));
    EXPECT_TRUE(Front(QStringLiteral("Select SALES_RCPT from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                                     "SALES_TRANSNO = ?"),
                      key)
                    .toString()
                    .contains(QStringLiteral("ALL VOID")));
    // The voided sale keeps its header row but none of its lines; its value is found in the void
    // record, which holds the net and not the gross.
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STORE = ? and SDTL_CTRNO = ? and "
                                   "SDTL_TRANSNO = ?"),
                    key)
                  .toInt(),
              0);
    EXPECT_NEAR(VoidTotal(QStringLiteral("AV")), net, 1e-9);
    EXPECT_EQ(ActivityCodes(trans), QStringList{QStringLiteral("VOIDAL/C01")});
    // The next sale is open and empty.
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_EQ(TransNo(), trans + 1);
    EXPECT_EQ(Header().FieldByName("SALES_STATUS")->AsString(), QStringLiteral("NS"));
    EXPECT_TRUE(Pole().contains(QStringLiteral("ALL VOID            RECEIPT #"))) << Pole().toStdString();
}

// A void whose records cannot be written leaves the sale and the database as
// they were, and the same void succeeds once the fault is gone.
TEST_F(SalesScreenForm, AVoidThatFailsHalfWayChangesNothing) {
    TwoLines();
    const int trans = TransNo();
    TStoredProc &record = form->Sale().spItemVoid;
    const QString name = record.StoredProcName;
    // Naming a procedure that does not exist makes the step that writes the void record fail,
    // which is how the test produces a fault in the middle of a void. The old name is kept so that
    // the last part can put it back.
    record.StoredProcName = QStringLiteral("PRC_NO_SUCH_PROCEDURE");

    Lines().First();
    form->RunAction(QStringLiteral("Void Item"));
    Settle();
    EXPECT_EQ(Lines().RecordCount(), 2);
    EXPECT_TRUE(ActivityCodes(trans).isEmpty()) << "the activity row went with the failed void";

    form->RunAction(QStringLiteral("Void All"));
    Settle();
    EXPECT_EQ(Lines().RecordCount(), 2);
    // The number must not be used up by the failed attempt: the sale goes on under it, and the
    // successful void at the end moves it up by one.
    EXPECT_EQ(TransNo(), trans);
    EXPECT_EQ(Header().FieldByName("SALES_STATUS")->AsString(), QStringLiteral("NS"));
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toInt(), 0)
        << "the sale was not stored half voided";
    EXPECT_TRUE(ActivityCodes(trans).isEmpty());
    EXPECT_EQ(VoidRecords(QStringLiteral("AV")) + VoidRecords(QStringLiteral("IV")), 0);

    record.StoredProcName = name;
    form->RunAction(QStringLiteral("Void All"));
    Settle();
    EXPECT_EQ(TransNo(), trans + 1);
    EXPECT_EQ(VoidRecords(QStringLiteral("AV")), 1);
}

TEST_F(SalesScreenForm, TenderOpensThePaymentScreenAndEscapeLeavesTheSaleOpen) {
    TwoLines();
    QTest::keyClicks(form->lcdSearchCode, QStringLiteral("12"), Qt::NoModifier, 40);
    form->RunAction(QStringLiteral("Tender"));
    EXPECT_TRUE(script.messages.empty()) << "a typed code is entered with Enter; tender does nothing";
    EXPECT_EQ(form->TenderForm(), nullptr);
    // The field has to be empty again before the second attempt, because a code still standing in
    // it makes Tender do nothing.
    form->lcdSearchCode->clear();
    const int trans = TransNo();
    QString due;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        // The amount is read inside the step, while the payment screen is open, and is kept in a
        // variable outside so it can be checked after the screen has gone.
        due = d.DBEdAmt->text();
        QTest::keyClick(d.lbPayment, Qt::Key_Escape);
    }});
    form->RunAction(QStringLiteral("Tender"));
    EXPECT_TRUE(answer.Ran());
    EXPECT_FALSE(due.isEmpty());
    EXPECT_TRUE(form->Action(QStringLiteral("Tender"))->isEnabled());
    EXPECT_EQ(TransNo(), trans);
    EXPECT_EQ(Lines().RecordCount(), 2) << "the sale stays open";
}

TEST_F(SalesScreenForm, ClosingWithLinesVoidsTheSaleAfterAsking) {
    TwoLines();
    const int trans = TransNo();
    // The answer is queued before the close because the question comes up inside close() itself.
    script.QueueButton(ui::mbNo);
    form->close();
    EXPECT_TRUE(form->isVisible()) << "No keeps the sale and the screen";
    EXPECT_EQ(Lines().RecordCount(), 2);

    script.QueueButton(ui::mbYes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    // One record after two attempts to close: the attempt answered with No must have written none.
    EXPECT_EQ(VoidRecords(QStringLiteral("AV")), 1);
    EXPECT_TRUE(script.Texts().join("|").contains(QStringLiteral("Void Receipt No. ")));
    QFile trace(SysSettings().Paths.AppPath + QStringLiteral("Log/TraceLog.Txt"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(trace.readAll());
    // The trace must hold both the check made before closing and the normal end, so the test sees
    // that the close ran through and the window was not merely hidden.
    EXPECT_TRUE(text.contains(QStringLiteral("qry1 )check can close")));
    EXPECT_TRUE(text.contains(QStringLiteral("16 ) FormClose -> Normal End")));
    EXPECT_EQ(Front(QStringLiteral("Select SALES_STATUS from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toString(),
              QStringLiteral("AV"));
}

// A sale brought back from suspension shows its own current line on the
// display, whatever the sale before it left there.
TEST_F(SalesScreenForm, ARecalledSaleShowsItsOwnLineOnTheDisplay) {
    Scan(kBread);
    const int suspended = TransNo();
    // The sale is put away first and the next one started after it, straight on the sale module,
    // which leaves an empty sale open for the second customer.
    form->Sale().SuspendSale();
    form->Sale().StartNextSale();
    Settle();
    ASSERT_TRUE(Lines().IsEmpty());

    // The next customer's two waters, paid with a note: the change shows.
    Type(QStringLiteral("2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(form->lblDispDesc->text(), QStringLiteral("MINERAL WATER 500ML"));
    ModalAnswer<TfrmPaymtClose> tender(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[](TfrmPaymtClose &d) {
        for (const char k : {'2', '0', '0', '0'}) QTest::keyClick(d.lbPayment, k);
        QTest::keyClick(d.lbPayment, Qt::Key_Return);
    }});
    form->RunAction(QStringLiteral("Tender"));
    Settle();
    ASSERT_TRUE(tender.Ran());
    // An empty sale here means the payment went through and the next sale has begun; a tender that
    // was refused would have left the waters in place.
    ASSERT_TRUE(Lines().IsEmpty()) << script.Texts().join(" | ").toStdString();

    ModalAnswer<TfrmLookupDlg> pick([suspended](TfrmLookupDlg &d) {
        // The suspended sale is found by its number and not by its place in the list, so the order
        // of the list does not matter.
        if (d.DataSet()->Locate(QStringLiteral("SALES_TRANSNO"), suspended)) d.PressOK();
    });
    form->RunAction(QStringLiteral("Recall"));
    Settle();
    ASSERT_TRUE(pick.Ran());
    ASSERT_EQ(TransNo(), suspended) << script.Texts().join(" | ").toStdString();
    ASSERT_EQ(Lines().RecordCount(), 1);
    // The display last dealt with the waters and their payment, so the bread's text can appear
    // here only if the recall itself refreshes it.
    EXPECT_EQ(form->lblDispDesc->text(), QStringLiteral("WHITE BREAD 400G"));
    EXPECT_TRUE(form->lblDispQty->text().endsWith(QStringLiteral("3.20"))) << form->lblDispQty->text().toStdString();
}

} // namespace
