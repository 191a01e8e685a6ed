/*
 * Finds sales without payment for a range of stores and one date, and gives them the payment typed
 * in the dialog. Page 0 of the stack asks for the access code and page 1 does the work; OkClick is
 * the step between them. FindClick and PatchClick both work on m_patch, which holds the lists that
 * the log and the error count are drawn from. Find therefore has to come before Patch+, which does
 * nothing while the error list is empty.
 */
#include "setup/forms/dlg_ErrorPatch.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/forms/TouchDialog.h"
#include "platform/ui/UiService.h"
#include "setup/PosToolsAccess.h"
#include "setup/forms/dlg_Password.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TdlgErrorPatch::TdlgErrorPatch(const TTillContext &till, QWidget *parent)
    : QDialog(parent), m_till(till), m_patch(till) {
    setObjectName(QStringLiteral("dlgErrorPatch"));
    auto *layout = new QVBoxLayout(this);
    pgPages = new QStackedWidget(this);
    layout->addWidget(pgPages);

    // Access page. The edit carries no hint and no shortcut to the code.
    auto *access = new QWidget(pgPages);
    auto *accessRow = new QHBoxLayout(access);
    accessRow->addWidget(new QLabel(QStringLiteral("Password : "), access));
    edPassword = MakeAccessCodeEdit(access);
    accessRow->addWidget(edPassword);
    pgPages->addWidget(access);
    // Return in the edit and a click on OK lead to the same slot.
    connect(edPassword, &QLineEdit::returnPressed, this, &TdlgErrorPatch::OkClick);

    // Patch page.
    auto *work = new QWidget(pgPages);
    auto *grid = new QGridLayout(work);
    cbStoreFrom = new QComboBox(work);
    cbStoreFrom->setObjectName(QStringLiteral("cbStoreFrom"));
    cbStoreTo = new QComboBox(work);
    cbStoreTo->setObjectName(QStringLiteral("cbStoreTo"));
    dtpDate = new QDateEdit(work);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDate->setCalendarPopup(true);
    // Starts at yesterday: opened on 1 March, it shows the last day of February.
    dtpDate->setDate(Clock::Today().addDays(-1));
    // Their lengths are those of the payment columns they fill.
    edPayCode = new QLineEdit(QStringLiteral("CS"), work);
    edPayCode->setObjectName(QStringLiteral("edPayCode"));
    edPayCode->setMaxLength(2);
    edPayCode->setToolTip(QStringLiteral("PYMT_PAYBYCODE"));
    edPayDesc = new QLineEdit(QStringLiteral("CASH"), work);
    edPayDesc->setObjectName(QStringLiteral("edPayDesc"));
    edPayDesc->setMaxLength(20);
    edPayDesc->setToolTip(QStringLiteral("PYMT_PAYBYCODEDESC"));
    edMasCode = new QLineEdit(QStringLiteral("CASH"), work);
    edMasCode->setObjectName(QStringLiteral("edMasCode"));
    edMasCode->setMaxLength(6);
    edMasCode->setToolTip(QStringLiteral("PYMT_MASTCODE"));
    btnFind = new QPushButton(QStringLiteral("Find"), work);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnPatch = new QPushButton(QStringLiteral("Patch+"), work);
    btnPatch->setObjectName(QStringLiteral("btnPatch"));
    btnAll = new QPushButton(QStringLiteral("ALL"), work);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnAll->hide();
    btnError = new QPushButton(QStringLiteral("ERROR\n\r(0)"), work);
    btnError->setObjectName(QStringLiteral("btnError"));
    btnError->hide();
    mmoLog = new QTextEdit(work);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Store"), work), 0, 0);
    grid->addWidget(cbStoreFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), work), 0, 2);
    grid->addWidget(cbStoreTo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Date"), work), 1, 0);
    grid->addWidget(dtpDate, 1, 1);
    grid->addWidget(edPayCode, 2, 0);
    grid->addWidget(edPayDesc, 2, 1);
    grid->addWidget(edMasCode, 2, 2);
    grid->addWidget(btnFind, 3, 0);
    grid->addWidget(btnPatch, 3, 1);
    grid->addWidget(btnAll, 3, 2);
    grid->addWidget(btnError, 3, 3);
    grid->addWidget(mmoLog, 4, 0, 1, 4);
    pgPages->addWidget(work);
    connect(btnFind, &QPushButton::clicked, this, &TdlgErrorPatch::FindClick);
    connect(btnPatch, &QPushButton::clicked, this, &TdlgErrorPatch::PatchClick);
    connect(btnAll, &QPushButton::clicked, this, &TdlgErrorPatch::ShowAll);
    connect(btnError, &QPushButton::clicked, this, &TdlgErrorPatch::ShowErrors);

    auto *bar = new QHBoxLayout;
    auto *keyboard = new QToolButton(this);
    keyboard->setObjectName(QStringLiteral("imgKeyboard"));
    keyboard->setText(QStringLiteral("Keyboard"));
    connect(keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    bar->addWidget(keyboard);
    AddOkCancelButtons(this, bar, bbtnOK, bbtnCancel);
    layout->addLayout(bar);
    connect(bbtnOK, &QPushButton::clicked, this, &TdlgErrorPatch::OkClick);

    // Filled last, when both boxes exist. A failed read shows its message and leaves them empty,
    // but the dialog still opens.
    try {
        const QStringList stores = m_patch.StoreCodes();
        cbStoreFrom->addItems(stores);
        cbStoreTo->addItems(stores);
        // The first box stays on its first entry, so the range starts as all stores: with 3 codes
        // this picks index 2. An empty list gives -1, which Qt takes as no selection.
        cbStoreTo->setCurrentIndex(int(stores.size()) - 1);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

void TdlgErrorPatch::ExecuteFromMenu(const QString &caption, int searchMode) {
    // Set before exec, since FindClick reads it; its initial 0 would make Find do nothing.
    m_searchMode = searchMode;
    setWindowTitle(caption);
    exec();
}

void TdlgErrorPatch::OkClick() {
    // Only the access page has something to confirm; once the work page shows, a further call
    // changes nothing.
    if (pgPages->currentIndex() != 0) return;
    const TIniFile *kelv = m_till.Settings.Paths.KelvIniFile.get();
    // The typed code is upper-cased and trimmed before the comparison, so " ab1 " is compared as
    // "AB1". Without an open Kelv.ini, or with a code that does not match, the page simply stays.
    if (!kelv || !PosToolsCodeMatches(*kelv, edPassword->text().toUpper().trimmed())) return;
    // The code does not stay behind in the edit on the hidden page.
    edPassword->clear();
    pgPages->setCurrentIndex(1);
    // OK has no more use on the work page. It also stops being the default button, so Return there
    // does not go to it.
    bbtnOK->setEnabled(false);
    bbtnOK->setDefault(false);
}

void TdlgErrorPatch::AppendLog(const QString &line) {
    // As plain text in the log's current colour, whatever the line holds.
    QTextCursor end(mmoLog->document());
    end.movePosition(QTextCursor::End);
    // A new paragraph goes before each line except the first, so the log has no blank line at its
    // top.
    if (!mmoLog->document()->isEmpty()) end.insertBlock();
    QTextCharFormat format;
    format.setForeground(mmoLog->textColor());
    end.insertText(line, format);
}

void TdlgErrorPatch::ShowAll() {
    mmoLog->clear();
    // The colour is set before the lines are added because AppendLog takes it from the log; lines
    // already there keep theirs.
    mmoLog->setTextColor(Qt::black);
    for (const QString &line : m_patch.AllList()) AppendLog(line);
}

void TdlgErrorPatch::ShowErrors() {
    mmoLog->clear();
    mmoLog->setTextColor(Qt::red);
    for (const QString &line : m_patch.ErrorList()) AppendLog(line);
    // The count comes from the list itself: three sales without payment show as (3).
    btnError->setText(QStringLiteral("ERROR\n\r(%1)").arg(m_patch.ErrorList().size()));
}

void TdlgErrorPatch::FindClick() {
    if (m_searchMode != 1) return;
    // Find cannot be started again while it runs; the button comes back at the end, also after a
    // caught EPosError.
    btnFind->setEnabled(false);
    // The log starts empty and shows each sale as it is read.
    mmoLog->clear();
    mmoLog->setTextColor(Qt::black);
    try {
        m_patch.Find(cbStoreFrom->currentText(), cbStoreTo->currentText(), dtpDate->date(),
                     [this](const QString &line) {
                         AppendLog(line);
                         // Lets the log repaint between sales while Find holds the main thread.
                         // User input is kept back meanwhile, so a click on Patch+ or Cancel
                         // cannot run in the middle of the search; Qt delivers it afterwards.
                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                     });
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    // The running log gives way to the lists m_patch now holds, also after a caught error.
    // ShowErrors clears the log once more, so what stays on screen is the error list in red, and
    // the button carries its count.
    ShowAll();
    ShowErrors();
    btnFind->setEnabled(true);
}

void TdlgErrorPatch::PatchClick() {
    if (m_patch.ErrorList().isEmpty()) return;
    // The three texts go by position: code, description, master code. Untouched, they are CS, CASH
    // and CASH.
    const auto out = m_patch.Patch({edPayCode->text(), edPayDesc->text(), edMasCode->text()});
    // Added below what the log already shows, in its current colour, so red after a Find. The
    // lines appear whether or not the patch was committed.
    for (const QString &line : out.Log) AppendLog(line);
    // Read again, as the patch may have changed the list.
    btnError->setText(QStringLiteral("ERROR\n\r(%1)").arg(m_patch.ErrorList().size()));
    if (!out.Committed)
        ui::ShowError(QStringLiteral("The patch was rolled back; nothing was changed.\r\n") + out.Error);
}
