#pragma once
// The touch key map file (TS/keymap.ini): what the sales screen's and the
// tender screen's touch keys show and run. The key map editor writes it, both
// screens read it; this is the one place that knows its sections, entries,
// empty values, colours, the division of a row among its keys and the
// function codes, so the editor never writes what a screen reads otherwise.
//
// Entries are kept as their text: a map read and written back unchanged is
// the same text, and keys or sections the file holds beside ours stay.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <vector>

class TIniFile;

namespace keymap {

inline constexpr int kAKeys = 28;
inline constexpr int kAKeysPerPage = 14;
inline constexpr int kBRows = 6;
inline constexpr int kBKeys = 18;
inline constexpr int kPayRows = 7;
inline constexpr int kPayKeys = 21;
inline constexpr int kKeysPerRow = 3;
inline constexpr int kBRowWidth = 246;
inline constexpr int kPayRowWidth = 333;
inline constexpr int kCancelKey = 98;
inline constexpr int kPayKey = 99;

enum class TKeySection { A, B, Payment };

QString SectionName(TKeySection section); // "KEYMAP A", "KEYMAP B", "KEYMAP PAYMENT"
// "A05", "B12", "P98": the key's name in its section.
QString KeyName(TKeySection section, int number);
// The entry of a key without a function, as the editor writes it.
QString EmptyKeyEntry(TKeySection section);
QString EmptyRowEntry(); // "F|1"
// P98 (Cancel) and P99 (Pay) when the file has none.
QString FixedKeyDefaultEntry(int number);
// The face the editor writes when "Use Default Color" is ticked.
QString DefaultButtonColour();
inline const QString kDefaultFontName = QStringLiteral("MS Sans Serif");
inline constexpr int kDefaultFontSize = 12;

// Field n of an entry, counted from 0; a missing field is empty.
QString EntryField(const QString &entry, int n);

// A row entry: shown only for "T"; "1" or "2" keys, anything else three.
struct TRowEntry {
    bool Shown = false;
    int Keys = 1;
};
TRowEntry ParseRowEntry(const QString &entry);

// Where each key of a row of that many keys sits: the row's width shared
// equally, left to right from `left`.
struct TKeySpan {
    int Left = 0, Width = 0;
    bool operator==(const TKeySpan &) const = default;
};
std::vector<TKeySpan> DivideRow(int keys, int rowWidth, int left = 0);

// ---- colours

// The platform's system colours, which stand for the desktop's own; a
// widget maps each to its palette.
enum class TSystemColour {
    None,
    ButtonFace,
    ButtonText,
    ButtonShadow,
    ButtonHighlight,
    DarkShadow,
    Light,
    Window,
    WindowText,
    Background,
    Highlight,
    HighlightText,
    GrayText,
    InfoBack,
    InfoText,
    Link,
    Mid,
};
// The system colour a name stands for; None for every other text.
TSystemColour SystemColourOf(const QString &text);

// A colour text as 0xRRGGBB: one of the sixteen names (any case), a system
// or extra colour name, "$" and hexadecimal 00BBGGRR, or its decimal
// number. None for an empty text or no colour.
std::optional<unsigned> ColourRgb(const QString &text);
// How the editor writes a colour: the name of one of the sixteen, else
// "$" and eight upper-case hexadecimal digits 00BBGGRR.
QString ColourText(unsigned rgb);
// The sixteen standard names, in the order a colour list offers them.
QStringList StandardColourNames();

// A key's font size; none when the text is not a whole number above 0.
std::optional<int> FontSizeOf(const QString &text);

// ---- the whole map

struct TTouchKeyMap {
    TTouchKeyMap();

    // Section A's font, shared by its keys.
    QString FontName;
    QString FontSize; // as text, so an unreadable one is kept to be reported
    bool Bold = false;
    std::array<QString, kAKeys> A;
    std::array<QString, kBRows> BRows;
    std::array<QString, kBKeys> B;
    std::array<QString, kPayRows> PayRows;
    std::array<QString, kPayKeys> Pay;
    QString Cancel, Paid; // P98, P99

    bool operator==(const TTouchKeyMap &) const = default;
};

// Every entry of the map, its absent keys taking their empty values.
TTouchKeyMap ReadTouchKeyMap(const TIniFile &file);
// Every key in the file's order: FONTNAME, FONTSIZE, BOLD, A01–A28;
// PANEL1–PANEL6, B01–B18; PANEL1–PANEL7, P01–P21, P98, P99. Other keys and
// sections of the file stay as they are.
void WriteTouchKeyMap(const TTouchKeyMap &map, TIniFile &file);

// Gives every font size and colour that cannot be read its default (a
// white face, a black caption, size 12) and returns one line for each, such
// as `A01: colour "clGren" is not a colour`. Empty fields are no fault.
QStringList RepairTouchKeyMap(TTouchKeyMap &map);
// One message naming every line of RepairTouchKeyMap; empty for none.
QString RepairMessage(const QStringList &problems);

// TS/keymap.ini under the home; a missing one is first made a byte copy of
// TS/default_keymap.ini (an existing one is never touched). Its path.
QString EnsureTouchKeyMap(const QString &home);
QString TouchKeyMapPath(const QString &home);
QString DefaultTouchKeyMapPath(const QString &home);

// The key map both touch screens lay their keys out from: TS/keymap.ini
// (EnsureTouchKeyMap), or TS/default_keymap.ini in its place when keymap.ini
// holds none of the key map's sections (empty, garbled or unreadable) and the
// default holds some. keymap.ini is left as it is, for the key map editor to
// mend; a map that hides its keys on purpose keeps its sections and is used.
struct TKeyMapInUse {
    QString Path;
    bool Default = false; // the default's keys stand in for keymap.ini
};
TKeyMapInUse TouchKeyMapInUse(const QString &home);
// The line a screen's message about an unusable keymap.ini ends with when
// the default's keys stand in.
QString DefaultKeysShownLine();

// ---- function codes

enum class TFunctionGroup { Sales, ItemPage1, ItemPage2, CashMgmt, Customer, Receipt, User, Enquiry, Tender, Fixed };

struct TKeyFunction {
    const char *Code;
    const char *Name;
    TFunctionGroup Group;
};

// Every code a key may hold, in group order. The names are those of what a
// pressed key runs: 0602 Log Off and 0603 Attendance Clocker on the sales
// screen, 0910 Customer Address and 0912 the card terminal's Select Customer
// on the tender screen.
std::span<const TKeyFunction> KeyFunctions();
// The codes a list offers: the sales groups for sections A and B, the
// tender group for the payment rows (never 0998 or 0999, which belong to
// the fixed keys alone).
std::vector<TKeyFunction> OfferedFunctions(TKeySection section);
// The group's tab caption: "SALES", "ITEM", "CASH MGMT" …
QString GroupCaption(TFunctionGroup group);
// The name of a code as that section's list shows it (code trimmed); for
// the payment section "Pay" and "Cancel" for the fixed keys' codes. None
// for an empty or unknown code.
std::optional<QString> FunctionName(TKeySection section, const QString &code);

} // namespace keymap
