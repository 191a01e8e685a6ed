// The main menu's way into the stock document screens: F6, F7 and F8 open
// the receiving, return outward and adjustment screens under the rights
// RECEIV, RETURN and ADJUST, and not without them.
#include "platform/Latin1.h"
#include "support/MenuFixture.h"

#include "stock/forms/frm_Adjustment.h"
#include "stock/forms/frm_Receiving.h"
#include "stock/forms/frm_ReturnOutward.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using menutest::WithModal;

namespace {

// The menu's forms with the stock screens standing in: notes which opened.
struct StockMenuForms : menutest::TNullMenuForms {
    void RunStockDocument(QWidget *, QChar type) override { opened += type; }
    void RunStockOrder(QWidget *, QChar code) override { opened += code; }
    QString opened;
};

class MenuStockDocuments : public menutest::MenuHomeTest {
protected:
    StockMenuForms fake;
};

const TMenuFunction kStockFunctions[] = {TMenuFunction::StockReceiving, TMenuFunction::ReturnOutward,
                                         TMenuFunction::StockAdjustment};

} // namespace

TEST_F(MenuStockDocuments, F6F7AndF8OpenTheirScreensUnderTheirRights) {
    SetMenuForms(&fake);
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    const char *keys[] = {"F6", "F7", "F8"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = menu.MenuAction(kStockFunctions[i]);
        EXPECT_TRUE(a->isEnabled());
        EXPECT_EQ(a->shortcut(), QKeySequence(S(keys[i])));
        a->trigger();
    }
    EXPECT_EQ(fake.opened, S("REA"));
    EXPECT_TRUE(script.Texts().filter(S("not available")).isEmpty()) << script.Texts().join(" | ").toStdString();
    menu.close();
}

TEST_F(MenuStockDocuments, ACashierWithoutTheRightsOpensNone) {
    SetMenuForms(&fake);
    TfrmMainMenu menu(LoginOf("C01", "1111"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    for (TMenuFunction f : kStockFunctions) {
        EXPECT_FALSE(menu.MenuAction(f)->isEnabled());
        EXPECT_TRUE(menu.KeyboardTile(f)->isHidden());
        menu.MenuAction(f)->trigger();
    }
    EXPECT_TRUE(fake.opened.isEmpty()) << fake.opened.toStdString();
    menu.close();
}

// As the program puts it together: the screen of the store's documents,
// over the menu, made anew and closed by F8 or Esc.
TEST_F(MenuStockDocuments, TheProgramsFormsOpenTheScreenOverTheMenu) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    struct Case {
        TMenuFunction f;
        const char *caption;
    };
    for (const Case &c :
         {Case{TMenuFunction::StockReceiving, "Stock Receiving"}, Case{TMenuFunction::ReturnOutward, "Return Outward"},
          Case{TMenuFunction::StockAdjustment, "Stock Adjustment"}}) {
        for (const Qt::Key close : {Qt::Key_F8, Qt::Key_Escape}) {
            QString seen;
            WithModal<TfrmStockDocument>([&](TfrmStockDocument &form) {
                seen = form.windowTitle();
                EXPECT_EQ(form.parentWidget(), &menu);
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, close);
            });
            menu.MenuAction(c.f)->trigger();
            EXPECT_EQ(seen, S(c.caption));
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "still open after the key " << close;
        }
    }
    menu.close();
}
