#pragma once
// What a day end still has to do once its day is closed (the outputs), kept
// in the front POS database's POS_EODOUTPUT: the close-out writes the rows
// in its transaction, so they exist exactly when the day closed, and each is
// marked done when it completes. An output left undone by a stop or a
// failure is found there at the next day end of the counter.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class TDatabase;

namespace closeout {
// The outputs, in the order they run.
inline const QString kJournal = QStringLiteral("JOURNAL"); // the reading in the journal and audit roll
// The journal output's parameter when the reading's print keeps its audit-roll copy.
inline const QString kJournalOnly = QStringLiteral("JOURNAL ONLY");
inline const QString kRollArchive = QStringLiteral("ROLLARCHIVE"); // the audit-roll file to its ".old" name
inline const QString kPrint = QStringLiteral("PRINT");             // the reading on paper
inline const QString kRollRemove = QStringLiteral("ROLLREMOVE");   // the roll file the print made again
inline const QString kLiveData = QStringLiteral("LIVEDATA");       // the live-data program
inline const QString kSettings = QStringLiteral("SETTINGS");       // SREWA_JOB and the end-of-shift flags
inline const QString kEpayProgram = QStringLiteral("EPAYPROG");    // the e-payment program's day end
inline const QString kInterface = QStringLiteral("INTERFACE");     // the mall and airport interface files
inline const QString kUpload = QStringLiteral("UPLOAD");           // the interface folder's files to the FTP server
inline const QString kMailCopy = QStringLiteral("MAILCOPY");       // the reading's copy for e-mail
inline const QString kMail = QStringLiteral("MAIL");               // the mail-out folder sent
inline const QString kStockFile = QStringLiteral("STOCKFILE");     // the stock end-of-day file
inline const QString kBatch = QStringLiteral("BATCH");             // the batch after the day end
} // namespace closeout

struct TDayEndOutput {
    QString code;  // one of closeout::k...
    QString param; // what it needs besides the day (250 characters at most): the print road, a name
    QString text;  // the reading's text, for those that use it
};

// An output as the table holds it.
struct TRecordedOutput : TDayEndOutput {
    QDate closeDate;
};

// The outputs in the order they run; a kind not listed runs last.
const QStringList &OutputOrder();
// Inside the close-out's transaction: the outputs of the day, undone.
void RecordOutputs(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate,
                   const std::vector<TDayEndOutput> &outputs);
// The counter's undone outputs, oldest day first, each day's in their order.
std::vector<TRecordedOutput> PendingOutputs(TDatabase &front, const QString &store, const QString &counter);
void MarkOutputDone(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate,
                    const QString &code);
