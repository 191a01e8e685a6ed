/*
 * Leads from the choice of day, store and server over the waiting files to the log of their
 * transfer. "Next" on page 1 runs BuildRevenue in the window's own thread and then lists the
 * upload folder; "Next" on page 2 sends the ticked files on a worker thread through
 * ShowTransferLog. Both steps take the server from the panel's selection, so that selection has to
 * last until the sending starts. m_busy covers the sending, and once it is over "Back" leads to
 * page 1 for another round.
 */
#include "promotions/forms/dlg_CRM_Upload.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "promotions/CrmRevenue.h"
#include "promotions/CrmServerList.h"
#include "promotions/CrmTransfer.h"
#include "promotions/forms/CrmServerPanel.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TdlgCRM_Upload::TdlgCRM_Upload(TDatabase &stock, const QString &store, QWidget *parent)
    : TdlgCRM_Upload(stock, store, TCrmServerList::DefaultFile(), CrmUploadFolder(), parent) {}

// The database is held by reference, so it has to outlive the dialog.
TdlgCRM_Upload::TdlgCRM_Upload(TDatabase &stock, const QString &store, const QString &iniFile,
                               const QString &uploadFolder, QWidget *parent)
    : QDialog(parent), m_stock(stock), m_uploadFolder(uploadFolder) {
    setObjectName(QStringLiteral("dlgCRM_Upload"));
    setWindowTitle(QStringLiteral("CRM Upload"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    layout->addWidget(PageControl, 1);

    // Page 1: the day and outlet, the servers.
    auto *page1 = new QWidget(PageControl);
    auto *p1 = new QVBoxLayout(page1);
    auto *fields = new QFormLayout;
    dtpCloseDate = new QDateEdit(Clock::Today(), page1);
    dtpCloseDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpCloseDate->setCalendarPopup(true);
    fields->addRow(QStringLiteral("Close Date : "), dtpCloseDate);
    edtStore = new QLineEdit(store, page1);
    fields->addRow(QStringLiteral("Store : "), edtStore);
    p1->addLayout(fields);
    Servers = new TCrmServerPanel(iniFile, page1);
    p1->addWidget(Servers, 1);
    PageControl->addWidget(page1);

    // Page 2: the files waiting.
    auto *page2 = new QWidget(PageControl);
    auto *p2 = new QVBoxLayout(page2);
    lblStatus = new QLabel(page2);
    p2->addWidget(lblStatus);
    lstFiles = new QListWidget(page2);
    p2->addWidget(lstFiles, 1);
    PageControl->addWidget(page2);

    // Page 3: what the transfer did.
    auto *page3 = new QWidget(PageControl);
    auto *p3 = new QVBoxLayout(page3);
    mmoLog = new QPlainTextEdit(page3);
    mmoLog->setReadOnly(true);
    p3->addWidget(mmoLog, 1);
    PageControl->addWidget(page3);

    // The buttons and the server panel must exist before ShowPage(1), because UpdateButtons uses
    // them all.
    AddWizardButtons(this, layout, btnBack, btnNext, btnClose);
    connect(btnBack, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { BackClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { NextClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &TdlgCRM_Upload::reject);
    connect(Servers, &TCrmServerPanel::EditingChanged, this, &TdlgCRM_Upload::UpdateButtons);
    resize(720, 520);
    ShowPage(1);
}

int TdlgCRM_Upload::CurrentPage() const { return PageControl->currentIndex() + 1; }

void TdlgCRM_Upload::ShowPage(int page) {
    PageControl->setCurrentIndex(page - 1);
    UpdateButtons();
}

// Runs after each change of page, of m_busy or of the editor's mode. "Next" is off on page 3, the
// last one, and "Back" is on only there.
void TdlgCRM_Upload::UpdateButtons() {
    const int page = CurrentPage();
    const bool editing = Servers->Editing();
    btnBack->setEnabled(!m_busy && page == 3);
    btnNext->setEnabled(!m_busy && !editing && page < 3);
    btnClose->setEnabled(!m_busy);
}

void TdlgCRM_Upload::reject() {
    // The transfer under way ends first (its time-outs bound the wait).
    if (m_busy) return;
    // Reached by "Close", by Esc and by the window's close button, so the test above covers all
    // three.
    QDialog::reject();
}

void TdlgCRM_Upload::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Servers->Editing()) {
        Servers->CancelClick();
        // The key ends here: QDialog would answer Esc with reject() and close the wizard along
        // with the editor.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The row text is the file name itself, so the names go to UploadPostFiles as listed and in the
// order shown.
QStringList TdlgCRM_Upload::TickedFiles() const {
    QStringList names;
    for (int i = 0; i < lstFiles->count(); ++i)
        if (lstFiles->item(i)->checkState() == Qt::Checked) names << lstFiles->item(i)->text();
    return names;
}

void TdlgCRM_Upload::BackClick() {
    if (m_busy || CurrentPage() != 3) return;
    // Goes to page 1 and not to page 2, so the next round passes through NextFromServers, which
    // lists the folder anew and ticks the files again.
    ShowPage(1);
}

void TdlgCRM_Upload::NextClick() {
    if (m_busy || Servers->Editing()) return;
    if (CurrentPage() == 1)
        NextFromServers();
    else if (CurrentPage() == 2)
        SendFiles();
}

void TdlgCRM_Upload::NextFromServers() {
    TCrmServer server;
    // Only makes sure that a server is selected before the day is calculated; SendFiles takes the
    // entry again when it needs it.
    if (!Servers->TakeSelected(&server)) return;
    mmoLog->clear();
    lstFiles->clear();
    ShowPage(2);
    lblStatus->setText(QStringLiteral("Calculating ... Please wait"));
    // BuildRevenue keeps this thread occupied, so the text has to be drawn now or it would not
    // show until the work is over.
    lblStatus->repaint();
    // Lets the newly shown page paint. User input is left out because m_busy is not set here, and
    // a second click on "Next" could otherwise start a further step inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QString store = edtStore->text();
    const QDate day = dtpCloseDate->date();
    try {
        const TRevenueResult r = BuildRevenue(m_stock, store, day, Clock::Now());
        // A day without member payments goes back to page 1 before the folder is listed. A failed
        // calculation, in contrast, goes on to the list below.
        if (r.Payments == 0) {
            ui::ShowInfo(NoMemberSalesMessage(store, day));
            ShowPage(1);
            return;
        }
        lblStatus->setText(QStringLiteral("Counting Record ... ") + QString::number(r.Payments));
    } catch (const EPosError &e) {
        // The day's rows stay as they were; the files made before may still go.
        ui::ShowError(e.Message());
    }
    // Neither day nor store is passed on, so files left from earlier rounds are listed and ticked
    // as well.
    for (const QString &name : ListPostFiles(m_uploadFolder)) {
        auto *item = new QListWidgetItem(name, lstFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    lblStatus->setText(QStringLiteral("<End>"));
    UpdateButtons();
}

void TdlgCRM_Upload::SendFiles() {
    // Stays on page 2 when there is no file at all. Files without a single tick do not stop here:
    // the transfer then gets an empty list of names.
    if (lstFiles->count() == 0) return;
    TCrmServer server;
    if (!Servers->TakeSelected(&server)) return;
    const net::FtpSettings settings = TCrmServerList::Settings(server);
    const QStringList ticked = TickedFiles();
    // The worker gets copies of all it needs. Naming m_uploadFolder inside the [=] lambda would
    // capture this and read the dialog from the other thread.
    const QString folder = m_uploadFolder;
    // Read once before the start, so a transfer that runs past midnight keeps one date throughout.
    const QDate today = Clock::Today();
    mmoLog->clear();
    ShowPage(3);
    // From here until the transfer ends, the handlers and reject() turn input away, although the
    // event loop inside ShowTransferLog goes on delivering it.
    m_busy = true;
    UpdateButtons();
    ShowTransferLog(mmoLog, QStringLiteral("Sending ... Please wait"),
                    [=] { return UploadPostFiles(settings, folder, ticked, today); });
    m_busy = false;
    // What is left waits in the folder for the next upload.
    lstFiles->clear();
    for (const QString &name : ListPostFiles(m_uploadFolder)) {
        auto *item = new QListWidgetItem(name, lstFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Unticked, unlike the listing in NextFromServers, so TickedFiles names nothing for
        // sending again until page 1 has been passed once more.
        item->setCheckState(Qt::Unchecked);
    }
    UpdateButtons();
}
