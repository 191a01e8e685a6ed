// The colour-and-size picker's headings and grid: the set's texts split into
// headings, the grid's shape with and without them, the cell texts, and the
// headings read for an item from the application database.
#include "platform/Latin1.h"
#include "screen/ColourSizeMatrix.h"
#include "support/CaseName.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <ostream>

using screen::TColourSizeMatrix;

namespace {

// Checks TColourSizeMatrix from two sides: built straight from two heading texts, and read by set
// code and item code from a temporary MAS_STOCK_CS table. In both cases the texts are split into
// lines, and the grid is one larger each way than the heading counts, row 0 and column 0 being
// kept for the headings. If either list is empty the grid falls back to 8 by 9 with blank
// headings. The constructor takes columns first, while the table and its Add helper take rows
// first.
struct ShapeCase {
    const char *name;
    QString columns, rows;
    int gridColumns, gridRows;
};

std::ostream &operator<<(std::ostream &os, const ShapeCase &c) { return os << c.name; }

class MatrixShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MatrixShape, HeadingsGiveOneMoreColumnAndRowOrTheDefaultGrid) {
    const ShapeCase &c = GetParam();
    const TColourSizeMatrix m(c.columns, c.rows);
    EXPECT_EQ(m.GridColumns(), c.gridColumns);
    EXPECT_EQ(m.GridRows(), c.gridRows);
    EXPECT_EQ(m.BodyColumns(), c.gridColumns - 1);
    EXPECT_EQ(m.BodyRows(), c.gridRows - 1);
}

// Three colours and two sizes give 3 + 1 = 4 columns and 2 + 1 = 3 rows. The Windows case expects
// the same 4 by 3, so neither the carriage returns nor the closing break may add a heading.
INSTANTIATE_TEST_SUITE_P(
    Sets, MatrixShape,
    ::testing::Values(ShapeCase{"ThreeColumnsTwoRows", S("RED\nBLUE\nBLACK"), S("M\nL"), 4, 3},
                      ShapeCase{"WindowsLineBreaksAndTrailingBreak", S("RED\r\nBLUE\r\nBLACK\r\n"), S("M\r\nL"), 4, 3},
                      ShapeCase{"OneByOne", S("RED"), S("XL"), 2, 2},
                      ShapeCase{"BothEmpty", QString(), QString(), 8, 9},
                      // One kind of heading alone does not make a grid.
                      ShapeCase{"NoRowHeadings", S("RED\nBLUE"), QString(), 8, 9},
                      ShapeCase{"NoColumnHeadings", QString(), S("M\nL\nXL"), 8, 9}),
    [](const ::testing::TestParamInfo<ShapeCase> &info) { return CaseName({S(info.param.name)}); });

// CellText takes the row first and the column second, both counted from 1: (3, 1) is the third
// size, XL, with the first colour, RED. Positions outside the headings give an empty text instead
// of failing.
TEST(ColourSizeMatrix, CellsReadRowHeadingCommaColumnHeading) {
    const TColourSizeMatrix m(S("RED\nBLUE\nBLACK"), S("M\nL\nXL"));
    EXPECT_EQ(m.CellText(3, 1), S("XL,RED"));
    EXPECT_EQ(m.CellText(1, 3), S("M,BLACK"));
    EXPECT_EQ(m.CellText(2, 2), S("L,BLUE"));
    EXPECT_EQ(m.ColumnHeading(1), S("RED"));
    EXPECT_EQ(m.RowHeading(3), S("XL"));
    EXPECT_EQ(m.ColumnHeading(4), QString()) << "past the headings";
    EXPECT_EQ(m.RowHeading(0), QString()) << "the heading row has no row heading";
}

// The two colours are dropped too when there are no sizes, so a cell is left with just the comma
// between two empty headings.
TEST(ColourSizeMatrix, TheDefaultGridHasBlankHeadings) {
    const TColourSizeMatrix m(S("RED\nBLUE"), QString());
    EXPECT_EQ(m.ColumnHeading(1), QString());
    EXPECT_EQ(m.RowHeading(1), QString());
    EXPECT_EQ(m.CellText(1, 1), S(","));
}

// A lone carriage return splits as well. Of the two breaks in "A\n\n" the last one is dropped and
// the other still ends a line, which leaves "A" and one blank line.
TEST(ColourSizeMatrix, SplitLinesKeepsBlankLinesInsideAndDropsOnlyTheLastBreak) {
    EXPECT_EQ(TColourSizeMatrix::SplitLines(S("A\n\nB\n")), (QStringList{S("A"), QString(), S("B")}));
    EXPECT_EQ(TColourSizeMatrix::SplitLines(S("A\rB")), (QStringList{S("A"), S("B")}));
    EXPECT_EQ(TColourSizeMatrix::SplitLines(S("A\n\n")), (QStringList{S("A"), QString()}));
    EXPECT_TRUE(TColourSizeMatrix::SplitLines(QString()).isEmpty());
}

class ColourSizeRead : public ::testing::Test {
protected:
    // Read is given codes and no database, so the table must exist under this alias before a test
    // calls it. Both rows share the set CS01, so the item code has to take part in the search.
    ColourSizeRead()
        : db(S("dbGavApp"),
             {S("sql:CREATE TABLE MAS_STOCK_CS (M_CS VARCHAR(6) NOT NULL, M_PLUCODE VARCHAR(15) NOT NULL, "
                "M_ROW VARCHAR(2000), M_COLUMN VARCHAR(2000), PRIMARY KEY (M_CS, M_PLUCODE));")}) {
        Add(S("CS01"), S("1012"), S("M\nL"), S("RED\nBLUE\nBLACK"));
        Add(S("CS01"), S("2000"), S("S"), S("WHITE"));
    }
    void Add(const QString &cs, const QString &plu, const QString &rows, const QString &columns) {
        db.Db().ExecSQL(S("insert into MAS_STOCK_CS (M_CS, M_PLUCODE, M_ROW, M_COLUMN) values (?, ?, ?, ?)"),
                        {cs, plu, rows, columns});
    }
    TempDatabase db;
};

TEST_F(ColourSizeRead, TheItemsSetGivesItsHeadings) {
    const TColourSizeMatrix m = TColourSizeMatrix::Read(S("CS01"), S("1012"));
    EXPECT_EQ(m.ColumnHeadings(), (QStringList{S("RED"), S("BLUE"), S("BLACK")}));
    EXPECT_EQ(m.RowHeadings(), (QStringList{S("M"), S("L")}));
    EXPECT_EQ(m.GridColumns(), 4);
    EXPECT_EQ(m.GridRows(), 3);
}

// The item 1012 exists, but under CS01: the set code must match as well, and a missing row gives
// the default grid, not an error.
TEST_F(ColourSizeRead, AnUnknownSetGivesTheDefaultGrid) {
    const TColourSizeMatrix m = TColourSizeMatrix::Read(S("CS02"), S("1012"));
    EXPECT_FALSE(m.HasHeadings());
    EXPECT_EQ(m.GridColumns(), 8);
    EXPECT_EQ(m.GridRows(), 9);
}

// Codes are values, not SQL: a quote in one finds its own row and never
// widens the search.
TEST_F(ColourSizeRead, CodesWithQuotesAreReadAsTheyAre) {
    Add(S("C'S"), S("O'NEIL"), S("XL"), S("NAVY"));
    const TColourSizeMatrix m = TColourSizeMatrix::Read(S("C'S"), S("O'NEIL"));
    EXPECT_EQ(m.CellText(1, 1), S("XL,NAVY"));
    // Pasted into the statement, this code would make the condition true for other rows and bring
    // back headings; bound as a value it matches no item.
    EXPECT_FALSE(TColourSizeMatrix::Read(S("CS01"), S("1012' or '1'='1")).HasHeadings());
}

} // namespace
