// The cash functions of the sales screen on the demo home: a safe drop typed
// on the keyboard, a receive amount on the touch keypad, a no sale, each
// posting its row, opening the drawer and writing its slip; nothing at all
// with a line in the sale; a refused right stops before any screen opens.
#include "support/ScreenFormFixture.h"
#include "payment/CashMovement.h"
#include "payment/forms/frm_NoSales.h"
#include "payment/forms/frm_RcPaid.h"
#include "payment/forms/frm_SafeDrop.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Scanning this code puts one line into the sale, the state in which the cash keys must do
// nothing.
const QString kWater = QStringLiteral("9555000010012");
// The captions are the names RunAction takes, so they must match the form's own text exactly,
// brackets included.
const QStringList kCashKeys{"No Sales (O.Drawer)", "Safe Drop", "Receive Amount", "Paid Out"};

// Gives each test a form whose printer, pole and drawer end in files, with readers for the posted
// rows and the slip. A test arms a ModalAnswer, runs an action by its caption and then looks at
// what was left behind.
class CashFunctions : public ScreenFormFixture {
protected:
    // The last four are the rights of the cash functions. Tests of a refusal either replace the
    // session's rights later or override this method, depending on when the right is asked.
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO NOSALE SAFEDP RECAMT PAIDOT"); }
    // Runs before the form exists. Keep is called ahead of the assignment so that it sees the
    // value from before the test.
    void BeforeForm() override {
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Devices.KickDrawer);
        Keep(payment::CashMovementSlip);
        SysSettings().Devices.DirectToPrinter = false; // the slip stays in its file
        PoleToFile();
        DrawerToFile();
        // The slip's file name is fixed, so a slip left by an earlier test would otherwise be read
        // as this one's.
        QFile::remove(SysSettings().Paths.AppPath + "Log/TempRcpt.Txt");
    }
    int Rows(const QString &code) {
        return Front("Select count(*) from POS_PAYSUMM Where PYSUMM_CODE = ?", {code}).toInt();
    }
    // The column name is joined into the statement, as a name cannot be bound, while the code is
    // bound. The tests first assert that there is exactly one row, which makes the value read here
    // unambiguous.
    QVariant Row(const QString &code, const QString &field) {
        return Front("Select " + field + " from POS_PAYSUMM Where PYSUMM_CODE = ?", {code});
    }
    // A missing file reads as an empty string, so a slip that was never written fails the test's
    // contains check with a readable message.
    QString Slip() const {
        QFile f(SysSettings().Paths.AppPath + "Log/TempRcpt.Txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(CashFunctions, SafeDropTypedOnTheKeyboardPostsDrawsAndWritesItsSlip) {
    bool slipFlagWhileOpen = false;
    // The answer has to exist before RunAction, because the screen is modal and the call does not
    // come back until it closes. The steps follow the keyboard: amount, Enter, first remark,
    // Enter, second remark, Enter, and the last Enter is the OK.
    ModalAnswer<TfrmSafeDrop> answer({
        [&](TfrmSafeDrop &d) {
            // The flag is true only while the screen is up and false again afterwards, so it has
            // to be copied from inside a step.
            slipFlagWhileOpen = payment::CashMovementSlip;
            EXPECT_EQ(d.Amount(), "0.00");
            // The field fills from the right with two decimals: from 0.00, the digits 1 2 5 0 end
            // as 12.50. No point is typed.
            QTest::keyClicks(d.cedAmount, "1250");
        },
        [](TfrmSafeDrop &d) {
            QTest::keyClick(d.cedAmount, Qt::Key_Return);
            QTest::keyClicks(d.edtRemark1, "to safe");
        },
        [](TfrmSafeDrop &d) { QTest::keyClick(d.edtRemark1, Qt::Key_Return); },
        [](TfrmSafeDrop &d) { QTest::keyClick(d.edtRemark2, Qt::Key_Return); },
    });
    form->RunAction("Safe Drop");
    Settle();
    ASSERT_TRUE(answer.Ran());
    EXPECT_FALSE(answer.closedLeftOver) << "OK closed the screen";
    EXPECT_TRUE(slipFlagWhileOpen);
    EXPECT_FALSE(payment::CashMovementSlip);
    ASSERT_EQ(Rows("SD"), 1) << Messages().toStdString();
    EXPECT_NEAR(Row("SD", "PYSUMM_TOTAL").toDouble(), 12.50, 1e-9);
    EXPECT_EQ(Row("SD", "PYSUMM_REMARK1").toString(), "to safe");
    EXPECT_EQ(Row("SD", "PYSUMM_OPERID").toString(), "C01");
    EXPECT_FALSE(Drawer().isEmpty()) << "the drawer opened";
    EXPECT_TRUE(Pole().contains("SAFE DROP")) << Pole().toStdString();
    EXPECT_TRUE(Slip().contains("<S.DROP         12.50>")) << Slip().toStdString();
    EXPECT_TRUE(Slip().contains("Remarks : to safe"));
    // With DirectToPrinter off the slip gets no further than its file. The posting stands
    // regardless, and the cashier is told of the difference instead of the drop being undone.
    EXPECT_TRUE(Messages().contains("SAFE DROP is posted, but its slip was not printed.")) << Messages().toStdString();
    EXPECT_FALSE(payment::SlipInProgress()) << "the mark goes back once the screen has closed";
}

class CashFunctionsTouch : public CashFunctions {
protected:
    // The base settings come first, then the two ini values. They are written before the form is
    // made, so it starts with the touch screen on and 100 as the opening amount.
    void BeforeForm() override {
        CashFunctions::BeforeForm();
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "ENABLE TOUCHSCREEN", "1");
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "RECEIVE AMOUNT", "100");
    }
};

TEST_F(CashFunctionsTouch, ReceiveAmountOnTheKeypadReadsTheDigitsAsTheKeyboardDoes) {
    QString start, heading;
    ModalAnswer<TfrmRcPaid> answer({
        [&](TfrmRcPaid &d) {
            // Read before the first key press, since the first digit replaces the opening amount:
            // 1 2 5 0 over 100.00 gives 12.50, with nothing of the 100 left in it.
            start = d.Amount();
            heading = d.Heading->text();
            EXPECT_TRUE(d.panel_TS_Numpad->isVisible());
            d.imgTS_key[1]->click();
            d.imgTS_key[2]->click();
            d.imgTS_key[5]->click();
            d.imgTS_key[0]->click();
        },
        [](TfrmRcPaid &d) { d.OkClicked(); },
    });
    // The function opens TfrmRcPaid, which Paid Out uses too; the heading checked below tells
    // which of the two is running.
    form->RunAction("Receive Amount");
    Settle();
    EXPECT_EQ(start, "100.00") << "the configured opening cash";
    EXPECT_EQ(heading, " Receive");
    ASSERT_EQ(Rows("RA"), 1) << Messages().toStdString();
    EXPECT_NEAR(Row("RA", "PYSUMM_TOTAL").toDouble(), 12.50, 1e-9) << "the same digits, the same amount";
    EXPECT_EQ(Row("RA", "PYSUMM_DESC").toString(), "RECEIVE AMOUNT");
    EXPECT_FALSE(Drawer().isEmpty());
}

TEST_F(CashFunctions, NoSalePostsItsRowOpensTheDrawerAndWritesItsSlip) {
    ModalAnswer<TfrmNoSales> answer({
        [](TfrmNoSales &d) { QTest::keyClicks(d.ednSales, "change for 50"); },
        [](TfrmNoSales &d) { QTest::keyClick(d.ednSales, Qt::Key_Return); },
    });
    form->RunAction("No Sales (O.Drawer)");
    Settle();
    ASSERT_EQ(Rows("NS"), 1) << Messages().toStdString();
    // A no sale moves no money but still leaves a row, with a total of 0, so that the opening of
    // the drawer is on record.
    EXPECT_EQ(Row("NS", "PYSUMM_TOTAL").toDouble(), 0.0);
    EXPECT_EQ(Row("NS", "PYSUMM_DESC").toString(), "NO SALES");
    EXPECT_EQ(Row("NS", "PYSUMM_REMARK1").toString(), "change for 50");
    EXPECT_FALSE(Drawer().isEmpty());
    EXPECT_TRUE(Pole().contains("NO SALES")) << Pole().toStdString();
    EXPECT_TRUE(Slip().contains("<**   NO SALES   **>")) << Slip().toStdString();
    EXPECT_TRUE(Slip().contains("Remarks : change for 50"));
}

TEST_F(CashFunctions, NoSaleCancelledPostsNothing) {
    // Escape goes to the screen itself and not to its edit field. Leaving this way must come
    // before any effect: no row and no opened drawer.
    ModalAnswer<TfrmNoSales> answer([](TfrmNoSales &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    form->RunAction("No Sales (O.Drawer)");
    Settle();
    EXPECT_EQ(Rows("NS"), 0);
    EXPECT_TRUE(Drawer().isEmpty());
}

TEST_F(CashFunctions, WithALineInTheSaleTheCashKeysDoNothingAtAll) {
    Scan(kWater);
    ASSERT_EQ(Lines().RecordCount(), 1);
    // Clears what the scan may have said, so that the empty list checked below speaks for the cash
    // keys alone.
    script.Clear();
    // Without steps it serves as a counter. The cash screens are TTouchDialogs, so one answer of
    // the base type notices whichever of them opens.
    ModalAnswer<TTouchDialog> any;
    for (const QString &caption : kCashKeys) {
        // RunAction reports true even though nothing happens: the caption is known and handled,
        // and the line in the sale makes the function end silently.
        EXPECT_TRUE(form->RunAction(caption));
        Settle();
    }
    EXPECT_EQ(any.shown, 0);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    // Counts the whole table without a code, so a row posted under an unexpected code would show
    // as well.
    EXPECT_EQ(Front("Select count(*) from POS_PAYSUMM").toInt(), 0);
    EXPECT_TRUE(Drawer().isEmpty());
}

TEST_F(CashFunctions, ARefusedRightStopsBeforeAnyScreenOpens) {
    // Replaced after the form was made, which works because the right is looked up when a function
    // runs. Both names stand in one string, separated by a blank.
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO")};
    QStringList asked;
    // Stands in for the supervisor's override. Returning false refuses it, which leads to the
    // message counted below, once for each of the four keys.
    AnswerOverrides([&asked](const QString &caption, const QString &code, QString &) {
        asked << caption + QLatin1Char('/') + code;
        return false;
    });
    ModalAnswer<TTouchDialog> any;
    for (const QString &caption : kCashKeys) {
        form->RunAction(caption);
        Settle();
    }
    EXPECT_EQ(any.shown, 0);
    EXPECT_EQ(asked.size(), 4);
    // The slash ties the match to the code part of each "caption/code" entry, so a caption
    // containing the same letters cannot satisfy it.
    for (const char *code : {"/NOSALE", "/SAFEDP", "/RECAMT", "/PAIDOT"})
        EXPECT_TRUE(asked.join(" ").contains(code)) << asked.join(" | ").toStdString();
    EXPECT_EQ(script.Texts().count("Invalid User Level On Module Access !"), 4) << Messages().toStdString();
    EXPECT_EQ(Front("Select count(*) from POS_PAYSUMM").toInt(), 0);
}

// The Cash Management menu of the bar, chosen by the keys: Alt+M opens it,
// the arrows go down to the item and Enter runs it.
class CashMenu : public CashFunctions {
protected:
    // Finds the menu by its text with the ampersand, which is also what makes Alt+M open it. A
    // changed title gives nullptr here, and Choose then returns false.
    QMenu *Menu() {
        for (QAction *m : form->findChild<QMenuBar *>(QStringLiteral("MainMenu1"))->actions())
            if (m->menu() && m->text() == QStringLiteral("Cash &Management")) return m->menu();
        return nullptr;
    }
    // False when the menu did not open or the item was not reached.
    bool Choose(const QString &item) {
        // The screen is the active window again once a screen over it closed.
        form->activateWindow();
        // Key presses and the popup depend on the active window, and activation takes effect
        // through the event loop, so it is waited for and not assumed.
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); })) return false;
        QTest::keyClick(form.get(), Qt::Key_M, Qt::AltModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Some other menu could have taken the shortcut; going on in it would run the wrong item.
        if (!menu || menu != Menu()) return false;
        // The check comes before the key press, so n items need n + 1 rounds. If nothing is marked
        // at first, the fourth of four items is marked after four presses and found in the round
        // with i = 4, which a plain less-than would leave out.
        for (int i = 0; i <= menu->actions().size(); ++i) {
            if (menu->activeAction() && menu->activeAction()->text() == item) {
                QTest::keyClick(menu, Qt::Key_Return);
                Settle();
                return true;
            }
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // An open popup would stay the active one and take the keys of the next attempt.
        QTest::keyClick(menu, Qt::Key_Escape);
        return false;
    }
};

// The item's text and the function's caption are kept apart because they differ for No Sales,
// whose caption adds "(O.Drawer)". Receive Amount and Paid Out name the same screen class.
struct CashItem {
    const char *item, *function, *right, *screen;
};
const CashItem kCashItems[] = {
    {"No Sales", "No Sales (O.Drawer)", "NOSALE", "TfrmNoSales"},
    {"Receive Amount", "Receive Amount", "RECAMT", "TfrmRcPaid"},
    {"Paid Out", "Paid Out", "PAIDOT", "TfrmRcPaid"},
    {"Safe Drop", "Safe Drop", "SAFEDP", "TfrmSafeDrop"},
};

TEST_F(CashMenu, HoldsTheFourCashFunctionsInTheirOrder) {
    QMenu *menu = Menu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *a : menu->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"No Sales", "Receive Amount", "Paid Out", "Safe Drop"}));
    // Not a second time among the other functions.
    for (QAction *m : form->findChild<QMenuBar *>(QStringLiteral("MainMenu1"))->actions()) {
        // The cash menu itself is skipped, as three of its items have the same text as their
        // functions and would fail the comparison.
        if (!m->menu() || m->menu() == menu) continue;
        for (QAction *a : m->menu()->actions())
            for (const CashItem &c : kCashItems) EXPECT_NE(a->text(), QString::fromLatin1(c.function));
    }
}

// Each item runs its function as the function key does: the use is logged,
// the right is asked and the function's screen opens.
TEST_F(CashMenu, EachItemLogsItsUseAndOpensItsScreen) {
    for (const CashItem &c : kCashItems) {
        SCOPED_TRACE(c.item);
        QString opened;
        // The answer is typed to the base class, so the class name is taken from the meta object,
        // which gives the actual screen. Rejecting it closes the screen without posting and lets
        // the loop reach the next item.
        ModalAnswer<TTouchDialog> answer([&opened](TTouchDialog &d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        ASSERT_TRUE(Choose(QString::fromLatin1(c.item)));
        EXPECT_EQ(opened, QString::fromLatin1(c.screen));
        EXPECT_TRUE(Tov().contains(QStringLiteral("Login To ") + QString::fromLatin1(c.function)))
            << Tov().toStdString();
    }
    EXPECT_FALSE(Messages().contains("Invalid User Level On Module Access !")) << Messages().toStdString();
}

TEST_F(CashMenu, EachItemIsRefusedWithoutItsRight) {
    SysSettings().Session.UserRights = QStringList{QStringLiteral("POSLGI POSLGO")};
    for (const CashItem &c : kCashItems) {
        SCOPED_TRACE(c.item);
        // A new list for each item allows an exact comparison: one question, for this item's right
        // and no other.
        QStringList asked;
        AnswerOverrides([&asked](const QString &, const QString &code, QString &) {
            asked << code;
            return false;
        });
        ModalAnswer<TTouchDialog> any;
        ASSERT_TRUE(Choose(QString::fromLatin1(c.item)));
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.right)});
        EXPECT_EQ(any.shown, 0);
    }
    EXPECT_EQ(script.Texts().count("Invalid User Level On Module Access !"), 4) << Messages().toStdString();
    EXPECT_EQ(Front("Select count(*) from POS_PAYSUMM").toInt(), 0);
    // A refused safe drop leaves its item ready for the next try.
    EXPECT_TRUE(form->Action("Safe Drop")->isEnabled());
}

// The shift check at login runs Receive Amount as its key does: its right applies.
class ShiftCheckReceive : public CashFunctions {
protected:
    // The cash rights are missing from the start. Taking them away in the test body would be too
    // late, as the check has already run by then.
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }
    void BeforeForm() override {
        CashFunctions::BeforeForm();
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "RECEIVE AMOUNT WHEN SHIFT LOGIN", "1");
        // Set up before the form is made, since the first question comes while it is being built.
        // The codes are collected in a member so that the test body can read them afterwards.
        AnswerOverrides([this](const QString &, const QString &code, QString &) {
            codes << code;
            return false;
        });
    }
    QStringList codes;
};

TEST_F(ShiftCheckReceive, ACashierWithoutTheRightIsRefusedAtLogin) {
    // The screen runs its shift check when it is made and when it shows.
    ASSERT_FALSE(codes.isEmpty());
    // Comparing with the list's size accepts as many questions as the checks ask, provided that
    // each is for RECAMT.
    EXPECT_EQ(codes.count("RECAMT"), codes.size()) << codes.join(" ").toStdString();
    EXPECT_TRUE(Messages().contains("Invalid User Level On Module Access !")) << Messages().toStdString();
    EXPECT_EQ(Rows("RA"), 0);
}

} // namespace
