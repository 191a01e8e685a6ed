#pragma once
// Datasets on a database connection: tables, queries and stored procedures.
// Values always travel as bound parameters.
#include "platform/data/DataSet.h"

#include <QSqlQuery>

class TDatabase;

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    QString Name;
    TParamType ParamType = TParamType::ptInput;
    QVariant Value;

    QString AsString() const { return Value.isNull() ? QString() : Value.toString(); }
    void SetAsString(const QString &s) { Value = s; }
    int AsInteger() const { return Value.toInt(); }
    void SetAsInteger(int v) { Value = v; }
    double AsFloat() const { return Value.toDouble(); }
    void SetAsFloat(double v) { Value = v; }
    Currency AsCurrency() const { return Currency::FromDouble(Value.toDouble()); }
    void SetAsCurrency(Currency v) { Value = v.ToDouble(); }
    QDateTime AsDateTime() const { return Value.toDateTime(); }
    void SetAsDateTime(const QDateTime &v) { Value = v; }
    void SetAsDate(const QDate &v) { Value = v; }
    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
    void Clear() { Value = QVariant(); }
};

class TParams {
public:
    TParam *FindParam(const QString &name);
    TParam *ParamByName(const QString &name); // raises when missing
    TParam &Add(const QString &name, TParamType type = TParamType::ptInput);
    int Count() const { return int(m_items.size()); }
    TParam &Items(int i) { return m_items[size_t(i)]; }
    void Clear() { m_items.clear(); }
    // Keeps values of parameters that still exist, adds new names in order.
    void Rebuild(const QStringList &names);

private:
    std::vector<TParam> m_items;
};

// Common ground of database datasets: the connection by alias, reading a
// result into records and writing changed records to one table.
class TDBDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    // The alias of the connection (TDatabase::FindByAlias), or a database
    // given directly.
    QString DatabaseName;
    void SetDatabase(TDatabase *db) { m_database = db; }
    TDatabase *Database() const;
    // How a changed record is found when it is written: by its key alone,
    // or also by the old values of the columns that changed, so a row that
    // someone else changed meanwhile is refused instead of overwritten.
    enum class TUpdateMode { upWhereKeyOnly, upWhereChanged };
    TUpdateMode UpdateMode = TUpdateMode::upWhereKeyOnly;
    // Inside a transaction the dataset's statements run on statements the
    // connection keeps across its transactions (TDatabase::KeptStatement):
    // for the few a caller runs at every turn.
    bool KeepStatement = false;
    // Cached changes applied inside a transaction are written on statements
    // the connection keeps across its transactions, not prepared again in
    // each: for a dataset written again and again, the same rows each time.
    bool KeepWriteStatements = false;

protected:
    // Reads the result into records. layoutKey names the result's layout
    // (the statement text) so it is read from the client library once;
    // a table passes its own layout instead.
    void FetchRows(QSqlQuery &q, std::vector<TRecordPtr> &records, bool defineFields, const QString &layoutKey);
    void FetchTableRows(QSqlQuery &q, std::vector<TRecordPtr> &records, const std::vector<bool> &trimRight);
    // The table that posts go to; empty for a read-only dataset.
    virtual QString UpdateTableName() const { return QString(); }
    bool CanModify() const override { return !UpdateTableName().isEmpty(); }
    void InternalWrite(TRecordData &r, TUpdateStatus s) override;
    QStringList KeyFieldNames() const override;
    QSqlQuery Exec(const QString &sql, const QVariantList &params, bool forwardOnly = true);
    // Runs a statement that returns nothing; inside a transaction the
    // statement is prepared once and reused. Returns the rows affected.
    int ExecWrite(const QString &sql, const QVariantList &params);
    void FieldsRebuilt() override { m_writePlan.reset(); }

private:
    // The columns a changed record is written to, worked out once from the
    // catalogue and the fields rather than for every record.
    struct WritePlan;
    std::shared_ptr<WritePlan> PlanWrites(const QString &table);
    std::shared_ptr<WritePlan> m_writePlan;
    TDatabase *m_database = nullptr;
};

class TTable : public TDBDataSet {
public:
    using TDBDataSet::TDBDataSet;
    QString TableName;
    bool ReadOnly = false;
    // A condition the database applies when the rows are read ("A = ? and
    // B is null"), with its values in order; empty reads every row.
    QString ServerFilter;
    QVariantList ServerFilterParams;

protected:
    void InternalOpen(std::vector<TRecordPtr> &records) override;
    QString UpdateTableName() const override { return ReadOnly ? QString() : TableName; }
    bool RefetchOnMasterChange() const override { return true; }
};

class TQuery : public TDBDataSet {
public:
    using TDBDataSet::TDBDataSet;
    // The statement; ":name" marks a parameter. Setting it rebuilds Params.
    void SetSQL(const QString &sql);
    void SetSQL(const QStringList &lines) { SetSQL(lines.join(QLatin1Char('\n'))); }
    void AddSQL(const QString &line); // appends a line (closed query)
    QString SQL() const { return m_sql; }
    TParams Params;
    TParam *ParamByName(const QString &name) { return Params.ParamByName(name); }
    // A live query posts its changes to this table (RequestLive of a
    // single-table select).
    QString UpdateTable;
    bool RequestLive = false;
    // Runs a statement that returns no rows; returns rows affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }
    // Prepare/UnPrepare are kept for the callers' sake; statements are
    // prepared at each run.
    void Prepare() {}
    void UnPrepare() {}

protected:
    void InternalOpen(std::vector<TRecordPtr> &records) override;
    QString UpdateTableName() const override;
    bool RefetchOnMasterChange() const override { return true; }
    bool RangeByMaster() const override { return false; }

private:
    QVariantList BoundValues(QStringList *names);
    QString m_sql;
    int m_rowsAffected = 0;
};

class TStoredProc : public TDBDataSet {
public:
    using TDBDataSet::TDBDataSet;
    QString StoredProcName;
    TParams Params;
    TParam *ParamByName(const QString &name) { return Params.ParamByName(name); }
    // Reads the procedure's inputs and outputs from the catalogue.
    void Prepare();
    // "EXECUTE PROCEDURE": fills the output parameters.
    void ExecProc();

protected:
    // "SELECT * FROM" the procedure: its rows become the records.
    void InternalOpen(std::vector<TRecordPtr> &records) override;

private:
    QString CallText(const char *verb, QVariantList *values);
    bool m_prepared = false;
};
