/*
 * Gives each test database object its own Firebird file by copying a template instead of running
 * the scripts again. The first request for a list of scripts builds the template; later ones in
 * the same process reuse its path. Templates and copies share one temporary folder, and a copy is
 * deleted with its object.
 */
#include "support/TempDatabase.h"

#include "platform/Errors.h"
#include "support/TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QUuid>
#include <stdexcept>

namespace {
QTemporaryDir &RunDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gavo-db-XXXXXX"));
    return dir;
}

// An entry is either SQL itself or a file path: "sql:DELETE FROM T" yields "DELETE FROM T". A file
// that can't be opened throws.
QString ScriptText(const QString &s) {
    if (s.startsWith(QLatin1String("sql:"))) return s.mid(4);
    QFile f(s);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read script " + s).toStdString());
    return QString::fromUtf8(f.readAll());
}
} // namespace

QString TempDatabase::DbScript(const QString &name) {
    return QStringLiteral(POS_SOURCE_DIR) + QStringLiteral("/db/") + name;
}

QString TempDatabase::TemplateFor(const QStringList &scripts) {
    static QHash<QString, QString> built;
    // The zero character keeps the list's boundaries in the key, so {"ab", "c"} and {"a", "bc"}
    // get different templates. Order counts too.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(scripts.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1).toHex());
    if (built.contains(key)) return built[key];
    const QString path = RunDir().filePath(QStringLiteral("template-%1.fdb").arg(key));
    TDatabase::CreateDatabaseFile(path, QStringLiteral("SYSDBA"), QString());
    // The copies inherit it, and the scripts run without waiting for the disk.
    MakeTestDatabaseCheap(path);
    {
        TDatabase db(QStringLiteral("TEMPLATE-BUILD"));
        db.SetParam(QStringLiteral("SERVER NAME"), path);
        db.Open();
        for (const QString &s : scripts)
            db.RunScript(ScriptText(s), s.startsWith(QLatin1String("sql:")) ? QString() : s);
        // Closed before the path is handed out, because the constructor copies the file itself.
        db.Close();
    }
    built.insert(key, path);
    return path;
}

TempDatabase::TempDatabase(const QString &alias, const QStringList &scripts) {
    const QString tpl = TemplateFor(scripts);
    m_path = RunDir().filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb"));
    if (!QFile::copy(tpl, m_path)) throw std::runtime_error("cannot copy template database");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    m_db = std::make_unique<TDatabase>(alias);
    m_db->SetParam(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
    m_db->SetParam(QStringLiteral("SERVER NAME"), m_path);
    m_db->Open();
}

TempDatabase::~TempDatabase() {
    // The connection object goes first, so the file is not removed under it.
    m_db.reset();
    QFile::remove(m_path);
}
