#pragma once
// The day end of one counter: everything the day-end screen decides, with
// the screen itself reduced to a view it reports to.
//
// The close-out of the day is one transaction over the front POS, stock and
// history databases: the Z reading's totals, the close date, the close
// information, the copies of the day, the customer log, the counter's audit
// copy, the clearing of the front tables, the Z number and the list of what
// remains to be done once the day is closed (the outputs: the reading's
// journal and audit-roll entries, the print, live data, the e-payment
// program, interface files and their upload, mail, the stock file, the
// batch). Either all of it commits or none of it does.
//
// The outputs are kept in the front POS database (POS_EODOUTPUT) and marked
// done one by one, so an output that a stop or a failure left undone is
// finished when the day end of the counter is made again, and a finished one
// is never done a second time. One failed output never keeps the others from
// running.
#include "closing/DayEndSettings.h"
#include "closing/MailOut.h"
#include "closing/ZReading.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

struct TTillContext;

// Which of the screen's controls may be used.
struct TDayEndControls {
    bool run = true;     // OK: starts the day end
    bool history = true; // EOD Check
    bool close = true;   // Close
    bool date = true;    // the closing date picker
};

// The day-end screen as the day end sees it. ShowProgress (of
// IClosingProgress) shows "Processing ..." with the step's text and lets the
// screen repaint; it never waits. The mail-out of the report files shows its
// lines in the window of its own that the screen opens for it; a view
// without one has them as progress steps.
class IDayEndView : public IClosingProgress, public IMailOutWindow {
public:
    TMailOutResult SendMailOutFiles(const TMailOutSettings &settings) override;
    // The e-payment total line of the reading (LabelEPAYTRX).
    virtual void SetEpayLine(const QString &line) = 0;
    // The closing history beside the transaction dates; hidden again by
    // HideHistory. While they show, the day end cannot be started.
    virtual void ShowHistory(const QStringList &closings, const QStringList &transactionDates) = 0;
    virtual void HideHistory() = 0;
    // Prints the closing text of the file (a full path) on the 80-column
    // closing page; false when it was not printed.
    virtual bool PrintClosingReport80(const QString &path) = 0;
    // The closing text of textFile as a PDF at pdfFile (interface 1's
    // landlord takes it); false when it was not written, the reason told.
    virtual bool WriteClosingReportPdf(const QString &textFile, const QString &pdfFile) = 0;
    virtual void EnableButtons(const TDayEndControls &controls) = 0;
};

// Shows nothing and answers no; a view that wants one thing overrides it.
class TNullDayEndView : public IDayEndView {
public:
    void ShowProgress(const QString &) override {}
    void SetEpayLine(const QString &) override {}
    void ShowHistory(const QStringList &, const QStringList &) override {}
    void HideHistory() override {}
    bool PrintClosingReport80(const QString &) override { return false; }
    bool WriteClosingReportPdf(const QString &, const QString &) override { return false; }
    void EnableButtons(const TDayEndControls &) override {}
};

// How the day end was opened.
struct TDayEndRequest {
    bool fromMainMenu = true; // otherwise the screen closes itself after a completed day end
    bool automatic = false;   // after the last shift: no confirmation, started by the screen's timer
    bool printReport = true;  // interactive day ends always print
    QDate closeDate;          // automatic day ends: the business date; invalid: today
};

// What the screen shows from its creation.
struct TDayEndLabels {
    QString store;       // lblStore: code, or code and name
    QString terminal;    // lblTerminal: counter code, or code and workstation name
    QString location;    // lblLocation: the stock database's server in capitals, "LOCAL" for this machine
    QString suspendRecs; // lblSuspendRec: the count of suspended sales
};

class TDayEnd {
public:
    // Brings the loan-out lines up to date, reads the counter, the labels and
    // the settings, makes the folders under the home, makes sure the extra
    // pay-code rows exist, and finishes the outputs an earlier day end of the
    // counter left undone. Raises on a database error or a folder that
    // cannot be made.
    TDayEnd(const TTillContext &till, IDayEndView &view, const TDayEndRequest &request);
    ~TDayEnd();
    TDayEnd(const TDayEnd &) = delete;
    TDayEnd &operator=(const TDayEnd &) = delete;

    const TDayEndLabels &Labels() const { return m_labels; }
    const TDayEndSettings &Settings() const { return m_settings; }
    const TDayEndRequest &Request() const { return m_request; }
    QString StoreCode() const { return m_store; }
    QString StoreName() const { return m_storeName; }
    QString CounterCode() const { return m_counter; }
    int ZNumberAtCreation() const { return m_zNumber; }
    int SuspendedCount() const { return m_suspended; }
    bool LoansPresent() const { return m_loans; }
    // The "Stock EOD Closing" box (written back at the run).
    bool StockEodClosing() const { return m_stockEod; }
    void SetStockEodClosing(bool on) { m_stockEod = on; }

    // The business date to close; today when the request gave none.
    QDate CloseDate() const { return m_closeDate; }
    void SetCloseDate(const QDate &date) { m_closeDate = date; }
    // "dd-MMM-yyyy" for lblCloseDate.
    QString CloseDateLabel() const;

    // The OK button's first focus after the screen shows enters the run and
    // ends there: true once, and the caller does nothing.
    bool IgnoreFirstEnter();

    // The day end: checks, confirmation, the close-out, then the outputs.
    // True when the day closed. Messages go through the ui service; a
    // refusal or failure has been told when it returns false. Only Close is
    // usable afterwards, whatever the outcome.
    bool Run();

    // The counter's over or short of the closing date: the end-of-shift
    // activity rows.
    double DayOverShortTotal();

    // The closing history: the counter's closed days, newest first, and the
    // sale dates still in the front tables, oldest first; 29 rows at most,
    // "Date : More ..." in place of a 30th.
    QStringList ClosingHistoryLines();
    QStringList TransactionDateLines();
    // EOD Check: shows both lists, or hides them when they show.
    void ToggleHistory();
    bool HistoryShown() const { return m_historyShown; }
    // Print: the closing history into "Log/tEODCheck.txt", printed unless
    // receipts are printed on 80-column pages.
    void PrintClosingHistory(const QStringList &lines);

    // Finishes the outputs of the counter's closed days that are still
    // undone (the creation calls it); returns how many it finished.
    int ResumePendingOutputs();

private:
    bool Checks();
    bool RunCloseOut();
    void NotifyCrmDayEnd();
    void RunBackup();
    QStringList HistoryFooter() const;
    // The counter's audit-roll file; empty when store or counter cannot name a file.
    QString AuditRollFile() const;

    const TTillContext &m_till;
    IDayEndView &m_view;
    TDayEndRequest m_request;
    TDayEndSettings m_settings;
    TDayEndLabels m_labels;
    QString m_store, m_storeName, m_counter, m_userId, m_userName;
    int m_zNumber = 0;
    int m_suspended = 0;
    bool m_loans = false;
    bool m_stockEod = false;
    bool m_ignoreFirstEnter = true;
    bool m_historyShown = false;
    bool m_ran = false;
    QDate m_closeDate;
    QString m_epayLine;
};
