// Files sent to and fetched from a real FTP server on this machine
// (tests/support/ftp_server.py, over pyftpdlib), plain and over TLS with a
// certificate made for the test.
#include "platform/net/FtpTransfer.h"

#include "FtpFixture.h"

#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

namespace {

// Runs net::FtpUpload, net::FtpList and net::FtpDownload against a server the fixture starts, then
// checks the result, the files at both ends and the server's log. StartServer writes the port and,
// for TLS, the CA file into m_settings, so a test that wants other values there sets them
// afterwards. The parameterised tests near the end time one transfer against a slowed or stalled
// server with a short time-out. Two tests do without the fixture's server: one listens on a bare
// socket, the other expects bad settings to be refused.
class FtpTransferTest : public FtpFixture {
protected:
    // Looks for the password in m_settings, which is what the client sends, even where the server
    // was set up to expect another one.
    void ExpectNoPassword(const net::FtpResult &r) const {
        EXPECT_FALSE(r.error.contains(ftptest::kPassword)) << r.error.toStdString();
    }
    // Sends, lists and fetches back through the folder "Incoming", replacing
    // a file of the same name at both ends.
    void RoundTrip() {
        // The server must be running already. The upload, the list and the download below each log
        // on by themselves, which is why the callers count three USER lines.
        QDir().mkpath(m_server->HomeFile(QStringLiteral("Incoming")));
        m_settings.remoteFolder = QStringLiteral("Incoming");
        const QByteArray old("old contents\r\n");
        {
            // The inner block closes the file, so the old contents are on disk before the upload
            // has to replace them.
            QFile f(m_server->HomeFile(QStringLiteral("Incoming/EOD 0412.txt")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QByteArray contents = Bytes(300000);
        const QString local = m_dir.Write(QStringLiteral("EOD 0412.txt"), contents);

        net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("EOD 0412.txt"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(m_server->Read(QStringLiteral("Incoming/EOD 0412.txt")), contents);
        // Hidden files are listed too, so a temporary file left beside the real one would show.
        EXPECT_EQ(QDir(m_server->HomeFile(QStringLiteral("Incoming"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("EOD 0412.txt")});
        // Stored under a name of its own, renamed once whole.
        EXPECT_EQ(m_server->CommandCount(QStringLiteral("STOR .EOD 0412.txt.part")), 1);
        EXPECT_EQ(m_server->CommandCount(QStringLiteral("RNTO EOD 0412.txt")), 1);

        QFile::copy(local, m_server->HomeFile(QStringLiteral("Incoming/crm_in.csv")));
        QStringList names;
        r = net::FtpList(m_settings, &names);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The order of the server's listing is not part of the check. After sorting, the capital E
        // comes before the small c.
        names.sort();
        EXPECT_EQ(names, QStringList({QStringLiteral("EOD 0412.txt"), QStringLiteral("crm_in.csv")}));

        // The target exists with other contents, so the download has to replace it and not merely
        // create it.
        const QString target = m_dir.Write(QStringLiteral("crm_in.csv"), old);
        r = net::FtpDownload(m_settings, QStringLiteral("crm_in.csv"), target);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(m_dir.Read(QStringLiteral("crm_in.csv")), contents);
        EXPECT_FALSE(QFile::exists(m_dir.File(QStringLiteral(".crm_in.csv.part"))));
    }
};

TEST_F(FtpTransferTest, PlainServerSendListAndFetch) {
    StartServer();
    RoundTrip();
    // The settings allow TLS here, but this server has none, so the logons go in clear.
    EXPECT_EQ(m_server->LogCount(QStringLiteral("clear USER till7")), 3);
}

TEST_F(FtpTransferTest, TlsServerSendListAndFetchWithEverythingProtected) {
    StartServer({}, true);
    m_settings.security = net::FtpSecurity::TlsRequired;
    RoundTrip();
    EXPECT_EQ(m_server->LogCount(QStringLiteral("tls USER till7")), 3);
    // PROT P asks for encrypted data connections; without it only the commands would be protected,
    // not listings and file contents. It is needed on each of the three connections.
    EXPECT_EQ(m_server->LogCount(QStringLiteral("tls PROT P")), 3);
    // Equal counts mean that AUTH, the request for TLS, is the only command that went in clear.
    EXPECT_EQ(m_server->LogCount(QStringLiteral("clear ")), m_server->LogCount(QStringLiteral("clear AUTH")));
}

TEST_F(FtpTransferTest, TlsIsUsedWhenOfferedWithoutBeingRequired) {
    StartServer({}, true);
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a.txt"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The fixture's default is TlsIfOffered, so the password going over TLS shows that the offer
    // was taken up.
    EXPECT_EQ(m_server->LogCount(QStringLiteral("tls PASS")), 1);
    EXPECT_EQ(m_server->LogCount(QStringLiteral("clear PASS")), 0);
}

TEST_F(FtpTransferTest, TlsRequiredAgainstAServerWithoutItSendsNoLogon) {
    StartServer();
    m_settings.security = net::FtpSecurity::TlsRequired;
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("does not offer TLS"))) << r.error.toStdString();
    QStringList names;
    EXPECT_FALSE(net::FtpList(m_settings, &names).ok);
    EXPECT_FALSE(net::FtpDownload(m_settings, QStringLiteral("x.txt"), m_dir.File(QStringLiteral("x.txt"))).ok);
    // The client did ask for TLS, and gave up on the refusal before it sent a name or password.
    EXPECT_GT(m_server->LogCount(QStringLiteral("clear AUTH")), 0);
    EXPECT_EQ(m_server->LogCount(QStringLiteral("clear USER")), 0);
    EXPECT_EQ(m_server->LogCount(QStringLiteral("clear PASS")), 0);
    EXPECT_TRUE(m_server->HomeFiles().isEmpty());
}

TEST_F(FtpTransferTest, CertificateNotTrustedIsRefusedBeforeTheLogon) {
    StartServer({}, true);
    // This has to follow StartServer, which sets the CA file to the server's own certificate. The
    // new one is made for the same address, so trust is the only thing missing.
    m_settings.caFile = Certificate(QStringLiteral("other"));
    // TlsIfOffered is tried as well: a certificate that is not trusted must not make the client
    // fall back to a logon in clear. The sum below covers both kinds of logon.
    for (const net::FtpSecurity security : {net::FtpSecurity::TlsIfOffered, net::FtpSecurity::TlsRequired}) {
        m_settings.security = security;
        const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
        const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a.txt"));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(m_server->LogCount(QStringLiteral("tls USER")) + m_server->LogCount(QStringLiteral("clear USER")), 0);
    EXPECT_TRUE(m_server->HomeFiles().isEmpty());
}

TEST_F(FtpTransferTest, RefusedLogonTellsTheServersAnswerWithoutThePassword) {
    ftptest::FtpServerOptions otherPassword;
    // Only the server's side changes; m_settings keeps the usual password, so the logon is
    // refused.
    otherPassword.password = QStringLiteral("other-Pa55");
    StartServer(otherPassword);
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a.txt"));
    EXPECT_FALSE(r.ok);
    // 530 is the FTP reply for not being logged in, so the server's own answer reaches the error
    // text.
    EXPECT_TRUE(r.error.contains(QStringLiteral("530"))) << r.error.toStdString();
    ExpectNoPassword(r);
    EXPECT_TRUE(m_server->HomeFiles().isEmpty());
}

TEST_F(FtpTransferTest, ReadOnlyFolderRefusesTheFileButListsAndFetches) {
    ftptest::FtpServerOptions readOnly;
    readOnly.readOnly = true;
    StartServer(readOnly);
    // The file is put straight into the home folder, since this server would refuse it over FTP.
    QFile::copy(m_dir.Write(QStringLiteral("offer.csv"), "1;2;3\n"), m_server->HomeFile(QStringLiteral("offer.csv")));
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("550"))) << r.error.toStdString();
    ExpectNoPassword(r);
    EXPECT_EQ(m_server->HomeFiles(), QStringList{QStringLiteral("offer.csv")});

    QStringList names;
    ASSERT_TRUE(net::FtpList(m_settings, &names).ok);
    EXPECT_EQ(names, QStringList{QStringLiteral("offer.csv")});
    ASSERT_TRUE(net::FtpDownload(m_settings, QStringLiteral("offer.csv"), m_dir.File(QStringLiteral("got.csv"))).ok);
    EXPECT_EQ(m_dir.Read(QStringLiteral("got.csv")), "1;2;3\n");
}

TEST_F(FtpTransferTest, RemoteFolderFromTheRootEitherSlashAndPortInTheHostName) {
    StartServer();
    QDir().mkpath(m_server->HomeFile(QStringLiteral("in/day 1")));
    // The real port moves into the host name and the separate field gets a wrong one, so an upload
    // that works shows that the port in the host name wins.
    m_settings.host = QStringLiteral("127.0.0.1:%1").arg(m_settings.port);
    m_settings.port = 1;
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    // A leading slash, a trailing one and backslashes all have to lead to the same folder "in/day
    // 1" below the home folder.
    for (const QString &folder :
         {QStringLiteral("/in/day 1"), QStringLiteral("in\\day 1\\"), QStringLiteral("\\in/day 1")}) {
        SCOPED_TRACE(folder.toStdString());
        m_settings.remoteFolder = folder;
        // Without this, the file from the round before would satisfy the check even if the new
        // upload went elsewhere.
        QFile::remove(m_server->HomeFile(QStringLiteral("in/day 1/a#1%.txt")));
        // # and % have a meaning of their own in URLs, so the name shows that they reach the
        // server unchanged.
        const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a#1%.txt"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(m_server->Read(QStringLiteral("in/day 1/a#1%.txt")), "abc");
    }
}

TEST_F(FtpTransferTest, AnEmptyFileGoesAndComesBackEmpty) {
    StartServer();
    const QString local = m_dir.Write(QStringLiteral("empty.txt"), {});
    net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("empty.txt"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(m_server->HomeFiles(), QStringList{QStringLiteral("empty.txt")});
    // The old contents have to go even though no byte arrives to overwrite them.
    const QString target = m_dir.Write(QStringLiteral("back.txt"), "old");
    r = net::FtpDownload(m_settings, QStringLiteral("empty.txt"), target);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(m_dir.Read(QStringLiteral("back.txt")).isEmpty());
}

TEST_F(FtpTransferTest, MissingFolderOrFileOnTheServerFailsAndKeepsTheLocalFile) {
    StartServer();
    m_settings.remoteFolder = QStringLiteral("nowhere");
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    EXPECT_FALSE(net::FtpUpload(m_settings, local, QStringLiteral("a.txt")).ok);
    // The list starts with an entry so that the check below can tell an emptied list from one that
    // was left alone.
    QStringList names{QStringLiteral("stale")};
    EXPECT_FALSE(net::FtpList(m_settings, &names).ok);
    EXPECT_TRUE(names.isEmpty());

    // Back to the home folder, which exists, so the 550 is about the missing file and not about
    // the folder.
    m_settings.remoteFolder.clear();
    const QString target = m_dir.Write(QStringLiteral("crm.csv"), "kept");
    const net::FtpResult r = net::FtpDownload(m_settings, QStringLiteral("crm.csv"), target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("550"))) << r.error.toStdString();
    EXPECT_EQ(m_dir.Read(QStringLiteral("crm.csv")), "kept");
    // A failed download must not leave its temporary file beside the target either.
    EXPECT_EQ(QDir(m_dir.Path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
}

TEST_F(FtpTransferTest, NamesThatAreNotPlainAreRefusedBeforeConnecting) {
    StartServer();
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    // The line break matters most: commands end with one, so the rest of such a name would reach
    // the server as a command of its own, here DELE b.
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../a.txt"),
                                QStringLiteral("in/a.txt"), QStringLiteral("in\\a.txt"), QStringLiteral("a\r\nDELE b"),
                                QStringLiteral("a\tb"), QStringLiteral("a\x7f")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(net::IsPlainRemoteName(name));
        EXPECT_FALSE(net::FtpUpload(m_settings, local, name).ok);
        EXPECT_FALSE(net::FtpDownload(m_settings, name, m_dir.File(QStringLiteral("b.txt"))).ok);
    }
    // A local file that does not exist is found out before connecting as well, so this call stands
    // ahead of the check for an empty log.
    EXPECT_FALSE(net::FtpUpload(m_settings, m_dir.File(QStringLiteral("missing.txt")), QStringLiteral("m.txt")).ok);
    EXPECT_TRUE(m_server->Log().isEmpty()) << m_server->Log().join(u'\n').toStdString();
    // A leading dot, spaces, brackets and letters outside ASCII are fine. Three dots are an
    // ordinary name, unlike one or two.
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral(".hidden"), QStringLiteral("EOD 12 (2).txt"),
                                QStringLiteral("Größe.csv"), QStringLiteral("...")})
        EXPECT_TRUE(net::IsPlainRemoteName(name)) << name.toStdString();
}

TEST_F(FtpTransferTest, ListLeavesOutNamesThatAreNotPlain) {
    StartServer();
    QDir().mkpath(m_server->HomeFile(QStringLiteral("sub")));
    m_dir.Write(QStringLiteral("x"), "1");
    QFile::copy(m_dir.File(QStringLiteral("x")), m_server->HomeFile(QStringLiteral("a.txt")));
    // On this platform a backslash is an ordinary character in a file name, so the server can hold
    // such a file. FtpDownload would refuse the name, and the list leaves it out.
    QFile::copy(m_dir.File(QStringLiteral("x")), m_server->HomeFile(QStringLiteral("back\\slash.txt")));
    QStringList names;
    const net::FtpResult r = net::FtpList(m_settings, &names);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    names.sort();
    // The folder is listed along with the file: the list goes by names, not by kinds.
    EXPECT_EQ(names, QStringList({QStringLiteral("a.txt"), QStringLiteral("sub")}));
}

TEST_F(FtpTransferTest, ServerStoppedMidFetchLeavesTheOldFileAndNoPart) {
    ftptest::FtpServerOptions throttled;
    // 1048576 bytes at 32768 a second take about 32 seconds, far longer than the wait for the
    // first bytes should need.
    throttled.throttleBytesPerSecond = 32768;
    StartServer(throttled);
    const QByteArray big = Bytes(1 << 20);
    QFile::copy(m_dir.Write(QStringLiteral("big.src"), big), m_server->HomeFile(QStringLiteral("big.bin")));
    const QString target = m_dir.Write(QStringLiteral("big.bin"), "old");

    auto fetch =
        std::async(std::launch::async, [&] { return net::FtpDownload(m_settings, QStringLiteral("big.bin"), target); });
    QElapsedTimer t;
    t.start();
    // The temporary file lies beside the target with a dot before the name and .part after it. A
    // file that does not exist has size 0, so the loop also covers the time before it is made.
    while (QFileInfo(m_dir.File(QStringLiteral(".big.bin.part"))).size() == 0 && t.elapsed() < 60000)
        QThread::msleep(20);
    // Noted before the server stops, because the failing fetch removes the temporary file.
    const bool underWay = QFileInfo(m_dir.File(QStringLiteral(".big.bin.part"))).size() > 0;
    m_server->Stop();
    // Waits for the other thread to finish before anything is checked, so the files no longer
    // change.
    const net::FtpResult r = fetch.get();
    EXPECT_TRUE(underWay) << "the fetch never wrote its temporary file";
    EXPECT_FALSE(r.ok);
    ExpectNoPassword(r);
    EXPECT_EQ(m_dir.Read(QStringLiteral("big.bin")), "old");
    EXPECT_FALSE(QFile::exists(m_dir.File(QStringLiteral(".big.bin.part"))));
}

TEST_F(FtpTransferTest, ServerThatNeverAnswersTimesOut) {
    // Listening, so the connection is made, but never accepting: no
    // greeting ever comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    // The zeroed port lets the system choose a free one, which getsockname reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), length), 0);
    // The system completes connections for a listening socket by itself and queues them, so the
    // client connects although nobody calls accept.
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    m_settings.port = ntohs(address.sin_port);
    m_settings.timeoutSeconds = 1;
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    const net::FtpResult r = net::FtpUpload(m_settings, local, QStringLiteral("a.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    ::close(silent);
}

// The time-out limits how long no byte moves, not how long a file takes:
// a large file over a slow line goes whole, a server that hangs mid-way is
// given up soon after it stopped.
enum class Way { Send, Fetch };

// One row of a parameterised test. The name becomes part of the test's name, so it must be unique
// within its suite and hold only letters, digits and underscores.
struct TimeOutCase {
    const char *name;
    Way way;
    int bytes;
};

// GoogleTest finds this function by the type of its argument and prints the case's name instead of
// its raw bytes.
void PrintTo(const TimeOutCase &c, std::ostream *os) { *os << c.name; }

// Shared by the slow-line and the hanging-server tests, each of which uses it under an alias to
// have cases of its own. A test calls Transfer once, then looks at AtDestination and Arrived,
// which pick the server's or the local side by the case's direction.
class FtpTimeOutTest : public FtpFixture, public ::testing::WithParamInterface<TimeOutCase> {
protected:
    // In seconds. The message expected from a hanging server spells out this number, so the two
    // change together.
    static constexpr int kTimeOut = 2;

    void SetUp() override {
        m_settings.timeoutSeconds = kTimeOut;
        // Fetched files get a folder to themselves, so that AtDestination does not see the source,
        // which is written to "out".
        QDir().mkpath(m_dir.File(QStringLiteral("in")));
    }

    struct Timed {
        net::FtpResult result;
        double seconds = 0;
    };

    // Starts a server set up by server, then sends the case's bytes to it
    // or fetches them from it into "in", timing the transfer.
    Timed Transfer(void (*server)(ftptest::FtpServerOptions &)) {
        ftptest::FtpServerOptions options;
        // Called through a plain function pointer, so the lambdas the tests pass cannot capture
        // anything.
        server(options);
        StartServer(options);
        // An ASSERT that fails in StartServer leaves only that function, so the failure has to be
        // looked up here before the server is used.
        if (HasFatalFailure()) return {};
        m_contents = Bytes(GetParam().bytes);
        const QString source = m_dir.Write(QStringLiteral("out/") + kName, m_contents);
        const bool send = GetParam().way == Way::Send;
        if (!send) QFile::copy(source, m_server->HomeFile(kName));
        // Started after the server is up and the files are in place, so the time covers the
        // transfer alone.
        QElapsedTimer t;
        t.start();
        Timed timed;
        timed.result = send ? net::FtpUpload(m_settings, source, kName)
                            : net::FtpDownload(m_settings, kName, m_dir.File(QStringLiteral("in/") + kName));
        timed.seconds = static_cast<double>(t.elapsed()) / 1000;
        return timed;
    }

    // The files at the destination: the file itself once it came whole,
    // and any temporary one.
    QStringList AtDestination() const {
        if (GetParam().way == Way::Send) return m_server->HomeFiles();
        return QDir(m_dir.File(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden);
    }
    QByteArray Arrived() const {
        return GetParam().way == Way::Send ? m_server->Read(kName) : m_dir.Read(QStringLiteral("in/") + kName);
    }

    const QString kName = QStringLiteral("ITEM0412.DAT");
    // What Transfer sent or offered, kept for comparing with Arrived.
    QByteArray m_contents;
};

const auto kCaseName = [](const auto &info) { return std::string(info.param.name); };

using FtpSlowLineTest = FtpTimeOutTest;

TEST_P(FtpSlowLineTest, AFileTakingLongerThanTheTimeOutGoesWholeWhileBytesMove) {
    const auto [r, seconds] = Transfer([](auto &server) { server.throttleBytesPerSecond = 32768; });
    ASSERT_TRUE(r.ok) << r.error.toStdString() << " after " << seconds << " s";
    // 150000 bytes at 32768 a second take about 4.6 seconds, just over the 4 seconds asked for
    // here. A smaller file or a longer time-out would need the other numbers adjusted.
    EXPECT_GT(seconds, 2 * kTimeOut) << "the transfer did not outlast the time-out: the case shows nothing";
    EXPECT_EQ(AtDestination(), QStringList{kName});
    EXPECT_EQ(Arrived(), m_contents);
}

// About four and a half seconds at that speed; sent, most of it is handed
// to the system at once and then waits there for the line.
INSTANTIATE_TEST_SUITE_P(BothWays, FtpSlowLineTest,
                         ::testing::Values(TimeOutCase{"Send", Way::Send, 150000},
                                           TimeOutCase{"Fetch", Way::Fetch, 150000}),
                         kCaseName);

using FtpHangingServerTest = FtpTimeOutTest;

TEST_P(FtpHangingServerTest, IsGivenUpSoonAfterTheTimeOutWithNothingUnderTheName) {
    // Each case is larger than 65536 bytes, so the server stops before any of the files is
    // through.
    const auto [r, seconds] = Transfer([](auto &server) { server.stallAfterBytes = 65536; });
    EXPECT_FALSE(r.ok);
    // With a time-out of 2 seconds the transfer has to end between 1.9 and 5 seconds: not given up
    // early, and not left hanging.
    EXPECT_GE(seconds, kTimeOut - 0.1);
    EXPECT_LT(seconds, kTimeOut + 3);
    EXPECT_TRUE(r.error.contains(QStringLiteral("No data moved for 2 seconds"))) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(ftptest::kPassword)) << r.error.toStdString();
    // Not under its own name; a fetch leaves no temporary file either.
    const QStringList left = AtDestination();
    EXPECT_FALSE(left.contains(kName)) << left.join(u' ').toStdString();
    if (GetParam().way == Way::Fetch) {
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

// A sent file the system's buffers cannot hold stops while it is being
// handed over; a smaller one once it was handed over whole, while the
// client waits for the server to take the rest.
INSTANTIATE_TEST_SUITE_P(Cases, FtpHangingServerTest,
                         ::testing::Values(TimeOutCase{"SendLarge", Way::Send, 8 << 20},
                                           TimeOutCase{"SendHandedOver", Way::Send, 200000},
                                           TimeOutCase{"Fetch", Way::Fetch, 8 << 20}),
                         kCaseName);

TEST_F(FtpTransferTest, SettingsThatCannotWorkAreRefusedWithoutTheServer) {
    struct Case {
        const char *name;
        net::FtpSettings settings;
        const char *error;
    };
    const net::FtpSettings base = m_settings;
    // Copies the working settings and applies one change, so that each case has a single thing
    // wrong with it.
    const auto with = [&](auto change) {
        net::FtpSettings s = base;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"no_host", with([](auto &s) { s.host = QStringLiteral(" "); }), "No FTP server given"},
        {"host_with_path", with([](auto &s) { s.host = QStringLiteral("ftp.example/x"); }), "is not a host name"},
        {"bad_port", with([](auto &s) { s.port = 0; }), "is not between 1 and 65535"},
        {"bad_port_in_host", with([](auto &s) { s.host = QStringLiteral("ftp.example:99999"); }),
         "is not between 1 and 65535"},
        {"password_line_break", with([](auto &s) { s.password = QStringLiteral("x\r\nDELE a"); }),
         "password holds a line break"},
        {"folder_line_break", with([](auto &s) { s.remoteFolder = QStringLiteral("in\r\nDELE a"); }),
         "holds a line break"},
        {"no_ca_file", with([](auto &s) { s.caFile = QStringLiteral("/nonexistent/ca.pem"); }), "cannot be read"},
        {"no_time", with([](auto &s) { s.timeoutSeconds = 0; }), "time-out"},
    };
    // The local file exists, so a refusal comes from the settings and not from a missing file.
    const QString local = m_dir.Write(QStringLiteral("a.txt"), "abc");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const net::FtpResult r = net::FtpUpload(c.settings, local, QStringLiteral("a.txt"));
        EXPECT_FALSE(r.ok);
        // Only a part of the message is compared, but enough to show that the refusal names the
        // setting at fault.
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
        // In the case with a changed password, DELE is part of that password, so finding it in the
        // message would mean that the password was quoted.
        if (c.settings.password != base.password) {
            EXPECT_FALSE(r.error.contains(QStringLiteral("DELE"))) << r.error.toStdString();
        }
    }
}

} // namespace
