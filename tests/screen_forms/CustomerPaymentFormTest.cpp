// A debt payment on the demo home from end to end: the cashier picks the
// debt customer D001 from the sales screen's Customer Payment, takes the
// debt the customer panel proposes, types the amount on the
// customer-payment form and concludes; the payment row, the balance, the
// completed transaction and the stored and saved slip are checked, and the
// next sale waits. A part payment typed on the panel is what the tender
// form asks; a panel left with Cancel or with nothing to pay starts no
// tender and takes the customer off the sale.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_CardSwipe.h"
#include "payment/forms/frm_DebtPd.h"
#include "payment/forms/frm_PaymtCloseCS.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "platform/forms/LookupComp.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Walks the payment through its chain of modal windows and reads the outcome from dbGavStk and,
// through Front, from the POS tables. Each test builds one ModalAnswer per window type before
// RunAction, so that the answers stand ready when the windows open. The handlers pass what they
// saw out through captured locals, which are compared once the windows are done. Debt() gives the
// customer's balance, and the tests count on D001 owing 150.00 at the start.
class CustomerPaymentForm : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO POS002"); }
    // Runs the statement on the database registered under the alias dbGavStk and returns its
    // single value. The text goes in as it is, without parameters, so values such as 'D001' are
    // written into it.
    QVariant StockValue(const QString &sql) { return TDatabase::FindByAlias(S("dbGavStk"))->SelectValue(sql); }
    double Debt() {
        return StockValue(S("select CB_TDEBTAMT from SAL_CUSTOMER_BAL where CB_CODE = 'D001'")).toDouble();
    }
};

TEST_F(CustomerPaymentForm, DebtPaymentIsStoredWithItsBalanceAndSlip) {
    // The proposal of 150.00, the amount typed and the final 0.0 all follow from this start value.
    // A value that does not convert would also read as 0.0 in Debt(), so the later zero means
    // something only after 150.0 was seen here.
    ASSERT_DOUBLE_EQ(Debt(), 150.0);
    // Taken before the payment, because afterwards Header() stands on the next sale and no longer
    // gives the number under which the paid one was stored.
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();
    QString proposed, limitType, caption;
    {
        ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, S("D001"));
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        // The amount is read before OkClicked and nothing is typed, so 150.00 is the panel's own
        // proposal.
        ModalAnswer<TfrmDebtPd> amount([&proposed, &limitType](TfrmDebtPd &d) {
            proposed = d.PayAmount();
            limitType = d.wwDBEdit4->text();
            d.OkClicked();
        });
        // The digits enter from the right with two decimals: 15000 becomes 150.00, the whole debt.
        // Return is a step of its own, after the amount has been typed.
        ModalAnswer<TfrmPaymtCloseCS> pay({[&caption](TfrmPaymtCloseCS &d) {
                                               caption = d.windowTitle();
                                               d.lbPayment->setFocus();
                                               QTest::keyClicks(d.lbPayment, S("15000"));
                                           },
                                           [](TfrmPaymtCloseCS &d) { QTest::keyClick(d.lbPayment, Qt::Key_Return); }});
        form->RunAction(S("Customer Payment"));
        Settle();
        // Checked in the order in which the windows open, so the first failure tells where the
        // chain stopped.
        ASSERT_TRUE(pick.Ran());
        ASSERT_TRUE(amount.Ran()) << Messages().toStdString();
        ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
        // The tender form has to close by the payment itself; one that was still open and had to
        // be closed for it fails here.
        EXPECT_FALSE(pay.closedLeftOver) << Messages().toStdString();
    }
    EXPECT_EQ(proposed, S("150.00"));
    EXPECT_EQ(limitType, S("DEBT LIMIT"));
    EXPECT_EQ(caption, S("Customer Payment"));

    // The column name is joined into the text, since a parameter can only stand for a value; the
    // transaction number is bound to the question mark.
    auto sale = [&](const char *field) {
        return Front(S("select ") + S(field) +
                         S(" from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and SALES_TRANSNO = ?"),
                     {trans});
    };
    // Any select expression fits in place of a column, which is how count(*) is asked below.
    auto payment = [&](const char *field) {
        return Front(S("select ") + S(field) + S(" from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans});
    };
    EXPECT_EQ(sale("SALES_STATUS").toString().trimmed(), S("D-")) << Messages().toStdString();
    EXPECT_EQ(sale("SALES_COMPLETE").toString().trimmed(), S("T"));
    EXPECT_EQ(sale("SALES_CUSTOMERID").toString().trimmed(), S("D001"));
    // Exactly one row for the transaction: the single-value queries that follow would not show a
    // second one.
    EXPECT_EQ(payment("count(*)").toInt(), 1);
    EXPECT_EQ(payment("PYMT_STATUS").toString().trimmed(), S("D-"));
    EXPECT_EQ(payment("PYMT_PAYBYCODE").toString().trimmed(), S("CS"));
    EXPECT_DOUBLE_EQ(payment("PYMT_ACTPAID").toDouble(), 150.0);
    // 150.00 owed less 150.00 paid leaves nothing.
    EXPECT_DOUBLE_EQ(Debt(), 0.0);
    // The count covers the customer and not this transaction, so it also relies on the demo data
    // holding no log row for D001.
    EXPECT_EQ(StockValue(S("select count(*) from SAL_CUSTOMER_LOG where CB_CODE = 'D001'")).toInt(), 1);

    const QString stored = sale("SALES_RCPT").toString();
    EXPECT_TRUE(stored.contains(S("[CUSTOMER][D001]"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(S("NEW DEBT"))) << stored.toStdString();
    // Opened without text mode, so line ends are not converted and the saved slip must match the
    // stored one character for character.
    QFile saved(SysSettings().Paths.AppPath + S("Log/TempRcpt.Txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), stored);

    // The next sale waits, without the customer.
    EXPECT_NE(Header().FieldByName("SALES_TRANSNO")->AsInteger(), trans);
    // NS is the status of a sale just begun, against the D- of the one stored above.
    EXPECT_EQ(Header().FieldByName("SALES_STATUS")->AsString(), S("NS"));
    EXPECT_TRUE(Header().FieldByName("SALES_CUSTOMERID")->AsString().trimmed().isEmpty());
}

TEST_F(CustomerPaymentForm, PartPaymentTypedOnThePanelIsWhatTheTenderAsks) {
    QString asked;
    {
        ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, S("D001"));
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        // Over the selected proposal the digits enter as on a cash register.
        ModalAnswer<TfrmDebtPd> amount({[](TfrmDebtPd &d) { QTest::keyClicks(d.wwDBEdit7, S("6000")); },
                                        [](TfrmDebtPd &d) { QTest::keyClick(d.wwDBEdit7, Qt::Key_Return); }});
        // The amount is taken from the payment behind the form before CloseClick leaves it. The
        // typed 6000 stands for 60.00, which replaces the proposed 150.00.
        ModalAnswer<TfrmPaymtCloseCS> pay([&asked](TfrmPaymtCloseCS &d) {
            asked = d.Payment().AmountAsked.ToString(2);
            d.CloseClick();
        });
        form->RunAction(S("Customer Payment"));
        Settle();
        ASSERT_TRUE(amount.Ran()) << Messages().toStdString();
        ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
    }
    EXPECT_EQ(asked, S("60.00"));
    // Closed before paying: the debt stands and the customer is off the sale.
    EXPECT_DOUBLE_EQ(Debt(), 150.0);
    EXPECT_TRUE(Header().FieldByName("SALES_CUSTOMERID")->AsString().trimmed().isEmpty());
}

// With the swipe reader on, a card payment asks the program's swipe screen
// for the card: the card read is stored on the payment row. The due amount
// shows on the sales screen's own customer display.
TEST_F(CustomerPaymentForm, CardPaymentIsSwipedOnTheSwipeScreen) {
    const int trans = Header().FieldByName("SALES_TRANSNO")->AsInteger();
    QString display;
    {
        ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, S("D001"));
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        ModalAnswer<TfrmDebtPd> amount([](TfrmDebtPd &d) { d.OkClicked(); });
        // The display text is read while the tender form is open. The reader is switched on in
        // this first step because the Return of the second step is what takes the card payment.
        ModalAnswer<TfrmPaymtCloseCS> pay({[&display, this](TfrmPaymtCloseCS &d) {
                                               display = form->lblDispDesc->text();
                                               d.Payment().Settings.UseCardReader = true;
                                               const auto found =
                                                   d.lbPayment->findItems(S("Credit Card"), Qt::MatchExactly);
                                               // A failed ASSERT leaves only this handler, not the
                                               // test; it keeps first() from being called on an
                                               // empty list.
                                               ASSERT_EQ(found.size(), 1);
                                               d.lbPayment->setCurrentItem(found.first());
                                               d.lbPayment->setFocus();
                                           },
                                           [](TfrmPaymtCloseCS &d) { QTest::keyClick(d.lbPayment, Qt::Key_Return); }});
        // The card data is typed as keystrokes, with ^ between number, holder and the rest. The
        // blanks after LEE/ANN fill up the holder's name.
        ModalAnswer<TfrmSwipeCard> swipe([](TfrmSwipeCard &f) {
            QTest::keyClicks(f.edtInput, S("B4111111111111111^LEE/ANN   ^29121010000"));
            QTest::keyClick(f.edtInput, Qt::Key_Return);
        });
        form->RunAction(S("Customer Payment"));
        Settle();
        ASSERT_TRUE(pay.Ran()) << Messages().toStdString();
        ASSERT_TRUE(swipe.Ran()) << Messages().toStdString();
        EXPECT_FALSE(swipe.closedLeftOver);
        EXPECT_FALSE(pay.closedLeftOver) << Messages().toStdString();
    }
    EXPECT_EQ(display, S("Total Due"));
    auto payment = [&](const char *field) {
        return Front(S("select ") + S(field) + S(" from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans}).toString();
    };
    EXPECT_EQ(payment("PYMT_PAYBYCODE").trimmed(), S("CR")) << Messages().toStdString();
    EXPECT_EQ(payment("PYMT_CC_TYPE").trimmed(), S("VISA"));
    EXPECT_EQ(payment("PYMT_CC_HOLDER").trimmed(), S("LEE/ANN"));
    // Only the absence of the full number is required; how the stored value looks is left open.
    EXPECT_FALSE(payment("PYMT_CC_NO").contains(S("4111111111111111")));
    // No amount was typed on the tender form, so Return alone paid the full 150.00 asked.
    EXPECT_DOUBLE_EQ(Debt(), 0.0);
}

// How the cashier leaves the customer panel without a payment to take.
struct PanelExit {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters and digits.
    const char *name;
    // Has to close the panel by itself; the test checks that it was not left open.
    std::function<void(TfrmDebtPd &)> leave;
};

// Adds the parameter to the payment fixture, so the exits run with the same rights and the same
// Debt().
class CustomerPanelExit : public CustomerPaymentForm, public ::testing::WithParamInterface<PanelExit> {};

TEST_P(CustomerPanelExit, StartsNoTenderAndTakesTheCustomerOff) {
    {
        ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, S("D001"));
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        ModalAnswer<TfrmDebtPd> amount(GetParam().leave);
        // Has no steps to play: it is there to notice a tender form, and Ran() must stay false.
        ModalAnswer<TfrmPaymtCloseCS> pay;
        form->RunAction(S("Customer Payment"));
        Settle();
        ASSERT_TRUE(amount.Ran()) << Messages().toStdString();
        EXPECT_FALSE(amount.closedLeftOver);
        EXPECT_FALSE(pay.Ran());
    }
    EXPECT_DOUBLE_EQ(Debt(), 150.0);
    EXPECT_TRUE(Header().FieldByName("SALES_CUSTOMERID")->AsString().trimmed().isEmpty());
    EXPECT_EQ(Header().FieldByName("SALES_STATUS")->AsString(), S("NS"));
    // Counts over all transactions, so a payment stored under another number would be found too.
    EXPECT_EQ(Front(S("select count(*) from POS_PAYMENT where PYMT_STATUS = 'D-'")).toInt(), 0);
}

// Two exits cancel and two confirm with nothing to pay, once as zero and once as an empty field;
// all four must end in the same state.
INSTANTIATE_TEST_SUITE_P(
    Panel, CustomerPanelExit,
    ::testing::Values(PanelExit{"Esc", [](TfrmDebtPd &d) { QTest::keyClick(d.wwDBEdit7, Qt::Key_Escape); }},
                      PanelExit{"CancelPanel", [](TfrmDebtPd &d) { d.pnlCancel->click(); }},
                      PanelExit{"ZeroTyped",
                                [](TfrmDebtPd &d) {
                                    // The proposal is selected when the panel opens, so this
                                    // single 0 replaces 150.00 and is not added to it.
                                    QTest::keyClick(d.wwDBEdit7, Qt::Key_0);
                                    QTest::keyClick(d.wwDBEdit7, Qt::Key_Return);
                                }},
                      PanelExit{"AmountEmptied",
                                [](TfrmDebtPd &d) {
                                    // One Backspace is enough to empty the field, again because
                                    // the whole proposal is selected.
                                    QTest::keyClick(d.wwDBEdit7, Qt::Key_Backspace);
                                    d.pnlOK->click();
                                }}),
    [](const ::testing::TestParamInfo<PanelExit> &info) { return std::string(info.param.name); });

// The scanned line is what makes the difference to the other tests, so its presence is asserted
// before the action runs. The picker has no steps and must not open.
TEST_F(CustomerPaymentForm, SaleWithLinesIsRefused) {
    Scan(S("9555000010012"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    ModalAnswer<TfrmSelectCustomer> pick;
    form->RunAction(S("Customer Payment"));
    Settle();
    EXPECT_FALSE(pick.Ran());
    // An unpaid sale is stopped by the screen's guard first.
    EXPECT_TRUE(script.Texts().contains(S("Incomplete Payment !"))) << Messages().toStdString();
}

} // namespace
