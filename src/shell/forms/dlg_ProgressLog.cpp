/*
 * Keeps a single small text window on top during a long step and places it clear of what the
 * cashier needs to see. ShowProgressLog creates or reuses the window held in dlgProgressLog, sets
 * its text, then places it, since the place depends on the new width. A dialog given to
 * KeepProgressLogOff is remembered in g_keepOff and takes precedence over keepInSight until
 * CloseProgressLog forgets it.
 */
#include "shell/forms/dlg_ProgressLog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

TdlgProgressLog *dlgProgressLog = nullptr;

namespace {
// The window's own place on the screen.
constexpr QPoint kProgressLogPlace(0, 98);
// The dialog the window keeps off (KeepProgressLogOff).
QPointer<const QWidget> g_keepOff;

// Puts the window where it covers nothing of the dialog it keeps off (at
// its own place when there is none); false when only a place off the screen
// is clear, where a window manager may not leave it: it is hidden then.
bool PlaceOffDialog(TdlgProgressLog *window) {
    const QWidget *dialog = g_keepOff.data();
    if (!dialog || !dialog->isVisible()) {
        window->move(kProgressLogPlace);
        return true;
    }
    const QScreen *screen = dialog->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // The frame geometry is used so that the dialog's title bar and borders stay uncovered too.
    const QPoint at = ProgressLogPlace(window->size(), dialog->frameGeometry(), room);
    if (!room.isEmpty() && !room.contains(QRect(at, window->size()))) {
        window->hide();
        return false;
    }
    window->move(at);
    return true;
}
} // namespace

TdlgProgressLog::TdlgProgressLog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The Close button merely calls close(); this attribute turns that into destruction, and the
    // destructor then clears dlgProgressLog.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(326, 80);
    auto *lay = new QHBoxLayout(this);
    pnlText = new QLabel(QStringLiteral("Processing ..."), this);
    pnlText->setFrameShape(QFrame::Panel);
    pnlText->setFrameShadow(QFrame::Raised);
    pnlText->setAlignment(Qt::AlignCenter);
    lblMeasure = new QLabel(QStringLiteral("Processing ..."), this);
    lblMeasure->hide();
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    lay->addWidget(pnlText, 1);
    lay->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TdlgProgressLog::~TdlgProgressLog() {
    if (dlgProgressLog == this) dlgProgressLog = nullptr;
}

// The width is the text's plus 147 with the button or 60 without: a text 200 pixels wide gives 347
// or 260. It also moves the window back to its own place, so any other placing has to come
// afterwards.
void TdlgProgressLog::SetText(const QString &text, bool withClose) {
    btnClose->setVisible(withClose);
    pnlText->setText(text);
    lblMeasure->setText(text);
    const int textWidth = lblMeasure->fontMetrics().horizontalAdvance(text);
    resize(textWidth + (withClose ? 147 : 60), height());
    move(kProgressLogPlace);
}

// Takes the first place that is clear and on the screen, else the first clear one, else the
// window's own. For a 260 by 80 window and keepClear at (0, 50) sized 400 by 300, the own place
// overlaps; right() is 399, so the next candidate is (404, 50), which fits a 1024 by 768 screen.
QPoint ProgressLogPlace(const QSize &size, const QRect &keepClear, const QRect &screen) {
    constexpr int gap = 4;
    const QPoint places[] = {
        kProgressLogPlace,
        {keepClear.right() + 1 + gap, keepClear.top()},
        {keepClear.left(), keepClear.bottom() + 1 + gap},
        {keepClear.left(), keepClear.top() - gap - size.height()},
        {keepClear.left() - gap - size.width(), keepClear.top()},
    };
    const QPoint *clear = nullptr;
    for (const QPoint &p : places) {
        const QRect at(p, size);
        if (keepClear.isValid() && at.intersects(keepClear)) continue;
        if (screen.isEmpty() || screen.contains(at)) return p;
        if (!clear) clear = &p;
    }
    return clear ? *clear : kProgressLogPlace;
}

void ShowProgressLog(const QString &text, bool withClose, const QWidget *keepInSight) {
    QApplication::processEvents();
    if (!dlgProgressLog) dlgProgressLog = new TdlgProgressLog;
    dlgProgressLog->SetText(text, withClose);
    if (g_keepOff) {
        // When there is no room the window stays hidden but already holds the new text, ready for
        // KeepProgressLogOff to show it.
        if (!PlaceOffDialog(dlgProgressLog)) return;
    } else if (keepInSight && keepInSight->isVisible()) {
        const QScreen *screen = keepInSight->screen();
        dlgProgressLog->move(ProgressLogPlace(dlgProgressLog->size(),
                                              QRect(keepInSight->mapToGlobal(QPoint(0, 0)), keepInSight->size()),
                                              screen ? screen->availableGeometry() : QRect()));
    }
    dlgProgressLog->show();
    dlgProgressLog->raise();
    dlgProgressLog->repaint();
    // The caller is busy and not running the event loop, so painting is forced here; clicks and
    // keys stay queued and cannot start something else in the middle of the step.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dlgProgressLog->repaint();
}

void KeepProgressLogOff(const QWidget *dialog) {
    g_keepOff = dialog;
    if (!dlgProgressLog) return;
    // Read before placing, because PlaceOffDialog may itself hide the window.
    const bool hidden = dlgProgressLog->isHidden();
    if (PlaceOffDialog(dlgProgressLog) && hidden) {
        dlgProgressLog->show();
        dlgProgressLog->raise();
    }
}

void CloseProgressLog() {
    g_keepOff = nullptr;
    delete dlgProgressLog;
}
