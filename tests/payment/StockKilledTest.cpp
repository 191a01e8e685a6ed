// A till with online stock killed while a sale is concluded and taken off the
// stock: before the sale's commit, inside either part of it, after it and
// before the background update, between two rows of the update, and inside
// a row's own commit. Started again and its sale module opened (as the
// sales screen opens it), the stock is down by exactly what the completed
// sales sold, every line of them marked as taken, and nothing is left in
// limbo.
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "sale/SaleViews.h"
#include "sale/dm_KElv.h"
#include "support/CaseName.h"
#include "support/KilledTill.h"

#include <QDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

namespace {

using killedtill::AuditRoll;
using killedtill::OnHome;

constexpr double kStockBefore = 100;
const QString kFront = QStringLiteral("Data/FRONTPOS.FDB"), kStock = QStringLiteral("Office/POSSTK.FDB");

// The update's progress: stands still once the given row is through.
class HangAfterRow : public TNullSaleProgress {
public:
    explicit HangAfterRow(int row) : m_row(row) {}
    void StkProgress(int, int, int position) override {
        if (position == m_row) Hang(QStringLiteral("row %1").arg(m_row));
    }

private:
    int m_row;
};

// The child's side: a cash sale of two lines (item L1002, one each),
// concluded and taken off the stock in the background, stopping for good at
// the named step.
using StockSaleChild = killedtill::TillChild;

TEST_F(StockSaleChild, SellsAndWaitsToBeKilled) {
    HangAfterRow progress(step == QLatin1String("row 1") ? 1 : -1);
    TillHarness till(OnHome(home));
    till.CreateSale();
    till.sale->AttachProgress(progress);
    till.ConcludeCashSale({1.50, 3.20}, 5.00, QString(), [&](const QString &at) {
        if (at == step) Hang(at);
    });
    till.sale->WaitForStkThreads();
    till.sale->AttachProgress(*TSaleViews::Headless().Progress);
    std::printf("NOT STOPPED\n");
    std::fflush(stdout);
}

class KilledStockSale : public killedtill::KilledTill {
protected:
    static void SetUpTestSuite() {
        MakeHome();
        TIniFile(QDir(Made()).filePath(QStringLiteral("Kelv.ini")))
            .WriteString(QStringLiteral("STOCK"), QStringLiteral("USE ONLINE STOCK"), QStringLiteral("1"));
        TDatabase stock(QStringLiteral("KilledStockSetup"));
        stock.SetParam(QStringLiteral("SERVER NAME"), QDir(Made()).filePath(kStock));
        stock.Open();
        stock.ExecSQL(QStringLiteral("Insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE) values ('S01', "
                                     "'L1002', ?)"),
                      {kStockBefore});
        stock.Close();
    }

    // Starts the till again and opens its sale module; returns how many
    // pieces the completed sales sold after checking that the stock moved by
    // exactly that.
    static double RestartAndCount(const QString &home) {
        {
            TillHarness till(OnHome(home));
            till.CreateSale();
            till.sale->WaitForStkThreads();
        }
        const QString roll = AuditRoll(home);
        EXPECT_FALSE(roll.contains(QStringLiteral("Left In Limbo"))) << roll.toStdString();
        const QString completedLines =
            QStringLiteral("From POS_SALESDTL Join POS_SALES On SALES_STORE = SDTL_STORE and SALES_CTRNO = SDTL_CTRNO "
                           "and SALES_TRANSNO = SDTL_TRANSNO Where SALES_COMPLETE = 'T' and SALES_STATUS = 'NS'");
        const double sold =
            HomeDatabaseValue(home, kFront, QStringLiteral("Select coalesce(sum(SDTL_QTY), 0) ") + completedLines)
                .toDouble();
        EXPECT_DOUBLE_EQ(HomeDatabaseValue(home, kStock,
                                           QStringLiteral("Select S_BALANCE From STK_MOVEMENT Where S_STORE = 'S01' "
                                                          "and S_PLULINKID = 'L1002'"))
                             .toDouble(),
                         kStockBefore - sold)
            << sold << " sold";
        EXPECT_EQ(HomeDatabaseValue(home, kFront,
                                    QStringLiteral("Select count(*) ") + completedLines +
                                        QStringLiteral(" and coalesce(SDTL_UPDATE, 'F') <> 'T'"))
                      .toInt(),
                  0)
            << "a line of a completed sale not taken off the stock";
        return sold;
    }
};

struct StepCase {
    const char *step;
    double sold; // what the completed sales sold once the till started again
};

class KilledAtStep : public KilledStockSale, public ::testing::WithParamInterface<StepCase> {};

TEST_P(KilledAtStep, TakesEachCompletedSaleOffTheStockOnce) {
    const StepCase &c = GetParam();
    const QString home = dir.File(QStringLiteral("home"));
    ASSERT_TRUE(CopyHome(Made(), home));
    const QString step = QString::fromLatin1(c.step);
    const TKilledChild child =
        RunChildAndKill(QStringLiteral("StockSaleChild.*"), ChildOn(home, step), QStringLiteral("HANG ") + step);
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    EXPECT_DOUBLE_EQ(RestartAndCount(home), c.sold);
    // A second start finds nothing left to take.
    EXPECT_DOUBLE_EQ(RestartAndCount(home), c.sold);
}

// Stopped inside the sale's write (before its commit), after its commit
// before the update began, and between the update's two rows.
INSTANTIATE_TEST_SUITE_P(Steps, KilledAtStep,
                         ::testing::Values(StepCase{"sale", 0}, StepCase{"commit", 2}, StepCase{"row 1", 2}),
                         [](const ::testing::TestParamInfo<StepCase> &i) {
                             return CaseName({QStringLiteral("at"), QString::fromLatin1(i.param.step)});
                         });

// Killed as the first and as the last page write begins inside the commit
// call of each part of the child's commits over the two databases: the
// sale's own, then each row's (its line's mark with its stock).
class KilledInsideACommit : public KilledStockSale {};

TEST_F(KilledInsideACommit, TakesEachCompletedSaleOffTheStockOnce) {
    const QString child = QStringLiteral("StockSaleChild.*"), noStep = QStringLiteral("none");
    const QString survey = dir.File(QStringLiteral("survey"));
    ASSERT_TRUE(CopyHome(Made(), survey));
    const std::vector<TCommitPart> parts = CommitPartsOfChild(child, ChildOn(survey, noStep));
    ASSERT_EQ(parts.size(), 6u) << "the sale and its two rows, each over the front and the stock database";
    int killed = 0;
    for (const TCommitPart &part : parts) {
        for (int write : std::set<int>{0, part.writes - 1}) {
            SCOPED_TRACE(QStringLiteral("part %1 write %2").arg(part.index).arg(write).toStdString());
            const QString home = dir.File(QStringLiteral("home%1_%2").arg(part.index).arg(write));
            ASSERT_TRUE(CopyHome(Made(), home));
            if (!RunChildStoppedInCommit(child, ChildOn(home, noStep), part.index, write).reached) continue;
            ++killed;
            const double sold = RestartAndCount(home);
            // Once the sale's stock part had begun to commit, the sale stands.
            if (part.index > parts.front().index) {
                EXPECT_DOUBLE_EQ(sold, 2);
            }
            QDir(home).removeRecursively();
        }
    }
    EXPECT_GE(killed, 6);
}

} // namespace
