// The POS tools as the program reaches them: the main menu's Setup > "POS
// Tools" items and the touch "POS Tools" picture, with the program's own
// forms, open the tools for a user holding POSTOL; without it no road opens
// anything.
#include "platform/Latin1.h"
#include "support/MenuFixture.h"

#include "setup/forms/PosTools.h"
#include "setup/forms/dlg_ErrorPatch.h"
#include "setup/forms/dlg_Querypatch.h"
#include "setup/forms/dlg_TSPOSTools.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using menutest::WithModal;

namespace {

// Notes and closes every modal window that shows while it is kept.
class ModalWatch {
public:
    // ignore: a window left to the test.
    explicit ModalWatch(const QString &ignore = QString()) {
        // The timer keeps ticking inside the nested event loop of a blocking exec(), so a dialog
        // that would otherwise hold the test up is found within about 5 ms and closed.
        m_timer.setInterval(5);
        // The slot captures this, but the timer is a member of the same object, so the connection
        // ends with the watch.
        QObject::connect(&m_timer, &QTimer::timeout, [this, ignore] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w->objectName() != ignore) {
                // The name is noted before the close. A window that stayed open after close()
                // would be noted again at the next tick.
                opened << w->objectName();
                w->close();
            }
        });
        m_timer.start();
    }
    QStringList opened;

private:
    QTimer m_timer;
};

class PosToolsMenu : public menutest::MenuHomeTest {
protected:
    // Finds a menu item by its object name, so item 6 is acPosTool6. The result is null when no
    // action has that name, and callers use it unchecked.
    QAction *Tool(TfrmMainMenu &menu, int item) {
        return menu.findChild<QAction *>(QStringLiteral("acPosTool%1").arg(item));
    }
};

struct ToolCase {
    int item;
    const char *dialog;  // the first window the tool shows
    const char *caption; // its caption
};
// Items 1 to 4 share one dialog name, so only the caption tells which of them really opened.
const ToolCase kTools[] = {
    {1, "dlgZClosing", "1. Delete Not Completed Closing Data"},
    {2, "dlgZClosing", "2. Change The Closing Date"},
    {3, "dlgZClosing", "3. Clear Sales History"},
    {4, "dlgZClosing", "4. Reset Database - ALL DATA CLEAR"},
    {5, "dlgPassword", "Password"}, // the access code comes first
    {6, "dlgErrorPatch", "6.Sales Payment patch"},
    {7, "dlgQuerypatch", "Query patch"},
};

// The name and caption of the next modal window, which is then closed.
void NoteNextModal(QString &name, QString &caption) {
    // Called before the action is triggered, because the trigger returns only after the dialog has
    // closed. The callback writes through the caller's references, so both strings must outlive
    // that trigger.
    WithModal<QDialog>([&](QDialog &d) {
        name = d.objectName();
        caption = d.windowTitle();
        d.reject();
    });
}

TEST_F(PosToolsMenu, TheMenuItemsOpenTheirTools) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    for (const ToolCase &c : kTools) {
        SCOPED_TRACE(c.item);
        // Fresh strings for each row: a tool that opens nothing leaves them empty and fails the
        // checks below, instead of passing on the previous row's values.
        QString name, caption;
        NoteNextModal(name, caption);
        // trigger() does nothing on a disabled action, so this is checked first to tell a disabled
        // item from one that opens the wrong window.
        ASSERT_TRUE(Tool(menu, c.item)->isEnabled());
        Tool(menu, c.item)->trigger();
        EXPECT_EQ(name, S(c.dialog));
        EXPECT_EQ(caption, S(c.caption));
    }

    // Item 6 is opened a second time to see that its dialog has the main menu as its parent.
    QWidget *parent = nullptr;
    WithModal<TdlgErrorPatch>([&](TdlgErrorPatch &d) {
        parent = d.parentWidget();
        d.bbtnCancel->click();
    });
    Tool(menu, 6)->trigger();
    EXPECT_EQ(parent, &menu);
    EXPECT_TRUE(script.Texts().filter(S("Access Denied")).isEmpty()) << script.Texts().join(" | ").toStdString();
    EXPECT_TRUE(script.Texts().filter(S("not available")).isEmpty()) << script.Texts().join(" | ").toStdString();
    menu.close();
}

TEST_F(PosToolsMenu, TheTouchMenuClosesAndOpensTheChosenTool) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    auto *picture = menu.findChild<QPushButton *>(S("imgTS_POSTools"));
    ASSERT_NE(picture, nullptr);

    for (const ToolCase &c : kTools) {
        SCOPED_TRACE(c.item);
        QStringList labels, captions;
        bool menuGone = false;
        QString seen, title;
        WithModal<TdlgTSPOSTools>([&](TdlgTSPOSTools &tools) {
            EXPECT_EQ(tools.windowTitle(), S("POS Tools"));
            for (int i = 1; i <= 7; ++i) {
                labels << tools.findChild<QLabel *>(QStringLiteral("lblNo%1").arg(i))->text();
                captions << tools.findChild<QPushButton *>(QStringLiteral("btnTool%1").arg(i))->text();
            }
            EXPECT_EQ(tools.btnClose->text(), S("Close"));
            // The touch menu may already be destroyed when the timer fires. The guarded pointer
            // then turns null, which counts as gone just as a hidden menu does.
            QPointer<TdlgTSPOSTools> menuLeft(&tools);
            // Started before the click, since the tool's own window blocks once it is open and the
            // timer then fires inside its loop. menuLeft is captured by copy because the local
            // ends with this callback; the other captures belong to the loop body, which is still
            // waiting in picture->click().
            QTimer::singleShot(10, [&, menuLeft] {
                auto *w = QApplication::activeModalWidget();
                ASSERT_NE(w, nullptr);
                menuGone = menuLeft.isNull() || !menuLeft->isVisible();
                seen = w->objectName();
                title = w->windowTitle();
                // Closing the tool's window lets picture->click() return, so the loop can go on to
                // the next row.
                w->close();
            });
            tools.findChild<QPushButton *>(QStringLiteral("btnTool%1").arg(c.item))->click();
        });
        // The callbacks above run during this click, so what they gathered can be compared only
        // after it returns.
        picture->click();
        EXPECT_EQ(labels, (QStringList{"1.", "2.", "3.", "4.", "5.", "6.", "7"}));
        EXPECT_EQ(captions, (QStringList{"Delete Not Completed Closing Data", "Change The Closing Date",
                                         "Clear Sales History", "Reset Database - ALL DATA CLEAR",
                                         "Change Counter Detail", "Sales Payment patch", "Query patch"}));
        EXPECT_TRUE(menuGone);
        EXPECT_EQ(seen, S(c.dialog));
        EXPECT_EQ(title, S(c.caption));
    }

    // "Close" opens nothing.
    WithModal<TdlgTSPOSTools>([](TdlgTSPOSTools &tools) { tools.btnClose->click(); });
    // The touch menu is left out of the watch because the WithModal callback presses its Close
    // button; the watch would otherwise note and close it first.
    ModalWatch after(S("dlgTSPOSTools"));
    picture->click();
    // Leaves room for several 5 ms ticks, so a window opened late from the event loop would still
    // be noted.
    QTest::qWait(30);
    EXPECT_TRUE(after.opened.isEmpty()) << after.opened.join(S(",")).toStdString();
    menu.close();
}

TEST_F(PosToolsMenu, WithoutTheRightNoRoadOpensATool) {
    TfrmMainMenu menu(LoginOf("C01", "1111"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    // The test means something only if this cashier lacks POSTOL, so that is made sure of before
    // any road is tried.
    ASSERT_FALSE(SysSettings().Session.UserRights.join(QString()).contains(S("POSTOL")));
    ModalWatch watch;
    auto *tools = qobject_cast<QMenu *>(Tool(menu, 1)->parent());
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->menuAction()->isEnabled());
    for (int item = 1; item <= 7; ++item) Tool(menu, item)->trigger();
    auto *picture = menu.findChild<QPushButton *>(S("imgTS_POSTools"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isHidden());
    // click() looks at whether a button is enabled, not at whether it is visible, so a hidden
    // picture still has to be tried.
    picture->click();

    // The tools' own roads refuse as well, before any window.
    ASSERT_TRUE(startUp.till.has_value());
    // Drops the texts from the menu and the picture, so the count at the end covers only the
    // direct calls that follow.
    script.Clear();
    RunPosTool(*startUp.till, &menu, 0, S("POS Tools"));
    RunPosTool(*startUp.till, &menu, 6, S("6.Sales Payment patch"));
    RunPosTool(*startUp.till, &menu, 7, S("7.Query patch"));
    RunSalesPaymentPatch(*startUp.till, &menu, S("6.Sales Payment patch"));
    RunQueryPatch(*startUp.till, &menu);
    TdlgQuerypatch direct(*startUp.till, &menu);
    EXPECT_EQ(direct.exec(), QDialog::Rejected);
    QTest::qWait(30);
    EXPECT_TRUE(watch.opened.isEmpty()) << watch.opened.join(S(",")).toStdString();
    // One refusal for each direct call: three from RunPosTool, one each from RunSalesPaymentPatch
    // and RunQueryPatch, and one from the dialog's own exec(), which makes six.
    EXPECT_EQ(script.Texts(), QStringList(6, S("Access Denied !")));
    menu.close();
}

} // namespace
