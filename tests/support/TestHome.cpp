#include "support/TestHome.h"

#include "demohome/DemoHome.h"
#include "platform/data/Database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <functional>
#include <ibase.h>
#include <stdexcept>

namespace {

const QString kComplete = QStringLiteral(".complete");
bool cheapDatabases = false;

// A key that changes whenever any shipped database script changes.
QString ScriptsKey() {
    QCryptographicHash h(QCryptographicHash::Sha1);
    QDirIterator it(QStringLiteral(":/db"), QDir::Files, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext()) names << it.next();
    names.sort();
    for (const QString &n : names) {
        QFile f(n);
        if (f.open(QIODevice::ReadOnly)) {
            h.addData(n.toUtf8());
            h.addData(f.readAll());
        }
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

// A key that changes with every build of the running program, which carries
// the settings' defaults and the report templates.
QString ProgramKey() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QFileInfo real(exe.canonicalFilePath());
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(real.filePath().toUtf8());
    h.addData(QByteArray::number(real.size()));
    h.addData(QByteArray::number(real.lastModified().toMSecsSinceEpoch()));
    return QString::fromLatin1(h.result().toHex().left(16));
}

// Makes a cache folder once, under a lock shared by every process: make
// runs on an empty folder, and the folder counts only once it is complete.
QString Cached(const QString &name, const std::function<void(const QString &dir)> &make) {
    const QString dir = QDir::tempPath() + QLatin1Char('/') + name;
    const QString done = QDir(dir).filePath(kComplete);
    if (QFile::exists(done)) return dir;
    QDir().mkpath(QDir::tempPath());
    QLockFile lock(dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error(("cannot lock " + dir).toStdString());
    if (!QFile::exists(done)) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        make(dir);
        QFile f(done);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error(("cannot finish " + dir).toStdString());
    }
    return dir;
}

// The demo databases, made once per version of the scripts.
QString DatabaseCache() {
    const QString kind = cheapDatabases ? QStringLiteral("cheap-") : QString();
    return Cached(QStringLiteral("gavo-demo-databases-") + kind + ScriptsKey(), [](const QString &dir) {
        for (const auto &spec : DemoHome::Databases()) {
            const QString path = QDir(dir).filePath(spec.fileName);
            DemoHome::CreateDatabase(path, spec.kind, spec.demoData);
            if (cheapDatabases) MakeTestDatabaseCheap(path);
        }
    });
}

// The demo home's settings and templates as this build of the program
// writes them, made once per build: written key by key, each write synced to
// the disk, they cost more than copying the finished files.
QString SettingsCache() {
    return Cached(QStringLiteral("gavo-demo-settings-") + ProgramKey(), [](const QString &dir) {
        // Stand-ins keep the databases from being made; they go afterwards.
        QStringList standIns;
        for (const auto &spec : DemoHome::Databases()) {
            const QString path = QDir(dir).filePath(spec.fileName);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error(("cannot write " + path).toStdString());
            standIns << path;
        }
        DemoHome::Make(dir);
        for (const QString &path : standIns) QFile::remove(path);
    });
}

// Copies every file of the folder from that the folder to lacks.
void CopyMissing(const QString &from, const QString &to) {
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        if (relative == kComplete) continue;
        const QString target = QDir(to).filePath(relative);
        if (QFile::exists(target)) continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target)) throw std::runtime_error(("cannot copy " + target).toStdString());
    }
}

} // namespace

void MakeTestDatabaseCheap(const QString &path) {
    const QByteArray file = path.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name));
    dpb.append(char(6));
    dpb.append("SYSDBA");
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    // 128 pages of 8 KB; the file stays in the system's cache anyway.
    dpb.append(char(isc_dpb_set_page_buffers));
    dpb.append(char(4));
    const int pages = 128;
    for (int i = 0; i < 4; ++i) dpb.append(char((pages >> (8 * i)) & 0xff));
    dpb.append(char(isc_dpb_force_write));
    dpb.append(char(1));
    dpb.append(char(0));
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, short(file.size()), file.constData(), &db, short(dpb.size()), dpb.constData())) {
        char buf[512];
        const ISC_STATUS *p = status;
        std::string message = "cannot open test database " + file.toStdString() + ":";
        while (fb_interpret(buf, sizeof buf, &p)) message += std::string(" ") + buf;
        throw std::runtime_error(message);
    }
    isc_detach_database(status, &db);
}

void UseCheapTestDatabases() { cheapDatabases = true; }

void MakeTestHome(const QString &home) {
    const QString databases = DatabaseCache();
    const QString settings = SettingsCache();
    QDir().mkpath(home);
    CopyMissing(databases, home);
    CopyMissing(settings, home);
    // Whatever the folder still lacks (nothing, as a rule).
    DemoHome::Make(home);
}

bool CopyHome(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) return false;
    }
    return true;
}

QVariant HomeDatabaseValue(const QString &home, const QString &file, const QString &sql, const QVariantList &params) {
    TDatabase db(QStringLiteral("HomeCheck"));
    db.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath(file));
    db.Open();
    const QVariant v = db.SelectValue(sql, params);
    db.Close();
    return v;
}
