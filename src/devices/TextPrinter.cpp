// The text receipt printer.
#include "devices/TextPrinter.h"

#include "devices/dm_DeviceMgR.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/device/Port.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devices {

namespace {

// These Kelv.ini section names are shared by the readers below. The printer model's own section is
// not among them, because its name comes from the RECEIPT PRINTER entry at run time.
const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kDriverPort = QStringLiteral("PRN DRIVER");
const QString kQueuePrefix = QStringLiteral("LP:");
const QByteArray kCrLf("\r\n");
// The box line is 40 characters: a star, 38 dashes and a star. PrintThroughDriver searches the
// text for exactly this line to place the copy and reprint titles, while PrintDirect tests only
// whether a trimmed line starts with "*-".
const QString kCopyBox = QLatin1Char('*') + QString(38, QLatin1Char('-')) + QLatin1Char('*');
constexpr int kDefaultTimeoutMs = 5000;
// Upper limit of one wait in WriteFile, so the screens get a turn about 20 times a second while a
// device takes no data.
constexpr int kPollSliceMs = 50;
// With 2000 ms between polls and a question after each 5 polls, the cashier is asked for slip
// paper after about 10 seconds, plus the time the queries themselves take.
constexpr int kSlipPollMs = 2000;
constexpr int kSlipPollsBeforeAsking = 5;

// ---------------------------------------------------------------- small helpers

void KeepScreenAlive() {
    // User input is held back, so a key or click cannot start another sale step in the middle of a
    // print. Without an application object there is no event loop to serve, and the call does
    // nothing.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A pause during which the screens keep being painted.
void Pause(int ms) {
    if (ms <= 0) return;
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        KeepScreenAlive();
        // Sleeps in slices of 1 to 20 ms. The lower limit keeps the loop from spinning when less
        // than a millisecond is left, the upper one keeps the repaints frequent.
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(20, qMax<qint64>(1, until.remainingTime()))));
    }
}

// Ignores case and outer blanks, so " prn driver " also selects the driver.
bool IsDriverPort(const QString &port) { return port.trimmed().compare(kDriverPort, Qt::CaseInsensitive) == 0; }

int PrinterTimeoutMs() {
    // Zero or a negative entry falls back to 5000 ms; otherwise a time-out of 0 would fail a write
    // as soon as the device was busy once.
    const int ms = KelvInt(kHardware, QStringLiteral("PRINTER TIME OUT"), kDefaultTimeoutMs);
    return ms > 0 ? ms : kDefaultTimeoutMs;
}

// Keeps only the low byte and pads to two digits: 10 gives "0A", and 300 (hex 12C) gives "2C".
QString ByteToHex(int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// A message box that can never stop a print or the sale behind it.
ui::Button Ask(const QString &text, ui::MsgType type, ui::Buttons buttons = ui::mbOK) {
    // An exception from the message box counts as Cancel. The callers compare with the one button
    // that lets them go on, so a failed box ends their retry loops instead of repeating them.
    try {
        return ui::MessageBox(text, type, buttons);
    } catch (const EAbort &) {
        return ui::mbCancel;
    } catch (const std::exception &) {
        return ui::mbCancel;
    }
}

// Logs the reason before showing it, so it is on record even when the box cannot be shown. The
// print routines call this once, after Finish, and not at each failed write.
void ReportPrinterFailure(const QString &reason) {
    qWarning("Receipt printer: %s", qPrintable(reason));
    Ask(QStringLiteral("Receipt Printer Not Ready !\r\n") + reason +
            QStringLiteral("\r\nCheck the printer; the receipt can be printed again when it is ready."),
        ui::MsgType::Error);
}

// The file's text; UTF-8 when it is valid UTF-8, else one character a byte.
bool LoadText(const QString &fileName, QString &text) {
    QFile file(fileName);
    // Opened without text mode, so CR LF pairs arrive unchanged; TextLines sorts out the line ends
    // later.
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    // Latin-1 maps each byte to one character and cannot fail, so a file that is not valid UTF-8
    // still prints, and toLatin1 gives the same bytes back.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return true;
}

// The lines of a text as a list of lines reads them: CR LF, LF or CR end a
// line, and a last line break makes no empty line after it.
QStringList TextLines(QString text) {
    // CR LF must be folded before the lone CR; the other way round each CR LF would become two
    // line breaks. "a\r\n\r\nb\r\n" gives "a", "" and "b", and an empty text gives an empty list.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

struct Titles {
    QString reprint;
    QString copy[3];
    // Copies are numbered from 1, so Copy(2) returns copy[1]. A number outside 1 to 3, such as the
    // 0 of an ordinary receipt, gives an empty title.
    QString Copy(int n) const { return n >= 1 && n <= 3 ? copy[n - 1] : QString(); }
};

// Read anew for each print, so a changed title takes effect with the next receipt.
Titles ReadTitles() {
    Titles t;
    // Multi-line texts, whole and with their line breaks decoded.
    t.reprint = KelvString(kReceipt, QStringLiteral("REPRINT"), QStringLiteral("REPRINT"));
    t.copy[0] = KelvString(kReceipt, QStringLiteral("OSCA COPY 1"), QStringLiteral("-- CUSTOMER COPY --"));
    t.copy[1] = KelvString(kReceipt, QStringLiteral("OSCA COPY 2"), QStringLiteral("-- ACCOUNTING COPY --"));
    t.copy[2] = KelvString(kReceipt, QStringLiteral("OSCA COPY 3"), QString());
    return t;
}

QString DateTimeText() { return Clock::Now().toString(QStringLiteral("dd-MM-yyyy hh:mm")); }

void WriteAudit(const QString &text) {
    // Without a back end nothing is recorded. A failed record is only logged, because it must not
    // keep the receipt from printing.
    if (!dmFBackEnd) return;
    try {
        dmFBackEnd->WriteAuditRoll(QLatin1Char('*') + text);
    } catch (const std::exception &e) {
        qWarning("Receipt printer: audit roll not written: %s", e.what());
    }
}

void WriteJournalText(const QByteArray &text) {
    if (!dmFBackEnd || text.isEmpty()) return;
    try {
        // Latin-1 carries each byte as one character, so printer codes such as 1B stay intact
        // inside the journal text. As with the audit roll, a failure is logged and the print goes
        // on.
        dmFBackEnd->WriteJournal(QString::fromLatin1(text));
    } catch (const std::exception &e) {
        qWarning("Receipt printer: journal not written: %s", e.what());
    }
}

// ---------------------------------------------------------------- the printer model

struct PrinterModel {
    // The QByteArray members hold decoded bytes ready to send. An empty one means the model has no
    // such code, and the places that use it then add nothing.
    QByteArray initial[3];
    bool printDownloadedImage = false;
    QByteArray downloadedImageCommand;
    QByteArray reverseLine;
    QByteArray doubleOn, doubleOff;
    // Kept as text and not as bytes, because the line count must be put in before decoding; Feed
    // does both.
    QString feedFormat;
    QByteArray cut;
    QByteArray finalise[2];
    bool useSlip = false;
    bool checkSlipInsertion = false;
    QByteArray slipPaperOutCode;
    // The decimal text of the answer byte that means paper is in, compared as a string with the
    // result of PrinterOutput::Query. A byte of hex 12 is therefore set up as "18".
    QString slipPaperReady;
    int slipInitialFeed = 0;
    // Counts lines of receipt text. PrintDirect ejects the sheet when this many have gone out
    // since the last eject.
    int slipTotalLines = 40;
    QByteArray slipEject, slipBof;

    // The feed code for the count of lines; nothing without a feed code.
    QByteArray Feed(int lines) const {
        if (feedFormat.isEmpty()) return {};
        // The two digits replace %s and the result is decoded like the other codes: "#$1B#$64#$%s"
        // with 5 lines becomes "#$1B#$64#$05", three bytes. The count is cut to its low byte, so
        // more than 255 lines wrap round.
        QString filled = feedFormat;
        filled.replace(QLatin1String("%s"), ByteToHex(lines));
        return DecodeHexEscapes(filled);
    }
};

// Reads the model's section. Every code is checked before any is used; the
// ones that are not in the "#$hh" notation are listed in *bad.
PrinterModel ReadPrinterModel(const QString &section, QStringList *bad) {
    PrinterModel m;
    // A wrong code is noted and read as empty, and reading goes on, so the cashier sees the full
    // list of wrong entries at once. A missing entry is empty text, which passes the check.
    auto code = [&](const char *key) {
        const QString value = KelvString(section, QString::fromLatin1(key), QString()).trimmed();
        if (!IsControlCodeText(value)) {
            *bad << QStringLiteral("[%1] %2=%3").arg(section, QString::fromLatin1(key), value);
            return QByteArray();
        }
        return DecodeHexEscapes(value);
    };
    auto flag = [&](const char *key) { return KelvBool(section, QString::fromLatin1(key), false); };
    m.initial[0] = code("INITIAL 1");
    m.initial[1] = code("INITIAL 2");
    m.initial[2] = code("INITIAL 3");
    m.printDownloadedImage = flag("PRINT DOWNLOADED IMAGE");
    m.downloadedImageCommand = code("PRINT DOWNLOADED IMAGE COMMAND");
    m.reverseLine = code("REVERSE SINGLE LINE");
    m.doubleOn = code("PRINT DOUBLE_HEIGHT DOUBLE WIDTH");
    m.doubleOff = code("RELEASE DOUBLE HEIGHT DOUBLE WIDTH");
    m.cut = code("CUT PAPER");
    m.finalise[0] = code("FINALISE 1");
    m.finalise[1] = code("FINALISE 2");
    m.useSlip = flag("USE SLIP PRINTER");
    m.checkSlipInsertion = flag("CHECK SLIP PAPER INSERTION");
    m.slipPaperOutCode = code("SLIP PAPER OUT CODE");
    m.slipPaperReady = KelvString(section, QStringLiteral("SLIP PAPER READY"), QString()).trimmed();
    m.slipInitialFeed = KelvInt(section, QStringLiteral("SLIP INITIAL FEED LINE"), 0);
    m.slipTotalLines = KelvInt(section, QStringLiteral("SLIP TOTAL LINE"), 40);
    m.slipEject = code("SLIP EJECT CUT SHEET");
    m.slipBof = code("SLIP BOF");
    // Feed decodes without checking, so the format is proved here. It must hold %s exactly once
    // and be valid notation once two digits stand in its place. The "#$" therefore has to come
    // before the %s in the setting itself.
    m.feedFormat = KelvString(section, QStringLiteral("FEED MULTI LINE"), QString()).trimmed();
    // The count goes in as two hexadecimal digits, so any count checks the
    // format as well as another.
    if (!m.feedFormat.isEmpty() &&
        (m.feedFormat.count(QLatin1String("%s")) != 1 ||
         !IsControlCodeText(QString(m.feedFormat).replace(QLatin1String("%s"), QStringLiteral("00"))))) {
        *bad << QStringLiteral("[%1] FEED MULTI LINE=%2").arg(section, m.feedFormat);
        m.feedFormat.clear();
    }
    return m;
}

// The model named by "RECEIPT PRINTER", or the cashier told why there is
// none to print with.
bool LoadPrinterModel(PrinterModel &model) {
    // The entry holds the name of the section with the model's codes. It is read for each print,
    // so a newly selected model needs no restart.
    const QString section = KelvString(kReceipt, QStringLiteral("RECEIPT PRINTER"), QString()).trimmed();
    if (section.isEmpty()) {
        Ask(QStringLiteral("Printer Type Not Selected !"), ui::MsgType::Error);
        return false;
    }
    QStringList bad;
    // The model is filled even when some codes are bad. Callers must stop on false, or they would
    // print with those codes left out.
    model = ReadPrinterModel(section, &bad);
    if (bad.isEmpty()) return true;
    qWarning("Receipt printer: codes not in the #$hh notation: %s", qPrintable(bad.join(QStringLiteral("; "))));
    Ask(QStringLiteral("Printer Code Not Valid !\r\n") + bad.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\nEach byte is written as #$ and two hexadecimal digits (#$1B#$40).\r\n"
                           "Nothing was printed; correct the printer setting and print again."),
        ui::MsgType::Error);
    return false;
}

// ---------------------------------------------------------------- the port

bool IsTerminalDevice(const QString &path) {
    struct stat st {};
    // The type is tested before opening, so a pipe or a plain file is turned down without being
    // touched.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // O_NONBLOCK keeps the open from waiting for a carrier signal on a serial line, and O_NOCTTY
    // keeps the terminal from becoming the controlling one of this process.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    return tty;
}

// Where the printer's bytes go for one print: opened at the first write and
// closed when the print ends. Device files and plain files are written
// without ever blocking: a device that takes no byte for the time-out fails
// the write. A queue collects the print and gets it as one job at Finish.
class PrinterOutput {
public:
    // Construction only stores the port and the time-out. The port is touched at the first Open,
    // Write, Query or IsSerial, so a print that stops earlier leaves the device alone.
    explicit PrinterOutput(const QString &port) : m_port(port.trimmed()), m_timeoutMs(PrinterTimeoutMs()) {}
    // Closes without sending: bytes collected for a queue are dropped unless Finish was called
    // first.
    ~PrinterOutput() { Close(); }
    PrinterOutput(const PrinterOutput &) = delete;
    PrinterOutput &operator=(const PrinterOutput &) = delete;

    const QString &Error() const { return m_error; }
    // A failure is final for this object. Callers may therefore ignore the result of each Write
    // and look once at Finish, which still gives the first error.
    bool Failed() const { return !m_error.isEmpty(); }

    bool Open() {
        // Calling it again on an open port costs nothing. After a failure it does not try again,
        // so a retry needs a new object, as in ClaimPort.
        if (m_open) return true;
        if (Failed()) return false;
        try {
            OpenPort();
            m_open = true;
        } catch (const EPosError &e) {
            Fail(e.Message());
        }
        return m_open;
    }

    bool Write(const QByteArray &bytes) {
        // The port is opened before the test for empty bytes, so even an empty write shows whether
        // the port can be opened.
        if (!Open()) return false;
        if (bytes.isEmpty()) return true;
        switch (m_kind) {
        // Success here means only that the bytes were collected. A queue that refuses the job
        // shows up first in Finish.
        case Kind::Queue:
        case Kind::Driver: m_job += bytes; return true;
        case Kind::Serial:
            try {
                m_serial->Write(bytes);
                return true;
            } catch (const EPosError &e) {
                return Fail(e.Message());
            }
        case Kind::File: return WriteFile(bytes);
        }
        return false;
    }

    // The first byte the serial printer answers to the query, as a decimal
    // number; empty when it answers nothing or is no serial printer.
    QString Query(const QByteArray &query) {
        if (!Open() || m_kind != Kind::Serial) return {};
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                // Old input is thrown away before each attempt, so a late answer to an earlier
                // query is not taken for the answer to this one.
                m_serial->DiscardInput();
                m_serial->Write(query);
                const QByteArray answer = m_serial->Read(1024, 500, 50);
                // The cast to an unsigned byte matters for values from 128 up: hex 90 must give
                // "144" and not a negative number.
                if (!answer.isEmpty()) return QString::number(static_cast<quint8>(answer.at(0)));
            } catch (const EPosError &e) {
                Fail(e.Message());
                return {};
            }
            // A silent printer costs three of these pauses plus the three reads before the empty
            // answer is returned.
            Pause(500);
        }
        return {};
    }

    // Opens the port when needed, since the kind is not known before that.
    bool IsSerial() { return Open() && m_kind == Kind::Serial; }

    // Ends the print: a queue gets its job now. True when all went out.
    bool Finish() {
        // An earlier failure is reported here and nothing more is sent. An output that was never
        // opened has nothing to end and counts as success.
        if (Failed()) return false;
        if (!m_open) return true;
        bool ok = true;
        // Only the Queue and Driver kinds collect a job; serial and file bytes have already gone
        // out in Write.
        if (!m_job.isEmpty()) {
            if (m_kind == Kind::Queue)
                ok = SendJob(m_queue, m_job);
            else if (m_kind == Kind::Driver && !PrinterPassThroughPChar(m_job))
                qWarning("Receipt printer: the printer driver's raw queue took nothing");
        }
        m_job.clear();
        Close();
        return ok;
    }

private:
    enum class Kind { File, Serial, Queue, Driver };

    bool Fail(const QString &why) {
        // Keeps the first reason, because later failures usually follow from it. Closing at once
        // keeps further writes away from a broken port, and the false result lets callers return
        // this call directly.
        if (m_error.isEmpty()) m_error = why;
        Close();
        return false;
    }

    void Close() {
        // May be called repeatedly: the handle is set to -1 and the serial port is released, so
        // Fail, Finish and the destructor can each close without closing twice.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_serial.reset();
        m_open = false;
    }

    void OpenPort() {
        if (m_port.isEmpty())
            throw EPosError(QStringLiteral("No printer port is set up ([HARDWARE SETTING] Printer Port)."));
        // The names that stand for no device are sorted out first. Only what is left is translated
        // to a path and resolved, so "LP:" and the driver name are not taken for files.
        if (m_port.startsWith(kQueuePrefix, Qt::CaseInsensitive)) {
            m_queue = PrintQueueOfPort(m_port);
            if (m_queue.isEmpty())
                throw EPosError(QStringLiteral("The printer port %1 names no print queue.").arg(m_port));
            m_kind = Kind::Queue;
            return;
        }
        // PrintTextReceipt sends this port through the driver program before any output is made,
        // so the Driver kind serves the other print routines and the claim test.
        if (IsDriverPort(m_port)) {
            m_kind = Kind::Driver;
            return;
        }
        const QString path = DevicePortPath(m_port);
        const device::PortTarget target = device::ResolvePort(path);
        if (target.kind == device::PortTarget::RawQueue) {
            m_queue = target.location;
            if (m_queue.isEmpty()) throw EPosError(QStringLiteral("No print queue is set up for %1.").arg(m_port));
            m_kind = Kind::Queue;
            return;
        }
        // When the port's kind is left open, the device itself decides: a terminal gets the serial
        // handling, anything else is written as a file.
        if (target.kind == device::PortTarget::Serial ||
            (target.kind == device::PortTarget::Auto && IsTerminalDevice(target.location))) {
            // Opened while still a local object. If Open throws, the member stays empty and the
            // half-made port is released on the way out.
            auto serial = std::make_unique<device::Port>(path);
            serial->Open();
            m_serial = std::move(serial);
            m_kind = Kind::Serial;
            return;
        }
        m_kind = Kind::File;
        m_fd = OpenFile(target.location);
    }

    int OpenFile(const QString &location) const {
        const QByteArray name = QFile::encodeName(location);
        struct stat st {};
        // Remembered for the error message too: only an existing pipe can give the "nothing is
        // reading" reason below.
        const bool exists = ::stat(name.constData(), &st) == 0;
        int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
        // A plain file is the paper roll: prints are added to it. Nothing is
        // ever made below /dev, where a missing printer must stay missing.
        if (!exists || S_ISREG(st.st_mode)) {
            flags |= O_APPEND;
            if (!location.startsWith(QLatin1String("/dev/"))) flags |= O_CREAT;
        }
        int fd;
        do {
            // Without blocking, opening a pipe that has no reader fails at once with ENXIO instead
            // of hanging the sale. An open broken off by a signal is simply tried again.
            fd = ::open(name.constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) return fd;
        // Saved before the message is built, because the calls made for the text may change errno.
        const int err = errno;
        if (err == ENXIO && exists && S_ISFIFO(st.st_mode))
            throw EPosError(QStringLiteral("Cannot open the printer port %1 (%2): nothing is reading from it.")
                                .arg(m_port, location));
        throw EPosError(QStringLiteral("Cannot open the printer port %1 (%2): %3")
                            .arg(m_port, location, QString::fromLocal8Bit(std::strerror(err))));
    }

    bool WriteFile(const QByteArray &bytes) {
        qsizetype done = 0;
        // Measures silence, not the whole print. It starts again whenever the device takes some
        // bytes, so a slow printer may need far longer than the time-out in total and still
        // succeed.
        QDeadlineTimer stalled(m_timeoutMs);
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                stalled.setRemainingTime(m_timeoutMs);
                continue;
            }
            // A signal is no fault of the device, so the write is repeated without a wait. A full
            // device (EAGAIN) goes on to the time-out test and the poll below.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return Fail(QStringLiteral("Cannot write to the printer port %1: %2")
                                .arg(m_port, QString::fromLocal8Bit(std::strerror(errno))));
            if (stalled.hasExpired())
                return Fail(QStringLiteral("The printer on %1 took no data for %2 seconds.")
                                .arg(m_port)
                                .arg(m_timeoutMs / 1000.0, 0, 'f', 1));
            // Waits until the device can take more, but 50 ms at most and no longer than the time
            // left. The result is not needed, since the next write shows the state.
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(qMin<qint64>(kPollSliceMs, qMax<qint64>(1, stalled.remainingTime()))));
            KeepScreenAlive();
        }
        return true;
    }

    bool SendJob(const QString &queue, const QByteArray &job) {
        const QString program = device::RawPrintProgram();
        process::Options options;
        // The job goes to the print program on its standard input, so no temporary file is needed.
        // The raw option asks the print system to pass the bytes on without converting them, which
        // the control codes depend on.
        options.input = job;
        options.timeoutMs = m_timeoutMs;
        options.keepEventsFlowing = true;
        const process::Result r = process::RunAndWait(
            program, {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")}, options);
        // The order of the tests matters: the exit code says something only when the program
        // started, did not time out and did not crash.
        if (!r.started)
            return Fail(QStringLiteral("Cannot start %1 for the print queue %2: %3").arg(program, queue, r.error));
        if (r.timedOut)
            return Fail(QStringLiteral("The print queue %1 did not take the print within %2 seconds.")
                            .arg(queue)
                            .arg(m_timeoutMs / 1000.0, 0, 'f', 1));
        if (r.crashed) return Fail(QStringLiteral("The print queue %1: %2").arg(queue, r.error));
        if (r.exitCode != 0) {
            QString why = QString::fromLocal8Bit(r.errorOutput).trimmed();
            // A program that fails without a message still gives the cashier something to report.
            if (why.isEmpty()) why = QStringLiteral("exit code %1").arg(r.exitCode);
            return Fail(QStringLiteral("The print queue %1 refused the print: %2").arg(queue, why));
        }
        return true;
    }

    QString m_port;
    int m_timeoutMs;
    Kind m_kind = Kind::File;
    bool m_open = false;
    int m_fd = -1;
    std::unique_ptr<device::Port> m_serial;
    QString m_queue;
    QByteArray m_job;
    QString m_error;
};

// The claim test before printing: the port can be opened now. Asks Abort or
// Retry while it cannot.
bool ClaimPort() {
    // With direct printing or the claim test switched off there is nothing to test, and the caller
    // goes on as if the port were free.
    if (!SysSettings().Devices.DirectToPrinter || !SysSettings().Devices.ClaimPortBeforePrinting) return true;
    for (;;) {
        // A new object for each round, because a failed one does not open again. It is closed when
        // the round ends, so the port is free when the real print opens it. For a queue this
        // proves only that a name is set, not that the queue accepts jobs.
        PrinterOutput probe(SysSettings().Devices.PrinterPort);
        if (probe.Open()) return true;
        qWarning("Receipt printer: %s", qPrintable(probe.Error()));
        const QString port = SysSettings().Devices.PrinterPort.trimmed();
        const QString path = DevicePortPath(port);
        const QString text =
            device::PrinterAccessMessage(port, path, device::WriteAccessError(path, true), probe.Error());
        // A box that fails counts as Cancel and ends the loop like Abort.
        if (Ask(text, ui::MsgType::Warning, ui::mbAbort | ui::mbRetry) != ui::mbRetry) return false;
    }
}

// Frees the progress window however the print ends.
class ProgressWindow {
public:
    // Remembers whether the window was shown, so that the destructor frees it just when this
    // object opened it.
    explicit ProgressWindow(bool show) : m_shown(show) {
        if (m_shown) TextPrinterWindows().ShowProgress();
    }
    ~ProgressWindow() {
        if (m_shown) TextPrinterWindows().FreeProgress();
    }
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

private:
    bool m_shown;
};

// ---------------------------------------------------------------- the roads

bool PrintThroughDriver(bool reprint, const QString &text, bool askFirst, bool logo, int copyNumber) {
    if (dmFBackEnd) {
        try {
            // A failed tender log entry is only logged, so it cannot hold up the receipt.
            dmFBackEnd->WriteTenderLog(QStringLiteral("==== Print Driver ===="));
        } catch (const std::exception &e) {
            qWarning("Receipt printer: tender log not written: %s", e.what());
        }
    }
    if (askFirst &&
        Ask(QStringLiteral("Print Receipt ?"), ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return false;
    const bool withLogo = KelvBool(kReceipt, QStringLiteral("PRINT LOGO ON RECEIPT"), false) && logo;
    const Titles titles = ReadTitles();
    const QString crLf = QStringLiteral("\r\n");
    // The first line of the file carries the logo mark "!" or stays empty, so the receipt text
    // begins on the second line in both cases.
    QString out = (withLogo ? QStringLiteral("!") : QString()) + crLf + text;
    // Only the opening "<" is left to mark a double-size line in this file. The titles added below
    // follow the same form, with "<" and no closing mark.
    out.remove(QLatin1Char('>'));
    // The title is centred in 20 characters and the date in 40: at double width, 20 characters
    // fill the same 40 columns.
    const QString reprintBlock =
        QLatin1Char('<') + PadCenter(titles.reprint, 20) + crLf + PadCenter(DateTimeText(), 40) + crLf;
    // The copy title goes above the box line. For a reprinted copy the second replace then finds
    // that box line, which gives this order: copy title, box, reprint title, date, box.
    // PrintDirect builds the same order for the direct port.
    if (copyNumber >= 1 && copyNumber <= 3) {
        out.replace(kCopyBox, crLf + QLatin1Char('<') + PadCenter(titles.Copy(copyNumber), 20) + crLf + kCopyBox);
        if (reprint) out.replace(kCopyBox, kCopyBox + crLf + reprintBlock + kCopyBox);
    } else if (reprint) {
        out.replace(kCopyBox, crLf + reprintBlock + kCopyBox);
    }

    const QString printFile = AppFile(QStringLiteral("Log/TempRcptDrv.Txt"));
    QDir().mkpath(QFileInfo(printFile).absolutePath());
    QFile file(printFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out.toLatin1()) != out.toLatin1().size()) {
        ReportPrinterFailure(
            QStringLiteral("Cannot write the printer driver's file %1: %2").arg(printFile, file.errorString()));
        return false;
    }
    // Closed before the driver program starts, so that the program finds the whole text on disk.
    file.close();
    if (SysUtil) {
        // Fills in the driver's file name only when the entry is empty; one that is already set up
        // stays as it is.
        TIniFile drv(SysUtil->PrinterDrvIni);
        if (drv.ReadString(QStringLiteral("SETTINGS"), QStringLiteral("PRINT_FILE"), QString()).isEmpty())
            drv.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("PRINT_FILE"), printFile);
    }
    const QString program =
        HomePath(KelvString(kHardware, QStringLiteral("PRINTER DRIVER PROGRAM"), QStringLiteral("PrinterDrv")));
    QString why;
    // The program runs on by itself. True from this routine means that it was started, not that
    // the receipt came out.
    if (!process::StartDetached(program, {}, SysSettings().Paths.AppPath, &why)) {
        ReportPrinterFailure(QStringLiteral("Cannot start the printer driver program %1: %2").arg(program, why));
        return false;
    }
    KeepScreenAlive();
    return true;
}

// Waits for the slip sheet; false when the cashier gives up or the printer
// fails.
bool WaitForSlipPaper(PrinterOutput &out, const PrinterModel &model) {
    for (int polls = 1;; ++polls) {
        // The answer is compared as text with the model's setting. A poll that gets no answer
        // counts as no paper, and the loop goes on until paper is in, the cashier cancels or the
        // port fails.
        if (out.Query(model.slipPaperOutCode) == model.slipPaperReady) return true;
        if (out.Failed()) return false;
        Pause(kSlipPollMs);
        if (polls % kSlipPollsBeforeAsking == 0 &&
            Ask(QStringLiteral("Insert Slip Paper !"), ui::MsgType::Warning, ui::mbRetry | ui::mbCancel) != ui::mbRetry)
            return false;
    }
}

// PrintTextReceipt fills this by position, so the order of the fields is part of the contract: two
// flags changing places would still compile and print the wrong thing.
struct DirectJob {
    bool reprint;
    bool reverseLines;
    bool feedAtEnd;
    bool showProgress;
    bool allowCut;
    bool logo;
    int copyNumber;
};

bool PrintDirect(const DirectJob &job, const QString &text, bool askFirst) {
    if (askFirst &&
        Ask(QStringLiteral("Print Receipt ?"), ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return false;
    PrinterModel model;
    // The codes are checked before the output exists, so a wrong setting stops the print before
    // the first byte and no half receipt comes out.
    if (!LoadPrinterModel(model)) return false;

    const bool cutting = job.allowCut && KelvBool(kFrontPos, QStringLiteral("POS_PRINTER_CUT_PAPER"), true);
    // Without print control the text still goes out two lines at a time, but with no pause
    // between.
    int chunkLines = 2;
    int chunkPause = 0;
    if (KelvBool(kReceipt, QStringLiteral("USE PRINT CONTROL"), true)) {
        // At least one line per chunk, because the print loop steps by this number and would not
        // end with 0. With 2 lines and 500 ms, a 9-line receipt goes out as 2, 2, 2, 2 and 1, with
        // four pauses or 2 seconds in all.
        chunkLines = qMax(1, KelvInt(kReceipt, QStringLiteral("TOTAL LINE SPOOL"), 2));
        chunkPause = qMax(0, KelvInt(kReceipt, QStringLiteral("SPOOLING TIME DELAY"), 500));
    }

    // Not opened yet. The bit-image logo below uses an output of its own, which is closed again
    // before this one opens, so both may name the same port.
    PrinterOutput out(SysSettings().Devices.PrinterPort);
    bool reverse = job.reverseLines;
    if (model.printDownloadedImage) {
        out.Write(model.downloadedImageCommand + kCrLf);
    } else if (KelvBool(kReceipt, QStringLiteral("PRINT LOGO ON RECEIPT"), false) && job.logo) {
        const QString picture = HomePath(KelvString(kReceipt, QStringLiteral("LOGO PICTURE FILE"), QString()));
        // With the check switched off a missing file is still passed on, and PrintLogoBitImage
        // reports it. Either way the receipt prints without the logo.
        if (KelvBool(kReceipt, QStringLiteral("CHECK PICTURE FILE EXIST"), true) &&
            (picture.trimmed().isEmpty() || !QFileInfo::exists(picture))) {
            Ask(QStringLiteral("Picture File Does Not Exist !"), ui::MsgType::Information);
        } else {
            PrintLogoBitImage(picture,
                              KelvString(kReceipt, QStringLiteral("PRINT LOGO COMPORT"), QStringLiteral("COM2")), 0);
            // Once the bit-image logo has been tried, the paper is not wound back; the reverse
            // lines would run over the picture.
            reverse = false;
        }
    }

    const Titles titles = ReadTitles();
    const ProgressWindow progress(job.showProgress);

    for (const QByteArray &code : model.initial)
        if (!code.isEmpty()) out.Write(code);
    // These codes carry their length because some contain a zero byte, where a plain string
    // literal would end. The codes sent after the closing ones below belong to the same setting.
    if (SysSettings().Receipt.UseJournalPrinting)
        for (const QByteArray &code :
             {QByteArray("\x1b\x61\x00", 3), QByteArray("\x1b\x63\x30\x03", 4), QByteArray("\x1b\x7a\x01", 3),
              QByteArray("\x1b\x21\x00", 3), QByteArray("\x1b\x21\x01", 3)})
            out.Write(code);

    if (model.useSlip) {
        // The sensor can be asked only on a line that answers, so the port must be named like a
        // COM port and also turn out to be serial. Without a paper query code the wait is skipped.
        if (model.checkSlipInsertion && !model.slipPaperOutCode.isEmpty() &&
            SysSettings().Devices.PrinterPort.toUpper().contains(QLatin1String("COM")) && out.IsSerial() &&
            !WaitForSlipPaper(out, model)) {
            // A failed port is reported; a cashier who gave up knows it already and gets no
            // further message.
            if (out.Failed()) ReportPrinterFailure(out.Error());
            return false;
        }
        out.Write(model.Feed(model.slipInitialFeed) + kCrLf);
    }

    QList<QByteArray> lines;
    for (const QString &line : TextLines(text)) lines << line.toLatin1();
    // Added as an extra first line, so it passes through the same loop as the text and counts as
    // one line there. With 3 reverse lines and a 2-byte code it is 6 bytes long.
    if (reverse && SysSettings().Receipt.ReverseLines > 0 && !model.reverseLine.isEmpty())
        lines.prepend(model.reverseLine.repeated(SysSettings().Receipt.ReverseLines));

    const QByteArray blanks(40, ' ');
    const QByteArray copyTitle = PadCenter(titles.Copy(job.copyNumber), 20).toLatin1();
    const QByteArray reprintTitle = PadCenter(titles.reprint, 20).toLatin1();
    const QByteArray dateLine = PadCenter(DateTimeText(), 40).toLatin1();
    const bool isCopy = job.copyNumber >= 1 && job.copyNumber <= 3;
    // Puts the copy title above the box line it was given and then prints that line. The 40 blanks
    // go out at normal size before the double-size title.
    auto copyPiece = [&](const QByteArray &line) {
        return blanks + model.doubleOn + copyTitle + model.doubleOff + kCrLf + line + kCrLf;
    };

    int slipCount = 0;
    // Stops at the first chunk after a failure; the error itself is reported once, after Finish.
    for (qsizetype first = 0; first < lines.size() && !out.Failed(); first += chunkLines) {
        // The two pieces differ only at a cut mark, so the journal is built beside the printer's
        // bytes and not copied from them.
        QByteArray printer, journal;
        const qsizetype end = qMin<qsizetype>(lines.size(), first + chunkLines);
        for (qsizetype i = first; i < end; ++i) {
            const QByteArray &line = lines.at(i);
            const QString trimmed = QString::fromLatin1(line).trimmed();
            QByteArray piece, journalPiece;
            // Tested first, and it needs both "<" and ">". The cut mark "->CUT HERE" has only ">",
            // so it is not taken for a double-size line.
            if (IsDoubleSizeLine(QString::fromLatin1(line))) {
                piece = model.doubleOn + PaperLine(QString::fromLatin1(line)).toLatin1() + model.doubleOff + kCrLf;
            } else if (cutting && trimmed.left(10) == QLatin1String("->CUT HERE")) {
                // The paper is fed before the cut, so that the lines just printed are moved up
                // first. The whole line is replaced by these codes, including any text after the
                // mark.
                const QByteArray feed =
                    SysSettings().Receipt.FeedLines > 0 ? model.Feed(SysSettings().Receipt.FeedLines) : QByteArray();
                piece = feed + model.cut;
                // The journal receives the feed only when the print also feeds at its end. For
                // other lines this stays null, and the journal gets the same bytes as the printer.
                journalPiece = (job.feedAtEnd ? feed : QByteArray()) + model.cut;
            } else if (job.reprint && trimmed.startsWith(QLatin1String("*-"))) {
                // For a reprinted copy both titles are wanted: the copy title with its box line
                // first, then the reprint title and date with the box line again.
                if (isCopy) piece = copyPiece(line);
                piece +=
                    blanks + model.doubleOn + reprintTitle + model.doubleOff + kCrLf + dateLine + kCrLf + line + kCrLf;
            } else if (isCopy && trimmed.startsWith(QLatin1String("*-"))) {
                piece = copyPiece(line);
            } else {
                piece = line + kCrLf;
            }
            printer += piece;
            journal += journalPiece.isNull() ? piece : journalPiece;
        }
        // Written before the printer gets the chunk, so the journal also holds the chunk at which
        // a print failed.
        WriteJournalText(journal);
        out.Write(printer);
        if (model.useSlip) {
            // Counts text lines, not the added title lines, and is compared once per chunk. With
            // chunks of 2 and a limit of 40 the sheet is ejected after the 20th chunk; a chunk
            // size that does not divide the limit goes past it by less than one chunk.
            slipCount += static_cast<int>(end - first);
            if (slipCount >= model.slipTotalLines) {
                out.Write(model.slipEject + model.slipBof + model.Feed(model.slipInitialFeed));
                slipCount = 0;
            }
        }
        KeepScreenAlive();
        // No pause after the last chunk, as nothing follows that the printer would need time for.
        if (end < lines.size()) Pause(chunkPause);
    }

    QByteArray closing;
    if (job.feedAtEnd && SysSettings().Receipt.FeedLines > 0)
        closing += model.Feed(SysSettings().Receipt.FeedLines) + kCrLf + kCrLf;
    if (cutting) closing += model.cut + kCrLf + kCrLf;
    for (const QByteArray &code : model.finalise)
        if (!code.isEmpty()) closing += code + kCrLf;
    // The tail is sent only when it holds a byte above hex 20. For a model without feed, cut and
    // finalise codes it would be bare line ends, which are left out. The cast keeps bytes from 80
    // up from counting as negative.
    bool visible = false;
    for (const char c : closing) visible = visible || static_cast<quint8>(c) > 0x20;
    if (visible) out.Write(closing);
    if (SysSettings().Receipt.UseJournalPrinting) {
        out.Write(QByteArray("\x1b\x7a\x00", 3));
        out.Write(QByteArray("\x1b\x63\x30\x02", 4));
    }
    // The one place where a failure of any write above is reported. For a queue this is also where
    // the whole receipt is sent as one job.
    if (!out.Finish()) {
        ReportPrinterFailure(out.Error());
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- public routines

namespace {
// Not owned: the installed object must live as long as anything prints. Installing another one
// replaces it.
ITextPrinterWindows *g_windows = nullptr;
}

void InstallTextPrinterWindows(ITextPrinterWindows &windows) { g_windows = &windows; }

ITextPrinterWindows &TextPrinterWindows() {
    // A mistake in the start-up order, not a printer fault, hence the logic_error.
    // PrintTextReceipt catches it like other exceptions and reports it.
    if (!g_windows) throw std::logic_error("the text printer is used before the program installed its windows");
    return *g_windows;
}

// Both marks are needed, so a line such as "5 > 3" prints as it stands.
bool IsDoubleSizeLine(QStringView line) { return line.contains(u'<') && line.contains(u'>'); }

// Gives the text as it appears on paper: "<TOTAL 50.00>" becomes "TOTAL 50.00". A line with only
// one kind of mark keeps it.
QString PaperLine(const QString &line) {
    if (!IsDoubleSizeLine(line)) return line;
    QString bare = line;
    return bare.remove(u'<').remove(u'>');
}

QStringList PaperLines(const QStringList &lines) {
    QStringList paper;
    paper.reserve(lines.size());
    for (const QString &line : lines) paper << PaperLine(line);
    return paper;
}

bool IsControlCodeText(const QString &text) {
    // Whole groups of "#$" and two digits, from start to end. "#$1B#$40" passes, "#$1B40" does
    // not, and empty text passes as a code that is not set. Compiled once and kept for later
    // calls.
    static const QRegularExpression notation(QStringLiteral("^(#\\$[0-9A-Fa-f]{2})*$"));
    return notation.match(text).hasMatch();
}

QString PrintQueueOfPort(const QString &port) {
    const QString p = port.trimmed();
    // "lp: Kitchen " gives "Kitchen". Empty comes back both for a port that is no queue and for
    // "LP:" without a name, so OpenPort tests the prefix itself to tell the two apart.
    if (!p.startsWith(kQueuePrefix, Qt::CaseInsensitive)) return {};
    return p.mid(kQueuePrefix.size()).trimmed();
}

// Picks the road for a receipt file: the page report, the driver program or the direct port.
// Exceptions end here: a user abort returns false without a message, others are reported, and
// neither reaches the sale.
bool PrintTextReceipt(bool reprint, const QString &fileName, bool reverseLines, bool feedAtEnd, bool askFirst,
                      const QString &, bool showProgress, bool claimPort, bool allowCut, bool receiptRecord, bool logo,
                      int copyNumber) {
    try {
        QString text;
        if (!LoadText(fileName, text)) {
            ReportPrinterFailure(QStringLiteral("The text to print cannot be read: %1").arg(fileName));
            return false;
        }
        if (receiptRecord) {
            // Recorded before any printing is tried, so the audit roll has the receipt even when
            // the printer is switched off or fails.
            WriteAudit(text);
            // With this setting the page report is the only road; the direct printer is not used
            // as a fallback when no report is set up.
            if (SysSettings().Receipt.Receipt40ColOnLPT) {
                if (TextPrinterWindows().PrintReceiptOnPage(TextLines(text))) return true;
                qWarning("Receipt printer: no page report is set up for 40-column receipts");
                return false;
            }
        }
        if (!SysSettings().Devices.DirectToPrinter) return false;
        // Tested before the claim, since the driver program does the printing and there is no port
        // here to open.
        if (IsDriverPort(SysSettings().Devices.PrinterPort))
            return PrintThroughDriver(reprint, text, askFirst, logo, copyNumber);
        if (claimPort && !ClaimPort()) return false;
        return PrintDirect({reprint, reverseLines, feedAtEnd, showProgress, allowCut, logo, copyNumber}, text,
                           askFirst);
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        ReportPrinterFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Builds the whole text as one block and writes it at once, without chunks, pauses, titles, logo
// or journal. The codes are checked and the port claimed first, as for a receipt.
bool PrintTextBlock(const QString &text, const QString &, bool, bool feedAtEnd, bool claimPort, bool allowCut) {
    try {
        if (!SysSettings().Devices.DirectToPrinter) return false;
        if (claimPort && !ClaimPort()) return false;
        PrinterModel model;
        if (!LoadPrinterModel(model)) return false;
        const bool cutting = allowCut && KelvBool(kFrontPos, QStringLiteral("POS_PRINTER_CUT_PAPER"), true);
        const QByteArray feed =
            SysSettings().Receipt.FeedLines > 0 ? model.Feed(SysSettings().Receipt.FeedLines) : QByteArray();
        QByteArray block;
        for (const QString &lineText : TextLines(text)) {
            QByteArray line = lineText.toLatin1();
            if (IsDoubleSizeLine(lineText)) {
                // The marks are replaced where they stand, so only the part between them is
                // enlarged. PrintDirect enlarges the whole line instead.
                line.replace('<', model.doubleOn).replace('>', model.doubleOff);
            } else if (cutting && line.contains("->CUT HERE")) {
                // Here the text around the cut mark stays on the line and prints, unlike in
                // PrintDirect, where the codes take the place of the whole line.
                line.replace("->CUT HERE", feed + model.cut);
            }
            block += line + kCrLf;
        }
        if (feedAtEnd && SysSettings().Receipt.FeedLines > 0) block += feed + kCrLf + kCrLf;
        if (cutting) block += model.cut + kCrLf + kCrLf;
        PrinterOutput out(SysSettings().Devices.PrinterPort);
        out.Write(block);
        if (out.Finish()) return true;
        ReportPrinterFailure(out.Error());
        return false;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        ReportPrinterFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Sends the text just as given. No line end is added and no printer model is read, so the caller
// brings its own line ends and codes.
bool PrintLineDirect(const QString &text) {
    if (!SysSettings().Devices.DirectToPrinter) return false;
    PrinterOutput out(SysSettings().Devices.PrinterPort);
    out.Write(text.toLatin1());
    if (out.Finish()) return true;
    ReportPrinterFailure(out.Error());
    return false;
}

// Both settings are checked with a message for the cashier. The codes used here are fixed and do
// not come from the printer model, so a wrong model setting does not stop a slip.
bool PrintValidationSlip(const QString &fileName) {
    if (!SysSettings().Devices.DirectToPrinter) {
        Ask(QStringLiteral("Printer Not In Use !"), ui::MsgType::Information);
        return false;
    }
    if (!KelvBool(kFrontPos, QStringLiteral("USE SLIP PRINTING"), false)) {
        Ask(QStringLiteral("Slip Printing Not In Use !"), ui::MsgType::Error);
        return false;
    }
    QString text;
    if (!LoadText(fileName, text)) {
        ReportPrinterFailure(QStringLiteral("The slip to print cannot be read: %1").arg(fileName));
        return false;
    }
    // The literal is split because "c0" are hexadecimal digits and would be read as part of the
    // \x1b escape. With the default of 4 the slip starts with the bytes 1B 63 30 04.
    QByteArray slip = QByteArray("\x1b"
                                 "c0") +
                      char(KelvInt(kReceipt, QStringLiteral("SLIP VALIDATE BIT"), 4) & 0xFF);
    for (const QString &line : TextLines(text)) slip += line.toLatin1() + kCrLf;
    slip += kCrLf;
    const int feed = KelvInt(kReceipt, QStringLiteral("SLIP LINE FEED"), 0);
    if (feed > 0)
        slip += QByteArray("\x1b"
                           "j") +
                QByteArray(feed, '\n');
    PrinterOutput out(SysSettings().Devices.PrinterPort);
    // The length is given because the code ends in a zero byte, which the constructor would
    // otherwise take as the end of the string.
    out.Write(QByteArray("\x1b\x21\x00", 3));
    out.Write(QByteArray("\x1b\x21\x01", 3));
    out.Write(slip);
    out.Write(QByteArray("\x1b\x40", 2));
    if (out.Finish()) return true;
    ReportPrinterFailure(out.Error());
    return false;
}

// Writes the page to a file and prints it with PrintTextReceipt, so the test takes the same road
// as a real receipt.
void PrintPrinterTestPage(const QStringList &headerLines) {
    if (!SysSettings().Devices.DirectToPrinter) {
        Ask(QStringLiteral("Printer Not In Use"), ui::MsgType::Information);
        return;
    }
    QString computer;
    if (!IsDriverPort(SysSettings().Devices.PrinterPort)) {
        if (!ClaimPort()) return;
        TestPrinterPort();
        computer = QSysInfo::machineHostName();
    } else if (SysUtil) {
        // Sets the same file name that PrintThroughDriver writes, and only when none is set.
        TIniFile drv(SysUtil->PrinterDrvIni);
        if (drv.ReadString(QStringLiteral("SETTINGS"), QStringLiteral("PRINT_FILE"), QString()).isEmpty())
            drv.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("PRINT_FILE"),
                            AppFile(QStringLiteral("Log/TempRcptDrv.Txt")));
    }
    // A CR at the end of an entry makes an empty line after it: joined with CR LF the text holds
    // "\r\r\n", which TextLines reads as two line ends. Entries without the CR follow each other
    // directly.
    const QStringList page{headerLines.join(QStringLiteral("\r\n")) + QLatin1Char('\r'),
                           QStringLiteral("Congratulations!\r"),
                           QStringLiteral("If you can read this information,"),
                           QStringLiteral("you have correctly installed your"),
                           QStringLiteral("Printer on ") + computer + QLatin1Char('\r'),
                           QStringLiteral("This is the end of the"),
                           QStringLiteral("printer test page.\r"),
                           QString(33, QLatin1Char('-')),
                           QStringLiteral("\r"),
                           QStringLiteral("\r")};
    const QString file = AppFile(QStringLiteral("Log/TempTxt.txt"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ReportPrinterFailure(QStringLiteral("Cannot write the test page %1: %2").arg(file, out.errorString()));
        return;
    }
    out.write((page.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    // Closed first, because PrintTextReceipt opens the file again by name and must find all of it.
    out.close();
    // The page is fed, cut and shown with progress, but it is not a receipt record. It therefore
    // stays off the audit roll and does not go to the 40-column page report.
    PrintTextReceipt(false, file, false, true, false, QString(), true, true, true, false, false, 0);
}

void TestPrinterPort() {
    if (!SysSettings().Devices.DirectToPrinter || !SysSettings().Devices.ClaimPortBeforePrinting ||
        !SysSettings().Devices.PrinterPort.toUpper().contains(QLatin1String("COM")))
        return;
    try {
        const QString path = DevicePortPath(SysSettings().Devices.PrinterPort);
        // A COM name can be set up to lead to a queue or a file. There is no serial line to try
        // then, and the test ends without a message.
        if (device::ResolvePort(path).kind != device::PortTarget::Serial && !IsTerminalDevice(path)) return;
        device::Port port(path);
        // Opening and closing is the whole test and no byte is sent, so it shows that the port can
        // be opened, not that a printer is connected to it.
        port.Open();
        port.Close();
    } catch (const EPosError &e) {
        qWarning("Receipt printer: %s", qPrintable(e.Message()));
        Ask(QStringLiteral("Initial Printer Failed !"), ui::MsgType::Error);
    }
}

void LoadPortSettings() {
    // Must come before the test, so that the newly loaded port is the one tried.
    if (SysUtil) SysUtil->LoadPortSetting();
    TestPrinterPort();
}

bool ClaimReceiptPrinter() { return ClaimPort(); }

void ViewTenderReceipt() {}

QByteArray LogoBitImageBytes(const TLogoPicture &picture, int mode) {
    // A picture without a size gives no bytes, so no band with a width of zero is sent.
    if (picture.width <= 0 || picture.height <= 0) return {};
    QByteArray command;
    if (mode >= 0 && mode <= 7)
        command = QByteArray("\x1b*") + char(mode);
    else if (mode == -1)
        command = "\x1bK";
    else if (mode == -2)
        command = "\x1bL";
    else if (mode == -3)
        command = "\x1bY";
    else if (mode == -4)
        command = "\x1bZ";
    QByteArray bytes;
    // One band for each 8 rows, as a column byte holds 8 dots. A picture 20 rows high makes 3
    // bands, the last with 4 real rows and its low 4 bits left at 0.
    for (int top = 0; top < picture.height; top += 8) {
        bytes += command;
        // The width goes low byte first: 300 columns (hex 12C) are sent as 2C 01.
        bytes += char(picture.width & 0xFF);
        bytes += char((picture.width >> 8) & 0xFF);
        for (int x = 0; x < picture.width; ++x) {
            quint8 column = 0;
            // The top row of the band is the highest bit, so set pixels in rows 0 and 2 give 80 +
            // 20 = A0 in hex. Only the low 24 bits of a pixel count; one where they are zero
            // leaves its dot clear.
            for (int bit = 0; bit < 8 && top + bit < picture.height; ++bit)
                if ((picture.Pixel(x, top + bit) & 0xFFFFFF) != 0) column |= quint8(0x80 >> bit);
            bytes += char(column);
        }
        bytes += kCrLf;
    }
    return bytes;
}

bool PrintLogoBitImage(const QString &pictureFile, const QString &deviceName, int mode) {
    // No bit-image logo on 80-column receipts. The result is false without a message, because
    // nothing went wrong.
    if (SysSettings().Receipt.Receipt80Column) return false;
    TLogoPicture picture;
    if (!TextPrinterWindows().LoadLogoPicture(pictureFile, picture) || picture.width <= 0 || picture.height <= 0) {
        ReportPrinterFailure(
            QStringLiteral("The logo picture %1 cannot be read; the receipt prints without it.").arg(pictureFile));
        return false;
    }
    // Built in full before the output is made, so the port is held only while the bytes are being
    // sent.
    const QByteArray bands = LogoBitImageBytes(picture, mode);
    // The logo goes to the device named by the caller, which may differ from the receipt port.
    // Finish closes it again, so the receipt can open the same port afterwards.
    PrinterOutput out(deviceName);
    out.Write(QByteArray("\x1b\x33\x10"));
    out.Write(bands);
    if (out.Finish()) return true;
    ReportPrinterFailure(out.Error());
    return false;
}

} // namespace devices
