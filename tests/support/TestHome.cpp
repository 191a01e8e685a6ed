#include "support/TestHome.h"

#include "demohome/DemoHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <stdexcept>

namespace {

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

QString CacheFolder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/gavo-demo-cache-") + ScriptsKey();
    const QString done = dir + QStringLiteral("/.complete");
    if (QFile::exists(done)) return dir;
    QDir().mkpath(QDir::tempPath());
    QLockFile lock(dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error("cannot lock the demo database cache");
    if (!QFile::exists(done)) {
        QDir(dir).removeRecursively();
        DemoHome::Make(dir);
        QFile f(done);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot finish the demo database cache");
    }
    return dir;
}

} // namespace

void MakeTestHome(const QString &home) {
    const QString cache = CacheFolder();
    for (const auto &spec : DemoHome::Databases()) {
        const QString to = QDir(home).filePath(spec.fileName);
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::exists(to) && !QFile::copy(QDir(cache).filePath(spec.fileName), to))
            throw std::runtime_error(("cannot copy demo database " + spec.fileName).toStdString());
    }
    DemoHome::Make(home);
}
