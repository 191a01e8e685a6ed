/*
 * Runs a stock screen's document transfers on a worker thread and shows their outcome, beside the
 * page that edits the FTP settings. StartTransfer gives the worker copies of its inputs; the
 * worker leaves its result in m_result under m_lock and queues ShowResult on the panel's thread.
 * ShowResult joins the worker, refreshes log and list, emits the result and starts a request that
 * came in meanwhile. The worker never touches the widgets, m_running or m_next, so these need no
 * lock as long as the panel is used from its own thread.
 */
#include "stock/forms/StockTransferPanel.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

TStockTransferPanel::TStockTransferPanel(const TStockTransferPanelKind &kind, const QString &home,
                                         const QString &kelvIni, const QString &homeStore, QWidget *settingsPage,
                                         QWidget *parent)
    : QWidget(parent), m_kind(kind), m_home(home), m_kelvIni(kelvIni), m_store(homeStore),
      m_folders(stock::ExchangeFolders(home, kind.Screen)) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    lblNote = new QLabel(kind.NoteCaption, this);
    lstFiles = new QListWidget(this);
    // A few names tall: the lines grid below needs the room more.
    lstFiles->setMaximumHeight(110);
    lstFiles->setMinimumWidth(160);
    btnDownload = new QPushButton(kind.DownloadCaption, this);
    btnDownload->setToolTip(kind.DownloadHint);
    btnAction = new QPushButton(kind.ActionCaption, this);
    // Without focus, a click on a button leaves the keyboard where the user was working.
    for (QPushButton *b : {btnDownload, btnAction}) b->setFocusPolicy(Qt::NoFocus);
    v->addWidget(lblNote);
    v->addWidget(lstFiles);
    v->addWidget(btnDownload);
    v->addWidget(btnAction);
    connect(btnDownload, &QPushButton::clicked, this, [this] { StartTransfer(true, stock::kDocTransferWaitMs); });
    connect(btnAction, &QPushButton::clicked, this, [this] { emit ActionClicked(SelectedFile()); });
    BuildSettings(settingsPage);
}

// A std::thread destroyed while still joinable ends the program. A ShowResult still queued at this
// point is dropped by Qt together with the panel, so a late result is not shown.
TStockTransferPanel::~TStockTransferPanel() {
    // The worker reports to this panel: it must have ended before the
    // panel goes. What it sent or fetched stays in the folders.
    if (!m_worker.joinable()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Join();
    QApplication::restoreOverrideCursor();
}

void TStockTransferPanel::BuildSettings(QWidget *settingsPage) {
    auto *form = new QFormLayout;
    edServer = new QLineEdit(settingsPage);
    edUser = new QLineEdit(settingsPage);
    edPassword = new QLineEdit(settingsPage);
    edPassword->setEchoMode(QLineEdit::Password);
    edLocation = new QLineEdit(settingsPage);
    form->addRow(QStringLiteral("Ftp server"), edServer);
    form->addRow(QStringLiteral("User name"), edUser);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(QStringLiteral("Ftp location"), edLocation);
    // Without a caption cbPostingUpload stays null, and the other methods test it before use.
    if (!m_kind.PostingUploadCaption.isEmpty()) {
        cbPostingUpload = new QCheckBox(m_kind.PostingUploadCaption, settingsPage);
        form->addRow(QString(), cbPostingUpload);
    }
    btnUpdate = new QPushButton(QStringLiteral("Update"), settingsPage);
    form->addRow(QString(), btnUpdate);
    memLog = new QPlainTextEdit(settingsPage);
    memLog->setReadOnly(true);
    if (QLayout *page = settingsPage->layout()) {
        page->addItem(form);
        page->addWidget(memLog);
    }
    connect(btnUpdate, &QPushButton::clicked, this, &TStockTransferPanel::UpdateSettings);

    const stock::TDocFtpSettings s = Settings();
    edServer->setText(s.Server);
    edUser->setText(s.UserName);
    edPassword->setText(s.Password);
    edLocation->setText(s.UploadLocation);
    if (cbPostingUpload) cbPostingUpload->setChecked(s.PostingUploadTransfer);
}

// Reads the file on each call, so a transfer uses what was last saved, not what stands in the
// edits before "Update".
stock::TDocFtpSettings TStockTransferPanel::Settings() const {
    try {
        const TIniFile kelv(m_kelvIni);
        return stock::ReadDocFtpSettings(kelv);
    } catch (const EPosError &e) {
        // Unreadable settings: no server, so nothing is transferred.
        ui::ShowError(e.Message());
        return {};
    }
}

void TStockTransferPanel::UpdateSettings() {
    // Starts from the stored settings, so values without an edit on this page are carried over.
    // User name and password are kept as typed, since a space may belong to them.
    stock::TDocFtpSettings s = Settings();
    s.Server = edServer->text().trimmed();
    s.UserName = edUser->text();
    s.Password = edPassword->text();
    s.UploadLocation = edLocation->text().trimmed();
    if (cbPostingUpload) s.PostingUploadTransfer = cbPostingUpload->isChecked();
    try {
        TIniFile kelv(m_kelvIni);
        stock::WriteDocFtpSettings(kelv, s, cbPostingUpload != nullptr);
    } catch (const EPosError &e) {
        // Not written: said so, and the page stays for another try.
        ui::ShowError(e.Message());
        return;
    }
    ui::MessageBox(QStringLiteral("Update."));
    emit SettingsUpdated();
}

void TStockTransferPanel::StartTransfer(bool fetch, int waitMs) {
    if (m_running) {
        // Requests made during a transfer merge into one, and a wanted fetch is never lost: false
        // then true gives true, true then false stays true. Their waitMs is not kept.
        m_next = m_next.value_or(false) || fetch;
        return;
    }
    // Assigning to a std::thread that is still joinable ends the program, so the previous worker
    // must be joined first.
    Join();
    const stock::TDocFtpSettings settings = Settings();
    if (!settings.On()) {
        // No server to send to or fetch from: a file written for it waits
        // in the upload folder and goes with the first transfer once a
        // server is set. Nothing went wrong, so nothing is told.
        AddLog({QString::fromLatin1(stock::kNoDocFtpServer)});
        return;
    }
    m_running = true;
    btnDownload->setEnabled(false);
    emit TransferRunning(true);
    memLog->clear();
    m_worker = std::thread([this, settings, fetch, waitMs, home = m_home, screen = m_kind.Screen, store = m_store] {
        stock::TDocTransfer r;
        try {
            r = stock::RunDocTransfer(settings, home, screen, store, fetch, waitMs);
        } catch (const EPosError &e) {
            // An exception leaving a thread's function would end the program, so it becomes a log
            // line and ShowResult still runs, which alone clears m_running.
            r.Log << e.Message();
        } catch (const std::exception &e) {
            r.Log << QString::fromLocal8Bit(e.what());
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_result = std::move(r);
        }
        // Queued only after the lock is released and the result stored, so ShowResult finds it
        // there.
        QMetaObject::invokeMethod(
            this, [this] { ShowResult(); }, Qt::QueuedConnection);
    });
}

void TStockTransferPanel::Join() {
    if (m_worker.joinable()) m_worker.join();
}

void TStockTransferPanel::ShowResult() {
    std::optional<stock::TDocTransfer> r;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The swap empties m_result, so a result is shown once, and the lock is not held while
        // widgets and slots run.
        r.swap(m_result);
    }
    if (!r) return;
    // Hardly waits: queueing this call was the worker's last step.
    Join();
    m_running = false;
    btnDownload->setEnabled(true);
    emit TransferRunning(false);
    AddLog(r->Log);
    ListFiles();
    // Emitted even when Ok is false, so that the screen can handle what did go through before the
    // failure.
    emit TransferFinished(*r);
    if (!r->Ok) {
        const QString why = r->Log.isEmpty() ? QStringLiteral("The server did not answer.") : r->Log.join(u'\n');
        ui::ShowError(QStringLiteral("The document transfer did not complete; what was not sent waits for the next "
                                     "one.\n") +
                      why);
    }
    // Cleared before the restart because StartTransfer may set it again: if a slot of
    // TransferFinished has already started a transfer, this request lines up behind it.
    if (m_next) {
        const bool fetch = *m_next;
        m_next.reset();
        StartTransfer(fetch, stock::kDocTransferWaitMs);
    }
}

void TStockTransferPanel::ListFiles() {
    // Taken before clear() drops the selection. With "B" chosen and a new list of A, B, C the row
    // is 1; if "B" is gone, indexOf gives -1 and the first row is chosen.
    const QString chosen = SelectedFile();
    const QStringList names = stock::ListDownloadedFiles(m_folders.Download);
    lstFiles->clear();
    lstFiles->addItems(names);
    AddLog(names);
    const int at = int(names.indexOf(chosen));
    if (!names.isEmpty()) lstFiles->setCurrentRow(at >= 0 ? at : 0);
    // Tab passes over an empty list: there the focus would not show.
    lstFiles->setFocusPolicy(names.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

QString TStockTransferPanel::SelectedFile() const {
    const QListWidgetItem *item = lstFiles->currentItem();
    return item ? item->text() : QString();
}

void TStockTransferPanel::AddLog(const QStringList &lines) {
    for (const QString &line : lines) memLog->appendPlainText(line);
}
