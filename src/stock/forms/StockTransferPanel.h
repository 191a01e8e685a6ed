#pragma once
// The document exchange part of a stock screen: the note panel of the
// document page (the ".txt" files fetched and waiting, a download button
// and the screen's own action on the chosen file) and the FTP part of the
// settings page (server, user, masked password, folder, the transfer out's
// upload-at-posting switch, "Update", and the log of the transfers).
//
// A transfer runs on a worker thread, so the screen stays live: only one at
// a time per panel, the download button disabled meanwhile, its log lines
// and the files fetched shown on the screen's thread once it ended; a
// transfer that did not complete is told. A transfer asked for while one
// runs (the note after a posting) follows it. Closing the screen waits for
// a transfer still running (its network steps give up after the server's
// time-out).
#include "stock/StockExchange.h"

#include <QString>
#include <QWidget>
#include <mutex>
#include <optional>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

struct TStockTransferPanelKind {
    stock::TExchangeScreen Screen = stock::TExchangeScreen::Receiving;
    QString NoteCaption;     // "Transfer out note.", "Receiving note."
    QString DownloadCaption; // "Download"
    QString DownloadHint;
    QString ActionCaption; // "IMPORT TO RECEIVING", "READ"
    // The settings page's check box for POSTING_UPLOAD_TRANSFER ("Posting
    // with upload transfer"); empty: none, and the key is not written.
    QString PostingUploadCaption;
};

class TStockTransferPanel : public QWidget {
    Q_OBJECT
public:
    // home: the program folder; kelvIni: the path of Kelv.ini; homeStore:
    // whose files are fetched. This widget is the note panel (the screen
    // places it); the FTP settings go into settingsPage's layout.
    TStockTransferPanel(const TStockTransferPanelKind &kind, const QString &home, const QString &kelvIni,
                        const QString &homeStore, QWidget *settingsPage, QWidget *parent = nullptr);
    ~TStockTransferPanel() override;

    const stock::TExchangeFolders &Folders() const { return m_folders; }
    // [FTP_SERVER_DOC] as Kelv.ini holds it now.
    stock::TDocFtpSettings Settings() const;

    // Sends what waits in the upload folder and, with fetch, fetches; waits
    // up to waitMs for another transfer of the home (the buttons
    // stock::kDocTransferWaitMs, the opening 0). Without a server nothing
    // runs and nothing is told: a log line says so.
    void StartTransfer(bool fetch, int waitMs);
    bool Running() const { return m_running; }

    // The download folder's files into the list and the log.
    void ListFiles();
    // The chosen file's name; empty when none.
    QString SelectedFile() const;
    void AddLog(const QStringList &lines);
    // "Update": the edits into Kelv.ini, "Update.", back to the document.
    void UpdateSettings();

    // The note panel.
    QLabel *lblNote = nullptr;
    QListWidget *lstFiles = nullptr;
    QPushButton *btnDownload = nullptr, *btnAction = nullptr;
    // The settings page.
    QLineEdit *edServer = nullptr, *edUser = nullptr, *edPassword = nullptr, *edLocation = nullptr;
    QCheckBox *cbPostingUpload = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPlainTextEdit *memLog = nullptr;

signals:
    // The action button, with the chosen file (empty when none).
    void ActionClicked(const QString &fileName);
    // A transfer started or ended: the screen's own buttons that start one
    // follow the download button.
    void TransferRunning(bool running);
    // On the screen's thread, once the log and the list show the result:
    // what was sent (the transfer out marks those headers) and fetched. A
    // failure has been told already.
    void TransferFinished(const stock::TDocTransfer &result);
    // "Update" wrote the settings: the screen goes back to its document.
    void SettingsUpdated();

private:
    void BuildSettings(QWidget *settingsPage);
    void Run(bool fetch, int waitMs);
    // On the screen's thread: shows the result of the transfer that ended.
    void ShowResult();
    void Join();

    TStockTransferPanelKind m_kind;
    QString m_home, m_kelvIni, m_store;
    stock::TExchangeFolders m_folders;
    std::thread m_worker;
    std::mutex m_lock;
    std::optional<stock::TDocTransfer> m_result; // under m_lock
    bool m_running = false;
    // A transfer asked for while one ran: whether it fetches.
    std::optional<bool> m_next;
};
