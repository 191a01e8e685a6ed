#pragma once
// The day-end screen: the counter, the business date to close and the run's
// progress, with the closing history beside it. The day end itself
// (TDayEnd) decides everything; the screen is its view.
#include "closing/DayEnd.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmEODClose : public QDialog, public IDayEndView {
    Q_OBJECT
public:
    // Makes the day end for the till; raises what its making raises (a
    // database that cannot be read, a folder that cannot be made).
    TfrmEODClose(const TTillContext &till, const TDayEndRequest &request, QWidget *parent = nullptr);
    ~TfrmEODClose() override;

    TDayEnd &DayEnd() { return *m_dayEnd; }

    // ---- IDayEndView
    void ShowProgress(const QString &step) override;
    void SetEpayLine(const QString &line) override;
    void ShowHistory(const QStringList &closings, const QStringList &transactionDates) override;
    void HideHistory() override;
    bool PrintClosingReport80(const QString &path) override;
    bool WriteClosingReportPdf(const QString &textFile, const QString &pdfFile) override;
    void EnableButtons(const TDayEndControls &controls) override;
    // The mail-out window for the run.
    TMailOutResult SendMailOutFiles(const TMailOutSettings &settings) override;

    // ---- handlers
    void bbtnokClick();
    void FormShow();
    void Timer1Timer();
    void dtpClosingChange();
    void dxButton2Click();
    void btnPrintClick();
    // "Execute Stock EOD" of the box's pop-up menu: the stock file of the
    // screen's closing date; nothing while the box's panel is disabled.
    void ExecuteStockEOD1Click();

    QPushButton *dxButton1 = nullptr; // "OK"
    QPushButton *btnCancel = nullptr; // "Close"
    QPushButton *dxButton2 = nullptr; // "EOD Check"
    QPushButton *bbtnok = nullptr;    // hidden, as OK
    QPushButton *btnPrint = nullptr;  // "Print" of the closing history
    QDateEdit *dtpClosing = nullptr;
    QLabel *lblStore = nullptr, *lblTerminal = nullptr, *lblLocation = nullptr, *lblCloseDate = nullptr,
           *lblSuspendRec = nullptr, *LabelProc = nullptr, *lblFileName = nullptr, *LabelEPAYTRX = nullptr;
    QFrame *pnlClosingOptions = nullptr; // disabled: the boxes show their settings
    QCheckBox *cbStockEOD = nullptr, *cbRunBackupData = nullptr, *cbGavoLive = nullptr, *cbPrintEDC = nullptr;
    QMenu *pmStockEOD = nullptr; // the pop-up menu of cbStockEOD
    QAction *ExecuteStockEOD1 = nullptr;
    QFrame *Panel_KLIA = nullptr; // shown when an interface is chosen
    QComboBox *cbPOSInterface = nullptr;
    QLineEdit *EditKlia = nullptr;
    // The interface's FTP server as the settings give it; the password masked.
    QLineEdit *EditFtpServer = nullptr, *EditFtpUser = nullptr, *EditFtpPwd = nullptr, *EditFtpUpload = nullptr;
    QPlainTextEdit *Memo1 = nullptr, *Memo2 = nullptr;
    QTimer *Timer1 = nullptr;

public slots:
    // Close leaves the screen; while the day end runs there is nothing to
    // leave it with, and a request to close waits for the run's end.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void ShowLabels();
    void FirstEntry();
    void OkClicked();

    const TTillContext &m_till;
    std::unique_ptr<TDayEnd> m_dayEnd;
    bool m_shown = false;
    bool m_running = false;
    bool m_firstEntryDone = false;
};
