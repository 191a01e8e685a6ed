// The mail-out window against a real mail server on this machine
// (tests/support/smtp_server.py) that offers STARTTLS with a certificate only
// the test's CA file trusts: its list gets every line of the run, the
// connection's own among them, and the day end and the main menu's
// scheduled e-mail send in it.
#include "DayEndFormFixture.h"
#include "support/MenuFixture.h"

#include "closing/forms/dlg_SendEmail.h"
#include "platform/Errors.h"
#include "support/MailOutWindowWatch.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>

using namespace closingforms;
using mailouttest::MailOutWindowWatch;

namespace {

const QString kUser = S("till7");
const QString kPassword = S("Pw-9d7Kq2x!");

// The mail server and the [SEND_MAIL] keys that send to it from the folder.
class MailServerSettings {
public:
    void Start(TIniFile &kelv, const QString &folder) {
        const QString cert = m_dir.File(S("cert.pem")), key = m_dir.File(S("key.pem"));
        QString error;
        ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        server = std::make_unique<smtptest::MailServer>(m_dir.File(S("received")), kUser, kPassword, cert, key, false);
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        smtptest::WriteMailOutKeys(kelv, server->Port(), cert, kUser, kPassword, folder);
    }
    // The lines of a run that sends the one file.
    QStringList SentLines(const QString &file) const {
        const QString native = QDir::toNativeSeparators(file);
        return {S("+ Sending ") + native,
                S("+ Status : Connecting to 127.0.0.1:") + QString::number(server->Port()) + S("."),
                S("+ Status : Connected."),
                S("+ Ok > IdSMTPConnected"),
                S("127.0.0.1> Connected.OK"),
                S("+ Status : Disconnected."),
                S("- IdSMTP.Disconnected"),
                S("- Deleted ") + native,
                S("+ 1 Files(s) Sent")};
    }

    std::unique_ptr<smtptest::MailServer> server;

private:
    TempDir m_dir;
};

void Report(const QString &file, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class MailOutWindow : public DayEndFormFixture {
protected:
    QString Folder() const { return Home() + S("Data/SendMail"); }
    MailServerSettings mail;
};

} // namespace

TEST_F(MailOutWindow, ItsListGetsEveryLineOfTheRun) {
    mail.Start(*SysSettings().Paths.KelvIniFile, Folder());
    const QString file = Folder() + S("/EOD A.txt");
    Report(file, "report A\r\n");

    TdlgSendEmail window;
    window.LingerMs = 0;
    EXPECT_EQ(window.lbStatus->count(), 0);
    const TMailOutResult r = window.SendMailOutFiles(ReadMailOutSettings(*SysSettings().Paths.KelvIniFile, Home()));
    EXPECT_EQ(r.sent, 1) << Messages().toStdString();
    EXPECT_EQ(mail.server->Messages(), 1);

    QStringList lines;
    for (int row = 0; row < window.lbStatus->count(); ++row) lines << window.lbStatus->item(row)->text();
    EXPECT_EQ(lines, mail.SentLines(file));
    EXPECT_EQ(window.lbStatus->currentRow(), window.lbStatus->count() - 1) << "the last line selected";
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.GroupBox1->title(), S("Sending E-mail"));
    EXPECT_FALSE(window.GroupBox1->isEnabled()) << "the box only shows";
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed box";
}

// A folder that cannot be made raises to the caller before anything is sent;
// the window the run opened is closed again.
TEST_F(MailOutWindow, AFolderThatCannotBeMadeRaisesAndTheWindowCloses) {
    mail.Start(*SysSettings().Paths.KelvIniFile, Home() + S("afile/SendMail"));
    Report(Home() + S("afile"), "x");
    MailOutWindowWatch watch;
    try {
        TMailOutWindow().SendMailOutFiles(ReadMailOutSettings(*SysSettings().Paths.KelvIniFile, Home()));
        ADD_FAILURE() << "no error";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Cannot create "))) << e.Message().toStdString();
    }
    EXPECT_EQ(watch.windows.size(), 1u);
    EXPECT_TRUE(watch.AllClosed());
    EXPECT_EQ(mail.server->Messages(), 0);
}

// The day end with its mail switched on: the report copy goes out in the
// window, which closes again before the day end ends.
TEST_F(MailOutWindow, TheDayEndSendsItsReportInTheWindow) {
    mail.Start(*SysSettings().Paths.KelvIniFile, Folder());
    Kelv(S("SEND_MAIL"), S("SEND_EMAIL_EOD_SERVER"), S("T"));
    Kelv(S("SEND_MAIL"), S("SEND_EMAIL_EOD"), S("T"));
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = QDate(2026, 12, 14);
    TfrmEODClose &f = Make(request);
    MailOutWindowWatch watch;
    CloseWhenRunOver(f);
    EXPECT_EQ(f.exec(), QDialog::Accepted) << Messages().toStdString();

    ASSERT_EQ(watch.windows.size(), 1u) << Messages().toStdString();
    const mailouttest::SeenWindow &seen = watch.windows[0];
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.modal);
    ASSERT_FALSE(seen.lines.isEmpty());
    EXPECT_TRUE(seen.lines.first().startsWith(S("+ Sending "))) << seen.lines.join(u'\n').toStdString();
    EXPECT_TRUE(seen.lines.contains(S("+ Ok > IdSMTPConnected"))) << seen.lines.join(u'\n').toStdString();
    EXPECT_TRUE(seen.lines.contains(S("- IdSMTP.Disconnected"))) << seen.lines.join(u'\n').toStdString();
    EXPECT_EQ(seen.lines.last(), S("+ 1 Files(s) Sent"));
    EXPECT_TRUE(watch.AllClosed());
    EXPECT_EQ(mail.server->Messages(), 1);
}

class MenuMailOut : public menutest::MenuHomeTest {};

// The main menu's scheduled e-mail, as its clock starts it at the time set.
TEST_F(MenuMailOut, TheScheduledMailSendsTheFolderInTheWindow) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    TIniFile kelv = Kelv();
    const QString folder = QDir(home).filePath(S("Data/SendMail"));
    MailServerSettings mail;
    mail.Start(kelv, folder);
    Report(folder + S("/EOD B.txt"), "report B\r\n");

    MailOutWindowWatch watch;
    menuForms.SendMailOut(&menu);
    ASSERT_EQ(watch.windows.size(), 1u) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(watch.windows[0].lines, mail.SentLines(folder + S("/EOD B.txt")));
    EXPECT_TRUE(watch.AllClosed());
    EXPECT_EQ(mail.server->Messages(), 1);
    menu.close();
}
