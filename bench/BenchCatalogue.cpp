/*
 * Fills two Firebird databases with made-up items, keeps them in a cache folder and puts copies
 * into a till's home. EnsureCatalogue looks for the folder of the wanted size and, if it is
 * missing, starts the same program again so that BuildCatalogue creates and fills the files there.
 * UseCatalogue then hooks the copying into the till's options, and CheckCatalogue probes the
 * running till. Rows depend on the item number alone, so a benchmark can work out a stored bar
 * code without asking the database; a changed formula with an unchanged kFillVersion would leave
 * cached rows that no longer match.
 */
#include "BenchCatalogue.h"

#include "demohome/DemoHome.h"
#include "platform/data/Database.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

// Bump when the rows the catalogue is filled with change, so old caches are
// not taken for new ones.
constexpr const char *kFillVersion = "add-line catalogue 1";
const QString kStore = QStringLiteral("S01");

// Takes the result of a prepare or exec and turns a failure into an exception that carries the SQL
// text. In a build it unwinds to BuildCatalogue, which throws the half-made files away.
void Check(QSqlQuery &q, bool ok) {
    if (!ok) throw std::runtime_error(q.lastError().text().toStdString() + " in " + q.lastQuery().toStdString());
}

// Runs the statement rows times, prepared once, in one transaction.
template <typename Bind>
void FillTable(TDatabase &db, const QString &sql, int rows, Bind bind) {
    db.StartTransaction();
    {
        // The inner block destroys the query before the commit, so no statement is still held on
        // the connection when the transaction ends.
        QSqlQuery q(db.Connection());
        q.setForwardOnly(true);
        Check(q, q.prepare(sql));
        for (int r = 0; r < rows; ++r) {
            // bind gets the row number from 0 and must set every placeholder of the statement.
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
        // The names are padded with blanks in the system table, hence the trim. A null system flag
        // counts as 0, so such indexes are included. The list is read to its end before the first
        // index is touched.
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
                  // Rows count from 0, items from 1.
                  const int i = r + 1;
                  const QString plu = PluOf(i), desc = QStringLiteral("BENCH ITEM %1").arg(i, 6, 10, QLatin1Char('0'));
                  // The running index must follow the order of the question marks, not of the
                  // columns: literals such as 'NM' take no number.
                  int k = 0;
                  q.bindValue(k++, plu);
                  q.bindValue(k++, plu);
                  q.bindValue(k++, BarcodeOf(i));
                  q.bindValue(k++, QStringLiteral("A") + plu);
                  q.bindValue(k++, plu);
                  q.bindValue(k++, desc);
                  q.bindValue(k++, desc + QStringLiteral(" LONG"));
                  q.bindValue(k++, desc);
                  // The remainders spread the items evenly over 20 groups, 50 departments, 200
                  // categories and 500 brands. Item 1234 gets G14, D34, C034 and B234.
                  q.bindValue(k++, QStringLiteral("G%1").arg(i % 20, 2, 10, QLatin1Char('0')));
                  q.bindValue(k++, QStringLiteral("D%1").arg(i % 50, 2, 10, QLatin1Char('0')));
                  q.bindValue(k++, QStringLiteral("C%1").arg(i % 200, 3, 10, QLatin1Char('0')));
                  q.bindValue(k++, QStringLiteral("B%1").arg(i % 500, 3, 10, QLatin1Char('0')));
                  q.bindValue(k++, 0.5 + (i % 97) * 0.25);
              });
    FillTable(db,
              QStringLiteral("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PLUCODE, "
                             "M_LINKCODE, M_PRICE, M_MIX_MATCH) values (?, ?, 1, 1, ?, ?, ?, 'N')"),
              items * 3, [](QSqlQuery &q, int r) {
                  // Three rows in a row belong to one item: row 4 is item 2 at level 2, priced 1.0
                  // + 2 * 0.5 - 0.1 = 1.90.
                  const int i = r / 3 + 1, level = r % 3 + 1;
                  const QString plu = PluOf(i);
                  q.bindValue(0, plu);
                  q.bindValue(1, QString::number(level));
                  q.bindValue(2, plu);
                  q.bindValue(3, plu);
                  q.bindValue(4, PriceOf(i, level));
              });
    // Comes after both fills are committed, so the statistics describe the full tables.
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
                  // The same formula as the unit cost in FillApp, so an item's average cost equals
                  // its unit cost; change both together.
                  q.bindValue(3, 0.5 + (i % 97) * 0.25);
              });
    RecomputeStatistics(db);
    db.Close();
}

// The cache folder of a catalogue of this size made by these scripts.
QString CatalogueDir(const QString &cache, int items) {
    // The scripts are hashed by content in a fixed order, so an edit to one of them leads to a new
    // folder. The old folder stays where it is.
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray(kFillVersion));
    for (const char *s : {"domains.sql", "app.sql", "demo/app.sql", "sales.sql", "stock.sql", "demo/stock.sql"})
        h.addData(DemoHome::ScriptText(QString::fromLatin1(s)).toUtf8());
    const QString key = QString::fromLatin1(h.result().toHex().left(12));
    return QDir(cache).filePath(QStringLiteral("items-%1-%2").arg(items).arg(key));
}

} // namespace

// Six digits is a minimum width: item 42 is B000042, item 1000000 is B1000000.
QString PluOf(int i) { return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')); }

// An EAN-13 bar code of the in-store range 2x, with its check digit.
QString BarcodeOf(int i) {
    // Two digits of prefix and ten of item number make the twelve that the check digit is worked
    // out from.
    const QString body = QStringLiteral("29%1").arg(i, 10, 10, QLatin1Char('0'));
    int sum = 0;
    // Weights alternate 1, 3 from the left. For item 1 the body 290000000001 sums to 2 + 27 + 3 =
    // 32, so the check digit is 8. The outer remainder below turns 10 into 0 when the sum is a
    // multiple of ten.
    for (int k = 0; k < 12; ++k) sum += (body.at(k).unicode() - '0') * (k % 2 ? 3 : 1);
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

// Three levels, each a little cheaper than the one before, all above cost.
double PriceOf(int i, int level) { return 1.0 + (i % 97) * 0.5 - (level - 1) * 0.1; }

int BuildCatalogue(const QString &dir, int items) {
    const auto t0 = std::chrono::steady_clock::now();
    QDir().mkpath(dir);
    // Lies inside dir, so the later renames stay within one folder tree, and carries the process
    // id so that two builds at once do not share it.
    const QString work = QDir(dir).filePath(QStringLiteral(".building-%1").arg(QCoreApplication::applicationPid()));
    // Clears what an earlier process with the same id may have left.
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
        // The order matters: EnsureCatalogue looks for POSAPP.FDB only. In a folder without one, a
        // build that stops between the two moves still leaves none, and the next run builds again.
        for (const QString &name : {QStringLiteral("POSSTK.FDB"), QStringLiteral("POSAPP.FDB")}) {
            // QFile::rename does not overwrite, so an existing file has to go first.
            QFile::remove(QDir(dir).filePath(name));
            if (!QFile::rename(QDir(work).filePath(name), QDir(dir).filePath(name)))
                throw std::runtime_error("cannot move the built catalogue into " + dir.toStdString());
        }
    } catch (...) {
        // The exception goes on to the child's main, whose non-zero exit code EnsureCatalogue
        // reports as a failed build.
        QDir(work).removeRecursively();
        throw;
    }
    QDir(work).removeRecursively();
    std::printf("built a catalogue of %d items in %.1f s into %s\n", items,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), qPrintable(dir));
    return 0;
}

QString DefaultCatalogueCache() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-catalogue"));
}

QString EnsureCatalogue(const QString &cache, int items) {
    const QString dir = CatalogueDir(cache, items);
    // The application database moves in last, so it marks a complete cache.
    if (QFile::exists(QDir(dir).filePath(QStringLiteral("POSAPP.FDB")))) return dir;
    std::printf("building a catalogue of %d items (once) ...\n", items);
    // The child writes to the same output, so the message is flushed first or it could appear
    // after the child's own.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is given the finished folder path, so it need not work out the key again, and the
    // size that path was made for.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--items=%1").arg(items), QString::fromLatin1(kBuildCatalogueOption) + dir});
    // The -1 lifts Qt's default limit of 30 seconds, which a large build may exceed. The exit
    // status is tested before the code, since the code means nothing after a crash.
    if (!child.waitForStarted() || !child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        throw std::runtime_error("building the catalogue failed");
    // Catches a program that ends with 0 without having acted on the build option.
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("POSAPP.FDB"))))
        throw std::runtime_error("the catalogue build left no database in " + dir.toStdString());
    return dir;
}

// Only stores a callback, so it must be called before the harness is made from the options. The
// path is captured by value because the caller may pass a temporary, as bench_add_line does.
void UseCatalogue(TillOptions &options, const QString &catalogue) {
    // The demo home's office databases give way to the catalogue's.
    options.prepareHome = [catalogue](const QString &home) {
        for (const QString &name : {QStringLiteral("POSAPP.FDB"), QStringLiteral("POSSTK.FDB")}) {
            const QString target = QDir(home).filePath(QStringLiteral("Office/") + name);
            // QFile::copy refuses to replace an existing file.
            QFile::remove(target);
            if (!QFile::copy(QDir(catalogue).filePath(name), target))
                throw std::runtime_error("cannot copy the catalogue's " + name.toStdString());
            // The copy takes over the permissions of the cached file; the till needs to write to
            // its own even if the cache is read-only.
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    };
}

// Items are numbered without gaps and inserted in one transaction, so finding item N stands for
// the whole set.
void CheckCatalogue(TillHarness &till, int items) {
    // The last item only: counting them all would pull the whole table
    // through the page cache, which a till never does.
    const QVariant last = till.be->dbGavAppData.SelectValue(
        QStringLiteral("select M_PLULINKID from MAS_STOCK where M_BARCODE = ?"), {BarcodeOf(items)});
    if (last.isNull()) throw std::runtime_error("the catalogue holds fewer items than asked");
}

// The result points into arg, so it lives as long as arg does. With "--items=", the argument
// "--items=5" gives "5", and "--items=" alone gives an empty string, not null.
const char *OptionValue(const char *arg, const char *name) {
    const size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? arg + n : nullptr;
}

int CountOption(const char *value, int least, const std::string &arg) {
    char *end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Refuses an empty value and trailing characters, as in "12x". A number too large for long is
    // clamped by strtol and fails the upper bound, which also keeps the cast to int exact.
    if (!*value || *end || n < least || n > 10000000) throw std::runtime_error("bad number in " + arg);
    return int(n);
}

} // namespace bench
