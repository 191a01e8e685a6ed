// The receiving, return outward and adjustment screens: a new document by
// F3, a line by its typed code, saving, posting and trashing by their keys,
// and the refusals: a code that finds no item, a receiving without
// supplier, a posted document, input while the posting runs.
#include "StockFormsFixture.h"
#include "support/EscPos.h"

#include "stock/StockPosting.h"
#include "stock/forms/frm_Adjustment.h"
#include "stock/forms/frm_Receiving.h"
#include "stock/forms/frm_ReturnOutward.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

struct ScreenCase {
    const char *name;
    QString type;
    QString caption, title;
    bool supplier;   // the screen has the supplier field
    double movement; // what a posted line of 4 does to the balance
    QString lineColumns;
};
void PrintTo(const ScreenCase &c, std::ostream *os) { *os << c.name; }

class StockScreens : public StockFormsFixture, public ::testing::WithParamInterface<ScreenCase> {
protected:
    TfrmStockDocument &OpenScreen() {
        const QString t = GetParam().type;
        if (t == stock::kReceiving) return Open<TfrmReceiving>();
        if (t == stock::kReturnOutward) return Open<TfrmReturnOutward>();
        return Open<TfrmAdjustment>();
    }
    QString Headers(QTableWidget *grid) {
        QStringList h;
        for (int c = 0; c < grid->columnCount(); ++c) h << grid->horizontalHeaderItem(c)->text();
        return h.join(S(" / "));
    }
    int QtyColumn() const { return GetParam().type == stock::kReceiving ? 3 : 2; }
};

} // namespace

TEST_P(StockScreens, F3TypedCodeF5AndF10BookTheDocumentToTheBalance) {
    const ScreenCase &c = GetParam();
    TfrmStockDocument &s = OpenScreen();
    EXPECT_EQ(s.windowTitle(), c.caption);
    EXPECT_EQ(s.lblTitle->text(), c.title);
    EXPECT_EQ(Headers(s.grdLines), c.lineColumns);
    EXPECT_EQ(!s.cbSupplier->isHidden(), c.supplier);
    EXPECT_EQ(s.pages->currentWidget(), s.documentPage);
    EXPECT_FALSE(s.Document().has_value()) << "the store has none of the type yet";

    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
    EXPECT_EQ(s.Document()->Id, S("S01-") + c.type + S("-0000000001-S01"));
    EXPECT_EQ(s.lblRefNo->text(), S("Reference no. : 0000000001"));
    EXPECT_EQ(s.lblStatus->text(), S("ON-HOLD"));
    EXPECT_FALSE(s.edSubject->isReadOnly()) << "a new header is open for its subject";
    s.edSubject->setText(S("SHELF COUNT"));
    if (c.supplier) {
        const int at = s.cbSupplier->findData(S("SUP01"));
        ASSERT_GE(at, 0);
        s.cbSupplier->setCurrentIndex(at);
    }
    if (c.supplier) {
        EXPECT_EQ(s.lblSupplierName->text(), S("DEMO MAGAZINE DISTRIBUTOR"));
    }
    Key(Qt::Key_F5);
    EXPECT_EQ(s.Document()->Remark, S("SHELF COUNT"));
    EXPECT_EQ(s.Document()->Supplier.trimmed(), c.supplier ? S("SUP01") : QString());

    // The code as the cashier types it, blanks and all: the item's bar code.
    Type(0, 0, S(" 9555000010012 "));
    ASSERT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
    EXPECT_EQ(s.Lines()[0].PluLinkId, S("1001-1001"));
    EXPECT_EQ(s.grdLines->item(0, 0)->text(), S("9555000010012"));
    EXPECT_EQ(s.grdLines->item(0, 1)->text(), S("MINERAL WATER 500ML BOTTLE"));
    EXPECT_EQ(s.grdLines->item(0, QtyColumn())->text(), S("1"));
    EXPECT_EQ(s.grdLines->rowCount(), 2) << "a row for the next code";
    Type(0, QtyColumn(), S("4"));
    Key(Qt::Key_F5);
    EXPECT_EQ(s.lblTotalQty->text(), S("Total Quantity : 4"));
    EXPECT_EQ(s.Document()->Qty, 4.0);

    const double before = Balance(S("1001-1001"));
    Key(Qt::Key_F10);
    EXPECT_EQ(ui.enabledWhilePosting, std::optional<bool>(false)) << "no input while the balances move";
    EXPECT_EQ(s.Document()->Id, S("S01-") + c.type + S("-0000000001-S01"))
        << "a key pressed while posting makes no new document";
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(s.Document()->Status, S("P"));
    EXPECT_EQ(s.lblStatus->text(), S("UPDATE"));
    EXPECT_EQ(Balance(S("1001-1001")) - before, c.movement);
    EXPECT_TRUE(ui.Texts().contains(StockPostedText(c.type, S("0000000001")))) << Messages().toStdString();

    // A posted document takes no change, and nothing is said.
    ui.Clear();
    Key(Qt::Key_F4);
    EXPECT_TRUE(s.edSubject->isReadOnly());
    EXPECT_EQ(s.grdLines->rowCount(), 1) << "no row for a new code";
    EXPECT_FALSE(s.grdLines->item(0, QtyColumn())->flags() & Qt::ItemIsEditable);
    s.grdLines->setCurrentCell(0, 0);
    Key(Qt::Key_Delete);
    Key(Qt::Key_F11);
    Key(Qt::Key_F10);
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_SLEDGER where S_ID = ?", {s.Document()->Id}).toInt(), 1);
    EXPECT_EQ(Stock().SelectValue("select S_STATUS from STK_MLEDGER where S_ID = ?", {s.Document()->Id}).toString(),
              S("P"));
    EXPECT_EQ(Balance(S("1001-1001")) - before, c.movement) << "posted once only";
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
}

TEST_P(StockScreens, F11TrashesAHeldDocumentAfterTheQuestion) {
    TfrmStockDocument &s = OpenScreen();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    Key(Qt::Key_F5);
    ui.QueueButton(ui::mbNo);
    Key(Qt::Key_F11);
    EXPECT_EQ(s.Document()->Status, S("H")) << "no: the document stays";
    Key(Qt::Key_F11);
    EXPECT_EQ(ui.Texts(),
              QStringList({S("Are you sure want move to [TRASH]?"), S("Are you sure want move to [TRASH]?")}));
    EXPECT_EQ(s.Document()->Status, S("T"));
    EXPECT_EQ(s.lblStatus->text(), S("TRASH"));
    EXPECT_EQ(s.grdLines->rowCount(), 0);
}

TEST_P(StockScreens, ACodeThatFindsNoItemIsToldAndItsLineIsNeitherSavedNorPosted) {
    TfrmStockDocument &s = OpenScreen();
    Key(Qt::Key_F3);
    if (GetParam().supplier) {
        const int at = s.cbSupplier->findData(S("SUP01"));
        s.cbSupplier->setCurrentIndex(at);
    }
    Key(Qt::Key_F5);
    Type(0, 0, S("NOSUCH"));
    EXPECT_EQ(ui.Texts(), QStringList(S("Enter code not found - NOSUCH")));
    EXPECT_TRUE(s.Lines().empty());
    EXPECT_EQ(s.grdLines->item(0, 0)->text(), S("NOSUCH")) << "the line keeps what was typed";

    ui.Clear();
    Key(Qt::Key_F5);
    EXPECT_EQ(ui.messages.size(), 1u) << "the refusal is told";
    Key(Qt::Key_F10);
    EXPECT_EQ(ui.messages.size(), 2u) << Messages().toStdString();
    EXPECT_EQ(s.Document()->Status, S("H"));
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_SLEDGER where S_ID = ?", {s.Document()->Id}).toInt(), 0);

    // Typed again, the code that finds the item makes the line.
    ui.Clear();
    Type(0, 0, S("1001"));
    EXPECT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(StockScreens, StockScreens,
                         ::testing::Values(ScreenCase{"Receiving", "R", "Stock Receiving", "STOCK RECEIVING", true, 4,
                                                      "Enter code / Description(2) / Sent / Quantity / Short Over Qty"},
                                           ScreenCase{"ReturnOutward", "E", "Return Outward", "RETURN OUTWARD", true,
                                                      -4, "Enter code / Description / Quantity"},
                                           ScreenCase{"Adjustment", "A", "frmAdjustment", "ADJUSTMENT", false, 4,
                                                      "Enter code / Description / Quantity"}),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

using ReceivingScreen = StockFormsFixture;

TEST_F(ReceivingScreen, WithoutSupplierTakesNoLineAndSaysNothing) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    s.cbSupplier->setCurrentIndex(s.cbSupplier->findData(QString()));
    Key(Qt::Key_F5);
    ASSERT_TRUE(s.Document()->Supplier.trimmed().isEmpty());
    Type(0, 0, S("1001"));
    EXPECT_TRUE(s.Lines().empty());
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_SLEDGER").toInt(), 0);

    // With the supplier picked the same code makes its line.
    PickSupplier(S("SUP01"));
    Type(0, 0, S("1001"));
    EXPECT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
}

TEST_F(ReceivingScreen, MovesBetweenDocumentsAndFindsOneByItsNumber) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    for (int i = 0; i < 3; ++i) Key(Qt::Key_F3);
    EXPECT_EQ(s.Document()->RefNo, S("0000000003"));
    Key(Qt::Key_F1);
    EXPECT_EQ(s.Document()->RefNo, S("0000000002"));
    Key(Qt::Key_F1);
    Key(Qt::Key_F1);
    EXPECT_EQ(s.Document()->RefNo, S("0000000001")) << "the first stays the first";
    Key(Qt::Key_F2);
    EXPECT_EQ(s.Document()->RefNo, S("0000000002"));

    Key(Qt::Key_F12);
    EXPECT_EQ(s.pages->currentWidget(), s.searchPage);
    s.edSearchRefNo->setText(S(" 3 "));
    s.Search();
    ASSERT_EQ(s.grdSearch->rowCount(), 1);
    EXPECT_EQ(s.grdSearch->item(0, 0)->text(), S("0000000003"));
    s.GoToFound();
    EXPECT_EQ(s.pages->currentWidget(), s.documentPage);
    EXPECT_EQ(s.Document()->RefNo, S("0000000003"));

    // A date search from a later to an earlier day finds nothing.
    s.cbDate->setChecked(true);
    s.dtFrom->setDate(QDate(2026, 3, 11));
    s.dtTo->setDate(QDate(2026, 3, 9));
    s.Search();
    EXPECT_EQ(s.grdSearch->rowCount(), 0);
    s.dtFrom->setDate(QDate(2026, 3, 10));
    s.dtTo->setDate(QDate(2026, 3, 10));
    s.Search();
    EXPECT_EQ(s.grdSearch->rowCount(), 3);
}

TEST_F(ReceivingScreen, DeleteTakesTheCurrentLineAndTheTotalsFollow) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    s.cbSupplier->setCurrentIndex(s.cbSupplier->findData(S("SUP01")));
    Key(Qt::Key_F5);
    Type(0, 0, S("1001"));
    Type(1, 0, S("1001"));
    Type(1, 3, S("2"));
    EXPECT_EQ(s.lblTotalQty->text(), S("Total Quantity : 3"));
    s.grdLines->setFocus();
    s.grdLines->setCurrentCell(0, 1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(s.Lines().size(), 1u);
    EXPECT_EQ(s.Lines()[0].Qty, 2.0);
    EXPECT_EQ(s.lblTotalQty->text(), S("Total Quantity : 2"));
}

// F7 prints the document's slip once; a posted receiving prints two more
// once its message is read.
TEST_F(ReceivingScreen, F7PrintsTheSlipAndPostingPrintsTwoMore) {
    const QString port = till.su->Settings.Paths.AppPath + S("printer.txt");
    QFile::remove(port);
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    PickSupplier(S("SUP01"));
    Type(0, 0, S("1001"));
    ASSERT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
    Key(Qt::Key_F5);
    auto slips = [&] {
        QFile f(port);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return int(escpos::Decode(f.readAll()).filter(S("REFNO : 0000000001")).size());
    };
    Key(Qt::Key_F7);
    EXPECT_EQ(slips(), 1) << Messages().toStdString();
    Key(Qt::Key_F10);
    ASSERT_EQ(s.Document()->Status, S("P")) << Messages().toStdString();
    EXPECT_EQ(slips(), 3);
}

// What is typed into a cell goes into its line when F5 is pressed before
// Enter: a code makes its line, a quantity replaces the old one.
TEST_F(ReceivingScreen, F5KeepsTheCellBeingTyped) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    PickSupplier(S("SUP01"));
    auto typeIntoEditor = [&](int row, int column, const QString &text) {
        s.grdLines->setCurrentCell(row, column);
        s.grdLines->editItem(s.grdLines->item(row, column));
        QApplication::processEvents();
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_F5);
        QApplication::processEvents();
    };
    typeIntoEditor(0, 0, S("9555000010012"));
    ASSERT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
    typeIntoEditor(0, 3, S("25"));
    EXPECT_EQ(s.Lines()[0].Qty, 25.0) << Messages().toStdString();
    EXPECT_EQ(Stock().SelectValue("select S_QTY from STK_SLEDGER").toDouble(), 25.0);
}
