// The CRM files on a real FTP server on this machine
// (tests/support/ftp_server.py): the ticked upload files go and are deleted
// here once arrived, the server's member files come down whole.
#include "platform/Latin1.h"
#include "promotions/CrmTransfer.h"

#include "support/CaseName.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the upload and the download against an FTP server started afresh for each test, with one
// temporary folder holding both sides: ftp/crm for the server and local for this machine. The
// tests call one transfer with the shared settings, then check the folders and the returned log,
// which must never contain the password. SetUp starts the server before it fills in the settings,
// because they need its port. A second, parameterised suite checks the filter for the server's
// file names on its own, without a server.
class CrmTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ftptest::FtpServerOptions options;
        options.home = dir.File(S("ftp"));
        server = std::make_unique<ftptest::FtpServer>(options);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        // The server's home lies on this disk, so the tests place and inspect remote files
        // directly, without going through FTP.
        QDir().mkpath(server->HomeFile(S("crm")));
        QDir().mkpath(Local());
        settings.host = S("127.0.0.1:") + QString::number(server->Port());
        settings.userName = ftptest::kUser;
        settings.password = ftptest::kPassword;
        settings.remoteFolder = S("crm");
        settings.timeoutSeconds = 10;
    }
    QString Local() const { return dir.File(S("local")); }
    // Hidden files are listed too, so a leftover with a leading dot would make the comparisons
    // fail.
    QStringList LocalFiles() const { return QDir(Local()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QStringList ServerFiles() const {
        return QDir(server->HomeFile(S("crm"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The default is the password that works; a test that logs on with another one has to pass
    // that.
    void ExpectNoPassword(const QStringList &log, const QString &password = ftptest::kPassword) {
        for (const QString &line : log) EXPECT_FALSE(line.contains(password)) << line.toStdString();
    }

    // Declared before the server and so destroyed after it, because the server's home lies inside
    // this folder.
    TempDir dir;
    std::unique_ptr<ftptest::FtpServer> server;
    net::FtpSettings settings;
};

} // namespace

TEST_F(CrmTransfer, TheTickedFilesArriveAndAreDeletedHereTheOthersStay) {
    // The CR LF is compared byte for byte on the server, so a transfer that rewrote line ends
    // would fail.
    dir.Write(S("local/POST_A.txt"), "alpha\r\n");
    dir.Write(S("local/POST_B.txt"), "beta\r\n");
    dir.Write(S("local/POST_C.txt"), QByteArray(200000, 'c'));
    const QStringList log = UploadPostFiles(settings, Local(), {S("POST_A.txt"), S("POST_C.txt")}, QDate(2026, 12, 16));
    EXPECT_EQ(ServerFiles(), (QStringList{S("POST_A.txt"), S("POST_C.txt")}));
    EXPECT_EQ(server->Read(S("crm/POST_A.txt")), QByteArray("alpha\r\n"));
    EXPECT_EQ(server->Read(S("crm/POST_C.txt")), QByteArray(200000, 'c'));
    EXPECT_EQ(LocalFiles(), QStringList{S("POST_B.txt")});
    EXPECT_TRUE(log.contains(S("Sent POST_A.txt"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(S("Sent POST_C.txt"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(S("2 of 2 file(s) sent"))) << log.join('\n').toStdString();
    ExpectNoPassword(log);
}

TEST_F(CrmTransfer, ARefusedLogonKeepsEveryFileAndTellsWhy) {
    dir.Write(S("local/POST_A.txt"), "alpha");
    dir.Write(S("local/POST_B.txt"), "beta");
    settings.password = S("wrong-Pa55");
    const QStringList log = UploadPostFiles(settings, Local(), {S("POST_A.txt"), S("POST_B.txt")}, QDate(2026, 12, 16));
    EXPECT_TRUE(ServerFiles().isEmpty());
    EXPECT_EQ(LocalFiles(), (QStringList{S("POST_A.txt"), S("POST_B.txt")}));
    const QString text = log.join('\n');
    // The logon fails for both files alike, yet each gets a line with its name. The joined text is
    // searched because such a line may go on after the name, while contains on the list matches
    // whole lines only.
    EXPECT_TRUE(text.contains(S("Failed POST_A.txt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("Failed POST_B.txt"))) << text.toStdString();
    EXPECT_TRUE(log.contains(S("0 of 2 file(s) sent"))) << text.toStdString();
    // Looks for the password that was tried, since that is the one an error message could repeat.
    ExpectNoPassword(log, settings.password);
}

TEST_F(CrmTransfer, TheMemberFilesComeDownWholeAndStayOnTheServer) {
    const QByteArray big(300000, 'm');
    for (const auto &[name, bytes] :
         {std::pair{"Member01.txt", QByteArray("one\r\n")}, std::pair{"Member02.csv", big},
          std::pair{"Other.txt", QByteArray("other")}, std::pair{"member03.txt", QByteArray("lower")}}) {
        QFile f(server->HomeFile(S("crm/") + S(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A folder of that name is no member file.
    QDir().mkpath(server->HomeFile(S("crm/MemberDir")));
    // This file is not on the server. It must survive, so the download may not empty the folder
    // first.
    dir.Write(S("local/Member00.txt"), "earlier");

    const QStringList log = DownloadMemberFiles(settings, Local());
    const QString text = log.join('\n');
    EXPECT_EQ(dir.Read(S("local/Member01.txt")), QByteArray("one\r\n"));
    EXPECT_EQ(dir.Read(S("local/Member02.csv")), big);
    EXPECT_EQ(LocalFiles(), (QStringList{S("Member00.txt"), S("Member01.txt"), S("Member02.csv")}))
        << text.toStdString();
    EXPECT_EQ(ListMemberFiles(Local()), (QStringList{S("Member00.txt"), S("Member01.txt"), S("Member02.csv")}));
    EXPECT_TRUE(log.contains(S("Fetched Member01.txt"))) << text.toStdString();
    EXPECT_TRUE(log.contains(S("Fetched Member02.csv"))) << text.toStdString();
    // The folder's name passes the name filter, so it is tried and fails as a single entry. The
    // two real files still come down, and no local file of that name is left.
    EXPECT_TRUE(text.contains(S("Failed MemberDir"))) << text.toStdString();
    EXPECT_FALSE(text.contains(S("Other.txt")));
    // Upper case sorts before lower case, which puts member03.txt last.
    EXPECT_EQ(ServerFiles(), (QStringList{S("Member01.txt"), S("Member02.csv"), S("Other.txt"), S("member03.txt")}));
    // Unlike the upload, the download may not delete its source; the count shows that it did not
    // even ask.
    EXPECT_EQ(server->CommandCount(S("DELE")), 0);
    ExpectNoPassword(log);
}

TEST_F(CrmTransfer, ADeadServerIsToldAndNothingLands) {
    // Stopped only after SetUp has taken the port, so the settings point to where the server no
    // longer listens.
    server->Stop();
    const QStringList log = DownloadMemberFiles(settings, Local());
    const QString text = log.join('\n');
    // The failure comes back as a log line; an exception would fail the test.
    EXPECT_TRUE(text.contains(S("Failed to list the server's files"))) << text.toStdString();
    EXPECT_TRUE(LocalFiles().isEmpty());
    ExpectNoPassword(log);
}

namespace {

// A name from the listing may be missing from both expected lists: one that is no member name is
// dropped without being refused.
struct TNameCase {
    const char *name;
    QStringList listing;
    QStringList plain;
    QStringList refused;
};

class MemberNames : public ::testing::TestWithParam<TNameCase> {};

// Plain names come out sorted and without duplicates: Member02, Member01 and Member01 again give
// Member01, Member02. Refused names keep the listing's order, so dir/Member02.txt stays ahead of
// ../Member03. A backslash or a line break is refused like a slash, and Member06 still passes
// beside a refused name. sub/Other.txt is in neither list.
const TNameCase kNames[] = {
    {"PlainMemberFilesInOrder",
     {S("Member02.txt"), S("Other.txt"), S("Member01.txt"), S("member03.txt"), S("Member01.txt")},
     {S("Member01.txt"), S("Member02.txt")},
     {}},
    {"NamesWithAFolderAreRefused",
     {S("dir/Member02.txt"), S("../Member03"), S("Member/../../etc"), S("Member\\04"), S("sub/Other.txt")},
     {},
     {S("dir/Member02.txt"), S("../Member03"), S("Member/../../etc"), S("Member\\04")}},
    {"DotsAndControlCharacters", {S("Member\n05"), S("Member06")}, {S("Member06")}, {S("Member\n05")}},
};

// Names each test after its table entry instead of a number; gtest needs these names to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Listing, MemberNames, ::testing::ValuesIn(kNames),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

} // namespace

// The names the server gives are fetched only when they are plain names.
TEST_P(MemberNames, OnlyPlainMemberNamesAreFetched) {
    const TMemberNames names = MemberRemoteNames(GetParam().listing);
    // Both lists are compared whole, so a refused name that vanished without a trace would fail as
    // well.
    EXPECT_EQ(names.Plain, GetParam().plain);
    EXPECT_EQ(names.Refused, GetParam().refused);
}
