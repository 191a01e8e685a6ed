// A till killed while it concludes a member's cash sale: after a restart the
// databases hold the whole paid sale with the member's balance and log, or
// nothing of the payment at all - never a payment without its balance, nor
// a balance without its payment.
#include "payment/Conclusion.h"
#include "payment/PaymentScreen.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/FbDriver.h"
#include "sale/dm_KElv.h"
#include "support/CaseName.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const char *const kHomeVariable = "CONCLUSION_CHILD_HOME";
const char *const kStepVariable = "CONCLUSION_CHILD_STEP";

const char *const kPhasePrefix = "phase ";

// Stops the program for good: the parent kills it here.
[[noreturn]] void Hang(const QString &where) {
    std::printf("HANG %s\n", qPrintable(where));
    std::fflush(stdout);
    for (;;) QThread::sleep(1);
}

TillOptions HomeTill(const QString &home) {
    TillOptions options = TillOptions().DemoCashier();
    options.home = home;
    options.makeHome = false;
    return options;
}

// A member's sale of 3.20 paid with 5.00 cash.
void PayMemberSale(TillHarness &till, const std::function<void(const QString &)> &onStep = {}) {
    till.ConcludeCashSale({3.20}, 5.00, QStringLiteral("K1"), onStep);
}

// The child's side: runs only when the parent test starts this program again
// with a home; pays the member's sale, stopping for good at the named step of
// the write or phase of its commit over the two databases.
TEST(ConclusionChild, PaysAndWaitsToBeKilled) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QString::fromLatin1(kHomeVariable))) GTEST_SKIP() << "started by KilledConclusion only";
    TillHarness till(HomeTill(env.value(QString::fromLatin1(kHomeVariable))));
    const QString stopAt = env.value(QString::fromLatin1(kStepVariable));
    TFbDriver::OnCommitPhase = [&](const char *phase) {
        if (QString::fromLatin1(kPhasePrefix) + QString::fromLatin1(phase) == stopAt) Hang(stopAt);
    };
    PayMemberSale(till, [&](const QString &step) {
        if (step == stopAt) Hang(step);
    });
    TFbDriver::OnCommitPhase = nullptr;
    std::printf("NOT STOPPED\n");
    std::fflush(stdout);
}

class KilledConclusion : public ::testing::TestWithParam<const char *> {
protected:
    QVariant Value(const QString &file, const QString &sql) { return HomeDatabaseValue(home, file, sql); }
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
        app.ExecSQL(
            QStringLiteral("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE) values ('K1', 'MEMBER', 'S')"));
        app.Close();
    }

    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kHomeVariable), home);
    env.insert(QString::fromLatin1(kStepVariable), step);
    const TKilledChild child =
        RunChildAndKill(QStringLiteral("ConclusionChild.*"), env, QStringLiteral("HANG ") + step);
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    EXPECT_EQ(child.status, QProcess::CrashExit);

    // The restart finishes a commit cut between its phases before anything
    // else, says so in the audit roll, and the counter sells on.
    auto restart = std::make_unique<TillHarness>(HomeTill(home));
    const bool betweenPhases = step.startsWith(QLatin1String("phase "));
    QFile roll(QDir(home).filePath(QStringLiteral("Log/RCPT/S01/AUDITROLL/C01_Audit.txt")));
    const QString rollText = roll.open(QIODevice::ReadOnly) ? QString::fromUtf8(roll.readAll()) : QString();
    if (betweenPhases) {
        const QString outcome =
            step == QLatin1String("phase prepared") ? QStringLiteral("Rolled Back") : QStringLiteral("Committed");
        EXPECT_EQ(rollText.count(QStringLiteral(" ") + outcome), step == QLatin1String("phase prepared") ? 2 : 1)
            << rollText.toStdString();
        EXPECT_FALSE(rollText.contains(QStringLiteral("Left In Limbo"))) << rollText.toStdString();
    } else {
        EXPECT_FALSE(rollText.contains(QStringLiteral("Limbo"))) << rollText.toStdString();
    }
    PayMemberSale(*restart);
    restart.reset();

    const QString front = QStringLiteral("Data/FRONTPOS.FDB"), stock = QStringLiteral("Office/POSSTK.FDB");
    // The killed sale (whole or absent) and the sale of the restart beside it.
    const bool whole = step == QLatin1String("commit") || step == QLatin1String("phase one committed");
    const int sales = whole ? 2 : 1;
    EXPECT_EQ(Value(front, QStringLiteral("Select count(*) from POS_PAYMENT")).toInt(), sales);
    EXPECT_EQ(Value(front, QStringLiteral("Select count(*) from POS_SALES Where SALES_COMPLETE = 'T'")).toInt(), sales);
    EXPECT_EQ(Value(front, QStringLiteral("Select count(*) from POS_SALES")).toInt(), sales);
    EXPECT_DOUBLE_EQ(Value(front, QStringLiteral("Select coalesce(sum(SALES_PAID), 0) from POS_SALES")).toDouble(),
                     5.00 * sales);
    EXPECT_DOUBLE_EQ(
        Value(stock, QStringLiteral("Select CB_TSALESAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'K1'")).toDouble(),
        3.20 * sales)
        << "the member's balance goes with the payments";
    EXPECT_DOUBLE_EQ(
        Value(stock, QStringLiteral("Select sum(CB_SALESAMT) from SAL_CUSTOMER_LOG Where CB_CODE = 'K1'")).toDouble(),
        3.20 * sales);
}

// Stopped inside the write (the sale written, the balances written), between
// the two phases of its commit over the front and the stock database (both
// prepared; the front committed, the stock prepared), or once both committed.
INSTANTIATE_TEST_SUITE_P(Steps, KilledConclusion,
                         ::testing::Values("sale", "completion", "phase prepared", "phase one committed", "commit"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return CaseName({QStringLiteral("at"), QString::fromLatin1(i.param)});
                         });

} // namespace

// Killed as any page write begins inside the commit call of either part of
// the sale's commit (the front, then the stock database): after a restart
// nothing is left in limbo, the counter sells, and the killed sale is whole
// in both databases with the member's balance, or absent from both.
TEST(KilledInsideConclusionCommit, LeavesTheWholePaidSaleOrNoneOfIt) {
    TempDir dir;
    const QString made = dir.File(QStringLiteral("made"));
    MakeTestHome(made);
    {
        TDatabase app(QStringLiteral("KilledSetup"));
        app.SetParam(QStringLiteral("SERVER NAME"), QDir(made).filePath(QStringLiteral("Office/POSAPP.FDB")));
        app.Open();
        app.ExecSQL(
            QStringLiteral("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE) values ('K1', 'MEMBER', 'S')"));
        app.Close();
    }
    const QString child = QStringLiteral("ConclusionChild.*");
    auto childEnv = [](const QString &home) {
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kHomeVariable), home);
        env.insert(QString::fromLatin1(kStepVariable), QStringLiteral("none"));
        return env;
    };
    std::vector<TCommitPart> parts;
    {
        const QString survey = dir.File(QStringLiteral("survey"));
        ASSERT_TRUE(CopyHome(made, survey));
        // The sale's own commit is the last one of the child's run.
        parts = LastCommitOfChild(child, childEnv(survey));
    }
    ASSERT_EQ(parts.size(), 2u) << "the front and the stock database";
    int killed = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        for (int write = 0; write < parts[part].writes; ++write) {
            SCOPED_TRACE(QStringLiteral("part %1 write %2").arg(part).arg(write).toStdString());
            const QString home = dir.File(QStringLiteral("home%1_%2").arg(part).arg(write));
            ASSERT_TRUE(CopyHome(made, home));
            const TKilledChild run = RunChildStoppedInCommit(child, childEnv(home), parts[part].index, write);
            if (!run.reached) continue;
            ++killed;
            {
                auto restart = std::make_unique<TillHarness>(HomeTill(home));
                QFile roll(QDir(home).filePath(QStringLiteral("Log/RCPT/S01/AUDITROLL/C01_Audit.txt")));
                const QString rollText = roll.open(QIODevice::ReadOnly) ? QString::fromUtf8(roll.readAll()) : QString();
                EXPECT_FALSE(rollText.contains(QStringLiteral("Left In Limbo"))) << rollText.toStdString();
                PayMemberSale(*restart);
            }
            const QString front = QStringLiteral("Data/FRONTPOS.FDB"), stock = QStringLiteral("Office/POSSTK.FDB");
            const int sales =
                HomeDatabaseValue(home, front,
                                  QStringLiteral("Select count(*) from POS_SALES Where SALES_COMPLETE = 'T'"))
                    .toInt();
            EXPECT_TRUE(sales == 1 || sales == 2) << sales;
            // Once the stock part's commit had begun, the front's was done.
            if (part > 0) {
                EXPECT_EQ(sales, 2);
            }
            EXPECT_EQ(HomeDatabaseValue(home, front, QStringLiteral("Select count(*) from POS_PAYMENT")).toInt(),
                      sales);
            EXPECT_DOUBLE_EQ(
                HomeDatabaseValue(home, stock,
                                  QStringLiteral("Select CB_TSALESAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'K1'"))
                    .toDouble(),
                3.20 * sales)
                << "the member's balance goes with the payments";
            QDir(home).removeRecursively();
        }
    }
    EXPECT_GE(killed, 2);
}
