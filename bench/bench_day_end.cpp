// A day end over a busy day: 20,000 sales of three lines and a cash payment
// each, over two shifts and two cashiers and the day's hours, with every
// section of the Z reading switched on. It prints the time of the Z reading's
// text alone (its pay codes, totalisers and sections) and of the whole day
// end (the reading, the close-out over the three databases, the outputs), and
// the peak memory of each.
//
// Beside the Z text it measures a floor in the same run: the day's rows read
// once, each table the reading reads by one plain grouped query, and prints
// the ratio of the Z text to it. The X reading of the first shift (the
// end-of-shift run up to its reading, every section on, nothing kept) is
// measured the same way against the floor of that shift.
//
// The whole day end runs with interface 9's file and archive on. Then the
// stock end-of-day file of the closed day is written once more on its own
// (the day's sale lines summed by item over the item master).
//
// The whole day end also prints each of its steps' share of the processor
// time, so what a busy day costs shows where it goes.
//
// Targets: the Z text and the X reading each under 0.3 s of processor time
// and at most three times their floor, the whole day end under 30 s, the
// stock file under 5 s.
//
// The day is made by inserting copies of one sale that the sale module
// wrote, with plain parameterised statements, so that making it costs
// seconds rather than the minutes twenty thousand conclusions would take.
#include "BenchFigures.h"
#include "closing/DayEnd.h"
#include "closing/DayEndSettings.h"
#include "closing/EndOfShift.h"
#include "closing/StockEodFile.h"
#include "closing/ZReading.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSales = 20000;
constexpr int kBatch = 1000;

struct Row {
    QStringList columns;
    QVariantList values;
    int Index(const char *name) const {
        const int i = int(columns.indexOf(QString::fromLatin1(name)));
        if (i < 0) throw std::runtime_error(std::string("no column ") + name);
        return i;
    }
};

std::vector<Row> ReadRows(TDatabase &db, const QString &table, const QString &where, const QVariantList &params) {
    QStringList columns;
    for (const auto &c : db.GetTableInfo(table).columns)
        if (!c.computed) columns << c.name;
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select %1 from %2 where %3").arg(columns.join(','), table, where));
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    std::vector<Row> rows;
    while (q.next()) {
        Row r{columns, {}};
        for (int i = 0; i < columns.size(); ++i) r.values << q.value(i);
        rows.push_back(std::move(r));
    }
    return rows;
}

QString InsertSql(const QString &table, const Row &r) {
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, r.columns.join(','), QStringList(r.columns.size(), QStringLiteral("?")).join(','));
}

void Exec(QSqlQuery &q, const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

void Prepare(QSqlQuery &q, const QString &sql) {
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
}

// The busy day: copies of the template sale with their own numbers, shift,
// cashier and time of day.
void MakeDay(TillHarness &till, int templateTrans, const QDate &day) {
    TDatabase &db = till.be->DBGavo;
    const QString store = QStringLiteral("S01"), ctr = QStringLiteral("C01");
    const QVariantList key = {store, ctr, templateTrans};
    const Row header =
        ReadRows(db, "POS_SALES", "SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?", key).at(0);
    const std::vector<Row> lines =
        ReadRows(db, "POS_SALESDTL", "SDTL_STORE = ? and SDTL_CTRNO = ? and SDTL_TRANSNO = ?", key);
    const Row payment =
        ReadRows(db, "POS_PAYMENT", "PYMT_STORE = ? and PYMT_CTRNO = ? and PYMT_TRANSNO = ?", key).at(0);
    const int hTrans = header.Index("SALES_TRANSNO"), hRcpt = header.Index("SALES_RCPTNO"),
              hShift = header.Index("SALES_SHIFT"), hOper = header.Index("SALES_OPERID"),
              hTime = header.Index("SALES_DATETIME");
    const int lTrans = lines[0].Index("SDTL_TRANSNO"), lLink = lines[0].Index("SDTL_DTLLINK"),
              lSeq = lines[0].Index("SDTL_SEQNO"), lShift = lines[0].Index("SDTL_SALES_SHIFT"),
              lOper = lines[0].Index("SDTL_SALES_OPERID"), lTime = lines[0].Index("SDTL_SALES_DATETIME");
    const int pTrans = payment.Index("PYMT_TRANSNO"), pRcpt = payment.Index("PYMT_RCPTNO"),
              pShift = payment.Index("PYMT_OPERSHIFT"), pOper = payment.Index("PYMT_OPERID");
    int trans = db.SelectValue("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = ? and CTR_CODE = ?", {store, ctr})
                    .toInt();
    QSqlDatabase conn = db.Connection();
    for (int done = 0; done < kSales;) {
        if (!conn.transaction()) throw std::runtime_error(conn.lastError().text().toStdString());
        {
            QSqlQuery h(conn), l(conn), p(conn);
            Prepare(h, InsertSql("POS_SALES", header));
            Prepare(l, InsertSql("POS_SALESDTL", lines[0]));
            Prepare(p, InsertSql("POS_PAYMENT", payment));
            for (int n = 0; n < kBatch && done < kSales; ++n, ++done, ++trans) {
                const QString shift = done < kSales / 2 ? QStringLiteral("S1") : QStringLiteral("S2");
                const QString oper = done % 2 ? QStringLiteral("C01") : QStringLiteral("C02");
                // From 08:00 to 21:59, spread evenly.
                const QDateTime at(day, QTime(8, 0).addSecs(qint64(done) * 14 * 3600 / kSales));
                QVariantList v = header.values;
                v[hTrans] = trans;
                v[hRcpt] = trans;
                v[hShift] = shift;
                v[hOper] = oper;
                v[hTime] = at;
                Exec(h, v);
                for (const Row &r : lines) {
                    QVariantList lv = r.values;
                    lv[lTrans] = trans;
                    lv[lLink] = TdmKELV::MakeLineKey(store, ctr, trans, lv[lSeq].toLongLong());
                    lv[lShift] = shift;
                    lv[lOper] = oper;
                    lv[lTime] = at;
                    Exec(l, lv);
                }
                QVariantList pv = payment.values;
                pv[pTrans] = trans;
                pv[pRcpt] = trans;
                pv[pShift] = shift;
                pv[pOper] = oper;
                Exec(p, pv);
            }
        }
        if (!conn.commit()) throw std::runtime_error(conn.lastError().text().toStdString());
    }
    db.ExecSQL("update POS_COUNTER set CTR_TRANSNO = ?, CTR_RCPTNO = ? where CTR_STORE = ? and CTR_CODE = ?",
               {trans, trans, store, ctr});
}

void SwitchSectionsOn(TIniFile &kelv) {
    for (const char *key :
         {"PRINT HOURLY REPORT", "PRINT DAILY PLU REPORT", "PRINT DAILY GROUP REPORT", "PRINT DAILY CATEGORY REPORT",
          "PRINT DAILY DEPARTMENT REPORT", "PRINT DAILY BRAND REPORT", "PRINT DAILY PLU DEPARTMENT REPORT"})
        kelv.WriteBool(QStringLiteral("CLOSING REPORT"), QString::fromLatin1(key), true);
}

// The floor of a reading: every table it reads, read once by one grouped
// query each and every row of the answer fetched. Null shift: the whole day.
qsizetype ReadOnce(TDatabase &db, const QString &store, const QString &ctr, const QString *shift) {
    struct TTable {
        const char *select, *where, *shift, *group;
    };
    static const TTable tables[] = {
        {"SALES_STATUS, extract(hour from SALES_DATETIME), count(*), sum(SALES_GROSS), sum(SALES_NETSALES), "
         "sum(SALES_ROUND_ADJ), sum(SALES_PREMIUM), sum(SALES_SUBTOTALDISCMNY), sum(SALES_GSTAMT_S), "
         "sum(SALES_GSTTAX_S), sum(SALES_TAXEXEMPT1TOT), min(SALES_RCPTNO), max(SALES_RCPTNO) from POS_SALES",
         "SALES_STORE = :s and SALES_CTRNO = :c", "SALES_SHIFT", "1, 2"},
        {"SDTL_STATUS, SDTL_PLUNO, SDTL_STK_DEPARTMENT, count(*), sum(SDTL_QTY), sum(SDTL_NETPRICE), "
         "sum(SDTL_DISCBYMNY), sum(SDTL_DISCSUBTOTAL), sum(SDTL_TAXABLEAMT1) from POS_SALESDTL",
         "SDTL_STORE = :s and SDTL_CTRNO = :c", "SDTL_SALES_SHIFT", "1, 2, 3"},
        {"PYMT_STATUS, PYMT_PAYBYCODEDESC, PYMT_CC_TYPE, count(*), sum(PYMT_ACTPAID), sum(PYMT_PAYAMT), "
         "sum(PYMT_ROUND_ADJ) from POS_PAYMENT",
         "PYMT_STORE = :s and PYMT_CTRNO = :c", "PYMT_OPERSHIFT", "1, 2, 3"},
        {"PYSUMM_CODE, count(*), sum(PYSUMM_TOTAL) from POS_PAYSUMM", "PYSUMM_STORE = :s and PYSUMM_CTRNO = :c",
         "PYSUMM_SHIFT", "1"},
        {"VI_CODE, count(*), sum(VI_TOTAL) from POS_VOIDITEM", "VI_STORE = :s and VI_CTRNO = :c", "VI_SHIFT", "1"},
        {"count(*), sum(TV_VOIDAMT) from POS_TRANSVOID", "TV_STORE = :s and TV_CTRNO = :c", "TV_VBSHIFT", nullptr},
        {"PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT from POS_PAYCODE", "PC_STORE = :s and PC_CTRNO = :c", nullptr,
         nullptr},
    };
    qsizetype rows = 0;
    for (const TTable &t : tables) {
        QVariantList values{store, ctr};
        QString sql = QStringLiteral("select %1 where %2").arg(QLatin1String(t.select), QLatin1String(t.where));
        if (shift && t.shift) {
            sql += QStringLiteral(" and %1 = :sh").arg(QLatin1String(t.shift));
            values << *shift;
        }
        if (t.group) sql += QStringLiteral(" group by ") + QLatin1String(t.group);
        TQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        for (int i = 0; i < q.Params.Count(); ++i) q.Params.Items(i).Value = values.value(i);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i) rows += q.Fields(i)->IsNull() ? 0 : 1;
        q.Close();
    }
    return rows;
}

// The end-of-shift screen that keeps the reading it is shown.
class TKeptReading final : public IEndOfShiftView {
public:
    void SetEpayLine(const QString &) override {}
    void SetOperatorHint(const QString &) override {}
    void ShowReading(const QStringList &lines) override { reading = lines; }
    bool PrintShiftReport80(const QString &) override { return false; }
    void EnableButtons(const TEndOfShiftControls &) override {}
    QStringList reading;
};

struct Figures {
    double wallMs = 0, cpuMs = 0;
    long peakKb = 0;
};

// The whole day end's processor time by step: the view is told each step as
// it starts, so a step's share is the time up to the next one. What runs
// before the first step (the checks, the reading's input) is "start".
class TStepTimes final : public TNullDayEndView {
public:
    void ShowProgress(const QString &step) override { Switch(step); }

    void Start() {
        m_steps.clear();
        m_current = QStringLiteral("start");
        m_since = bench::ThreadCpuMs();
    }
    void Stop() { Switch(QString()); }
    void Print() const {
        double total = 0;
        for (const auto &s : m_steps) total += s.second;
        for (const auto &[step, ms] : m_steps)
            std::printf("  %-34s %7.0f ms processor %5.1f %%\n", qPrintable(step), ms,
                        total > 0 ? 100 * ms / total : 0);
    }

private:
    void Switch(const QString &next) {
        const double now = bench::ThreadCpuMs();
        if (!m_current.isEmpty()) {
            auto it = std::find_if(m_steps.begin(), m_steps.end(), [&](const auto &s) { return s.first == m_current; });
            if (it == m_steps.end()) it = m_steps.insert(m_steps.end(), {m_current, 0.0});
            it->second += now - m_since;
        }
        m_current = next;
        m_since = now;
    }
    std::vector<std::pair<QString, double>> m_steps;
    QString m_current;
    double m_since = 0;
};

template <class F>
Figures Measure(F &&f) {
    bench::ResetPeakRss();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench::ThreadCpuMs();
    f();
    Figures r;
    r.cpuMs = bench::ThreadCpuMs() - c0;
    r.wallMs = bench::Ms(t0, std::chrono::steady_clock::now());
    r.peakKb = bench::PeakRssKb();
    return r;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        TillOptions options;
        options.counterFromSettings = true;
        options.clock = QDateTime(QDate(2026, 3, 2), QTime(23, 0));
        TillHarness till(options.DemoCashier());
        TIniFile &kelv = *till.su->Settings.Paths.KelvIniFile;
        SwitchSectionsOn(kelv);
        kelv.WriteInteger(QStringLiteral("POS_INTERFACE"), QStringLiteral("INTERFACE_TO"), 9);
        kelv.WriteString(QStringLiteral("POS_INTERFACE"), QStringLiteral("KLIA2_TENANT_CODE"), QStringLiteral("T01"));
        till.CreateSale();
        const int first = till.PostCashSale({1.50, 2.25, 10.00});
        till.Complete();
        const auto m0 = std::chrono::steady_clock::now();
        MakeDay(till, first, Clock::Today());
        std::printf("day made: %d sales in %.1f s\n", kSales + 1,
                    bench::Ms(m0, std::chrono::steady_clock::now()) / 1e3);

        ui::ScriptedUi answers;
        TdmDeviceMgR *noDevices = nullptr;
        const TTillContext ctx{*till.be, *till.su, till.su->Settings, noDevices};
        const TDayEndSettings settings = ReadDayEndSettings(kelv, till.su->Settings.Paths.AppPath);
        TNullClosingProgress progress;

        // The Z text alone, three times (it only writes the pay codes).
        std::vector<double> zWall, zCpu;
        qsizetype lines = 0;
        long zPeak = 0;
        for (int i = 0; i < 3; ++i) {
            TZReadingBuilder builder(ctx, settings, progress);
            TZReadingInput input;
            input.store = QStringLiteral("S01");
            input.counter = QStringLiteral("C01");
            input.terminal = QStringLiteral("C01");
            input.closeDate = Clock::Today();
            const Figures f = Measure([&] { lines += builder.BuildZReport(input).lines.size(); });
            zWall.push_back(f.wallMs);
            zCpu.push_back(f.cpuMs);
            zPeak = std::max(zPeak, f.peakKb);
        }

        // The floor of the Z text, three times.
        std::vector<double> floorCpu;
        for (int i = 0; i < 3; ++i)
            floorCpu.push_back(Measure([&] {
                                   ReadOnce(till.be->DBGavo, QStringLiteral("S01"), QStringLiteral("C01"), nullptr);
                               }).cpuMs);

        // The X reading of the first shift, every section on, as the
        // end-of-shift screen's preview makes it (nothing is kept), and its
        // floor.
        kelv.WriteBool(QStringLiteral("FRONT POS SETTING"), QStringLiteral("EOS_PRINT_XZ"), true);
        std::vector<double> xCpu, xFloorCpu;
        qsizetype xLines = 0;
        long xPeak = 0;
        for (int i = 0; i < 3; ++i) {
            TKeptReading shown;
            TEndOfShift eos(ctx, shown);
            TEndOfShiftChoice choice;
            choice.operatorText = QStringLiteral("C01");
            choice.shiftDescription = QStringLiteral("MORNING");
            choice.kickDrawer = false;
            const Figures f = Measure([&] { eos.Run(choice, true); });
            if (shown.reading.isEmpty()) throw std::runtime_error("the end of shift made no reading");
            xLines = shown.reading.size();
            xCpu.push_back(f.cpuMs);
            xPeak = std::max(xPeak, f.peakKb);
            const QString shift = QStringLiteral("S1");
            xFloorCpu.push_back(Measure([&] {
                                    ReadOnce(till.be->DBGavo, QStringLiteral("S01"), QStringLiteral("C01"), &shift);
                                }).cpuMs);
        }

        // The whole day end, once, as the automatic day end after the last
        // shift runs it (no questions, no print).
        TStepTimes view;
        TDayEndRequest request;
        request.automatic = true;
        request.printReport = false;
        request.closeDate = Clock::Today();
        bool closed = false;
        const Figures whole = Measure([&] {
            view.Start();
            TDayEnd dayEnd(ctx, view, request);
            closed = dayEnd.Run();
            view.Stop();
        });
        if (!closed) {
            std::fprintf(stderr, "the day end did not close the day:\n");
            for (const QString &m : answers.Texts()) std::fprintf(stderr, "  %s\n", qPrintable(m));
            return 1;
        }
        // The stock file of the closed day, asked for nothing.
        TStockEodOutcome stock{};
        const Figures stockFile = Measure([&] {
            TStockEodFile file(ctx, QStringLiteral("S01"), progress);
            stock = file.Run(Clock::Today(), false);
        });
        const double zMedian = bench::Percentile(zCpu, 0.5), zFloor = bench::Percentile(floorCpu, 0.5);
        const double xMedian = bench::Percentile(xCpu, 0.5), xFloor = bench::Percentile(xFloorCpu, 0.5);
        std::printf("Z text (%lld lines): median %.0f ms wall, %.0f ms processor, peak %.1f MiB (target < 300 ms)\n",
                    (long long)(lines / 3), bench::Percentile(zWall, 0.5), zMedian, double(zPeak) / 1024);
        std::printf("Z floor (each table read once): median %.0f ms processor; Z text / floor %.1f (target <= 3)\n",
                    zFloor, zFloor > 0 ? zMedian / zFloor : 0.0);
        std::printf("X reading of a shift (%lld lines): median %.0f ms processor, peak %.1f MiB (target < 300 ms)\n",
                    (long long)xLines, xMedian, double(xPeak) / 1024);
        std::printf("X floor (the shift's rows read once): median %.0f ms processor; X reading / floor %.1f "
                    "(target <= 3)\n",
                    xFloor, xFloor > 0 ? xMedian / xFloor : 0.0);
        std::printf("whole day end: %.0f ms wall, %.0f ms processor, peak %.1f MiB (target < 30000 ms)\n", whole.wallMs,
                    whole.cpuMs, double(whole.peakKb) / 1024);
        view.Print();
        std::printf("stock file: %.0f ms wall, %.0f ms processor, peak %.1f MiB (target < 5000 ms)%s\n",
                    stockFile.wallMs, stockFile.cpuMs, double(stockFile.peakKb) / 1024,
                    stock == TStockEodOutcome::Written ? "" : " - NOT WRITTEN");
        return stock == TStockEodOutcome::Written ? 0 : 1;
    } catch (const EAbort &) {
        std::fprintf(stderr, "bench_day_end: stopped\n");
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_day_end: %s\n", e.what());
        return 1;
    }
}
