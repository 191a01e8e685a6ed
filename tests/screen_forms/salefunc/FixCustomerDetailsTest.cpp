// The customer functions of the real sales screen: Customer Details closed
// with OK keeps the sale's customer and shows a points customer's points,
// the customer payment's guard, and the customer of an order loaded into
// the sale shown on the screen.
#include "platform/Latin1.h"
#include "support/OrderRows.h"
#include "support/ScreenFormFixture.h"

#include "payment/forms/frm_DebtPd.h"
#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/DataRoutines.h"
#include "platform/forms/LookupComp.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class FixCustomerScreen : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO POS002 SEARCH"); }

    QString HeaderText(const char *field) { return Header().FieldByName(S(field))->AsString().trimmed(); }
    void SetHeader(const char *field, const QString &value) {
        EnsureEdit(Header());
        Header().FieldByName(S(field))->SetAsString(value);
    }
    // The customer picker answered with a code.
    static ModalAnswer<TfrmSelectCustomer>::Step Pick(const char *code) {
        return [code](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, S(code));
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        };
    }
};

// ---------------------------------------------------------------- Customer Details

struct DetailsExit {
    const char *name;
    std::function<void(TfrmDebtPd &)> leave;
    bool keepsCustomer;
};

class FixCustomerDetails : public FixCustomerScreen, public ::testing::WithParamInterface<DetailsExit> {};

// The details closed with OK (its panel or Enter) leave the sale's customer
// as it was; Cancel or Esc take it off.
TEST_P(FixCustomerDetails, OkKeepsTheSaleCustomerCancelTakesItOff) {
    SetHeader("SALES_CUSTOMERID", S("M001"));
    ModalAnswer<TfrmSelectCustomer> picker(Pick("D001"));
    bool okShown = false, payShown = true;
    ModalAnswer<TfrmDebtPd> details([&](TfrmDebtPd &d) {
        okShown = d.pnlOK->isVisible();
        payShown = d.pnlPayAmt->isVisible();
        GetParam().leave(d);
    });
    form->RunAction(S("Customer Details"));
    Settle();
    ASSERT_TRUE(details.Ran()) << Messages().toStdString();
    EXPECT_FALSE(details.closedLeftOver);
    EXPECT_TRUE(okShown);
    EXPECT_FALSE(payShown);
    EXPECT_FALSE(Messages().contains(S("Invalid Amount"))) << Messages().toStdString();
    EXPECT_EQ(HeaderText("SALES_CUSTOMERID"), GetParam().keepsCustomer ? S("M001") : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Exits, FixCustomerDetails,
    ::testing::Values(DetailsExit{"OkPanel", [](TfrmDebtPd &d) { d.pnlOK->click(); }, true},
                      DetailsExit{"Enter", [](TfrmDebtPd &d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
                      DetailsExit{"CancelPanel", [](TfrmDebtPd &d) { d.pnlCancel->click(); }, false},
                      DetailsExit{"Esc", [](TfrmDebtPd &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A member without a limit (M_LIMITTYPE "N", 120 points) shows its points
// under "POINT(S)", also after the form has shown; limit type, credit limit
// and balance are left out. A debt customer keeps "Debt Total" and its debt.
TEST_F(FixCustomerScreen, DetailsOfAPointsCustomerShowPoints) {
    struct Seen {
        QString caption, total, limitType;
        bool custType = true, credit = true, balance = true, totalShown = true;
    };
    auto look = [this](const char *code) {
        Seen seen;
        ModalAnswer<TfrmSelectCustomer> picker(Pick(code));
        ModalAnswer<TfrmDebtPd> details([&seen](TfrmDebtPd &d) {
            seen.caption = d.lblDebtTotl->text();
            seen.total = d.wwDBEdit5->text();
            seen.limitType = d.wwDBEdit4->text();
            seen.custType = d.pnlCustType->isVisible();
            seen.credit = d.pnlCredit->isVisible();
            seen.balance = d.pnlBalTotl->isVisible();
            seen.totalShown = d.pnlDebtTotl->isVisible();
            d.reject();
        });
        form->RunAction(S("Customer Details"));
        Settle();
        EXPECT_TRUE(details.Ran()) << code << ": " << Messages().toStdString();
        return seen;
    };

    const Seen member = look("M001");
    EXPECT_EQ(member.caption, S("POINT(S)"));
    EXPECT_EQ(member.total, S("120.00"));
    EXPECT_FALSE(member.custType);
    EXPECT_FALSE(member.credit);
    EXPECT_FALSE(member.balance);
    EXPECT_TRUE(member.totalShown);

    const Seen debtor = look("D001");
    EXPECT_EQ(debtor.caption, S("Debt Total"));
    EXPECT_EQ(debtor.total, S("150.00"));
    EXPECT_EQ(debtor.limitType, S("DEBT LIMIT"));
    EXPECT_TRUE(debtor.custType);
    EXPECT_TRUE(debtor.credit);
    EXPECT_TRUE(debtor.balance);
}

// ---------------------------------------------------------------- Customer Payment

// An unpaid sale is refused by the screen's guard against a sale in
// progress before any customer is asked for; an empty sale goes on to the
// picker.
TEST_F(FixCustomerScreen, CustomerPaymentAsksTheGuardFirst) {
    Scan(S("9555000010012"));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    {
        ModalAnswer<TfrmSelectCustomer> pick;
        script.Clear();
        form->RunAction(S("Customer Payment"));
        Settle();
        EXPECT_FALSE(pick.Ran());
        EXPECT_EQ(script.Texts(), QStringList{S("Incomplete Payment !")}) << Messages().toStdString();
    }
    Header().Cancel();
    form->Sale().StartNextSale();
    ASSERT_TRUE(Lines().IsEmpty());
    {
        ModalAnswer<TfrmSelectCustomer> pick([](TfrmSelectCustomer &dlg) { dlg.reject(); });
        script.Clear();
        form->RunAction(S("Customer Payment"));
        Settle();
        EXPECT_TRUE(pick.Ran());
        EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    }
}

// ---------------------------------------------------------------- an order's customer

class FixCustomerOrder : public FixCustomerScreen {
protected:
    bool FormAtSetUp() const override { return false; }
    bool Touch() const override { return true; }
    void BeforeForm() override {
        TDatabase &stock = *TDatabase::FindByAlias(S("dbGavStk"));
        order_rows::EnsureOrderColumns(stock);
        order_rows::AddOrder(stock, S("ORD9"), S("M001"));
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("ENABLE_ORDER_PURCHASE"), S("1"));
    }
};

// An order without lines puts only its customer on the sale: the screen
// shows the customer as Select Customer does, name blinking on the customer
// label, name over code on the screen's display.
TEST_F(FixCustomerOrder, TheOrderCustomerIsShownAsAPickedOne) {
    MakeForm();
    ModalAnswer<TfrmLookupDlg> lookup([](TfrmLookupDlg &dlg) {
        if (dlg.DataSet()->Locate(S("S_ID"), QVariant(S("ORD9"))))
            dlg.PressOK();
        else
            dlg.reject();
    });
    form->execFunction(S("0103"));
    Settle();
    ASSERT_TRUE(lookup.Ran());
    EXPECT_EQ(HeaderText("SALES_CUSTOMERID"), S("M001")) << Messages().toStdString();
    EXPECT_TRUE(form->CustomerLabelBlinking());
    EXPECT_EQ(form->lblTS_DispDesc->text(), S("ALICE TAN"));
    EXPECT_EQ(form->lblTS_DispChange->text(), S("M001"));
}

} // namespace
