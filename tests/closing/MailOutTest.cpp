// The mail-out of report files against a real mail server on this machine
// (tests/support/smtp_server.py) that offers STARTTLS with a certificate
// only the test's CA file trusts, and the day end's HTML copy.
#include "closing/CloseOutOutputs.h"
#include "closing/DayEnd.h"
#include "closing/MailOut.h"
#include "devices/TillContext.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The test server and the settings share these values. ExpectNoPassword searches the status lines
// for kPassword, so it must stay a text that no ordinary status line could hold by chance.
const QString kUser = S("till7");
const QString kPassword = S("Pw-9d7Kq2x!");

// Keeps the lines in the order told, so a test can compare a whole run line by line. Lines pile up
// over several runs, so a test that runs twice clears them in between.
struct RecordingStatus : IMailOutStatus {
    QStringList lines;
    void AddStatusLine(const QString &line) override { lines << line; }
};

// The decoded body of the message's first text part, and its content type.
struct TextPart {
    // type holds the header's value without its name, body the decoded bytes. Both stay empty when
    // the message has no text part.
    QByteArray type, body;
};

// Works on bytes, not characters: "=C3=A9" gives the two bytes of one UTF-8 letter, which join up
// again in the output. "=3D" gives a plain equals sign.
QByteArray DecodeQuotedPrintable(const QByteArray &in) {
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out += in[i];
        } else if (in.mid(i + 1, 2) == "\r\n") {
            // A soft line break, put in by the sender to keep lines short, adds nothing to the
            // text. This skips the CR LF and the loop's own step skips the "=".
            i += 2;
        } else {
            // The two characters after "=" are read as a hexadecimal number: "3D" gives 61, the
            // byte of "=".
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// Searches the raw message instead of parsing its structure, so it relies on the header being
// spelled just so and on the message having a boundary.
TextPart FirstTextPart(const QByteArray &eml) {
    TextPart part;
    const qsizetype type = eml.indexOf("Content-Type: text/");
    if (type < 0) return part;
    // 14 is the length of "Content-Type: ", so the type starts at "text/" and runs to the end of
    // that header line.
    part.type = eml.mid(type + 14, eml.indexOf("\r\n", type) - type - 14);
    // The first blank line after the part's type ends the part's headers. Searching from the type,
    // not from the top, passes over the blank line that ends the message's own headers. The 4
    // skips the two CR LF pairs.
    const qsizetype start = eml.indexOf("\r\n\r\n", type) + 4;
    // The part ends at the next boundary line (a report may hold lines of
    // dashes itself).
    const qsizetype b = eml.indexOf("boundary=");
    // 9 is the length of "boundary=". A quoted value is cut at its closing quote by the next line,
    // which also drops the quotes, as the boundary lines carry none.
    QByteArray boundary = eml.mid(b + 9, eml.indexOf("\r\n", b) - b - 9);
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    // The CR LF before a boundary line belongs to the boundary, not to the text. Leaving it out of
    // the body is what lets the tests compare byte for byte.
    const qsizetype end = eml.indexOf("\r\n--" + boundary, start);
    const QByteArray raw = eml.mid(start, end - start);
    // Looks only between the part's type and its body, so the encoding of another part does not
    // decide how this one is read.
    const bool qp = eml.mid(type, start - type).contains("quoted-printable");
    part.body = qp ? DecodeQuotedPrintable(raw) : raw;
    return part;
}

// A file of tests/golden/closing as the till writes it: every line ended by
// CR LF.
QString ClosingGolden(const QString &name) {
    QFile f(S(POS_SOURCE_DIR "/tests/golden/closing/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE marks the test as failed and goes on, because the ASSERT macros cannot be
        // used in a function that returns a value. The caller then compares against an empty text.
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    // Expects golden files that hold bare line feeds: a file already ending its lines with CR LF
    // would come out with CR CR LF and match nothing.
    return QString::fromUtf8(f.readAll()).replace(S("\n"), S("\r\n"));
}

// Each test has its own folders, Kelv.ini and status lines. A test puts files in m_folder with
// Report, changes keys with Set and calls Run, then looks at three places: what the server
// recorded, what is left in the folder and what was moved to Sent.
class MailOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed time shows in two results: the date names the subfolder of Sent, and date and
        // time stand in the footer of the HTML copy.
        Clock::Set(QDateTime(QDate(2026, 12, 16), QTime(22, 5, 0)));
        m_folder = m_home.File(S("SendMail"));
        QDir().mkpath(m_folder);
    }
    // The clock outlives the fixture, so the time set for one test is taken back before the next.
    void TearDown() override { Clock::Set({}); }

    // Starts the server and writes a full set of keys that can send. A test that wants a different
    // value must call Set after this, or its value is written over here.
    void StartServer() {
        const QString cert = m_serverDir.File(S("cert.pem")), key = m_serverDir.File(S("key.pem"));
        QString error;
        ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        m_server =
            std::make_unique<smtptest::MailServer>(m_serverDir.File(S("received")), kUser, kPassword, cert, key, false);
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        m_cert = cert;
        Set("SMTP", S("127.0.0.1"));
        // The port is known only once the server is running, so the keys are written after it has
        // started.
        Set("SMTP_PORT", QString::number(m_server->Port()));
        Set("Server_Security", S("STARTTLS"));
        Set("CA_File", m_cert);
        Set("USER_NAME", kUser);
        Set("PASSWORD", kPassword);
        Set("REQUIRE_PASSWORD_AUTHENTICATION", S("T"));
        Set("EMAIL", S("store12@shop.example"));
        Set("NAME", S("STORE 12"));
        // Two recipients parted by a comma, and one blind copy below: the server should note three
        // recipients for each message.
        Set("SEND_TO", S("owner@shop.example, area@shop.example"));
        Set("SEND_BCC", S("audit@shop.example"));
        Set("DATE_FILE", m_folder);
    }

    void Set(const char *key, const QString &value) { Kelv().WriteString(S("SEND_MAIL"), S(key), value); }
    TIniFile Kelv() const { return TIniFile(m_home.File(S("Kelv.ini"))); }
    // Reads Kelv.ini anew on each call, so a key changed between two runs counts in the second.
    TMailOutSettings Settings() const { return ReadMailOutSettings(Kelv(), m_home.Path() + u'/'); }

    TMailOutResult Run() { return SendMailOutFiles(Settings(), m_status); }

    void Report(const QString &name, const QByteArray &bytes) const {
        QFile f(m_folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Counts files only, so the Sent folder, which lies inside this one, never shows up as a file
    // left behind.
    QStringList Left() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }
    // The date is that of the fixture's clock. Until a file is moved the folder may not exist, and
    // Sent then gives an empty list.
    QString SentFolder() const { return m_folder + S("/Sent/2026-12-16"); }
    QStringList Sent() const { return QDir(SentFolder()).entryList(QDir::Files, QDir::Name); }
    // Sorted, so a test does not depend on the order in which the files went. The CR LF in the
    // search text ties the match to the start of a header line; 10 is the length of that text, and
    // the trim drops the blank after the colon.
    QStringList Subjects() const {
        QStringList out;
        for (int i = 1; i <= m_server->Messages(); ++i) {
            const QByteArray eml = m_server->Record(QString::number(i) + S(".eml"));
            const qsizetype at = eml.indexOf("\r\nSubject:");
            out << QString::fromUtf8(eml.mid(at + 10, eml.indexOf("\r\n", at + 2) - at - 10).trimmed());
        }
        out.sort();
        return out;
    }
    // Looks at the lines held now; lines cleared earlier in the test are not covered.
    void ExpectNoPassword() const {
        for (const QString &line : m_status.lines) EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
    }

    // Members are destroyed from last to first, so the server is gone before the folder that holds
    // its certificate and records.
    TempDir m_home, m_serverDir;
    QString m_folder, m_cert;
    std::unique_ptr<smtptest::MailServer> m_server;
    RecordingStatus m_status;
};

TEST_F(MailOutTest, EachFileGoesAsOneMessageNamedByTheFileAndMovesToTheDaysSentFolder) {
    StartServer();
    Report(S("EOD A.txt"), "report A\r\n");
    Report(S("EOD B.txt"), "report B\r\n");
    Report(S("ab.txt"), "short\r\n");
    // The subject is the file name less its last four characters, even where there is no
    // extension: "ab.txt" gives "ab", and "abcd" gives an empty subject.
    Report(S("abcd"), "four\r\n");
    QDir(m_folder).mkdir(S("Older")); // a subfolder is no report

    const TMailOutResult r = Run();

    EXPECT_EQ(r.sent, 4);
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(u'\n').toStdString();
    ASSERT_EQ(m_server->Messages(), 4);
    // The list is sorted, which puts the empty subject of "abcd" first.
    EXPECT_EQ(Subjects(), QStringList({S(""), S("EOD A"), S("EOD B"), S("ab")}));
    EXPECT_EQ(m_server->Record(S("1.rcpt")), "owner@shop.example\narea@shop.example\naudit@shop.example\n");
    EXPECT_FALSE(m_server->Record(S("1.eml")).contains("audit@")) << "a blind copy is named in no header";
    EXPECT_TRUE(m_server->Record(S("1.eml")).contains("From: \"STORE 12\" <store12@shop.example>\r\n"));
    EXPECT_EQ(m_server->Record(S("logons")).count('\n'), 4) << "one connection and logon per file";
    EXPECT_TRUE(Left().isEmpty());
    EXPECT_EQ(Sent(), QStringList({S("EOD A.txt"), S("EOD B.txt"), S("ab.txt"), S("abcd")}));
    ASSERT_FALSE(m_status.lines.isEmpty());
    EXPECT_EQ(m_status.lines.first(), S("+ Sending ") + QDir::toNativeSeparators(m_folder + S("/EOD A.txt")));
    EXPECT_TRUE(m_status.lines.contains(S("- Deleted ") + QDir::toNativeSeparators(m_folder + S("/EOD B.txt"))));
    EXPECT_EQ(m_status.lines.last(), S("+ 4 Files(s) Sent"));
    ExpectNoPassword();
}

// Each file's connection tells itself between the file's first and last
// line; a refused recipient still closes the connection before the error.
TEST_F(MailOutTest, EachConnectionIsToldFromItsMakingToItsClosing) {
    StartServer();
    Report(S("EOD A.txt"), "report A\r\n");
    ASSERT_EQ(Run().sent, 1);
    const QString file = QDir::toNativeSeparators(m_folder + S("/EOD A.txt"));
    const QString where = S("127.0.0.1:") + QString::number(m_server->Port());
    EXPECT_EQ(m_status.lines,
              QStringList({S("+ Sending ") + file, S("+ Status : Connecting to ") + where + S("."),
                           S("+ Status : Connected."), S("+ Ok > IdSMTPConnected"), S("127.0.0.1> Connected.OK"),
                           S("+ Status : Disconnected."), S("- IdSMTP.Disconnected"), S("- Deleted ") + file,
                           S("+ 1 Files(s) Sent")}));

    Set("SEND_TO", S("refused@shop.example"));
    Report(S("EOD B.txt"), "report B\r\n");
    m_status.lines.clear();
    ASSERT_EQ(Run().sent, 0);
    // The failed run also has nine lines. The two closing lines stand at 5 and 6 as before, and
    // the error takes place 7, where the sent file had its "Deleted" line.
    ASSERT_EQ(m_status.lines.size(), 9) << m_status.lines.join(u'\n').toStdString();
    EXPECT_EQ(m_status.lines.mid(5, 2), QStringList({S("+ Status : Disconnected."), S("- IdSMTP.Disconnected")}));
    EXPECT_TRUE(m_status.lines[7].startsWith(S("- ERROR : "))) << m_status.lines[7].toStdString();
}

// No file is no error: the count is still told. That it is the only line also shows that no
// connection was begun.
TEST_F(MailOutTest, AnEmptyFolderSendsNothing) {
    StartServer();
    EXPECT_EQ(Run().sent, 0);
    EXPECT_EQ(m_server->Messages(), 0);
    EXPECT_EQ(m_status.lines, QStringList({S("+ 0 Files(s) Sent")}));
}

// In SMTP a line of a single dot ends the message, and in quoted-printable an equals sign opens an
// escape, so these lines arrive whole only if the sender escapes both.
TEST_F(MailOutTest, APlainReportArrivesWithItsColumnsByteForByte) {
    StartServer();
    // Trailing blanks, a line of a dot, a line longer than a mail line, an
    // equals sign and a non-ASCII name: all must come back as written.
    const QByteArray report = "ITEM            QTY     AMOUNT   \r\n"
                              "Coffee            2       6.40\r\n"
                              ".\r\n"
                              "TOTAL =========================================================== 12.80 PHP 00\r\n"
                              "Jos\xC3\xA9 Caf\xC3\xA9   1   3.20\r\n";
    Report(S("Z 0001.txt"), report);
    ASSERT_EQ(Run().sent, 1);
    const TextPart part = FirstTextPart(m_server->Record(S("1.eml")));
    // The type does not follow from the extension: this file and the day end's HTML copy both end
    // in ".txt", yet that one goes as text/html.
    EXPECT_TRUE(part.type.startsWith("text/plain")) << part.type.toStdString();
    EXPECT_EQ(part.body, report);
}

TEST_F(MailOutTest, TheDayEndCopyIsEscapedHtmlAndGoesAsHtml) {
    // "<" and ">" that do not mark a double-size line are text of the
    // report (a line holding both is the next test's).
    const QString reading = S("Store  A&B <Main\r\n  CASH > 12.80\r\n");
    // The date in the name is the one passed in, written as year, month and day with two digits
    // each, not the clock's. The slash of "Main/Mall" becomes an underscore, since a file name
    // cannot hold it.
    const QString name = MailCopyFileName(QDate(2026, 3, 10), S("S01"), S("Main/Mall"), S("C01"));
    EXPECT_EQ(name, S("EOD Dated 26-03-10 (S01) Main_Mall #C01.txt"));
    WriteReportMailCopy(m_folder, name, reading);

    // Only the reading's own blanks turn into &nbsp;, so the two in "Store  A" give two of them,
    // while the footer keeps plain blanks. The footer's time comes from the fixture's clock.
    const QByteArray expected = "<p><font face=\"Lucida Console\" size=\"2\">\r\n"
                                "Store&nbsp;&nbsp;A&amp;B&nbsp;&lt;Main<br>\r\n"
                                "&nbsp;&nbsp;CASH&nbsp;&gt;&nbsp;12.80<br>\r\n"
                                "<br><br><br>\r\n"
                                "End of Report @ 16/12/2026 22:05:00<br>\r\n"
                                "This is a system generated email. Please do not reply to it.<br>\r\n"
                                "************************************************************<br>\r\n"
                                "</font></p>\r\n";
    QFile f(m_folder + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    // Closed before the copy is written again, as an open file can stop its replacement on
    // Windows.
    f.close();

    // Written again (a day end resumed), the copy replaces itself.
    WriteReportMailCopy(m_folder, name, reading);
    EXPECT_EQ(Left(), QStringList({name}));

    StartServer();
    ASSERT_EQ(Run().sent, 1);
    const TextPart part = FirstTextPart(m_server->Record(S("1.eml")));
    EXPECT_TRUE(part.type.startsWith("text/html")) << part.type.toStdString();
    EXPECT_EQ(part.body, expected);
    EXPECT_EQ(Subjects(), QStringList({S("EOD Dated 26-03-10 (S01) Main_Mall #C01")}));
}

// A reading whose shop line is double size and whose card line holds a lone
// ">": the mail shows the shop's name as the paper does, without its
// markers, and the lone ">" as it stands. The mail is written by hand.
TEST_F(MailOutTest, TheDayEndCopyShowsTheReadingAsItsPaperDoes) {
    const QString name = S("EOD Dated 26-12-15 (S01) KELV MART #C01.txt");
    WriteReportMailCopy(m_folder, name, ClosingGolden(S("x_bir_declaration_only.txt")));
    const QString expected = ClosingGolden(S("x_bir_declaration_only_mail.html"));
    QFile f(m_folder + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(S("\r\n")), expected.split(S("\r\n")));
    f.close();

    StartServer();
    ASSERT_EQ(Run().sent, 1);
    const TextPart part = FirstTextPart(m_server->Record(S("1.eml")));
    EXPECT_TRUE(part.type.startsWith("text/html")) << part.type.toStdString();
    EXPECT_EQ(QString::fromUtf8(part.body).split(S("\r\n")), expected.split(S("\r\n")));
}

// A null reading stands for a day without one. Neither "new" nor "SendMail" exists beforehand, so
// both levels have to be made.
TEST_F(MailOutTest, WithoutAReadingNoCopyIsWrittenButTheFolderIsMade) {
    const QString folder = m_home.File(S("new/SendMail"));
    WriteReportMailCopy(folder, S("x.txt"), QString());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// Another program takes a file away while the run is busy with the one
// before it: it is skipped, neither counted nor moved.
TEST_F(MailOutTest, AFileTakenAwayDuringTheRunIsSkipped) {
    StartServer();
    Report(S("EOD A.txt"), "report A\r\n");
    Report(S("EOD B.txt"), "report B\r\n");
    // The run calls the status object while it works, which gives a fixed moment to remove the
    // second file: when the first is announced and before the second has its turn. No thread or
    // waiting is needed.
    struct TakingStatus : IMailOutStatus {
        QString take;
        QStringList lines;
        void AddStatusLine(const QString &line) override {
            lines << line;
            if (line.startsWith(S("+ Sending ")) && line.endsWith(S("EOD A.txt"))) QFile::remove(take);
        }
    } status;
    status.take = m_folder + S("/EOD B.txt");
    // Called directly because Run would pass the fixture's own status object instead of this one.
    const TMailOutResult r = SendMailOutFiles(Settings(), status);
    EXPECT_EQ(r.sent, 1);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(m_server->Messages(), 1);
    EXPECT_EQ(Sent(), QStringList({S("EOD A.txt")}));
    // Not even a "Sending" line names the missing file, so its absence has to be noticed before it
    // is announced.
    EXPECT_TRUE(status.lines.filter(S("EOD B.txt")).isEmpty());
    EXPECT_EQ(status.lines.last(), S("+ 1 Files(s) Sent"));
}

TEST_F(MailOutTest, AFileThatCouldNotGoStaysAndIsToldAndOnlyTheSentOneMoves) {
    StartServer();
    Report(S("EOD A.txt"), "report A\r\n");
    // The name would become the subject, and a tab is not accepted there. The failure of this file
    // must leave the other file's result alone.
    Report(S("bad\tname.txt"), "cannot be a subject\r\n");
    const TMailOutResult r = Run();
    EXPECT_EQ(r.sent, 1);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures[0].startsWith(S("bad\tname.txt : "))) << r.failures[0].toStdString();
    EXPECT_EQ(Left(), QStringList({S("bad\tname.txt")}));
    EXPECT_EQ(Sent(), QStringList({S("EOD A.txt")}));
    EXPECT_EQ(m_status.lines.filter(S("- ERROR : ")).size(), 1);
    EXPECT_EQ(m_status.lines.last(), S("+ 1 Files(s) Sent"));
}

// One refused address among two holds back the whole message, so the accepted recipient gets
// nothing either. Otherwise the next run, which sends the kept file again, would bring that
// recipient a second copy.
TEST_F(MailOutTest, ARefusedRecipientKeepsTheFileForTheNextRun) {
    StartServer();
    Set("SEND_TO", S("owner@shop.example, refused@shop.example"));
    Report(S("EOD A.txt"), "report A\r\n");
    const TMailOutResult r = Run();
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failures.size(), 1);
    EXPECT_EQ(m_server->Messages(), 0);
    EXPECT_EQ(Left(), QStringList({S("EOD A.txt")}));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(m_status.lines.last(), S("+ 0 Files(s) Sent"));

    // The address mended, the next run sends it.
    Set("SEND_TO", S("owner@shop.example"));
    m_status.lines.clear();
    EXPECT_EQ(Run().sent, 1);
    EXPECT_TRUE(Left().isEmpty());
    EXPECT_EQ(Sent(), QStringList({S("EOD A.txt")}));
}

// The plain name and "(2)" are both taken, so the search for a free name has to go on to "(3)".
// The number goes before the extension.
TEST_F(MailOutTest, AFileOfTheSameNameInSentIsNeverReplaced) {
    StartServer();
    QDir().mkpath(SentFolder());
    QFile old(SentFolder() + S("/EOD A.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("yesterday's run\r\n");
    // Closing writes the text out to disk, so the run meets a finished file.
    old.close();
    QFile second(SentFolder() + S("/EOD A (2).txt"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("second\r\n");
    second.close();
    Report(S("EOD A.txt"), "today's run\r\n");

    ASSERT_EQ(Run().sent, 1);
    EXPECT_EQ(Sent(), QStringList({S("EOD A (2).txt"), S("EOD A (3).txt"), S("EOD A.txt")}));
    QFile f(SentFolder() + S("/EOD A.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "yesterday's run\r\n");
    QFile g(SentFolder() + S("/EOD A (3).txt"));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), "today's run\r\n");
}

// What keeps a whole run from sending: said once, no connection, every file
// left as it was.
TEST_F(MailOutTest, SettingsThatCannotSendSayWhyAndSendNothing) {
    // Each case spoils one key of a set that can otherwise send, and says holds the start of the
    // message expected. An empty security setting and NONE lead to the same refusal, because a
    // password is set.
    const struct {
        const char *name;
        const char *key;
        QString value;
        QString says;
    } cases[] = {
        {"no_server", "SMTP", S(""), S("No mail server is set")},
        {"password_in_clear", "Server_Security", S("NONE"), S("The password is not sent over an unencrypted")},
        {"server_decides_plain", "Server_Security", S(""), S("The password is not sent over an unencrypted")},
        {"unknown_security", "Server_Security", S("TLS1"), S("The security \"TLS1\" is not one of")},
        {"no_recipient", "SEND_TO", S(" , "), S("No recipient is set")},
        {"bad_port", "SMTP_PORT", S("58x"), S("The port \"58x\" is not a whole number")},
    };
    // The server runs although nothing may reach it: only then does its empty connection record at
    // the end show that no connection was tried.
    StartServer();
    Report(S("EOD A.txt"), "report A\r\n");
    // One reader serves all cases, since each case puts its key back before the next begins.
    const TIniFile kelv = Kelv();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = kelv.ReadString(S("SEND_MAIL"), S(c.key), {});
        Set(c.key, c.value);
        m_status.lines.clear();
        // RunMailOut also shows the reason in a message. A new scripted UI for each case makes the
        // count of one belong to that case alone.
        ui::ScriptedUi ui;
        const TMailOutResult r = RunMailOut(Settings(), m_status);
        EXPECT_EQ(r.sent, 0);
        ASSERT_EQ(m_status.lines.size(), 2) << m_status.lines.join(u'\n').toStdString();
        // The status line must begin with the reason, while the message shown need only contain
        // it.
        EXPECT_TRUE(m_status.lines[0].startsWith(S("- ERROR : ") + c.says)) << m_status.lines[0].toStdString();
        EXPECT_EQ(m_status.lines[1], S("+ 0 Files(s) Sent"));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.contains(c.says)) << ui.messages[0].text.toStdString();
        EXPECT_EQ(Left(), QStringList({S("EOD A.txt")}));
        ExpectNoPassword();
        // Put back so that the next case fails for its own key alone.
        Set(c.key, before);
    }
    EXPECT_TRUE(m_server->Record(S("connections")).isEmpty());
    EXPECT_EQ(m_server->Messages(), 0);
}

// StartServer is not called, so no key is written and the defaults show. The port is kept as text,
// which lets an entry such as "58x" be quoted in its error message.
TEST_F(MailOutTest, WithNothingSetThereIsNoAccountToSendWith) {
    Report(S("EOD A.txt"), "report A\r\n");
    const TMailOutSettings s = Settings();
    EXPECT_EQ(s.server, QString());
    EXPECT_EQ(s.userName, QString());
    EXPECT_EQ(s.password, QString());
    EXPECT_EQ(s.port, S("587"));
    EXPECT_FALSE(s.logon);
    EXPECT_EQ(Run().sent, 0);
    EXPECT_TRUE(m_status.lines[0].startsWith(S("- ERROR : No mail server is set")));
}

// The switch is compared with its case: "t" counts as off, although a user name and password are
// set.
TEST_F(MailOutTest, OnlyAnUpperCaseTLogsOn) {
    StartServer();
    Set("REQUIRE_PASSWORD_AUTHENTICATION", S("t"));
    Report(S("EOD A.txt"), "report A\r\n");
    const TMailOutResult r = Run();
    // The server takes no mail without a logon; none was tried.
    EXPECT_EQ(r.sent, 0);
    EXPECT_TRUE(m_server->Record(S("logons")).isEmpty());
    // One connection without a logon shows that the server turned the mail away. A fault in the
    // settings would have stopped the run before connecting.
    EXPECT_EQ(m_server->Record(S("connections")).count('\n'), 1);
    EXPECT_EQ(Left(), QStringList({S("EOD A.txt")}));
}

TEST_F(MailOutTest, TheWrongPasswordIsToldWithoutThePassword) {
    StartServer();
    // The server still expects kPassword. ExpectNoPassword would look for that one, so the test
    // searches for the wrong password itself.
    Set("PASSWORD", S("Wr0ng-Secret-77"));
    Report(S("EOD A.txt"), "report A\r\n");
    ui::ScriptedUi ui;
    const TMailOutResult r = RunMailOut(Settings(), m_status);
    EXPECT_EQ(r.sent, 0);
    EXPECT_FALSE(m_server->Record(S("logons")).isEmpty());
    EXPECT_EQ(Left(), QStringList({S("EOD A.txt")}));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The password could slip out in three places: the status lines, the list of failures and the
    // message shown.
    for (const QString &text : m_status.lines + r.failures + QStringList{ui.messages[0].text})
        EXPECT_FALSE(text.contains(S("Wr0ng-Secret-77"))) << text.toStdString();
}

TEST_F(MailOutTest, AFolderThatCannotBeMadeRaisesBeforeSending) {
    StartServer();
    m_home.Write(S("afile"), "x");
    // A plain file stands where the parent folder would have to be, so the folder cannot be made
    // whatever rights the test runs with. This raises an error instead of coming back as a failure
    // in the result.
    Set("DATE_FILE", m_home.File(S("afile/SendMail")));
    try {
        Run();
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Cannot create "))) << e.Message().toStdString();
    }
    EXPECT_EQ(m_server->Messages(), 0);
}

// A day end with both mail switches on: its reading goes as the HTML copy
// through the mail-out, and both outputs are done.
TEST(MailOutDayEnd, TheDayEndMailsItsReadingAsHtml) {
    const QDate day(2026, 3, 10);
    // The options are filled in by a function called on the spot, because the harness takes them
    // at its making and the clock must already be set to the day being closed.
    TillHarness till([&] {
        TillOptions o = TillOptions().DemoCashier();
        o.clock = QDateTime(day, QTime(18, 0));
        return o;
    }());
    // The day end runs here with a null device manager.
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context{*till.be, *till.su, till.su->Settings, noDevices};
    ui::ScriptedUi ui;
    TNullDayEndView view;
    TempDir serverDir;
    const QString cert = serverDir.File(S("cert.pem")), key = serverDir.File(S("key.pem"));
    QString error;
    ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
    smtptest::MailServer server(serverDir.File(S("received")), kUser, kPassword, cert, key, false);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();

    const QString folder = serverDir.File(S("SendMail"));
    TIniFile &kelv = *till.su->Settings.Paths.KelvIniFile;
    kelv.WriteString(S("SEND_MAIL"), S("SEND_EMAIL_EOD_SERVER"), S("T"));
    kelv.WriteString(S("SEND_MAIL"), S("SEND_EMAIL_EOD"), S("T"));
    // Written after the server is up, as its port goes into the keys. The fixture's StartServer is
    // not at hand in a plain TEST.
    smtptest::WriteMailOutKeys(kelv, server.Port(), cert, kUser, kPassword, folder);
    till.ConcludeCashSale({3.20}, 5.00);

    TDayEnd dayEnd(context, view, {});
    ASSERT_TRUE(dayEnd.Run()) << ui.Texts().join(S(" / ")).toStdString();

    ASSERT_EQ(server.Messages(), 1) << ui.Texts().join(S(" / ")).toStdString();
    const QByteArray eml = server.Record(S("1.eml"));
    // The expected name is built from the codes and store name the day end itself reports, so the
    // test does not depend on the harness's store data.
    const QString name = MailCopyFileName(day, dayEnd.StoreCode(), dayEnd.StoreName(), dayEnd.CounterCode());
    // chopped(4) takes off ".txt", as the mail-out does for the subject. The CR LF in the search
    // makes sure that nothing follows the name.
    EXPECT_TRUE(eml.contains("Subject: " + name.chopped(4).toUtf8() + "\r\n")) << eml.toStdString();
    const TextPart part = FirstTextPart(eml);
    EXPECT_TRUE(part.type.startsWith("text/html"));
    EXPECT_TRUE(part.body.startsWith("<p><font face=\"Lucida Console\" size=\"2\">\r\n"));
    EXPECT_TRUE(part.body.contains("&nbsp;"));
    // Cuts out the reading alone: from the end of the opening font line to the three breaks before
    // the footer. Both parts outside it hold plain blanks and would spoil the check below.
    const qsizetype from = part.body.indexOf("\r\n"), to = part.body.indexOf("<br><br><br>");
    // A missing marker gives -1, which fails here instead of letting the next check pass on the
    // wrong stretch of text.
    ASSERT_GT(to, from);
    EXPECT_FALSE(part.body.mid(from, to - from).contains(' ')) << "every blank of the reading is a &nbsp;";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // The Sent subfolder carries the till's date, 10 March 2026, set through the harness's clock.
    EXPECT_TRUE(QFile::exists(folder + S("/Sent/2026-03-10/") + name));
    // Two rows marked done, one for writing the copy and one for mailing it. Rows of other kinds
    // are left out of the count.
    EXPECT_EQ(till.be->DBGavo
                  .SelectValue(S("Select count(*) from POS_EODOUTPUT Where EO_KIND in (?, ?) and EO_DONE = 'T'"),
                               {closeout::kMailCopy, closeout::kMail})
                  .toInt(),
              2);
    // The messages shown during the whole day end are searched too, not only those of the
    // mail-out.
    for (const QString &text : ui.Texts()) EXPECT_FALSE(text.contains(kPassword));
}

} // namespace
