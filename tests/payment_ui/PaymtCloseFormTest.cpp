// The tender screen over a sale rung up on the real sales screen: the
// amount typed on the keypad, two part payments stored with the sale, and
// Escape, which takes every stored payment back out of the database.
#include "../screen_ui/ScreenFormFixture.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The two prices add up to 4.70, but the sale's net is 4.79, as the last test asserts. Take the
// net from SALES_NETSALES instead of adding up prices.
const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kBread = QStringLiteral("9555000010029"); // 3.20

// Rings up two items on the sales screen and opens the tender dialog over that same sale.
// ShowForSale returns only when the dialog ends, so each test first sets up a ModalAnswer, whose
// steps work the open dialog and note what they see. The checks follow after the return, against
// the database, the sale's datasets and the texts sent to the pole and the drawer.
class PaymtCloseForm : public ScreenFormFixture {
protected:
    void TearDown() override {
        tender.reset(); // before the sales screen that owns it
        ScreenFormFixture::TearDown();
    }

    void RingUpTwoItems() {
        // Must come before the payments, as Pole() later reads back what was written to the file.
        PoleToFile();
        Type(kWater);
        Scan(kBread);
        ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
        tender = std::make_unique<TfrmPaymtClose>(form.get(), form->Sale());
    }
    int TransNo() { return Header().FieldByName("SALES_TRANSNO")->AsInteger(); }
    // Counts the rows in the database itself and not in the sale's dataset, so a payment counts
    // only once it is really stored.
    int StoredPayments(int trans) {
        return Front(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toInt();
    }
    static void Keypad(TfrmPaymtClose &d, const QString &keys) {
        for (QChar k : keys) QTest::mouseClick(d.KeypadKey(QString(k)), Qt::LeftButton);
    }
    // Keys go to the payment list, not to the amount box: Return there takes the payment with the
    // amount keyed in, and Escape gives up the tender.
    static void Key(TfrmPaymtClose &d, Qt::Key key) { QTest::keyClick(d.lbPayment, key); }

    std::unique_ptr<TfrmPaymtClose> tender;
};

TEST_F(PaymtCloseForm, KeypadAmountTwoPaymentsThenEscapeLeavesNoPaymentRows) {
    RingUpTwoItems();
    // Taken before the dialog opens, so that the steps and the later checks all ask for the same
    // sale.
    const int trans = TransNo();
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    QString proposed, afterKeys, secondProposal, balanceShown, poleAfterFirst;
    // Starting at -1 tells a step that never ran from one that found no rows.
    int storedBeforeEscape = -1, storedAfterFirst = -1;
    ModalAnswer<TfrmPaymtClose> answer(
        std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
                                                           proposed = d.DBEdAmt->text();
                                                           // Digits fill the amount from the right as cents, so
                                                           // 1, 0, 0 reads 0000100 and means 1.00.
                                                           Keypad(d, QStringLiteral("100")); // 1.00 as cents
                                                           afterKeys = d.DBEdAmt->text();
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           // The first payment was less than the total, so the
                                                           // dialog is still open and this step finds it with
                                                           // one payment stored.
                                                           storedAfterFirst = StoredPayments(trans);
                                                           poleAfterFirst = Pole();
                                                           secondProposal = d.DBEdAmt->text();
                                                           d.lbPayment->setCurrentRow(1); // the card
                                                           Keypad(d, QStringLiteral("200"));
                                                           Key(d, Qt::Key_Return);
                                                       },
                                                       [&](TfrmPaymtClose &d) {
                                                           balanceShown = d.DBEdBalance->text();
                                                           storedBeforeEscape = StoredPayments(trans);
                                                           Key(d, Qt::Key_Escape);
                                                       }});
    const int result = tender->ShowForSale();

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(answer.closedLeftOver) << Messages().toStdString();
    EXPECT_EQ(afterKeys, QStringLiteral("0000100"));
    EXPECT_EQ(storedAfterFirst, 1) << Messages().toStdString();
    // The pole's two rows of 20 characters follow each other without a break: "Tendered", eight
    // spaces and "1.00" fill the first, and "Balance" begins the second.
    EXPECT_TRUE(poleAfterFirst.contains(QStringLiteral("Tendered        1.00Balance")))
        << poleAfterFirst.toStdString();
    // With a net of 4.79, 3.79 is left after the first payment: 3.79 x 20 = 75.8, rounded to 76,
    // and 76 / 20 = 3.80.
    EXPECT_DOUBLE_EQ(secondProposal.toDouble(), std::round((net - 1.00) * 20) / 20) << "the cash balance, rounded";
    // The balance is paid less net, so it is negative while money is owed, and it is not rounded
    // to 0.05: 3.00 - 4.79 = -1.79.
    EXPECT_NEAR(balanceShown.toDouble(), 3.00 - net, 1e-9);
    EXPECT_EQ(storedBeforeEscape, 2);

    // Escape has to undo the payments in three places: the stored rows, the open payment dataset
    // and the paid total on the sale. The sale and its two lines must stay.
    EXPECT_EQ(StoredPayments(trans), 0);
    EXPECT_EQ(form->Sale().tblsPymt.RecordCount(), 0);
    EXPECT_EQ(Front(QStringLiteral("Select SALES_PAID from POS_SALES Where SALES_TRANSNO = ?"), {trans}).toDouble(), 0);
    EXPECT_EQ(TransNo(), trans) << "the sale stays open";
    EXPECT_EQ(Lines().RecordCount(), 2);
}

TEST_F(PaymtCloseForm, CashAboveTheTotalCompletesTheSaleGivesChangeAndKicksTheDrawer) {
    RingUpTwoItems();
    DrawerToFile();
    // Has to be read now: completing the sale moves the header on to the next number.
    const int trans = TransNo();
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    QString proposed;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        proposed = d.DBEdAmt->text();
        Keypad(d, QStringLiteral("1000")); // 10.00
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    // A net of 4.79 is proposed as 4.80: 4.79 x 20 = 95.8, rounded to 96, and 96 / 20 = 4.80.
    EXPECT_EQ(proposed, QString::number(std::round(net * 20) / 20, 'f', 2)) << "cash rounds to 0.05";

    // A column name cannot be bound as a parameter, so it is put into the text, while the sale
    // number is bound to the question mark.
    auto stored = [&](const char *column) {
        return Front(QStringLiteral("Select %1 from POS_SALES Where SALES_TRANSNO = ?").arg(QLatin1String(column)),
                     {trans});
    };
    EXPECT_EQ(stored("SALES_COMPLETE").toString(), QStringLiteral("T"));
    // SALES_PAID keeps the full 10.00 handed over. With a net of 4.79 the change is 5.20, and
    // PYMT_ACTPAID keeps the difference, 4.80.
    EXPECT_DOUBLE_EQ(stored("SALES_PAID").toDouble(), 10.00);
    // Cash pays the total rounded to 0.05.
    const double cashTotal = std::round(net * 20) / 20;
    EXPECT_NEAR(stored("SALES_CHANGE").toDouble(), 10.00 - cashTotal, 1e-9);
    EXPECT_EQ(StoredPayments(trans), 1);
    EXPECT_NEAR(Front(QStringLiteral("Select PYMT_ACTPAID from POS_PAYMENT Where PYMT_TRANSNO = ?"), {trans}).toDouble(),
                cashTotal, 1e-9)
        << "the cash kept is the total, not the note";
    EXPECT_TRUE(Pole().contains(QStringLiteral("Tendered       10.00Changed")))
        << Pole().toStdString();
    EXPECT_TRUE(Drawer().startsWith(QByteArray("\x1b@"))) << "the drawer is kicked: printer reset, then the kick code";
    // The printer reset is two bytes, ESC and @, so anything longer shows that more was sent after
    // it.
    EXPECT_GT(Drawer().size(), 2);

    EXPECT_EQ(TransNo(), trans + 1) << "the next sale waits";
    EXPECT_EQ(Lines().RecordCount(), 0);
}

TEST_F(PaymtCloseForm, WithChangeInTwoCurrenciesTheRestOfTheChangeGoesOutInTheSecond) {
    RingUpTwoItems();
    form->Sale().Settings.MultiCurrencyChange = true;
    // Can only be set once RingUpTwoItems has made the tender form. The rate is how many units of
    // the second currency go to one of the first.
    tender->Conclusion().BalanceChangeRate = QStringLiteral("4000");
    const double net = Header().FieldByName("SALES_NETSALES")->AsFloat();
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        Keypad(d, QStringLiteral("1000")); // 10.00
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    }});
    EXPECT_EQ(tender->ShowForSale(), QDialog::Accepted) << Messages().toStdString();
    // 4.79 is 4.80 in cash: 5.20 change.
    ASSERT_NEAR(net, 4.79, 1e-9) << "the figures below are for a change of 5.20";
    // The finished sale is one number back, as the header already stands on the next one.
    EXPECT_NEAR(Front(QStringLiteral("Select SALES_CHANGE from POS_SALES Where SALES_TRANSNO = ?"), {TransNo() - 1})
                    .toDouble(),
                5.20, 1e-9);
    // 5.00 in the till's own currency, 0.20 x 4000 = 800 in the second.
    EXPECT_TRUE(Pole().contains(QStringLiteral("USD             5.00RIEL             800"))) << Pole().toStdString();
    EXPECT_FALSE(Pole().contains(QStringLiteral("Changed"))) << "the single-currency change text is not shown";
    EXPECT_TRUE(tender->Conclusion().ChangeDisplayText.contains(QStringLiteral("800")))
        << tender->Conclusion().ChangeDisplayText.toStdString();
}

} // namespace
