#pragma once
// A real FTP server on this machine for the tests that transfer files
// (tests/support/ftp_server.py, over pyftpdlib), started by the test and
// stopped at its end; optionally speaking TLS with a certificate made for
// the test (smtptest::MakeCertificate). What reached it is read straight
// from its home folder and from its command log.
//
//   ftptest::FtpServerOptions options;
//   options.home = dir.File("ftp");
//   ftptest::FtpServer server(options);
//   ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
//   settings.port = server.Port();
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace ftptest {

inline const QString kUser = QStringLiteral("till7");
inline const QString kPassword = QStringLiteral("ftp-S3cret!");

struct FtpServerOptions {
    QString home;                 // the user's folder on the server (made when missing)
    QString user = kUser;         // the one user the server takes...
    QString password = kPassword; // ...with this password
    QString tlsCert;              // with tlsKey: AUTH TLS offered; empty: no TLS at all
    QString tlsKey;
    bool readOnly = false;          // list and fetch only: storing, renaming, deleting refused
    int throttleBytesPerSecond = 0; // each data connection held to this, as a slow line (not with TLS); 0: full speed
    qint64 stallAfterBytes = -1;    // each data connection hangs, open, after this many bytes (not with TLS); -1: never
    QString logFile;                // the command log; empty: "<home>.log" beside the home folder
};

// The Python that has pyftpdlib; empty when none has.
inline QString PythonWithFtpServer() {
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const process::Result r = process::RunAndWait(
            python, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}, smtptest::WithTimeout(30000));
        if (r.Succeeded()) return python;
    }
    return {};
}

// One server process; Stop() kills it as a crash would (a transfer under way
// is cut off), Start() brings it back on the same port and folder.
class FtpServer {
public:
    explicit FtpServer(FtpServerOptions options) : m_options(std::move(options)) {
        if (m_options.logFile.isEmpty()) m_options.logFile = QDir::cleanPath(m_options.home) + QStringLiteral(".log");
        QDir().mkpath(m_options.home);
        Start();
    }
    ~FtpServer() { Stop(); }
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    // Empty when the server runs and took its port.
    QString Error() const { return m_error; }
    int Port() const { return m_port; }
    QString Home() const { return m_options.home; }
    QString HomeFile(const QString &name) const { return m_options.home + u'/' + name; }
    QByteArray Read(const QString &name) const { return smtptest::ReadFile(HomeFile(name)); }
    QStringList HomeFiles() const {
        return QDir(m_options.home).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The command log, a line each: "tls USER till7", "clear PASS ****",
    // "tls STOR .a.txt.part", "received .a.txt.part", "incomplete ..." (see
    // ftp_server.py); every start of the server adds to the same log.
    QStringList Log() const {
        const QString text = QString::fromUtf8(smtptest::ReadFile(m_options.logFile));
        return text.split(u'\n', Qt::SkipEmptyParts);
    }
    // The log's lines that start with prefix ("clear USER", "tls STOR").
    int LogCount(const QString &prefix) const {
        int n = 0;
        for (const QString &line : Log())
            if (line.startsWith(prefix)) ++n;
        return n;
    }

    // Takes effect at the next Start(): a retry after a cut-off transfer
    // need not crawl as well.
    // The commands received over either kind of connection that are
    // command ("STOR a.txt") or start with it and a blank ("STOR", "USER").
    int CommandCount(const QString &command) const {
        int n = 0;
        for (const QString &line : Log()) {
            if (!line.startsWith(QStringLiteral("tls ")) && !line.startsWith(QStringLiteral("clear "))) continue;
            const QString received = line.mid(line.indexOf(u' ') + 1);
            if (received == command || received.startsWith(command + u' ')) ++n;
        }
        return n;
    }

    void SetThrottle(int bytesPerSecond) { m_options.throttleBytesPerSecond = bytesPerSecond; }

    void Stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    // (Re)starts the server; on the port it had before when it ran already.
    bool Start() {
        Stop();
        m_error.clear();
        const QString python = PythonWithFtpServer();
        if (python.isEmpty()) {
            m_error = QStringLiteral("pyftpdlib is not installed (apt-get install python3-pyftpdlib)");
            return false;
        }
        QStringList args{QStringLiteral(POS_SOURCE_DIR "/tests/support/ftp_server.py"),
                         m_options.home,
                         m_options.user,
                         m_options.password,
                         QStringLiteral("--log"),
                         m_options.logFile};
        if (m_port != 0) args << QStringLiteral("--port") << QString::number(m_port);
        if (!m_options.tlsCert.isEmpty())
            args << QStringLiteral("--cert") << m_options.tlsCert << QStringLiteral("--key") << m_options.tlsKey;
        if (m_options.readOnly) args << QStringLiteral("--read-only");
        if (m_options.throttleBytesPerSecond > 0)
            args << QStringLiteral("--throttle") << QString::number(m_options.throttleBytesPerSecond);
        if (m_options.stallAfterBytes >= 0)
            args << QStringLiteral("--stall-after") << QString::number(m_options.stallAfterBytes);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(python, args);
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("the FTP server did not start: ") + m_process.errorString();
            return false;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {}
        bool ok = false;
        const int port = m_process.readLine().trimmed().toInt(&ok);
        if (!ok) {
            m_process.waitForFinished(2000);
            m_error =
                QStringLiteral("the FTP server gave no port: ") + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        m_port = port;
        return true;
    }

private:
    FtpServerOptions m_options;
    QProcess m_process;
    QString m_error;
    int m_port = 0;
};

} // namespace ftptest
