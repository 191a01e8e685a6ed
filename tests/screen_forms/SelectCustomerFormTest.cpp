// The customer function of the sales screen with the card swipe compulsory:
// a card code whose keys come as a reader sends them (a few milliseconds
// apart on the clock service's ticks) puts the member on the sale; the same
// keys at a person's pace are refused and cleared.
#include "support/ScreenFormFixture.h"
#include "platform/clock/Clock.h"
#include "sale/dm_KElv.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "platform/forms/LookupComp.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kCard = QStringLiteral("CARD0001"); // member M001: 10 %, level 2
const QString kSwipeRefused = QStringLiteral("Compulsory Swipe Card !");

class SelectCustomerForm : public ScreenFormFixture {
protected:
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO VOIDIT VOIDAL REFUND POS001"); }
    void BeforeForm() override {
        PoleToFile();
        SysSettings().Paths.KelvIniFile->WriteString(
            QStringLiteral("FRONT POS SETTING"), QStringLiteral("COMPULSORY SWIPE CUSTOMER CARD"), QStringLiteral("1"));
        Clock::SetTicks(100000);
        AtEnd([] { Clock::SetTicks(-1); });
    }

    // The code's keys into the form's combo, the ticks moved on by gapMs
    // after each; Enter when asked.
    static void Keys(TfrmSelectCustomer &dlg, const QString &code, qint64 gapMs, bool enter = true) {
        dlg.dblcCust->setFocus();
        for (const QChar ch : code) {
            QTest::keyClick(dlg.dblcCust, ch.toLatin1());
            Clock::AdvanceTicks(gapMs);
        }
        if (enter) QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
    }
    QString HS(const char *f) { return Header().FieldByName(f)->AsString(); }
};

TEST_F(SelectCustomerForm, ACardSwipedAsABurstPutsTheMemberAndItsDiscountOnTheSale) {
    QString prompt;
    ModalAnswer<TfrmSelectCustomer> answer([&](TfrmSelectCustomer &dlg) {
        prompt = dlg.lblPrompt->text();
        Keys(dlg, kCard, 5);
    });
    form->RunAction(QStringLiteral("Select Customer"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver) << "the swipe closed the form with OK";
    EXPECT_EQ(prompt, QStringLiteral("Enter Customer Code Or Swipe Card"));
    EXPECT_EQ(HS("SALES_CUSTOMERID"), QStringLiteral("M001")) << Messages().toStdString();
    EXPECT_EQ(HS("SALES_CUSTOMERDESC"), QStringLiteral("ALICE TAN"));
    EXPECT_EQ(HS("SALES_DISCCODE"), QStringLiteral("10%"));
    EXPECT_EQ(HS("SALES_DISCDESC"), QStringLiteral("Cust. Discount 10%"));
    EXPECT_EQ(HS("SALES_PRICELVL"), QStringLiteral("2"));
    EXPECT_FALSE(Messages().contains(kSwipeRefused));
    // The customer's code and name on the pole and on the screen's display.
    EXPECT_TRUE(Pole().contains(QStringLiteral("M001"))) << Pole().toStdString();
    EXPECT_TRUE(Pole().contains(QStringLiteral("ALICE TAN"))) << Pole().toStdString();
    EXPECT_EQ(form->lblDispDesc->text(), QStringLiteral("ALICE TAN"));
    EXPECT_EQ(form->lblDispQty->text(), QStringLiteral("M001"));
}

TEST_F(SelectCustomerForm, TheSameKeysTypedByHandAreRefusedAndCleared) {
    QString afterRefusal = QStringLiteral("not seen");
    QString afterOkPanel = QStringLiteral("not seen");
    ModalAnswer<TfrmSelectCustomer> answer(std::vector<ModalAnswer<TfrmSelectCustomer>::Step>{
        // 8 keys 100 ms apart: 700 ms from first to last.
        [](TfrmSelectCustomer &dlg) { Keys(dlg, kCard, 100); },
        [&](TfrmSelectCustomer &dlg) {
            afterRefusal = dlg.dblcCust->text();
            // Typed again and confirmed with the OK panel: no way round.
            Keys(dlg, kCard, 100, false);
            dlg.OkClicked();
        },
        [&](TfrmSelectCustomer &dlg) {
            afterOkPanel = dlg.dblcCust->text();
            // The list cannot be opened either.
            QTest::keyClick(dlg.dblcCust, Qt::Key_Down);
        },
        [](TfrmSelectCustomer &dlg) { QTest::keyClick(dlg.dblcCust, Qt::Key_Escape); },
    });
    form->RunAction(QStringLiteral("Select Customer"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver) << "Esc closed the form";
    EXPECT_EQ(afterRefusal, QString());
    EXPECT_EQ(afterOkPanel, QString());
    EXPECT_EQ(script.Texts().count(kSwipeRefused), 3) << Messages().toStdString();
    EXPECT_EQ(HS("SALES_CUSTOMERID"), QString());
    EXPECT_EQ(HS("SALES_PRICELVL"), QStringLiteral("1"));
    EXPECT_EQ(HS("SALES_DISCCODE"), QString());
}

TEST_F(SelectCustomerForm, ResetCustomerTakesTheMemberOff) {
    ModalAnswer<TfrmSelectCustomer> answer([](TfrmSelectCustomer &dlg) { Keys(dlg, kCard, 5); });
    form->RunAction(QStringLiteral("Select Customer"));
    Settle();
    ASSERT_EQ(HS("SALES_CUSTOMERID"), QStringLiteral("M001")) << Messages().toStdString();
    // The member's name blinks while the member is on the sale.
    EXPECT_TRUE(form->CustomerLabelBlinking());
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        shown << form->lblCustomer->text();
        QTest::qWait(550);
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("ALICE TAN"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QString())) << shown.join('|').toStdString();

    form->RunAction(QStringLiteral("Reset Customer Details"));
    Settle();
    EXPECT_EQ(HS("SALES_CUSTOMERID"), QString());
    EXPECT_EQ(HS("SALES_PRICELVL"), QStringLiteral("1"));
    EXPECT_EQ(form->lblDispDesc->text(), QStringLiteral("RESET CUSTOMER"));
    EXPECT_FALSE(form->CustomerLabelBlinking());
    EXPECT_EQ(form->lblCustomer->text(), QString());
}

} // namespace
