#pragma once
// What the till shows on the customer's second screen: the two customer-
// display lines, the photo of the line's item, and the sales grid with the
// columns of "Media/CDField.txt". The second screen puts itself in as the
// view while it exists and takes itself out when it goes; without it the
// view installed for no second screen answers (the null view: nothing is
// shown).
//
// Called from the screens' thread only.
#include <QList>
#include <QString>

namespace devices {

struct TMediaGridColumn {
    QString field; // the sale-line field the column shows
    int width = 0; // pixels: the file's character count times 8
    QString title;
};

// The second screen's view.
class IMediaScreenView {
public:
    virtual ~IMediaScreenView() = default;

    virtual void ShowDisplayText(const QString &line1, const QString &line2) = 0;
    // An existing photo file, or "" to clear the photo.
    virtual void ShowPhoto(const QString &file) = 0;
    // Replaces every column of the sales grid.
    virtual void SetGridColumns(const QList<TMediaGridColumn> &columns) = 0;
    virtual void ShowGrid(bool visible) = 0;
};

// No second screen: nothing is shown.
class TNullMediaScreenView : public IMediaScreenView {
public:
    void ShowDisplayText(const QString &, const QString &) override {}
    void ShowPhoto(const QString &) override {}
    void SetGridColumns(const QList<TMediaGridColumn> &) override {}
    void ShowGrid(bool) override {}
};

// The view that answers while no second screen is shown: the program
// installs TNullMediaScreenView at start (InstallDeviceWindows), as does a
// till without windows. It stays with the caller for the whole run.
void InstallNoMediaScreenView(IMediaScreenView &view);
// The view of the second screen now shown; the installed view without one
// when there is none. Raises std::logic_error when neither is there (a fault
// of the program's wiring).
IMediaScreenView &MediaScreen();
// The second screen puts itself in as it is made (view) and takes itself out
// as it goes; taking out a view that is not the one shown changes nothing.
void ShowMediaScreenView(IMediaScreenView &view);
void RemoveMediaScreenView(IMediaScreenView &view);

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
