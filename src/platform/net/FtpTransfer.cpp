#include "platform/net/FtpTransfer.h"
#include "platform/net/CurlHandles.h"

#include <QByteArrayList>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/sockios.h>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace net {

namespace {

using curl::HasControl;
using curl::InitOnce;

FtpResult Failed(const QString &error) { return FtpResult{false, error}; }

QByteArray Encoded(const QString &part) { return QUrl::toPercentEncoding(part); }

// The temporary name a file has while it is still on its way.
QString PartName(const QString &name) { return u'.' + name + QStringLiteral(".part"); }

// Where to connect: "host", "host:port", "[v6]" or "[v6]:port"; a port in
// the name wins over the port setting.
QString EndpointProblem(const FtpSettings &s, QByteArray *hostAndPort) {
    QString host = s.host.trimmed();
    if (host.isEmpty()) return QStringLiteral("No FTP server given");
    QString port = QString::number(s.port);
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0) return QStringLiteral("The FTP server name \"%1\" is not a host name").arg(host.simplified());
        const QString rest = host.mid(close + 1);
        if (rest.startsWith(u':'))
            port = rest.mid(1);
        else if (!rest.isEmpty())
            return QStringLiteral("The FTP server name \"%1\" is not a host name").arg(host.simplified());
        host = host.left(close + 1);
    } else if (host.count(u':') == 1) {
        port = host.mid(host.indexOf(u':') + 1);
        host = host.left(host.indexOf(u':'));
    } else if (host.count(u':') > 1) {
        host = u'[' + host + u']';
    }
    for (const QChar c : host)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\@?#%").contains(c))
            return QStringLiteral("The FTP server name \"%1\" is not a host name").arg(s.host.simplified());
    bool ok = false;
    const int number = port.toInt(&ok);
    if (!ok || number < 1 || number > 65535 || port.startsWith(u'+'))
        return QStringLiteral("The FTP port \"%1\" is not between 1 and 65535").arg(port.simplified());
    *hostAndPort = host.toUtf8() + ':' + QByteArray::number(number);
    return {};
}

// The folder as the URL's path, ending in "/": each part changed into on
// its own, a leading slash (either kind) starting from the server's root
// instead of the logon folder.
QByteArray FolderPath(const QString &folder) {
    QString f = folder;
    f.replace(u'\\', u'/');
    const bool fromRoot = f.startsWith(u'/');
    const QStringList parts = f.split(u'/', Qt::SkipEmptyParts);
    QByteArray path = "/";
    if (fromRoot) path += parts.isEmpty() ? "%2F/" : "%2F";
    for (const QString &part : parts) path += Encoded(part) + '/';
    return path;
}

// Everything that can be told without the server.
QString SettingsProblem(const FtpSettings &s, QByteArray *hostAndPort) {
    if (s.timeoutSeconds < 1)
        return QStringLiteral("The FTP time-out %1 is not a number of seconds above 0").arg(s.timeoutSeconds);
    if (QString p = EndpointProblem(s, hostAndPort); !p.isEmpty()) return p;
    if (HasControl(s.userName)) return QStringLiteral("The FTP user name holds a line break or control character");
    if (HasControl(s.password)) return QStringLiteral("The FTP password holds a line break or control character");
    if (HasControl(s.remoteFolder))
        return QStringLiteral("The remote folder \"%1\" holds a line break or control character")
            .arg(s.remoteFolder.simplified());
    if (!s.caFile.isEmpty() && !QFileInfo(s.caFile).isReadable())
        return QStringLiteral("The certificate file \"%1\" cannot be read").arg(s.caFile);
    return {};
}

QString NameProblem(const QString &name) {
    if (IsPlainRemoteName(name)) return {};
    return QStringLiteral("The remote name \"%1\" is not a plain file name").arg(name.simplified());
}

// One connection's handle with everything every transfer sets the same
// way; the buffers its options point into live as long as it does.
//
// The time-out bounds connecting and each wait for the server's answer to
// a command; while the data flows it bounds only how long no byte moves,
// so a large file on a slow line goes however long it takes.
class Session {
public:
    Session(const FtpSettings &settings, const QByteArray &hostAndPort)
        : m_settings(settings), m_stallLimitMs(settings.timeoutSeconds * 1000LL) {
        InitOnce();
        m_clock.start();
        m_curl.reset(curl_easy_init());
        if (!m_curl) return;
        CURL *c = m_curl.get();
        m_folderUrl = "ftp://" + hostAndPort + FolderPath(settings.remoteFolder);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // ".." in a folder is the server's to resolve, not the URL's.
        curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
        const long seconds = settings.timeoutSeconds;
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, seconds * 1000);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, WatchData);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
        curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);

        curl_easy_setopt(c, CURLOPT_USE_SSL,
                         settings.security == FtpSecurity::TlsRequired ? static_cast<long>(CURLUSESSL_ALL)
                                                                       : static_cast<long>(CURLUSESSL_TRY));
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        m_caFile = QFile::encodeName(settings.caFile);
        if (!m_caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, m_caFile.constData());

        m_user = settings.userName.toUtf8();
        m_password = settings.password.toUtf8();
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.constData());

        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, KeepServerAnswers);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }
    // The handle closes its sockets through this session's callbacks.
    ~Session() { m_curl.reset(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    CURL *Handle() const { return m_curl.get(); }

    // The folder's URL (ending in "/"), or a file's in it.
    void SetUrl(const QString &name = {}) {
        m_url = m_folderUrl + Encoded(name);
        curl_easy_setopt(m_curl.get(), CURLOPT_URL, m_url.constData());
    }

    CURLcode Perform() {
        m_errorBuffer[0] = '\0';
        m_lastAnswer.clear();
        m_dataFlows = m_stalled = false;
        m_moved = 0;
        return curl_easy_perform(m_curl.get());
    }

    // Called once the last byte of an upload was handed to the system,
    // which on a slow line may still hold much of the file: waits until
    // the server has taken every byte, for the wait for its confirmation
    // that follows has only the time-out. False (the transfer then counts
    // as stalled) when no byte was taken for the time-out.
    bool WaitUntilTaken() {
        const int socket = DataSocket();
        if (socket < 0) return true;
        Moved();
        int before = -1;
        for (int queued = 0; ::ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0;) {
            if (queued != before) {
                before = queued;
                Moved();
            } else if (StalledTooLong()) {
                m_stalled = true;
                return false;
            }
            // A connection the server dropped keeps its count: curl tells
            // what became of it.
            pollfd state{socket, 0, 0};
            if (::poll(&state, 1, 20) != 0) break;
        }
        return true;
    }

    // Why the transfer failed, in curl's words and the server's last
    // answer, and never with the password in it.
    QString Error(CURLcode code) const {
        QString error;
        if (m_stalled)
            error = QStringLiteral("No data moved for %1 seconds: the FTP transfer was given up")
                        .arg(m_settings.timeoutSeconds);
        else if (code == CURLE_USE_SSL_FAILED && m_settings.security == FtpSecurity::TlsRequired)
            error = QStringLiteral("The FTP server does not offer TLS, which is required: no logon or file was sent");
        else if (code == CURLE_QUOTE_ERROR)
            error = QStringLiteral("The file arrived but the server did not rename it to its name");
        else {
            error = QString::fromUtf8(curl_easy_strerror(code));
            const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
            if (!detail.isEmpty() && detail != error) error += QStringLiteral(": ") + detail;
        }
        // Only a refusal explains a failure; a server's last "fine" (say to
        // AUTH TLS before the certificate was found wanting) would mislead.
        if (m_lastAnswer.startsWith('4') || m_lastAnswer.startsWith('5'))
            error += QStringLiteral(" (server: %1)").arg(QString::fromUtf8(m_lastAnswer));
        return Scrubbed(error);
    }

    // " (server: <answer>)" when the server's last answer was a refusal.
    QString LastRefusal() const {
        if (m_lastAnswer.startsWith('4') || m_lastAnswer.startsWith('5'))
            return QStringLiteral(" (server: %1)").arg(QString::fromUtf8(m_lastAnswer));
        return {};
    }

    QString Scrubbed(QString text) const {
        // No server repeats the password, but a text shown and logged must
        // not carry it even if one did.
        if (!m_settings.password.isEmpty()) {
            text.replace(m_settings.password, QStringLiteral("*"));
            text.replace(QString::fromLatin1(Encoded(m_settings.password)), QStringLiteral("*"));
        }
        return text;
    }

private:
    void Moved() { m_lastMoved = m_clock.elapsed(); }
    bool StalledTooLong() const { return m_clock.elapsed() - m_lastMoved >= m_stallLimitMs; }

    // The data connection: the newest socket still open beside the
    // control connection (the first).
    int DataSocket() const { return m_sockets.size() >= 2 ? m_sockets.back() : -1; }

    // The server's answers, kept so a refusal can be shown with its own
    // words; what the client sends (the logon among it) is never looked at.
    // A preliminary answer to a transfer command ("150 Opening data
    // connection") starts the data flowing, a final one ends it.
    static int KeepServerAnswers(CURL *, curl_infotype type, char *data, size_t size, void *session) {
        if (type != CURLINFO_HEADER_IN) return 0;
        auto *s = static_cast<Session *>(session);
        const QByteArray lines = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
        if (lines.isEmpty()) return 0;
        s->m_lastAnswer = lines.mid(lines.lastIndexOf('\n') + 1).trimmed();
        s->m_dataFlows = s->m_lastAnswer.startsWith('1');
        if (s->m_dataFlows) s->Moved();
        return 0;
    }

    // While the data flows: the moment bytes last moved either way, and the
    // transfer given up when none did for the time-out.
    static int WatchData(void *session, curl_off_t, curl_off_t fetched, curl_off_t, curl_off_t sent) {
        auto *s = static_cast<Session *>(session);
        if (!s->m_dataFlows) return 0;
        if (fetched + sent != s->m_moved) {
            s->m_moved = fetched + sent;
            s->Moved();
        } else if (s->StalledTooLong()) {
            s->m_stalled = true;
            return 1;
        }
        return 0;
    }

    static curl_socket_t OpenSocket(void *session, curlsocktype, curl_sockaddr *address) {
        const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket >= 0) static_cast<Session *>(session)->m_sockets.push_back(socket);
        return socket >= 0 ? socket : CURL_SOCKET_BAD;
    }

    // The data connection closed is the end of the data: what follows is
    // the wait for the server's answer.
    static int CloseSocket(void *session, curl_socket_t socket) {
        auto *s = static_cast<Session *>(session);
        if (socket == s->DataSocket()) s->m_dataFlows = false;
        std::erase(s->m_sockets, socket);
        return ::close(socket);
    }

    const FtpSettings &m_settings;
    const qint64 m_stallLimitMs;
    QElapsedTimer m_clock;
    qint64 m_lastMoved = 0;
    curl_off_t m_moved = 0;
    bool m_dataFlows = false;
    bool m_stalled = false;
    std::vector<int> m_sockets;
    curl::Ptr<CURL> m_curl;
    QByteArray m_folderUrl, m_url, m_caFile, m_user, m_password, m_lastAnswer;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

struct Reading {
    QFile *file;
    qint64 left;
    QString error;
    Session *session;
};

size_t ReadLocal(char *buffer, size_t size, size_t count, void *data) {
    auto *r = static_cast<Reading *>(data);
    const qint64 wanted = qMin(static_cast<qint64>(size * count), r->left);
    if (wanted <= 0) return r->session->WaitUntilTaken() ? 0 : CURL_READFUNC_ABORT;
    const qint64 got = r->file->read(buffer, wanted);
    if (got <= 0) {
        r->error = r->file->errorString();
        if (r->error.isEmpty()) r->error = QStringLiteral("the file became shorter while it was sent");
        return CURL_READFUNC_ABORT;
    }
    r->left -= got;
    return static_cast<size_t>(got);
}

struct Writing {
    QFile *file;
    QString error;
};

size_t WriteLocal(char *buffer, size_t size, size_t count, void *data) {
    auto *w = static_cast<Writing *>(data);
    const qint64 bytes = static_cast<qint64>(size * count);
    if (w->file->write(buffer, bytes) != bytes) {
        w->error = w->file->errorString();
        return 0;
    }
    return size * count;
}

size_t Collect(char *buffer, size_t size, size_t count, void *data) {
    auto *listing = static_cast<QByteArray *>(data);
    // A name list runs to kilobytes; anything near this is not one.
    if (listing->size() > 64 * 1024 * 1024) return 0;
    listing->append(buffer, static_cast<qsizetype>(size * count));
    return size * count;
}

} // namespace

bool IsTlsRequiredSetting(const QString &value) {
    return value.trimmed().compare(kFtpTlsRequired, Qt::CaseInsensitive) == 0;
}

FtpSettings FtpServerSettings(const QString &host, const QString &userName, const QString &password,
                              const QString &remoteFolder, bool tlsRequired, const QString &caFile) {
    FtpSettings s;
    s.host = host.trimmed();
    s.userName = userName;
    s.password = password;
    s.remoteFolder = remoteFolder.trimmed();
    s.security = tlsRequired ? FtpSecurity::TlsRequired : FtpSecurity::TlsIfOffered;
    s.caFile = caFile;
    return s;
}

bool IsPlainRemoteName(const QString &name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (HasControl(name)) return false;
    return !name.contains(u'/') && !name.contains(u'\\');
}

FtpResult FtpUpload(const FtpSettings &settings, const QString &localFile, const QString &remoteName) {
    if (QString p = NameProblem(remoteName); !p.isEmpty()) return Failed(p);
    const QString partName = PartName(remoteName);
    QFile file(localFile);
    if (!QFileInfo(localFile).isFile())
        return Failed(
            QStringLiteral("The file \"%1\" to send does not exist").arg(QDir::toNativeSeparators(localFile)));
    if (!file.open(QIODevice::ReadOnly))
        return Failed(QStringLiteral("The file \"%1\" to send cannot be read: %2")
                          .arg(QDir::toNativeSeparators(localFile), file.errorString()));
    QByteArray hostAndPort;
    if (QString p = SettingsProblem(settings, &hostAndPort); !p.isEmpty()) return Failed(p);

    Session session(settings, hostAndPort);
    CURL *c = session.Handle();
    if (!c) return Failed(QStringLiteral("The transfer library could not start"));
    session.SetUrl(partName);

    Reading reading{&file, file.size(), {}, &session};
    const curl_off_t size = file.size();
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadLocal);
    curl_easy_setopt(c, CURLOPT_READDATA, &reading);
    // No size given: with one, the upload would end at the last byte
    // handed over, without asking ReadLocal for the end.

    // Only a whole file takes the real name: the rename follows the stored
    // file's confirmation on the same connection, in the same folder.
    curl::Ptr<curl_slist> rename;
    for (const QByteArray &command : {"RNFR " + partName.toUtf8(), "RNTO " + remoteName.toUtf8()})
        rename.reset(curl_slist_append(rename.release(), command.constData()));
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename.get());

    const CURLcode code = session.Perform();
    if (code == CURLE_ABORTED_BY_CALLBACK && !reading.error.isEmpty())
        return Failed(QStringLiteral("The file \"%1\" could not be read while it was sent: %2")
                          .arg(QDir::toNativeSeparators(localFile), reading.error));
    if (code != CURLE_OK) return Failed(session.Error(code));
    curl_off_t sent = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
    if (sent != size || reading.left != 0)
        return Failed(QStringLiteral("Only %1 of the %2 bytes of \"%3\" were sent")
                          .arg(sent)
                          .arg(size)
                          .arg(QDir::toNativeSeparators(localFile)));
    return FtpResult{true, {}};
}

FtpResult FtpList(const FtpSettings &settings, QStringList *names) {
    names->clear();
    QByteArray hostAndPort;
    if (QString p = SettingsProblem(settings, &hostAndPort); !p.isEmpty()) return Failed(p);
    Session session(settings, hostAndPort);
    CURL *c = session.Handle();
    if (!c) return Failed(QStringLiteral("The transfer library could not start"));
    session.SetUrl();
    QByteArray listing;
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);
    const CURLcode code = session.Perform();
    if (code != CURLE_OK) return Failed(session.Error(code));
    for (const QByteArray &line : listing.split('\n')) {
        QByteArray name = line;
        if (name.endsWith('\r')) name.chop(1);
        const QString text = QString::fromUtf8(name);
        if (IsPlainRemoteName(text) && !names->contains(text)) names->append(text);
    }
    return FtpResult{true, {}};
}

FtpResult FtpDownload(const FtpSettings &settings, const QString &remoteName, const QString &localPath) {
    if (QString p = NameProblem(remoteName); !p.isEmpty()) return Failed(p);
    const QFileInfo target(localPath);
    if (target.fileName().isEmpty() || target.isDir())
        return Failed(QStringLiteral("\"%1\" is not a file name to fetch to").arg(QDir::toNativeSeparators(localPath)));
    if (!target.absoluteDir().exists())
        return Failed(QStringLiteral("The folder \"%1\" to fetch into does not exist")
                          .arg(QDir::toNativeSeparators(target.absolutePath())));
    QByteArray hostAndPort;
    if (QString p = SettingsProblem(settings, &hostAndPort); !p.isEmpty()) return Failed(p);

    const QString partPath = target.absoluteDir().absoluteFilePath(PartName(target.fileName()));
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Failed(
            QStringLiteral("\"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(partPath), part.errorString()));
    const auto dropPart = [&](const QString &error) {
        part.close();
        QFile::remove(partPath);
        return Failed(error);
    };

    Session session(settings, hostAndPort);
    CURL *c = session.Handle();
    if (!c) return dropPart(QStringLiteral("The transfer library could not start"));
    session.SetUrl(remoteName);
    Writing writing{&part, {}};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteLocal);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &writing);
    const CURLcode code = session.Perform();
    if (code == CURLE_WRITE_ERROR && !writing.error.isEmpty())
        return dropPart(
            QStringLiteral("\"%1\" could not be written: %2").arg(QDir::toNativeSeparators(partPath), writing.error));
    if (code != CURLE_OK) return dropPart(session.Error(code));
    if (!part.flush())
        return dropPart(QStringLiteral("\"%1\" could not be written: %2")
                            .arg(QDir::toNativeSeparators(partPath), part.errorString()));
    part.close();
    // rename() replaces an existing file in one step: a reader finds either
    // the old file or the new one whole.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(localPath).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partPath);
        return Failed(
            QStringLiteral("\"%1\" could not be put in place: %2").arg(QDir::toNativeSeparators(localPath), why));
    }
    return FtpResult{true, {}};
}

FtpResult FtpDelete(const FtpSettings &settings, const QString &remoteName) {
    if (QString p = NameProblem(remoteName); !p.isEmpty()) return Failed(p);
    QByteArray hostAndPort;
    if (QString p = SettingsProblem(settings, &hostAndPort); !p.isEmpty()) return Failed(p);
    Session session(settings, hostAndPort);
    CURL *c = session.Handle();
    if (!c) return Failed(QStringLiteral("The transfer library could not start"));
    // The folder itself with no transfer: the command then runs in the
    // remote folder, after the change into it.
    session.SetUrl();
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl::Ptr<curl_slist> remove;
    remove.reset(curl_slist_append(nullptr, ("DELE " + remoteName.toUtf8()).constData()));
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, remove.get());
    const CURLcode code = session.Perform();
    if (code == CURLE_QUOTE_ERROR)
        return Failed(session.Scrubbed(QStringLiteral("The server did not delete \"%1\"").arg(remoteName) +
                                       session.LastRefusal()));
    if (code != CURLE_OK) return Failed(session.Error(code));
    return FtpResult{true, {}};
}

} // namespace net
