#pragma once
// What the till shows on the customer's second screen: the two customer-
// display lines, the photo of the line's item, and the sales grid with the
// columns of "Media/CDField.txt". The second screen sets its hooks while it
// is shown and clears them when it goes; without it (no hooks) every routine
// here returns at once.
//
// Called from the screens' thread only.
#include <QList>
#include <QString>
#include <functional>

namespace devices {

struct TMediaGridColumn {
    QString field; // the sale-line field the column shows
    int width = 0; // pixels: the file's character count times 8
    QString title;
};

struct TMediaScreenHooks {
    std::function<void(const QString &line1, const QString &line2)> ShowDisplayText;
    // An existing photo file, or "" to clear the photo.
    std::function<void(const QString &file)> ShowPhoto;
    // Replaces every column of the sales grid.
    std::function<void(const QList<TMediaGridColumn> &columns)> SetGridColumns;
    std::function<void(bool visible)> ShowGrid;
};

// The hooks of the second screen now shown; all empty when there is none.
TMediaScreenHooks &MediaScreen();

// Line 1 is the text before the first CR LF, line 2 all after it (further
// line breaks included). A text without CR LF is all line 2.
void ShowMediaDisplayText(const QString &text);
// A name that is blank clears the photo; a file that does not exist clears
// it too.
void ShowMediaPhoto(const QString &fileName);
// The grid's columns from the column file of the program folder; a missing
// or empty file leaves the grid without columns.
void LoadMediaGridColumns();
void ShowMediaGrid(bool visible);

// The column file's lines in order: field, width in characters and title,
// separated by tabs; missing fields are empty. A line whose width is not a
// whole number is left out (with a warning in the log); a missing file gives
// no columns.
QList<TMediaGridColumn> ReadMediaGridColumns(const QString &path);

} // namespace devices
