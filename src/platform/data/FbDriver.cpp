/*
 * Connects Qt's SQL classes to a Firebird database through the client library's C interface. A
 * driver holds one attachment and at most one connection transaction; its results run their
 * statements in that transaction, or in one of their own when there is none. Parameters go from
 * QVariants through a descriptor to the engine and rows come back the same way, except when rows
 * are copied between two connections and the fetch buffers are handed straight on. Several drivers
 * can also join in a shared transaction that is committed in two phases, and parts left in limbo
 * can be listed and resolved. Closing a driver detaches its results first, so they may outlive it.
 */
#include "platform/data/FbDriver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <ibase.h>
#include <unistd.h>
#include <vector>

class TFbResult;

// State shared by the driver and its results: a result reads db, trans and lockTimeout at the
// moment it runs, so a transaction begun after a statement was prepared still applies to its next
// run. A handle of 0 means there is none.
struct TFbDriver::Private {
    isc_db_handle db = 0;
    // The connection's own transaction, or the shared one while it lasts.
    isc_tr_handle trans = 0;
    // Set while trans belongs to a transaction over several drivers. commitTransaction and
    // rollbackTransaction then refuse, because ending one part alone would break the agreement
    // between the databases.
    bool shared = false;
    int lockTimeout = TFbDriver::kDefaultLockTimeout; // seconds
    // The results still attached to this connection. Each adds itself when built and removes
    // itself when destroyed; close goes through the set so that none keeps using a handle of a
    // closed attachment.
    QSet<TFbResult *> results;
};

// An optional hook common to the whole process, called during a shared commit of two or more
// parts: with "prepared" once phase one has succeeded everywhere, and with "one committed" after
// the commit call of the first part has returned. Empty by default, so it is tested before each
// call.
std::function<void(const char *)> TFbDriver::OnCommitPhase;

namespace {

// Messages of a status vector joined as the engine gives them, and the SQL
// code beside them.
QString StatusText(const ISC_STATUS *status, int *sqlCode = nullptr) {
    QString msg;
    char buf[1024];
    // fb_interpret moves the pointer it is given on to the next message and returns 0 after the
    // last, so the loop walks a copy and leaves status at its start for isc_sqlcode below.
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!msg.isEmpty()) msg += QStringLiteral(" - ");
        msg += QString::fromUtf8(buf);
    }
    if (sqlCode) *sqlCode = int(isc_sqlcode(status));
    return msg;
}

// Puts the engine's text in databaseText and the SQL code, written as a decimal number, in
// nativeErrorCode. It must run before the status vector is used for another engine call, which
// would overwrite the error.
QSqlError MakeError(const QString &driverText, const ISC_STATUS *status, QSqlError::ErrorType type) {
    int code = 0;
    const QString text = StatusText(status, &code);
    return QSqlError(driverText, text, type, QString::number(code));
}

// Every transaction sees what others committed at each statement and, when
// it meets a row another transaction holds, waits for it up to the lock
// time-out (0: fails at once) instead of failing with an update conflict.
QByteArray TransactionTpb(int lockTimeout) {
    // Builds the parameter block byte by byte. The time-out item carries a length byte of 4 and
    // then the seconds with the lowest byte first: 300 seconds become 44, 1, 0, 0, since 1 * 256 +
    // 44 = 300. With a time-out of 0 or less the block ends after the nowait item and holds no
    // time-out.
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(isc_tpb_write));
    tpb.append(char(isc_tpb_read_committed));
    tpb.append(char(isc_tpb_rec_version));
    if (lockTimeout <= 0) {
        tpb.append(char(isc_tpb_nowait));
        return tpb;
    }
    tpb.append(char(isc_tpb_wait));
    tpb.append(char(isc_tpb_lock_timeout));
    tpb.append(char(4));
    for (int i = 0; i < 4; ++i) tpb.append(char((lockTimeout >> (8 * i)) & 0xff));
    return tpb;
}

// Searches the whole vector, as the wanted code may stand behind a more general one. Entries are
// pairs of kind and value, hence the step of 2; a counted string takes three places, so one more
// is skipped there, or the walk would take a pointer for a kind.
bool HasCode(const ISC_STATUS *status, ISC_STATUS code) {
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end; i += 2) {
        if (status[i] == isc_arg_gds && status[i + 1] == code) return true;
        if (status[i] == isc_arg_cstring) ++i; // length, pointer
    }
    return false;
}

// A row held by another transaction: after its holder ends, or after the
// lock time-out, the engine answers with an update conflict.
bool IsUpdateConflict(const ISC_STATUS *status) {
    return HasCode(status, isc_update_conflict) || HasCode(status, isc_lock_timeout);
}

// Items of a transaction description (the layout the engine's own two-phase
// commit and gfix use).
constexpr char kTdrVersion = 1, kTdrHostSite = 1, kTdrDatabasePath = 2, kTdrTransactionId = 3;

// A transaction number as the engine takes it: little-endian, 4 bytes or 8.
QByteArray TransactionNumberBytes(qint64 number) {
    // A number up to 4294967295 fits in 4 bytes, a larger one gets 8. The loop puts the lowest
    // byte first: 300 gives 44, 1, 0, 0. The same form goes into the description of a shared
    // commit and into the calls that reconnect to a transaction in limbo.
    QByteArray id(number > 0xffffffffLL ? 8 : 4, '\0');
    for (int i = 0; i < id.size(); ++i) id[i] = char((number >> (8 * i)) & 0xff);
    return id;
}

const QDate kBaseDate(1858, 11, 17); // day 0 of ISC_DATE

// One attachment of a transaction over several, as isc_start_multiple takes it.
struct TransactionPart {
    isc_db_handle *db;
    int tpbLength;
    const char *tpb;
};

// A date is the count of days since kBaseDate, so 1858-11-18 is 1 and earlier dates are negative.
ISC_DATE ToIscDate(const QDate &d) { return ISC_DATE(kBaseDate.daysTo(d)); }
// The engine counts time in ten-thousandths of a second and QTime in milliseconds, hence the
// factor 10: 00:00:01.500 is 1500 ms and becomes 15000. On the way back the division by 10 drops
// anything finer than a millisecond.
ISC_TIME ToIscTime(const QTime &t) { return ISC_TIME(QTime(0, 0).msecsTo(t)) * 10; }
QDate FromIscDate(ISC_DATE d) { return kBaseDate.addDays(d); }
QTime FromIscTime(ISC_TIME t) { return QTime(0, 0).addMSecs(int(t / 10)); }

// Qt type of a column, used for the fields of the record and for typed nulls. The lowest bit of
// sqltype only says whether the column may be null, so it is masked off first. Integers with a
// negative scale are decimals (scale -2: two places) and are shown as Double; ReadRow has to
// produce the same types.
QMetaType TypeOf(const XSQLVAR &v) {
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return QMetaType(QMetaType::QString);
    case SQL_SHORT:
    case SQL_LONG: return QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64: return QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP: return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_DATE: return QMetaType(QMetaType::QDate);
    case SQL_TYPE_TIME: return QMetaType(QMetaType::QTime);
    case SQL_BLOB: return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN: return QMetaType(QMetaType::Bool);
    default: return QMetaType();
    }
}

// Ten to the power n by repeated multiplication; 1 for n of 0 or less. Used to move the decimal
// point of scaled integers: scale -2 gives a factor of 100.
double Pow10(int n) {
    double r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// A descriptor (XSQLDA) together with the memory it points into. Alloc makes room for n entries,
// the engine fills in their description, and Bind then gives each described entry a buffer and a
// null indicator. The order matters: Bind relies on the described count and lengths, and a new
// Alloc drops the pointers set before.
struct SqlDa {
    std::vector<char> mem;
    XSQLDA *da = nullptr;
    std::vector<std::vector<char>> data;
    std::vector<ISC_SHORT> ind;
    void Alloc(int n) {
        if (n < 1) n = 1;
        // XSQLDA ends in an array of variable length, so it lives in raw bytes of the size
        // XSQLDA_LENGTH gives. The zero fill also makes Count 0 until the engine has described
        // something.
        mem.assign(XSQLDA_LENGTH(n), 0);
        da = reinterpret_cast<XSQLDA *>(mem.data());
        da->version = SQLDA_VERSION1;
        // sqln is the room there is, sqld the number the engine would need. prepare compares the
        // two to see whether the first try was too small.
        da->sqln = ISC_SHORT(n);
    }
    int Count() const { return da ? da->sqld : 0; }
    // Buffers for the described columns.
    void Bind() {
        const int n = Count();
        data.assign(size_t(n), {});
        ind.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = da->sqlvar[i];
            int len = v.sqllen;
            // A VARCHAR buffer starts with a two-byte length that sqllen does not count; without
            // the extra 2 bytes a value of full length would run past the end.
            if ((v.sqltype & ~1) == SQL_VARYING) len += 2;
            // At least 8 bytes per entry, so an entry described with length 0 still has a valid
            // address.
            data[size_t(i)].assign(size_t(std::max(len, 8)), 0);
            v.sqldata = data[size_t(i)].data();
            v.sqlind = &ind[size_t(i)];
        }
    }
};

} // namespace

// ---------------------------------------------------------------- result

class TFbResult : public QSqlResult {
public:
    // Qt hands the driver over as const, while the result needs to change its private state (the
    // set of results, the connection's handles), so the const is cast away here once.
    explicit TFbResult(const TFbDriver *drv) : QSqlResult(drv), m_drv(const_cast<TFbDriver *>(drv)) {
        m_drv->d->results.insert(this);
    }
    ~TFbResult() override {
        Release();
        // m_drv is null when the driver was closed before this result went; its private data may
        // be gone by then and must not be touched.
        if (m_drv) m_drv->d->results.remove(this);
    }

    // Lets go of the statement and ends the result's own transaction; the
    // connection is closing or the result is being reused.
    void Release() {
        ISC_STATUS_ARRAY st;
        // The statement is dropped before its transaction ends, so no open cursor is left when
        // EndLocal commits. Setting the handle to 0 whatever the engine answers makes a second
        // Release harmless, as happens when Detach is followed by the destructor.
        if (m_stmt) isc_dsql_free_statement(st, &m_stmt, DSQL_drop);
        m_stmt = 0;
        m_prepared = false;
        EndLocal(true);
        m_cursorOpen = false;
        m_rows.clear();
        m_row.clear();
        m_record = QSqlRecord();
    }
    // Called by the driver while it closes. The result stays a valid object, but Connected is
    // false from here on, so prepare and exec fail with an error instead of using the old
    // attachment. It does not take itself out of the driver's set, since the driver is walking
    // through that set at the time.
    void Detach() {
        Release();
        m_drv = nullptr;
    }

    QVariant handle() const override { return QVariant::fromValue<quint64>(m_stmt); }

    // Every row still to be read of this run select, written with dest; see
    // TFbDriver::CopyRows. Errors go to dest.
    int CopyRowsInto(TFbResult &dest);

protected:
    bool prepare(const QString &query) override;
    bool reset(const QString &query) override {
        if (!prepare(query)) return false;
        return exec();
    }
    bool exec() override;
    QVariant data(int i) override {
        if (i < 0 || i >= m_row.size()) return QVariant();
        return m_row[i];
    }
    // An index outside the current row counts as null, in line with data, which gives an invalid
    // QVariant for it.
    bool isNull(int i) override { return i < 0 || i >= m_row.size() || m_row[i].isNull(); }
    bool fetch(int i) override;
    bool fetchNext() override { return fetch(at() + 1); }
    bool fetchPrevious() override { return fetch(at() - 1); }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override;
    // The number of rows is not known before the last has been fetched; -1 is Qt's value for that,
    // and hasFeature does not claim QuerySize.
    int size() override { return -1; }
    int numRowsAffected() override {
        // The count is asked of the engine on the first call after a run and then kept. exec marks
        // a select as counted already, with 0 rows, so an open cursor is not asked.
        if (!m_rowsCounted && isActive()) {
            m_rowsAffected = CountRows();
            m_rowsCounted = true;
        }
        return m_rowsAffected;
    }
    QSqlRecord record() const override { return m_record; }
    // Reached through QSqlQuery::finish. The cursor is closed, while the statement stays prepared
    // and can run again; the result's own transaction, if there is one, stays open as well.
    void detachFromResultSet() override { CloseCursor(); }

private:
    TFbDriver *m_drv;
    isc_stmt_handle m_stmt = 0;
    isc_tr_handle m_local = 0;    // the result's own transaction
    isc_tr_handle m_cursorTr = 0; // the transaction the open cursor reads in
    int m_type = 0;
    bool m_cursorOpen = false;
    bool m_prepared = false;
    bool m_singleton = false; // a row from "execute procedure"/"returning"
    bool m_eof = false;
    int m_rowsAffected = -1;
    // Descriptors of the parameters and of the columns. The buffers of m_out are filled anew by
    // each fetch, so a row has to be taken out of them, or passed on, before the next one is read.
    SqlDa m_in, m_out;
    // The parameters as the statement describes them; a run may pass a
    // value as another type.
    struct ParamType {
        ISC_SHORT type, scale, subtype, len;
    };
    std::vector<ParamType> m_paramTypes;
    bool m_rowsCounted = false;
    QSqlRecord m_record;
    std::vector<QList<QVariant>> m_rows; // buffered rows (not forward-only)
    QList<QVariant> m_row;               // the current row

    // Tests the driver pointer before the attachment, because Detach sets it to null.
    bool Connected() const { return m_drv && m_drv->d->db; }
    isc_tr_handle *Transaction();
    // Ends the result's own transaction, if it has one, and forgets the handle in any case. When
    // the commit fails the work is rolled back, so that the transaction does not stay open in the
    // engine with nothing left that refers to it.
    void EndLocal(bool commit) {
        ISC_STATUS_ARRAY st;
        if (m_local) {
            if (commit ? isc_commit_transaction(st, &m_local) : isc_rollback_transaction(st, &m_local))
                isc_rollback_transaction(st, &m_local);
        }
        m_local = 0;
    }
    void CloseCursor() {
        if (m_cursorOpen && m_stmt) {
            ISC_STATUS_ARRAY st;
            isc_dsql_free_statement(st, &m_stmt, DSQL_close); // gone already when its transaction ended
        }
        m_cursorOpen = false;
    }
    bool Fail(const QString &what, const ISC_STATUS *status, QSqlError::ErrorType type) {
        setLastError(MakeError(what, status, type));
        return false;
    }
    bool BindParams(isc_tr_handle *tr, std::vector<QByteArray> &keep);
    // Runs the statement with the parameters as they stand, waiting out a
    // row another transaction holds (see exec); false with the error set.
    bool Execute(isc_tr_handle *tr, bool procedure);
    bool CopyBlob(const ISC_QUAD &from, TFbResult &dest, isc_tr_handle *tr, ISC_QUAD *to);
    bool ReadRow(QList<QVariant> &row);
    int CountRows();
};

isc_tr_handle *TFbResult::Transaction() {
    // Chooses the transaction for the next engine call: the connection's, shared or not, when
    // there is one, else the result's own. The own one is started on demand and kept for later
    // calls, so the one begun by prepare also serves the following exec. Returns null with the
    // error set when it cannot be started.
    if (m_drv->d->trans) {
        // The connection's transaction takes over from the result's own.
        EndLocal(true);
        return &m_drv->d->trans;
    }
    if (!m_local) {
        ISC_STATUS_ARRAY st;
        const QByteArray tpb = TransactionTpb(m_drv->d->lockTimeout);
        if (isc_start_transaction(st, &m_local, 1, &m_drv->d->db, short(tpb.size()), tpb.constData())) {
            m_local = 0;
            setLastError(MakeError(QStringLiteral("Could not start transaction"), st, QSqlError::TransactionError));
            return nullptr;
        }
    }
    return &m_local;
}

bool TFbResult::prepare(const QString &query) {
    // Goes back to an empty state before anything can fail. m_prepared is set again only at the
    // very end, so after a failure at any step exec refuses to run a half-described statement.
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    CloseCursor();
    m_rows.clear();
    m_row.clear();
    m_record = QSqlRecord();
    m_singleton = false;
    m_rowsAffected = -1;
    m_prepared = false;
    if (!Connected()) {
        setLastError(QSqlError(QStringLiteral("Database not open"), QString(), QSqlError::ConnectionError));
        return false;
    }
    ISC_STATUS_ARRAY st;
    // The statement handle is allocated once and used again by later prepares; Release drops it.
    if (!m_stmt && isc_dsql_allocate_statement(st, &m_drv->d->db, &m_stmt))
        return Fail(QStringLiteral("Could not allocate statement"), st, QSqlError::StatementError);
    // The engine prepares a statement only inside a transaction. Outside a connection transaction
    // this already starts the result's own, which stays open until a run that is not a select
    // commits it, the connection's transaction takes over, or the result is released.
    isc_tr_handle *tr = Transaction();
    if (!tr) return false;
    // Room for 16 columns at first. If the select has more, say 20, the engine reports sqld 20
    // against sqln 16 and describes nothing usable, so the descriptor is made anew with 20 entries
    // and filled by a second call. The parameters below are handled in the same way.
    m_out.Alloc(16);
    const QByteArray text = query.toUtf8();
    if (isc_dsql_prepare(st, tr, &m_stmt, 0, text.constData(), SQL_DIALECT_V6, m_out.da))
        return Fail(QStringLiteral("Could not prepare statement"), st, QSqlError::StatementError);
    if (m_out.da->sqld > m_out.da->sqln) {
        m_out.Alloc(m_out.da->sqld);
        if (isc_dsql_describe(st, &m_stmt, SQLDA_VERSION1, m_out.da))
            return Fail(QStringLiteral("Could not describe statement"), st, QSqlError::StatementError);
    }
    m_out.Bind();
    m_in.Alloc(16);
    if (isc_dsql_describe_bind(st, &m_stmt, SQLDA_VERSION1, m_in.da))
        return Fail(QStringLiteral("Could not describe input parameters"), st, QSqlError::StatementError);
    if (m_in.da->sqld > m_in.da->sqln) {
        m_in.Alloc(m_in.da->sqld);
        if (isc_dsql_describe_bind(st, &m_stmt, SQLDA_VERSION1, m_in.da))
            return Fail(QStringLiteral("Could not describe input parameters"), st, QSqlError::StatementError);
    }
    // BindParams overwrites type, scale, subtype and length in the descriptor with those of the
    // values passed, so the description is saved here and put back before each run.
    m_paramTypes.clear();
    for (int i = 0; i < m_in.Count(); ++i) {
        const XSQLVAR &v = m_in.da->sqlvar[i];
        m_paramTypes.push_back({v.sqltype, v.sqlscale, v.sqlsubtype, v.sqllen});
    }
    const char item = isc_info_sql_stmt_type;
    char buf[16];
    if (isc_dsql_sql_info(st, &m_stmt, 1, &item, sizeof buf, buf))
        return Fail(QStringLiteral("Could not read the statement type"), st, QSqlError::StatementError);
    m_type = 0;
    // The answer is the item code, a length of two bytes and the value, lowest byte first; hence
    // the length at offset 1 and the value at offset 3. If the answer is anything else the type
    // stays 0, which matches none of the kinds tested later.
    if (buf[0] == isc_info_sql_stmt_type) {
        const short len = short(isc_vax_integer(buf + 1, 2));
        m_type = int(isc_vax_integer(buf + 3, len));
    }
    for (int i = 0; i < m_out.Count(); ++i) {
        const XSQLVAR &v = m_out.da->sqlvar[i];
        // Names are taken by their given length, as they have no closing zero that could be relied
        // on. The field name is the alias, so "select a as b" yields a field "b"; the table name
        // is that of the relation behind the column.
        QSqlField f(QString::fromUtf8(v.aliasname, v.aliasname_length).simplified(), TypeOf(v),
                    QString::fromUtf8(v.relname, v.relname_length).simplified());
        f.setLength(v.sqllen);
        f.setPrecision(std::abs(int(v.sqlscale)));
        f.setRequiredStatus((v.sqltype & 1) ? QSqlField::Optional : QSqlField::Required);
        f.setSqlType(v.sqltype);
        m_record.append(f);
    }
    // A procedure with output, or a statement with "returning", yields one row. It is marked as a
    // select too, since QSqlQuery lets the caller step to a row only in a select.
    setSelect(m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd ||
              (m_type == isc_info_sql_stmt_exec_procedure && m_out.Count() > 0));
    m_prepared = true;
    return true;
}

// Moves the bound values into the descriptor. keep owns the bytes sqldata points to, so it has to
// live until the statement has run; exec holds it for that reason. A BLOB value is written to the
// database here already, inside tr, and only its id becomes the parameter.
bool TFbResult::BindParams(isc_tr_handle *tr, std::vector<QByteArray> &keep) {
    const QList<QVariant> values = boundValues();
    const int n = m_in.Count();
    if (values.size() != n) {
        setLastError(
            QSqlError(QStringLiteral("Parameter mismatch, expected %1, got %2 parameters").arg(n).arg(values.size()),
                      QString(), QSqlError::StatementError));
        return false;
    }
    // Puts back what prepare saved. A value sent as text in the last run would otherwise make a
    // number parameter look like a text one, and the switch below would choose the wrong case.
    // Bind then replaces pointers left by the last run or by CopyRowsInto.
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = m_in.da->sqlvar[i];
        const ParamType &t = m_paramTypes[size_t(i)];
        v.sqltype = t.type;
        v.sqlscale = t.scale;
        v.sqlsubtype = t.subtype;
        v.sqllen = t.len;
    }
    m_in.Bind();
    keep.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = m_in.da->sqlvar[i];
        const QVariant &val = values[i];
        const int target = v.sqltype & ~1;
        // The null bit is set for every parameter, even if the column is described as not null;
        // without it the engine would not look at the indicator. Whether a null is acceptable is
        // then for the engine to say.
        v.sqltype = ISC_SHORT(target | 1);
        if (val.isNull() || !val.isValid()) {
            *v.sqlind = -1;
            // SQL_NULL is the type of a parameter used only in a test such as "? is null", which
            // has no data type of its own; it is passed as a null text.
            if (target == SQL_NULL) v.sqltype = SQL_TEXT | 1;
            continue;
        }
        *v.sqlind = 0;
        // Sends the value as characters and leaves the conversion to the column's type to the
        // engine. The length goes into a signed 16-bit field, so the text is cut at 32765 bytes.
        // For a target that is not text the subtype is cleared, because in a text parameter that
        // field names a character set.
        auto asText = [&](const QByteArray &bytes) {
            keep.push_back(bytes);
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = ISC_SHORT(std::min<qsizetype>(keep.back().size(), 32765));
            v.sqldata = keep.back().data();
            if (target != SQL_TEXT && target != SQL_VARYING) v.sqlsubtype = 0;
        };
        // Sends a binary value under the type given here, which may be wider than the column's
        // own. The bytes are copied into keep, since the variables passed in are gone at the end
        // of their case.
        auto put = [&](const void *p, size_t len, int type, int scale) {
            keep.emplace_back(static_cast<const char *>(p), qsizetype(len));
            v.sqltype = ISC_SHORT(type | 1);
            v.sqlscale = ISC_SHORT(scale);
            v.sqllen = ISC_SHORT(len);
            v.sqldata = keep.back().data();
        };
        const bool isText = val.typeId() == QMetaType::QString;
        switch (target) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            if (isText) {
                asText(val.toString().toUtf8());
                break;
            }
            ISC_INT64 x;
            // A decimal goes as a whole number with its scale: 12.34 for scale -2 becomes 1234.
            // Rounding is needed because 0.29 * 100 is slightly below 29 in binary floating point
            // and a plain cast would store 0.28.
            if (v.sqlscale < 0)
                x = ISC_INT64(std::llround(val.toDouble() * Pow10(-v.sqlscale)));
            else if (val.typeId() == QMetaType::Double || val.typeId() == QMetaType::Float)
                x = ISC_INT64(std::llround(val.toDouble()));
            else
                x = val.toLongLong();
            // Sent with 64 bits whatever the column's width, so a value too large for a SMALLINT
            // or INTEGER reaches the engine whole and is refused there instead of being cut here.
            put(&x, sizeof x, SQL_INT64, v.sqlscale);
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            if (isText) {
                asText(val.toString().toUtf8());
                break;
            }
            const double x = val.toDouble();
            put(&x, sizeof x, SQL_DOUBLE, 0);
            break;
        }
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME: {
            if (isText) {
                asText(val.toString().toUtf8());
                break;
            }
            if (target == SQL_TYPE_TIME) {
                const ISC_TIME t = ToIscTime(val.toTime());
                put(&t, sizeof t, SQL_TYPE_TIME, 0);
            } else if (target == SQL_TYPE_DATE) {
                const ISC_DATE d = ToIscDate(val.toDate());
                put(&d, sizeof d, SQL_TYPE_DATE, 0);
            } else {
                const QDateTime dt = val.toDateTime();
                ISC_TIMESTAMP ts;
                ts.timestamp_date = ToIscDate(dt.date());
                ts.timestamp_time = ToIscTime(dt.time());
                put(&ts, sizeof ts, SQL_TIMESTAMP, 0);
            }
            break;
        }
        case SQL_BOOLEAN: {
            if (isText) {
                asText(val.toString().toUtf8());
                break;
            }
            const FB_BOOLEAN b = val.toBool() ? FB_TRUE : FB_FALSE;
            put(&b, sizeof b, SQL_BOOLEAN, 0);
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = isText ? val.toString().toUtf8() : val.toByteArray();
            ISC_STATUS_ARRAY st;
            isc_blob_handle blob = 0;
            ISC_QUAD id{};
            // The BLOB is created in the transaction the statement will run in, as a new one can
            // be used only there. If the run fails, exec rolls back the result's own transaction
            // and the BLOB goes with it.
            if (isc_create_blob2(st, &m_drv->d->db, tr, &blob, &id, 0, nullptr))
                return Fail(QStringLiteral("Unable to create BLOB"), st, QSqlError::StatementError);
            // The length of a segment is an unsigned 16-bit number, so the data goes in pieces:
            // 70000 bytes are written as 32768, 32768 and 4464. A value without bytes writes no
            // segment and gives an empty BLOB, not a null.
            for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
                const auto len = static_cast<unsigned short>(std::min<qsizetype>(32768, bytes.size() - pos));
                if (isc_put_segment(st, &blob, len, bytes.constData() + pos)) {
                    isc_cancel_blob(st, &blob);
                    return Fail(QStringLiteral("Unable to write BLOB"), st, QSqlError::StatementError);
                }
            }
            if (isc_close_blob(st, &blob))
                return Fail(QStringLiteral("Unable to close BLOB"), st, QSqlError::StatementError);
            // The parameter is the id of the new BLOB, which the engine stores in the row.
            put(&id, sizeof id, SQL_BLOB, 0);
            break;
        }
        default:
            // Text columns and types without a case of their own. Bytes go as they are, and a date
            // with time gets a fixed form the engine can read, so the result does not depend on
            // Qt's own text form of a QDateTime.
            if (val.typeId() == QMetaType::QByteArray)
                asText(val.toByteArray());
            else if (val.typeId() == QMetaType::QDateTime)
                asText(val.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8());
            else
                asText(val.toString().toUtf8());
            break;
        }
    }
    return true;
}

// Turns the buffers of m_out into values. BLOBs are read in full here, in the transaction
// m_cursorTr, so that must be set and still running. Returns false with the error set when a BLOB
// cannot be read; row is then filled in part.
bool TFbResult::ReadRow(QList<QVariant> &row) {
    const int n = m_out.Count();
    row.resize(n);
    for (int i = 0; i < n; ++i) {
        const XSQLVAR &v = m_out.da->sqlvar[i];
        if ((v.sqltype & 1) && *v.sqlind == -1) {
            // A null keeps the type of its column, so the caller gets a null of type Int or
            // QString rather than an invalid QVariant.
            row[i] = QVariant(TypeOf(v));
            continue;
        }
        const char *p = v.sqldata;
        switch (v.sqltype & ~1) {
        // A CHAR column arrives padded to its full length and the padding is kept; queries that do
        // not want it have to trim, as tables does.
        case SQL_TEXT: row[i] = QString::fromUtf8(p, v.sqllen); break;
        case SQL_VARYING: {
            // The first two bytes hold the real length, the text follows. Numbers and dates below
            // are also copied out with memcpy, because the byte buffers carry no promise of
            // alignment for those types.
            short len;
            std::memcpy(&len, p, 2);
            row[i] = QString::fromUtf8(p + 2, len);
            break;
        }
        case SQL_SHORT: {
            ISC_SHORT x;
            std::memcpy(&x, p, sizeof x);
            // The scale moves the decimal point back: 1234 with scale -2 becomes 12.34 as a
            // double. Without a scale the value stays a whole number.
            row[i] = v.sqlscale < 0 ? QVariant(double(x) / Pow10(-v.sqlscale)) : QVariant(int(x));
            break;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, p, sizeof x);
            row[i] = v.sqlscale < 0 ? QVariant(double(x) / Pow10(-v.sqlscale)) : QVariant(int(x));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, p, sizeof x);
            row[i] = v.sqlscale < 0 ? QVariant(double(x) / Pow10(-v.sqlscale)) : QVariant(qlonglong(x));
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, sizeof x);
            row[i] = double(x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, sizeof x);
            row[i] = x;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            row[i] = QDateTime(FromIscDate(ts.timestamp_date), FromIscTime(ts.timestamp_time));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            row[i] = FromIscDate(d);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            row[i] = FromIscTime(t);
            break;
        }
        case SQL_BOOLEAN: row[i] = *reinterpret_cast<const FB_BOOLEAN *>(p) != FB_FALSE; break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            ISC_STATUS_ARRAY st;
            isc_blob_handle blob = 0;
            if (isc_open_blob2(st, &m_drv->d->db, &m_cursorTr, &blob, &id, 0, nullptr)) {
                setLastError(MakeError(QStringLiteral("Unable to open BLOB"), st, QSqlError::StatementError));
                return false;
            }
            QByteArray bytes;
            char seg[8192];
            unsigned short got = 0;
            for (;;) {
                const ISC_STATUS r = isc_get_segment(st, &blob, &got, sizeof seg, seg);
                // isc_segment is no failure: the segment was longer than the buffer and its rest
                // comes with the next call. Any other code ends the loop, be it the end of the
                // BLOB or an error.
                if (r != 0 && r != isc_segment) break;
                bytes.append(seg, got);
            }
            // The status still holds the code that ended the loop, so it is judged before
            // isc_close_blob writes over it. The end of the data is the normal case.
            const bool bad = st[1] != 0 && st[1] != isc_segstr_eof;
            if (bad) setLastError(MakeError(QStringLiteral("Unable to read BLOB"), st, QSqlError::StatementError));
            isc_close_blob(st, &blob);
            if (bad) return false;
            row[i] = bytes;
            break;
        }
        default: row[i] = QVariant(); break;
        }
    }
    return true;
}

// Asks the engine for the counters of the last run. After the item code and a two-byte length come
// entries of code, two-byte length and count, up to an end mark; they are collected by code and
// the one that fits the statement's kind is returned. An "insert ... returning" counts as a
// procedure, so there the three kinds of change are added up. -1 means not known.
int TFbResult::CountRows() {
    ISC_STATUS_ARRAY st;
    const char item = isc_info_sql_records;
    char buf[64];
    if (isc_dsql_sql_info(st, &m_stmt, 1, &item, sizeof buf, buf) || buf[0] != isc_info_sql_records) return -1;
    int counts[32] = {};
    const char *p = buf + 3;
    const char *end = buf + sizeof buf;
    while (p < end && *p != isc_info_end) {
        const int code = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        // Codes outside the array are skipped, but their length is still used to reach the next
        // entry.
        if (code >= 0 && code < 32) counts[code] = int(isc_vax_integer(p, len));
        p += len;
    }
    switch (m_type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd: return 0;
    case isc_info_sql_stmt_update: return counts[isc_info_req_update_count];
    case isc_info_sql_stmt_delete: return counts[isc_info_req_delete_count];
    case isc_info_sql_stmt_insert: return counts[isc_info_req_insert_count];
    case isc_info_sql_stmt_exec_procedure:
        return counts[isc_info_req_insert_count] + counts[isc_info_req_update_count] +
               counts[isc_info_req_delete_count];
    default: return -1;
    }
}

bool TFbResult::Execute(isc_tr_handle *tr, bool procedure) {
    ISC_STATUS_ARRAY st;
    // A statement that met a row another transaction held has waited for
    // it; when the holder ended before the time-out, the statement is undone
    // as a whole by the engine and runs again, now on the committed row (the
    // transactions read what is committed, so this is what a later start of
    // the statement would have done). Waiting out the time-out fails.
    const int timeoutMs = m_drv->d->lockTimeout * 1000;
    // Two clocks: this one covers all attempts together, the one inside the loop a single attempt.
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        QElapsedTimer one;
        one.start();
        const ISC_STATUS rc = procedure ? isc_dsql_execute2(st, tr, &m_stmt, SQLDA_VERSION1, m_in.da, m_out.da)
                                        : isc_dsql_execute(st, tr, &m_stmt, SQLDA_VERSION1, m_in.da);
        if (!rc) return true;
        // Errors other than a held row are reported at once. The same goes for a conflict with a
        // time-out of 0, which asks for no waiting.
        if (!IsUpdateConflict(st) || timeoutMs <= 0) break;
        // Tells a wait that ran out from a holder that ended in time. An attempt that lasted 70
        // percent of the time-out or more counts as run out: with 10 seconds, 7 seconds or more. A
        // row that is taken again and again stops the loop through the limit on the total, here 20
        // seconds, or through the 101st attempt.
        const bool timedOut = one.elapsed() * 10 >= qint64(timeoutMs) * 7;
        if (timedOut || waited.elapsed() >= 2 * qint64(timeoutMs) || attempt >= 100) {
            // Only the engine's text and its code are taken from this error. The code is passed on
            // in the new one, so callers can still tell the cause by nativeErrorCode.
            const QSqlError engine = MakeError(QString(), st, QSqlError::StatementError);
            setLastError(QSqlError(QStringLiteral("Unable to execute query"),
                                   QStringLiteral("The record is in use at another counter and was not free within "
                                                  "%1 seconds. Please try again. (%2)")
                                       .arg(m_drv->d->lockTimeout)
                                       .arg(engine.databaseText()),
                                   QSqlError::StatementError, engine.nativeErrorCode()));
            return false;
        }
    }
    setLastError(MakeError(QStringLiteral("Unable to execute query"), st, QSqlError::StatementError));
    return false;
}

// Copies one BLOB from this result's connection to that of dest: read in the transaction of the
// open cursor, written in tr. Errors are set on dest, because CopyRows reports the error of the
// writing query. On success *to holds the id of the copy, valid in tr.
bool TFbResult::CopyBlob(const ISC_QUAD &from, TFbResult &dest, isc_tr_handle *tr, ISC_QUAD *to) {
    ISC_STATUS_ARRAY st;
    isc_blob_handle in = 0, out = 0;
    ISC_QUAD id = from;
    if (isc_open_blob2(st, &m_drv->d->db, &m_cursorTr, &in, &id, 0, nullptr))
        return dest.Fail(QStringLiteral("Unable to open BLOB"), st, QSqlError::StatementError);
    *to = ISC_QUAD{};
    if (isc_create_blob2(st, &dest.m_drv->d->db, tr, &out, to, 0, nullptr)) {
        dest.Fail(QStringLiteral("Unable to create BLOB"), st, QSqlError::StatementError);
        isc_close_blob(st, &in);
        return false;
    }
    char seg[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r = isc_get_segment(st, &in, &got, sizeof seg, seg);
        if (r != 0 && r != isc_segment) break;
        // A failed write leaves its code in st, so the test after the loop sees read and write
        // errors alike. The unfinished copy is then cancelled rather than closed.
        if (isc_put_segment(st, &out, got, seg)) break;
    }
    const bool bad = st[1] != 0 && st[1] != isc_segstr_eof;
    if (bad) dest.Fail(QStringLiteral("Unable to copy BLOB"), st, QSqlError::StatementError);
    ISC_STATUS_ARRAY done;
    isc_close_blob(done, &in);
    if (bad) {
        isc_cancel_blob(done, &out);
        return false;
    }
    if (isc_close_blob(st, &out))
        return dest.Fail(QStringLiteral("Unable to close BLOB"), st, QSqlError::StatementError);
    return true;
}

// Feeds each fetched row to the statement of dest without making QVariants of it. Rows read before
// the call are not copied. dest must run in its connection's transaction; on failure the rows
// already written stay in that transaction, and ending it is left to the caller. Returns the
// number of rows, 0 for an empty select, or -1.
int TFbResult::CopyRowsInto(TFbResult &dest) {
    const int n = m_out.Count();
    if (!isActive() || !m_cursorOpen || !dest.m_prepared || !dest.Connected() || !dest.m_drv->d->trans ||
        dest.m_in.Count() != n) {
        dest.setLastError(QSqlError(QStringLiteral("Unable to copy rows"),
                                    QStringLiteral("The select is not open, or the statement it feeds is not "
                                                   "prepared in a transaction with one parameter per column"),
                                    QSqlError::StatementError));
        return -1;
    }
    isc_tr_handle *tr = &dest.m_drv->d->trans;
    // If dest was prepared before its connection's transaction began, it still holds one of its
    // own; that is ended here, as the rows are written in the connection's.
    dest.EndLocal(true);
    // Made once for all rows: the descriptor of dest points into these arrays while the statement
    // runs, so they must neither move nor go before Execute is done. present stays 0, the
    // indicator for a value that is not null.
    std::vector<ISC_QUAD> blobs(static_cast<size_t>(n));
    std::vector<ISC_SHORT> present(static_cast<size_t>(n), 0);
    int copied = 0;
    for (;;) {
        ISC_STATUS_ARRAY st;
        const ISC_STATUS r = isc_dsql_fetch(st, &m_stmt, SQLDA_VERSION1, m_out.da);
        if (r == 100) break;
        if (r) {
            dest.Fail(QStringLiteral("Could not fetch next item"), st, QSqlError::StatementError);
            return -1;
        }
        // The row's buffers are the parameters, as the engine filled them.
        for (int i = 0; i < n; ++i) {
            const XSQLVAR &o = m_out.da->sqlvar[i];
            XSQLVAR &v = dest.m_in.da->sqlvar[i];
            const bool null = (o.sqltype & 1) && *o.sqlind == -1;
            // The entry takes over the column's type and buffer, so the engine itself converts
            // where the target column differs. For a null the column's own indicator of -1 is
            // used. The next exec of dest puts its own description and buffers back through
            // BindParams.
            v.sqltype = ISC_SHORT(o.sqltype | 1);
            v.sqlscale = o.sqlscale;
            v.sqlsubtype = o.sqlsubtype;
            v.sqllen = o.sqllen;
            v.sqldata = o.sqldata;
            v.sqlind = null ? o.sqlind : &present[size_t(i)];
            if (!null && (o.sqltype & ~1) == SQL_BLOB) {
                ISC_QUAD from;
                std::memcpy(&from, o.sqldata, sizeof from);
                if (!CopyBlob(from, dest, tr, &blobs[size_t(i)])) return -1;
                // The id fetched means something only in the source database, so the parameter
                // points to the id of the copy instead.
                v.sqldata = reinterpret_cast<char *>(&blobs[size_t(i)]);
            }
        }
        if (!dest.Execute(tr, false)) return -1;
        ++copied;
    }
    m_eof = true;
    CloseCursor();
    setAt(QSql::AfterLastRow);
    return copied;
}

bool TFbResult::exec() {
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    CloseCursor();
    m_rows.clear();
    m_row.clear();
    m_singleton = false;
    m_eof = false;
    m_rowsAffected = -1;
    if (!Connected() || !m_stmt || !m_prepared) {
        setLastError(QSqlError(QStringLiteral("Unable to execute query"), QStringLiteral("Statement not prepared"),
                               QSqlError::StatementError));
        return false;
    }
    isc_tr_handle *tr = Transaction();
    if (!tr) return false;
    // Decides who ends the transaction. In the result's own, a failure rolls back here and a
    // success commits below; in the connection's, nothing is ended, and the caller decides.
    const bool local = tr == &m_local;
    std::vector<QByteArray> keep;
    if (!BindParams(tr, keep)) {
        if (local) EndLocal(false);
        return false;
    }
    // Such a statement returns its row together with the run, into m_out, and opens no cursor;
    // hence the other engine call in Execute.
    const bool procedure = m_type == isc_info_sql_stmt_exec_procedure && m_out.Count() > 0;
    if (!Execute(tr, procedure)) {
        if (local) EndLocal(false);
        return false;
    }
    ISC_STATUS_ARRAY st;
    // Must be set before ReadRow, which opens BLOBs in this transaction.
    m_cursorTr = *tr;
    const bool cursor = m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
    m_rowsCounted = cursor;
    // A select leaves the transaction running even if it is the result's own, since rows and BLOBs
    // are still to be read in it.
    if (cursor) {
        m_cursorOpen = true;
        m_rowsAffected = 0;
    } else {
        if (procedure) {
            // The row is read before the commit below: its BLOBs can be opened only while the
            // transaction lasts.
            if (!ReadRow(m_row)) {
                if (local) EndLocal(false);
                return false;
            }
            m_singleton = true;
        }
        // A statement run on its own is committed at once.
        if (local) {
            if (isc_commit_transaction(st, &m_local)) {
                setLastError(
                    MakeError(QStringLiteral("Unable to commit transaction"), st, QSqlError::TransactionError));
                EndLocal(false);
                return false;
            }
            m_local = 0;
        }
    }
    setActive(true);
    return true;
}

// Moves to row i, counted from 0. Rows come from the cursor in order only, so going back works
// just for a result that is not forward-only, out of m_rows. Past the end the position becomes
// AfterLastRow and the result is false; rows already buffered can still be reached afterwards.
bool TFbResult::fetch(int i) {
    if (!isActive() || i < 0) return false;
    // The single row was read by exec and lies in m_row, so there is nothing to fetch; any index
    // but 0 is past the end.
    if (m_singleton) {
        if (i != 0) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        setAt(0);
        return true;
    }
    if (!isForwardOnly() && i < int(m_rows.size())) {
        m_row = m_rows[size_t(i)];
        setAt(i);
        return true;
    }
    if (isForwardOnly() && i <= at()) return false;
    // The number of the last row taken from the cursor. With 3 rows buffered, fetch(5) starts at 2
    // and reads rows 3, 4 and 5, buffering each. A forward-only result at row 0 asked for row 3
    // reads 1, 2 and 3 and keeps the last.
    int pos = isForwardOnly() ? at() : int(m_rows.size()) - 1;
    // Qt's positions before the first and after the last row are -1 and -2; both become -1, so
    // that counting starts with row 0.
    if (pos < 0) pos = -1;
    while (pos < i) {
        if (m_eof || !m_cursorOpen) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        ISC_STATUS_ARRAY st;
        const ISC_STATUS r = isc_dsql_fetch(st, &m_stmt, SQLDA_VERSION1, m_out.da);
        // 100 is the engine's code for the end of the cursor, not an error. m_eof keeps later
        // calls from fetching on a closed cursor.
        if (r == 100) {
            m_eof = true;
            CloseCursor();
            setAt(QSql::AfterLastRow);
            return false;
        }
        if (r) {
            setLastError(MakeError(QStringLiteral("Could not fetch next item"), st, QSqlError::StatementError));
            m_eof = true;
            CloseCursor();
            setAt(QSql::AfterLastRow);
            return false;
        }
        QList<QVariant> row;
        if (!ReadRow(row)) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        ++pos;
        if (!isForwardOnly()) m_rows.push_back(row);
        m_row = std::move(row);
    }
    setAt(i);
    return true;
}

bool TFbResult::fetchLast() {
    if (!isActive()) return false;
    if (m_singleton) return fetch(0);
    int last = -1;
    while (fetch(at() < 0 ? 0 : (isForwardOnly() ? at() + 1 : int(m_rows.size())))) last = at();
    if (last < 0) return false;
    if (isForwardOnly()) {
        setAt(last); // the current row is still the last one read
        return true;
    }
    return fetch(last);
}

// ---------------------------------------------------------------- driver

TFbDriver::TFbDriver(QObject *parent) : QSqlDriver(parent), d(std::make_unique<Private>()) {}

TFbDriver::~TFbDriver() { close(); }

// Named placeholders are not claimed, so Qt rewrites them as "?" before prepare sees the text; the
// engine knows only positional ones.
bool TFbDriver::hasFeature(DriverFeature f) const {
    switch (f) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case FinishQuery: return true;
    default: return false;
    }
}

bool TFbDriver::open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
                     const QString &connOpts) {
    // Opening again closes the present connection first, which detaches its results and rolls back
    // a transaction begun with beginTransaction.
    if (isOpen()) close();
    QByteArray charset = "UTF8", role;
    d->lockTimeout = kDefaultLockTimeout;
    // Options have the form "KEY=value;KEY=value". Keys are compared without regard to case; parts
    // without "=" and unknown keys are passed over. The lock time-out starts from its default on
    // each open, so one from an earlier connection does not linger. A negative number counts as 0,
    // no waiting.
    for (const QString &opt : connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = int(opt.indexOf(QLatin1Char('=')));
        if (eq < 0) continue;
        const QString key = opt.left(eq).trimmed().toUpper();
        const QByteArray value = opt.mid(eq + 1).trimmed().toUtf8();
        if (key == QLatin1String("ISC_DPB_LC_CTYPE"))
            charset = value;
        else if (key == QLatin1String("ISC_DPB_SQL_ROLE_NAME"))
            role = value;
        else if (key == QLatin1String("LOCK_TIMEOUT"))
            d->lockTimeout = std::max(0, value.toInt());
    }
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // An entry is a code, one byte for the length and the value. One byte can say no more than
    // 255, so a longer value is cut to keep the entries after it readable.
    auto add = [&dpb](char item, const QByteArray &value) {
        dpb.append(item);
        dpb.append(char(std::min<qsizetype>(value.size(), 255)));
        dpb.append(value.left(255));
    };
    add(char(isc_dpb_user_name), user.toUtf8());
    if (!password.isEmpty()) add(char(isc_dpb_password), password.toUtf8());
    add(char(isc_dpb_lc_ctype), charset);
    if (!role.isEmpty()) add(char(isc_dpb_sql_role_name), role);
    // An entry without a value; its presence tells the engine that the path is in UTF-8, which is
    // what toUtf8 below produces.
    add(char(isc_dpb_utf8_filename), QByteArray());
    QString location = db;
    // Builds the engine's form of a remote location: host "srv", port 3051 and database "pos" give
    // "srv/3051:pos". Without a host, db is passed as it stands and may name a server itself.
    if (!host.isEmpty())
        location = host + (port > 0 ? QStringLiteral("/%1").arg(port) : QString()) + QLatin1Char(':') + db;
    const QByteArray path = location.toUtf8();
    ISC_STATUS_ARRAY st;
    d->db = 0;
    if (isc_attach_database(st, short(path.size()), path.constData(), &d->db, short(dpb.size()), dpb.constData())) {
        d->db = 0;
        setLastError(MakeError(QStringLiteral("Error opening database"), st, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void TFbDriver::close() {
    if (!d) return;
    // Results go first, while the attachment still exists: each drops its statement and commits
    // its own transaction. Only then is the connection's transaction rolled back and the database
    // detached.
    for (TFbResult *r : std::as_const(d->results)) r->Detach();
    d->results.clear();
    ISC_STATUS_ARRAY st;
    if (d->trans && !d->shared) isc_rollback_transaction(st, &d->trans);
    d->trans = 0;
    d->shared = false;
    if (d->db) isc_detach_database(st, &d->db);
    d->db = 0;
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

// The caller owns the result; in this code QSqlQuery takes it over.
QSqlResult *TFbDriver::createResult() const { return new TFbResult(this); }

bool TFbDriver::InTransaction() const { return d->trans != 0; }

// Refuses a second transaction, shared or not, as there is one handle per connection. Results
// notice the new transaction by themselves at their next run, through TFbResult::Transaction.
bool TFbDriver::beginTransaction() {
    if (!isOpen() || isOpenError()) return false;
    if (d->trans) {
        setLastError(QSqlError(QStringLiteral("Could not start transaction"),
                               QStringLiteral("a transaction is already active"), QSqlError::TransactionError));
        return false;
    }
    ISC_STATUS_ARRAY st;
    const QByteArray tpb = TransactionTpb(d->lockTimeout);
    if (isc_start_transaction(st, &d->trans, 1, &d->db, short(tpb.size()), tpb.constData())) {
        d->trans = 0;
        setLastError(MakeError(QStringLiteral("Could not start transaction"), st, QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool TFbDriver::commitTransaction() {
    if (!d->trans || d->shared) return false;
    ISC_STATUS_ARRAY st;
    if (isc_commit_transaction(st, &d->trans)) {
        // The handle is kept when the commit fails, so the transaction is still under way and the
        // caller can end it with rollbackTransaction. A failed rollback, in contrast, forgets the
        // handle, leaving the connection able to begin anew.
        setLastError(MakeError(QStringLiteral("Unable to commit transaction"), st, QSqlError::TransactionError));
        return false;
    }
    d->trans = 0;
    return true;
}

bool TFbDriver::rollbackTransaction() {
    if (!d->trans || d->shared) return false;
    ISC_STATUS_ARRAY st;
    if (isc_rollback_transaction(st, &d->trans)) {
        setLastError(MakeError(QStringLiteral("Unable to rollback transaction"), st, QSqlError::TransactionError));
        d->trans = 0;
        return false;
    }
    d->trans = 0;
    return true;
}

int TFbDriver::LockTimeout() const { return d->lockTimeout; }

// Each attachment runs its own transaction, and the commit below makes them
// one: the client library's own commit over several databases leaves no
// point between its phases where a failure can be told from a success.
bool TFbDriver::BeginShared(const QList<TFbDriver *> &drivers, QString *error) {
    // Checks each driver before the first transaction starts, so a refusal for these reasons
    // leaves nothing to undo.
    for (TFbDriver *drv : drivers) {
        if (!drv->isOpen() || !drv->d->db) {
            if (error) *error = QStringLiteral("a database of the transaction is not open");
            return false;
        }
        if (drv->d->trans) {
            if (error) *error = QStringLiteral("a database of the transaction has a transaction of its own under way");
            return false;
        }
    }
    QList<TFbDriver *> started;
    for (TFbDriver *drv : drivers) {
        ISC_STATUS_ARRAY st;
        const QByteArray tpb = TransactionTpb(drv->d->lockTimeout);
        if (isc_start_transaction(st, &drv->d->trans, 1, &drv->d->db, short(tpb.size()), tpb.constData())) {
            drv->d->trans = 0;
            if (error) *error = StatusText(st);
            // Rolls back just the parts started so far; the driver that failed has no transaction
            // and the ones after it were not touched.
            RollbackShared(started);
            return false;
        }
        drv->d->shared = true;
        started << drv;
    }
    return true;
}

namespace {

// The number of a transaction and the database file as the engine names it.
bool TransactionIdentity(isc_tr_handle *tr, qint64 *number, QByteArray *path, QString *error) {
    // Asks for the path and the number in one call. The answer is a row of entries, each an item
    // code, a two-byte length and the data, up to an end mark. number is preset to -1 and path is
    // expected empty, so an item that is absent is noticed after the loop.
    const char items[] = {char(fb_info_tra_dbpath), char(isc_info_tra_id), char(isc_info_end)};
    char buf[2048];
    ISC_STATUS_ARRAY st;
    if (isc_transaction_info(st, tr, short(sizeof items), items, short(sizeof buf), buf)) {
        if (error) *error = StatusText(st);
        return false;
    }
    const char *p = buf;
    const char *const end = buf + sizeof buf;
    *number = -1;
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p;
        const int len = int(isc_vax_integer(p + 1, 2));
        // An entry that claims to reach past the buffer ends the walk before its data is read.
        if (p + 3 + len > end) break;
        if (item == isc_info_tra_id)
            *number = isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(p + 3), short(len));
        if (item == char(fb_info_tra_dbpath)) *path = QByteArray(p + 3, len);
        p += 3 + len;
    }
    if (*number < 0 || path->isEmpty()) {
        if (error) *error = QStringLiteral("the engine did not name the transaction");
        return false;
    }
    return true;
}

void AddTdrItem(QByteArray &tdr, char item, const QByteArray &value) {
    // The length takes one byte, so the value is cut at 255 bytes and the length written is that
    // of the cut value.
    const QByteArray v = value.left(255);
    tdr.append(item);
    tdr.append(char(v.size()));
    tdr.append(v);
}

} // namespace

// Commits the drivers' transactions as one. False from phase one or before means that the parts
// were rolled back; false from phase two means that some may have committed while others wait in
// limbo, so the caller must not take it for a rollback. Drivers without a transaction are passed
// over, and with none at all there is nothing to do.
bool TFbDriver::CommitShared(const QList<TFbDriver *> &drivers, QString *error) {
    QList<TFbDriver *> open;
    for (TFbDriver *drv : drivers)
        if (drv->d->trans) open << drv;
    if (open.isEmpty()) return true;
    auto forget = [](TFbDriver *drv) {
        drv->d->trans = 0;
        drv->d->shared = false;
    };
    // A single part needs no agreement with others, so a plain commit is enough, and on failure it
    // can still be rolled back.
    if (open.size() == 1) {
        ISC_STATUS_ARRAY st;
        TFbDriver *drv = open.first();
        const bool ok = !isc_commit_transaction(st, &drv->d->trans);
        if (!ok) {
            if (error) *error = StatusText(st);
            isc_rollback_transaction(st, &drv->d->trans);
        }
        forget(drv);
        return ok;
    }

    // The description kept with each prepared part names all of them, so
    // the recovery of any one can find what became of the others.
    QByteArray tdr;
    tdr.append(kTdrVersion);
    char host[256] = {};
    // One byte less than the array, so a closing zero remains even when the name fills the rest.
    gethostname(host, sizeof host - 1);
    AddTdrItem(tdr, kTdrHostSite, QByteArray(host));
    for (TFbDriver *drv : open) {
        qint64 number = 0;
        QByteArray path;
        if (!TransactionIdentity(&drv->d->trans, &number, &path, error)) {
            RollbackShared(open);
            return false;
        }
        // The number follows the path it belongs to, since numbers are counted per database. For
        // two parts the description reads: version, host, path 1, number 1, path 2, number 2. It
        // must be complete before the first prepare, because each part stores it whole.
        AddTdrItem(tdr, kTdrDatabasePath, path);
        AddTdrItem(tdr, kTdrTransactionId, TransactionNumberBytes(number));
    }

    // Phase one: every part prepared, or all rolled back.
    for (TFbDriver *drv : open) {
        ISC_STATUS_ARRAY st;
        if (isc_prepare_transaction2(st, &drv->d->trans, ISC_USHORT(tdr.size()),
                                     reinterpret_cast<const ISC_UCHAR *>(tdr.constData()))) {
            if (error) *error = StatusText(st);
            // Rolls back prepared and unprepared parts alike. This is still allowed because no
            // part has committed yet.
            RollbackShared(open);
            return false;
        }
    }
    if (OnCommitPhase) OnCommitPhase("prepared");

    // Phase two: each part commits. One that cannot stays prepared: once a
    // part has committed, so must the rest, and the recovery at the next
    // start finishes them.
    bool ok = true;
    for (int i = 0; i < open.size(); ++i) {
        TFbDriver *drv = open[i];
        ISC_STATUS_ARRAY st;
        if (isc_commit_transaction(st, &drv->d->trans)) {
            // Keeps the first error; the loop goes on with the remaining parts, which must be
            // committed all the same.
            if (ok && error) *error = StatusText(st);
            ok = false;
            if (drv->d->trans) {
                ISC_STATUS_ARRAY st2;
                // Lets go of the handle without ending the transaction. A rollback here would
                // contradict parts that have committed; this way it stays in limbo, where
                // LimboTransactions finds it and ResolveLimbo can finish it.
                fb_disconnect_transaction(st2, &drv->d->trans);
            }
        }
        forget(drv);
        if (i == 0 && OnCommitPhase) OnCommitPhase("one committed");
    }
    return ok;
}

// Ends whatever transaction each driver holds, without asking whether it is a shared one, so it
// should be given only drivers that joined. Errors are not reported, and the handles are forgotten
// in any case.
void TFbDriver::RollbackShared(const QList<TFbDriver *> &drivers) {
    for (TFbDriver *drv : drivers) {
        if (drv->d->trans) {
            ISC_STATUS_ARRAY st;
            isc_rollback_transaction(st, &drv->d->trans);
        }
        drv->d->trans = 0;
        drv->d->shared = false;
    }
}

// ---------------------------------------------------------------- limbo

QString TFbDriver::EnginePath() const {
    if (!d->db) return QString();
    const char items[] = {char(isc_info_db_id), char(isc_info_end)};
    char buf[1024];
    ISC_STATUS_ARRAY st;
    if (isc_database_info(st, &d->db, short(sizeof items), items, short(sizeof buf), buf) || buf[0] != isc_info_db_id)
        return QString();
    // count, then length-prefixed names: the database file first.
    const int len = int(static_cast<unsigned char>(buf[4]));
    return QString::fromUtf8(buf + 5, len);
}

bool TFbDriver::LimboTransactions(QList<qint64> *numbers, QString *error) const {
    numbers->clear();
    if (!d->db) {
        if (error) *error = QStringLiteral("the database is not open");
        return false;
    }
    const char items[] = {char(isc_info_limbo), char(isc_info_end)};
    std::vector<char> buf(65000);
    ISC_STATUS_ARRAY st;
    if (isc_database_info(st, &d->db, short(sizeof items), items, short(buf.size()), buf.data())) {
        if (error) *error = StatusText(st);
        return false;
    }
    const char *p = buf.data();
    const char *const end = p + buf.size();
    // There is one entry per transaction, each with the same item code, so the loop ends at the
    // first entry of another kind: the end mark, or the mark that the buffer was too small. In the
    // latter case the call fails, though numbers holds those read so far.
    while (p + 3 <= end && *p == isc_info_limbo) {
        const int len = int(isc_vax_integer(p + 1, 2));
        numbers->append(isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(p + 3), short(len)));
        p += 3 + len;
    }
    if (p < end && *p == isc_info_truncated) {
        if (error) *error = QStringLiteral("too many transactions in limbo to list at once");
        return false;
    }
    return true;
}

TFbDriver::TTransactionState TFbDriver::TransactionState(qint64 number) const {
    if (!d->db) return TTransactionState::Unknown;
    // The engine reconnects to a transaction in limbo only; for any other
    // it says what the transaction's state is.
    const QByteArray id = TransactionNumberBytes(number);
    isc_tr_handle tr = 0;
    ISC_STATUS_ARRAY st;
    if (!isc_reconnect_transaction(st, &d->db, &tr, short(id.size()), id.constData())) {
        ISC_STATUS_ARRAY st2;
        fb_disconnect_transaction(st2, &tr); // leaves it in limbo, as it was
        return TTransactionState::Limbo;
    }
    // Only this code says that the number was looked up and is not in limbo. Other failures, such
    // as a lost connection, tell nothing about the transaction.
    if (!HasCode(st, isc_no_recon)) return TTransactionState::Unknown;
    // "transaction is not in limbo" - "transaction <n> is <state>"
    const QString text = StatusText(st);
    // The last " is " is needed, as the first message contains one too. From "transaction is not
    // in limbo - transaction 42 is committed" the part after the last one is "committed". Any
    // other wording gives Unknown.
    const int at = int(text.lastIndexOf(QStringLiteral(" is ")));
    const QString state = at < 0 ? QString() : text.mid(at + 4).trimmed();
    if (state == QLatin1String("committed")) return TTransactionState::Committed;
    if (state == QLatin1String("rolled back")) return TTransactionState::RolledBack;
    if (state == QLatin1String("active")) return TTransactionState::Active;
    return TTransactionState::Unknown;
}

// Finishes one transaction in limbo the way the caller decided. The commit or rollback is tried
// only if the reconnect succeeded. If it then fails, the handle is let go without ending the
// transaction, so it stays in limbo and can be tried again.
bool TFbDriver::ResolveLimbo(qint64 number, bool commit, QString *error) {
    const QByteArray id = TransactionNumberBytes(number);
    isc_tr_handle tr = 0;
    ISC_STATUS_ARRAY st;
    if (isc_reconnect_transaction(st, &d->db, &tr, short(id.size()), id.constData()) ||
        (commit ? isc_commit_transaction(st, &tr) : isc_rollback_transaction(st, &tr))) {
        if (error) *error = StatusText(st);
        if (tr) {
            ISC_STATUS_ARRAY st2;
            fb_disconnect_transaction(st2, &tr);
        }
        return false;
    }
    return true;
}

QStringList TFbDriver::tables(QSql::TableType type) const {
    QStringList out;
    if (!isOpen()) return out;
    QString where;
    // The conditions asked for are joined with "or", each in a form that can stand alone. If none
    // applies the list stays empty, and no query is run with an open "where".
    if (type & QSql::Tables) where += QStringLiteral("(RDB$VIEW_BLR is null and coalesce(RDB$SYSTEM_FLAG, 0) = 0)");
    if (type & QSql::Views) {
        if (!where.isEmpty()) where += QStringLiteral(" or ");
        where += QStringLiteral("(RDB$VIEW_BLR is not null and coalesce(RDB$SYSTEM_FLAG, 0) = 0)");
    }
    if (type & QSql::SystemTables) {
        if (!where.isEmpty()) where += QStringLiteral(" or ");
        where += QStringLiteral("coalesce(RDB$SYSTEM_FLAG, 0) <> 0");
    }
    if (where.isEmpty()) return out;
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    // System names are stored padded with blanks, hence the trim; without it the names would not
    // match those the callers use.
    if (!q.exec(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where ") + where +
                QStringLiteral(" order by 1")))
        return out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

QSqlRecord TFbDriver::record(const QString &tableName) const {
    if (!isOpen()) return QSqlRecord();
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    // The statement is prepared but not run: prepare already fills the record with the columns,
    // which is all that is needed here. If the table does not exist the prepare fails and the
    // record is empty.
    if (!q.prepare(QStringLiteral("select * from %1 where 1 = 0").arg(escapeIdentifier(tableName, TableName))))
        return QSqlRecord();
    return q.record();
}

QString TFbDriver::escapeIdentifier(const QString &identifier, IdentifierType) const {
    // A name that begins with a quote is taken as quoted already and left as it is, which is how a
    // name with small letters can be passed.
    if (identifier.startsWith(QLatin1Char('"'))) return identifier;
    QString t = identifier;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The engine stores unquoted names in capitals, and a quoted name must match exactly, so sales
    // becomes "SALES". Quotes inside are doubled first: a"b becomes "A""B".
    return QLatin1Char('"') + t.toUpper() + QLatin1Char('"');
}

int TFbDriver::CopyRows(QSqlQuery &select, QSqlQuery &write, QString *error) {
    // The casts give null for a result of another driver, whose buffers CopyRowsInto could not
    // use. Both queries may belong to the same connection or to two.
    auto *from = dynamic_cast<TFbResult *>(const_cast<QSqlResult *>(select.result()));
    auto *to = dynamic_cast<TFbResult *>(const_cast<QSqlResult *>(write.result()));
    if (!from || !to) {
        if (error) *error = QStringLiteral("Rows are copied only between Firebird connections");
        return -1;
    }
    const int copied = from->CopyRowsInto(*to);
    if (copied < 0 && error) {
        // CopyRowsInto sets its errors on the writing query, also those from reading, so that is
        // where the text is taken from. The engine's text is preferred, and the driver's is used
        // when there is none.
        const QSqlError e = write.lastError();
        *error = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    }
    return copied;
}
