// Online stock: the sale's rows as text lines and the background update of
// the stock balances.
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// Column 7 of a row holds this mark when the row has component rows of its own. It is compared
// untrimmed, so the stored value must match exactly.
const QString kHamper = QStringLiteral("HM");
const QChar kSep = QLatin1Char('^');
constexpr int kCols = TOnlineStkArray::kColumns;

// Puts four leading fields (row, column, component index, a fixed 0) before the kCols values that
// col supplies. Row 3 itself starts "3^0^0^0^"; its second component has kCompColumn and 2 in the
// middle places.
QString JoinRow(int r, int c, int j, const std::function<QString(int)> &col) {
    QStringList fields{QString::number(r), QString::number(c), QString::number(j), QStringLiteral("0")};
    for (int k = 0; k < kCols; ++k) fields << col(k);
    return fields.join(kSep);
}

} // namespace

// StkThreadsIdle dereferences m_stkSlots unchecked, so this has to run before it.
void TdmKELV::SetUpOnlineStk() { m_stkSlots = std::make_unique<TStkUpdateSlots>(*this); }

void TdmKELV::SizeOnlineStkArray(TOnlineStkArray &a) { a.Size(Settings.MaxItems, Settings.MaxPackagingItems); }

// An empty column 0 marks a free row, which is skipped.
void TdmKELV::ClearOnlineStkRows(TOnlineStkArray &a, const QString &processType) {
    for (int r = 1; r <= a.MaxItems(); ++r) {
        if (a.Line(r, 0).isEmpty()) continue;
        // The line number and the hamper mark are read before ClearRow, since both are needed
        // afterwards to remove the sub-lines.
        const QString lineNo = a.Line(r, 3).trimmed();
        const bool hamper = a.Line(r, 7) == kHamper;
        a.ClearRow(r);
        if (hamper && !lineNo.isEmpty()) RemoveLineSubDtl(lineNo.toInt(), processType);
    }
}

// Appends to lines without emptying it first; with online stock off it adds nothing.
void TdmKELV::GetOnlineStkLines(const QString &transNo, int lastLine, QStringList &lines) {
    if (!UseOnlineStock) return;
    const TOnlineStkArray &a = OnlineStk;
    const QString trans = transNo.trimmed();
    for (int r = 1; r <= lastLine; ++r) {
        if (!OnlineStkRowIsDue(a, r, trans)) continue;
        lines << JoinRow(r, 0, 0, [&](int k) { return a.Line(r, k); });
        if (a.Line(r, 7) != kHamper) continue;
        // Components are taken up to the first one with an empty column 0, so they must be stored
        // without gaps: with 1, 2 and 4 filled, only 1 and 2 are written.
        for (int j = 1; j <= a.MaxPackaging() && !a.Comp(r, j, 0).isEmpty(); ++j)
            lines << JoinRow(r, TOnlineStkArray::kCompColumn, j, [&](int k) { return a.Comp(r, j, k); });
    }
}

// rowCount is zeroed before any return, so the caller never sees a stale count. With clearFirst
// the old rows go even when memo is null; processType matters only for that clearing.
void TdmKELV::LoadOnlineStkLines(TField *memo, int &rowCount, const QString &mode, const QString &processType,
                                 bool clearFirst, TOnlineStkArray &a) {
    rowCount = 0;
    if (!UseOnlineStock) return;
    if (clearFirst) ClearOnlineStkRows(a, processType);
    if (!memo) return;
    rowCount = ReadOnlineStkLines(memo->AsString(), mode, a, m_sysSettings.Paths.AppPath);
}

// A null or blank memo starts no new job, but the call still retries failed updates.
void TdmKELV::StartStkUpdate(const QString &transNo, TField *memo, const QString &mode) {
    if (!UseOnlineStock) return;
    TStkUpdateSlots &stkSlots = StkSlots();
    const bool hasLines = memo && !memo->AsString().trimmed().isEmpty();
    if (hasLines) StkTrace(m_sysSettings.Paths.AppPath, QStringLiteral("This Log deletable !"), true);
    // Updates that failed go first, from where they stopped.
    if (!stkSlots.Failed.empty()) {
        stkSlots.RetryFailed();
        stkSlots.StartWaiting();
    }
    if (!hasLines) return;

    TStkUpdateJob job;
    job.TransNo = transNo.trimmed();
    job.Mode = mode;
    // The job gets its own array instead of OnlineStk, so later changes to the sale's rows don't
    // reach it. Each branch below sizes it before load fills it.
    job.Rows = std::make_shared<TOnlineStkArray>();
    const auto load = [&] {
        LoadOnlineStkLines(memo, job.RowCount, mode, QString(), false, *job.Rows);
        // The header to mark is the one of the rows' sale.
        job.Store = SysUtil ? SysUtil->StoreCode : QString();
        job.CtrNo = SysUtil ? SysUtil->CounterCode : QString();
        // The first due row overrides the codes set above: if row 1 is not due and row 2 is, row
        // 2's columns 0 and 1 are used. With no due row, the SysUtil codes remain.
        for (int r = 1; r <= job.RowCount; ++r) {
            const TOnlineStkArray &a = *job.Rows;
            if (!OnlineStkRowIsDue(a, r, job.TransNo)) continue;
            job.Store = a.Line(r, 0);
            job.CtrNo = a.Line(r, 1);
            break;
        }
    };

    // Slot 1 is preferred whenever it is free, even while slot 2 is busy. Slot 2 is used only when
    // slot 1 is busy, and the job queues only when both are.
    if (stkSlots.Slot(1).Busy && stkSlots.Slot(2).Busy) {
        SizeOnlineStkArray(*job.Rows);
        load();
        StkTrace(m_sysSettings.Paths.AppPath,
                 QStringLiteral("Thread Still Executing ! Transaction %1 waits for a free slot").arg(job.TransNo));
        stkSlots.Queue(std::move(job));
    } else if (stkSlots.Slot(1).Busy) {
        SizeOnlineStkArray(*job.Rows);
        load();
        stkSlots.Start(2, std::move(job));
    } else {
        StkTrace(m_sysSettings.Paths.AppPath, QStringLiteral("Log # 1"));
        SizeOnlineStkArray(*job.Rows);
        StkTrace(m_sysSettings.Paths.AppPath, QStringLiteral("Log # 2"));
        load();
        StkTrace(m_sysSettings.Paths.AppPath, QStringLiteral("Log # 3"));
        stkSlots.Start(1, std::move(job));
        StkTrace(m_sysSettings.Paths.AppPath, QStringLiteral("Log # 4"));
        StkTrace(m_sysSettings.Paths.AppPath, QStringLiteral("Log # 5"));
    }
}

// The leading :: on the call below reaches the free function, whose name this method hides.
void TdmKELV::FinishCutStkUpdates() {
    if (!UseOnlineStock) return;
    TDatabase *stock = OnlineStkStockDatabase();
    if (!stock || !tblSales.Database()) return;
    try {
        ::FinishCutStkUpdates(*tblSales.Database(), *stock, CounterStore(), CounterCode(), m_sysSettings.Paths.AppPath);
    } catch (const std::exception &e) {
        // The sales wait for the next opening; selling goes on meanwhile.
        StkTrace(m_sysSettings.Paths.AppPath,
                 QStringLiteral("Stock updates left by a stop not read: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Failed updates are not counted here, so they don't hold up WaitForStkThreads.
bool TdmKELV::StkThreadsIdle() const { return !m_stkSlots->Running() && m_stkSlots->Waiting.empty(); }

void TdmKELV::CheckOnlineStkRoom(int lineNo, TDataSet &ds, const QString &message) {
    if (!UseOnlineStock || lineNo <= Settings.MaxItems) return;
    ui::Beep();
    ui::ShowError(message.isEmpty() ? QStringLiteral("Not Enough Memory Allocation For Items !\r\n"
                                                     "Please Enlarge The Size On POS Setup !")
                                    : message);
    // Cancel must precede Abort, or the dataset would be left with a half-entered record.
    if (ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert) ds.Cancel();
    Abort();
}

// Waiting jobs are started before each idle test, so a slot freed by an event is refilled on the
// next pass. User input is handled during the wait too, so other handlers can run before this
// returns.
void TdmKELV::WaitForStkThreads() {
    TStkUpdateSlots &stkSlots = StkSlots();
    for (;;) {
        stkSlots.StartWaiting();
        if (StkThreadsIdle()) break;
        // The threads' calls and end notices arrive as events of this thread.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
