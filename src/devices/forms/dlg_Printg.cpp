/*
 * Puts up a small notice while printing goes on and keeps the one current window in a global
 * pointer. ShowPrintWindow() makes it on first use and reuses it while the pointer is set. Both
 * closing and destruction clear the pointer, so a later show makes a new window and
 * FreePrintWindow() may follow an early close.
 */
#include "devices/forms/dlg_Printg.h"
#include "platform/forms/FormRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TdlgPrintg *dlgPrintg = nullptr;

namespace {
constexpr int kClientWidth = 364;
constexpr int kClientHeight = 161;
constexpr int kMessagePixels = 24;
} // namespace

TdlgPrintg::TdlgPrintg(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("dlgPrintg"));
    // close() now also deletes the object, so it must be made with new, as ShowPrintWindow() does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto *band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, QColor(0, 0, 128));
    bandPalette.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(bandPalette);
    auto *bandLay = new QHBoxLayout(band);
    bandLay->setContentsMargins(4, 2, 4, 2);
    Image1 = new QLabel(band);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter().
    Image1->installEventFilter(this);
    ApplicationName = new QLabel(band);
    ApplicationName->setObjectName(QStringLiteral("ApplicationName"));
    QFont bandFont = ApplicationName->font();
    bandFont.setBold(true);
    ApplicationName->setFont(bandFont);
    bandLay->addWidget(Image1);
    bandLay->addWidget(ApplicationName, 1);
    lay->addWidget(band);

    lblMsg = new QLabel(QStringLiteral("Print In Progress"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    QFont msgFont = FixedPitchFont();
    msgFont.setBold(true);
    msgFont.setPixelSize(kMessagePixels);
    lblMsg->setFont(msgFont);
    lay->addWidget(lblMsg, 1);

    ApplicationName->setText(QApplication::applicationDisplayName());

    // On a 1920 x 1040 work area at the origin the centres are (959, 519) and (181, 80), which
    // puts the top left corner at (778, 439).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Needed for a plain delete, which sends no close event. The comparison matters when a closed
// window is destroyed late: by then the pointer may already hold its successor, which must stay.
TdlgPrintg::~TdlgPrintg() {
    if (dlgPrintg == this) dlgPrintg = nullptr;
}

bool TdlgPrintg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TdlgPrintg::closeEvent(QCloseEvent *event) {
    // Cleared at once: the window goes at the next turn of the event loop,
    // and the printer may free "its" window before that.
    if (dlgPrintg == this) dlgPrintg = nullptr;
    QWidget::closeEvent(event);
}

void ShowPrintWindow() {
    if (!dlgPrintg) dlgPrintg = new TdlgPrintg;
    dlgPrintg->show();
    dlgPrintg->raise();
    // Lets the window paint before the caller goes on with its work. User input is held back until
    // a later turn of the event loop, so no click is handled inside this call.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FreePrintWindow() { delete dlgPrintg; }
