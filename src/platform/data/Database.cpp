/*
 * Runs SQL on Firebird through Qt: a TDatabase holds the name of a Qt connection, made on first
 * Open and looked up by that name afterwards. Statements are prepared afresh or taken from three
 * hashes by SQL text, which differ in what empties them: the end of a transaction, a write, or a
 * schema change. Table descriptions are read from the system tables once and kept until
 * DropCatalogue. A transaction belongs either to one TDatabase or to a TDistributedTransaction,
 * which sets m_shared in its members and takes over their Commit and Rollback. Script splitting
 * and parameter conversion are plain text scanners that share QuotedEnd.
 */
#include "platform/data/Database.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/Errors.h"
#include "platform/data/FbDriver.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <ibase.h>

namespace {
// A static inside a function is built on first use, so a TDatabase that is itself a static object
// can register whatever the order of initialisation.
QList<TDatabase *> &Registry() {
    static QList<TDatabase *> r;
    return r;
}
// Gives two objects with the same alias different Qt connection names.
QAtomicInt g_connCounter;
// One counter serves the whole program, so a generation number tells connections apart as well as
// states of one connection.
QAtomicInteger<quint64> g_catalogueGeneration;

// Prefers the engine's own message; Qt's combined text is the fallback when the engine gave none,
// as when the driver itself failed.
QString ErrorText(const QSqlError &e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}
} // namespace

TDatabase::TDatabase(const QString &aliasName, const QString &name)
    : Name(name.isEmpty() ? aliasName : name), m_alias(aliasName) {
    // With alias DBData the first object made gets gavo-DBData-0, and a second one made right
    // after it gavo-DBData-1.
    m_connName = QStringLiteral("gavo-%1-%2").arg(aliasName).arg(g_connCounter.fetchAndAddRelaxed(1));
    // The fetch returns the old value, so adding 1 makes the first generation 1 and leaves 0
    // unissued.
    m_catalogueGeneration = g_catalogueGeneration.fetchAndAddRelaxed(1) + 1;
    Registry().append(this);
}

TDatabase::~TDatabase() {
    // Close comes first because it destroys the kept queries; Qt warns and leaves queries unusable
    // when a connection is removed while still in use.
    Close();
    Registry().removeAll(this);
    if (QSqlDatabase::contains(m_connName)) QSqlDatabase::removeDatabase(m_connName);
}

TDatabase *TDatabase::FindByAlias(const QString &alias) {
    // The most recently made connection of an alias wins.
    for (int i = Registry().size() - 1; i >= 0; --i)
        if (Registry()[i]->m_alias.compare(alias, Qt::CaseInsensitive) == 0) return Registry()[i];
    return nullptr;
}

QList<TDatabase *> TDatabase::All() { return Registry(); }

// The first line with the key wins and only its first "=" splits: "SERVER NAME = host:a=b" yields
// "host:a=b". Lines without "=" are passed over, and a missing key gives an empty text just as an
// empty value does.
QString TDatabase::ParamValue(const QString &key) const {
    for (const QString &line : Params) {
        int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Rewrites the first matching line, the one ParamValue reads, and takes over the caller's spelling
// of the key. Without a match a line is added at the end.
void TDatabase::SetParam(const QString &key, const QString &value) {
    for (QString &line : Params) {
        int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            line = key + QLatin1Char('=') + value;
            return;
        }
    }
    Params << key + QLatin1Char('=') + value;
}

// The cast holds because Open registers the connection with a TFbDriver, so Open must have run
// first. The false argument looks the connection up without opening it.
TFbDriver *TDatabase::Driver() const {
    return static_cast<TFbDriver *>(QSqlDatabase::database(m_connName, false).driver());
}

QSqlDatabase TDatabase::Connection() const { return QSqlDatabase::database(m_connName, false); }

bool TDatabase::Connected() const {
    return QSqlDatabase::contains(m_connName) && QSqlDatabase::database(m_connName, false).isOpen();
}

void TDatabase::Open() {
    if (Connected()) return;
    const QString location = Location();
    if (location.isEmpty())
        throw EDatabaseError(QStringLiteral("Database %1: no database location is set.").arg(m_alias));
    // Close leaves the connection registered, so a later Open reuses it and sets location, user
    // and options again from the current Params.
    QSqlDatabase db = QSqlDatabase::contains(m_connName) ? QSqlDatabase::database(m_connName, false)
                                                         : QSqlDatabase::addDatabase(new TFbDriver, m_connName);
    db.setDatabaseName(location);
    QString user = ParamValue(QStringLiteral("USER NAME"));
    db.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
    db.setPassword(ParamValue(QStringLiteral("PASSWORD")));
    // A negative LockTimeout is sent as 0.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8;LOCK_TIMEOUT=%1").arg(std::max(0, LockTimeout)));
    if (!db.open()) {
        const QString err = ErrorText(db.lastError());
        throw EDatabaseError(QStringLiteral("Cannot connect to database %1 at %2: %3").arg(m_alias, location, err));
    }
    // The location may have changed since the last opening, so descriptions read then are not
    // carried over.
    DropCatalogue();
}

// Ends the life of the references GetTableInfo returned. The new generation number tells holders
// of derived data that theirs is stale.
void TDatabase::DropCatalogue() {
    m_tableInfo.clear();
    m_layouts.clear();
    m_catalogueGeneration = g_catalogueGeneration.fetchAndAddRelaxed(1) + 1;
}

// Goes through all connections, since several may look at the same database. Pointers obtained
// from ReadStatement or KeptStatement are dead afterwards.
void TDatabase::SchemaChanged() {
    for (TDatabase *db : All()) {
        db->DropCatalogue();
        db->ReleaseStatements();
        db->m_keptStatements.clear();
    }
}

// A null result has two meanings: with error untouched there is no transaction, with error filled
// the prepare failed. Use the pointer before the hash changes again, as it points at the entry
// itself.
QSqlQuery *TDatabase::TransactionStatement(const QString &sql, QString *error) {
    if (!m_inTransaction) return nullptr;
    auto it = m_txStatements.find(sql);
    if (it == m_txStatements.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connName, false));
        // Rows are read once from first to last, so Qt need not hold on to those already passed.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            if (error) *error = ErrorText(q.lastError());
            return nullptr;
        }
        it = m_txStatements.insert(sql, q);
    }
    return &it.value();
}

QSqlQuery *TDatabase::ReadStatement(const QString &sql, QString *error) {
    if (m_inTransaction) return nullptr;
    auto it = m_readStatements.find(sql);
    if (it == m_readStatements.end()) {
        // Bounds the number of kept reads: the 65th different text empties the hash and then
        // stands in it alone. Pointers handed out earlier go dead at that moment.
        if (m_readStatements.size() >= 64) m_readStatements.clear();
        QSqlQuery q(QSqlDatabase::database(m_connName, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            if (error) *error = ErrorText(q.lastError());
            return nullptr;
        }
        it = m_readStatements.insert(sql, q);
    }
    return &it.value();
}

// Commit and Rollback leave this hash alone, unlike that of TransactionStatement, so the cost of
// preparing is paid once over many transactions.
QSqlQuery *TDatabase::KeptStatement(const QString &sql, QString *error) {
    if (!m_inTransaction) return nullptr;
    auto it = m_keptStatements.find(sql);
    if (it == m_keptStatements.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connName, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            if (error) *error = ErrorText(q.lastError());
            return nullptr;
        }
        it = m_keptStatements.insert(sql, q);
    }
    return &it.value();
}

int TDatabase::ExecKept(const QString &sql, const QVariantList &params) {
    QString error;
    QSqlQuery *q = KeptStatement(sql, &error);
    if (!q) {
        // An empty error means KeptStatement declined for want of a transaction, and the work goes
        // to ExecSQL; a filled one is a real failure to prepare.
        if (!error.isEmpty()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, error));
        return ExecSQL(sql, params);
    }
    // Binding by position replaces the values of the previous run. The caller passes as many
    // values as there are placeholders, because a shorter list would leave old ones in place.
    for (int i = 0; i < params.size(); ++i) q->bindValue(i, params[i]);
    if (!q->exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q->lastError())));
    return q->numRowsAffected();
}

// A null result can mean no row or a NULL in the first column; callers that must tell them apart
// use SelectKeptRow.
QVariant TDatabase::SelectKept(const QString &sql, const QVariantList &params) {
    const QVariantList row = SelectKeptRow(sql, params);
    return row.isEmpty() ? QVariant() : row.first();
}

QVariantList TDatabase::SelectKeptRow(const QString &sql, const QVariantList &params) {
    if (!Connected()) Open();
    QString error;
    // Each of the two refuses in the other's state, so choosing by m_inTransaction leaves a failed
    // prepare as the one reason for null.
    QSqlQuery *q = m_inTransaction ? KeptStatement(sql, &error) : ReadStatement(sql, &error);
    if (!q) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, error));
    for (int i = 0; i < params.size(); ++i) q->bindValue(i, params[i]);
    if (!q->exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q->lastError())));
    QVariantList row;
    if (q->next()) {
        const int n = q->record().count();
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << q->value(i);
    }
    // Closes the cursor but keeps the statement prepared for the next run. The values were copied
    // into row before this.
    q->finish();
    return row;
}

void TDatabase::ReleaseAllStatements() {
    for (TDatabase *db : All()) db->ReleaseStatements();
}

void TDatabase::Close() {
    // Rolls back the whole shared transaction, on the other databases too. Its Release clears
    // m_shared and m_inTransaction here, so the rollback further down is skipped.
    if (m_shared) m_shared->Rollback();
    if (!QSqlDatabase::contains(m_connName)) return;
    // The queries must be gone before the connection they belong to closes.
    m_txStatements.clear();
    m_readStatements.clear();
    m_keptStatements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connName, false);
        // Work not committed by now is discarded.
        if (m_inTransaction && db.isOpen()) db.rollback();
        m_inTransaction = false;
        db.close();
    }
}

// Only a shared transaction nests. On a database with its own transaction, a second start throws
// and leaves the first one running.
void TDatabase::StartTransaction() {
    if (m_shared) {
        ++m_nested;
        return;
    }
    if (!Connected()) Open();
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("Database %1: a transaction is already active").arg(m_alias));
    m_readStatements.clear();
    if (!QSqlDatabase::database(m_connName, false).transaction())
        throw EDatabaseError(QStringLiteral("Database %1: cannot start a transaction: %2")
                                 .arg(m_alias, ErrorText(QSqlDatabase::database(m_connName, false).lastError())));
    m_inTransaction = true;
}

void TDatabase::Commit() {
    if (m_shared) {
        // The transaction over several databases commits as a whole.
        if (m_nested > 0) --m_nested;
        return;
    }
    // Committing with no transaction under way does nothing.
    if (!m_inTransaction) return;
    m_txStatements.clear();
    m_readStatements.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connName, false);
    if (!db.commit()) {
        // The message is taken before the rollback, which could replace the connection's last
        // error.
        const QString err = ErrorText(db.lastError());
        // A failed commit still ends the transaction, so the engine's state and m_inTransaction
        // agree when the exception leaves.
        db.rollback();
        m_inTransaction = false;
        throw EDatabaseError(QStringLiteral("Database %1: commit failed: %2").arg(m_alias, err));
    }
    m_inTransaction = false;
}

void TDatabase::Rollback() {
    if (m_shared) {
        // This call ends in Release, which sets m_shared of this very object to null, hence the
        // immediate return. The nesting depth plays no part: an inner rollback undoes the outer
        // work as well.
        m_shared->Rollback();
        return;
    }
    if (!m_inTransaction) return;
    m_txStatements.clear();
    m_readStatements.clear();
    QSqlDatabase::database(m_connName, false).rollback();
    m_inTransaction = false;
}

// Prepares anew on every call; ExecKept is the way to repeat one text inside a transaction.
int TDatabase::ExecSQL(const QString &sql, const QVariantList &params) {
    if (!Connected()) Open();
    m_readStatements.clear(); // kept reads would not see this change
    QSqlQuery q(QSqlDatabase::database(m_connName, false));
    if (!q.prepare(sql)) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q.lastError())));
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q.lastError())));
    // A change of tables or procedures makes the kept catalogue stale.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop|recreate)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The first word decides, in any case and after leading blanks: "  Alter table" matches,
    // "created" does not, because of the word boundary. The local query is in none of the hashes
    // being emptied, so its row count can still be read.
    if (ddl.match(sql).hasMatch()) SchemaChanged();
    return q.numRowsAffected();
}

QVariant TDatabase::SelectValue(const QString &sql, const QVariantList &params) {
    if (!Connected()) Open();
    QSqlQuery q(QSqlDatabase::database(m_connName, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q.lastError())));
    for (const QVariant &v : params) q.addBindValue(v);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q.lastError())));
    // No row and a NULL in the first column both come back as a null value.
    if (!q.next()) return QVariant();
    return q.value(0);
}

QStringList TDatabase::TableNames() {
    if (!Connected()) Open();
    QSqlQuery q(QSqlDatabase::database(m_connName, false));
    q.setForwardOnly(true);
    // Views are left out by their stored definition, and a missing system flag counts as a user
    // table. The trim removes the padding of the fixed-width name column.
    if (!q.exec(QStringLiteral("select trim(r.RDB$RELATION_NAME) from RDB$RELATIONS r "
                               "where r.RDB$VIEW_BLR is null and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
                               "order by 1")))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q.lastError())));
    QStringList l;
    while (q.next()) l << q.value(0).toString();
    return l;
}

// Upper-cases the name as Firebird stores unquoted ones, so a table created with a quoted
// lower-case name is not found. Unlike TableNames, this also counts views and system tables.
bool TDatabase::TableExists(const QString &tableName) {
    return SelectValue(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                       {tableName.trimmed().toUpper()})
               .toInt() > 0;
}

// charLength cannot be used directly: GetTableInfo falls back to the byte length when there is no
// character length, so an INTEGER column carries 4 there.
int TDatabase::ColumnInfo::TextWidth() const {
    // CHAR, VARCHAR and CSTRING
    const bool text = fbType == 14 || fbType == 37 || fbType == 40;
    return text ? charLength : 0;
}

// No value means that no row can match, so the caller can answer without running the statement. An
// unknown table is different from an unknown column: GetTableInfo throws.
std::optional<QString> TDatabase::FitToColumn(const QString &tableName, const QString &column, const QString &text) {
    const QString want = column.trimmed();
    for (const ColumnInfo &c : GetTableInfo(tableName).columns)
        if (c.name.compare(want, Qt::CaseInsensitive) == 0) return FitToWidth(text, c.TextWidth());
    return text;
}

bool LostFirstInsert(const QString &message) {
    // Searches lower-cased text for the engine's English wording, so a message still matches with
    // the alias put in front of it.
    const QString m = message.toLower();
    return m.contains(QLatin1String("violation of primary or unique key")) ||
           m.contains(QLatin1String("update conflicts")) || m.contains(QLatin1String("deadlock"));
}

// With width 3, "ab" followed by three blanks comes back as "ab", while "abcd" gives no value.
std::optional<QString> FitToWidth(const QString &text, int width) {
    if (width <= 0) return text;
    QString key = text;
    while (key.endsWith(QLatin1Char(' '))) key.chop(1);
    qsizetype chars = 0;
    // A character outside the basic plane takes two UTF-16 units; skipping the low surrogate
    // counts the pair once.
    for (qsizetype i = 0; i < key.size(); ++i)
        if (!key.at(i).isLowSurrogate()) ++chars;
    if (chars > width) return std::nullopt;
    // The size in units is at least the number of characters, so a text within the width by units
    // fits as it is. Otherwise the shortened key is returned, which differs by trailing blanks at
    // most.
    return text.size() <= width ? text : key;
}

// Reads the system tables on the first request for a name and answers later ones from m_tableInfo.
// The reference points into that hash, so copy what must outlive another lookup or a schema
// change. A failed lookup stores nothing.
const TDatabase::TableInfo &TDatabase::GetTableInfo(const QString &tableName) {
    const QString key = tableName.trimmed().toUpper();
    auto it = m_tableInfo.find(key);
    if (it != m_tableInfo.end()) return *it;
    if (!Connected()) Open();
    TableInfo info;
    info.name = key;
    QSqlQuery q(QSqlDatabase::database(m_connName, false));
    q.setForwardOnly(true);
    // Type, scale and length come from the column's domain. NOT NULL and a default can be set on
    // the column or on the domain, so both are consulted.
    q.prepare(QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SUB_TYPE, 0), "
                             "coalesce(f.RDB$FIELD_SCALE, 0), coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
                             "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
                             "iif(rf.RDB$DEFAULT_SOURCE is null and f.RDB$DEFAULT_SOURCE is null, 0, 1), "
                             "iif(f.RDB$COMPUTED_BLR is null, 0, 1) "
                             "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                             "where rf.RDB$RELATION_NAME = ? order by rf.RDB$FIELD_POSITION"));
    q.addBindValue(key);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(q.lastError())));
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.fbType = q.value(1).toInt();
        c.subType = q.value(2).toInt();
        c.scale = q.value(3).toInt();
        c.charLength = q.value(4).toInt();
        c.notNull = q.value(5).toInt() != 0;
        c.hasDefault = q.value(6).toInt() != 0;
        c.computed = q.value(7).toInt() != 0;
        info.columns.push_back(c);
    }
    // The query itself succeeds for an unknown name, so an empty result is what reveals a missing
    // table.
    if (info.columns.empty())
        throw EDatabaseError(QStringLiteral("%1: Table does not exist: %2").arg(m_alias, tableName));
    QSqlQuery k(QSqlDatabase::database(m_connName, false));
    k.setForwardOnly(true);
    // Gives the columns in key order, which may differ from their order in the table. A table
    // without a primary key ends up with an empty list.
    k.prepare(QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                             "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                             "where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                             "order by s.RDB$FIELD_POSITION"));
    k.addBindValue(key);
    if (!k.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(m_alias, ErrorText(k.lastError())));
    while (k.next()) info.primaryKey << k.value(0).toString();
    return *m_tableInfo.insert(key, info);
}

void TDatabase::CreateDatabaseFile(const QString &location, const QString &user, const QString &password) {
    // Doubles quotes inside the text, so O'Neil becomes 'O''Neil' and does not end the literal
    // early.
    auto quote = [](const QString &s) {
        QString t = s;
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    };
    // Passing the three values together fills the places in one pass, so a value that happens to
    // contain "%2" stays as typed.
    QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                      .arg(quote(location), quote(user.isEmpty() ? QStringLiteral("SYSDBA") : user), quote(password));
    QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Length 0 says the text ends at its null byte, and 3 is the SQL dialect. The statement needs
    // no prior connection: it fills db with an attachment to the new database.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), 3, nullptr)) {
        char buf[512];
        const ISC_STATUS *p = status;
        QString msg;
        while (fb_interpret(buf, sizeof buf, &p)) msg += QString::fromLocal8Bit(buf) + QLatin1Char(' ');
        throw EDatabaseError(QStringLiteral("Cannot create database %1: %2").arg(location, msg.trimmed()));
    }
    // The attachment from creating the database is given up here; using it takes a normal Open.
    isc_detach_database(status, &db);
}

// Needs no SQL: attaching with the force-write item in the parameter block is what changes the
// setting, and the detach follows at once.
void TDatabase::SetForcedWrites(const QString &location, const QString &user, bool on) {
    const QByteArray file = location.toUtf8();
    // The length of an item in the block is a single byte, hence the cut at 255 bytes.
    const QByteArray name = (user.isEmpty() ? QStringLiteral("SYSDBA") : user).toUtf8().left(255);
    QByteArray dpb;
    // After the version byte come items of tag, length and value: for the user SYSDBA the tag, 6,
    // then six bytes.
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name));
    dpb.append(char(name.size()));
    dpb.append(name);
    // A marker with length 0 and no value; it declares the path to be UTF-8, matching the
    // conversion above.
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    dpb.append(char(isc_dpb_force_write));
    dpb.append(char(1));
    dpb.append(char(on ? 1 : 0));
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, short(file.size()), file.constData(), &db, short(dpb.size()), dpb.constData())) {
        char buf[512];
        const ISC_STATUS *p = status;
        QString msg;
        while (fb_interpret(buf, sizeof buf, &p)) msg += QString::fromLocal8Bit(buf) + QLatin1Char(' ');
        throw EDatabaseError(QStringLiteral("Cannot open database %1: %2").arg(location, msg.trimmed()));
    }
    isc_detach_database(status, &db);
}

void TDatabase::ShutdownEngine() {
    // Connections close while the engine still runs, since rolling back open work needs it. Close
    // leaves the registry unchanged, so the loop can walk it directly.
    for (TDatabase *db : Registry()) db->Close();
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

namespace {
// The position after a quoted text or identifier starting at i (a doubled
// quote stands for itself); the end of the text when it is not closed.
int QuotedEnd(const QString &s, int i) {
    // The opening character decides what closes the text, so the other kind of quote inside is
    // ordinary. For 'it''s' at position 0, the pair at 3 and 4 is stepped over and the quote at 6
    // closes, giving 7.
    const QChar q = s[i];
    const int n = int(s.size());
    int e = i + 1;
    while (e < n) {
        if (s[e] == q) {
            if (e + 1 < n && s[e + 1] == q) {
                e += 2;
                continue;
            }
            return e + 1;
        }
        ++e;
    }
    return n;
}
} // namespace

// Tests for comments and quotes come before the one for the terminator, so a ";" inside either
// does not split. Comments are dropped, quoted parts are copied unchanged.
QStringList SplitSqlScript(const QString &script) {
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    int i = 0;
    const int n = int(script.size());
    auto flush = [&]() {
        QString s = cur.trimmed();
        cur.clear();
        if (s.isEmpty()) return;
        // SET TERM changes the terminator and is not a statement.
        if (s.startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive)) {
            term = s.mid(8).trimmed();
            return;
        }
        out << s;
    };
    while (i < n) {
        QChar c = script[i];
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int e = script.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment swallows the rest of the script.
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int e = QuotedEnd(script, i);
            cur += script.mid(i, e - i);
            i = e;
            continue;
        }
        // "SET TERM x ;" ends with the old terminator; take the line whole.
        if (cur.trimmed().isEmpty() && script.mid(i, 8).compare(QLatin1String("SET TERM"), Qt::CaseInsensitive) == 0) {
            // The search uses the terminator still in force: "SET TERM ^ ;" puts "SET TERM ^" in
            // cur and flush then makes "^" the terminator, until "SET TERM ; ^" changes it back.
            int e = script.indexOf(term, i + 8);
            if (e < 0) e = n;
            cur = script.mid(i, e - i);
            // Must precede flush, which replaces term; the step has to use the old terminator's
            // length.
            i = e + int(term.size());
            flush();
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            i += int(term.size());
            flush();
            continue;
        }
        cur += c;
        ++i;
    }
    // Delivers a last statement that has no terminator after it.
    flush();
    return out;
}

// Stops at the first failing statement; those before it stay in effect.
void TDatabase::RunScript(const QString &scriptText, const QString &scriptName) {
    if (!Connected()) Open();
    QSqlDatabase db = QSqlDatabase::database(m_connName, false);
    for (const QString &stmt : SplitSqlScript(scriptText)) {
        if (stmt.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0 ||
            stmt.compare(QLatin1String("COMMIT WORK"), Qt::CaseInsensitive) == 0)
            continue;
        QSqlQuery q(db);
        if (!q.exec(stmt))
            throw EDatabaseError(
                QStringLiteral("%1: %2\nin statement: %3")
                    .arg(scriptName.isEmpty() ? m_alias : scriptName, ErrorText(q.lastError()), stmt.left(300)));
    }
    // The statements ran directly rather than through ExecSQL, so its check for schema changes did
    // not see them.
    SchemaChanged();
}

// Adds one name per occurrence, so names and "?" line up by position: "a = :x or b = :x" gives two
// marks and x twice. Names are appended to the caller's list, which is not emptied first.
QString ConvertNamedParams(const QString &sql, QStringList *names) {
    QString out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int e = QuotedEnd(sql, i);
            out += sql.mid(i, e - i);
            i = e;
            continue;
        }
        // Unlike SplitSqlScript, comments are copied to the result; only the search for parameters
        // skips them.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int e = sql.indexOf(QLatin1Char('\n'), i);
            if (e < 0) e = n;
            out += sql.mid(i, e - i);
            i = e;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int e = sql.indexOf(QStringLiteral("*/"), i + 2);
            e = e < 0 ? n : e + 2;
            out += sql.mid(i, e - i);
            i = e;
            continue;
        }
        // A letter or underscore must follow the colon, so ":1" passes through unchanged.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int e = i + 1;
            while (e < n && (sql[e].isLetterOrNumber() || sql[e] == QLatin1Char('_') || sql[e] == QLatin1Char('$')))
                ++e;
            if (names) *names << sql.mid(i + 1, e - i - 1);
            out += QLatin1Char('?');
            i = e;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// If starting throws, the object does not exist and its destructor does not run, so a transaction
// that was already active is left alone.
TTransaction::TTransaction(TDatabase &db) : m_db(db) { m_db.StartTransaction(); }

TTransaction::~TTransaction() {
    if (!m_done) m_db.Rollback();
}

void TTransaction::Commit() {
    // Set before the call because TDatabase::Commit rolls back by itself when it fails; the
    // destructor must not do so again.
    m_done = true;
    m_db.Commit();
}

void TTransaction::Rollback() {
    m_done = true;
    m_db.Rollback();
}

TDistributedTransaction::TDistributedTransaction(std::initializer_list<TDatabase *> databases) {
    // Drops nulls and repeats, so that a database takes part once: {a, b, a, null} becomes a, b.
    for (TDatabase *db : databases)
        if (db && std::find(m_dbs.begin(), m_dbs.end(), db) == m_dbs.end()) m_dbs.push_back(db);
    QStringList names;
    for (TDatabase *db : m_dbs) names << db->AliasName();
    m_names = names.join(QStringLiteral(", "));
    QList<TFbDriver *> drivers;
    // Opens and checks all databases before anything is started, so a throw here leaves no
    // transaction to undo, though some may now be open.
    for (TDatabase *db : m_dbs) {
        if (!db->Connected()) db->Open();
        if (db->m_inTransaction)
            throw EDatabaseError(QStringLiteral("Database %1: a transaction is already active").arg(db->AliasName()));
        drivers << db->Driver();
    }
    QString error;
    if (!TFbDriver::BeginShared(drivers, &error))
        throw EDatabaseError(QStringLiteral("Databases %1: cannot start a transaction: %2").arg(m_names, error));
    for (TDatabase *db : m_dbs) {
        // Statements kept from before read in transactions of their own.
        db->m_readStatements.clear();
        db->m_txStatements.clear();
        db->m_shared = this;
        db->m_nested = 0;
        // Makes the databases behave as in a transaction of their own, which lets
        // TransactionStatement and KeptStatement work and turns ReadStatement off.
        db->m_inTransaction = true;
    }
    m_active = true;
}

TDistributedTransaction::~TDistributedTransaction() { Rollback(); }

// Resets the bookkeeping alone; the drivers must have ended the transaction before. Afterwards the
// databases can start transactions of their own again.
void TDistributedTransaction::Release() {
    for (TDatabase *db : m_dbs) {
        db->m_txStatements.clear();
        db->m_readStatements.clear();
        db->m_shared = nullptr;
        db->m_nested = 0;
        db->m_inTransaction = false;
    }
    m_active = false;
}

void TDistributedTransaction::Commit() {
    if (!m_active) {
        // Reached when, for instance, an inner TDatabase::Rollback ended the whole transaction;
        // the outer code learns that its work is gone. A repeated Commit after a successful one
        // returns quietly.
        if (m_rolledBack)
            throw EDatabaseError(
                QStringLiteral("Databases %1: the transaction was rolled back and cannot be committed").arg(m_names));
        return;
    }
    QList<TFbDriver *> drivers;
    for (TDatabase *db : m_dbs) {
        // Open cursors of kept statements must not outlive the transaction.
        db->m_txStatements.clear();
        db->m_readStatements.clear();
        drivers << db->Driver();
    }
    QString error;
    const bool ok = TFbDriver::CommitShared(drivers, &error);
    // Runs before the result is examined, so the databases are detached from this object after a
    // failure too and the destructor finds nothing left to do.
    Release();
    if (!ok) {
        m_rolledBack = true;
        throw EDatabaseError(QStringLiteral("Databases %1: commit failed: %2").arg(m_names, error));
    }
}

void TDistributedTransaction::Rollback() {
    // Makes repeated calls harmless, including the destructor's after a Commit or an earlier
    // Rollback.
    if (!m_active) return;
    QList<TFbDriver *> drivers;
    for (TDatabase *db : m_dbs) {
        db->m_txStatements.clear();
        db->m_readStatements.clear();
        drivers << db->Driver();
    }
    TFbDriver::RollbackShared(drivers);
    Release();
    m_rolledBack = true;
}
