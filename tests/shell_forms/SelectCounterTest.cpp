/*
 * Checks the choice of the counter that a till runs on, against the fixture's database, ini file
 * and session. A test picks a row in the dialog and confirms it; a successful switch clears the
 * old counter's connected mark, sets the new one, and updates the session and the terminal entry
 * in the ini file. The tests compare these places with each other, since a refused or failed
 * switch must not leave the new counter behind in some of them.
 */
#include "support/LoginFixture.h"

#include "platform/data/DataSetModel.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/dlg_SelCtR.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

// Adds to the login fixture the rows that the list has to leave out, and short ways to read the
// stored state.
class SelectCounter : public LoginFixture {
protected:
    SelectCounter() {
        // This till runs on C01; a back-office PC and a counter of an unknown
        // store are not offered.
        App("update mas_Workstation set m_Connect = 'T' where m_Code = 'C01'");
        App("insert into mas_Workstation (m_Store, m_Code, m_Desc, m_WsType, m_Connect) "
            "values ('S01', 'BO1', 'BACK OFFICE', 'S', 'F')");
        // The type is that of a counter, so it is the store S99 that keeps this row out of the
        // list.
        App("insert into mas_Workstation (m_Store, m_Code, m_Desc, m_WsType, m_Connect) "
            "values ('S99', 'C09', 'LOST', 'C', 'F')");
        SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "SELECT COUNTER ON STARTUP", true);
    }
    // Reads the mark from the database, not from the session, so it shows what other tills would
    // see.
    QString Connect(const char *code) {
        return be->dbGavAppData
            .SelectValue("select m_Connect from mas_Workstation where m_Code = ?", {QString::fromLatin1(code)})
            .toString();
    }
    QString Terminal() const {
        return SysSettings().Paths.KelvIniFile->ReadString("TERMINAL SETTING", "STORE / TERMINAL / DESCRIPTION", "");
    }
    static void Pick(TdlgSelCtR &d, int row) { d.grdCounter->selectRow(row); }
};

} // namespace

TEST_F(SelectCounter, ListsTheCountersWithTheirStore) {
    TdlgSelCtR d;
    EXPECT_EQ(d.windowTitle(), "Select Counter...");
    TDataSetModel *m = d.Model();
    // C01 and C02 remain of the four rows. An ASSERT, because the cells below are read by row.
    ASSERT_EQ(m->rowCount(), 2);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Store", "Description", "Counter", "Counter Desc", "Connected"}));
    EXPECT_EQ(m->index(0, 1).data().toString(), "GAVO DEMO MART");
    EXPECT_EQ(m->index(1, 2).data().toString(), "C02");
    // The Connected column shows its value as a check box, so it is read by the check state role
    // and not as text.
    EXPECT_EQ(m->index(0, 4).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(m->index(1, 4).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    d.qryCounter.First();
    EXPECT_EQ(d.qryCounter.FieldByName("REGION")->AsString(), "CENTRAL");
    EXPECT_TRUE(d.chkSelectOnStartup->isChecked());
}

TEST_F(SelectCounter, SwitchingFreesTheOldCounterAndRegistersTheNew) {
    TdlgSelCtR d;
    // Row 1 is C02; row 0 is C01, the counter in use.
    Pick(d, 1);
    d.chkSelectOnStartup->setChecked(false);
    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join('\n').toStdString();
    EXPECT_EQ(Connect("C01"), "F");
    EXPECT_EQ(Connect("C02"), "T");
    EXPECT_EQ(Terminal(), "S01,C02,COUNTER 2,POS,GAVO DEMO MART");
    EXPECT_FALSE(SysSettings().Paths.KelvIniFile->ReadBool("FRONT POS SETTING", "SELECT COUNTER ON STARTUP", true));
    EXPECT_EQ(su->CounterCode, "C02");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.StoreDescription, "GAVO DEMO MART");
    // The switch also registers the counter in the other database, under its store and code.
    EXPECT_EQ(be->DBGavo.SelectValue("select CTR_DESC from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C02'")
                  .toString(),
              "COUNTER 2");
}

TEST_F(SelectCounter, ACounterInUseAsksFirst) {
    const QString before = Terminal();
    // A small t counts as connected as well, so the comparison must not depend on case.
    App("update mas_Workstation set m_Connect = 't' where m_Code = 'C02'");
    TdlgSelCtR d;
    Pick(d, 1);
    // Queued before the click because the question is asked, and answered, inside OKClick.
    script.QueueButton(ui::mbCancel);
    d.OKClick();
    // Cancel leaves the dialog open, and C01 is still marked below: the question comes before the
    // old counter is freed.
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(script.LastText(),
              "Terminal Currently Active,\r\nSharing Terminal May Cause Posting Error ! Continue ? ");
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C01");
    EXPECT_EQ(Connect("C01"), "T");
    EXPECT_EQ(Terminal(), before);

    script.QueueButton(ui::mbOK);
    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C02");
    EXPECT_EQ(Connect("C01"), "F");
}

TEST_F(SelectCounter, EnterInTheGridTakesTheCounterTheBackEndAskedFor) {
    TCounterSelectionDialog dialog(nullptr);
    // SelectTerminal blocks while the dialog is open, so the key press is queued first and runs
    // from the dialog's event loop.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TdlgSelCtR *>(w); d && d->isVisible()) {
                Pick(*d, 1);
                d->grdCounter->setFocus();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(d->grdCounter, &enter);
                // If Enter did not close the dialog, Cancel does, so that the test fails on the
                // checks below instead of hanging.
                if (d->isVisible()) d->btnCancel->click();
            }
    });
    be->SelectTerminal(true, dialog);
    EXPECT_EQ(SysSettings().Session.TerminalInfo.Terminal, "C02");
    EXPECT_EQ(Connect("C02"), "T");
}

TEST_F(SelectCounter, AFailedMarkLeavesNoCounter) {
    // Starts without a counter, so the empty store and terminal below cannot be confused with
    // values left by the fixture.
    SysSettings().Session.TerminalInfo = TTerminalInfo{};
    const QString before = Terminal();
    TdlgSelCtR d;
    Pick(d, 1);
    // Added after the list is loaded and the row picked, so that the trouble arises at the click
    // and not while the dialog opens.
    App("alter table mas_Workstation add constraint CK_NO_TAKE check (m_Connect <> 'T')");
    d.OKClick();
    EXPECT_EQ(d.result(), 0);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_TRUE(SysSettings().Session.TerminalInfo.Store.isEmpty());
    EXPECT_TRUE(SysSettings().Session.TerminalInfo.Terminal.isEmpty());
    EXPECT_EQ(Terminal(), before);
}
