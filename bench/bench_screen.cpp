// What a scan costs at the sales screen itself: the screen open (offscreen)
// on a home whose item master holds a large catalogue, and a sale rung up
// by bar code, each code's 13 digits and its Enter handed to the code field
// as a scanner types them, in one burst of key events. Each entry is timed
// from its first key until the grid holds the line and the total shows the
// new amount: the key handling, the scan-burst check, the look-up, the line
// posted, the sale recalculated and the grid and totals brought up to date.
//
// Two series: one new line per scan (distinct items, the sale growing from
// empty to --lines lines), then one item scanned again and again, each scan
// added to its line on the full sale.
//
//   bench_screen [--items=N] [--lines=N] [--cache=DIR] [benchmark options]
//
// The catalogue is the one bench_add_line uses, from the same cache folder.
#include "BenchCatalogue.h"
#include "BenchFigures.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "sale/dm_KElv.h"
#include "screen/forms/frm_KELV.h"
#include "support/TillHarness.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

constexpr double kMedianTargetMs = 3, kP99TargetMs = 10;
// An entry the screen has not shown by then is taken as lost.
constexpr double kGiveUpMs = 10000;

struct Options {
    int items = 200000;
    int lines = 300;   // scans of each series
    QString cache;     // folder of cached catalogues
    QString buildInto; // child run: build the catalogue into this folder
};
Options opt;

std::unique_ptr<TillHarness> till;
std::unique_ptr<ui::ScriptedUi> cashier;
std::unique_ptr<TFrmKELV> form;

// One series of timed scans.
struct Series {
    std::vector<double> ms, cpuMs;
    long peakKb = 0;
    bool ownPeak = false; // the peak is the series' own, not the whole run's
    int linesBefore = 0, linesAfter = 0;
};
Series newLines, sameItem;

// What the sale should hold, kept apart from the screen to check it.
int expectedRows = 0;
long long expectedCents = 0;
int lastItem = 0;

long long Cents(double amount) { return std::llround(amount * 100); }

// The amount a label shows ("1,234.50" with any currency sign in front).
long long CentsShown(const QLabel *label) {
    static const QRegularExpression notNumber(QStringLiteral("[^0-9.\\-]"));
    bool ok = false;
    const double v = QString(label->text()).remove(notNumber).toDouble(&ok);
    if (!ok)
        throw std::runtime_error("the label " + label->objectName().toStdString() +
                                 " shows no amount: " + label->text().toStdString());
    return Cents(v);
}

// Scans item i: its bar code and Enter as one burst into the code field.
// Times it until the grid has rows lines and the total label has changed
// (every item costs something, so each entry changes the total); then
// checks, off the clock, that the right item went in at its price.
void Scan(int i, Series *series) {
    QLineEdit *field = form->lcdSearchCode;
    const QAbstractItemModel *grid = form->wwDBGPos->model();
    const QLabel *total = form->dbNetSales;
    const QString code = BarcodeOf(i), before = total->text();
    const int rows = grid->rowCount() + (series == &sameItem ? 0 : 1);

    const double c0 = ThreadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    QTest::keyClicks(field, code);
    QTest::keyClick(field, Qt::Key_Return);
    // The screen takes the entry within the Enter's own event; whatever it
    // leaves to the event loop is waited for here.
    while (grid->rowCount() != rows || total->text() == before) {
        if (Ms(t0, std::chrono::steady_clock::now()) > kGiveUpMs)
            throw std::runtime_error("the screen did not show the entry of " + code.toStdString());
        QCoreApplication::processEvents();
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (series) {
        series->cpuMs.push_back(ThreadCpuMs() - c0);
        series->ms.push_back(Ms(t0, t1));
    }

    if (!cashier->messages.empty())
        throw std::runtime_error("the screen said: " + cashier->Texts().join(QStringLiteral(" | ")).toStdString());
    expectedRows = rows;
    expectedCents += Cents(PriceOf(i, 1));
    TdmKELV &sale = form->Sale();
    if (sale.TblSalesDtl.RecordCount() != expectedRows)
        throw std::runtime_error("the sale holds " + std::to_string(sale.TblSalesDtl.RecordCount()) + " lines, not " +
                                 std::to_string(expectedRows));
    if (Cents(sale.tblSales.FieldByName(QStringLiteral("SALES_GROSS"))->AsFloat()) != expectedCents ||
        CentsShown(form->dbGross) != expectedCents)
        throw std::runtime_error("the gross is not the sum of the scanned prices after " + code.toStdString());
    if (!field->text().isEmpty()) throw std::runtime_error("the code field was not emptied");
    lastItem = i;
    // What the event loop does between two scans (painting the grid and
    // the labels) stays off the clock.
    QCoreApplication::processEvents();
}

void StartSeries(Series &s) {
    s.ownPeak = ResetPeakRss();
    s.linesBefore = expectedRows;
}

void EndSeries(Series &s) {
    // The kernel's high-water mark trails the resident count by a few
    // pages, so the peak is never shown below what is resident now.
    s.peakKb = std::max(CurrentRssKb(), PeakRssKb());
    s.linesAfter = expectedRows;
}

void BM_ScanNewLine(benchmark::State &state) {
    // Distinct items spread over the whole catalogue, drawn off the clock.
    std::mt19937 rng(20260310);
    std::set<int> taken;
    StartSeries(newLines);
    for (auto _ : state) {
        int i = 0;
        do i = std::uniform_int_distribution<int>(1, opt.items)(rng);
        while (!taken.insert(i).second);
        Scan(i, &newLines);
        state.SetIterationTime(newLines.ms.back() / 1e3);
    }
    EndSeries(newLines);
}

void BM_ScanSameItem(benchmark::State &state) {
    // The last line's item: the line search walks the whole sale to it.
    if (lastItem == 0) Scan(opt.items / 2, nullptr);
    const int item = lastItem;
    StartSeries(sameItem);
    for (auto _ : state) {
        Scan(item, &sameItem);
        state.SetIterationTime(sameItem.ms.back() / 1e3);
    }
    EndSeries(sameItem);
}

void SetUp() {
    TillOptions options;
    UseCatalogue(options, EnsureCatalogue(opt.cache, opt.items));
    options.counterFromSettings = true;
    till = std::make_unique<TillHarness>(options.DemoCashier());
    CheckCatalogue(*till, opt.items);
    // Any message box during a scan fails the run instead of waiting for
    // a cashier.
    cashier = std::make_unique<ui::ScriptedUi>();
    form = std::make_unique<TFrmKELV>(nullptr, false);
    form->show();
    QCoreApplication::processEvents();
    if (form->wwDBGPos->model()->rowCount() != 0) throw std::runtime_error("the screen opened on a sale with lines");
    if (!cashier->messages.empty())
        throw std::runtime_error("the screen said: " + cashier->Texts().join(QStringLiteral(" | ")).toStdString());
}

const char *Verdict(double figure, double target) { return figure < target ? "met" : "MISSED"; }

void Report(const char *title, const Series &s) {
    if (s.ms.empty()) return;
    const double median = Percentile(s.ms, 0.5), p99 = Percentile(s.ms, 0.99);
    std::printf("  %s, %zu scans, sale of %d..%d lines before a scan:\n", title, s.ms.size(), s.linesBefore,
                s.linesAfter - (s.linesAfter > s.linesBefore ? 1 : 0));
    std::printf("    median %.3f ms (target under %.0f ms: %s), 99th percentile %.3f ms (target under %.0f ms: %s), "
                "max %.3f ms\n",
                median, kMedianTargetMs, Verdict(median, kMedianTargetMs), p99, kP99TargetMs,
                Verdict(p99, kP99TargetMs), Max(s.ms));
    std::printf("    processor time of the screen's thread: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
                Percentile(s.cpuMs, 0.5), Percentile(s.cpuMs, 0.99), Max(s.cpuMs));
    std::printf("    peak memory (VmHWM) %s: %ld KiB\n", s.ownPeak ? "during the series" : "of the whole run",
                s.peakKb);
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
        else if (const char *v = value("--lines="))
            opt.lines = number(v, 1);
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
    // The screen is measured without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rc = 0;
    try {
        ParseOptions(argc, argv);
        if (!opt.buildInto.isEmpty()) {
            rc = BuildCatalogue(opt.buildInto, opt.items);
            TDatabase::ShutdownEngine();
            return rc;
        }
        if (opt.lines > opt.items / 2) throw std::runtime_error("the catalogue is too small for that many lines");
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        SetUp();
        const long setUpRss = CurrentRssKb();
        benchmark::RegisterBenchmark("BM_ScanNewLine", BM_ScanNewLine)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(opt.lines);
        benchmark::RegisterBenchmark("BM_ScanSameItem", BM_ScanSameItem)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(opt.lines);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("sales screen, catalogue %d items: each bar code (13 digits and Enter, one burst) timed from its "
                    "first key until the grid has the line and the total shows the new amount\n",
                    opt.items);
        Report("new lines, distinct items", newLines);
        Report("the same item again, added to its line", sameItem);
        std::printf("  memory: resident after set-up %ld KiB, now %ld KiB\n", setUpRss, CurrentRssKb());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_screen: %s\n", e.what());
        rc = 1;
    }
    form.reset();
    cashier.reset();
    till.reset();
    benchmark::Shutdown();
    TDatabase::ShutdownEngine();
    return rc;
}
