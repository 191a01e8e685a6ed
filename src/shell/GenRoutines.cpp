/*
 * Turns settings text into device bytes, checks card tracks, talks to ports and print queues,
 * handles folders and text files, starts programs and guards against a second instance.
 * TempFolder() is common ground: the key-tick file and the lock files live there, so two processes
 * see each other's locks only when both arrive at the same folder. Between calls the process
 * itself keeps just the opener's name; key ticks wait in their file until a reader takes and
 * deletes them. Failures come back as exceptions, as message boxes or as a plain false, depending
 * on the routine, so check which one a caller relies on.
 */
#include "shell/GenRoutines.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kIniValueLimit = 4096;
constexpr int kAnswerLimit = 1024;

// A missing piece gives empty text, so callers need not count the pieces first. In
// "B59^DOE/J^2512101" piece 2 is "2512101".
QString TrackPiece(const QString &track, int index) {
    const QStringList pieces = track.split(QLatin1Char('^'));
    return index < pieces.size() ? pieces.at(index) : QString();
}

// A negative skip counts as 0, and one beyond the end gives empty text. Skipping 1 in "B59" leaves
// "59".
QString CardNumber(const QString &track, int skip) { return TrackPiece(track, 0).mid(qMax(0, skip)); }

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Every character counts by its code, so a blank or letter in the number
// spoils the check instead of being passed over.
int LuhnTotal(const QString &number) {
    // Works from the last digit to the left and doubles every second one. For "59" the 9 counts as
    // it is and the 5 becomes 10, so 1 + 0 = 1; the total is 10, which divides by 10 and passes.
    int total = 0;
    bool doubled = false;
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        int d = number.at(i).unicode() - u'0';
        if (doubled) {
            d *= 2;
            if (d >= 10) d = d / 10 + d % 10;
        }
        total += d;
        doubled = !doubled;
    }
    return total;
}

void ShowPortError(int code) {
    ui::MessageBox(QStringLiteral("Port access error\nError Code : %1").arg(code), ui::MsgType::Error);
}

QString g_shellOpenProgram = QStringLiteral("xdg-open");

QByteArray Scramble(const QByteArray &bytes, quint16 key, bool encode) {
    constexpr quint16 kMul = 52845;
    constexpr quint16 kAdd = 22719;
    QByteArray out(bytes.size(), Qt::Uninitialized);
    quint16 k = key;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto in = static_cast<quint8>(bytes.at(i));
        // Only the high byte of the running key touches the data: with k at 0x0100 the byte 65
        // becomes 65 ^ 1 = 64.
        const auto res = static_cast<quint8>(in ^ (k >> 8));
        // The key moves on from the scrambled byte in both directions: the byte just made when
        // encoding, the byte just read when decoding. Both runs therefore pass through the same
        // keys; using the plain byte on one side would garble everything after the first byte.
        const quint8 cipher = encode ? res : in;
        k = static_cast<quint16>((cipher + k) * kMul + kAdd);
        out[i] = static_cast<char>(res);
    }
    return out;
}

// Reading uses the file up. Asking KeyTicksRepeated() and then KeyTicksElapsed() with no tick
// logged in between gives the second one no file, hence -1.
QList<qint64> ReadKeyTicksAndDelete(bool *found) {
    QFile f(KeyTickFile());
    *found = f.exists();
    if (!*found) return {};
    if (!f.open(QIODevice::ReadOnly))
        throw EPosError(QStringLiteral("Cannot read %1: %2").arg(f.fileName(), f.errorString()));
    const QString content = QString::fromLatin1(f.readAll());
    f.close();
    // Gone even when a line is broken, so one bad file cannot spoil every later timing.
    f.remove();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = content.split(lineBreak);
    // The line break after the last tick leaves an empty piece: "10\r\n20\r\n" splits into "10",
    // "20" and "". Only that last one is dropped; an empty line further up still raises the
    // conversion error. An empty file ends up as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QList<qint64> ticks;
    for (const QString &line : lines) {
        bool ok = false;
        const qint64 tick = line.trimmed().toLongLong(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(line));
        ticks.append(tick);
    }
    return ticks;
}

// Opens (creating when missing) the lock file of a name. The file may belong
// to another user's earlier run, so it is opened read-only before any
// attempt to create it.
int OpenLockFile(const QString &path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of the programs started from here. A flock lock lasts as
    // long as some copy of its descriptor is open, so a child that inherited one would hold the
    // name after this process has ended.
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // Only a missing file is created; other errors, such as refused access, go back to the caller
    // as a negative number with errno set. Read permission for others in the mode is enough for
    // their flock.
    if (fd < 0 && errno == ENOENT && create) fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    return fd;
}

bool HeldByOtherGuard(const QString &name) {
    const int fd = OpenLockFile(InstanceLockFile(name), false);
    // No lock file means that nobody has taken the name yet.
    if (fd < 0) return false;
    // LOCK_NB makes the test return at once instead of waiting for the holder. Only EWOULDBLOCK
    // counts as held. A guard of this same process counts as well, because each open() gets a lock
    // of its own.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops the lock just taken for the test
    return held;
}

} // namespace

// ---------------------------------------------------------------- notations

QByteArray DecodeHexEscapes(const QString &text) {
    // Every group of four must be "#$" and two hexadecimal digits: a code
    // with anything else in it (a mistyped "#]19") is not half sent.
    QByteArray bytes;
    // This test has to come before the loop: it is what lets the loop read at + 1 to at + 3
    // without running past the end.
    if (text.size() % 4 != 0) return bytes;
    bytes.reserve(text.size() / 4);
    for (qsizetype at = 0; at < text.size(); at += 4) {
        if (text.at(at) != u'#' || text.at(at + 1) != u'$') return QByteArray();
        const int hi = HexDigit(text.at(at + 2));
        const int lo = HexDigit(text.at(at + 3));
        if (hi < 0 || lo < 0) return QByteArray();
        // For "#$1B" hi is 1 and lo is 11, so the byte is 1 * 16 + 11 = 27.
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    return bytes;
}

QString EscapeNewLines(const QString &text) {
    if (text.size() > kIniValueLimit) throw EPosError(QStringLiteral("String to large to save in INI file"));
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            // Only two different characters in a row make one break. CR LF followed by LF is
            // therefore two breaks, and LF LF is two as well, so blank lines survive.
            const QChar partner = c == u'\r' ? u'\n' : u'\r';
            if (i + 1 < text.size() && text.at(i + 1) == partner) ++i;
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeNewLines(const QString &text) {
    if (text.size() > kIniValueLimit) throw EPosError(QStringLiteral("String to read from an INI file"));
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The way back knows one kind of break only: a text that went into EscapeNewLines with a
        // lone LF returns with CR LF.
        if (text.at(i) == u'\\' && i + 1 < text.size() && text.at(i + 1) == u'n') {
            out += QLatin1String("\r\n");
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// ---------------------------------------------------------------- cards

bool CardLuhnValid(const QString &track, int skip) {
    const QString number = CardNumber(track, skip);
    // The empty number is refused separately because its total is 0, which would pass the test for
    // a multiple of 10.
    return !number.isEmpty() && LuhnTotal(number) % 10 == 0;
}

bool IsLuhnValid(const QString &number) { return LuhnTotal(number) % 10 == 0; }

QString CardTypeName(const QString &track, int skip) {
    const QString number = CardNumber(track, skip);
    if (number.isEmpty()) return {};
    static const char *const byFirstDigit[] = {
        "ISO/TC68 reserved card number",        "Airline card", "Airline or Industry card",
        "Travel or Entertainment card",         "Visa",         "Banking",
        "Merchandising or Banking card",        "Petrol card",  "Telecommunications or Industry card",
        "National Standards Body assigned card"};
    QString name;
    // A first character that is not a digit falls outside 0 to 9. The range test then keeps it
    // from indexing the table, and the name stays empty unless a prefix below matches.
    const int first = number.at(0).unicode() - u'0';
    if (first >= 0 && first <= 9) name = QLatin1String(byFirstDigit[first]);

    // The first digit gives a broad class, which a longer prefix then overwrites, so these tests
    // must follow the table. "54..." starts as "Banking" and ends as "Mastercard". The prefixes do
    // not overlap, so their order among themselves does not matter.
    const QString two = number.left(2);
    const QString three = number.left(3);
    const QString four = number.left(4);
    if (two.size() == 2 && two >= QLatin1String("51") && two <= QLatin1String("55"))
        name = QStringLiteral("Mastercard");
    if (two == QLatin1String("34") || two == QLatin1String("37")) name = QStringLiteral("American Express");
    if (two == QLatin1String("36") || two == QLatin1String("38")) name = QStringLiteral("Diners Club/Carte Blanche");
    if (three.size() == 3 && three >= QLatin1String("300") && three <= QLatin1String("305"))
        name = QStringLiteral("Diners Club/Carte Blanche");
    if (four == QLatin1String("1800") || four == QLatin1String("2131")) name = QStringLiteral("JCB");
    if (four == QLatin1String("2014") || four == QLatin1String("2149")) name = QStringLiteral("enRoute");
    if (four == QLatin1String("6011")) name = QStringLiteral("Discover");
    return name;
}

QString CardExpiryText(const QString &track) {
    const QString expiry = TrackPiece(track, 2);
    // The track holds the year first: "2512101" gives "12" from position 2 and "25" from the left,
    // hence "12/25". Nothing is checked here; a missing piece gives just "/".
    return expiry.mid(2, 2) + QLatin1Char('/') + expiry.left(2);
}

bool CardNotExpired(const QString &track) {
    const QString expiry = TrackPiece(track, 2).left(4);
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(expiry).hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid card expiry").arg(expiry));
    const int year = 2000 + expiry.left(2).toInt();
    const int month = expiry.mid(2, 2).toInt();
    const QDate today = Clock::Today();
    // Counting in months makes years and months one number. Expiry "2512" is 2025 * 12 + 12 =
    // 24312; in December 2025 today's number is equal and the card still passes, in January 2026
    // it is 24313 and the card fails.
    return year * 12 + month >= today.year() * 12 + today.month();
}

// ---------------------------------------------------------------- ports

QString QueryComPort(const QString &port, const QString &command) {
    constexpr int kTries = 3;
    constexpr int kTryIntervalMs = 500;
    device::Port p(port);
    p.Open();
    const QByteArray bytes = DecodeHexEscapes(command);
    for (int i = 0; i < kTries; ++i) {
        p.Write(bytes);
        const QByteArray answer = p.Read(kAnswerLimit, kTryIntervalMs);
        // The cast matters where char is signed: the byte 0x90 would otherwise come out as -112
        // instead of 144.
        if (!answer.isEmpty()) return QString::number(static_cast<quint8>(answer.at(0)));
    }
    return {};
}

void ComPortCommand(const QString &port, qint32 baudRate, int dataBits, device::StopBits stopBits,
                    device::Parity parity, device::FlowControl flow, int readIntervalMs, const QString &command,
                    QString &result) {
    device::SerialSettings settings;
    settings.baudRate = baudRate;
    settings.dataBits = dataBits;
    settings.stopBits = stopBits;
    settings.parity = parity;
    settings.flow = flow;
    const int interval = readIntervalMs > 0 ? readIntervalMs : 500;
    device::Port p(port);
    p.Open(settings);
    p.Write(DecodeHexEscapes(command));
    const QByteArray answer = p.Read(kAnswerLimit, interval, interval);
    // The caller's text stays as it was, so a caller that must notice silence has to clear result
    // before the call. An answer that starts with CR is different: it sets result to empty text.
    if (answer.isEmpty()) return;
    const qsizetype cr = answer.indexOf('\r');
    result = QString::fromLatin1(cr >= 0 ? answer.left(cr) : answer);
}

void ComPortCommand(const QString &port, qint32 baudRate, int dataBits, device::StopBits stopBits,
                    device::Parity parity, int readIntervalMs, const QString &command, QString &result) {
    ComPortCommand(port, baudRate, dataBits, stopBits, parity, device::FlowControl::None, readIntervalMs, command,
                   result);
}

bool WriteToPort(const QString &deviceName, const QByteArray &bytes) {
    try {
        device::Port p(deviceName);
        p.Open();
        p.Write(bytes);
        return true;
    } catch (const device::EPortError &e) {
        qWarning("%s", qPrintable(e.Message()));
        ShowPortError(e.Code());
    } catch (const EPosError &e) {
        qWarning("%s", qPrintable(e.Message()));
        // Only a port error brings a code of its own; -1 is shown for the others.
        ShowPortError(-1);
    }
    return false;
}

bool WriteToPort(const QString &deviceName, const QString &text) { return WriteToPort(deviceName, text.toLatin1()); }

bool PrinterPassThroughPChar(const QByteArray &bytes) {
    const QString queue = device::PrinterDriverQueue();
    if (queue.isEmpty()) return false;
    try {
        device::WriteRawQueue(queue, bytes);
        return true;
    } catch (const EPosError &e) {
        qWarning("%s", qPrintable(e.Message()));
        return false;
    }
}

bool PrinterPassThrough(const QString &text) { return PrinterPassThroughPChar(text.toLatin1()); }

// The two routes fail differently: the pass-through only logs and returns false, while a port also
// shows a message box.
bool SendToPrinterPort(const QString &text, const QString &printerPort) {
    if (printerPort == QLatin1String("PRN DRIVER")) return PrinterPassThroughPChar(text.toLatin1());
    return WriteToPort(printerPort, text);
}

// ---------------------------------------------------------------- files and folders

bool CanCreateFile(const QString &path) { return device::CanOpenForWriting(path); }

QString TempFolder() {
    // TMPDIR first, also when it does not exist yet: it is created then.
    const QString candidates[] = {qEnvironmentVariable("TMPDIR"), QDir::tempPath(), QStringLiteral("/tmp"),
                                  QStringLiteral("/var/tmp")};
    int lastError = ENOENT;
    for (const QString &folder : candidates) {
        if (folder.isEmpty()) continue;
        // The first candidate that exists or can be made wins, so a TMPDIR that cannot be created
        // is passed over for the next one. The separator is added here because callers append
        // their file name directly.
        if (QFileInfo(folder).isDir()) return WithBackslash(folder);
        if (QDir().mkpath(folder)) return WithBackslash(folder);
        lastError = errno ? errno : lastError;
    }
    throw EPosError(QString::fromLocal8Bit(std::strerror(lastError)));
}

QString WithBackslash(const QString &path) {
    // An empty path would become "/", the root. TempFolder() and CleanFolder() both rule out an
    // empty folder before they call this.
    const QString trimmed = path.trimmed();
    if (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\'))) return path;
    return path + QLatin1Char('/');
}

bool DeleteFileWarn(const QString &folder, const QString &fileName) {
    // The two parts are joined as they are, so folder must already end with a separator.
    if (QFile::remove(folder + fileName)) return true;
    ui::MessageBox(QStringLiteral("Unable Delete File '%1'").arg(fileName), ui::MsgType::Information);
    return false;
}

void CleanFolder(const QString &folder, const QString &mask, bool withSubfolders) {
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        ui::MessageBox(QStringLiteral("Directory not found"), ui::MsgType::Error, ui::mbOK,
                       QStringLiteral("Clean ") + mask);
        return;
    }
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    if (withSubfolders) {
        // A link to a folder is not followed: it may lead anywhere.
        const QStringList subfolders =
            dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        // Subfolders lose their matching files but stay themselves. Each one is passed on as an
        // absolute path, so the process's current folder plays no part further down.
        for (const QString &sub : subfolders) CleanFolder(dir.filePath(sub), mask, true);
    }
    if (mask.isEmpty()) return;
    // "*.*" means every file, also one without an extension.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    const QStringList files = dir.entryList({pattern}, QDir::Files | QDir::Hidden);
    const QString prefix = WithBackslash(dir.absolutePath());
    // A file that cannot be deleted shows its box, and the loop goes on with the next.
    for (const QString &name : files) DeleteFileWarn(prefix, name);
}

bool AppendLine(const QString &fileName, const QString &line, bool startAnew) {
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists()) {
        ui::MessageBox(QStringLiteral("Directory not found"), ui::MsgType::Error, ui::mbOK, fileName);
        return false;
    }
    QFile f(fileName);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (startAnew ? QIODevice::Truncate : QIODevice::Append);
    if (!f.open(mode)) throw EPosError(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
    const QByteArray data = (line + QLatin1String("\r\n")).toUtf8();
    // write() may only fill the buffer, so a full disk can first show at flush(). Without that
    // test a lost line would be reported as written.
    if (f.write(data) != data.size() || !f.flush())
        throw EPosError(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
    return true;
}

// ---------------------------------------------------------------- key timing

QString KeyTickFile() { return TempFolder() + QStringLiteral("cgsp.txt"); }

qint64 TickCount() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences between ticks
    // hold. The number itself is no time of day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The first tick of a measurement passes startAnew as true to drop what an earlier one left
// behind, the following ones pass false; then one of the two readers below is called.
void LogKeyTick(bool startAnew) { AppendLine(KeyTickFile(), QString::number(TickCount()), startAnew); }

bool KeyTicksRepeated() {
    bool found = false;
    const QList<qint64> ticks = ReadKeyTicksAndDelete(&found);
    QSet<qint64> seen;
    for (qint64 t : ticks) {
        // The equal ticks need not be neighbours: 100, 130, 100 is a repeat too.
        if (seen.contains(t)) return true;
        seen.insert(t);
    }
    return false;
}

qint64 KeyTicksElapsed() {
    bool found = false;
    const QList<qint64> ticks = ReadKeyTicksAndDelete(&found);
    if (ticks.isEmpty()) return -1;
    // Ticks 100, 130 and 175 give 75. A single tick gives 0, which differs from the -1 for no
    // ticks.
    return ticks.last() - ticks.first();
}

// ---------------------------------------------------------------- outside programs

bool RunProgram(const QString &commandLine) {
    const QStringList parts = process::SplitCommandLine(commandLine);
    if (parts.isEmpty()) return false;
    QString error;
    // True says that the program was started, not how it ended; nobody waits for it here.
    if (process::StartDetached(parts.first(), parts.mid(1), QString(), &error)) return true;
    qWarning("Cannot start %s: %s", qPrintable(parts.first()), qPrintable(error));
    return false;
}

bool RunProgramWait(const QString &commandLine, int /*showMode*/) {
    const QStringList parts = process::SplitCommandLine(commandLine);
    if (parts.isEmpty()) return false;
    // The exit code is not looked at: a program that started and then failed still gives true.
    return process::RunAndWait(parts.first(), parts.mid(1)).started;
}

bool RunProgramWaitParams(const QString &program, const QString &parameters, int /*showMode*/) {
    return process::RunAndWait(program, process::SplitCommandLine(parameters)).started;
}

QString ShellOpenProgram() { return g_shellOpenProgram; }
void SetShellOpenProgram(const QString &program) { g_shellOpenProgram = program; }

bool ShellOpenWait(const QString &file, const QString &parameters) {
    const QStringList params = process::SplitCommandLine(parameters);
    // An existing executable runs itself. A bare name that does not exist as a file, such as
    // "sort", is looked up on the search path. In the other cases, a document for instance,
    // program stays empty and the opener gets the file.
    const QFileInfo info(file);
    QString program;
    if (info.isFile() && info.isExecutable())
        program = info.absoluteFilePath();
    else if (!info.exists() && !file.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(file);

    process::Options options;
    options.keepEventsFlowing = true;
    if (!program.isEmpty()) {
        const process::Result r = process::RunAndWait(program, params, options);
        if (r.started) return true;
        ui::ShowError(r.error);
        return false;
    }
    const process::Result r = process::RunAndWait(g_shellOpenProgram, QStringList{file} + params, options);
    // Having started is not enough for the opener, which can run and still fail to open the file.
    // The reason shown is the first one that is not empty: the process error, the opener's error
    // output, then a general text.
    if (r.Succeeded()) return true;
    QString why = r.error;
    if (why.isEmpty()) why = QString::fromLocal8Bit(r.errorOutput).trimmed();
    if (why.isEmpty()) why = QStringLiteral("Cannot open %1").arg(file);
    ui::ShowError(why);
    return false;
}

// ---------------------------------------------------------------- single instance

InstanceGuard::~InstanceGuard() {
    // Closing the descriptor is what frees the name; the lock file itself stays in the folder for
    // the next run.
    if (m_fd >= 0) ::close(m_fd);
}

InstanceGuard &InstanceGuard::operator=(InstanceGuard &&other) noexcept {
    // Moving a guard onto itself must do nothing, or it would close its own lock. Otherwise the
    // old lock is freed first, and the source is set to -1 so that its destructor does not close
    // the descriptor taken over.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

QString InstanceLockFile(const QString &name) {
    QString safe = name.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // Replaced characters can make two names one: "POS 1" and "POS/1" both lead to "POS_1.lock"
    // and so exclude each other.
    safe.replace(unsafe, QStringLiteral("_"));
    return TempFolder() + safe + QStringLiteral(".lock");
}

InstanceGuard SingleInstance(const QString &instanceName, const QString &mainProgramName) {
    // The main program is looked for first, so a start refused for its absence has not taken the
    // instance name.
    if (!mainProgramName.trimmed().isEmpty() && !HeldByOtherGuard(mainProgramName)) {
        ui::MessageBox(QStringLiteral("Main Form Not found !"), ui::MsgType::Information);
        return {};
    }
    if (instanceName.trimmed().isEmpty()) return {};
    const QString path = InstanceLockFile(instanceName);
    const int fd = OpenLockFile(path, true);
    if (fd < 0) {
        qWarning("Cannot open %s: %s", qPrintable(path), std::strerror(errno));
        return {};
    }
    // The kernel drops the lock when the process ends in any way, so a crashed
    // run never blocks the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return {};
    }
    // The guard now owns the descriptor. The caller has to keep it for the whole run; a result
    // that is dropped frees the name at once.
    return InstanceGuard(fd);
}

// ---------------------------------------------------------------- passwords and tokens

QString EncodePassword(const QString &text, quint16 key) {
    // Scrambled bytes can have values that are no text, so they are stored as Base64. Without fill
    // characters 4 bytes become 6 characters.
    return QString::fromLatin1(
        Scramble(text.toUtf8(), key, true).toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

QString DecodePassword(const QString &text, quint16 key) {
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9+/]*$"));
    // Three characters carry two bytes and two carry one, but a single one left over holds just 6
    // bits, less than a byte, so such a length cannot come from EncodePassword.
    if (!alphabet.match(text).hasMatch() || text.size() % 4 == 1)
        throw EConvertError(QStringLiteral("'%1' is not a scrambled password").arg(text));
    QByteArray padded = text.toLatin1();
    // Puts back the fill characters left out when encoding: 6 characters get (4 - 2) % 4 = 2 of
    // them. The outer % 4 turns the 4 for a full group into 0.
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '='));
    const auto decoded = QByteArray::fromBase64Encoding(padded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw EConvertError(QStringLiteral("'%1' is not a scrambled password").arg(text));
    // A wrong key raises nothing here; the text just comes out different.
    return QString::fromUtf8(Scramble(*decoded, key, false));
}

quint32 DailyLaunchToken(const QString &text) {
    // Only a text of length 0 is replaced by the date. One made of unprintable characters alone
    // keeps its place and gives 0.
    const QString source = text.isEmpty() ? Clock::Today().toString(QStringLiteral("yyyyMMdd")) : text;
    quint32 sum = 0;
    for (const QChar c : source) {
        const char16_t code = c.unicode();
        // The unsigned sum wraps at 2^32 by the rules of the language. "AB" gives 65 and then 65 *
        // 31 + 66 = 2081.
        if (code >= 32 && code <= 126) sum = sum * 31u + code;
    }
    return sum;
}

// Sums from 2^31 upwards come out negative: 3000000000 is written as "-1294967296".
QString DailyLaunchTokenText(const QString &text) { return QString::number(qint32(DailyLaunchToken(text))); }
