/*
 * Keeps the list of unfinished day-end work in POS_EODOUTPUT through the EO_DONE flag.
 * RecordOutputs inserts each row as 'F', PendingOutputs returns the rows not yet 'T', and
 * MarkOutputDone sets 'T' so that a later call no longer finds them. The query itself asks for no
 * order; the sort by date and by place in OutputOrder gives it.
 */
#include "closing/CloseOutOutputs.h"

#include "closing/CloseOut.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"

#include <algorithm>

const QStringList &OutputOrder() {
    using namespace closeout;
    // A kind's place here is its rank in PendingOutputs, so moving an entry changes the order in
    // which left-over work is returned.
    static const QStringList order{kJournal,  kRollArchive, kPrint,     kRollRemove, kLiveData,
                                   kSettings, kEpayProgram, kInterface, kUpload,     kMailCopy,
                                   kMail,     kStockFile,   kBatch};
    return order;
}

void RecordOutputs(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate,
                   const std::vector<TDayEndOutput> &outputs) {
    const QString sql = QStringLiteral("Insert into POS_EODOUTPUT (EO_STORE, EO_CTRNO, EO_CLOSEDATE, EO_KIND, "
                                       "EO_DONE, EO_TEXT, EO_DETAIL, EO_CREATED) values (?, ?, ?, ?, 'F', ?, ?, ?)");
    // Taken once before the loop, so the rows of one day end share the same EO_CREATED.
    const QDateTime now = Clock::Now();
    for (const TDayEndOutput &o : outputs)
        front.ExecKept(sql, {store, counter, closeDate, o.code, o.text.isEmpty() ? QVariant() : QVariant(o.text),
                             o.param.isEmpty() ? QVariant() : QVariant(o.param), now});
}

std::vector<TRecordedOutput> PendingOutputs(TDatabase &front, const QString &store, const QString &counter) {
    std::vector<TRecordedOutput> pending;
    const auto rows = SelectRows(front,
                                 QStringLiteral("Select EO_CLOSEDATE, EO_KIND, EO_DETAIL, EO_TEXT from POS_EODOUTPUT "
                                                "Where EO_STORE = ? and EO_CTRNO = ? and EO_DONE <> 'T'"),
                                 {store, counter});
    for (const QVariantList &r : rows) {
        TRecordedOutput o;
        o.closeDate = r[0].toDate();
        // Padding blanks would keep the code from matching an entry of OutputOrder.
        o.code = r[1].toString().trimmed();
        o.param = r[2].toString();
        o.text = r[3].toString();
        pending.push_back(o);
    }
    const QStringList &order = OutputOrder();
    auto rank = [&](const QString &code) {
        const qsizetype i = order.indexOf(code);
        // An unknown kind gives -1, which would sort first; the list size, 13, puts it after BATCH
        // at 12.
        return i < 0 ? order.size() : i;
    };
    std::stable_sort(pending.begin(), pending.end(), [&](const TRecordedOutput &a, const TRecordedOutput &b) {
        // The date decides first: a PRINT of 4 May comes before a JOURNAL of 5 May.
        if (a.closeDate != b.closeDate) return a.closeDate < b.closeDate;
        return rank(a.code) < rank(b.code);
    });
    return pending;
}

// Rows are matched by kind, so two of the same kind on one day are marked together.
void MarkOutputDone(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate,
                    const QString &code) {
    front.ExecSQL(QStringLiteral("Update POS_EODOUTPUT set EO_DONE = 'T', EO_DONEAT = ? Where EO_STORE = ? and "
                                 "EO_CTRNO = ? and EO_CLOSEDATE = ? and EO_KIND = ?"),
                  {Clock::Now(), store, counter, closeDate, code});
}
