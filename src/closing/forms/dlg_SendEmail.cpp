/*
 * Runs one mail-out behind a status window. TMailOutWindow makes a fresh dialog for each run; the
 * dialog shows itself, hands itself to RunMailOut as the status receiver, and comes back with the
 * result after a short pause. The run blocks its caller, so painting depends on the event
 * processing done here.
 */
#include "closing/forms/dlg_SendEmail.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TdlgSendEmail::TdlgSendEmail(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgSendEmail"));
    setWindowTitle(QStringLiteral("Sending E-mail"));
    auto *root = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Sending E-mail"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *inside = new QVBoxLayout(GroupBox1);
    lbStatus = new QListWidget(GroupBox1);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The colours hold in the disabled box as well.
    lbStatus->setStyleSheet(QStringLiteral("QListWidget { background-color: black; color: lime; "
                                           "selection-background-color: #006400; selection-color: lime; }"));
    inside->addWidget(lbStatus);
    root->addWidget(GroupBox1);
    // Only shows: the run goes on whatever is clicked.
    GroupBox1->setEnabled(false);
    // Fixed before the first show, so rect() already has its final size when the window is
    // centred: its centre is (279, 159).
    setFixedSize(560, 320);
}

TMailOutResult TdlgSendEmail::SendMailOutFiles(const TMailOutSettings &settings) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const TMailOutResult result = RunMailOut(settings, *this);
    QEventLoop pause;
    QTimer::singleShot(LingerMs, &pause, &QEventLoop::quit);
    // A local event loop keeps the window painting during the pause, which a plain sleep would
    // not; an exception from RunMailOut skips it.
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void TdlgSendEmail::AddStatusLine(const QString &line) {
    lbStatus->addItem(line);
    // Rows count from 0, so the third line added is row 2.
    lbStatus->setCurrentRow(lbStatus->count() - 1);
    lbStatus->scrollToBottom();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TMailOutResult TMailOutWindow::SendMailOutFiles(const TMailOutSettings &settings) {
    // No owner: it stands on its own in the middle of the screen, over
    // whichever window started the run.
    TdlgSendEmail window;
    const TMailOutResult result = window.SendMailOutFiles(settings);
    // Not reached when the run raises; the local window's destructor then removes it from the
    // screen.
    window.close();
    return result;
}
