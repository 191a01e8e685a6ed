#pragma once
// A test with an FTP server of its own (tests/support/FtpTestServer.h) and
// the settings that reach it.
#include "platform/net/FtpTransfer.h"

#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

class FtpFixture : public ::testing::Test {
protected:
    // A certificate for 127.0.0.1 that only a CA file naming it trusts.
    QString Certificate(const QString &name) {
        const QString cert = m_dir.File(name + QStringLiteral(".pem"));
        const QString key = m_dir.File(name + QStringLiteral(".key"));
        QString error;
        EXPECT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        return cert;
    }

    // Starts the server (the home folder "server" of the test's folder); a
    // TLS server gets a certificate of its own, which the settings trust.
    void StartServer(ftptest::FtpServerOptions options = {}, bool tls = false) {
        options.home = m_dir.File(QStringLiteral("server"));
        if (tls) {
            options.tlsCert = Certificate(QStringLiteral("server"));
            options.tlsKey = m_dir.File(QStringLiteral("server.key"));
            m_settings.caFile = options.tlsCert;
        }
        m_server = std::make_unique<ftptest::FtpServer>(options);
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        m_settings.port = m_server->Port();
    }

    // Waits (a minute at most) until the server holds name with some bytes:
    // a transfer is under way.
    bool WaitForPartOnServer(const QString &name) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            if (QFileInfo(m_server->HomeFile(name)).size() > 0) return true;
            QThread::msleep(20);
        }
        return false;
    }

    static QByteArray Bytes(int size) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i) b[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
        return b;
    }

    TempDir m_dir;
    std::unique_ptr<ftptest::FtpServer> m_server;
    net::FtpSettings m_settings{.host = QStringLiteral("127.0.0.1"),
                                .port = 21,
                                .userName = ftptest::kUser,
                                .password = ftptest::kPassword,
                                .remoteFolder = {},
                                .security = net::FtpSecurity::TlsIfOffered,
                                .caFile = {},
                                .timeoutSeconds = 10};
};
