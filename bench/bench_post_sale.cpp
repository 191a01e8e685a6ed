// What writing a sale through the sale module costs next to the least any
// writer must do: a 20-line cash sale posted as the payment screen posts it,
// and the same rows (header, lines, payment, counter row) inserted with plain
// parameterised statements in one transaction on the same database.
//
// The module's sale is C01's; the floor writes as counter C02, so both use
// the same tables and indexes without sharing numbers. The last line printed
// gives both medians and their ratio.
#include "platform/data/Database.h"
#include "platform/money/Currency.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "setup/DemoHome.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kLines = 20;

struct Till {
    QTemporaryDir dir;
    std::unique_ptr<TSysUtil> su;
    std::unique_ptr<TdmFBackEnd> be;
    std::unique_ptr<TdmFCustomer> customer;
    std::unique_ptr<TdmKELV> dm;
};
Till *till = nullptr;

std::vector<double> moduleMs, floorMs, perRowMs;

// Where a module sale's time goes: each phase of PostSale and each step of
// the write, in the order first seen (an empty name only starts the clock).
std::vector<std::pair<QString, std::vector<double>>> phases;
std::chrono::steady_clock::time_point phaseStart;
bool timingPhases = false;

void Phase(const QString &name) {
    const auto now = std::chrono::steady_clock::now();
    if (timingPhases && !name.isEmpty()) {
        auto it = std::find_if(phases.begin(), phases.end(), [&](const auto &p) { return p.first == name; });
        if (it == phases.end()) it = phases.insert(phases.end(), {name, {}});
        it->second.push_back(std::chrono::duration<double, std::milli>(now - phaseStart).count());
    }
    phaseStart = now;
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

// A new sale, its lines, the total, one exact cash payment, the finalising
// and the post of the header (which writes the sale).
void PostSale(TdmKELV &dm) {
    Phase(QString());
    dm.StartNextSale();
    Phase(QStringLiteral("new sale (StartNextSale)"));
    Currency gross;
    TDataSet &l = dm.TblSalesDtl;
    for (int i = 1; i <= kLines; ++i) {
        const QString plu = QStringLiteral("P%1").arg(i);
        const Currency price = Currency::FromDouble(i);
        l.Append();
        l.FieldByName("SDTL_PLUNO")->SetAsString(plu);
        l.FieldByName("SDTL_SHORTDESC")->SetAsString("ITEM " + plu);
        l.FieldByName("SDTL_PLULINKID")->SetAsString("L" + plu);
        l.FieldByName("SDTL_ITEMTYPE")->SetAsString("NM");
        l.FieldByName("SDTL_QTY")->SetAsFloat(1);
        l.FieldByName("SDTL_SELLPRICE")->SetAsCurrency(price);
        l.FieldByName("SDTL_NETPRICE")->SetAsCurrency(price);
        l.FieldByName("SDTL_DISCOUNTABLE")->SetAsString("T");
        l.Post();
        gross += price;
    }
    Phase(QStringLiteral("20 lines"));
    TDataSet &h = dm.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_QTY")->SetAsFloat(kLines);
    h.FieldByName("SALES_DISCOUNTABLEAMT")->SetAsCurrency(gross);
    h.FieldByName("SALES_GROSS")->SetAsCurrency(gross);
    TDataSet &p = dm.tblsPymt;
    p.Append();
    p.FieldByName("PYMT_PAYBYCODE")->SetAsString("CS");
    p.FieldByName("PYMT_MASTCODE")->SetAsString("CS");
    p.FieldByName("PYMT_PAYAMT")->SetAsCurrency(gross);
    p.FieldByName("PYMT_ROUND_ADJ")->SetAsFloat(0);
    p.Post();
    Phase(QStringLiteral("total and payment"));
    dm.FinaliseSale(h.FieldByName("SALES_STATUS")->AsString());
    Phase(QStringLiteral("FinaliseSale"));
    h.Post();
    Phase(QStringLiteral("write: commit and cache clean-up"));
}

void BM_PostSaleThroughModule(benchmark::State &state) {
    timingPhases = true;
    till->dm->OnPostStep = [](const QString &step) { Phase(QStringLiteral("write: ") + step); };
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PostSale(*till->dm);
        moduleMs.push_back(MsSince(t0));
        // Completing the sale belongs to the receipt step, not the write.
        state.PauseTiming();
        till->dm->SetSaleCompleted("F", "NS");
        state.ResumeTiming();
    }
    till->dm->OnPostStep = nullptr;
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
void WriteRowsWithPlainSql(benchmark::State &state, bool perRow, std::vector<double> *samples) {
    TDatabase &db = till->be->DBGavo;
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
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!conn.transaction()) throw std::runtime_error(conn.lastError().text().toStdString());
        {
            // Qt's Firebird driver ties a prepared statement to the
            // transaction it was prepared in, so a writer prepares per sale.
            QSqlQuery header(conn), line(conn), payment(conn), counter(conn);
            if (!perRow) {
                Prepare(header, headerSql);
                Prepare(line, lineSql);
                Prepare(payment, paymentSql);
            }
            Prepare(counter, counterSql);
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
        }
        if (!conn.commit()) throw std::runtime_error(conn.lastError().text().toStdString());
        samples->push_back(MsSince(t0));
        ++trans;
    }
}

void BM_PlainSqlFloor(benchmark::State &state) { WriteRowsWithPlainSql(state, false, &floorMs); }

void BM_PlainSqlPreparedPerRow(benchmark::State &state) { WriteRowsWithPlainSql(state, true, &perRowMs); }

void SetUp() {
    till = new Till;
    if (!till->dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString home = till->dir.filePath(QStringLiteral("home"));
    DemoHome::Make(home);
    till->su = std::make_unique<TSysUtil>(home);
    till->be = std::make_unique<TdmFBackEnd>();
    till->be->ConnectDatabases();
    if (!till->be->Connected()) throw std::runtime_error("the demo home's databases do not connect");
    till->be->LoadTerminalSetting();
    till->su->UserID = QStringLiteral("C01");
    till->su->ShiftCode = QStringLiteral("S1");
    till->su->DefaultPriceLevel = QStringLiteral("1");
    till->customer = std::make_unique<TdmFCustomer>();
    till->dm = std::make_unique<TdmKELV>();
    till->dm->DataModuleCreate();

    // One sale first: it warms the module up and gives the floor its rows.
    PostSale(*till->dm);
    const int trans = till->dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    till->dm->SetSaleCompleted("F", "NS");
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

void TearDown() {
    till->dm.reset();
    till->customer.reset();
    till->be.reset();
    till->su.reset();
    delete till;
    till = nullptr;
}

} // namespace

BENCHMARK(BM_PostSaleThroughModule)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_PlainSqlFloor)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);
BENCHMARK(BM_PlainSqlPreparedPerRow)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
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
        if (!perRowMs.empty())
            std::printf("  plain SQL prepared per row, returning every column: median %.3f ms\n", Median(perRowMs));
        for (const auto &[name, ms] : phases)
            std::printf("  module phase %-34s median %8.3f ms\n", qPrintable(name), Median(ms));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_post_sale: %s\n", e.what());
        rc = 1;
    }
    if (till) TearDown();
    benchmark::Shutdown();
    TDatabase::ShutdownEngine();
    return rc;
}
