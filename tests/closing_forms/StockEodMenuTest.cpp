// The pop-up menu of the day-end screen's "Stock EOD Closing" box: its one
// item writes the stock file of the screen's closing date, and it does not
// open while the box's panel is disabled.
#include "DayEndFormFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QMenu>

using namespace closingforms;

namespace {

class StockEodMenu : public DayEndFormFixture {
protected:
    void SetUp() override {
        DayEndFormFixture::SetUp();
        Make().show();
        form->dtpClosing->setDate(QDate(2026, 12, 13));
    }
    // A right click on the box, as the window system gives it.
    void RightClickBox() {
        const QPoint at(3, 3);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, form->cbStockEOD->mapToGlobal(at));
        QApplication::sendEvent(form->cbStockEOD, &click);
        QApplication::processEvents();
    }
    QString DayFile() const { return Home() + S("Data/EODS/S01/M20261213.DBF"); }
};

} // namespace

TEST_F(StockEodMenu, TheBoxsMenuOpensOnlyOnAUsablePanel) {
    ASSERT_FALSE(form->pnlClosingOptions->isEnabled());
    RightClickBox();
    EXPECT_FALSE(form->pmStockEOD->isVisible());
    // Nor does the item run from a disabled panel.
    form->ExecuteStockEOD1Click();
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    EXPECT_FALSE(QFile::exists(DayFile()));

    form->pnlClosingOptions->setEnabled(true);
    RightClickBox();
    EXPECT_TRUE(form->pmStockEOD->isVisible());
    ASSERT_EQ(form->pmStockEOD->actions().size(), 1);
    EXPECT_EQ(form->pmStockEOD->actions().front()->text(), S("Execute Stock EOD"));
    form->pmStockEOD->hide();
}

TEST_F(StockEodMenu, ExecuteStockEodAsksAndWritesTheFileOfTheScreensDate) {
    form->pnlClosingOptions->setEnabled(true);
    form->ExecuteStockEOD1->trigger();
    EXPECT_EQ(script.Texts(), QStringList(S("Are you sure want to [Stock EOD Closing] ?")));
    EXPECT_TRUE(QFile::exists(DayFile()));
    EXPECT_EQ(form->lblFileName->text(), S("Stock EOD Done ..."));

    // A second time the file is refused and the refusal told.
    script.Clear();
    form->ExecuteStockEOD1->trigger();
    EXPECT_EQ(script.Texts(), QStringList({S("Are you sure want to [Stock EOD Closing] ?"),
                                           S("Error | Stock EOD Record Found\n\rClosing Date Denied 13-Dec-2026\n\r"
                                             "System Abort.")}));
}
