/*
 * Mails each file of a folder as its own message, and also writes the HTML copy of a reading that
 * such a run can pick up. A run first turns the text settings into SMTP settings, and one bad
 * setting stops it before a file is touched. After that each file stands alone: it is read, sent
 * and moved to a dated Sent folder, and a failure is noted while the loop goes on. Progress goes
 * out line by line through IMailOutStatus, and the reasons for failure return in the result, from
 * which RunMailOut builds its one warning.
 */
#include "closing/MailOut.h"

#include "closing/ZReading.h"
#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/net/FtpOutbox.h"
#include "platform/net/SmtpMail.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/KelvKeys.h"
#include "shell/ReportMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

const QString kSendMail = QStringLiteral("SEND_MAIL");

// Accepts digits only, with blanks around them allowed: " 25 " gives 25, while "", "-1" and "2.5"
// are refused and leave the value untouched. The limit of nine digits keeps the largest number,
// 999999999, inside an int, so toInt cannot overflow.
bool WholeNumber(const QString &text, int *value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return false;
    *value = t.toInt();
    return true;
}

// What keeps a whole run from sending, before any file is touched.
QString RunProblem(const TMailOutSettings &s, net::SmtpSettings *smtp) {
    // Returns the first problem found, or an empty string. The SMTP settings are filled along the
    // way and are complete only when the result is empty.
    if (s.server.trimmed().isEmpty()) return S("No mail server is set ([SEND_MAIL] SMTP): nothing was sent");
    smtp->host = s.server.trimmed();
    if (!WholeNumber(s.port, &smtp->port))
        return QStringLiteral("The port \"%1\" is not a whole number ([SEND_MAIL] SMTP_PORT): nothing was sent")
            .arg(s.port.simplified());
    if (!WholeNumber(s.timeOut, &smtp->timeoutSeconds))
        return QStringLiteral("The time-out \"%1\" is not a whole number of seconds ([SEND_MAIL] TIME_OUT): "
                              "nothing was sent")
            .arg(s.timeOut.simplified());
    if (!MailSecurityOf(s.security, s.server, &smtp->security))
        return QStringLiteral("The security \"%1\" is not one of NONE, SSL and STARTTLS ([SEND_MAIL] "
                              "Server_Security): nothing was sent")
            .arg(s.security.simplified());
    // This needs the security already worked out by MailSecurityOf above, because an empty setting
    // is also resolved there.
    if (s.logon && smtp->security == net::SmtpSecurity::None)
        return S("The password is not sent over an unencrypted connection: set [SEND_MAIL] Server_Security to SSL "
                 "or STARTTLS: nothing was sent");
    // Copy recipients alone are not enough: without an address in SEND_TO the run is refused even
    // when SEND_CC or SEND_BCC is set.
    if (MailAddresses(s.sendTo).isEmpty()) return S("No recipient is set ([SEND_MAIL] SEND_TO): nothing was sent");
    smtp->logon = s.logon;
    smtp->userName = s.userName;
    smtp->password = s.password;
    smtp->caFile = s.caFile;
    return {};
}

// The day end's copy and other HTML reports go as HTML; everything else is
// a plain text whose columns must arrive as written.
bool IsHtml(const QString &text) {
    // The tag must open the text and be followed by a blank or ">", so "<pre>" does not pass as
    // "<p". The first line of MailCopyLines, "<p><font ...", matches, and must go on matching for
    // the copy to be mailed as HTML.
    static const QRegularExpression start(QStringLiteral("^\\s*<(p|html|!doctype|body|div|table|font)[\\s>]"),
                                          QRegularExpression::CaseInsensitiveOption);
    return start.match(text).hasMatch();
}

// The files of the folder, its subfolders left out, in name order.
QStringList ListMailOutFiles(const QString &folder) {
    // Hidden and system files are listed too, so a file of either kind in the folder is mailed
    // like the others. Leaving out folders keeps "Sent" from being taken for a report.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The mail connection's events as status lines of the run.
class TMailOutEvents final : public net::ISmtpEvents {
public:
    TMailOutEvents(IMailOutStatus &status, const QString &host) : m_status(status), m_host(host) {}
    void SmtpStatus(const QString &text) override { m_status.AddStatusLine(S("+ Status : ") + text); }
    void SmtpConnected() override {
        m_status.AddStatusLine(S("+ Ok > IdSMTPConnected"));
        m_status.AddStatusLine(m_host + S("> Connected.OK"));
    }
    void SmtpDisconnected() override { m_status.AddStatusLine(S("- IdSMTP.Disconnected")); }

private:
    // Held by reference, so the status object must outlive the events object; SendMailOutFiles
    // keeps the latter on its own stack.
    IMailOutStatus &m_status;
    QString m_host;
};

QString SafeNamePart(QString text) {
    // The text is taken by value, so the loop changes a copy and the caller's string stays as it
    // was. "A/B" becomes "A_B", which keeps a store name from pointing into another folder.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\') c = u'_';
    return text;
}

} // namespace

TMailOutSettings ReadMailOutSettings(const TIniFile &k, const QString &home) {
    TMailOutSettings s;
    // The setup shows a sample server, log-on and password when the keys are
    // absent; mail is never sent to them: without a server of its own the
    // till sends nothing.
    s.server = k.ReadString(kSendMail, S("SMTP"), {});
    s.port = ReadKelvString(&k, kSendMail, S("SMTP_PORT"));
    s.userName = k.ReadString(kSendMail, S("USER_NAME"), {});
    s.password = k.ReadString(kSendMail, S("PASSWORD"), {});
    s.logon = ReadKelvBool(&k, kSendMail, S("REQUIRE_PASSWORD_AUTHENTICATION"));
    s.security = k.ReadString(kSendMail, S("Server_Security"), {});
    const QString ca = k.ReadString(kSendMail, S("CA_File"), {});
    s.caFile = ca.trimmed().isEmpty() ? QString() : files::SettingsPath(ca);
    s.email = ReadKelvString(&k, kSendMail, S("EMAIL"));
    s.name = ReadKelvString(&k, kSendMail, S("NAME"));
    s.sendTo = ReadKelvString(&k, kSendMail, S("SEND_TO"));
    s.sendCc = ReadKelvString(&k, kSendMail, S("SEND_CC"));
    s.sendBcc = ReadKelvString(&k, kSendMail, S("SEND_BCC"));
    s.timeOut = ReadKelvString(&k, kSendMail, S("TIME_OUT"));
    const QString folder = ReadKelvString(&k, kSendMail, S("DATE_FILE"), {}, home);
    // The default is joined on directly, so home has to end with a slash.
    s.folder = folder.trimmed().isEmpty() ? home + S("Data/SendMail") : files::SettingsPath(folder);
    return s;
}

TMailOutResult SendMailOutFiles(const TMailOutSettings &settings, IMailOutStatus &status) {
    TMailOutResult result;
    // Each normal return goes through here, so a refused run also ends with its count line, "+ 0
    // Files(s) Sent". An exception from MakeFolder skips it.
    const auto finish = [&] {
        status.AddStatusLine(S("+ ") + QString::number(result.sent) + S(" Files(s) Sent"));
        return result;
    };

    net::SmtpSettings smtp;
    if (const QString problem = RunProblem(settings, &smtp); !problem.isEmpty()) {
        status.AddStatusLine(S("- ERROR : ") + problem);
        result.failures << problem;
        return finish();
    }

    const QString folder = QDir::cleanPath(settings.folder);
    files::MakeFolder(folder);
    const QString sentFolder = folder + S("/Sent/") + Clock::Today().toString(S("yyyy-MM-dd"));
    // Both folders are made before the first message goes out, so a folder that cannot be made
    // stops the run while no file has yet been sent without a place to go.
    files::MakeFolder(sentFolder);

    // One message serves the whole run: sender and recipients are set once here, while body, HTML
    // flag and subject must be set again for each file.
    net::SmtpMessage message;
    message.fromAddress = settings.email;
    message.fromName = settings.name;
    message.to = MailAddresses(settings.sendTo);
    message.cc = MailAddresses(settings.sendCc);
    message.bcc = MailAddresses(settings.sendBcc);

    TMailOutEvents events(status, smtp.host);
    // The listing is taken once, so a file that arrives during the run waits for the next one.
    for (const QString &name : ListMailOutFiles(folder)) {
        const QString file = folder + u'/' + name;
        QFile f(file);
        if (!f.exists()) continue; // taken away since the listing: nothing to send or move
        status.AddStatusLine(S("+ Sending ") + QDir::toNativeSeparators(file));
        if (!f.open(QIODevice::ReadOnly)) {
            const QString why = QDir::toNativeSeparators(file) + S(" : ") + f.errorString();
            status.AddStatusLine(S("- ERROR : ") + why);
            result.failures << why;
            continue;
        }
        message.body = MailBodyText(f.readAll());
        f.close();
        message.html = IsHtml(message.body);
        // "Report 1.txt" gives the subject "Report 1". The cut counts characters and does not look
        // at the suffix, so "Report.html" gives "Report.", and a name of four characters or fewer
        // gives an empty subject.
        message.subject = name.size() > 4 ? name.left(name.size() - 4) : QString();

        const net::SmtpResult sent = net::SendMail(smtp, message, &events);
        if (!sent.ok) {
            status.AddStatusLine(S("- ERROR : ") + sent.error);
            result.failures << name + S(" : ") + sent.error;
            continue;
        }
        // Counted as soon as the server has taken it. If the move below fails, the same file is
        // both in the sent count and among the failures.
        ++result.sent;
        QString error;
        if (net::MoveToSent(file, sentFolder, &error))
            status.AddStatusLine(S("- Deleted ") + QDir::toNativeSeparators(file));
        else {
            // Sent, but still here: it would go a second time with the next
            // run, which is better told now than found in the mailbox.
            status.AddStatusLine(S("- ERROR : ") + error);
            result.failures << error;
        }
    }
    return finish();
}

TMailOutResult RunMailOut(const TMailOutSettings &settings, IMailOutStatus &status) {
    TMailOutResult result = SendMailOutFiles(settings, status);
    if (!result.failures.isEmpty())
        ui::ShowWarning(S("E-Mail Not Sent, Kept For The Next Run :\r\n") + result.failures.join(S("\r\n")));
    return result;
}

void TProgressMailOutStatus::AddStatusLine(const QString &line) { m_progress.ShowProgress(line); }

QString MailCopyFileName(const QDate &closeDate, const QString &store, const QString &storeName,
                         const QString &counter) {
    // The whole name is cleaned at once. Close date 5 March 2024, store 01, name A/B and counter 2
    // give "EOD Dated 24-03-05 (01) A_B #2.txt".
    return SafeNamePart(S("EOD Dated ") + closeDate.toString(S("yy-MM-dd")) + S(" (") + store + S(") ") + storeName +
                        S(" #") + counter + S(".txt"));
}

QStringList MailCopyLines(const QString &reading, const QDateTime &now) {
    QStringList lines{S("<p><font face=\"Lucida Console\" size=\"2\">")};
    QString text = reading;
    text.replace(S("\r\n"), S("\n"));
    // One final line break is dropped, since split would turn it into an extra empty line.
    if (text.endsWith(u'\n')) text.chop(1);
    // The mail shows the reading as its paper does: a double-size line
    // without its markers.
    for (QString line : devices::PaperLines(text.split(u'\n'))) {
        // The order matters: "&" goes first, or the "&" of "&lt;" would be escaped again, and
        // blanks go last for the same reason. "A < B" becomes "A&nbsp;&lt;&nbsp;B".
        line.replace(u'&', S("&amp;")).replace(u'<', S("&lt;")).replace(u'>', S("&gt;"));
        line.replace(u' ', S("&nbsp;"));
        lines << line + S("<br>");
    }
    lines << S("<br><br><br>");
    lines << S("End of Report @ ") + QLocale::c().toString(now, S("dd/MM/yyyy hh:mm:ss")) + S("<br>");
    lines << S("This is a system generated email. Please do not reply to it.<br>");
    lines << QString(60, u'*') + S("<br>");
    lines << S("</font></p>");
    return lines;
}

void WriteReportMailCopy(const QString &folder, const QString &fileName, const QString &reading) {
    // The folder is made even when the reading is empty and no copy follows.
    files::MakeFolder(folder);
    if (reading.isEmpty()) return;
    files::WriteTextFile(QDir(folder).absoluteFilePath(fileName), MailCopyLines(reading, Clock::Now()));
}
