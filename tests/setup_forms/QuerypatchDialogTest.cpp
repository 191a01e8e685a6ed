// The query patch dialog: refused without POSTOL whoever opens it, the
// folder's files listed and loaded, one confirmation naming the file and the
// count, and a failing statement named with nothing changed.
#include "devices/TillContext.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/forms/dlg_Querypatch.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test starts with PATCH_T holding the single row 1=one and with a newly written patch
// folder, so the expected rows do not depend on the order of the tests.
class QuerypatchDialogTest : public ::testing::Test {
protected:
    QuerypatchDialogTest()
        : till(TillOptions().DemoCashier()), context{*till.be, *till.su, till.su->Settings, noDevices} {
        Front().ExecSQL(S("create table PATCH_T (A integer, B varchar(10))"));
        Front().ExecSQL(S("insert into PATCH_T values (1, 'one')"));
        // The rights live in the shared settings and not in the fixture, which is why the
        // destructor clears them again.
        SysSettings().Session.UserRights = QStringList{S("POSLGI"), S("POSTOL")};
        const QString folder = till.su->Settings.Paths.AppPath + S("Querypatch/");
        // Emptied first, so files left by an earlier run cannot turn up in the list.
        QDir(folder).removeRecursively();
        // Creates the patch folder and a subfolder in one call. The subfolder is there to show
        // that the list holds files only.
        QDir().mkpath(folder + S("old"));
        // Two statements with CRLF line ends, each closed by a line of ---; the second spans two
        // lines.
        Write(
            folder + S("b_fix.sql"),
            "insert into PATCH_T values (2, 'two')\r\n---\r\nupdate PATCH_T set B = 'uno'\r\n  where A = 1\r\n---\r\n");
        // The first statement is valid and the second names a missing table, so a rollback has
        // something to undo.
        Write(folder + S("a_bad.sql"), "insert into PATCH_T values (3, 'three')\n---\nupdate NO_SUCH set B = 1\n---\n");
    }
    ~QuerypatchDialogTest() override { SysSettings().Session.UserRights.clear(); }
    // ASSERT_TRUE needs a function returning void, so it could not stand in the constructor
    // itself. A failure leaves only this function.
    static void Write(const QString &path, const char *text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TDatabase &Front() { return till.be->DBGavo; }
    // Joins the rows in order of A into one text, such as 1=one,2=two, so one comparison covers
    // the whole table.
    QString Rows() {
        return Front()
            .SelectValue(S("select list(A || '=' || B, ',') from (select A, B from PATCH_T order by A)"))
            .toString();
    }
    void Choose(TdlgQuerypatch &d, const char *name) {
        const auto items = d.lstFiles->findItems(S(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        d.lstFiles->setCurrentItem(items[0]);
        // Setting the current item from code does not emit itemClicked, so the signal is sent by
        // hand as a mouse click would.
        emit d.lstFiles->itemClicked(items[0]);
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
};

TEST_F(QuerypatchDialogTest, WithoutTheRightTheDialogNeverShows) {
    SysSettings().Session.UserRights = QStringList{S("POSLGI"), S("HARDST")};
    TdlgQuerypatch d(context);
    bool shown = false;
    // Runs only if exec() enters an event loop. It would then note the visible dialog and reject
    // it, so a missing refusal fails the test instead of hanging it.
    QTimer::singleShot(0, &d, [&] {
        shown = d.isVisible();
        d.reject();
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_FALSE(shown);
    EXPECT_EQ(script.Texts(), QStringList{S("Access Denied !")});
}

TEST_F(QuerypatchDialogTest, AChosenFileRunsAfterOneConfirmationNamingFileAndCount) {
    TdlgQuerypatch d(context);
    EXPECT_EQ(d.windowTitle(), S("Query patch"));
    EXPECT_EQ(d.mmoQuery->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(d.btnRun->text(), S("< Run >"));
    QStringList listed;
    for (int i = 0; i < d.lstFiles->count(); ++i) listed << d.lstFiles->item(i)->text();
    EXPECT_EQ(listed, (QStringList{S("a_bad.sql"), S("b_fix.sql")}));
    EXPECT_TRUE(d.mmoQuery->toPlainText().isEmpty());

    Choose(d, "b_fix.sql");
    // The CRLF ends arrive as plain line feeds, and the line break after the last separator is
    // gone.
    EXPECT_EQ(d.mmoQuery->toPlainText(),
              S("insert into PATCH_T values (2, 'two')\n---\nupdate PATCH_T set B = 'uno'\n  where A = 1\n---"));

    // Answered No, the run must stop after its one question and leave the table as it was.
    script.QueueButton(ui::mbNo);
    d.btnRun->click();
    EXPECT_EQ(Rows(), S("1=one"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Confirmation);
    EXPECT_EQ(script.messages[0].text, S("Run 2 statement(s) of b_fix.sql on the front POS database?"));

    script.Clear();
    d.btnRun->click();
    // Both statements took effect: the insert added row 2 and the update turned one into uno.
    EXPECT_EQ(Rows(), S("1=uno,2=two"));
    EXPECT_EQ(script.Texts(), (QStringList{S("Run 2 statement(s) of b_fix.sql on the front POS database?"),
                                           S("2 statement(s) of b_fix.sql committed.")}));
}

TEST_F(QuerypatchDialogTest, AFailingStatementIsNamedAndNothingChanges) {
    TdlgQuerypatch d(context);
    Choose(d, "a_bad.sql");
    d.btnRun->click();
    // Row 3 was inserted before statement 2 failed, so its absence shows that the whole file was
    // undone.
    EXPECT_EQ(Rows(), S("1=one"));
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[1].type, ui::MsgType::Error);
    // Only the beginning is compared, because the error's own wording follows the quoted
    // statement.
    EXPECT_TRUE(script.messages[1].text.startsWith(
        S("Statement 2 failed; every statement was rolled back.\r\n\r\nupdate NO_SUCH set B = 1\r\n\r\n")))
        << script.messages[1].text.toStdString();
    EXPECT_TRUE(script.messages[1].text.contains(S("NO_SUCH")));
}

TEST_F(QuerypatchDialogTest, TypedTextRunsAndBlankOrSeparatorlessTextAsksNothing) {
    TdlgQuerypatch d(context);
    // The third text is a complete statement but has no --- line after it, so it counts as nothing
    // to run, like the blank ones.
    for (const char *text : {"", "   \n  ", "insert into PATCH_T values (4, 'four')"}) {
        d.mmoQuery->setPlainText(S(text));
        d.btnRun->click();
    }
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
    d.mmoQuery->setPlainText(S("insert into PATCH_T values (4, 'four')\n---"));
    d.btnRun->click();
    // A single row 4 also shows that the same insert without its separator was not run earlier.
    EXPECT_EQ(Rows(), S("1=one,4=four"));
    EXPECT_EQ(script.messages.front().text, S("Run 1 statement(s) of the typed text on the front POS database?"));
}

} // namespace
