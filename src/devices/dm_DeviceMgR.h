#pragma once
// The device module: the till's long-lived serial ports. The customer pole
// display and the TOV display are written through cpDisplay and cpTOV; the
// other ports keep their line settings for the devices that have them but
// the till never opens them.
//
// The main menu creates the module after the cashier logs in and frees it at
// shutdown; around the POS setup and the shift closing it is freed and made
// again, so that the ports are opened afresh on the settings of the moment.
// dmDeviceMgR points at the one module while it exists.
//
// Port names are those of the settings ("COM1", "LPT1", "PRN DRIVER") or a
// path; a plain relative path ("pole.txt") is taken in the program folder,
// so a home that sends its displays to files keeps doing so when moved.
//
// Called from the screens' thread only.
#include "platform/device/Port.h"
#include "shell/u_SysUtil.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

// One serial port of the module: the name it opens, its line settings, and
// the port while open.
class TComPort {
public:
    TComPort(const QString &defaultPort, const device::SerialSettings &settings);
    ~TComPort();
    TComPort(const TComPort &) = delete;
    TComPort &operator=(const TComPort &) = delete;

    // Takes effect at the next Open.
    QString Port;
    device::SerialSettings Settings;

    // Raises device::EPortError when the port cannot be opened; a port open
    // already is opened again.
    void Open();
    void Close();
    bool Connected() const;
    // Raises device::EPortError when the port is closed or the write fails.
    void Write(const QByteArray &bytes);
    void WriteStr(const QString &text);

private:
    std::unique_ptr<device::Port> m_port;
};

class TdmDeviceMgR : public QObject {
public:
    explicit TdmDeviceMgR(QObject *owner = nullptr);
    ~TdmDeviceMgR() override;

    TComPort comDisplayUnit; // not used
    TComPort cpDisplay;      // customer pole display
    TComPort cpPrinterDrw;   // printer and drawer line, never opened by the till
    TComPort cpWeight;       // not used: the sales screen keeps its own scale port
    TComPort cpCustSignOn;   // customer sign-on device, never opened by the till
    TComPort cpTOV;          // TOV display
};

extern TdmDeviceMgR *dmDeviceMgR;

namespace devices {

// The main menu's preparation of the customer display: the display
// parameters, the display and TOV ports from Kelv.ini, the ports opened as
// "Enable Customer Display" and "Enable TOV" say, and the closed-counter
// message shown. Makes the device module when there is none (owned by
// owner). Returns the closed-counter message (its two lines joined by CR LF).
//
// A port that cannot be opened is reported once and left closed: the display
// stays dark until the next preparation, and nothing ever raises from here.
QString PrepareCustomerDisplay(QObject *owner = nullptr);

} // namespace devices
