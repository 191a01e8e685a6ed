// The promotion engine on the real sales screen (NEW_SALES_DISC on) with the
// demo promotions: the water's "any 3 for 4.00" entered with a quantity, the
// discount board below the lines, the item void, and the 5 % sales value
// discount that lives on the lines only while the payment screen is open.
#include "support/ScreenFormFixture.h"

#include "payment/forms/frm_PaymtClose.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50, "any 3 for 4.00"
const QString kMilk = QStringLiteral("9555000010074");  // 5.60, only the sales value discount

class NewSalesDiscScreen : public ScreenFormFixture {
protected:
    void BeforeForm() override {
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                     QStringLiteral("NEW_SALES_DISC"), QStringLiteral("1"));
        SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"),
                                                     QStringLiteral("DISPLAY CURRENCY SYMBOL"), QStringLiteral("$"));
    }

    double H(const char *f) { return Header().FieldByName(f)->AsFloat(); }
    // Each line as "quantity x price - discount".
    QStringList LineTexts() {
        QStringList out;
        for (Lines().First(); !Lines().Eof(); Lines().Next())
            out << QStringLiteral("%1 x %2 - %3")
                       .arg(Lines().FieldByName("SDTL_QTY")->AsFloat())
                       .arg(Lines().FieldByName("SDTL_SELLPRICE")->AsFloat(), 0, 'f', 2)
                       .arg(Lines().FieldByName("SDTL_DISCAMT")->AsFloat(), 0, 'f', 2);
        return out;
    }
    double Sum(const char *field) {
        double s = 0;
        for (Lines().First(); !Lines().Eof(); Lines().Next()) s += Lines().FieldByName(field)->AsFloat();
        return s;
    }
    // The board as the cashier reads it: description | promotion | balance.
    QStringList Board() {
        QStringList out;
        QTreeWidget *list = form->lvResult;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *e = list->topLevelItem(i);
            out << QStringList{e->text(0), e->text(1), e->text(2), e->text(3)}.join(QLatin1Char('|'));
        }
        return out;
    }
    int WorkRows(const char *table) {
        return Front(QStringLiteral("select count(*) from ") + QString::fromLatin1(table) +
                         QStringLiteral(" where PM_STORE = ? and PM_CTRNO = ? and PM_TRANSNO = ?"),
                     {Header().FieldByName("SALES_STORE")->AsString(), Header().FieldByName("SALES_CTRNO")->AsString(),
                      Header().FieldByName("SALES_TRANSNO")->AsInteger()})
            .toInt();
    }
};

TEST_F(NewSalesDiscScreen, AQuantityEntryOfThreeWatersSellsThemForFour) {
    Type(QStringLiteral("3*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 3) << Messages().toStdString();
    // The three share 4.00: 1.33, 1.33 and 1.34 of 1.50 each.
    EXPECT_EQ(LineTexts(), (QStringList{"1 x 1.50 - 0.17", "1 x 1.50 - 0.17", "1 x 1.50 - 0.16"}));
    EXPECT_NEAR(Sum("SDTL_NETPRICE"), 4.00, 1e-9);
    EXPECT_NEAR(H("SALES_GROSS"), 4.00, 1e-9);
    EXPECT_TRUE(Board().isEmpty()) << "the promotion is reached: nothing more to buy";
}

TEST_F(NewSalesDiscScreen, TheBoardShowsWhatIsLeftToBuyAndFollowsTheVoids) {
    Type(QStringLiteral("2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    EXPECT_NEAR(Sum("SDTL_DISCAMT"), 0, 1e-9) << "two of three earn nothing yet";
    const QString entry = QStringLiteral("0000200001|[ ITEM DISCOUNT ]|MINERAL WATER ANY 3 FOR 4.00|");
    EXPECT_EQ(Board(), QStringList{entry + QStringLiteral("+ 1")});

    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 3);
    EXPECT_NEAR(H("SALES_GROSS"), 4.00, 1e-9);
    EXPECT_TRUE(Board().isEmpty());

    // Voiding a unit breaks the three: the other two go back to their price.
    Lines().Last();
    ASSERT_TRUE(form->RunAction(QStringLiteral("Void Item")));
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    EXPECT_NEAR(Sum("SDTL_DISCAMT"), 0, 1e-9);
    EXPECT_NEAR(H("SALES_GROSS"), 3.00, 1e-9);
    EXPECT_EQ(Board(), QStringList{entry + QStringLiteral("+ 1")});
    EXPECT_EQ(WorkRows("PRCS_SALESDISCDTL"), 2);

    // The last lines gone, the sale's promotion rows go with them.
    for (int i = 0; i < 2; ++i) {
        Lines().Last();
        form->RunAction(QStringLiteral("Void Item"));
        Settle();
    }
    ASSERT_EQ(Lines().RecordCount(), 0) << Messages().toStdString();
    EXPECT_EQ(WorkRows("PRCS_SALESDISC"), 0);
    EXPECT_EQ(WorkRows("PRCS_SALESDISCDTL"), 0);
    EXPECT_TRUE(Board().isEmpty());
}

TEST_F(NewSalesDiscScreen, TenderAppliesTheSalesValueDiscountAndLeavingThePaymentTakesItOff) {
    Type(QStringLiteral("9*") + kMilk); // 50.40 before tax: the 50.00 target is reached
    ASSERT_EQ(Lines().RecordCount(), 9) << Messages().toStdString();
    EXPECT_NEAR(Sum("SDTL_DISCAMT"), 0, 1e-9) << "the bill discount waits for the tender key";
    const double net = H("SALES_NETSALES");

    QStringList atPayment;
    double grossAtPayment = 0;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        atPayment = LineTexts();
        grossAtPayment = H("SALES_GROSS");
        QTest::keyClick(d.lbPayment, Qt::Key_Escape);
    }});
    form->RunAction(QStringLiteral("Tender"));
    Settle();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();

    // 5 % of 50.40 is 2.52, shared by the nine lines as 0.28 each.
    EXPECT_EQ(atPayment, QStringList(9, QStringLiteral("1 x 5.60 - 0.28")));
    EXPECT_NEAR(grossAtPayment, 47.88, 1e-9);

    // Cancelled: the lines are back at their price, the sale as it was.
    ASSERT_EQ(Lines().RecordCount(), 9);
    EXPECT_EQ(LineTexts(), QStringList(9, QStringLiteral("1 x 5.60 - 0.00")));
    for (Lines().First(); !Lines().Eof(); Lines().Next())
        EXPECT_NEAR(Lines().FieldByName("SDTL_PROFIT")->AsFloat(), 5.60, 1e-9);
    EXPECT_NEAR(H("SALES_GROSS"), 50.40, 1e-9);
    EXPECT_NEAR(H("SALES_NETSALES"), net, 1e-9);
}

TEST_F(NewSalesDiscScreen, ASaleShortOfTheTargetTendersWithoutTheDiscount) {
    Type(QStringLiteral("8*") + kMilk); // 44.80 before tax
    ASSERT_EQ(Lines().RecordCount(), 8) << Messages().toStdString();
    ASSERT_EQ(Board().size(), 1);
    EXPECT_TRUE(Board().first().startsWith(QStringLiteral("0000200005|[ BILL DISCOUNT ]|")));
    EXPECT_TRUE(Board().first().section(QLatin1Char('|'), 3).startsWith(QStringLiteral("+ $ ")));

    double discountAtPayment = -1;
    ModalAnswer<TfrmPaymtClose> answer(std::vector<ModalAnswer<TfrmPaymtClose>::Step>{[&](TfrmPaymtClose &d) {
        discountAtPayment = Sum("SDTL_DISCAMT");
        QTest::keyClick(d.lbPayment, Qt::Key_Escape);
    }});
    form->RunAction(QStringLiteral("Tender"));
    Settle();
    ASSERT_TRUE(answer.Ran()) << Messages().toStdString();
    EXPECT_NEAR(discountAtPayment, 0, 1e-9);
    EXPECT_NEAR(H("SALES_GROSS"), 44.80, 1e-9);
}

} // namespace

// A purchase-with-purchase line of the engine saves the engine's price of
// its row (the item's regular price) less what the line sells it for, and
// the receipt's total saving shows it: the sale module asks the screen's
// engine.
TEST_F(NewSalesDiscScreen, AWithPurchaseLineAddsTheEnginesSavingToTheReceipt) {
    TdmKELV &sale = form->Sale();
    sale.Settings.PrintTotalSaving = true;
    sale.Settings.TotalSaving = QStringLiteral("YOU SAVED");
    Scan(QStringLiteral("9555000010081")); // the weekly magazine, 8.00
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    const QString link = Lines().FieldByName("SDTL_PLULINKID")->AsString();
    // The engine's unit row of the magazine at its regular 8.00 ...
    TDatabase::FindByAlias(QStringLiteral("DBData"))
        ->ExecSQL(QStringLiteral("insert into PRCS_SALESDISCDTL (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_RNO, PM_PROMCODE, "
                                 "PM_PLULINKID, PM_PROMTYPE, PM_QTY, PM_SELLPRICE, PM_NETPRICE, PM_PLUPRICE, "
                                 "PM_PLUWEIGHT, PM_DISCAMT) values (?, ?, ?, 1, '0000300001', ?, 'PWP', 1, 8, 8, "
                                 "'', '', 0)"),
                  {Header().FieldByName("SALES_STORE")->AsString(), Header().FieldByName("SALES_CTRNO")->AsString(),
                   Header().FieldByName("SALES_TRANSNO")->AsInteger(), link});
    // ... and its line, taken with purchase at 5.00.
    Lines().Edit();
    Lines().FieldByName("SDTL_WITHPURCHASE")->SetAsString(QStringLiteral("300001"));
    Lines().FieldByName("SDTL_SURVEY4")->SetAsInteger(300001);
    Lines().FieldByName("SDTL_SURVEY5")->SetAsInteger(1);
    Lines().FieldByName("SDTL_SELLPRICE")->SetAsFloat(5);
    Lines().Post();

    EXPECT_NEAR(sale.CalcTotalSaving(), 3.00, 1e-9);
    const QString saving = sale.ComposeTotalSavingLine();
    EXPECT_TRUE(saving.contains(QStringLiteral("** YOU SAVED $ 3.00 **"))) << saving.toStdString();
}
