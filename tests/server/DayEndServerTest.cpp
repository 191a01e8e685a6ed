// Two counters of one store close their days at the same time on one
// Firebird server: each day end is a process of its own (this program run
// again on the child test), and the front POS, stock and history databases
// are the same files for both. Each day closes whole, each counter's rows
// reach the stock and history databases once with its own figures, and
// neither day end waits for the other's closing totals. A row that another
// transaction holds past the lock time-out fails the day end on its named
// step with nothing of the day written; released in time, the day end
// waits for it and closes.
#include "CounterChild.h"

#include "closing/CloseOut.h"
#include "closing/DayEnd.h"
#include "devices/TillContext.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>
#include <utility>

namespace {

using server_test::Count;
using server_test::CounterTill;
using server_test::Rows;
using server_test::Say;
using server_test::Sum;

const char *const kHomeVariable = "DAYEND_SERVER_HOME";
const char *const kCounterVariable = "DAYEND_SERVER_COUNTER";
const char *const kGoVariable = "DAYEND_SERVER_GO";
const char *const kStopVariable = "DAYEND_SERVER_STOP";
const QDate kDay(2026, 3, 10);
const QString kStore = QStringLiteral("S01");

// The screen of a child: tells the parent each step as it starts, and
// stops for good at the step it was told to stop at, inside its day end.
class TTellingView final : public TNullDayEndView {
public:
    explicit TTellingView(QString stopAt) : m_stopAt(std::move(stopAt)) {}
    void ShowProgress(const QString &step) override {
        Say(QStringLiteral("STEP ") + step);
        if (step != m_stopAt) return;
        Say(QStringLiteral("HANG ") + step);
        for (;;) QThread::sleep(1);
    }
    bool PrintClosingReport80(const QString &) override { return true; }

private:
    QString m_stopAt;
};

// The child: the day end of the counter of its home, started when the go
// file appears (at once without one).
TEST(DayEndServerChild, ClosesTheDayOfItsCounter) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QString::fromLatin1(kHomeVariable))) GTEST_SKIP() << "started by the day-end server tests only";
    const QString counter = env.value(QString::fromLatin1(kCounterVariable));
    TillHarness till(
        CounterTill(env.value(QString::fromLatin1(kHomeVariable)), counter, QDateTime(kDay, QTime(18, 0))));
    ASSERT_EQ(till.su->CounterCode, counter);
    ui::ScriptedUi answers;
    TdmDeviceMgR *noDevices = nullptr;
    const TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
    TTellingView view(env.value(QString::fromLatin1(kStopVariable)));
    TDayEnd dayEnd(context, view, {});
    Say(QStringLiteral("READY"));
    ASSERT_TRUE(server_test::WaitForFile(env.value(QString::fromLatin1(kGoVariable)))) << "never told to start";
    const bool closed = dayEnd.Run();
    server_test::SayResult(closed ? QStringLiteral("CLOSED") : QStringLiteral("FAILED"), answers);
    EXPECT_TRUE(closed);
}

// A child closing the day of a counter.
class TDayEndChild : public server_test::TCounterChild {
public:
    void Start(const QString &home, const QString &counter, const QString &goFile = QString(),
               const QString &stopAt = QString()) {
        TCounterChild::Start(
            QStringLiteral("DayEndServerChild.ClosesTheDayOfItsCounter"),
            {{kStopVariable, stopAt}, {kHomeVariable, home}, {kCounterVariable, counter}, {kGoVariable, goFile}});
    }
};

// What each counter's day is made of.
struct TCounterDay {
    QString counter;
    std::vector<std::vector<double>> sales; // line prices, paid exactly in cash
    double netSales;
    int lines;
    double eft, cashMovement, voided, overShort;
};

const TCounterDay kDays[] = {
    {QStringLiteral("C01"), {{3.20}, {1.00, 2.20}}, 6.40, 3, 3.20, 10, 99, -1.5},
    {QStringLiteral("C02"), {{5.00}, {2.00}, {1.25, 0.25}}, 8.50, 4, 7.00, 20, 45, 2.25},
};

class DayEndServer : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();
        dataHome = MakeCounterHomes(dir.Path(), server, {QStringLiteral("C01"), QStringLiteral("C02")});
    }

    QString Home(const QString &counter) const { return QDir(dir.Path()).filePath(counter); }

    std::unique_ptr<TDatabase> Open(const QString &file) {
        return server_test::OpenOnServer(server, dataHome, file, QStringLiteral("dayend-check"));
    }

    // The counter's sales through its sale module, and the rest of its day
    // (a suspended sale, a card-terminal row, a cash movement, a void, the
    // end-of-shift record) as the other screens leave them.
    void PostDay(const TCounterDay &d) {
        TillHarness till(CounterTill(Home(d.counter), d.counter, QDateTime(kDay, QTime(10, 0))));
        ASSERT_EQ(till.su->CounterCode, d.counter);
        for (const auto &prices : d.sales) {
            double total = 0;
            for (double p : prices) total += p;
            till.ConcludeCashSale(prices, total);
        }
        TDatabase &front = till.be->DBGavo;
        const QVariantList key{kStore, d.counter};
        front.ExecSQL(QStringLiteral("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                                     "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_QTY, "
                                     "SALES_NETSALES) values (?, ?, 900, ?, ?, 900, 'S1', 'SP', 1, 4)"),
                      {kStore, d.counter, d.counter, QDateTime(kDay, QTime(12, 0))});
        front.ExecSQL(QStringLiteral("Insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, "
                                     "SDTL_DTLLINK, SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, "
                                     "SDTL_QTY, SDTL_SELLPRICE, SDTL_STATUS) "
                                     "values (?, ?, 900, 1, 'X', '1002', 'ITEM', 'L1002', 'N', 1, 4, 'SP')"),
                      key);
        front.ExecSQL(QStringLiteral("Insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_SEQNO, "
                                     "EFT_AMOUNT) values (?, ?, 1, 1, ?)"),
                      {kStore, d.counter, d.eft});
        front.ExecSQL(QStringLiteral("Insert into POS_PAYSUMM (PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_DATETIME, "
                                     "PYSUMM_SHIFT, PYSUMM_OPERID, PYSUMM_CODE, PYSUMM_TOTAL) "
                                     "values (?, ?, ?, 'S1', ?, 'RA', ?)"),
                      {kStore, d.counter, QDateTime(kDay, QTime(10, 30)), d.counter, d.cashMovement});
        front.ExecSQL(QStringLiteral("Insert into POS_TRANSVOID (TV_STORE, TV_CTRNO, TV_TRANSNO, TV_VBSHIFT, "
                                     "TV_VOIDBY, TV_VOIDAMT) values (?, ?, 2, 'S1', ?, ?)"),
                      {kStore, d.counter, d.counter, d.voided});
        front.ExecSQL(QStringLiteral("Insert into POS_ACTIVITIES (OR_STORE, OR_CTRNO, OR_CODE, OR_DATE, "
                                     "OR_ITEMDISCAMT) values (?, ?, 'EOS', ?, ?)"),
                      {kStore, d.counter, kDay, d.overShort});
        till.Close();
    }

    int ZNumber(TDatabase &front, const QString &counter) {
        return front
            .SelectValue(QStringLiteral("Select CTR_ZCTRNO from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
                         {kStore, counter})
            .toInt();
    }

    TempDir dir;
    TestFbServer server; // stops before the folder goes
    QString dataHome;
};

TEST_F(DayEndServer, TwoCountersCloseTheirDaysAtOnceEachWithItsOwnRowsAndFigures) {
    for (const TCounterDay &d : kDays) PostDay(d);
    if (HasFatalFailure()) return;
    int z[2];
    {
        auto front = Open(QStringLiteral("Data/FRONTPOS.FDB"));
        for (int i = 0; i < 2; ++i) z[i] = ZNumber(*front, kDays[i].counter);
    }

    // Both ready, then both told at once.
    const QString go = dir.File(QStringLiteral("go"));
    TDayEndChild children[2];
    for (int i = 0; i < 2; ++i) children[i].Start(Home(kDays[i].counter), kDays[i].counter, go);
    for (TDayEndChild &c : children) ASSERT_TRUE(c.WaitFor(QStringLiteral("READY"))) << c.Said().toStdString();
    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(children[i].Finish()) << children[i].Said().toStdString();
        EXPECT_TRUE(children[i].Result().startsWith(QLatin1String("CLOSED")))
            << kDays[i].counter.toStdString() << ": " << children[i].Result().toStdString();
    }

    auto front = Open(QStringLiteral("Data/FRONTPOS.FDB"));
    auto stock = Open(QStringLiteral("Office/POSSTK.FDB"));
    auto history = Open(QStringLiteral("Office/POSHIS.FDB"));

    // Every row of the stock copies once.
    const struct {
        const char *table;
        const char *key;
    } kKeys[] = {{"POS_SALES", "SALES_STORE, SALES_CTRNO, SALES_TRANSNO"},
                 {"POS_SALESDTL", "SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO"},
                 {"POS_PAYMENT", "PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO"},
                 {"POS_PAYMENT_EFT", "EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_SEQNO"},
                 {"POS_PAYSUMM", "PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_CODE, PYSUMM_DATETIME"},
                 {"POS_TRANSVOID", "TV_STORE, TV_CTRNO, TV_TRANSNO"},
                 {"POS_CLOSEINFO", "CI_STORE, CI_CTRNO, CI_CLOSEDATE"}};
    for (const auto &k : kKeys)
        EXPECT_EQ(
            Count(*stock, QStringLiteral("Select count(*) from (Select %1 from %2 group by %1 having count(*) > 1)")
                              .arg(QString::fromLatin1(k.key), QString::fromLatin1(k.table))),
            0)
            << k.table;

    for (int i = 0; i < 2; ++i) {
        const TCounterDay &d = kDays[i];
        SCOPED_TRACE(d.counter.toStdString());
        const QVariantList key{kStore, d.counter};
        const int sales = int(d.sales.size());
        // The stock database: the counter's day, closed on the day.
        EXPECT_EQ(Count(*stock,
                        QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? "
                                       "and SALES_CLOSEDATE = ? and SALES_STATUS <> 'SP'"),
                        {kStore, d.counter, kDay}),
                  sales);
        EXPECT_EQ(Count(*stock,
                        QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and "
                                       "SALES_CTRNO = ?"),
                        key),
                  sales);
        EXPECT_NEAR(Sum(*stock,
                        QStringLiteral("Select sum(SALES_NETSALES) from POS_SALES Where SALES_STORE = ? and "
                                       "SALES_CTRNO = ?"),
                        key),
                    d.netSales, 0.00001);
        EXPECT_EQ(Count(*stock,
                        QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STORE = ? and "
                                       "SDTL_CTRNO = ?"),
                        key),
                  d.lines);
        EXPECT_EQ(Count(*stock,
                        QStringLiteral("Select count(*) from POS_PAYMENT Where PYMT_STORE = ? and "
                                       "PYMT_CTRNO = ?"),
                        key),
                  sales);
        EXPECT_NEAR(Sum(*stock,
                        QStringLiteral("Select sum(PYMT_PAYAMT) from POS_PAYMENT Where PYMT_STORE = ? and "
                                       "PYMT_CTRNO = ?"),
                        key),
                    d.netSales, 0.00001);
        EXPECT_NEAR(Sum(*stock,
                        QStringLiteral("Select sum(EFT_AMOUNT) from POS_PAYMENT_EFT Where EFT_STORE = ? and "
                                       "EFT_CTRNO = ? having count(*) = 1"),
                        key),
                    d.eft, 0.00001);
        EXPECT_NEAR(Sum(*stock,
                        QStringLiteral("Select sum(PYSUMM_TOTAL) from POS_PAYSUMM Where PYSUMM_STORE = ? and "
                                       "PYSUMM_CTRNO = ? having count(*) = 1"),
                        key),
                    d.cashMovement, 0.00001);
        EXPECT_NEAR(Sum(*stock,
                        QStringLiteral("Select sum(TV_VOIDAMT) from POS_TRANSVOID Where TV_STORE = ? and "
                                       "TV_CTRNO = ? having count(*) = 1"),
                        key),
                    d.voided, 0.00001);
        // The close information: the counter's own totals and Z number.
        const auto info = SelectRows(*stock,
                                     QStringLiteral("Select CI_RESETNO, CI_NETSALES from POS_CLOSEINFO Where "
                                                    "CI_STORE = ? and CI_CTRNO = ? and CI_CLOSEDATE = ?"),
                                     {kStore, d.counter, kDay});
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0][0].toInt(), z[i]);
        EXPECT_NEAR(info[0][1].toDouble(), d.netSales, 0.00001);

        // History: the counter's audit copy with the number it closed with,
        // and its end-of-shift record.
        EXPECT_EQ(Count(*history,
                        QStringLiteral("Select count(*) from CTRAUDIT Where AUD_STORE = ? and AUD_CODE = ? and "
                                       "AUD_CLOSEDATE = ? and AUD_ZCTRNO = ?"),
                        {kStore, d.counter, kDay, z[i]}),
                  1);
        EXPECT_NEAR(Sum(*history,
                        QStringLiteral("Select sum(OR_ITEMDISCAMT) from POS_ACTIVITIES Where OR_STORE = ? and "
                                       "OR_CTRNO = ? and OR_CODE = 'EOS' having count(*) = 1"),
                        key),
                    d.overShort, 0.00001);

        // The front keeps the counter's suspended sale alone, and its next Z.
        EXPECT_EQ(ZNumber(*front, d.counter), z[i] + 1);
        EXPECT_EQ(Rows(*front,
                       QStringLiteral("Select SALES_TRANSNO, SALES_STATUS from POS_SALES Where SALES_STORE = ? and "
                                      "SALES_CTRNO = ?"),
                       key),
                  QStringList{QStringLiteral("900|SP")});
        EXPECT_EQ(Count(*front,
                        QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STORE = ? and "
                                       "SDTL_CTRNO = ?"),
                        key),
                  1);
        for (const auto &[table, prefix] : {std::pair{"POS_PAYMENT", "PYMT"}, std::pair{"POS_PAYMENT_EFT", "EFT"},
                                            std::pair{"POS_PAYSUMM", "PYSUMM"}, std::pair{"POS_TRANSVOID", "TV"}})
            EXPECT_EQ(Count(*front,
                            QStringLiteral("Select count(*) from %1 Where %2_STORE = ? and %2_CTRNO = ?")
                                .arg(QString::fromLatin1(table), QString::fromLatin1(prefix)),
                            key),
                      0)
                << table;

        // The closing totals of the counter: its own rows, set back to zero
        // by its day end; its reading shows its own net sales.
        EXPECT_GT(
            Count(*front, QStringLiteral("Select count(*) from POS_PAYCODE Where PC_STORE = ? and PC_CTRNO = ?"), key),
            0);
        EXPECT_EQ(Count(*front,
                        QStringLiteral("Select count(*) from POS_PAYCODE Where PC_STORE = ? and PC_CTRNO = ? and "
                                       "(PC_COUNT <> 0 or PC_AMOUNT <> 0)"),
                        key),
                  0);
        const auto outputs = SelectRows(*front,
                                        QStringLiteral("Select EO_KIND, EO_DONE, EO_TEXT from POS_EODOUTPUT Where "
                                                       "EO_STORE = ? and EO_CTRNO = ? and EO_CLOSEDATE = ?"),
                                        {kStore, d.counter, kDay});
        ASSERT_FALSE(outputs.empty());
        for (const QVariantList &o : outputs) {
            EXPECT_EQ(o[1].toString(), QStringLiteral("T")) << o[0].toString().toStdString();
            if (o[0].toString() != QLatin1String("PRINT")) continue;
            const QString reading = o[2].toString();
            const QString own = QString::number(d.netSales, 'f', 2);
            const QString other = QString::number(kDays[1 - i].netSales, 'f', 2);
            EXPECT_TRUE(reading.contains(own)) << reading.toStdString();
            EXPECT_FALSE(reading.contains(other)) << reading.toStdString();
        }
    }
    // Nobody else's rows: the outputs and the counters' totals are of these
    // two counters or of none (the store's list of codes).
    EXPECT_EQ(Count(*front, QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_CTRNO not in ('C01', 'C02')")),
              0);
    EXPECT_EQ(
        Count(*front, QStringLiteral("Select count(*) from POS_PAYCODE Where PC_CTRNO not in ('', 'C01', 'C02')")), 0);
    EXPECT_EQ(Count(*front, QStringLiteral("Select count(*) from POS_PAYCODE Where PC_CTRNO = '' and "
                                           "(PC_COUNT <> 0 or PC_AMOUNT <> 0)")),
              0);
}

// What the three databases hold of one counter's day.
struct TDayState {
    int z = 0, frontSales = 0, stockSales = 0, stockLines = 0, closeInfo = 0, audits = 0, activities = 0;
    bool outputs = false; // the outputs of a closed day are listed
    bool operator==(const TDayState &) const = default;
};
void PrintTo(const TDayState &s, std::ostream *os) {
    *os << "z " << s.z << ", front sales " << s.frontSales << ", stock sales " << s.stockSales << ", stock lines "
        << s.stockLines << ", close info " << s.closeInfo << ", audits " << s.audits << ", activities " << s.activities
        << ", outputs " << s.outputs;
}

class DayEndServerWaits : public DayEndServer {
protected:
    TDayState State(const QString &counter) {
        auto front = Open(QStringLiteral("Data/FRONTPOS.FDB"));
        auto stock = Open(QStringLiteral("Office/POSSTK.FDB"));
        auto history = Open(QStringLiteral("Office/POSHIS.FDB"));
        const QVariantList key{kStore, counter};
        TDayState s;
        s.z = ZNumber(*front, counter);
        s.frontSales = Count(*front,
                             QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and "
                                            "SALES_CTRNO = ?"),
                             key);
        s.stockSales = Count(*stock,
                             QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and "
                                            "SALES_CTRNO = ?"),
                             key);
        s.stockLines = Count(*stock,
                             QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STORE = ? and "
                                            "SDTL_CTRNO = ?"),
                             key);
        // The date check leaves an empty close-information row before the
        // close-out; the close-out fills it.
        s.closeInfo = Count(*stock,
                            QStringLiteral("Select count(*) from POS_CLOSEINFO Where CI_STORE = ? and "
                                           "CI_CTRNO = ? and CI_RESETNO > 0"),
                            key);
        s.audits =
            Count(*history, QStringLiteral("Select count(*) from CTRAUDIT Where AUD_STORE = ? and AUD_CODE = ?"), key);
        s.activities = Count(*history,
                             QStringLiteral("Select count(*) from POS_ACTIVITIES Where OR_STORE = ? and "
                                            "OR_CTRNO = ?"),
                             key);
        s.outputs = Count(*front,
                          QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_STORE = ? and "
                                         "EO_CTRNO = ?"),
                          key) > 0;
        return s;
    }
    // A day that has closed whole.
    static TDayState Closed(const TDayState &before, const TCounterDay &d) {
        TDayState s = before;
        s.z = before.z + 1;
        s.frontSales = 1; // the suspended sale
        s.stockSales = int(d.sales.size());
        s.stockLines = d.lines;
        s.closeInfo = 1;
        s.audits = 1;
        s.activities = 1;
        s.outputs = true;
        return s;
    }
    void LockTimeout(const QString &counter, int seconds) {
        TIniFile(QDir(Home(counter)).filePath(QStringLiteral("VEVU.ini")))
            .WriteInteger(QStringLiteral("DATABASE REGISTRATION"), QStringLiteral("LOCK_TIMEOUT"), seconds);
    }
};

// A day end that stands in the middle of its close-out holds its counter's
// rows, its closing totals among them, until it ends: the other counter's
// day end closes meanwhile, and the one cut off there leaves nothing of its
// day and closes it when made again.
TEST_F(DayEndServerWaits, ADayEndHeldInTheMiddleKeepsNoOtherCounterWaiting) {
    for (const TCounterDay &d : kDays) PostDay(d);
    if (HasFatalFailure()) return;
    LockTimeout(QStringLiteral("C02"), 2);
    const TDayState before[2] = {State(QStringLiteral("C01")), State(QStringLiteral("C02"))};

    TDayEndChild held;
    const QString stopAt = QStringLiteral("Clearing Counter Data...");
    held.Start(Home(QStringLiteral("C01")), QStringLiteral("C01"), QString(), stopAt);
    ASSERT_TRUE(held.WaitFor(QStringLiteral("HANG ") + stopAt)) << held.Said().toStdString();

    TDayEndChild other;
    other.Start(Home(QStringLiteral("C02")), QStringLiteral("C02"));
    EXPECT_TRUE(other.Finish()) << other.Said().toStdString();
    EXPECT_TRUE(other.Result().startsWith(QLatin1String("CLOSED"))) << other.Result().toStdString();
    held.Kill();

    EXPECT_EQ(State(QStringLiteral("C02")), Closed(before[1], kDays[1]));
    EXPECT_EQ(State(QStringLiteral("C01")), before[0]);

    TDayEndChild again;
    again.Start(Home(QStringLiteral("C01")), QStringLiteral("C01"));
    EXPECT_TRUE(again.Finish()) << again.Said().toStdString();
    EXPECT_EQ(State(QStringLiteral("C01")), Closed(before[0], kDays[0]));
    EXPECT_EQ(State(QStringLiteral("C02")), Closed(before[1], kDays[1]));
}

// The store's open customer log is closed by whichever counter closes its
// day: a day end waits for a log row another transaction holds. Held past
// the lock time-out, the day end fails on its named step and writes nothing
// of the day; released in time, the day end goes on and closes.
TEST_F(DayEndServerWaits, ARowHeldElsewhereFailsTheDayEndOnItsStepOrIsWaitedFor) {
    PostDay(kDays[0]);
    if (HasFatalFailure()) return;
    LockTimeout(QStringLiteral("C01"), 2);
    auto stock = Open(QStringLiteral("Office/POSSTK.FDB"));
    stock->ExecSQL(QStringLiteral("Insert into SAL_CUSTOMER_LOG (CB_STORE, CB_CODE, CB_TRANSDATE, CB_POINT, CB_OPOINT, "
                                  "CB_RPOINT, CB_POINTADJUST) values (?, 'K1', ?, 5, 10, 2, 1)"),
                   {kStore, kDay});
    const TDayState before = State(QStringLiteral("C01"));
    auto hold = [&] {
        stock->StartTransaction();
        stock->ExecSQL(QStringLiteral("Update SAL_CUSTOMER_LOG set CB_POINTADJUST = CB_POINTADJUST Where CB_STORE = ?"),
                       {kStore});
    };

    hold();
    {
        TDayEndChild child;
        child.Start(Home(QStringLiteral("C01")), QStringLiteral("C01"));
        EXPECT_FALSE(child.Finish());
        const QString result = child.Result();
        EXPECT_TRUE(result.startsWith(QLatin1String("FAILED"))) << child.Said().toStdString();
        EXPECT_TRUE(result.contains(QLatin1String("record is in use at another counter"))) << result.toStdString();
        EXPECT_TRUE(result.contains(
            QLatin1String("Day End Processing Fail on : Stock Database Error ! | Operation Rollback !")))
            << result.toStdString();
    }
    stock->Rollback();
    EXPECT_EQ(State(QStringLiteral("C01")), before);
    EXPECT_EQ(Count(*stock, QStringLiteral("Select count(*) from SAL_CUSTOMER_LOG Where CB_CLOSEDATE is null")), 1);

    // Held again, and let go once the day end has reached the log, well
    // within a longer time-out.
    LockTimeout(QStringLiteral("C01"), 15);
    hold();
    TDayEndChild child;
    child.Start(Home(QStringLiteral("C01")), QStringLiteral("C01"));
    EXPECT_TRUE(child.WaitFor(QStringLiteral("STEP Customer Log..."))) << child.Said().toStdString();
    QThread::msleep(500);
    stock->Commit();
    EXPECT_TRUE(child.Finish()) << child.Said().toStdString();
    EXPECT_TRUE(child.Result().startsWith(QLatin1String("CLOSED"))) << child.Result().toStdString();
    EXPECT_EQ(State(QStringLiteral("C01")), Closed(before, kDays[0]));
    EXPECT_EQ(Count(*stock,
                    QStringLiteral("Select count(*) from SAL_CUSTOMER_LOG Where CB_CLOSEDATE = ? and "
                                   "CB_TPOINT = 14"),
                    {kDay}),
              1);
}

} // namespace
