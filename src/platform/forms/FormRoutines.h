#pragma once
// Shared routines that work on forms: finding an open form by name, opening
// one modally under the wait cursor, closing every form but the main one,
// calling a form's published method by name, the screen edge a panel
// reserves, and the text a key produces.
#include "platform/forms/Scaler.h"

#include <QRect>
#include <QString>
#include <Qt>
#include <functional>
#include <optional>

class QFont;
class QFrame;
class QLabel;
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

// A font whose letters all take one width, for texts laid out in columns
// (receipts, printer messages): the system's fixed font when it really is
// fixed pitch, else the first installed monospace family that is (a machine
// whose font set maps "monospace" to a proportional face still gets one).
QFont FixedPitchFont();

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

// Window placement and focus shared by every form.
//
// A till often runs without a window manager (a kiosk session): nobody but
// the program itself places its windows or hands them the keyboard, so a
// window that does not take the focus leaves the function keys dead until it
// is clicked.

// The rectangle of that size centred in the area (a size larger than the
// area starts at the area's top left).
QRect CentredRect(const QSize &size, const QRect &area);
// Centres the window on the available area of its screen (the primary
// screen when it has none yet).
void CentreOnScreen(QWidget *form);

// Keeps the window inside the available area of its screen, which on a
// kiosk may be smaller than the screen the form was laid out for: a window
// larger than the area is made smaller, down to what its layout needs, and
// where even that (or a fixed size) is larger, its content goes into a
// scrolled area that fills the window, so no button is out of reach. A
// window that then lies partly off the area is centred on it; a full-screen
// window is left as it is. Every form does it when it shows and whenever it
// grows past the area while shown (InstallFormBehaviour).
void FitOnScreen(QWidget *form);

// Where a full-screen form goes: [FRONT POS SETTING] SCREEN_RESOLUTION_LEFT,
// _TOP, _WIDTH and _HEIGHT of Kelv.ini (shell/forms/ScreenSettings.h reads
// them); a key not set (or not a number) is empty.
struct TScreenSettings {
    std::optional<int> Left, Top, Width, Height;
};
// Where a full-screen form goes on a screen with that available area: the
// settings' rectangle, where a size not set fills the screen and a place not
// set is the screen's top left; the form is kept inside the screen.
QRect FullScreenFormRect(const TScreenSettings &settings, const QRect &screen);
// Sizes and places the form by the settings on the screen they point at.
void PlaceFullScreenForm(QWidget *form, const TScreenSettings &settings);

// Raises the window, asks for the keyboard focus and, when none of its
// controls holds the focus yet, gives it to the first one.
void TakeFocus(QWidget *form);

// Installs, once for the program, what every form does by itself:
// - a window that shows takes the keyboard focus (TakeFocus);
// - when a window closes, the modal window left, or else its owner, or else
//   the main form takes the focus back;
// - a dialog the program has not placed itself opens centred on the screen;
// - a window is kept inside its screen (FitOnScreen);
// - Enter on a focused push button presses it, as Space does. A form that
//   handles Enter itself turns this off with the property
//   kEnterPressesButtonProperty set to false.
// Forms without a window manager need it; with one it changes nothing the
// cashier would notice.
void InstallFormBehaviour();
inline constexpr const char *kEnterPressesButtonProperty = "enterPressesFocusedButton";

// The forms' raised panel (a frame that holds a group of fields or a
// caption button) and their bold caption label, each named for the tests.
QFrame *MakeRaisedPanel(QWidget *parent, const QString &name);
QLabel *MakeBoldLabel(QWidget *parent, const QString &name, const QString &text);
