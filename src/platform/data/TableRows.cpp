/*
 * Reads rows out of a database and copies rows between two databases with SQL text built at run
 * time. Both routines open a closed database on demand, bind their values by position and turn a
 * driver error into EDatabaseError prefixed with the database's alias. The copy takes its column
 * list from the two table descriptions and uses it for both the select and the insert, so that the
 * values line up.
 */
#include "platform/data/TableRows.h"

#include "platform/Errors.h"
#include "platform/data/FbDriver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

bool HasColumn(const TDatabase::TableInfo &info, const QString &name) {
    for (const auto &c : info.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::vector<QVariantList> SelectRows(TDatabase &db, const QString &sql, const QVariantList &params) {
    if (!db.Connected()) db.Open();
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw EDatabaseError(QStringLiteral("%1: %2").arg(db.AliasName(), q.lastError().text()));
    // Values bind by position, so params must follow the order of the "?" marks in the SQL.
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(db.AliasName(), q.lastError().text()));
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        const int n = q.record().count();
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << q.value(i);
        rows.push_back(std::move(row));
    }
    // A procedure that raises while its rows are fetched ends the rows early.
    if (q.lastError().isValid())
        throw EDatabaseError(QStringLiteral("%1: %2").arg(db.AliasName(), q.lastError().text()));
    return rows;
}

int CopyTableRows(TDatabase &source, const QString &sourceTable, TDatabase &dest, const QString &destTable,
                  const QString &condition, const QVariantList &params, bool appendOrUpdate,
                  const QStringList &leaveOut, const QStringList &matching) {
    const TDatabase::TableInfo &from = source.GetTableInfo(sourceTable);
    const TDatabase::TableInfo &to = dest.GetTableInfo(destTable);
    // An empty column list is taken to mean that the table does not exist.
    if (from.columns.empty())
        throw EDatabaseError(QStringLiteral("%1: table %2 not found").arg(source.AliasName(), sourceTable));
    if (to.columns.empty())
        throw EDatabaseError(QStringLiteral("%1: table %2 not found").arg(dest.AliasName(), destTable));
    QStringList cols, marks;
    // The destination's order decides. With destination ID, NAME, TOTAL (computed) and source
    // NAME, ID, the list becomes "ID, NAME" with two marks. A computed column cannot be written,
    // so it is passed over.
    for (const auto &c : to.columns) {
        if (c.computed || !HasColumn(from, c.name) || leaveOut.contains(c.name, Qt::CaseInsensitive)) continue;
        cols << c.name;
        marks << QStringLiteral("?");
    }
    if (cols.isEmpty()) throw EDatabaseError(QStringLiteral("%1 and %2 share no column").arg(sourceTable, destTable));
    const QString list = cols.join(QStringLiteral(", "));
    QString sql = QStringLiteral("%1 into %2 (%3) values (%4)")
                      .arg(appendOrUpdate ? QStringLiteral("Update or Insert") : QStringLiteral("Insert"), destTable,
                           list, marks.join(QStringLiteral(", ")));
    if (appendOrUpdate) {
        // With key ID and no matching given, the statement ends in "Matching (ID)". Without either
        // there is nothing to find the existing row by, so the copy stops before any row is read.
        const QStringList by = matching.isEmpty() ? to.primaryKey : matching;
        if (by.isEmpty())
            throw EDatabaseError(
                QStringLiteral("%1: table %2 has no key to update by").arg(dest.AliasName(), destTable));
        sql += QStringLiteral(" Matching (%1)").arg(by.join(QStringLiteral(", ")));
    }
    // Row by row from the source's cursor into the destination, each row's
    // values passed on as the engine reads them: a busy day is never held in
    // memory whole, nor turned into values and back.
    if (!source.Connected()) source.Open();
    if (!dest.Connected()) dest.Open();
    // The rows are written in the transaction under way, or in one of their
    // own.
    std::optional<TTransaction> own;
    // When the caller already has a transaction open, own stays empty and the commit is left to
    // that caller.
    if (!dest.InTransaction()) own.emplace(dest);
    QSqlQuery q(source.Connection());
    q.setForwardOnly(true);
    // The word Where is always written, so condition must not be empty; its "?" marks take params
    // in order.
    if (!q.prepare(QStringLiteral("Select %1 from %2 Where %3").arg(list, sourceTable, condition)))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(source.AliasName(), q.lastError().text()));
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(source.AliasName(), q.lastError().text()));
    QSqlQuery write(dest.Connection());
    if (!write.prepare(sql))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(dest.AliasName(), write.lastError().text()));
    QString error;
    const int copied = TFbDriver::CopyRows(q, write, &error);
    // A negative count signals failure and error holds the text; zero is a valid result. The throw
    // comes before the Commit below, so a failed copy is not committed here.
    if (copied < 0) throw EDatabaseError(QStringLiteral("%1: %2").arg(dest.AliasName(), error));
    if (own) own->Commit();
    return copied;
}
