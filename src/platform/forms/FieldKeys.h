#pragma once
// Fields that take only some characters (numbers, codes): what a key press
// types, and a filter that holds such a field to its characters. Only the
// printable characters a key types are judged; every other key keeps its use
// in the field and the form: BackSpace, Delete, the arrows, Home and End,
// Ctrl+A and the other editing shortcuts, Tab to move on, Enter and Esc for
// the dialog.
#include <QChar>

#include <functional>

class QEvent;
class QKeyEvent;
class QLineEdit;

// The printable character a key press types; null for every other key, and
// for a key pressed with Ctrl, Alt or Meta (a shortcut, not a character).
QChar TypedCharacter(const QKeyEvent *key);

// Whether the event is a key press typing a character that takes refuses:
// the one kind of key such a field drops.
bool RefusedCharacter(const QEvent *event, const std::function<bool(QChar)> &takes);

// Holds the edit to the characters takes accepts, as they are typed.
void TakeOnlyCharacters(QLineEdit *edit, std::function<bool(QChar)> takes);

// The digits 0 to 9.
bool IsDigitCharacter(QChar c);
// The characters of a whole number that may be negative: digits and "-".
bool IsWholeNumberCharacter(QChar c);
