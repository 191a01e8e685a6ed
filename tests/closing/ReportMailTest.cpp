// The report e-mail: Send_Email.ini read and written back, and the send
// against a real mail server on this machine (tests/support/smtp_server.py)
// that offers STARTTLS with a certificate only the test's CA file trusts.
#include "shell/ReportMail.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"

#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

// Drives the report mail from loading its settings to sending, with real files in a temporary home
// and a local mail server. A test with a server calls StartServer first, which writes the ini with
// that server's port and certificate, then loads the fields, alters some and sends them. The
// outcome is read from three places: the recorded log lines, the ini with its file mode, and the
// server's own records such as 1.eml or logons. The clock stands still during a test, so log lines
// can be compared with their times.
QString S(const char *s) { return QString::fromUtf8(s); }

// The server accepts this pair. WriteIni inserts the password from the constant but spells the
// logon name out, as do the expected log and logon lines, so a new kUser has to be changed in
// those places too.
const QString kUser = S("till7");
const QString kPassword = S("s3cret-Pa55");

// Keeps the lines in the order they arrive, times included, so that a test can check their count,
// their order and which one came last.
struct RecordingLog : IReportMailLog {
    QStringList lines;
    void AddMailLog(const QString &line) override { lines << line; }
};

// The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600. A failed
// stat gives 0xFFFF, which lies above 0777 and so can't match an expected mode.
unsigned ModeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFF;
    return st.st_mode & 0777;
}

class ReportMailTest : public ::testing::Test {
protected:
    // None leaves the certificate and key paths empty. The other two both make a certificate, and
    // only FromConnect sets the server's last argument.
    enum class Tls { None, StartTls, FromConnect };

    // With the time fixed, log lines begin with "10:15:00 ", the nine characters Texts cuts off.
    void SetUp() override { Clock::Set(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 0))); }
    // The clock is set through a static call, so the fixed time would outlast this fixture if it
    // were not replaced here.
    void TearDown() override { Clock::Set({}); }

    // The server, and Send_Email.ini as a stock screen leaves it before
    // opening the dialog (readable by all, as any other settings file).
    void StartServer(Tls tls) {
        // Both stay empty for Tls::None, and CA_File in the ini is then blank too.
        QString cert, key;
        if (tls != Tls::None) {
            cert = m_serverDir.File(S("cert.pem"));
            key = m_serverDir.File(S("key.pem"));
            QString error;
            // The fatal assertions return without a value, so StartServer has to remain a void
            // function.
            ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        }
        m_server = std::make_unique<smtptest::MailServer>(m_serverDir.File(S("received")), kUser, kPassword, cert, key,
                                                          tls == Tls::FromConnect);
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        m_cert = cert;
        // Comes last because the ini takes its port from m_server and its CA_File from m_cert.
        // Written earlier, it would name port 25 and no CA file.
        WriteIni();
    }

    void WriteIni() {
        // The first arg call fills in the port as %1, which leaves %2 to %5 for the call with four
        // strings. That one replaces them in a single pass, so a percent sign inside a path is not
        // mistaken for a placeholder.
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
                              "SEND_Recipients_I=orders@supplier.example, buyer@supplier.example\n"
                              "SEND_CC=manager@shop.example\n"
                              "[SEND_MAIL]\n"
                              "SEND_SUBJECT=Stock order 4711\n"
                              "DATA_ATTH=%4\n"
                              "DATA_CONTENT=%5\n"
                              "SEND_RESULT=F\n"
                              "SENDER_NAME=STORE 12\n")
                                .arg(m_server ? m_server->Port() : 25)
                                .arg(m_cert, kPassword, m_home.File(S("order4711.csv")), m_home.File(S("body.txt")));
        m_home.Write(S("Send_Email.ini"), ini.toUtf8());
        // Sets 0644 whatever the umask is. A later 0600 therefore shows that Send narrowed the
        // mode, and a later 0644 that it left the file alone.
        QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // The line ends are CR LF on purpose: Load turns them into plain LF, and the mail has to
        // carry CR LF again.
        m_home.Write(S("body.txt"), "Dear supplier,\r\nplease deliver order 4711 by Friday.\r\n");
        m_home.Write(S("order4711.csv"), "ITEM;QTY\r\n4006381333931;12\r\n");
    }

    QString IniPath() const { return m_home.File(S("Send_Email.ini")); }
    // An absent key reads as <missing>, so it can't pass for a key that is there but blank.
    QString Ini(const char *section, const char *key) const {
        return TIniFile(IniPath()).ReadString(S(section), S(key), S("<missing>"));
    }

    // The lines of the log without their times, which must all be the
    // clock's.
    QStringList Texts() const {
        QStringList out;
        for (const QString &line : m_log.lines) {
            // Checked before the cut, as mid(9) would drop a wrong time unseen. "10:15:00 >
            // Sending" becomes "> Sending".
            EXPECT_TRUE(line.startsWith(S("10:15:00 "))) << line.toStdString();
            out << line.mid(9);
        }
        return out;
    }

    // Kept apart so that m_home holds only the mail's own files. The send test lists that folder
    // in full, and certificates or received mail in it would upset the list.
    TempDir m_home, m_serverDir;
    // Declared after the folders and so destroyed before them: the server is gone by the time its
    // folder is removed.
    std::unique_ptr<smtptest::MailServer> m_server;
    QString m_cert;
    RecordingLog m_log;
};

// Runs without a server, so the port is WriteIni's fallback of 25.
TEST_F(ReportMailTest, LoadsTheFieldsAndTheBody) {
    WriteIni();
    m_home.Write(S("body.txt"), "Dear supplier,\r\nplease deliver by Friday.\r\n");
    TReportMail mail(IniPath(), S("I"), m_log);
    const TReportMailFields f = mail.Load();
    EXPECT_EQ(mail.BodyProblem(), QString());
    EXPECT_EQ(f.UserAddress, S("store12@shop.example"));
    EXPECT_EQ(f.UserName, S("Store 12"));
    EXPECT_EQ(f.ServerSmtp, S("127.0.0.1"));
    EXPECT_EQ(f.ServerPort, S("25"));
    EXPECT_EQ(f.ServerTimeOut, S("10"));
    EXPECT_EQ(f.ServerSecurity, S("STARTTLS"));
    EXPECT_EQ(f.LogonName, kUser);
    EXPECT_EQ(f.LogonPassword, kPassword);
    EXPECT_TRUE(f.RequirePassword);
    EXPECT_EQ(f.Recipients, S("orders@supplier.example, buyer@supplier.example"));
    EXPECT_EQ(f.Cc, S("manager@shop.example"));
    EXPECT_EQ(f.Subject, S("Stock order 4711"));
    EXPECT_EQ(f.Attachment, m_home.File(S("order4711.csv")));
    // The file has CR LF and the field plain LF, the last line break included.
    EXPECT_EQ(f.Body, S("Dear supplier,\nplease deliver by Friday.\n"));
    // Loading alone leaves no trace in the log.
    EXPECT_TRUE(m_log.lines.isEmpty());
}

TEST_F(ReportMailTest, DefaultsAndTheRecipientsKeyOfEachDocument) {
    m_home.Write(S("Send_Email.ini"), "[EMAIL]\nSEND_Recipients_I=order@x.example\nSEND_Recipients_=any@x.example\n"
                                      "SEND_Recipients_F=request@x.example\nRequire_Password_authentical=F\n");
    // The code is appended to SEND_Recipients_ as it stands. A blank code therefore reads the key
    // that ends in the underscore, and O, which has no key here, gives blank recipients instead of
    // falling back on another key.
    const std::pair<const char *, const char *> cases[] = {
        {"I", "order@x.example"}, {"F", "request@x.example"}, {"", "any@x.example"}, {"O", ""}};
    for (const auto &[code, recipients] : cases) {
        TReportMail mail(IniPath(), S(code), m_log);
        const TReportMailFields f = mail.Load();
        EXPECT_EQ(mail.RecipientsKey(), S("SEND_Recipients_") + S(code));
        EXPECT_EQ(f.Recipients, S(recipients)) << code;
        EXPECT_FALSE(f.RequirePassword);
    }
    // The file is there but holds no keys. The password then counts as required, whereas the F in
    // the ini above switched it off.
    m_home.Write(S("Send_Email.ini"), "");
    const TReportMailFields f = TReportMail(IniPath(), S("I"), m_log).Load();
    EXPECT_EQ(f.ServerSmtp, TReportMail::DefaultServer);
    EXPECT_EQ(f.ServerPort, S("465"));
    EXPECT_EQ(f.ServerTimeOut, S("10"));
    EXPECT_EQ(f.ServerSecurity, QString());
    EXPECT_TRUE(f.RequirePassword);
}

TEST_F(ReportMailTest, BodyInLatin1IsRead) {
    WriteIni();
    // The bytes FC and DF are ü and ß in Latin-1 and are not valid UTF-8, so a reader of UTF-8
    // alone would lose them. The literal is split because the e after \xDF would otherwise be read
    // as one more hex digit.
    m_home.Write(S("body.txt"), "Gr\xFC\xDF"
                                "e\n");
    TReportMail mail(IniPath(), S("I"), m_log);
    EXPECT_EQ(mail.Load().Body, S("Grüße\n"));
}

TEST_F(ReportMailTest, SendsOverStartTlsAndWritesTheSettingsBack) {
    StartServer(Tls::StartTls);
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    f.UserName = S("Store 12 Front");
    f.Subject = S("Stock order 4711 (2nd)");
    // The loaded body ends with a line break, so this becomes a line of its own in the mail.
    f.Body += S("Thank you.");

    ASSERT_TRUE(mail.Send(f)) << m_log.lines.join(u'\n').toStdString();

    const QString port = QString::number(m_server->Port());
    // The list is compared whole, so the order counts too. The password shows as an asterisk,
    // Require_Password_authentical comes without its value, and the recipients line leaves out the
    // document code that the ini key has. Subject and Cc get no line.
    EXPECT_EQ(Texts(),
              QStringList({S(": Writing User_Address=store12@shop.example"), S(": Writing User_name=Store 12 Front"),
                           S(": Writing Server_SMTP=127.0.0.1"), S(": Writing Server_Port=") + port,
                           S(": Writing Server_TimeOut=10"), S(": Writing Server_Security=STARTTLS"),
                           S(": Writing CA_File=") + m_cert, S(": Writing Logon_name=till7"),
                           S(": Writing Logon_Password=*"), S(": Writing Require_Password_authentical"),
                           S(": Writing SEND_Recipients=orders@supplier.example, buyer@supplier.example"),
                           S("> Sending E-mail...Please wait"), S("+ E-mail Sent Successfully !")}));
    // WriteIni put F here, so T can only come from this send.
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("T"));
    EXPECT_EQ(Ini("EMAIL", "User_name"), S("Store 12 Front"));
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_SUBJECT"), S("Stock order 4711 (2nd)"));
    EXPECT_EQ(Ini("EMAIL", "Logon_Password"), kPassword) << "kept as typed: the stock screens read it too";
    EXPECT_EQ(Ini("SEND_MAIL", "SENDER_NAME"), S("STORE 12")) << "the caller's keys stay";

    // Fatal, because the records read below belong to message 1.
    ASSERT_EQ(m_server->Messages(), 1);
    const QByteArray eml = m_server->Record(S("1.eml"));
    // The leading line break ties the pattern to the start of a header line. The From pattern has
    // none, so it also matches as the very first line.
    EXPECT_TRUE(eml.contains("\r\nSubject: Stock order 4711 (2nd)\r\n")) << eml.toStdString();
    EXPECT_TRUE(eml.contains("From: \"Store 12 Front\" <store12@shop.example>\r\n"));
    EXPECT_TRUE(eml.contains("\r\nTo: orders@supplier.example, buyer@supplier.example\r\n"));
    EXPECT_TRUE(eml.contains("\r\nCc: manager@shop.example\r\n"));
    EXPECT_TRUE(eml.contains("Dear supplier,\r\nplease deliver order 4711 by Friday.\r\nThank you."))
        << eml.toStdString();
    EXPECT_TRUE(eml.contains("filename=\"order4711.csv\""));
    // The 28 bytes make 40 base64 characters, fewer than the 76 a MIME line may hold, so the text
    // can be looked for in one piece. It also shows that the attachment's CR LF went out
    // unchanged.
    EXPECT_TRUE(eml.contains(QByteArray("ITEM;QTY\r\n4006381333931;12\r\n").toBase64()));
    // These are the envelope's recipients: the "Send to" list split at its comma without the
    // blank, followed by the Cc address.
    EXPECT_EQ(m_server->Record(S("1.rcpt")), "orders@supplier.example\nbuyer@supplier.example\nmanager@shop.example\n");
    const QByteArray logons = m_server->Record(S("logons"));
    // Either logon method will do; what counts is that there was exactly one logon, under the
    // right name.
    EXPECT_TRUE(logons == "LOGIN till7\n" || logons == "PLAIN till7\n") << logons.toStdString();

    // The password stays in Send_Email.ini alone, now readable by its owner
    // only, and no other copy of the file was left behind.
    EXPECT_EQ(ModeOf(IniPath()), 0600u);
    QStringList files;
    // Hidden files are included because a temporary copy may well have a name that starts with a
    // dot.
    for (QDirIterator it(m_home.Path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        files << QFileInfo(path).fileName();
        // The ini is the one file that may hold the password, so it alone is passed over.
        if (path != IniPath()) {
            EXPECT_FALSE(smtptest::ReadFile(path).contains(kPassword.toUtf8())) << path.toStdString();
        }
    }
    // The iterator promises no order. The sort goes by character code, which puts the capital S
    // before the small letters.
    files.sort();
    EXPECT_EQ(files, QStringList({S("Send_Email.ini"), S("body.txt"), S("order4711.csv")}));
    for (const QString &line : m_log.lines) EXPECT_FALSE(line.contains(kPassword));
}

TEST_F(ReportMailTest, WithoutAnAttachmentFileTheMailGoesWithoutOne) {
    StartServer(Tls::StartTls);
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    // No file has this name. A missing attachment is left out and the mail still goes, unlike a
    // missing body file, which stops the send.
    f.Attachment = m_home.File(S("gone.csv"));
    ASSERT_TRUE(mail.Send(f)) << m_log.lines.join(u'\n').toStdString();
    ASSERT_EQ(m_server->Messages(), 1);
    EXPECT_FALSE(m_server->Record(S("1.eml")).contains("filename="));
}

// A home moved to another folder keeps finding its certificates.
TEST_F(ReportMailTest, ACaFileGivenRelativeIsTakenInTheFilesFolder) {
    StartServer(Tls::StartTls);
    // The CA file is copied beside the ini, so the relative path below leads to it only when it is
    // resolved from the ini's folder.
    m_home.Write(S("certs/mail-ca.pem"), smtptest::ReadFile(m_cert));
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    f.CaFile = S("certs/mail-ca.pem");
    ASSERT_TRUE(mail.Send(f)) << m_log.lines.join(u'\n').toStdString();
    // The path goes back as it was typed; written back as an absolute path it would break once the
    // home is moved.
    EXPECT_EQ(Ini("EMAIL", "CA_File"), S("certs/mail-ca.pem"));
    EXPECT_EQ(m_server->Messages(), 1);
}

TEST_F(ReportMailTest, SslMeansTlsFromTheConnect) {
    StartServer(Tls::FromConnect);
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    // Lower case on purpose: the setting is accepted in this spelling too.
    f.ServerSecurity = S("ssl");
    ASSERT_TRUE(mail.Send(f)) << m_log.lines.join(u'\n').toStdString();
    EXPECT_EQ(m_server->Messages(), 1);
}

TEST_F(ReportMailTest, AWrongPasswordLeavesTheRefusalInTheLog) {
    StartServer(Tls::StartTls);
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    f.LogonPassword = S("wrong-Pa55");
    EXPECT_FALSE(mail.Send(f));
    ASSERT_FALSE(m_log.lines.isEmpty());
    // The minus sign marks a failure, as the plus sign marks the success line.
    EXPECT_TRUE(m_log.lines.last().startsWith(S("10:15:00 - "))) << m_log.lines.last().toStdString();
    // The server's own reply has to reach the log, since it tells a wrong password from other
    // failures.
    EXPECT_TRUE(m_log.lines.last().contains(S("535 5.7.8 Authentication credentials invalid")))
        << m_log.lines.last().toStdString();
    for (const QString &line : m_log.lines) EXPECT_FALSE(line.contains(S("wrong-Pa55")));
    EXPECT_FALSE(m_log.lines.contains(S("10:15:00 + E-mail Sent Successfully !")));
    // The settings are saved before the attempt and the result stays F, so a failed send leaves
    // the new password in the ini but no T.
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("F"));
    EXPECT_EQ(Ini("EMAIL", "Logon_Password"), S("wrong-Pa55")) << "the settings were written before sending";
    EXPECT_EQ(ModeOf(IniPath()), 0600u);
    EXPECT_EQ(m_server->Messages(), 0);
}

TEST_F(ReportMailTest, AServerWithoutStartTlsGetsNoLogon) {
    StartServer(Tls::None);
    TReportMail mail(IniPath(), S("I"), m_log);
    // The ini still asks for STARTTLS, which this server does not offer. The send has to fail
    // there instead of going on unencrypted.
    EXPECT_FALSE(mail.Send(mail.Load()));
    EXPECT_TRUE(m_log.lines.last().startsWith(S("10:15:00 - "))) << m_log.lines.last().toStdString();
    // Without this check, the empty logon record below would also fit a send that never reached
    // the server.
    EXPECT_FALSE(m_server->Record(S("connections")).isEmpty()) << "it did connect";
    EXPECT_TRUE(m_server->Record(S("logons")).isEmpty()) << "but sent no logon";
    EXPECT_EQ(m_server->Messages(), 0);
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("F"));
}

TEST_F(ReportMailTest, WithoutPasswordAuthenticationNoLogonIsSent) {
    StartServer(Tls::StartTls);
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    // Only the logon is switched off; STARTTLS stays on. The 530 in the log is the server's
    // refusal of mail from a client that has not logged on.
    f.RequirePassword = false;
    EXPECT_FALSE(mail.Send(f)) << "the test's server takes no mail without a logon";
    EXPECT_TRUE(m_log.lines.last().contains(S("530"))) << m_log.lines.last().toStdString();
    EXPECT_TRUE(m_server->Record(S("logons")).isEmpty());
    EXPECT_EQ(Ini("EMAIL", "Require_Password_authentical"), S("F"));
}

// "Send to" blank: no line, no write.
TEST_F(ReportMailTest, BlankSendToDoesNothing) {
    StartServer(Tls::StartTls);
    const QByteArray before = m_home.Read(S("Send_Email.ini"));
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    f.Recipients = S("   ");
    // A second change, so that a write would show in the file's bytes even if the blank recipients
    // were left out of it.
    f.Subject = S("changed");
    EXPECT_FALSE(mail.Send(f));
    EXPECT_TRUE(m_log.lines.isEmpty());
    EXPECT_EQ(m_home.Read(S("Send_Email.ini")), before);
    EXPECT_EQ(ModeOf(IniPath()), 0644u);
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());
}

// Each is refused with one line before anything is written or the server
// is reached.
TEST_F(ReportMailTest, RefusedBeforeWritingOrConnecting) {
    StartServer(Tls::StartTls);
    const QByteArray before = m_home.Read(S("Send_Email.ini"));
    struct Case {
        const char *name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(TReportMailFields &);
        const char *says;
    };
    // Each case spoils one field of settings that are otherwise good, and the text is what must
    // follow "10:15:00 - ". The ini requires a password, which is why security NONE is refused
    // here.
    const Case cases[] = {
        {"port not a number", [](auto &f) { f.ServerPort = S("58x"); }, "The port \"58x\" is not a whole number"},
        {"port blank", [](auto &f) { f.ServerPort = S(" "); }, "The port"},
        {"port negative", [](auto &f) { f.ServerPort = S("-25"); }, "The port"},
        {"time-out not a number", [](auto &f) { f.ServerTimeOut = S("ten"); }, "The time-out \"ten\""},
        {"time-out with decimals", [](auto &f) { f.ServerTimeOut = S("1.5"); }, "The time-out"},
        {"line break in the subject", [](auto &f) { f.Subject = S("Order\r\nBcc: x@evil.example"); },
         "The subject holds a line break"},
        {"line break in Send to", [](auto &f) { f.Recipients = S("a@b.example\nRCPT TO:<x@evil.example>"); },
         "\"Send to\" holds a line break"},
        {"line break in Cc", [](auto &f) { f.Cc = S("a@b.example\r"); }, "\"Cc\" holds a line break"},
        {"line break in the sender", [](auto &f) { f.UserAddress = S("s@b.example\nX: y"); },
         "The sender's e-mail holds a line break"},
        {"line break in the password", [](auto &f) { f.LogonPassword = S("pa\nss"); }, "The password holds"},
        {"unknown security", [](auto &f) { f.ServerSecurity = S("TLS1"); }, "The security \"TLS1\" is not one of"},
        {"logon without encryption", [](auto &f) { f.ServerSecurity = S("NONE"); },
         "The password is not sent over an unencrypted connection"},
        {"logon to a server that is not a provider, by its name", [](auto &f) { f.ServerSecurity.clear(); },
         "The password is not sent over an unencrypted connection"},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that the count of one line holds for that case alone, and the
        // fields are loaded afresh so that changes don't add up.
        m_log.lines.clear();
        TReportMail mail(IniPath(), S("I"), m_log);
        TReportMailFields f = mail.Load();
        c.change(f);
        EXPECT_FALSE(mail.Send(f)) << c.name;
        // Fatal, because lines[0] is read next and an empty list has no such element.
        ASSERT_EQ(m_log.lines.size(), 1) << c.name << ": " << m_log.lines.join(u'\n').toStdString();
        EXPECT_TRUE(m_log.lines[0].startsWith(S("10:15:00 - ") + S(c.says))) << m_log.lines[0].toStdString();
        EXPECT_TRUE(m_log.lines[0].contains(S("nothing was sent"))) << c.name;
        // Matters for the password case: the refusal may name the field but must not quote what
        // was typed.
        EXPECT_FALSE(m_log.lines[0].contains(S("pa\nss")));
    }
    // One comparison after the loop covers all the cases, as a write by any of them would still
    // show here.
    EXPECT_EQ(m_home.Read(S("Send_Email.ini")), before);
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());
}

TEST_F(ReportMailTest, AMissingBodyFileSendsNothingAndSaysWhy) {
    StartServer(Tls::StartTls);
    // Has to come after StartServer, which writes the body file, and before Load, which looks for
    // it.
    QFile::remove(m_home.File(S("body.txt")));
    const QByteArray before = m_home.Read(S("Send_Email.ini"));
    TReportMail mail(IniPath(), S("I"), m_log);
    TReportMailFields f = mail.Load();
    EXPECT_TRUE(mail.BodyProblem().contains(m_home.File(S("body.txt")))) << mail.BodyProblem().toStdString();
    EXPECT_TRUE(mail.BodyProblem().contains(S("no such file")));
    // Text typed afterwards does not lift the problem that Load found, so the send is still
    // refused.
    f.Body = S("typed in by hand");
    EXPECT_FALSE(mail.Send(f));
    EXPECT_EQ(m_log.lines, QStringList({S("10:15:00 - ") + mail.BodyProblem()}));
    EXPECT_EQ(m_home.Read(S("Send_Email.ini")), before);
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());

    // With no file name to report, the message has to name the ini key instead. This part stands
    // last because it changes the ini that was compared above.
    TIniFile(IniPath()).WriteString(S("SEND_MAIL"), S("DATA_CONTENT"), QString());
    TReportMail unnamed(IniPath(), S("I"), m_log);
    unnamed.Load();
    EXPECT_TRUE(unnamed.BodyProblem().contains(S("DATA_CONTENT"))) << unnamed.BodyProblem().toStdString();
}

TEST_F(ReportMailTest, TheSendResultFileIsCreatedForItsOwnerOnly) {
    // No ini has been written yet, and a missing file counts as not sent.
    TReportMail mail(IniPath(), QString(), m_log);
    EXPECT_FALSE(mail.SendResult());
    mail.WriteSendResult(false);
    // The file is new, so this is the mode it was created with, not one narrowed later.
    EXPECT_EQ(ModeOf(IniPath()), 0600u);
    EXPECT_EQ(Ini("SEND_MAIL", "SEND_RESULT"), S("F"));
    mail.WriteSendResult(true);
    EXPECT_TRUE(mail.SendResult());
    // Two writes must leave just the one file, with no temporary file beside it, hidden or not.
    EXPECT_EQ(QDir(m_home.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({S("Send_Email.ini")}));
}

} // namespace
