/*
 * Carries the report e-mail between its settings file, the dialog's fields and the SMTP layer.
 * Load fills the fields and the body text and keeps in m_bodyProblem why a body could not be read.
 * Send checks the fields it is given, writes them back to the file and only then builds the
 * message from those same fields for net::SendMail. Load has to run first on the same object,
 * because Send refuses a missing body only by what the last Load left in m_bodyProblem. Progress
 * and failures go as lines to the log, which is held by reference and must outlive the object.
 */
#include "shell/ReportMail.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/net/SmtpMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString kEmail = QStringLiteral("EMAIL");
const QString kSendMail = QStringLiteral("SEND_MAIL");

bool HasLineBreak(const QString &text) { return text.contains(u'\n') || text.contains(u'\r'); }

// A whole number as typed, blanks round it allowed; nothing else.
bool WholeNumber(const QString &text, int *value) {
    // Nine digits at most keep toInt from overflowing: "999999999" passes, while "1000000000",
    // "-1" and an empty text are refused and leave *value as it was.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return false;
    *value = t.toInt();
    return true;
}

// Problem and Send both get the security here, so the one that was checked is the one the mail is
// sent with.
bool SecurityOf(const TReportMailFields &f, net::SmtpSecurity *security) {
    return MailSecurityOf(f.ServerSecurity, f.ServerSmtp, security);
}

} // namespace

QStringList MailAddresses(const QString &text) {
    QStringList out;
    // Blank parts are dropped, so "a, ,b," gives just "a" and "b", and a blank text gives an empty
    // list.
    for (const QString &part : text.split(u','))
        if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

QString MailBodyText(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for more input, so hasError sees it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One invalid sequence makes the whole text Latin-1, never a part of it: byte E9 followed by a
    // blank is not UTF-8, but reads as an accented e here. Latin-1 gives every byte a character,
    // so this second reading cannot fail.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Blanks and case do not matter, so " ssl " chooses TLS from the connect. When the value names
// none, *security keeps what the caller put there, so the result must be tested first.
bool MailSecurityOf(const QString &setting, const QString &server, net::SmtpSecurity *security) {
    const QString value = setting.trimmed().toUpper();
    if (value.isEmpty())
        *security = net::SecurityForServer(server.trimmed());
    else if (value == u"NONE")
        *security = net::SmtpSecurity::None;
    else if (value == u"SSL")
        *security = net::SmtpSecurity::Tls;
    else if (value == u"STARTTLS")
        *security = net::SmtpSecurity::StartTls;
    else
        return false;
    return true;
}

const QString TReportMail::DefaultServer = QStringLiteral("smtp.gmail.com");

// The code becomes the end of a key name, so it is trimmed to let "I " and "I" find the same
// recipients.
TReportMail::TReportMail(const QString &iniFile, const QString &documentCode, IReportMailLog &log)
    : m_iniFile(iniFile), m_documentCode(documentCode.trimmed()), m_log(log) {}

// Code "I" gives "SEND_Recipients_I". Only the recipients are kept per document; the other keys
// are shared by all of them.
QString TReportMail::RecipientsKey() const { return QStringLiteral("SEND_Recipients_") + m_documentCode; }

TReportMailFields TReportMail::Load() {
    const TIniFile ini(m_iniFile);
    TReportMailFields f;
    f.UserAddress = ini.ReadString(kEmail, S("User_Address"), {});
    f.UserName = ini.ReadString(kEmail, S("User_name"), {});
    f.ServerSmtp = ini.ReadString(kEmail, S("Server_SMTP"), DefaultServer);
    f.ServerPort = ini.ReadString(kEmail, S("Server_Port"), S("465"));
    f.ServerTimeOut = ini.ReadString(kEmail, S("Server_TimeOut"), S("10"));
    f.ServerSecurity = ini.ReadString(kEmail, S("Server_Security"), {});
    f.CaFile = ini.ReadString(kEmail, S("CA_File"), {});
    f.LogonName = ini.ReadString(kEmail, S("Logon_name"), {});
    f.LogonPassword = ini.ReadString(kEmail, S("Logon_Password"), {});
    // "F" sends without logon; any other value logs on, as a missing key does.
    f.RequirePassword = ini.ReadString(kEmail, S("Require_Password_authentical"), S("T"))
                            .trimmed()
                            .compare(u"F", Qt::CaseInsensitive) != 0;
    f.Recipients = ini.ReadString(kEmail, RecipientsKey(), {});
    f.Cc = ini.ReadString(kEmail, S("SEND_CC"), {});
    f.Subject = ini.ReadString(kSendMail, S("SEND_SUBJECT"), {});
    f.Attachment = ini.ReadString(kSendMail, S("DATA_ATTH"), {});

    // Cleared at every load, so a message file that has been put right lifts the refusal at the
    // next Load. The returns below still hand over the other fields, only without a body.
    m_bodyProblem.clear();
    const QString content = ini.ReadString(kSendMail, S("DATA_CONTENT"), {});
    if (content.isEmpty()) {
        m_bodyProblem = S("No file of the message text is named (DATA_CONTENT): nothing can be sent");
        return f;
    }
    QFile body(content);
    // isFile also turns away a folder, which exists but holds no text.
    if (!QFileInfo(content).isFile() || !body.open(QIODevice::ReadOnly)) {
        m_bodyProblem = QStringLiteral("The message text \"%1\" cannot be read (%2): nothing can be sent")
                            .arg(content, QFileInfo::exists(content) ? body.errorString() : S("no such file"));
        return f;
    }
    f.Body = MailBodyText(body.readAll());
    return f;
}

QString MailLogLine(const QString &text) { return Clock::Now().toString(QStringLiteral("hh:mm:ss")) + u' ' + text; }

void TReportMail::Log(const QString &text) { m_log.AddMailLog(MailLogLine(text)); }

// What stops a send before anything is written: each value goes into the
// settings file on one line, and the file is shared with the stock screens.
QString TReportMail::Problem(const TReportMailFields &f) const {
    // The checks run from here to the last return, and the first that fails gives the reason. An
    // empty text means the send may go on.
    if (!m_bodyProblem.isEmpty()) return m_bodyProblem;
    // Needed only for the call; Send converts the same texts again when it fills the SMTP
    // settings.
    int number = 0;
    if (!WholeNumber(f.ServerPort, &number))
        return QStringLiteral("The port \"%1\" is not a whole number: nothing was sent").arg(f.ServerPort.simplified());
    if (!WholeNumber(f.ServerTimeOut, &number))
        return QStringLiteral("The time-out \"%1\" is not a whole number of seconds: nothing was sent")
            .arg(f.ServerTimeOut.simplified());
    // A line break would end the value's line in the settings file, and the rest could be read as
    // another key. The body is not listed because WriteSettings does not write it.
    const std::pair<const char *, const QString *> lines[] = {
        {"The sender's e-mail", &f.UserAddress},
        {"The sender's name", &f.UserName},
        {"The SMTP server", &f.ServerSmtp},
        {"The security", &f.ServerSecurity},
        {"The certificate file", &f.CaFile},
        {"The user name", &f.LogonName},
        {"The password", &f.LogonPassword},
        {"\"Send to\"", &f.Recipients},
        {"\"Cc\"", &f.Cc},
        {"The subject", &f.Subject},
        {"The attachment", &f.Attachment},
    };
    for (const auto &[what, value] : lines)
        if (HasLineBreak(*value)) return S(what) + S(" holds a line break: nothing was sent");
    net::SmtpSecurity security = net::SmtpSecurity::None;
    if (!SecurityOf(f, &security))
        return QStringLiteral("The security \"%1\" is not one of NONE, SSL and STARTTLS: nothing was sent")
            .arg(f.ServerSecurity.trimmed());
    // An empty setting has been resolved by the server's name at this point, so a plain connection
    // is caught even when nobody typed "NONE". Without logon a plain connection is accepted.
    if (f.RequirePassword && security == net::SmtpSecurity::None)
        return S("The password is not sent over an unencrypted connection: choose SSL or STARTTLS as the "
                 "security, or clear \"Require Password Authentication\": nothing was sent");
    return {};
}

void TReportMail::Write(const QString &section, const QString &key, const QString &value) {
    TIniFile(m_iniFile).WriteString(section, key, value);
}

void TReportMail::WriteSettings(const TReportMailFields &f) {
    // The loop logs each value in full, so the password must stay out of this table; it is written
    // separately below with "*" in its log line.
    const std::pair<const char *, const QString *> settings[] = {
        {"User_Address", &f.UserAddress}, {"User_name", &f.UserName},           {"Server_SMTP", &f.ServerSmtp},
        {"Server_Port", &f.ServerPort},   {"Server_TimeOut", &f.ServerTimeOut}, {"Server_Security", &f.ServerSecurity},
        {"CA_File", &f.CaFile},           {"Logon_name", &f.LogonName},
    };
    for (const auto &[key, value] : settings) {
        Write(kEmail, S(key), *value);
        Log(S(": Writing ") + S(key) + u'=' + *value);
    }
    Write(kEmail, S("Logon_Password"), f.LogonPassword);
    Log(S(": Writing Logon_Password=*"));
    Write(kEmail, S("Require_Password_authentical"), f.RequirePassword ? S("T") : S("F"));
    Log(S(": Writing Require_Password_authentical"));
    Write(kEmail, RecipientsKey(), f.Recipients);
    // The line names the key without its document code, though the value was stored under
    // RecipientsKey().
    Log(S(": Writing SEND_Recipients=") + f.Recipients);
    Write(kEmail, S("SEND_CC"), f.Cc);
    Write(kSendMail, S("SEND_SUBJECT"), f.Subject);
    Write(kSendMail, S("DATA_ATTH"), f.Attachment);
}

bool TReportMail::Send(const TReportMailFields &f) {
    if (f.Recipients.trimmed().isEmpty()) return false;
    if (const QString p = Problem(f); !p.isEmpty()) {
        Log(S("- ") + p);
        return false;
    }
    // The settings are stored before the mail is tried, so they stay stored when the send fails. A
    // failed write stops the send, and keys written before it are not put back.
    try {
        WriteSettings(f);
    } catch (const EPosError &e) {
        Log(S("- ") + e.Message());
        return false;
    }

    net::SmtpSettings settings;
    settings.host = f.ServerSmtp.trimmed();
    // The results of these three calls can be ignored because Problem has already accepted the
    // same texts.
    WholeNumber(f.ServerPort, &settings.port);
    WholeNumber(f.ServerTimeOut, &settings.timeoutSeconds);
    SecurityOf(f, &settings.security);
    settings.logon = f.RequirePassword;
    settings.userName = f.LogonName;
    settings.password = f.LogonPassword;
    // absoluteFilePath leaves an absolute path as it is and puts a relative one under the settings
    // file's folder, whatever the current directory is.
    if (const QString ca = f.CaFile.trimmed(); !ca.isEmpty())
        settings.caFile = QFileInfo(m_iniFile).absoluteDir().absoluteFilePath(ca);

    net::SmtpMessage message;
    message.fromAddress = f.UserAddress;
    message.fromName = f.UserName;
    message.to = MailAddresses(f.Recipients);
    message.cc = MailAddresses(f.Cc);
    message.subject = f.Subject;
    message.body = f.Body;
    if (const QString attachment = f.Attachment.trimmed(); !attachment.isEmpty() && QFileInfo(attachment).isFile())
        message.attachments << attachment;

    // Logged before SendMail, which returns only with the result, so the user sees a line while
    // waiting.
    Log(S("> Sending E-mail...Please wait"));
    const net::SmtpResult result = net::SendMail(settings, message);
    // A failure leaves "SEND_RESULT" as it was. Send itself never sets it to "F", so a caller that
    // relies on it must call WriteSendResult(false) beforehand.
    if (!result.ok) {
        Log(S("- ") + result.error);
        return false;
    }
    Log(S("+ E-mail Sent Successfully !"));
    // The mail is already out, so a failure to store the flag is only logged and the result stays
    // true; false would invite a second send.
    try {
        WriteSendResult(true);
    } catch (const EPosError &e) {
        Log(S("- ") + e.Message());
    }
    return true;
}

bool TReportMail::SendResult() const {
    // Only a capital "T" counts as sent; a missing key, "F" or "t" gives false.
    return TIniFile(m_iniFile).ReadString(kSendMail, S("SEND_RESULT"), S("F")).trimmed() == u"T";
}

void TReportMail::WriteSendResult(bool sent) { Write(kSendMail, S("SEND_RESULT"), sent ? S("T") : S("F")); }
