// The tender screen's sale discounts over a sale rung up on the real sales
// screen: F11 opens the percent discounts and the pick reaches the sale, and
// a function-bar button runs its action, so a cashier without the right
// meets the supervisor override there as at the shortcut.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "shell/RightsCheck.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kBread = QStringLiteral("9555000010029"); // 3.20

using Step = ModalAnswer<TfrmPaymtClose>::Step;

class SaleDiscountForm : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND SUBDSP SUBDSM"); }
    void BeforeForm() override {
        SysUtil->UserGroup = QStringLiteral("CSH"); // a limit of 10 %
    }
    void TearDown() override {
        tender.reset();
        ScreenFormFixture::TearDown();
    }
    void RingUp() {
        Type(kWater);
        Scan(kBread);
        ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
        // What the tender key's check does before the screen shows.
        form->Sale().UpdateDiscountableAmt();
        tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale(), noSalesScreen);
    }
    double Head(const char *f) { return Header().FieldByName(f)->AsFloat(); }

    // The tender screen made on its own, without the sales screen's links.
    TNullTenderSalesScreen noSalesScreen;
    std::unique_ptr<TfrmPaymtClose> tender;
};

TEST_F(SaleDiscountForm, F11OffersThePercentDiscountsAndThePickedOneIsGiven) {
    RingUp();
    QString listTitle;
    ModalAnswer<TfrmLookupDlg> lookup([&](TfrmLookupDlg &l) {
        listTitle = l.windowTitle();
        if (l.DataSet()->Locate(QStringLiteral("M_CODE"), QStringLiteral("D10")))
            l.PressOK();
        else
            l.reject();
    });
    double percent = -1, amount = -1;
    QString code;
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<Step>{[](TfrmPaymtClose &d) {
                              // A shortcut reaches only the active window.
                              QApplication::setActiveWindow(&d);
                              d.lbPayment->setFocus();
                          },
                          [](TfrmPaymtClose &d) { QTest::keyClick(d.lbPayment, Qt::Key_F11); },
                          [&](TfrmPaymtClose &d) {
                              percent = Head("SALES_SUBTOTALDISCPCN");
                              amount = Head("SALES_SUBTOTALDISCMNY");
                              code = Header().FieldByName("SALES_DISCCODE")->AsString();
                              d.btnCloseClick();
                          }});
    tender->ShowForSale();

    EXPECT_EQ(lookup.shown, 1) << Messages().toStdString();
    EXPECT_EQ(listTitle, QStringLiteral("Subtotal Discount %"));
    EXPECT_DOUBLE_EQ(percent, 10.0) << Messages().toStdString();
    EXPECT_DOUBLE_EQ(amount, 0.47);
    EXPECT_EQ(code, QStringLiteral("D10"));
    EXPECT_TRUE(Tov().contains(QStringLiteral("Login To Subtotal Discount (%)"))) << Tov().toStdString();
    EXPECT_FALSE(answer.closedLeftOver);
}

// The screen was made for a cashier who may give amount discounts; the next
// cashier may not. The button still shows, and pressing it asks for a
// supervisor; refused, no discount list opens and the sale keeps its total.
TEST_F(SaleDiscountForm, ARefusedFunctionBarButtonOpensTheSupervisorOverride) {
    RingUp();
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO SUBDSP")};
    QStringList asked;
    AnswerOverrides([&](const QString &, const QString &code, QString &) {
        asked << code;
        return false;
    });
    ModalAnswer<TfrmLookupDlg> lookup;
    const double net = Head("SALES_NETSALES");
    bool shown = false;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<Step>{[&](TfrmPaymtClose &d) {
                                                             auto *button =
                                                                 d.findChild<QPushButton *>(QStringLiteral("TButton8"));
                                                             ASSERT_NE(button, nullptr);
                                                             shown = button->isVisible();
                                                             QTest::mouseClick(button, Qt::LeftButton);
                                                         },
                                                         [](TfrmPaymtClose &d) { d.btnCloseClick(); }});
    tender->ShowForSale();

    EXPECT_TRUE(shown);
    EXPECT_EQ(asked, QStringList{QStringLiteral("SUBDSM")}) << Messages().toStdString();
    EXPECT_EQ(script.Texts().count(QStringLiteral("Invalid User Level On Module Access !")), 1)
        << Messages().toStdString();
    EXPECT_FALSE(lookup.Ran());
    EXPECT_DOUBLE_EQ(Head("SALES_NETSALES"), net);
    EXPECT_TRUE(Tov().contains(QStringLiteral("Login To Subtotal Discount (-)"))) << Tov().toStdString();
    EXPECT_FALSE(answer.closedLeftOver);
}

} // namespace
