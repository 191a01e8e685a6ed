// The sales screen's column lists: column files of the program folder that
// replace the designed lists (or do not), their bad lines, and the code
// columns removed by DEFAULT CODE.
#include "screen/ScreenFieldLists.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Turns a column list into its titles, in order, so a failed comparison names the columns. Field,
// width and the fourth member are not compared this way; tests that care about them compare whole
// TColumnDef values.
QStringList Titles(const QList<TColumnDef> &columns) {
    QStringList titles;
    for (const TColumnDef &c : columns) titles << c.title;
    return titles;
}

// Later tests use these two lists as the expected fallback and as input for the pruning by code,
// so their order counts: the three code columns stand at 1 to 3 in the grid and at 0 to 2 in the
// combo.
TEST(DesignedColumns, AreTheGridsAndTheCombosOwn) {
    EXPECT_EQ(Titles(DesignedGridColumns()), QStringList({"S.P.", "PLU Code", "Bar Code", "ALU", "Description", "Qty",
                                                          "Pack", "Price", "Discount", "Total"}));
    EXPECT_EQ(DesignedGridColumns().last(), (TColumnDef{"SDTL_NETPRICE", 10, "Total", "F"}));
    EXPECT_EQ(DesignedGridColumns().at(4), (TColumnDef{"SDTL_SHORTDESC", 30, "Description", ""}));
    EXPECT_EQ(Titles(DesignedComboColumns()),
              QStringList({"PLUCode", "BarCode", "ALUCode", "ShortDescription", "Price", "SaleUnit", "Shelf", "Remark",
                           "LongDescription", "OtherDescription"}));
    EXPECT_EQ(DesignedComboColumns().at(3), (TColumnDef{"M_SHORTDESC", 12, "ShortDescription", ""}));
}

// Load may be called several times in one test. Each call starts from a clean state and passes the
// combo's designed list as the fallback, so "keeps the designed list" means DesignedComboColumns()
// in every test of this fixture.
class ColumnFile : public ::testing::Test {
protected:
    // No text: no file.
    TColumnList Load(const std::optional<QByteArray> &text) {
        const QString path = dir.File("Setting/SearchField.txt");
        // Removed first, so that a call without text really finds no file even when an earlier
        // call in the same test wrote one.
        QFile::remove(path);
        if (text) dir.Write("Setting/SearchField.txt", *text);
        return LoadColumnFile(path, DesignedComboColumns());
    }
    TempDir dir;
};

TEST_F(ColumnFile, MissingOrBlankKeepsTheDesignedList) {
    // Three inputs count as no list at all: no file, an empty file, and a file of nothing but
    // blanks, tabs and line ends. None of them is reported as a problem.
    for (const std::optional<QByteArray> &text :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("  \r\n\t\r\n\n")}) {
        const TColumnList list = Load(text);
        EXPECT_EQ(list.columns, DesignedComboColumns());
        EXPECT_FALSE(list.fromFile);
        EXPECT_TRUE(list.problems.isEmpty());
    }
}

// Nothing is merged: three lines in the file give three columns, not ten. The blank second line is
// skipped without a problem, a width may have a leading blank (" 8" reads as 8), a title keeps its
// trailing blank, a missing fourth part becomes empty, and the last line needs no line end.
TEST_F(ColumnFile, ReplacesTheDesignedListWhole) {
    const QByteArray text = "M_PLUCODE\t15\tCode\r\n"
                            "\r\n"
                            "M_DESC\t40\tItem Name \tT\r\n"
                            "M_PRICE\t 8\tPrice";
    const TColumnList list = Load(text);
    EXPECT_TRUE(list.fromFile);
    EXPECT_TRUE(list.problems.isEmpty());
    EXPECT_EQ(list.columns,
              (QList<TColumnDef>{
                  {"M_PLUCODE", 15, "Code", ""}, {"M_DESC", 40, "Item Name ", "T"}, {"M_PRICE", 8, "Price", ""}}));
}

// The byte E9 followed by "s" is not valid UTF-8, so the title comes out right only if the text is
// then read as Latin-1. value(0) gives an empty column when nothing was loaded, which fails the
// comparison instead of stopping the run.
TEST_F(ColumnFile, ATitleInLatin1IsRead) {
    const QByteArray text = "M_DESC\t40\tD\xe9signation\n";
    EXPECT_EQ(Load(text).columns.value(0).title, QStringLiteral("D\u00e9signation"));
}

// Good lines around the bad ones still count, so the list is the file's own with two columns left.
// Problems keep the order of the file, and their line numbers start at 1: the bad lines are 2, 3
// and 4.
TEST_F(ColumnFile, MalformedLinesAreLeftOutAndNamed) {
    const QByteArray text = "M_PLUCODE\t15\tCode\n"
                            "M_BARCODE 15 BarCode\n"
                            "M_PRICE\twide\tPrice\n"
                            "\t10\tNo field\n"
                            "M_DESC\t40\tName\n";
    const TColumnList list = Load(text);
    EXPECT_TRUE(list.fromFile);
    EXPECT_EQ(Titles(list.columns), QStringList({"Code", "Name"}));
    // Stops here on a wrong count, as the checks below index the list.
    ASSERT_EQ(list.problems.size(), 3) << list.problems.join('\n').toStdString();
    // The messages show the path with the platform's own separators, so the expected text is built
    // the same way.
    const QString file = QDir::toNativeSeparators(dir.File("Setting/SearchField.txt"));
    EXPECT_EQ(list.problems[0], "Column file " + file + ", line 2: no tab after the field name; the line is left out.");
    EXPECT_EQ(list.problems[1],
              "Column file " + file + ", line 3: the width \"wide\" is not a whole number; the line is left out.");
    EXPECT_TRUE(list.problems[2].startsWith("Column file " + file + ", line 4: no field name"));
}

// Three problems from two lines: one for each line without a tab, then one for the file as a
// whole. fromFile stays false although the file exists, because none of its lines was used.
TEST_F(ColumnFile, AFileWithoutAnyUsableLineKeepsTheDesignedList) {
    const QByteArray text = "garbage\nmore garbage\n";
    const TColumnList list = Load(text);
    EXPECT_FALSE(list.fromFile);
    EXPECT_EQ(list.columns, DesignedComboColumns());
    ASSERT_EQ(list.problems.size(), 3);
    EXPECT_TRUE(list.problems[2].contains("no usable column")) << list.problems[2].toStdString();
}

// The flag picks the grid's file only: false reads Setting, true reads TS/Setting. The combo has
// one file for both layouts. All three files exist here with different titles, so taking the wrong
// one shows up as "Q" instead of "Item" or the reverse.
TEST(ScreenFieldLists, TakeTheFilesOfTheActiveLayoutFromTheProgramFolder) {
    TempDir home;
    home.Write("Setting/SearchField.txt", "M_BARCODE\t20\tCode\n");
    home.Write("Setting/kELVGridField.txt", "SDTL_QTY\t5\tQ\n");
    home.Write("TS/Setting/kELVGridField.txt", "SDTL_SHORTDESC\t40\tItem\n");

    const TScreenFieldLists keyboard = LoadScreenFieldLists(home.Path(), false);
    EXPECT_EQ(Titles(keyboard.combo.columns), QStringList({"Code"}));
    EXPECT_EQ(Titles(keyboard.grid.columns), QStringList({"Q"}));
    const TScreenFieldLists touch = LoadScreenFieldLists(home.Path(), true);
    EXPECT_EQ(Titles(touch.combo.columns), QStringList({"Code"}));
    EXPECT_EQ(Titles(touch.grid.columns), QStringList({"Item"}));

    TempDir empty;
    const TScreenFieldLists designed = LoadScreenFieldLists(empty.Path(), true);
    EXPECT_EQ(designed.combo.columns, DesignedComboColumns());
    EXPECT_EQ(designed.grid.columns, DesignedGridColumns());
}

// A relative path gets forward slashes and exactly one slash after the home. A path starting with
// a slash or a drive letter comes back unchanged, its backslashes included, and an empty path
// stays empty instead of becoming the home folder.
TEST(ScreenHomeFile, TakesRelativePathsWithEitherSlashAgainstTheHome) {
    EXPECT_EQ(ScreenHomeFile("/pos/home", "Setting\\SearchField.txt"), "/pos/home/Setting/SearchField.txt");
    EXPECT_EQ(ScreenHomeFile("/pos/home/", "TS/Setting\\kELVGridField.txt"), "/pos/home/TS/Setting/kELVGridField.txt");
    EXPECT_EQ(ScreenHomeFile("/pos/home", "/srv/info.txt"), "/srv/info.txt");
    EXPECT_EQ(ScreenHomeFile("/pos/home", "C:\\POS\\info.txt"), "C:\\POS\\info.txt");
    EXPECT_EQ(ScreenHomeFile("/pos/home", ""), "");
}

// ---- code columns by DEFAULT CODE

struct PruneCase {
    // An empty caption marks a code that is not known; the test derives the expected value of
    // r.known from it.
    int defaultCode;
    QString caption, lineField, comboField;
    int maxLength;
    QStringList grid, combo; // titles left
    bool plu, barcode, alu;
};
std::ostream &operator<<(std::ostream &os, const PruneCase &c) { return os << c.defaultCode; }

class CodeColumns : public ::testing::TestWithParam<PruneCase> {};

TEST_P(CodeColumns, LeaveTheChosenCodeOnly) {
    const PruneCase &c = GetParam();
    const TCodeColumns r = PruneCodeColumns(c.defaultCode, DesignedGridColumns(), DesignedComboColumns());
    EXPECT_EQ(r.known, !c.caption.isEmpty());
    EXPECT_EQ(r.searchCaption, c.caption);
    EXPECT_EQ(r.lineCodeField, c.lineField);
    EXPECT_EQ(r.comboLookupField, c.comboField);
    EXPECT_EQ(r.comboMaxLength, c.maxLength);
    EXPECT_EQ(Titles(r.grid), c.grid);
    EXPECT_EQ(Titles(r.combo), c.combo);
    EXPECT_EQ(r.pluNoVisible, c.plu);
    EXPECT_EQ(r.barcodeVisible, c.barcode);
    EXPECT_EQ(r.aluVisible, c.alu);
}

// The columns behind the codes, which stay whatever code is chosen.
const QStringList kGridTail = {"Description", "Qty", "Pack", "Price", "Discount", "Total"};
const QStringList kComboTail = {"ShortDescription", "Price",           "SaleUnit",        "Shelf",
                                "Remark",           "LongDescription", "OtherDescription"};

// Code 1, for example, drops "PLU Code" and "ALU" from the grid and leaves "S.P.", "Bar Code" and
// the tail. Codes 7 and -1 are unknown: both lists stay whole, the texts are empty, the length is
// 0 and all three visible flags are false.
INSTANTIATE_TEST_SUITE_P(
    DefaultCode, CodeColumns,
    ::testing::Values(
        PruneCase{0, "SKU CODE", "SDTL_PLUNO", "M_PLUCode", 25, QStringList{"S.P.", "PLU Code"} + kGridTail,
                  QStringList{"PLUCode"} + kComboTail, true, false, false},
        PruneCase{1, "BAR CODE", "SDTL_BARCODE", "M_BarCode", 44, QStringList{"S.P.", "Bar Code"} + kGridTail,
                  QStringList{"BarCode"} + kComboTail, false, true, false},
        PruneCase{2, "ALU CODE", "SDTL_ALU", "M_ALU", 44, QStringList{"S.P.", "ALU"} + kGridTail,
                  QStringList{"ALUCode"} + kComboTail, false, false, true},
        PruneCase{7, "", "", "", 0, Titles(DesignedGridColumns()), Titles(DesignedComboColumns()), false, false, false},
        PruneCase{-1, "", "", "", 0, Titles(DesignedGridColumns()), Titles(DesignedComboColumns()), false, false,
                  false}),
    [](const auto &info) { return CaseName({QString::number(info.param.defaultCode)}); });

// Columns are removed by position, the higher one first, so that the first removal does not shift
// the second. A position beyond the end is passed over.
TEST(CodeColumns, ListsTooShortLoseOnlyWhatTheyHave) {
    const QList<TColumnDef> grid = DesignedGridColumns().mid(0, 3);   // S.P., PLU Code, Bar Code
    const QList<TColumnDef> combo = DesignedComboColumns().mid(0, 2); // PLUCode, BarCode
    const TCodeColumns bar = PruneCodeColumns(1, grid, combo);
    EXPECT_EQ(Titles(bar.grid), QStringList({"S.P.", "Bar Code"})) << "no 4th to remove, then the 2nd";
    EXPECT_EQ(Titles(bar.combo), QStringList({"BarCode"})) << "no 3rd to remove, then the 1st";

    // The field names depend on the code alone, so even empty lists get them.
    const TCodeColumns alu = PruneCodeColumns(2, {}, {});
    EXPECT_TRUE(alu.grid.isEmpty());
    EXPECT_TRUE(alu.combo.isEmpty());
    EXPECT_EQ(alu.lineCodeField, "SDTL_ALU");
}

} // namespace
