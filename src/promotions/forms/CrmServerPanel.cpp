/*
 * Keeps a list of server entries and edits one at a time, in two modes told apart by m_editing: in
 * list mode the list, "New", "Modify" and "Clear" are enabled, in edit mode the fields, "Save" and
 * "Cancel". A row stands for its entry by ID alone, and the handlers go back to m_list with that
 * ID for the full entry. A change goes into m_list first, then the rows are rebuilt from it. The
 * free functions serve the wizards around the panel: they run a transfer on a worker thread while
 * the caller waits in an event loop, and add the wizard buttons.
 */
#include "promotions/forms/CrmServerPanel.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <iterator>

TCrmServerPanel::TCrmServerPanel(const QString &iniFile, QWidget *parent) : QWidget(parent), m_list(iniFile) {
    auto *layout = new QVBoxLayout(this);
    lvServers = new QTreeWidget(this);
    lvServers->setObjectName(QStringLiteral("lvServers"));
    lvServers->setRootIsDecorated(false);
    lvServers->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("Server Address"),
                                QStringLiteral("Server Location")});
    // The address with its user name is what tells two servers apart: the
    // columns are as wide as what they hold, the location takes the rest.
    for (int c = 0; c < 3; ++c) lvServers->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    lvServers->header()->setStretchLastSection(true);
    layout->addWidget(lvServers, 1);

    auto *buttons = new QHBoxLayout;
    // The click handler holds its own copy of the method pointer, because this helper's parameters
    // are gone by the time a button is pressed.
    auto button = [&](QPushButton *&b, const char *caption, void (TCrmServerPanel::*click)()) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        connect(b, &QPushButton::clicked, this, [this, click] { ui::RunReportingFailures([&] { (this->*click)(); }); });
        buttons->addWidget(b);
    };
    button(btnNew, "New", &TCrmServerPanel::NewClick);
    button(btnModify, "Modify", &TCrmServerPanel::ModifyClick);
    button(btnClear, "Clear", &TCrmServerPanel::ClearClick);
    button(btnSave, "Save", &TCrmServerPanel::SaveClick);
    button(btnCancel, "Cancel", &TCrmServerPanel::CancelClick);
    buttons->addStretch();
    layout->addLayout(buttons);

    pnlEdit = new QWidget(this);
    auto *form = new QFormLayout(pnlEdit);
    auto edit = [&](QLineEdit *&e, const char *label) {
        e = new QLineEdit(pnlEdit);
        form->addRow(QString::fromLatin1(label), e);
    };
    edit(edtServerId, "Server ID");
    edtServerId->setReadOnly(true);
    // Given, not typed: Tab passes it by.
    edtServerId->setFocusPolicy(Qt::ClickFocus);
    edit(edtDescription, "Description");
    edit(edtAddress, "Server Address");
    edit(edtUserName, "User Name");
    edit(edtPassword, "Password");
    edtPassword->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk. Only the display is masked: text() still returns
    // the real password, which Fields depends on.
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit(edtLocation, "Server Location");
    chkTlsRequired = new QCheckBox(QStringLiteral("TLS Required"), pnlEdit);
    form->addRow(QString(), chkTlsRequired);
    edit(edtCaFile, "CA File");
    layout->addWidget(pnlEdit);
    // Tab goes from the list to its buttons, and in the editor from field to
    // field and on to "Save" and "Cancel".
    QWidget *order[] = {lvServers,   btnNew,      btnModify,      btnClear,  edtDescription, edtAddress, edtUserName,
                        edtPassword, edtLocation, chkTlsRequired, edtCaFile, btnSave,        btnCancel};
    // Each call links one pair, so the chain has to be built from front to back: 13 widgets make
    // 12 links, the first from lvServers to btnNew.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Needs the buttons, the edit panel and the list to exist already. m_editing starts as false,
    // so this sets the widgets without emitting EditingChanged.
    SetEditing(false);
    LoadServerList();
}

// The selection is remembered by ID, since clear() deletes the row items. If the entry is no
// longer in the list, SelectRow finds nothing and no row is selected.
void TCrmServerPanel::LoadServerList() {
    const QString selected = SelectedId();
    lvServers->clear();
    for (const TCrmServer &s : m_list.Load()) {
        auto *row = new QTreeWidgetItem(lvServers, {s.Id, s.Description, s.AddressAndUser(), s.Location});
        // SelectedId and SelectRow read the ID from here and not from the column text.
        row->setData(0, Qt::UserRole, s.Id);
    }
    if (!selected.isEmpty()) SelectRow(selected);
}

// In Qt the current row need not be a selected one, for example after a Ctrl+click that deselects
// it, so both are asked for.
QString TCrmServerPanel::SelectedId() const {
    QTreeWidgetItem *row = lvServers->currentItem();
    return row && row->isSelected() ? row->data(0, Qt::UserRole).toString() : QString();
}

// Compares the ID exactly and makes the row both current and selected, the two things SelectedId
// requires. Without a match the selection stays as it was.
bool TCrmServerPanel::SelectRow(const QString &id) {
    for (int i = 0; i < lvServers->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lvServers->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toString() == id) {
            lvServers->setCurrentItem(row);
            row->setSelected(true);
            return true;
        }
    }
    return false;
}

// The counterpart of Fields: a member shown here has to be read back there as well.
void TCrmServerPanel::Fill(const TCrmServer &s) {
    edtServerId->setText(s.Id);
    edtDescription->setText(s.Description);
    edtAddress->setText(s.Address);
    edtUserName->setText(s.UserName);
    edtPassword->setText(s.Password);
    edtLocation->setText(s.Location);
    chkTlsRequired->setChecked(s.TlsRequired);
    edtCaFile->setText(s.CaFile);
}

// Starts from a new TCrmServer, so a member that is not copied here reaches m_list.Save with its
// default value, whatever the entry held before.
TCrmServer TCrmServerPanel::Fields() const {
    TCrmServer s;
    s.Id = edtServerId->text();
    s.Description = edtDescription->text();
    s.Address = edtAddress->text();
    s.UserName = edtUserName->text();
    s.Password = edtPassword->text();
    s.Location = edtLocation->text();
    s.TlsRequired = chkTlsRequired->isChecked();
    s.CaFile = edtCaFile->text();
    return s;
}

// The one place where m_editing changes after construction. The signal goes out last and only on a
// real change, so a listener that calls Editing() finds the new mode and the widgets already set.
void TCrmServerPanel::SetEditing(bool on) {
    const bool changed = on != m_editing;
    m_editing = on;
    for (QPushButton *b : {btnNew, btnModify, btnClear}) b->setEnabled(!on);
    for (QPushButton *b : {btnSave, btnCancel}) b->setEnabled(on);
    pnlEdit->setVisible(on);
    lvServers->setEnabled(!on);
    if (changed) emit EditingChanged(on);
}

void TCrmServerPanel::NewClick() {
    // The rights are tested last, so they are not asked for when the click would do nothing
    // anyway.
    if (m_editing || !MayEditCrmServers()) return;
    TCrmServer empty;
    empty.Id = m_list.NewId();
    Fill(empty);
    SetEditing(true);
    edtDescription->setFocus();
}

void TCrmServerPanel::ModifyClick() {
    const QString id = SelectedId();
    if (m_editing || id.isEmpty() || !MayEditCrmServers()) return;
    // The whole entry is fetched by its ID, as the row lacks the password, the TLS setting and the
    // CA file.
    Fill(m_list.Entry(id));
    SetEditing(true);
    edtDescription->setFocus();
}

void TCrmServerPanel::ClearClick() {
    const QString id = SelectedId();
    if (m_editing || id.isEmpty() || !MayEditCrmServers()) return;
    if (!ui::Confirm(QStringLiteral("Are you sure want to delete [") + id + QStringLiteral("] ?"))) return;
    try {
        m_list.Clear(id);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        // After a failure the rows are read again, so that they show what the list holds now and
        // not what was expected.
        LoadServerList();
        return;
    }
    LoadServerList();
    ui::ShowInfo(QStringLiteral("[") + id + QStringLiteral("] Clear"));
}

void TCrmServerPanel::SaveClick() {
    if (!m_editing) return;
    const TCrmServer server = Fields();
    try {
        m_list.Save(server);
    } catch (const EPosError &e) {
        // The editor stays open with what was typed, to try again.
        ui::ShowError(e.Message());
        return;
    }
    SetEditing(false);
    LoadServerList();
    // SelectRow matches exactly, so the ID is first brought into the form that CrmServerId gives
    // for its number.
    SelectRow(CrmServerId(CrmServerNumber(server.Id)));
    // Works only after SetEditing(false): the list is disabled while editing, and a disabled
    // widget takes no focus.
    lvServers->setFocus();
}

// Nothing has gone into m_list yet, so closing the editor is enough. The typed text stays in the
// hidden fields until the next Fill overwrites it.
void TCrmServerPanel::CancelClick() {
    if (!m_editing) return;
    SetEditing(false);
    lvServers->setFocus();
}

bool TCrmServerPanel::TakeSelected(TCrmServer *server) {
    const QString id = SelectedId();
    // Also refuses while the editor is open, since Fill would overwrite what is being typed.
    // *server is left untouched then.
    if (m_editing || id.isEmpty()) return false;
    *server = m_list.Entry(id);
    Fill(*server);
    return true;
}

QStringList RunWhileScreenPaints(const std::function<QStringList()> &transfer) {
    QStringList log;
    // An exception that leaves the thread's function would end the program, so it is carried over
    // to the calling thread.
    std::exception_ptr failure;
    QEventLoop loop;
    // The worker writes log and failure by reference. That holds without a lock because this
    // function reads them only after wait() and does not return before it.
    QThread *worker = QThread::create([&] {
        try {
            log = transfer();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Queued, so that quit runs in the thread of the loop: if the worker ends just before exec(),
    // the call waits in the event queue and still ends the loop. A direct call would be lost in
    // that case.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // The keys and clicks of the wait are taken now (the wizard refuses what
    // does not fit a transfer under way), not held back and played after
    // it, where an Esc pressed while waiting would close the log unread.
    if (!worker->isFinished()) loop.exec();
    // The finished signal comes shortly before the thread has really ended, and a QThread must not
    // be deleted while it runs.
    worker->wait();
    delete worker;
    // Thrown after the delete, so that a failed transfer does not leak the worker.
    if (failure) std::rethrow_exception(failure);
    return log;
}

void ShowTransferLog(QPlainTextEdit *log, const QString &waiting, const std::function<QStringList()> &transfer) {
    log->clear();
    log->appendPlainText(waiting);
    QStringList lines;
    try {
        lines = RunWhileScreenPaints(transfer);
    } catch (const std::exception &e) {
        // The assignment above did not take place, so lines is still empty and the reason becomes
        // the whole log.
        lines << QStringLiteral("Failed: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    log->clear();
    log->appendPlainText(lines.join(QLatin1Char('\n')));
}

// The pointers are passed by reference and set here, so a wizard has to call this before anything
// that uses its buttons.
void AddWizardButtons(QWidget *wizard, QBoxLayout *layout, QPushButton *&back, QPushButton *&next,
                      QPushButton *&close) {
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    back = new QPushButton(QStringLiteral("Back"), wizard);
    next = new QPushButton(QStringLiteral("Next"), wizard);
    close = new QPushButton(QStringLiteral("Close"), wizard);
    for (QPushButton *b : {back, next, close}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // would then click one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}
