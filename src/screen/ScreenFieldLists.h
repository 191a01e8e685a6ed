#pragma once
// The column lists of the sales screen: the line grid, the item lookup combo
// and the order lookup. Each has a designed list that a column file of the
// program folder may replace as a whole. A column file holds one column a
// line: field name, tab, width in characters, tab, title, and optionally a
// tab and a read-only flag ("T" or "F").
//
// DEFAULT CODE then decides which of the three item codes (PLU, bar code,
// ALU) the screen works with; the other two code columns are removed from
// the combo and the grid by their designed positions, so a column file must
// keep the code columns where the designed lists have them (combo 1 to 3,
// grid 2 to 4).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TColumnDef {
    QString field;
    int width = 0;
    QString title;
    QString readOnly; // "T", "F" or empty (as the grid has it)
    bool operator==(const TColumnDef &) const = default;
};

// Column files, relative to the program folder.
inline const QString kSearchFieldFile = QStringLiteral("Setting/SearchField.txt");           // item combo, both layouts
inline const QString kGridFieldFile = QStringLiteral("Setting/kELVGridField.txt");           // line grid, keyboard
inline const QString kTouchGridFieldFile = QStringLiteral("TS/Setting/kELVGridField.txt");   // line grid, touch
inline const QString kSearchOrderFieldFile = QStringLiteral("Setting/SearchOrderField.txt"); // order lookup

// The designed lists.
const QList<TColumnDef> &DesignedGridColumns();
const QList<TColumnDef> &DesignedComboColumns();

// A file of the program folder named as the settings name it: a relative
// path, with "\" or "/" between its parts, is taken against home; an
// absolute path, a drive ("C:...") or share path stays as written.
QString ScreenHomeFile(const QString &home, const QString &path);

// The lines of a text file (UTF-8, or Latin-1 when it is not valid UTF-8;
// CR LF, LF or CR line ends; a last line end adds no empty line); nothing
// when the file cannot be read.
std::optional<QStringList> ReadTextFileLines(const QString &path);

struct TColumnList {
    QList<TColumnDef> columns;
    // The file's list replaced the designed one.
    bool fromFile = false;
    // Lines of the file that were left out, and why, for the cashier.
    QStringList problems;
};

// The designed list, or the file's list when the file exists and its text,
// trimmed, is not empty. Blank lines are skipped; a line without a tab, or
// whose width is not a whole number of at least 0, or without a field name,
// is left out and named in problems. A file with no usable line at all keeps
// the designed list (and says so), so the screen never loses its columns.
TColumnList LoadColumnFile(const QString &path, const QList<TColumnDef> &designed);

// The item combo's and the active line grid's lists for a layout, from the
// files of the program folder.
struct TScreenFieldLists {
    TColumnList combo;
    TColumnList grid;
};
TScreenFieldLists LoadScreenFieldLists(const QString &home, bool touchLayout);

// What DEFAULT CODE makes of the code columns.
struct TCodeColumns {
    // DEFAULT CODE is 0, 1 or 2; otherwise nothing below is changed except
    // that all three code fields of the line table are hidden.
    bool known = false;
    QString searchCaption;    // "SKU CODE", "BAR CODE", "ALU CODE"
    QString lineCodeField;    // the line table's field the code is shown and searched in
    QString comboLookupField; // the combo's lookup field
    int comboMaxLength = 0;   // the combo's maximum text length; 0: as designed
    QList<TColumnDef> grid;   // the lists with the other two code columns removed
    QList<TColumnDef> combo;
    bool pluNoVisible = false;   // SDTL_PLUNO
    bool barcodeVisible = false; // SDTL_BARCODE
    bool aluVisible = false;     // SDTL_ALU
};

// Removes the code columns that DEFAULT CODE does not use, by designed
// position (1 counts first), one after the other:
//   0: combo 3rd then 2nd, grid 4th then 3rd;
//   1: combo 3rd then 1st, grid 4th then 2nd;
//   2: combo 2nd then 1st, grid 3rd then 2nd.
// A list too short for a removal keeps its entries for that removal.
TCodeColumns PruneCodeColumns(int defaultCode, const QList<TColumnDef> &grid, const QList<TColumnDef> &combo);
