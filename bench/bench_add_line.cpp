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
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "demohome/DemoHome.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Bump when the rows the catalogue is filled with change, so old caches are
// not taken for new ones.
constexpr const char *kFillVersion = "add-line catalogue 1";
const QString kStore = QStringLiteral("S01");

struct Options {
    int items = 200000;
    int adds = 2000;
    int baseLines = 300;  // lines a sale holds before a timed add
    int extraLines = 20;  // timed adds a sale takes before it is started again
    QString cache;        // folder of cached catalogues
    QString buildInto;    // child run: build the catalogue into this folder
};
Options opt;

// ---------------------------------------------------------------- the catalogue

QString PluOf(int i) { return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')); }

// An EAN-13 bar code of the in-store range 2x, with its check digit.
QString BarcodeOf(int i) {
    const QString body = QStringLiteral("29%1").arg(i, 10, 10, QLatin1Char('0'));
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += (body.at(k).unicode() - '0') * (k % 2 ? 3 : 1);
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

void Check(QSqlQuery &q, bool ok) {
    if (!ok) throw std::runtime_error(q.lastError().text().toStdString() + " in " + q.lastQuery().toStdString());
}

// Runs the statement rows times, prepared once, in one transaction.
template <typename Bind>
void FillTable(TDatabase &db, const QString &sql, int rows, Bind bind) {
    db.StartTransaction();
    {
        QSqlQuery q(db.Connection());
        q.setForwardOnly(true);
        Check(q, q.prepare(sql));
        for (int r = 0; r < rows; ++r) {
            bind(q, r);
            Check(q, q.exec());
        }
    }
    db.Commit();
}

// Index statistics as a restored office database has them, so the
// optimizer sees the catalogue's real selectivity.
void RecomputeStatistics(TDatabase &db) {
    QStringList indexes;
    {
        QSqlQuery q(db.Connection());
        Check(q, q.exec(QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES "
                                       "where coalesce(RDB$SYSTEM_FLAG, 0) = 0")));
        while (q.next()) indexes << q.value(0).toString();
    }
    for (const QString &ix : indexes) {
        // An index name cannot travel as a parameter; these come from the
        // catalogue itself.
        QSqlQuery q(db.Connection());
        Check(q, q.exec(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(ix)));
    }
}

TDatabase &Connect(TDatabase &db, const QString &path) {
    db.SetParam(QStringLiteral("SERVER NAME"), path);
    db.Open();
    return db;
}

void FillApp(const QString &path, int items) {
    TDatabase db(QStringLiteral("BENCH-APP"));
    Connect(db, path);
    FillTable(db,
              QStringLiteral("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_LINKCODE, M_TYPE, "
                             "M_SHORTDESC, M_DESC, M_ODESC, M_GROUP, M_DEPARTMENT, M_CATEGORY, M_BRAND, M_STATUS, "
                             "M_DISCOUNT, M_GST_CODE_OUTPUT, M_TAX1, M_UNITCOST, M_STOCKPACK, M_SALEUNIT, "
                             "M_QTY_PER_RCPT, M_CONS_FLAG, M_CONS_RATE, M_ACTIVE) "
                             "values (?, ?, ?, ?, ?, 'NM', ?, ?, ?, ?, ?, ?, ?, '00000000000000000000', 'T', 'SR', "
                             "'T', ?, 'PCS', 1, 0, 'F', 0, 'T')"),
              items, [](QSqlQuery &q, int r) {
                  const int i = r + 1;
                  const QString plu = PluOf(i), desc = QStringLiteral("BENCH ITEM %1").arg(i, 6, 10, QLatin1Char('0'));
                  int k = 0;
                  q.bindValue(k++, plu);
                  q.bindValue(k++, plu);
                  q.bindValue(k++, BarcodeOf(i));
                  q.bindValue(k++, QStringLiteral("A") + plu);
                  q.bindValue(k++, plu);
                  q.bindValue(k++, desc);
                  q.bindValue(k++, desc + QStringLiteral(" LONG"));
                  q.bindValue(k++, desc);
                  q.bindValue(k++, QStringLiteral("G%1").arg(i % 20, 2, 10, QLatin1Char('0')));
                  q.bindValue(k++, QStringLiteral("D%1").arg(i % 50, 2, 10, QLatin1Char('0')));
                  q.bindValue(k++, QStringLiteral("C%1").arg(i % 200, 3, 10, QLatin1Char('0')));
                  q.bindValue(k++, QStringLiteral("B%1").arg(i % 500, 3, 10, QLatin1Char('0')));
                  q.bindValue(k++, 0.5 + (i % 97) * 0.25);
              });
    // Three levels, each a little cheaper than the one before, all above cost.
    FillTable(db,
              QStringLiteral("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PLUCODE, "
                             "M_LINKCODE, M_PRICE, M_MIX_MATCH) values (?, ?, 1, 1, ?, ?, ?, 'N')"),
              items * 3, [](QSqlQuery &q, int r) {
                  const int i = r / 3 + 1, level = r % 3 + 1;
                  const QString plu = PluOf(i);
                  q.bindValue(0, plu);
                  q.bindValue(1, QString::number(level));
                  q.bindValue(2, plu);
                  q.bindValue(3, plu);
                  q.bindValue(4, 1.0 + (i % 97) * 0.5 - (level - 1) * 0.1);
              });
    RecomputeStatistics(db);
    db.Close();
}

void FillStock(const QString &path, int items) {
    TDatabase db(QStringLiteral("BENCH-STK"));
    Connect(db, path);
    FillTable(db,
              QStringLiteral("insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE, S_AVGCOST) "
                             "values (?, ?, ?, ?)"),
              items, [](QSqlQuery &q, int r) {
                  const int i = r + 1;
                  q.bindValue(0, kStore);
                  q.bindValue(1, PluOf(i));
                  q.bindValue(2, 100000.0);
                  q.bindValue(3, 0.5 + (i % 97) * 0.25);
              });
    RecomputeStatistics(db);
    db.Close();
}

// Builds the catalogue's two databases into dir; only complete files take
// their final names.
int BuildCatalogue(const QString &dir, int items) {
    const auto t0 = std::chrono::steady_clock::now();
    QDir().mkpath(dir);
    const QString work = QDir(dir).filePath(QStringLiteral(".building-%1").arg(QCoreApplication::applicationPid()));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    try {
        const QString app = QDir(work).filePath(QStringLiteral("POSAPP.FDB"));
        const QString stk = QDir(work).filePath(QStringLiteral("POSSTK.FDB"));
        DemoHome::CreateDatabase(app, QStringLiteral("app"), true);
        DemoHome::CreateDatabase(stk, QStringLiteral("stock"), true);
        FillApp(app, items);
        FillStock(stk, items);
        TDatabase::ShutdownEngine();
        for (const QString &name : {QStringLiteral("POSSTK.FDB"), QStringLiteral("POSAPP.FDB")}) {
            QFile::remove(QDir(dir).filePath(name));
            if (!QFile::rename(QDir(work).filePath(name), QDir(dir).filePath(name)))
                throw std::runtime_error("cannot move the built catalogue into " + dir.toStdString());
        }
    } catch (...) {
        QDir(work).removeRecursively();
        throw;
    }
    QDir(work).removeRecursively();
    std::printf("built a catalogue of %d items in %.1f s into %s\n", items,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), qPrintable(dir));
    return 0;
}

// The cache folder of a catalogue of this size made by these scripts.
QString CatalogueDir(int items) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray(kFillVersion));
    for (const char *s : {"domains.sql", "app.sql", "demo/app.sql", "stock.sql", "demo/stock.sql"})
        h.addData(DemoHome::ScriptText(QString::fromLatin1(s)).toUtf8());
    const QString key = QString::fromLatin1(h.result().toHex().left(12));
    return QDir(opt.cache).filePath(QStringLiteral("items-%1-%2").arg(items).arg(key));
}

// The cached catalogue, built by a child run when it is missing.
QString EnsureCatalogue(int items) {
    const QString dir = CatalogueDir(items);
    // The application database moves in last, so it marks a complete cache.
    if (QFile::exists(QDir(dir).filePath(QStringLiteral("POSAPP.FDB")))) return dir;
    std::printf("building a catalogue of %d items (once) ...\n", items);
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--items=%1").arg(items), QStringLiteral("--build-catalogue=") + dir});
    if (!child.waitForStarted() || !child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        throw std::runtime_error("building the catalogue failed");
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("POSAPP.FDB"))))
        throw std::runtime_error("the catalogue build left no database in " + dir.toStdString());
    return dir;
}

// ---------------------------------------------------------------- the till

std::unique_ptr<TillHarness> till;

std::mt19937 rng(20260310);
std::vector<double> totalMs, findMs, addMs, cpuMs;
int salesStarted = 0;

long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

long CurrentRssKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

QString RandomBarcode() { return BarcodeOf(std::uniform_int_distribution<int>(1, opt.items)(rng)); }

void Sell(const QString &barcode) {
    TdmKELV &dm = *till->sale;
    if (!dm.FindItemWithPrices(QStringLiteral("M_BARCODE"), barcode))
        throw std::runtime_error("no price for bar code " + barcode.toStdString());
    dm.EnteredQty = 1;
    dm.AddItemLine(QStringLiteral("F"), QString(), 0, 0, true, true);
}

// Drops the sale under way and fills a new one to its base number of lines.
void NewBusySale() {
    TdmKELV &dm = *till->sale;
    if (dm.tblSales.State() == TDataSetState::dsInsert) dm.tblSales.Cancel();
    dm.StartNextSale();
    ++salesStarted;
    for (int i = 0; i < opt.baseLines; ++i) Sell(RandomBarcode());
    if (dm.TblSalesDtl.RecordCount() != opt.baseLines)
        throw std::runtime_error("the busy sale did not get its lines");
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The processor time of this thread: on a shared machine it moves less than
// the wall clock, so it tells a change in the code from a busy neighbour.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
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
        if (!dm.FindItemWithPrices(QStringLiteral("M_BARCODE"), code))
            throw std::runtime_error("no price for bar code " + code.toStdString());
        const auto t1 = std::chrono::steady_clock::now();
        dm.EnteredQty = 1;
        dm.AddItemLine(QStringLiteral("F"), QString(), 0, 0, true, true);
        const auto t2 = std::chrono::steady_clock::now();
        cpuMs.push_back(ThreadCpuMs() - c0);
        findMs.push_back(Ms(t0, t1));
        addMs.push_back(Ms(t1, t2));
        totalMs.push_back(Ms(t0, t2));
    }
}

void SetUp() {
    const QString catalogue = EnsureCatalogue(opt.items);
    TillOptions options;
    // The demo home's office databases give way to the catalogue's.
    options.prepareHome = [&](const QString &home) {
        for (const QString &name : {QStringLiteral("POSAPP.FDB"), QStringLiteral("POSSTK.FDB")}) {
            const QString target = QDir(home).filePath(QStringLiteral("Office/") + name);
            QFile::remove(target);
            if (!QFile::copy(QDir(catalogue).filePath(name), target))
                throw std::runtime_error("cannot copy the catalogue's " + name.toStdString());
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    };
    options.counterFromSettings = true;
    till = std::make_unique<TillHarness>(options.DemoCashier());
    // The last item only: counting them all would pull the whole table
    // through the page cache, which a till never does.
    const QVariant last = till->be->dbGavAppData.SelectValue(
        QStringLiteral("select M_PLULINKID from MAS_STOCK where M_BARCODE = ?"), {BarcodeOf(opt.items)});
    if (last.isNull())
        throw std::runtime_error("the catalogue holds fewer items than asked");
    till->CreateSale();
    NewBusySale();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest sample with at least p of all at or below it.
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

// Takes this program's own options out of argv, leaving the benchmark's.
void ParseOptions(int &argc, char **argv) {
    opt.cache = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-catalogue"));
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char *name) -> const char * {
            const size_t n = std::strlen(name);
            return a.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
        };
        auto number = [&](const char *v, int least) {
            char *end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (!*v || *end || n < least || n > 10000000) throw std::runtime_error("bad number in " + a);
            return int(n);
        };
        if (const char *v = value("--items=")) opt.items = number(v, 1);
        else if (const char *v = value("--adds=")) opt.adds = number(v, 1);
        else if (const char *v = value("--lines=")) opt.baseLines = number(v, 0);
        else if (const char *v = value("--cache=")) opt.cache = QString::fromLocal8Bit(v);
        else if (const char *v = value("--build-catalogue=")) opt.buildInto = QString::fromLocal8Bit(v);
        else argv[out++] = argv[i];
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
                    Percentile(totalMs, 0.5), Percentile(totalMs, 0.99),
                    totalMs.empty() ? 0.0 : *std::max_element(totalMs.begin(), totalMs.end()));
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
