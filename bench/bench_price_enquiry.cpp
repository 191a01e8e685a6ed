// What a price checker enquiry costs on a large catalogue: from the code
// scanned to the lines the checker shows (the item found, its price row at
// the level with the offer windows tried, the foreign price), for scans mixed
// evenly across additional bar codes, PLU codes, bar codes, ALU codes and
// codes no item has. Target: the 99th percentile under 20 ms.
//
//   bench_price_enquiry [--items=N] [--enquiries=N] [--cache=DIR]
//
// The catalogue (N items, each with a bar code, an ALU code, three price
// levels and a stock row) is built once into the cache folder by a child run
// of this program; each run copies it into a fresh demo home and adds there
// an additional bar code to every fourth item, a dated and a timed offer to
// every tenth item's level-1 row and takes every fiftieth item out of use.
#include "BenchCatalogue.h"
#include "BenchFigures.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "stock/PriceEnquiry.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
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
    int enquiries = 10000;
    QString cache;
    QString buildInto;
};
Options opt;

enum Kind { kAdditional, kPlu, kBar, kAlu, kUnknown, kKinds };
const char *const kKindNames[kKinds] = {"additional bar code", "PLU code", "bar code", "ALU code", "unknown code"};

QString AdditionalOf(int i) { return QStringLiteral("ADD%1").arg(i, 9, 10, QLatin1Char('0')); }

void Check(QSqlQuery &q, bool ok) {
    if (!ok) throw std::runtime_error(q.lastError().text().toStdString() + " in " + q.lastQuery().toStdString());
}

// The condition on the catalogue's own items ("B000001" ...) whose number is
// a multiple of n; the demo's items are left alone.
QString EveryNth(int n) {
    return QStringLiteral("case when M_PLULINKID starting with 'B' then "
                          "mod(cast(substring(M_PLULINKID from 2) as integer), %1) else 1 end = 0")
        .arg(n);
}

// The rows the checker looks at beyond the shared catalogue.
void AddCheckerRows(TDatabase &app) {
    app.StartTransaction();
    {
        QSqlQuery q(app.Connection());
        Check(q, q.prepare(QStringLiteral("insert into MAS_STOCK_BARCODE (M_BARCODE, M_PLULINKID) values (?, ?)")));
        for (int i = 4; i <= opt.items; i += 4) {
            q.bindValue(0, AdditionalOf(i));
            q.bindValue(1, PluOf(i));
            Check(q, q.exec());
        }
    }
    app.Commit();
    app.ExecSQL(
        QStringLiteral(
            "update MAS_STOCK_PRICE set M_DATEACTIVE = 'T', M_DATEFROM = '2026-01-01', M_DATETO = '2027-12-31', "
            "M_DISCPRICE = M_PRICE * 0.9, M_TIMEACTIVE2 = 'T', M_TIMEFROM2 = '1899-12-30 09:00:00', "
            "M_TIMETO2 = '1899-12-30 11:00:00', M_DISCPRICE2 = M_PRICE * 0.8 "
            "where M_LEVEL = '1' and ") +
        EveryNth(10));
    app.ExecSQL(QStringLiteral("update MAS_STOCK set M_ACTIVE = 'F' where ") + EveryNth(50));
    // The optimizer sees the added bar codes as a restored database shows them.
    QStringList indexes;
    {
        QSqlQuery q(app.Connection());
        Check(q, q.exec(QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME in "
                                       "('MAS_STOCK_BARCODE', 'MAS_STOCK', 'MAS_STOCK_PRICE')")));
        while (q.next()) indexes << q.value(0).toString();
    }
    for (const QString &ix : indexes) {
        // Names from the catalogue itself; they cannot travel as parameters.
        QSqlQuery q(app.Connection());
        Check(q, q.exec(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(ix)));
    }
}

QString CodeOf(Kind kind, std::mt19937 &rng) {
    const int i = std::uniform_int_distribution<int>(1, opt.items)(rng);
    switch (kind) {
    case kAdditional: return AdditionalOf(std::max(4, i - i % 4));
    case kPlu: return PluOf(i);
    case kBar: return BarcodeOf(i);
    case kAlu: return QStringLiteral("A") + PluOf(i);
    default: return QStringLiteral("NX%1").arg(i);
    }
}

void ParseOptions(int &argc, char **argv) {
    opt.cache = DefaultCatalogueCache();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (const char *v = OptionValue(argv[i], "--items="))
            opt.items = CountOption(v, 4, a);
        else if (const char *v = OptionValue(argv[i], "--enquiries="))
            opt.enquiries = CountOption(v, 1, a);
        else if (const char *v = OptionValue(argv[i], "--cache="))
            opt.cache = QString::fromLocal8Bit(v);
        else if (const char *v = OptionValue(argv[i], kBuildCatalogueOption))
            opt.buildInto = QString::fromLocal8Bit(v);
        else
            throw std::runtime_error("unknown option " + a);
    }
}

int Run() {
    TillOptions options;
    UseCatalogue(options, EnsureCatalogue(opt.cache, opt.items));
    options.counterFromSettings = true;
    options.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
    auto till = std::make_unique<TillHarness>(options.DemoCashier());
    CheckCatalogue(*till, opt.items);
    TDatabase &app = till->be->dbGavAppData;
    const auto s0 = std::chrono::steady_clock::now();
    AddCheckerRows(app);
    std::printf("checker rows added in %.1f s\n", Ms(s0, std::chrono::steady_clock::now()) / 1e3);

    TPriceEnquirySale sale;
    sale.PriceLevel = QStringLiteral("1");
    sale.MultiCurrencyChange = true;
    TPriceEnquirySettings settings = ReadPriceEnquirySettings(*till->be, *till->su);
    settings.ForeignCurrencyCode = QStringLiteral("RIEL");
    const TPriceEnquiry enquiry(app, settings, sale);

    std::mt19937 rng(20260310);
    std::array<std::vector<double>, kKinds> byKind;
    std::vector<double> all, cpu;
    int found = 0;
    // A few scans first, so the statements are prepared as at a till that
    // has been open a while.
    for (int k = 0; k < kKinds * 4; ++k) enquiry.Enquire(CodeOf(Kind(k % kKinds), rng), Clock::Now());
    for (int n = 0; n < opt.enquiries; ++n) {
        const Kind kind = Kind(n % kKinds);
        // Drawn outside the clock: a scanner hands the code over ready.
        const QString code = CodeOf(kind, rng);
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const TPriceAnswer a = enquiry.Enquire(code, Clock::Now());
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuMs() - c0);
        all.push_back(Ms(t0, t1));
        byKind[kind].push_back(all.back());
        if (a.Found) ++found;
        if (kind == kUnknown && a.Found) throw std::runtime_error("an unknown code found an item");
    }

    std::printf("price checker enquiries, catalogue %d items, %d enquiries (%d found):\n", opt.items, opt.enquiries,
                found);
    std::printf("  code to lines shown: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (target p99 < 20 ms)\n",
                Percentile(all, 0.5), Percentile(all, 0.99), Max(all));
    std::printf("  the same, processor time of the thread: median %.3f ms, 99th percentile %.3f ms\n",
                Percentile(cpu, 0.5), Percentile(cpu, 0.99));
    for (int k = 0; k < kKinds; ++k)
        std::printf("  %-20s median %.3f ms, 99th percentile %.3f ms\n", kKindNames[k], Percentile(byKind[k], 0.5),
                    Percentile(byKind[k], 0.99));
    std::printf("  memory: peak of the process %ld KiB\n", PeakRssKb());
    till.reset();
    return Percentile(all, 0.99) < 20.0 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int rc = 0;
    try {
        ParseOptions(argc, argv);
        rc = opt.buildInto.isEmpty() ? Run() : BuildCatalogue(opt.buildInto, opt.items);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_price_enquiry: %s\n", e.what());
        rc = 1;
    }
    TDatabase::ShutdownEngine();
    return rc;
}
