#pragma once
// The two-line texts the sales screen shows the customer: the display lines
// drawn on the screen itself, and the lines it sends to the pole display
// (the current line, the greeting, the void notices). Pure text; the screen
// puts them in its labels, the pole display writer takes them joined by
// PoleMessage. And the fitting of the line grid's columns to its width.
#include <QList>
#include <QString>

namespace screen {

struct TDisplayLines {
    QString line1, line2;
    bool operator==(const TDisplayLines &) const = default;
};

// Marks the split of a display text into its two lines ("desc|@%|text").
inline constexpr QLatin1String kDisplaySplit("|@%|");

// The screen's own display lines, width characters wide:
// - text "*" (blanks around ignored): the greeting, "HELLO, I AM " centred
//   with blanks and " " + the cashier's name in upper case + " " centred
//   with "*";
// - empty text: both lines empty;
// - text holding "|@%|": the part before it and the part after it, each cut
//   to the width;
// - otherwise line 1 is the text cut to the width; line 2 is the quantity
//   in qtyPicture + " x" (nothing for quantity 0), followed, when the amount
//   is not 0, by amountPrefix + the amount in amtPicture (rounded half away
//   from zero to the picture's decimals) right-aligned in what is left of
//   the width. An amount too long for that room is shown whole, never cut.
TDisplayLines CustomerDisplayLines(const QString &text, double amount, double qty, int width,
                                   const QString &amountPrefix, const QString &cashierName, const QString &qtyPicture,
                                   const QString &amtPicture);

// The current line on the pole display, poleWidth characters wide: the
// trimmed description cut to the width; "X" + quantity + blanks + net price,
// the blanks filling the width (none when quantity and price fill it).
TDisplayLines PoleLine(const QString &shortDesc, double qty, double netPrice, int poleWidth, const QString &qtyPicture,
                       const QString &amtPicture);

// The pole display's greeting of the cashier, 20 characters wide:
// "HELLO, I AM " centred with blanks; " " + name in upper case + " "
// centred with "*" (a name too long is cut to the width).
TDisplayLines PoleGreeting(const QString &cashierName);

// "ITEM VOID" over a blank line.
TDisplayLines PoleItemVoid();

// "ALL VOID" over "RECEIPT #" + the receipt number right-aligned in the
// display width less 9 (a longer number is not cut here).
TDisplayLines PoleAllVoid(const QString &receiptNo, int displayWidth);

// The two lines as the pole display writer takes them: line 1, CR LF, line 2.
QString PoleMessage(const TDisplayLines &lines);

} // namespace screen
