/*
 * Reads the row and column headings of a colour-and-size set and answers what size the picker's
 * grid has and what each cell says. Read splits the two stored texts into lists, and the other
 * methods work from those lists alone.
 */
#include "screen/ColourSizeMatrix.h"

#include "platform/data/DBDataSet.h"

namespace screen {

TColourSizeMatrix::TColourSizeMatrix(const QString &columnText, const QString &rowText)
    : m_columns(SplitLines(columnText)), m_rows(SplitLines(rowText)) {}

TColourSizeMatrix TColourSizeMatrix::Read(const QString &csCode, const QString &pluCode) {
    TQuery q(QStringLiteral("qryColourSize"));
    q.DatabaseName = QStringLiteral("dbGavApp");
    q.SetSQL(QStringLiteral("Select M_ROW, M_COLUMN from MAS_STOCK_CS where M_CS = :cs and M_PLUCODE = :plu"));
    q.ParamByName(QStringLiteral("cs"))->SetAsString(csCode);
    q.ParamByName(QStringLiteral("plu"))->SetAsString(pluCode);
    q.Open();
    // A set without a row gives an object without headings, so the default grid size applies.
    if (q.IsEmpty()) return {};
    q.First();
    return TColourSizeMatrix(q.FieldByName(QStringLiteral("M_COLUMN"))->AsString(),
                             q.FieldByName(QStringLiteral("M_ROW"))->AsString());
}

QStringList TColourSizeMatrix::SplitLines(const QString &text) {
    if (text.isEmpty()) return {};
    QString t = text;
    // CR LF must be replaced before the lone CR, or one break would count as two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only one empty line at the end goes: "S", break, "M", break gives S and M. Blank lines in
    // between stay, so later headings keep their numbers.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

int TColourSizeMatrix::GridColumns() const { return HasHeadings() ? int(m_columns.size()) + 1 : kDefaultGridColumns; }

int TColourSizeMatrix::GridRows() const { return HasHeadings() ? int(m_rows.size()) + 1 : kDefaultGridRows; }

QString TColourSizeMatrix::ColumnHeading(int column) const {
    // value() gives an empty text for an index outside the list, so column 0 is blank too.
    return HasHeadings() ? m_columns.value(column - 1) : QString();
}

QString TColourSizeMatrix::RowHeading(int row) const { return HasHeadings() ? m_rows.value(row - 1) : QString(); }

QString TColourSizeMatrix::CellText(int row, int column) const {
    return RowHeading(row) + QLatin1Char(',') + ColumnHeading(column);
}

} // namespace screen
