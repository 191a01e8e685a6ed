#include "ui/FormRoutines.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QScreen>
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
        return false;
    }

private:
    QEventLoop &m_loop;
};

// A non-dialog window run modally until it is hidden or destroyed.
void RunModal(QWidget *form) {
    QEventLoop loop;
    TCloseWatcher watcher(loop);
    QPointer<QWidget> guard(form);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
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
        if (form->objectName().isEmpty()) form->setObjectName(name);
    }
    if (auto *dialog = qobject_cast<QDialog *>(form.data())) {
        dialog->exec();
    } else {
        RunModal(form);
    }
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
        if (w) w->close();
    }
}

void ShowRestored(QWidget *form) {
    if (!form) return;
    if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
}

int TaskbarEdgeOf(const TScreenArea &screen) {
    const QRect &g = screen.Geometry;
    const QRect &a = screen.Available;
    if (!g.isValid() || !a.isValid()) return kTaskbarEdgeUnknown;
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
    const QByteArray signature = QMetaObject::normalizedSignature((methodName + QStringLiteral("()")).toLatin1());
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0) return false;
    const QMetaMethod method = meta->method(index);
    if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal ||
        method.methodType() == QMetaMethod::Constructor)
        return false;
    return method.invoke(form, Qt::DirectConnection);
}

QString KeyToChar(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return {};
    const bool shift = modifiers & Qt::ShiftModifier;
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
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c{char16_t(key)};
        return QString(shift ? c : c.toLower());
    }
    // Latin-1 capitals À..Þ (not ×): Qt's code is the capital.
    if (key >= Qt::Key_Agrave && key <= Qt::Key_THORN && key != Qt::Key_multiply) {
        const QChar c{char16_t(key)};
        return QString(shift ? c : c.toLower());
    }
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis))
        return QString(QChar(char16_t(key)));
    return {};
}

QString KeyToChar(int key) { return KeyToChar(key, QGuiApplication::queryKeyboardModifiers()); }
