// What writing a sale through the sale module costs next to the least any
// writer must do: a 20-line cash sale posted as the payment screen posts it,
// and the same rows (header, lines, payment, counter row) inserted with plain
// statements, each prepared once, in one transaction over the front POS and
// the stock databases committed in two phases, as the till writes a sale.
//
// The module's sale is C01's; the floor writes as counter C02, so both use
// the same tables and indexes without sharing numbers. The last lines printed
// give both medians and their ratio, of the time taken and of this thread's
// processor time (the commit's waits for the disk are time taken, not
// processor time): the module's whole cash sale, and its write alone, the
// part the floor stands for (the sale made in memory before it aside).
#include "BenchFigures.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 20;

std::unique_ptr<TillHarness> till;
const std::vector<double> kPrices = TillHarness::RisingPrices(kLines);

std::vector<double> moduleMs, floorMs, perRowMs;
// The floor's commit alone, to set beside the module's commit step.
std::vector<double> floorCommitMs, floorCommitCpuMs;
// The same, in this thread's processor time.
std::vector<double> moduleCpuMs, floorCpuMs, perRowCpuMs;

// Where a module sale's time goes: each step of the till's cash sale and
// each step of the write, in the order first seen (an empty name only starts
// the clock), in time taken and in this thread's processor time.
struct PhaseTimes {
    QString name;
    std::vector<double> ms, cpuMs;
};
std::vector<PhaseTimes> phases;
std::chrono::steady_clock::time_point phaseStart;
double phaseCpuStart = 0;
bool timingPhases = false;
// The write alone (its steps, "write: ..."), of the sale being posted: what
// the floor does, without the sale's making in memory before it.
double writeMs = 0, writeCpuMs = 0;
std::vector<double> moduleWriteMs, moduleWriteCpuMs;

void Phase(const QString &name) {
    const auto now = std::chrono::steady_clock::now();
    const double cpu = bench::ThreadCpuMs();
    if (timingPhases && !name.isEmpty()) {
        auto it = std::find_if(phases.begin(), phases.end(), [&](const auto &p) { return p.name == name; });
        if (it == phases.end()) it = phases.insert(phases.end(), {name, {}, {}});
        const double ms = std::chrono::duration<double, std::milli>(now - phaseStart).count();
        it->ms.push_back(ms);
        it->cpuMs.push_back(cpu - phaseCpuStart);
        if (name.startsWith(QLatin1String("write: "))) {
            writeMs += ms;
            writeCpuMs += cpu - phaseCpuStart;
        }
    }
    phaseStart = now;
    phaseCpuStart = cpu;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// ---------------------------------------------------------------- through the module

// The till's names of the steps of a sale, as this report names them.
QString PhaseOfStep(const QString &step) {
    if (step == QLatin1String("new sale")) return QStringLiteral("new sale (StartNextSale)");
    static const QString lines = QStringLiteral("%1 lines").arg(kLines);
    if (step == QLatin1String("lines")) return lines;
    if (step == QLatin1String("finalised")) return QStringLiteral("FinaliseSale");
    // What the header's post does after the write's last step.
    if (step == QLatin1String("written")) return QStringLiteral("write: commit and cache clean-up");
    return step;
}

void BM_PostSaleThroughModule(benchmark::State &state) {
    timingPhases = true;
    till->sale->OnPostStep = [](const QString &step) { Phase(QStringLiteral("write: ") + step); };
    till->OnSaleStep = [](const QString &step) { Phase(PhaseOfStep(step)); };
    for (auto _ : state) {
        // A new sale, its lines, the total, one exact cash payment, the
        // finalising and the post of the header (which writes the sale).
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = bench::ThreadCpuMs();
        writeMs = writeCpuMs = 0;
        Phase(QString());
        till->PostCashSale(kPrices);
        moduleMs.push_back(MsSince(t0));
        moduleCpuMs.push_back(bench::ThreadCpuMs() - c0);
        moduleWriteMs.push_back(writeMs);
        moduleWriteCpuMs.push_back(writeCpuMs);
        // Completing the sale belongs to the receipt step, not the write.
        state.PauseTiming();
        till->Complete();
        state.ResumeTiming();
    }
    till->OnSaleStep = nullptr;
    till->sale->OnPostStep = nullptr;
    timingPhases = false;
}

// ---------------------------------------------------------------- the floor

// One stored row: the writable columns of its table and their values.
struct Row {
    QStringList columns;
    QVariantList values;
    int Index(const char *name) const { return int(columns.indexOf(QString::fromLatin1(name))); }
};

std::vector<Row> ReadRows(TDatabase &db, const QString &table, const QString &where, const QVariantList &params,
                          const QString &order) {
    QStringList columns;
    for (const auto &c : db.GetTableInfo(table).columns)
        if (!c.computed) columns << c.name;
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select %1 from %2 where %3 order by %4").arg(columns.join(','), table, where, order));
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

// The first sale the module wrote, as the rows the floor inserts again.
struct SaleRows {
    Row header, payment;
    std::vector<Row> lines;
};
SaleRows templateSale;

void Exec(QSqlQuery &q, const QVariantList &values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

void Prepare(QSqlQuery &q, const QString &sql) {
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
}

// perRow: each row's statement prepared for that row and returning every
// column, as a generic cached-update writer does; not the floor, it shows
// what that costs.
void WriteRowsWithPlainSql(benchmark::State &state, bool perRow, std::vector<double> *samples,
                           std::vector<double> *cpuSamples) {
    TDatabase &db = till->be->DBGavo;
    TDatabase &stock = till->be->dbGavStkData;
    if (!stock.Connected()) stock.Open();
    QSqlDatabase conn = db.Connection();
    const QString store = QStringLiteral("S01"), ctr = QStringLiteral("C02");
    int trans = db.SelectValue("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = ? and CTR_CODE = ?", {store, ctr})
                    .toInt();
    const SaleRows &t = templateSale;
    const int hCtr = t.header.Index("SALES_CTRNO"), hTrans = t.header.Index("SALES_TRANSNO"),
              hRcpt = t.header.Index("SALES_RCPTNO");
    const int lCtr = t.lines[0].Index("SDTL_CTRNO"), lTrans = t.lines[0].Index("SDTL_TRANSNO"),
              lLink = t.lines[0].Index("SDTL_DTLLINK"), lSeq = t.lines[0].Index("SDTL_SEQNO");
    const int pCtr = t.payment.Index("PYMT_CTRNO"), pTrans = t.payment.Index("PYMT_TRANSNO"),
              pRcpt = t.payment.Index("PYMT_RCPTNO");
    const QString headerSql = InsertSql("POS_SALES", t.header), lineSql = InsertSql("POS_SALESDTL", t.lines[0]),
                  paymentSql = InsertSql("POS_PAYMENT", t.payment),
                  counterSql = QStringLiteral(
                      "update POS_COUNTER set CTR_TRANSNO = ?, CTR_RCPTNO = ? where CTR_STORE = ? and CTR_CODE = ?");
    // Prepared once and run again for every sale, as the module keeps its
    // statements.
    QSqlQuery header(conn), line(conn), payment(conn), counter(conn);
    if (!perRow) {
        Prepare(header, headerSql);
        Prepare(line, lineSql);
        Prepare(payment, paymentSql);
    }
    Prepare(counter, counterSql);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = bench::ThreadCpuMs();
        {
            TDistributedTransaction both({&db, &stock});
            auto write = [&](QSqlQuery &q, const QString &sql, const Row &r, const QVariantList &values) {
                if (perRow) Prepare(q, sql + QStringLiteral(" returning ") + r.columns.join(','));
                Exec(q, values);
                if (perRow && q.next())
                    for (int i = 0; i < r.columns.size(); ++i) benchmark::DoNotOptimize(q.value(i));
            };
            QVariantList h = t.header.values;
            h[hCtr] = ctr;
            h[hTrans] = trans;
            h[hRcpt] = trans;
            write(header, headerSql, t.header, h);
            for (const Row &r : t.lines) {
                QVariantList v = r.values;
                v[lCtr] = ctr;
                v[lTrans] = trans;
                v[lLink] = TdmKELV::MakeLineKey(store, ctr, trans, v[lSeq].toLongLong());
                write(line, lineSql, r, v);
            }
            QVariantList p = t.payment.values;
            p[pCtr] = ctr;
            p[pTrans] = trans;
            p[pRcpt] = trans;
            write(payment, paymentSql, t.payment, p);
            Exec(counter, {trans + 1, trans + 1, store, ctr});
            const auto c1 = std::chrono::steady_clock::now();
            const double cpu1 = bench::ThreadCpuMs();
            both.Commit();
            if (!perRow) {
                floorCommitMs.push_back(MsSince(c1));
                floorCommitCpuMs.push_back(bench::ThreadCpuMs() - cpu1);
            }
        }
        samples->push_back(MsSince(t0));
        cpuSamples->push_back(bench::ThreadCpuMs() - c0);
        ++trans;
    }
}

void BM_PlainSqlFloor(benchmark::State &state) { WriteRowsWithPlainSql(state, false, &floorMs, &floorCpuMs); }

void BM_PlainSqlPreparedPerRow(benchmark::State &state) { WriteRowsWithPlainSql(state, true, &perRowMs, &perRowCpuMs); }

void SetUp() {
    TillOptions options;
    options.counterFromSettings = true;
    till = std::make_unique<TillHarness>(options.DemoCashier());
    till->CreateSale();

    // One sale first: it warms the module up and gives the floor its rows.
    const int trans = till->PostCashSale(kPrices);
    till->Complete();
    TDatabase &db = till->be->DBGavo;
    const QVariantList key = {QStringLiteral("S01"), QStringLiteral("C01"), trans};
    templateSale.header =
        ReadRows(db, "POS_SALES", "SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?", key, "SALES_TRANSNO")
            .at(0);
    templateSale.lines =
        ReadRows(db, "POS_SALESDTL", "SDTL_STORE = ? and SDTL_CTRNO = ? and SDTL_TRANSNO = ?", key, "SDTL_SEQNO");
    templateSale.payment =
        ReadRows(db, "POS_PAYMENT", "PYMT_STORE = ? and PYMT_CTRNO = ? and PYMT_TRANSNO = ?", key, "PYMT_SEQNO").at(0);
    if (templateSale.lines.size() != size_t(kLines)) throw std::runtime_error("the first sale lacks lines");
}

} // namespace

BENCHMARK(BM_PostSaleThroughModule)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_PlainSqlFloor)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_PlainSqlPreparedPerRow)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The disk is shared, and its load drifts over a run: the repetitions
    // of the module and of the floor take turns in a random order, so that
    // neither meets a quieter disk than the other.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char *a) {
            return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
        }))
        args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int rc = 0;
    try {
        SetUp();
        benchmark::RunSpecifiedBenchmarks();
        const double module = Median(moduleMs), floor = Median(floorMs);
        std::printf("20-line cash sale: module median %.3f ms (%zu sales), plain SQL floor median %.3f ms (%zu sales), "
                    "ratio %.2f\n",
                    module, moduleMs.size(), floor, floorMs.size(), floor > 0 ? module / floor : 0.0);
        const double moduleCpu = Median(moduleCpuMs), floorCpu = Median(floorCpuMs);
        std::printf("  processor time: module median %.3f ms, plain SQL floor median %.3f ms, ratio %.2f\n", moduleCpu,
                    floorCpu, floorCpu > 0 ? moduleCpu / floorCpu : 0.0);
        if (!perRowMs.empty())
            std::printf("  plain SQL prepared per row, returning every column: median %.3f ms, processor %.3f ms\n",
                        Median(perRowMs), Median(perRowCpuMs));
        const double write = Median(moduleWriteMs), writeCpu = Median(moduleWriteCpuMs);
        std::printf("  the module's write alone (its steps below): median %.3f ms, ratio %.2f; processor %.3f ms, "
                    "ratio %.2f\n",
                    write, floor > 0 ? write / floor : 0.0, writeCpu, floorCpu > 0 ? writeCpu / floorCpu : 0.0);
        std::printf("  the floor's commit: median %.3f ms, processor %.3f ms\n", Median(floorCommitMs),
                    Median(floorCommitCpuMs));
        for (const PhaseTimes &p : phases)
            std::printf("  module phase %-34s median %8.3f ms, processor %7.3f ms\n", qPrintable(p.name), Median(p.ms),
                        Median(p.cpuMs));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_post_sale: %s\n", e.what());
        rc = 1;
    }
    till.reset();
    benchmark::Shutdown();
    TDatabase::ShutdownEngine();
    return rc;
}
