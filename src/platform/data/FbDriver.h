#pragma once
// A Qt SQL driver over the Firebird client library. It answers as the rest of
// the data layer expects of a Qt SQL connection (prepared statements with
// positional parameters, forward-only and buffered results, the column
// types of our schemas, the engine's error texts) and, beyond what a stock
// driver offers, lets several connections run their statements in one
// transaction over all their attachments, committed in two phases.
#include <QByteArray>
#include <QList>
#include <QSqlDriver>
#include <QSqlQuery>
#include <functional>
#include <memory>

class TFbDriver : public QSqlDriver {
public:
    explicit TFbDriver(QObject *parent = nullptr);
    ~TFbDriver() override;

    bool hasFeature(DriverFeature f) const override;
    // Connect options: "ISC_DPB_LC_CTYPE=<charset>" (UTF8 when not given),
    // "ISC_DPB_SQL_ROLE_NAME=<role>", "LOCK_TIMEOUT=<seconds>" (how long a
    // write waits for a row another transaction holds; 0 fails at once,
    // kDefaultLockTimeout when not given); separated by ";".
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    // True while a transaction of this connection (its own or one shared
    // with other connections) is under way.
    bool InTransaction() const;
    static constexpr int kDefaultLockTimeout = 5;
    int LockTimeout() const;

    // Starts one transaction over the attachments of every given driver;
    // until it ends each of them runs all its statements in it. None of them
    // may have a transaction of its own under way. On failure nothing is
    // started and error says why.
    // Writes every row still to be read of the run select with the prepared
    // write statement, in the write's connection's transaction (one must be
    // under way): the select's columns are the write's parameters in their
    // order, passed on as the engine gave them, without being turned into
    // values and back; blobs are copied into the write's database. Returns
    // the rows written, or -1 when a row could not be read or written
    // (error says why; what was written stays in the transaction).
    static int CopyRows(QSqlQuery &select, QSqlQuery &write, QString *error);

    static bool BeginShared(const QList<TFbDriver *> &drivers, QString *error);
    // Commits the shared transaction in two phases: every attachment
    // prepares (writes what it needs to commit for certain, with a
    // description naming every database of the transaction and its
    // transaction number there) before any one commits; then they commit in
    // order. A failure in the first phase rolls back all of them; one in the
    // second leaves the rest prepared ("in limbo") until the start-up's
    // recovery finishes them (see TDatabase::ResolveLimbo).
    static bool CommitShared(const QList<TFbDriver *> &drivers, QString *error);
    static void RollbackShared(const QList<TFbDriver *> &drivers);
    // Called between the phases ("prepared": every attachment prepared;
    // "one committed": the first attachment committed, the others prepared),
    // so a test can stop the program there.
    static std::function<void(const char *phase)> OnCommitPhase;

    // Recovery of transactions left prepared ("in limbo").
    enum class TTransactionState { Limbo, Committed, RolledBack, Active, Unknown };
    // The attachment's database file as the engine names it (the name the
    // descriptions of prepared transactions use).
    QString EnginePath() const;
    // Numbers of the database's transactions in limbo.
    bool LimboTransactions(QList<qint64> *numbers, QString *error) const;
    // What became of a transaction of this database, from the engine's own
    // inventory.
    TTransactionState TransactionState(qint64 number) const;
    // Commits or rolls back a transaction in limbo.
    bool ResolveLimbo(qint64 number, bool commit, QString *error);

    struct Private;

private:
    friend class TFbResult;
    std::unique_ptr<Private> d;
};
