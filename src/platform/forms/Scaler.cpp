/*
 * Watches a form for its Show event and, the first time, scales it from the design screen to the
 * real one, sets its size limits and places it under the main form. Later shows only renew the
 * limits. Scaling overwrites the public limit fields with their scaled values, so they and the
 * design size have to be set before the first show. All scalers share one main form.
 */
#include "platform/forms/Scaler.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {
// Becomes null by itself when the main form is destroyed; secondary forms are then left where they
// are.
QPointer<QWidget> g_mainForm;

// Integer scaling as the form was laid out: multiply first, then divide.
int Scale(int value, int mul, int div) { return div == 0 ? value : int(qint64(value) * mul / div); }

// Scales a widget tree laid out by hand: positions and sizes of children
// that no layout manages. Fonts follow from the form's font.
void ScaleChildren(QWidget *parent, int mul, int div) {
    // A layout would overwrite positions set here, so its children keep their geometry. They are
    // still descended into, as one of them may hold children placed by hand.
    const bool managed = parent->layout() != nullptr;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Child windows such as dialogs are not part of the form's surface and keep their size.
        if (!w || w->isWindow()) continue;
        if (!managed) {
            // At 1024 to 640, a child at x 10 with width 100 moves to 16 and becomes 160 wide.
            // Heights use the same ratio, which keeps the proportions.
            const QRect g = w->geometry();
            w->setGeometry(Scale(g.x(), mul, div), Scale(g.y(), mul, div), Scale(g.width(), mul, div),
                           Scale(g.height(), mul, div));
        }
        ScaleChildren(w, mul, div);
    }
}
} // namespace

bool BottomEdgeReserved(const TScreenArea &screen) {
    // An available area ending at 737 on a screen ending at 767 counts as reserved; an invalid one
    // does not.
    return screen.Available.isValid() && screen.Available.bottom() < screen.Geometry.bottom();
}

int BottomMargin(const TScreenArea &screen) { return BottomEdgeReserved(screen) ? 32 : 3; }

TScaler::TScaler(QWidget *form) : QObject(form), m_form(form) {
    if (!m_form) return;
    m_form->installEventFilter(this);
    ApplyLimits();
}

TScaler::~TScaler() {
    if (m_form) m_form->removeEventFilter(this);
}

void TScaler::SetMainForm(QWidget *form) { g_mainForm = form; }
QWidget *TScaler::MainForm() { return g_mainForm; }

TScreenArea TScaler::Screen() const {
    if (m_testScreen) return *m_testScreen;
    QScreen *s = m_form ? m_form->screen() : nullptr;
    if (!s) s = QGuiApplication::primaryScreen();
    // With no screen at all the design size stands in, so the width matches and no scaling takes
    // place.
    if (!s) return {QRect(0, 0, DesignX, DesignY), QRect(0, 0, DesignX, DesignY)};
    return {s->geometry(), s->availableGeometry()};
}

void TScaler::ApplyLimits() {
    if (!m_form) return;
    m_form->setMinimumSize(qMax(0, MinFormWidth), qMax(0, MinFormHeight));
    // Equal to the design size means "no limit of its own". Otherwise a largest size below the
    // smallest is raised to it, so the two never contradict each other.
    if (MaxFormWidth == DesignX && MaxFormHeight == DesignY)
        m_form->setMaximumSize(Screen().Geometry.size());
    else
        m_form->setMaximumSize(qMax(MinFormWidth, MaxFormWidth), qMax(MinFormHeight, MaxFormHeight));
}

void TScaler::Loaded() {
    if (!m_form || m_loaded) return;
    // Set before the work starts: a second run would multiply sizes and limits that are already
    // scaled.
    m_loaded = true;
    QFont f = m_form->font();
    f.setFixedPitch(false);
    m_form->setFont(f);
    const TScreenArea screen = Screen();
    // The width alone decides whether the form is scaled.
    if (Scaled && screen.Geometry.width() != DesignX) ScaleToScreen(screen);
    ApplyLimits();
    // Comes last because centring and the bottom check need the final frame size.
    PlaceBelowMainForm(screen);
}

void TScaler::ScaleToScreen(const TScreenArea &screen) {
    const int sw = screen.Geometry.width(), sh = screen.Geometry.height();
    // Both sizes are worked out before the limits change, since new limits can resize the form. On
    // a 1024x768 screen a 400x300 form becomes 640x480.
    const int h = Scale(m_form->height(), sh, DesignY);
    const int w = Scale(m_form->width(), sw, DesignX);
    MinFormHeight = Scale(MinFormHeight, sh, DesignY);
    MinFormWidth = Scale(MinFormWidth, sw, DesignX);
    MaxFormHeight = Scale(MaxFormHeight, sh, DesignY);
    MaxFormWidth = Scale(MaxFormWidth, sw, DesignX);
    // Limits first, so the new size is not clipped by the design ones.
    ApplyLimits();
    m_form->resize(w, h);
    // Forms are laid out at the full design width.
    const int mul = m_form->width(), div = DesignX;
    // The ratio comes from the width the form really got after the limits, so fonts and children
    // fit the actual window.
    if (mul != div && div > 0) {
        QFont f = m_form->font();
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * mul / div);
        else if (f.pixelSize() > 0)
            f.setPixelSize(qMax(1, Scale(f.pixelSize(), mul, div)));
        m_form->setFont(f);
        ScaleChildren(m_form, mul, div);
    }
}

void TScaler::PlaceBelowMainForm(const TScreenArea &screen) {
    QWidget *main = g_mainForm;
    // Only a secondary window the program has not placed itself.
    if (!main || main == m_form || !m_form->isWindow() || m_form->testAttribute(Qt::WA_Moved)) return;
    const QRect frame = m_form->frameGeometry();
    const QRect mainFrame = main->frameGeometry();
    // Centred on the screen, not on the main form.
    const int left = screen.Geometry.x() + (screen.Geometry.width() - frame.width()) / 2;
    int top = mainFrame.y() + mainFrame.height() + 1;
    const int lowest = screen.Geometry.y() + screen.Geometry.height() - BottomMargin(screen);
    // Moves the form up when it would pass the lowest line, even over the main form. On a
    // 768-pixel screen without a panel that line is 765, so a form 700 high starts at 65.
    if (top + frame.height() > lowest) top = lowest - frame.height();
    m_form->move(left, top);
}

bool TScaler::eventFilter(QObject *watched, QEvent *event) {
    // The filter runs before the form handles the event itself, so the form's own show code
    // already sees the scaled size.
    if (watched == m_form && event->type() == QEvent::Show) {
        if (!m_loaded)
            Loaded();
        else
            ApplyLimits(); // the screen may have changed
    }
    return QObject::eventFilter(watched, event);
}
