// The multi-currency tender dialog shown modally offscreen on the demo
// exchange-rate master (USD, SGD, RIEL): a currency picked by a click or by
// its [TENDER FUNCTION KEY] shortcut, Esc and Cancel leaving the sale's
// multi-currency state alone, and the empty fourth button ignored.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"
#include "support/ScreenFormFixture.h"
#include "payment/forms/dlg_MultiCurrencyTender.h"
#include "support/PaymentViewDoubles.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Step = ModalAnswer<TdlgMultiCurrencyTender>::Step;

// The Windows virtual-key code of F6, the form in which the ini file holds a shortcut; the dialog
// shows it as the text F6.
constexpr int kVkF6 = 0x75;

// SetUp gives the sale and the ini file known values, Run shows the dialog modally and plays the
// given steps in it, and the tests then compare the sale's MultiCurrency fields. What the dialog
// sent to the pole and the customer display is collected in pole and display.
class MultiCurrencyTenderDialog : public DemoTill {
protected:
    void SetUp() override {
        DemoTill::SetUp();
        sale = &till->CreateSale();
        sale->BalanceChangeCurrency = S("RIEL");
        sale->BalanceChangeRoundTo = S("100");
        sale->DisplayCaption = S("Total Due");
        // A marker that is no currency code: a run that picks nothing must leave it as it is.
        sale->MultiCurrencyCode = S("none");
        // The ini file is written through this pointer just below, so a missing one ends SetUp
        // here, and the test body is then not run.
        ASSERT_TRUE(SysSettings().Paths.KelvIniFile);
        SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("DEFAULT MULTI CURRENCY"), S("USD"));
        // The key names count from 1 and the dialog's arrays from 0, so MultiCurrency2 belongs to
        // index 1, the Singapore dollar.
        SysSettings().Paths.KelvIniFile->WriteInteger(S("TENDER FUNCTION KEY"), S("MultiCurrency2"), kVkF6);
    }
    QString Rights() const override { return S("POSLGI POSLGO"); }

    // Shows the dialog for 12.34 due and answers it with the steps; the result.
    int Run(std::vector<Step> steps) {
        TPaymentDevicesDouble devices;
        TdlgMultiCurrencyTender dlg(nullptr, *sale, S("12.34"), devices);
        // Made before exec, which does not return until the dialog closes; the steps run inside
        // its event loop.
        ModalAnswer<TdlgMultiCurrencyTender> answer(std::move(steps));
        const int result = dlg.exec();
        // Neither list is cleared between runs, so a test that calls Run twice finds the texts of
        // both.
        pole << devices.Pole;
        for (const auto &[text, amount] : devices.Customer) {
            EXPECT_EQ(amount, 0) << "the customer display shows no amount";
            display << text;
        }
        EXPECT_TRUE(answer.Ran());
        EXPECT_FALSE(answer.closedLeftOver);
        return result;
    }

    TdmKELV *sale = nullptr;
    QStringList pole, display;
};

TEST_F(MultiCurrencyTenderDialog, ClickPicksTheCurrencyAndShowsTheDisplays) {
    QStringList captions, amounts;
    QString shortcutLabel;
    // Starts as true, so the check for a disabled button fails if the step did not run.
    bool fourthEnabled = true;
    const int result = Run({[&](TdlgMultiCurrencyTender &dlg) {
        for (int i = 0; i < 4; ++i) {
            captions << dlg.pnlCurrency[i]->text();
            amounts << dlg.lblTotal[i]->text();
        }
        shortcutLabel = dlg.LabelShortCut[1]->text();
        fourthEnabled = dlg.pnlCurrency[3]->isEnabled();
        QTest::mouseClick(dlg.pnlCurrency[2], Qt::LeftButton);
    }});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(captions, (QStringList{S("USD"), S("SGD"), S("RIEL"), S("-")}));
    // 12.34 / 4.10 is 3.0097..., shown as 3.01. At 1000 riel to 1 the riel amount is 12,340, shown
    // as 12,300, a multiple of the 100 set in SetUp.
    EXPECT_EQ(amounts, (QStringList{S("3.01"), S("3.86"), S("12,300"), S("-")}));
    EXPECT_EQ(shortcutLabel, S("F6"));
    EXPECT_FALSE(fourthEnabled);

    EXPECT_EQ(sale->MultiCurrencyCode, S("RIEL"));
    // The sale takes the amount without the thousands separator that the label shows.
    EXPECT_EQ(sale->MultiCurrencyAmount, S("12300"));
    EXPECT_EQ(sale->MultiCurrencyRate, S("1"));
    EXPECT_EQ(sale->MultiCurrencyPerRate, S("1000"));
    EXPECT_EQ(sale->MultiCurrencyType, S("CAMBODIAN RIEL"));
    // This is the rate of BalanceChangeCurrency, which here is also the currency picked.
    EXPECT_EQ(sale->BalanceChangeRate, S("1000"));

    ASSERT_EQ(pole.size(), 1);
    EXPECT_TRUE(pole[0].startsWith(S("USD"))) << pole[0].toStdString();
    EXPECT_TRUE(pole[0].contains(S("\r\nSGD"))) << pole[0].toStdString();
    ASSERT_EQ(display.size(), 1);
    // Two of the three currencies reach the display. The ten spaces are as wide as "Total Due "
    // with its blank, which sets SGD under USD.
    EXPECT_EQ(display[0], S("Total Due USD 3.01|@%|          SGD 3.86"));
}

TEST_F(MultiCurrencyTenderDialog, ShortcutPicksItsCurrency) {
    const int result = Run({[](TdlgMultiCurrencyTender &dlg) {
        // A shortcut reaches only the active window.
        dlg.activateWindow();
        // Activation is asynchronous, so the key has to wait for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_F6);
    }});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(sale->MultiCurrencyCode, S("SGD"));
    EXPECT_EQ(sale->MultiCurrencyAmount, S("3.86"));
    EXPECT_EQ(sale->MultiCurrencyType, S("SINGAPORE DOLLAR"));
}

TEST_F(MultiCurrencyTenderDialog, EnterPicksTheFirstCurrency) {
    // Nothing is selected first: Enter on the dialog itself takes index 0.
    const int result = Run({[](TdlgMultiCurrencyTender &dlg) { QTest::keyClick(&dlg, Qt::Key_Return); }});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(sale->MultiCurrencyCode, S("USD"));
    EXPECT_EQ(sale->MultiCurrencyAmount, S("3.01"));
}

TEST_F(MultiCurrencyTenderDialog, EscapeAndCancelPickNothing) {
    // Each Run builds a new dialog over the same sale, so the code compared at the end has been
    // through both ways of leaving.
    EXPECT_EQ(Run({[](TdlgMultiCurrencyTender &dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }}), QDialog::Rejected);
    EXPECT_EQ(Run({[](TdlgMultiCurrencyTender &dlg) { QTest::mouseClick(dlg.btnClose, Qt::LeftButton); }}),
              QDialog::Rejected);
    EXPECT_EQ(sale->MultiCurrencyCode, S("none"));
}

TEST_F(MultiCurrencyTenderDialog, DisabledButtonIsIgnored) {
    bool openAfterClick = false;
    // The second step can run only if the click left the dialog open, and openAfterClick starts as
    // false, so a dialog closed by the click fails the test.
    const int result = Run({[](TdlgMultiCurrencyTender &dlg) { QTest::mouseClick(dlg.pnlCurrency[3], Qt::LeftButton); },
                            [&](TdlgMultiCurrencyTender &dlg) {
                                openAfterClick = dlg.isVisible();
                                QTest::keyClick(&dlg, Qt::Key_Escape);
                            }});
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(sale->MultiCurrencyCode, S("none"));
}

} // namespace
