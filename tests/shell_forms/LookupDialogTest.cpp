/*
 * Drives the lookup dialog through its modal window, first on a seven-row database table and then,
 * behind a combo, on in-memory datasets. Execute and DropDown do not return until the window
 * closes, so a test queues its actions with OnWindow beforehand, and those actions must end by
 * closing the window. Results are read from the dialog, the query or the combo afterwards, while
 * the scripted UI keeps the messages shown. A lookup borrows the caller's query, so the tests also
 * check that its statement and open state come back.
 */
#include "platform/forms/LookupComp.h"

#include "platform/data/DBDataSet.h"
#include "platform/ui/ScriptedUi.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Acts on the lookup window once it is shown.
void OnWindow(std::function<void(TfrmLookupDlg &)> act) {
    // The zero timer fires once the dialog's own event loop runs. The action is copied into the
    // timer, but locals it captures by reference must outlive the Execute call. Returning after
    // the first match ends the walk, since the action may have closed the window.
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmLookupDlg *>(w); d && d->isVisible()) return act(*d);
    });
}
// Sets the match mode before searching, as the same text can give different rows: "ALF" finds
// nothing at the beginning of a description but two rows as a partial match.
void Search(TfrmLookupDlg &d, const QString &text, bool partial) {
    (partial ? d.rbPartialMatch : d.rbBeginMatch)->setChecked(true);
    d.edtSearchChr->setText(text);
    // setText does not emit textEdited, which Qt keeps for edits by the user, so it is emitted by
    // hand to make the text count as typed.
    emit d.edtSearchChr->textEdited(text);
    d.Search();
}

// A click of the left button at that point of the widget, as the cashier's.
void Click(QWidget *w, const QPoint &at) {
    // The point is in the widget's own coordinates; for a grid that means its viewport.
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The last button argument is the state after the event, so the left button is held in the
    // press and no longer in the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}
void PressEnter(QWidget *w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &press);
}

class LookupDb : public ::testing::Test {
protected:
    LookupDb()
        : tdb(QStringLiteral("LOOKDB"),
              {QStringLiteral(
                  "sql:CREATE TABLE MAS_SHIFT (M_CODE VARCHAR(10) NOT NULL PRIMARY KEY, M_DESC VARCHAR(40));")}) {
        // Near twins expose wildcards: as a LIKE pattern "50%" would also find S3 beside S2, and
        // "a_b" would find S5 beside S4. The apostrophe tests quoting and the umlaut tests case
        // folding beyond ASCII.
        const char *rows[][2] = {{"S1", "O'Brien shift"}, {"S2", "Half 50% off"}, {"S3", "Half 50x off"},
                                 {"S4", "a_b night"},     {"S5", "axb night"},    {"S6", "Überstunden"},
                                 {"S7", "Late ab"}};
        for (auto &r : rows)
            tdb.Db().ExecSQL(QStringLiteral("insert into MAS_SHIFT values (?, ?)"),
                             {QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
        q.SetDatabase(&tdb.Db());
        q.SetSQL(QStringLiteral("SELECT * FROM MAS_SHIFT ORDER BY M_CODE"));
        dlg.LookupTable = &q;
        dlg.SetSelected({QStringLiteral("M_DESC#9 30 #9DESCRIPTION"), QStringLiteral("M_CODE#9 10 #9CODE")});
    }
    // Searches on M_DESC and returns the codes listed.
    QStringList Codes(TfrmLookupDlg &d) {
        QStringList l;
        // The column is found by field name because M_DESC is listed ahead of M_CODE.
        for (int r = 0; r < d.Model()->rowCount(); ++r)
            l << d.Model()->index(r, d.Model()->ColumnOfField(QStringLiteral("M_CODE"))).data().toString();
        return l;
    }
    // Members are destroyed in reverse order, so the dialog goes before the query it points to,
    // and the query before its database. Keep this order.
    TempDatabase tdb;
    TQuery q;
    TLookupDialog dlg;
    ui::ScriptedUi ui;
};
} // namespace

TEST_F(LookupDb, TypedTextIsFoundLiterally) {
    struct Case {
        const char *text;
        bool partial;
        QStringList codes;
    } cases[] = {
        {"o'brien", false, {"S1"}}, {"50%", true, {"S2"}},         {"a_b", false, {"S4"}}, {"überst", false, {"S6"}},
        {"ab", true, {"S7"}},       {"half", false, {"S2", "S3"}}, {"ALF", false, {}},     {"ALF", true, {"S2", "S3"}},
    };
    std::vector<QStringList> seen;
    OnWindow([&](TfrmLookupDlg &d) {
        for (auto &c : cases) {
            Search(d, QString::fromUtf8(c.text), c.partial);
            seen.push_back(Codes(d));
        }
        d.btnCancel->click();
    });
    EXPECT_FALSE(dlg.Execute());
    // The loop below runs over what was seen, so a short list would leave cases unchecked without
    // a failure.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].codes) << cases[i].text;
    // The query is back to its own statement and state.
    EXPECT_EQ(q.SQL(), QStringLiteral("SELECT * FROM MAS_SHIFT ORDER BY M_CODE"));
    // The query was not open before the lookup, so it must not be left open; the next test covers
    // one that was.
    EXPECT_FALSE(q.Active());
}

TEST_F(LookupDb, SecondEnterPicksAndCancelKeepsThePick) {
    q.Open();
    OnWindow([&](TfrmLookupDlg &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lookup"));
        EXPECT_TRUE(d.btnUser1->isHidden());
        // "night" lists S4 and S5, so picking the first gives S4.
        Search(d, QStringLiteral("night"), true);
        d.Search(); // same text again: picks the first of the list
    });
    ASSERT_TRUE(dlg.Execute());
    // The field name is matched without regard to case; an unknown name gives an invalid value, as
    // the next check shows.
    EXPECT_EQ(dlg.ResultValue(QStringLiteral("m_code")), QVariant(QStringLiteral("S4")));
    EXPECT_FALSE(dlg.ResultValue(QStringLiteral("NOPE")).isValid());
    // The open query is reopened on its statement and positioned on the pick.
    EXPECT_TRUE(q.Active());
    // All seven rows again, not just the two that the search had listed.
    EXPECT_EQ(q.RecordCount(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("M_CODE"))->AsString(), QStringLiteral("S4"));

    OnWindow([](TfrmLookupDlg &d) { d.btnCancel->click(); });
    EXPECT_FALSE(dlg.Execute());
    // The cancelled run returns false but leaves the earlier pick readable, so callers must test
    // what Execute returns.
    EXPECT_EQ(dlg.ResultValue(QStringLiteral("M_CODE")), QVariant(QStringLiteral("S4")));
}

// The row the cashier clicks is the one taken: by OK, by Enter in the grid,
// and by a second Enter in the search edit after the list was searched.
TEST_F(LookupDb, TheRowClickedIsTheRowPicked) {
    const auto enterInEdit = [](TfrmLookupDlg &d) {
        d.edtSearchChr->setFocus();
        PressEnter(d.edtSearchChr);
    };
    const auto nothing = [](TfrmLookupDlg &) {};
    // The row counts within the list as it stands after "before" has run. In the last case "half"
    // leaves S2 and S3, so row 1 is S3, and an Enter that took the first row would wrongly give
    // S2.
    struct Case {
        const char *name;
        int row;
        std::function<void(TfrmLookupDlg &)> before, pick;
    } cases[] = {
        {"OK button", 2, nothing, [](TfrmLookupDlg &d) { d.btnOK->click(); }},
        {"Enter in the grid", 4, nothing, [](TfrmLookupDlg &d) { PressEnter(d.grdLookup); }},
        {"Enter again in the edit, nothing typed", 5, enterInEdit, enterInEdit},
        {"Enter again in the edit, a text searched", 1,
         [](TfrmLookupDlg &d) { Search(d, QStringLiteral("half"), false); }, enterInEdit},
    };
    for (const Case &c : cases) {
        QString clicked;
        OnWindow([&](TfrmLookupDlg &d) {
            c.before(d);
            const QModelIndex cell = d.Model()->index(c.row, 0);
            // visualRect answers in viewport coordinates, so the click goes to the viewport and
            // not to the grid itself.
            Click(d.grdLookup->viewport(), d.grdLookup->visualRect(cell).center());
            // Read before the pick, which closes the window. Taking the code from the model keeps
            // the test independent of the list's order.
            clicked = d.Model()->index(c.row, d.Model()->ColumnOfField(QStringLiteral("M_CODE"))).data().toString();
            c.pick(d);
        });
        ASSERT_TRUE(dlg.Execute()) << c.name;
        // Without this, an empty code and an empty result would compare equal and pass.
        EXPECT_FALSE(clicked.isEmpty()) << c.name;
        EXPECT_EQ(dlg.ResultValue(QStringLiteral("M_CODE")).toString(), clicked) << c.name;
    }
}

TEST_F(LookupDb, MissingTableOrEmptyDataset) {
    // Both failures report a message and return without waiting for a window, so no action is
    // queued here.
    TLookupDialog none;
    EXPECT_FALSE(none.Execute());
    EXPECT_EQ(ui.LastText(), QStringLiteral("No lookup table specified !"));
    q.SetSQL(QStringLiteral("SELECT * FROM MAS_SHIFT WHERE M_CODE = 'none'"));
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(ui.LastText(), QStringLiteral("No Record Found !"));
}

TEST(LookupMem, LocatesInAnyDatasetAndTheComboTakesTheField) {
    ui::ScriptedUi ui;
    TMemTable items;
    items.FieldDefs = {{QStringLiteral("CODE"), TFieldType::ftString, 8},
                       {QStringLiteral("NAME"), TFieldType::ftString, 20}};
    items.CreateDataSet();
    for (auto [c, n] : {std::pair{"A1", "Apple"}, {"B2", "Banana"}, {"C3", "Cherry"}}) {
        items.Append();
        items.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromUtf8(c));
        items.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(n));
        items.Post();
    }
    TMemTable sale;
    sale.FieldDefs = {{QStringLiteral("ITEM"), TFieldType::ftString, 8}};
    sale.CreateDataSet();
    // Left unposted on purpose of the test: the new sale record is still being edited when the
    // combo writes the picked code into ITEM.
    sale.Append();

    TLookupComboDg combo;
    combo.DataSource = &sale;
    combo.DataField = QStringLiteral("ITEM");
    combo.DropDown();
    EXPECT_EQ(ui.LastText(), QStringLiteral("No lookup table/lookup field specified !"));
    combo.LookupTable = &items;
    combo.LookupField = QStringLiteral("CODE");
    // Starts false, so the later check fails both when the callback never runs and when it reports
    // no change.
    bool closedUpWith = false;
    combo.OnCloseUp = [&](TLookupComboDg *, TDataSet *fill, bool modified) {
        EXPECT_EQ(fill, &sale);
        closedUpWith = modified;
    };
    OnWindow([&](TfrmLookupDlg &d) {
        // Choosing to search by NAME also brings that column to the front, which the heading of
        // column 0 confirms.
        d.ChooseSearchBy(d.cboSearchBy->findData(QStringLiteral("NAME")));
        EXPECT_EQ(d.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        Search(d, QStringLiteral("zzz"), true);
        // The failed search for "zzz" leaves the window usable. "err" occurs only in "Cherry", so
        // OK takes C3.
        Search(d, QStringLiteral("err"), true);
        d.PressOK();
    });
    combo.DropDown();
    EXPECT_TRUE(ui.Texts().contains(QStringLiteral("Name zzz Not Found !")));
    EXPECT_TRUE(closedUpWith);
    // The search ran on NAME, but the value handed over is that of LookupField, CODE; it goes to
    // the combo's text and to the sale's ITEM field alike.
    EXPECT_EQ(combo.text(), QStringLiteral("C3"));
    EXPECT_EQ(sale.FieldByName(QStringLiteral("ITEM"))->AsString(), QStringLiteral("C3"));
    // The text came from a pick, so it must not count as typed.
    EXPECT_FALSE(combo.Typed());
}
