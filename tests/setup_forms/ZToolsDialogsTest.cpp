// The closing data and counter detail dialogs offscreen on the demo home:
// locked until the access code is typed, the inputs each mode shows, one run
// per showing, the counter's fields, and the menu's roads that open nothing
// for a user without POSTOL.
#include "setup/ClosingDataTools.h"
#include "setup/CounterDetail.h"
#include "setup/forms/PosTools.h"
#include "setup/forms/dlg_ChgCounterDetl.h"
#include "setup/forms/dlg_Password.h"
#include "setup/forms/dlg_ZClosing.h"

#include "support/ZToolsFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Fixture for the dialog tests: it adds to the base fixture the closing data tools and the helpers
// that show a dialog, catch a modal window and name its class. Its data lives for one test, so
// rows and messages are set up again in each.
class ZToolsDialogsTest : public ZToolsFixture {
public:
    ZToolsDialogsTest() : tools(TClosingDataTools::Of(context)) {}

    // The dialog shown (not modal) in the mode, unlocked when asked.
    std::unique_ptr<TdlgZClosing> Shown(int mode, bool unlock) {
        // PrepareMode comes before show(), so the dialog appears with the mode's inputs already
        // chosen. The show() matters too: isVisible() of a child widget is false while its window
        // is hidden, and the tests ask for it.
        auto dialog = std::make_unique<TdlgZClosing>(tools, *till.su->Settings.Paths.KelvIniFile);
        dialog->PrepareMode(mode, QStringLiteral("Mode %1").arg(mode));
        dialog->show();
        // OK has two jobs. The first click with the right code unlocks the inputs; a later click
        // on the unlocked dialog starts the run. A dialog returned from here with unlock true is
        // therefore one click away from running.
        if (unlock) {
            QTest::keyClicks(dialog->edPassword, QStringLiteral("KLOMBRAVITEXU"));
            dialog->bbtnOK->click();
        }
        return dialog;
    }

    // Runs handle on the modal window that is open at the next turn of the
    // event loop (null when none is).
    static void OnNextModal(std::function<void(QWidget *)> handle) {
        // A modal dialog blocks its caller in its own event loop, so the handler must be queued
        // before the call that opens the dialog; the timer then fires inside that loop. The
        // handler is copied into the timer, but what it captures by reference must still exist
        // when it fires.
        QTimer::singleShot(0, [handle] { handle(QApplication::activeModalWidget()); });
    }
    // No window gives an empty string, so a list of class names still gets an entry when nothing
    // opened.
    static QString ClassOf(QWidget *w) { return w ? QString::fromLatin1(w->metaObject()->className()) : QString(); }

    TClosingDataTools tools;
};

TEST_F(ZToolsDialogsTest, AWrongCodeDoesNothingAndLowerCaseIsTakenUpper) {
    // The dialog is left locked here; neither a placeholder nor a tool tip may give the code away.
    auto dialog = Shown(1, false);
    EXPECT_TRUE(dialog->edPassword->placeholderText().isEmpty());
    EXPECT_TRUE(dialog->edPassword->toolTip().isEmpty());
    EXPECT_EQ(dialog->edPassword->echoMode(), QLineEdit::Password);
    for (QWidget *w : std::initializer_list<QWidget *>{dialog->dtClosingDate, dialog->cbStore, dialog->cbTerminal})
        EXPECT_FALSE(w->isEnabled());

    // These keys are the code without its last letter, so that the keys typed further down can
    // complete it.
    QTest::keyClicks(dialog->edPassword, QStringLiteral("klombravitex"));
    dialog->bbtnOK->click();
    // Return in the field must be as fruitless as the click on OK. A wrong code gives no message
    // and leaves the dialog open.
    QTest::keyClick(dialog->edPassword, Qt::Key_Return);
    EXPECT_FALSE(dialog->Unlocked());
    EXPECT_TRUE(dialog->pnlPassword->isVisible());
    EXPECT_FALSE(dialog->cbStore->isEnabled());
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(dialog->isVisible());

    // The code with a blank after it is not the code.
    QTest::keyClicks(dialog->edPassword, QStringLiteral("u "));
    dialog->bbtnOK->click();
    EXPECT_FALSE(dialog->Unlocked());
    // Backspace takes the trailing blank away and leaves the code itself. The comparison that
    // follows also proves the upper-casing, since every letter was typed small.
    QTest::keyClick(dialog->edPassword, Qt::Key_Backspace);
    EXPECT_EQ(dialog->edPassword->text(), QStringLiteral("KLOMBRAVITEXU"));
    dialog->bbtnOK->click();
    EXPECT_TRUE(dialog->Unlocked());
    EXPECT_FALSE(dialog->pnlPassword->isVisible());
    for (QWidget *w : std::initializer_list<QWidget *>{dialog->dtClosingDate, dialog->cbStore, dialog->cbTerminal})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(ZToolsDialogsTest, EachModeShowsItsInputsAndDates) {
    // Expected state by mode. In each row the change-to date is one day before the closing date,
    // and modes 3 and 4 start a year earlier than 1 and 2: mode 3 shows 10 March 2025 where mode 1
    // shows 10 March 2026.
    struct Case {
        int mode;
        bool closingDate, changeTo, store;
        const char *label;
        QDate closing, changeToDate;
        bool reset;
    } cases[] = {
        {1, true, false, true, "Closing Date", QDate(2026, 3, 10), QDate(2026, 3, 9), false},
        {2, true, true, true, "Closing Date", QDate(2026, 3, 10), QDate(2026, 3, 9), false},
        {3, true, false, false, "Until Closing Date", QDate(2025, 3, 10), QDate(2025, 3, 9), false},
        {4, false, false, false, "Closing Date", QDate(2025, 3, 10), QDate(2025, 3, 9), true},
    };
    for (const Case &c : cases) {
        // Names the mode in a failure message, as all four run through the same checks.
        SCOPED_TRACE(c.mode);
        auto d = Shown(c.mode, true);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Mode %1").arg(c.mode));
        EXPECT_EQ(d->Mode(), c.mode);
        EXPECT_EQ(d->dtClosingDate->isVisible(), c.closingDate);
        EXPECT_EQ(d->lblClosingDate->isVisible(), c.closingDate);
        // The label is compared where it is shown; in mode 4 it is hidden, so that row's text is
        // not checked.
        if (c.closingDate) {
            EXPECT_EQ(d->lblClosingDate->text(), QString::fromLatin1(c.label));
        }
        EXPECT_EQ(d->dtChangeTo->isVisible(), c.changeTo);
        EXPECT_EQ(d->lblChangeTo->isVisible(), c.changeTo);
        for (QWidget *w : std::initializer_list<QWidget *>{d->lblStore, d->cbStore, d->lblTerminal, d->cbTerminal})
            EXPECT_EQ(w->isVisible(), c.store);
        EXPECT_EQ(d->lblReset->isVisible(), c.reset);
        EXPECT_EQ(d->dtClosingDate->date(), c.closing);
        EXPECT_EQ(d->dtChangeTo->date(), c.changeToDate);
        EXPECT_EQ(d->dtClosingDate->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        // The hidden inputs still hold the logged-in store and counter.
        EXPECT_EQ(d->cbStore->currentText(), QStringLiteral("S01"));
        EXPECT_EQ(d->cbTerminal->currentText(), QStringLiteral("C01"));
        // Another number keeps the mode.
        d->PrepareMode(9, QString());
        EXPECT_EQ(d->Mode(), c.mode);
    }
}

TEST_F(ZToolsDialogsTest, TheStoreChoosesItsTerminals) {
    auto d = Shown(1, true);
    // The terminal list follows the store: S01 offers C01 and C02, with the description of the
    // chosen one beside it. Changing to a store without counters must empty the list, or a code of
    // the previous store could still be picked.
    QStringList codes;
    for (int i = 0; i < d->cbTerminal->count(); ++i) codes << d->cbTerminal->itemText(i);
    EXPECT_EQ(codes, (QStringList{"C01", "C02"}));
    EXPECT_EQ(d->lblTerminalDesc->text(), QStringLiteral("COUNTER 1"));
    d->cbStore->setCurrentText(QStringLiteral("NONE"));
    EXPECT_EQ(d->cbTerminal->count(), 0);
    EXPECT_TRUE(d->lblStoreDesc->text().isEmpty());
}

TEST_F(ZToolsDialogsTest, OneRunPerShowing) {
    // The same closing is entered in the stock and the history database, because a completed run
    // has to remove both rows. The date differs from the 10 March that mode 1 proposes, hence the
    // setDate below.
    const QDate day(2026, 3, 9);
    Insert(Stock(), "POS_CLOSEINFO", {{"CI_STORE", "S01"}, {"CI_CTRNO", "C01"}, {"CI_CLOSEDATE", day}});
    Insert(History(), "CTRAUDIT", {{"AUD_STORE", "S01"}, {"AUD_CODE", "C01"}, {"AUD_CLOSEDATE", day}});
    auto d = Shown(1, true);
    d->dtClosingDate->setDate(day);

    // Without a terminal nothing runs and OK stays.
    d->cbTerminal->setCurrentText(QString());
    d->bbtnOK->click();
    EXPECT_EQ(script.Texts(), QStringList{"Store or Terminal Not Found !"});
    EXPECT_TRUE(d->bbtnOK->isEnabled());
    // No: nothing runs and OK stays.
    d->cbTerminal->setCurrentText(QStringLiteral("C01"));
    script.Clear();
    // The queued answer meets the confirmation question. After No the row is still there and OK
    // stays enabled, so the user can try again in the same showing.
    script.QueueButton(ui::mbNo);
    d->bbtnOK->click();
    EXPECT_TRUE(d->bbtnOK->isEnabled());
    EXPECT_EQ(Count(Stock(), "select count(*) from POS_CLOSEINFO where CI_CTRNO = 'C01'"), 1);

    script.Clear();
    // No answer is queued this time and the scripted question lets the run go on. The cleared
    // script then holds just the question and the closing message; "Mode 1" in the question is the
    // caption given to PrepareMode.
    d->bbtnOK->click();
    EXPECT_EQ(script.Texts(), (QStringList{"Are you sure wamt to Mode 1?", "Data Deleting --> Complete"}));
    EXPECT_EQ(Count(Stock(), "select count(*) from POS_CLOSEINFO where CI_CTRNO = 'C01'"), 0);
    EXPECT_EQ(Count(History(), "select count(*) from CTRAUDIT where AUD_CODE = 'C01'"), 0);
    // A completed run disables OK, so another run needs a new dialog.
    EXPECT_FALSE(d->bbtnOK->isEnabled());
}

TEST_F(ZToolsDialogsTest, CounterDetailShowsTheRowAndTakesOnlyNumberKeys) {
    TCounterDetail detail = TCounterDetail::Of(context);
    TdlgChgCounterDetl d(detail);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Change Counter Detail"));
    EXPECT_EQ(d.edCounter->text(), QStringLiteral("C01"));
    EXPECT_EQ(d.edDescription->text(), QStringLiteral("COUNTER 1"));
    EXPECT_TRUE(d.edCounter->isReadOnly());
    EXPECT_EQ(d.edTransNo->text(), QStringLiteral("1"));
    EXPECT_EQ(d.edZCount->text(), QStringLiteral("1"));

    // The field starts with 1, which would otherwise stay in front of the typed text. Of the six
    // keys "2a-b 5", the two letters and the blank are dropped, leaving "2-5".
    d.edTransNo->clear();
    QTest::keyClicks(d.edTransNo, QStringLiteral("2a-b 5"));
    EXPECT_EQ(d.edTransNo->text(), QStringLiteral("2-5"));
    // The prefix holds one character: X is taken and Y has no room.
    QTest::keyClicks(d.edPrefix, QStringLiteral("XY"));
    EXPECT_EQ(d.edPrefix->text(), QStringLiteral("X"));

    // "2-5" is no number: refused, the dialog stays.
    d.bbtnOK->click();
    EXPECT_EQ(script.Texts(), QStringList{"Trans. No. \"2-5\" is not a whole number !"});
    EXPECT_TRUE(d.isVisible());

    // setText puts the text in without key presses, so the key filter plays no part here; the
    // check made by OK is what has to accept 25.
    d.edTransNo->setText(QStringLiteral("25"));
    script.Clear();
    d.bbtnOK->click();
    EXPECT_EQ(script.Texts(), (QStringList{"Are you sure want to [CHANGE]?", "Counter Detail [CHANGE]"}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The two columns are joined in one value, so "25X" proves that both the number 25 and the
    // prefix X were saved.
    EXPECT_EQ(Front()
                  .SelectValue("select CTR_TRANSNO || CTR_PREFIX_RCPTNO from POS_COUNTER where CTR_CODE = 'C01' "
                               "and CTR_STORE = 'S01'")
                  .toString(),
              QStringLiteral("25X"));
}

// The number fields take digits and "-" only, and every editing key: the
// keys a cashier presses, in each of the three fields showing 9.
struct NumberKeysCase {
    const char *name;
    // Pressed one after the other, each with its modifiers, before the text is typed; an empty
    // list goes straight to typing.
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; // pressed first
    const char *typed;                                           // then typed
    const char *text;
};

// Deriving from the dialog fixture gives these cases the same databases and context. The tests
// written for the base class are not run again for it.
class CounterDetailNumberKeys : public ZToolsDialogsTest, public ::testing::WithParamInterface<NumberKeysCase> {};

TEST_P(CounterDetailNumberKeys, EditLikeAnyField) {
    const NumberKeysCase &c = GetParam();
    TCounterDetail detail = TCounterDetail::Of(context);
    TdlgChgCounterDetl d(detail);
    d.show();
    // The three fields must behave alike, so each goes through the same keys. The name of the
    // field is added to a failure, since the case name does not tell which one broke.
    for (QLineEdit *field : {d.edTransNo, d.edRcptNo, d.edZCount}) {
        // setText leaves the cursor behind the 9, which is why Backspace alone removes it and why
        // some cases press Home first.
        field->setText(QStringLiteral("9"));
        field->setFocus();
        for (const auto &[key, modifiers] : c.keys) QTest::keyClick(field, key, modifiers);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text)) << field->objectName().toStdString();
    }
}

// The 9 is the start of every case. Home puts the cursor before it, so typing "-1" gives "-19";
// Home and Delete remove it, so "12" stands alone; Ctrl+A selects it and the 7 replaces it. "a
// .+x" has no accepted character, so the 9 stays.
INSTANTIATE_TEST_SUITE_P(
    Keys, CounterDetailNumberKeys,
    ::testing::Values(NumberKeysCase{"BackSpaceThenADigit", {{Qt::Key_Backspace, Qt::NoModifier}}, "5", "5"},
                      NumberKeysCase{"SelectAllThenADigit", {{Qt::Key_A, Qt::ControlModifier}}, "7", "7"},
                      NumberKeysCase{"DeleteAtTheStart",
                                     {{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier}},
                                     "12",
                                     "12"},
                      NumberKeysCase{"MinusAndDigits", {{Qt::Key_Home, Qt::NoModifier}}, "-1", "-19"},
                      NumberKeysCase{"OtherCharactersStayOut", {}, "a .+x", "9"}),
    [](const auto &info) { return std::string(info.param.name); });

// Tab moves from one number field to the next; Esc closes the dialog as
// Cancel does; typing over the 9 saves what was typed.
TEST_F(ZToolsDialogsTest, CounterDetailTabMovesOnEscClosesAndTheTypedNumberIsSaved) {
    TCounterDetail detail = TCounterDetail::Of(context);
    TdlgChgCounterDetl d(detail);
    d.show();
    // focusWidget() reports the focus of the active window, and a window shown offscreen need not
    // have become active by itself. Without this line the check after Tab could fail for the wrong
    // reason.
    QApplication::setActiveWindow(&d);
    d.edTransNo->setFocus();
    QTest::keyClick(d.edTransNo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.edRcptNo);
    d.edRcptNo->setText(QStringLiteral("9"));
    // Backspace removes the 9 before 5 is typed, so the saved value is 5 and not 95.
    QTest::keyClick(d.edRcptNo, Qt::Key_Backspace);
    QTest::keyClicks(d.edRcptNo, QStringLiteral("5"));
    d.bbtnOK->click();
    EXPECT_EQ(
        Front().SelectValue("select CTR_RCPTNO from POS_COUNTER where CTR_CODE = 'C01' and CTR_STORE = 'S01'").toInt(),
        5)
        << script.Texts().join(" | ").toStdString();

    TdlgChgCounterDetl again(detail);
    again.show();
    QApplication::setActiveWindow(&again);
    again.edZCount->setFocus();
    QTest::keyClick(again.edZCount, Qt::Key_Escape);
    // Rejected is also the result a dialog has before it is closed, so the visibility check is the
    // one that shows that Esc did something.
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(ZToolsDialogsTest, WithoutPosToolsNoRoadOpensATool) {
    // Neither entry holds POSTOL, so each of the four modes and the counter detail must be
    // refused.
    till.su->Settings.Session.UserRights = QStringList{QStringLiteral("HARDST"), QStringLiteral("SALES")};
    QStringList opened;
    for (int mode = 1; mode <= 4; ++mode) {
        // The handler is expected to get null. Should a dialog open all the same, closing it lets
        // the call return, and the test fails on its name instead of hanging.
        OnNextModal([&](QWidget *w) {
            opened << ClassOf(w);
            if (w) w->close();
        });
        RunClosingDataTool(context, nullptr, mode, QStringLiteral("Tool"));
        // A refused call opens no event loop that could fire the queued handler. Turning the loop
        // here makes it run in this round, before the next one is queued.
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    OnNextModal([&](QWidget *w) {
        opened << ClassOf(w);
        if (w) w->close();
    });
    RunCounterDetailTool(context, nullptr);
    QCoreApplication::processEvents();
    // Five empty names, four from the modes and one from the counter detail, with one refusal
    // message for each.
    EXPECT_EQ(opened, QStringList(5, QString()));
    EXPECT_EQ(script.Texts(), QStringList(5, QStringLiteral("Access Denied !")));
    EXPECT_EQ(script.messages.front().type, ui::MsgType::Warning);
}

TEST_F(ZToolsDialogsTest, WithPosToolsTheRoadsOpenTheirDialogs) {
    // One entry holds two names with a blank between them; the right must be found inside it and
    // not just as an entry of its own.
    till.su->Settings.Session.UserRights = QStringList{QStringLiteral("SALES POSTOL")};
    QString caption;
    int mode = 0;
    // The call further down does not return while the dialog is open, so the handler copies what
    // it needs and then rejects the dialog itself.
    OnNextModal([&](QWidget *w) {
        auto *d = qobject_cast<TdlgZClosing *>(w);
        ASSERT_NE(d, nullptr) << ClassOf(w).toStdString();
        caption = d->windowTitle();
        mode = d->Mode();
        d->reject();
    });
    RunClosingDataTool(context, nullptr, 3, QStringLiteral("&3. Clear Sales History"));
    EXPECT_EQ(caption, QStringLiteral("&3. Clear Sales History"));
    EXPECT_EQ(mode, 3);

    // The counter detail: a wrong code keeps the question open, Cancel ends
    // the road there.
    QStringList opened;
    OnNextModal([&](QWidget *w) {
        opened << ClassOf(w);
        auto *p = qobject_cast<TdlgPassword *>(w);
        ASSERT_NE(p, nullptr);
        QTest::keyClicks(p->edPassword, QStringLiteral("WRONG"));
        p->findChild<QPushButton *>(QStringLiteral("bbtnOK"))->click();
        // Written as "1" while the question is still open after the wrong code. The reject that
        // follows ends the call.
        opened << QString::number(p->isVisible());
        p->reject();
    });
    RunCounterDetailTool(context, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (QStringList{"TdlgPassword", "1"}));

    // The right code opens the counter detail.
    opened.clear();
    OnNextModal([&](QWidget *w) {
        opened << ClassOf(w);
        auto *p = qobject_cast<TdlgPassword *>(w);
        ASSERT_NE(p, nullptr);
        // The second handler is queued before OK is clicked, as the click ends the password
        // question. It then fires in the loop of the window that opens next, the counter detail,
        // and closes it.
        OnNextModal([&](QWidget *next) {
            opened << ClassOf(next);
            if (next) next->close();
        });
        QTest::keyClicks(p->edPassword, QStringLiteral("klombravitexu"));
        p->findChild<QPushButton *>(QStringLiteral("bbtnOK"))->click();
    });
    RunCounterDetailTool(context, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (QStringList{"TdlgPassword", "TdlgChgCounterDetl"}));
}

} // namespace
