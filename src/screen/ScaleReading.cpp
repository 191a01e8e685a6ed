/*
 * Reads one weight from a scale on a serial port and returns it as plain decimal text.
 * ReadScaleWeight drives everything: it turns the text settings into port settings, opens the
 * port, collects bytes until a deadline, picks one line from them and lets ParseScaleAnswer cut
 * the number out. With a send command the answer is the text up to the first CR; without one the
 * scale is taken to stream, and the newest whole line counts. Failures of the port surface as
 * EPortError, while unusable answers or a bad command surface as EPosError.
 */
#include "screen/ScaleReading.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/GenRoutines.h"
#include "shell/KelvKeys.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace screen {

namespace {

const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kCrLf = QStringLiteral("\r\n");
const QString kReadingError = QStringLiteral("Weight Reading Error !");

// A streaming scale repeats its line; only the newest text matters, and a
// bounded buffer keeps a chatty scale from growing it without end.
constexpr qsizetype kKeptBytes = 1024;
// Longest single wait on the port, so the deadline is checked often.
constexpr int kSliceMs = 100;

QString Quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

[[noreturn]] void EmptyAnswer() {
    throw EPosError(kReadingError + kCrLf + QStringLiteral(" Result : ") + Quoted(QStringLiteral("Empty String")));
}

// Adds the common heading and the settings hint to a port error and keeps the numeric code, so a
// caller can still tell the causes apart.
[[noreturn]] void PortFailure(const QString &reason, int code) {
    throw device::EPortError(
        kReadingError + kCrLf + reason + kCrLf + QStringLiteral("Check WEIGHT PORT in the hardware settings."), code);
}

// O_NOCTTY keeps the port from becoming the program's controlling terminal, and O_NONBLOCK keeps
// the open from waiting for a carrier signal. Without O_CREAT a missing path is not created. A
// path that cannot be opened also answers false.
bool IsTerminal(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    return tty;
}

// Opens the scale's port as a serial device. A name that stands for a file,
// a printer or a print queue is refused before anything is opened, so that
// a wrong WEIGHT PORT never creates or truncates a file.
void OpenScalePort(device::Port &port, const device::SerialSettings &settings) {
    const device::PortTarget &target = port.Target();
    const QString where = QStringLiteral("%1 (%2)").arg(port.Name(), target.location);
    // The cases that end in PortFailure need no break, because it does not return. Auto means the
    // name alone did not settle the kind, so the path itself is examined; a name known as Serial
    // goes straight to Open.
    switch (target.kind) {
    case device::PortTarget::RawQueue:
    case device::PortTarget::File:
        PortFailure(QStringLiteral("The weighing scale port %1 is not a serial port.").arg(where), EINVAL);
    case device::PortTarget::Auto:
        if (!QFile::exists(target.location))
            PortFailure(QStringLiteral("The weighing scale port %1 does not exist.").arg(where), ENOENT);
        if (!IsTerminal(target.location))
            PortFailure(QStringLiteral("The weighing scale port %1 is not a serial port.").arg(where), ENOTTY);
        break;
    case device::PortTarget::Serial: break;
    }
    try {
        port.Open(settings);
    } catch (const device::EPortError &e) {
        PortFailure(QStringLiteral("The weighing scale port cannot be opened: ") + e.Message(), e.Code());
    }
}

// Gives the next wait: 100 ms while 2500 ms are left, 40 ms when 40 are left, and 0 once the time
// is up.
int RemainingMs(const QDeadlineTimer &deadline) {
    const qint64 left = deadline.remainingTime();
    return static_cast<int>(qBound(qint64(0), left, qint64(kSliceMs)));
}

// What came on the port until the deadline, keeping the newest bytes.
// With stopAtCr the reading ends as soon as a CR has come.
QByteArray Collect(device::Port &port, const QDeadlineTimer &deadline, bool stopAtCr) {
    // An empty read just starts another round, so silence lasts until the deadline. If the
    // deadline has already passed on entry, nothing is read and the result is empty.
    QByteArray got;
    while (!deadline.hasExpired()) {
        got += port.Read(4096, RemainingMs(deadline), 0);
        if (stopAtCr && got.contains('\r')) break;
        // Trimming is limited to streaming, where old text is worthless. With stopAtCr the front
        // of the buffer is the start of the answer and must stay.
        if (!stopAtCr && got.size() > kKeptBytes) got = got.right(kKeptBytes);
    }
    return got;
}

bool IsBlank(const QByteArray &line) { return line.trimmed().isEmpty(); }

// The last non-blank line ended by CR or LF; when none is whole, the text
// after the last line end. A line still coming in when the wait ended is
// not taken while a whole one exists: "+001.2" of "+001.250K" would read
// as a wrong weight, not as an error.
QByteArray LastLine(const QByteArray &text) {
    // For "+001.240K", CR, LF, "+001.2" the scan stops just behind the LF, so partial is "+001.2"
    // and the loop below returns "+001.240K". The line is returned untrimmed, since the prefix
    // length counts from its first character.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) != '\r' && text.at(end - 1) != '\n') --end;
    const QByteArray partial = text.mid(end);
    // Each round steps back over line ends and then over one line, going on from its start if it
    // was blank. The position moves down every time, so the loop comes to an end.
    while (end > 0) {
        while (end > 0 && (text.at(end - 1) == '\r' || text.at(end - 1) == '\n')) --end;
        qsizetype start = end;
        while (start > 0 && text.at(start - 1) != '\r' && text.at(start - 1) != '\n') --start;
        const QByteArray line = text.mid(start, end - start);
        if (!IsBlank(line)) return line;
        end = start;
    }
    return IsBlank(partial) ? QByteArray() : partial;
}

// Like the other parsers below, it leaves the target untouched on failure; ScaleSerialSettings
// relies on that to keep its defaults. Any positive number passes, so a rate the port cannot run
// at is not caught here.
bool ParseBaud(const QString &text, qint32 *baud) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v <= 0) return false;
    *baud = v;
    return true;
}

bool ParseDataBits(const QString &text, int *bits) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 5 || v > 8) return false;
    *bits = v;
    return true;
}

// Both decimal signs are accepted for one and a half, whichever way the setting was typed.
bool ParseStopBits(const QString &text, device::StopBits *stop) {
    const QString t = text.trimmed();
    if (t == QLatin1String("1"))
        *stop = device::StopBits::One;
    else if (t == QLatin1String("1.5") || t == QLatin1String("1,5"))
        *stop = device::StopBits::OneAndHalf;
    else if (t == QLatin1String("2"))
        *stop = device::StopBits::Two;
    else
        return false;
    return true;
}

// Full words and their first letters are accepted in either case.
bool ParseParity(const QString &text, device::Parity *parity) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("NONE") || t == QLatin1String("N"))
        *parity = device::Parity::None;
    else if (t == QLatin1String("EVEN") || t == QLatin1String("E"))
        *parity = device::Parity::Even;
    else if (t == QLatin1String("ODD") || t == QLatin1String("O"))
        *parity = device::Parity::Odd;
    else if (t == QLatin1String("MARK") || t == QLatin1String("M"))
        *parity = device::Parity::Mark;
    else if (t == QLatin1String("SPACE") || t == QLatin1String("S"))
        *parity = device::Parity::Space;
    else
        return false;
    return true;
}

// Here words are required: unlike parity, a single letter is not understood.
bool ParseFlow(const QString &text, device::FlowControl *flow) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("NONE"))
        *flow = device::FlowControl::None;
    else if (t == QLatin1String("HARDWARE") || t == QLatin1String("RTS/CTS"))
        *flow = device::FlowControl::Hardware;
    else if (t == QLatin1String("SOFTWARE") || t == QLatin1String("XON/XOFF"))
        *flow = device::FlowControl::Software;
    else
        return false;
    return true;
}

} // namespace

// Each field passes its own present value as the fallback, so a missing key leaves the default of
// the struct in place.
TScaleSettings TScaleSettings::Read(const TIniFile &kelv) {
    TScaleSettings s;
    s.port = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGHT PORT"), s.port);
    s.baudRate = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGHT BAUD RATE"), s.baudRate);
    s.dataBits = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGHT DATA BITS"), s.dataBits);
    s.stopBits = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGHT STOP BITS"), s.stopBits);
    s.parity = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGHT PARITY"), s.parity);
    s.flowControl = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGHT FLOW CONTROL"), s.flowControl);
    s.captureSeconds = ReadKelvInt(&kelv, kHardware, QStringLiteral("CAPTURE WEIGHT IN SECONDS"), s.captureSeconds);
    s.prefixLength = ReadKelvInt(&kelv, kHardware, QStringLiteral("WEIGHT PREFIX LENGTH"), s.prefixLength);
    s.unitLength = ReadKelvInt(&kelv, kHardware, QStringLiteral("WEIGHT MEASUREMENT LENGTH"), s.unitLength);
    s.useSendCommand = ReadKelvBool(&kelv, kHardware, QStringLiteral("USE WEIGH SEND COMMAND"), s.useSendCommand);
    s.sendCommand = ReadKelvString(&kelv, kHardware, QStringLiteral("WEIGH SEND COMMAND"), s.sendCommand);
    return s;
}

// The defaults are set first and then overwritten by whatever can be parsed, so a bad entry costs
// that one setting and the rest still apply. The texts given to note must be kept in step with
// these defaults. problems may be null when the caller does not want the messages.
device::SerialSettings ScaleSerialSettings(const TScaleSettings &s, QStringList *problems) {
    device::SerialSettings out;
    out.baudRate = 9600;
    out.dataBits = 7;
    out.stopBits = device::StopBits::One;
    out.parity = device::Parity::Even;
    out.flow = device::FlowControl::None;
    auto note = [problems](const char *key, const QString &text, const char *kept) {
        if (problems)
            *problems << QStringLiteral("%1 \"%2\" is not understood; %3 is used.")
                             .arg(QLatin1String(key), text, QLatin1String(kept));
    };
    if (!ParseBaud(s.baudRate, &out.baudRate)) note("WEIGHT BAUD RATE", s.baudRate, "9600");
    if (!ParseDataBits(s.dataBits, &out.dataBits)) note("WEIGHT DATA BITS", s.dataBits, "7");
    if (!ParseStopBits(s.stopBits, &out.stopBits)) note("WEIGHT STOP BITS", s.stopBits, "1");
    if (!ParseParity(s.parity, &out.parity)) note("WEIGHT PARITY", s.parity, "Even");
    if (!ParseFlow(s.flowControl, &out.flow)) note("WEIGHT FLOW CONTROL", s.flowControl, "None");
    return out;
}

std::optional<QString> ParseScaleAnswer(const QString &answer, int prefixLength, int unitLength, QString *cut) {
    // Position and count as the settings describe them: a start before the
    // text starts at its first character, a count past its end stops there.
    const qsizetype start = qMax<qsizetype>(0, qsizetype(prefixLength));
    // The count does not depend on the prefix. For "W001.250K" with a prefix and a unit of 1, nine
    // characters give a count of 7 from position 1: "001.250", which ends up as "1.25".
    const qsizetype count = answer.size() - qsizetype(unitLength) - 1;
    const QString piece = count > 0 && start < answer.size() ? answer.mid(start, count) : QString();
    // Handed out before any check can refuse the text, so the caller can show what was cut.
    if (cut) *cut = piece;

    QString text = piece.trimmed();
    // With both signs present it is unclear which one marks the decimals, so the text is refused.
    // A lone comma is taken as the decimal sign: "1,250" is read as 1.25.
    if (text.contains(QLatin1Char(',')) && text.contains(QLatin1Char('.'))) return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double value = QLocale::c().toDouble(text, &ok);
    // The finite test is needed because the conversion also accepts words such as "inf" and "nan".
    if (!ok || !std::isfinite(value)) return std::nullopt;
    if (value == 0) value = 0; // no "-0"
    // Fifteen significant digits hide the binary rounding of the double and drop trailing zeros.
    return QString::number(value, 'g', 15);
}

QString ReadScaleWeight(const TScaleSettings &s) {
    QStringList problems;
    device::SerialSettings settings = ScaleSerialSettings(s, &problems);
    // Settings that were not understood are logged and do not stop the reading.
    for (const QString &p : problems) qWarning("Weighing scale: %s", qPrintable(p));

    QByteArray command;
    if (s.useSendCommand) {
        command = DecodeHexEscapes(s.sendCommand);
        // Sending nothing would only end in "Empty String" and hide the cause.
        if (command.isEmpty())
            throw EPosError(kReadingError + kCrLf + QStringLiteral("WEIGH SEND COMMAND is not in the #$hh notation: ") +
                            Quoted(s.sendCommand));
        // Overrides the configured flow control whenever a command is sent.
        settings.flow = device::FlowControl::None;
    }

    // The clock starts before the port is opened, so opening uses up part of the time. Negative
    // seconds count as zero, and the widening before the multiplication avoids an int overflow.
    const QDeadlineTimer deadline(qint64(qMax(0, s.captureSeconds)) * 1000);
    QByteArray line;
    {
        // A pointer is used so that construction can have its own try block while the port lives
        // on after it. It is destroyed at the end of this scope, before the answer is judged.
        std::unique_ptr<device::Port> port;
        try {
            port = std::make_unique<device::Port>(s.port);
        } catch (const device::EPortError &e) {
            PortFailure(e.Message(), e.Code());
        }
        // Stands outside both try blocks because its errors already went through PortFailure;
        // catching them again would add the heading and hint twice.
        OpenScalePort(*port, settings);
        try {
            if (s.useSendCommand) {
                // Whatever the scale said before the command is not its answer.
                port->DiscardInput();
                port->Write(command);
                const QByteArray got = Collect(*port, deadline, true);
                // Without a CR before the deadline, whatever came is used. Leading LFs are dropped
                // because they can be the tail of an earlier CR LF pair and would shift the prefix
                // count.
                const qsizetype cr = got.indexOf('\r');
                line = cr >= 0 ? got.left(cr) : got;
                while (line.startsWith('\n')) line.remove(0, 1);
            } else {
                line = LastLine(Collect(*port, deadline, false));
            }
        } catch (const device::EPortError &e) {
            PortFailure(e.Message(), e.Code());
        }
    }

    if (line.isEmpty()) EmptyAnswer();
    // Latin-1 turns each byte into exactly one character, so the prefix and unit lengths count
    // bytes as the scale sent them.
    const QString answer = QString::fromLatin1(line);
    QString cut;
    const std::optional<QString> weight = ParseScaleAnswer(answer, s.prefixLength, s.unitLength, &cut);
    if (!weight)
        throw EPosError(kReadingError + kCrLf + QStringLiteral("Please Config Weight Setting Properly.") + kCrLf +
                        QStringLiteral(" Result : ") + Quoted(cut));
    // "-0.5*code" would be taken as a refund of the item.
    if (weight->startsWith(QLatin1Char('-')))
        throw EPosError(kReadingError + kCrLf + QStringLiteral("The scale shows a negative weight.") + kCrLf +
                        QStringLiteral(" Result : ") + Quoted(cut));
    return *weight;
}

} // namespace screen
