// Query patches on the front POS database of a demo till: the separator
// rule, the folder and its files, one transaction per run, and the audit
// roll's line either way.
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/QueryPatch.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(QueryPatchStatements, OnlyALineOfExactlyThreeHyphensEndsAStatement) {
    struct Case {
        const char *what;
        QStringList lines;
        QStringList statements;
    };
    // The separator is looked for in the raw line, and blanks are trimmed from each line
    // afterwards. So " --- " does not split, yet appears as "---" inside its statement. Trimming
    // is by line and not over the joined text: the blank third line of the first case stays as the
    // final newline in "update T\nset A = 1\n".
    const Case cases[] = {
        {"one statement over lines, trimmed", {"  update T", "\tset A = 1  ", "", "---"}, {"update T\nset A = 1\n"}},
        {"hyphens with blanks belong to the statement",
         {"select 1", " --- ", "from X", "---"},
         {"select 1\n---\nfrom X"}},
        {"two in a row give an empty statement", {"delete from T", "---", "---"}, {"delete from T", ""}},
        {"a text beginning with the separator", {"---", "delete from T", "---"}, {"", "delete from T"}},
        {"no separator runs nothing", {"delete from T", "delete from U"}, {}},
        {"what follows the last separator never runs", {"delete from T", "---", "delete from U"}, {"delete from T"}},
        {"four hyphens are no separator", {"delete from T", "----"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TQueryPatch::Statements(c.lines), c.statements);
    }
}

class QueryPatchTest : public ::testing::Test {
protected:
    // context is built from till and noDevices, so both are declared before it. Each test starts
    // with the single row 1=one.
    QueryPatchTest() : till(TillOptions().DemoCashier()), context{*till.be, *till.su, till.su->Settings, noDevices} {
        Front().ExecSQL(S("create table PATCH_T (A integer, B varchar(10))"));
        Front().ExecSQL(S("insert into PATCH_T values (1, 'one')"));
    }
    TDatabase &Front() { return till.be->DBGavo; }
    // Shows the table as text, such as "1=uno,2=two". Only keys 1 to 5 are looked up, and a key
    // without a row or with a null B is left out, so test rows must stay in that range.
    QString Rows() {
        QStringList rows;
        for (int a = 1; a <= 5; ++a) {
            const QVariant b = Front().SelectValue(S("select B from PATCH_T where A = ?"), {a});
            if (!b.isNull()) rows << QString::number(a) + S("=") + b.toString();
        }
        return rows.join(S(","));
    }
    // The roll is in the same database that the patches change, so the line about a failed run
    // must not be part of the transaction that is rolled back.
    QString AuditRoll() {
        return Front()
            .SelectValue(S("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'"))
            .toString();
    }
    // Expected digest in lower-case hex, taken over the UTF-8 bytes of the whole text as given to
    // Run.
    static QString Sha(const QString &text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
};

TEST_F(QueryPatchTest, ARunCommitsEveryStatementAndNotesItOnTheAuditRoll) {
    TQueryPatch patch(context);
    // The last insert has no separator after it, so it is not run: the count is 2 and no row 3
    // appears. The digest on the roll still covers the whole text, that insert included.
    const QString text = S("insert into PATCH_T values (2, 'two')\n---\nupdate PATCH_T\n  set B = 'uno'\nwhere A = 1\n"
                           "---\ninsert into PATCH_T values (3, 'never')");
    const auto out = patch.Run(S("fix.sql"), text);
    ASSERT_TRUE(out.Committed) << out.Error.toStdString();
    EXPECT_EQ(out.Count, 2);
    EXPECT_EQ(Rows(), S("1=uno,2=two"));
    EXPECT_TRUE(
        AuditRoll().contains(S("Query patch fix.sql by C01: 2 statement(s), SHA-256 ") + Sha(text) + S(", committed")))
        << AuditRoll().toStdString();
}

// The first statement that fails rolls back those before it and is named.
TEST_F(QueryPatchTest, AFailingStatementChangesNothingAndIsNamed) {
    // failed counts statements from 1, and statement is the text as split and trimmed, not as
    // typed.
    struct Case {
        const char *what;
        const char *text;
        int failed;
        const char *statement;
    };
    // An empty statement is a failure and is not skipped: with two separators in a row the insert
    // runs as number 1 and the empty one fails as number 2. In the last case the blanks around the
    // hyphens join both inserts into one statement, which fails as number 1.
    const Case cases[] = {
        {"an unknown table",
         "update PATCH_T set B = 'x'\n---\ninsert into NO_SUCH values (1)\n---\n"
         "insert into PATCH_T values (4, 'four')\n---",
         2, "insert into NO_SUCH values (1)"},
        {"two separators in a row", "insert into PATCH_T values (2, 'two')\n---\n---\n", 2, ""},
        {"a text beginning with the separator", "---\ninsert into PATCH_T values (2, 'two')\n---", 1, ""},
        {"a separator with blanks is part of the statement",
         "insert into PATCH_T values (2, 'two')\n --- \ninsert into PATCH_T values (3, 'three')\n---", 1,
         "insert into PATCH_T values (2, 'two')\n---\ninsert into PATCH_T values (3, 'three')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQueryPatch patch(context);
        const auto out = patch.Run(S("bad.sql"), S(c.text));
        EXPECT_FALSE(out.Committed);
        EXPECT_EQ(out.FailedNumber, c.failed);
        EXPECT_EQ(out.FailedStatement, S(c.statement));
        EXPECT_FALSE(out.Error.isEmpty());
        // All cases share one database, so each rollback must restore the fixture's row for the
        // next. In the first case statement 1 had already set B to 'x'.
        EXPECT_EQ(Rows(), S("1=one"));
        // The count is taken from the outcome itself, so this checks that roll and outcome agree,
        // not which number a failed run reports.
        EXPECT_TRUE(AuditRoll().contains(S("Query patch bad.sql by C01: ") + QString::number(out.Count) +
                                         S(" statement(s), SHA-256 ") + Sha(S(c.text)) +
                                         S(", rolled back at statement ") + QString::number(c.failed) + S(": ")))
            << AuditRoll().toStdString();
    }
    // The database is still usable after the rollbacks.
    TQueryPatch patch(context);
    EXPECT_TRUE(patch.Run(S("ok.sql"), S("insert into PATCH_T values (5, 'five')\n---")).Committed);
    EXPECT_EQ(Rows(), S("1=one,5=five"));
}

TEST_F(QueryPatchTest, TheFolderIsMadeAndListsItsPlainFilesOnly) {
    TQueryPatch patch(context);
    const QString folder = patch.Folder();
    EXPECT_EQ(folder, till.su->Settings.Paths.AppPath + S("Querypatch/"));
    // The folder may already exist at this point. Without it the list is empty and nothing is
    // thrown.
    QDir(folder).removeRecursively();
    EXPECT_TRUE(patch.FileNames().isEmpty());
    patch.MakeFolder();
    ASSERT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(patch.FileNames().isEmpty());

    QDir(folder).mkdir(S("sub"));
    for (const char *name : {"b.sql", "a.txt", ".hidden"}) {
        QFile f(folder + S(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written with CR LF. LoadFile must drop both characters, since a line left as "---" plus
        // a CR would no longer be a separator. f is flushed and closed when it goes out of scope,
        // before anything reads it.
        f.write("update PATCH_T set B = 'x'\r\n---\r\n");
    }
    // This file really exists, so the refusal of "../outside.sql" below cannot come from a file
    // that is not there.
    QFile outside(QDir(till.su->Settings.Paths.AppPath).filePath(S("outside.sql")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("drop table PATCH_T\n---\n");
    outside.close();

    // Sorted by name, with the hidden file included and the subfolder left out.
    EXPECT_EQ(patch.FileNames(), (QStringList{".hidden", "a.txt", "b.sql"}));
    EXPECT_EQ(patch.LoadFile(S("b.sql")), (QStringList{"update PATCH_T set B = 'x'", "---"}));
    // A path out of the folder, a subfolder, an empty name, an absolute path and a name not
    // present all end in the same exception type.
    for (const char *name : {"../outside.sql", "sub", "", "/etc/passwd", "missing.sql"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(patch.LoadFile(S(name)), EPosError);
    }
}

TEST_F(QueryPatchTest, AFolderThatCannotBeMadeIsNamed) {
    // A file where the folder should be.
    TQueryPatch patch(context);
    QDir(patch.Folder()).removeRecursively();
    // Chopping the final slash gives the file the folder's own name. The folder had to be removed
    // first to free that name.
    QFile blocker(patch.Folder().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        patch.MakeFolder();
        // Reached only if MakeFolder returns normally; without it a folder error that went
        // unreported would pass.
        FAIL() << "made";
    } catch (const EPosError &e) {
        // The message keeps the folder's trailing slash.
        EXPECT_EQ(e.Message(), S("Cannot Create ") + patch.Folder());
    }
    EXPECT_TRUE(patch.FileNames().isEmpty());
}

} // namespace
