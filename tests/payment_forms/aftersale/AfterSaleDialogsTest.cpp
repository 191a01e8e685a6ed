// The after-sale dialogs as the re-print form opens them, offscreen: the
// right that guards the payment change whatever the settings say, the
// dialogs' answers changing the found sale, and the customer dialog's keys,
// checks and colours.
#include "AfterSaleFixture.h"
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "payment/forms/AfterSaleDialogs.h"
#include "payment/forms/dlg_SelctPymt.h"
#include "payment/forms/frm_CustGSTChange.h"
#include "shell/RightsCheck.h"
#include "support/OverrideAnswers.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Builds the record the re-print form would hand to the dialogs. Source 0 with S01 and C01 is the
// key MakeSale writes by default, so a test has to match just the two numbers, which this record
// holds as text.
TFoundSale Found(int transNo, int rcptNo) {
    TFoundSale f;
    f.source = 0;
    f.store = S("S01");
    f.ctrNo = S("C01");
    f.transNo = QString::number(transNo);
    f.rcptNo = QString::number(rcptNo);
    return f;
}

// Picks the type of the given description and presses OK.
void ChooseType(TdlgSelctPymt &d, const QString &desc) {
    // The description is looked up in column 0, the one column the dialog test does not find
    // hidden, and the match is exact: "Cash" will not also find "Cash Voucher".
    const QList<QTreeWidgetItem *> items = d.ListView1->findItems(desc, Qt::MatchExactly, 0);
    // ASSERT_EQ leaves this helper but not the calling step. When the type is missing, the click
    // on OK below is skipped and the dialog stays as it was.
    ASSERT_EQ(items.size(), 1) << desc.toStdString();
    d.ListView1->setCurrentItem(items.first());
    QTest::mouseClick(d.BitbtnOK, Qt::LeftButton);
}

// Every test starts with sale 9001 and two payment lines, 1 Cash and 2 Cash Voucher, so a change
// that hits the wrong line shows up in the other one.
class PaymentDialog : public AfterSaleFixture {
protected:
    void SetUp() override {
        AfterSaleFixture::SetUp();
        MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
        MakePayment(9001, 1, S("CS"), S("Cash"));
        MakePayment(9001, 2, S("VC"), S("Cash Voucher"));
        KeepOverrides();
    }
    // The supervisor asked to override; approves or refuses.
    void Supervisor(bool approve) {
        // The code asked for is noted before answering, so a test can tell a refused override from
        // one that was not requested. approve is captured by value because Supervisor has returned
        // by the time the question comes, and the supervisor is filled in even on a refusal.
        AnswerOverrides([this, approve](const QString &, const QString &code, QString &supervisor) {
            asked << code;
            supervisor = S("SUP01");
            return approve;
        });
    }
    // Right codes in the order they were asked for; empty means no override was requested.
    QStringList asked;
};

// The same sale with an operator who lacks CHGPAY, so opening the dialog has to go through the
// supervisor's answer.
class PaymentDialogWithoutRight : public PaymentDialog {
protected:
    // This is the list of the base fixture less CHGPAY.
    QString Rights() const override { return S("POSLGI POSLGO REPRNT"); }
    void PrepareHome(const QString &home) override {
        // A key left from an older version must not stand in for the right.
        TIniFile(home + S("/Kelv.ini")).WriteString(S("FRONT POS SETTING"), S("ALLOW_PYMT_DETAIL_CHANGE"), S("true"));
    }
};

TEST_F(PaymentDialogWithoutRight, RefusedOverrideReachesNoDialog) {
    // Checks that the old key really reads as true. Without this, the refusal below could pass
    // simply because the setting had not been found.
    ASSERT_TRUE(KelvBool(S("FRONT POS SETTING"), S("ALLOW_PYMT_DETAIL_CHANGE"), false));
    Supervisor(false);
    // No steps are given because the dialog must not appear; shown is checked to be 0 after the
    // call.
    ModalAnswer<TdlgSelctPymt> dialog;
    EXPECT_FALSE(OpenPaymentTypeChange(nullptr, Found(9001, 9001)));
    EXPECT_EQ(dialog.shown, 0);
    // Comparing the whole list also proves that the question came once and for this right alone.
    EXPECT_EQ(asked, QStringList{S("CHGPAY")});
    EXPECT_TRUE(script.Texts().contains(S("Invalid User Level On Module Access !"))) << Messages().toStdString();
    // PaymentCode joins master code, pay-by code and description. MakePayment writes one code into
    // both code columns, hence CS twice.
    EXPECT_EQ(PaymentCode(9001, 1), S("CS|CS|Cash"));
    // The payment line and the receipt text are stored apart, so both are checked for being
    // untouched.
    EXPECT_EQ(StoredReceipt(9001), GoldenLines(S("address_before.txt")));
}

// The counterpart of the refusal: the same missing right, but an approval lets the dialog open
// once and the change go through. The audit roll must then name the supervisor next to the
// operator.
TEST_F(PaymentDialogWithoutRight, SupervisorOverrideLetsTheChangeThroughAndIsNamed) {
    Supervisor(true);
    ModalAnswer<TdlgSelctPymt> dialog([](TdlgSelctPymt &d) { ChooseType(d, S("Credit Card")); });
    EXPECT_TRUE(OpenPaymentTypeChange(nullptr, Found(9001, 9001))) << Messages().toStdString();
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(PaymentCode(9001, 1), S("CR|CR|Credit Card"));
    const QString audit = AuditRoll();
    EXPECT_TRUE(audit.contains(S("Login To Chg Payment Detail"))) << audit.toStdString();
    // SUP01 is the name the Supervisor helper fills in, so this shows that the answer's supervisor
    // reaches the audit text.
    EXPECT_TRUE(audit.contains(S("by C01 (override SUP01)"))) << audit.toStdString();
}

TEST_F(PaymentDialog, ChosenLineTakesTheChosenType) {
    // The operator holds CHGPAY here, so this answer should not be needed. Refusing makes the test
    // fail if the override is asked for after all.
    Supervisor(false);
    script.QueueButton(ui::mbYes);
    // The steps run one after the other on the same open dialog. The first leaves it open after
    // choosing the payment line, and the second picks the type and confirms.
    ModalAnswer<TdlgSelctPymt> dialog({
        [](TdlgSelctPymt &d) {
            EXPECT_EQ(d.LabelRcpt->text(), S("9001"));
            ASSERT_EQ(d.wwDBComboBox1->count(), 2);
            // An entry is the sequence number, a comma and the description, and the first payment
            // line is preselected.
            EXPECT_EQ(d.wwDBComboBox1->currentText(), S("1,Cash"));
            EXPECT_TRUE(d.ListView1->isColumnHidden(1));
            EXPECT_TRUE(d.ListView1->isColumnHidden(2));
            d.wwDBComboBox1->setCurrentIndex(1);
        },
        [](TdlgSelctPymt &d) {
            // Enter in the list is OK.
            d.ListView1->setCurrentItem(d.ListView1->findItems(S("Credit Card"), Qt::MatchExactly, 0).first());
            QTest::keyClick(d.ListView1, Qt::Key_Return);
        },
    });
    EXPECT_TRUE(OpenPaymentTypeChange(nullptr, Found(9001, 9001))) << Messages().toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(script.Texts().contains(S("Are you sure want to [CHANGE] payment detail ?")));
    EXPECT_EQ(PaymentCode(9001, 1), S("CS|CS|Cash"));
    EXPECT_EQ(PaymentCode(9001, 2), S("CR|CR|Credit Card"));
    // The note in the receipt names the old type first and then the new one.
    EXPECT_TRUE(StoredReceipt(9001).contains(S("Cash Voucher -> Credit Card")));
}

TEST_F(PaymentDialog, NoAnswerOrNoTypeChangesNothing) {
    // One answer is queued for three steps. It belongs to the second, as the first has no type
    // chosen and the third cancels.
    script.QueueButton(ui::mbNo);
    ModalAnswer<TdlgSelctPymt> dialog({
        [](TdlgSelctPymt &d) { QTest::mouseClick(d.BitbtnOK, Qt::LeftButton); }, // no type chosen
        [](TdlgSelctPymt &d) { ChooseType(d, S("Credit Card")); },               // answered No
        [](TdlgSelctPymt &d) { QTest::mouseClick(d.BitbtnCancel, Qt::LeftButton); },
    });
    // The result is false because no step changed the sale, although OK was pressed twice before
    // the cancel.
    EXPECT_FALSE(OpenPaymentTypeChange(nullptr, Found(9001, 9001)));
    EXPECT_FALSE(dialog.closedLeftOver);
    EXPECT_EQ(PaymentCode(9001, 1), S("CS|CS|Cash"));
}

TEST_F(PaymentDialog, FailedChangeIsShownAndTheDialogStaysOpen) {
    // Has to be set before the dialog opens, since the change runs inside the call below and meets
    // the failure when it comes to write the receipt.
    FailReceiptRewrite();
    bool stillOpen = false;
    ModalAnswer<TdlgSelctPymt> dialog({
        [](TdlgSelctPymt &d) { ChooseType(d, S("Credit Card")); },
        [&stillOpen](TdlgSelctPymt &d) {
            // This step runs after the failed OK, so it sees whether the error closed the dialog.
            // The value is kept in a local to be checked once the call has returned.
            stillOpen = d.isVisible();
            // Closes the dialog by hand; it stays open after the failure and OpenPaymentTypeChange
            // would otherwise not return.
            d.reject();
        },
    });
    EXPECT_FALSE(OpenPaymentTypeChange(nullptr, Found(9001, 9001)));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(script.Texts().contains(S("DBData: the disk is full"))) << Messages().toStdString();
    // The payment line must still be Cash although the failure came from the receipt: the two are
    // changed together or not at all.
    EXPECT_EQ(PaymentCode(9001, 1), S("CS|CS|Cash"));
}

TEST_F(PaymentDialog, SaleWithoutPaymentsHasNothingToChange) {
    // Sale 9002 gets no MakePayment, while 9001 from SetUp has two lines. The message below
    // therefore also shows that payments are looked up for the found sale alone.
    MakeSale(9002, 9002, GoldenText(S("address_before.txt")));
    ModalAnswer<TdlgSelctPymt> dialog;
    EXPECT_FALSE(OpenPaymentTypeChange(nullptr, Found(9002, 9002)));
    EXPECT_EQ(dialog.shown, 0);
    // back() on an empty list is undefined, so the test stops here if no message came.
    ASSERT_FALSE(script.messages.empty());
    EXPECT_EQ(script.messages.back().text, S("ERROR. No payment record"));
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
}

// ---- the customer tax details dialog

class CustomerDialog : public AfterSaleFixture {
protected:
    void SetUp() override {
        AfterSaleFixture::SetUp();
        MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
        // Sets columns MakeSale leaves out. The address check refuses a blank second address line
        // or customer type, so OK could not succeed without them, and the 7 is what the branch
        // number box shows.
        Db(0).ExecSQL(S("update POS_SALES set SALES_CUSTOMERADD2 = 'OLD ADDRESS 2', SALES_OPENMEMB_TYPE = "
                        "'COMPANY', SALES_SURVEY1 = 7 where SALES_TRANSNO = 9001"));
    }
    // The dialog filled from the sale, shown without its own event loop.
    std::unique_ptr<TfrmCustGSTChange> Shown(bool bir = false) {
        // The form has no parent, so the returned pointer is its one owner and it goes away at the
        // end of the test.
        auto form = std::make_unique<TfrmCustGSTChange>(nullptr);
        const std::optional<payment::TSaleCustomer> customer = payment::ReadSaleCustomer(Key(9001), bir);
        // A function that returns a value cannot use ASSERT, so a missing sale is recorded as a
        // failure here and the form is shown unfilled.
        EXPECT_TRUE(customer.has_value());
        if (customer) form->Fill(Found(9001, 9001), *customer);
        form->show();
        // Handles the pending show events so that focus and colours are settled before the test
        // touches the form.
        QApplication::processEvents();
        return form;
    }
};

TEST_F(CustomerDialog, OpenedOnTheFoundSaleChangesItWithWhatIsTyped) {
    ModalAnswer<TfrmCustGSTChange> dialog({
        [](TfrmCustGSTChange &f) {
            EXPECT_EQ(f.Heading->text(), S("Customer Address - Change"));
            EXPECT_EQ(f.LabelRcpt->text(), S("9001"));
            EXPECT_TRUE(f.AddressShown());
            EXPECT_EQ(f.wwDBEdit4->text(), S("OLD NAME"));
            EXPECT_EQ(f.wwDBEdit2->text(), S("7"));
            f.wwDBEdit4->clear();
            f.wwDBEdit4->setFocus();
            // Typed in small letters and with an apostrophe: the next step expects capitals, and
            // the checks after the call expect the quote to reach the database, the receipt and
            // the audit roll unharmed.
            QTest::keyClicks(f.wwDBEdit4, S("o'neil"));
        },
        [](TfrmCustGSTChange &f) {
            EXPECT_EQ(f.wwDBEdit4->text(), S("O'NEIL"));
            // An emptied branch number must be stored as null and not as 0, which is why the check
            // below reads the raw value instead of its text.
            f.wwDBEdit2->clear();
            QTest::mouseClick(f.pnlOK, Qt::LeftButton);
        },
    });
    EXPECT_TRUE(OpenCustGstChange(nullptr, Found(9001, 9001))) << Messages().toStdString();
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC"), S("O'NEIL"));
    EXPECT_TRUE(SaleValue(9001, "SALES_SURVEY1").isNull());
    EXPECT_TRUE(StoredReceipt(9001).contains(S("O'NEIL")));
    EXPECT_TRUE(AuditRoll().contains(S("SALES_CUSTOMERDESC: OLD NAME -> O'NEIL")));
}

// The branch number takes digits only, and every editing key.
TEST_F(CustomerDialog, TheBranchNumberTakesTheEditingKeys) {
    auto form = Shown();
    // QApplication::focusWidget, used at the end, reports a widget only while its window is
    // active, and the form was shown without a dialog loop.
    QApplication::setActiveWindow(form.get());
    QLineEdit *branch = form->wwDBEdit2;
    branch->setFocus();
    // Puts the cursor behind the 7 with nothing selected, so that Backspace has a character to
    // remove.
    branch->end(false);
    ASSERT_EQ(branch->text(), S("7"));
    QTest::keyClick(branch, Qt::Key_Backspace);
    QTest::keyClicks(branch, S("5"));
    EXPECT_EQ(branch->text(), S("5"));
    // Ctrl+A selects the 5, so typing 42 replaces it; if the key were swallowed the box would read
    // 542.
    QTest::keyClick(branch, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(branch, S("42"));
    EXPECT_EQ(branch->text(), S("42"));
    // Home and Delete take the 4 out of 42, and the letter, dash, point and blank typed next are
    // all dropped, which leaves 2.
    QTest::keyClick(branch, Qt::Key_Home);
    QTest::keyClick(branch, Qt::Key_Delete);
    QTest::keyClicks(branch, S("x-. "));
    EXPECT_EQ(branch->text(), S("2"));
    QTest::keyClick(branch, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), branch) << "Tab did not move on";
}

TEST_F(CustomerDialog, CompanyWithoutVatNumberIsRefusedAndNothingChanges) {
    auto form = Shown();
    form->wwDBEdit12->clear();
    // Calls the handler directly, as this form is merely shown and has no modal result to wait
    // for.
    form->OkClicked();
    EXPECT_EQ(script.LastText(), S("VAT/GST No. : cannot empty !"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Changed());
    // 000111 is the number MakeSale stored, so the refusal came before anything was written.
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERGSTNO"), S("000111"));
    // The refusal puts the cursor in the box that is missing its value. The form's own focusWidget
    // is asked because it does not depend on the window being active.
    EXPECT_EQ(form->focusWidget(), form->wwDBEdit12);

    // An individual needs none.
    form->wwDBComboBox2->setCurrentIndex(form->wwDBComboBox2->findText(S("INDIVIDUAL")));
    // The same form is confirmed again with the VAT number still blank, so a refusal must leave it
    // usable and the customer type alone must decide.
    form->OkClicked();
    EXPECT_TRUE(form->Changed()) << Messages().toStdString();
    EXPECT_EQ(SaleText(9001, "SALES_OPENMEMB_TYPE"), S("INDIVIDUAL"));
}

TEST_F(CustomerDialog, CompanyMarksTheVatNumberPaleYellow) {
    auto form = Shown();
    // Read afresh at each call, since the colour changes with the customer type.
    auto base = [&] { return form->wwDBEdit12->palette().color(QPalette::Base); };
    EXPECT_EQ(form->wwDBComboBox2->currentText(), S("COMPANY"));
    EXPECT_EQ(base(), QColor(0xFF, 0xFF, 0x80));
    form->wwDBComboBox2->setCurrentIndex(form->wwDBComboBox2->findText(S("INDIVIDUAL")));
    EXPECT_NE(base(), QColor(0xFF, 0xFF, 0x80));
    // Small letters do not count as COMPANY, in line with the address check, which asks no VAT
    // number for them either.
    form->wwDBComboBox2->setEditText(S("company"));
    EXPECT_NE(base(), QColor(0xFF, 0xFF, 0x80));
}

TEST_F(CustomerDialog, BranchTakesDigitsOnlyAndEnterMovesInTheAddress) {
    auto form = Shown();
    form->wwDBEdit2->clear();
    form->wwDBEdit2->setFocus();
    // The letter and the dash are dropped while the digits around them stay: 1a2-3 becomes 123,
    // and Backspace then leaves 12.
    QTest::keyClicks(form->wwDBEdit2, S("1a2-3"));
    EXPECT_EQ(form->wwDBEdit2->text(), S("123"));
    QTest::keyClick(form->wwDBEdit2, Qt::Key_Backspace);
    EXPECT_EQ(form->wwDBEdit2->text(), S("12"));
    // Enter in the branch number does nothing: the cursor stays and the form is not confirmed. In
    // the address boxes below it moves to the next one.
    QTest::keyClick(form->wwDBEdit2, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->wwDBEdit2);
    EXPECT_TRUE(form->isVisible());

    form->wwDBEdit5->setFocus();
    QTest::keyClick(form->wwDBEdit5, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->wwDBEdit6);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(CustomerDialog, RemarkLayoutConfirmsAfterTheLastShownRemark) {
    // The caption of remark 2 follows the 33rd character of the status flags. After 32 zeros a 1
    // gives "OSCA ID:".
    Db(0).ExecSQL(S("update POS_SALES set SALES_FUNCSTATUS = ? where SALES_TRANSNO = 9001"),
                  {QString(32, QLatin1Char('0')) + S("1")});
    auto form = Shown(true);
    EXPECT_TRUE(form->BirShown());
    EXPECT_FALSE(form->AddressShown());
    EXPECT_EQ(form->lblBIR_Remark[1]->text(), S("OSCA ID:"));
    EXPECT_EQ(form->edBIR_Remark[0]->text(), S("OLD NAME"));
    // In this layout the sale's name goes into the first remark, and this box of the address
    // layout stays empty.
    EXPECT_TRUE(form->wwDBEdit1->text().isEmpty());
    // Remarks 1 to 4 show without settings; Enter in 3 moves, in 4 confirms.
    EXPECT_FALSE(form->edBIR_Remark[4]->isVisibleTo(form.get()));
    // The array counts from 0, so [2] is remark 3 and [3] is remark 4, the last one shown.
    form->edBIR_Remark[2]->setFocus();
    QTest::keyClick(form->edBIR_Remark[2], Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->edBIR_Remark[3]);
    // Filled in before the confirming Enter, because that key saves at once. Remark 2 ends up in
    // SALES_OPENMEMB_CODE.
    form->edBIR_Remark[1]->setText(S("12345"));
    QTest::keyClick(form->edBIR_Remark[3], Qt::Key_Return);
    EXPECT_TRUE(form->Changed()) << Messages().toStdString();
    EXPECT_EQ(SaleText(9001, "SALES_OPENMEMB_CODE"), S("12345"));
}

TEST_F(CustomerDialog, MissingSaleIsReported) {
    ModalAnswer<TfrmCustGSTChange> dialog;
    // There is no transaction 9005, but receipt number 9001 does exist. The sale must be looked up
    // by its transaction number and not found through the receipt.
    EXPECT_FALSE(OpenCustGstChange(nullptr, Found(9005, 9001)));
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(script.LastText(), S("Record Not Found !"));
}

} // namespace
