/*
 * Opens, closes, places and focuses top-level windows, with smaller helpers for fonts, key texts
 * and panel edges. OpenForm reuses a window by its object name or has the factory make one, then
 * blocks in the dialog's exec() or in RunModal's own event loop. Once InstallFormBehaviour has
 * run, an application-wide event filter reacts to windows that show, hide or grow and calls
 * CentreOnScreen, FitOnScreen and TakeFocus for them. FitOnScreen measures with LeastSize and
 * hands content that is too large to ScrollContent.
 */
#include "platform/forms/FormRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

QWidget *FindFormByName(const QString &name) {
    if (name.isEmpty()) return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    }
    return nullptr;
}

namespace {
// Keeps the wait cursor on for its lifetime, also when an exception leaves.
struct TWaitCursor {
    // Qt stacks override cursors, so nested OpenForm calls each take off only their own.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Ends a local event loop once the watched window is hidden or closed.
class TCloseWatcher : public QObject {
public:
    explicit TCloseWatcher(QEventLoop &loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Minimising hides the window spontaneously; that does not close it.
        if (event->type() == QEvent::Hide && !event->spontaneous()) m_loop.quit();
        // The event is only watched; the window still gets it.
        return false;
    }

private:
    QEventLoop &m_loop;
};

// A non-dialog window run modally until it is hidden or destroyed.
void RunModal(QWidget *form) {
    QEventLoop loop;
    TCloseWatcher watcher(loop);
    // The form may be destroyed inside the loop; the guard is null then and the filter is not
    // taken off a dead object.
    QPointer<QWidget> guard(form);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Qt ignores a change of modality on a visible window until it is shown again, so this comes
    // before show().
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    // A form that hides itself while it is being shown has already sent its quit, which a loop not
    // yet running does not remember; exec() would then wait with nothing left to end it.
    if (form->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) guard->removeEventFilter(&watcher);
}
} // namespace

QWidget *OpenForm(QWidget *owner, const TFormFactory &factory, const QString &name) {
    TWaitCursor wait;
    QPointer<QWidget> form = FindFormByName(name);
    if (!form) {
        if (!factory) return nullptr;
        form = factory(owner);
        if (!form) return nullptr;
        // The name lets the next call find this form instead of making another. A form that named
        // itself keeps that name and is found only under it.
        if (form->objectName().isEmpty()) form->setObjectName(name);
    }
    if (auto *dialog = qobject_cast<QDialog *>(form.data())) {
        dialog->exec();
    } else {
        RunModal(form);
    }
    // Null when the form was destroyed during its modal run.
    return form.data();
}

QWidget *MainFormForClosing() {
    if (QWidget *main = TScaler::MainForm()) return main;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (qobject_cast<QMainWindow *>(w)) return w;
    }
    return nullptr;
}

void CloseChildForms() {
    QWidget *main = MainFormForClosing();
    // Closing may destroy forms (WA_DeleteOnClose), so hold them weakly.
    QList<QPointer<QWidget>> forms;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != main && w->isVisible()) forms.append(w);
    }
    for (const QPointer<QWidget> &w : forms) {
        // Closing one form may have destroyed another further down the list, hence the check at
        // each step.
        if (w) w->close();
    }
}

QFont FixedPitchFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font the system really matched, whereas QFont only repeats what was
    // asked for.
    if (QFontInfo(system).fixedPitch()) return system;
    for (const char *family :
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Nimbus Mono PS", "Courier New", "monospace"}) {
        QFont font(QString::fromLatin1(family), system.pointSize());
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        if (QFontInfo(font).fixedPitch()) return font;
    }
    // None of the known names gave a fixed pitch, so the installed families are tried; each must
    // pass the database's flag and then the check of the matched font.
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont font(family, system.pointSize());
        if (QFontInfo(font).fixedPitch()) return font;
    }
    return system;
}

void ShowRestored(QWidget *form) {
    if (!form) return;
    // Clears only the minimised bit, so a window that was also maximised comes back maximised.
    if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
}

int TaskbarEdgeOf(const TScreenArea &screen) {
    const QRect &g = screen.Geometry;
    const QRect &a = screen.Available;
    if (!g.isValid() || !a.isValid()) return kTaskbarEdgeUnknown;
    // On a screen of 1920 by 1080 with a 40 pixel panel below, the bottoms are 1039 and 1079,
    // which gives the bottom edge.
    if (a.bottom() < g.bottom()) return kTaskbarEdgeBottom;
    if (a.top() > g.top()) return kTaskbarEdgeTop;
    if (a.left() > g.left()) return kTaskbarEdgeLeft;
    if (a.right() < g.right()) return kTaskbarEdgeRight;
    return kTaskbarEdgeUnknown;
}

unsigned TaskbarStateOf(const TScreenArea &screen) {
    return TaskbarEdgeOf(screen) == kTaskbarEdgeUnknown ? 0u : kTaskbarAlwaysOnTop;
}

namespace {
TScreenArea PrimaryScreenArea() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->geometry(), screen->availableGeometry()};
}
} // namespace

int TaskbarEdge() { return TaskbarEdgeOf(PrimaryScreenArea()); }
unsigned TaskbarState() { return TaskbarStateOf(PrimaryScreenArea()); }

bool CallPublishedMethod(QObject *form, const QString &methodName) {
    if (!form || methodName.isEmpty()) return false;
    const QMetaObject *meta = form->metaObject();
    // The meta-object looks methods up by full signature, so "Save" becomes "Save()"; the match is
    // case-sensitive.
    const QByteArray signature = QMetaObject::normalizedSignature((methodName + QStringLiteral("()")).toLatin1());
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0) return false;
    const QMetaMethod method = meta->method(index);
    // Signals count as public methods in the meta-object, so the access check alone would let them
    // through.
    if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal ||
        method.methodType() == QMetaMethod::Constructor)
        return false;
    // A direct connection runs the method before this returns, in the caller's thread.
    return method.invoke(form, Qt::DirectConnection);
}

QString KeyToChar(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return {};
    const bool shift = modifiers & Qt::ShiftModifier;
    // Decided before the special keys below, so Ctrl+Return gives the empty text. Key_A is 0x41
    // and gives 1; Key_At is 0x40 and gives 0, a text of one null character, not an empty one.
    if (modifiers & Qt::ControlModifier) {
        // Ctrl folds A..Z and @[\]^_ onto the control characters 0..31.
        if ((key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_At ||
            (key >= Qt::Key_BracketLeft && key <= Qt::Key_Underscore))
            return QString(QChar(char16_t(key & 0x1f)));
        return {};
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    default: break;
    }
    // Qt has one code per letter, equal to the capital, so lower case has to be made here.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c{char16_t(key)};
        return QString(shift ? c : c.toLower());
    }
    // Latin-1 capitals À..Þ (not ×): Qt's code is the capital.
    if (key >= Qt::Key_Agrave && key <= Qt::Key_THORN && key != Qt::Key_multiply) {
        const QChar c{char16_t(key)};
        return QString(shift ? c : c.toLower());
    }
    // What is left stands for itself whatever Shift says, among them digits, punctuation, × and ß.
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) ||
        (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis))
        return QString(QChar(char16_t(key)));
    return {};
}

QString KeyToChar(int key) { return KeyToChar(key, QGuiApplication::queryKeyboardModifiers()); }

QRect CentredRect(const QSize &size, const QRect &area) {
    // A width of 400 in an area of 1024 leaves 312 on the left; a width of 1200 would give -88,
    // which is raised to 0 so that the left edge stays in reach.
    const int x = area.x() + qMax(0, (area.width() - size.width()) / 2);
    const int y = area.y() + qMax(0, (area.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

namespace {
QScreen *ScreenOf(const QWidget *form) {
    QScreen *s = form ? form->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}
} // namespace

void CentreOnScreen(QWidget *form) {
    const QScreen *screen = ScreenOf(form);
    if (!form || !screen) return;
    // move() places the outer frame, so the size to centre must include it.
    form->move(CentredRect(form->frameGeometry().size(), screen->availableGeometry()).topLeft());
}

namespace {
// Marks a window whose content has been put into a scrolled area.
constexpr const char *kContentScrolledProperty = "contentScrolledToFit";

// Puts the window's content into a scrolled area that fills the window, so
// the window can be smaller than its content: a laid-out content keeps its
// layout, one placed by hand keeps its places on a page of the window's
// size.
void ScrollContent(QWidget *form) {
    // FitOnScreen runs again on later shows and resizes; the mark prevents wrapping the scrolled
    // area in another one.
    if (form->property(kContentScrolledProperty).toBool()) return;
    form->setProperty(kContentScrolledProperty, true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("FittedContent"));
    if (QLayout *laid = form->layout()) {
        // Takes the layout over with the widgets it holds.
        content->setLayout(laid);
    } else {
        // Without a layout nothing else tells the scrolled area how large the page is; with this
        // minimum it scrolls instead of squeezing the page.
        content->setMinimumSize(form->size());
        for (QObject *o : form->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow()) continue;
            // setParent hides a widget, so its state is read first. isHidden tells only whether
            // the widget itself was hidden, which also works before the window has been shown.
            const bool hidden = w->isHidden();
            const QRect at = w->geometry();
            w->setParent(content);
            w->setGeometry(at);
            if (!hidden) w->show();
        }
    }
    // Made after the children have been handled, so that it is not taken for content itself.
    auto *area = new QScrollArea(form);
    area->setObjectName(QStringLiteral("FittedScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    // The content grows with the window when there is room and scrolls only below its minimum
    // size.
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    content->show();
}

// The smallest size the window's layout or its own limits allow; for a
// window placed by hand, the extent of what is placed on it.
QSize LeastSize(QWidget *form) {
    QSize least = form->minimumSize();
    if (QLayout *l = form->layout()) {
        // Brings the layout's sizes up to date before they are read.
        l->activate();
        if (l->sizeConstraint() != QLayout::SetNoConstraint) least = least.expandedTo(l->totalMinimumSize());
    } else {
        const QRect placed = form->childrenRect();
        // right() is the last pixel inside: a control at x 300 with width 80 has right() 379 and
        // needs a window 380 wide.
        if (placed.isValid()) least = least.expandedTo(QSize(placed.right() + 1, placed.bottom() + 1));
    }
    return least;
}
} // namespace

void FitOnScreen(QWidget *form) {
    // A full-screen window covers the panels too, as it was asked to.
    if (!form || !form->isWindow() || form->isFullScreen()) return;
    const QScreen *screen = ScreenOf(form);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // What the window's frame takes (nothing before it is first shown).
    const QSize frame = form->frameGeometry().size() - form->geometry().size();
    // The limits and resize() below count without the frame, so the frame is taken off the area;
    // at least one pixel is kept.
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    const QSize least = LeastSize(form);
    // Measured while the form's own minimum still stands, because the lines below lower it. With
    // room for 800 by 600, a form that needs 1024 by 700 gets its content scrolled and is then cut
    // to 800 by 600.
    if (least.width() > room.width() || least.height() > room.height()) ScrollContent(form);
    // Fixed sizes give way to the screen; the scrolled area shows the rest.
    if (form->minimumWidth() > room.width()) form->setMinimumWidth(room.width());
    if (form->minimumHeight() > room.height()) form->setMinimumHeight(room.height());
    // QWIDGETSIZE_MAX means that no maximum was set, and it stays so. A width fixed at 1024 ends
    // with both limits at 800, still fixed.
    if (form->maximumWidth() > room.width() && form->maximumWidth() < QWIDGETSIZE_MAX)
        form->setMaximumWidth(room.width());
    if (form->maximumHeight() > room.height() && form->maximumHeight() < QWIDGETSIZE_MAX)
        form->setMaximumHeight(room.height());
    // Lets the layout, perhaps the new outer one, apply its limits before the size is chosen.
    if (QLayout *l = form->layout()) l->activate();
    const QSize size = form->size().boundedTo(room);
    // A resize comes back here through TFormBehaviour while the window does not fit; leaving an
    // equal size alone lets that end.
    if (size != form->size()) form->resize(size);
    // pos() is the frame's corner, so the frame is added to the size to get the outer rectangle.
    const QRect placed(form->pos(), form->size() + frame);
    if (!area.contains(placed)) form->move(CentredRect(placed.size(), area).topLeft());
}

QRect FullScreenFormRect(const TScreenSettings &settings, const QRect &screen) {
    // A size larger than the screen would put part of the form out of reach.
    auto size = [](const std::optional<int> &set, int whole) { return set && *set > 0 ? qMin(*set, whole) : whole; };
    // On a screen 1920 wide, a setting of 2400 gives 1920, as do 0, a negative number and no
    // setting.
    const int w = size(settings.Width, screen.width());
    const int h = size(settings.Height, screen.height());
    // The size is already cut to the screen, so the upper bound cannot fall below the lower. With
    // Left 1500 and width 800 on a screen from 0 to 1920, x becomes 1120.
    const int x = qBound(screen.x(), settings.Left.value_or(screen.x()), screen.x() + screen.width() - w);
    const int y = qBound(screen.y(), settings.Top.value_or(screen.y()), screen.y() + screen.height() - h);
    return QRect(x, y, w, h);
}

void PlaceFullScreenForm(QWidget *form, const TScreenSettings &settings) {
    if (!form) return;
    QScreen *screen = nullptr;
    // One coordinate is enough to choose the screen, the other then counting as 0. A point on no
    // screen gives null and the form's own screen is used.
    if (settings.Left || settings.Top)
        screen = QGuiApplication::screenAt(QPoint(settings.Left.value_or(0), settings.Top.value_or(0)));
    if (!screen) screen = ScreenOf(form);
    if (!screen) return;
    form->setGeometry(FullScreenFormRect(settings, screen->availableGeometry()));
}

void TakeFocus(QWidget *form) {
    if (!form) return;
    // A control may be passed as well; its window is what gets raised and searched.
    form = form->window();
    form->raise();
    form->activateWindow();
    // A window remembers which of its controls has the focus even while inactive, so an earlier
    // choice is kept.
    if (form->focusWidget()) return;
    // The focus chain is a ring, and meeting the form again means that no control was suitable.
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (w->window() == form && w->isEnabled() && w->isVisibleTo(form) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

namespace {
// Normal windows and dialogs; tool windows (the progress window), pop-ups,
// tips and the splash keep out of the keyboard's way.
bool TakesFocus(const QWidget *w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !w->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

bool IsEnter(const QKeyEvent *k) {
    // Enter on the number pad comes with KeypadModifier, which must not count as a held modifier.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// The window that should hold the keyboard once `closed` has gone.
QWidget *NextFocusWindow(const QPointer<QWidget> &closed, const QPointer<QWidget> &owner) {
    QWidget *active = QApplication::activeWindow();
    // Someone (a window manager, another form) has already taken it.
    if (active && active != closed && active->isVisible()) return nullptr;
    // A modal window blocks input to the windows behind it, so it goes before the owner.
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    if (owner && owner->isVisible()) return owner;
    QWidget *main = MainFormForClosing();
    return main && main->isVisible() ? main : nullptr;
}

// Installed on the application, so it sees the events of objects of any kind; isWidgetType is
// checked before each cast. Only an Enter that pressed a button is swallowed, and all other events
// go on to their receiver.
class TFormBehaviour : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            // Spontaneous events come from the window system, such as minimising and restoring,
            // and are no opening or closing by the program.
            if (!event->spontaneous() && watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                if (TakesFocus(w)) event->type() == QEvent::Show ? Shown(w) : Hidden(w);
            }
            break;
        case QEvent::Resize:
            // A window that makes itself larger than its screen while shown
            // (to the size of the window it covers, say) is kept on it.
            if (watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                // Sizes set before the window is visible are left to Shown. The Fits check stops
                // the repeat once FitOnScreen has done its work.
                if (w->isWindow() && w->isVisible() && TakesFocus(w) && !Fits(w)) FitOnScreen(w);
            }
            break;
        case QEvent::KeyPress:
            if (watched->isWidgetType() && IsEnter(static_cast<QKeyEvent *>(event)))
                return PressButton(static_cast<QWidget *>(watched));
            break;
        default: break;
        }
        return false;
    }

private:
    static bool Fits(const QWidget *w) {
        const QScreen *screen = ScreenOf(w);
        // Without a screen there is nothing to fit to, so the window counts as fitting.
        return !screen || screen->availableGeometry().contains(w->frameGeometry());
    }

    static void Shown(QWidget *w) {
        // A form with a scaler places itself; so does any form that has been moved.
        if (qobject_cast<QDialog *>(w) && !w->testAttribute(Qt::WA_Moved) &&
            !w->findChild<TScaler *>(QString(), Qt::FindDirectChildrenOnly))
            CentreOnScreen(w);
        // Comes after the centring because it may shrink the window and then has to judge the
        // final place.
        FitOnScreen(w);
        TakeFocus(w);
    }

    static void Hidden(QWidget *w) {
        QPointer<QWidget> closed(w);
        // The owner is noted now, as the closed window may be gone when the timer fires; both
        // pointers turn null if their window is destroyed first.
        QPointer<QWidget> owner(w->parentWidget() ? w->parentWidget()->window() : nullptr);
        // After the closing has finished: the modal stack is up to date then.
        QTimer::singleShot(0, qApp, [closed, owner] {
            if (QWidget *next = NextFocusWindow(closed, owner)) TakeFocus(next);
        });
    }

    static bool PressButton(QWidget *w) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        // Check boxes and radio buttons are buttons too, but a click would change their state, so
        // Enter passes them by.
        if (!button || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) return false;
        if (!button->hasFocus() || !button->isEnabled()) return false;
        // A window that never set the property gives an invalid value, which leaves the behaviour
        // on.
        const QVariant wanted = button->window()->property(kEnterPressesButtonProperty);
        if (wanted.isValid() && !wanted.toBool()) return false;
        // The click may close and destroy the window with this button, so nothing touches the
        // button afterwards.
        button->click();
        return true;
    }
};

// The application owns the filter; when it goes, this turns null and a later application can
// install its own.
QPointer<TFormBehaviour> g_formBehaviour;
} // namespace

void InstallFormBehaviour() {
    if (g_formBehaviour || !qApp) return;
    g_formBehaviour = new TFormBehaviour(qApp);
    qApp->installEventFilter(g_formBehaviour);
}

QFrame *MakeRaisedPanel(QWidget *parent, const QString &name) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

QLabel *MakeBoldLabel(QWidget *parent, const QString &name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Starts from the label's current font, so family and size stay and only the weight changes.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
