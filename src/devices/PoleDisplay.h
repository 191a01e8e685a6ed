#pragma once
// The pole display: two lines of text for the customer, written to the port
// the system unit names in DisplayPort while EnableCustomerDisplay is on.
// The port is opened at the first write and kept open, so a display that
// needs no initial string keeps what it was sent; it is opened again when
// the port name changes.
//
// The display is a courtesy to the customer, never a reason to stop a sale:
// nothing here raises to the caller. A port that cannot be opened or written
// is reported once through the ui service and then left alone (no further
// tries, so no further waits) until DisplayPort names another port or the
// display is closed.
//
// Called from the screens' thread only; the state is the process's one
// display.
#include <QString>

namespace devices {

// The width used before SetDisplayParams is called and for a width below 1.
constexpr int kDefaultPoleWidth = 20;

// Stores the line width in characters, whether the initial string is sent
// before each write, and that string in the control-code notation
// ("#$0C", "#$1B#$40"). Writes nothing to the display. A string that is not
// in that notation is reported once (per text) and nothing is sent for it.
void SetDisplayParams(int width, bool sendInitial, const QString &initialCodes);

// Shows the message's two lines (separated by CR LF; a lone LF or CR is
// taken as well, lines after the second are dropped), each filled with
// blanks or cut to the width, with CR LF between them and the initial string
// before them when it is to be sent. Text goes one byte a character
// (Latin-1, other characters as "?"). The scrolling flag is accepted for the
// callers' sake; lines are always shown standing.
void ShowCustomerDisplay(const QString &message, bool scrolling);

// Closes the port held for the display and forgets a port that failed, so
// the next write opens it again (and reports it again should it fail). The
// device set-up calls it when the ports are read anew.
void CloseCustomerDisplay();

// The width now in use.
int PoleDisplayWidth();

} // namespace devices
