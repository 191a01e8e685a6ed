/*
 * Turns a printer or port name into a target and sends bytes there: a serial line, a device or
 * plain file, or a print queue fed through an external program. A Port resolves its name once when
 * built, and Write and Read open it on first use. While open it holds one of three things: a
 * serial object, a file descriptor or a queue flag. Name mappings, default line settings, the
 * driver queue and the print program are shared by the whole process. Failures are raised as
 * EPortError with a system, serial or exit code, or -1 where none applies.
 */
#include "platform/device/Port.h"

#include "platform/process/Process.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPort>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device {

namespace {

SerialSettings g_serialDefaults;
QHash<QString, PortTarget> g_mappings; // key: upper-case trimmed name
QString g_driverQueue;
QString g_rawPrintProgram = QStringLiteral("lp");

constexpr int kQueueTimeoutMs = 60000;

// Used for both storing and looking up, so " com1 " and "COM1" reach the same mapping.
QString MappingKey(const QString &name) { return name.trimmed().toUpper(); }

QString SystemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool IsCharDevice(const QString &path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a device counts as that device.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool IsTerminal(const QString &path) {
    // Checked before the open below, so that plain files and pipes are not opened just to be
    // asked.
    if (!IsCharDevice(path)) return false;
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the line
    // from becoming the process's controlling terminal. A device that cannot be opened counts as
    // no terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    return tty;
}

// Opens a device or plain file for writing. Device files are never created:
// a missing printer must not leave a plain file in its place under /dev.
// A plain file is made when missing and starts empty, unless keep.
int OpenForWriting(const QString &path, bool nonBlocking, bool keep = false) {
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    if (nonBlocking) flags |= O_NONBLOCK;
    // The second check covers a device reached by a path outside /dev, such as a link: it too is
    // opened without create or truncate.
    if (!path.startsWith(QLatin1String("/dev/")) && !IsCharDevice(path)) flags |= O_CREAT | (keep ? 0 : O_TRUNC);
    int fd;
    // A signal can interrupt the open before it completes; that is no failure, so it is tried
    // again.
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QSerialPort::Parity ToQt(Parity p) {
    switch (p) {
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    case Parity::None: break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQt(StopBits s) {
    switch (s) {
    case StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case StopBits::Two: return QSerialPort::TwoStop;
    case StopBits::One: break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl ToQt(FlowControl f) {
    switch (f) {
    case FlowControl::Hardware: return QSerialPort::HardwareControl;
    case FlowControl::Software: return QSerialPort::SoftwareControl;
    case FlowControl::None: break;
    }
    return QSerialPort::NoFlowControl;
}

// Time to push the bytes through the line at the given rate, doubled, plus a
// margin for the device to take them.
int WriteTimeoutMs(qint64 bytes, qint32 baudRate) {
    const qint64 rate = baudRate > 0 ? baudRate : 9600;
    // A byte is counted as 10 bits on the line. 960 bytes at 9600 baud give 960 * 10 * 1000 * 2 /
    // 9600 = 2000 ms, plus 3000 makes 5000 ms. The sum is done in 64 bits and capped at ten
    // minutes before it is narrowed to int.
    return static_cast<int>(qMin<qint64>(3000 + bytes * 10 * 1000 * 2 / rate, 600000));
}

} // namespace

SerialSettings DefaultSerialSettings() { return g_serialDefaults; }
void SetDefaultSerialSettings(const SerialSettings &settings) { g_serialDefaults = settings; }

void SetPortMapping(const QString &name, const PortTarget &target) { g_mappings.insert(MappingKey(name), target); }
void ClearPortMappings() { g_mappings.clear(); }

PortTarget ResolvePort(const QString &name) {
    const QString key = MappingKey(name);
    if (key.isEmpty()) throw EPortError(QStringLiteral("No port name given"), EINVAL);
    // Mappings come first, so one set for "COM1" or "PRN DRIVER" overrides the built-in meaning.
    if (auto it = g_mappings.constFind(key); it != g_mappings.constEnd()) return *it;
    // The queue name is copied now; a Port built earlier keeps the queue that was set at that
    // time.
    if (key == QLatin1String("PRN DRIVER")) return {PortTarget::RawQueue, g_driverQueue};

    // Numbers run from 1 to 999 without leading zeros, and device files count from 0: COM3 becomes
    // /dev/ttyS2 and LPT1 becomes /dev/usb/lp0. "COM0" or "COM01" does not match and falls through
    // to Auto.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9][0-9]{0,2})$"));
    if (auto m = com.match(key); m.hasMatch())
        return {PortTarget::Serial, QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1)};
    if (auto m = lpt.match(key); m.hasMatch())
        return {PortTarget::File, QStringLiteral("/dev/usb/lp%1").arg(m.captured(1).toInt() - 1)};
    // The name is used as a path here, so it keeps its own case instead of the upper-case key.
    return {PortTarget::Auto, name.trimmed()};
}

QString PrinterDriverQueue() { return g_driverQueue; }
void SetPrinterDriverQueue(const QString &queue) { g_driverQueue = queue.trimmed(); }
QString RawPrintProgram() { return g_rawPrintProgram; }
void SetRawPrintProgram(const QString &program) { g_rawPrintProgram = program; }

void WriteRawQueue(const QString &queue, const QByteArray &bytes) {
    if (queue.trimmed().isEmpty()) throw EPortError(QStringLiteral("No print queue is set up"), -1);
    process::Options options;
    options.input = bytes;
    options.timeoutMs = kQueueTimeoutMs;
    // The bytes go to the program's standard input. The raw option asks the print system to pass
    // them on unfiltered, which printer control codes need.
    const process::Result r = process::RunAndWait(
        g_rawPrintProgram, {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")}, options);
    if (!r.started)
        throw EPortError(
            QStringLiteral("Cannot start %1 for print queue %2: %3").arg(g_rawPrintProgram, queue, r.error), -1);
    if (r.timedOut || r.crashed) throw EPortError(QStringLiteral("Print queue %1: %2").arg(queue, r.error), -1);
    if (r.exitCode != 0) {
        // The program's own error output is the best explanation; the exit code stands in when it
        // printed nothing.
        QString why = QString::fromLocal8Bit(r.errorOutput).trimmed();
        if (why.isEmpty()) why = QStringLiteral("exit code %1").arg(r.exitCode);
        throw EPortError(QStringLiteral("Print queue %1 refused the job: %2").arg(queue, why), r.exitCode);
    }
}

// A blank name throws here, so a Port that exists has a target. Mappings changed later do not
// affect it.
Port::Port(const QString &name) : m_name(name), m_target(ResolvePort(name)) {}

Port::~Port() { Close(); }

bool Port::IsOpen() const { return m_serial != nullptr || m_fd >= 0 || m_queueOpen; }

void Port::Open(const SerialSettings &settings) {
    // Reopening drops the earlier handle first. A plain file is truncated by each Open, so output
    // meant to stay together has to be written before the port is closed.
    Close();
    switch (m_target.kind) {
    case PortTarget::RawQueue:
        if (m_target.location.isEmpty())
            throw EPortError(QStringLiteral("No print queue is set up for %1").arg(m_name), -1);
        // Nothing is started yet; the print program runs in Write.
        m_queueOpen = true;
        return;
    case PortTarget::Auto:
        // An Auto target that is a terminal is handled as a serial line; anything else leaves the
        // switch and is opened as a file.
        if (!IsTerminal(m_target.location)) break;
        [[fallthrough]];
    case PortTarget::Serial: {
        // Kept in a local until the line settings are accepted, so a throw on the way closes the
        // device and leaves the Port closed.
        auto serial = std::make_unique<QSerialPort>();
        serial->setPortName(m_target.location);
        if (!serial->open(QIODevice::ReadWrite))
            throw EPortError(
                QStringLiteral("Cannot open %1 (%2): %3").arg(m_name, m_target.location, serial->errorString()),
                serial->error());
        const bool ok = serial->setBaudRate(settings.baudRate) &&
                        serial->setDataBits(static_cast<QSerialPort::DataBits>(qBound(5, settings.dataBits, 8))) &&
                        serial->setStopBits(ToQt(settings.stopBits)) && serial->setParity(ToQt(settings.parity)) &&
                        serial->setFlowControl(ToQt(settings.flow));
        if (!ok)
            throw EPortError(
                QStringLiteral("Cannot set the line settings of %1: %2").arg(m_name, serial->errorString()),
                serial->error());
        m_serial = std::move(serial);
        return;
    }
    case PortTarget::File: break;
    }
    m_fd = OpenForWriting(m_target.location, false);
    if (m_fd < 0) {
        // Saved first, because the calls that build the message may change errno.
        const int err = errno;
        throw EPortError(QStringLiteral("Cannot open %1 (%2): %3").arg(m_name, m_target.location, SystemText(err)),
                         err);
    }
}

void Port::Write(const QByteArray &bytes) {
    if (!IsOpen()) Open();
    if (m_queueOpen) {
        // Each Write is a print job of its own, so a document for a queue has to be passed in one
        // call.
        WriteRawQueue(m_target.location, bytes);
        return;
    }
    if (m_serial) {
        if (m_serial->write(bytes) != bytes.size())
            throw EPortError(QStringLiteral("Cannot write to %1: %2").arg(m_name, m_serial->errorString()),
                             m_serial->error());
        const int timeout = WriteTimeoutMs(bytes.size(), m_serial->baudRate());
        // The write above only fills the serial object's buffer; this loop pushes it out. The
        // timeout applies to each wait, not to the whole loop.
        while (m_serial->bytesToWrite() > 0) {
            if (!m_serial->waitForBytesWritten(timeout))
                throw EPortError(QStringLiteral("Cannot write to %1: %2").arg(m_name, m_serial->errorString()),
                                 m_serial->error());
        }
        return;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        // The system may take only part of the bytes, so done advances by what was accepted and
        // the rest is offered again.
        const ssize_t n = ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            throw EPortError(QStringLiteral("Cannot write to %1: %2").arg(m_name, SystemText(err)), err);
        }
        done += n;
    }
}

// Waits up to waitMs for the first byte, then collects until maxBytes are there or the line stays
// silent for gapMs. With maxBytes 100, waitMs 2000 and gapMs 50, a 12-byte reply returns about 50
// ms after its last byte. Silence from the start gives an empty result, not an error.
QByteArray Port::Read(int maxBytes, int waitMs, int gapMs) {
    if (!IsOpen()) Open();
    if (!m_serial) throw EPortError(QStringLiteral("%1 is not a serial device and cannot be read").arg(m_name), EINVAL);
    QByteArray answer;
    auto waitMore = [this](int ms) {
        if (m_serial->waitForReadyRead(ms)) return true;
        const auto err = m_serial->error();
        if (err != QSerialPort::NoError && err != QSerialPort::TimeoutError)
            throw EPortError(QStringLiteral("Cannot read from %1: %2").arg(m_name, m_serial->errorString()), err);
        // A timeout is an ordinary end of input, so it is cleared and not left behind as the
        // port's error state.
        m_serial->clearError();
        return false;
    };
    if (m_serial->bytesAvailable() == 0 && !waitMore(waitMs)) return answer;
    while (answer.size() < maxBytes) {
        answer += m_serial->read(maxBytes - answer.size());
        if (answer.size() >= maxBytes) break;
        if (m_serial->bytesAvailable() == 0 && !waitMore(gapMs)) break;
    }
    return answer;
}

// Drops bytes that have already arrived, so they are not taken for the answer to a later request.
// Without an open serial line it does nothing.
void Port::DiscardInput() {
    if (m_serial) {
        m_serial->clear(QSerialPort::Input);
        m_serial->readAll();
    }
}

// Each part is checked and reset by itself, so calling this on a closed or half-used Port is
// harmless; Open and the destructor rely on that.
void Port::Close() {
    if (m_serial) {
        m_serial->close();
        m_serial.reset();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_queueOpen = false;
}

bool CanOpenForWriting(const QString &name, bool keepContent) { return WriteAccessError(name, keepContent) == 0; }

// Returns 0 when the target can be opened, -1 when the name leads to no port or queue, and
// otherwise the errno of the failed open. PrinterAccessMessage reads its error argument by the
// same convention.
int WriteAccessError(const QString &name, bool keepContent) {
    PortTarget target;
    try {
        target = ResolvePort(name);
    } catch (const EPortError &) {
        return -1;
    }
    // For a queue only the presence of a name is tested; the print system is not asked.
    if (target.kind == PortTarget::RawQueue) return target.location.isEmpty() ? -1 : 0;
    // Only a test of access: a terminal is opened without touching its line
    // settings, and nothing waits on a busy device.
    const int fd = OpenForWriting(target.location, true, keepContent);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

QString PrinterAccessMessage(const QString &port, const QString &path, int error, const QString &detail) {
    const QString crlf = QStringLiteral("\r\n");
    // The name leads to no port: nothing to open, so nobody holds it.
    if (error < 0)
        return QStringLiteral("Printer access error on ") + port + crlf +
               (port.trimmed().isEmpty() ? QStringLiteral("No printer port is set up.")
                                         : QStringLiteral("No print queue is set up for %1.").arg(port.trimmed())) +
               crlf + QStringLiteral("Check the printer port in the setup and try printing again.");
    // The port could be reached but not opened, or is busy: held elsewhere.
    const bool inUse = error == EBUSY || error == EAGAIN || error == ETXTBSY || error == 0;
    // Zero belongs here too: the open test succeeded, yet the caller has a failure to report. The
    // detail text appears only in this message; the one below explains the error by its system
    // text.
    if (inUse)
        return QStringLiteral("Printer access error on ") + port + crlf +
               (detail.isEmpty() ? QString() : detail + crlf) +
               QStringLiteral("Cannot access the port. It may be use by another program.") + crlf +
               QStringLiteral("Quit other programs and try printing again.");
    return QStringLiteral("Printer access error on ") + port + crlf +
           QStringLiteral("Cannot open %1: %2").arg(path, SystemText(error)) + crlf +
           QStringLiteral("Check the printer port in the setup and try printing again.");
}

} // namespace device
