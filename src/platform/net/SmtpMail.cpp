#include "platform/net/SmtpMail.h"
#include "platform/net/CurlHandles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

using curl::HasControl;
using curl::InitOnce;

SmtpResult Failed(const QString &error) { return SmtpResult{false, error}; }

// An address goes between angle brackets on the wire and into a header as
// it is: a line break would start a command or header of its own, and a
// bracket or comma would make it another address.
QString AddressProblem(const QString &address) {
    if (address.isEmpty()) return QStringLiteral("An e-mail address is empty");
    if (HasControl(address))
        return QStringLiteral("The e-mail address \"%1\" holds a line break or control character")
            .arg(address.simplified());
    for (const QChar c : address)
        if (c == u'<' || c == u'>' || c == u',' || c == u';' || c.isSpace())
            return QStringLiteral("The e-mail address \"%1\" is not a single address").arg(address);
    if (!address.contains(u'@')) return QStringLiteral("The e-mail address \"%1\" has no @").arg(address);
    return {};
}

bool IsPlainAscii(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// A header text outside printable ASCII as encoded words, each under the
// length a word may have and never splitting a character.
QByteArray EncodedWords(const QString &text) {
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += ' ';
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        if (chunk.size() + ch.size() > 45) flush();
        chunk += ch;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray HeaderText(const QString &text) { return IsPlainAscii(text) ? text.toLatin1() : EncodedWords(text); }

QByteArray DisplayName(const QString &name) {
    if (!IsPlainAscii(name)) return EncodedWords(name);
    QString quoted = name;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return '"' + quoted.toLatin1() + '"';
}

QByteArray AddressList(const QStringList &addresses) { return addresses.join(QStringLiteral(", ")).toUtf8(); }

QString HostProblem(const QString &host) {
    if (host.isEmpty()) return QStringLiteral("No SMTP server given");
    for (const QChar c : host)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\@?#%").contains(c))
            return QStringLiteral("The SMTP server name \"%1\" is not a host name").arg(host.simplified());
    return {};
}

// Blanks typed round an address go; a line break stays and is refused.
QString WithoutBlanks(const QString &text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == u' ') ++first;
    while (last > first && text.at(last - 1) == u' ') --last;
    return text.mid(first, last - first);
}

QStringList WithoutBlanks(const QStringList &list) {
    QStringList out;
    for (const QString &s : list) out << WithoutBlanks(s);
    return out;
}

// Everything that can be told without the server, in the order a user fixes
// it: where to connect, how, then the message.
QString Problem(const SmtpSettings &s, const SmtpMessage &m, const QStringList &to, const QStringList &cc,
                const QStringList &bcc) {
    if (s.port < 1 || s.port > 65535) return QStringLiteral("The SMTP port %1 is not between 1 and 65535").arg(s.port);
    if (s.timeoutSeconds < 1)
        return QStringLiteral("The SMTP time-out %1 is not a number of seconds above 0").arg(s.timeoutSeconds);
    if (QString p = HostProblem(WithoutBlanks(s.host)); !p.isEmpty()) return p;
    if (s.logon && s.security == SmtpSecurity::None)
        return QStringLiteral("A logon is not sent over an unencrypted connection: choose TLS or STARTTLS");
    if (s.logon && s.userName.isEmpty()) return QStringLiteral("The logon has no user name");
    if (!s.caFile.isEmpty() && !QFileInfo(s.caFile).isReadable())
        return QStringLiteral("The certificate file \"%1\" cannot be read").arg(s.caFile);
    if (QString p = AddressProblem(WithoutBlanks(m.fromAddress)); !p.isEmpty()) return p;
    if (HasControl(m.fromName)) return QStringLiteral("The sender's name holds a line break or control character");
    if (to.isEmpty()) return QStringLiteral("The e-mail has no recipient");
    for (const QStringList *list : {&to, &cc, &bcc})
        for (const QString &a : *list)
            if (QString p = AddressProblem(a); !p.isEmpty()) return p;
    if (HasControl(m.subject)) return QStringLiteral("The subject holds a line break or control character");
    for (const QString &path : m.attachments) {
        const QFileInfo f(path);
        if (!f.isFile() || !f.isReadable())
            return QStringLiteral("The attachment \"%1\" is not a readable file").arg(path);
    }
    return {};
}

// One send's connection as it goes: the server's first refusal and its
// last answer, kept so a failure can be shown in the server's own words,
// and the events told on the way.
struct ConnectionWatch {
    ISmtpEvents *events = nullptr;
    QString where; // host:port
    bool connecting = false, connected = false;
    QByteArray lastAnswer;
    // A 4xx or 5xx answer: the client quits after it, and the answer to
    // QUIT ("221 bye") would otherwise stand in for the reason.
    QByteArray refusal;
};

// The server's answers; what the client sends (the logon among it) is never
// looked at. The first answer is the server's greeting: connected.
int KeepServerAnswers(CURL *, curl_infotype type, char *data, size_t size, void *clientp) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto *watch = static_cast<ConnectionWatch *>(clientp);
    const QByteArray lines = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
    if (!lines.isEmpty()) {
        watch->lastAnswer = lines.mid(lines.lastIndexOf('\n') + 1).trimmed();
        if (watch->refusal.isEmpty() && (watch->lastAnswer.startsWith('4') || watch->lastAnswer.startsWith('5')))
            watch->refusal = watch->lastAnswer;
    }
    if (!watch->connected) {
        watch->connected = true;
        if (watch->events) {
            watch->events->SmtpStatus(QStringLiteral("Connected."));
            watch->events->SmtpConnected();
        }
    }
    return 0;
}

curl_socket_t OpenSocket(void *clientp, curlsocktype, curl_sockaddr *address) {
    auto *watch = static_cast<ConnectionWatch *>(clientp);
    if (!watch->connecting) {
        watch->connecting = true;
        if (watch->events) watch->events->SmtpStatus(QStringLiteral("Connecting to %1.").arg(watch->where));
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int CloseSocket(void *clientp, curl_socket_t socket) {
    auto *watch = static_cast<ConnectionWatch *>(clientp);
    const int closed = ::close(socket);
    if (watch->connected) {
        watch->connected = false;
        if (watch->events) {
            watch->events->SmtpStatus(QStringLiteral("Disconnected."));
            watch->events->SmtpDisconnected();
        }
    }
    return closed;
}

} // namespace

SmtpSecurity SecurityForServer(const QString &host) {
    const QString name = host.toUpper();
    for (const char *provider : {"GMAIL", "HOTMAIL", "LIVE", "YAHOO"})
        if (name.contains(QLatin1String(provider))) return SmtpSecurity::Tls;
    return SmtpSecurity::None;
}

SmtpResult SendMail(const SmtpSettings &settings, const SmtpMessage &message, ISmtpEvents *events) {
    const QStringList to = WithoutBlanks(message.to), cc = WithoutBlanks(message.cc), bcc = WithoutBlanks(message.bcc);
    if (QString p = Problem(settings, message, to, cc, bcc); !p.isEmpty()) return Failed(p);

    QString host = WithoutBlanks(settings.host);
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
    // Outlives the handle: a connection still open is closed with it.
    ConnectionWatch watch;
    watch.events = events;
    watch.where = host + u':' + QString::number(settings.port);

    InitOnce();
    curl::Ptr<CURL> curl(curl_easy_init());
    if (!curl) return Failed(QStringLiteral("The mail library could not start"));
    CURL *c = curl.get();

    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(settings.security == SmtpSecurity::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
            .arg(settings.port)
            .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(settings.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     settings.security == SmtpSecurity::StartTls ? static_cast<long>(CURLUSESSL_ALL)
                                                                 : static_cast<long>(CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = settings.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());

    const QByteArray user = settings.userName.toUtf8(), password = settings.password.toUtf8();
    if (settings.logon) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = '<' + WithoutBlanks(message.fromAddress).toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl::Ptr<curl_slist> recipients;
    for (const QStringList *list : {&to, &cc, &bcc})
        for (const QString &a : *list) {
            const QByteArray r = '<' + a.toUtf8() + '>';
            recipients.reset(curl_slist_append(recipients.release(), r.constData()));
        }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    QByteArrayList headerLines;
    headerLines << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    const QByteArray fromAddress = WithoutBlanks(message.fromAddress).toUtf8();
    headerLines << "From: " + (message.fromName.trimmed().isEmpty()
                                   ? fromAddress
                                   : DisplayName(message.fromName.trimmed()) + " <" + fromAddress + '>');
    headerLines << "To: " + AddressList(to);
    if (!cc.isEmpty()) headerLines << "Cc: " + AddressList(cc);
    headerLines << "Subject: " + HeaderText(message.subject);
    curl::Ptr<curl_slist> headers;
    for (const QByteArray &line : headerLines) headers.reset(curl_slist_append(headers.release(), line.constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    curl::Ptr<curl_mime> mime(curl_mime_init(c));
    // The body's lines end in CR LF on the wire; a bare line feed would be
    // encoded as a character and the text arrive as one line.
    QString bodyText = message.body;
    bodyText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    bodyText.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray body = bodyText.toUtf8();
    curl_mimepart *text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, message.html ? "text/html; charset=utf-8" : "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString &path : message.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK)
            return Failed(QStringLiteral("The attachment \"%1\" cannot be read").arg(path));
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, KeepServerAnswers);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &watch);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &watch);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &watch);
    // The connection closes before the send returns, not when the handle goes.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) return SmtpResult{true, {}};

    QString error = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != error) error += QStringLiteral(": ") + detail;
    const QByteArray &answer = watch.refusal.isEmpty() ? watch.lastAnswer : watch.refusal;
    if (!answer.isEmpty()) error += QStringLiteral(" (server: %1)").arg(QString::fromUtf8(answer));
    // No server answer repeats the password, but a text shown and logged
    // must not carry it even if one did.
    if (!settings.password.isEmpty()) {
        error.replace(settings.password, QStringLiteral("*"));
        error.replace(QString::fromLatin1(password.toBase64()), QStringLiteral("*"));
    }
    return Failed(error);
}

} // namespace net
