// The CRM wizards on screen: their pages and buttons, the server list's
// editor under the right HARDST, and the main menu's way in.
#include "platform/Latin1.h"
#include "support/MenuFixture.h"

#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "promotions/forms/CrmServerPanel.h"
#include "promotions/forms/dlg_CRM_Download.h"
#include "promotions/forms/dlg_CRM_Upload.h"
#include "shell/u_SysUtil.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the upload and download wizards by calling their click handlers and reading the widgets
// back, while a scripted UI records and answers the message boxes. The first fixture writes a
// server list of three entries into a temporary folder; the wizards work from that list and a
// local folder, so a step is checked through the page number, the ini file, the files on disk and
// the database. Sale rows and the upload's close date share this one fixed day. One test repoints
// the first entry at a live FTP server. The menu tests use a second fixture and reach the wizards
// through the main menu's actions.
const QDate kDay(2026, 12, 15);

// The harness is built in SetUp rather than in the constructor, so Stock() may be called only from
// there until TearDown; before and after that the pointer behind it is null.
class CrmWizards : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<TillHarness>(TillOptions{}.DemoCashier());
        // Starting without payments makes MemberSale the one source of member sales, which the
        // upload test needs when it expects its first "Next" with a server to find none.
        Stock().ExecSQL(S("delete from POS_PAYMENT"));
        QDir().mkpath(Upload());
        QDir().mkpath(Download());
        TIniFile ini(Ini());
        // COUNT has to agree with the sections written below, FTP01 to FTP03. The panel takes its
        // next id from this list, so a new entry becomes 04.
        ini.WriteString(S("FTP"), S("COUNT"), S("3"));
        for (const char *n : {"01", "02", "03"}) {
            const QString sec = S("FTP") + S(n);
            ini.WriteString(sec, S("FTP_SERVER_DESC"), S("Server ") + S(n));
            // Nobody listens there: a transfer fails at once.
            ini.WriteString(sec, S("FTP_SERVER_ADDRESS"), S("127.0.0.1:1"));
            ini.WriteString(sec, S("FTP_SERVER_USERNAME"), S("shop"));
            // The password differs per entry, so a test can search a log for the secret of exactly
            // the server it selected.
            ini.WriteString(sec, S("FTP_SERVER_PASSWORD"), S("Secret-") + S(n));
            ini.WriteString(sec, S("FTP_SERVER_LOCATION"), S("/crm"));
        }
        // The tests start with the right to edit the list; the one that needs a refusal replaces
        // it.
        Rights(S("HARDST"));
    }
    void TearDown() override {
        // The rights sit in settings reached through a global call, so they are emptied here to
        // keep them from reaching the next test.
        SysSettings().Session.UserRights.clear();
        h.reset();
    }
    // Replaces the whole list with a single string. That string may hold several codes separated
    // by blanks, as in "POSLGI POSEND".
    static void Rights(const QString &rights) { SysSettings().Session.UserRights = QStringList{rights}; }
    TDatabase &Stock() { return h->be->dbGavStkData; }
    QString Ini() const { return dir.File(S("Crm_Ftp.ini")); }
    QString Upload() const { return dir.File(S("Upload")); }
    QString Download() const { return dir.File(S("Download")); }
    // Gives the file as raw bytes, so comparing two calls shows any change at all, including order
    // and spacing. A file that cannot be opened gives an empty array.
    QByteArray IniBytes() const {
        QFile f(Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes a payment row that carries a customer id, without a sales header. That is enough for
    // the upload to find a member sale for store S01 on kDay. The sequence number is fixed at 1,
    // so each call in a test needs its own transaction number.
    void MemberSale(int trans, double paid) {
        Stock().ExecSQL(S("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                          "PYMT_PAYBYCODE, PYMT_ACTPAID, PYMT_CUSTID, PYMT_CLOSEDATE) "
                          "values ('S01', 'C01', ?, 1, 'NS', 'CS', ?, 'M001', ?)"),
                        {trans, paid, QDateTime(kDay, QTime(0, 0))});
    }
    // The close date is set after construction so that "Next" looks for the same day MemberSale
    // writes.
    std::unique_ptr<TdlgCRM_Upload> MakeUpload() {
        auto dlg = std::make_unique<TdlgCRM_Upload>(Stock(), S("S01"), Ini(), Upload());
        dlg->dtpCloseDate->setDate(kDay);
        return dlg;
    }
    // Keeps the order of the list widget, so comparing the result also checks how the wizard sorts
    // its files.
    static QStringList Items(QListWidget *list, bool tickedOnly = false) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (!tickedOnly || list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
        return out;
    }

    // Members are destroyed in reverse order: the folder and the script outlive the harness even
    // if TearDown did not release it.
    TempDir dir;
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> h;
};

} // namespace

TEST_F(CrmWizards, TheUploadWalksFromTheServersToTheFilesAndTheLog) {
    // B is written before A, so finding A first later on shows an order made by the wizard.
    // OTHER.txt lacks the POST_ prefix and must not turn up among the ticked files.
    dir.Write(S("Upload/POST_B.txt"), "b");
    dir.Write(S("Upload/POST_A.txt"), "a");
    dir.Write(S("Upload/OTHER.txt"), "o");
    auto dlg = MakeUpload();
    EXPECT_EQ(dlg->windowTitle(), S("CRM Upload"));
    EXPECT_EQ(dlg->CurrentPage(), 1);
    EXPECT_EQ(dlg->edtStore->text(), S("S01"));
    EXPECT_EQ(dlg->Servers->lvServers->topLevelItemCount(), 3);
    EXPECT_EQ(dlg->Servers->lvServers->topLevelItem(1)->text(2), S("127.0.0.1:1:shop"));
    // isVisibleTo asks whether the panel would show if the dialog did, so the check works without
    // putting the dialog on screen.
    EXPECT_FALSE(dlg->Servers->pnlEdit->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->btnBack->isEnabled());
    EXPECT_TRUE(dlg->btnNext->isEnabled());
    EXPECT_FALSE(dlg->Servers->btnSave->isEnabled());
    EXPECT_FALSE(dlg->Servers->btnCancel->isEnabled());

    // No server chosen: "Next" does nothing.
    dlg->NextClick();
    EXPECT_EQ(dlg->CurrentPage(), 1);

    // No member sales that day: told, and back on page 1.
    ASSERT_TRUE(dlg->Servers->SelectRow(S("02")));
    dlg->NextClick();
    EXPECT_EQ(dlg->CurrentPage(), 1);
    // The text is compared whole, including its unusual line breaks and the day-first form of
    // kDay.
    EXPECT_EQ(script.LastText(),
              S("Record For Member Sales Not Found !\n\r\n\r OutletStore:S01 Close Date:15/12/2026"));

    // Server 02 is still selected from the refused attempt, so one payment is all that is missing
    // for the same click to reach page 2.
    MemberSale(1, 7.5);
    dlg->NextClick();
    ASSERT_EQ(dlg->CurrentPage(), 2);
    // Moving to page 2 also stores the day's total: the single payment of 7.5 becomes the grand
    // total, under the date written as yyyymmdd text.
    EXPECT_EQ(Stock()
                  .SelectValue(S("select SALESGRANDTOTAL from POS_REVENUE where OUTLETCODE = 'S01' and "
                                 "CLOSEDATE = '20261215'"))
                  .toDouble(),
              7.5);
    EXPECT_EQ(Items(dlg->lstFiles, true), (QStringList{S("POST_A.txt"), S("POST_B.txt")}));
    EXPECT_EQ(dlg->lblStatus->text(), S("<End>"));
    // Page 2 offers no way back; "Back" returns on page 3.
    EXPECT_FALSE(dlg->btnBack->isEnabled());
    EXPECT_TRUE(dlg->btnNext->isEnabled());

    // The transfer fails (nobody listens): every file stays, page 3 tells,
    // and the password shows nowhere.
    dlg->lstFiles->item(1)->setCheckState(Qt::Unchecked);
    // Item 1 is POST_B.txt, because the list is sorted, so unticking it leaves POST_A.txt alone.
    EXPECT_EQ(dlg->TickedFiles(), QStringList{S("POST_A.txt")});
    // The click returns when the transfer has ended, so page and log can be read straight away.
    dlg->NextClick();
    EXPECT_EQ(dlg->CurrentPage(), 3);
    const QString log = dlg->mmoLog->toPlainText();
    EXPECT_TRUE(log.contains(S("POST_A.txt"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S("Failed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(S("Secret-02"))) << log.toStdString();
    EXPECT_FALSE(log.contains(S("POST_B.txt"))) << "unticked files are not sent";
    // A file leaves the upload folder only after it was sent, so a failed transfer can be tried
    // again.
    EXPECT_TRUE(QFile::exists(dir.File(S("Upload/POST_A.txt"))));
    EXPECT_TRUE(QFile::exists(dir.File(S("Upload/POST_B.txt"))));
    EXPECT_TRUE(dlg->btnBack->isEnabled());
    EXPECT_FALSE(dlg->btnNext->isEnabled());
    EXPECT_TRUE(dlg->btnClose->isEnabled());
    // "Back" skips page 2 and returns to the server list.
    dlg->BackClick();
    EXPECT_EQ(dlg->CurrentPage(), 1);
}

TEST_F(CrmWizards, TheEditorChangesTheListWithTheRight) {
    auto dlg = MakeUpload();
    TCrmServerPanel &p = *dlg->Servers;
    p.NewClick();
    ASSERT_TRUE(p.Editing());
    EXPECT_TRUE(p.pnlEdit->isVisibleTo(dlg.get()));
    // With three entries the next id is 04. It names the ini section, so the user may not change
    // it.
    EXPECT_EQ(p.edtServerId->text(), S("04"));
    EXPECT_TRUE(p.edtServerId->isReadOnly());
    EXPECT_EQ(p.edtPassword->echoMode(), QLineEdit::Password);
    // Editing locks the wizard's own navigation as well as the list buttons, so the page cannot be
    // left with an entry half entered. "Back" is off on page 1 in any case.
    for (QPushButton *b : {dlg->btnBack, dlg->btnNext, p.btnNew, p.btnModify, p.btnClear})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QPushButton *b : {p.btnSave, p.btnCancel}) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    p.edtDescription->setText(S("New one"));
    p.edtAddress->setText(S("crm.example"));
    p.edtUserName->setText(S("u"));
    p.edtPassword->setText(S("pw4"));
    p.edtLocation->setText(S("/up"));
    p.chkTlsRequired->setChecked(true);
    p.SaveClick();
    EXPECT_FALSE(p.Editing());
    EXPECT_FALSE(p.pnlEdit->isVisibleTo(dlg.get()));
    EXPECT_TRUE(dlg->btnNext->isEnabled());
    ASSERT_EQ(p.lvServers->topLevelItemCount(), 4);
    EXPECT_EQ(p.lvServers->topLevelItem(3)->text(1), S("New one"));
    // The reader is created after the save, so it sees what reached the file: the count went from
    // 3 to 4 and the tick became the text TLS_REQUIRED.
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString(S("FTP"), S("COUNT"), S("")), S("4"));
    EXPECT_EQ(ini.ReadString(S("FTP04"), S("FTP_SERVER_PASSWORD"), S("")), S("pw4"));
    EXPECT_EQ(ini.ReadString(S("FTP04"), S("FTP_SERVER_SECURITY"), S("")), S("TLS_REQUIRED"));

    // "Modify" fills the fields; "Cancel" writes nothing.
    ASSERT_TRUE(p.SelectRow(S("02")));
    p.ModifyClick();
    ASSERT_TRUE(p.Editing());
    EXPECT_EQ(p.edtPassword->text(), S("Secret-02"));
    EXPECT_EQ(p.edtPassword->echoMode(), QLineEdit::Password);
    p.edtDescription->setText(S("changed"));
    // Taken after "Modify" and the changed field, so it also shows that neither of them writes
    // before "Save". The same bytes serve for the refused "Clear" below.
    const QByteArray before = IniBytes();
    p.CancelClick();
    EXPECT_FALSE(p.Editing());
    EXPECT_EQ(IniBytes(), before);

    // "Clear" asks; No leaves the entry, Yes empties it and tells.
    ASSERT_TRUE(p.SelectRow(S("02")));
    script.QueueButton(ui::mbNo);
    p.ClearClick();
    EXPECT_EQ(IniBytes(), before);
    // Drops the texts of the refused attempt, so the comparison below holds just the question and
    // the confirmation of the second one.
    script.Clear();
    p.ClearClick();
    EXPECT_EQ(script.Texts(), (QStringList{S("Are you sure want to delete [02] ?"), S("[02] Clear")}));
    // Clearing keeps the row and its id, so the entries behind it keep their numbers.
    ASSERT_EQ(p.lvServers->topLevelItemCount(), 4);
    EXPECT_EQ(p.lvServers->topLevelItem(1)->text(0), S("02"));
    EXPECT_TRUE(p.lvServers->topLevelItem(1)->text(1).isEmpty());
    // The default "x" would come back for a missing key; an empty answer means the key is still
    // there with a blank value.
    EXPECT_TRUE(TIniFile(Ini()).ReadString(S("FTP02"), S("FTP_SERVER_PASSWORD"), S("x")).isEmpty());
}

// Without HARDST (and no supervisor to allow it) the list stays as it is.
TEST_F(CrmWizards, WithoutTheRightTheListIsNotChanged) {
    Rights(S("POSLGI POSEND"));
    // Uses the download wizard, so the shared panel is tested inside both dialogs.
    TdlgCRM_Download dlg(Ini(), Download());
    TCrmServerPanel &p = *dlg.Servers;
    const QByteArray before = IniBytes();
    ASSERT_TRUE(p.SelectRow(S("02")));
    p.NewClick();
    EXPECT_FALSE(p.Editing());
    p.ModifyClick();
    EXPECT_FALSE(p.Editing());
    p.ClearClick();
    EXPECT_FALSE(p.pnlEdit->isVisibleTo(&dlg));
    // One refusal for each of the three clicks, and no question from "Clear": the right is checked
    // before it asks.
    EXPECT_EQ(script.Texts(), QStringList(3, S("Invalid User Level On Module Access !")));
    EXPECT_EQ(IniBytes(), before);
    EXPECT_TRUE(dlg.btnNext->isEnabled());
}

TEST_F(CrmWizards, TheDownloadShowsItsLogThenTheFilesAndImportsTheTicked) {
    // The text "earlier" marks files left by a previous download; they must be offered even though
    // this transfer fails, and still read the same after the import.
    dir.Write(S("Download/Member01.txt"), "earlier");
    dir.Write(S("Download/Member02.txt"), "earlier");
    dir.Write(S("Download/Other.txt"), "o");
    TdlgCRM_Download dlg(Ini(), Download());
    EXPECT_EQ(dlg.windowTitle(), S("CRM Download"));
    EXPECT_EQ(dlg.CurrentPage(), 1);
    EXPECT_FALSE(dlg.btnBack->isEnabled());
    dlg.NextClick();
    EXPECT_EQ(dlg.CurrentPage(), 1) << "no server chosen";

    ASSERT_TRUE(dlg.Servers->SelectRow(S("03")));
    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 2);
    const QString log = dlg.mmoLog->toPlainText();
    EXPECT_TRUE(log.contains(S("Failed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(S("Secret-03"))) << log.toStdString();
    // A failed transfer does not block the way on, since files already in the folder can still be
    // imported.
    EXPECT_TRUE(dlg.btnNext->isEnabled());
    EXPECT_TRUE(dlg.btnClose->isEnabled());

    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 3);
    EXPECT_EQ(Items(dlg.lstFiles, true), (QStringList{S("Member01.txt"), S("Member02.txt")}));
    EXPECT_TRUE(dlg.btnBack->isEnabled());
    dlg.lstFiles->item(0)->setCheckState(Qt::Unchecked);
    dlg.NextClick();
    EXPECT_EQ(dlg.Imported(), QStringList{S("Member02.txt")});
    // After the import only "Close" is left, so the same files cannot be imported twice from this
    // dialog.
    EXPECT_FALSE(dlg.btnBack->isEnabled());
    EXPECT_FALSE(dlg.btnNext->isEnabled());
    EXPECT_TRUE(dlg.btnClose->isEnabled());
    // The import reads nothing in and leaves the files where they are.
    EXPECT_EQ(dir.Read(S("Download/Member02.txt")), QByteArray("earlier"));
}

// Both wizards against a real FTP server: the transfer runs beside the
// screen and its log shows what went and what came.
TEST_F(CrmWizards, TheWizardsTransferThroughTheServerOfTheList) {
    ftptest::FtpServerOptions options;
    // The server's home lies inside the temporary folder, so files can be planted on the server
    // with dir.Write under "ftp/".
    options.home = dir.File(S("ftp"));
    ftptest::FtpServer server(options);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    QDir().mkpath(server.HomeFile(S("crm")));
    // Entry 01 is repointed before either wizard is created; COUNT stays 3 and the other entries
    // keep the dead port.
    TIniFile ini(Ini());
    ini.WriteString(S("FTP01"), S("FTP_SERVER_ADDRESS"), S("127.0.0.1:") + QString::number(server.Port()));
    ini.WriteString(S("FTP01"), S("FTP_SERVER_USERNAME"), ftptest::kUser);
    ini.WriteString(S("FTP01"), S("FTP_SERVER_PASSWORD"), ftptest::kPassword);
    ini.WriteString(S("FTP01"), S("FTP_SERVER_LOCATION"), S("crm"));

    dir.Write(S("Upload/POST_1.txt"), "one");
    dir.Write(S("Upload/POST_2.txt"), "two");
    // Without a member sale on kDay the upload would stay on page 1 and no transfer would start.
    MemberSale(3, 12);
    auto up = MakeUpload();
    ASSERT_TRUE(up->Servers->SelectRow(S("01")));
    up->NextClick();
    ASSERT_EQ(up->CurrentPage(), 2);
    up->lstFiles->item(1)->setCheckState(Qt::Unchecked);
    up->NextClick();
    ASSERT_EQ(up->CurrentPage(), 3);
    const QString upLog = up->mmoLog->toPlainText();
    EXPECT_TRUE(upLog.contains(S("Sent POST_1.txt"))) << upLog.toStdString();
    EXPECT_FALSE(upLog.contains(ftptest::kPassword)) << upLog.toStdString();
    EXPECT_EQ(server.Read(S("crm/POST_1.txt")), QByteArray("one"));
    // A sent file is removed locally, while the unticked POST_2.txt stays here and does not reach
    // the server.
    EXPECT_FALSE(QFile::exists(dir.File(S("Upload/POST_1.txt"))));
    EXPECT_TRUE(QFile::exists(dir.File(S("Upload/POST_2.txt"))));
    EXPECT_FALSE(QFile::exists(server.HomeFile(S("crm/POST_2.txt"))));

    // The server folder now also holds the uploaded POST_1.txt, which gives the download something
    // it has to leave behind.
    dir.Write(S("ftp/crm/Member7.txt"), "member seven");
    TdlgCRM_Download down(Ini(), Download());
    ASSERT_TRUE(down.Servers->SelectRow(S("01")));
    down.NextClick();
    ASSERT_EQ(down.CurrentPage(), 2);
    const QString downLog = down.mmoLog->toPlainText();
    EXPECT_TRUE(downLog.contains(S("Fetched Member7.txt"))) << downLog.toStdString();
    EXPECT_FALSE(downLog.contains(S("POST_1.txt"))) << "only member files come down";
    down.NextClick();
    ASSERT_EQ(down.CurrentPage(), 3);
    EXPECT_EQ(Items(down.lstFiles, true), QStringList{S("Member7.txt")});
    EXPECT_EQ(dir.Read(S("Download/Member7.txt")), QByteArray("member seven"));
}

namespace {

class CrmMenu : public menutest::MenuHomeTest {
protected:
    // Compares the full text and returns the first match, or null if there is none, so a caller
    // should check before using it.
    QAction *Action(TfrmMainMenu &menu, const QString &text) {
        for (QAction *a : menu.findChildren<QAction *>())
            if (a->text() == text) return a;
        return nullptr;
    }
};

} // namespace

TEST_F(CrmMenu, TheMenuItemsOpenTheWizardsOverTheMenu) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    // Start-up texts are dropped so that the empty list checked at the end speaks for the two
    // wizards alone.
    script.Clear();
    QAction *upload = Action(menu, S("CRM Sales Upload"));
    QAction *download = Action(menu, S("CRM Download"));
    ASSERT_TRUE(upload && download);
    ASSERT_TRUE(upload->isEnabled());

    QString caption, store;
    QWidget *parent = nullptr;
    // QPointer turns null by itself when the dialog is destroyed, which lets the test see the
    // release without touching freed memory.
    QPointer<QDialog> shown;
    // The callback must be in place before trigger(), because the dialog runs modally inside it.
    // Values are copied out here since the dialog is gone afterwards, and the click on "Close" is
    // what lets trigger() return.
    menutest::WithModal<TdlgCRM_Upload>([&](TdlgCRM_Upload &dlg) {
        shown = &dlg;
        caption = dlg.windowTitle();
        store = dlg.edtStore->text();
        parent = dlg.parentWidget();
        dlg.btnClose->click();
    });
    upload->trigger();
    EXPECT_EQ(caption, S("CRM Upload"));
    EXPECT_EQ(store, S("S01"));
    EXPECT_EQ(parent, &menu);
    EXPECT_TRUE(shown.isNull()) << "the wizard is freed when closed";

    menutest::WithModal<TdlgCRM_Download>([&](TdlgCRM_Download &dlg) {
        shown = &dlg;
        caption = dlg.windowTitle();
        dlg.btnClose->click();
    });
    download->trigger();
    EXPECT_EQ(caption, S("CRM Download"));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" | ").toStdString();
    EXPECT_TRUE(shown.isNull()) << "the wizard is freed when closed";
    menu.close();
}

// EOD_CRM "F" turns both items off.
TEST_F(CrmMenu, TheItemsAreOffWithoutTheCrmInterface) {
    // The setting is written before the menu is created, so FormCreate already finds it.
    Kelv().WriteString("POS_INTERFACE", "EOD_CRM", "F");
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    EXPECT_FALSE(Action(menu, S("CRM Sales Upload"))->isEnabled());
    EXPECT_FALSE(Action(menu, S("CRM Download"))->isEnabled());
    menu.close();
}
