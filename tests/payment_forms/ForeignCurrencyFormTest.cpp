// The foreign currency settlement screen on a demo sale, offscreen: the
// demo currencies, digits typed while the list has the focus (the numeric
// pad's too), Backspace, Enter recording the foreign fields on the payment
// row, the figures that cannot be changed, a currency without a rate and an
// empty exchange rate master.
#include "support/PaymentFixture.h"
#include "payment/forms/fm_ForCurN.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test calls Open, drives the screen by keys sent to the currency list or by mouse clicks,
// and then reads the screen's edits or, through Pymt and PymtText, the payment row that Enter
// writes. The master table is changed before Open where a test needs other rates, so the screen
// opens over the changed rows.
class ForeignCurrencyForm : public PaymentFixture {
protected:
    void TearDown() override {
        // The screen was built on the sale of the till, so it goes before the base fixture takes
        // its own things down.
        form.reset();
        PaymentFixture::TearDown();
    }
    // A sale of 100.00 and the screen over its payment row, shown.
    void Open() {
        SaleOf(100.00);
        // The amount due is read from the payment row as text, so SaleOf has to run first. The
        // tests find it again in DBEdBalance as 100.00.
        form = std::make_unique<Tfm_ForCurN>(nullptr, *till->sale, PymtText("PYMT_PAYAMT"));
        // Shown with show rather than exec, so control comes back to the test, which can read the
        // edits between keys and the result afterwards.
        form->show();
    }
    // Keys go to the list and not to the tender edit, which proves that digits typed while the
    // list has the focus still reach the tender.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(form->lbForCur, key, mods); }
    QStringList Lines() const {
        QStringList list;
        for (int i = 0; i < form->lbForCur->count(); ++i) list << form->lbForCur->item(i)->text();
        return list;
    }

    std::unique_ptr<Tfm_ForCurN> form;
};

TEST_F(ForeignCurrencyForm, TypedUsdTenderIsConvertedAndRecordedOnEnter) {
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Foreign Currency Settlement"));
    ASSERT_EQ(Lines(), (QStringList{QStringLiteral("CAMBODIAN RIEL"), QStringLiteral("SINGAPORE DOLLAR"),
                                    QStringLiteral("US DOLLAR")}));
    EXPECT_EQ(form->dbedTender->text(), QStringLiteral("100000.00")) << "the first line proposed";

    form->lbForCur->setCurrentRow(2);
    // 100.00 / 4.10 is 24.390..., and the proposal of 24.40 lies just above it, so the converted
    // 100.04 covers the balance.
    EXPECT_EQ(form->dbedTender->text(), QStringLiteral("24.40"));
    EXPECT_EQ(form->dbedRate->text(), QStringLiteral("4.1000"));
    EXPECT_EQ(form->dbedConvert->text(), QStringLiteral("100.04"));
    EXPECT_EQ(form->DBEdBalance->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(form->bbtnok->isEnabled());

    QStringList shown;
    // Digits enter from the right as cents, and the first one replaces the proposal instead of
    // extending it: 5 gives 0.05, then 3 gives 0.53 and 7 gives 5.37.
    for (Qt::Key k : {Qt::Key_5, Qt::Key_3, Qt::Key_7}) {
        Key(k);
        shown << form->dbedTender->text();
    }
    Key(Qt::Key_2, Qt::KeypadModifier);
    shown << form->dbedTender->text();
    EXPECT_EQ(shown.join(QLatin1Char('|')), QStringLiteral("0.05|0.53|5.37|53.72"));
    // 53.72 x 4.10 is 220.252, shown to the cent.
    EXPECT_EQ(form->dbedConvert->text(), QStringLiteral("220.25"));

    // Backspace drops the whole typed amount and brings the proposal back; it does not step back
    // to 5.37. The digits after it start a new amount.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(form->dbedTender->text(), QStringLiteral("24.40"));
    for (Qt::Key k : {Qt::Key_2, Qt::Key_5, Qt::Key_0, Qt::Key_0}) Key(k);
    ASSERT_EQ(form->dbedTender->text(), QStringLiteral("25.00"));

    Key(Qt::Key_Return);
    EXPECT_EQ(form->result(), QDialog::Accepted) << Messages().toStdString();
    // 25.00 x 4.10 = 102.50, so a tender worth more than the balance of 100.00 is accepted.
    EXPECT_EQ(form->ConvertedText(), QStringLiteral("102.50"));
    EXPECT_EQ(PymtText("PYMT_FORCUR"), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(Pymt("PYMT_FORCURTENDER"), 25.00);
    EXPECT_DOUBLE_EQ(Pymt("PYMT_FORCURRATE"), 4.10);
    EXPECT_DOUBLE_EQ(Pymt("PYMT_FORCONVERT"), 102.50);
    EXPECT_EQ(PymtText("PYMT_FORCURTYPE"), QStringLiteral("US DOLLAR"));
    EXPECT_DOUBLE_EQ(Pymt("PYMT_FORCURPERFORRATE"), 1);
    EXPECT_EQ(PymtText("PYMT_FORCURCODE"), QStringLiteral("USD"));
}

TEST_F(ForeignCurrencyForm, ClickOnAFigureSaysItCannotBeChangedAndKeepsTheTender) {
    Open();
    form->lbForCur->setCurrentRow(2);
    Key(Qt::Key_7);
    for (QLineEdit *e : {form->dbedRate, form->dbedConvert, form->DBEdBalance}) {
        // Cleared on each round, so the comparison below proves exactly one message for each
        // click.
        script.Clear();
        QTest::mouseClick(e, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Value Cannot Be Change Here !")})
            << e->objectName().toStdString();
    }
    // The typed 0.07 is still there, so the clicks neither cleared it nor brought the proposal
    // back.
    EXPECT_EQ(form->dbedTender->text(), QStringLiteral("0.07"));
    EXPECT_DOUBLE_EQ(form->dbedRate->text().toDouble(), 4.10);
}

TEST_F(ForeignCurrencyForm, CurrencyWithoutARateIsRefusedAndNothingRecorded) {
    // The values bind in the order of the question marks: 0 goes to M_FOREIGN, SGD to M_CODE.
    App(QStringLiteral("Update MAS_EXCHANGE Set M_FOREIGN = ? Where M_CODE = ?"), {0, QStringLiteral("SGD")});
    Open();
    // Cleared after opening, so the message checked next comes from choosing the currency.
    script.Clear();
    form->lbForCur->setCurrentRow(1);
    EXPECT_TRUE(Messages().contains(QStringLiteral("SINGAPORE DOLLAR has no exchange rate")))
        << Messages().toStdString();
    EXPECT_FALSE(form->bbtnok->isEnabled());
    EXPECT_TRUE(form->dbedTender->text().isEmpty());
    EXPECT_TRUE(form->dbedConvert->text().isEmpty());
    EXPECT_FALSE(form->lblNote->text().isEmpty());
    Key(Qt::Key_5);
    EXPECT_TRUE(form->dbedTender->text().isEmpty());

    script.Clear();
    // Enter must not get round the disabled OK button: the screen stays open and names the
    // currency again.
    Key(Qt::Key_Return);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Messages().contains(QStringLiteral("SINGAPORE DOLLAR"))) << Messages().toStdString();
    EXPECT_TRUE(PymtText("PYMT_FORCURCODE").isEmpty());

    form->lbForCur->setCurrentRow(2);
    EXPECT_TRUE(form->bbtnok->isEnabled()) << "another currency can still be used";
}

TEST_F(ForeignCurrencyForm, EmptyExchangeMasterLeavesOkDisabled) {
    App(QStringLiteral("Delete from MAS_EXCHANGE"));
    Open();
    EXPECT_EQ(form->lbForCur->count(), 0);
    EXPECT_FALSE(form->bbtnok->isEnabled());
    // The balance comes from the amount given to the constructor, so it shows even without any
    // currency.
    EXPECT_EQ(form->DBEdBalance->text(), QStringLiteral("100.00"));
    Key(Qt::Key_1);
    Key(Qt::Key_Return);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(PymtText("PYMT_FORCUR").trimmed() != QStringLiteral("T"));

    QTest::mouseClick(form->bbtnClose, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // A QDialog that has not finished also reports Rejected, so it is the visibility that proves
    // the button closed the screen.
    EXPECT_FALSE(form->isVisible());
}

} // namespace
