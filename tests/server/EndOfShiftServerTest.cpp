// Two counters of one store close a shift at the same time on one Firebird
// server: each end of shift is a process of its own (this program run again
// on the child test), the front POS, stock and history databases the same
// files for both. The two runs are held so that both have totalled their
// shift and built their reading before either keeps it; each counter's X
// reading, closing totals, activity row and X number are then of its own
// sales alone.
#include "CounterChild.h"

#include "closing/CloseOut.h"
#include "closing/EndOfShift.h"
#include "devices/TillContext.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"
#include "support/EscPos.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <utility>

namespace {

using server_test::Count;
using server_test::CounterTill;
using server_test::Rows;
using server_test::Say;

const char *const kEosHomeVariable = "EOS_SERVER_HOME";
const char *const kEosCounterVariable = "EOS_SERVER_COUNTER";
const char *const kEosGoVariable = "EOS_SERVER_GO";
const char *const kEosHoldVariable = "EOS_SERVER_HOLD";
const char *const kEosDeclaredVariable = "EOS_SERVER_DECLARED";
const QDate kShiftDay(2026, 3, 10);
const QString kShiftStore = QStringLiteral("S01");
const QString kCrLfText = QStringLiteral("\r\n");

QString Q(const char *text) { return QString::fromLatin1(text); }

// The screen of a child: tells the parent each step, and once the reading
// is built (the shift totalled, nothing kept yet) waits there until the
// parent lets it go on.
class TShiftStepView final : public IEndOfShiftView {
public:
    explicit TShiftStepView(QString hold) : m_hold(std::move(hold)) {}
    void SetEpayLine(const QString &line) override { Say(Q("STEP e-payment line ") + line.simplified()); }
    void SetOperatorHint(const QString &name) override { Say(Q("STEP operator ") + name); }
    void ShowReading(const QStringList &lines) override {
        reading = lines;
        Say(Q("STEP reading shown"));
        held = server_test::WaitForFile(m_hold, 60000);
        Say(held ? Q("STEP let go") : Q("STEP never let go"));
    }
    bool PrintShiftReport80(const QString &path) override {
        Say(Q("STEP 80-column print of ") + path);
        return false;
    }
    void EnableButtons(const TEndOfShiftControls &c) override {
        Say(Q("STEP buttons %1%2%3").arg(int(c.run)).arg(int(c.close)).arg(int(c.reprint)));
    }

    QStringList reading;
    bool held = false;

private:
    QString m_hold;
};

QString FileText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The child: the end of the morning shift of its home's counter, every
// operator, printed at 40 columns, started when the go file appears.
TEST(EndOfShiftServerChild, ClosesTheShiftOfItsCounter) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(Q(kEosHomeVariable))) GTEST_SKIP() << "started by the end-of-shift server test only";
    const QString counter = env.value(Q(kEosCounterVariable));
    TillHarness till(CounterTill(env.value(Q(kEosHomeVariable)), counter, QDateTime(kShiftDay, QTime(13, 30))));
    ASSERT_EQ(till.su->CounterCode, counter);
    ui::ScriptedUi answers;
    TdmDeviceMgR *noDevices = nullptr;
    const TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
    TShiftStepView view(env.value(Q(kEosHoldVariable)));
    TEndOfShift eos(context, view);

    // The cashier declares what the parent says the drawer holds.
    TEndOfShiftChoice choice;
    choice.operatorText = counter;
    choice.allOperators = true;
    choice.shiftDescription = Q("MORNING");
    choice.kickDrawer = false;
    choice.print80 = false;
    const double declared = env.value(Q(kEosDeclaredVariable)).toDouble();
    choice.declaration.local = {true, QString(), {{Q("1.00"), 1, declared}}, declared};
    choice.declaration.declared = declared;

    Say(Q("READY"));
    ASSERT_TRUE(server_test::WaitForFile(env.value(Q(kEosGoVariable)))) << "never told to start";
    const TEndOfShiftOutcome outcome = eos.Run(choice);
    server_test::SayResult(outcome == TEndOfShiftOutcome::Closed ? Q("CLOSED X%1").arg(eos.XNumber()) : Q("FAILED"),
                           answers);
    ASSERT_EQ(outcome, TEndOfShiftOutcome::Closed);
    EXPECT_TRUE(view.held);
    // The reading shown is the one kept.
    ASSERT_FALSE(view.reading.isEmpty());
    EXPECT_EQ(FileText(AppFile(Q("Log/EOSClose.txt"))), view.reading.join(kCrLfText) + kCrLfText);
}

// A child closing the shift of a counter.
class TEndOfShiftChild : public server_test::TCounterChild {
public:
    void Start(const QString &home, const QString &counter, double declared, const QString &go, const QString &hold) {
        TCounterChild::Start(Q("EndOfShiftServerChild.ClosesTheShiftOfItsCounter"),
                             {{kEosHomeVariable, home},
                              {kEosCounterVariable, counter},
                              {kEosDeclaredVariable, QString::number(declared, 'f', 2)},
                              {kEosGoVariable, go},
                              {kEosHoldVariable, hold}});
    }
};

// What each counter's morning shift is made of; every figure differs from
// the other counter's.
struct TCounterShift {
    QString counter;
    std::vector<std::vector<double>> sales; // line prices, paid exactly in cash
    double cashSales;
    double received, paidOut;
    double cashInDrawer; // cash sales + received - paid out
    double declared;
    int xNumber; // the counter's next X number before the run
};

const TCounterShift kShifts[] = {
    {Q("C01"), {{3.20}, {1.05, 2.20}}, 6.45, 10.10, 1.15, 15.40, 15.50, 7},
    {Q("C02"), {{5.30}, {2.00}, {1.25, 0.35}}, 8.90, 20.20, 3.35, 25.75, 25.00, 31},
};

QString Money(double v) { return QString::number(v, 'f', 2); }
// The reading's title row with its X number.
QString NumberRow(int xNumber) {
    return Q("EOS CLOSING REPORT").leftJustified(30, QLatin1Char(' ')) +
           Q("X%1").arg(xNumber).rightJustified(10, QLatin1Char(' '));
}
// A reading row: the label right-aligned in 26 columns, the figure in 14.
QString DrawerRow(const QString &label, double v) {
    return label.rightJustified(26, QLatin1Char(' ')) + Money(v).rightJustified(14, QLatin1Char(' '));
}

class EndOfShiftServer : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();
        dataHome = MakeCounterHomes(dir.Path(), server, {Q("C01"), Q("C02")});
    }

    QString Home(const QString &counter) const { return QDir(dir.Path()).filePath(counter); }
    std::unique_ptr<TDatabase> Open(const QString &file) {
        return server_test::OpenOnServer(server, dataHome, file, Q("eos-check"));
    }
    QString KelvIni(const QString &counter) const { return QDir(Home(counter)).filePath(Q("Kelv.ini")); }

    // The counter's cash sales through its sale module in the morning, and
    // its drawer's receipt and pay-out as the cash screens leave them.
    void PostShift(const TCounterShift &s) {
        TillHarness till(CounterTill(Home(s.counter), s.counter, QDateTime(kShiftDay, QTime(10, 0))));
        ASSERT_EQ(till.su->CounterCode, s.counter);
        for (const auto &prices : s.sales) {
            double total = 0;
            for (double p : prices) total += p;
            till.ConcludeCashSale(prices, total);
        }
        for (const auto &[code, total] : {std::pair{"RA", s.received}, std::pair{"PO", s.paidOut}})
            till.be->DBGavo.ExecSQL(
                Q("Insert into POS_PAYSUMM (PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_DATETIME, "
                  "PYSUMM_SHIFT, PYSUMM_OPERID, PYSUMM_CODE, PYSUMM_TOTAL) "
                  "values (?, ?, ?, 'S1', ?, ?, ?)"),
                {kShiftStore, s.counter, QDateTime(kShiftDay, QTime(11, 0)), s.counter, Q(code), total});
        till.Close();
        TIniFile(KelvIni(s.counter)).WriteInteger(Q("EOS"), Q("EOS_NEXT_NO"), s.xNumber);
    }

    TempDir dir;
    TestFbServer server; // stops before the folder goes
    QString dataHome;
};

TEST_F(EndOfShiftServer, TwoCountersCloseAShiftAtOnceEachReadingItsOwnSales) {
    for (const TCounterShift &s : kShifts) PostShift(s);
    if (HasFatalFailure()) return;

    // Both ready, both told at once, both held with their readings built.
    const QString go = dir.File(Q("go")), hold = dir.File(Q("let-go"));
    TEndOfShiftChild children[2];
    for (int i = 0; i < 2; ++i)
        children[i].Start(Home(kShifts[i].counter), kShifts[i].counter, kShifts[i].declared, go, hold);
    for (TEndOfShiftChild &c : children) ASSERT_TRUE(c.WaitFor(Q("READY"))) << c.Said().toStdString();
    ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
    for (TEndOfShiftChild &c : children) EXPECT_TRUE(c.WaitFor(Q("STEP reading shown"))) << c.Said().toStdString();
    ASSERT_TRUE(QFile(hold).open(QIODevice::WriteOnly));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(children[i].Finish()) << children[i].Said().toStdString();
        EXPECT_TRUE(children[i].Result().startsWith(Q("CLOSED X%1 / ").arg(kShifts[i].xNumber)))
            << kShifts[i].counter.toStdString() << ": " << children[i].Result().toStdString();
    }

    auto front = Open(Q("Data/FRONTPOS.FDB"));
    for (int i = 0; i < 2; ++i) {
        const TCounterShift &s = kShifts[i];
        const TCounterShift &other = kShifts[1 - i];
        SCOPED_TRACE(s.counter.toStdString());
        const QVariantList key{kShiftStore, s.counter};

        // The reading of the counter's home: its own number, terminal,
        // collection and drawer, nothing of the other counter's.
        const QString text = FileText(QDir(Home(s.counter)).filePath(Q("Log/EOSClose.txt")));
        const QStringList lines = text.split(kCrLfText);
        EXPECT_EQ(FileText(QDir(Home(s.counter)).filePath(Q("Log/EOS/2026M03/%1_EOS10_MORNING.txt").arg(s.counter))),
                  text);
        EXPECT_TRUE(lines.contains(NumberRow(s.xNumber))) << text.toStdString();
        EXPECT_TRUE(lines.contains(Q("TERMINAL ID : ") + s.counter)) << text.toStdString();
        QStringList figures;
        for (const QString &line : lines)
            if (line.startsWith(Q("GROSS SALES")) || line.startsWith(Q("NET SALES")) || line.startsWith(Q("CASH ")))
                figures << line.simplified();
        const QString sales = QString::number(s.sales.size());
        EXPECT_EQ(figures,
                  (QStringList{Q("GROSS SALES : ") + Money(s.cashSales), Q("NET SALES : ") + Money(s.cashSales),
                               Q("CASH ") + sales + Q(" ") + Money(s.cashSales)}))
            << text.toStdString();
        for (const QString &row :
             {DrawerRow(Q("TOTAL"), s.cashSales), DrawerRow(Q("CASH COLLECTION"), s.cashSales),
              DrawerRow(Q("+ RECEIVE AMOUNT"), s.received), DrawerRow(Q("-       PAID OUT"), s.paidOut),
              DrawerRow(Q("CASH IN DRAWER"), s.cashInDrawer), DrawerRow(Q("CASH DECLARED"), s.declared),
              DrawerRow(Q("OVER / SHORT"), s.declared - s.cashInDrawer)})
            EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << text.toStdString();
        for (double figure : {other.cashSales, other.received, other.paidOut, other.cashInDrawer})
            EXPECT_FALSE(text.contains(Money(figure))) << Money(figure).toStdString() << "\n" << text.toStdString();
        // Printed at 40 columns on the counter's own printer.
        const QStringList printed =
            escpos::Decode(FileText(QDir(Home(s.counter)).filePath(Q("printer.txt"))).toLatin1());
        EXPECT_TRUE(printed.contains(Q("TEXT ") + NumberRow(s.xNumber))) << printed.join(Q(" | ")).toStdString();
        EXPECT_FALSE(printed.contains(Q("TEXT ") + NumberRow(other.xNumber)));

        // The counter's own closing totals hold its shift.
        auto payCode = [&](const char *code) {
            return Rows(*front,
                        Q("Select PC_COUNT, PC_AMOUNT from POS_PAYCODE Where PC_STORE = ? and PC_CTRNO = ? and "
                          "PC_CODE = ?"),
                        {kShiftStore, s.counter, Q(code)});
        };
        const int saleCount = int(s.sales.size());
        auto row = [](double count, double amount) {
            return QStringList{QString::number(count) + QLatin1Char('|') + QString::number(amount)};
        };
        auto asNumbers = [](const QStringList &rows) {
            QStringList out;
            for (const QString &r : rows)
                out << QString::number(r.section(QLatin1Char('|'), 0, 0).toDouble()) + QLatin1Char('|') +
                           QString::number(r.section(QLatin1Char('|'), 1, 1).toDouble());
            return out;
        };
        EXPECT_EQ(asNumbers(payCode("GS")), row(saleCount, s.cashSales));
        EXPECT_EQ(asNumbers(payCode("NSALES")), row(saleCount, s.cashSales));
        EXPECT_EQ(asNumbers(payCode("RA")), row(1, s.received));
        EXPECT_EQ(asNumbers(payCode("PO")), row(1, s.paidOut));
        EXPECT_EQ(asNumbers(payCode("CID")), row(saleCount, s.cashInDrawer));

        // Its activity row: its number, shift, drawer and declaration.
        const auto activities =
            SelectRows(*front,
                       Q("Select OR_CTRNO, OR_SHIFT, OR_OPERID, OR_TRANSNO, OR_RCPTNO, OR_SEQNO, OR_ITEMUNITCOST, "
                         "OR_ITEMDISCAMT, OR_ITEMNETPRICE, OR_REMARK1, OR_REMARK2, OR_DATE from POS_ACTIVITIES Where "
                         "OR_STORE = ? and OR_CTRNO = ? and OR_CODE = 'EOS'"),
                       key);
        ASSERT_EQ(activities.size(), 1u);
        const QVariantList &a = activities[0];
        EXPECT_EQ(a[0].toString(), s.counter);
        EXPECT_EQ(a[1].toString(), Q("S1"));
        EXPECT_EQ(a[2].toString(), s.counter);
        for (int f : {3, 4, 5}) EXPECT_EQ(a[f].toInt(), s.xNumber);
        EXPECT_NEAR(a[6].toDouble(), s.cashInDrawer, 0.00001);
        EXPECT_NEAR(a[7].toDouble(), s.declared - s.cashInDrawer, 0.00001);
        EXPECT_NEAR(a[8].toDouble(), s.declared, 0.00001);
        EXPECT_EQ(a[9].toString(), Q("CID ") + Money(s.cashInDrawer));
        EXPECT_EQ(a[10].toString(), Q("CASH DECLARE ") + Money(s.declared));
        EXPECT_EQ(a[11].toDate(), kShiftDay);

        // Its X number moved on, its shift is the one closed.
        const TIniFile kelv(KelvIni(s.counter));
        EXPECT_EQ(kelv.ReadInteger(Q("EOS"), Q("EOS_NEXT_NO"), 0), s.xNumber + 1);
        EXPECT_EQ(kelv.ReadString(Q("EOS"), Q("EOS_SHIFT_CLOSED"), QString()), Q("S1"));

        // The shift's sales stay for the day end.
        EXPECT_EQ(Count(*front, Q("Select count(*) from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ?"), key),
                  saleCount);
    }
    // Nobody else's rows: the totals are of these two counters or the
    // store's list of codes, which no reading wrote into.
    EXPECT_EQ(Count(*front, Q("Select count(*) from POS_PAYCODE Where PC_CTRNO not in ('', 'C01', 'C02')")), 0);
    EXPECT_EQ(Count(*front, Q("Select count(*) from POS_PAYCODE Where PC_CTRNO = '' and "
                              "(PC_COUNT <> 0 or PC_AMOUNT <> 0)")),
              0);
    EXPECT_EQ(Count(*front, Q("Select count(*) from POS_ACTIVITIES Where OR_CODE = 'EOS'")), 2);
}

} // namespace
