#pragma once
// The report e-mail that the stock screens send through the mail dialog:
// Send_Email.ini read into the dialog's fields and written back, and the
// send with the lines of its log.
//
// Send_Email.ini holds the logon password as typed (the stock screens and
// the dialog share the file), so it is written as a settings file with
// passwords: readable by its owner only, created so when it is missing
// (SettingsFileWrite.h). The password never reaches the log.
//
// Section "EMAIL" also takes two keys of this system's own:
// - "Server_Security": "NONE" (plain connection), "SSL" (TLS from the
//   connect) or "STARTTLS"; empty or missing: the public mail providers
//   (GMAIL, HOTMAIL, LIVE, YAHOO in the server's name) TLS from the connect,
//   any other server plainly.
// - "CA_File": certificates the server's is checked against (a path taken
//   against the file's folder when relative); empty: the system's store.
#include "platform/net/SmtpMail.h"

#include <QString>
#include <QStringList>

// The security a "Server_Security" setting chooses for the server: "NONE",
// "SSL" (TLS from the connect) or "STARTTLS", any case; empty: by the
// server's name (net::SecurityForServer). False for a value naming none.
bool MailSecurityOf(const QString &setting, const QString &server, net::SmtpSecurity *security);

// The addresses of a list as typed: separated by commas, blanks round each.
QStringList MailAddresses(const QString &text);

// A text file's contents as a mail body: UTF-8 when valid UTF-8, else
// Latin-1 (files written by older tools); no byte-order mark, lines ended by
// "\n" (the SMTP layer ends them by CR LF on the wire).
QString MailBodyText(const QByteArray &bytes);

// What the dialog shows: section "EMAIL" on its settings page, the message
// on its message page. Port and time-out are kept as typed and checked at
// the send.
struct TReportMailFields {
    QString UserAddress; // "Sender E-mail:", and "From"
    QString UserName;    // "Sender Name:"
    QString ServerSmtp;
    QString ServerPort;
    QString ServerTimeOut;
    QString ServerSecurity; // "", "NONE", "SSL" or "STARTTLS"
    QString CaFile;
    QString LogonName;
    QString LogonPassword;
    bool RequirePassword = true; // "Require Password Authentication"
    QString Recipients;          // "Send to", addresses separated by commas
    QString Cc;
    QString Subject;
    QString Attachment; // a path; empty or naming no file: no attachment
    QString Body;
};

// Where the lines of a send go, each shown before the next step starts.
class IReportMailLog {
public:
    virtual ~IReportMailLog() = default;
    // The whole line: the time as "hh:mm:ss", a blank and the text.
    virtual void AddMailLog(const QString &line) = 0;
};

// A line of the log: the time as "hh:mm:ss", a blank and the text.
QString MailLogLine(const QString &text);

class TReportMail {
public:
    // documentCode completes the recipients key ("I" stock order, "F" stock
    // transfer request); a dialog opened without one keeps its recipients
    // under "SEND_Recipients_" alone.
    TReportMail(const QString &iniFile, const QString &documentCode, IReportMailLog &log);

    static const QString DefaultServer;

    QString IniFile() const { return m_iniFile; }
    QString RecipientsKey() const;

    // The fields from the file, the body from the file named by
    // "DATA_CONTENT". When the body cannot be loaded, BodyProblem() says why
    // and every send is refused.
    TReportMailFields Load();
    QString BodyProblem() const { return m_bodyProblem; }

    // "Send": false without a line when "Send to" is blank (nothing is
    // written); otherwise the fields are checked (a refusal is one "- " line
    // and nothing is written), written back with a line each, and the mail
    // is sent. True when it went out; "SEND_RESULT" is then "T". Whatever
    // fails after the checks ends the log with "- " and the reason.
    bool Send(const TReportMailFields &fields);

    // "SEND_RESULT" of section "SEND_MAIL".
    bool SendResult() const;
    void WriteSendResult(bool sent);

private:
    void Log(const QString &text);
    QString Problem(const TReportMailFields &fields) const;
    void Write(const QString &section, const QString &key, const QString &value);
    void WriteSettings(const TReportMailFields &fields);

    QString m_iniFile;
    QString m_documentCode;
    IReportMailLog &m_log;
    QString m_bodyProblem;
};
