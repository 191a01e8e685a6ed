#pragma once
// The transfer out screen: goods the home store sends to another store.
// Beside the shared document screen it sends the posted transfer to the
// other store as a transfer file over FTP ("UPLOAD", or at once after the
// posting), mails it, takes lines pasted from a spreadsheet, and fetches
// and reads the short and over notes the receiving stores send back.
//
// Transfers run on the transfer panel's worker thread, one at a time, so
// the screen stays live while the server is slow or gone; a header is
// marked "UPLOAD-ED" only once the server confirmed its file. A file not
// sent waits in Log/Upload_Trf and goes with the screen's next transfer.
#include "stock/StockExchange.h"
#include "stock/forms/frm_StockDocument.h"

class QPushButton;
class TStockTransferPanel;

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
    // "READ": the chosen note, moved to Read and shown in the memo viewer.
    void ReadNote();
    // "Email" and "Excel_In".
    void EmailDocument();
    void ExcelIn();

    // A transfer is running on the worker thread.
    bool Transferring() const;

    TStockTransferPanel *transferPanel = nullptr;
    QPushButton *btnUpload = nullptr, *btnEmail = nullptr, *btnExcelIn = nullptr;

protected:
    void DocumentPosted(const TStockHeader &header) override;

private:
    // The headers of the files the server took are marked; the one shown
    // is read again.
    void TransferFinished(const stock::TDocTransfer &result);
    bool PostingUploads() const;

    stock::TExchangeFolders m_folders;
};
