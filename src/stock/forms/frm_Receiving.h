#pragma once
// The stock receiving screen: goods the store receives, typed item by item
// or imported from a transfer file another store sent. Its transfer page
// fetches those files (on opening when a server is set, by "Download" and
// "Upload") and sends back the short and over note of a posted receiving.
#include "stock/StockExchange.h"
#include "stock/forms/frm_StockDocument.h"

class TStockTransferPanel;

class TfrmReceiving : public TfrmStockDocument {
    Q_OBJECT
public:
    // Raises EPosError "Cannot create " + the folder when one of the
    // exchange folders cannot be made: the screen does not open then.
    explicit TfrmReceiving(const TTillContext &till, QWidget *parent = nullptr);
    ~TfrmReceiving() override;
    static TStockScreenKind Kind();

    // "IMPORT TO RECEIVING": the chosen file into the receiving shown.
    void ImportChosenFile();

    TStockTransferPanel *transferPanel = nullptr;
    QPushButton *btnUpload = nullptr;

protected:
    void DocumentPosted(const TStockHeader &header) override;

private:
    stock::TExchangeFolders m_folders;
};
