#include "closing/CloseOutOutputs.h"

#include "closing/CloseOut.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"

void EnsureOutputTable(TDatabase &front) {
    if (front.TableExists(QStringLiteral("POS_EODOUTPUT"))) return;
    front.ExecSQL(QStringLiteral("CREATE TABLE POS_EODOUTPUT ("
                                 " EO_STORE VARCHAR(6) NOT NULL,"
                                 " EO_CTRNO VARCHAR(6) NOT NULL,"
                                 " EO_CLOSEDATE DATE NOT NULL,"
                                 " EO_SEQ SMALLINT NOT NULL,"
                                 " EO_OUTPUT VARCHAR(12) NOT NULL,"
                                 " EO_ZCTRNO INTEGER,"
                                 " EO_PARAM VARCHAR(1000),"
                                 " EO_TEXT BLOB SUB_TYPE TEXT,"
                                 " EO_DONE CHAR(1) DEFAULT 'F',"
                                 " EO_DONEAT TIMESTAMP,"
                                 " PRIMARY KEY (EO_STORE, EO_CTRNO, EO_CLOSEDATE, EO_SEQ))"));
}

void RecordOutputs(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate,
                   int zNumber, const std::vector<TDayEndOutput> &outputs) {
    const QString sql = QStringLiteral("Insert into POS_EODOUTPUT (EO_STORE, EO_CTRNO, EO_CLOSEDATE, EO_SEQ, "
                                       "EO_OUTPUT, EO_ZCTRNO, EO_PARAM, EO_TEXT, EO_DONE) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?, 'F')");
    int seq = 0;
    for (const TDayEndOutput &o : outputs)
        front.ExecKept(sql, {store, counter, closeDate, ++seq, o.code, zNumber,
                             o.param.isEmpty() ? QVariant() : QVariant(o.param),
                             o.text.isEmpty() ? QVariant() : QVariant(o.text)});
}

std::vector<TRecordedOutput> PendingOutputs(TDatabase &front, const QString &store, const QString &counter) {
    std::vector<TRecordedOutput> pending;
    const auto rows = SelectRows(front,
                                 QStringLiteral("Select EO_CLOSEDATE, EO_SEQ, EO_OUTPUT, EO_ZCTRNO, EO_PARAM, EO_TEXT "
                                                "from POS_EODOUTPUT Where EO_STORE = ? and EO_CTRNO = ? and "
                                                "EO_DONE <> 'T' Order by EO_CLOSEDATE, EO_SEQ"),
                                 {store, counter});
    for (const QVariantList &r : rows) {
        TRecordedOutput o;
        o.closeDate = r[0].toDate();
        o.seq = r[1].toInt();
        o.code = r[2].toString().trimmed();
        o.zNumber = r[3].toInt();
        o.param = r[4].toString();
        o.text = r[5].toString();
        pending.push_back(o);
    }
    return pending;
}

void MarkOutputDone(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate, int seq) {
    front.ExecSQL(QStringLiteral("Update POS_EODOUTPUT set EO_DONE = 'T', EO_DONEAT = ? Where EO_STORE = ? and "
                                 "EO_CTRNO = ? and EO_CLOSEDATE = ? and EO_SEQ = ?"),
                  {Clock::Now(), store, counter, closeDate, seq});
}
