#pragma once
// Database connections by alias. An alias resolves to an embedded Firebird
// file (a plain path) or to a database on a Firebird server ("host:path",
// "host/port:alias"); the same code and SQL serve both.
#include "platform/data/Field.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class TParams;
class TDistributedTransaction;
class TFbDriver;

class TDatabase {
public:
    // alias: the name datasets use (DBData, dbGavApp ...).
    explicit TDatabase(const QString &aliasName, const QString &name = QString());
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    QString AliasName() const { return m_alias; }
    QString Name;
    // Connection parameters in "KEY=value" lines: "USER NAME=", "PASSWORD=",
    // "SERVER NAME=" (the database location). Keys are case-insensitive.
    QStringList Params;
    QString ParamValue(const QString &key) const;
    void SetParam(const QString &key, const QString &value);
    // The location from "SERVER NAME=".
    QString Location() const { return ParamValue(QStringLiteral("SERVER NAME")); }

    // How long a write waits for a row that another transaction holds
    // before it fails with a message saying so (seconds; 0: fails at once).
    // Taken when the connection opens.
    int LockTimeout = kDefaultLockTimeout;
    static constexpr int kDefaultLockTimeout = 5;

    // Opens the connection; a failure raises EDatabaseError naming the
    // location (never the password).
    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool c) { c ? Open() : Close(); }

    // Inside a transaction over several databases (TDistributedTransaction)
    // these join it: StartTransaction and Commit only count the nesting, and
    // Rollback rolls back the whole of it, on every database.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // The transaction over several databases this one is part of, if any.
    TDistributedTransaction *DistributedTransaction() const { return m_shared; }

    // Runs a statement with bound parameters; returns rows affected.
    int ExecSQL(const QString &sql, const QVariantList &params = {});
    // First column of the first row (null when no row).
    QVariant SelectValue(const QString &sql, const QVariantList &params = {});
    bool TableExists(const QString &tableName);
    QStringList TableNames();

    // Column catalogue of a table, cached per connection.
    struct ColumnInfo {
        QString name;
        int fbType = 0;  // RDB$FIELD_TYPE
        int subType = 0; // RDB$FIELD_SUB_TYPE
        int scale = 0;   // RDB$FIELD_SCALE (negative)
        int charLength = 0;
        bool notNull = false;
        bool hasDefault = false;
        bool computed = false;
        // Characters a text column (CHAR, VARCHAR, CSTRING) holds; 0 for a
        // column of another type.
        int TextWidth() const;
    };
    struct TableInfo {
        QString name;
        std::vector<ColumnInfo> columns;
        QStringList primaryKey;
    };
    const TableInfo &GetTableInfo(const QString &tableName);
    // The text as it can be bound to compare with a text column of the
    // table: FitToWidth at the column's width. A column that is not text, or
    // not in the table, takes the text as it is (the statement says what is
    // wrong with it).
    std::optional<QString> FitToColumn(const QString &tableName, const QString &column, const QString &text);

    // Field definitions of a statement's result, kept per statement text:
    // reading them from the client library costs a catalogue query per
    // numeric column.
    struct ResultLayout {
        std::vector<TFieldDef> defs;
        std::vector<bool> trimRight; // fixed-width text columns
    };
    std::shared_ptr<const ResultLayout> FindLayout(const QString &sql) const { return m_layouts.value(sql); }
    void StoreLayout(const QString &sql, std::shared_ptr<const ResultLayout> layout) { m_layouts.insert(sql, layout); }
    // Changes whenever the kept catalogue is dropped, and differs between
    // connections: what was worked out from the catalogue is good while it stays.
    quint64 CatalogueGeneration() const { return m_catalogueGeneration; }
    // A statement prepared once for the transaction under way and reused by
    // every run of the same text; null outside a transaction.
    QSqlQuery *TransactionStatement(const QString &sql, QString *error);
    // A query prepared once and run again with new values, outside a
    // transaction; null inside one. A kept statement reads what is committed
    // when it runs. The statements are let go at every write and transaction
    // on this connection and whenever ReleaseStatements is called (the sale
    // module does at each new sale), which ends the small transaction each
    // one reads in.
    QSqlQuery *ReadStatement(const QString &sql, QString *error);
    void ReleaseStatements() { m_readStatements.clear(); }
    static void ReleaseAllStatements();
    // A statement prepared once for this connection and kept across its
    // transactions, for the few a caller runs again and again; null outside
    // a transaction (run on its own it would hold a transaction open). A
    // select's rows are read before the transaction ends. Let go when the
    // connection closes or the schema changes.
    QSqlQuery *KeptStatement(const QString &sql, QString *error);
    // ExecSQL on a kept statement inside a transaction; the same as ExecSQL
    // outside one.
    int ExecKept(const QString &sql, const QVariantList &params = {});
    // A select run again and again with new values: the first column (or
    // every column) of its first row, on a statement kept across the
    // connection's transactions inside one and on a kept read statement
    // (ReadStatement) outside one. Null, or an empty row, when there is no row.
    QVariant SelectKept(const QString &sql, const QVariantList &params = {});
    QVariantList SelectKeptRow(const QString &sql, const QVariantList &params = {});
    // Drops the kept catalogue of every connection (after a change of the
    // database's tables or procedures).
    static void SchemaChanged();

    // Finishes the transactions that a program which stopped between the
    // two phases of a commit over several databases left prepared ("in
    // limbo") in the given open databases: each is committed when a part of
    // its transaction committed in another of them, and rolled back when
    // none did. A transaction whose other parts are in none of the
    // databases, or whose program is still at work on it, is left alone.
    // The parts name their databases by the paths they had when prepared;
    // a database in the home folder is found there by its place in the
    // home also after the home was moved or copied to another folder.
    // onOutcome hears each outcome as soon as it is made.
    struct TLimboOutcome {
        QString alias; // the database
        qint64 transaction = 0;
        enum { Committed, RolledBack, Left } action = Left;
        QString reason; // why it was left, or what failed
    };
    static std::vector<TLimboOutcome>
    ResolveLimbo(const QList<TDatabase *> &databases, const QString &homeFolder = QString(),
                 const std::function<void(const TLimboOutcome &)> &onOutcome = nullptr);

    QSqlDatabase Connection() const;
    static TDatabase *FindByAlias(const QString &alias);
    static QList<TDatabase *> All();

    // Creates an empty database file (UTF8, dialect 3) on the embedded engine
    // or a server location. Raises EDatabaseError on failure.
    static void CreateDatabaseFile(const QString &location, const QString &user, const QString &password);
    // Turns the engine's synchronous page writes of a database file on or off
    // (kept in the file). A database being made from its scripts is written
    // many times faster without them; one in use needs them. Turning them on
    // does not sync what was written before: the caller syncs the file.
    // Raises EDatabaseError on failure.
    static void SetForcedWrites(const QString &location, const QString &user, bool on);
    // Runs a DDL/DML script: statements end with ";" or the terminator set by
    // "SET TERM"; comments are skipped; every statement commits on its own.
    void RunScript(const QString &scriptText, const QString &scriptName = QString());
    // Closes every connection and stops the embedded engine's threads; called
    // once at the end of the program.
    static void ShutdownEngine();

private:
    friend class TDistributedTransaction;
    TFbDriver *Driver() const;
    QString m_alias;
    QString m_connName;
    bool m_inTransaction = false;
    TDistributedTransaction *m_shared = nullptr;
    int m_nested = 0;
    QHash<QString, TableInfo> m_tableInfo;
    QHash<QString, std::shared_ptr<const ResultLayout>> m_layouts;
    QHash<QString, QSqlQuery> m_txStatements;
    QHash<QString, QSqlQuery> m_readStatements;
    QHash<QString, QSqlQuery> m_keptStatements;
    quint64 m_catalogueGeneration = 0;
    void DropCatalogue();
};

// A text as a parameter compared with a text `width` characters wide takes
// it: none when it is longer, as nothing that wide can equal it and the
// engine refuses such a parameter ("string right truncation") rather than
// find nothing. Blanks at the end count no more than a comparison counts
// them, and are left off a text that would not fit with them; characters
// are counted, not UTF-16 units. A width of 0 or less takes any text.
std::optional<QString> FitToWidth(const QString &text, int width);

// The failure of a write that lost a race for a row's first insert: another
// connection added the same key at the same moment (the insert waited for
// it and then hit the key), or the rows it read changed under it. Running
// the work again finds the other's row.
bool LostFirstInsert(const QString &message);

// A transaction as a scope: rolled back when the scope ends without Commit().
class TTransaction {
public:
    explicit TTransaction(TDatabase &db);
    ~TTransaction();
    void Commit();
    void Rollback();

private:
    TDatabase &m_db;
    bool m_done = false;
};

// One transaction over several databases: while it is active every
// statement of each of them (reads, writes, stored procedures, applied cached
// updates, and the transactions they open themselves) runs in it, so its
// reads see its own changes on every database and nobody else sees any of
// them before the commit. Commit writes all of it or none: the databases
// first each make their part certain, then all commit (the client library's
// two-phase commit). A failure rolls back every database; so does the end of
// the scope without Commit.
class TDistributedTransaction {
public:
    // Opens the databases that are closed; raises EDatabaseError when one of
    // them has a transaction of its own under way.
    TDistributedTransaction(std::initializer_list<TDatabase *> databases);
    ~TDistributedTransaction();
    TDistributedTransaction(const TDistributedTransaction &) = delete;
    TDistributedTransaction &operator=(const TDistributedTransaction &) = delete;

    // Raises EDatabaseError when the transaction was rolled back already or
    // cannot be committed; a database that cannot make its part certain
    // rolls back all of them.
    void Commit();
    void Rollback();
    bool Active() const { return m_active; }

private:
    void Release();
    std::vector<TDatabase *> m_dbs;
    QString m_names; // for messages
    bool m_active = false;
    bool m_rolledBack = false;
};

// Replaces ":name" parameters (outside quotes and comments) by "?" and
// returns the names in order.
QString ConvertNamedParams(const QString &sql, QStringList *names);
// Splits a script into statements (see RunScript).
QStringList SplitSqlScript(const QString &script);
