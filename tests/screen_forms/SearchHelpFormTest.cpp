// The sales screen's search code choice, stock quantity search, short-cut
// help, calculator and line colours, run through the real screen's actions
// on a demo home: the dialogs answered as the cashier would, the rows of
// the sale and the grid's painting checked.
#include "support/ScreenFormFixture.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "screen/forms/LineColourDelegate.h"
#include "screen/forms/dlg_SchCode.h"
#include "screen/forms/dlg_ShortCutHelp.h"
#include "screen/forms/dlg_TSPicture.h"
#include "screen/forms/frm_KELV_SearchHelp.h"
#include "support/TempDir.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs the sales form's helper tools through the form's actions and checks the sale, the entry
// field, the messages and the colours of the line grid. Modal dialogs are answered by handlers set
// up before the action that opens them, and what a handler sees is kept in local variables and
// checked afterwards. The colour tests stop the tick clock, so that a stock reading ages just when
// a test moves the time on. They ask the colour delegate directly or count painted pixels, and one
// puts a recording source between the delegate and the screen.
const QString kWater = QStringLiteral("9555000010012");
const QString kBread = QStringLiteral("9555000010029");

// A stock balance enquiry that hands the item the test chooses.
class TTestStockBalance : public IStockBalanceEnquiry {
public:
    // Must be set before the enquiry is used, as calling an empty std::function throws. An empty
    // optional stands for an enquiry left without a choice.
    std::function<std::optional<screen::TItemCodes>(QWidget *owner, const QString &caption)> choose;
    bool Available() const override { return true; }
    std::optional<screen::TItemCodes> ChooseItem(QWidget *owner, const QString &caption) override {
        return choose(owner, caption);
    }
};

// The screen's line colour answers, with each stock read recorded.
class TCountedStock : public ILineColourSource {
public:
    // Both arguments are kept as references and must outlive this object. The list being a
    // reference also lets the const read below append to it.
    TCountedStock(const ILineColourSource &screen, QStringList &reads) : m_screen(screen), m_reads(reads) {}
    bool LineColoursActive() const override { return m_screen.LineColoursActive(); }
    // Notes the item's link id first and then passes the question on, so the colours stay those
    // the screen would give.
    screen::TStockLevels ReadLineStock(const QString &pluLinkId) const override {
        m_reads << pluLinkId;
        return m_screen.ReadLineStock(pluLinkId);
    }

private:
    const ILineColourSource &m_screen;
    QStringList &m_reads;
};

class SearchHelpForm : public ScreenFormFixture {
protected:
    // The base has to run first, because the form searched here is made there. A failed assertion
    // in SetUp keeps the test body from running with a null pointer.
    void SetUp() override {
        ScreenFormFixture::SetUp();
        tools = form->findChild<TSearchHelpTools *>();
        ASSERT_NE(tools, nullptr);
    }

    TDataSetModel *GridModel() { return qobject_cast<TDataSetModel *>(form->wwDBGPos->model()); }
    // False both for a field without a column and for one whose column is hidden.
    bool Shown(const QString &field) {
        const int c = GridModel()->ColumnOfField(field);
        return c >= 0 && !form->wwDBGPos->isColumnHidden(c);
    }

    // Search By Code, answered with a kind (0 to 2) or with Close (-1);
    // true when the choice was shown.
    bool ChooseCode(int kind) {
        // Kind 0 is the SKU code, 1 the bar code and 2 the ALU code, matching the order of the
        // radio buttons.
        ModalAnswer<TdlgSchCode> answer([kind](TdlgSchCode &dlg) {
            if (kind < 0) {
                dlg.btnClose->click();
                return;
            }
            dlg.rbCode[kind]->click();
            dlg.btnOK->click();
        });
        form->RunAction(QStringLiteral("Search By Code"));
        Settle();
        return answer.Ran();
    }

    TSearchHelpTools *tools = nullptr;
    TTestStockBalance stockBalance;
};

TEST_F(SearchHelpForm, ChoosingAluCodeLooksItemsUpByAluAndNamesItInTheNotFoundMessage) {
    ASSERT_EQ(form->lblSearch->text(), "BAR CODE");
    ASSERT_TRUE(Shown("SDTL_BARCODE"));
    // Starts false, so a handler that is not called cannot pass for a preselected bar code.
    bool preselectedBar = false;
    ModalAnswer<TdlgSchCode> answer([&](TdlgSchCode &dlg) {
        preselectedBar = dlg.Kind() == 1;
        dlg.rbCode[2]->click();
        dlg.btnOK->click();
    });
    form->RunAction(QStringLiteral("Search By Code"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_TRUE(preselectedBar) << "the current kind is preselected";

    EXPECT_EQ(form->lblSearch->text(), "ALU Code");
    EXPECT_EQ(tools->SearchCodeKind, 2);
    EXPECT_EQ(form->lcdSearchCode->maxLength(), 44);
    EXPECT_TRUE(Shown("SDTL_ALU"));
    EXPECT_FALSE(Shown("SDTL_BARCODE"));
    EXPECT_FALSE(Shown("SDTL_PLUNO"));

    // A1001 is the ALU code of the water, so the line must carry the water's bar code although
    // that was not typed.
    Type(QStringLiteral("A1001"));
    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), kWater);
    EXPECT_EQ(form->wwDBGPos->model()->index(0, GridModel()->ColumnOfField("SDTL_ALU")).data().toString(), "A1001");

    // Clears the earlier messages, so the text found below belongs to this entry.
    script.Clear();
    Type(kBread);
    EXPECT_EQ(Lines().RecordCount(), 1) << "a bar code is no ALU code";
    EXPECT_TRUE(script.Texts().join("|").contains(QStringLiteral("ALU Code Not Found !")))
        << script.Texts().join(" | ").toStdString();
}

TEST_F(SearchHelpForm, ClosingTheChoiceChangesNothing) {
    const QString caption = form->lblSearch->text();
    // Compared after the dialog is closed, as a changed kind of code would exchange columns of the
    // grid.
    const int columns = GridModel()->columnCount();
    ASSERT_TRUE(ChooseCode(-1));
    EXPECT_EQ(form->lblSearch->text(), caption);
    EXPECT_EQ(form->Screen().SearchCaption, "BAR CODE");
    EXPECT_EQ(tools->SearchCodeKind, 1);
    EXPECT_EQ(GridModel()->columnCount(), columns);
    Type(kWater);
    EXPECT_EQ(Lines().RecordCount(), 1) << "items are still looked up by bar code";
}

TEST_F(SearchHelpForm, TheChoiceDoesNothingWhileTheBusyLabelShowsText) {
    // The blanks around the text show that it is trimmed before it is judged; the label of blanks
    // further down then counts as empty.
    form->LabelErr->setText(QStringLiteral("  Processing ...  "));
    EXPECT_FALSE(ChooseCode(0)) << "no choice is shown";
    EXPECT_EQ(form->lblSearch->text(), "BAR CODE");

    form->LabelErr->setText(QStringLiteral("   "));
    EXPECT_TRUE(ChooseCode(0));
    EXPECT_EQ(form->lblSearch->text(), "SKU Code") << "blanks alone are no busy text";
}

TEST_F(SearchHelpForm, StockQuantitySearchPutsTheCodeOfTheCurrentKindIntoTheEntryField) {
    QStringList captions;
    // The codes carry blanks on purpose, since they must reach the entry field trimmed. The
    // handler below holds this variable by reference, so resetting it later changes what the
    // enquiry answers.
    std::optional<screen::TItemCodes> pick = screen::TItemCodes{" 1001 ", kWater + "  ", "A1001 "};
    EXPECT_TRUE(tools->StockBalance().Available()) << "the stock forms' enquiry";
    TNoStockBalanceEnquiry none;
    tools->SetStockBalance(none);
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    EXPECT_EQ(script.LastText(), "Search Qty By PLU/Desc is not available in this version.");
    tools->SetStockBalance(stockBalance);
    stockBalance.choose = [&](QWidget *owner, const QString &caption) {
        EXPECT_EQ(owner, form.get());
        captions << caption;
        return pick;
    };
    // With kind 0 the first of the three codes is taken, and " 1001 " replaces "old" as "1001".
    ASSERT_TRUE(ChooseCode(0));
    form->lcdSearchCode->setText(QStringLiteral("old"));
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    EXPECT_EQ(form->lcdSearchCode->text(), "1001");

    ASSERT_TRUE(ChooseCode(1));
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    Settle();
    EXPECT_EQ(captions, (QStringList{"Search Qty By PLU/Desc", "Search Qty By PLU/Desc"}));
    EXPECT_EQ(form->lcdSearchCode->text(), kWater) << "the bar code, not the PLU code";
    EXPECT_EQ(form->lcdSearchCode->cursorPosition(), 0);
    // The form's own focusWidget() is asked, which does not need the window to be the active one.
    EXPECT_EQ(form->focusWidget(), form->lcdSearchCode);
    EXPECT_EQ(Lines().RecordCount(), 0) << "the cashier confirms the code himself";
    QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Lines().RecordCount(), 1);

    // From here on the enquiry returns no item.
    pick.reset();
    form->lcdSearchCode->setText(QStringLiteral("keep"));
    form->RunAction(QStringLiteral("Search Qty By PLU/Desc"));
    EXPECT_EQ(form->lcdSearchCode->text(), "keep") << "an enquiry left without a choice changes nothing";
}

TEST_F(SearchHelpForm, HelpScreenShowsTheKeysOfKelvIniAndSwitchesPages) {
    SysSettings().Paths.KelvIniFile->WriteInteger(QStringLiteral("P.O.S FUNCTION KEY"), QStringLiteral("Tender"),
                                                  113); // F2
    // Keys are stored as one number with the modifier added in: 16498 is 16384 for Ctrl plus 114,
    // the key after the 113 of F2.
    SysSettings().Paths.KelvIniFile->WriteInteger(QStringLiteral("TENDER FUNCTION KEY"), QStringLiteral("Gift Voucher"),
                                                  16498); // Ctrl+F3
    QString tenderKey, giftKey, voidKey;
    // No page has this index, so the check fails if the handler does not get to run.
    int pageAfterCtrlF3 = -1;
    bool boldThird = false, plainFirst = false;
    ModalAnswer<TdlgShortCutHelp> answer([&](TdlgShortCutHelp &dlg) {
        TdlgShortCutHelp *help = &dlg;
        tenderKey = help->KeyField(0, "Tender")->text();
        giftKey = help->KeyField(1, "Gift Voucher")->text();
        // Despite the variable's name this is the key of Redemption Screen, which has none set
        // here and must show as empty.
        voidKey = help->KeyField(0, "Redemption Screen")->text();
        // Inside the help, Ctrl+F3 turns to the third page, index 2, even though the same key was
        // just given to Gift Voucher.
        QTest::keyClick(help, Qt::Key_F3, Qt::ControlModifier);
        pageAfterCtrlF3 = help->CurrentPage();
        boldThird = help->lblPage[2]->font().bold();
        plainFirst = !help->lblPage[0]->font().bold();
        QTest::keyClick(help, Qt::Key_Escape);
    });
    form->RunAction(QStringLiteral("Help Screen"));
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_EQ(tenderKey, "F2");
    EXPECT_EQ(giftKey, "Ctrl+F3");
    EXPECT_EQ(voidKey, "");
    EXPECT_EQ(pageAfterCtrlF3, 2);
    EXPECT_TRUE(boldThird);
    EXPECT_TRUE(plainFirst);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(answer.closedLeftOver) << "Esc closed it";
}

TEST_F(SearchHelpForm, CalculatorThatCannotBeFoundIsNamedInTheMessage) {
    SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CALCULATOR"),
                                                 QStringLiteral("no-such-calculator-here"));
    form->RunAction(QStringLiteral("Calculator"));
    EXPECT_TRUE(script.LastText().contains(QStringLiteral("\"no-such-calculator-here\"")))
        << script.LastText().toStdString();
    EXPECT_EQ(Lines().RecordCount(), 0);
}

TEST_F(SearchHelpForm, CalculatorStartsTheProgramOfKelvIniWithItsArguments) {
    TempDir dir;
    const QString out = dir.File("ran.txt");
    // The stub writes each argument followed by a bar, so the result shows where one argument ends
    // and the next begins.
    const QString stub =
        dir.Write("calc.sh", QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(out).toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Both the path and the last argument are quoted. "basic view" must arrive as one argument,
    // which gives "--mode|basic view|" and not three parts.
    SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("CALCULATOR"),
                                                 QStringLiteral("\"%1\" --mode \"basic view\"").arg(stub));
    form->RunAction(QStringLiteral("Calculator"));
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
    // The program runs beside the test, so its file is waited for, up to five seconds.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(out) && clock.elapsed() < 5000) QTest::qWait(20);
    // The shell creates the file before printf has written to it, so its existence alone does not
    // mean that the text is there.
    QTest::qWait(50);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the calculator did not run";
    EXPECT_EQ(f.readAll(), "--mode|basic view|");
}

class LineColours : public SearchHelpForm {
protected:
    // With the ticks held at a fixed value, a slow test run cannot make a stock reading old by
    // itself. The value is process-wide, so it is given up at the end and does not carry over into
    // later tests.
    void SetUp() override {
        SearchHelpForm::SetUp();
        Clock::SetTicks(1000000);
        AtEnd([] { Clock::SetTicks(-1); });
    }
    TLineColourDelegate *Colours() { return tools->GridColours; }
    // Past the time a stock reading is painted for.
    void LaterThanKept() { Clock::AdvanceTicks(TLineColourDelegate::kStockKeptMs); }
    // The grid painted now, as the screen paints it.
    void Paint() { form->wwDBGPos->viewport()->repaint(); }
    QModelIndex Cell(int row, const char *field) {
        return GridModel()->index(row, GridModel()->ColumnOfField(QString::fromLatin1(field)));
    }
    // Asks the delegate without painting. No value means that the cell keeps the grid's own
    // colour.
    std::optional<QColor> Colour(int row, const char *field) {
        Settle();
        return Colours()->Foreground(Cell(row, field));
    }
    // Rows count from zero and record numbers from one, so row 0 is record 1. The sale is left
    // standing on the changed line.
    void Mark(int row, const char *field, const QString &value) {
        Lines().SetRecNo(row + 1);
        Lines().Edit();
        Lines().FieldByName(QString::fromLatin1(field))->SetAsString(value);
        Lines().Post();
        Settle();
    }
};

TEST_F(LineColours, APriceChangedMixAndMatchLineIsMaroonAndAChangedPriceAloneBlue) {
    ASSERT_EQ(Colours(), qobject_cast<TLineColourDelegate *>(form->wwDBGPos->itemDelegate()));
    ASSERT_NE(tools->TouchGridColours, nullptr);
    Type(kWater);
    Type(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2);
    EXPECT_FALSE(Colour(0, "SDTL_SHORTDESC"));
    Mark(0, "SDTL_CHANGEPRICE", "T");
    EXPECT_EQ(Colour(0, "SDTL_SHORTDESC"), QColor(0, 0, 255));
    // The price mark is still set, so both marks apply now and maroon has to win over blue.
    Mark(0, "SDTL_MIXMATCH", "T");
    EXPECT_EQ(Colour(0, "SDTL_SHORTDESC"), QColor(0x80, 0, 0));
    EXPECT_FALSE(Colour(1, "SDTL_SHORTDESC")) << "the other line keeps its colour";
    EXPECT_FALSE(Shown("SDTL_MIXMATCH")) << "the marks are not shown";
    EXPECT_FALSE(Colours()->Foreground(Cell(0, "SDTL_SHORTDESC"), true)) << "a highlighted cell keeps its colour";

    // The colours hang on the tender action being enabled, although the marks in the line are
    // unchanged.
    form->Action(QStringLiteral("Tender"))->setEnabled(false);
    EXPECT_FALSE(Colour(0, "SDTL_SHORTDESC")) << "no colours while the tender key is off";
}

// The grid paints each cell's text itself (laid out once and kept): the
// text reaches the screen in the line's colour, and the selected line on
// the highlight.
TEST_F(LineColours, TheGridPaintsTheTextsInTheirColours) {
    Type(kWater);
    Type(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2);
    Mark(0, "SDTL_MIXMATCH", "T");
    QTableView *grid = form->wwDBGPos;
    // A selected line is painted in highlight colours, which would spoil the counts of maroon and
    // dark pixels.
    grid->clearSelection();
    Settle();
    // Takes a picture of just the cell's rectangle and counts the pixels that pass the given test.
    auto pixels = [grid](const QModelIndex &cell, const std::function<bool(QColor)> &want) {
        const QImage shot = grid->viewport()->grab(grid->visualRect(cell)).toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += want(shot.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // Smoothed letter edges blend into the background, so a range is accepted around the pure
    // 0x80, 0, 0.
    const auto maroon = [](QColor c) { return c.red() >= 0x60 && c.green() < 0x30 && c.blue() < 0x30; };
    EXPECT_GT(pixels(Cell(0, "SDTL_SHORTDESC"), maroon), 0) << "the promotion line's text is not maroon";
    EXPECT_EQ(pixels(Cell(1, "SDTL_SHORTDESC"), maroon), 0);
    // value() is the largest of the three channels, so maroon at 0x80 does not count as dark.
    const auto dark = [](QColor c) { return c.value() < 0x60; };
    EXPECT_GT(pixels(Cell(1, "SDTL_SHORTDESC"), dark), 0) << "the plain line's text is not painted";

    // The grid's lines close each cell on its right and at its bottom.
    QStyleOption look;
    look.initFrom(grid);
    // The style returns the colour as a plain integer, which has to be turned into a QRgb first.
    const QColor line = QColor::fromRgba(QRgb(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &look, grid)));
    const QImage shot = grid->viewport()->grab().toImage();
    for (const char *field : {"SDTL_SHORTDESC", "SDTL_QTY"}) {
        const QRect r = grid->visualRect(Cell(0, field));
        // right() and bottom() are the last pixels inside the rectangle, so the line lies within
        // the cell's own area. The pixel above the bottom one must differ, which keeps the line
        // one pixel thick.
        EXPECT_EQ(shot.pixelColor(r.right(), r.center().y()), line) << field << ": no line on the right";
        EXPECT_EQ(shot.pixelColor(r.center().x(), r.bottom()), line) << field << ": no line at the bottom";
        EXPECT_NE(shot.pixelColor(r.center().x(), r.bottom() - 1), line) << field;
    }

    grid->selectRow(1);
    Settle();
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const auto onHighlight = [highlight](QColor c) { return c == highlight; };
    const QRect cell = grid->visualRect(Cell(1, "SDTL_SHORTDESC"));
    // A quarter of the area is enough, as the text and lines cover part of the cell: at 200 by 20
    // pixels, more than 1000 must be highlight.
    EXPECT_GT(pixels(Cell(1, "SDTL_SHORTDESC"), onHighlight), cell.width() * cell.height() / 4)
        << "the selected line is not on the highlight";
}

TEST_F(LineColours, QuantityIsGreenAtTheMinimumBelowReorderAndRedWithoutAStockRow) {
    // Set before the lines are entered, so the first reading already sees these levels. Against
    // them the water's starting stock is green, 160 has no colour and 99 is red.
    App(QStringLiteral("Update Mas_Stock set M_ORDQTY = 150, M_MINLEVEL = 100 where M_PLULINKID = ?"),
        {QStringLiteral("1001-1001")});
    Type(kWater);
    Type(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Colour(0, "SDTL_QTY"), QColor(0, 0x80, 0));
    EXPECT_FALSE(Colour(0, "SDTL_SHORTDESC")) << "the stock shows in the quantity cell only";
    EXPECT_FALSE(Colour(1, "SDTL_QTY"));

    // The stock changes under the sale (the office, another counter); a
    // painting once the reading is old shows it.
    Stock(QStringLiteral("Delete from STK_MOVEMENT where S_PLULINKID = ?"), {QStringLiteral("1002-1002")});
    // The row is gone already, but the ticks have not moved, so the earlier reading still answers.
    EXPECT_FALSE(Colour(1, "SDTL_QTY")) << "the reading is kept a while";
    LaterThanKept();
    EXPECT_EQ(Colour(1, "SDTL_QTY"), QColor(0xff, 0, 0)) << "no stock row";
    Stock(QStringLiteral("Update STK_MOVEMENT set S_BALANCE = 160 where S_PLULINKID = ?"),
          {QStringLiteral("1001-1001")});
    LaterThanKept();
    EXPECT_FALSE(Colour(0, "SDTL_QTY"));
    Stock(QStringLiteral("Update STK_MOVEMENT set S_BALANCE = 99 where S_PLULINKID = ?"),
          {QStringLiteral("1001-1001")});
    LaterThanKept();
    EXPECT_EQ(Colour(0, "SDTL_QTY"), QColor(0xff, 0, 0)) << "below the minimum";

    // The grid paints with the colours (and without failing on them).
    form->wwDBGPos->viewport()->repaint();
}

// Each scan paints every line in view again; the stock of a line already
// shown is not read again for it, only once the reading is old or the grid
// shows another sale.
TEST_F(LineColours, TheStockOfALineIsReadOnceWhileItsReadingIsFresh) {
    QStringList reads;
    const ILineColourSource &screenColours = Colours()->Source();
    TCountedStock counted(screenColours, reads);
    Colours()->SetSource(counted);
    // Puts the screen's source back even when an assertion leaves the test early. It is declared
    // after the recording source and so destroyed before it, which keeps the delegate from holding
    // a reference to a dead object.
    struct Restore {
        TLineColourDelegate *colours;
        const ILineColourSource &source;
        ~Restore() { colours->SetSource(source); }
    } restore{Colours(), screenColours};
    // The line just scanned is the highlighted one, painted in the grid's
    // own colours: its stock is read once another line follows it.
    Scan(kWater);
    Paint();
    Scan(kBread);
    Paint();
    Scan(QStringLiteral("9555000010081"));
    Paint();
    Paint();
    ASSERT_EQ(Lines().RecordCount(), 3) << script.Texts().join(" | ").toStdString();
    // The second scan causes the water to be read and the third the bread, while the third item
    // stays highlighted and unread. The repeated painting adds nothing.
    EXPECT_EQ(reads, QStringList({QStringLiteral("1001-1001"), QStringLiteral("1002-1002")}));

    reads.clear();
    // Moves the time on by exactly the keeping time, which already counts as old. The two lines
    // that are not highlighted are read again.
    LaterThanKept();
    Paint();
    EXPECT_EQ(reads.size(), 2) << "an old reading is read again";

    reads.clear();
    // The ticks stand still here, so the new readings can come from the reload alone.
    GridModel()->Reload(); // the grid shows the sale anew, as for another sale
    Paint();
    EXPECT_EQ(reads.size(), 2) << "another sale reads its stock afresh";
}

TEST(PhotoWindow, ShowsThePictureAndClosesWithClose) {
    TdlgTSPicture dlg;
    QPixmap picture(40, 30);
    picture.fill(Qt::red);
    dlg.SetPicture(picture);
    EXPECT_EQ(dlg.windowTitle(), "Photo");
    ASSERT_FALSE(dlg.Image1->pixmap().isNull());
    EXPECT_EQ(dlg.Image1->pixmap().size(), QSize(40, 30));
    // A zero timer fires once exec() has its event loop running, which is when the click can close
    // the window.
    QTimer::singleShot(0, &dlg, [&] { dlg.btnClose->click(); });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.reject(); });
    // If Close did not work, the window would be rejected after three seconds and the test would
    // fail instead of hanging.
    guard.start(3000);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

TEST(SearchCodeDialog, EscClosesLikeCloseAndAnUnknownKindPreselectsNothing) {
    // The call below blocks until its dialog closes, so Esc has to come from a timer. It repeats
    // every 20 ms because the dialog may not be up at the first tick.
    QTimer esc;
    esc.setInterval(20);
    QObject::connect(&esc, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Escape);
    });
    esc.start();
    // Leaving with Esc gives -1 and not the kind 2 that was preselected.
    EXPECT_EQ(TdlgSchCode::ChooseSearchCode(2), -1);
    TdlgSchCode dlg;
    // There are buttons for 0 to 2, so 5 checks none of them and Kind() has nothing to report.
    dlg.SetKind(5);
    EXPECT_EQ(dlg.Kind(), -1);
    dlg.SetKind(0);
    EXPECT_EQ(dlg.Kind(), 0);
}

} // namespace
