/*
 * Lists and reads patch files from one folder and runs patch text against the front database. The
 * text is cut into statements, which run in order inside one transaction, so they take effect
 * together or not at all. The outcome carries the checksum, the count and, on failure, the
 * statement reached. It is then summed up in one audit line, written after the transaction has
 * ended.
 */
#include "setup/QueryPatch.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

TQueryPatch::TQueryPatch(const TTillContext &till) : m_till(till) {}

// The folder name is appended directly, so AppPath has to end with a separator.
QString TQueryPatch::Folder() const { return m_till.Settings.Paths.AppPath + QStringLiteral("Querypatch/"); }

void TQueryPatch::MakeFolder() const {
    // mkpath also succeeds when the folder already exists, so repeated calls do no harm.
    const QString folder = Folder();
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot Create ") + folder);
}

QStringList TQueryPatch::FileNames() const {
    QDir dir(Folder());
    if (!dir.exists()) return {};
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList TQueryPatch::LoadFile(const QString &name) const {
    // Only a name the folder lists: no separators, no "..", no link out of it.
    if (!FileNames().contains(name)) throw EPosError(QStringLiteral("No patch file ") + name);
    QFile f(QDir(Folder()).filePath(name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EPosError(QStringLiteral("Cannot read ") + f.fileName() + QStringLiteral(": ") + f.errorString());
    QTextStream in(&f);
    QStringList lines;
    while (!in.atEnd()) lines << in.readLine();
    return lines;
}

// A statement is added when its closing "---" line is reached: "A", "---", "B", "---" gives two.
// The separator must match exactly, as it is compared before trimming.
QStringList TQueryPatch::Statements(const QStringList &lines) {
    QStringList statements, buffer;
    for (const QString &line : lines) {
        if (line == QLatin1String("---")) {
            statements << buffer.join(QLatin1Char('\n'));
            buffer.clear();
        } else {
            buffer << line.trimmed();
        }
    }
    return statements;
}

TQueryPatch::TOutcome TQueryPatch::Run(const QString &file, const QString &text) {
    TOutcome out;
    // Taken over the whole text as passed in, separators included, so it identifies what was run
    // even if that differs from the named file.
    out.Checksum = QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QStringList statements = Statements(text.split(QLatin1Char('\n')));
    out.Count = int(statements.size());
    // With no statements the database is not opened and no audit line is written.
    if (statements.isEmpty()) return out;

    TDatabase &front = m_till.BackEnd.DBGavo;
    try {
        if (!front.Connected()) front.Open();
        front.ReleaseStatements();
        TTransaction tx(front);
        for (int i = 0; i < statements.size(); ++i) {
            // Set before the statement runs, so an exception leaves its number, counted from 1, in
            // the outcome. A failing commit is reported under the last statement.
            out.FailedNumber = i + 1;
            out.FailedStatement = statements[i];
            // The text goes to the engine as written: a patch is the
            // administrator's own SQL, with no values of ours to bind, and
            // no placeholder rewriting may touch its PSQL ":variables".
            if (statements[i].trimmed().isEmpty())
                throw EDatabaseError(QStringLiteral("Empty statement: there is nothing to run."));
            QSqlQuery q(front.Connection());
            if (!q.exec(statements[i])) throw EDatabaseError(q.lastError().text());
        }
        tx.Commit();
        out.Committed = true;
        out.FailedNumber = 0;
        out.FailedStatement.clear();
    } catch (const EPosError &e) {
        out.Error = e.Message();
    }
    // Tables or procedures may have changed.
    TDatabase::SchemaChanged();

    const QString who = m_till.System.UserID.trimmed();
    QString line = QStringLiteral("Query patch %1 by %2: %3 statement(s), SHA-256 %4, ")
                       .arg(file.isEmpty() ? QStringLiteral("(typed text)") : file, who)
                       .arg(out.Count)
                       .arg(out.Checksum);
    // The error goes in with the last arg call, so percent signs in it are not taken as place
    // markers.
    line += out.Committed ? QStringLiteral("committed")
                          : QStringLiteral("rolled back at statement %1: %2").arg(out.FailedNumber).arg(out.Error);
    try {
        m_till.BackEnd.WriteAuditRoll(line);
    } catch (const EPosError &e) {
        // Kept apart from Error: a failed audit does not change whether the patch counts as
        // committed.
        out.AuditError = e.Message();
    } catch (const EAbort &) {
        out.AuditError = QStringLiteral("Counter Not Setup Yet !");
    }
    return out;
}
