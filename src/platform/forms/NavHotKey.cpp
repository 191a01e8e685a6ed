/*
 * Turns key presses in a form's window into navigator actions, focus moves, button clicks, a
 * context menu or the start of a calculator. An application-wide event filter picks out the keys
 * meant for this window and hands them to KeyDown: true swallows the key, false lets it go on to
 * its control. Record keys end in PressNavButton, which checks the navigator and the dataset's
 * state before clicking, so a key may be swallowed without any action.
 */
#include "platform/forms/NavHotKey.h"

#include "platform/Errors.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <exception>

QString TNavHotKey::CalculatorProgram = QStringLiteral("gnome-calculator");

namespace {
// The keypad modifier is left out, so Enter on the keypad counts as an Enter without modifiers.
constexpr Qt::KeyboardModifiers kModMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool IsGrid(const QWidget *w) { return qobject_cast<const QTableView *>(w) != nullptr; }
bool IsMemo(const QWidget *w) {
    return qobject_cast<const QTextEdit *>(w) != nullptr || qobject_cast<const QPlainTextEdit *>(w) != nullptr;
}
// The search starts at the parent, so a grid is not inside itself, while a cell's editor, a
// descendant of the grid, is. It stops at the window.
bool InsideGrid(const QWidget *w) {
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (IsGrid(p)) return true;
    return false;
}
bool GridOrMemo(const QWidget *w) { return w && (IsGrid(w) || IsMemo(w) || InsideGrid(w)); }
bool SingleLineEdit(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) != nullptr || qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}
bool Editing(TDataSetState s) { return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert; }
} // namespace

TNavHotKey::TNavHotKey(QWidget *form) : QObject(form), m_form(form) {
    // The form sees its controls' keys first: watch the application's key
    // events and keep those bound for this form's controls.
    if (m_form) qApp->installEventFilter(this);
}

TNavHotKey::~TNavHotKey() {
    // qApp is null once the application object is gone, which may happen before the form is
    // destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

bool TNavHotKey::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !m_form || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    // A key travels up the parents while ignored; act on its first receiver only.
    QWidget *target = QApplication::focusWidget();
    // With no focus, or the focus in another window, the window itself counts as the first
    // receiver.
    if (!target || target->window() != w->window()) target = w->window();
    if (w != target || w->window() != m_form->window()) return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    // Qt does not support exceptions leaving an event handler, so they end here. EAbort stops the
    // action without a message; in both cases the key is used up.
    try {
        if (KeyDown(ke->key(), ke->modifiers())) return true;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter in a single-line edit goes no further; edits of a grid
            // keep it, the grid commits its cell with it.
            QWidget *focus = QApplication::focusWidget();
            // Reached when KeyDown declined the Enter, for instance with EnterToTab off. The edit
            // does not receive the key, so it emits no returnPressed, and a dialog's default
            // button is not pressed by it.
            if (SingleLineEdit(focus) && !InsideGrid(focus)) return true;
        }
    } catch (const EAbort &) {
        return true;
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromUtf8(e.what()));
        return true;
    }
    return false;
}

bool TNavHotKey::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers mods = modifiers & kModMask;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return EnterKey(mods);
    case Qt::Key_PageUp: return PageKey(true, mods);
    case Qt::Key_PageDown: return PageKey(false, mods);
    case Qt::Key_R:
        // The modifiers must match exactly: Ctrl+Shift+R goes on to the control.
        if (mods != Qt::ControlModifier) return false;
        PressNavButton(TNavigateBtn::nbRefresh);
        return true;
    case Qt::Key_U:
        if (mods != Qt::ControlModifier) return false;
        PressNavButton(TNavigateBtn::nbCancel);
        return true;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        if (mods != Qt::NoModifier) return false;
        // Plain F2, F3 and F4 are swallowed even when PressNavButton does nothing, so the focused
        // control does not get them.
        PressNavButton(key == Qt::Key_F2   ? TNavigateBtn::nbInsert
                       : key == Qt::Key_F3 ? TNavigateBtn::nbDelete
                                           : TNavigateBtn::nbEdit);
        return true;
    // F5 and F6 act with any modifiers and are swallowed even without a usable button.
    case Qt::Key_F5: PressIfUsable(SearchButton); return true;
    case Qt::Key_F6: PressIfUsable(PrintButton); return true;
    case Qt::Key_F10:
        if (mods != Qt::ShiftModifier) return false;
        ShowPopupMenu();
        return true;
    case Qt::Key_F12:
        if (mods != Qt::NoModifier) return false;
        StartCalculator();
        return true;
    default: return false;
    }
}

bool TNavHotKey::EnterKey(Qt::KeyboardModifiers mods) {
    // Enter with a modifier is always swallowed, also in grids and memos and for combinations that
    // do nothing, such as Ctrl+Shift.
    if (mods != Qt::NoModifier) {
        if (mods == Qt::ShiftModifier) {
            PressNavButton(TNavigateBtn::nbEdit);
        } else if (mods == Qt::ControlModifier) {
            PressNavButton(TNavigateBtn::nbPost);
        } else if (mods == Qt::AltModifier && dbNavigator && dbNavigator->DataSet()) {
            TDataSet *ds = dbNavigator->DataSet();
            if (Editing(ds->State())) PressNavButton(TNavigateBtn::nbPost);
            // The state is read again after the post: a new record is begun only if the dataset is
            // back to browsing, so a post that leaves it in edit does not lead to an insert.
            if (ds->State() == TDataSetState::dsBrowse) PressNavButton(TNavigateBtn::nbInsert);
        }
        return true;
    }
    if (!EnterToTab || GridOrMemo(QApplication::focusWidget())) return false;
    FocusNextControl();
    return true;
}

bool TNavHotKey::PageKey(bool up, Qt::KeyboardModifiers mods) {
    // While a record is being edited or inserted, the page keys go on to the control.
    if (!dbNavigator || !dbNavigator->DataSet() || dbNavigator->DataSet()->State() != TDataSetState::dsBrowse)
        return false;
    // Grids and memos page by themselves; records move with Shift there.
    const bool inGrid = GridOrMemo(QApplication::focusWidget());
    // In a grid or memo Shift+PageDown goes to the next record and Ctrl+Shift+PageDown to the
    // last; elsewhere these are plain PageDown and Ctrl+PageDown.
    const Qt::KeyboardModifiers step = inGrid ? Qt::ShiftModifier : Qt::NoModifier;
    const Qt::KeyboardModifiers jump = inGrid ? (Qt::ShiftModifier | Qt::ControlModifier) : Qt::ControlModifier;
    if (mods == step)
        PressNavButton(up ? TNavigateBtn::nbPrior : TNavigateBtn::nbNext);
    else if (mods == jump)
        PressNavButton(up ? TNavigateBtn::nbFirst : TNavigateBtn::nbLast);
    else
        return false;
    return true;
}

void TNavHotKey::PressNavButton(TNavigateBtn button) {
    TDBNavigator *nav = dbNavigator;
    if (!nav || !nav->DataSet()) return;
    switch (button) {
    case TNavigateBtn::nbFirst:
    case TNavigateBtn::nbPrior:
    case TNavigateBtn::nbNext:
    case TNavigateBtn::nbLast:
        // Moves depend on MoveRecord alone and work with a hidden navigator; the other actions
        // need it enabled, not hidden and showing the button.
        if (!MoveRecord) return;
        break;
    default:
        if (!nav->isEnabled() || nav->isHidden() || !nav->IsButtonVisible(button)) return;
        break;
    }
    const TDataSetState state = nav->DataSet()->State();
    // Browsing leaves nothing to post or cancel, and a record already in edit or insert must not
    // be started again, so these presses are dropped.
    if (state == TDataSetState::dsBrowse && (button == TNavigateBtn::nbPost || button == TNavigateBtn::nbCancel))
        return;
    if (Editing(state) && (button == TNavigateBtn::nbInsert || button == TNavigateBtn::nbEdit)) return;
    nav->BtnClick(button);
}

void TNavHotKey::FocusNextControl() {
    QWidget *focus = QApplication::focusWidget();
    QWidget *window = focus ? focus->window() : m_form->window();
    QWidget *start = focus ? focus : window;
    // The focus chain is a ring, so the walk ends when it comes back to its start; if no other
    // control qualifies, the focus stays where it is.
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        // A widget with a focus proxy is passed over, since focus given to it would go to the
        // proxy.
        if (w->window() != window || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TNavHotKey::ShowPopupMenu() {
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->contextMenuPolicy() == Qt::NoContextMenu ||
        focus->contextMenuPolicy() == Qt::PreventContextMenu)
        return;
    const QPoint at(8, 8);
    QContextMenuEvent ev(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    // sendEvent returns only after the event is handled, so the event can live on the stack.
    QApplication::sendEvent(focus, &ev);
}

void TNavHotKey::PressIfUsable(QAbstractButton *button) {
    // isHidden() tells only of the button's own state: a button on a tab page that is not showing
    // can still be clicked by its key.
    if (button && !button->isHidden() && button->isEnabled()) button->click();
}

void TNavHotKey::StartCalculator() {
    const QString name = CalculatorProgram.trimmed();
    if (name.isEmpty()) return;
    QString program = name;
    // A name with a slash is taken as a path; a bare name such as gnome-calculator is looked up in
    // the PATH, and the result is empty when it is not found.
    if (!name.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(name);
    const QFileInfo fi(program);
    // A program that is not found or not executable is passed over without a message.
    if (program.isEmpty() || !fi.isFile() || !fi.isExecutable()) return;
    process::StartDetached(fi.absoluteFilePath(), {});
}
