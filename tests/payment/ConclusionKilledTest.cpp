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
#include "support/KilledTill.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using killedtill::AuditRoll;
using killedtill::OnHome;

const char *const kPhasePrefix = "phase ";

// A member's sale of 3.20 paid with 5.00 cash.
void PayMemberSale(TillHarness &till, const std::function<void(const QString &)> &onStep = {}) {
    till.ConcludeCashSale({3.20}, 5.00, QStringLiteral("K1"), onStep);
}

// The child's side: runs only when the parent test starts this program again
// with a home; pays the member's sale, stopping for good at the named step of
// the write or phase of its commit over the two databases.
using ConclusionChild = killedtill::TillChild;

TEST_F(ConclusionChild, PaysAndWaitsToBeKilled) {
    TillHarness till(OnHome(home));
    const QString stopAt = step;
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

// The demo home with the member K1, made once for the suite.
class KilledMemberSale : public killedtill::KilledTill {
protected:
    static void SetUpTestSuite() {
        MakeHome();
        TDatabase app(QStringLiteral("KilledSetup"));
        app.SetParam(QStringLiteral("SERVER NAME"), QDir(Made()).filePath(QStringLiteral("Office/POSAPP.FDB")));
        app.Open();
        app.ExecSQL(
            QStringLiteral("Insert into MAS_CUSTOMER (M_CODE, M_DESC, M_LIMITTYPE) values ('K1', 'MEMBER', 'S')"));
        app.Close();
    }
};

class KilledConclusion : public KilledMemberSale, public ::testing::WithParamInterface<const char *> {
protected:
    QVariant Value(const QString &file, const QString &sql) { return HomeDatabaseValue(home, file, sql); }
    QString home = dir.File(QStringLiteral("home"));
};

TEST_P(KilledConclusion, LeavesTheWholePaidSaleOrNoneOfIt) {
    const QString step = QString::fromLatin1(GetParam());
    ASSERT_TRUE(CopyHome(Made(), home));

    const TKilledChild child =
        RunChildAndKill(QStringLiteral("ConclusionChild.*"), ChildOn(home, step), QStringLiteral("HANG ") + step);
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    EXPECT_EQ(child.status, QProcess::CrashExit);

    // The restart finishes a commit cut between its phases before anything
    // else, says so in the audit roll, and the counter sells on.
    auto restart = std::make_unique<TillHarness>(OnHome(home));
    const bool betweenPhases = step.startsWith(QLatin1String("phase "));
    const QString rollText = AuditRoll(home);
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

// Killed as any page write begins inside the commit call of either part of
// the sale's commit (the front, then the stock database): after a restart
// nothing is left in limbo, the counter sells, and the killed sale is whole
// in both databases with the member's balance, or absent from both.
class KilledInsideConclusionCommit : public KilledMemberSale {};

TEST_F(KilledInsideConclusionCommit, LeavesTheWholePaidSaleOrNoneOfIt) {
    const QString child = QStringLiteral("ConclusionChild.*"), noStep = QStringLiteral("none");
    // The sale's own commit is the last one of the child's run.
    const std::vector<TCommitPart> parts = SurveyLastCommit(child, QStringLiteral("survey"), noStep);
    ASSERT_EQ(parts.size(), 2u) << "the front and the stock database";
    const int killed = KillInsideEachCommitCall(
        child, parts,
        [](const QString &home, size_t part) {
            {
                auto restart = std::make_unique<TillHarness>(OnHome(home));
                const QString rollText = AuditRoll(home);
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
        },
        noStep);
    EXPECT_GE(killed, 2);
}

// The recovery finishes the parts one after the other; each resolution is on
// the audit roll before the next begins, so a start stopped halfway leaves
// word of what it did, and the next start finishes the rest.
using RecoveryChild = killedtill::TillChild;

TEST_F(RecoveryChild, StartsAndWaitsToBeKilled) {
    TillHarness till(OnHome(home));
    std::printf("NOT STOPPED\n");
    std::fflush(stdout);
}

class StoppedRecovery : public KilledMemberSale {};

TEST_F(StoppedRecovery, WroteEachResolutionAsItWasMade) {
    const QString home = dir.File(QStringLiteral("home"));
    ASSERT_TRUE(CopyHome(Made(), home));
    const QString prepared = QStringLiteral("phase prepared");
    ASSERT_TRUE(RunChildAndKill(QStringLiteral("ConclusionChild.*"), ChildOn(home, prepared),
                                QStringLiteral("HANG ") + prepared)
                    .reached);

    // Both parts are prepared: the start rolls back the front's, then is
    // stopped as it begins on the stock's.
    QProcessEnvironment stopped = WithStopLibrary(ChildOn(home));
    stopped.insert(QStringLiteral("POS_RESOLVE_STOP"), QStringLiteral("1"));
    const TKilledChild start =
        RunChildAndKill(QStringLiteral("RecoveryChild.*"), stopped, QStringLiteral("HANG resolve 1"));
    ASSERT_TRUE(start.reached) << "output: " << start.output.toStdString()
                               << "; errors: " << start.errors.toStdString();
    QString roll = AuditRoll(home);
    EXPECT_EQ(roll.count(QStringLiteral("Limbo Trn# ")), 1) << roll.toStdString();
    EXPECT_EQ(roll.count(QStringLiteral(" Rolled Back")), 1) << roll.toStdString();

    TillHarness(OnHome(home)).Close();
    roll = AuditRoll(home);
    EXPECT_EQ(roll.count(QStringLiteral(" Rolled Back")), 2) << roll.toStdString();
    EXPECT_FALSE(roll.contains(QStringLiteral("Left In Limbo"))) << roll.toStdString();
}

// A home moved to another folder (as a shop restores a home elsewhere) after
// a kill inside the front part's commit: the start on the new folder finds
// the stock part through the home's own database settings, resolves both,
// and the member's balance stays equal to the member's sales, which go on.
class KilledThenMoved : public KilledMemberSale {};

TEST_F(KilledThenMoved, TheStartInTheNewFolderResolvesEveryPart) {
    const QString child = QStringLiteral("ConclusionChild.*"), noStep = QStringLiteral("none");
    const std::vector<TCommitPart> parts = SurveyLastCommit(child, QStringLiteral("survey"), noStep);
    ASSERT_EQ(parts.size(), 2u) << "the front and the stock database";
    int killed = 0;
    for (int write = 0; write < parts[0].writes; ++write) {
        SCOPED_TRACE(QStringLiteral("write %1").arg(write).toStdString());
        const QString home = dir.File(QStringLiteral("home%1").arg(write));
        const QString moved = dir.File(QStringLiteral("moved%1").arg(write));
        ASSERT_TRUE(CopyHome(Made(), home));
        if (!RunChildStoppedInCommit(child, ChildOn(home, noStep), parts[0].index, write).reached) continue;
        ++killed;
        ASSERT_TRUE(QDir().rename(home, moved));
        {
            auto restart = std::make_unique<TillHarness>(OnHome(moved));
            const QString roll = AuditRoll(moved);
            EXPECT_EQ(roll.count(QStringLiteral("Limbo Trn# ")), 2) << roll.toStdString();
            EXPECT_FALSE(roll.contains(QStringLiteral("Left In Limbo"))) << roll.toStdString();
            EXPECT_NO_THROW(PayMemberSale(*restart));
        }
        const QString front = QStringLiteral("Data/FRONTPOS.FDB"), stock = QStringLiteral("Office/POSSTK.FDB");
        const int sales = HomeDatabaseValue(moved, front,
                                            QStringLiteral("Select count(*) from POS_SALES Where SALES_COMPLETE = 'T' "
                                                           "and SALES_CUSTOMERID = 'K1'"))
                              .toInt();
        EXPECT_TRUE(sales == 1 || sales == 2) << sales;
        EXPECT_DOUBLE_EQ(
            HomeDatabaseValue(moved, stock,
                              QStringLiteral("Select CB_TSALESAMT from SAL_CUSTOMER_BAL Where CB_CODE = 'K1'"))
                .toDouble(),
            3.20 * sales)
            << "the member's balance goes with the sales";
        QDir(moved).removeRecursively();
    }
    EXPECT_GE(killed, 1);
}

} // namespace
