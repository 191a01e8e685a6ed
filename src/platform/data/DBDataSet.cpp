/*
 * Turns SQL results into records in memory and writes changed records back. An InternalOpen builds
 * its select, Exec runs it, and FetchRows or FetchTableRows converts the values into FieldDefs
 * order, with a second copy as the record's original. InternalWrite later compares values with
 * original to build an insert, update or delete. Kept statements, result layouts and table
 * information come from TDatabase; the write plan stays with the dataset. Values travel by
 * position, so they must be collected in the order of the ? marks.
 */
#include "platform/data/DBDataSet.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/FilterExpr.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <optional>

namespace {

constexpr int kSqlText = 452; // a CHAR column in the client's type codes

QString Quote(const QString &ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

// A scale below zero means digits after the point. With codes 8 and 16 a scale of -4 gives
// ftCurrency and another negative scale, such as -2, gives ftFloat; code 7 gives ftFloat even for
// -4.
TFieldType TypeOfColumn(const TDatabase::ColumnInfo &c) {
    switch (c.fbType) {
    case 7: return c.scale < 0 ? TFieldType::ftFloat : TFieldType::ftSmallint;
    case 8: return c.scale < 0 ? (c.scale == -4 ? TFieldType::ftCurrency : TFieldType::ftFloat) : TFieldType::ftInteger;
    case 16:
        return c.scale < 0 ? (c.scale == -4 ? TFieldType::ftCurrency : TFieldType::ftFloat) : TFieldType::ftLargeint;
    case 10:
    case 27: return TFieldType::ftFloat;
    case 12: return TFieldType::ftDate;
    case 13: return TFieldType::ftTime;
    case 35: return TFieldType::ftDateTime;
    case 14:
    case 37:
    case 40: return TFieldType::ftString;
    case 261: return c.subType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
    case 23: return TFieldType::ftBoolean;
    default: return TFieldType::ftUnknown;
    }
}

TFieldType TypeOfSqlField(const QSqlField &f) {
    switch (f.metaType().id()) {
    case QMetaType::Int: return f.length() == 2 ? TFieldType::ftSmallint : TFieldType::ftInteger;
    case QMetaType::LongLong: return TFieldType::ftLargeint;
    case QMetaType::Double: return f.precision() == 4 ? TFieldType::ftCurrency : TFieldType::ftFloat;
    case QMetaType::QString: return TFieldType::ftString;
    case QMetaType::QDate: return TFieldType::ftDate;
    case QMetaType::QTime: return TFieldType::ftTime;
    case QMetaType::QDateTime: return TFieldType::ftDateTime;
    case QMetaType::QByteArray: return TFieldType::ftBlob;
    case QMetaType::Bool: return TFieldType::ftBoolean;
    default: return TFieldType::ftUnknown;
    }
}

// CHAR columns come back padded with blanks; the values never had them.
QString TrimRight(const QString &s) {
    int e = int(s.size());
    while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
    return s.left(e);
}

QString SqlErrorText(const QSqlError &e) {
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

} // namespace

// ---------------------------------------------------------------- params

TParam *TParams::FindParam(const QString &name) {
    // Names match without regard to case. The pointer leads into m_items, so it must not be kept
    // across Add or Rebuild.
    for (auto &p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) {
    TParam *p = FindParam(name);
    if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam &TParams::Add(const QString &name, TParamType type) {
    TParam p;
    p.Name = name;
    p.ParamType = type;
    m_items.push_back(p);
    return m_items.back();
}

// A name used twice gets one parameter, and a name still in use keeps its value and type: with A
// set to 5, the names a, b and A give two parameters, the first still 5. The new list is built
// aside because FindParam searches the old one.
void TParams::Rebuild(const QStringList &names) {
    std::vector<TParam> next;
    for (const QString &n : names) {
        bool dup = false;
        for (auto &x : next)
            if (x.Name.compare(n, Qt::CaseInsensitive) == 0) dup = true;
        if (dup) continue;
        TParam p;
        p.Name = n;
        if (TParam *old = FindParam(n)) p = *old;
        next.push_back(p);
    }
    m_items = std::move(next);
}

// ---------------------------------------------------------------- TDBDataSet

TDatabase *TDBDataSet::Database() const {
    if (m_database) return m_database;
    TDatabase *db = TDatabase::FindByAlias(DatabaseName);
    if (!db) throw EDatabaseError(QStringLiteral("%1: Unknown database alias '%2'").arg(Name, DatabaseName));
    return db;
}

// Tries three ways in turn: a kept statement when KeepStatement is on, the connection's prepared
// read for a select, and a fresh query for the rest. The first two need forwardOnly and fall
// through when the connection keeps none. A failed prepare or run raises EDatabaseError.
QSqlQuery TDBDataSet::Exec(const QString &sql, const QVariantList &params, bool forwardOnly) {
    TDatabase *db = Database();
    if (!db->Connected()) db->Open();
    const QString who = Name.isEmpty() ? db->AliasName() : Name;
    // Runs a statement the connection keeps; null when it keeps none.
    auto runKept = [&](QSqlQuery *(TDatabase::*keeper)(const QString &, QString *)) -> std::optional<QSqlQuery> {
        QString error;
        QSqlQuery *kept = (db->*keeper)(sql, &error);
        if (!kept) {
            if (!error.isEmpty()) throw EDatabaseError(QStringLiteral("%1: %2").arg(who, error));
            return std::nullopt;
        }
        // Read the rows before the same text runs again: the kept statement and the copy handed
        // out have one result between them.
        for (int i = 0; i < params.size(); ++i) kept->bindValue(i, params[i]);
        if (!kept->exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(who, SqlErrorText(kept->lastError())));
        // The copy shares the kept statement's result (Qt marks copying
        // a query as deprecated; the shared result is what is wanted).
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return *kept;
        QT_WARNING_POP
    };
    if (forwardOnly && KeepStatement)
        if (auto q = runKept(&TDatabase::KeptStatement)) return std::move(*q);
    // Reads are prepared once: preparing costs far more than running.
    if (forwardOnly && sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        if (auto q = runKept(&TDatabase::ReadStatement)) return std::move(*q);
    // A text that does not begin with select counts as a write here, and the connection's
    // statements are released before it is prepared.
    if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)) db->ReleaseStatements();
    QSqlQuery q(db->Connection());
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql)) throw EDatabaseError(QStringLiteral("%1: %2").arg(who, SqlErrorText(q.lastError())));
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(who, SqlErrorText(q.lastError())));
    return q;
}

// The first result under a layoutKey fixes the types and trimming for later ones, so a key must
// stand for one set of columns; the callers here pass the SQL text. Without defineFields, a column
// that matches no field is dropped.
void TDBDataSet::FetchRows(QSqlQuery &q, std::vector<TRecordPtr> &records, bool defineFields,
                           const QString &layoutKey) {
    TDatabase *db = Database();
    std::shared_ptr<const TDatabase::ResultLayout> layout = db->FindLayout(layoutKey);
    if (!layout) {
        auto made = std::make_shared<TDatabase::ResultLayout>();
        QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            QSqlField f = rec.field(i);
            made->defs.push_back({f.name(), TypeOfSqlField(f), int(f.length()), false, TFieldKind::fkData});
            made->trimRight.push_back((f.typeID() & ~1) == kSqlText); // low bit: nullable
        }
        layout = made;
        db->StoreLayout(layoutKey, layout);
    }
    const int n = int(layout->defs.size());
    if (defineFields) FieldDefs = layout->defs;
    // Result columns are matched to field definitions by name (the last
    // definition of a name takes the column); fields defined by the result
    // itself are its columns in order.
    std::vector<int> target(size_t(n), -1);
    if (defineFields) {
        for (int i = 0; i < n; ++i) target[size_t(i)] = i;
    } else {
        // With fields NAME and CODE and a result of CODE, NAME and QTY, target becomes 1, 0 and
        // -1: the first two swap places and QTY is skipped below.
        QHash<QString, int> defined;
        for (int k = 0; k < int(FieldDefs.size()); ++k) defined.insert(FieldDefs[size_t(k)].Name.toUpper(), k);
        for (int i = 0; i < n; ++i) target[size_t(i)] = defined.value(layout->defs[size_t(i)].Name.toUpper(), -1);
    }
    const std::vector<bool> &trimRight = layout->trimRight;
    while (q.next()) {
        auto r = std::make_shared<TRecordData>();
        r->values.resize(int(FieldDefs.size()));
        for (int i = 0; i < n; ++i) {
            int k = target[size_t(i)];
            if (k < 0) continue;
            QVariant v = q.value(i);
            // The null test comes first because toString would turn a null into an empty text.
            if (trimRight[size_t(i)] && !v.isNull()) v = TrimRight(v.toString());
            const auto &def = FieldDefs[size_t(k)];
            r->values[k] = CoerceValue(v, def.DataType, def.Name);
        }
        r->original = r->values;
        records.push_back(r);
    }
}

// Matches by position alone: the select list, FieldDefs and trimRight must have the same columns
// in the same order, as TTable::InternalOpen builds them from one column list.
void TDBDataSet::FetchTableRows(QSqlQuery &q, std::vector<TRecordPtr> &records, const std::vector<bool> &trimRight) {
    const int n = int(FieldDefs.size());
    while (q.next()) {
        auto r = std::make_shared<TRecordData>();
        r->values.resize(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (trimRight[size_t(i)] && !v.isNull()) v = TrimRight(v.toString());
            const auto &def = FieldDefs[size_t(i)];
            r->values[i] = CoerceValue(v, def.DataType, def.Name);
        }
        r->original = r->values;
        records.push_back(r);
    }
}

// Runs on a statement held by the connection, or through Exec when there is none to be had.
// InternalWrite relies on the returned row count to notice that its record is gone.
int TDBDataSet::ExecWrite(const QString &sql, const QVariantList &params) {
    TDatabase *db = Database();
    if (!db->Connected()) db->Open();
    QString error;
    QSqlQuery *kept = KeepWriteStatements ? db->KeptStatement(sql, &error) : db->TransactionStatement(sql, &error);
    if (!kept && !error.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: %2").arg(Name.isEmpty() ? db->AliasName() : Name, error));
    if (!kept) return Exec(sql, params).numRowsAffected();
    for (int i = 0; i < params.size(); ++i) kept->bindValue(i, params[i]);
    if (!kept->exec())
        throw EDatabaseError(
            QStringLiteral("%1: %2").arg(Name.isEmpty() ? db->AliasName() : Name, SqlErrorText(kept->lastError())));
    return kept->numRowsAffected();
}

QStringList TDBDataSet::KeyFieldNames() const {
    const QString table = UpdateTableName();
    if (table.isEmpty()) return {};
    return Database()->GetTableInfo(table).primaryKey;
}

// What a write needs to know of the table, worked out once for many records. Col::field is an
// index both into a record's values and into FieldDefs; the returning list and the keys of inserts
// follow the order of cols.
struct TDBDataSet::WritePlan {
    QString table; // as UpdateTableName gives it
    TDatabase *db = nullptr;
    quint64 catalogue = 0;
    QString quotedTable;
    bool keyed = false; // the table has a primary key
    struct Col {
        QString name, quoted;
        int field;
        bool blob, fixedChar, key;
    };
    std::vector<Col> cols;
    QString returning; // " returning" and every column written
    // Insert statements by the columns they give values for ('1' a column
    // given, '0' left to its default).
    QHash<QByteArray, QString> inserts;
};

std::shared_ptr<TDBDataSet::WritePlan> TDBDataSet::PlanWrites(const QString &table) {
    TDatabase *db = Database();
    // The plan is made again when the database, its catalogue generation or the table differs,
    // since the column information in it may then be out of date.
    if (m_writePlan && m_writePlan->db == db && m_writePlan->catalogue == db->CatalogueGeneration() &&
        m_writePlan->table == table)
        return m_writePlan;
    const auto &info = db->GetTableInfo(table);
    auto plan = std::make_shared<WritePlan>();
    plan->table = table;
    plan->db = db;
    plan->catalogue = db->CatalogueGeneration();
    plan->quotedTable = Quote(info.name);
    plan->keyed = !info.primaryKey.isEmpty();
    QHash<QString, int> fieldIndex;
    for (int i = 0; i < DataFieldCount(); ++i) fieldIndex.insert(Fields(i)->FieldName().toUpper(), i);
    QStringList back;
    for (const auto &c : info.columns) {
        // Computed columns cannot be given a value, and a column the dataset has no field for is
        // left alone: a query over three columns of a wide table writes at most those three.
        if (c.computed) continue;
        const auto it = fieldIndex.constFind(c.name.toUpper());
        if (it == fieldIndex.constEnd()) continue;
        plan->cols.push_back({c.name, Quote(c.name), it.value(), c.fbType == 261, c.fbType == 14,
                              info.primaryKey.contains(c.name, Qt::CaseInsensitive)});
        back << plan->cols.back().quoted;
    }
    plan->returning = QStringLiteral(" returning ") + back.join(QLatin1Char(','));
    m_writePlan = plan;
    return plan;
}

// r.original tells which row to write and r.values what to put there. An update or delete that
// finds no row by the old values raises instead of passing silently.
void TDBDataSet::InternalWrite(TRecordData &r, TUpdateStatus s) {
    const QString table = UpdateTableName();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    // Held here: the dataset may drop its plan while the write runs.
    const std::shared_ptr<WritePlan> holder = PlanWrites(table);
    WritePlan &plan = *holder;
    const auto &cols = plan.cols;
    // Looks for the row by its values as read, so a key changed from A1 to A2 is still sought as
    // A1. With a primary key just the key columns count; without one, all planned columns except
    // blobs must match. A null needs "is null", since = is not true for null in SQL. The values go
    // to the end of params.
    auto whereOf = [&](QVariantList &params) {
        QStringList parts;
        for (const auto &c : cols) {
            if (plan.keyed && !c.key) continue;
            if (!plan.keyed && c.blob) continue;
            const QVariant &old = r.original.value(c.field);
            if (IsNullValue(old)) {
                parts << c.quoted + QStringLiteral(" is null");
            } else {
                parts << c.quoted + QStringLiteral(" = ?");
                params << old;
            }
        }
        return parts.join(QStringLiteral(" and "));
    };
    if (s == TUpdateStatus::usInserted) {
        // The pattern of given columns is the key to the insert text: for CODE, NAME and QTY with
        // NAME null it is 101, and the text names CODE and QTY with two marks. The next insert
        // with that pattern finds the text ready.
        QByteArray given(qsizetype(cols.size()), '0');
        QVariantList params;
        params.reserve(qsizetype(cols.size()));
        for (size_t i = 0; i < cols.size(); ++i) {
            const QVariant &v = r.values.value(cols[i].field);
            if (IsNullValue(v)) continue; // the column's default applies
            given[qsizetype(i)] = '1';
            params << v;
        }
        auto it = plan.inserts.constFind(given);
        if (it == plan.inserts.constEnd()) {
            QStringList names, marks;
            for (size_t i = 0; i < cols.size(); ++i)
                if (given[qsizetype(i)] == '1') {
                    names << cols[i].quoted;
                    marks << QStringLiteral("?");
                }
            // With no value given the column list would be empty, which is not valid SQL, hence
            // "default values".
            const QString sql = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(plan.quotedTable)
                                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                                      .arg(plan.quotedTable, names.join(QLatin1Char(',')),
                                                           marks.join(QLatin1Char(',')));
            it = plan.inserts.insert(given, sql);
        }
        const QString &sql = it.value();
        // Applied cached rows are copies; nothing of them is read back.
        if (ApplyingUpdates()) {
            ExecWrite(sql, params);
            return;
        }
        // Exec rather than ExecWrite, because the returned row is needed. Its value i belongs to
        // cols[i], the order in which PlanWrites wrote the list.
        QSqlQuery q = Exec(sql + plan.returning, params);
        // Defaults and triggers may have filled columns: keep what was stored.
        if (q.next())
            for (int i = 0; i < int(cols.size()); ++i) {
                const auto &def = FieldDefs[size_t(cols[size_t(i)].field)];
                QVariant v = q.value(i);
                if (cols[size_t(i)].fixedChar && !v.isNull()) v = TrimRight(v.toString());
                r.values[cols[size_t(i)].field] = CoerceValue(v, def.DataType, def.Name);
            }
        return;
    }
    if (s == TUpdateStatus::usModified) {
        QStringList sets;
        QVariantList params;
        for (const auto &c : cols) {
            const QVariant &v = r.values.value(c.field);
            const QVariant &o = r.original.value(c.field);
            // Two nulls, or two equal values, are no change. Going from null to 0 is one, because
            // the null tests differ before the values are compared.
            if (IsNullValue(v) == IsNullValue(o) && (IsNullValue(v) || (v == o))) continue;
            sets << c.quoted + QStringLiteral(" = ?");
            params << v;
        }
        if (sets.isEmpty()) return;
        // Must follow the loop above: the marks of the set list come first in the statement, so
        // their values have to be first in params.
        QString where = whereOf(params);
        // Also asks for the old value of each changed column that is neither key nor blob. With
        // QTY going from 5 to 7 the condition gains QTY = 5; if another user has stored 6
        // meanwhile, no row matches and the update raises.
        if (UpdateMode == TUpdateMode::upWhereChanged && plan.keyed)
            for (const auto &c : cols) {
                if (c.key || c.blob) continue;
                const QVariant &v = r.values.value(c.field);
                const QVariant &o = r.original.value(c.field);
                if (IsNullValue(v) == IsNullValue(o) && (IsNullValue(v) || (v == o))) continue;
                if (IsNullValue(o)) {
                    where += QStringLiteral(" and ") + c.quoted + QStringLiteral(" is null");
                } else {
                    where += QStringLiteral(" and ") + c.quoted + QStringLiteral(" = ?");
                    params << o;
                }
            }
        const int rows = ExecWrite(
            QStringLiteral("update %1 set %2 where %3").arg(plan.quotedTable, sets.join(QLatin1Char(',')), where),
            params);
        // An exact 0 counts as lost; Qt answers -1 when the driver cannot tell, and that passes.
        if (rows == 0)
            throw EDatabaseError(QStringLiteral("%1: the record was changed or deleted by another user").arg(Name));
        return;
    }
    if (s == TUpdateStatus::usDeleted) {
        QVariantList params;
        QString where = whereOf(params);
        if (ExecWrite(QStringLiteral("delete from %1 where %2").arg(plan.quotedTable, where), params) == 0)
            throw EDatabaseError(QStringLiteral("%1: the record was changed or deleted by another user").arg(Name));
    }
}

// ---------------------------------------------------------------- TTable

void TTable::InternalOpen(std::vector<TRecordPtr> &records) {
    if (TableName.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("%1: No table name").arg(Name));
    // Fields come from the catalogue, not from the result, so they have the table's own types and
    // required flags. The loop below also writes the select list, which keeps both in the order
    // FetchTableRows needs.
    const auto &info = Database()->GetTableInfo(TableName);
    FieldDefs.clear();
    QStringList cols;
    for (const auto &c : info.columns) {
        bool required = c.notNull && !c.hasDefault && !c.computed;
        FieldDefs.push_back({c.name, TypeOfColumn(c), c.charLength, required, TFieldKind::fkData});
        cols << Quote(c.name);
    }
    QString sql = QStringLiteral("select %1 from %2").arg(cols.join(QLatin1Char(',')), Quote(info.name));
    QVariantList params;
    bool haveWhere = false;
    if (MasterSource()) {
        QStringList parts;
        const QVariantList mv = MasterValues();
        const QStringList detail = DetailFieldList();
        // Each detail field must be a column of this table, or opening raises. A null master value
        // selects the rows where that column is null and adds nothing to params.
        for (int i = 0; i < detail.size(); ++i) {
            bool known = false;
            for (const auto &c : info.columns)
                if (c.name.compare(detail[i], Qt::CaseInsensitive) == 0) {
                    known = true;
                    if (IsNullValue(mv.value(i))) {
                        parts << Quote(c.name) + QStringLiteral(" is null");
                    } else {
                        parts << Quote(c.name) + QStringLiteral(" = ?");
                        params << mv.value(i);
                    }
                }
            if (!known) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name, detail[i]));
        }
        if (!parts.isEmpty()) sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
        haveWhere = !parts.isEmpty();
    }
    if (!ServerFilter.trimmed().isEmpty()) {
        // The brackets keep an "or" in the filter from reaching past the master's condition: A = 1
        // and (B = 2 or C = 3). The filter's values follow the master's, as its marks do.
        sql += (haveWhere ? QStringLiteral(" and (") : QStringLiteral(" where (")) + ServerFilter + QLatin1Char(')');
        params << ServerFilterParams;
    }
    if (!info.primaryKey.isEmpty()) {
        QStringList ord;
        for (const QString &k : info.primaryKey) ord << Quote(k);
        sql += QStringLiteral(" order by ") + ord.join(QLatin1Char(','));
    }
    QSqlQuery q = Exec(sql, params);
    std::vector<bool> trimRight;
    for (const auto &c : info.columns) trimRight.push_back(c.fbType == 14);
    FetchTableRows(q, records, trimRight);
}

// ---------------------------------------------------------------- TQuery

void TQuery::SetSQL(const QString &sql) {
    // Rebuild keeps the values of names still in use, so a text built up by AddSQL does not lose
    // parameters set between two lines.
    m_sql = sql;
    QStringList names;
    ConvertNamedParams(sql, &names);
    Params.Rebuild(names);
}

void TQuery::AddSQL(const QString &line) { SetSQL(m_sql.isEmpty() ? line : m_sql + QLatin1Char('\n') + line); }

// Gives one value for each entry of names, so a name listed twice has its value twice. A value set
// on the parameter wins over the master's field of that name; with neither, null is bound.
QVariantList TQuery::BoundValues(QStringList *names) {
    QVariantList values;
    for (const QString &n : *names) {
        TParam *p = Params.FindParam(n);
        QVariant v = p ? p->Value : QVariant();
        // A detail query takes unset parameters from its master's fields.
        if (MasterSource() && (!p || p->IsNull()))
            if (TField *f = MasterSource()->FindField(n)) v = f->Value();
        values << v;
    }
    return values;
}

void TQuery::InternalOpen(std::vector<TRecordPtr> &records) {
    QStringList names;
    QString sql = ConvertNamedParams(m_sql, &names);
    if (sql.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("%1: No SQL statement available").arg(Name));
    QSqlQuery q = Exec(sql, BoundValues(&names));
    if (!q.isSelect()) throw EDatabaseError(QStringLiteral("%1: The statement returns no rows").arg(Name));
    // The converted text is the layout key, so opening again with other parameter values uses the
    // stored column types.
    FetchRows(q, records, true, sql);
}

int TQuery::ExecSQL() {
    QStringList names;
    QString sql = ConvertNamedParams(m_sql, &names);
    QSqlQuery q = Exec(sql, BoundValues(&names));
    m_rowsAffected = q.numRowsAffected();
    return m_rowsAffected;
}

QString TQuery::UpdateTableName() const {
    if (!UpdateTable.isEmpty()) return UpdateTable;
    if (!RequestLive) return QString();
    // Takes a name only when where, order or the end of the text follows it. "from ITEMS where ID
    // = 1" gives ITEMS, while "from ITEMS, STOCK" gives nothing, and InternalWrite then refuses as
    // for a read-only dataset.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*(where|order|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto m = from.match(m_sql.simplified());
    return m.hasMatch() ? m.captured(1) : QString();
}

// ---------------------------------------------------------------- TStoredProc

void TStoredProc::Prepare() {
    // Reads the parameters from the system tables and swaps them in only once the procedure is
    // known to exist, so a failure leaves Params as it was. The connection is opened here because
    // this query does not go through Exec.
    TDatabase *db = Database();
    if (!db->Connected()) db->Open();
    QSqlQuery q(db->Connection());
    q.setForwardOnly(true);
    // Inputs have type 0 and so come first, each group by its number: CallText writes its marks
    // and ExecProc reads its outputs in that order.
    q.prepare(QStringLiteral("select trim(RDB$PARAMETER_NAME), RDB$PARAMETER_TYPE from RDB$PROCEDURE_PARAMETERS "
                             "where RDB$PROCEDURE_NAME = ? order by RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"));
    q.addBindValue(StoredProcName.trimmed().toUpper());
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(Name, SqlErrorText(q.lastError())));
    TParams next;
    while (q.next()) {
        const QString n = q.value(0).toString();
        TParam &p = next.Add(n, q.value(1).toInt() == 0 ? TParamType::ptInput : TParamType::ptOutput);
        // A value given before the preparation is carried over by name; a name the procedure does
        // not declare is dropped.
        if (TParam *old = Params.FindParam(n)) p.Value = old->Value;
    }
    // A procedure without parameters gives no rows above either, so its existence is asked for
    // separately.
    if (!db->SelectValue(QStringLiteral("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?"),
                         {StoredProcName.trimmed().toUpper()})
             .toInt())
        throw EDatabaseError(QStringLiteral("%1: Stored procedure %2 not found").arg(Name, StoredProcName));
    Params = next;
    m_prepared = true;
}

// Builds the call and collects the input values in the order of the marks. Two inputs give execute
// procedure "ADD_QTY"(?,?); with none the brackets are left out, and outputs have no mark.
QString TStoredProc::CallText(const char *verb, QVariantList *values) {
    if (!m_prepared) Prepare();
    QStringList marks;
    for (int i = 0; i < Params.Count(); ++i) {
        TParam &p = Params.Items(i);
        if (p.ParamType == TParamType::ptInput || p.ParamType == TParamType::ptInputOutput) {
            marks << QStringLiteral("?");
            *values << p.Value;
        }
    }
    QString call = QString::fromLatin1(verb) + Quote(StoredProcName.trimmed().toUpper());
    if (!marks.isEmpty()) call += QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return call;
}

void TStoredProc::ExecProc() {
    QVariantList values;
    QString sql = CallText("execute procedure ", &values);
    QSqlQuery q = Exec(sql, values);
    bool hasOutputs = false;
    for (int i = 0; i < Params.Count(); ++i)
        hasOutputs = hasOutputs || Params.Items(i).ParamType == TParamType::ptOutput ||
                     Params.Items(i).ParamType == TParamType::ptResult;
    // The client library has no row to give for a procedure without outputs.
    if (hasOutputs && q.next()) {
        // col counts the outputs alone: with IN_QTY as input and NEW_QTY and TOTAL as outputs,
        // NEW_QTY takes column 0 and TOTAL column 1. When no row comes back the outputs keep their
        // earlier values.
        int col = 0;
        for (int i = 0; i < Params.Count(); ++i) {
            TParam &p = Params.Items(i);
            if (p.ParamType == TParamType::ptOutput || p.ParamType == TParamType::ptResult) p.Value = q.value(col++);
        }
    }
}

void TStoredProc::InternalOpen(std::vector<TRecordPtr> &records) {
    QVariantList values;
    // For a procedure that yields rows. The text begins with select, so a forward-only Exec can
    // use its prepared read, and it serves as the layout key as well.
    QString sql = CallText("select * from ", &values);
    QSqlQuery q = Exec(sql, values);
    FetchRows(q, records, true, sql);
}
