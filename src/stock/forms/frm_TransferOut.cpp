#include "stock/forms/frm_TransferOut.h"

#include "closing/forms/dlg_SendEmailContent.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"
#include "stock/StockPosting.h"
#include "stock/StockSlip.h"
#include "stock/TransferOut.h"
#include "stock/forms/dlg_ExcelDoc.h"
#include "stock/forms/dlg_Memo.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

namespace {

// The posting prints the slip twice: one copy goes with the goods.
constexpr int kPostedSlipCopies = 2;

// Kelv.ini as the program keeps it open, or read from the program folder.
std::unique_ptr<TIniFile> KelvOf(const TTillContext &till) {
    return std::make_unique<TIniFile>(QDir(till.Settings.Paths.AppPath).absoluteFilePath(QStringLiteral("Kelv.ini")));
}

} // namespace

struct TfrmTransferOut::TRunning {
    bool Fetch = false;
    bool Asked = false; // started by the user's "Download": its failure is told
    QString FileName;
    stock::TDocTransfer Result;
};

TStockScreenKind TfrmTransferOut::Kind() {
    TStockScreenKind k;
    k.Type = stock::kTransferOut;
    k.Caption = QStringLiteral("Transfer Out");
    k.Title = QStringLiteral("TRANSFER OUT");
    k.StoreToLabel = QStringLiteral("Transfer to");
    k.UserLabel = QStringLiteral("Transfer by");
    k.ShipCaption = QStringLiteral("Upload details:-");
    k.ShipColumn = QStringLiteral("Upload");
    k.UserPostColumn = true;
    k.SettingsLink = true;
    return k;
}

TfrmTransferOut::TfrmTransferOut(const TTillContext &till, QWidget *parent)
    : TfrmStockDocument(till, Kind(), parent),
      m_folders(stock::ExchangeFolders(till.Settings.Paths.AppPath, stock::TExchangeScreen::TransferOut)) {
    stock::MakeExchangeFolders(m_folders);

    btnUpload = AddToolbarButton(QStringLiteral("UPLOAD"), QStringLiteral("Upload transfer out"));
    btnEmail = AddToolbarButton(QStringLiteral("Email"), QStringLiteral("Email transfer out"));
    btnExcelIn = AddToolbarButton(QStringLiteral("Excel_In"), QStringLiteral("Paste lines from a spreadsheet"));
    connect(btnUpload, &QPushButton::clicked, this, &TfrmTransferOut::Upload);
    connect(btnEmail, &QPushButton::clicked, this, &TfrmTransferOut::EmailDocument);
    connect(btnExcelIn, &QPushButton::clicked, this, &TfrmTransferOut::ExcelIn);
    BuildNotePanel();
    BuildSettingsPage();

    ListNotes();
    DocumentShown();
    if (Settings().On()) {
        // Opening never waits for a transfer another screen has under way.
        StartTransfer(true, QString(), 0);
    }
}

TfrmTransferOut::~TfrmTransferOut() {
    // The worker writes into m_running: it ends before the screen goes.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void TfrmTransferOut::BuildNotePanel() {
    auto *box = new QGroupBox(QStringLiteral("Receiving note."), sideArea);
    auto *v = new QVBoxLayout(box);
    btnDownload = new QPushButton(QStringLiteral("Download"), box);
    btnDownload->setFocusPolicy(Qt::NoFocus);
    lstNotes = new QListWidget(box);
    btnRead = new QPushButton(QStringLiteral("READ"), box);
    btnRead->setFocusPolicy(Qt::NoFocus);
    v->addWidget(btnDownload);
    v->addWidget(lstNotes);
    v->addWidget(btnRead);
    sideArea->layout()->addWidget(box);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmTransferOut::Download);
    connect(btnRead, &QPushButton::clicked, this, &TfrmTransferOut::ReadNote);
    connect(lstNotes, &QListWidget::itemDoubleClicked, this, &TfrmTransferOut::ReadNote);
}

void TfrmTransferOut::BuildSettingsPage() {
    const stock::TDocFtpSettings s = Settings();
    auto *form = new QFormLayout;
    edFtpServer = new QLineEdit(s.Server, settingsPage);
    edUserName = new QLineEdit(s.UserName, settingsPage);
    edPassword = new QLineEdit(s.Password, settingsPage);
    edPassword->setEchoMode(QLineEdit::Password);
    edLocation = new QLineEdit(s.UploadLocation, settingsPage);
    chkPostingUpload = new QCheckBox(QStringLiteral("Posting with upload transfer"), settingsPage);
    chkPostingUpload->setChecked(s.PostingUploadTransfer);
    form->addRow(QStringLiteral("Ftp server"), edFtpServer);
    form->addRow(QStringLiteral("User name"), edUserName);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(QStringLiteral("Ftp location"), edLocation);
    form->addRow(QString(), chkPostingUpload);
    btnUpdate = new QPushButton(QStringLiteral("Update"), settingsPage);
    form->addRow(QString(), btnUpdate);
    mmoLog = new QPlainTextEdit(settingsPage);
    mmoLog->setReadOnly(true);
    auto *page = qobject_cast<QVBoxLayout *>(settingsPage->layout());
    page->addLayout(form);
    page->addWidget(mmoLog);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmTransferOut::UpdateSettings);
}

QString TfrmTransferOut::Home() const { return Till().Settings.Paths.AppPath; }

stock::TDocFtpSettings TfrmTransferOut::Settings() const {
    const TIniFile *kelv = Till().Settings.Paths.KelvIniFile.get();
    if (kelv) return stock::ReadDocFtpSettings(*kelv);
    return stock::ReadDocFtpSettings(*KelvOf(Till()));
}

void TfrmTransferOut::UpdateSettings() {
    stock::TDocFtpSettings s = Settings();
    s.Server = edFtpServer->text().trimmed();
    s.UserName = edUserName->text();
    s.Password = edPassword->text();
    s.UploadLocation = edLocation->text();
    s.PostingUploadTransfer = chkPostingUpload->isChecked();
    try {
        TIniFile *open = Till().Settings.Paths.KelvIniFile.get();
        if (open) {
            stock::WriteDocFtpSettings(*open, s, true);
        } else {
            auto kelv = KelvOf(Till());
            stock::WriteDocFtpSettings(*kelv, s, true);
        }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return;
    }
    ui::ShowInfo(QStringLiteral("Update."));
    ShowDocumentPage();
}

void TfrmTransferOut::DocumentShown() {
    const bool idle = !Transferring();
    if (btnUpload) btnUpload->setEnabled(idle);
    if (btnDownload) btnDownload->setEnabled(idle);
}

void TfrmTransferOut::DocumentPosted(const TStockHeader &header) {
    PrintStockSlip(Till(), header.Id, kPostedSlipCopies);
    if (!chkPostingUpload->isChecked()) {
        ui::ShowInfo(StockPostedText(stock::kTransferOut, header.RefNo));
        return;
    }
    const QString name = stock::PrepareTransferUpload(Documents(), header, m_folders, true);
    if (!name.isEmpty()) StartTransfer(false, name, stock::kDocTransferWaitMs);
}

void TfrmTransferOut::Upload() {
    if (!Document() || Transferring()) return;
    const QString name =
        stock::PrepareTransferUpload(Documents(), *Document(), m_folders, chkPostingUpload->isChecked());
    if (!name.isEmpty()) StartTransfer(false, name, stock::kDocTransferWaitMs);
}

void TfrmTransferOut::Download() {
    if (Transferring()) return;
    StartTransfer(true, QString(), stock::kDocTransferWaitMs);
    if (m_running) m_running->Asked = true;
}

void TfrmTransferOut::StartTransfer(bool fetch, const QString &fileName, int waitMs) {
    if (m_worker) {
        // The file waits in the upload folder and goes as soon as the
        // transfer under way has ended.
        if (!fileName.isEmpty()) {
            m_queued = fileName;
            Log({fileName + QStringLiteral(": waits for the transfer under way to end")});
        }
        return;
    }
    m_running = std::make_unique<TRunning>();
    m_running->Fetch = fetch;
    m_running->FileName = fileName;
    const stock::TDocFtpSettings settings = Settings();
    const QString home = Home();
    const QString store = Documents().Work().Store;
    stock::TDocTransfer *out = &m_running->Result;
    m_worker = QThread::create([=] {
        *out = stock::RunDocTransfer(settings, home, stock::TExchangeScreen::TransferOut, store, fetch, waitMs);
    });
    connect(m_worker, &QThread::finished, this, &TfrmTransferOut::TransferDone);
    DocumentShown();
    m_worker->start();
}

void TfrmTransferOut::TransferDone() {
    if (!m_worker) return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    const std::unique_ptr<TRunning> done = std::move(m_running);
    Log(done->Result.Log);
    const bool sent = stock::FinishTransferUpload(Documents(), done->Result, done->FileName, Clock::Now());
    if (done->Asked && !done->Result.Ok)
        ui::ShowWarning(QStringLiteral("Download not complete:\n") + done->Result.Log.join(u'\n'));
    ListNotes();
    // A header being edited keeps what was typed; its mark shows later.
    if (!Editing() && (!done->Result.Sent.isEmpty() || sent)) Reshow();
    DocumentShown();
    if (!m_queued.isEmpty()) {
        const QString next = std::exchange(m_queued, QString());
        StartTransfer(false, next, stock::kDocTransferWaitMs);
        return;
    }
    emit TransferEnded();
}

void TfrmTransferOut::ListNotes() {
    const QStringList names = stock::ListDownloadedFiles(m_folders.Download);
    lstNotes->clear();
    lstNotes->addItems(names);
    if (!names.isEmpty()) Log(names);
}

void TfrmTransferOut::Log(const QStringList &lines) {
    for (const QString &line : lines) mmoLog->appendPlainText(line);
}

void TfrmTransferOut::ReadNote() {
    QListWidgetItem *item = lstNotes->currentItem();
    if (!item) return;
    QString why;
    const QString copy = stock::ReadTransferNote(m_folders, item->text(), &why);
    if (copy.isEmpty()) {
        ui::ShowError(why);
    } else {
        TdlgMemo::ShowFile(copy, this);
    }
    ListNotes();
}

void TfrmTransferOut::EmailDocument() {
    if (!Document()) return;
    if (Editing() && !SaveHeaderEdits()) return;
    if (!Document() || !stock::PrepareTransferMail(Documents(), *Document(), Home(), Till().System.UserName)) return;
    // Whether it went or not, the transfer stays as it is: only its
    // posting changes it.
    SendEmailContent(this, QString());
}

void TfrmTransferOut::ExcelIn() {
    if (!Document() || !Document()->OnHold()) return;
    if (Editing() && !SaveHeaderEdits()) return;
    // Lines need the store the goods go to, as a typed line does.
    if (!Document() || Document()->StoreTo.trimmed().isEmpty()) return;
    TStockHeader header = *Document();
    RunExcelIn(this, Till(), Documents(), header, TPasteTarget::TransferOut);
    Reshow();
}
