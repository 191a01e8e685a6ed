/*
 * Leads through three pages of a stacked widget with one "Next" button, whose effect depends on
 * the page shown. Two flags steer it: m_busy holds while a transfer runs, and m_importDone, once
 * set, is not reset, which leaves only "Close" enabled. UpdateButtons turns the flags, the page
 * and the server editor's mode into button states and has to run after a change to any of them.
 * Input is still handled while Fetch waits for its transfer, so the handlers test the flags
 * themselves too.
 */
#include "promotions/forms/dlg_CRM_Download.h"

#include "platform/ui/UiService.h"
#include "promotions/CrmServerList.h"
#include "promotions/CrmTransfer.h"
#include "promotions/forms/CrmServerPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

TdlgCRM_Download::TdlgCRM_Download(QWidget *parent)
    : TdlgCRM_Download(TCrmServerList::DefaultFile(), CrmDownloadFolder(), parent) {}

TdlgCRM_Download::TdlgCRM_Download(const QString &iniFile, const QString &downloadFolder, QWidget *parent)
    : QDialog(parent), m_downloadFolder(downloadFolder) {
    setObjectName(QStringLiteral("dlgCRM_Download"));
    setWindowTitle(QStringLiteral("CRM Download"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    layout->addWidget(PageControl, 1);

    Servers = new TCrmServerPanel(iniFile, PageControl);
    PageControl->addWidget(Servers);

    auto *page2 = new QWidget(PageControl);
    auto *p2 = new QVBoxLayout(page2);
    mmoLog = new QPlainTextEdit(page2);
    mmoLog->setReadOnly(true);
    p2->addWidget(mmoLog, 1);
    PageControl->addWidget(page2);

    auto *page3 = new QWidget(PageControl);
    auto *p3 = new QVBoxLayout(page3);
    lstFiles = new QListWidget(page3);
    p3->addWidget(lstFiles, 1);
    PageControl->addWidget(page3);

    // Has to come before ShowPage(1) below, which ends in UpdateButtons and uses all three
    // buttons.
    AddWizardButtons(this, layout, btnBack, btnNext, btnClose);
    connect(btnBack, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { BackClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { NextClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &TdlgCRM_Download::reject);
    connect(Servers, &TCrmServerPanel::EditingChanged, this, &TdlgCRM_Download::UpdateButtons);
    resize(720, 480);
    ShowPage(1);
}

// The stack counts from 0, the wizard from 1: index 2 is page 3.
int TdlgCRM_Download::CurrentPage() const { return PageControl->currentIndex() + 1; }

void TdlgCRM_Download::ShowPage(int page) {
    PageControl->setCurrentIndex(page - 1);
    UpdateButtons();
}

// "Back" is open on page 3 alone, so from the log on page 2 the way leads forward.
void TdlgCRM_Download::UpdateButtons() {
    const int page = CurrentPage();
    btnBack->setEnabled(!m_busy && !m_importDone && page == 3);
    btnNext->setEnabled(!m_busy && !m_importDone && !Servers->Editing());
    btnClose->setEnabled(!m_busy);
}

void TdlgCRM_Download::reject() {
    // "Close", Esc and the window's close button all arrive here. During a transfer Fetch is still
    // waiting further up the call stack and uses the dialog afterwards, so it has to stay open.
    if (m_busy) return;
    QDialog::reject();
}

void TdlgCRM_Download::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Servers->Editing()) {
        Servers->CancelClick();
        // Not passed on to QDialog, whose handling of Esc would call reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QStringList TdlgCRM_Download::TickedFiles() const {
    QStringList names;
    for (int i = 0; i < lstFiles->count(); ++i)
        if (lstFiles->item(i)->checkState() == Qt::Checked) names << lstFiles->item(i)->text();
    return names;
}

void TdlgCRM_Download::BackClick() {
    if (m_busy || m_importDone || CurrentPage() != 3) return;
    ShowPage(1);
}

void TdlgCRM_Download::NextClick() {
    if (m_busy || m_importDone || Servers->Editing()) return;
    switch (CurrentPage()) {
    case 1: Fetch(); break;
    case 2:
        ListMemberFiles();
        ShowPage(3);
        break;
    case 3: Import(); break;
    }
}

void TdlgCRM_Download::Fetch() {
    TCrmServer server;
    if (!Servers->TakeSelected(&server)) return;
    const net::FtpSettings settings = TCrmServerList::Settings(server);
    // A local copy, because [=] would capture this for a member and the worker thread would then
    // read the dialog.
    const QString folder = m_downloadFolder;
    mmoLog->clear();
    lstFiles->clear();
    ShowPage(2);
    // Set before the transfer starts, since its event loop delivers clicks and keys to this dialog
    // while Fetch is still running.
    m_busy = true;
    UpdateButtons();
    ShowTransferLog(mmoLog, QStringLiteral("Fetching ... Please wait"),
                    [=] { return DownloadMemberFiles(settings, folder); });
    m_busy = false;
    // The log stays for the cashier to read; "Next" shows the files.
    UpdateButtons();
}

void TdlgCRM_Download::ListMemberFiles() {
    lstFiles->clear();
    // The leading :: picks the free function; without it the name would mean this method.
    for (const QString &name : ::ListMemberFiles(m_downloadFolder)) {
        auto *item = new QListWidgetItem(name, lstFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TdlgCRM_Download::ImportMemberFile(const QString &fileName) { m_imported << fileName; }

void TdlgCRM_Download::Import() {
    // An empty list leaves m_importDone unset, so "Back" stays usable. A list with no ticks does
    // go on and sets it.
    if (lstFiles->count() == 0) return;
    m_imported.clear();
    m_importDone = true;
    UpdateButtons();
    for (const QString &name : TickedFiles()) ImportMemberFile(name);
}
