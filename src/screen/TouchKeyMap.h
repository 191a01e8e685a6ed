#pragma once
// The touch layout's function keys from the key map file (TS/keymap.ini,
// written by the key map editor): the A keys on two pages of fourteen, the
// six rows of B keys with one, two or three keys each, and every key's look
// and function code. A key whose colour or font size the till cannot read
// takes its default look and is named in one message, so one typing error
// in the editor neither stops the screen nor hides the other keys.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class TIniFile;

namespace screen {

inline constexpr int kTouchAKeys = 28;
inline constexpr int kTouchAKeysPerPage = 14;
inline constexpr int kTouchBRows = 6;
inline constexpr int kTouchBKeys = 18; // three a row
inline constexpr int kTouchBRowWidth = 246;

// A colour text of the key map as 0xRRGGBB; none when it is no colour.
using TKeyColourConversion = std::function<std::optional<unsigned>(const QString &)>;

struct TTouchKey {
    bool Shown = false;
    QString Code; // the function code, trimmed
    unsigned Colour = 0xFFFFFF;
    QString Caption;
    unsigned FontColour = 0x000000;
    QString FontName = QStringLiteral("MS Sans Serif");
    int FontSize = 12;
    bool Bold = false;
    // B keys: where the key sits in its row.
    int Left = 0, Width = 0;
    // A keys: the page (1 or 2).
    int Page = 1;
};

struct TTouchKeyRow {
    bool Shown = false;
    int Keys = 1;  // 1, 2 or 3
    QString Entry; // PANELn as read
};

struct TTouchKeyLayout {
    std::array<TTouchKey, kTouchAKeys> A;
    std::array<TTouchKeyRow, kTouchBRows> Rows;
    std::array<TTouchKey, kTouchBKeys> B;
    // One line for each value that was replaced by its default.
    QStringList Problems;
    // Not one key shows: the key map is missing, empty or garbled.
    bool NoKeys = false;
    // TS/keymap.ini was unusable and the default key map's keys are shown.
    bool DefaultKeys = false;
    // The one message for the cashier; empty when every value was read and
    // some key shows.
    QString Message() const;
};

// TS/keymap.ini under the home; copied from TS/default_keymap.ini first when
// it is missing (an existing key map is never touched). Returns its path.
QString EnsureTouchKeyMap(const QString &home);

// Lays the keys out from an open key map.
TTouchKeyLayout LayoutTouchKeys(const TIniFile &keyMap, const TKeyColourConversion &colourOf);
// The same from the home's key map, made from the default one when missing;
// the default's keys when the home's holds none (keymap::TouchKeyMapInUse).
TTouchKeyLayout LoadTouchKeyLayout(const QString &home, const TKeyColourConversion &colourOf);

} // namespace screen
