/*
 * Closes one counter's day as a fixed run of steps inside one transaction over the front, stock
 * and history databases. Run passes each piece of work to Step, which shows the progress text and
 * turns an exception into a TStepFailure carrying the step's index; Run then rolls back and names
 * that step to the user. The order carries the data: the reading is built first, rows are copied
 * out before the counter is cleared, and the audit roll joins the counter's row before that row is
 * copied to the history. The reading's files are written only after the commit, so trouble there
 * does not undo the close.
 */
#include "closing/CloseOut.h"

#include "closing/DayEpayPosting.h"
#include "closing/InterfaceFiles.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Each value is a position in the list of CloseOutSteps, so both must keep the same order and
// length. For example kPaymentStep is 7, and entry 7 of the list is "Payment Data...". A step
// added to one only would shift the texts of all steps after it.
enum StepIndex {
    kEpayStep,
    kZReadingStep,
    kInitStep,
    kSummaryStep,
    kSalesStep,
    kSalesDtlStep,
    kSubDtlStep,
    kPaymentStep,
    kPaymentEftStep,
    kPaySummStep,
    kTransVoidStep,
    kCustomerLogStep,
    kStockResetStep,
    kAuditRollStep,
    kCounterAuditStep,
    kActivitiesStep,
    kClearStep,
    kZCounterStep,
    kOutputsStep,
    kCommitStep,
};

// A step that failed: its index and what went wrong.
struct TStepFailure {
    // Not derived from std::exception, so the general handlers in this file do not take it for an
    // ordinary error and the index reaches Run.
    int step;
    QString text;
};

QString FailureText(const std::exception &e) {
    // The program's own errors carry their text as a QString. Other exceptions give only bytes,
    // read here in the system's local encoding.
    if (auto *pos = dynamic_cast<const EPosError *>(&e)) return pos->Message();
    return QString::fromLocal8Bit(e.what());
}

// Inserts the values of the columns the table has: the dummy sale and the
// counter's audit copy name what the day end knows, the table decides what
// it keeps.
void InsertKnownColumns(TDatabase &db, const QString &table, const QList<QPair<QString, QVariant>> &values) {
    const TDatabase::TableInfo &info = db.GetTableInfo(table);
    // A table without columns is taken as one that does not exist. Stopping here gives a message
    // with the database's alias and the table's name.
    if (info.columns.empty()) throw EDatabaseError(QStringLiteral("%1: table %2 not found").arg(db.AliasName(), table));
    QStringList cols, marks;
    QVariantList params;
    for (const auto &v : values) {
        // A skipped column adds to none of the three lists, so names, marks and values stay in
        // step. Given A, B and C where the table lacks B, the statement becomes (A, C) values (?,
        // ?) with two values.
        if (!HasColumn(info, v.first)) continue;
        cols << v.first;
        marks << QStringLiteral("?");
        params << v.second;
    }
    db.ExecKept(QStringLiteral("Insert into %1 (%2) values (%3)")
                    .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params);
}

struct TCopy {
    int step;
    const char *table;
    const char *condition; // store and counter first, then any further value
    bool front;            // destination: the history database when false
    // A row number the counter's own database gives (an identity) is no
    // key in the store's database, which every counter copies into: it is
    // left for the destination to number, and a row is replaced by the
    // columns that name it for the counter.
    const char *ownNumber = nullptr;
    // Needed only where rows are replaced. POS_PAYSUMM also leaves out its own number but is never
    // copied with replace, so it names no columns here.
    QStringList matching = {};
};

// The entries marked true go to the stock database, in this order. POS_ACTIVITIES must stay last,
// because the activities step takes it by its position at the end of the array. A condition with
// three marks gets the status "SP" as its third value.
const TCopy kCopies[] = {
    {kSalesStep, "POS_SALES", "SALES_STORE = ? and SALES_CTRNO = ? and SALES_STATUS <> ?", true},
    {kSalesDtlStep, "POS_SALESDTL", "SDTL_STORE = ? and SDTL_CTRNO = ? and SDTL_STATUS <> ?", true},
    {kSubDtlStep, "POS_SUBDTL", "SD_STORE = ? and SD_CTRNO = ? and SD_STATUS <> ?", true},
    {kPaymentStep, "POS_PAYMENT", "PYMT_STORE = ? and PYMT_CTRNO = ?", true},
    {kPaymentEftStep,
     "POS_PAYMENT_EFT",
     "EFT_STORE = ? and EFT_CTRNO = ?",
     true,
     "EFT_ID",
     {QStringLiteral("EFT_STORE"), QStringLiteral("EFT_CTRNO"), QStringLiteral("EFT_TRANSNO"),
      QStringLiteral("EFT_SEQNO")}},
    {kPaySummStep, "POS_PAYSUMM", "PYSUMM_STORE = ? and PYSUMM_CTRNO = ?", true, "PYSUMM_ID"},
    {kTransVoidStep, "POS_TRANSVOID", "TV_STORE = ? and TV_CTRNO = ?", true},
    {kActivitiesStep, "POS_ACTIVITIES", "OR_STORE = ? and OR_CTRNO = ?", false},
};

} // namespace

// The list is built on the first call and lives to the end of the run, so the reference stays
// valid. Of each pair of texts, one is shown while the step runs and the other names it in the
// failure message.
const std::vector<TCloseOutStep> &CloseOutSteps() {
    static const std::vector<TCloseOutStep> steps = {
        {QStringLiteral("E-Payment Sales..."), QStringLiteral("ePay to Sales Database Error !")},
        {QStringLiteral("Z Reading..."), QStringLiteral("Z Reading")},
        {QStringLiteral("Initializing..."), QStringLiteral("Initializing")},
        {QStringLiteral("Summary Record..."), QStringLiteral("Closing Summary File")},
        {QStringLiteral("Sales Data..."), QStringLiteral("Sales File")},
        {QStringLiteral("Sales Item Data..."), QStringLiteral("Sales Item File")},
        {QStringLiteral("Sub-Detail Item Data..."), QStringLiteral("Sub-Detail Item File")},
        {QStringLiteral("Payment Data..."), QStringLiteral("Payment File")},
        {QStringLiteral("Payment EFT Data..."), QStringLiteral("Payment EFT Data...")},
        {QStringLiteral("Miscellaneous Data..."), QStringLiteral("Miscellaneous File")},
        {QStringLiteral("Transaction Void Data..."), QStringLiteral("Transaction Void File")},
        {QStringLiteral("Customer Log..."), QStringLiteral("Stock Database Error !")},
        {QStringLiteral("Daily Stock Sales..."), QStringLiteral("Stock Database Error !")},
        {QStringLiteral("Updating Audit Trail..."), QStringLiteral("Electronic Audit Database Error !")},
        {QStringLiteral("Electronic Audit Roll Record..."), QStringLiteral("Electronic Audit Database Error !")},
        {QStringLiteral("Operation Activities Record..."), QStringLiteral("Operation Activities Database Error !")},
        {QStringLiteral("Clearing Counter Data..."), QStringLiteral("Local Database Error !")},
        {QStringLiteral("Z Counter..."), QStringLiteral("Local Database Error !")},
        {QStringLiteral("Day End Outputs..."), QStringLiteral("Local Database Error !")},
        {QStringLiteral("Saving Day End..."), QStringLiteral("Saving Day End")},
    };
    return steps;
}

TCloseOut::TCloseOut(const TTillContext &till, const TDayEndSettings &settings, IClosingProgress &progress)
    : m_till(till), m_settings(settings), m_progress(progress) {}

// The progress text is shown before the work starts, so the user sees the step that is running.
// The index given here is the one Run later uses to name the failed step.
void TCloseOut::Step(int index, const std::function<void()> &work) {
    m_progress.ShowProgress(CloseOutSteps()[size_t(index)].progress);
    try {
        work();
    } catch (const TStepFailure &) {
        throw;
    } catch (const std::exception &e) {
        throw TStepFailure{index, FailureText(e)};
    }
}

bool TCloseOut::Run(const TCloseOutInput &in, TZReading &reading) {
    TdmFBackEnd &be = m_till.BackEnd;
    TDatabase &front = be.DBGavo;
    TDatabase &stock = be.dbGavStkData;
    TDatabase &history = be.dbFrontPosCtr;
    TZReadingBuilder builder(m_till, m_settings, m_progress);
    // Declared outside the try block so that the failure handler can still reach it and roll back.
    std::unique_ptr<TDistributedTransaction> tx;
    // A working copy: the e-payment line found in the first step is put into it, while the
    // caller's input stays as it was.
    TZReadingInput readingIn = in.reading;
    try {
        Step(kEpayStep, [&] {
            // Opened inside the first step, so that a failure to begin is reported like that of a
            // step. tx is then still null.
            tx =
                std::make_unique<TDistributedTransaction>(std::initializer_list<TDatabase *>{&front, &stock, &history});
            PostDayEpaySales(in);
            // An empty result leaves the line that came with the input in place.
            if (!m_epayLine.isEmpty()) readingIn.epayLine = m_epayLine;
        });
        // The caller's reading is assigned at this point, so it may already be filled when a later
        // step fails and Run returns false.
        Step(kZReadingStep, [&] { reading = builder.BuildZReport(readingIn); });
        Step(kInitStep, [&] {
            // Placed after the reading is built, so the reading does not see the dummy sale, and
            // before the copies, so that the sale goes to the store's database with the others.
            PostDummySale(in);
            front.ExecSQL(QStringLiteral("Execute Procedure PRCSETCLOSEDATE(?, ?, ?)"),
                          {in.store, in.counter, in.closeDate});
        });
        Step(kSummaryStep, [&] { builder.UpdateCloseInfo(in.reading, reading); });
        for (const TCopy &c : kCopies) {
            if (!c.front) continue;
            const QString table = QString::fromLatin1(c.table);
            // Payments and their EFT rows are copied with replace on every close, sales and sale
            // lines only when loans are present. With loansPresent false, POS_SALES is copied
            // without replace and POS_PAYMENT with it. The remaining tables never ask for it.
            const bool replace = c.step == kPaymentStep || c.step == kPaymentEftStep ||
                                 ((c.step == kSalesStep || c.step == kSalesDtlStep) && in.loansPresent);
            QVariantList params{in.store, in.counter};
            // The number of values must match the marks in the condition. POS_SALES has three, so
            // it gets store, counter and "SP", which keeps rows of that status out of the copy;
            // POS_PAYMENT has two and gets no third.
            if (QString::fromLatin1(c.condition).count(QLatin1Char('?')) == 3) params << QStringLiteral("SP");
            QStringList leaveOut;
            if (c.ownNumber) leaveOut << QString::fromLatin1(c.ownNumber);
            Step(c.step, [&] {
                CopyTableRows(front, table, stock, table, QString::fromLatin1(c.condition), params, replace, leaveOut,
                              c.matching);
            });
        }
        // The update covers the whole store, not just this counter, and the null test on
        // CB_CLOSEDATE lets a row be closed only once. With CB_OPOINT 100, CB_POINT 20, CB_RPOINT
        // 30 and CB_POINTADJUST 5, CB_TPOINT becomes 95. A null in any of the four makes the total
        // null.
        Step(kCustomerLogStep, [&] {
            // Only the days up to the one closing: a later day's log belongs
            // to the day end of that day.
            stock.ExecSQL(QStringLiteral("Update SAL_CUSTOMER_LOG set CB_CLOSEDATE = ?, "
                                         "CB_TPOINT = CB_OPOINT + CB_POINT - CB_RPOINT + CB_POINTADJUST "
                                         "Where CB_STORE = ? and CB_CLOSEDATE is null and CB_TRANSDATE <= ?"),
                          {in.closeDate, in.store, in.closeDate});
        });
        Step(kStockResetStep, [&] { ResetDailyStockSales(in); });
        // Must come before the next step: it adds the roll to CTR_AUDITLST, and WriteCounterAudit
        // then reads the counter's row with that text in it.
        Step(kAuditRollStep, [&] { ArchiveAuditRollText(in); });
        Step(kCounterAuditStep, [&] { WriteCounterAudit(in); });
        Step(kActivitiesStep, [&] {
            // Takes the last entry of kCopies, the one the loop above skips because it goes to the
            // history database.
            const TCopy &c = kCopies[std::size(kCopies) - 1];
            CopyTableRows(front, QString::fromLatin1(c.table), history, QString::fromLatin1(c.table),
                          QString::fromLatin1(c.condition), {in.store, in.counter}, false);
        });
        // Stands after the table copies and the audit record, which still read the counter's data.
        // Moved ahead of WriteCounterAudit, it would empty CTR_AUDITLST before the history had it.
        Step(kClearStep, [&] {
            // The audit list went into the counter's audit copy.
            front.ExecSQL(QStringLiteral("Update POS_COUNTER set CTR_AUDITLST = NULL Where CTR_STORE = ? and "
                                         "CTR_CODE = ?"),
                          {in.store, in.counter});
            front.ExecSQL(QStringLiteral("Execute Procedure PRCCLOSINGCLEAR(?, ?, ?)"),
                          {in.store, in.counter, QStringLiteral("SP")});
        });
        // The number moves on only after the audit copy has been taken. With CTR_ZCTRNO at 41, the
        // counter's row is read with 41 and then set to 42. A rollback brings back 41.
        Step(kZCounterStep, [&] {
            front.ExecSQL(QStringLiteral("Update POS_COUNTER set CTR_ZCTRNO = CTR_ZCTRNO + 1 Where CTR_STORE = ? "
                                         "and CTR_CODE = ?"),
                          {in.store, in.counter});
            builder.ZeroPayCodes(in.store, in.counter);
        });
        Step(kOutputsStep, [&] {
            // The texts are filled into a copy, as the input is const. Journal, print and mail
            // copy get the reading's text and the interface output gets its lines; an output with
            // another code keeps the text it came with.
            std::vector<TDayEndOutput> outputs = in.outputs;
            for (TDayEndOutput &o : outputs)
                if (o.code == closeout::kJournal || o.code == closeout::kPrint || o.code == closeout::kMailCopy)
                    o.text = reading.text();
                else if (o.code == closeout::kInterface)
                    o.text = closing::InterfaceOutputText(reading.interfaceLines);
            RecordOutputs(front, in.store, in.counter, in.closeDate, outputs);
        });
        // The commit is a step of its own, so an error in it is reported and rolled back like any
        // other.
        Step(kCommitStep, [&] { tx->Commit(); });
    } catch (const TStepFailure &f) {
        // Undone before the messages are shown, so the transaction is not held open behind them.
        // There is nothing to undo when opening it was what failed.
        if (tx) tx->Rollback();
        ui::ShowError(QStringLiteral("Error Occur :") + f.text + kCrLf + QStringLiteral("System Abort !"));
        ui::ShowError(QStringLiteral("Day End Processing Fail on : ") + CloseOutSteps()[size_t(f.step)].label + kCrLf +
                      QStringLiteral("Operation Rollback !"));
        return false;
    }
    // The reading's files only for a day that closed. The day stays closed
    // when they cannot be written: the recorded reading prints and files
    // again from the database.
    try {
        builder.SaveZReport(reading, in.closeDate);
    } catch (const std::exception &e) {
        // Clears the temporary file that a broken write may have left. The result is not checked,
        // as the file need not be there.
        QFile::remove(AppFile(QStringLiteral("Log/TmpClose.Txt")));
        ui::ShowError(FailureText(e));
    }
    return true;
}

void TCloseOut::PostDayEpaySales(const TCloseOutInput &in) {
    TdmFBackEnd &be = m_till.BackEnd;
    // The :: calls the free function of the same name, which the method would otherwise hide. Its
    // result is kept in the member for Run to put into the reading's input.
    m_epayLine = ::PostDayEpaySales(be.DBEpay, be.DBGavo, be.dbGavAppData,
                                    {in.store, in.counter, in.userId, in.priceLevel, in.closeDate});
}

void TCloseOut::PostDummySale(const TCloseOutInput &in) {
    if (!m_settings.PostDummyRecord) return;
    TDatabase &front = m_till.BackEnd.DBGavo;
    const int lines = front
                          .SelectValue(QStringLiteral("Select count(*) from POS_SALESDTL Where SDTL_STORE = ? and "
                                                      "SDTL_CTRNO = ? and SDTL_STATUS <> ?"),
                                       {in.store, in.counter, QStringLiteral("SP")})
                          .toInt();
    // One line with a status other than "SP" is enough to make the dummy sale unnecessary. "SP"
    // lines do not count, matching the copy conditions, which leave them out as well.
    if (lines > 0) return;
    const auto counter = SelectRows(front,
                                    QStringLiteral("Select CTR_CODE, CTR_TRANSNO, CTR_RCPTNO from POS_COUNTER "
                                                   "Where CTR_STORE = ? and CTR_CODE = ?"),
                                    {in.store, in.counter});
    if (counter.empty()) throw EPosError(QStringLiteral("Counter Not Setup Yet !"));
    const QVariant code = counter[0][0], transNo = counter[0][1], rcptNo = counter[0][2];
    // Taken once, so that the sale and its line carry exactly the same time.
    const QDateTime now = Clock::Now();
    const QVariant zero(0), empty(QString(QLatin1String("")));
    InsertKnownColumns(front, QStringLiteral("POS_SALES"),
                       {{QStringLiteral("SALES_STORE"), in.store},
                        {QStringLiteral("SALES_CTRNO"), code},
                        {QStringLiteral("SALES_TRANSNO"), transNo},
                        {QStringLiteral("SALES_RCPTNO"), rcptNo},
                        {QStringLiteral("SALES_OPERID"), in.userId},
                        {QStringLiteral("SALES_DATETIME"), now},
                        {QStringLiteral("SALES_STATUS"), QStringLiteral("NS")},
                        {QStringLiteral("SALES_PRICELVL"), in.priceLevel},
                        {QStringLiteral("SALES_QTY"), zero},
                        {QStringLiteral("SALES_NETSALES"), zero},
                        {QStringLiteral("SALES_GROSS"), zero},
                        {QStringLiteral("SALES_SUMDISCBYMNY"), zero},
                        {QStringLiteral("SALES_CHANGE"), zero},
                        {QStringLiteral("SALES_SUBTOTALDISCPCN"), zero},
                        {QStringLiteral("SALES_SUBTOTALDISCMNY"), zero},
                        {QStringLiteral("SALES_PAID"), zero},
                        {QStringLiteral("SALES_COMPLETE"), QStringLiteral("T")},
                        {QStringLiteral("SALES_SHIFT"), in.shift},
                        {QStringLiteral("SALES_UPDATE"), QStringLiteral("T")}});
    // The line belongs to the sale above through the same store, counter and transaction number,
    // and is its only one, with sequence number 1. Its status "NS" differs from "SP", so the copy
    // to the store's database takes it.
    QList<QPair<QString, QVariant>> line = {{QStringLiteral("SDTL_STORE"), in.store},
                                            {QStringLiteral("SDTL_CTRNO"), code},
                                            {QStringLiteral("SDTL_TRANSNO"), transNo},
                                            {QStringLiteral("SDTL_SEQNO"), 1},
                                            {QStringLiteral("SDTL_STATUS"), QStringLiteral("NS")},
                                            {QStringLiteral("SDTL_DATETIME"), now},
                                            {QStringLiteral("SDTL_SALES_DATETIME"), now},
                                            {QStringLiteral("SDTL_CHANGEPRICE"), QStringLiteral("F")},
                                            {QStringLiteral("SDTL_MIXMATCH"), QStringLiteral("F")},
                                            {QStringLiteral("SDTL_DISCOUNTABLE"), QStringLiteral("F")},
                                            {QStringLiteral("SDTL_COMMTYPE"), QStringLiteral("N")},
                                            {QStringLiteral("SDTL_UPDATE"), QStringLiteral("T")},
                                            {QStringLiteral("SDTL_SALES_OPERID"), in.userId},
                                            {QStringLiteral("SDTL_SALES_RCPTNO"), rcptNo},
                                            {QStringLiteral("SDTL_SALES_PRICELVL"), in.priceLevel}};
    for (const char *c : {"SDTL_PLUNO", "SDTL_BARCODE", "SDTL_SHORTDESC", "SDTL_UOM", "SDTL_PLULINKID", "SDTL_ALU",
                          "SDTL_ITEMTYPE", "SDTL_DTLLINK", "SDTL_ALTBARCODE"})
        line.append({QString::fromLatin1(c), empty});
    for (const char *c :
         {"SDTL_QTY", "SDTL_SELLPRICE", "SDTL_DISCBYPCN", "SDTL_DISCBYMNY", "SDTL_PREMIUM", "SDTL_DISCAMT",
          "SDTL_NETPRICE", "SDTL_COMMISSION", "SDTL_PROFIT", "SDTL_CHANGEPRC", "SDTL_UNITCOST", "SDTL_DISCSUBTOTAL"})
        line.append({QString::fromLatin1(c), zero});
    InsertKnownColumns(front, QStringLiteral("POS_SALESDTL"), line);
    // The dummy sale used the counter's current numbers, so both move on by one. With CTR_TRANSNO
    // 120 and CTR_RCPTNO 88, the sale is stored under 120 and 88 and the counter goes to 121 and
    // 89. Without this, the next sale would meet the same numbers.
    front.ExecSQL(QStringLiteral("Update POS_COUNTER set CTR_RCPTNO = CTR_RCPTNO + 1, CTR_TRANSNO = CTR_TRANSNO + 1 "
                                 "Where CTR_STORE = ? and CTR_CODE = ?"),
                  {in.store, in.counter});
}

void TCloseOut::ResetDailyStockSales(const TCloseOutInput &in) {
    if (!m_settings.LastCloseTerminal) return;
    // The last counter of the store to close resets the store's daily sale
    // sums, with the day it closes: a failed day end leaves them.
    TDatabase &stock = m_till.BackEnd.dbGavStkData;
    const TDatabase::TableInfo &info = stock.GetTableInfo(QStringLiteral("STK_MOVEMENT"));
    QStringList sets;
    // Only columns the table has are named. If S_DSALE and S_DSALE_AMT are the only ones present,
    // the set list reads "S_DSALE = 0, S_DSALE_AMT = 0".
    for (const char *c : {"S_DSALE", "S_DSALE_COST", "S_DSALE_DISC", "S_DSALE_AMT", "S_DHMSALE"})
        if (HasColumn(info, QString::fromLatin1(c))) sets << QString::fromLatin1(c) + QStringLiteral(" = 0");
    // With no column to reset, the statement would have an empty set list and fail the whole day
    // end.
    if (sets.isEmpty()) return;
    stock.ExecSQL(QStringLiteral("Update STK_MOVEMENT set %1 Where S_STORE = ?").arg(sets.join(QStringLiteral(", "))),
                  {in.store});
}

void TCloseOut::ArchiveAuditRollText(const TCloseOutInput &in) {
    if (in.auditRollFile.isEmpty()) return;
    QFile file(in.auditRollFile);
    // No file name, or no file, means there is no roll to keep and the close goes on. A file that
    // exists but cannot be opened fails the step, so its text is not dropped unnoticed.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly))
        throw EPosError(QStringLiteral("Cannot read %1: %2").arg(in.auditRollFile, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Each line ends in CR LF, whatever the file's last line did.
    text.replace(kCrLf, QStringLiteral("\n"));
    // Takes off one line end, so that split gives no extra empty line. "A\nB" and "A\nB\n" both
    // come out as A and B, each followed by CR LF, while a blank line at the end of the file is
    // kept.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    text = text.split(QLatin1Char('\n')).join(kCrLf) + kCrLf;
    TDatabase &front = m_till.BackEnd.DBGavo;
    const auto rows =
        SelectRows(front, QStringLiteral("Select CTR_AUDITLST from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
                   {in.store, in.counter});
    // A counter without a row is not reported here. WriteCounterAudit, the next step, raises the
    // error for it.
    if (rows.empty()) return;
    // The new text goes after what the column already holds. A null there reads as empty text, so
    // the roll then stands alone.
    front.ExecSQL(QStringLiteral("Update POS_COUNTER set CTR_AUDITLST = ? Where CTR_STORE = ? and CTR_CODE = ?"),
                  {rows[0][0].toString() + text, in.store, in.counter});
}

void TCloseOut::WriteCounterAudit(const TCloseOutInput &in) {
    TDatabase &front = m_till.BackEnd.DBGavo;
    TDatabase &history = m_till.BackEnd.dbFrontPosCtr;
    QSqlQuery q(front.Connection());
    // Has to be set before exec to take effect. One row is read, so moving backwards is not
    // needed.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("Select * from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"));
    q.addBindValue(in.store);
    q.addBindValue(in.counter);
    if (!q.exec()) throw EDatabaseError(QStringLiteral("%1: %2").arg(front.AliasName(), q.lastError().text()));
    if (!q.next()) throw EPosError(QStringLiteral("Counter Not Setup Yet !"));
    const QSqlRecord row = q.record();
    const QString store = row.value(QStringLiteral("CTR_STORE")).toString();
    const QString code = row.value(QStringLiteral("CTR_CODE")).toString();
    const int found = history
                          .SelectValue(QStringLiteral("Select count(*) from CTRAUDIT Where AUD_CLOSEDATE = ? and "
                                                      "AUD_STORE = ? and AUD_CODE = ?"),
                                       {in.closeDate, store, code})
                          .toInt();
    // The history holds one row for a closing date, store and counter. Closing the same counter
    // twice for one date therefore stops here, and the whole second close is rolled back.
    if (found > 0) throw EPosError(QStringLiteral("Record Found In Electronic Audit File !"));
    // Each AUD_ column takes the counter's CTR_ column of the same name.
    QList<QPair<QString, QVariant>> values{{QStringLiteral("AUD_CLOSEDATE"), in.closeDate}};
    for (const auto &c : history.GetTableInfo(QStringLiteral("CTRAUDIT")).columns) {
        // The closing date was put in above from the input. Letting it through could name the
        // column twice in the insert.
        if (!c.name.startsWith(QLatin1String("AUD_")) || c.name == QLatin1String("AUD_CLOSEDATE")) continue;
        // Dropping the four characters of "AUD_" leaves the common part, so AUD_ZCTRNO is looked
        // up as CTR_ZCTRNO.
        QString source = QStringLiteral("CTR_") + c.name.mid(4);
        // The shorter CTR_DESC serves only when the counter's table has no CTR_DESCRIPTION.
        if (row.indexOf(source) < 0 && c.name == QLatin1String("AUD_DESCRIPTION")) source = QStringLiteral("CTR_DESC");
        // An audit column with no counterpart is left out of the insert, so the database decides
        // its value.
        if (row.indexOf(source) >= 0) values.append({c.name, row.value(source)});
    }
    // Ends the read on the counter's table before the steps that follow update the same row.
    q.finish();
    InsertKnownColumns(history, QStringLiteral("CTRAUDIT"), values);
}
