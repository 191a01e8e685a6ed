// What adding one line by bar code costs on a busy sale with a large
// catalogue: the item found by its bar code with its prices, the line added
// and posted and the sale recalculated, as the sales screen does it when the
// scanner fires. Each timed line joins a sale that already holds 300 lines.
//
//   bench_add_line [--items=N] [--adds=N] [--lines=N] [--cache=DIR] [benchmark options]
//
// The catalogue (N items, each with a bar code, three price levels and a
// stock row) is built once into the cache folder, keyed by its size and the
// database scripts, by a child run of this program, so the peak memory this
// run reports is the till's alone. Each run copies the cached databases
// into a fresh demo home. Run it with two catalogue sizes to see that the
// peak memory does not follow the catalogue.
#include "BenchCatalogue.h"
#include "BenchFigures.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "support/TillHarness.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

struct Options {
    int items = 200000;
    int adds = 2000;
    int baseLines = 300; // lines a sale holds before a timed add
    int extraLines = 20; // timed adds a sale takes before it is started again
    QString cache;       // folder of cached catalogues
    QString buildInto;   // child run: build the catalogue into this folder
};
Options opt;

// ---------------------------------------------------------------- the till

std::unique_ptr<TillHarness> till;

std::mt19937 rng(20260310);
std::vector<double> totalMs, findMs, addMs, cpuMs;
int salesStarted = 0;

QString RandomBarcode() { return BarcodeOf(std::uniform_int_distribution<int>(1, opt.items)(rng)); }

void Sell(const QString &barcode) {
    TdmKELV &dm = *till->sale;
    const std::optional<TStockItem> item = dm.FindItemWithPrices(QStringLiteral("M_BARCODE"), barcode);
    if (!item || !item->HasLevelPrice) throw std::runtime_error("no price for bar code " + barcode.toStdString());
    dm.AddItemLine(*item, 1, QStringLiteral("F"), QString(), 0, 0, true, true);
}

// Drops the sale under way and fills a new one to its base number of lines.
void NewBusySale() {
    TdmKELV &dm = *till->sale;
    if (dm.tblSales.State() == TDataSetState::dsInsert) dm.tblSales.Cancel();
    dm.StartNextSale();
    ++salesStarted;
    for (int i = 0; i < opt.baseLines; ++i) Sell(RandomBarcode());
    if (dm.TblSalesDtl.RecordCount() != opt.baseLines) throw std::runtime_error("the busy sale did not get its lines");
}

void BM_AddLineByBarcode(benchmark::State &state) {
    TdmKELV &dm = *till->sale;
    for (auto _ : state) {
        if (dm.TblSalesDtl.RecordCount() >= opt.baseLines + opt.extraLines) {
            state.PauseTiming();
            NewBusySale();
            state.ResumeTiming();
        }
        // Drawn outside the clock: a scanner hands the code over ready.
        const QString code = RandomBarcode();
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const std::optional<TStockItem> item = dm.FindItemWithPrices(QStringLiteral("M_BARCODE"), code);
        if (!item || !item->HasLevelPrice) throw std::runtime_error("no price for bar code " + code.toStdString());
        const auto t1 = std::chrono::steady_clock::now();
        dm.AddItemLine(*item, 1, QStringLiteral("F"), QString(), 0, 0, true, true);
        const auto t2 = std::chrono::steady_clock::now();
        cpuMs.push_back(ThreadCpuMs() - c0);
        findMs.push_back(Ms(t0, t1));
        addMs.push_back(Ms(t1, t2));
        totalMs.push_back(Ms(t0, t2));
    }
}

void SetUp() {
    TillOptions options;
    UseCatalogue(options, EnsureCatalogue(opt.cache, opt.items));
    options.counterFromSettings = true;
    till = std::make_unique<TillHarness>(options.DemoCashier());
    CheckCatalogue(*till, opt.items);
    till->CreateSale();
    NewBusySale();
}

// Takes this program's own options out of argv, leaving the benchmark's.
void ParseOptions(int &argc, char **argv) {
    opt.cache = DefaultCatalogueCache();
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char *name) { return OptionValue(argv[i], name); };
        auto number = [&](const char *v, int least) { return CountOption(v, least, a); };
        if (const char *v = value("--items="))
            opt.items = number(v, 1);
        else if (const char *v = value("--adds="))
            opt.adds = number(v, 1);
        else if (const char *v = value("--lines="))
            opt.baseLines = number(v, 0);
        else if (const char *v = value("--cache="))
            opt.cache = QString::fromLocal8Bit(v);
        else if (const char *v = value(kBuildCatalogueOption))
            opt.buildInto = QString::fromLocal8Bit(v);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int rc = 0;
    try {
        ParseOptions(argc, argv);
        if (!opt.buildInto.isEmpty()) {
            rc = BuildCatalogue(opt.buildInto, opt.items);
            TDatabase::ShutdownEngine();
            return rc;
        }
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        SetUp();
        const long setUpRss = CurrentRssKb();
        benchmark::RegisterBenchmark("BM_AddLineByBarcode", BM_AddLineByBarcode)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(opt.adds);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("add a line by bar code, catalogue %d items, sale of %d..%d lines, %zu adds over %d sales:\n",
                    opt.items, opt.baseLines, opt.baseLines + opt.extraLines - 1, totalMs.size(), salesStarted);
        std::printf("  look-up, posting and recalculation: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
                    Percentile(totalMs, 0.5), Percentile(totalMs, 0.99), Max(totalMs));
        std::printf("  the same, processor time of the till's thread: median %.3f ms, 99th percentile %.3f ms\n",
                    Percentile(cpuMs, 0.5), Percentile(cpuMs, 0.99));
        std::printf("  look-up with prices (FindItemWithPrices): median %.3f ms, 99th percentile %.3f ms\n",
                    Percentile(findMs, 0.5), Percentile(findMs, 0.99));
        std::printf("  line added and posted, sale recalculated (AddItemLine): median %.3f ms, "
                    "99th percentile %.3f ms\n",
                    Percentile(addMs, 0.5), Percentile(addMs, 0.99));
        // The kernel's high-water mark trails the resident count by a few
        // pages, so the peak is never shown below what is resident now.
        const long now = CurrentRssKb();
        std::printf("  memory: resident after set-up %ld KiB, now %ld KiB, peak of the process %ld KiB\n", setUpRss,
                    now, std::max(now, PeakRssKb()));
        // The engine's page cache is the one part that fills with the
        // catalogue, up to this bound per database.
        TDatabase &items = till->be->dbGavAppData;
        std::printf("  page cache of the item database: up to %d pages of %d bytes\n",
                    items.SelectValue(QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE")).toInt(),
                    items.SelectValue(QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")).toInt());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_add_line: %s\n", e.what());
        rc = 1;
    }
    till.reset();
    benchmark::Shutdown();
    TDatabase::ShutdownEngine();
    return rc;
}
