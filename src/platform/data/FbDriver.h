#pragma once
// A Qt SQL driver over the Firebird client library. It answers as the rest of
// the data layer expects of a Qt SQL connection (prepared statements with
// positional parameters, forward-only and buffered results, the column
// types of our schemas, the engine's error texts) and, beyond what a stock
// driver offers, lets several connections run their statements in one
// transaction over all their attachments, committed in two phases.
#include <QList>
#include <QSqlDriver>
#include <memory>

class TFbDriver : public QSqlDriver {
public:
    explicit TFbDriver(QObject *parent = nullptr);
    ~TFbDriver() override;

    bool hasFeature(DriverFeature f) const override;
    // Connect options: "ISC_DPB_LC_CTYPE=<charset>" (UTF8 when not given),
    // "ISC_DPB_SQL_ROLE_NAME=<role>"; separated by ";".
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
    // Starts one transaction over the attachments of every given driver;
    // until it ends each of them runs all its statements in it. None of them
    // may have a transaction of its own under way. On failure nothing is
    // started and error says why.
    static bool BeginShared(const QList<TFbDriver *> &drivers, QString *error);
    // Commits the shared transaction in two phases: every attachment
    // prepares (writes what it needs to commit for certain) before any one
    // commits. A failure in the first phase rolls back all of them.
    static bool CommitShared(const QList<TFbDriver *> &drivers, QString *error);
    static void RollbackShared(const QList<TFbDriver *> &drivers);

    struct Private;

private:
    friend class TFbResult;
    std::unique_ptr<Private> d;
};
