// Removing a file from the server's folder: only that file, only when the
// server says it is gone, never a name with a folder part.
#include "FtpFixture.h"

#include <QDir>
#include <QFile>

namespace {

using FtpDeleteTest = FtpFixture;

// Calls net::FtpDelete against a server whose home folder the test also reaches through the file
// system, so the outcome is judged by the files on disk as well as by the result. StartServer has
// to run first: it creates m_server and puts its port into m_settings.
TEST_F(FtpDeleteTest, RemovesTheNamedFileOfTheRemoteFolderOnly) {
    StartServer();
    QDir().mkpath(m_server->HomeFile("in"));
    for (const char *name : {"in/a.txt", "in/b.txt", "a.txt"}) {
        QFile f(m_server->HomeFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The same name lies in the home folder too, so a delete that ignored the remote folder would
    // remove the wrong a.txt.
    m_settings.remoteFolder = "in";
    const net::FtpResult r = net::FtpDelete(m_settings, "a.txt");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(m_server->HomeFile("in/a.txt")));
    EXPECT_TRUE(QFile::exists(m_server->HomeFile("in/b.txt")));
    EXPECT_TRUE(QFile::exists(m_server->HomeFile("a.txt")));
}

TEST_F(FtpDeleteTest, AFileNotThereOrAServerRefusingIsAFailure) {
    ftptest::FtpServerOptions o;
    o.readOnly = true;
    StartServer(o);
    QFile f(m_server->HomeFile("kept.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    net::FtpResult r = net::FtpDelete(m_settings, "kept.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("kept.txt")) << r.error.toStdString();
    EXPECT_TRUE(QFile::exists(m_server->HomeFile("kept.txt")));
    r = net::FtpDelete(m_settings, "missing.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.contains(ftptest::kPassword));
}

TEST_F(FtpDeleteTest, ANameWithAFolderIsRefusedBeforeConnecting) {
    StartServer();
    for (const char *name : {"../a.txt", "in/a.txt", "in\\a.txt", "..", ""}) {
        const net::FtpResult r = net::FtpDelete(m_settings, QString::fromUtf8(name));
        EXPECT_FALSE(r.ok) << name;
    }
    // No USER command means that no logon was tried for any of the five names.
    EXPECT_EQ(m_server->CommandCount("USER"), 0);
}

} // namespace
