// The CRM wizards as the cashier sees them on the till's small screens
// (800x600 and 1024x768): every page fits with its buttons in reach and
// its captions whole, the server's password shows nowhere but masked, and
// the keyboard does not leave a page half done.
#include "platform/Latin1.h"
#include "support/ScreenLook.h"

#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "promotions/forms/CrmServerPanel.h"
#include "promotions/forms/dlg_CRM_Download.h"
#include "promotions/forms/dlg_CRM_Upload.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The payment rows the tests insert and the upload dialog's date picker both take this day, so the
// two stay in step when it changes. The dates inside the file names below are plain text and do
// not follow it.
const QDate kDay(2026, 12, 15);
// Both servers are configured with this value, and Look searches for it as a substring of whatever
// the window shows. It must therefore never be part of an ordinary caption, path or file name, or
// that search would fail without a leak.
const QString kPassword = S("Pw-7hQ2x");

struct TScreenSize {
    int width, height;
    QSize Size() const { return {width, height}; }
    QString Name() const { return QStringLiteral("%1x%2").arg(width).arg(height); }
};

class CrmWizardsLook : public ::testing::TestWithParam<TScreenSize> {
protected:
    // The harness comes first because Stock() reaches the database through it. Emptying
    // POS_PAYMENT leaves a test with just the payment it inserts itself.
    void SetUp() override {
        h = std::make_unique<TillHarness>(TillOptions{}.DemoCashier());
        Stock().ExecSQL(S("delete from POS_PAYMENT"));
        QDir().mkpath(dir.File(S("Upload")));
        QDir().mkpath(dir.File(S("Download")));
        TIniFile ini(Ini());
        ini.WriteString(S("FTP"), S("COUNT"), S("2"));
        // Each id is appended to "FTP" to name its section, giving FTP01 and FTP02, and COUNT
        // above has to equal the number of entries here. The first entry has a long address to
        // strain the list's width. The second points at port 1 of this machine, so a transfer to
        // it fails without leaving the computer; tests that go past the first page select "02".
        const char *const servers[][3] = {{"01", "Head office CRM", "crm.head-office.example.com:2121"},
                                          {"02", "Member services (backup)", "127.0.0.1:1"}};
        for (const auto &s : servers) {
            const QString sec = S("FTP") + S(s[0]);
            ini.WriteString(sec, S("FTP_SERVER_DESC"), S(s[1]));
            ini.WriteString(sec, S("FTP_SERVER_ADDRESS"), S(s[2]));
            ini.WriteString(sec, S("FTP_SERVER_USERNAME"), S("outlet-s01"));
            ini.WriteString(sec, S("FTP_SERVER_PASSWORD"), kPassword);
            ini.WriteString(sec, S("FTP_SERVER_LOCATION"), S("/crm/incoming/member-sales"));
        }
        SysSettings().Session.UserRights = QStringList{S("HARDST")};
    }
    // The session's rights are not owned by the fixture, so they are cleared here rather than left
    // for the next test.
    void TearDown() override {
        SysSettings().Session.UserRights.clear();
        h.reset();
    }
    // Usable only between SetUp and TearDown, as h is null outside them.
    TDatabase &Stock() { return h->be->dbGavStkData; }
    QString Ini() const { return dir.File(S("Crm_Ftp.ini")); }
    QSize Size() const { return GetParam().Size(); }

    // Looks at the window as it is now: a picture, and what does not fit.
    void Look(QWidget *window, const char *page) {
        // Pending layout and paint events have to run first, otherwise the picture and the fit
        // check would see the geometry from before the last click.
        QApplication::processEvents();
        // The screen size is part of the picture's name, for example "-800x600-1-servers", so the
        // runs at the two sizes do not overwrite each other.
        screenlook::Shot(window, window->objectName() + S("-") + GetParam().Name() + S("-") + S(page));
        const QStringList faults = screenlook::Faults(window, Size());
        EXPECT_TRUE(faults.isEmpty()) << page << ":\n" << faults.join(S("\n")).toStdString();
        for (const QString &text : screenlook::Texts(window))
            EXPECT_FALSE(text.contains(kPassword)) << page << ": " << text.toStdString();
    }
    // Compares whole strings, so a wanted caption must match exactly, including the trailing blank
    // in "Close Date : ".
    static void ExpectTexts(const QWidget *window, const QStringList &wanted) {
        const QStringList texts = screenlook::Texts(window);
        for (const QString &text : wanted) EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    }

    // Members are destroyed in reverse order: if TearDown has not already released the harness, it
    // still goes before the scripted answers and the directory.
    TempDir dir;
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> h;
};

} // namespace

TEST_P(CrmWizardsLook, TheUploadsPagesFitAndShowNoPassword) {
    dir.Write(S("Upload/POST_S01_20261215_0001.txt"), "1");
    dir.Write(S("Upload/POST_S01_20261215_0002.txt"), "2");
    // The long name tests the width of the file list; the three files written here are the three
    // counted on page 2.
    dir.Write(S("Upload/POST_S01_20261215_0003_MEMBER_POINTS_ADJUSTMENT.txt"), "3");
    Stock().ExecSQL(S("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                      "PYMT_PAYBYCODE, PYMT_ACTPAID, PYMT_CUSTID, PYMT_CLOSEDATE) "
                      "values ('S01', 'C01', 1, 1, 'NS', 'CS', 7.5, 'M001', ?)"),
                    {QDateTime(kDay, QTime(0, 0))});
    TdlgCRM_Upload dlg(Stock(), S("S01"), Ini(), dir.File(S("Upload")));
    dlg.dtpCloseDate->setDate(kDay);
    screenlook::ShowAt(&dlg, Size());
    Look(&dlg, "1-servers");
    ExpectTexts(&dlg, {S("CRM Upload"), S("Close Date : "), S("Store : "), S("New"), S("Modify"), S("Clear"), S("Save"),
                       S("Cancel"), S("Back"), S("Next"), S("Close"), S("ID"), S("Description"), S("Server Address"),
                       S("Server Location")});
    ASSERT_EQ(dlg.Servers->lvServers->topLevelItemCount(), 2);
    // The address column joins the configured address, port included, and the user name with a
    // colon.
    EXPECT_EQ(dlg.Servers->lvServers->topLevelItem(0)->text(2), S("crm.head-office.example.com:2121:outlet-s01"));

    // The editor open on "New", then on "Modify" with the password in it.
    dlg.Servers->NewClick();
    ASSERT_TRUE(dlg.Servers->Editing());
    Look(&dlg, "1-new");
    // Esc leaves the editor, not the wizard.
    QTest::keyClick(dlg.Servers->edtDescription, Qt::Key_Escape);
    EXPECT_FALSE(dlg.Servers->Editing());
    EXPECT_TRUE(dlg.isVisible());
    dlg.Servers->NewClick();
    // Tab runs down the fields and on to "Save".
    EXPECT_EQ(dlg.Servers->edtPassword->nextInFocusChain(), dlg.Servers->edtLocation);
    EXPECT_EQ(dlg.Servers->edtCaFile->nextInFocusChain(), dlg.Servers->btnSave);
    ExpectTexts(&dlg, {S("Server ID"), S("Description"), S("Server Address"), S("User Name"), S("Password"),
                       S("Server Location")});
    dlg.Servers->CancelClick();
    ASSERT_TRUE(dlg.Servers->SelectRow(S("01")));
    dlg.Servers->ModifyClick();
    ASSERT_TRUE(dlg.Servers->Editing());
    // The field really holds the password at this point, so the Look that follows proves the
    // masking and does not pass merely because the field is empty.
    EXPECT_EQ(dlg.Servers->edtPassword->text(), kPassword);
    Look(&dlg, "1-modify");
    dlg.Servers->CancelClick();

    ASSERT_TRUE(dlg.Servers->SelectRow(S("02")));
    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 2) << script.Texts().join(S(" | ")).toStdString();
    EXPECT_EQ(dlg.lstFiles->count(), 3);
    Look(&dlg, "2-files");

    // Nobody listens at the second server: the log tells why, file by file.
    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 3);
    Look(&dlg, "3-log");
}

// The pages come in another order than in the upload: here the log is page 2 and the files are
// page 3. The failed connection to server 02 does not stop the second "Next" from reaching the
// files.
TEST_P(CrmWizardsLook, TheDownloadsPagesFitAndShowNoPassword) {
    dir.Write(S("Download/Member_20261214.txt"), "earlier");
    dir.Write(S("Download/Member_20261215_POINTS_AND_TIERS.txt"), "earlier");
    TdlgCRM_Download dlg(Ini(), dir.File(S("Download")));
    screenlook::ShowAt(&dlg, Size());
    Look(&dlg, "1-servers");
    ExpectTexts(&dlg, {S("CRM Download"), S("New"), S("Modify"), S("Clear"), S("Save"), S("Cancel"), S("Back"),
                       S("Next"), S("Close")});
    dlg.Servers->NewClick();
    Look(&dlg, "1-new");
    dlg.Servers->CancelClick();

    ASSERT_TRUE(dlg.Servers->SelectRow(S("02")));
    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 2);
    Look(&dlg, "2-log");
    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 3);
    Look(&dlg, "3-files");
}

// A server that takes the connection and drops it a moment later: while the
// transfer waits, Esc, "Close" and the window's close leave the wizard
// open, and the log shows when the transfer is over.
TEST_P(CrmWizardsLook, NothingClosesTheWizardDuringATransfer) {
    dir.Write(S("Upload/POST_1.txt"), "1");
    Stock().ExecSQL(S("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
                      "PYMT_PAYBYCODE, PYMT_ACTPAID, PYMT_CUSTID, PYMT_CLOSEDATE) "
                      "values ('S01', 'C01', 1, 1, 'NS', 'CS', 7.5, 'M001', ?)"),
                    {QDateTime(kDay, QTime(0, 0))});
    QTcpServer slow;
    // No port is given, so the system picks a free one. The address can therefore be written to
    // the ini file only after this call, and that is done before the dialog is made.
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    // Runs on the test's own thread, so it depends on the transfer processing events while it
    // waits. The socket is the timer's context, which drops the timer if the socket is destroyed
    // first.
    QObject::connect(&slow, &QTcpServer::newConnection, &slow, [&slow] {
        while (QTcpSocket *s = slow.nextPendingConnection()) QTimer::singleShot(500, s, [s] { s->abort(); });
    });
    TIniFile(Ini()).WriteString(S("FTP02"), S("FTP_SERVER_ADDRESS"),
                                S("127.0.0.1:") + QString::number(slow.serverPort()));
    TdlgCRM_Upload dlg(Stock(), S("S01"), Ini(), dir.File(S("Upload")));
    dlg.dtpCloseDate->setDate(kDay);
    screenlook::ShowAt(&dlg, Size());
    ASSERT_TRUE(dlg.Servers->SelectRow(S("02")));
    dlg.NextClick();
    ASSERT_EQ(dlg.CurrentPage(), 2);

    bool tried = false;
    // Fires inside the NextClick below, about 100 ms in, while the server holds the connection for
    // 500 ms. Shortening the server's delay or lengthening this one narrows that window.
    QTimer::singleShot(100, &dlg, [&] {
        tried = true;
        EXPECT_FALSE(dlg.btnClose->isEnabled());
        Look(&dlg, "3-sending");
        QTest::keyClick(&dlg, Qt::Key_Escape);
        // Qt ignores click() on a disabled button, whereas close() on the next line does reach the
        // dialog's close handling, so the two test different guards.
        dlg.btnClose->click();
        dlg.close();
    });
    dlg.NextClick();
    // Without this check the test could pass with none of the closing attempts made.
    EXPECT_TRUE(tried) << "the transfer was over before anything was tried";
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.CurrentPage(), 3);
    EXPECT_TRUE(dlg.mmoLog->toPlainText().contains(S("Failed POST_1.txt"))) << dlg.mmoLog->toPlainText().toStdString();
    EXPECT_TRUE(dlg.btnClose->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Screens, CrmWizardsLook, ::testing::Values(TScreenSize{800, 600}, TScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<TScreenSize> &info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores; "800x600" meets that.
                             return info.param.Name().toStdString();
                         });
