/*
 * Checks how port names are resolved and that bytes reach a serial device, a plain file or a print
 * queue unchanged. SerialPair gives each serial test two joined terminals, and RawQueue lets a
 * small shell script take the place of the print program. Port mappings, the driver queue and the
 * print program are set for the whole process and not for one Port, so a test that changes them
 * has to undo it, or later tests would resolve names differently. Failures are expected as
 * EPortError, with its code and message checked where they matter.
 */
#include "platform/device/Port.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>

using device::Port;
using device::PortTarget;

namespace {

// Two pseudo-terminals joined by socat: what is written on one end is read
// on the other, as between the till and a serial device.
class SerialPair : public ::testing::Test {
protected:
    // A failed ASSERT in here skips the test body, but TearDown still runs and stops whatever was
    // started.
    void SetUp() override {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        ASSERT_FALSE(socat.isEmpty()) << "socat is needed for the serial port tests and was not found";
        // Serial ports are locked by their base name, so the names are unique per run.
        const QString base = QFileInfo(m_dir.Path()).fileName();
        m_a = m_dir.File(base + QStringLiteral("-a"));
        m_b = m_dir.File(base + QStringLiteral("-b"));
        m_socat.start(socat,
                      {QStringLiteral("pty,raw,echo=0,link=") + m_a, QStringLiteral("pty,raw,echo=0,link=") + m_b});
        ASSERT_TRUE(m_socat.waitForStarted()) << m_socat.errorString().toStdString();
        // A started process does not mean that its terminals exist yet, so their links are polled
        // for up to ten seconds.
        QDeadlineTimer deadline(10000);
        while (!(QFileInfo::exists(m_a) && QFileInfo::exists(m_b)) && !deadline.hasExpired()) QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(m_a) && QFileInfo::exists(m_b)) << "socat did not make its terminals";
    }
    void TearDown() override {
        m_socat.kill();
        // kill only sends the signal. Waiting makes sure the process is gone before its QProcess
        // and the folder with the links are destroyed.
        m_socat.waitForFinished();
    }

    TempDir m_dir;
    QProcess m_socat;
    QString m_a, m_b;
};

QString WriteScript(const TempDir &dir, const QString &name, const QByteArray &body) {
    const QString path = dir.Write(name, "#!/bin/sh\n" + body);
    // The system runs a script directly only if it may be executed, so the owner gets that right
    // too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class RawQueue : public ::testing::Test {
protected:
    // TearDown puts this program back and clears the driver queue, even when a test ends early.
    void SetUp() override { m_saved = device::RawPrintProgram(); }
    void TearDown() override {
        device::SetRawPrintProgram(m_saved);
        device::SetPrinterDriverQueue(QString());
    }
    TempDir m_dir;
    QString m_saved;
};

} // namespace

TEST(PortNames, ResolveWindowsNamesAndPaths) {
    // A mapping takes precedence over the built-in names, so none may be left when those are
    // tested.
    device::ClearPortMappings();
    device::SetPrinterDriverQueue(QStringLiteral("receipt"));
    // Windows counts ports from 1 and Linux from 0: COM12 is /dev/ttyS11 and LPT1 is /dev/usb/lp0.
    // COM0 would have no number to map to and stays an ordinary path of kind Auto. PRN DRIVER gets
    // its location from the queue set above.
    const struct {
        const char *name;
        PortTarget::Kind kind;
        const char *location;
    } cases[] = {
        {"COM1", PortTarget::Serial, "/dev/ttyS0"},         {" com3 ", PortTarget::Serial, "/dev/ttyS2"},
        {"COM12", PortTarget::Serial, "/dev/ttyS11"},       {"LPT1", PortTarget::File, "/dev/usb/lp0"},
        {"lpt2", PortTarget::File, "/dev/usb/lp1"},         {"PRN DRIVER", PortTarget::RawQueue, "receipt"},
        {"/dev/ttyUSB0", PortTarget::Auto, "/dev/ttyUSB0"}, {"COM0", PortTarget::Auto, "COM0"},
        {"out.txt", PortTarget::Auto, "out.txt"},
    };
    for (const auto &c : cases) {
        const PortTarget t = device::ResolvePort(QString::fromUtf8(c.name));
        EXPECT_EQ(t.kind, c.kind) << c.name;
        EXPECT_EQ(t.location, QString::fromUtf8(c.location)) << c.name;
    }
    device::SetPrinterDriverQueue(QString());
    EXPECT_THROW(device::ResolvePort(QStringLiteral("  ")), device::EPortError);
}

TEST(PortNames, MappingWins) {
    // Set in lower case and looked up in upper case below, so case does not matter here either.
    // The LPT1 entry shows that a mapping can change the kind of port as well as its location.
    device::SetPortMapping(QStringLiteral("com2"), {PortTarget::Serial, QStringLiteral("/dev/ttyUSB1")});
    device::SetPortMapping(QStringLiteral("LPT1"), {PortTarget::RawQueue, QStringLiteral("kitchen")});
    EXPECT_EQ(device::ResolvePort(QStringLiteral("COM2")).location, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(device::ResolvePort(QStringLiteral("LPT1")).kind, PortTarget::RawQueue);
    EXPECT_EQ(device::ResolvePort(QStringLiteral("COM3")).location, QStringLiteral("/dev/ttyS2"));
    device::ClearPortMappings();
    EXPECT_EQ(device::ResolvePort(QStringLiteral("COM2")).location, QStringLiteral("/dev/ttyS1"));
}

TEST_F(SerialPair, BytesPassUnchangedBothWays) {
    // Every byte value, and line ends that a cooked terminal would rewrite.
    QByteArray all;
    // Among these are 0x03, 0x11 and 0x13, which a terminal outside raw mode can take for an
    // interrupt or for flow control instead of data.
    for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
    all += "\n\r\n";

    Port a(m_a);
    Port b(m_b);
    a.Open();
    b.Open();
    ASSERT_TRUE(a.IsSerial());
    a.Write(all);
    QByteArray got;
    // The 259 bytes may arrive in several pieces, so reads are added up until all are there. The
    // deadline ends the loop if some get lost.
    QDeadlineTimer deadline(10000);
    while (got.size() < all.size() && !deadline.hasExpired()) got += b.Read(1024, 1000, 100);
    EXPECT_EQ(got, all);

    b.Write("ACK\r");
    EXPECT_EQ(a.Read(1024, 5000, 100), QByteArray("ACK\r"));
}

TEST_F(SerialPair, ReadStopsAtLimitAndTimesOutEmpty) {
    device::SerialSettings settings;
    // Pseudo-terminals keep the rate, stop bits and flow control (they force
    // eight data bits without parity).
    settings.baudRate = 19200;
    settings.stopBits = device::StopBits::Two;
    settings.flow = device::FlowControl::Software;
    Port a(m_a);
    Port b(m_b);
    a.Open(settings);
    b.Open();
    // Nothing has been sent yet: running out of time gives an empty result, not an exception.
    EXPECT_TRUE(b.Read(1024, 100, 50).isEmpty());

    a.Write(QByteArray(40, 'x'));
    // Of the 40 bytes sent only 16 may be returned; the other 24 must stay available for the reads
    // below.
    QByteArray first = b.Read(16, 5000, 200);
    EXPECT_EQ(first.size(), 16);
    QByteArray rest;
    QDeadlineTimer deadline(10000);
    while (rest.size() < 24 && !deadline.hasExpired()) rest += b.Read(1024, 1000, 100);
    EXPECT_EQ(rest.size(), 24);
}

TEST_F(SerialPair, MappedComNameOpensTheDevice) {
    device::SetPortMapping(QStringLiteral("COM7"), {PortTarget::Serial, m_a});
    Port com(QStringLiteral("COM7"));
    Port b(m_b);
    com.Open();
    b.Open();
    com.Write("#");
    EXPECT_EQ(b.Read(1024, 5000, 50), QByteArray("#"));
    device::ClearPortMappings();
}

TEST(DevicePort, MissingSerialDeviceRaisesWithCode) {
    // The mapping forces the serial kind; a path under /dev given directly would resolve to Auto.
    device::SetPortMapping(QStringLiteral("COM9"), {PortTarget::Serial, QStringLiteral("/dev/gavo-no-such-tty")});
    Port p(QStringLiteral("COM9"));
    try {
        p.Open();
        FAIL() << "opened a missing serial device";
    } catch (const device::EPortError &e) {
        EXPECT_NE(e.Code(), 0);
        // The message must contain the name the caller used, not just the device path behind it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("COM9")));
    }
    EXPECT_FALSE(p.IsOpen());
    device::ClearPortMappings();
}

TEST(DevicePort, FileIsCreatedOrTruncatedAndWritten) {
    TempDir dir;
    // This is longer than what is written next, so without truncation its end would still be in
    // the file.
    const QString path = dir.Write(QStringLiteral("printer.out"), "old content that is longer");
    {
        // The inner block ends the life of p before the file is read, without a call to Close.
        Port p(path);
        p.Open();
        EXPECT_FALSE(p.IsSerial());
        // The text has 11 characters; a count of 12 takes in the NUL that ends the literal, so a
        // zero byte is written and expected as well.
        p.Write(QByteArray("\x1b@ receipt\n", 12));
    }
    EXPECT_EQ(dir.Read(QStringLiteral("printer.out")), QByteArray("\x1b@ receipt\n", 12));

    Port p(dir.File(QStringLiteral("new.out")));
    p.Write("abc"); // opens on first write
    p.Close();
    EXPECT_EQ(dir.Read(QStringLiteral("new.out")), "abc");
    EXPECT_THROW(p.Read(), device::EPortError);
}

TEST(DevicePort, FileErrorsCarryErrno) {
    TempDir dir;
    Port missingFolder(dir.File(QStringLiteral("no/such/folder/lp")));
    try {
        missingFolder.Open();
        FAIL();
    } catch (const device::EPortError &e) {
        EXPECT_EQ(e.Code(), ENOENT);
    }
    // A device that is not there is never made up as a plain file.
    const QString ghost = QStringLiteral("/dev/gavo-no-such-printer");
    Port p(ghost);
    EXPECT_THROW(p.Open(), device::EPortError);
    EXPECT_FALSE(QFileInfo::exists(ghost));
}

TEST(DevicePort, CanOpenForWriting) {
    TempDir dir;
    EXPECT_TRUE(device::CanOpenForWriting(dir.File(QStringLiteral("probe.txt"))));
    // The probe creates the file and leaves it behind.
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("probe.txt"))));
    EXPECT_FALSE(device::CanOpenForWriting(dir.File(QStringLiteral("missing/probe.txt"))));
    EXPECT_FALSE(device::CanOpenForWriting(QString()));
    EXPECT_FALSE(device::CanOpenForWriting(QStringLiteral("/dev/gavo-no-such-printer")));
    // For PRN DRIVER the answer depends on the queue name: none set gives false, "receipt" gives
    // true.
    device::SetPrinterDriverQueue(QString());
    EXPECT_FALSE(device::CanOpenForWriting(QStringLiteral("PRN DRIVER")));
    device::SetPrinterDriverQueue(QStringLiteral("receipt"));
    EXPECT_TRUE(device::CanOpenForWriting(QStringLiteral("PRN DRIVER")));
    device::SetPrinterDriverQueue(QString());
}

TEST_F(RawQueue, BytesGoToThePrintCommandUnchanged) {
    const QString args = m_dir.File(QStringLiteral("args.txt"));
    const QString data = m_dir.File(QStringLiteral("data.bin"));
    // The script prints each argument in its own brackets, which shows that "front desk" arrives
    // as one, and copies its standard input to a file.
    device::SetRawPrintProgram(
        WriteScript(m_dir, QStringLiteral("lp"),
                    QStringLiteral("printf '[%s]' \"$@\" > '%1'\ncat > '%2'\n").arg(args, data).toUtf8()));
    // The length is given because the NUL in third place would otherwise end the data there.
    QByteArray bytes("\x1b@\x00\xff line\r\n", 11);
    device::SetPrinterDriverQueue(QStringLiteral("front desk"));
    Port p(QStringLiteral("PRN DRIVER"));
    p.Write(bytes);
    // The files are read with p still open, so the print command must have finished by the time
    // Write returns.
    EXPECT_EQ(m_dir.Read(QStringLiteral("args.txt")), "[-d][front desk][-o][raw]");
    EXPECT_EQ(m_dir.Read(QStringLiteral("data.bin")), bytes);
}

TEST_F(RawQueue, RefusedJobRaisesWithExitCodeAndReason) {
    // The script reads all its input before it fails, so the error comes from its exit code and
    // not from a broken pipe.
    device::SetRawPrintProgram(
        WriteScript(m_dir, QStringLiteral("lp"), "cat > /dev/null\necho 'lp: queue does not exist' >&2\nexit 1\n"));
    try {
        device::WriteRawQueue(QStringLiteral("nowhere"), "x");
        FAIL();
    } catch (const device::EPortError &e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("queue does not exist")));
    }
    device::SetRawPrintProgram(m_dir.File(QStringLiteral("no-lp-here")));
    EXPECT_THROW(device::WriteRawQueue(QStringLiteral("q"), "x"), device::EPortError);
    EXPECT_THROW(device::WriteRawQueue(QString(), "x"), device::EPortError);
    // This relies on the driver queue being empty, which is why tests that set it clear it again.
    Port p(QStringLiteral("PRN DRIVER"));
    EXPECT_THROW(p.Open(), device::EPortError); // no queue set up
}
