#pragma once
// Online stock: the rows of a sale's lines and hamper components kept in
// memory, and the background update of the stock balances from them.
#include <QObject>
#include <QString>
#include <QThread>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The online-stock rows of one sale. Row r (from 1) is the line whose line
// number is r; its 16 columns sit at [r][c][0][0], its component rows at
// [r][16][j][k] for component j (from 1) and column k. Only the cells that
// exist are held; reading outside the size gives an empty text.
class TOnlineStkArray {
public:
    static constexpr int kColumns = 16;
    static constexpr int kCompColumn = 16;

    // Sizes the array for maxItems rows of kColumns columns and maxPack
    // component rows each, and empties it.
    void Size(int maxItems, int maxPack);
    int MaxItems() const { return m_maxItems; }
    int MaxPackaging() const { return m_maxPack; }

    QString Cell(int r, int c, int j, int k) const;
    void SetCell(int r, int c, int j, int k, const QString &value);
    // A line row's column and a component row's column.
    QString Line(int r, int col) const { return Cell(r, col, 0, 0); }
    void SetLine(int r, int col, const QString &v) { SetCell(r, col, 0, 0, v); }
    QString Comp(int r, int j, int col) const { return Cell(r, kCompColumn, j, col); }
    void SetComp(int r, int j, int col, const QString &v) { SetCell(r, kCompColumn, j, col, v); }
    // Empties every component row of line r.
    void ClearComps(int r);
    // Empties line r: its columns and its component rows.
    void ClearRow(int r);
    // Makes room for at least maxItems rows and maxPack component rows,
    // keeping what is held.
    void Grow(int maxItems, int maxPack);
    void Clear();

private:
    struct Row {
        std::array<QString, kColumns> cols;
        std::vector<std::array<QString, kColumns>> comps; // index j - 1
    };
    Row *RowAt(int r, bool create);
    const Row *RowAt(int r) const;
    std::vector<Row> m_rows; // index r; created as needed up to m_maxItems
    int m_maxItems = 0, m_maxPack = 0;
};

class TDatabase;
class TdmKELV;
class TStkUpdateSlots;

// The databases a sale's stock update works on: the front database the sale
// is stored in and the stock database whose balances it moves; null when
// not open.
TDatabase *OnlineStkFrontDatabase();
TDatabase *OnlineStkStockDatabase();

// Reads a sale's online-stock lines (its header's SALES_ONLINEBUFF) into the
// array; in mode "+" the quantities and amounts come negated. Returns the
// line number of the last line row read. A line not understood is written
// to the trace of the program folder appPath and passed over.
int ReadOnlineStkLines(const QString &text, const QString &mode, TOnlineStkArray &a, const QString &appPath);

// Whether row r of the array is a line of the transaction, not deleted.
bool OnlineStkRowIsDue(const TOnlineStkArray &a, int r, const QString &transNo);

// One row of a sale's update: the line (a hamper with its components) taken
// off the stock ("-") or put back ("+") together with the line's mark, in
// one transaction over the front and the stock database. The line's
// SDTL_UPDATE "T" says its items are off the stock, so a row that is done
// already is passed over: however often the update runs, and whatever stop
// comes between, each line counts once. False when it was passed over.
bool ApplyStkRow(TDatabase &front, TDatabase &stock, const TOnlineStkArray &a, int row, const QString &mode);
// The header's mark (SALES_UPDATE) once every row of the sale is through.
void MarkStkSaleUpdated(TDatabase &front, const QString &store, const QString &ctrNo, const QString &transNo);

// The updates a stop left undone: every completed sale of the counter (not
// yet closed by the day end) whose header is not marked is taken off the
// stock row by row as above, the rows done before passed over. Stops at the
// first sale that fails (the stock database may be out of reach), which
// the trace and the audit trail name; returns its transaction number, 0
// when every sale is through.
int FinishCutStkUpdates(TDatabase &front, TDatabase &stock, const QString &store, const QString &ctrNo,
                        const QString &appPath);

// One sale's stock update. It remembers how far it got, so an update that
// failed goes on where it stopped at the next try.
struct TStkUpdateJob {
    QString TransNo;      // the transaction number as the rows carry it
    QString Store, CtrNo; // of the sale's header
    QString Mode;         // "-" the stock goes out, "+" it comes back
    std::shared_ptr<TOnlineStkArray> Rows;
    int RowCount = 0;
    // The next row to update (RowCount + 1 when only the header's mark is
    // left).
    int Row = 1;
    int Tries = 0;
    QString LastError;
};

// QThread priority of "PROCESSING PRIORITY STOCK BALANCE": 0 idle, 1 lowest,
// 2 lower, 3 normal, 4 higher, 5 highest, 6 time-critical; any other value
// runs normal.
QThread::Priority StkThreadPriority(int setting);

// Appends a line to the stock-thread trace "Log/TrcTrhd.txt" of the program
// folder appPath (with its trailing separator; no trace without one);
// startAnew begins the file again. A trace that cannot be written never
// stops an update.
void StkTrace(const QString &appPath, const QString &line, bool startAnew = false);

// The update of one sale on a slot. The thread only paces the rows: every
// database call and every progress report runs on the thread that owns the
// sale module, blocked on until it is done, so the datasets and connections
// are never touched by two threads. When it ends, its end notice is queued
// to that thread.
class TUpdateStkThread : public QThread {
public:
    enum class TOutcome { Running, Done, Failed, Stopped };

    TUpdateStkThread(TStkUpdateSlots &stkSlots, int slot, TStkUpdateJob job);
    ~TUpdateStkThread() override;

    int Slot() const { return m_slot; }
    // Read once the thread has ended.
    TOutcome Outcome() const { return m_outcome; }
    TStkUpdateJob &Job() { return m_job; }

protected:
    void run() override;

private:
    // Runs work on the owning thread and waits for it; false when it failed
    // or the thread is asked to stop.
    bool Sync(const std::function<void()> &work);
    static bool DatabasesInTransaction();
    bool RowIsDue(int row) const;
    // On the owning thread.
    void UpdateRow(int row);
    void FinalUpdate();
    void Progress(int position);
    void Fail(const QString &message);

    TStkUpdateSlots &m_slots;
    const int m_slot;
    TStkUpdateJob m_job;
    TOutcome m_outcome = TOutcome::Running;
    // How long a call waits for the owner's transaction before the update
    // gives up until its next try.
    static constexpr int kMaxDeferrals = 500;
    static constexpr unsigned long kDeferralMs = 20;
    int m_deferrals = 0;
};

// The two update slots of the sale module, the updates waiting for a free
// slot and those that failed and wait for the next try. Used on the thread
// that owns the module only.
class TStkUpdateSlots {
public:
    struct TSlot {
        TUpdateStkThread *Thread = nullptr;
        bool Busy = false;
    };

    explicit TStkUpdateSlots(TdmKELV &dm);
    // Stops the running updates before their next row and writes every
    // update left unfinished to the trace and the audit trail.
    ~TStkUpdateSlots();
    TStkUpdateSlots(const TStkUpdateSlots &) = delete;
    TStkUpdateSlots &operator=(const TStkUpdateSlots &) = delete;

    TdmKELV &Module() { return m_dm; }
    // Lives on the owning thread; the threads' calls are queued to it.
    QObject *Owner() const { return m_owner.get(); }
    // slot: 1 or 2.
    TSlot &Slot(int slot) { return m_slots[slot == 2 ? 1 : 0]; }
    const TSlot &Slot(int slot) const { return m_slots[slot == 2 ? 1 : 0]; }
    bool Running() const; // a slot is busy with a thread
    int FreeSlot() const; // 1, 2 or 0 when both are busy

    // Starts the job on a free slot (1 or 2).
    void Start(int slot, TStkUpdateJob job);
    // Puts the job behind those waiting for a slot.
    void Queue(TStkUpdateJob job) { Waiting.push_back(std::move(job)); }
    // Starts waiting jobs on the free slots, in their order.
    void StartWaiting();
    // The failed updates go back to the front of the queue, oldest first.
    void RetryFailed();
    // End notice of a thread: frees its own slot, keeps a failed update for
    // the next try and starts the next waiting one.
    void ThreadEnded(int slot, TUpdateStkThread *thread);
    void LogFailure(const TStkUpdateJob &job, const QString &message);

    std::deque<TStkUpdateJob> Waiting;
    std::vector<TStkUpdateJob> Failed;

private:
    TdmKELV &m_dm;
    const QString &m_appPath; // the program folder of the module's settings
    std::unique_ptr<QObject> m_owner;
    TSlot m_slots[2];
    bool m_closing = false;
};
