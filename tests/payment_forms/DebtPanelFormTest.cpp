// The customer panel on the demo till, shown offscreen with the debt
// customer D001 loaded (credit limit 1000.00, owing 150.00): the customer's
// figures in their boxes, the pay amount typed as on a cash register over
// the selected proposal, how the panel ends, and the read-only details view
// without the pay-amount box and OK.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "support/CaseName.h"
#include "payment/forms/frm_DebtPd.h"
#include "promotions/dm_FCustomer.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the panel tests: a started sale with the customer already open, and one panel that
// PaymentPanel() or DetailsView() builds on the customer query. Tests that need other figures
// change the customer data first and build the panel afterwards.
class DebtPanelForm : public DemoTill {
protected:
    QString Rights() const override { return S("POSLGI POSLGO POS002"); }
    void SetUp() override {
        // The base goes first because the lines below use the till it provides.
        DemoTill::SetUp();
        till->CreateSale();
        till->StartSale();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its customer.
        ASSERT_TRUE(dmFCustomer->OpenCustomer(S("D001")));
    }
    void TearDown() override {
        // The panel was built on the customer query, so it goes before the base takes the till
        // down.
        panel.reset();
        DemoTill::TearDown();
    }

    // The panel shown (not modal) as the customer payment shows it.
    void PaymentPanel(const QString &proposal = S("150.00")) {
        panel = std::make_unique<TfrmDebtPd>(nullptr, dmFCustomer->qryCustomer, S("Customer Payment"));
        panel->SetLimitType(TfrmDebtPd::LimitTypeText(S("D")));
        // The proposal is set before show(), and the events are then processed so that the focus
        // and selection are in place when a test looks.
        panel->SetPayAmount(proposal);
        panel->show();
        QApplication::processEvents();
    }
    // Built without the caption argument and with the pay amount hidden before show(), so the
    // panel never appears with that box.
    void DetailsView() {
        panel = std::make_unique<TfrmDebtPd>(nullptr, dmFCustomer->qryCustomer);
        panel->SetLimitType(TfrmDebtPd::LimitTypeText(S("D")));
        panel->HidePayAmount();
        panel->show();
        QApplication::processEvents();
    }
    // Tells only that the panel has gone from the screen; result() tells OK from cancel. The panel
    // object stays alive, so its amount can still be read.
    bool Closed() const { return !panel->isVisible(); }

    std::unique_ptr<TfrmDebtPd> panel;
};

TEST_F(DebtPanelForm, ShowsTheLoadedCustomer) {
    PaymentPanel();
    EXPECT_EQ(panel->wwDBEdit1->text(), S("D001"));
    EXPECT_EQ(panel->wwDBEdit2->text(), S("FRANK DEBTOR"));
    EXPECT_EQ(panel->wwDBEdit4->text(), S("DEBT LIMIT"));
    EXPECT_EQ(panel->wwDBEdit3->text(), S("1000.00"));
    // The credit left: limit 1000.00 less 150.00 owed.
    EXPECT_EQ(panel->wwDBEdit8->text(), S("850.00"));
    EXPECT_EQ(panel->wwDBEdit5->text(), S("150.00"));
    EXPECT_FALSE(panel->pnlPrepaidTotl->isVisible());
    // Only the pay amount takes keys, and it starts wholly selected.
    EXPECT_TRUE(panel->pnlPayAmt->isVisible());
    EXPECT_TRUE(panel->pnlOK->isVisible());
    EXPECT_EQ(panel->PayAmount(), S("150.00"));
    // The selection matters for typing: the first key replaces the proposal, so 1 gives 0.01 and
    // is not added to 150.00.
    EXPECT_EQ(panel->wwDBEdit7->selectedText(), S("150.00"));
    // A disabled frame disables its child widgets as well, so checking the frames is enough to
    // show that they take no input.
    for (QFrame *p :
         {panel->pnlCode, panel->pnlName, panel->pnlCustType, panel->pnlCredit, panel->pnlBalTotl, panel->pnlDebtTotl})
        EXPECT_FALSE(p->isEnabled()) << p->objectName().toStdString();
    EXPECT_TRUE(panel->pnlPayAmt->isEnabled());
}

TEST_F(DebtPanelForm, FiguresFollowThePaymentsAlreadyMade) {
    // Changes the stored balance behind the data module, so CalcCustomerBalance must run before
    // the panel is built. The credit left is then 1000.00 - 40.00 = 960.00.
    Stock(S("Update SAL_CUSTOMER_BAL set CB_TDEBTAMT = 40 Where CB_CODE = 'D001'"));
    dmFCustomer->CalcCustomerBalance();
    PaymentPanel(S("40.00"));
    EXPECT_EQ(panel->wwDBEdit8->text(), S("960.00"));
    EXPECT_EQ(panel->wwDBEdit5->text(), S("40.00"));
}

TEST_F(DebtPanelForm, NoCustomerLeavesTheBoxesBlank) {
    dmFCustomer->CloseCustomerTables();
    DetailsView();
    // Blank, not 0.00. wwDBEdit4 is left out because its text comes from SetLimitType, not from
    // the customer.
    for (QLineEdit *e : {panel->wwDBEdit1, panel->wwDBEdit2, panel->wwDBEdit3, panel->wwDBEdit8, panel->wwDBEdit5})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
}

// Keys into the pay-amount box over the selected proposal 150.00, and the
// amount the caller reads once the panel has closed with OK.
struct PayKeys {
    const char *name;
    QString keys; // '\b' Backspace, anything else typed
    bool okPanel; // closed with the OK panel rather than Enter
    // Compared as text, so the number of decimals counts: an emptied box gives 0, not 0.00.
    QString amount;
};

// Joins the till fixture with the parameter interface, so each key sequence runs on a newly set up
// till and panel.
class DebtPanelKeys : public DebtPanelForm, public ::testing::WithParamInterface<PayKeys> {};

TEST_P(DebtPanelKeys, ShiftInLikeACashRegister) {
    PaymentPanel();
    // The keys go to the box one at a time, since each digit shifts the amount. toLatin1() limits
    // the table to Latin-1 characters.
    for (const QChar c : GetParam().keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(panel->wwDBEdit7, Qt::Key_Backspace);
        else
            QTest::keyClick(panel->wwDBEdit7, c.toLatin1());
    }
    // The cases are split between the OK panel and Enter, and both have to accept and leave the
    // amount readable.
    if (GetParam().okPanel)
        QTest::mouseClick(panel->pnlOK, Qt::LeftButton);
    else
        QTest::keyClick(panel->wwDBEdit7, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(panel->result(), QDialog::Accepted);
    EXPECT_EQ(panel->PayAmount(), GetParam().amount);
}

// Digits enter from the right: 1234 runs through 0.01, 0.12, 1.23 and 12.34, and a Backspace takes
// it back to 1.23. In 5a.0x0 only 5, 0 and 0 count, giving 5.00. A Backspace on the untouched
// proposal deletes the whole selection.
INSTANTIATE_TEST_SUITE_P(Panel, DebtPanelKeys,
                         ::testing::Values(PayKeys{"ProposalTaken", QString(), false, S("150.00")},
                                           PayKeys{"OneDigit", S("1"), false, S("0.01")},
                                           PayKeys{"FourDigits", S("1234"), true, S("12.34")},
                                           PayKeys{"LettersAndPointIgnored", S("5a.0x0"), false, S("5.00")},
                                           PayKeys{"BackspaceTakesBackADigit", S("1234\b"), false, S("1.23")},
                                           PayKeys{"EmptiedIsZero", S("\b"), true, S("0")}),
                         [](const ::testing::TestParamInfo<PayKeys> &info) { return CaseName({S(info.param.name)}); });

TEST_F(DebtPanelForm, EscInThePayBoxCancels) {
    PaymentPanel();
    // Digits are typed first to show that a changed amount does not keep Escape from cancelling.
    QTest::keyClicks(panel->wwDBEdit7, S("99"));
    QTest::keyClick(panel->wwDBEdit7, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(panel->result(), QDialog::Rejected);
}

TEST_F(DebtPanelForm, CancelPanelCancels) {
    PaymentPanel();
    QTest::mouseClick(panel->pnlCancel, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(panel->result(), QDialog::Rejected);
}

TEST_F(DebtPanelForm, DetailsViewHasNoPayAmountAndNoOk) {
    DetailsView();
    EXPECT_FALSE(panel->PayAmountShown());
    EXPECT_FALSE(panel->pnlPayAmt->isVisible());
    EXPECT_FALSE(panel->pnlOK->isVisible());
    EXPECT_TRUE(panel->pnlCancel->isVisible());
    EXPECT_EQ(panel->wwDBEdit5->text(), S("150.00"));
    // Nothing there confirms: neither Enter nor a call of OK closes it.
    QTest::keyClick(panel.get(), Qt::Key_Return);
    panel->OkClicked();
    QApplication::processEvents();
    EXPECT_FALSE(Closed());
    // Sent to the panel itself, because the pay box that takes the keys in the other tests is
    // hidden here.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(panel->result(), QDialog::Rejected);
}

TEST_F(DebtPanelForm, ModalPanelAnsweredWithEnterHandsBackTheTypedAmount) {
    panel = std::make_unique<TfrmDebtPd>(nullptr, dmFCustomer->qryCustomer, S("Customer Payment"));
    panel->SetPayAmount(S("150.00"));
    // The steps are set up before exec(), which blocks until the panel closes. This test uses the
    // keypad's Key_Enter where the others use Key_Return, so both keys are covered.
    ModalAnswer<TfrmDebtPd> answer({[](TfrmDebtPd &d) { QTest::keyClicks(d.wwDBEdit7, S("2500")); },
                                    [](TfrmDebtPd &d) { QTest::keyClick(d.wwDBEdit7, Qt::Key_Enter); }});
    EXPECT_EQ(panel->exec(), QDialog::Accepted);
    EXPECT_FALSE(answer.closedLeftOver);
    // 2500 shifts in as 25.00, and the amount can still be read after exec() because the fixture
    // owns the panel.
    EXPECT_EQ(panel->PayAmount(), S("25.00"));
}

struct LimitTypeCase {
    QString code, text;
};

// LimitTypeText is static, so these cases need neither a till nor a panel.
class DebtPanelLimitType : public ::testing::TestWithParam<LimitTypeCase> {};

TEST_P(DebtPanelLimitType, Text) { EXPECT_EQ(TfrmDebtPd::LimitTypeText(GetParam().code), GetParam().text); }

// Blanks around the code and its case do not matter: " d " gives the same text as D. An empty or
// unknown code gives NONE.
INSTANTIATE_TEST_SUITE_P(Panel, DebtPanelLimitType,
                         ::testing::Values(LimitTypeCase{S("D"), S("DEBT LIMIT")},
                                           LimitTypeCase{S(" d "), S("DEBT LIMIT")},
                                           LimitTypeCase{S("S"), S("SALES LIMIT")},
                                           LimitTypeCase{S("s"), S("SALES LIMIT")}, LimitTypeCase{QString(), S("NONE")},
                                           LimitTypeCase{S("X"), S("NONE")}),
                         [](const ::testing::TestParamInfo<LimitTypeCase> &info) {
                             // Some codes differ only in case or blanks and one is empty; the
                             // index keeps the names unique, as gtest requires.
                             return CaseName({info.param.code, QString::number(info.index)});
                         });

} // namespace
