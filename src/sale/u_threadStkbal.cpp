/*
 * Moves the stock of a sale one line at a time, in the background through TStkUpdateSlots or in
 * one pass through FinishCutStkUpdates after a stop. Both ways use ApplyStkRow, whose mark on the
 * sales line keeps a repeated row from counting twice, and then mark the header. A
 * TUpdateStkThread sets the pace, while its database work runs on the thread of the slots' owner
 * object. Its queued end notice frees the slot and starts the next waiting job. A failed job keeps
 * its Row, so RetryFailed followed by StartWaiting resumes it there.
 */
#include "sale/u_threadStkbal.h"

#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "sale/dm_KElv.h"
#include "shell/GenRoutines.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <algorithm>

void TOnlineStkArray::Size(int maxItems, int maxPack) {
    m_maxItems = maxItems < 0 ? 0 : maxItems;
    m_maxPack = maxPack < 0 ? 0 : maxPack;
    Clear();
}

void TOnlineStkArray::Clear() { m_rows.clear(); }

// The index is the row number itself, so m_maxItems is a valid row and element 0 is merely spare.
// Creating a row may move the whole vector, so a returned pointer holds only until the next call
// that creates one.
TOnlineStkArray::Row *TOnlineStkArray::RowAt(int r, bool create) {
    if (r < 0 || r > m_maxItems) return nullptr;
    if (size_t(r) >= m_rows.size()) {
        if (!create) return nullptr;
        m_rows.resize(size_t(r) + 1);
    }
    return &m_rows[size_t(r)];
}

const TOnlineStkArray::Row *TOnlineStkArray::RowAt(int r) const {
    if (r < 0 || size_t(r) >= m_rows.size()) return nullptr;
    return &m_rows[size_t(r)];
}

QString TOnlineStkArray::Cell(int r, int c, int j, int k) const {
    const Row *row = RowAt(r);
    if (!row) return QString();
    // kCompColumn equals kColumns, one past the last line column, so it has to be handled before
    // the range check below, which would refuse it.
    if (c == kCompColumn) {
        if (j < 1 || j > m_maxPack || k < 0 || k >= kColumns || size_t(j) > row->comps.size()) return QString();
        return row->comps[size_t(j) - 1][size_t(k)];
    }
    if (c < 0 || c >= kColumns || j != 0 || k != 0) return QString();
    return row->cols[size_t(c)];
}

void TOnlineStkArray::SetCell(int r, int c, int j, int k, const QString &value) {
    // An empty value creates no row, since a row that is not held reads as empty anyway; in a row
    // that is held it does overwrite the cell.
    Row *row = RowAt(r, !value.isEmpty());
    if (!row) return;
    if (c == kCompColumn) {
        if (j < 1 || j > m_maxPack || k < 0 || k >= kColumns) return;
        if (size_t(j) > row->comps.size()) {
            if (value.isEmpty()) return;
            row->comps.resize(size_t(j));
        }
        row->comps[size_t(j) - 1][size_t(k)] = value;
        return;
    }
    if (c < 0 || c >= kColumns || j != 0 || k != 0) return;
    row->cols[size_t(c)] = value;
}

void TOnlineStkArray::ClearComps(int r) {
    if (Row *row = RowAt(r, false)) row->comps.clear();
}

// The row is emptied in place, not erased, because erasing would renumber every row behind it.
void TOnlineStkArray::ClearRow(int r) {
    if (Row *row = RowAt(r, false)) *row = Row{};
}

void TOnlineStkArray::Grow(int maxItems, int maxPack) {
    m_maxItems = std::max(m_maxItems, maxItems);
    m_maxPack = std::max(m_maxPack, maxPack);
}

// ------------------------------------------------------------------ trace

QThread::Priority StkThreadPriority(int setting) {
    switch (setting) {
    case 0: return QThread::IdlePriority;
    case 1: return QThread::LowestPriority;
    case 2: return QThread::LowPriority;
    case 4: return QThread::HighPriority;
    case 5: return QThread::HighestPriority;
    case 6: return QThread::TimeCriticalPriority;
    default: return QThread::NormalPriority;
    }
}

void StkTrace(const QString &appPath, const QString &line, bool startAnew) {
    // Without a program folder there is no place for the trace.
    if (appPath.isEmpty()) return;
    try {
        const QString folder = appPath + QStringLiteral("Log");
        if (!QDir(folder).exists() && !QDir().mkpath(folder)) return;
        AppendLine(folder + QStringLiteral("/TrcTrhd.txt"), line, startAnew);
    } catch (const std::exception &) {
        // The trace only helps to follow the updates.
    }
}

// ------------------------------------------------------------------ rows

namespace {

const QString kDelete = QStringLiteral("DELETE");
const QString kHamper = QStringLiteral("HM");
const QString kHamperItem = QStringLiteral("HMI");
const QChar kSep = QLatin1Char('^');
constexpr int kHeadFields = 4; // row, column index, component, sub-index

int ToInt(const QString &text, const char *what) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Online stock: %1 '%2' is not a number").arg(QLatin1String(what), text));
    return v;
}

// A value's sign reversed, as text: a void puts back what the sale took.
QString Negated(const QString &value) {
    const QString t = value.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Zero, empty and non-numeric texts come back as they were, so no "-0" arises.
    if (!ok || d == 0) return value;
    // The sign is changed in the text itself, which keeps the digits as written: "-2.50" becomes
    // "2.50" with no trip through a double.
    if (t.startsWith(QLatin1Char('-'))) return t.mid(1);
    if (t.startsWith(QLatin1Char('+'))) return QLatin1Char('-') + t.mid(1);
    return QLatin1Char('-') + t;
}

bool IsNegatedLineColumn(int k) { return k == 9 || k == 12 || k == 13 || k == 15; }

void StockCall(TDatabase &stock, const std::function<QString(int)> &col) {
    // The order here is the order of the procedure's parameters; the eleven columns and the eleven
    // question marks must change together.
    static const int kColumnsPassed[] = {0, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14};
    QVariantList values;
    for (int column : kColumnsPassed) values << col(column);
    stock.ExecKept(QStringLiteral("execute procedure PRC_UPDATE_STOCK_BAL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), values);
}

} // namespace

// A row is four head fields and sixteen values, 20 in all, or 21 when a trailing separator leaves
// an empty last field. Values are negated while reading in mode "+", so ApplyStkRow can pass the
// cells on unchanged in both directions.
int ReadOnlineStkLines(const QString &memoText, const QString &mode, TOnlineStkArray &a, const QString &appPath) {
    constexpr int kCols = TOnlineStkArray::kColumns;
    int rowCount = 0;
    const bool back = mode.trimmed() == QStringLiteral("+");
    QString text = memoText;
    // Every kind of line end becomes "\n" first; a carriage return left behind a trailing
    // separator would make the last field non-empty and the row would be refused.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(kSep);
        // A row's values end at field 19; a trailing separator is allowed.
        bool ok = f.size() >= kHeadFields + kCols;
        int head[kHeadFields] = {0, 0, 0, 0};
        // The test of ok in the loop condition keeps f from being indexed when the row has too few
        // fields, and ends the loop at the first head field that is not a number.
        for (int i = 0; ok && i < kHeadFields; ++i) head[i] = f[i].trimmed().toInt(&ok);
        const auto [r, c, j, s] = head;
        if (!ok || r < 1 || f.size() > kHeadFields + kCols + 1 ||
            (f.size() == kHeadFields + kCols + 1 && !f.last().isEmpty())) {
            StkTrace(appPath, QStringLiteral("Online stock line not understood: ") + line);
            continue;
        }
        const auto value = [&](int k) { return f[kHeadFields + k]; };
        if (value(7) != kHamperItem) {
            // A memo written with a larger array still fits.
            if (r > a.MaxItems()) a.Grow(r, a.MaxPackaging());
            for (int k = 0; k < kCols; ++k)
                a.SetCell(r, k, j, s, back && IsNegatedLineColumn(k) ? Negated(value(k)) : value(k));
            // Each line row with a line number replaces the count, so the last one read decides,
            // even after a higher number.
            if (!value(3).isEmpty()) rowCount = value(3).trimmed().toInt();
        } else {
            if (r > a.MaxItems() || j > a.MaxPackaging()) a.Grow(r, j);
            // Components reverse column 9 only, whereas line rows also reverse 12, 13 and 15.
            for (int k = 0; k < kCols; ++k) a.SetCell(r, c, j, k, back && k == 9 ? Negated(value(k)) : value(k));
        }
    }
    return rowCount;
}

// Column 0 holds the store, or "DELETE" for a deleted line, and column 2 the transaction number,
// compared without surrounding blanks. A row that was never filled reads as empty and so is not
// due.
bool OnlineStkRowIsDue(const TOnlineStkArray &a, int r, const QString &transNo) {
    const QString store = a.Line(r, 0), trans = a.Line(r, 2);
    return !store.isEmpty() && !trans.isEmpty() && store != kDelete && trans.trimmed() == transNo.trimmed();
}

bool ApplyStkRow(TDatabase &front, TDatabase &stock, const TOnlineStkArray &a, int row, const QString &mode) {
    const bool out = mode.trimmed() != QStringLiteral("+");
    // The numbers are converted before the transaction opens, so a text that is not a number
    // throws with nothing to undo.
    const QVariantList line{a.Line(row, 0), a.Line(row, 1), ToInt(a.Line(row, 2), "transaction number"),
                            ToInt(a.Line(row, 3), "line number")};
    TDistributedTransaction both({&front, &stock});
    // The mark moves first: the line's row it locks keeps any other update
    // of the same line (a second till catching up) waiting until this one
    // is over, and that one then finds the line done.
    const int marked = front.ExecKept(
        out ? QStringLiteral("Update POS_SALESDTL set SDTL_UPDATE = 'T' Where SDTL_STORE = ? and SDTL_CTRNO = ? and "
                             "SDTL_TRANSNO = ? and SDTL_SEQNO = ? and coalesce(SDTL_UPDATE, 'F') <> 'T'")
            : QStringLiteral("Update POS_SALESDTL set SDTL_UPDATE = 'F' Where SDTL_STORE = ? and SDTL_CTRNO = ? and "
                             "SDTL_TRANSNO = ? and SDTL_SEQNO = ? and SDTL_UPDATE = 'T'"),
        line);
    // No row changed means that the line already stands as this mode would leave it, or that there
    // is no such line. A null SDTL_UPDATE counts as not taken: "-" takes such a line and "+"
    // passes it over.
    if (marked == 0) {
        both.Rollback();
        return false;
    }
    StockCall(stock, [&](int k) { return a.Line(row, k); });
    // The hamper's own line has been passed above; its components follow in the same transaction,
    // so a hamper is not moved in part. The first component with an empty column 0 ends the list,
    // and those behind a gap are not reached.
    if (a.Line(row, 7) == kHamper)
        for (int j = 1; j <= a.MaxPackaging() && !a.Comp(row, j, 0).isEmpty(); ++j)
            StockCall(stock, [&](int k) { return a.Comp(row, j, k); });
    both.Commit();
    return true;
}

void MarkStkSaleUpdated(TDatabase &front, const QString &store, const QString &ctrNo, const QString &transNo) {
    front.ExecSQL(QStringLiteral("execute procedure PRCUPDSALESDETAILUPD(?, ?, ?, 0, 'T')"),
                  {store, ctrNo, ToInt(transNo, "transaction number")});
}

int FinishCutStkUpdates(TDatabase &front, TDatabase &stock, const QString &store, const QString &ctrNo,
                        const QString &appPath) {
    // A header whose SALES_UPDATE is null counts as unmarked through coalesce. The list is
    // complete before the first sale is worked on, and runs in order of transaction number.
    const std::vector<QVariantList> sales =
        SelectRows(front,
                   QStringLiteral("Select SALES_TRANSNO, SALES_ONLINEBUFF from POS_SALES Where SALES_STORE = ? and "
                                  "SALES_CTRNO = ? and SALES_CLOSEDATE is null and SALES_COMPLETE = 'T' and "
                                  "SALES_STATUS in ('NS', 'RD') and coalesce(SALES_UPDATE, 'F') <> 'T' and "
                                  "SALES_ONLINEBUFF is not null Order By SALES_TRANSNO"),
                   {store, ctrNo});
    // Writes the failure down and hands the number back for the caller to return. It runs inside a
    // catch handler, so an audit trail error that got out would end the whole pass with an
    // exception instead of that number.
    auto failed = [&appPath](int transNo, const QString &why) {
        StkTrace(appPath, QStringLiteral("Stock update error, transaction %1: %2").arg(transNo).arg(why));
        if (dmFBackEnd) {
            try {
                dmFBackEnd->WriteAuditTrail(QStringLiteral("Stock Upd Error #") + QString::number(transNo));
            } catch (const std::exception &) {
                // Already in the trace.
            }
        }
        return transNo;
    };
    for (const QVariantList &sale : sales) {
        const QString transNo = sale[0].toString();
        TOnlineStkArray rows;
        const int rowCount = ReadOnlineStkLines(sale[1].toString(), QStringLiteral("-"), rows, appPath);
        if (rowCount < 1) continue;
        try {
            // Counts only rows moved in this pass: with three rows, one of them done before the
            // stop, the trace says 2 of 3.
            int taken = 0;
            for (int r = 1; r <= rowCount; ++r)
                if (OnlineStkRowIsDue(rows, r, transNo) && ApplyStkRow(front, stock, rows, r, QStringLiteral("-")))
                    ++taken;
            // Reached only when no row threw. A sale that fails keeps its unmarked header and is
            // selected again by the next pass, where its finished rows are passed over.
            MarkStkSaleUpdated(front, store, ctrNo, transNo);
            StkTrace(appPath, QStringLiteral("Stock update of transaction %1 finished after a stop (%2 of %3 rows)")
                                  .arg(transNo)
                                  .arg(taken)
                                  .arg(rowCount));
        } catch (const EPosError &e) {
            return failed(sale[0].toInt(), e.Message());
        } catch (const std::exception &e) {
            return failed(sale[0].toInt(), QString::fromLocal8Bit(e.what()));
        }
    }
    return 0;
}

// ------------------------------------------------------------------ thread

TUpdateStkThread::TUpdateStkThread(TStkUpdateSlots &stkSlots, int slot, TStkUpdateJob job)
    : m_slots(stkSlots), m_slot(slot), m_job(std::move(job)) {}

TUpdateStkThread::~TUpdateStkThread() = default;

bool TUpdateStkThread::RowIsDue(int row) const { return OnlineStkRowIsDue(*m_job.Rows, row, m_job.TransNo); }

// Starts at the job's Row, not at 1: a job resumed at row 3 of 5 runs rows 3 to 5, and one at row
// 6 of 5 skips the loop and only marks the header. A job without rows ends as Done without
// touching the header.
void TUpdateStkThread::run() {
    const int rows = m_job.RowCount;
    bool go = true;
    for (int i = m_job.Row; go && i <= rows; ++i) {
        if (isInterruptionRequested()) {
            go = false;
            break;
        }
        // This reads the shared array on the update thread itself, outside Sync, so Rows must be
        // set and must not be written to while the job runs.
        const bool due = RowIsDue(i);
        // Row moves on only after UpdateRow has returned, so an exception leaves it on the row
        // that failed, where the next try begins. Rows that are not due advance it and the
        // progress too.
        go = Sync([this, i, due] {
            if (due) UpdateRow(i);
            m_job.Row = i + 1;
            Progress(i);
        });
    }
    if (go && rows >= 1) go = Sync([this] { FinalUpdate(); });
    // Fail has already set Failed where an error occurred; only an outcome still at Running is
    // decided here.
    if (m_outcome == TOutcome::Running) m_outcome = go ? TOutcome::Done : TOutcome::Stopped;

    // The notice may run after run() has returned, so it carries its own copies of the slots
    // pointer and the slot number. The thread pointer goes along for ThreadEnded to compare with
    // the slot before using it.
    TStkUpdateSlots *stkSlots = &m_slots;
    const int slot = m_slot;
    QMetaObject::invokeMethod(
        m_slots.Owner(), [stkSlots, slot, self = this] { stkSlots->ThreadEnded(slot, self); }, Qt::QueuedConnection);
}

// Must be called from the update thread: a blocking queued call to the caller's own thread would
// deadlock. Since the caller waits, the lambda can use its locals by reference. Both flags stay
// false when a stop was requested, and later asks for another round after a pause.
bool TUpdateStkThread::Sync(const std::function<void()> &work) {
    for (;;) {
        bool ok = false, later = false;
        QMetaObject::invokeMethod(
            m_slots.Owner(),
            [&] {
                // Checked again on the owner's thread, because the request may have come while
                // this call sat in the queue; the destructor of the slots counts on such calls
                // doing nothing.
                if (isInterruptionRequested()) return;
                // A call made while the owner has a transaction open would
                // join it and be undone by its rollback, though counted as
                // done here: wait until it is over.
                if (DatabasesInTransaction()) {
                    // The first 500 busy looks in a row each cost a pause of 20 ms, about ten
                    // seconds together; the 501st fails the job.
                    if (++m_deferrals <= kMaxDeferrals) {
                        later = true;
                        return;
                    }
                    Fail(QStringLiteral("the database stays in a transaction"));
                    return;
                }
                // Only an unbroken run of busy looks counts towards the limit.
                m_deferrals = 0;
                // Exceptions have to end here, as they must not pass through Qt's event handling;
                // Fail keeps their text in the job.
                try {
                    work();
                    ok = true;
                } catch (const EPosError &e) {
                    Fail(e.Message());
                } catch (const std::exception &e) {
                    Fail(QString::fromLocal8Bit(e.what()));
                }
            },
            Qt::BlockingQueuedConnection);
        if (!later) return ok;
        if (isInterruptionRequested()) return false;
        // The pause is taken on the update thread, which leaves the owner free to finish its
        // transaction.
        msleep(kDeferralMs);
    }
}

TDatabase *OnlineStkFrontDatabase() { return TDatabase::FindByAlias(QStringLiteral("DBData")); }

TDatabase *OnlineStkStockDatabase() {
    return dmFBackEnd ? &dmFBackEnd->dbGavStkData : TDatabase::FindByAlias(QStringLiteral("dbGavStk"));
}

namespace {

// Throwing turns a database that is not open into an ordinary failure of the job: Sync catches it
// and the row is kept for the next try.
TDatabase &FrontDb() {
    TDatabase *front = OnlineStkFrontDatabase();
    if (!front) throw EPosError(QStringLiteral("Online stock: the front database is not open"));
    return *front;
}

TDatabase &StockDb() {
    TDatabase *stock = OnlineStkStockDatabase();
    if (!stock) throw EPosError(QStringLiteral("Online stock: the stock database is not open"));
    return *stock;
}

} // namespace

// A database that is not open counts as not in a transaction, so the work goes ahead and FrontDb
// or StockDb reports it at once instead of after all the deferrals.
bool TUpdateStkThread::DatabasesInTransaction() {
    TDatabase *front = OnlineStkFrontDatabase(), *stock = OnlineStkStockDatabase();
    return (front && front->InTransaction()) || (stock && stock->InTransaction());
}

// Runs on the owner's thread while the update thread is blocked in Sync, so the outcome and the
// job need no lock. Row has not moved yet when a row's update fails, so the log names that row.
void TUpdateStkThread::Fail(const QString &message) {
    m_outcome = TOutcome::Failed;
    m_job.LastError = message;
    m_slots.LogFailure(m_job, message);
}

// The result of ApplyStkRow is not needed: a row passed over because it was done before counts as
// finished, like one taken now.
void TUpdateStkThread::UpdateRow(int row) { ApplyStkRow(FrontDb(), StockDb(), *m_job.Rows, row, m_job.Mode); }

void TUpdateStkThread::FinalUpdate() { MarkStkSaleUpdated(FrontDb(), m_job.Store, m_job.CtrNo, m_job.TransNo); }

void TUpdateStkThread::Progress(int position) {
    TdmKELV &dm = m_slots.Module();
    dm.Progress().StkProgress(m_slot, m_job.RowCount, position);
}

// ------------------------------------------------------------------ slots

TStkUpdateSlots::TStkUpdateSlots(TdmKELV &dm)
    : m_dm(dm), m_appPath(dm.SystemSettings().Paths.AppPath), m_owner(std::make_unique<QObject>()) {}

TStkUpdateSlots::~TStkUpdateSlots() {
    // Set before any event is let through below: an end notice delivered there then returns at
    // once, instead of deleting a thread this loop still holds or starting a waiting job.
    m_closing = true;
    std::vector<TStkUpdateJob> unfinished;
    // Both threads are asked to stop before either is waited for, so they wind down side by side.
    for (TSlot &s : m_slots) {
        if (s.Thread) s.Thread->requestInterruption();
    }
    for (TSlot &s : m_slots) {
        TUpdateStkThread *t = s.Thread;
        if (!t) continue;
        // A thread may be blocked on a call queued to the owner: let those
        // calls through (they see the stop request and do nothing).
        while (!t->wait(QDeadlineTimer(20))) QCoreApplication::sendPostedEvents(m_owner.get(), QEvent::MetaCall);
        // The outcome is final only now that the wait has succeeded, and the job has to be copied
        // out before the thread that holds it is deleted.
        if (t->Outcome() != TUpdateStkThread::TOutcome::Done) unfinished.push_back(t->Job());
        delete t;
        s = TSlot{};
    }
    m_owner.reset(); // drops the end notices not yet handled
    for (TStkUpdateJob &j : Failed) unfinished.push_back(std::move(j));
    for (TStkUpdateJob &j : Waiting) unfinished.push_back(std::move(j));
    // Row is the next row to do, so "row 4 of 3" means that all three lines are through and only
    // the header's mark is left.
    for (const TStkUpdateJob &j : unfinished) {
        StkTrace(m_appPath, QStringLiteral("Stock update of transaction %1 not finished (row %2 of %3)")
                                .arg(j.TransNo)
                                .arg(j.Row)
                                .arg(j.RowCount));
        if (dmFBackEnd) {
            try {
                dmFBackEnd->WriteAuditTrail(QStringLiteral("Stock Upd Undone #") + j.TransNo);
            } catch (const std::exception &) {
                // Already in the trace.
            }
        }
    }
}

bool TStkUpdateSlots::Running() const {
    for (const TSlot &s : m_slots)
        if (s.Busy && s.Thread) return true;
    return false;
}

int TStkUpdateSlots::FreeSlot() const {
    if (!Slot(1).Busy) return 1;
    if (!Slot(2).Busy) return 2;
    return 0;
}

// The slot must be free, as its thread pointer is overwritten. The numbers are read before the job
// is moved into the thread. Rows done are one less than Row, so a job resumed at row 3 of 5 opens
// its progress at 2.
void TStkUpdateSlots::Start(int slot, TStkUpdateJob job) {
    TSlot &s = Slot(slot);
    const int rows = job.RowCount, position = std::max(0, job.Row - 1);
    auto *t = new TUpdateStkThread(*this, slot == 2 ? 2 : 1, std::move(job));
    s.Thread = t;
    s.Busy = true;
    m_dm.Progress().StkProgress(t->Slot(), rows, std::min(position, rows));
    t->start(StkThreadPriority(m_dm.Settings.StockThreadPriority));
}

// Queue and RetryFailed only fill the queue; a call here is what sets their jobs going when a slot
// is free.
void TStkUpdateSlots::StartWaiting() {
    while (!Waiting.empty()) {
        const int slot = FreeSlot();
        if (!slot) break;
        TStkUpdateJob job = std::move(Waiting.front());
        Waiting.pop_front();
        Start(slot, std::move(job));
    }
}

// Going backwards while pushing to the front keeps the order: with A and B failed and C waiting, B
// goes in first, then A, giving A, B, C.
void TStkUpdateSlots::RetryFailed() {
    for (auto it = Failed.rbegin(); it != Failed.rend(); ++it) {
        ++it->Tries;
        StkTrace(m_appPath,
                 QStringLiteral("Retry stock update of transaction %1 from row %2").arg(it->TransNo).arg(it->Row));
        Waiting.push_front(std::move(*it));
    }
    Failed.clear();
}

void TStkUpdateSlots::ThreadEnded(int slot, TUpdateStkThread *thread) {
    if (m_closing) return;
    TSlot &s = Slot(slot);
    if (s.Thread != thread) return;
    thread->wait(); // its run has returned; only the thread's own end is left
    // An unfinished job is only set aside, not queued again, so a stock database out of reach does
    // not make it restart without end; RetryFailed decides when. It is moved out before the thread
    // that owns it is deleted.
    if (thread->Outcome() != TUpdateStkThread::TOutcome::Done) Failed.push_back(std::move(thread->Job()));
    // The slot is emptied before StartWaiting, which would otherwise still find it busy.
    s = TSlot{};
    delete thread;
    StartWaiting();
}

void TStkUpdateSlots::LogFailure(const TStkUpdateJob &job, const QString &message) {
    // Row passes RowCount once every line is through, so a failure after that belongs to the
    // header's mark.
    const QString where = job.Row > job.RowCount ? QStringLiteral("header") : QStringLiteral("row %1").arg(job.Row);
    StkTrace(m_appPath, QStringLiteral("Stock update error, transaction %1 %2: %3").arg(job.TransNo, where, message));
    if (!dmFBackEnd) return;
    try {
        dmFBackEnd->WriteAuditTrail(QStringLiteral("Stock Upd Error #") + job.TransNo);
    } catch (const std::exception &) {
        // Already in the trace.
    }
}
