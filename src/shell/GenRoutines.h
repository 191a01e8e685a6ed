#pragma once
// Routines that deal with the outside world: the control-code notation of
// the settings files, the one-line form of multi-line INI values, magnetic
// card track data, serial ports and raw printing, folders and plain text
// files, outside programs, the single-instance guard and the scrambling of
// stored passwords.
//
// Text that goes to a device is written one byte per character (Latin-1),
// the way receipt printers and pole displays take it; characters beyond
// Latin-1 become "?".
#include "platform/device/Port.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// ---------------------------------------------------------------- notations

// The bytes written in the settings as "#$" and two hexadecimal digits each
// ("#$1B#$70" is 27, 112). A text that is not made of such groups alone
// (a length not a multiple of 4, a pair that is not hexadecimal, anything
// but "#$" opening a group) gives no bytes at all.
QByteArray DecodeHexEscapes(const QString &text);

// Each line break (CR LF, LF CR, a lone CR or LF) becomes the two characters
// "\n". Raises EPosError "String to large to save in INI file" for a text of
// more than 4,096 characters.
QString EscapeNewLines(const QString &text);
// Each "\n" becomes CR LF; a backslash before anything else stays. Raises
// EPosError "String to read from an INI file" for more than 4,096 characters.
QString UnescapeNewLines(const QString &text);

// ---------------------------------------------------------------- cards

// Track 1 pieces are separated by "^": 0 sentinel, format code and number,
// 1 holder's name, 2 expiry YYMM and service code. skip is the count of
// leading characters of piece 0 before the number.
bool CardLuhnValid(const QString &track, int skip);
// Luhn check of a number text as it stands (blanks are not removed; every
// character counts by its code). The empty text passes.
bool IsLuhnValid(const QString &number);
QString CardTypeName(const QString &track, int skip);
// "MM/YY" from piece 2.
QString CardExpiryText(const QString &track);
// The expiry month is not before the month of Clock::Today(). Raises
// EConvertError when piece 2 does not start with four digits.
bool CardNotExpired(const QString &track);

// ---------------------------------------------------------------- ports

// Writes the decoded command with the default line settings and reads the
// answer; up to 3 tries 500 ms apart. The decimal code of the first byte
// answered, or the empty text when nothing came. Port errors raise
// device::EPortError.
QString QueryComPort(const QString &port, const QString &command);
// Writes the decoded command with the given line settings and reads up to
// 1,024 bytes, waiting readIntervalMs for the answer and between its bytes
// (500 ms when not positive). result becomes the answer up to its first CR
// (or the whole answer); an empty answer leaves result unchanged. Port
// errors raise device::EPortError.
void ComPortCommand(const QString &port, qint32 baudRate, int dataBits, device::StopBits stopBits,
                    device::Parity parity, device::FlowControl flow, int readIntervalMs, const QString &command,
                    QString &result);
void ComPortCommand(const QString &port, qint32 baudRate, int dataBits, device::StopBits stopBits,
                    device::Parity parity, int readIntervalMs, const QString &command, QString &result);

// Writes the text to the named port ("COM2", "LPT1", a path). A failure shows
// "Port access error" and the error code in a box; never raises. True when
// written.
bool WriteToPort(const QString &deviceName, const QString &text);
bool WriteToPort(const QString &deviceName, const QByteArray &bytes);

// The printer driver's raw pass-through: the text goes unchanged, as one job,
// to the raw print queue set by device::SetPrinterDriverQueue. Without a
// queue nothing happens (false). A failing queue is reported by a warning in
// the log and false.
bool PrinterPassThrough(const QString &text);
bool PrinterPassThroughPChar(const QByteArray &bytes);
// Sends to the receipt printer on printerPort: "PRN DRIVER" goes through
// PrinterPassThroughPChar, any other port through WriteToPort.
bool SendToPrinterPort(const QString &text, const QString &printerPort);

// ---------------------------------------------------------------- files and folders

// The path (a file or a port name) can be opened for writing; a file is
// created or truncated and closed at once.
bool CanCreateFile(const QString &path);
// The system's temporary folder with a trailing "/", created when missing;
// raises EPosError when no temporary folder can be had.
QString TempFolder();
// The path with a trailing separator ("/"); a path that ends with "/" or "\"
// after trimming blanks is returned unchanged.
QString WithBackslash(const QString &path);
// Deletes folder + fileName; a failure shows "Unable Delete File 'name'".
bool DeleteFileWarn(const QString &folder, const QString &fileName);
// Deletes every file of the folder matching the mask ("*.DB", case ignored),
// the subfolders' first when withSubfolders is set. Symbolic links to
// folders are not followed. A missing folder shows "Directory not found".
// The current folder of the process is left alone.
void CleanFolder(const QString &folder, const QString &mask, bool withSubfolders);
// Appends the line (and CR LF) to the text file, which is created when missing
// or when startAnew is set. A missing folder shows "Directory not found" with
// the file name as caption and writes nothing (false). Raises EPosError when
// the file cannot be written.
bool AppendLine(const QString &fileName, const QString &line, bool startAnew);

// ---------------------------------------------------------------- key timing

// The key-timing file: "cgsp.txt" in TempFolder(), one tick count a line.
QString KeyTickFile();
// Milliseconds since system start.
qint64 TickCount();
void LogKeyTick(bool startAnew);
// The file holds one tick count twice; the file is deleted. False without file.
bool KeyTicksRepeated();
// Last tick count minus first; the file is deleted. -1 without a file or
// without any tick in it.
qint64 KeyTicksElapsed();

// ---------------------------------------------------------------- outside programs

// A command line is split at blanks, double quotes grouping ("a b" is one
// argument); no shell is involved. The show mode of a window has no meaning
// here and is accepted for the callers' sake.
bool RunProgram(const QString &commandLine);
bool RunProgramWait(const QString &commandLine, int showMode = 1);
// program is taken whole (it may hold blanks); parameters are split as a
// command line.
bool RunProgramWaitParams(const QString &program, const QString &parameters, int showMode = 1);
// Opens the file and waits for the program started, keeping the screen
// alive meanwhile. An executable file runs itself with the parameters; any
// other file goes to the desktop's opener (ShellOpenProgram). When it cannot
// be started, the reason shows in an error box (false).
bool ShellOpenWait(const QString &file, const QString &parameters);
QString ShellOpenProgram();
void SetShellOpenProgram(const QString &program);

// ---------------------------------------------------------------- single instance

// Held for the whole run; an invalid guard means the program must end.
class InstanceGuard {
public:
    InstanceGuard() = default;
    explicit InstanceGuard(int fd) : m_fd(fd) {}
    ~InstanceGuard();
    InstanceGuard(InstanceGuard &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    InstanceGuard &operator=(InstanceGuard &&other) noexcept;
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;
    bool IsValid() const { return m_fd >= 0; }
    explicit operator bool() const { return IsValid(); }

private:
    int m_fd = -1;
};

// The lock file standing for a name (in TempFolder()).
QString InstanceLockFile(const QString &name);
// The start-up guard. With a main-program name, that program must be running
// (holding its own guard), else "Main Form Not found !" shows and the guard
// is invalid. Then the instance name is taken; when another process (or
// another guard of this one) holds it, or the name is blank, the guard is
// invalid without a message. The caller ends the program on an invalid guard.
InstanceGuard SingleInstance(const QString &instanceName, const QString &mainProgramName = QString());

// ---------------------------------------------------------------- passwords and tokens

// Reversible scrambling of stored passwords keyed by a 16-bit number; the
// result uses the Base64 alphabet, 6 bits a character, no fill characters.
QString EncodePassword(const QString &text, quint16 key);
// Raises EConvertError for a text that is not scrambled text.
QString DecodePassword(const QString &text, quint16 key);

// The launch token the outside payment programs check: a 32-bit checksum of
// the printable characters (codes 32 to 126) of the text; without a text, of
// Clock::Today() written "yyyyMMdd". Each printable character c in turn:
// sum = sum * 31 + c, modulo 2^32.
quint32 DailyLaunchToken(const QString &text = QString());
// The token as the outside programs read it on their command line: the
// decimal text of the same 32 bits taken as a signed number.
QString DailyLaunchTokenText(const QString &text = QString());
