// A till killed inside the commit of a customer's debt payment (the
// payment row on the front database, the balance and its log on the stock
// database): after a restart nothing is left in limbo, the counter takes the
// next payment, and the debt is lowered by exactly the payments stored.
#include "payment/CustomerPayment.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"
#include "support/KilledTill.h"
#include "support/PaymentViewDoubles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using killedtill::OnHome;

// 50.00 cash off the debt of the demo debt customer D001.
void PayDebt(TillHarness &till) {
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO POS002")};
    till.CreateSale();
    till.StartSale();
    ASSERT_TRUE(dmFCustomer->OpenCustomer(QStringLiteral("D001")));
    TDataSet &h = till.sale->tblSales;
    // Edit is called only from the browse state, because a header that is already being edited or
    // inserted must not be switched again. The customer has to be on the header before the payment
    // starts.
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName(QStringLiteral("SALES_CUSTOMERID"))->SetAsString(QStringLiteral("D001"));
    payment::TNullCustomerPaymentView view;
    TPaymentDevicesDouble devices;
    payment::TCustomerPayment pay(*till.sale, view, devices);
    pay.Start(QStringLiteral("D-"), false, 50.00);
    ASSERT_TRUE(pay.SelectCaption(QStringLiteral("Cash")));
    pay.AmountText = QStringLiteral("50.00");
    // Fifty is tendered against a payment started for 50.00, so it is Finished even if the
    // customer owes more.
    EXPECT_EQ(pay.Conclude(), payment::TCustomerPayment::TResult::Finished);
}

using CustomerPaymentChild = killedtill::TillChild;

// The test of this name is what the killing test below runs as a child process. The line at its
// end appears only when the process lived through the whole payment; it is flushed at once so that
// buffering cannot hold it back.
TEST_F(CustomerPaymentChild, PaysADebt) {
    TillHarness till(OnHome(home));
    ui::ScriptedUi answers;
    PayDebt(till);
    std::printf("NOT STOPPED\n");
    std::fflush(stdout);
}

class KilledCustomerPayment : public killedtill::KilledTill {
protected:
    // The home is made once for the suite; the test below reads its starting values from it.
    static void SetUpTestSuite() { MakeHome(); }
};

TEST_F(KilledCustomerPayment, InsideEachCommitCallLeavesThePaymentWithItsBalanceOrNeither) {
    const QString made = Made();
    const QString stock = QStringLiteral("Office/POSSTK.FDB"), front = QStringLiteral("Data/FRONTPOS.FDB");
    const double debtBefore =
        HomeDatabaseValue(made, stock,
                          QStringLiteral("Select CB_TDEBTAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'D001'"))
            .toDouble();
    // The log keeps a row per customer and day: what one payment adds there.
    const QString logged =
        QStringLiteral("Select coalesce(sum(CB_DEBTAMT), 0) from SAL_CUSTOMER_LOG Where CB_CODE = 'D001'");
    // Taken as a sum, not as a number of rows: a second payment on the same day may change the
    // day's row without adding one.
    const double loggedBefore = HomeDatabaseValue(made, stock, logged).toDouble();
    double loggedByOne = 0;
    const QString child = QStringLiteral("CustomerPaymentChild.*");
    // Lets one payment go through and lists the parts of its last commit, which are the points to
    // kill at.
    const std::vector<TCommitPart> parts = SurveyLastCommit(child);
    {
        const QString survey = dir.File(QStringLiteral("survey"));
        EXPECT_DOUBLE_EQ(
            HomeDatabaseValue(survey, stock,
                              QStringLiteral("Select CB_TDEBTAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'D001'"))
                .toDouble(),
            debtBefore - 50);
        // What one payment adds to the log is measured from the survey run, not assumed. It must
        // differ from zero, or the comparison of the log further down would prove nothing.
        loggedByOne = HomeDatabaseValue(survey, stock, logged).toDouble() - loggedBefore;
        EXPECT_NE(loggedByOne, 0);
    }
    ASSERT_EQ(parts.size(), 2u) << "the front and the stock database";
    const int killed = KillInsideEachCommitCall(child, parts, [&](const QString &home, size_t part) {
        {
            // The block ends the restarted till before the values are read from its databases.
            TillHarness restart(OnHome(home));
            ui::ScriptedUi answers;
            const QString rollText = killedtill::AuditRoll(home);
            EXPECT_FALSE(rollText.contains(QStringLiteral("Left In Limbo"))) << rollText.toStdString();
            // Pays a second time after the restart. The killed payment either came through or
            // vanished whole, so the home then holds two payments or one.
            PayDebt(restart);
        }
        const int payments =
            HomeDatabaseValue(home, front, QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_STATUS = 'D-'"))
                .toInt();
        EXPECT_TRUE(payments == 1 || payments == 2) << payments;
        // Once a kill falls after the first part, the payment must have survived and be completed
        // at the restart, so one row is no longer acceptable.
        if (part > 0) {
            EXPECT_EQ(payments, 2);
        }
        // The debt must match the rows counted on the other database: with two rows it is 100
        // lower, with one row 50. A payment stored in only one of the two databases fails here or
        // at the log.
        EXPECT_DOUBLE_EQ(
            HomeDatabaseValue(home, stock,
                              QStringLiteral("Select CB_TDEBTAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'D001'"))
                .toDouble(),
            debtBefore - 50 * payments);
        EXPECT_DOUBLE_EQ(HomeDatabaseValue(home, stock, logged).toDouble(), loggedBefore + loggedByOne * payments);
    });
    // Guards against a pass without a single kill, since the checks above run only inside the
    // callback.
    EXPECT_GE(killed, 2);
}

} // namespace
