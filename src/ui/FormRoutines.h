#pragma once
// Shared routines that work on forms: finding an open form by name, opening
// one modally under the wait cursor, closing every form but the main one,
// calling a form's published method by name, the screen edge a panel
// reserves, and the text a key produces.
#include "ui/Scaler.h"

#include <QString>
#include <Qt>
#include <functional>

class QObject;
class QWidget;

// The first form (top-level window) whose object name equals the name,
// case ignored; hidden forms count, so a form closed but not destroyed is
// found again. nullptr when none or for an empty name.
QWidget *FindFormByName(const QString &name);

// Makes a new form owned by the owner (its parent; may be nullptr).
using TFormFactory = std::function<QWidget *(QWidget *owner)>;

// The form named `name` when one is open (FindFormByName), otherwise a new
// one from the factory (given the name as its object name when it has none).
// The form is shown modally: exec() for a QDialog, otherwise an
// application-modal window with a local event loop until it is hidden or
// destroyed. The wait cursor is on from the start until the modal form has
// closed and is taken off again when the factory or the form throws.
// Returns the form; one that deletes itself on closing (WA_DeleteOnClose) is
// gone once deferred deletes run, so hold such a result in a QPointer.
// A form without owner stays alive (so it can be found again); the caller
// then owns it.
QWidget *OpenForm(QWidget *owner, const TFormFactory &factory, const QString &name);

// The form CloseChildForms keeps: TScaler::MainForm() when the program has
// set one, otherwise the first top-level QMainWindow.
QWidget *MainFormForClosing();

// Asks every open (visible) form except the main form to close; a form may
// refuse in its closeEvent.
void CloseChildForms();

// Shows the form and restores it when it is minimised.
void ShowRestored(QWidget *form);

// Taskbar state flags: auto-hide is not knowable on Linux and is never set.
constexpr unsigned kTaskbarAutoHide = 0x1;
constexpr unsigned kTaskbarAlwaysOnTop = 0x2;

// Screen edges of a panel; kTaskbarEdgeUnknown when none is reserved.
constexpr int kTaskbarEdgeLeft = 0;
constexpr int kTaskbarEdgeTop = 1;
constexpr int kTaskbarEdgeRight = 2;
constexpr int kTaskbarEdgeBottom = 3;
constexpr int kTaskbarEdgeUnknown = 255;

// Linux has no task bar query: a panel that stays on screen reserves a strip
// of it, so the edge is where the available area stops short of the whole
// screen. With panels on several edges the first of bottom, top, left, right
// wins. An auto-hiding panel reserves nothing and gives 255.
int TaskbarEdgeOf(const TScreenArea &screen);
// kTaskbarAlwaysOnTop when a panel reserves an edge, otherwise 0.
unsigned TaskbarStateOf(const TScreenArea &screen);
// The same for the primary screen (255 / 0 without one).
int TaskbarEdge();
unsigned TaskbarState();

// Calls the form's public slot or Q_INVOKABLE method of that name taking no
// arguments. Returns whether one was called; an unknown name (or a signal,
// a non-public method, a null form) does nothing.
bool CallPublishedMethod(QObject *form, const QString &methodName);

// The text a key event for that Qt key code carries under those modifiers
// (QKeyEvent::text()): letters are upper case with Shift and lower case
// without; other printable codes are their own character, as Qt already
// gives a shifted symbol its own code (Key_Exclam, not Key_1 + Shift);
// Ctrl with a letter or one of @[\]^_ gives the control character;
// Return/Enter "\r", Tab/Backtab "\t", Backspace "\b", Escape "\x1b",
// Delete "\x7f". Alt or Meta, dead keys (which produce nothing until the
// next key), function, cursor and modifier keys give the empty text.
QString KeyToChar(int key, Qt::KeyboardModifiers modifiers);
// The same under the keyboard's modifiers of this moment.
QString KeyToChar(int key);
