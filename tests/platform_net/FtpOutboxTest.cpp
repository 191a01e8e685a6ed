// A folder of files sent to a real FTP server on this machine: what the
// server confirmed leaves the folder, everything else stays for the next
// send.
#include "platform/net/FtpOutbox.h"

#include "FtpFixture.h"

#include <QDir>
#include <QFile>

#include <future>

namespace {

// Fills a local outbox folder, sends it with net::SendOutbox and then compares three places: what
// is left in the outbox, what lies in the dated folder under Sent, and what the server holds. Put
// writes the input, Send passes on the files waiting at that moment, Left and Sent read the
// outcome back from disk. The date is fixed here and handed to every send, so the dated folder has
// a known name on whatever day the tests run.
const QDate kToday(2026, 12, 16);

class FtpOutboxTest : public FtpFixture {
protected:
    void SetUp() override { QDir().mkpath(m_outbox); }

    // The file is closed when f goes out of scope, so the bytes are on disk before a send can read
    // them.
    QString Put(const QString &name, const QByteArray &bytes) const {
        QFile f(m_outbox + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Hidden is asked for so that files with a leading dot show up as well; folders such as Sent
    // do not.
    QStringList Left() const { return QDir(m_outbox).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The date in this path has to match kToday.
    QString SentFolder() const { return m_outbox + QStringLiteral("/Sent/2026-12-16"); }
    QStringList Sent() const { return QDir(SentFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The waiting files are read anew on each call, so a second Send takes up what the first one
    // left behind.
    net::FtpOutboxResult Send(net::AfterUpload after = net::AfterUpload::MoveToSent) const {
        return net::SendOutbox(m_settings, m_outbox, net::WaitingFiles(m_outbox), after, kToday);
    }

    // Built from m_dir, a member of the base class and therefore ready before this one. The folder
    // lies beside the server's home folder "server", not in it.
    const QString m_outbox = m_dir.File(QStringLiteral("outbox"));
};

// b.txt is written before A.txt, so the expected order cannot come from the order of writing. A
// folder that does not exist counts as an empty one.
TEST_F(FtpOutboxTest, WaitingFilesAreThePlainFilesInNameOrder) {
    Put(QStringLiteral("b.txt"), "b");
    Put(QStringLiteral("A.txt"), "a");
    Put(QStringLiteral(".c.txt.part"), "still being written");
    QDir().mkpath(m_outbox + QStringLiteral("/Sent/2026-12-15"));
    EXPECT_EQ(net::WaitingFiles(m_outbox), QStringList({QStringLiteral("A.txt"), QStringLiteral("b.txt")}));
    EXPECT_TRUE(net::WaitingFiles(m_dir.File(QStringLiteral("none"))).isEmpty());
}

TEST_F(FtpOutboxTest, OnlyFilesTheServerConfirmedMoveHiddenOnesNeverGo) {
    StartServer();
    Put(QStringLiteral("a.txt"), "first");
    Put(QStringLiteral("b.txt"), "second");
    Put(QStringLiteral("c.txt"), "third");
    Put(QStringLiteral(".d.txt"), "being written");
    // The server cannot give b.txt its name: a folder there has it.
    QDir().mkpath(m_server->HomeFile(QStringLiteral("b.txt")));

    const net::FtpOutboxResult r = Send();
    EXPECT_EQ(r.sent, QStringList({QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    EXPECT_EQ(r.kept, QStringList{QStringLiteral("b.txt")});
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("b.txt: "))) << r.errors[0].toStdString();
    EXPECT_FALSE(r.errors[0].contains(ftptest::kPassword));
    EXPECT_FALSE(r.Ok());

    // The leading dot sorts before the letters, so .d.txt comes first.
    EXPECT_EQ(Left(), QStringList({QStringLiteral(".d.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(Sent(), QStringList({QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    EXPECT_EQ(m_server->Read(QStringLiteral("a.txt")), "first");
    EXPECT_EQ(m_server->Read(QStringLiteral("c.txt")), "third");

    // Named outright, a hidden file is still not sent.
    const net::FtpOutboxResult hidden =
        net::SendOutbox(m_settings, m_outbox, {QStringLiteral(".d.txt")}, net::AfterUpload::MoveToSent, kToday);
    EXPECT_EQ(hidden.kept, QStringList{QStringLiteral(".d.txt")});
    // The search is for a part of the line, so it would also find a temporary name made from
    // .d.txt.
    EXPECT_TRUE(m_server->Log().filter(QStringLiteral("d.txt")).isEmpty());
}

TEST_F(FtpOutboxTest, ANameTakenInSentIsNeverReplaced) {
    StartServer();
    QDir().mkpath(SentFolder());
    QFile::copy(m_dir.Write(QStringLiteral("old"), "yesterday's"), SentFolder() + QStringLiteral("/EOD.txt"));
    // With EOD.txt and EOD (2).txt both taken, the next free name is EOD (3).txt.
    QFile::copy(m_dir.File(QStringLiteral("old")), SentFolder() + QStringLiteral("/EOD (2).txt"));
    Put(QStringLiteral("EOD.txt"), "today's");

    const net::FtpOutboxResult r = Send();
    ASSERT_TRUE(r.Ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(Sent(),
              QStringList({QStringLiteral("EOD (2).txt"), QStringLiteral("EOD (3).txt"), QStringLiteral("EOD.txt")}));
    EXPECT_EQ(m_dir.Read(QStringLiteral("outbox/Sent/2026-12-16/EOD.txt")), "yesterday's");
    EXPECT_EQ(m_dir.Read(QStringLiteral("outbox/Sent/2026-12-16/EOD (3).txt")), "today's");
}

TEST_F(FtpOutboxTest, DeleteModeRemovesWhatWasSentAndKeepsNoCopy) {
    StartServer();
    Put(QStringLiteral("a.txt"), "first");
    Put(QStringLiteral("b.txt"), "second");
    const net::FtpOutboxResult r = Send(net::AfterUpload::Delete);
    ASSERT_TRUE(r.Ok()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.sent, QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_TRUE(Left().isEmpty());
    // Not even the Sent folder is made in this mode.
    EXPECT_FALSE(QDir(m_outbox + QStringLiteral("/Sent")).exists());
    EXPECT_EQ(m_server->Read(QStringLiteral("b.txt")), "second");
}

TEST_F(FtpOutboxTest, SentButNotMovableIsKeptAndSaysWhy) {
    StartServer();
    Put(QStringLiteral("a.txt"), "first");
    // A file where the Sent folder would go.
    Put(QStringLiteral("Sent"), "in the way");
    // a.txt is named outright because Send would also pick up the plain file called Sent.
    const net::FtpOutboxResult r =
        net::SendOutbox(m_settings, m_outbox, {QStringLiteral("a.txt")}, net::AfterUpload::MoveToSent, kToday);
    // The upload itself worked, yet the file counts as kept because it still lies in the outbox.
    EXPECT_TRUE(r.sent.isEmpty());
    EXPECT_EQ(r.kept, QStringList{QStringLiteral("a.txt")});
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].contains(QStringLiteral("Cannot move"))) << r.errors[0].toStdString();
    EXPECT_EQ(m_server->Read(QStringLiteral("a.txt")), "first");
    EXPECT_TRUE(Left().contains(QStringLiteral("a.txt")));
}

TEST_F(FtpOutboxTest, ServerStoppedMidTransferThenTheRetrySendsTheFileOnce) {
    ftptest::FtpServerOptions throttled;
    // The file of 1048576 bytes takes about 32 seconds at this speed, which leaves time to stop
    // the server half-way.
    throttled.throttleBytesPerSecond = 32768;
    StartServer(throttled);
    const QByteArray big = Bytes(1 << 20);
    Put(QStringLiteral("big.bin"), big);
    Put(QStringLiteral("small.txt"), "small");

    // SendOutbox blocks until it is done, so it runs on a thread of its own while this one stops
    // the server. If an ASSERT leaves the test early, the future's destructor still waits for that
    // thread, which uses the fixture's members.
    auto sending = std::async(std::launch::async, [&] {
        return net::SendOutbox(m_settings, m_outbox, {QStringLiteral("big.bin")}, net::AfterUpload::MoveToSent, kToday);
    });
    ASSERT_TRUE(WaitForPartOnServer(QStringLiteral(".big.bin.part")));
    m_server->Stop();
    QElapsedTimer t;
    t.start();
    const net::FtpOutboxResult cut = sending.get();
    // A dropped connection is a failure at once, not after the time-out.
    EXPECT_LT(t.elapsed(), m_settings.timeoutSeconds * 1000 / 2);
    EXPECT_EQ(cut.kept, QStringList{QStringLiteral("big.bin")});
    EXPECT_TRUE(cut.sent.isEmpty());
    ASSERT_EQ(cut.errors.size(), 1);
    EXPECT_FALSE(cut.errors[0].contains(ftptest::kPassword)) << cut.errors[0].toStdString();
    EXPECT_FALSE(m_server->HomeFiles().contains(QStringLiteral("big.bin")));
    // What the server had received may stay there under the temporary name, but it is shorter than
    // the file.
    EXPECT_LT(QFileInfo(m_server->HomeFile(QStringLiteral(".big.bin.part"))).size(), big.size());
    EXPECT_EQ(Left(), QStringList({QStringLiteral("big.bin"), QStringLiteral("small.txt")}));

    m_server->SetThrottle(0);
    // m_settings still holds the port of the first start, and the retry goes to that port.
    ASSERT_TRUE(m_server->Start()) << m_server->Error().toStdString();
    const net::FtpOutboxResult retry = Send();
    ASSERT_TRUE(retry.Ok()) << retry.errors.join(u'\n').toStdString();
    EXPECT_EQ(retry.sent, QStringList({QStringLiteral("big.bin"), QStringLiteral("small.txt")}));
    EXPECT_EQ(m_server->Read(QStringLiteral("big.bin")), big);
    EXPECT_EQ(m_server->HomeFiles(), QStringList({QStringLiteral("big.bin"), QStringLiteral("small.txt")}));
    // Stored twice (the cut one and the retry), whole and renamed once.
    EXPECT_EQ(m_server->CommandCount(QStringLiteral("STOR .big.bin.part")), 2);
    EXPECT_EQ(m_server->LogCount(QStringLiteral("received .big.bin.part")), 1);
    EXPECT_EQ(m_server->CommandCount(QStringLiteral("RNTO big.bin")), 1);
    EXPECT_EQ(Sent(), QStringList({QStringLiteral("big.bin"), QStringLiteral("small.txt")}));
    EXPECT_TRUE(Left().isEmpty());
}

TEST_F(FtpOutboxTest, ServerDownKeepsEveryFile) {
    StartServer();
    // The server is started first so that m_settings names a port that was really served and now
    // is not.
    m_server->Stop();
    Put(QStringLiteral("a.txt"), "first");
    Put(QStringLiteral("b.txt"), "second");
    const net::FtpOutboxResult r = Send();
    EXPECT_EQ(r.kept, QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // Each file gets an error of its own, although the cause is the same.
    EXPECT_EQ(r.errors.size(), 2);
    EXPECT_EQ(Left(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_FALSE(QDir(SentFolder()).exists());
}

} // namespace
