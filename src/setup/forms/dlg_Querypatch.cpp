/*
 * Lets a user pick a patch file, edit its text and run it as statements on the database.
 * TQueryPatch does the folder, file and database work; this dialog asks, confirms and reports. A
 * click on a file fills the box and sets m_file, and the run takes the text from the box, not from
 * the disk.
 */
#include "setup/forms/dlg_Querypatch.h"

#include "platform/Errors.h"
#include "platform/forms/TouchDialog.h"
#include "platform/ui/UiService.h"
#include "devices/TillContext.h"
#include "shell/u_SysUtil.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// The search is case-sensitive and runs over the list's entries joined with nothing between them.
bool HoldsPosToolsRight(const TTillContext &till) {
    // As the main menu grants it: the code anywhere in the rights' text.
    return till.Settings.Session.UserRights.join(QString()).contains(QLatin1String("POSTOL"));
}

TdlgQuerypatch::TdlgQuerypatch(const TTillContext &till, QWidget *parent)
    : QDialog(parent), m_till(till), m_patch(till) {
    setObjectName(QStringLiteral("dlgQuerypatch"));
    setWindowTitle(QStringLiteral("Query patch"));
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    lstFiles = new QListWidget(split);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    mmoQuery = new QPlainTextEdit(split);
    mmoQuery->setObjectName(QStringLiteral("mmoQuery"));
    mmoQuery->setLineWrapMode(QPlainTextEdit::NoWrap);
    split->setStretchFactor(1, 3);
    layout->addWidget(split);

    auto *bar = new QHBoxLayout;
    btnRun = new QPushButton(QStringLiteral("< Run >"), this);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    // Without this, Enter elsewhere in the dialog could press Run, since a dialog's push buttons
    // are auto-default.
    btnRun->setAutoDefault(false);
    auto *keyboard = new QToolButton(this);
    keyboard->setObjectName(QStringLiteral("imgKeyboard"));
    keyboard->setText(QStringLiteral("Keyboard"));
    connect(keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    bar->addWidget(btnRun);
    bar->addStretch();
    bar->addWidget(keyboard);
    layout->addLayout(bar);
    connect(btnRun, &QPushButton::clicked, this, &TdlgQuerypatch::RunClick);
    connect(lstFiles, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { FileClick(item->text()); });

    // A folder error is shown and goes no further, so the dialog still opens and text can be typed
    // and run.
    try {
        m_patch.MakeFolder();
        lstFiles->addItems(m_patch.FileNames());
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

int TdlgQuerypatch::exec() {
    if (!HoldsPosToolsRight(m_till)) {
        ui::ShowWarning(QStringLiteral("Access Denied !"));
        // Keeps result() in step with the value returned, as QDialog::exec is not reached.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TdlgQuerypatch::FileClick(const QString &name) {
    try {
        // If the load throws, neither the box nor m_file changes, so the two still belong
        // together.
        mmoQuery->setPlainText(m_patch.LoadFile(name).join(QLatin1Char('\n')));
        m_file = name;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

void TdlgQuerypatch::RunClick() {
    const QString text = mmoQuery->toPlainText();
    if (text.trimmed().isEmpty()) return;
    // Counted only for the question and to stop when the text holds no statement; Run gets the
    // whole text.
    const int count = int(TQueryPatch::Statements(text.split(QLatin1Char('\n'))).size());
    if (count == 0) return;
    const QString source = m_file.isEmpty() ? QStringLiteral("the typed text") : m_file;
    if (!ui::Confirm(QStringLiteral("Run %1 statement(s) of %2 on the front POS database?").arg(count).arg(source),
                     windowTitle()))
        return;
    const auto out = m_patch.Run(m_file, text);
    // The failed statement and the error go in through one two-string arg call, so a "%3" inside
    // the SQL is not taken for a placeholder.
    if (out.Committed)
        ui::ShowInfo(QStringLiteral("%1 statement(s) of %2 committed.").arg(out.Count).arg(source));
    else
        ui::ShowError(QStringLiteral("Statement %1 failed; every statement was rolled back.\r\n\r\n%2\r\n\r\n%3")
                          .arg(out.FailedNumber)
                          .arg(out.FailedStatement, out.Error));
    // Reported apart from the outcome, since the audit can fail whether or not the statements were
    // committed.
    if (!out.AuditError.isEmpty()) ui::ShowWarning(QStringLiteral("The audit roll was not written: ") + out.AuditError);
}
