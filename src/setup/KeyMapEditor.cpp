/*
 * Edits an in-memory key map. A file is loaded and repaired into m_map, a select call picks one
 * key and returns its decoded fields for the panel, and Apply or Remove rewrites that key's entry
 * until Save sends the whole map to disk. Entries are text joined by "|": Fields splits them and
 * Apply joins them, so both must agree on the order of the parts. A select call first clears the
 * old selection, then sets a section A key, a row with its button, or a fixed payment key. The
 * preview vectors hold key counts apart from the map, so a count can be tried before it is
 * applied.
 */
#include "setup/KeyMapEditor.h"

#include "platform/ini/IniFile.h"
#include "setup/SettingsFileSave.h"

#include <QDir>
#include <QFileInfo>

using keymap::TKeySection;

namespace {

QString KmeS(const char *text) { return QString::fromLatin1(text); }

// The codes Apply gives to the two fixed keys and refuses to every other row key. They are
// compared as text, so the leading zero counts.
const QString kKmeCancelCode = QStringLiteral("0998");
const QString kKmePayCode = QStringLiteral("0999");
const QString kKmeFastTender = QStringLiteral("0911");

// The preview's rows start two pixels in, inside the row's frame.
constexpr int kKmePreviewLeft = 2;

// Both colours stand for "nothing chosen", which is why Fields ticks the default-colour box for
// either. The comparison is exact in case and blanks.
bool KmeIsWhiteOrDefault(const QString &colour) {
    return colour == keymap::DefaultButtonColour() || colour == QLatin1String("clWhite");
}

} // namespace

// The preview vectors get their full size here and are only indexed afterwards, never resized. The
// file system is kept by reference and must outlive the editor.
TKeyMapEditor::TKeyMapEditor(const QString &home, ISettingsFileSystem &files)
    : m_home(home), m_files(files), m_previewB(keymap::kBRows, 1), m_previewPay(keymap::kPayRows, 1) {}

QString TKeyMapEditor::KeyMapFile() const { return keymap::TouchKeyMapPath(m_home); }

QString TKeyMapEditor::Open() { return Load(keymap::EnsureTouchKeyMap(m_home)); }

// Only the source differs from Open. KeyMapFile() stays the target of Save, so saving after this
// puts the default map in place of the working one.
QString TKeyMapEditor::LoadDefault() { return Load(keymap::DefaultTouchKeyMapPath(m_home)); }

QString TKeyMapEditor::Load(const QString &fileName) {
    // A missing file reads as empty: every key takes its empty value.
    const TIniFile file(fileName);
    m_map = keymap::ReadTouchKeyMap(file);
    const QStringList problems = keymap::RepairTouchKeyMap(m_map);
    // Selection and previews still describe the replaced map. They are renewed after the repair
    // because ResetPreview reads the row entries and must see the repaired ones.
    ClearSelection();
    ResetPreview(TKeySection::B);
    ResetPreview(TKeySection::Payment);
    return keymap::RepairMessage(problems);
}

void TKeyMapEditor::Save() {
    const QString fileName = KeyMapFile();
    // A home delivered without TS/ gets it with its first key map.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The existing file is read first, so the map's values are written into its present text. With
    // writes held the changes stay in this object, and only the finished text goes out through
    // m_files.
    TIniFile file(fileName);
    file.HoldWrites();
    keymap::WriteTouchKeyMap(m_map, file);
    TSettingsFileSave(m_files).Save({{fileName, file.Text()}});
}

// Falls back instead of refusing: a blank name gives the default font, a size of 0 or less the
// default size. Section A's key entries end at the caption colour and hold no font of their own.
void TKeyMapEditor::SetSectionFont(const QString &name, int size, bool bold) {
    m_map.FontName = name.trimmed().isEmpty() ? keymap::kDefaultFontName : name.trimmed();
    m_map.FontSize = QString::number(size > 0 ? size : keymap::kDefaultFontSize);
    m_map.Bold = bold;
}

std::vector<int> &TKeyMapEditor::Preview(TKeySection section) {
    return section == TKeySection::Payment ? m_previewPay : m_previewB;
}

// Finds the text behind a 1-based key number. The two fixed payment numbers have entries of their
// own and must be tested before the array is indexed. Nothing checks the range, so callers pass
// only keys that the section has.
QString &TKeyMapEditor::KeyEntry(TKeySection section, int key) {
    if (section == TKeySection::A) return m_map.A[size_t(key - 1)];
    if (section == TKeySection::B) return m_map.B[size_t(key - 1)];
    if (key == keymap::kCancelKey) return m_map.Cancel;
    if (key == keymap::kPayKey) return m_map.Paid;
    return m_map.Pay[size_t(key - 1)];
}

QString &TKeyMapEditor::RowEntry(TKeySection section, int row) {
    return section == TKeySection::Payment ? m_map.PayRows[size_t(row - 1)] : m_map.BRows[size_t(row - 1)];
}

// Each row as its entry lays it out: a shown row by its count, any other
// row its first key alone; a count chosen but not applied is dropped.
void TKeyMapEditor::ResetPreview(TKeySection section) {
    std::vector<int> &preview = Preview(section);
    for (size_t r = 0; r < preview.size(); ++r) {
        const keymap::TRowEntry row = keymap::ParseRowEntry(RowEntry(section, int(r) + 1));
        preview[r] = row.Shown ? row.Keys : 1;
    }
}

void TKeyMapEditor::ClearSelection() {
    m_a.reset();
    m_row.reset();
    m_button.reset();
    m_fixed.reset();
    m_count = 1;
}

// Keys are numbered on through the rows. With three keys to a row, row 2 and button 0 would give
// (2 - 1) * 3 + 0 + 1 = 4. Empty for a section A key or a fixed key, as neither sets a row.
std::optional<int> TKeyMapEditor::SelectedKey() const {
    if (!m_row || !m_button) return std::nullopt;
    return (*m_row - 1) * keymap::kKeysPerRow + *m_button + 1;
}

// Decodes an entry laid out as mark, function, face, caption, caption colour, font, size, bold
// and, for payment keys, value; the mark is part 0, so the caption is part 3. Blank colours, a
// blank font and an unreadable size take defaults. Active is set for an empty entry too, so Apply
// fills that key unless the box is cleared first.
TKeyMapFields TKeyMapEditor::Fields(const QString &entry, const TKeyMapFields &shown, TKeySection section) const {
    TKeyMapFields f = shown;
    f.Active = true;
    f.Function = keymap::EntryField(entry, 1).trimmed();
    f.Caption = keymap::EntryField(entry, 3);
    const QString captionColour = keymap::EntryField(entry, 4);
    f.CaptionColour = captionColour.trimmed().isEmpty() ? KmeS("clWhite") : captionColour;
    const QString face = keymap::EntryField(entry, 2);
    f.ButtonColour = face.trimmed().isEmpty() ? KmeS("clWhite") : face;
    if (KmeIsWhiteOrDefault(f.ButtonColour)) f.UseDefaultColour = true;
    if (section == TKeySection::A) return f; // the section's font is its own
    const QString font = keymap::EntryField(entry, 5);
    f.FontName = font.trimmed().isEmpty() ? keymap::kDefaultFontName : font;
    f.FontSize = keymap::FontSizeOf(keymap::EntryField(entry, 6)).value_or(keymap::kDefaultFontSize);
    f.Bold = keymap::EntryField(entry, 7) == QLatin1String("1");
    f.Value = section == TKeySection::Payment ? keymap::EntryField(entry, 8) : QString();
    return f;
}

TKeyMapFields TKeyMapEditor::SelectA(int key, const TKeyMapFields &shown) {
    ClearSelection();
    ResetPreview(TKeySection::B);
    m_a = key;
    return Fields(KeyEntry(TKeySection::A, key), shown, TKeySection::A);
}

TKeyMapFields TKeyMapEditor::SelectRow(TKeySection section, int row, const TKeyMapFields &shown,
                                       std::optional<int> clickedKey) {
    ClearSelection();
    ResetPreview(section);
    m_rowSection = section;
    m_row = row;
    m_count = keymap::ParseRowEntry(RowEntry(section, row)).Keys;
    // ResetPreview has just given a row that is not shown a single key. Once selected, the row is
    // laid out by the count in its entry, in step with m_count.
    Preview(section)[size_t(row - 1)] = m_count;
    // Subtracting the row's first key gives the button's place. With three keys to a row, key 5
    // clicked in row 2 gives first = 4 and place = 1; if that row shows one key only, place 1 is
    // out of range and button 0 is taken.
    const int first = (row - 1) * keymap::kKeysPerRow + 1;
    const int place = clickedKey ? *clickedKey - first : 0;
    m_button = place >= 0 && place < m_count ? place : 0;
    return Fields(KeyEntry(section, first + *m_button), shown, section);
}

TKeyMapFields TKeyMapEditor::SelectFixed(int key, const TKeyMapFields &shown) {
    ClearSelection();
    ResetPreview(TKeySection::Payment);
    m_rowSection = TKeySection::Payment;
    m_fixed = key;
    return Fields(KeyEntry(TKeySection::Payment, key), shown, TKeySection::Payment);
}

std::optional<TKeyMapFields> TKeyMapEditor::SetButtonCount(int count, const TKeyMapFields &shown) {
    // The count belongs to a row: before one is chosen there is nothing to
    // lay out.
    if (!m_row) return std::nullopt;
    // Anything but 1 or 2 becomes 3, be it 0 or 7. Only the preview changes here; the row's entry
    // takes the count in Apply.
    m_count = count == 1 || count == 2 ? count : 3;
    Preview(m_rowSection)[size_t(*m_row - 1)] = m_count;
    // The button picked before may lie beyond a smaller count, so the choice returns to the first.
    m_button = 0;
    return Fields(KeyEntry(m_rowSection, *SelectedKey()), shown, m_rowSection);
}

std::optional<TKeyMapFields> TKeyMapEditor::SelectButton(int index, const TKeyMapFields &shown) {
    if (!m_row || index < 0 || index >= m_count) return std::nullopt;
    m_button = index;
    return Fields(KeyEntry(m_rowSection, *SelectedKey()), shown, m_rowSection);
}

QString TKeyMapEditor::ButtonColourText(const TKeyMapFields &fields) const {
    return fields.UseDefaultColour ? keymap::DefaultButtonColour() : fields.ButtonColour.trimmed();
}

// Reports the first problem found and changes nothing, so Apply can call it before touching an
// entry. Font name and value are checked only for the sections whose entries store them.
std::optional<QString> TKeyMapEditor::Refusal(const TKeyMapFields &fields, TKeySection section) const {
    // The entry's fields are joined by "|": one inside a field would shift
    // every field after it.
    const auto holdsBar = [](const QString &text) { return text.contains(QLatin1Char('|')); };
    // An inactive key is emptied: nothing typed is kept to refuse.
    if (!fields.Active && !m_fixed) return std::nullopt;
    if (holdsBar(fields.Caption))
        return KmeS("The caption cannot hold \"|\": the key map separates a key's fields with it.\r\n"
                    "Please type the caption without it.");
    if (section != TKeySection::A && holdsBar(fields.FontName))
        return KmeS("The font name cannot hold \"|\": the key map separates a key's fields with it.");
    if (section == TKeySection::Payment && holdsBar(fields.Value))
        return KmeS("The value cannot hold \"|\": the key map separates a key's fields with it.");
    // The face is judged as it would be stored: with the default box ticked, the typed colour is
    // not looked at.
    if (!keymap::ColourRgb(ButtonColourText(fields)))
        return KmeS("The button colour \"") + fields.ButtonColour + KmeS("\" is not a colour.");
    if (!keymap::ColourRgb(fields.CaptionColour))
        return KmeS("The caption colour \"") + fields.CaptionColour + KmeS("\" is not a colour.");
    return std::nullopt;
}

// Gives a message when refused and nothing otherwise, also when no key is selected and there is
// nothing to do.
std::optional<QString> TKeyMapEditor::Apply(const TKeyMapFields &fields) {
    if (m_a) {
        if (std::optional<QString> refused = Refusal(fields, TKeySection::A)) return refused;
        QString &entry = KeyEntry(TKeySection::A, *m_a);
        if (!fields.Active) {
            entry = keymap::EmptyKeyEntry(TKeySection::A);
            return std::nullopt;
        }
        entry = QStringList{KmeS("T"), fields.Function.trimmed(), ButtonColourText(fields), fields.Caption.trimmed(),
                            fields.CaptionColour.trimmed()}
                    .join(QLatin1Char('|'));
        return std::nullopt;
    }

    const bool fixed = m_fixed.has_value();
    if (!fixed && !SelectedKey()) return std::nullopt;
    const TKeySection section = fixed ? TKeySection::Payment : m_rowSection;
    const QString code =
        fixed ? (*m_fixed == keymap::kCancelKey ? kKmeCancelCode : kKmePayCode) : fields.Function.trimmed();
    // Keeps both codes unique to the fixed keys, whose own code is set above whatever the panel's
    // function field holds.
    if (!fixed && (code == kKmeCancelCode || code == kKmePayCode))
        return KmeS("The function ") + code + KmeS(" belongs to the Cancel and Pay keys alone.");
    if (std::optional<QString> refused = Refusal(fields, section)) return refused;

    QString &entry = KeyEntry(section, fixed ? *m_fixed : *SelectedKey());
    // The fixed keys are always there: "Active" does not apply to them.
    if (!fixed && !fields.Active) {
        entry = keymap::EmptyKeyEntry(section);
        RowEntry(section, *m_row) = KmeS("T|1");
        return std::nullopt;
    }
    QStringList f{KmeS("T"),
                  code,
                  ButtonColourText(fields),
                  fields.Caption.trimmed(),
                  fields.CaptionColour.trimmed(),
                  fields.FontName.trimmed(),
                  QString::number(fields.FontSize > 0 ? fields.FontSize : keymap::kDefaultFontSize),
                  fields.Bold ? KmeS("1") : KmeS("0")};
    // Only a fast tender key keeps an amount.
    if (section == TKeySection::Payment) f << (!fixed && code == kKmeFastTender ? fields.Value.trimmed() : QString());
    entry = f.join(QLatin1Char('|'));
    // Only now does the tried count enter the map: a count of 2 is stored as "T|2".
    if (!fixed) RowEntry(section, *m_row) = KmeS("T|") + QString::number(m_count);
    return std::nullopt;
}

std::optional<TKeyMapFields> TKeyMapEditor::Remove() {
    if (m_a) {
        KeyEntry(TKeySection::A, *m_a) = keymap::EmptyKeyEntry(TKeySection::A);
        return std::nullopt;
    }
    if (m_fixed) {
        // The fixed key gets its delivered look back and stays active.
        const bool pay = *m_fixed == keymap::kPayKey;
        QString &entry = KeyEntry(TKeySection::Payment, *m_fixed);
        entry = QStringList{KmeS("T"),
                            pay ? kKmePayCode : kKmeCancelCode,
                            pay ? KmeS("clRed") : KmeS("clNavy"),
                            pay ? KmeS("Pay") : KmeS("Cancel"),
                            KmeS("clWhite"),
                            keymap::kDefaultFontName,
                            QString::number(keymap::kDefaultFontSize),
                            KmeS("0"),
                            QString()}
                    .join(QLatin1Char('|'));
        TKeyMapFields shown;
        // Fields ticks this box but never clears it, so it starts cleared to let the delivered red
        // or navy show as a colour of its own.
        shown.UseDefaultColour = false;
        return Fields(entry, shown, TKeySection::Payment);
    }
    if (const std::optional<int> key = SelectedKey())
        KeyEntry(m_rowSection, *key) = keymap::EmptyKeyEntry(m_rowSection);
    return std::nullopt;
}

int TKeyMapEditor::PreviewKeys(TKeySection section, int row) const {
    const std::vector<int> &preview = section == TKeySection::Payment ? m_previewPay : m_previewB;
    return preview[size_t(row - 1)];
}

// Divides the section's fixed row width among the keys the preview counts now, so a button count
// shows before it is applied.
std::vector<keymap::TKeySpan> TKeyMapEditor::PreviewSpans(TKeySection section, int row) const {
    const int width = section == TKeySection::Payment ? keymap::kPayRowWidth : keymap::kBRowWidth;
    return keymap::DivideRow(PreviewKeys(section, row), width, kKmePreviewLeft);
}

QString TKeyMapEditor::FunctionName(TKeySection section, const QString &code) {
    return keymap::FunctionName(section, code).value_or(QString());
}
