// The sales screen's totals, counters, balances and bars as the sale
// changes, its menu bar, and its size on the displays the tills have: it
// fills the display, and the amounts of the lines read whole.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"
#include "platform/forms/LookupComp.h"
#include "platform/ini/IniFile.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs a sales form on demo data and compares what its labels, bars, menus and line grid show with
// the sale's own header and line records. The tests enter codes, change header fields or run named
// actions, let the form settle, and then read the widgets. Figures that depend on tax are taken
// from the header at that moment, while amounts that follow from prices and quantities are fixed.
// The tax setting is written to the setup file in BeforeForm, so it is chosen per fixture class
// and not inside a test.
const QString kWater = S("9555000010012"); // 1.50 at level 1
const QString kBread = S("9555000010029"); // 3.20 at level 1

class SalesScreenLayout : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO POS001"); }
    void BeforeForm() override {
        // The setting is a negative one: "F" for disabling leaves the tax system on. When
        // TaxSystem() answers false nothing is written, and the test runs with whatever the demo
        // home holds.
        if (TaxSystem()) TIniFile(SysUtil->SetupIni).WriteString(S("GENERAL"), S("DISABLE_TAX_SYSTEM"), S("F"));
    }
    virtual bool TaxSystem() const { return true; }

    // Formats with two decimals and no thousands separators, so the result can be compared with a
    // label's text as a string: 1234.5 becomes "1234.50".
    QString Amount(const char *field) { return QString::number(Header().FieldByName(S(field))->AsFloat(), 'f', 2); }
    // The answer to the dialog has to stand ready before the action runs, because the modal dialog
    // is filled in while the action is still under way. A failed assertion in here leaves just
    // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void PickMember(const QString &code) {
        ModalAnswer<TfrmSelectCustomer> pick([code](TfrmSelectCustomer &dlg) {
            dlg.dblcCust->setFocus();
            QTest::keyClicks(dlg.dblcCust, code);
            QTest::keyClick(dlg.dblcCust, Qt::Key_Return);
        });
        form->RunAction(S("Select Customer"));
        Settle();
        ASSERT_TRUE(pick.Ran());
    }
    // Titles are compared with their mnemonic marks, so "&Sales" is found and "Sales" is not. The
    // result is null when no menu has the title.
    QMenu *Menu(const QString &title) {
        for (QAction *m : form->findChild<QMenuBar *>(S("MainMenu1"))->actions())
            if (m->menu() && m->text() == title) return m->menu();
        return nullptr;
    }
    // Looks at the menu's direct entries and does not go down into submenus. The menu must not be
    // null; a missing caption gives null, which the test of absent captions relies on.
    QAction *Item(QMenu *menu, const QString &caption) {
        for (QAction *a : menu->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }
};

// The same screen with the tax setting left unwritten, for the case where the tax rows are hidden.
class SalesScreenWithoutTax : public SalesScreenLayout {
protected:
    bool TaxSystem() const override { return false; }
};

TEST_F(SalesScreenLayout, TotalsCountersAndTaxesFollowTheSale) {
    // The counter shows the receipt number less its base, not the number itself: with a base of
    // 1000, receipt 1001 would read "1".
    const int firstCount = Header().FieldByName("SALES_RCPTNO")->AsInteger() - form->Sale().ReceiptCountBase.toInt();
    EXPECT_EQ(form->dbRcptCount->text(), QString::number(firstCount));
    EXPECT_EQ(form->dbItemCount->text(), S("0"));

    // The prefix "3*" makes one line of three waters. With one bread the gross is 3 x 1.50 + 3.20
    // = 7.70.
    Type(S("3*") + kWater);
    Scan(kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    // Without this guard a sale with no tax would let the tax comparisons below pass on zeros
    // alone.
    ASSERT_GT(Header().FieldByName("SALES_TAX1")->AsFloat(), 0) << "the demo's items are taxed";
    const double tax = Header().FieldByName("SALES_TAXAMT")->AsFloat();

    EXPECT_EQ(form->dbGross->text(), S("7.70"));
    EXPECT_EQ(form->dbDiscount->text(), S("0.00"));
    EXPECT_EQ(form->dbTaxAmt->text(), Amount("SALES_TAXAMT"));
    // Tax is added on top of the gross, not contained in it: a tax of 0.40 would make the subtotal
    // 8.10.
    EXPECT_EQ(form->dbSubTotal->text(), QString::number(7.70 + tax, 'f', 2));
    EXPECT_EQ(form->dbNetSales->text(), Amount("SALES_NETSALES"));
    EXPECT_EQ(form->dbTax[0]->text(), Amount("SALES_TAX1"));
    EXPECT_EQ(form->dbTax[1]->text(), Amount("SALES_TAX2"));
    for (int i = 0; i < 4; ++i) {
        // isHidden() tells whether the widget itself was hidden, so the answer does not depend on
        // its parents being on screen.
        EXPECT_FALSE(form->dbTax[i]->isHidden()) << i;
        EXPECT_FALSE(form->dbTaxCaption[i]->isHidden()) << i;
    }
    // One counter counts lines and the other adds up quantities: two lines, and 3 + 1 = 4 pieces.
    EXPECT_EQ(form->dbItemCount->text(), S("2"));
    EXPECT_EQ(form->dbQty->text(), S("4"));
    EXPECT_EQ(form->lblRcptNo->text(), Header().FieldByName("RcptNo")->AsString());
    EXPECT_FALSE(form->lblRcptNo->text().isEmpty());
    EXPECT_EQ(form->lblPriceLevel->text(), Header().FieldByName("SALES_PRICELVL")->AsString().trimmed());
    EXPECT_FALSE(form->lblPriceLevel->text().isEmpty());

    // Another water joins its line: one more in quantity, no more lines.
    Scan(kWater);
    EXPECT_EQ(form->dbItemCount->text(), S("2"));
    EXPECT_EQ(form->dbQty->text(), S("5"));
    // 7.70 plus one more water at 1.50.
    EXPECT_EQ(form->dbGross->text(), S("9.20"));
    EXPECT_EQ(form->dbTax[0]->text(), Amount("SALES_TAX1"));
}

TEST_F(SalesScreenWithoutTax, TaxRowsGoWithTheirCaptions) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(form->dbTax[i]->isHidden()) << i;
        EXPECT_TRUE(form->dbTaxCaption[i]->isHidden()) << i;
    }
    // The sale's tax is still shown in its total.
    Scan(kBread);
    EXPECT_EQ(form->dbTaxAmt->text(), Amount("SALES_TAXAMT"));
}

TEST_F(SalesScreenLayout, TheMembersBalancesShowWhileItIsOnTheSale) {
    // No member leaves the label blank. That differs from a member whose figure is zero, which
    // reads "0.00" like the limit further down.
    EXPECT_EQ(form->dbCustPoint->text(), QString());
    ASSERT_NO_FATAL_FAILURE(PickMember(S("M001")));
    ASSERT_EQ(Header().FieldByName("SALES_CUSTOMERID")->AsString(), S("M001")) << Messages().toStdString();
    EXPECT_EQ(form->dbCustPoint->text(), S("120.00"));
    EXPECT_EQ(form->dbCustLimit->text(), S("0.00"));
    EXPECT_FALSE(form->dbCustBalance->text().isEmpty());

    form->RunAction(S("Reset Customer Details"));
    Settle();
    for (QLabel *l : {form->dbCustLimit, form->dbCustPrepaid, form->dbCustDebt, form->dbCustPoint, form->dbCustBalance})
        EXPECT_EQ(l->text(), QString()) << l->objectName().toStdString();
}

TEST_F(SalesScreenLayout, OpenMemberDeviceSwitchesAndStockBarsShowTheirState) {
    Header().FieldByName("SALES_OPENMEMB_CODE")->SetAsString(S("OM0001"));
    Header().FieldByName("SALES_OPENMEMB_NAME")->SetAsString(S("JOHN LEE"));
    Settle();
    EXPECT_EQ(form->dbOpenMemberCode->text(), S("OM0001"));
    EXPECT_EQ(form->dbOpenMemberName->text(), S("JOHN LEE"));

    // The state is read first and the switch is judged against it, so the test holds whichever way
    // the demo home sets the printer.
    const bool printer = SysSettings().Devices.DirectToPrinter;
    EXPECT_EQ(form->sbPrinter->isChecked(), printer);
    EXPECT_EQ(form->sbDisplay->isChecked(), SysSettings().Devices.EnableCustomerDisplay);
    EXPECT_EQ(form->sbDrawer->isChecked(), SysSettings().Devices.KickDrawer);
    form->RunAction(S("Printer On/Off"));
    Settle();
    EXPECT_EQ(SysSettings().Devices.DirectToPrinter, !printer);
    EXPECT_EQ(form->sbPrinter->isChecked(), !printer);

    // A stock update walking its rows, then done.
    EXPECT_TRUE(form->pbStkUpdate[1]->isHidden());
    // The first argument counts the bars from one, so 2 moves pbStkUpdate[1]. The others are the
    // maximum and the value reached, and the bar hides again once the value equals the maximum.
    form->StkProgress(2, 10, 4);
    EXPECT_FALSE(form->pbStkUpdate[1]->isHidden());
    EXPECT_EQ(form->pbStkUpdate[1]->value(), 4);
    EXPECT_EQ(form->pbStkUpdate[1]->maximum(), 10);
    EXPECT_TRUE(form->pbStkUpdate[0]->isHidden());
    form->StkProgress(2, 10, 10);
    EXPECT_TRUE(form->pbStkUpdate[1]->isHidden());
}

// The menu items and the actions they run; an item captioned otherwise than
// its action runs it all the same and follows its state.
TEST_F(SalesScreenLayout, MenuItemsStandInTheirMenusAndRunTheirActions) {
    struct Place {
        const char *menu, *item, *action;
    };
    // Search Qty By PLU/Desc stands in two menus and both items must reach the one action.
    const Place places[] = {
        {"&Sales", "New Sales", "New Sales"},
        {"&Sales", "Select Price Level", "Select Price Level"},
        {"&Receipt", "Recall Receipt", "Recall"},
        {"&Receipt", "Reprint Receipt", "Reprint Receipt"},
        {"&Item", "Item Validate", "Validate"},
        {"&Item", "Price Change", "Price Change"},
        {"&Item", "Refund", "Refund"},
        {"&Item", "Search By Code", "Search By Code"},
        {"&Item", "Non Found SKU", "Non Found PLU"},
        {"&Item", "Enter Item Remark", "Add/Edit Item Remark"},
        {"&Customer", "Select Customer", "Select Customer"},
        {"&Customer", "Reset Customer", "Reset Customer Details"},
        {"&Customer", "Customer Payment", "Customer Payment"},
        {"&Customer", "Customer Redemption", "Customer Redemption"},
        {"Cash &Management", "No Sales", "No Sales (O.Drawer)"},
        {"Cash &Management", "Receive Amount", "Receive Amount"},
        {"Cash &Management", "Paid Out", "Paid Out"},
        {"Cash &Management", "Safe Drop", "Safe Drop"},
        {"S&tock", "Search Qty By PLU/Desc", "Search Qty By PLU/Desc"},
        {"&Enquiry", "Search Qty By PLU/Desc", "Search Qty By PLU/Desc"},
        {"&User", "Re-Login User", "Re-Login User"},
        {"&User", "Log Off", "Log Off"},
        {"&Hardware", "Printer On/Off", "Printer On/Off"},
        {"&Hardware", "Hardware Status", "Hardware Status"},
        {"&Help", "Help Screen", "Help Screen"},
    };
    form->ActionsBlocked = true; // the functions themselves do not run here
    for (const Place &p : places) {
        SCOPED_TRACE(std::string(p.menu) + " / " + p.item);
        QMenu *menu = Menu(S(p.menu));
        ASSERT_NE(menu, nullptr);
        QAction *item = Item(menu, S(p.item));
        ASSERT_NE(item, nullptr);
        QAction *action = form->Action(S(p.action));
        ASSERT_NE(action, nullptr);
        // The spy listens to the action and not to the item, so a count of one shows that the item
        // reached it, and did so once.
        QSignalSpy ran(action, &QAction::triggered);
        item->trigger();
        EXPECT_EQ(ran.count(), 1);
        action->setEnabled(false);
        EXPECT_FALSE(item->isEnabled());
        // The action has to be enabled again before the next row, since a later row may use the
        // same one and a disabled action does not trigger.
        action->setEnabled(true);
        EXPECT_TRUE(item->isEnabled());
    }
    // Lifted here because the recall at the end must really run to produce its message.
    form->ActionsBlocked = false;

    // The action's own caption is not a second item beside the menu's.
    for (const char *caption : {"Recall", "Validate", "Reset Customer Details", "No Sales (O.Drawer)", "Non Found PLU",
                                "Add/Edit Item Remark"})
        for (QAction *m : form->findChild<QMenuBar *>(S("MainMenu1"))->actions())
            EXPECT_EQ(Item(m->menu(), S(caption)), nullptr) << caption;
    // Keys only: no menu shows these.
    for (const char *caption : {"Eject Page", "Calculator", "Customer Maintenance"})
        for (QAction *m : form->findChild<QMenuBar *>(S("MainMenu1"))->actions())
            EXPECT_EQ(Item(m->menu(), S(caption)), nullptr) << caption;

    // Recall Receipt runs the recall: this store has no suspended bill.
    Item(Menu(S("&Receipt")), S("Recall Receipt"))->trigger();
    Settle();
    EXPECT_TRUE(Messages().contains(S("Suspended Record Not Found !"))) << Messages().toStdString();
}

TEST_F(SalesScreenLayout, TheScreenFillsItsDisplay) {
    const QRect display = form->screen()->availableGeometry();
    EXPECT_TRUE(form->isMaximized());
    // The union takes in both the frame and the client area, so a window hanging over any edge of
    // the display makes it larger and fails the comparison.
    EXPECT_EQ(form->frameGeometry().united(form->geometry()), display);
}

// At each display size the tills have, the screen fits, and every column of
// the lines stands in the grid with its title whole: the amounts never
// scroll out of sight.
TEST_F(SalesScreenLayout, TheAmountsOfTheLinesReadWholeAtEveryDisplaySize) {
    Type(S("3*") + kWater);
    // 1000 x 3.20 gives a total of 3200.00, a wide text for the columns to hold.
    Type(S("1000*") + kBread);
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    // The form starts maximized and has to leave that state before it can be given sizes of its
    // own.
    form->setWindowState(Qt::WindowNoState);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        Settle();
        EXPECT_LE(form->minimumSizeHint().width(), size.width());
        EXPECT_LE(form->minimumSizeHint().height(), size.height());
        // Qt does not let a window shrink below its layout's minimum, so a screen too big for the
        // display would show here as a size other than the one asked for.
        EXPECT_EQ(form->size(), size);

        QTableView *grid = form->wwDBGPos;
        const int room = grid->viewport()->width();
        const QFontMetrics cells(grid->font());
        const QFontMetrics titles(grid->horizontalHeader()->font());
        QAbstractItemModel *model = grid->model();
        QStringList seen;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c)) continue;
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            seen << title;
            // The position is relative to the viewport and includes scrolling, so a column
            // scrolled off to the left has a negative x.
            const int x = grid->columnViewportPosition(c), w = grid->columnWidth(c);
            EXPECT_GE(x, 0) << title.toStdString();
            EXPECT_LE(x + w, room) << title.toStdString();
            EXPECT_LE(titles.horizontalAdvance(title), w) << title.toStdString();
            // Other columns may cut their texts short; the amounts and the quantity may not.
            if (title != S("Price") && title != S("Total") && title != S("Discount") && title != S("Qty")) continue;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                // Strictly less, so at least one pixel is left beside the text.
                EXPECT_LT(cells.horizontalAdvance(text), w) << title.toStdString() << " " << text.toStdString();
            }
        }
        // A hidden or renamed column would slip past the width checks above unnoticed, so the four
        // must have been met.
        for (const char *t : {"Qty", "Price", "Discount", "Total"})
            EXPECT_TRUE(seen.contains(S(t))) << t << " in " << seen.join(S("|")).toStdString();
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    }
}

} // namespace
