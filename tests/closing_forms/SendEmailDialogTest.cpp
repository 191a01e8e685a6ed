// The mail dialog over Send_Email.ini, sending to a real mail server on this
// machine (tests/support/smtp_server.py) that offers STARTTLS with a
// certificate only the test's CA file trusts.
#include "platform/Latin1.h"
#include "shell/forms/dlg_SendEmailContent.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"

#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// WriteIni spells this name out again in its text, so the two must change together, or the dialog
// logs on with a name the server was not started with.
const QString kUser = S("till7");
const QString kPassword = S("s3cret-Pa55");

// Runs the check once the dialog's modal loop has started.
void WhenShown(const std::function<void()> &check) { QTimer::singleShot(0, qApp, check); }

// Each test gets its own home folder and a fixed clock. The server is left to the tests that call
// StartServer; the first test only reads fields and needs just the file.
class SendEmailDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Log lines start with the time, so a fixed clock lets the tests compare them whole, as in
        // "10:15:00 + E-mail Sent Successfully !".
        Clock::Set(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 0)));
        // The settings outlive a single test, so the old path is kept here and put back in
        // TearDown.
        m_oldHome = SysSettings().Paths.AppPath;
        // SendEmailContent is given no folder, unlike the dialog's constructor, so the home must
        // be known through the settings.
        SysSettings().Paths.AppPath = m_home.Path() + u'/';
    }
    void TearDown() override {
        SysSettings().Paths.AppPath = m_oldHome;
        Clock::Set({});
    }

    // The order matters: the server is given the certificate files, and its port can be written to
    // the settings only once it exists.
    void StartServer() {
        const QString cert = m_serverDir.File(S("cert.pem")), key = m_serverDir.File(S("key.pem"));
        QString error;
        ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        m_server =
            std::make_unique<smtptest::MailServer>(m_serverDir.File(S("received")), kUser, kPassword, cert, key, false);
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        // The server's own certificate is handed over as CA_File, which is what lets the dialog
        // trust it under STARTTLS.
        WriteIni(m_server->Port(), cert);
    }

    // Send_Email.ini as the stock order screen leaves it before opening the
    // dialog.
    void WriteIni(int port, const QString &cert) {
        // The first arg call fills %1 with the port. The second fills %2 to %5 in one pass, in the
        // order certificate, password, attachment, text file, so a percent sign in a path is not
        // taken for a placeholder.
        const QString ini = S("[EMAIL]\n"
                              "User_Address=store12@shop.example\n"
                              "User_name=Store 12\n"
                              "Server_SMTP=127.0.0.1\n"
                              "Server_Port=%1\n"
                              "Server_TimeOut=10\n"
                              "Server_Security=STARTTLS\n"
                              "CA_File=%2\n"
                              "Logon_name=till7\n"
                              "Logon_Password=%3\n"
                              "Require_Password_authentical=T\n"
                              "SEND_Recipients_I=orders@supplier.example\n"
                              "SEND_CC=manager@shop.example\n"
                              "[SEND_MAIL]\n"
                              "SEND_SUBJECT=Stock order 4711\n"
                              "DATA_ATTH=%4\n"
                              "DATA_CONTENT=%5\n"
                              "SEND_RESULT=F\n")
                                .arg(port)
                                .arg(cert, kPassword, m_home.File(S("order4711.csv")), m_home.File(S("body.txt")));
        m_home.Write(S("Send_Email.ini"), ini.toUtf8());
        m_home.Write(S("body.txt"), "Dear supplier,\nplease deliver by Friday.\n");
        m_home.Write(S("order4711.csv"), "ITEM;QTY\n4006381333931;12\n");
    }

    // The default differs from both T and F, so a key that has gone from the file fails the
    // comparison instead of passing for a result.
    QString Ini(const char *section, const char *key) const {
        return TIniFile(m_home.File(S("Send_Email.ini"))).ReadString(S(section), S(key), S("<missing>"));
    }
    // Empty parts are skipped so that an empty log gives an empty list, and last() is a line with
    // text even if the log ends in a line break.
    static QStringList LogLines(const TdlgSendEmailContent &dlg) {
        return dlg.mmoLog->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

    TempDir m_home, m_serverDir;
    // Null until StartServer runs. Declared after the folders, it is destroyed before them.
    std::unique_ptr<smtptest::MailServer> m_server;
    QString m_oldHome;
};

TEST_F(SendEmailDialogTest, FieldsComeFromTheFileAndThePasswordIsMasked) {
    // No server listens for this test: the port is only a value to find again in its field.
    WriteIni(2525, S("/etc/ssl/test-ca.pem"));
    TdlgSendEmailContent dlg(m_home.Path(), S("I"));
    EXPECT_EQ(dlg.edtFrom->text(), S("store12@shop.example"));
    EXPECT_TRUE(dlg.edtFrom->isReadOnly());
    EXPECT_EQ(dlg.edtSendTo->text(), S("orders@supplier.example"));
    EXPECT_EQ(dlg.edtCc->text(), S("manager@shop.example"));
    EXPECT_EQ(dlg.edtSubject->text(), S("Stock order 4711"));
    EXPECT_EQ(dlg.edtAttachment->text(), m_home.File(S("order4711.csv")));
    EXPECT_EQ(dlg.mmoContent->toPlainText(), S("Dear supplier,\nplease deliver by Friday.\n"));
    EXPECT_EQ(dlg.edtUserAddress->text(), S("store12@shop.example"));
    EXPECT_EQ(dlg.edtUserName->text(), S("Store 12"));
    EXPECT_EQ(dlg.edtServerSmtp->text(), S("127.0.0.1"));
    EXPECT_EQ(dlg.edtServerPort->text(), S("2525"));
    EXPECT_EQ(dlg.edtServerTimeOut->text(), S("10"));
    EXPECT_EQ(dlg.cbServerSecurity->currentData().toString(), S("STARTTLS"));
    EXPECT_EQ(dlg.edtCaFile->text(), S("/etc/ssl/test-ca.pem"));
    EXPECT_EQ(dlg.edtLogonName->text(), kUser);
    EXPECT_EQ(dlg.edtLogonPassword->text(), kPassword);
    // Masking changes only what is drawn; text() still returns the real password, as the check
    // above shows.
    EXPECT_EQ(dlg.edtLogonPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg.chkRequirePassword->isChecked());
    // Loading logs only what went wrong: here all files exist, so the log stays empty, unlike in
    // the test without the text file.
    EXPECT_EQ(dlg.mmoLog->toPlainText(), QString());
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);

    // "From" follows the sender typed on the settings page.
    dlg.edtUserAddress->setText(S("store13@shop.example"));
    EXPECT_EQ(dlg.edtFrom->text(), S("store13@shop.example"));
}

TEST_F(SendEmailDialogTest, SettingSwitchesThePagesAndSendWaitsForTheMessagePageAndARecipient) {
    StartServer();
    TdlgSendEmailContent dlg(m_home.Path(), S("I"));
    EXPECT_EQ(dlg.PageControl1->currentWidget(), dlg.tsMessage);
    dlg.Label7->click();
    EXPECT_EQ(dlg.PageControl1->currentWidget(), dlg.tsSetting);
    // Send on the settings page does nothing at all: no log line and no connection to the server.
    dlg.BitBtn2->click();
    EXPECT_EQ(dlg.mmoLog->toPlainText(), QString());
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());
    dlg.Label7->click();
    EXPECT_EQ(dlg.PageControl1->currentWidget(), dlg.tsMessage);

    // On the message page with "Send to" blank: nothing either.
    const QByteArray before = m_home.Read(S("Send_Email.ini"));
    // Two spaces count as blank, so the recipient is judged by its trimmed text.
    dlg.edtSendTo->setText(S("  "));
    // Without a changed subject, a save could write the same bytes again and the comparison with
    // the file below would prove nothing.
    dlg.edtSubject->setText(S("changed"));
    dlg.BitBtn2->click();
    EXPECT_EQ(dlg.mmoLog->toPlainText(), QString());
    EXPECT_EQ(m_home.Read(S("Send_Email.ini")), before);
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());
}

TEST_F(SendEmailDialogTest, ASentMailClosesTheDialogAfterItsTimer) {
    StartServer();
    TdlgSendEmailContent dlg(m_home.Path(), S("I"));
    dlg.edtSubject->setText(S("Stock order 4711 (urgent)"));
    bool openAfterSend = false, timerRunning = false;
    // Queued before exec(), which blocks until the dialog closes. The results go into locals and
    // are checked afterwards.
    WhenShown([&] {
        // The click returns only when the sending is over, so the next two lines see the time
        // between success and closing.
        dlg.BitBtn2->click();
        openAfterSend = dlg.isVisible();
        timerRunning = dlg.tmrClose->isActive();
    });
    // Nothing in the test closes the dialog, so exec() returns with Accepted only through
    // tmrClose.
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(openAfterSend) << "the cashier sees the last line before it closes";
    EXPECT_TRUE(timerRunning);
    EXPECT_TRUE(dlg.Sent());
    const QStringList lines = LogLines(dlg);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), S("10:15:00 + E-mail Sent Successfully !"));
    // The log names the password setting but shows a single star for its value.
    EXPECT_TRUE(lines.contains(S("10:15:00 : Writing Logon_Password=*")));
    EXPECT_FALSE(dlg.mmoLog->toPlainText().contains(kPassword));
    // WriteIni left F here, so the T was written by this sending.
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("T"));
    ASSERT_EQ(m_server->Messages(), 1);
    // The line breaks on both sides pin the whole header line, and "(urgent)" shows that the
    // edited subject was sent, not the one first read from the file.
    EXPECT_TRUE(m_server->Record(S("1.eml")).contains("\r\nSubject: Stock order 4711 (urgent)\r\n"));
}

TEST_F(SendEmailDialogTest, AFailedSendLeavesTheDialogOpen) {
    StartServer();
    TdlgSendEmailContent dlg(m_home.Path(), S("I"));
    dlg.edtLogonPassword->setText(S("wrong-Pa55"));
    // Each flag starts as the opposite of what is expected, so the test fails if the queued check
    // never runs.
    bool open = false, timerRunning = true, sendUsable = false;
    WhenShown([&] {
        dlg.BitBtn2->click();
        open = dlg.isVisible();
        timerRunning = dlg.tmrClose->isActive();
        sendUsable = dlg.BitBtn2->isEnabled();
        // After a failure no timer closes the dialog, so without this click exec() would not
        // return.
        dlg.BitBtn3->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(open);
    EXPECT_FALSE(timerRunning);
    EXPECT_TRUE(sendUsable) << "the cashier may correct and send again";
    EXPECT_FALSE(dlg.Sent());
    const QStringList lines = LogLines(dlg);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(S("10:15:00 - "))) << lines.last().toStdString();
    // 535 is the SMTP reply for refused logon data, which shows that the mail failed at the logon
    // and not at the connection.
    EXPECT_TRUE(lines.last().contains(S("535"))) << lines.last().toStdString();
    EXPECT_FALSE(dlg.mmoLog->toPlainText().contains(S("wrong-Pa55")));
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("F"));
    EXPECT_EQ(m_server->Messages(), 0);
}

TEST_F(SendEmailDialogTest, WithoutItsTextFileTheDialogOpensAndSaysWhy) {
    StartServer();
    // Removed before the dialog is made, because the constructor reads the text and logs the
    // failure.
    QFile::remove(m_home.File(S("body.txt")));
    TdlgSendEmailContent dlg(m_home.Path(), S("I"));
    const QString why = S("10:15:00 - The message text \"") + m_home.File(S("body.txt")) + S("\" cannot be read");
    ASSERT_EQ(LogLines(dlg).size(), 1);
    EXPECT_TRUE(LogLines(dlg)[0].startsWith(why)) << LogLines(dlg)[0].toStdString();
    dlg.mmoContent->setPlainText(S("typed by hand"));
    dlg.BitBtn2->click();
    // Text typed by hand does not stand in for the missing file: Send adds no line, and the server
    // sees no connection.
    ASSERT_EQ(LogLines(dlg).size(), 1);
    EXPECT_TRUE(LogLines(dlg)[0].startsWith(why));
    EXPECT_FALSE(dlg.Sent());
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());
}

// What the stock screens call: "SEND_RESULT" says this mail alone.
TEST_F(SendEmailDialogTest, SendEmailContentAnswersForThisMail) {
    StartServer();
    // A T left from an earlier mail. Closing without sending must turn it into F, or the caller
    // would take the old success for this mail's.
    TIniFile(m_home.File(S("Send_Email.ini"))).WriteString(S("SEND_MAIL"), S("SEND_RESULT"), S("T"));
    // Within the test screen: once a main menu has run in this process, its
    // form behaviour fits every window to the screen.
    QWidget menu;
    menu.resize(700, 500);
    menu.show();
    QSize shownSize;
    WhenShown([&] {
        // SendEmailContent makes the dialog itself, so the test can reach it only as the active
        // modal window.
        auto *dlg = qobject_cast<TdlgSendEmailContent *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shownSize = dlg->size();
        dlg->BitBtn3->click();
    });
    EXPECT_FALSE(SendEmailContent(&menu, S("I")));
    EXPECT_EQ(shownSize, QSize(700, 500)) << "the size of the window it was opened over";
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("F"));

    // The second call starts from the F of the first. No closing click is needed, since a sent
    // mail closes the dialog by its timer.
    WhenShown([&] {
        auto *dlg = qobject_cast<TdlgSendEmailContent *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->BitBtn2->click();
    });
    EXPECT_TRUE(SendEmailContent(&menu, S("I")));
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("T"));
    // One message after two calls: the first, closed unsent, delivered nothing.
    EXPECT_EQ(m_server->Messages(), 1);
}

} // namespace
