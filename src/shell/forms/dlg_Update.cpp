/*
 * Brings the database up to the program's version by running the update statements the user leaves
 * ticked, as a short wizard of tabs. The constructor reads the database version once and fills the
 * list from UpdateEntries for it, each row keeping the index of its entry. Next first reveals the
 * start page; pressed again there it calls Start, which builds the entries anew from the same
 * version, copies the ticks onto them by index and hands them to RunDatabaseUpdate. The log page
 * stays hidden until that run.
 */
#include "shell/forms/dlg_Update.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/DbVersion.h"
#include "shell/dm_FBackend.h"
#include "platform/forms/FormRoutines.h"
#include "shell/forms/LoginForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Item data role under which a row keeps the index of its entry in the list from UpdateEntries.
constexpr int kEntryRole = Qt::UserRole + 1;
}

TdlgUpdate::TdlgUpdate(QWidget *parent) : QDialog(parent) {
    InstallFormBehaviour();
    setObjectName(QStringLiteral("dlgUpdate"));
    setWindowTitle(QStringLiteral("Update"));
    resize(560, 380);
    auto *v = new QVBoxLayout(this);
    pgcPages = new QTabWidget(this);
    v->addWidget(pgcPages, 1);

    // Without a front POS database there is no version: every entry is newer.
    m_dbVersion = dmFBackEnd ? PaddedDbVersion(dmFBackEnd->DB_VERSION) : QStringLiteral("0000");

    tsPage1 = new QWidget(pgcPages);
    auto *p1 = new QVBoxLayout(tsPage1);
    lblCurrent = new QLabel(QStringLiteral("Current Database Vesion : ") + m_dbVersion, tsPage1);
    lblNew = new QLabel(QStringLiteral("New Database Update : ") + ProgramDbVersion(), tsPage1);
    p1->addWidget(lblCurrent);
    p1->addWidget(lblNew);
    p1->addStretch(1);

    tsPage2 = new QWidget(pgcPages);
    auto *p2 = new QVBoxLayout(tsPage2);
    p2->addWidget(new QLabel(QStringLiteral("Click [START] to Update"), tsPage2));
    p2->addStretch(1);

    tsLog = new QWidget(pgcPages);
    auto *pl = new QVBoxLayout(tsLog);
    lstLog = new QListWidget(tsLog);
    pl->addWidget(lstLog);

    tsUpdate = new QWidget(pgcPages);
    auto *pu = new QVBoxLayout(tsUpdate);
    lstUpdate = new QListWidget(tsUpdate);
    pu->addWidget(lstUpdate);
    const QList<TUpdateEntry> entries = UpdateEntries(m_dbVersion);
    for (int i = 0; i < entries.size(); ++i) {
        const TUpdateEntry &e = entries[i];
        auto *item = new QListWidgetItem(e.Version + QStringLiteral("  ") + e.Sql, lstUpdate);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(e.Ticked ? Qt::Checked : Qt::Unchecked);
        // Start finds the entry by this index and not by the row's text, so UpdateEntries must
        // give the same entries in the same order each time it is asked for one version.
        item->setData(kEntryRole, i);
    }

    pgcPages->addTab(tsPage1, QStringLiteral("Page 1"));
    pgcPages->addTab(tsPage2, QStringLiteral("Page 2"));
    pgcPages->addTab(tsLog, QStringLiteral("Log"));
    pgcPages->addTab(tsUpdate, QStringLiteral("Update"));
    // Tabs are hidden by position, so the position is looked up from the page each time instead of
    // being written as a number.
    pgcPages->setTabVisible(pgcPages->indexOf(tsPage2), false);
    pgcPages->setTabVisible(pgcPages->indexOf(tsLog), false);
    pgcPages->setCurrentWidget(tsPage1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("<< Back"), this);
    btnNext = new QPushButton(QStringLiteral("Next >>"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {btnBack, btnNext, btnClose}) {
        // Push buttons in a QDialog are auto-default, so Enter could press one of them; with this
        // off, Enter alone does not start an update.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    connect(btnNext, &QPushButton::clicked, this, &TdlgUpdate::NextClick);
    connect(btnBack, &QPushButton::clicked, this, &TdlgUpdate::BackClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgUpdate::~TdlgUpdate() = default;

// The page in front decides, not the button's text: pressed on the "Update" list it goes to the
// start page first, and only a press on that page starts the run.
void TdlgUpdate::NextClick() {
    if (pgcPages->currentWidget() == tsPage2) {
        Start();
        return;
    }
    pgcPages->setTabVisible(pgcPages->indexOf(tsPage2), true);
    pgcPages->setCurrentWidget(tsPage2);
    btnNext->setText(QStringLiteral("Start"));
}

void TdlgUpdate::BackClick() {
    if (pgcPages->currentWidget() != tsPage2) return;
    pgcPages->setCurrentWidget(tsPage1);
    // Hidden only after the first page is in front, so the tab widget does not have to pick
    // another current page itself.
    pgcPages->setTabVisible(pgcPages->indexOf(tsPage2), false);
    btnNext->setText(QStringLiteral("Next >>"));
}

void TdlgUpdate::Start() {
    btnBack->setEnabled(false);
    btnNext->setEnabled(false);
    btnClose->setEnabled(false);
    lstLog->clear();
    pgcPages->setTabVisible(pgcPages->indexOf(tsLog), true);
    pgcPages->setCurrentWidget(tsLog);

    // Only the ticks are taken from the screen. An entry no row points to keeps the tick
    // UpdateEntries gave it; unticking the row with index 3 clears entries[3].Ticked and nothing
    // else.
    QList<TUpdateEntry> entries = UpdateEntries(m_dbVersion);
    for (int r = 0; r < lstUpdate->count(); ++r) {
        const QListWidgetItem *item = lstUpdate->item(r);
        const int i = item->data(kEntryRole).toInt();
        if (i >= 0 && i < entries.size()) entries[i].Ticked = item->checkState() == Qt::Checked;
    }
    try {
        RunDatabaseUpdate(entries, [this](const QString &line) {
            lstLog->addItem(line);
            lstLog->scrollToBottom();
        });
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    accept();
}

bool ExecUpdateDialog(QWidget *parent) {
    TdlgUpdate dlg(parent);
    return dlg.exec() == QDialog::Accepted;
}
