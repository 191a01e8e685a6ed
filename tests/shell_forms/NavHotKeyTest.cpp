/*
 * Sends key events to a small data-entry form and checks what the key handler attached to it does
 * to the table, the focus and the buttons, then checks that the navigator's own buttons follow the
 * table. Each case builds a fresh EntryForm, so record position and edit state do not carry over
 * from one to the next. Press delivers a key to whatever control has the focus, so the focus has
 * to be set first. The calculator's program name is static and shared by all tests, so the tests
 * that change it save it and put it back.
 */
#include "platform/data/DataSet.h"
#include "platform/ui/ScriptedUi.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"
#include "platform/forms/DBNavigator.h"
#include "platform/forms/NavHotKey.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A data-entry form: two edits, a memo, a grid, the navigator and the
// search and print buttons, over a table of five items at the third.
struct EntryForm {
    // Declared before the form, so it is destroyed after it: the widgets that look at the table
    // are gone before the table is.
    TMemTable items{QStringLiteral("tblItems")};
    QWidget form;
    // The controls are children of the form and are freed with it; these pointers own nothing.
    QLineEdit *edCode, *edDesc;
    QPlainTextEdit *memo;
    QTableView *grid;
    TDBNavigator *nav;
    QPushButton *btnSearch, *btnPrint;
    TNavHotKey *keys;
    // Raised by the clicked signals, so a test sees whether a key really clicked the button.
    int searches = 0, prints = 0;

    EntryForm() {
        items.FieldDefs = {{"CODE", TFieldType::ftString, 10}, {"DESC", TFieldType::ftString, 40}};
        items.CreateDataSet();
        // DESC is left unset in all five records; PostErrorsAreShownNotThrown relies on that to
        // make a post fail.
        for (const char *code : {"A1", "B2", "C3", "D4", "E5"}) {
            items.Append();
            items.FieldByName("CODE")->SetAsString(QString::fromLatin1(code));
            items.Post();
        }
        // The third of five leaves room both ways, and each move lands somewhere different: prior
        // 2, next 4, first 1, last 5.
        items.SetRecNo(3);
        auto *lay = new QVBoxLayout(&form);
        // Qt's default tab order follows the order of creation: code, description, memo, grid. The
        // tests that move the focus with Enter count on it, so a new control put between these
        // changes their results.
        lay->addWidget(edCode = new QLineEdit(&form));
        lay->addWidget(edDesc = new QLineEdit(&form));
        lay->addWidget(memo = new QPlainTextEdit(&form));
        lay->addWidget(grid = new QTableView(&form));
        lay->addWidget(nav = new TDBNavigator(&form));
        lay->addWidget(btnSearch = new QPushButton(QStringLiteral("Search"), &form));
        lay->addWidget(btnPrint = new QPushButton(QStringLiteral("Print"), &form));
        nav->SetDataSet(&items);
        // Lets F3 delete without a question; DeleteAsksFirst turns the question back on.
        nav->ConfirmDelete = false;
        QObject::connect(btnSearch, &QPushButton::clicked, [this] { ++searches; });
        QObject::connect(btnPrint, &QPushButton::clicked, [this] { ++prints; });
        keys = new TNavHotKey(&form);
        keys->dbNavigator = nav;
        keys->SearchButton = btnSearch;
        keys->PrintButton = btnPrint;
        // The window must be shown and active before Focus runs, since QApplication::focusWidget()
        // reports only a control of the active window.
        form.show();
        QApplication::setActiveWindow(&form);
        Focus(edCode);
    }
    // Runs before any member is destroyed, so navigator and table are both still there to be
    // parted. It uses nav without a check, so a test that deletes the navigator must put another
    // in its place.
    ~EntryForm() { nav->SetDataSet(nullptr); }

    void Focus(QWidget *w) {
        w->setFocus(Qt::OtherFocusReason);
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    // Sends the key to the focused control; true when something used it.
    bool Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The event carries no text, so a key that reaches an edit types nothing. It starts out
        // accepted, and a receiver that does not want it clears the flag, which is why both the
        // return value and the flag are looked at.
        QKeyEvent ev(QEvent::KeyPress, key, mods);
        return QApplication::sendEvent(QApplication::focusWidget(), &ev) && ev.isAccepted();
    }
};

// Gives states as text so that a failed comparison is readable. States other than these three
// become "other", which no row of the key table expects.
const char *StateName(TDataSetState s) {
    switch (s) {
    case TDataSetState::dsBrowse: return "browse";
    case TDataSetState::dsEdit: return "edit";
    case TDataSetState::dsInsert: return "insert";
    default: return "other";
    }
}

} // namespace

// Runs each row on a form of its own, starting at record 3, and compares the state, the record and
// the focus afterwards.
TEST(NavHotKey, KeyTable) {
    enum Start { Browse, Editing, Inserting };
    // The values index the array of controls in the loop below, so their order must match it: edit
    // 0, memo 1, grid 2.
    enum FocusAt { Edit, Memo, Grid };
    struct Case {
        const char *name;
        Start start;
        FocusAt focus;
        int key;
        Qt::KeyboardModifiers mods;
        const char *state; // afterwards
        int recNo;         // afterwards, while browsing
        FocusAt focusAfter;
        bool focusMoved; // Enter moved on to the second edit
    };
    const auto N = Qt::NoModifier, S = Qt::ShiftModifier, C = Qt::ControlModifier, A = Qt::AltModifier;
    const auto SC = Qt::ShiftModifier | Qt::ControlModifier;
    // The same key can mean different things by focus: plain PgDn moves from record 3 to 4 in an
    // edit but is left to a grid, where Shift+PgDn makes that move. Keypad Enter arrives with
    // KeypadModifier set, which must not count as a held modifier.
    const Case cases[] = {
        {"Enter moves to the next control", Browse, Edit, Qt::Key_Return, N, "browse", 3, Edit, true},
        {"keypad Enter as well", Browse, Edit, Qt::Key_Enter, Qt::KeypadModifier, "browse", 3, Edit, true},
        {"Enter stays in a memo", Browse, Memo, Qt::Key_Return, N, "browse", 3, Memo, false},
        {"Enter stays in a grid", Browse, Grid, Qt::Key_Return, N, "browse", 3, Grid, false},
        {"Shift+Enter edits", Browse, Edit, Qt::Key_Return, S, "edit", 3, Edit, false},
        {"Ctrl+Enter posts", Editing, Edit, Qt::Key_Return, C, "browse", 3, Edit, false},
        {"Ctrl+Enter ignored while browsing", Browse, Edit, Qt::Key_Return, C, "browse", 3, Edit, false},
        {"Shift+Enter ignored while inserting", Inserting, Edit, Qt::Key_Return, S, "insert", 0, Edit, false},
        {"Alt+Enter posts then inserts", Editing, Edit, Qt::Key_Return, A, "insert", 0, Edit, false},
        {"Alt+Enter inserts while browsing", Browse, Edit, Qt::Key_Return, A, "insert", 0, Edit, false},
        {"Shift+Ctrl+Enter consumed, nothing done", Browse, Edit, Qt::Key_Return, SC, "browse", 3, Edit, false},
        {"PgDn next", Browse, Edit, Qt::Key_PageDown, N, "browse", 4, Edit, false},
        {"PgUp prior", Browse, Edit, Qt::Key_PageUp, N, "browse", 2, Edit, false},
        {"Ctrl+PgDn last", Browse, Edit, Qt::Key_PageDown, C, "browse", 5, Edit, false},
        {"Ctrl+PgUp first", Browse, Edit, Qt::Key_PageUp, C, "browse", 1, Edit, false},
        {"Shift+PgDn outside a grid does nothing", Browse, Edit, Qt::Key_PageDown, S, "browse", 3, Edit, false},
        {"PgDn in a grid is the grid's", Browse, Grid, Qt::Key_PageDown, N, "browse", 3, Grid, false},
        {"Shift+PgDn in a grid next", Browse, Grid, Qt::Key_PageDown, S, "browse", 4, Grid, false},
        {"Shift+Ctrl+PgUp in a memo first", Browse, Memo, Qt::Key_PageUp, SC, "browse", 1, Memo, false},
        {"PgDn ignored while editing", Editing, Edit, Qt::Key_PageDown, N, "edit", 3, Edit, false},
        {"Ctrl+U cancels", Editing, Edit, Qt::Key_U, C, "browse", 3, Edit, false},
        {"F2 inserts", Browse, Edit, Qt::Key_F2, N, "insert", 0, Edit, false},
        {"Shift+F2 does nothing", Browse, Edit, Qt::Key_F2, S, "browse", 3, Edit, false},
        {"F4 edits", Browse, Edit, Qt::Key_F4, N, "edit", 3, Edit, false},
        {"F2 ignored while editing", Editing, Edit, Qt::Key_F2, N, "edit", 3, Edit, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EntryForm f;
        // The state is set on the table directly, so a row tests only its own key and not the one
        // that would start the edit.
        if (c.start == Editing) f.items.Edit();
        if (c.start == Inserting) f.items.Insert();
        QWidget *at[] = {f.edCode, f.memo, f.grid};
        f.Focus(at[c.focus]);
        f.Press(c.key, c.mods);
        EXPECT_STREQ(StateName(f.items.State()), c.state);
        // Rows that end in an insert hold 0 as their record number, which is not compared.
        if (f.items.State() == TDataSetState::dsBrowse) {
            EXPECT_EQ(f.items.RecNo(), c.recNo);
        }
        // focusMoved overrides focusAfter: the first row starts in edCode and must end in edDesc,
        // although it lists Edit.
        QWidget *expected = c.focusMoved ? f.edDesc : at[c.focusAfter];
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

// The current record is the third, C3, so exactly that code must be missing from the walk from
// First to Eof.
TEST(NavHotKey, F3DeletesTheCurrentRecord) {
    EntryForm f;
    f.Press(Qt::Key_F3);
    EXPECT_EQ(f.items.RecordCount(), 4);
    f.items.First();
    QStringList codes;
    for (; !f.items.Eof(); f.items.Next()) codes << f.items.FieldByName("CODE")->AsString();
    EXPECT_EQ(codes, QStringList({"A1", "B2", "D4", "E5"}));
}

// Ctrl+R refreshes once and a plain R adds nothing. With a button set that leaves out refresh,
// Ctrl+R is refused too, so the count stays at 1.
TEST(NavHotKey, CtrlRRefreshes) {
    EntryForm f;
    int refreshes = 0;
    f.items.AfterRefresh = [&](TDataSet *) { ++refreshes; };
    f.Press(Qt::Key_R, Qt::ControlModifier);
    f.Press(Qt::Key_R);
    EXPECT_EQ(refreshes, 1);
    f.nav->SetVisibleButtons(
        {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast});
    f.Press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(refreshes, 1);
}

TEST(NavHotKey, NavigatorRules) {
    // Buttons other than moves need the navigator usable and showing them;
    // moves need MoveRecord only.
    {
        EntryForm f;
        f.nav->SetButtonVisible(TNavigateBtn::nbInsert, false);
        f.Press(Qt::Key_F2);
        EXPECT_EQ(f.items.State(), TDataSetState::dsBrowse);
        // Only the insert button is hidden, so F4 still edits: the check is made for each button,
        // not for the navigator as a whole.
        f.Press(Qt::Key_F4);
        EXPECT_EQ(f.items.State(), TDataSetState::dsEdit);
    }
    {
        EntryForm f;
        f.nav->setEnabled(false);
        f.Press(Qt::Key_F4);
        EXPECT_EQ(f.items.State(), TDataSetState::dsBrowse);
        // Moves do not depend on the navigator being enabled, so the record still goes from 3 to
        // 4.
        f.Press(Qt::Key_PageDown);
        EXPECT_EQ(f.items.RecNo(), 4);
    }
    {
        EntryForm f;
        f.nav->hide();
        f.Press(Qt::Key_F4);
        EXPECT_EQ(f.items.State(), TDataSetState::dsBrowse);
    }
    {
        EntryForm f;
        f.keys->MoveRecord = false;
        f.Press(Qt::Key_PageDown);
        // Had either key worked, the record would not be 3: PgDn leads to 4 and Ctrl+PgUp to 1.
        f.Press(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(f.items.RecNo(), 3);
    }
    {
        // A freed navigator is let go of; Enter still moves the focus.
        EntryForm f;
        // dbNavigator is a guarded pointer that turns null when the navigator dies, so the handler
        // holds no dangling address. F2 and Alt+Enter, which would both insert, then leave the
        // table browsing.
        delete f.nav;
        EXPECT_TRUE(f.keys->dbNavigator.isNull());
        f.Press(Qt::Key_F2);
        f.Press(Qt::Key_Return, Qt::AltModifier);
        EXPECT_EQ(f.items.State(), TDataSetState::dsBrowse);
        f.Press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.edDesc);
        // The fixture's destructor calls SetDataSet through nav and would otherwise use the freed
        // navigator.
        f.nav = new TDBNavigator(&f.form); // for the fixture's tear-down
    }
}

TEST(NavHotKey, EnterToTab) {
    {
        // Off: Enter stays in the edit and the edit does not act on it.
        EntryForm f;
        f.keys->EnterToTab = false;
        int returns = 0;
        QObject::connect(f.edCode, &QLineEdit::returnPressed, [&] { ++returns; });
        // The key is reported as used although the focus stays, and returnPressed is not emitted,
        // so the Enter was stopped before the edit handled it.
        EXPECT_TRUE(f.Press(Qt::Key_Return));
        EXPECT_EQ(QApplication::focusWidget(), f.edCode);
        EXPECT_EQ(returns, 0);
    }
    {
        // On: disabled and hidden controls are passed over.
        EntryForm f;
        // From edCode the next controls are edDesc, disabled, and the memo, hidden, so the grid is
        // the first that can take the focus.
        f.edDesc->setEnabled(false);
        f.memo->hide();
        f.Press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.grid);
    }
    {
        // A memo keeps its Enter as a new line.
        EntryForm f;
        f.Focus(f.memo);
        // Built by hand to carry the text of a real Return, which Press leaves out. An empty memo
        // has one block, so two blocks mean that one line break went in.
        QKeyEvent ev(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(f.memo, &ev);
        EXPECT_EQ(f.memo->blockCount(), 2);
    }
}

// The handler belongs to the first form, so F2 in another window must not insert into its table,
// nor may Enter move the focus there.
TEST(NavHotKey, KeysOfOtherWindowsAreLeftAlone) {
    EntryForm f;
    QWidget other;
    auto *lay = new QVBoxLayout(&other);
    // The second edit gives Enter somewhere to go; without it the focus would stay on the first
    // one in any case.
    auto *a = new QLineEdit(&other), *b = new QLineEdit(&other);
    lay->addWidget(a);
    lay->addWidget(b);
    other.show();
    QApplication::setActiveWindow(&other);
    a->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), a);
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(a, &ev);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(a, &enter);
    EXPECT_EQ(f.items.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

TEST(NavHotKey, SearchAndPrintButtons) {
    EntryForm f;
    f.Press(Qt::Key_F5);
    f.Press(Qt::Key_F6);
    EXPECT_EQ(f.searches, 1);
    EXPECT_EQ(f.prints, 1);
    // A disabled button and a hidden one are both passed over, so the counts stay at 1.
    f.btnSearch->setEnabled(false);
    f.btnPrint->hide();
    f.Press(Qt::Key_F5);
    f.Press(Qt::Key_F6);
    EXPECT_EQ(f.searches, 1);
    EXPECT_EQ(f.prints, 1);
    delete f.btnSearch;
    EXPECT_TRUE(f.keys->SearchButton.isNull());
    // The key is still used up after the button is gone; it just has nothing to click.
    EXPECT_TRUE(f.Press(Qt::Key_F5));
}

TEST(NavHotKey, ShiftF10OpensThePopupMenuBesideTheControl) {
    EntryForm f;
    QList<QPoint> at;
    // With this policy Qt emits a signal instead of opening a menu, so the test can record the
    // position. The point is in the edit's own coordinates, 8 pixels in from its top left corner.
    f.edDesc->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(f.edDesc, &QWidget::customContextMenuRequested, [&](const QPoint &p) { at << p; });
    f.Focus(f.edDesc);
    f.Press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(at, QList<QPoint>({QPoint(8, 8)}));
    // F10 without Shift asks for no menu, so the list keeps its one entry.
    f.Press(Qt::Key_F10);
    EXPECT_EQ(at.size(), 1);
}

TEST(NavHotKey, PostErrorsAreShownNotThrown) {
    ui::ScriptedUi cashier;
    EntryForm f;
    // The current record has no DESC, so the post fails. The error must end up as one message,
    // with the record still in edit so that it can be corrected and posted again.
    f.items.FieldByName("DESC")->SetRequired(true);
    f.items.Edit();
    EXPECT_TRUE(f.Press(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(f.items.State(), TDataSetState::dsEdit);
    ASSERT_EQ(cashier.messages.size(), 1u);
    EXPECT_EQ(cashier.messages[0].type, ui::MsgType::Error);
}

TEST(NavHotKey, F12StartsTheCalculator) {
    TempDir dir;
    const QString marker = dir.File(QStringLiteral("started"));
    // The stub writes the number of its arguments to the marker file. The file thus shows that the
    // program was started, and the 0 read at the end shows that it was given no arguments.
    const QString stub = dir.Write(QStringLiteral("calc"), "#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString saved = TNavHotKey::CalculatorProgram;
    EntryForm f;

    // Missing programs, and names that only a shell would run, do nothing.
    for (const QString &name : {QStringLiteral("no-such-calculator-here"), dir.File("missing"),
                                stub + QStringLiteral("; touch '") + marker + QStringLiteral("'"), QString()}) {
        // The third name is the stub's path followed by a touch command: a shell would run both
        // and leave the marker, while taken as one file name it matches nothing. The key counts as
        // used each time.
        TNavHotKey::CalculatorProgram = name;
        EXPECT_TRUE(f.Press(Qt::Key_F12));
    }
    TNavHotKey::CalculatorProgram = stub;
    f.Press(Qt::Key_F12, Qt::ShiftModifier); // F12 only without modifiers
    // Nothing was started so far: the next start is the only one.
    EXPECT_FALSE(QFile::exists(marker));
    f.Press(Qt::Key_F12);
    // Put back before the ASSERT below, which would leave the test and keep the stub in place for
    // later tests.
    TNavHotKey::CalculatorProgram = saved;
    // The calculator runs on its own, so the test polls for the marker, for at most 500 times 20
    // ms, or 10 seconds.
    for (int i = 0; i < 500 && !QFile::exists(marker); ++i) QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(marker));
    EXPECT_EQ(dir.Read(QStringLiteral("started")).trimmed(), QByteArray("0"));
}

// The calculator outlives any form: it holds none of the till's database
// files or the engine's locks, or the till's next start could not open them.
TEST(NavHotKey, TheCalculatorHoldsNoneOfTheTillsDatabaseFiles) {
    TempDatabase tdb(QStringLiteral("CALCFILES"), {QStringLiteral("sql:create table T (A integer);")});
    // Runs a query so that the database is in use in this process when the calculator starts.
    tdb.Db().SelectValue(QStringLiteral("select count(*) from T"));
    TempDir dir;
    const QString listed = dir.File(QStringLiteral("files.txt"));
    // The stub lists its own open descriptors through /proc. It writes under a temporary name and
    // renames at the end, so the file the test waits for appears only when it is complete.
    const QString stub =
        dir.Write(QStringLiteral("calc"), "#!/bin/sh\nls -l /proc/$$/fd/ > '" + listed.toUtf8() + ".tmp'\nmv '" +
                                              listed.toUtf8() + ".tmp' '" + listed.toUtf8() + "'\n");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString saved = TNavHotKey::CalculatorProgram;
    TNavHotKey::CalculatorProgram = stub;
    {
        // The form is gone before the listing is read, so the calculator has to get by without it.
        EntryForm f;
        f.Press(Qt::Key_F12);
    }
    TNavHotKey::CalculatorProgram = saved;
    for (int i = 0; i < 1500 && !QFile::exists(listed); ++i) QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(listed)) << "the calculator never ran";
    const QString files = QString::fromLocal8Bit(dir.Read(QStringLiteral("files.txt")));
    // ls shows each descriptor as a link with an arrow. Finding one proves that the listing has
    // content, as the two checks for absent names below would also pass on an empty file.
    EXPECT_TRUE(files.contains(QStringLiteral(" -> "))) << files.toStdString();
    EXPECT_FALSE(files.contains(QFileInfo(tdb.Path()).fileName())) << files.toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("/firebird/"))) << files.toStdString();
}

TEST(DBNavigator, ButtonsFollowTheDataSet) {
    using B = TNavigateBtn;
    // Gives one digit for each button in enum order, 1 when enabled, to be read against the
    // letters above the first check.
    auto enabled = [](const TDBNavigator &nav) {
        QString s;
        for (int i = 0; i < NavigateBtnCount; ++i)
            s += nav.Button(B(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EntryForm f;
    //                        F P N L I D E P C R
    f.items.First();
    // On the first record First and Prior are off; on the last one Next and Last are. In between
    // all four are on.
    EXPECT_EQ(enabled(*f.nav), "0011111001");
    f.items.Next();
    EXPECT_EQ(enabled(*f.nav), "1111111001");
    f.items.Last();
    EXPECT_EQ(enabled(*f.nav), "1100111001");
    f.items.Edit();
    // Editing swaps the buttons: Edit goes off, Post and Cancel come on, and the moves stay as
    // they were on the last record.
    EXPECT_EQ(enabled(*f.nav), "1100110111");
    f.items.Cancel();
    f.items.Close();
    EXPECT_EQ(enabled(*f.nav), "0000000000");
    // Opens the table again with no records, so there is nothing to move to or delete, but Insert,
    // Edit and Refresh are on.
    f.items.CreateDataSet();
    EXPECT_EQ(enabled(*f.nav), "0000101001"); // Edit on an empty table inserts
    f.nav->SetDataSet(nullptr);
    EXPECT_EQ(enabled(*f.nav), "0000000000");
}

TEST(DBNavigator, DeleteAsksFirst) {
    ui::ScriptedUi cashier;
    EntryForm f;
    f.nav->ConfirmDelete = true;
    // Only the first question has a queued No, which keeps all five records. The second click goes
    // through without one, and the two recorded texts show that the question came up both times.
    cashier.QueueButton(ui::mbNo);
    f.nav->Button(TNavigateBtn::nbDelete)->click();
    EXPECT_EQ(f.items.RecordCount(), 5);
    f.nav->Button(TNavigateBtn::nbDelete)->click();
    EXPECT_EQ(f.items.RecordCount(), 4);
    EXPECT_EQ(cashier.Texts(), QStringList({"Delete record?", "Delete record?"}));
}
