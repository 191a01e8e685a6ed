/*
 * Drives the database update dialog against a small Firebird database built anew for each test.
 * The fixture connects the back end to that database; a test then stores a version number and only
 * afterwards creates the dialog, which ticks the changes newer than that version. Next leads to
 * the second page, where the same button runs the ticked changes. The tests read the log list, the
 * system tables and the stored version to see what ran and what was left out.
 */
#include "platform/ui/ScriptedUi.h"
#include "shell/DbVersion.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"
#include "shell/forms/dlg_Update.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A front POS database from before the columns of the update list, but
// for the refund reference that the newest entries widen.
class UpdateDialog : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so home exists before su takes its
    // path. The domain script goes first because TMP_VERSION uses the domain D_SMALLINT.
    UpdateDialog()
        : su(home.Path()),
          tdb(QStringLiteral("UPDFRONT"),
              {TempDatabase::DbScript("domains.sql"),
               QStringLiteral("sql:CREATE TABLE TMP_VERSION (M_VERSION D_SMALLINT);"
                              "CREATE TABLE MAS_PAYMENT (M_CODE VARCHAR(20) NOT NULL PRIMARY KEY);"
                              "CREATE TABLE POS_SALES (SALES_STORE VARCHAR(6), SALES_CTRNO VARCHAR(6), "
                              "SALES_TRANSNO INTEGER, SALES_STATUS VARCHAR(2), SALES_COMPLETE VARCHAR(1), "
                              "SALES_TRANSNO_RF VARCHAR(20));"
                              "CREATE TABLE POS_SALESDTL (SDTL_STORE VARCHAR(6), SDTL_CTRNO VARCHAR(6), "
                              "SDTL_TRANSNO INTEGER, SDTL_STATUS VARCHAR(2), SDTL_TRANSNO_RF VARCHAR(20));"
                              "CREATE TABLE POS_SUBDTL (SD_STORE VARCHAR(6), SD_CTRNO VARCHAR(6), SD_TRANSNO INTEGER, "
                              "SD_STATUS VARCHAR(2));"
                              "CREATE TABLE POS_PAYMENT (PYMT_STORE VARCHAR(6), PYMT_CTRNO VARCHAR(6), "
                              "PYMT_TRANSNO INTEGER, PYMT_STATUS VARCHAR(2), PYMT_TRANSNO_RF VARCHAR(20));")}) {
        be.DBGavo.Params = {"USER NAME=SYSDBA", "PASSWORD=", "server name=" + tdb.Path()};
        be.DBGavo.Open();
    }
    // Call it once per test and before the dialog is created: TMP_VERSION starts empty and each
    // call adds a row. DB_VERSION is reopened so that it reads the new row.
    void SetVersion(int v) {
        be.DBGavo.ExecSQL("insert into TMP_VERSION (M_VERSION) values (?)", {v});
        be.DB_VERSION.Close();
        be.DB_VERSION.Open();
    }
    int Ticked(TdlgUpdate &d) {
        int n = 0;
        for (int r = 0; r < d.lstUpdate->count(); ++r) n += d.lstUpdate->item(r)->checkState() == Qt::Checked;
        return n;
    }
    // The query names no table, so a column of that name in any table counts. Firebird stores
    // unquoted names in upper case, so pass the name that way.
    bool HasColumn(const char *column) {
        return be.DBGavo
                   .SelectValue("select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME = ?",
                                {QString::fromLatin1(column)})
                   .toInt() > 0;
    }

    TempDir home;
    TSysUtil su;
    TdmFBackEnd be;
    TempDatabase tdb;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(UpdateDialog, TicksByVersionAndRunsTheTickedOnes) {
    SetVersion(12);
    TdlgUpdate d;
    EXPECT_EQ(d.windowTitle(), "Update");
    EXPECT_EQ(d.lblCurrent->text(), "Current Database Vesion : 0012");
    EXPECT_EQ(d.lblNew->text(), "New Database Update : " + ProgramDbVersion());
    EXPECT_EQ(d.lstUpdate->count(), UpdateEntries(QStringLiteral("0000")).size());
    const int later = d.lstUpdate->count() - 36; // the changes after version 15
    // Of the first 36 rows, 13 are newer than version 12; the rows after them all are.
    EXPECT_EQ(Ticked(d), 13 + later);
    EXPECT_FALSE(d.pgcPages->isTabVisible(d.pgcPages->indexOf(d.tsPage2)));
    EXPECT_FALSE(d.pgcPages->isTabVisible(d.pgcPages->indexOf(d.tsLog)));

    d.btnNext->click();
    EXPECT_EQ(d.pgcPages->currentWidget(), d.tsPage2);
    EXPECT_EQ(d.btnNext->text(), "Start");
    d.btnBack->click();
    EXPECT_EQ(d.pgcPages->currentWidget(), d.tsPage1);
    EXPECT_EQ(d.btnNext->text(), "Next >>");

    d.lstUpdate->item(31)->setCheckState(Qt::Unchecked); // SALES_CUSTOMERGSTNO
    // The later changes are to tables this small database does not have.
    for (int r = 36; r < d.lstUpdate->count(); ++r) d.lstUpdate->item(r)->setCheckState(Qt::Unchecked);
    d.btnNext->click();
    d.btnNext->click(); // Start
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // 13 ticked rows less the one unticked leave 12 lines, and the closing line makes 13. The
    // number in brackets counts the changes run, not the rows of the list.
    ASSERT_EQ(d.lstLog->count(), 13);
    EXPECT_TRUE(d.lstLog->item(0)->text().endsWith(" Updating (1) 0013............"));
    EXPECT_TRUE(d.lstLog->item(10)->text().endsWith(" Updating (11) 0014............"));
    EXPECT_TRUE(d.lstLog->item(11)->text().endsWith(" Updating (12) 0015............"));
    EXPECT_EQ(d.lstLog->item(12)->text(), "Updating [COMPLETED]");
    EXPECT_TRUE(HasColumn("SALES_CUSTOMERREGNO"));
    EXPECT_FALSE(HasColumn("SALES_CUSTOMERGSTNO"));
    EXPECT_FALSE(HasColumn("SALES_OPENMEMB_CODE"));
    // The version stored is that of the last change run, not the program's newest, since the later
    // rows were unticked.
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 15);
    EXPECT_EQ(script.LastText(), "[UPDATE] completed !");
}

TEST_F(UpdateDialog, CurrentDatabaseTicksNothing) {
    const int newest = ProgramDbVersion().toInt();
    SetVersion(newest);
    TdlgUpdate d;
    EXPECT_EQ(Ticked(d), 0);
    d.btnNext->click();
    d.btnNext->click();
    // With nothing ticked the run still completes, logs its closing line alone and leaves the
    // version as it was.
    ASSERT_EQ(d.lstLog->count(), 1);
    EXPECT_EQ(d.lstLog->item(0)->text(), "Updating [COMPLETED]");
    EXPECT_EQ(be.DBGavo.SelectValue("select M_VERSION from TMP_VERSION").toInt(), newest);
}
