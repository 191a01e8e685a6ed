#include "screen/TouchKeyMap.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace screen {

namespace {

QString S(const char *s) { return QString::fromLatin1(s); }

QString Field(const QStringList &f, int n) { return n < f.size() ? f[n] : QString(); }

const QString kSectionA = S("KEYMAP A");
const QString kSectionB = S("KEYMAP B");

// What an unreadable value falls back to: the look of a blank key, a
// readable caption on it.
constexpr unsigned kDefaultKeyColour = 0xFFFFFF;
constexpr unsigned kDefaultFontColour = 0x000000;
constexpr int kDefaultFontSize = 12;

class TReader {
public:
    TReader(const TKeyColourConversion &colourOf, QStringList &problems) : m_colourOf(colourOf), m_problems(problems) {}

    // An empty or missing field takes the default quietly: the editor
    // leaves them so.
    unsigned Colour(const QString &key, const char *what, const QString &text, unsigned def) {
        if (text.trimmed().isEmpty()) return def;
        if (const std::optional<unsigned> c = m_colourOf ? m_colourOf(text) : std::nullopt) return *c;
        m_problems << key + S(": ") + S(what) + S(" \"") + text + S("\" is not a colour");
        return def;
    }
    int FontSize(const QString &key, const QString &text) {
        if (text.trimmed().isEmpty()) return kDefaultFontSize;
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        if (ok && size > 0) return size;
        m_problems << key + S(": font size \"") + text + S("\" is not a whole number");
        return kDefaultFontSize;
    }

private:
    const TKeyColourConversion &m_colourOf;
    QStringList &m_problems;
};

QString Numbered(const char *prefix, int n) {
    return S(prefix) + QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString TTouchKeyLayout::Message() const {
    if (NoKeys)
        return S("The touch key map TS/keymap.ini shows no keys: it is missing, empty or cannot be read.\r\n"
                 "The touch screen has no function keys until they are set up in the key map editor.");
    if (Problems.isEmpty()) return {};
    return S("The touch key map TS/keymap.ini has values the till cannot use; these keys show their default look:") +
           S("\r\n") + Problems.join(S("\r\n"));
}

QString EnsureTouchKeyMap(const QString &home) {
    const QString dir = QDir(home).filePath(S("TS"));
    const QString keyMap = QDir(dir).filePath(S("keymap.ini"));
    if (!QFileInfo::exists(keyMap)) {
        const QString defaults = QDir(dir).filePath(S("default_keymap.ini"));
        // Without either file every key takes its default and stays hidden.
        if (QFileInfo::exists(defaults)) QFile::copy(defaults, keyMap);
    }
    return keyMap;
}

TTouchKeyLayout LayoutTouchKeys(const TIniFile &keyMap, const TKeyColourConversion &colourOf) {
    TTouchKeyLayout layout;
    TReader read(colourOf, layout.Problems);

    const QString fontName = keyMap.ReadString(kSectionA, S("FONTNAME"), S("MS Sans Serif"));
    const QString fontSizeText = keyMap.ReadString(kSectionA, S("FONTSIZE"), S("12"));
    const bool bold = keyMap.ReadBool(kSectionA, S("BOLD"), false);
    std::optional<int> fontSize;
    for (int i = 0; i < kTouchAKeys; ++i) {
        TTouchKey &key = layout.A[i];
        const QString name = Numbered("A", i + 1);
        key.Page = i < kTouchAKeysPerPage ? 1 : 2;
        const QStringList f = keyMap.ReadString(kSectionA, name, S("F||clWhite|")).split(QLatin1Char('|'));
        key.Shown = Field(f, 0) == QLatin1String("T");
        if (!key.Shown) continue;
        // Read once, when the first key shows: a bad size is one problem,
        // not one a key.
        if (!fontSize) fontSize = read.FontSize(S("FONTSIZE"), fontSizeText);
        key.Code = Field(f, 1).trimmed();
        key.Colour = read.Colour(name, "colour", Field(f, 2), kDefaultKeyColour);
        key.Caption = Field(f, 3);
        key.FontColour = read.Colour(name, "caption colour", Field(f, 4), kDefaultFontColour);
        key.FontName = fontName;
        key.FontSize = *fontSize;
        key.Bold = bold;
    }

    for (int r = 0; r < kTouchBRows; ++r) {
        TTouchKeyRow &row = layout.Rows[r];
        row.Entry = keyMap.ReadString(kSectionB, S("PANEL%1").arg(r + 1), S("F|1"));
        const QStringList f = row.Entry.split(QLatin1Char('|'));
        row.Shown = Field(f, 0) == QLatin1String("T");
        const QString count = Field(f, 1);
        row.Keys = count == QLatin1String("1") ? 1 : count == QLatin1String("2") ? 2 : 3;
    }

    for (int i = 0; i < kTouchBKeys; ++i) {
        TTouchKey &key = layout.B[i];
        const QString name = Numbered("B", i + 1);
        const TTouchKeyRow &row = layout.Rows[i / 3];
        const int place = i % 3;
        key.Shown = row.Shown && place < row.Keys;
        key.Width = kTouchBRowWidth / row.Keys;
        key.Left = place * key.Width;
        const QStringList f =
            keyMap.ReadString(kSectionB, name, S("F||clWhite||clWhite|MS Sans Serif|12|0")).split(QLatin1Char('|'));
        // A key of a hidden row keeps its look too: only a shown key's
        // faults reach the cashier.
        QStringList ignored;
        TReader readHidden(colourOf, ignored);
        TReader &r = key.Shown ? read : readHidden;
        key.Code = Field(f, 1).trimmed();
        key.Colour = r.Colour(name, "colour", Field(f, 2), kDefaultKeyColour);
        key.Caption = Field(f, 3);
        key.FontColour = r.Colour(name, "caption colour", Field(f, 4), kDefaultFontColour);
        key.FontName = f.size() > 5 ? f[5] : S("MS Sans Serif");
        key.FontSize = r.FontSize(name, f.size() > 6 ? f[6] : S("12"));
        key.Bold = Field(f, 7).trimmed() == QLatin1String("1");
    }
    const auto shown = [](const TTouchKey &k) { return k.Shown; };
    layout.NoKeys =
        std::none_of(layout.A.begin(), layout.A.end(), shown) && std::none_of(layout.B.begin(), layout.B.end(), shown);
    return layout;
}

TTouchKeyLayout LoadTouchKeyLayout(const QString &home, const TKeyColourConversion &colourOf) {
    const TIniFile keyMap(EnsureTouchKeyMap(home));
    return LayoutTouchKeys(keyMap, colourOf);
}

} // namespace screen
