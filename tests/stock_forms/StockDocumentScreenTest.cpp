// The receiving, return outward and adjustment screens: a new document by
// F3, a line by its typed code, saving, posting and trashing by their keys,
// and the refusals: a code that finds no item, a receiving without
// supplier, a posted document, input while the posting runs.
#include "StockFormsFixture.h"
#include "platform/Latin1.h"
#include "support/EscPos.h"

#include "platform/forms/FormRoutines.h"
#include "stock/StockPosting.h"
#include "stock/forms/frm_Adjustment.h"
#include "stock/StockSlip.h"
#include "stock/forms/frm_Receiving.h"
#include "stock/forms/frm_ReturnOutward.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

struct ScreenCase {
    const char *name;
    QString type;
    QString caption, title;
    bool supplier;   // the screen has the supplier field
    double movement; // what a posted line of 4 does to the balance
    QString lineColumns;
    QString shipCaption; // over the download details; empty: none shown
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

// The whole screen, every toolbar button included, on an 800 x 600
// display.
TEST_P(StockScreens, FitsASmallDisplay) {
    // As the program runs: a window larger than its screen is made to
    // scroll.
    InstallFormBehaviour();
    TfrmStockDocument &s = OpenScreen();
    // In edit, with the longest supplier name and a file listed.
    Key(Qt::Key_F3);
    if (GetParam().supplier) s.cbSupplier->setCurrentIndex(s.cbSupplier->findData(S("SUP01")));
    QApplication::processEvents();
    EXPECT_EQ(s.findChild<QScrollArea *>(S("FittedScrollArea")), nullptr) << "made to scroll: larger than the screen";
    const QSize least = s.minimumSizeHint().expandedTo(s.layout()->totalMinimumSize());
    EXPECT_LE(least.width(), 800);
    EXPECT_LE(least.height(), 600);
    s.resize(800, 600);
    QApplication::processEvents();
    EXPECT_LE(s.width(), 800);
    EXPECT_LE(s.height(), 600);
    ASSERT_GE(s.toolbarButtons.size(), 12);
    for (QPushButton *b : s.toolbarButtons) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        const QRect at(b->mapTo(&s, QPoint(0, 0)), b->size());
        EXPECT_TRUE(s.rect().contains(at))
            << b->text().toStdString() << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
}

// Only the receiving shows where its lines came from; the others show no
// download panel at all.
TEST_P(StockScreens, TheDownloadDetailsShowOnTheReceivingOnly) {
    TfrmStockDocument &s = OpenScreen();
    Key(Qt::Key_F3);
    const QString caption = GetParam().shipCaption;
    EXPECT_EQ(!s.lblShip->isHidden(), !caption.isEmpty());
    if (!caption.isEmpty()) {
        EXPECT_TRUE(s.lblShip->text().startsWith(caption)) << s.lblShip->text().toStdString();
    }
    if (caption.isEmpty()) {
        for (QLabel *l : s.findChildren<QLabel *>()) {
            EXPECT_FALSE(!l->isHidden() && l->text().contains(S("details:-"))) << l->text().toStdString();
        }
    }
}

// F8, "Close" and the window's close keep what was typed after F4.
TEST_P(StockScreens, ClosingSavesTheHeaderBeingEdited) {
    const char *ways[] = {"F8", "Close", "window"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        TfrmStockDocument &s = OpenScreen();
        if (!s.Document()) Key(Qt::Key_F3);
        ASSERT_TRUE(s.Document().has_value());
        Key(Qt::Key_F5);
        Key(Qt::Key_F4);
        s.edSubject->setText(S("CLOSED BY ") + S(way));
        if (way == std::string("F8"))
            Key(Qt::Key_F8);
        else if (way == std::string("Close")) {
            auto it = std::find_if(s.toolbarButtons.begin(), s.toolbarButtons.end(),
                                   [](QPushButton *b) { return b->text() == S("Close"); });
            ASSERT_NE(it, s.toolbarButtons.end());
            (*it)->click();
        } else
            s.close();
        EXPECT_FALSE(s.isVisible());
        EXPECT_EQ(Stock()
                      .SelectValue("select S_REMARK from STK_MLEDGER where S_ID = ?", {s.Document()->Id})
                      .toString()
                      .trimmed(),
                  S("CLOSED BY ") + S(way));
    }
}

INSTANTIATE_TEST_SUITE_P(StockScreens, StockScreens,
                         ::testing::Values(ScreenCase{"Receiving", "R", "Stock Receiving", "STOCK RECEIVING", true, 4,
                                                      "Enter code / Description(2) / Sent / Quantity / Short Over Qty",
                                                      "Download details:-"},
                                           ScreenCase{"ReturnOutward", "E", "Return Outward", "RETURN OUTWARD", true,
                                                      -4, "Enter code / Description / Quantity", ""},
                                           ScreenCase{"Adjustment", "A", "Stock Adjustment", "ADJUSTMENT", false, 4,
                                                      "Enter code / Description / Quantity", ""}),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

using ReceivingScreen = StockFormsFixture;

TEST_F(ReceivingScreen, WithoutSupplierTakesNoLineAndSaysNothing) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    // The list offers no blank supplier: a header holds one only when it
    // was stored so.
    const QString id = s.Document()->Id;
    Key(Qt::Key_F5);
    Stock().ExecSQL("update STK_MLEDGER set S_SUPPLIER = '' where S_ID = ?", {id});
    Key(Qt::Key_F3);
    Key(Qt::Key_F1);
    ASSERT_EQ(s.Document()->Id, id);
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
    // "40 Columns" unticked: the slip is kept in its file, not printed.
    QFile::remove(StockSlipFile(context));
    s.cb40Columns->setChecked(false);
    Key(Qt::Key_F7);
    EXPECT_EQ(slips(), 3);
    EXPECT_TRUE(QFile::exists(StockSlipFile(context)));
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

// A header save that is refused keeps the screen open and in edit; F6
// drops the edit and F8 then closes.
TEST_F(ReceivingScreen, ARefusedSaveKeepsTheScreenOpen) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    Key(Qt::Key_F5);
    Key(Qt::Key_F4);
    s.edSubject->setText(S("TYPED"));
    // Trashed meanwhile at another till: no longer held, the save is refused.
    Stock().ExecSQL("update STK_MLEDGER set S_STATUS = 'T' where S_ID = ?", {s.Document()->Id});
    Key(Qt::Key_F8);
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.Editing());
    EXPECT_EQ(s.edSubject->text(), S("TYPED"));
    Key(Qt::Key_F6);
    Key(Qt::Key_F8);
    EXPECT_FALSE(s.isVisible());
}

// While editing, Enter goes Subject, Receive From, DATE, then the code of
// the new line; a scanner's code and Enter make a line and go on to the
// next code; Enter elsewhere moves to the next cell to type into.
TEST_F(ReceivingScreen, EnterWalksTheHeaderAndTheLines) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    EXPECT_EQ(QApplication::focusWidget(), s.edSubject);
    auto enter = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    enter();
    EXPECT_EQ(QApplication::focusWidget(), s.cbSupplier);
    s.cbSupplier->setCurrentIndex(s.cbSupplier->findData(S("SUP01")));
    enter();
    EXPECT_EQ(QApplication::focusWidget(), s.dtDate);
    enter();
    EXPECT_EQ(QApplication::focusWidget(), s.grdLines);
    EXPECT_EQ(s.grdLines->currentRow(), 0);
    EXPECT_EQ(s.grdLines->currentColumn(), 0);

    auto scan = [&](const QString &code) {
        for (QChar c : code) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QApplication::processEvents();
        }
        enter();
    };
    scan(S("9555000010012"));
    scan(S("1002"));
    ASSERT_EQ(s.Lines().size(), 2u) << Messages().toStdString();
    EXPECT_EQ(s.Lines()[1].PluLinkId, S("1002-1002"));
    EXPECT_EQ(s.grdLines->currentRow(), 2);
    EXPECT_EQ(s.grdLines->currentColumn(), 0);

    // On a line: from the code to the quantity, from the quantity to the
    // next line's code; down from the last line to the new line's code.
    s.grdLines->setCurrentCell(0, 0);
    enter();
    EXPECT_EQ(s.grdLines->currentColumn(), 3);
    scan(S("6"));
    EXPECT_EQ(s.Lines()[0].Qty, 6.0);
    EXPECT_EQ(s.grdLines->currentRow(), 1);
    EXPECT_EQ(s.grdLines->currentColumn(), 0);
    s.grdLines->setCurrentCell(1, 3);
    QTest::keyClick(s.grdLines, Qt::Key_Down);
    EXPECT_EQ(s.grdLines->currentRow(), 2);
    EXPECT_EQ(s.grdLines->currentColumn(), 0);
    // A code that finds no item stays to be typed again.
    scan(S("NOSUCH"));
    EXPECT_EQ(s.grdLines->currentRow(), 2);
    EXPECT_EQ(s.grdLines->currentColumn(), 0);
    EXPECT_EQ(s.Lines().size(), 2u);
}

// A new receiving holds "0" for its supplier: shown, but not among the
// suppliers offered, and nothing chosen, so the first Down picks the first
// supplier; the list opens with every name whole.
TEST_F(ReceivingScreen, ANewReceivingOffersTheSuppliersOnlyAndDownPicksTheFirst) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Activate(s);
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value());
    EXPECT_EQ(Entries(s.cbSupplier),
              (QStringList{S("SUP01=SUP01 - DEMO MAGAZINE DISTRIBUTOR"), S("SUP02=SUP02 - DEMO GROCERY WHOLESALE")}));
    EXPECT_EQ(s.cbSupplier->currentIndex(), -1);
    EXPECT_EQ(s.cbSupplier->placeholderText(), S("0"));
    ExpectListShowsEveryEntryWhole(s.cbSupplier);

    // Saved untouched, the header keeps its "0".
    Key(Qt::Key_F5);
    EXPECT_EQ(s.Document()->Supplier.trimmed(), S("0"));
    EXPECT_EQ(s.cbSupplier->currentIndex(), -1);

    Key(Qt::Key_F4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), s.cbSupplier);
    QTest::keyClick(s.cbSupplier, Qt::Key_Down);
    EXPECT_EQ(s.cbSupplier->currentData().toString(), S("SUP01"));
    EXPECT_EQ(s.lblSupplierName->text(), S("DEMO MAGAZINE DISTRIBUTOR"));
    QTest::keyClick(s.cbSupplier, Qt::Key_Down);
    EXPECT_EQ(s.cbSupplier->currentData().toString(), S("SUP02"));
    // On a screen with room, the box shows the whole entry.
    s.resize(1024, 768);
    QApplication::processEvents();
    ExpectBoxShowsItsEntryWhole(s.cbSupplier);
    Key(Qt::Key_F5);
    EXPECT_EQ(s.Document()->Supplier.trimmed(), S("SUP02"));
    // What F5 shows of its save: the moment under "Last update".
    EXPECT_TRUE(s.lblLastUpdate->text().endsWith(S("10-03-2026 10:15:00"))) << s.lblLastUpdate->text().toStdString();
    EXPECT_EQ(Stock()
                  .SelectValue("select S_SUPPLIER from STK_MLEDGER where S_ID = ?", {s.Document()->Id})
                  .toString()
                  .trimmed(),
              S("SUP02"));
    EXPECT_EQ(Entries(s.cbSupplier).size(), 2) << "showing a document adds nothing to the list";
}

// Shift+Tab from Subject, and on, lands each time where the focus shows:
// on a visible field, a cell of the lines, a listed file.
TEST_P(StockScreens, ShiftTabFromSubjectLandsWhereTheFocusShows) {
    TfrmStockDocument &s = OpenScreen();
    Activate(s);
    Key(Qt::Key_F3);
    ASSERT_EQ(QApplication::focusWidget(), s.edSubject);
    ExpectShiftTabShowsTheFocus(4);
}

// Out of edit the header's fields look like what they are: not edit
// boxes; the shown-only ones are labels.
TEST_F(ReceivingScreen, OnlyFieldsBeingEditedLookEditable) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    Key(Qt::Key_F3);
    Key(Qt::Key_F5);
    const QColor window = s.palette().color(QPalette::Window);
    EXPECT_TRUE(s.edSubject->isReadOnly());
    EXPECT_EQ(s.edSubject->palette().color(QPalette::Base), window);
    EXPECT_EQ(s.dtDate->palette().color(QPalette::Base), window);
    EXPECT_FALSE(s.cbSupplier->isEnabled());
    Key(Qt::Key_F4);
    EXPECT_FALSE(s.edSubject->isReadOnly());
    EXPECT_NE(s.edSubject->palette().color(QPalette::Base), window);
    EXPECT_NE(s.dtDate->palette().color(QPalette::Base), window);
    EXPECT_TRUE(s.cbSupplier->isEnabled());
    for (QWidget *shown : std::initializer_list<QWidget *>{s.lblStore, s.lblUser, s.lblLastUpdate, s.lblRefNo})
        EXPECT_NE(qobject_cast<QLabel *>(shown), nullptr);
}

// The grids show codes and descriptions whole on one line, numbers to the
// right; Enter in the search result goes to the document.
TEST_F(ReceivingScreen, GridsShowWholeTextAndEnterGoesToTheFoundDocument) {
    TfrmStockDocument &s = Open<TfrmReceiving>();
    s.resize(1024, 768);
    Key(Qt::Key_F3);
    PickSupplier(S("SUP01"));
    Type(0, 0, S("9555000010012"));
    QApplication::processEvents();
    ASSERT_EQ(s.Lines().size(), 1u);
    const QFontMetrics fm(s.grdLines->font());
    EXPECT_FALSE(s.grdLines->wordWrap());
    EXPECT_GE(s.grdLines->columnWidth(0), fm.horizontalAdvance(S("9555000010012")));
    EXPECT_GE(s.grdLines->columnWidth(1), fm.horizontalAdvance(S("MINERAL WATER 500ML BOTTLE")));
    EXPECT_TRUE(s.grdLines->item(0, 3)->textAlignment() & Qt::AlignRight);
    Key(Qt::Key_F3);
    ASSERT_EQ(s.Document()->RefNo, S("0000000002"));

    Key(Qt::Key_F12);
    s.edSearchRefNo->setText(S("1"));
    s.Search();
    ASSERT_EQ(s.grdSearch->rowCount(), 1);
    EXPECT_FALSE(s.grdSearch->wordWrap());
    EXPECT_GE(s.grdSearch->columnWidth(0), fm.horizontalAdvance(S("0000000001")));
    EXPECT_TRUE(s.grdSearch->item(0, 4)->textAlignment() & Qt::AlignRight);
    s.grdSearch->setFocus();
    QTest::keyClick(s.grdSearch, Qt::Key_Return);
    EXPECT_EQ(s.pages->currentWidget(), s.documentPage);
    EXPECT_EQ(s.Document()->RefNo, S("0000000001"));
}

namespace {

// A screen of its own over the shared one, as the transfer out is: the
// store it goes to, the upload details, a settings page and three toolbar
// buttons of its own; noting what the shared screen tells it.
class HookedScreen : public TfrmStockDocument {
public:
    static TStockScreenKind MakeKind() {
        TStockScreenKind k;
        k.Type = stock::kTransferOut;
        k.Caption = S("Transfer Out");
        k.Title = S("TRANSFER OUT");
        k.StoreToLabel = S("Transfer to");
        k.UserLabel = S("Transfer by");
        k.ShipCaption = S("Upload details:-");
        k.ShipColumn = S("Upload");
        k.SettingsLink = true;
        return k;
    }
    explicit HookedScreen(const TTillContext &till) : TfrmStockDocument(till, MakeKind()) {
        for (const char *caption : {"UPLOAD", "Email", "Excel_In"}) {
            QPushButton *b = AddToolbarButton(S(caption), S("hint of ") + S(caption));
            connect(b, &QPushButton::clicked, this, [this, b] {
                // The cell being typed is in its line by now.
                clicked << b->text() + S(":") + QString::number(Lines().size());
            });
        }
        sideArea->layout()->addWidget(new QLabel(S("SIDE"), sideArea));
        settingsPage->layout()->addWidget(new QLabel(S("SETTINGS"), settingsPage));
    }
    void Mark() {
        Documents().Work().Stock.ExecSQL("update STK_MLEDGER set S_SHIPPOST = 'UPLOAD-ED' where S_ID = ?",
                                         {Document()->Id});
        Reshow();
    }
    QStringList posted, clicked;
    int shown = 0;

protected:
    void DocumentPosted(const TStockHeader &header) override { posted << header.Id + S(":") + header.Status; }
    void DocumentShown() override { ++shown; }
};

} // namespace

using HookedStockScreen = StockFormsFixture;

TEST_F(HookedStockScreen, AScreenOverTheSharedOneGetsItsStorePanelsButtonsAndPostings) {
    till.be->dbGavSysData.ExecSQL("INSERT INTO MAS_STORE (M_CODE, M_DESC, M_DEFAULT, M_DEFAULTPRICE) VALUES "
                                  "('S02', 'SECOND DEMO MART', 'F', '1')");
    HookedScreen &s = Open<HookedScreen>();
    EXPECT_TRUE(s.cbSupplier->isHidden());
    EXPECT_FALSE(s.cbStoreTo->isHidden());
    ASSERT_GE(s.cbStoreTo->findData(S("S02")), 0);
    EXPECT_EQ(s.cbStoreTo->itemText(s.cbStoreTo->findData(S("S02"))), S("S02 - SECOND DEMO MART"));

    // The extra buttons fit with the others on a small display.
    s.resize(800, 600);
    QApplication::processEvents();
    EXPECT_LE(s.minimumSizeHint().width(), 800);
    for (QPushButton *b : s.toolbarButtons) {
        EXPECT_TRUE(s.rect().contains(QRect(b->mapTo(&s, QPoint(0, 0)), b->size()))) << b->text().toStdString();
    }

    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
    EXPECT_GE(s.shown, 1);
    EXPECT_EQ(QApplication::focusWidget(), s.edSubject);
    QTest::keyClick(s.edSubject, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s.cbStoreTo) << "Subject, Transfer to, DATE";
    s.cbStoreTo->setCurrentIndex(s.cbStoreTo->findData(S("S02")));
    EXPECT_EQ(s.lblStoreToName->text(), S("SECOND DEMO MART"));
    Key(Qt::Key_F5);
    EXPECT_EQ(s.Document()->StoreTo.trimmed(), S("S02"));
    EXPECT_EQ(Stock()
                  .SelectValue("select S_STORE_TO from STK_MLEDGER where S_ID = ?", {s.Document()->Id})
                  .toString()
                  .trimmed(),
              S("S02"));
    EXPECT_TRUE(s.lblShip->text().startsWith(S("Upload details:-"))) << s.lblShip->text().toStdString();

    Type(0, 0, S("1001"));
    ASSERT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
    s.toolbarButtons.last()->click();
    EXPECT_EQ(s.clicked, QStringList(S("Excel_In:1")));
    EXPECT_EQ(s.toolbarButtons.last()->toolTip(), S("hint of Excel_In"));

    ui.QueueButton(ui::mbNo);
    Key(Qt::Key_F10);
    EXPECT_TRUE(s.posted.isEmpty()) << "a posting said no to is none";
    Key(Qt::Key_F10);
    EXPECT_EQ(s.posted, QStringList(s.Document()->Id + S(":P"))) << Messages().toStdString();

    const int before = s.shown;
    s.Mark();
    EXPECT_EQ(s.shown, before + 1);
    EXPECT_TRUE(s.lblShip->text().contains(S("UPLOAD-ED")));

    EXPECT_FALSE(s.btnSettings->isHidden());
    s.btnSettings->click();
    EXPECT_EQ(s.pages->currentWidget(), s.settingsPage);
    s.ShowDocumentPage();
    EXPECT_EQ(s.pages->currentWidget(), s.documentPage);
}
