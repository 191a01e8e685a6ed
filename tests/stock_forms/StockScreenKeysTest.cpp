// The four document screens (receiving, return outward, adjustment,
// transfer out) as the user meets them: the line grid's editing keys (a
// wrong code erased with BackSpace or dropped with Esc, a click on a
// quantity taking the typing, Ctrl+Delete removing the line), Esc closing
// the screen, and each screen laid out on the displays a shop has, its
// grid taking the free height and no field cut.
#include "StockFormsFixture.h"
#include "platform/Latin1.h"

#include "stock/forms/frm_Adjustment.h"
#include "stock/forms/frm_Receiving.h"
#include "stock/forms/frm_ReturnOutward.h"
#include "stock/forms/frm_TransferOut.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace {

struct KeysCase {
    const char *name;
    QString type;
    QString caption; // the window's
};
void PrintTo(const KeysCase &c, std::ostream *os) { *os << c.name; }

class StockScreenKeys : public StockFormsFixture, public ::testing::WithParamInterface<KeysCase> {
protected:
    StockScreenKeys() {
        till.be->dbGavSysData.ExecSQL("INSERT INTO MAS_STORE (M_CODE, M_DESC, M_DEFAULT, M_DEFAULTPRICE) VALUES "
                                      "('S02', 'GAVO DEMO MART NORTH', 'F', '1')");
    }
    TfrmStockDocument &OpenScreen() {
        const QString t = GetParam().type;
        TfrmStockDocument *s = nullptr;
        if (t == stock::kReceiving)
            s = &Open<TfrmReceiving>();
        else if (t == stock::kReturnOutward)
            s = &Open<TfrmReturnOutward>();
        else if (t == stock::kAdjustment)
            s = &Open<TfrmAdjustment>();
        else
            s = &Open<TfrmTransferOut>();
        s->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(s));
        return *s;
    }
    int QtyColumn() const { return GetParam().type == stock::kReceiving ? 3 : 2; }
    // F3, then what the type needs before it takes lines (a supplier, the
    // store the goods go to), F5, and one line of item 1001.
    void NewDocumentWithALine(TfrmStockDocument &s) {
        Key(Qt::Key_F3);
        ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
        if (!s.cbSupplier->isHidden()) s.cbSupplier->setCurrentIndex(s.cbSupplier->findData(S("SUP01")));
        if (!s.cbStoreTo->isHidden()) s.cbStoreTo->setCurrentIndex(s.cbStoreTo->findData(S("S02")));
        Key(Qt::Key_F5);
        Type(0, 0, S("1001"));
        ASSERT_EQ(s.Lines().size(), 1u) << Messages().toStdString();
    }
    // Keys as the keyboard gives them: to the widget that has the focus.
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    void Typing(const QString &text) {
        for (QChar c : text) {
            QWidget *to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, c.toLatin1());
        }
        QApplication::processEvents();
    }
    // A cell's editor is open in the line grid.
    bool CellBeingTyped(TfrmStockDocument &s) const {
        const QWidget *focus = QApplication::focusWidget();
        return focus && focus != s.grdLines && s.grdLines->isAncestorOf(focus);
    }
    // The new line's code typed and Enter: a code that finds no item.
    void TypeWrongCode(TfrmStockDocument &s, int row) {
        s.grdLines->setFocus();
        s.grdLines->setCurrentCell(row, 0);
        ui.Clear();
        Typing(S("NOSUCH"));
        Press(Qt::Key_Return);
        ASSERT_EQ(ui.Texts(), QStringList(S("Enter code not found - NOSUCH")));
        ASSERT_EQ(s.grdLines->item(row, 0)->text(), S("NOSUCH"));
        ASSERT_EQ(s.grdLines->currentRow(), row);
        ui.Clear();
    }
};

} // namespace

// BackSpace in the code cell opens it for typing with the wrong code
// erased; the line left without a code is no line: F5 saves without a
// word, and the right code typed there makes the line.
TEST_P(StockScreenKeys, BackSpaceErasesAWrongCodeAndTheEmptyLineIsNoLine) {
    TfrmStockDocument &s = OpenScreen();
    NewDocumentWithALine(s);
    TypeWrongCode(s, 1);
    Press(Qt::Key_Backspace);
    ASSERT_TRUE(CellBeingTyped(s)) << "BackSpace did not open the cell";
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString());
    Press(Qt::Key_Return);
    EXPECT_EQ(s.grdLines->item(1, 0)->text(), QString());
    Key(Qt::Key_F5);
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
    EXPECT_EQ(s.Lines().size(), 1u);

    TypeWrongCode(s, 1);
    Press(Qt::Key_Backspace);
    Typing(S("1002"));
    Press(Qt::Key_Return);
    ASSERT_EQ(s.Lines().size(), 2u) << Messages().toStdString();
    EXPECT_EQ(s.Lines()[1].PluLinkId, S("1002-1002"));
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
}

// Esc in the grid drops the line of a wrong code, as a grid cancels the
// row being added; the screen stays, posts what it has, and the next Esc
// closes it.
TEST_P(StockScreenKeys, EscDropsAWrongCodesLineAndThePostingGoesOn) {
    TfrmStockDocument &s = OpenScreen();
    NewDocumentWithALine(s);
    TypeWrongCode(s, 1);
    Press(Qt::Key_Escape);
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.grdLines->item(1, 0)->text(), QString());
    // Up and back down: the new line is empty still.
    Press(Qt::Key_Up);
    EXPECT_EQ(s.grdLines->currentRow(), 0);
    Press(Qt::Key_Down);
    EXPECT_EQ(s.grdLines->currentRow(), 1);
    EXPECT_EQ(s.grdLines->item(1, 0)->text(), QString());
    Key(Qt::Key_F10);
    EXPECT_EQ(ui.Texts().value(0), S("Are you sure want to [UPDATE]?")) << Messages().toStdString();
    EXPECT_EQ(s.Document()->Status, S("P")) << Messages().toStdString();
    s.grdLines->setFocus();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(s.isVisible());
}

// A click on a line's quantity takes the input there, even from the code
// cell being typed: the digits typed then are that line's quantity.
TEST_P(StockScreenKeys, ClickingAQuantityTakesTheTyping) {
    TfrmStockDocument &s = OpenScreen();
    NewDocumentWithALine(s);
    Type(1, 0, S("1002"));
    ASSERT_EQ(s.Lines().size(), 2u) << Messages().toStdString();
    s.grdLines->setFocus();
    s.grdLines->setCurrentCell(2, 0);
    Typing(S("10"));
    ASSERT_TRUE(CellBeingTyped(s));
    auto click = [&](int row, int column) {
        const QRect cell = s.grdLines->visualItemRect(s.grdLines->item(row, column));
        QTest::mouseClick(s.grdLines->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    };
    click(0, QtyColumn());
    EXPECT_EQ(s.grdLines->currentRow(), 0);
    EXPECT_EQ(s.grdLines->currentColumn(), QtyColumn());
    EXPECT_TRUE(CellBeingTyped(s)) << "the click did not open the cell";
    Typing(S("7"));
    Press(Qt::Key_Return);
    EXPECT_EQ(s.Lines()[0].Qty, 7.0) << Messages().toStdString();

    click(1, QtyColumn());
    Typing(S("3"));
    Press(Qt::Key_Return);
    EXPECT_EQ(s.Lines()[1].Qty, 3.0) << Messages().toStdString();
    EXPECT_EQ(s.Lines()[0].Qty, 7.0);

    // From a code that found no item, being typed again.
    TypeWrongCode(s, 2);
    Typing(S("X"));
    ASSERT_TRUE(CellBeingTyped(s));
    click(0, QtyColumn());
    EXPECT_EQ(s.grdLines->currentRow(), 0);
    EXPECT_EQ(s.grdLines->currentColumn(), QtyColumn());
    Typing(S("5"));
    Press(Qt::Key_Return);
    EXPECT_EQ(s.Lines()[0].Qty, 5.0) << Messages().toStdString();
}

// Ctrl+Delete removes the current line, whether its cell is being typed or
// not; in a cell being typed Delete and BackSpace edit the text.
TEST_P(StockScreenKeys, CtrlDeleteRemovesTheLineWhileTheEditingKeysEdit) {
    TfrmStockDocument &s = OpenScreen();
    NewDocumentWithALine(s);
    Type(1, 0, S("1002"));
    Type(2, 0, S("1003"));
    ASSERT_EQ(s.Lines().size(), 3u) << Messages().toStdString();

    s.grdLines->setFocus();
    s.grdLines->setCurrentCell(1, QtyColumn());
    Typing(S("45"));
    ASSERT_TRUE(CellBeingTyped(s));
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Home);
    Press(Qt::Key_Delete);
    Typing(S("6"));
    Press(Qt::Key_Return);
    ASSERT_EQ(s.Lines().size(), 3u) << "Delete in a cell being typed removed a line";
    EXPECT_EQ(s.Lines()[1].Qty, 6.0);

    s.grdLines->setCurrentCell(1, QtyColumn());
    Typing(S("9"));
    ASSERT_TRUE(CellBeingTyped(s));
    Press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(s.Lines().size(), 2u);
    EXPECT_EQ(s.Lines()[1].PluLinkId, S("1003-1003")) << "the line of 1002 went";
    EXPECT_EQ(s.Lines()[0].Qty, 1.0);

    s.grdLines->setFocus();
    s.grdLines->setCurrentCell(0, 0);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(s.Lines().size(), 1u);
    EXPECT_EQ(s.Lines()[0].PluLinkId, S("1003-1003"));
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
}

// The screen's function keys are the screen's in the grid too: F2 goes to
// the next document, it does not open the cell.
TEST_P(StockScreenKeys, FunctionKeysInTheGridAreTheScreens) {
    TfrmStockDocument &s = OpenScreen();
    NewDocumentWithALine(s);
    const QString first = s.Document()->Id;
    Key(Qt::Key_F3);
    const QString second = s.Document()->Id;
    ASSERT_NE(first, second);
    Key(Qt::Key_F1);
    ASSERT_EQ(s.Document()->Id, first);
    s.grdLines->setFocus();
    s.grdLines->setCurrentCell(0, 0);
    Press(Qt::Key_F2);
    EXPECT_FALSE(CellBeingTyped(s));
    EXPECT_EQ(s.Document()->Id, second);
}

// Esc closes the screen from its pages and fields, and what was typed in
// the header since F4 is kept as F8 keeps it.
TEST_P(StockScreenKeys, EscClosesTheScreen) {
    struct Where {
        const char *name;
        std::function<void(TfrmStockDocument &)> go;
    };
    const std::vector<Where> places = {
        {"grid", [](TfrmStockDocument &s) { s.grdLines->setFocus(); }},
        {"subject in edit",
         [this](TfrmStockDocument &s) {
             Key(Qt::Key_F4);
             s.edSubject->setFocus();
             s.edSubject->setText(S("KEPT BY ESC"));
         }},
        {"search page",
         [this](TfrmStockDocument &s) {
             Key(Qt::Key_F12);
             s.edSearchRefNo->setFocus();
         }},
    };
    for (const Where &at : places) {
        SCOPED_TRACE(at.name);
        TfrmStockDocument &s = OpenScreen();
        if (!s.Document()) Key(Qt::Key_F3);
        ASSERT_TRUE(s.Document().has_value());
        Key(Qt::Key_F5);
        at.go(s);
        QApplication::processEvents();
        Press(Qt::Key_Escape);
        EXPECT_FALSE(s.isVisible());
        EXPECT_EQ(s.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_MLEDGER where S_REMARK = ?", {S("KEPT BY ESC")}).toInt(),
              1);
}

namespace {

// What of a widget is cut: its text needs more width than it has.
QString Cut(QWidget *w) {
    if (!w->isVisibleTo(w->window()) || w->width() <= 0) return {};
    QString text;
    int needs = 0;
    if (auto *l = qobject_cast<QLabel *>(w)) {
        text = l->text();
        if (text.isEmpty()) return {};
        // A label that wraps is cut when it needs more height than it has.
        if (l->wordWrap()) {
            const int height = l->heightForWidth(l->width());
            return height > l->height() ? QStringLiteral("%1: %2 high, needs %3").arg(text).arg(l->height()).arg(height)
                                        : QString();
        }
        needs = l->sizeHint().width();
    } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
        text = d->text();
        needs = d->sizeHint().width();
    } else if (auto *b = qobject_cast<QPushButton *>(w)) {
        text = b->text();
        needs = b->minimumSizeHint().width();
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        text = c->text();
        needs = c->sizeHint().width();
    } else {
        return {};
    }
    return w->width() < needs ? QStringLiteral("%1: %2 wide, needs %3").arg(text).arg(w->width()).arg(needs)
                              : QString();
}

} // namespace

// On 800 x 600, 1024 x 768 and 1366 x 768 the screen fills the display,
// its line grid takes the height the fields leave, and no label, date or
// button is cut; a long supplier name shows whole.
TEST_P(StockScreenKeys, FitsEachDisplayWithTheGridTakingTheFreeHeight) {
    till.be->dbGavAppData.ExecSQL("update MAS_SUPPLIER set M_DESC = ? where M_CODE = 'SUP01'",
                                  {S("GREATER NORTHERN BEVERAGE WHOLESALE SDN")});
    struct Display {
        int width, height, rows; // rows: the least the line grid shows
    };
    auto check = [&](TfrmStockDocument &s, const Display &d) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(d.width).arg(d.height).toStdString());
        ASSERT_EQ(s.size(), QSize(d.width, d.height));
        const int rows = s.grdLines->viewport()->height() / s.grdLines->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, d.rows) << "the grid is " << s.grdLines->height() << " high";
        for (QWidget *w : s.documentPage->findChildren<QWidget *>()) {
            const QString cut = Cut(w);
            EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
        }
        if (!s.lblSupplierName->isHidden()) {
            EXPECT_EQ(s.lblSupplierName->text(), S("GREATER NORTHERN BEVERAGE WHOLESALE SDN"));
        }
        EXPECT_EQ(s.dtDate->text(), S("10-03-2026"));
    };
    TfrmStockDocument &s = OpenScreen();
    EXPECT_EQ(s.windowTitle(), GetParam().caption);
    // It opens filling the display, with nothing left below it.
    EXPECT_EQ(s.size(), s.screen()->availableGeometry().size());
    NewDocumentWithALine(s);
    // The displays, as the window of their size the screen gets there.
    for (const Display d : {Display{800, 600, 6}, Display{1024, 768, 10}, Display{1366, 768, 10}}) {
        s.resize(d.width, d.height);
        QApplication::processEvents();
        check(s, d);
    }
}

INSTANTIATE_TEST_SUITE_P(StockScreenKeys, StockScreenKeys,
                         ::testing::Values(KeysCase{"Receiving", "R", "Stock Receiving"},
                                           KeysCase{"ReturnOutward", "E", "Return Outward"},
                                           KeysCase{"Adjustment", "A", "Stock Adjustment"},
                                           KeysCase{"TransferOut", "O", "Transfer Out"}),
                         [](const ::testing::TestParamInfo<KeysCase> &info) { return std::string(info.param.name); });
