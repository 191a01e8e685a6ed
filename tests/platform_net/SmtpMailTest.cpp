// Mail sent to a real SMTP server on this machine (tests/support/
// smtp_server.py, over aiosmtpd) with a certificate made for the test.
#include "platform/net/SmtpMail.h"

#include "support/SmtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using smtptest::MailServer;

// These tests start a mail server, send one message through net::SendMail and compare the result
// with what the server wrote down: 1.eml for the mail, 1.rcpt for its recipients, and logons and
// connections for what reached it. StartServer has to run before the send, because it puts the
// server's port and certificate into m_settings. m_settings and m_message together describe a send
// that succeeds over STARTTLS, so a test changes just the part it is about. The last test needs no
// server and checks how a host name selects the kind of TLS.
const QString kUser = QStringLiteral("till7");
// Server and client share this value, and the refused sends look for it in their error texts. The
// cases of the events test spell it out again, so a change here has to be made there too.
const QString kPassword = QStringLiteral("s3cret-Pa55");

class SmtpMailTest : public ::testing::Test {
protected:
    // What the server offers. What the client asks for is m_settings.security, which StartServer
    // leaves alone, so a test that wants something other than STARTTLS sets that itself.
    enum class Tls { None, StartTls, FromConnect };
    // A server offering STARTTLS or speaking TLS from the connect (with a
    // certificate for 127.0.0.1 that only the test's CA file trusts), or one
    // offering no TLS at all.
    void StartServer(Tls tls) {
        const QString folder = m_dir.File(QStringLiteral("received"));
        QString cert, key;
        // With Tls::None both paths stay empty, which gives the server no certificate and the
        // client no CA file.
        if (tls != Tls::None) {
            cert = m_dir.File(QStringLiteral("cert.pem"));
            key = m_dir.File(QStringLiteral("key.pem"));
            QString error;
            // A failed ASSERT returns from StartServer alone: the test is marked as failed, but
            // its body still runs on.
            ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        }
        m_server = std::make_unique<MailServer>(folder, kUser, kPassword, cert, key, tls == Tls::FromConnect);
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        // The port is known once the server has started, so it is read back here and replaces the
        // 25 set below.
        m_settings.port = m_server->Port();
        // The server's own certificate serves as the client's CA file, which is what makes the
        // connection trusted in these tests.
        m_settings.caFile = cert;
    }

    // Declared before the server so that it is destroyed after it: the folder the server records
    // into outlives the server.
    TempDir m_dir;
    std::unique_ptr<MailServer> m_server;
    // The logon is switched on here, so a test that sets security to None asks for a password over
    // a plain connection, which SendMail refuses.
    net::SmtpSettings m_settings{.host = QStringLiteral("127.0.0.1"),
                                 .port = 25,
                                 .timeoutSeconds = 10,
                                 .security = net::SmtpSecurity::StartTls,
                                 .logon = true,
                                 .userName = kUser,
                                 .password = kPassword,
                                 .caFile = {}};
    // To, cc and bcc hold one different address each, so a test can tell which of them reached a
    // header and which just the envelope. The body has a bare line feed to show how line ends are
    // sent.
    net::SmtpMessage m_message{.fromAddress = QStringLiteral("store12@shop.example"),
                               .fromName = QStringLiteral("Store 12"),
                               .to = {QStringLiteral("orders@supplier.example")},
                               .cc = {QStringLiteral("manager@shop.example")},
                               .bcc = {QStringLiteral("audit@shop.example")},
                               .subject = QStringLiteral("Stock order 4711"),
                               .body = QStringLiteral("Please deliver by Friday.\nThank you."),
                               .attachments = {}};
};

TEST_F(SmtpMailTest, MessageWithCopyAndAttachmentArrivesOverStartTls) {
    StartServer(Tls::StartTls);
    const QByteArray attached("ITEM;QTY\r\n4006381333931;12\r\n");
    m_message.attachments = {m_dir.Write(QStringLiteral("order4711.csv"), attached)};

    const net::SmtpResult r = net::SendMail(m_settings, m_message);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // An ASSERT, since the records read below exist only if the message arrived.
    ASSERT_EQ(m_server->Messages(), 1);
    const QByteArray mail = m_server->Record(QStringLiteral("1.eml"));
    // The line break in front pins the match to the start of a header line. The From check further
    // down has none, so it also holds when From is the first line of the mail.
    EXPECT_TRUE(mail.contains("\r\nSubject: Stock order 4711\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("\r\nTo: orders@supplier.example\r\n"));
    EXPECT_TRUE(mail.contains("\r\nCc: manager@shop.example\r\n"));
    EXPECT_TRUE(mail.contains("From: \"Store 12\" <store12@shop.example>\r\n"));
    // The line feed in the body goes out as carriage return and line feed, the line end SMTP
    // requires.
    EXPECT_TRUE(mail.contains("\r\nPlease deliver by Friday.\r\nThank you.")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("filename=\"order4711.csv\""));
    // The 28 bytes of the attachment make 40 base64 characters, which fit on one MIME line of at
    // most 76. A longer attachment could be wrapped, and this search for one unbroken text would
    // then miss it.
    EXPECT_TRUE(mail.contains(attached.toBase64())) << "the attachment, base64";
    // The blind copy is delivered but named in no header.
    EXPECT_FALSE(mail.contains("audit@"));
    // The recipients given to the server, one to a line, in the order to, cc, bcc. This is where
    // the blind copy shows up, as the headers leave it out.
    EXPECT_EQ(m_server->Record(QStringLiteral("1.rcpt")),
              "orders@supplier.example\nmanager@shop.example\naudit@shop.example\n");
    // The client may pick either mechanism, so both are accepted as long as the first logon
    // carries the right user name.
    EXPECT_TRUE(m_server->Record(QStringLiteral("logons")).startsWith("LOGIN till7\n") ||
                m_server->Record(QStringLiteral("logons")).startsWith("PLAIN till7\n"));
}

TEST_F(SmtpMailTest, TlsFromTheConnect) {
    StartServer(Tls::FromConnect);
    // The client has to be told as well: a server speaking TLS from the connect sends no plain
    // greeting on which STARTTLS could be negotiated.
    m_settings.security = net::SmtpSecurity::Tls;
    const net::SmtpResult r = net::SendMail(m_settings, m_message);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(m_server->Messages(), 1);
    // A record here shows that the user logged on over this kind of connection too, not just that
    // the mail was accepted.
    EXPECT_FALSE(m_server->Record(QStringLiteral("logons")).isEmpty());
}

TEST_F(SmtpMailTest, SubjectOutsideAsciiIsEncoded) {
    StartServer(Tls::StartTls);
    m_message.subject = QStringLiteral("Bestellung Größe 4711");
    const net::SmtpResult r = net::SendMail(m_settings, m_message);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray mail = m_server->Record(QStringLiteral("1.eml"));
    // The whole subject is expected as one encoded word. Its 21 characters are 23 bytes in UTF-8,
    // as ö and ß take two each, and so 32 base64 characters; with the 12 around them that is 44,
    // below the 75 an encoded word may have. A much longer subject would need several words and
    // another check.
    const QByteArray word = "=?UTF-8?B?" + QStringLiteral("Bestellung Größe 4711").toUtf8().toBase64() + "?=";
    EXPECT_TRUE(mail.contains("\r\nSubject: " + word + "\r\n")) << mail.toStdString();
}

TEST_F(SmtpMailTest, WrongPasswordIsRefusedWithTheServersAnswer) {
    StartServer(Tls::StartTls);
    // Changed after the server has started, so the server still expects kPassword.
    m_settings.password = QStringLiteral("wrong-Pa55");
    const net::SmtpResult r = net::SendMail(m_settings, m_message);
    EXPECT_FALSE(r.ok);
    // The server's reply is passed on with its code, so the user reads the reason for the refusal.
    EXPECT_TRUE(r.error.contains(QStringLiteral("535 5.7.8 Authentication credentials invalid")))
        << r.error.toStdString();
    // The password that was tried must not turn up in a text that may be shown or logged.
    EXPECT_FALSE(r.error.contains(QStringLiteral("wrong-Pa55"))) << r.error.toStdString();
    EXPECT_EQ(m_server->Messages(), 0);
}

// The refusal is told in the server's words for it, not in its goodbye to
// the QUIT that follows.
TEST_F(SmtpMailTest, ARefusedRecipientIsToldWithTheRefusalItself) {
    StartServer(Tls::StartTls);
    // The server refuses this address. One refused recipient fails the whole send: the to and bcc
    // addresses are good, yet no message is recorded for them either.
    m_message.cc = {QStringLiteral("refused@shop.example")};
    const net::SmtpResult r = net::SendMail(m_settings, m_message);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("(server: 550 5.1.1 No such mailbox)"))) << r.error.toStdString();
    // 221 is the SMTP reply code for closing the connection, so finding it would mean that the
    // answer to QUIT had replaced the refusal.
    EXPECT_FALSE(r.error.contains(QStringLiteral("221"))) << r.error.toStdString();
    EXPECT_EQ(m_server->Messages(), 0);
}

TEST_F(SmtpMailTest, NoLogonWhenTheServerOffersNoStartTls) {
    StartServer(Tls::None);
    // m_settings still asks for STARTTLS. When the server does not offer it, the send has to fail
    // rather than go on in plain text with the password.
    const net::SmtpResult r = net::SendMail(m_settings, m_message);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Without this check the empty logon record would prove little, as it would also be empty had
    // the client never reached the server.
    EXPECT_FALSE(m_server->Record(QStringLiteral("connections")).isEmpty()) << "it did connect";
    EXPECT_TRUE(m_server->Record(QStringLiteral("logons")).isEmpty()) << "but sent no logon";
    EXPECT_EQ(m_server->Messages(), 0);
}

TEST_F(SmtpMailTest, CertificateNotTrustedSendsNothing) {
    StartServer(Tls::StartTls);
    // Two copies, each with one thing wrong: the first lacks the CA file, the second has it but
    // connects under a name the certificate does not carry. Trust in the issuer and the match of
    // the name are thus tested apart.
    net::SmtpSettings untrusted = m_settings;
    untrusted.caFile.clear(); // the system's store knows nothing of the test's certificate
    net::SmtpSettings otherName = m_settings;
    otherName.host = QStringLiteral("localhost"); // the certificate is for 127.0.0.1 alone
    for (const net::SmtpSettings &settings : {untrusted, otherName}) {
        const net::SmtpResult r = net::SendMail(settings, m_message);
        EXPECT_FALSE(r.ok) << settings.host.toStdString();
    }
    // Both attempts went to the same server, so these two checks cover them together.
    EXPECT_TRUE(m_server->Record(QStringLiteral("logons")).isEmpty());
    EXPECT_EQ(m_server->Messages(), 0);
}

// Each of these is refused before connecting: the server sees no connection.
TEST_F(SmtpMailTest, RefusedBeforeConnecting) {
    // The server runs although no connection is expected: its empty record at the end is the proof
    // that SendMail refused by itself.
    StartServer(Tls::StartTls);
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas below can capture nothing and get at the
        // settings and the message through their parameters alone.
        void (*change)(net::SmtpSettings &, net::SmtpMessage &);
    };
    // A line break in a header or an address would end that line and start another header or SMTP
    // command: the first subject would add a Bcc line. The ports 0 and 65536 lie just outside the
    // valid range of 1 to 65535. The plain connection is refused because the settings also ask for
    // a logon.
    const Case cases[] = {
        {"line feed in the subject", [](auto &, auto &m) { m.subject = QStringLiteral("Order\nBcc: x@evil.example"); }},
        {"carriage return in the subject", [](auto &, auto &m) { m.subject = QStringLiteral("Order\r"); }},
        {"line break in a recipient",
         [](auto &, auto &m) { m.to = {QStringLiteral("a@b.example\r\nRCPT TO:<x@evil.example>")}; }},
        {"line break in a copy address", [](auto &, auto &m) { m.cc = {QStringLiteral("a@b.example\n")}; }},
        {"line break in a blind copy", [](auto &, auto &m) { m.bcc = {QStringLiteral("a\n@b.example")}; }},
        {"line break in the sender", [](auto &, auto &m) { m.fromAddress = QStringLiteral("s@b.example\nX: y"); }},
        {"line break in the sender's name", [](auto &, auto &m) { m.fromName = QStringLiteral("Store\r\nX: y"); }},
        {"two addresses in one", [](auto &, auto &m) { m.to = {QStringLiteral("a@b.example, c@d.example")}; }},
        {"no recipient", [](auto &, auto &m) { m.to = {}; }},
        {"missing attachment", [](auto &, auto &m) { m.attachments = {QStringLiteral("/nonexistent/order.csv")}; }},
        {"port 0", [](auto &s, auto &) { s.port = 0; }},
        {"port 65536", [](auto &s, auto &) { s.port = 65536; }},
        {"time-out 0", [](auto &s, auto &) { s.timeoutSeconds = 0; }},
        {"logon over a plain connection", [](auto &s, auto &) { s.security = net::SmtpSecurity::None; }},
        {"host with a path", [](auto &s, auto &) { s.host = QStringLiteral("127.0.0.1/x"); }},
    };
    for (const Case &c : cases) {
        // Fresh copies for each case, so that a refusal comes from the one change made here and
        // not from one left over.
        net::SmtpSettings settings = m_settings;
        net::SmtpMessage message = m_message;
        c.change(settings, message);
        const net::SmtpResult r = net::SendMail(settings, message);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        // Holds for each case, whichever setting or field the error is about.
        EXPECT_FALSE(r.error.contains(kPassword)) << c.name;
    }
    EXPECT_TRUE(m_server->Record(QStringLiteral("connections")).isEmpty());
    EXPECT_EQ(m_server->Messages(), 0);
}

// The events of a send in their order: the connection made once the server
// answers, and closed again whatever the outcome; a connection never made is
// never closed.
TEST_F(SmtpMailTest, EventsTellTheConnectionMadeAndClosed) {
    // Writes the three callbacks into one list, so their order relative to each other can be
    // compared. The prefix keeps the status text "Connected." apart from the event itself.
    struct Recorder : net::ISmtpEvents {
        QStringList events;
        void SmtpStatus(const QString &text) override { events << QStringLiteral("status ") + text; }
        void SmtpConnected() override { events << QStringLiteral("connected"); }
        void SmtpDisconnected() override { events << QStringLiteral("disconnected"); }
    };
    StartServer(Tls::StartTls);
    const QString where = QStringLiteral("127.0.0.1:%1").arg(m_server->Port());
    // Shared by the sent mail and the wrong password: the logon comes after the connection is
    // made, so its refusal changes neither the events nor their order.
    const QStringList made{QStringLiteral("status Connecting to ") + where + u'.', QStringLiteral("status Connected."),
                           QStringLiteral("connected"), QStringLiteral("status Disconnected."),
                           QStringLiteral("disconnected")};
    // The last case uses port 1, where no server is expected to listen. It gets the first status
    // line and nothing more, neither a connected nor a disconnected event.
    const struct {
        const char *name;
        int port; // 0: the server's
        const char *password;
        bool ok;
        QStringList events;
    } cases[] = {
        {"sent", 0, "s3cret-Pa55", true, made},
        {"wrong password", 0, "wrong-Pa55", false, made},
        {"nobody listening", 1, "s3cret-Pa55", false, {QStringLiteral("status Connecting to 127.0.0.1:1.")}},
    };
    for (const auto &c : cases) {
        net::SmtpSettings settings = m_settings;
        if (c.port) settings.port = c.port;
        settings.password = QString::fromLatin1(c.password);
        // One recorder per case, so that a list starts empty.
        Recorder recorder;
        const net::SmtpResult r = net::SendMail(settings, m_message, &recorder);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error.toStdString();
        // Compared as soon as SendMail returns, so the closing events must have been told by then.
        EXPECT_EQ(recorder.events, c.events) << c.name << ": " << recorder.events.join(u'|').toStdString();
    }
    // Of the three sends, just the first one delivers.
    EXPECT_EQ(m_server->Messages(), 1);
}

TEST(SmtpSecurityForServer, ProvidersTakeTlsFromTheConnect) {
    // The .example hosts show that a provider is recognised by a part of the name and regardless
    // of case: SMTP.HOTMAIL.example gets TLS though it is not the provider's real host. An unknown
    // or empty host gives None.
    const std::pair<const char *, net::SmtpSecurity> cases[] = {
        {"smtp.gmail.com", net::SmtpSecurity::Tls},       {"smtp.mail.yahoo.com", net::SmtpSecurity::Tls},
        {"SMTP.HOTMAIL.example", net::SmtpSecurity::Tls}, {"smtp.live.example", net::SmtpSecurity::Tls},
        {"mail.shop.example", net::SmtpSecurity::None},   {"", net::SmtpSecurity::None},
    };
    for (const auto &[host, expected] : cases)
        EXPECT_EQ(net::SecurityForServer(QString::fromLatin1(host)), expected) << host;
}

} // namespace
