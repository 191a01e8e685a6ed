// What the line grid shows of a sale at the display sizes the tills have:
// amounts by the amount picture, a weighed quantity with its grams, and the
// description with room to be read beside the codes.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

const QString kWater = S("9555000010012");   // MINERAL WATER 500ML, 1.40 at level 2
const QString kCoffee = S("9555000010036");  // COFFEE POWDER 200G, 12.50 with its period offer
const QString kBananas = S("2200009003508"); // 350 g of BANANAS at 4.00 a kilogram

class SaleGridTexts : public ScreenFormFixture {
protected:
    void BeforeForm() override { TIniFile(SysUtil->SetupIni).WriteString(S("POS"), S("PLU_WITH_WEIGHT"), S("T")); }

    // The sale of the shop's report: water at the member level, a weighed
    // line and a line with a discount.
    void RingUpTheSale() {
        Scan(kBananas);
        Scan(kCoffee);
        Header().Edit();
        Header().FieldByName(S("SALES_PRICELVL"))->SetAsString(S("2"));
        Header().Post();
        Scan(kWater);
        ASSERT_EQ(Lines().RecordCount(), 3) << Messages().toStdString();
    }
    QTableView *Grid() const { return Touch() ? form->wwTS_DBGPos : form->wwDBGPos; }
    int Column(const char *title) const {
        QAbstractItemModel *m = Grid()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == S(title)) return c;
        return -1;
    }
    // The grid's row of the line with the description.
    int Row(const char *description) const {
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            if (Cell(r, "Description").trimmed() == S(description)) return r;
        return -1;
    }
    QString Cell(int row, const char *title) const {
        const int c = Column(title);
        return c < 0 ? S("<no column>") : Grid()->model()->index(row, c).data().toString();
    }
    // The texts of the sale's lines, as the shop expects them.
    void ExpectTheLinesTexts() {
        struct Line {
            const char *description, *qty, *price, *discount, *total;
        } const rows[] = {
            {"BANANAS", "0.35", "4.00", "0.00", "1.40"},
            {"COFFEE POWDER 200G", "1", "12.50", "2.50", "10.00"},
            {"MINERAL WATER 500ML", "1", "1.40", "0.00", "1.40"},
        };
        for (const Line &want : rows) {
            SCOPED_TRACE(want.description);
            const int r = Row(want.description);
            ASSERT_GE(r, 0);
            EXPECT_EQ(Cell(r, "Qty"), S(want.qty));
            EXPECT_EQ(Cell(r, "Price"), S(want.price));
            EXPECT_EQ(Cell(r, "Discount"), S(want.discount));
            EXPECT_EQ(Cell(r, "Total"), S(want.total));
        }
        EXPECT_EQ((Touch() ? form->dbTS_Qty : form->dbQty)->text(), S("2.35"))
            << "the sale's quantity keeps the weight's decimals too (the demo's picture \"#0.###\")";
        // Amounts stand right in their cells, as on the receipt.
        const QModelIndex price = Grid()->model()->index(Row("MINERAL WATER 500ML"), Column("Price"));
        EXPECT_EQ(Qt::Alignment(price.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
};

TEST_F(SaleGridTexts, AmountsShowTheAmountPictureAndAWeightItsGrams) {
    ASSERT_NO_FATAL_FAILURE(RingUpTheSale());
    ExpectTheLinesTexts();
}

class TouchSaleGridTexts : public SaleGridTexts {
protected:
    bool Touch() const override { return true; }
};

TEST_F(TouchSaleGridTexts, AmountsShowTheAmountPictureAndAWeightItsGrams) {
    ASSERT_NO_FATAL_FAILURE(RingUpTheSale());
    ExpectTheLinesTexts();
}

// The description has the room the codes do not need: at 800x600 it reads
// more than 14 characters, the water's name whole, at 1024x768 more than 20,
// its size too; and the bar code is never wider than its codes and title
// need.
TEST_F(SaleGridTexts, TheDescriptionTakesTheFreeWidth) {
    ASSERT_NO_FATAL_FAILURE(RingUpTheSale());
    form->setWindowState(Qt::WindowNoState);
    const struct {
        QSize size;
        int characters;
        const char *whole;
    } sizes[] = {{QSize(800, 600), 14, "MINERAL WATER"}, {QSize(1024, 768), 20, "MINERAL WATER 500ML"}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s.size.width()) + "x" + std::to_string(s.size.height()));
        form->resize(s.size);
        Settle();
        QTableView *grid = Grid();
        const QFontMetrics cells(grid->font());
        const QFontMetrics titles(grid->horizontalHeader()->font());
        const int description = grid->columnWidth(Column("Description"));

        EXPECT_GT(description, cells.averageCharWidth() * s.characters);
        EXPECT_GE(description, cells.horizontalAdvance(S(s.whole)));
        const int code = Column("Bar Code");
        ASSERT_GE(code, 0);
        int need = titles.horizontalAdvance(S("Bar Code"));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            need = std::max(need, cells.horizontalAdvance(grid->model()->index(r, code).data().toString()));
        EXPECT_LE(grid->columnWidth(code), need + 3 * cells.averageCharWidth());
        EXPECT_GE(grid->columnWidth(code), need);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    }
}

} // namespace
