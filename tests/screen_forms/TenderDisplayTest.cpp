// What the cashier and the customer see once the tender is over: the change
// due on the sales screen's display in both layouts, and the pole's thanks
// after a sale paid to the cent.
#include "support/ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "sale/dm_KElv.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kBread = QStringLiteral("9555000010029"); // 3.20

class TenderDisplay : public ScreenFormFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool Touch() const override { return GetParam(); }
    void BeforeForm() override { PoleToFile(); }

    QLabel *Top() const { return Touch() ? form->lblTS_DispDesc : form->lblDispDesc; }
    QLabel *Bottom() const { return Touch() ? form->lblTS_DispChange : form->lblDispQty; }
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }

    // One bread paid with the keys given (none: the amount proposed), then
    // the tender's conclude key of the layout.
    void PayBread(const QString &keys) {
        Scan(kBread);
        ASSERT_EQ(Lines().RecordCount(), 1);
        const int trans = TransNo();
        ModalAnswer<TfrmPaymtClose> tender(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
            for (const QChar k : keys) {
                if (Touch())
                    QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
                else
                    QTest::keyClick(d.lbPayment, k.toLatin1());
            }
            if (Touch())
                QTest::mouseClick(d.panel_TS_KeyMap_P_99, Qt::LeftButton);
            else
                QTest::keyClick(d.lbPayment, Qt::Key_Return);
        }});
        form->RunAction(QStringLiteral("Tender"));
        Settle();
        ASSERT_TRUE(tender.Ran());
        ASSERT_NE(TransNo(), trans) << "the sale was not concluded: " << script.Texts().join(" | ").toStdString();
    }
    // What the pole shows now: its last two lines of 20 characters.
    QString PoleNow() const { return Pole().right(40); }
};

TEST_P(TenderDisplay, ASaleWithChangeShowsTheChangeDueOnTheSalesScreen) {
    PayBread(QStringLiteral("500")); // 5.00 for 3.20
    EXPECT_EQ(Top()->text().trimmed(), QStringLiteral("CHANGE DUE"));
    EXPECT_TRUE(Bottom()->text().trimmed().endsWith(QStringLiteral("1.80"))) << Bottom()->text().toStdString();
    EXPECT_EQ(PoleNow(), QStringLiteral("Tendered        5.00"
                                        "Changed         1.80"));
}

TEST_P(TenderDisplay, AnExactSaleThanksTheCustomerOnThePoleAndGreetsOnTheScreen) {
    PayBread(QString());
    EXPECT_TRUE(PoleNow().startsWith(QStringLiteral("THANK YOU !"))) << PoleNow().toStdString();
    EXPECT_FALSE(Pole().right(60).contains(QStringLiteral("Total Due"))) << Pole().right(60).toStdString();
    EXPECT_NE(Top()->text().trimmed(), QStringLiteral("CHANGE DUE"));
    EXPECT_FALSE(Top()->text().contains(QStringLiteral("Total Due"))) << Top()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, TenderDisplay, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Touch" : "Keyboard"; });

} // namespace
