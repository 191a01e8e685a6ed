// A till killed after a part payment, on a counter that has sold, suspended,
// recalled and voided earlier in the day: at the next start the sales screen
// brings that sale back with its lines and the payment taken, and the rest
// can be paid. The money taken is never left behind in an open sale that
// nothing shows.
#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "support/PaymentViewDoubles.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "support/KilledTill.h"

#include <QDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using killedtill::OnHome;

// Pays the current sale of the till through the payment screen's conclusion,
// as the tender does with the amount typed.
void PayThroughTender(TdmKELV &sale, const QString &amount) {
    // The receipt printed by the sale module, as the program prints it.
    TPaymentDoubles doubles;
    doubles.Devices.PrintingSale = &sale;
    payment::TPaymentScreen screen(sale, doubles.Views());
    screen.DecimalEntry = false;
    screen.LoadPaymentTypes(QStringLiteral("S01"));
    screen.PreparePayment();
    screen.PaymentReady = true;
    payment::TConclusion conclusion(screen);
    screen.AmountText = amount;
    conclusion.Run();
}

// The child's side: a day of sales on the counter, then a sale of 19.20 of
// which 10.00 is paid, and the till stands still until it is killed.
using InterruptedSaleChild = killedtill::TillChild;

TEST_F(InterruptedSaleChild, PaysPartAndWaitsToBeKilled) {
    ui::ScriptedUi cashier;
    TillHarness till(OnHome(home));
    TdmKELV &sale = till.CreateSale();
    TDatabase &front = *sale.tblSales.Database();

    // Earlier sales of the day: one finished, one voided afterwards, one
    // suspended and recalled (the suspended row is taken by the recall), one
    // still suspended.
    const QString keys = QStringLiteral(" Where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and SALES_TRANSNO = ?");
    const int finished = till.PostCashSale({1.00, 2.00});
    till.Complete();
    const int voided = till.PostCashSale({4.00});
    till.Complete();
    front.ExecSQL(QStringLiteral("Update POS_SALES set SALES_STATUS = 'TV'") + keys, {voided});
    const int recalled = till.PostCashSale({5.00});
    till.Complete();
    front.ExecSQL(QStringLiteral("Update POS_SALES set SALES_STATUS = 'SP', SALES_COMPLETE = 'T'") + keys, {recalled});
    const int suspended = till.PostCashSale({6.00});
    till.Complete();
    front.ExecSQL(QStringLiteral("Update POS_SALES set SALES_STATUS = 'SP', SALES_COMPLETE = 'F'") + keys, {suspended});
    Q_UNUSED(finished);

    till.StartSale();
    till.AddLine(QStringLiteral("1010"), 2, 8.00);
    till.AddLine(QStringLiteral("1002"), 1, 3.20);
    till.TotalFromLines();
    const int trans = sale.tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    PayThroughTender(sale, QStringLiteral("10.00"));
    Hang(QStringLiteral("PAID %1").arg(trans));
}

class InterruptedSale : public killedtill::KilledTill {
protected:
    static void SetUpTestSuite() { MakeHome(); }
};

TEST_F(InterruptedSale, ComesBackWithItsPaymentAfterAKillAndIsPaidInFull) {
    const QString home = dir.File(QStringLiteral("home"));
    ASSERT_TRUE(CopyHome(Made(), home));

    const TKilledChild child =
        RunChildAndKill(QStringLiteral("InterruptedSaleChild.*"), ChildOn(home), QStringLiteral("HANG PAID "));
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    const int trans =
        child.output.section(QStringLiteral("PAID "), 1).trimmed().section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GT(trans, 0);

    ui::ScriptedUi cashier;
    TillHarness till(OnHome(home));
    TdmKELV &sale = till.CreateSale();
    {
        TSalesScreenSettings settings;
        screen::TNullSalesScreenView view;
        screen::TNullSalesScreenPromotions promotions;
        screen::TSalesScreen screen(sale, settings, view, promotions);
        screen.Show();
        TDataSet &h = sale.tblSales;
        EXPECT_EQ(h.FieldByName("SALES_TRANSNO")->AsInteger(), trans) << "the screen opened another sale";
        EXPECT_EQ(h.FieldByName("SALES_COMPLETE")->AsString(), QStringLiteral("F"));
        EXPECT_EQ(sale.TblSalesDtl.RecordCount(), 2) << "its lines";
        ASSERT_EQ(sale.tblsPymt.RecordCount(), 1) << "its part payment";
        EXPECT_DOUBLE_EQ(sale.tblsPymt.FieldByName("PYMT_PAYAMT")->AsFloat(), 10.00);
        EXPECT_TRUE(cashier.Texts().join(QStringLiteral(" | ")).isEmpty() ||
                    !cashier.Texts().join(QStringLiteral(" | ")).contains(QStringLiteral("Not Found")));

        // The rest is paid and the sale is finished.
        PayThroughTender(sale, QStringLiteral("9.20"));
    }
    TDatabase &front = *sale.tblSales.Database();
    const QVariantList key{trans};
    EXPECT_DOUBLE_EQ(front
                         .SelectValue(QStringLiteral("Select SALES_PAID from POS_SALES Where SALES_STORE = 'S01' and "
                                                     "SALES_CTRNO = 'C01' and SALES_TRANSNO = ?"),
                                      key)
                         .toDouble(),
                     19.20);
    EXPECT_EQ(front
                  .SelectValue(QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_STORE = 'S01' and "
                                              "PYMT_CTRNO = 'C01' and PYMT_TRANSNO = ?"),
                               key)
                  .toInt(),
              2);
    EXPECT_EQ(front
                  .SelectValue(QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = 'S01' and "
                                              "SALES_CTRNO = 'C01' and SALES_STATUS = 'NS' and SALES_COMPLETE = 'F' "
                                              "and SALES_TRANSNO <> ? and SALES_PAID <> 0"),
                               key)
                  .toInt(),
              0)
        << "no other sale with money on it is left open";
}

} // namespace
