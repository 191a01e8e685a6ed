// A till killed while it concludes a member's cash sale: after a restart the
// databases hold the whole paid sale with the member's balance and log, or
// nothing of the payment at all - never a payment without its balance, nor
// a balance without its payment.
#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "support/CaseName.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char *const kHomeVariable = "CONCLUSION_CHILD_HOME";
const char *const kStepVariable = "CONCLUSION_CHILD_STEP";

// The child's side: runs only when the parent test starts this program again
// with a home; rings up a member's sale of 3.20 and pays it with 5.00 cash,
// stopping for good at the named step of the write.
TEST(ConclusionChild, PaysAndWaitsToBeKilled) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QString::fromLatin1(kHomeVariable))) GTEST_SKIP() << "started by KilledConclusion only";
    TillOptions options = TillOptions().DemoCashier();
    options.home = env.value(QString::fromLatin1(kHomeVariable));
    options.makeHome = false;
    TillHarness till(options);
    TdmKELV &sale = till.CreateSale();
    till.StartSale();
    till.AddLine(QStringLiteral("1002"), 1, 3.20);
    till.TotalFromLines();
    TDataSet &h = sale.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_CUSTOMERID")->SetAsString(QStringLiteral("K1"));

    payment::TPaymentScreen screen(sale);
    screen.DecimalEntry = false;
    screen.LoadPaymentTypes(QStringLiteral("S01"));
    screen.PreparePayment();
    screen.PaymentReady = true;
    payment::TConclusion conclusion(screen);
    conclusion.Hooks.PoleDisplay = [](const QString &) {};
    const QString stopAt = env.value(QString::fromLatin1(kStepVariable));
    conclusion.OnWriteStep = [&](const QString &step) {
        if (step != stopAt) return;
        std::printf("HANG %s\n", qPrintable(step));
        std::fflush(stdout);
        for (;;) QThread::sleep(1);
    };
    screen.AmountText = QStringLiteral("5.00");
    conclusion.Run();
    std::printf("NOT STOPPED\n");
    std::fflush(stdout);
}

class KilledConclusion : public ::testing::TestWithParam<const char *> {
protected:
    QVariant Value(const QString &file, const QString &sql, const QVariantList &params = {}) {
        TDatabase db(QStringLiteral("KilledCheck"));
        db.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath(file));
        db.Open();
        const QVariant v = db.SelectValue(sql, params);
        db.Close();
        return v;
    }
    TempDir dir;
    QString home = dir.File(QStringLiteral("home"));
};

TEST_P(KilledConclusion, LeavesTheWholePaidSaleOrNoneOfIt) {
    const QString step = QString::fromLatin1(GetParam());
    MakeTestHome(home);
    {
        TDatabase app(QStringLiteral("KilledSetup"));
        app.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath(QStringLiteral("Office/POSAPP.FDB")));
        app.Open();
        app.ExecSQL(QStringLiteral("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE) values ('K1', 'MEMBER', 'S')"));
        app.Close();
    }

    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kHomeVariable), home);
    env.insert(QString::fromLatin1(kStepVariable), step);
    const TKilledChild child =
        RunChildAndKill(QStringLiteral("ConclusionChild.*"), env, QStringLiteral("HANG ") + step);
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString() << "; errors: " << child.errors.toStdString();
    EXPECT_EQ(child.status, QProcess::CrashExit);

    const QString front = QStringLiteral("Data/FRONTPOS.FDB"), stock = QStringLiteral("Office/POSSTK.FDB");
    const int payments = Value(front, QStringLiteral("Select count(*) from POS_PAYMENT")).toInt();
    const QVariant complete = Value(front, QStringLiteral("Select max(SALES_COMPLETE) from POS_SALES"));
    const QVariant paid = Value(front, QStringLiteral("Select coalesce(sum(SALES_PAID), 0) from POS_SALES"));
    const QVariant sales = Value(stock, QStringLiteral("Select CB_TSALESAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'K1'"));
    const int logRows =
        Value(stock, QStringLiteral("Select count(*) from SAL_CUSTOMER_LOG Where CB_CODE = 'K1' and CB_SALESAMT <> 0"))
            .toInt();
    if (step == QLatin1String("commit")) {
        EXPECT_EQ(payments, 1);
        EXPECT_EQ(complete.toString(), QStringLiteral("T"));
        EXPECT_DOUBLE_EQ(paid.toDouble(), 5.00);
        EXPECT_DOUBLE_EQ(sales.toDouble(), 3.20);
        EXPECT_EQ(logRows, 1);
    } else {
        EXPECT_EQ(payments, 0);
        EXPECT_NE(complete.toString(), QStringLiteral("T"));
        EXPECT_DOUBLE_EQ(paid.toDouble(), 0);
        EXPECT_TRUE(sales.isNull()) << "no balance without its payment: " << sales.toString().toStdString();
        EXPECT_EQ(logRows, 0);
    }
}

// Stopped inside the write (the sale written, the balances written) or once
// both databases committed.
INSTANTIATE_TEST_SUITE_P(Steps, KilledConclusion, ::testing::Values("sale", "completion", "commit"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return CaseName({QStringLiteral("at"), QString::fromLatin1(i.param)});
                         });

} // namespace
