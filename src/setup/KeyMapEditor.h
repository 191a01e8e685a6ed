#pragma once
// The key map editor's working copy and rules, without its widgets: which
// key or row is selected, what the key panel shows for it, what Apply and
// Remove make of the entries, how each preview row is laid out, and the save
// that writes TS/keymap.ini whole at once. Nothing reaches the file before
// Save; a failed save leaves the file as it was.
#include "shell/TouchKeyMapFile.h"

#include <QString>

class ISettingsFileSystem;

#include <array>
#include <optional>
#include <vector>

// What the key panel of the editor holds.
struct TKeyMapFields {
    bool Active = true;
    QString Function;
    QString Caption;
    QString CaptionColour = QStringLiteral("clWhite");
    QString ButtonColour = QStringLiteral("clWhite");
    bool UseDefaultColour = false;
    QString FontName = keymap::kDefaultFontName;
    int FontSize = keymap::kDefaultFontSize;
    bool Bold = false;
    QString Value; // payment keys: what a fast tender key tenders
};

class TKeyMapEditor {
public:
    // home: the program folder holding TS/; files: where the save writes.
    TKeyMapEditor(const QString &home, ISettingsFileSystem &files);

    // Makes a missing TS/keymap.ini from the default one and loads it. The
    // one message naming every value that took its default; empty when all
    // were read.
    QString Open();
    // Loads the delivered default map (an empty map when there is none);
    // TS/keymap.ini is not touched.
    QString LoadDefault();
    // Writes the whole map to TS/keymap.ini at once, other sections and keys
    // of the file kept. Raises EPosError "Unable to write to <file>".
    void Save();

    const keymap::TTouchKeyMap &Map() const { return m_map; }
    QString KeyMapFile() const;

    // Section A's font, which all its keys share.
    void SetSectionFont(const QString &name, int size, bool bold);

    // ---- selection; each returns what the key panel then shows, starting
    // from what it showed (`shown`): every field of the key is loaded, and
    // "Use Default Color" is ticked for a default or white face and kept
    // otherwise.
    TKeyMapFields SelectA(int key, const TKeyMapFields &shown);
    // A row of section B or of the payment rows, by its frame or by one of
    // its keys (row 1 .. 6 or 7). The row's key picked is the one clicked
    // when the row shows it, else the row's first.
    TKeyMapFields SelectRow(keymap::TKeySection section, int row, const TKeyMapFields &shown,
                            std::optional<int> clickedKey = std::nullopt);
    // The Cancel (98) or Pay (99) key.
    TKeyMapFields SelectFixed(int key, const TKeyMapFields &shown);
    // "Button Count" of the selected row: lays out its first n keys and
    // picks the first. Nothing without a selected row.
    std::optional<TKeyMapFields> SetButtonCount(int count, const TKeyMapFields &shown);
    // One of the row's visible button selectors (0 .. count-1).
    std::optional<TKeyMapFields> SelectButton(int index, const TKeyMapFields &shown);
    void ClearSelection();

    std::optional<int> SelectedA() const { return m_a; }
    keymap::TKeySection RowSection() const { return m_rowSection; }
    std::optional<int> SelectedRow() const { return m_row; }       // 1-based
    std::optional<int> SelectedKey() const;                        // 1-based key of the selected button
    std::optional<int> SelectedButton() const { return m_button; } // 0-based
    std::optional<int> SelectedFixed() const { return m_fixed; }
    int ButtonCount() const { return m_count; }

    // ---- Apply and Remove on the selected key. Apply refuses a caption,
    // font name or value holding "|" (the entry's separator) and a colour it
    // cannot read, with a message saying so; nothing changes then.
    std::optional<QString> Apply(const TKeyMapFields &fields);
    // What Remove leaves in the panel for a fixed key (its delivered look);
    // nothing for other keys.
    std::optional<TKeyMapFields> Remove();

    // ---- the preview: the number of keys a row shows now, and where.
    int PreviewKeys(keymap::TKeySection section, int row) const;
    std::vector<keymap::TKeySpan> PreviewSpans(keymap::TKeySection section, int row) const;

    // The function's name as the list of that section names it; empty for an
    // empty or unknown code.
    static QString FunctionName(keymap::TKeySection section, const QString &code);

private:
    QString Load(const QString &fileName);
    void ResetPreview(keymap::TKeySection section);
    QString &KeyEntry(keymap::TKeySection section, int key);
    QString &RowEntry(keymap::TKeySection section, int row);
    std::vector<int> &Preview(keymap::TKeySection section);
    TKeyMapFields Fields(const QString &entry, const TKeyMapFields &shown, keymap::TKeySection section) const;
    std::optional<QString> Refusal(const TKeyMapFields &fields, keymap::TKeySection section) const;
    QString ButtonColourText(const TKeyMapFields &fields) const;

    QString m_home;
    ISettingsFileSystem &m_files;
    keymap::TTouchKeyMap m_map;
    std::vector<int> m_previewB, m_previewPay;
    std::optional<int> m_a;
    keymap::TKeySection m_rowSection = keymap::TKeySection::B;
    std::optional<int> m_row;
    std::optional<int> m_button;
    std::optional<int> m_fixed;
    int m_count = 1;
};
