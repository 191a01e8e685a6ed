#pragma once
// The transfer out screen: goods the home store sends to another store.
// Beside the shared document screen it sends the posted transfer to the
// other store as a transfer file over FTP ("UPLOAD", or at once after the
// posting), mails it, takes lines pasted from a spreadsheet, and fetches
// and reads the short and over notes the receiving stores send back.
//
// Transfers run on a worker thread, one at a time, so the screen stays live
// while the server is slow or gone; a header is marked "UPLOAD-ED" only
// once the server confirmed its file.
#include "stock/StockExchange.h"
#include "stock/forms/frm_StockDocument.h"

#include <QString>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QThread;

class TfrmTransferOut : public TfrmStockDocument {
    Q_OBJECT
public:
    // Raises EPosError "Cannot create " + the folder when one of the
    // screen's exchange folders cannot be made: the screen does not open.
    explicit TfrmTransferOut(const TTillContext &till, QWidget *parent = nullptr);
    ~TfrmTransferOut() override;
    static TStockScreenKind Kind();

    // "UPLOAD": the posted transfer shown, after the user's OK unless the
    // posting uploads ("Posting with upload transfer").
    void Upload();
    // "Download": sends what waits and fetches the notes addressed here.
    void Download();
    // "READ": the chosen note, moved to Read and shown in the memo viewer.
    void ReadNote();
    // "Email" and "Excel_In".
    void EmailDocument();
    void ExcelIn();
    // The settings page's "Update".
    void UpdateSettings();

    // A transfer is running on the worker thread.
    bool Transferring() const { return m_worker != nullptr; }

    QPushButton *btnUpload = nullptr, *btnEmail = nullptr, *btnExcelIn = nullptr;
    // "Receiving note." panel.
    QPushButton *btnDownload = nullptr, *btnRead = nullptr;
    QListWidget *lstNotes = nullptr;
    // Settings page.
    QLineEdit *edFtpServer = nullptr, *edUserName = nullptr, *edPassword = nullptr, *edLocation = nullptr;
    QCheckBox *chkPostingUpload = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPlainTextEdit *mmoLog = nullptr;

signals:
    // A transfer has ended and its outcome is shown.
    void TransferEnded();

protected:
    void DocumentPosted(const TStockHeader &header) override;
    void DocumentShown() override;

private:
    void BuildNotePanel();
    void BuildSettingsPage();
    stock::TDocFtpSettings Settings() const;
    QString Home() const;
    // Runs the transfer on the worker thread; fileName: the transfer file
    // just written (empty for a download).
    void StartTransfer(bool fetch, const QString &fileName, int waitMs);
    void TransferDone();
    void ListNotes();
    void Log(const QStringList &lines);

    stock::TExchangeFolders m_folders;
    QThread *m_worker = nullptr;
    struct TRunning;
    std::unique_ptr<TRunning> m_running;
    // A transfer file written while another transfer ran: sent next.
    QString m_queued;
};
