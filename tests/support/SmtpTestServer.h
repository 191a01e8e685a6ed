#pragma once
// A real SMTP server on this machine for the tests that mail
// (tests/support/smtp_server.py, over aiosmtpd), started by the test and
// stopped at its end, with a certificate made for the test when it speaks
// TLS. What reached it is read back from its folder.
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace smtptest {

inline process::Options WithTimeout(int ms) {
    process::Options o;
    o.timeoutMs = ms;
    return o;
}

// The Python that has aiosmtpd; empty when none has.
inline QString PythonWithServer() {
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const process::Result r =
            process::RunAndWait(python, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}, WithTimeout(30000));
        if (r.Succeeded()) return python;
    }
    return {};
}

inline QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A certificate and key for 127.0.0.1 alone, trusted by nothing but a CA
// file naming the certificate itself. Empty with the reason in *error when
// openssl failed.
inline bool MakeCertificate(const QString &cert, const QString &key, QString *error) {
    const process::Result r = process::RunAndWait(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
        WithTimeout(60000));
    if (!r.Succeeded() && error) *error = QStringLiteral("openssl: ") + r.error + QString::fromUtf8(r.errorOutput);
    return r.Succeeded();
}

// One server process with its folder of what reached it ("connections",
// "logons", N.eml, N.rcpt: see smtp_server.py); stopped at the end. It takes
// the one user and password given. With a certificate it offers STARTTLS
// (or, implicitTls, speaks TLS from the connect); without, no TLS at all.
class MailServer {
public:
    MailServer(const QString &folder, const QString &user, const QString &password, const QString &cert,
               const QString &key, bool implicitTls)
        : m_folder(folder) {
        QDir().mkpath(folder);
        const QString python = PythonWithServer();
        if (python.isEmpty()) {
            m_error = QStringLiteral("aiosmtpd is not installed (apt-get install python3-aiosmtpd)");
            return;
        }
        QStringList args{QStringLiteral(POS_SOURCE_DIR "/tests/support/smtp_server.py"), folder, user, password};
        if (!cert.isEmpty()) args << cert << key;
        if (implicitTls) args << QStringLiteral("implicit");
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(python, args);
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("the mail server did not start: ") + m_process.errorString();
            return;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {}
        bool ok = false;
        m_port = m_process.readLine().trimmed().toInt(&ok);
        if (!ok) m_error = QStringLiteral("the mail server gave no port: ") + m_process.readAllStandardError();
    }
    ~MailServer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    MailServer(const MailServer &) = delete;
    MailServer &operator=(const MailServer &) = delete;

    QString Error() const { return m_error; }
    int Port() const { return m_port; }
    QByteArray Record(const QString &name) const { return ReadFile(m_folder + u'/' + name); }
    int Messages() const { return QDir(m_folder).entryList({QStringLiteral("*.eml")}, QDir::Files).size(); }

private:
    QString m_folder;
    QProcess m_process;
    QString m_error;
    int m_port = 0;
};

// The [SEND_MAIL] keys of Kelv.ini that send the mail-out folder to a
// server on this machine over STARTTLS, logged on as the user, from
// store@shop.example to owner@shop.example.
inline void WriteMailOutKeys(TIniFile &kelv, int port, const QString &caFile, const QString &user,
                             const QString &password, const QString &folder) {
    const std::pair<const char *, QString> keys[] = {
        {"SMTP", QStringLiteral("127.0.0.1")},
        {"SMTP_PORT", QString::number(port)},
        {"Server_Security", QStringLiteral("STARTTLS")},
        {"CA_File", caFile},
        {"USER_NAME", user},
        {"PASSWORD", password},
        {"REQUIRE_PASSWORD_AUTHENTICATION", QStringLiteral("T")},
        {"EMAIL", QStringLiteral("store@shop.example")},
        {"SEND_TO", QStringLiteral("owner@shop.example")},
        {"DATE_FILE", folder},
    };
    for (const auto &[key, value] : keys)
        kelv.WriteString(QStringLiteral("SEND_MAIL"), QString::fromLatin1(key), value);
}

} // namespace smtptest
