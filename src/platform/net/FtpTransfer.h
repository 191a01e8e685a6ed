#pragma once
// File transfers with an FTP server (libcurl underneath): the day end's
// interface files, the CRM upload and download. No script, batch file or
// command line ever holds the password; errors never name it.
//
// Encryption: TLS whenever the server offers it, or required (the transfer
// refused when the server does not speak it); a server's certificate is
// always checked, against the system's store or the CA file given.
#include <QString>
#include <QStringList>

namespace net {

enum class FtpSecurity {
    TlsIfOffered, // AUTH TLS tried; a server without it is spoken to plainly
    TlsRequired,  // no TLS, no transfer
};

struct FtpSettings {
    QString host; // the server's name or address, "host:port" taking another port
    int port = 21;
    QString userName;
    QString password;
    QString remoteFolder; // changed to after logon; empty: the logon folder
    FtpSecurity security = FtpSecurity::TlsIfOffered;
    QString caFile;          // certificates the server's is checked against; empty: the system's store
    int timeoutSeconds = 20; // connecting, each wait for an answer, and how long no byte of a transfer may move
};

struct FtpResult {
    bool ok = false;
    QString error; // why not, with the server's last answer when there was one
};

// The settings files name the security in words: "TLS_REQUIRED" (any case)
// requires TLS; anything else, or nothing, takes TLS when it is offered.
inline const QString kFtpTlsRequired = QStringLiteral("TLS_REQUIRED");
bool IsTlsRequiredSetting(const QString &value);

// A server as a settings file names it: host and folder lose the blanks a
// typing slip leaves around them; caFile is a full path or empty.
FtpSettings FtpServerSettings(const QString &host, const QString &userName, const QString &password,
                              const QString &remoteFolder, bool tlsRequired, const QString &caFile);

// A name the server may be asked for or told: no folder part (neither
// slash), not "." or "..", no control character, not empty.
bool IsPlainRemoteName(const QString &name);

// Sends one local file whole into the remote folder under remoteName. It
// is stored under a temporary name there and renamed only once complete, so
// the other side never finds half a file under the real name; ok only when
// the server confirmed the rename. An existing remote file of that name is
// replaced.
FtpResult FtpUpload(const FtpSettings &settings, const QString &localFile, const QString &remoteName);

// The plain names of the remote folder's entries (the server's name list);
// names that are not plain (see IsPlainRemoteName) are left out.
FtpResult FtpList(const FtpSettings &settings, QStringList *names);

// Fetches one remote file to localPath: written beside it under a temporary
// name and renamed to localPath only when whole (an existing file there is
// replaced then). A name that is not plain is refused before connecting.
// Nothing is removed on the server.
FtpResult FtpDownload(const FtpSettings &settings, const QString &remoteName, const QString &localPath);

// Removes one file from the remote folder; ok only when the server said it
// did. A name that is not plain is refused before connecting.
FtpResult FtpDelete(const FtpSettings &settings, const QString &remoteName);

} // namespace net
