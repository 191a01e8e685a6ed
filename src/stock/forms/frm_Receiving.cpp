/*
 * Builds the receiving variant of the stock document screen and ties a transfer panel to it. The
 * base class shows, edits and posts the document; the panel lists transfer files and runs
 * transfers. A chosen file is imported into the open document, which is then read back and shown
 * again. After a successful posting the base calls back here to print slips and write the short
 * and over note.
 */
#include "stock/forms/frm_Receiving.h"

#include "devices/TillContext.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"
#include "stock/StockSlip.h"
#include "stock/forms/StockTransferPanel.h"

#include <QLayout>
#include <QPushButton>

TStockScreenKind TfrmReceiving::Kind() {
    TStockScreenKind k;
    k.Type = stock::kReceiving;
    k.Caption = QStringLiteral("Stock Receiving");
    k.Title = QStringLiteral("STOCK RECEIVING");
    k.SupplierLabel = QStringLiteral("Receive From");
    k.UserLabel = QStringLiteral("Receive by");
    k.ShipCaption = QStringLiteral("Download details:-");
    k.ShipColumn = QStringLiteral("Download");
    k.UserPostColumn = false;
    // Makes the base show its Settings button and lets it open the page the panel is given below.
    k.SettingsLink = true;
    // Adds the Sent and Short Over Qty columns, which moves Quantity from column 2 to column 3.
    k.Receiving = true;
    return k;
}

TfrmReceiving::TfrmReceiving(const TTillContext &till, QWidget *parent)
    : TfrmStockDocument(till, Kind(), parent),
      m_folders(stock::ExchangeFolders(till.Settings.Paths.AppPath, stock::TExchangeScreen::Receiving)) {
    stock::MakeExchangeFolders(m_folders);
    TStockTransferPanelKind panel;
    panel.Screen = stock::TExchangeScreen::Receiving;
    panel.NoteCaption = QStringLiteral("Transfer out note.");
    panel.DownloadCaption = QStringLiteral("Download");
    panel.DownloadHint = QStringLiteral("Download transfer out");
    panel.ActionCaption = QStringLiteral("IMPORT TO RECEIVING");
    // The base constructor has already built both parent widgets by now.
    transferPanel = new TStockTransferPanel(panel, till.Settings.Paths.AppPath, till.System.KelvIni,
                                            Documents().Work().Store, settingsPage, sideArea);
    sideArea->layout()->addWidget(transferPanel);
    btnUpload = AddToolbarButton(QStringLiteral("Upload"), QStringLiteral("Upload receing short over note"));
    // AddToolbarButton connected its own handler first, so a cell still being typed is committed
    // before the transfer starts.
    connect(btnUpload, &QPushButton::clicked, transferPanel,
            [this] { transferPanel->StartTransfer(true, stock::kDocTransferWaitMs); });
    connect(transferPanel, &TStockTransferPanel::TransferRunning, btnUpload,
            [this](bool running) { btnUpload->setEnabled(!running); });
    connect(transferPanel, &TStockTransferPanel::ActionClicked, this, &TfrmReceiving::ImportChosenFile);
    connect(transferPanel, &TStockTransferPanel::SettingsUpdated, this, &TfrmStockDocument::ShowDocumentPage);

    transferPanel->ListFiles();
    // The opening does not wait for a transfer another screen is running.
    if (transferPanel->Settings().On()) transferPanel->StartTransfer(true, 0);
}

TfrmReceiving::~TfrmReceiving() = default;

void TfrmReceiving::ImportChosenFile() {
    // Pending header edits are saved before the header is copied, so the import works on current
    // values; a refused save stops it.
    if (!Document() || !SaveHeaderEdits()) return;
    TStockHeader header = *Document();
    QStringList log;
    const stock::TImportOutcome done =
        stock::ImportTransferFile(Documents(), header, m_folders, transferPanel->SelectedFile(), &log);
    // The log is shown before the outcome is tested, so an ignored file still leaves its messages.
    transferPanel->AddLog(log);
    if (done == stock::TImportOutcome::Ignored) return;
    Reshow();
    transferPanel->ListFiles();
}

// Runs only after the base has posted the document and read it again. SlipCopies(2) gives 2 with
// "40 Columns" ticked and 0 without.
void TfrmReceiving::DocumentPosted(const TStockHeader &header) {
    // Two slips once the posting's message is read.
    PrintStockSlip(Till(), header.Id, SlipCopies(2));
    // The short and over note goes back to the store that sent the goods;
    // one that cannot be sent now waits in the upload folder for the next
    // transfer.
    const stock::TShortOverNote note = stock::WriteShortOverNote(Documents(), header, m_folders.Upload);
    const bool imported = !header.ShipPost.trimmed().isEmpty();
    if (!note.Error.isEmpty()) {
        // A receiving typed in has no store to send its note to.
        if (imported) ui::ShowError(note.Error);
        return;
    }
    if (note.Items > 0 && transferPanel->Settings().On())
        transferPanel->StartTransfer(false, stock::kDocTransferWaitMs);
}
