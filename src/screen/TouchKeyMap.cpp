/*
 * Turns the key map's text entries into a ready layout of keys, replacing what it cannot read and
 * noting each replacement on a shown key. LoadTouchKeyLayout picks the map in use and hands it to
 * LayoutTouchKeys, which fills the A keys, then the rows, then the B keys that depend on those
 * rows. Both kinds of key pass their colours and font sizes through one small reader, whose
 * problem list later feeds Message.
 */
#include "screen/TouchKeyMap.h"

#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "shell/TouchKeyMapFile.h"

#include <algorithm>

namespace screen {

namespace {

// What an unreadable value falls back to: the look of a blank key, a
// readable caption on it.
constexpr unsigned kDefaultKeyColour = 0xFFFFFF;
constexpr unsigned kDefaultFontColour = 0x000000;
constexpr int kDefaultFontSize = keymap::kDefaultFontSize;

// Keeps references only, so the conversion and the problem list must outlive the reader.
class TReader {
public:
    TReader(const TKeyColourConversion &colourOf, QStringList &problems) : m_colourOf(colourOf), m_problems(problems) {}

    // An empty or missing field takes the default quietly: the editor
    // leaves them so.
    unsigned Colour(const QString &key, const char *what, const QString &text, unsigned def) {
        if (text.trimmed().isEmpty()) return def;
        // An empty conversion function counts as one that knows no colour, so it is tested before
        // the call, and each non-blank text then becomes a problem.
        if (const std::optional<unsigned> c = m_colourOf ? m_colourOf(text) : std::nullopt) return *c;
        m_problems << key + S(": ") + S(what) + S(" \"") + text + S("\" is not a colour");
        return def;
    }
    int FontSize(const QString &key, const QString &text) {
        if (text.trimmed().isEmpty()) return kDefaultFontSize;
        if (const std::optional<int> size = keymap::FontSizeOf(text)) return *size;
        m_problems << key + S(": font size \"") + text + S("\" is not a whole number");
        return kDefaultFontSize;
    }

private:
    const TKeyColourConversion &m_colourOf;
    QStringList &m_problems;
};

} // namespace

QString TTouchKeyLayout::Message() const {
    const QString noKeys = S("The touch key map TS/keymap.ini shows no keys: it is missing, empty or cannot be read.");
    // Returns before the other parts: with no key shown there are no problems to list either,
    // since hidden keys report none.
    if (NoKeys)
        return noKeys + S("\r\nThe touch screen has no function keys until they are set up in the key map editor.");
    QStringList lines;
    if (DefaultKeys) lines << noKeys << keymap::DefaultKeysShownLine();
    if (!Problems.isEmpty())
        lines << S("The touch key map %1 has values the till cannot use; these keys show their default look:")
                     .arg(DefaultKeys ? S("TS/default_keymap.ini") : S("TS/keymap.ini"))
              << Problems;
    return lines.join(S("\r\n"));
}

QString EnsureTouchKeyMap(const QString &home) { return keymap::EnsureTouchKeyMap(home); }

TTouchKeyLayout LayoutTouchKeys(const TIniFile &keyMap, const TKeyColourConversion &colourOf) {
    TTouchKeyLayout layout;
    TReader read(colourOf, layout.Problems);

    // Absent keys read as the editor's empty ones.
    const keymap::TTouchKeyMap map = keymap::ReadTouchKeyMap(keyMap);
    const QString &fontName = map.FontName;
    const QString &fontSizeText = map.FontSize;
    const bool bold = map.Bold;
    std::optional<int> fontSize;
    for (int i = 0; i < kTouchAKeys; ++i) {
        TTouchKey &key = layout.A[i];
        const QString name = keymap::KeyName(keymap::TKeySection::A, i + 1);
        // Set before the hidden keys are skipped, so each A key has its page: indexes 0 to 13 are
        // on page 1, 14 to 27 on page 2.
        key.Page = i < kTouchAKeysPerPage ? 1 : 2;
        const QString &f = map.A[size_t(i)];
        key.Shown = keymap::EntryField(f, 0) == QLatin1String("T");
        // A hidden A key keeps the struct's defaults for its look and code; a hidden B key below
        // is still read in full.
        if (!key.Shown) continue;
        // Read once, when the first key shows: a bad size is one problem,
        // not one a key.
        if (!fontSize) fontSize = read.FontSize(S("FONTSIZE"), fontSizeText);
        key.Code = keymap::EntryField(f, 1).trimmed();
        key.Colour = read.Colour(name, "colour", keymap::EntryField(f, 2), kDefaultKeyColour);
        key.Caption = keymap::EntryField(f, 3);
        key.FontColour = read.Colour(name, "caption colour", keymap::EntryField(f, 4), kDefaultFontColour);
        key.FontName = fontName;
        key.FontSize = *fontSize;
        key.Bold = bold;
    }

    // The rows come before the B keys, whose visibility and width are worked out from them.
    for (int r = 0; r < kTouchBRows; ++r) {
        TTouchKeyRow &row = layout.Rows[r];
        row.Entry = map.BRows[size_t(r)];
        const keymap::TRowEntry parsed = keymap::ParseRowEntry(row.Entry);
        row.Shown = parsed.Shown;
        row.Keys = parsed.Keys;
    }

    for (int i = 0; i < kTouchBKeys; ++i) {
        TTouchKey &key = layout.B[i];
        const QString name = keymap::KeyName(keymap::TKeySection::B, i + 1);
        // Index 7 is in row 2 at place 1, both counted from 0, so it shows only when that row is
        // shown and has at least two keys.
        const TTouchKeyRow &row = layout.Rows[i / 3];
        const int place = i % 3;
        key.Shown = row.Shown && place < row.Keys;
        const std::vector<keymap::TKeySpan> spans = keymap::DivideRow(row.Keys, kTouchBRowWidth);
        // A key beyond its row's count keeps the place of a three-key row.
        const keymap::TKeySpan span =
            place < int(spans.size()) ? spans[size_t(place)] : keymap::DivideRow(3, kTouchBRowWidth)[size_t(place)];
        key.Width = span.Width;
        key.Left = span.Left;
        const QString &f = map.B[size_t(i)];
        // A key of a hidden row keeps its look too: only a shown key's
        // faults reach the cashier.
        QStringList ignored;
        TReader readHidden(colourOf, ignored);
        TReader &r = key.Shown ? read : readHidden;
        // Split here as well because the font fields must tell missing from empty: without field 5
        // the key takes the default font name, while an empty field 5 is kept as an empty name.
        const QStringList fields = f.split(QLatin1Char('|'));
        key.Code = keymap::EntryField(f, 1).trimmed();
        key.Colour = r.Colour(name, "colour", keymap::EntryField(f, 2), kDefaultKeyColour);
        key.Caption = keymap::EntryField(f, 3);
        key.FontColour = r.Colour(name, "caption colour", keymap::EntryField(f, 4), kDefaultFontColour);
        key.FontName = fields.size() > 5 ? fields[5] : keymap::kDefaultFontName;
        key.FontSize = r.FontSize(name, fields.size() > 6 ? fields[6] : QString::number(kDefaultFontSize));
        key.Bold = keymap::EntryField(f, 7).trimmed() == QLatin1String("1");
    }
    const auto shown = [](const TTouchKey &k) { return k.Shown; };
    layout.NoKeys =
        std::none_of(layout.A.begin(), layout.A.end(), shown) && std::none_of(layout.B.begin(), layout.B.end(), shown);
    return layout;
}

TTouchKeyLayout LoadTouchKeyLayout(const QString &home, const TKeyColourConversion &colourOf) {
    const keymap::TKeyMapInUse inUse = keymap::TouchKeyMapInUse(home);
    TTouchKeyLayout layout = LayoutTouchKeys(TIniFile(inUse.Path), colourOf);
    // Set after the layout is made: LayoutTouchKeys sees only an open file and leaves the flag
    // false.
    layout.DefaultKeys = inUse.Default;
    return layout;
}

} // namespace screen
