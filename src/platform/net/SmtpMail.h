#pragma once
// Sends one e-mail through an SMTP server (libcurl underneath). Every check
// that can be made without the server is made before connecting, so a
// refused message never reaches the wire, half-sent or not.
#include <QString>
#include <QStringList>

namespace net {

enum class SmtpSecurity {
    None,     // plain connection; no logon is sent over it
    Tls,      // encrypted from the first byte (usually port 465)
    StartTls, // plain connect, then STARTTLS, which the server must offer
};

struct SmtpSettings {
    QString host;
    int port = 465;
    int timeoutSeconds = 10; // connecting, and any stall of the transfer afterwards
    SmtpSecurity security = SmtpSecurity::Tls;
    bool logon = false; // log on with user name and password
    QString userName;
    QString password;
    QString caFile; // certificates the server's is checked against; empty: the system's store
};

struct SmtpMessage {
    QString fromAddress;
    QString fromName; // may be empty
    QStringList to;
    QStringList cc;
    QStringList bcc; // envelope only: no header names them
    QString subject;
    QString body; // plain text, or HTML with html set
    bool html = false;
    QStringList attachments; // full paths; each must name a readable file
};

struct SmtpResult {
    bool ok = false;
    QString error; // why not, with the server's last answer when there was one; never the password
};

// What a send tells while it runs, on the calling thread, each as it
// happens: a line of its progress, the connection made (the server's first
// answer arrived) and that connection closed again. A connection that was
// never made is not closed.
class ISmtpEvents {
public:
    virtual ~ISmtpEvents() = default;
    virtual void SmtpStatus(const QString &text) = 0;
    virtual void SmtpConnected() = 0;
    virtual void SmtpDisconnected() = 0;
};

// One message, one connection, closed before it returns.
SmtpResult SendMail(const SmtpSettings &settings, const SmtpMessage &message, ISmtpEvents *events = nullptr);

// The security a server is reached with by its name: the public mail
// providers (GMAIL, HOTMAIL, LIVE, YAHOO in any case) encrypted from the
// connect, any other server plainly, so without a logon.
SmtpSecurity SecurityForServer(const QString &host);

} // namespace net
