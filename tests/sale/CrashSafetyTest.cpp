// A till that dies in the middle of writing a sale: the posting program is
// killed while the sale's transaction holds some of its rows, and after the
// restart the database holds the sales before it whole and nothing of the
// interrupted one, and the counter row hands out the lost numbers again.
// Killed just after the commit, the sale is there whole and completed.
#include "platform/data/Database.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int kLines = 4;

// The embedded database file of a home, opened only while no poster runs.
class FrontDb {
public:
    explicit FrontDb(const QString &home) : m_db(QStringLiteral("crash-check")) {
        m_db.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath(QStringLiteral("Data/FRONTPOS.FDB")));
        m_db.Open();
    }
    ~FrontDb() { m_db.Close(); }
    int Int(const QString &sql, const QVariantList &params = {}) { return m_db.SelectValue(sql, params).toInt(); }
    int Rows(const char *table, const char *prefix, int trans) {
        return Int(QStringLiteral("select count(*) from %1 where %2_STORE = 'S01' and %2_CTRNO = 'C01' and "
                                  "%2_TRANSNO = ?")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(prefix)),
                   {trans});
    }
    int CounterTrans() {
        return Int("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
    }
    int CounterRcpt() { return Int("select CTR_RCPTNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'"); }

    // A whole sale: its header, every line and the payment, the header
    // completed and its values stamped into the lines and the payment.
    void ExpectWholeSale(int trans) {
        SCOPED_TRACE(QStringLiteral("sale %1").arg(trans).toStdString());
        ASSERT_EQ(Rows("POS_SALES", "SALES", trans), 1);
        EXPECT_EQ(Rows("POS_SALESDTL", "SDTL", trans), kLines);
        EXPECT_EQ(Rows("POS_PAYMENT", "PYMT", trans), 1);
        const QVariantList key = {trans};
        EXPECT_EQ(Int("select SALES_RCPTNO from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' and "
                      "SALES_TRANSNO = ?",
                      key),
                  trans);
        EXPECT_EQ(m_db.SelectValue("select SALES_COMPLETE from POS_SALES where SALES_STORE = 'S01' and "
                                   "SALES_CTRNO = 'C01' and SALES_TRANSNO = ?",
                                   key)
                      .toString(),
                  QStringLiteral("T"));
        // 1 + 2 + ... + kLines, paid exactly.
        EXPECT_EQ(Int("select cast(sum(SDTL_NETPRICE) as integer) from POS_SALESDTL where SDTL_STORE = 'S01' and "
                      "SDTL_CTRNO = 'C01' and SDTL_TRANSNO = ?",
                      key),
                  kLines * (kLines + 1) / 2);
        EXPECT_EQ(Int("select cast(sum(PYMT_PAYAMT) as integer) from POS_PAYMENT where PYMT_STORE = 'S01' and "
                      "PYMT_CTRNO = 'C01' and PYMT_TRANSNO = ?",
                      key),
                  kLines * (kLines + 1) / 2);
        EXPECT_EQ(Int("select count(*) from POS_SALESDTL where SDTL_STORE = 'S01' and SDTL_CTRNO = 'C01' and "
                      "SDTL_TRANSNO = ? and SDTL_SALES_RCPTNO = ?",
                      {trans, trans}),
                  kLines);
        EXPECT_EQ(Int("select count(*) from POS_PAYMENT where PYMT_STORE = 'S01' and PYMT_CTRNO = 'C01' and "
                      "PYMT_TRANSNO = ? and PYMT_SALES_DATETIME is not null",
                      key),
                  1);
    }
    void ExpectNoTraceOf(int trans) {
        SCOPED_TRACE(QStringLiteral("sale %1").arg(trans).toStdString());
        EXPECT_EQ(Rows("POS_SALES", "SALES", trans), 0);
        EXPECT_EQ(Rows("POS_SALESDTL", "SDTL", trans), 0);
        EXPECT_EQ(Rows("POS_PAYMENT", "PYMT", trans), 0);
        EXPECT_EQ(Rows("POS_SUBDTL", "SD", trans), 0);
    }

private:
    TDatabase m_db;
};

class KilledPosting : public ::testing::Test {
protected:
    KilledPosting() {
        home = dir.File("home");
        MakeTestHome(home);
    }

    QStringList Args(int sales) const {
        return {home, QStringLiteral("C01"), QString::number(sales), QString::number(kLines)};
    }

    // Runs the poster to its end; returns its standard output.
    QString Post(int sales) {
        QProcess p;
        p.start(QStringLiteral(SALE_POSTER_BINARY), Args(sales));
        // Readiness only: a slow machine may take long to open the databases.
        const bool ended = p.waitForFinished(300000);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(ended) << "sale_poster did not end";
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        return out;
    }

    // Runs the poster until it stops inside sale `hangSale` after `step`,
    // then kills it as a power cut would. Returns the marker line seen.
    QString PostAndKill(int sales, int hangSale, const QString &step) {
        const QString marker = QStringLiteral("HANG sale %1 step %2").arg(hangSale).arg(step);
        // Readiness only, as above.
        const TKilledChild run = RunAndKill(QStringLiteral(SALE_POSTER_BINARY),
                                            Args(sales) << QStringLiteral("%1:%2").arg(hangSale).arg(step),
                                            QProcessEnvironment(), marker, 300000);
        EXPECT_TRUE(run.reached) << "no marker \"" << marker.toStdString() << "\"; output: " << run.output.toStdString()
                                 << "; errors: " << run.errors.toStdString();
        EXPECT_EQ(run.status, QProcess::CrashExit) << "the poster must die by the signal, not end";
        return run.output.trimmed();
    }

    TempDir dir;
    QString home;
};

class CrashSafety : public KilledPosting, public ::testing::WithParamInterface<const char *> {};

} // namespace

TEST_P(CrashSafety, AKilledPostingLeavesNothingOfTheSaleAndItsNumbersAreReused) {
    const QString step = QString::fromLatin1(GetParam());
    const QString marker = PostAndKill(5, 3, step);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(marker.endsWith(QStringLiteral("trans 3"))) << marker.toStdString();

    {
        FrontDb db(home);
        db.ExpectWholeSale(1);
        db.ExpectWholeSale(2);
        db.ExpectNoTraceOf(3);
        EXPECT_EQ(db.Int("select count(*) from POS_SALES"), 2);
        EXPECT_EQ(db.Int("select count(*) from POS_SALESDTL"), 2 * kLines);
        EXPECT_EQ(db.Int("select count(*) from POS_PAYMENT"), 2);
        EXPECT_EQ(db.CounterTrans(), 3);
        EXPECT_EQ(db.CounterRcpt(), 3);
    }

    // The restarted till goes on from the interrupted sale's numbers.
    const QString summary = Post(1);
    EXPECT_TRUE(summary.contains(QStringLiteral("transactions 3 to 3"))) << summary.toStdString();
    FrontDb db(home);
    db.ExpectWholeSale(1);
    db.ExpectWholeSale(2);
    db.ExpectWholeSale(3);
    EXPECT_EQ(db.Int("select count(*) from POS_SALES"), 3);
    EXPECT_EQ(db.CounterTrans(), 4);
    EXPECT_EQ(db.CounterRcpt(), 4);
}

// Every point of the posting at which rows of the sale are written but the
// transaction is not committed yet.
INSTANTIATE_TEST_SUITE_P(Steps, CrashSafety,
                         ::testing::Values("lines", "payments", "counter", "header", "complete", "copy"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Killed once the paid sale is committed, before the payment screen's later
// steps: the sale is stored whole and completed, and the restarted till
// starts a new sale and leaves the paid one as it is.
TEST_F(KilledPosting, AfterTheCommitThePaidSaleIsCompletedAndTheNextStartGoesOn) {
    const QString marker = PostAndKill(5, 3, QStringLiteral("commit"));
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(marker.endsWith(QStringLiteral("trans 3"))) << marker.toStdString();

    {
        FrontDb db(home);
        for (int trans = 1; trans <= 3; ++trans) db.ExpectWholeSale(trans);
        EXPECT_EQ(db.Int("select count(*) from POS_SALES"), 3);
        EXPECT_EQ(db.CounterTrans(), 4);
        EXPECT_EQ(db.CounterRcpt(), 4);
    }

    const QString summary = Post(1);
    EXPECT_TRUE(summary.contains(QStringLiteral("transactions 4 to 4"))) << summary.toStdString();
    FrontDb db(home);
    for (int trans = 1; trans <= 4; ++trans) db.ExpectWholeSale(trans);
    EXPECT_EQ(db.Int("select count(*) from POS_SALES"), 4);
    EXPECT_EQ(db.Int("select count(*) from POS_SALESDTL"), 4 * kLines);
    EXPECT_EQ(db.CounterTrans(), 5);
}
