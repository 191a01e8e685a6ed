// The code kinds the cashier may type (SKU, bar code, ALU): the label, the
// item master column and the longest code of each, the columns the item list
// and the line grid keep, and the code an item is entered by.
#include "screen/SearchCodeChoice.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using namespace screen;

// Field names are expected in capitals, since the test raises the actual ones before comparing.
// The two arrays hold the code columns that must be gone from each list.
struct KindCase {
    int kind;
    QString caption, lookupField;
    int maxLength;
    QString itemListKeeps, gridKeeps, otherItemColumns[2], otherGridColumns[2];
};

class SearchCodeKinds : public ::testing::TestWithParam<KindCase> {};

// Field names in list order; the tests look columns up by field here, because the titles may
// differ between the two lists.
QStringList Fields(const QList<TColumnDef> &columns) {
    QStringList f;
    for (const TColumnDef &c : columns) f << c.field;
    return f;
}

TEST_P(SearchCodeKinds, GiveTheirLabelColumnAndLengthAndKeepOnlyTheirCodeColumn) {
    const KindCase &c = GetParam();
    const std::optional<TSearchCode> code = SearchCodeOf(c.kind);
    // The optional is dereferenced right below, so an unknown kind has to end the test here.
    ASSERT_TRUE(code);
    EXPECT_EQ(code->caption, c.caption);
    EXPECT_EQ(code->lookupField.toUpper(), c.lookupField);
    EXPECT_EQ(code->maxLength, c.maxLength);

    const TSearchCodeColumns cols = SearchCodeColumns(c.kind, DesignedComboColumns(), DesignedGridColumns());
    const QStringList items = Fields(cols.itemList), grid = Fields(cols.grid);
    // Each designed list has three code columns and a kind keeps one of them, so both lists become
    // shorter by exactly two.
    EXPECT_EQ(cols.itemList.size(), DesignedComboColumns().size() - 2);
    EXPECT_EQ(cols.grid.size(), DesignedGridColumns().size() - 2);
    EXPECT_EQ(items.first().toUpper(), c.itemListKeeps) << "the code column stays first in the item list";
    EXPECT_EQ(grid.at(1).toUpper(), c.gridKeeps) << "the code column stays after the grid's first column";
    EXPECT_EQ(grid.first(), DesignedGridColumns().first().field);
    for (const QString &other : c.otherItemColumns)
        EXPECT_FALSE(items.contains(other, Qt::CaseInsensitive)) << other.toStdString();
    for (const QString &other : c.otherGridColumns)
        EXPECT_FALSE(grid.contains(other, Qt::CaseInsensitive)) << other.toStdString();
}

// Expected columns are taken from the designed lists by position, in capitals. The combo's codes
// start at 0 and the grid's at 1, so the same kind sits one place further on in the grid.
QString ComboField(int i) { return DesignedComboColumns().at(i).field.toUpper(); }
QString GridField(int i) { return DesignedGridColumns().at(i).field.toUpper(); }

// For kind 1 the item list keeps position 1 and loses 0 and 2, while the grid keeps position 2 and
// loses 1 and 3.
INSTANTIATE_TEST_SUITE_P(Kinds, SearchCodeKinds,
                         ::testing::Values(KindCase{0,
                                                    "SKU Code",
                                                    "M_PLUCODE",
                                                    25,
                                                    ComboField(0),
                                                    GridField(1),
                                                    {ComboField(1), ComboField(2)},
                                                    {GridField(2), GridField(3)}},
                                           KindCase{1,
                                                    "Bar Code",
                                                    "M_BARCODE",
                                                    44,
                                                    ComboField(1),
                                                    GridField(2),
                                                    {ComboField(0), ComboField(2)},
                                                    {GridField(1), GridField(3)}},
                                           KindCase{2,
                                                    "ALU Code",
                                                    "M_ALU",
                                                    44,
                                                    ComboField(2),
                                                    GridField(3),
                                                    {ComboField(0), ComboField(1)},
                                                    {GridField(1), GridField(2)}}),
                         [](const auto &info) { return CaseName({info.param.caption}); });

// The kind cases take their expected columns from these same positions, so they would still pass
// if the lists were reordered. The names are written out here to tie each position to its code.
TEST(SearchCodeKinds, TheDesignedListsHoldTheCodeColumnsWhereTheChoiceCutsThem) {
    EXPECT_EQ(ComboField(0), "M_PLUCODE");
    EXPECT_EQ(ComboField(1), "M_BARCODE");
    EXPECT_EQ(ComboField(2), "M_ALU");
    EXPECT_EQ(GridField(1), "SDTL_PLUNO");
    EXPECT_EQ(GridField(2), "SDTL_BARCODE");
    EXPECT_EQ(GridField(3), "SDTL_ALU");
}

// For a kind outside 0 to 2 there is no search code, and both lists come back as they were given,
// with all three code columns still in them.
TEST(SearchCodeKinds, AClosedChoiceOrAnUnknownKindChangesNothing) {
    for (int kind : {-1, 3, 9}) {
        EXPECT_FALSE(SearchCodeOf(kind)) << kind;
        const TSearchCodeColumns cols = SearchCodeColumns(kind, DesignedComboColumns(), DesignedGridColumns());
        EXPECT_EQ(cols.itemList, DesignedComboColumns());
        EXPECT_EQ(cols.grid, DesignedGridColumns());
    }
}

// The ALU kind cuts positions 0 and 1 of the item list and 1 and 2 of the grid. With a single
// column in each, the item list ends with none and the grid with one, so the sizes add up to 1.
// Positions past the end are ignored.
TEST(SearchCodeKinds, AShortListKeepsWhatItHasInsteadOfFailing) {
    const QList<TColumnDef> one = {{"M_PLUCODE", 10, "PLU", {}}};
    const TSearchCodeColumns cols = SearchCodeColumns(kAluCode, one, one);
    EXPECT_EQ(cols.itemList.size() + cols.grid.size(), 1) << "the only column is cut from the item list, not the grid";
}

// The codes are given in the order PLU, bar code, ALU, with blanks in front, behind or on both
// sides. Unlike SearchCodeOf, which returns nothing for an unknown kind, this falls back to the
// PLU code.
TEST(ItemCodeByKind, TakesTheKindsCodeTrimmed) {
    const TItemCodes codes{" 1001 ", "9555000010012  ", "  A1001"};
    EXPECT_EQ(ItemCodeByKind(codes, kSkuCode), "1001");
    EXPECT_EQ(ItemCodeByKind(codes, kBarCode), "9555000010012");
    EXPECT_EQ(ItemCodeByKind(codes, kAluCode), "A1001");
    EXPECT_EQ(ItemCodeByKind(codes, 7), "1001") << "items are looked up by their PLU code then";
}

} // namespace
