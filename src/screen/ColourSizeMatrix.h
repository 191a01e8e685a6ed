#pragma once
// The headings of a colour-and-size set and the grid the picker shows for
// them: the column headings (one kind of attribute, colours say) across the
// top, the row headings (sizes) down the left, and every body cell named by
// its row and its column. Row and column numbers count from 1, as the
// variants' M_CS_ROW and M_CS_COL do.
#include <QString>
#include <QStringList>

namespace screen {

class TColourSizeMatrix {
public:
    // The grid the picker keeps when a set has no headings of one kind,
    // heading row and heading column included.
    static constexpr int kDefaultGridColumns = 8;
    static constexpr int kDefaultGridRows = 9;

    TColourSizeMatrix() = default;
    // The set's M_COLUMN and M_ROW texts, one heading a line.
    TColourSizeMatrix(const QString &columnText, const QString &rowText);

    // The headings of MAS_STOCK_CS on the application database for the
    // item's set code and SKU code; none when the set has no row there.
    static TColourSizeMatrix Read(const QString &csCode, const QString &pluCode);

    // A text split into lines at CR, LF or CR LF; a break at the very end
    // opens no further line and an empty text has no lines.
    static QStringList SplitLines(const QString &text);

    const QStringList &ColumnHeadings() const { return m_columns; }
    const QStringList &RowHeadings() const { return m_rows; }
    // Both kinds of heading are there: the grid takes its shape from them.
    bool HasHeadings() const { return !m_columns.isEmpty() && !m_rows.isEmpty(); }

    // The grid's size, heading row and heading column included.
    int GridColumns() const;
    int GridRows() const;
    // Body cells: columns 1 .. GridColumns() - 1, rows 1 .. GridRows() - 1.
    int BodyColumns() const { return GridColumns() - 1; }
    int BodyRows() const { return GridRows() - 1; }

    // Headings by number from 1; blank outside the lists (and in the
    // default grid).
    QString ColumnHeading(int column) const;
    QString RowHeading(int row) const;
    // A body cell's text: its row heading, a comma, its column heading.
    QString CellText(int row, int column) const;

private:
    QStringList m_columns, m_rows;
};

} // namespace screen
