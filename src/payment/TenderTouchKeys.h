#pragma once
// The touch keys of the tender screen from the key map file (TS/keymap.ini,
// written by the key map editor of the setup): which rows show, how many keys
// each row holds and where they sit, each key's look and its function code,
// and what a code does on the tender screen.
//
// The entries, the row division and the colours are those of the key map
// file (shell/TouchKeyMapFile.h), which the editor writes and the sales
// screen reads too; this is the tender's view of them.
#include "payment/TenderActions.h"
#include "platform/money/Currency.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

class TIniFile;

namespace payment {

// ---- the key map file, whichever screen reads it

// A row entry (PANELn): "T" in field 0 shows the row; field 1 "1" or "2"
// gives that many keys, anything else three. Missing entry: hidden, one key.
struct TKeyMapRow {
    bool Shown = false;
    int Keys = 1;
    QString Entry; // the entry as read (kept on the row panel)
};
TKeyMapRow ParseKeyMapRow(const QString &entry);

// A key entry (Pnn): the function code, the key's colour, its caption with
// colour and font, and the function's parameter. Missing fields take the
// defaults of a blank white key.
struct TKeyMapKey {
    QString Code;
    QString Colour = QStringLiteral("clWhite");
    QString Caption;
    QString CaptionColour = QStringLiteral("clWhite");
    QString FontName = QStringLiteral("MS Sans Serif");
    int FontSize = 12;
    bool Bold = false;
    QString Param;
    // What the key keeps to act on: code "|" parameter.
    QString Hint() const { return Code + QLatin1Char('|') + Param; }
};
TKeyMapKey ParseKeyMapKey(const QString &entry);
// The code and parameter of a key's hint.
struct TKeyHint {
    QString Code, Param;
};
TKeyHint SplitKeyHint(const QString &hint);

// Left edge and width of each key of a row of that many keys (1, 2 or 3) in
// a row 333 wide.
struct TKeySpan {
    int Left = 0, Width = 0;
};
std::vector<TKeySpan> RowSpans(int keys);

// A colour as the key map stores it: a name (clWhite, clRed ...), "$BBGGRR"
// hexadecimal (blue first) or a decimal number of that order. Returned as
// 0xRRGGBB; none when the text is no colour.
std::optional<unsigned> KeyMapColour(const QString &text);

// ---- the tender screen's share

inline const QString kTenderKeyMapSection = QStringLiteral("KEYMAP PAYMENT");
constexpr int kTenderKeyRows = 7;
constexpr int kTenderKeys = 21; // three a row

struct TTenderKeyLayout {
    bool SectionFound = false;
    std::array<TKeyMapRow, kTenderKeyRows> Rows;
    std::array<TKeyMapKey, kTenderKeys> Keys;
    std::array<bool, kTenderKeys> Visible{};
    std::array<TKeySpan, kTenderKeys> Spans{};
    TKeyMapKey Cancel, Paid; // P98 and P99, the two fixed keys
    // TS/keymap.ini was unusable and the default key map's keys are shown
    // (the sales screen says so).
    bool DefaultKeys = false;
};
// Lays the keys out: the rows shown by their entries, the keys of a shown
// row placed by its count, and the keys of the function-bar functions
// (deposit, suspend, the subtotal discounts and their void, the card
// terminal) shown only where that function-bar button shows.
TTenderKeyLayout LayoutTenderKeys(TIniFile &keyMap, const TFunctionBar &bar);
// The same from the home's key map, or the default's keys when the home's
// holds none (keymap::TouchKeyMapInUse).
TTenderKeyLayout LoadTenderKeyLayout(const QString &home, const TFunctionBar &bar);

// What a tender touch code does.
struct TTenderTouchFunction {
    enum class TKind { None, Action, FastCash, Close, Conclude };
    TKind Kind = TKind::None;
    QString Action; // the action run (Kind Action)
};
TTenderTouchFunction TenderTouchFunction(const QString &code);
// Every code the tender screen knows, in order.
const std::vector<QString> &TenderTouchCodes();
// The amount of a fast-cash key: its parameter read as a number, none when
// it is not above 0.
std::optional<Currency> FastCashAmount(const QString &param);

} // namespace payment
