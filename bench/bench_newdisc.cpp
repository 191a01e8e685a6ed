// What one item entry through the promotion engine costs on a busy sale:
// the item found, qualified against the running promotions or joined to the
// promotion it is already in, its units and lines posted, and every
// promotion's balances and discounts counted again, as the sales screen
// hands an entry over with NEW_SALES_DISC on. Each timed entry joins a sale
// that already holds 300 lines, 60 of them units of six running promotions,
// over a catalogue of 200,000 items.
//
//   bench_newdisc [--items=N] [--entries=N] [--lines=N] [--cache=DIR] [benchmark options]
//
// The catalogue is the one of bench_add_line (built once into the cache
// folder by a child run of this program). The demo promotions give way to
// six of the benchmark's own, over catalogue items no plain entry draws:
//   1. kind "I", 3 for 50.00            4. kind "O", 2 for a price per item
//   2. kind "I", 10 % off               5. kind "I", purchase with purchase by value
//   3. kind "I", 2.00 off each          6. kind "S", 5 % off a sale of 50.00 or more
// Half the timed entries are plain items (qualified against all six, none
// fits), half are units of an item already in its promotion (joined and
// counted again).
#include "BenchCatalogue.h"
#include "BenchFigures.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "sale/dm_NewSalesDisc.h"
#include "support/TillHarness.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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
    int entries = 600;
    int baseLines = 300; // lines a sale holds before a timed entry
    int extraLines = 20; // timed entries a sale takes before it is started again
    QString cache;       // folder of cached catalogues
    QString buildInto;   // child run: build the catalogue into this folder
};
Options opt;

constexpr int kPromotions = 6;
constexpr int kItemsPerPromotion = 5;
constexpr int kFirstPromoItem = 40;    // items 40..69: priced 21.00 up, well above cost
constexpr int kUnitsPerPromotion = 10; // 60 units in a busy sale
constexpr int kFirstPlainItem = 100;   // plain entries draw from here on

QString PromoCode(int k) { return QStringLiteral("00009100%1").arg(k, 2, 10, QLatin1Char('0')); }
int PromoItem(int k, int j) { return kFirstPromoItem + (k - 1) * kItemsPerPromotion + j; }

std::unique_ptr<TillHarness> till;
std::unique_ptr<TdmNewSalesDisc> engine;

std::mt19937 rng(20261214);
std::vector<double> totalMs, plainMs, joinMs, cpuMs;
int salesStarted = 0;

QString RandomPlainBarcode() { return BarcodeOf(std::uniform_int_distribution<int>(kFirstPlainItem, opt.items)(rng)); }
QString RandomPromoBarcode() {
    return BarcodeOf(
        std::uniform_int_distribution<int>(kFirstPromoItem, PromoItem(kPromotions, kItemsPerPromotion - 1))(rng));
}

qint64 NextTransaction(TDatabase &db) {
    return db.SelectValue(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")).toLongLong();
}

void Enter(const QString &barcode) { engine->addItem_New(barcode, barcode); }

int UnitRows() {
    return till->be->DBGavo
        .SelectValue(QStringLiteral("select count(*) from PRCS_SALESDISCDTL where PM_STORE = ? and PM_CTRNO = ? and "
                                    "PM_TRANSNO = ?"),
                     {engine->SaleStore(), engine->SaleCtrNo(), engine->SaleTransNo()})
        .toInt();
}

// The benchmark's six promotions, running on the fixed day, in place of the
// demo ones.
void WritePromotions() {
    TDatabase &db = till->be->dbGavAppData;
    for (const char *t : {"MAS_SALESDISC_ITEM", "MAS_SALESDISC_GROUP", "MAS_SALESDISC_STORE",
                          "MAS_SALESDISC_PRICELEVEL", "MAS_SALESDISC"})
        db.ExecSQL(QStringLiteral("delete from ") + QString::fromLatin1(t));
    struct Def {
        const char *kind, *reward;
        double rewardPrice;
        const char *collective;
        double collectiveAmt;
        const char *qualify;
        double qualifyValue, qualifyQty;
    };
    const Def defs[kPromotions] = {{"I", "P", 50.00, "", 0, "Q", 0, 3},     {"I", "D", 0, "PCT", 10, "Q", 0, 1},
                                   {"I", "D", 0, "AMT", 2.00, "Q", 0, 1},   {"O", "P", 0, "", 0, "Q", 0, 0},
                                   {"I", "P", 20.00, "", 0, "V", 30.00, 1}, {"S", "D", 0, "PCT", 5, "V", 50.00, 0}};
    for (int k = 1; k <= kPromotions; ++k) {
        const Def &d = defs[k - 1];
        const QString code = PromoCode(k);
        db.ExecSQL(QStringLiteral(
                       "insert into MAS_SALESDISC (M_SALESDISC, M_SALESDISC_TYPE, M_DESC, M_SHORTDESC, M_DATE_START, "
                       "M_DATE_END, M_TIME_START, M_TIME_END, M_YSNSUNDAY, M_YSNMONDAY, M_YSNTUESDAY, "
                       "M_YSNWEDNESDAY, M_YSNTHURDAY, M_YSNFRIDAY, M_YSNSATURDAY, M_PRIORITY, M_REWARD_TYPE, "
                       "M_REWARD_PRICE, M_COLLECTIVE_TYPE, M_COLLECTIVE_AMT) values (?, ?, ?, ?, '2026-01-01', "
                       "'2030-12-31', '2026-01-01 00:00:00', '2026-01-01 23:59:59', 'T', 'T', 'T', 'T', 'T', 'T', "
                       "'T', ?, ?, ?, ?, ?)"),
                   {code, QString::fromLatin1(d.kind), QStringLiteral("BENCH PROMOTION %1").arg(k),
                    QStringLiteral("BENCH %1").arg(k), k, QString::fromLatin1(d.reward), d.rewardPrice,
                    QString::fromLatin1(d.collective), d.collectiveAmt});
        db.ExecSQL(QStringLiteral("insert into MAS_SALESDISC_GROUP (M_SALESDISC, M_SALESDISC_GROUP, M_QUALIFY_TYPE, "
                                  "M_QUALIFY_VALUE, M_QUALIFY_QTY, M_QUALIFY_OF_QTY) values (?, '1', ?, ?, ?, ?)"),
                   {code, QString::fromLatin1(d.qualify), d.qualifyValue, d.qualifyQty, d.qualifyQty});
        for (int j = 0; j < kItemsPerPromotion; ++j) {
            const int i = PromoItem(k, j);
            // Kind "O" prices each item row: two for 3.00 less than two.
            const bool perItem = *d.kind == 'O';
            db.ExecSQL(
                QStringLiteral("insert into MAS_SALESDISC_ITEM (M_SALESDISC, M_SALESDISC_GROUP, M_SEQ, "
                               "M_FAMILY, M_PRICELEVEL, M_QUALIFY_QTY, M_QUALIFY_OF_QTY, M_REWARD_PRICE) "
                               "values (?, '1', ?, ?, '1', ?, ?, ?)"),
                {code, j + 1, PluOf(i), perItem ? 2 : 0, perItem ? 2 : 0, perItem ? 2 * PriceOf(i, 1) - 3.00 : 0.0});
        }
    }
}

// Drops the sale under way with its working rows and fills a new one to its
// base number of lines, a promotion unit every fifth entry.
void NewBusySale() {
    TdmKELV &dm = *till->sale;
    engine->ClearSaleWork();
    if (dm.tblSales.State() == TDataSetState::dsInsert) dm.tblSales.Cancel();
    dm.StartNextSale();
    ++salesStarted;
    int promoEntries = 0;
    for (int n = 0; dm.TblSalesDtl.RecordCount() < opt.baseLines; ++n) {
        if (n > 2 * opt.baseLines) throw std::runtime_error("the busy sale does not fill");
        if (n % 5 == 0 && promoEntries < kPromotions * kUnitsPerPromotion) {
            const int k = promoEntries % kPromotions + 1, j = promoEntries / kPromotions % kItemsPerPromotion;
            Enter(BarcodeOf(PromoItem(k, j)));
            ++promoEntries;
        } else {
            Enter(RandomPlainBarcode());
        }
    }
    const int units = UnitRows();
    if (opt.baseLines >= 5 * kPromotions * kUnitsPerPromotion && units != kPromotions * kUnitsPerPromotion)
        throw std::runtime_error("the busy sale holds " + std::to_string(units) + " promotion units, not 60");
}

void BM_EngineEntry(benchmark::State &state) {
    TdmKELV &dm = *till->sale;
    int n = 0;
    for (auto _ : state) {
        if (dm.TblSalesDtl.RecordCount() >= opt.baseLines + opt.extraLines) {
            state.PauseTiming();
            NewBusySale();
            state.ResumeTiming();
        }
        const bool join = n++ % 2 == 1;
        // Drawn outside the clock: a scanner hands the code over ready.
        const QString code = join ? RandomPromoBarcode() : RandomPlainBarcode();
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        Enter(code);
        const auto t1 = std::chrono::steady_clock::now();
        cpuMs.push_back(ThreadCpuMs() - c0);
        totalMs.push_back(Ms(t0, t1));
        (join ? joinMs : plainMs).push_back(Ms(t0, t1));
    }
}

void SetUp() {
    TillOptions options;
    UseCatalogue(options, EnsureCatalogue(opt.cache, opt.items));
    options.counterFromSettings = true;
    options.clock = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    till = std::make_unique<TillHarness>(options.DemoCashier());
    CheckCatalogue(*till, opt.items);
    WritePromotions();
    till->CreateSale();
    till->sale->StartNextSale();
    engine = std::make_unique<TdmNewSalesDisc>(*till->sale);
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
            opt.items = number(v, kFirstPlainItem);
        else if (const char *v = value("--entries="))
            opt.entries = number(v, 1);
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
        const qint64 frontTx0 = NextTransaction(till->be->DBGavo), appTx0 = NextTransaction(till->be->dbGavAppData);
        benchmark::RegisterBenchmark("BM_EngineEntry", BM_EngineEntry)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(opt.entries);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("engine entry (addItem_New), catalogue %d items, sale of %d..%d lines with %d promotion units "
                    "of %d promotions, %zu entries over %d sales:\n",
                    opt.items, opt.baseLines, opt.baseLines + opt.extraLines - 1, kPromotions * kUnitsPerPromotion,
                    kPromotions, totalMs.size(), salesStarted);
        std::printf("  every entry: median %.3f ms, 99th percentile %.3f ms (target under 20 ms), max %.3f ms\n",
                    Percentile(totalMs, 0.5), Percentile(totalMs, 0.99), Max(totalMs));
        std::printf("  the same, processor time of the till's thread: median %.3f ms, 99th percentile %.3f ms\n",
                    Percentile(cpuMs, 0.5), Percentile(cpuMs, 0.99));
        std::printf("  plain item, qualified against every promotion: median %.3f ms, 99th percentile %.3f ms\n",
                    Percentile(plainMs, 0.5), Percentile(plainMs, 0.99));
        std::printf("  unit joining its running promotion: median %.3f ms, 99th percentile %.3f ms\n",
                    Percentile(joinMs, 0.5), Percentile(joinMs, 0.99));
        // Steadier than the times on a shared machine: every statement that
        // runs in a transaction of its own starts one, refills included.
        const double perEntry = double(totalMs.size() + size_t(salesStarted - 1) * size_t(opt.baseLines));
        std::printf("  transactions started per entry (refills counted as entries): front POS database %.1f, "
                    "application database %.1f\n",
                    double(NextTransaction(till->be->DBGavo) - frontTx0) / perEntry,
                    double(NextTransaction(till->be->dbGavAppData) - appTx0) / perEntry);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_newdisc: %s\n", e.what());
        rc = 1;
    }
    engine.reset();
    till.reset();
    benchmark::Shutdown();
    TDatabase::ShutdownEngine();
    return rc;
}
