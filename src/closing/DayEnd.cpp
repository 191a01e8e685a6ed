/*
 * Runs a counter's day end in two stages: the day is closed first, then the outputs recorded for
 * it are worked off one by one. The constructor gathers the counter's state and resumes outputs
 * left pending. Run passes through Checks into RunCloseOut, which lists the outputs, gives them to
 * TCloseOut and, once the day is closed, calls ResumePendingOutputs again. That method takes its
 * work from the front database, so an output recorded on an earlier day follows the same path as a
 * fresh one. The flags m_ran and m_historyShown decide whether a run may start and which buttons
 * are usable.
 */
#include "closing/DayEnd.h"

#include "closing/CloseOut.h"
#include "closing/ClosingRules.h"
#include "closing/CloseOutOutputs.h"
#include "closing/ClosingFiles.h"
#include "closing/ClosingHistory.h"
#include "closing/DayEpayPosting.h"
#include "closing/InterfaceFiles.h"
#include "closing/InterfaceUpload.h"
#include "closing/MailOut.h"
#include "closing/StockEodFile.h"
#include "devices/TillContext.h"
#include "payment/CrmExchange.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/DatabaseLocation.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "sale/u_threadStkbal.h"
#include "shell/FileRoutines.h"
#include "shell/KelvKeys.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A code without a line here is shown as it stands, so a new output kind still gets a progress
// text.
QString OutputProgress(const QString &code) {
    using namespace closeout;
    if (code == kJournal) return QStringLiteral("Journal And Audit Roll...");
    if (code == kRollArchive) return QStringLiteral("Archiving Audit Roll...");
    if (code == kRollRemove) return QStringLiteral("Removing Audit Roll...");
    if (code == kPrint) return QStringLiteral("Printing Day End Report...");
    if (code == kLiveData) return QStringLiteral("Live Data...");
    if (code == kSettings) return QStringLiteral("Day End Settings...");
    if (code == kEpayProgram) return QStringLiteral("E-Payment Day End...");
    if (code == kInterface) return QStringLiteral("Interface Files...");
    if (code == kUpload) return QStringLiteral("Uploading Interface Files...");
    if (code == kMailCopy) return QStringLiteral("E-Mail Report Copy...");
    if (code == kMail) return QStringLiteral("Sending E-Mail...");
    if (code == kStockFile) return QStringLiteral("Stock EOD File...");
    if (code == kBatch) return QStringLiteral("Batch After Day End...");
    return code;
}

} // namespace

// The order of the steps counts. POS_COUNTER supplies m_counter, which the suspended and loan
// counts below need, and ResumePendingOutputs needs store, counter, store name and settings, so it
// comes last.
TDayEnd::TDayEnd(const TTillContext &till, IDayEndView &view, const TDayEndRequest &request)
    : m_till(till), m_view(view), m_request(request) {
    // Connected first, because the steps below read the databases; connections already open are
    // left as they are.
    TdmFBackEnd &be = m_till.BackEnd;
    if (!be.DatabasesConnected()) be.ConnectDatabases();
    TDatabase &front = be.DBGavo;
    TDatabase &stock = be.dbGavStkData;

    m_store = m_till.System.StoreCode;
    m_userId = m_till.System.UserID;
    m_userName = m_till.System.UserName;
    m_closeDate = m_request.closeDate.isValid() ? m_request.closeDate : Clock::Today();

    // The loan-out lines the back office keeps: their update flags come back
    // to the till.
    for (const QVariantList &sale :
         SelectRows(stock,
                    QStringLiteral("Select SALES_TRANSNO from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? "
                                   "and SALES_STATUS = ?"),
                    {m_store, m_till.System.CounterCode, QStringLiteral("LO")}))
        for (const QVariantList &line :
             SelectRows(stock,
                        QStringLiteral("Select SDTL_SEQNO, SDTL_UPDATE from POS_SALESDTL Where SDTL_STORE = ? and "
                                       "SDTL_CTRNO = ? and SDTL_TRANSNO = ?"),
                        {m_store, m_till.System.CounterCode, sale[0]}))
            front.ExecSQL(QStringLiteral("Update POS_SALESDTL set SDTL_UPDATE = ? Where SDTL_STORE = ? and "
                                         "SDTL_CTRNO = ? and SDTL_TRANSNO = ? and SDTL_SEQNO = ?"),
                          {line[1], m_store, m_till.System.CounterCode, sale[0], line[0]});

    // Where the day goes, as the shop knows it: the office server by its
    // name, or this machine; never a file's path.
    const QString server = ServerOfLocation(stock.Location());
    m_labels.location = server.isEmpty() ? QStringLiteral("LOCAL") : server.toUpper();
    m_labels.store = m_store;
    const auto storeRow =
        SelectRows(be.dbGavSysData, QStringLiteral("Select M_DESC from MAS_STORE Where M_CODE = ?"), {m_store});
    // Without a MAS_STORE row the label stays the bare code and m_storeName stays empty. The name
    // is needed later too: it goes into the file name of the mail copy.
    if (!storeRow.empty()) {
        m_storeName = storeRow[0][0].toString().trimmed();
        m_labels.store = m_store + QLatin1Char(' ') + m_storeName;
    }
    const auto counterRow = SelectRows(
        front, QStringLiteral("Select CTR_CODE, CTR_ZCTRNO from POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
        {m_store, m_till.System.CounterCode});
    // From here on m_counter is the trimmed code of the row, not the till's own setting. Without a
    // row it stays empty and the Z number stays 0.
    if (!counterRow.empty()) {
        m_counter = counterRow[0][0].toString().trimmed();
        m_zNumber = counterRow[0][1].toInt();
    }
    m_labels.terminal = m_counter;
    const auto workstation =
        SelectRows(be.dbGavAppData, QStringLiteral("Select M_DESC from MAS_WORKSTATION Where M_CODE = ?"), {m_counter});
    if (!workstation.empty()) m_labels.terminal = m_counter + QLatin1Char(' ') + workstation[0][0].toString().trimmed();

    // Counted once, here: both the label and the refusal in Checks use this number.
    m_suspended = front
                      .SelectValue(QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and "
                                                  "SALES_CTRNO = ? and SALES_STATUS = ?"),
                                   {m_store, m_counter, QStringLiteral("SP")})
                      .toInt();
    m_labels.suspendRecs = QString::number(m_suspended);
    // A sale of either status, LO or LR, sets the flag, which the close-out receives as
    // loansPresent.
    m_loans = front
                  .SelectValue(QStringLiteral("Select count(*) from POS_SALES Where SALES_STORE = ? and "
                                              "SALES_CTRNO = ? and SALES_STATUS in (?, ?)"),
                               {m_store, m_counter, QStringLiteral("LO"), QStringLiteral("LR")})
                  .toInt() > 0;

    m_settings = ReadDayEndSettings(*m_till.Settings.Paths.KelvIniFile, m_till.Settings.Paths.AppPath);
    // The box starts from the saved setting. The screen may change m_stockEod until Checks writes
    // it back, and the stock file is queued by m_stockEod, not by m_settings.
    m_stockEod = m_settings.StockEodClosing;

    files::MakeFolder(AppFile(QStringLiteral("Log/EODS")));
    TZReadingBuilder(m_till, m_settings, m_view).EnsureExtraPayCodes();

    ResumePendingOutputs();
}

TDayEnd::~TDayEnd() = default;

// The C locale keeps the month name English whatever the language of the till: the fifth of March
// starts "05-Mar-".
QString TDayEnd::CloseDateLabel() const { return QLocale::c().toString(m_closeDate, QStringLiteral("dd-MMM-yyyy")); }

bool TDayEnd::IgnoreFirstEnter() {
    if (!m_ignoreFirstEnter) return false;
    m_ignoreFirstEnter = false;
    return true;
}

// Takes m_closeDate as it is at the call, so after SetCloseDate the sum is that of the new date.
double TDayEnd::DayOverShortTotal() {
    return closing::DayOverShort(m_till.BackEnd.DBGavo, m_store, m_counter, m_closeDate);
}

// Refused while the history shows and once a run has got past its checks. A failed check leaves
// m_ran false, so the cashier can remove the cause and press OK again with the same object.
bool TDayEnd::Run() {
    if (m_ran || m_historyShown) return false;
    // EAbort ends the run without a message; any other standard exception is shown first. Both
    // give false.
    try {
        if (!Checks()) return false;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e));
        return false;
    }
    // Set before the close-out starts, so that a run that fails halfway is not started a second
    // time from this object.
    m_ran = true;
    // The values follow the field order of TDayEndControls: run, history, close, date. Nothing is
    // usable during the close-out, and afterwards only the third, Close.
    m_view.EnableButtons({false, false, false, false});
    bool closed = false;
    try {
        closed = RunCloseOut();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e));
    }
    m_view.EnableButtons({false, false, true, false});
    return closed;
}

// The confirmation comes last, so the cashier is asked only when no other check has stopped the
// run.
bool TDayEnd::Checks() {
    const TSysSettings &sys = m_till.Settings;
    if (m_settings.NoDayEndOnBackupMode && sys.Office.UsingBackupLocation) {
        ui::ShowWarning(QStringLiteral("Not Allow Day End Closing While System Running On Backup Mode !"));
        return false;
    }
    // An automatic day end without a report needs no printer and skips this. Otherwise a printer
    // not in use is only mentioned, while a port that cannot be claimed stops the run.
    if (!m_request.automatic || m_request.printReport) {
        if (!sys.Devices.DirectToPrinter) ui::ShowInfo(QStringLiteral("Printer Not In Use !"));
        if (!ClaimPrinterPort()) return false;
    }
    if (m_suspended != 0 && !m_settings.AllowSuspendedSales) {
        ui::ShowError(QStringLiteral("Access Denied !") + QStringLiteral("\n\r") + m_labels.suspendRecs +
                      QStringLiteral(" Suspend Record(s) Found."));
        return false;
    }
    // Saved before the confirmation, so the choice in the box is kept even when the cashier then
    // cancels.
    m_till.Settings.Paths.KelvIniFile->WriteBool(QStringLiteral("EOD_CLOSING"), QStringLiteral("STOCK_EOD_CLOSING"),
                                                 m_stockEod);
    // Both settings must be on. Each row the counter still has in POS_PAYMENT_EFT counts as
    // unsettled, whatever its date, so one row is enough to refuse.
    if (m_settings.UseEdc && m_settings.SettlementBeforeClosing) {
        const int unsettled = m_till.BackEnd.DBGavo
                                  .SelectValue(QStringLiteral("Select count(*) from POS_PAYMENT_EFT Where "
                                                              "EFT_STORE = ? and EFT_CTRNO = ?"),
                                               {m_store, m_counter})
                                  .toInt();
        if (unsettled > 0) {
            ui::ShowError(QStringLiteral("Please make sure you have done the credit card settlement before proceed !"));
            return false;
        }
    }
    // No result is looked at here: a date that is not accepted can stop the run only by an
    // exception, which Run turns into false.
    m_till.BackEnd.CheckCloseDate(m_closeDate);
    if (!m_request.automatic && ui::MessageBox(QStringLiteral("Confirm Process Day End Closing ?"),
                                               ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return false;
    return true;
}

// An EPosError of the exchange ends here as the text of the warning and does not reach
// RunCloseOut. An exception of an unrelated type would leave this method and end the run before
// the day is closed.
void TDayEnd::NotifyCrmDayEnd() {
    payment::TCrmExchange crm(files::SettingsPath(m_settings.CrmProgram), m_settings.CrmTimeoutSeconds);
    crm.KeepWindowsPainted(true);
    payment::TCrmRun run;
    try {
        run = crm.ReportDayEnd(m_store, m_counter);
    } catch (const EPosError &e) {
        run.Message = e.Message();
    }
    // The CRM gets its notice again at its own next run; the day end goes on.
    if (!run.Ok()) ui::ShowWarning(run.Message);
}

bool TDayEnd::RunCloseOut() {
    // A sale whose stock update a stop cut short leaves the counter with the
    // day: its items come off the stock first, or the day stays open.
    const TSysSettings &sys = m_till.Settings;
    if (OnlineStockInUse(sys.Paths.KelvIniFile.get(), sys.Office.UsingBackupLocation)) {
        // Zero means that no cut update is left. Any other value is the number of the transaction
        // that could not be finished, and it goes into the message.
        const int cut = FinishCutStkUpdates(m_till.BackEnd.DBGavo, m_till.BackEnd.dbGavStkData, m_store, m_counter,
                                            sys.Paths.AppPath);
        if (cut != 0) {
            ui::ShowError(QStringLiteral("The stock of transaction %1 could not be updated (Log/TrcTrhd.txt names "
                                         "why).\nThe day is not closed.")
                              .arg(cut));
            return false;
        }
    }
    if (m_settings.CrmOn) NotifyCrmDayEnd();
    // Tills without a local e-payment database skip this. Where the file exists, the database has
    // to be open again before the close-out starts, or the day stays open.
    if (QFile::exists(AppFile(QStringLiteral("Epay/EPAY.FDB")))) {
        m_view.SetEpayLine(QString());
        if (!ReopenEpayDatabase(m_till.BackEnd.DBEpay)) return false;
    }
    if (!m_epayLine.isEmpty()) m_view.SetEpayLine(m_epayLine);

    // Store, counter and date are given twice, to the close-out and to its reading. Both come from
    // the same members, so the printed report and the tables name the same day.
    TCloseOutInput in;
    in.store = m_store;
    in.counter = m_counter;
    in.userId = m_userId;
    in.shift = m_till.System.ShiftCode;
    in.priceLevel = m_till.System.DefaultPriceLevel;
    in.closeDate = m_closeDate;
    in.loansPresent = m_loans;
    in.reading.store = m_store;
    in.reading.counter = m_counter;
    in.reading.terminal = m_counter;
    in.reading.userName = m_userName;
    in.reading.shopLine = m_till.System.ShopName;
    in.reading.closeDate = m_closeDate;
    in.reading.zNumber = m_zNumber;
    in.reading.printEdc = m_settings.PrintEdcDetail;
    in.reading.epayLine = m_epayLine;
    // Summed before the close-out, because that clears front tables and the sum is read from the
    // front database.
    in.reading.dayOverShort = DayOverShortTotal();

    using namespace closeout;
    // When the codes cannot name a file, auditRollFile stays empty. The archive and the removal of
    // the roll are then left out below, and the closing itself goes on.
    if (m_settings.SaveAuditTrailEod) {
        in.auditRollFile = AuditRollFile();
        if (in.auditRollFile.isEmpty())
            ui::ShowWarning(QStringLiteral("Audit Roll Not Archived : Store Or Counter Code Not Usable In A File "
                                           "Name !"));
    }
    const bool print = !m_request.automatic || m_request.printReport;
    // The reading enters the audit roll once: the receipt printer keeps a
    // copy of what it prints at 40 columns; otherwise the journal's step.
    const bool printerKeepsIt = print && m_settings.ReceiptColumn != 80;
    // At 40 columns with printing on, the parameter is kJournalOnly and the journal step leaves
    // the audit roll alone. At 80 columns, or without a print, it is empty and the step writes the
    // text to both.
    in.outputs.push_back({kJournal, printerKeepsIt ? kJournalOnly : QString(), {}});
    if (!in.auditRollFile.isEmpty()) in.outputs.push_back({kRollArchive, {}, {}});
    if (print) {
        in.outputs.push_back(
            {kPrint, m_settings.ReceiptColumn == 80 ? QStringLiteral("80") : QStringLiteral("TEXT"), {}});
        // Queued only together with kRollArchive and kPrint. Its step waits until both are marked
        // done, so without either of them it would stay pending for good.
        if (!in.auditRollFile.isEmpty()) in.outputs.push_back({kRollRemove, {}, {}});
    }
    // The file name is recorded with the output, so a later resume still uses the one that was set
    // when the day was closed.
    if (m_settings.GavoLive && !m_settings.GavoLiveDataFile.trimmed().isEmpty())
        in.outputs.push_back({kLiveData, m_settings.GavoLiveDataFile.trimmed(), {}});
    in.outputs.push_back({kSettings, {}, {}});
    if (!files::EpayProgram().isEmpty()) in.outputs.push_back({kEpayProgram, m_userId, {}});
    // The Z number and the date go into the recorded parameter now, because an object that resumes
    // this output on a later day holds other values in its members.
    if (m_settings.InterfaceTo != 0)
        in.outputs.push_back(
            {kInterface, closing::InterfaceOutputParam(m_settings, m_closeDate, m_zNumber, m_counter), {}});
    if (closing::InterfaceUploads(m_settings.InterfaceTo) && !m_settings.FtpServer.isEmpty())
        in.outputs.push_back({kUpload, closing::UploadOutputParam(m_settings.InterfaceTo), {}});
    // SendEmailEod counts only inside SendEmailEodServer: the mail is never queued without the
    // copy queued before it.
    if (m_settings.SendEmailEodServer) {
        in.outputs.push_back({kMailCopy, {}, {}});
        if (m_settings.SendEmailEod) in.outputs.push_back({kMail, {}, {}});
    }
    if (m_stockEod) in.outputs.push_back({kStockFile, {}, {}});
    if (m_settings.ExecuteBatchAfterEod && !m_settings.BatchLocation.trimmed().isEmpty())
        in.outputs.push_back({kBatch, {}, {}});

    TCloseOut closeOut(m_till, m_settings, m_view);
    TZReading reading;
    const bool closed = closeOut.Run(in, reading);
    // Taken before the result is tested, so the line reaches the screen even when the day stayed
    // open.
    if (!closeOut.EpayLine().isEmpty()) m_view.SetEpayLine(m_epayLine = closeOut.EpayLine());
    if (!closed) return false;

    // The number finished is not looked at. An output that failed stays recorded, and the day
    // counts as closed all the same.
    ResumePendingOutputs();
    ui::ShowInfo(QStringLiteral("Day End Closing Completed !"));
    RunBackup();
    return true;
}

// The backup is not one of the recorded outputs: a failure is only warned about, and the next day
// end does not repeat it. A till without the program passes over it silently.
void TDayEnd::RunBackup() {
    if (!m_settings.RunBackupData) return;
    const QString program = AppFile(QStringLiteral("BackUtil.exe"));
    if (!QFile::exists(program)) return;
    if (!files::IsProgramFile(program)) {
        ui::ShowWarning(QStringLiteral("Backup Utility Not Executable : ") + QDir::toNativeSeparators(program));
        return;
    }
    process::Options options;
    options.keepEventsFlowing = true;
    const process::Result r = process::RunAndWait(program, {QStringLiteral("-A")}, options);
    // The exit code is named only when there is no error text: exit code 3 then reads "Backup
    // Utility Failed : exit code 3".
    if (!r.Succeeded())
        ui::ShowWarning(QStringLiteral("Backup Utility Failed : ") +
                        (r.error.isEmpty() ? QStringLiteral("exit code %1").arg(r.exitCode) : r.error));
}

// ---------------------------------------------------------------- outputs

TMailOutResult IDayEndView::SendMailOutFiles(const TMailOutSettings &settings) {
    TProgressMailOutStatus status(*this);
    return RunMailOut(settings, status);
}

// Both codes become parts of the path, hence the check. Usable codes S01 and 02 give
// Log/RCPT/S01/AUDITROLL/02_Audit.txt under the home folder.
QString TDayEnd::AuditRollFile() const {
    if (!files::IsSafeFileCode(m_store) || !files::IsSafeFileCode(m_counter)) return QString();
    return AppFile(QStringLiteral("Log/RCPT/") + m_store + QStringLiteral("/AUDITROLL/") + m_counter +
                   QStringLiteral("_Audit.txt"));
}

namespace {

// Later issues fill these; each is recorded and marked done like the others.
void WriteMailCopy(const TRecordedOutput &o, const TMailOutSettings &mail, const QString &store,
                   const QString &storeName, const QString &counter) {
    WriteReportMailCopy(mail.folder, MailCopyFileName(o.closeDate, store, storeName, counter), o.text);
}
// A day's file that is complete (now or already) or that the cashier
// declined is done; a failure is tried again at the next start.
void WriteStockEodFile(const TRecordedOutput &o, const TTillContext &till, const QString &store,
                       IClosingProgress &progress, bool ask) {
    // Abort leaves by EAbort, which the loop in ResumePendingOutputs catches without a message and
    // without marking the output done.
    if (TStockEodFile(till, store, progress).Run(o.closeDate, ask) == TStockEodOutcome::Failed) Abort();
}

// False both while the output is pending and when the day has no output of that kind.
bool OutputDone(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate,
                const QString &code) {
    return front
               .SelectValue(QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_STORE = ? and EO_CTRNO = ? "
                                           "and EO_CLOSEDATE = ? and EO_KIND = ? and EO_DONE = 'T'"),
                            {store, counter, closeDate, code})
               .toInt() > 0;
}

// The reading's text file, made again from the day's recorded reading when
// it is gone.
QString ClosingTextFile(TDatabase &front, const QString &store, const QString &counter, const QDate &closeDate) {
    const QString file = AppFile(QStringLiteral("Log/TmpClose.Txt"));
    if (QFile::exists(file)) return file;
    // The journal's row is the source because RunCloseOut queues that output for each closing,
    // whatever the settings.
    const QString text = front
                             .SelectValue(QStringLiteral("Select EO_TEXT from POS_EODOUTPUT Where EO_STORE = ? and "
                                                         "EO_CTRNO = ? and EO_CLOSEDATE = ? and EO_KIND = ?"),
                                          {store, counter, closeDate, closeout::kJournal})
                             .toString();
    QFile f(file);
    // With no recorded text nothing is written, and the caller gets a path without a file behind
    // it.
    if (!text.isEmpty() && (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0))
        throw EPosError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(file));
    return file;
}

// The day's archive name of the audit roll, with the time when the day has
// one already.
QString RollArchiveName(const QString &roll, const QString &counter, const QDate &closeDate) {
    // The archive lies beside the roll. Counter 02 gives "02_", eight digits of the date and
    // ".old"; if that name is taken, a second archive made at 14:30:05 has "_143005" before the
    // ending, so the first is not replaced.
    const QString folder = QFileInfo(roll).absolutePath() + QLatin1Char('/');
    const QString base = counter + QLatin1Char('_') + closeDate.toString(QStringLiteral("yyyyMMdd"));
    const QString name = folder + base + QStringLiteral(".old");
    if (!QFile::exists(name)) return name;
    return folder + base + QLatin1Char('_') + Clock::Now().toString(QStringLiteral("hhmmss")) + QStringLiteral(".old");
}

} // namespace

// Each output has its own try block, so one that raises stays pending for the next call while the
// loop goes on to the others. EAbort does this silently, other exceptions show their text.
int TDayEnd::ResumePendingOutputs() {
    TdmFBackEnd &be = m_till.BackEnd;
    TDatabase &front = be.DBGavo;
    // [SEND_MAIL] as it stands when the output is made.
    const auto mailOut = [this] {
        return ReadMailOutSettings(*m_till.Settings.Paths.KelvIniFile, m_till.Settings.Paths.AppPath);
    };
    int finished = 0;
    for (const TRecordedOutput &o : PendingOutputs(front, m_store, m_counter)) {
        using namespace closeout;
        m_view.ShowProgress(OutputProgress(o.code));
        try {
            if (o.code == kJournal) {
                be.WriteJournal(o.text);
                if (o.param != kJournalOnly) be.WriteAuditRoll(QStringLiteral("*") + o.text);
            } else if (o.code == kRollArchive) {
                const QString roll = AuditRollFile();
                // No roll file means nothing to archive, and the step counts as done. Renaming
                // moves the whole roll away, so what is printed next goes into a new file.
                if (!roll.isEmpty() && QFile::exists(roll)) {
                    const QString archive = RollArchiveName(roll, m_counter, o.closeDate);
                    if (!QFile::rename(roll, archive))
                        throw EPosError(QStringLiteral("Cannot rename %1 to %2")
                                            .arg(QDir::toNativeSeparators(roll), QDir::toNativeSeparators(archive)));
                }
            } else if (o.code == kPrint) {
                const QString file = AppFile(QStringLiteral("Log/TmpClose.Txt"));
                // The text file may be gone when the print is resumed later; the recorded text
                // replaces it.
                if (!QFile::exists(file)) {
                    QFile f(file);
                    if (!f.open(QIODevice::WriteOnly) || f.write(o.text.toUtf8()) < 0)
                        throw EPosError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(file));
                }
                // At 80 columns a print that fails stays pending. Otherwise it stays pending only
                // while DirectToPrinter is on: with no printer in use it counts as done, or it
                // would come back at each start.
                const bool printed = o.param == QLatin1String("80") ? m_view.PrintClosingReport80(file)
                                                                    : closing::PrintClosingText(file);
                // Not printed: told by the printer; printed at the next day end's start.
                if (!printed && (o.param == QLatin1String("80") || m_till.Settings.Devices.DirectToPrinter)) Abort();
            } else if (o.code == kRollRemove) {
                // The print writes the reading into a new roll file; it goes
                // once printed, and only when the day's roll is safe in its
                // archive.
                const int ready =
                    front
                        .SelectValue(QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_STORE = ? and "
                                                    "EO_CTRNO = ? and EO_CLOSEDATE = ? and EO_KIND in (?, ?) and "
                                                    "EO_DONE = 'T'"),
                                     {m_store, m_counter, o.closeDate, kRollArchive, kPrint})
                        .toInt();
                // The archive done but the print still pending gives 1, and the removal waits;
                // only 2 lets the roll go.
                if (ready < 2) Abort();
                const QString roll = AuditRollFile();
                if (!roll.isEmpty()) QFile::remove(roll);
            } else if (o.code == kLiveData) {
                be.RunLiveData(QStringLiteral("1"), o.param, o.closeDate);
            } else if (o.code == kSettings) {
                // Written as an output and not in Checks, so the shift flags change only after the
                // day has closed.
                TIniFile &kelv = *m_till.Settings.Paths.KelvIniFile;
                kelv.WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SREWA_JOB"),
                                 QStringLiteral("EOD"));
                kelv.WriteBool(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), true);
                kelv.WriteString(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_CLOSED"), QString());
            } else if (o.code == kEpayProgram) {
                // The parameter is the user who closed the day, who may not be the one at the till
                // when the output is resumed.
                StartEpayProgramDayEnd(m_store, m_counter, o.param);
            } else if (o.code == kInterface) {
                // The date and the parameter come from the record, while m_settings holds the
                // settings as they are now.
                closing::WriteInterfaceOutput(m_settings, o.param, o.text, o.closeDate, m_view,
                                              ClosingTextFile(front, m_store, m_counter, o.closeDate));
            } else if (o.code == kUpload) {
                // The day's files first: the upload waits for them.
                if (!OutputDone(front, m_store, m_counter, o.closeDate, kInterface)) Abort();
                // The upload gets the day on which it runs, not the recorded closing date.
                closing::UploadInterfaceFiles(m_settings, o.param, Clock::Today());
            } else if (o.code == kMailCopy) {
                WriteMailCopy(o, mailOut(), m_store, m_storeName, m_counter);
            } else if (o.code == kMail) {
                m_view.SendMailOutFiles(mailOut());
            } else if (o.code == kStockFile) {
                // The question is asked only in an interactive day end. What counts is how the
                // present screen was opened, not how the recorded day was closed.
                WriteStockEodFile(o, m_till, m_store, m_view, !m_request.automatic);
            } else if (o.code == kBatch) {
                const QString batch = files::SettingsPath(m_settings.BatchLocation);
                // The location is read from the present settings. If it was emptied since the
                // closing, or the file is gone, nothing is started and the output is done.
                if (!m_settings.BatchLocation.trimmed().isEmpty() && QFile::exists(batch)) {
                    if (!files::IsProgramFile(batch))
                        throw EPosError(QStringLiteral("Batch After Day End Not Executable : ") +
                                        QDir::toNativeSeparators(batch));
                    QString error;
                    // Started detached, so the output is done once the batch has started; how the
                    // batch ends is not waited for.
                    if (!process::StartDetached(batch, {}, QString(), &error))
                        throw EPosError(QStringLiteral("Batch After Day End : ") + error);
                }
            }
            // Reached only when the step has returned normally; an exception skips it and keeps
            // the output pending.
            MarkOutputDone(front, m_store, m_counter, o.closeDate, o.code);
            ++finished;
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            ui::ShowError(files::FailureText(e));
        }
    }
    return finished;
}

// ---------------------------------------------------------------- history

QStringList TDayEnd::HistoryFooter() const {
    return ClosingHistoryFooter(Clock::Now(), m_store, m_counter, m_userName);
}

// Closed days are read from the stock database, the dates of TransactionDateLines from the front
// database; the layout and the footer are the same for both.
QStringList TDayEnd::ClosingHistoryLines() {
    return ClosingHistoryList(QStringLiteral("EOD Close Date"),
                              ReadClosingRows(m_till.BackEnd.dbGavStkData, m_store, m_counter), HistoryFooter());
}

QStringList TDayEnd::TransactionDateLines() {
    return ClosingHistoryList(QStringLiteral("Transaction Date"),
                              ReadTransactionDateRows(m_till.BackEnd.DBGavo, m_store, m_counter), HistoryFooter());
}

void TDayEnd::ToggleHistory() {
    if (m_historyShown) {
        m_historyShown = false;
        m_view.HideHistory();
        // Before a run this gives all four controls back. After one, m_ran keeps the start and the
        // date picker locked while the history and Close stay usable.
        m_view.EnableButtons({!m_ran, true, true, !m_ran});
        return;
    }
    // Both lists are read before the flag is set, so a database error leaves the screen and
    // m_historyShown as they were.
    const QStringList closings = ClosingHistoryLines();
    const QStringList dates = TransactionDateLines();
    m_historyShown = true;
    m_view.ShowHistory(closings, dates);
    // The start and the date are locked while the lists show, matching the test of m_historyShown
    // in Run.
    m_view.EnableButtons({false, true, true, false});
}

void TDayEnd::PrintClosingHistory(const QStringList &lines) {
    const QString file = AppFile(QStringLiteral("Log/tEODCheck.txt"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EPosError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
    // The last line gets its line end too: two lines A and B are written as A, CR LF, B, CR LF.
    f.write((lines.join(kCrLf) + kCrLf).toUtf8());
    // Closed before printing, because the print is given only the path and has to find the
    // buffered lines in the file.
    f.close();
    if (m_settings.ReceiptColumn == 80) return;
    closing::PrintClosingText(file);
}
