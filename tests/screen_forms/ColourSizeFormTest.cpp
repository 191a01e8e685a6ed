// A colour-and-size item scanned at the real sales screen: its header bar
// code opens the picker over the set's headings, and the picked cell decides
// which variant is sold, or that none is.
#include "support/ScreenFormFixture.h"
#include "screen/forms/dlg_Colour.h"
#include "support/CaseName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The T-shirt's header row: rows M, L by columns RED, BLUE, BLACK; there is
// no medium black.
const QString kShirt = QStringLiteral("9555000010128");

struct PickCase {
    const char *name;
    int row, column;     // 0: the grid is left as it opened
    bool close;          // "Close" in place of "OK"
    const char *link;    // the variant sold; empty: no line
    const char *message; // the message shown; empty: none
};

std::ostream &operator<<(std::ostream &os, const PickCase &c) { return os << c.name; }

class ColourSizeForm : public ScreenFormFixture, public ::testing::WithParamInterface<PickCase> {
protected:
    // Scans the code while the answer handles the picker.
    void ScanAndPick(const QString &code, const std::function<void(TdlgColour &)> &answer) {
        ModalAnswer<TdlgColour> picker(answer);
        Scan(code);
        pickerShown += picker.shown;
    }

    int pickerShown = 0;
};

TEST_P(ColourSizeForm, ThePickedCellDecidesTheVariant) {
    const PickCase &c = GetParam();
    QStringList seen;
    ScanAndPick(kShirt, [&](TdlgColour &dlg) {
        QTableWidget *g = dlg.grdColour;
        seen << dlg.lblHeading->text()
             << QString::number(g->columnCount()) + QLatin1Char('x') + QString::number(g->rowCount());
        for (int col = 0; col < g->columnCount(); ++col) seen << g->horizontalHeaderItem(col)->text();
        for (int row = 0; row < g->rowCount(); ++row) seen << g->verticalHeaderItem(row)->text();
        seen << g->item(1, 1)->text();
        if (c.row > 0) g->setCurrentCell(c.row - 1, c.column - 1);
        (c.close ? dlg.btnClose : dlg.btnOK)->click();
    });
    ASSERT_EQ(pickerShown, 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Attributes & Size"), QStringLiteral("3x2"), QStringLiteral("RED"),
                                 QStringLiteral("BLUE"), QStringLiteral("BLACK"), QStringLiteral("M"),
                                 QStringLiteral("L"), QStringLiteral("L,BLUE")}));
    const QString link = QString::fromLatin1(c.link);
    if (link.isEmpty()) {
        EXPECT_EQ(Lines().RecordCount(), 0);
    } else {
        ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
        EXPECT_EQ(Lines().FieldByName("SDTL_PLULINKID")->AsString(), link);
        EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 1.0);
    }
    EXPECT_EQ(script.Texts().join(QStringLiteral(" | ")), QString::fromLatin1(c.message));
    EXPECT_EQ(form->lcdSearchCode->text(), QString()) << "the code field is emptied whatever was picked";
}

INSTANTIATE_TEST_SUITE_P(
    Picks, ColourSizeForm,
    ::testing::Values(PickCase{"LargeBlue", 2, 2, false, "1012-L-BLUE", ""},
                      PickCase{"LargeBlack", 2, 3, false, "1012-L-BLACK", ""},
                      PickCase{"UntouchedIsMediumRed", 0, 0, false, "1012-M-RED", ""},
                      PickCase{"MediumBlackDoesNotExist", 1, 3, false, "", "Operation Not Found !"},
                      PickCase{"CloseSellsNothingSilently", 2, 2, true, "", ""}),
    [](const ::testing::TestParamInfo<PickCase> &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// The stock that counts is the picked variant's: the matrix row has none,
// and a variant sold out is refused while the others sell.
TEST_F(ColourSizeForm, TheStockOfThePickedVariantDecides) {
    Stock(QStringLiteral("update STK_MOVEMENT set S_BALANCE = 0 where S_PLULINKID = '1012-L-BLUE'"));
    ScanAndPick(kShirt, [](TdlgColour &dlg) {
        dlg.grdColour->setCurrentCell(1, 1);
        dlg.btnOK->click();
    });
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(
        script.Texts().join(QStringLiteral(" | ")).contains(QStringLiteral("Selling Below Stock Balance Not Allow.")))
        << script.Texts().join(QStringLiteral(" | ")).toStdString();
    pickerShown = 0;
    ScanAndPick(kShirt, [](TdlgColour &dlg) {
        dlg.grdColour->setCurrentCell(1, 0);
        dlg.btnOK->click();
    });
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Lines().FieldByName("SDTL_PLULINKID")->AsString(), QStringLiteral("1012-L-RED"));
}

// A plain item never opens the picker.
TEST_F(ColourSizeForm, APlainItemIsSoldWithoutThePicker) {
    ScanAndPick(QStringLiteral("9555000010012"), [](TdlgColour &dlg) { dlg.reject(); });
    EXPECT_EQ(pickerShown, 0);
    ASSERT_EQ(Lines().RecordCount(), 1);
}

} // namespace
