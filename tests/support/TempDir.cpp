/*
 * Keeps a test's files in a temporary folder of its own and resolves each name against it.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/gavo-test-XXXXXX")) {
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::File(const QString &name) const { return m_dir.filePath(name); }

QString TempDir::Write(const QString &name, const QByteArray &bytes) const {
    QString path = File(name);
    // A name may hold subfolders, as in a/b.txt, and opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write test file");
    f.write(bytes);
    return path;
}

QByteArray TempDir::Read(const QString &name) const {
    QFile f(File(name));
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}
