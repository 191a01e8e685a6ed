#include "stock/forms/frm_TransferOut.h"

#include "shell/forms/dlg_SendEmailContent.h"
#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"
#include "stock/StockPosting.h"
#include "stock/StockSlip.h"
#include "stock/TransferOut.h"
#include "stock/forms/StockTransferPanel.h"
#include "stock/forms/dlg_ExcelDoc.h"
#include "stock/forms/dlg_Memo.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>

namespace {

// The posting prints the slip twice: one copy goes with the goods.
constexpr int kPostedSlipCopies = 2;

} // namespace

TStockScreenKind TfrmTransferOut::Kind() {
    TStockScreenKind k;
    k.Type = stock::kTransferOut;
    k.Caption = QStringLiteral("Transfer Out");
    k.Title = QStringLiteral("TRANSFER OUT");
    k.StoreToLabel = QStringLiteral("Transfer to");
    k.UserLabel = QStringLiteral("Transfer by");
    k.ShipCaption = QStringLiteral("Upload details:-");
    k.TotalQtyCaption = QStringLiteral("Total Quantity:");
    k.ShipColumn = QStringLiteral("Upload");
    k.UserPostColumn = true;
    k.SettingsLink = true;
    return k;
}

TfrmTransferOut::TfrmTransferOut(const TTillContext &till, QWidget *parent)
    : TfrmStockDocument(till, Kind(), parent),
      m_folders(stock::ExchangeFolders(till.Settings.Paths.AppPath, stock::TExchangeScreen::TransferOut)) {
    stock::MakeExchangeFolders(m_folders);
    TStockTransferPanelKind panel;
    panel.Screen = stock::TExchangeScreen::TransferOut;
    panel.NoteCaption = QStringLiteral("Receiving note.");
    panel.DownloadCaption = QStringLiteral("Download");
    panel.DownloadHint = QStringLiteral("Download receiving note");
    panel.ActionCaption = QStringLiteral("READ");
    panel.PostingUploadCaption = QStringLiteral("Posting with upload transfer");
    transferPanel = new TStockTransferPanel(panel, till.Settings.Paths.AppPath, till.System.KelvIni,
                                            Documents().Work().Store, settingsPage, sideArea);
    sideArea->layout()->addWidget(transferPanel);

    btnUpload = AddToolbarButton(QStringLiteral("UPLOAD"), QStringLiteral("Upload transfer out"));
    btnEmail = AddToolbarButton(QStringLiteral("Email"), QStringLiteral("Email transfer out"));
    btnExcelIn = AddToolbarButton(QStringLiteral("Excel_In"), QStringLiteral("Paste lines from a spreadsheet"));
    connect(btnUpload, &QPushButton::clicked, this, &TfrmTransferOut::Upload);
    connect(btnEmail, &QPushButton::clicked, this, &TfrmTransferOut::EmailDocument);
    connect(btnExcelIn, &QPushButton::clicked, this, &TfrmTransferOut::ExcelIn);
    connect(transferPanel, &TStockTransferPanel::TransferRunning, btnUpload,
            [this](bool running) { btnUpload->setEnabled(!running); });
    connect(transferPanel, &TStockTransferPanel::ActionClicked, this, &TfrmTransferOut::ReadNote);
    connect(transferPanel, &TStockTransferPanel::TransferFinished, this, &TfrmTransferOut::TransferFinished);
    connect(transferPanel, &TStockTransferPanel::SettingsUpdated, this, &TfrmStockDocument::ShowDocumentPage);

    transferPanel->ListFiles();
    // The opening does not wait for a transfer another screen is running.
    if (transferPanel->Settings().On()) transferPanel->StartTransfer(true, 0);
}

TfrmTransferOut::~TfrmTransferOut() = default;

bool TfrmTransferOut::Transferring() const { return transferPanel->Running(); }

bool TfrmTransferOut::PostingUploads() const {
    return transferPanel->cbPostingUpload && transferPanel->cbPostingUpload->isChecked();
}

void TfrmTransferOut::DocumentPosted(const TStockHeader &header) {
    PrintStockSlip(Till(), header.Id, SlipCopies(kPostedSlipCopies));
    if (!PostingUploads()) {
        ui::ShowInfo(StockPostedText(stock::kTransferOut, header.RefNo));
        return;
    }
    // Written now; sent by this transfer, or after the one under way.
    if (!stock::PrepareTransferUpload(Documents(), header, m_folders, true).isEmpty())
        transferPanel->StartTransfer(false, stock::kDocTransferWaitMs);
}

void TfrmTransferOut::Upload() {
    if (!Document() || Transferring()) return;
    if (!stock::PrepareTransferUpload(Documents(), *Document(), m_folders, PostingUploads()).isEmpty())
        transferPanel->StartTransfer(false, stock::kDocTransferWaitMs);
}

void TfrmTransferOut::TransferFinished(const stock::TDocTransfer &result) {
    if (result.Sent.isEmpty()) return;
    stock::MarkTransfersUploaded(Documents(), result.Sent, Clock::Now());
    // A header being edited keeps what was typed; its mark shows later.
    if (!Editing()) Reshow();
}

void TfrmTransferOut::ReadNote() {
    const QString name = transferPanel->SelectedFile();
    if (name.isEmpty()) return;
    QString why;
    const QString copy = stock::ReadTransferNote(m_folders, name, &why);
    if (copy.isEmpty())
        ui::ShowError(why);
    else
        TdlgMemo::ShowFile(copy, this);
    transferPanel->ListFiles();
}

void TfrmTransferOut::EmailDocument() {
    if (!Document() || !SaveHeaderEdits() || !Document()) return;
    if (!stock::PrepareTransferMail(Documents(), *Document(), Till().Settings.Paths.AppPath, Till().System.UserName))
        return;
    // Whether it went or not, the transfer stays as it is: only its
    // posting changes it.
    SendEmailContent(this, QString());
}

void TfrmTransferOut::ExcelIn() {
    if (!Document() || !Document()->OnHold() || !SaveHeaderEdits()) return;
    // Lines need the store the goods go to, as a typed line does.
    if (!Document() || Document()->StoreTo.trimmed().isEmpty()) return;
    TStockHeader header = *Document();
    RunExcelIn(this, Till(), Documents(), header, TPasteTarget::TransferOut);
    Reshow();
}
