#pragma once
// Ports by the names the settings use. A name is one of:
//   "COM1".."COMn"   a serial device; COMn is /dev/ttyS(n-1) unless mapped
//   "LPT1".."LPTn"   a printer device file; LPTn is /dev/usb/lp(n-1) unless mapped
//   "PRN DRIVER"     the raw print queue set by SetPrinterDriverQueue
//   "/..." or other  a path: a serial device when it is a terminal, else a
//                    device or plain file
// A configured mapping (SetPortMapping) wins over all of these.
#include "platform/Errors.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

namespace device {

// A port could not be opened, written or read. Code is the error number of
// the failing step: errno for device files, the serial component's error
// number for serial devices, the exit code of the print command for a queue
// (-1 when it could not be started).
class EPortError : public EPosError {
public:
    EPortError(const QString &message, int code) : EPosError(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { None, Hardware, Software };

struct SerialSettings {
    qint32 baudRate = 9600;
    int dataBits = 8; // 5..8
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flow = FlowControl::None;
};

// Line settings used when a serial device is opened without explicit ones.
SerialSettings DefaultSerialSettings();
void SetDefaultSerialSettings(const SerialSettings &settings);

struct PortTarget {
    enum Kind {
        Serial,   // always opened as a serial device
        File,     // always opened as a device or plain file
        Auto,     // a path: serial when it is a terminal, else a file
        RawQueue, // location is a print queue name
    };
    Kind kind = Auto;
    QString location;
};

// Sends a port name (compared without case, blanks trimmed) to another
// target, e.g. COM3 to /dev/ttyUSB0 or LPT1 to a print queue.
void SetPortMapping(const QString &name, const PortTarget &target);
void ClearPortMappings();
// What a name stands for; raises EPortError for an empty name.
PortTarget ResolvePort(const QString &name);

// The print queue that takes raw blocks for the printer driver ("PRN DRIVER");
// empty when none is set up.
QString PrinterDriverQueue();
void SetPrinterDriverQueue(const QString &queue);
// The command that feeds a raw queue: run as <program> -d <queue> -o raw with
// the bytes on its input. "lp" unless replaced.
QString RawPrintProgram();
void SetRawPrintProgram(const QString &program);

// Sends bytes to a print queue unchanged; raises EPortError on failure.
void WriteRawQueue(const QString &queue, const QByteArray &bytes);

// One open port. Closed by Close() or the destructor.
class Port {
public:
    explicit Port(const QString &name);
    ~Port();
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;

    const QString &Name() const { return m_name; }
    const PortTarget &Target() const { return m_target; }

    // Opens for writing (and reading, when serial). Serial devices take the
    // given line settings. A file is created or truncated, except below /dev
    // where nothing is ever created. A queue is only checked for a name; it
    // is handed the bytes at Write.
    void Open(const SerialSettings &settings = DefaultSerialSettings());
    bool IsOpen() const;
    bool IsSerial() const { return m_serial != nullptr; }
    // Writes all bytes or raises EPortError.
    void Write(const QByteArray &bytes);
    // Serial only: waits up to waitMs for the first bytes, then keeps reading
    // while more arrive within gapMs of each other, up to maxBytes.
    QByteArray Read(int maxBytes = 1024, int waitMs = 500, int gapMs = 50);
    // Drops whatever the device sent that was not read yet (serial only).
    void DiscardInput();
    void Close();

private:
    QString m_name;
    PortTarget m_target;
    std::unique_ptr<QSerialPort> m_serial;
    int m_fd = -1;
    bool m_queueOpen = false;
};

// The path or name can be opened for writing right now (a file is created
// or truncated and closed at once; with keepContent a file keeps what it
// holds, as a printer file must when its port is only claimed). A print
// queue counts as writable.
bool CanOpenForWriting(const QString &name, bool keepContent = false);
// As CanOpenForWriting: 0 when it can, else the system's error number (-1
// when the name names no port).
int WriteAccessError(const QString &name, bool keepContent = false);

// The warning of a printer port that cannot be claimed: the port, then the
// cause, a port held by another program told as such and any other cause
// (a missing folder, no right to write) in the system's words with the path;
// a name that leads to no port (error below 0: no name, no print queue) says
// that. The detail, when given, says what the port's own opening met.
QString PrinterAccessMessage(const QString &port, const QString &path, int error, const QString &detail = {});

} // namespace device
