#pragma once
// The sales screen's keyboard shortcuts, kept in Kelv.ini [P.O.S FUNCTION
// KEY] under each action's caption, and the placing of actions on on-screen
// function buttons ([P.O.S FUNCTION BUTTON]). A shortcut is stored as an
// integer: the key's virtual-key code in the low byte, plus 8192 for Shift,
// 16384 for Ctrl and 32768 for Alt; 0 or a value that is not a number means
// no shortcut, a missing key the function's default (shell/KelvKeys.h).
#include "shell/KelvKeys.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

class TIniFile;

inline const QString &kFunctionKeySection = kSalesFunctionKeySection;
inline const QString kFunctionButtonSection = QStringLiteral("P.O.S FUNCTION BUTTON");

// The captions of the screen's 87 actions in the order of its action list.
// Each is the action's key in [P.O.S FUNCTION KEY], letter for letter.
const QStringList &ScreenActionCaptions();

// The screen's menu items that are no action of the list and so take no
// function key: "Customer Details".
const QStringList &ScreenMenuOnlyCaptions();

struct TFunctionKeys {
    // One shortcut per caption of ScreenActionCaptions(), in its order.
    QList<int> shortcuts;
    // [P.O.S FUNCTION BUTTON] USE FUNCTION BUTTON, and for each caption the
    // buttons (1 to 8) whose value "1" to "8" names it. Buttons 9 and 10 may
    // be set but no screen has them.
    bool useFunctionButtons = false;
    QMap<QString, QList<int>> buttons;
    // The section was missing and has just been written.
    bool defaultsWritten = false;

    // The stored value for a caption; 0 for an unknown caption.
    int ShortcutOf(const QString &caption) const;
};

// The shortcuts and button places as Kelv.ini has them.
TFunctionKeys LoadFunctionKeyShortcuts(const TIniFile &kelv);

// The screen's start: without the section, every caption is written with
// its default and the actions take those; with it, the shortcuts are read.
TFunctionKeys EnsureFunctionKeySection(TIniFile &kelv);

// A stored shortcut as the toolkit names keys. Number-pad keys carry the
// keypad flag, so that the number pad's "+" is not the "+" of the main keys.
struct TShortcut {
    int qtKey = 0; // a Qt::Key; 0: no shortcut
    bool shift = false, ctrl = false, alt = false, keypad = false;

    bool IsEmpty() const { return qtKey == 0; }
    // The key and its modifiers as one Qt key combination value; 0 when empty.
    int Combined() const;
    bool operator==(const TShortcut &) const = default;
};

// Keys that have no equal on the toolkit's side (and any value outside the
// encoding) decode to an empty shortcut.
TShortcut DecodeShortcut(int value);

// The shortcut in the toolkit's portable text form ("F5", "Ctrl+P",
// "Shift+F2", "Num++"); empty for no shortcut.
QString ShortcutText(int value);

// The stored value of a key the toolkit reports with its modifiers (Shift,
// Ctrl, Alt; the keypad flag chooses the number pad's own codes). 0 for a
// key that has no stored code, which cannot be a shortcut; the modifier keys
// alone are such keys.
int EncodeShortcut(int qtKey, Qt::KeyboardModifiers modifiers);
int EncodeShortcut(const TShortcut &shortcut);

// The shortcut as the setup shows and prints it: "Shift+", "Ctrl+" and
// "Alt+" in that order, then "F1" to "F12", a letter or digit, "BkSp",
// "Tab", "Esc", "Enter", "Space", "PgUp", "PgDn", "End", "Home", "Left",
// "Up", "Right", "Down", "Ins", "Del", or else the toolkit's name of the key
// ("Num+5", ";"). Empty for no shortcut.
QString ShortcutListText(int value);
