/*
 * Builds two-line customer texts as plain values, with no state of its own beyond one fixed width.
 * The screen greeting and the pole greeting share one helper, so they differ only in width. The
 * amounts and receipt numbers that RightAligned places are kept whole, at the cost of a line that
 * may run past the width.
 */
#include "screen/ScreenDisplay.h"

#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"

namespace screen {

namespace {

constexpr int kPoleGreetingWidth = 20;

TDisplayLines Greeting(const QString &cashierName, int width) {
    return {PadCenter(QStringLiteral("HELLO, I AM "), width),
            PadCenter(QLatin1Char(' ') + cashierName.toUpper() + QLatin1Char(' '), width, QStringLiteral("*"))};
}

// Right-aligned in width; a longer text stays whole, so an amount is never
// shown with digits missing.
QString RightAligned(const QString &text, int width) { return text.size() >= width ? text : PadLeft(text, width); }

} // namespace

TDisplayLines CustomerDisplayLines(const QString &text, double amount, double qty, int width,
                                   const QString &amountPrefix, const QString &cashierName, const QString &qtyPicture,
                                   const QString &amtPicture) {
    if (text.trimmed() == QLatin1String("*")) return Greeting(cashierName, width);
    // Only a truly empty text ends here; a text of blanks goes on and still shows its quantity and
    // amount.
    if (text.isEmpty()) return {};

    // The first marker splits the text, a later one stays in the second line, and quantity and
    // amount are ignored.
    if (const qsizetype at = text.indexOf(kDisplaySplit); at >= 0)
        return {StrLeft(text.left(at), width), StrLeft(text.mid(at + kDisplaySplit.size()), width)};

    TDisplayLines lines;
    lines.line1 = StrLeft(text, width);
    const QString qtyPart = qty != 0 ? FormatFloat(qtyPicture, qty) + QStringLiteral(" x") : QString();
    lines.line2 = qtyPart;
    // With width 20 and the quantity part "2 x", the amount is aligned in the remaining 17
    // characters.
    if (amount != 0)
        lines.line2 += RightAligned(amountPrefix + FormatFloat(amtPicture, amount), width - int(qtyPart.size()));
    return lines;
}

TDisplayLines PoleLine(const QString &shortDesc, double qty, double netPrice, int poleWidth, const QString &qtyPicture,
                       const QString &amtPicture) {
    const QString q = FormatFloat(qtyPicture, qty);
    const QString p = FormatFloat(amtPicture, netPrice);
    // The 1 stands for the "X": with width 20, "2" and "5.00" leave 20 - 1 - 4 - 1 = 14 blanks.
    return {StrLeft(shortDesc.trimmed(), poleWidth),
            QLatin1Char('X') + q + Spaces(poleWidth - int(q.size()) - int(p.size()) - 1) + p};
}

TDisplayLines PoleGreeting(const QString &cashierName) { return Greeting(cashierName, kPoleGreetingWidth); }

TDisplayLines PoleItemVoid() { return {QStringLiteral("ITEM VOID"), QStringLiteral(" ")}; }

TDisplayLines PoleAllVoid(const QString &receiptNo, int displayWidth) {
    // "RECEIPT #" is 9 characters long, so a display of 20 leaves 11 for the number.
    return {QStringLiteral("ALL VOID"), QStringLiteral("RECEIPT #") + RightAligned(receiptNo, displayWidth - 9)};
}

QString PoleMessage(const TDisplayLines &lines) { return lines.line1 + QStringLiteral("\r\n") + lines.line2; }

} // namespace screen
