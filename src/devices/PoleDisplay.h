#pragma once
// The customer pole display: two lines of text of the display's width,
// written to the device module's display port (cpDisplay) while that port is
// open, and copied to the TOV display when both displays are switched on.
// Every message is also shown on the second customer screen's labels.
//
// A message is its two lines joined by CR LF. It goes to the display as one
// text: line 1 filled with blanks or cut to the width, line 2 right after it
// (the display wraps to its second line by itself), all cut to twice the
// width. A first line too long for the display scrolls instead, with line 2
// standing, unless the settings switch scrolling off.
//
// The display is a courtesy to the customer, never a reason to stop a sale:
// nothing here raises to the caller. A port that fails is reported once and
// closed, so the following messages neither wait on it nor report it again;
// the next preparation of the display (device module) opens it anew.
//
// Called from the screens' thread only; the display parameters are the
// process's, from the first SetDisplayParams to the end of the run.
#include <QByteArray>
#include <QList>
#include <QString>

namespace devices {

// The width used before SetDisplayParams is called and for a width below 1.
constexpr int kDefaultPoleWidth = 20;

// Stores the line width in characters, whether the initial string is sent
// before each message, and that string in the control-code notation
// ("#$0C", "#$1B#$40"). Writes nothing to the display. A string that is not
// in that notation is reported once (per text) and nothing is sent for it.
void SetDisplayParams(int width, bool sendInitial, const QString &initialCodes);
// The width now in use.
int PoleDisplayWidth();

// Shows the message (two lines joined by CR LF). scroll: the idle message,
// which scrolls whatever its length unless scrolling is switched off; every
// other caller passes false. Text goes one byte a character (Latin-1, other
// characters as "?").
void ShowCustomerDisplay(const QString &message, bool scroll);

// Closes the display and TOV ports of the device module, when there is one.
void CloseCustomerDisplay();

// ---- the pieces of a message, as they go to the display

// The standing form: line 1 filled or cut to the width and line 2 as it is;
// a message without CR LF filled to twice the width; all cut to twice the
// width.
QString FixedDisplayText(const QString &message, int width);
// Whether the message scrolls (see ShowCustomerDisplay).
bool DisplayScrolls(const QString &message, bool scroll, int width, bool scrollingDisabled);
// The two writes of a scrolling message, initial string not included: CR LF,
// line 2 (filled or cut to the width) and CR; then ESC "QD", line 1 with 10
// blanks after it, and CR. Without CR LF line 1 is the whole message and
// line 2 is empty.
QList<QByteArray> ScrollDisplayWrites(const QString &message, int width);

// The two lines the price checker's advertisement table takes in place of
// the display: line 1 filled or cut to the width, line 2 as it is; without CR
// LF line 1 is blank and line 2 the whole message.
struct TCheckerLines {
    QString line1, line2;
};
TCheckerLines CheckerAdvertisementLines(const QString &message, int width);
// The price checker's advertisement table: writes the two lines to the
// table file (path). A failing write raises EPosError; it is reported once,
// like a failing port, and the sale goes on.
class ICheckerTable {
public:
    virtual ~ICheckerTable() = default;
    virtual void Write(const QString &path, const TCheckerLines &lines) = 0;
};
// No table layer: the table is left as it is (the program has none; see
// devices/forms/PrintWindowHooks.h).
class TNullCheckerTable : public ICheckerTable {
public:
    void Write(const QString &, const TCheckerLines &) override {}
};
// Puts in the table every message uses from now on; the caller keeps it
// alive. A message for the table before one is installed is reported as a
// failing table.
void InstallCheckerTable(ICheckerTable &table);
ICheckerTable &CheckerTable(); // raises std::logic_error when none is installed

// Shows the plain message the display's failures get: the failure's kind and
// text and "Please check your customer display". Never raises.
void ReportCustomerDisplayFailure(const QString &kind, const QString &message);

} // namespace devices
