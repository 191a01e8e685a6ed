/*
 * Opens, closes and writes the till's serial ports and readies the customer display from Kelv.ini.
 * A TComPort owns a device::Port while it is open; its name and line settings may be changed
 * meanwhile and count from the next Open. The module's constructor enters itself in dmDeviceMgR
 * and its destructor takes itself out, which is how PrepareCustomerDisplay finds the module or
 * makes one. That routine closes both display ports, reads their names, opens what the settings
 * allow and then shows the closed-counter message.
 */
#include "devices/dm_DeviceMgR.h"

#include "devices/CashDrawer.h"
#include "devices/PoleDisplay.h"
#include "shell/u_SysUtil.h"

#include <QDir>

#include <cerrno>

TdmDeviceMgR *dmDeviceMgR = nullptr;

namespace {

const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");

device::SerialSettings Line(device::FlowControl flow = device::FlowControl::None) {
    device::SerialSettings s;
    s.baudRate = 9600;
    s.dataBits = 8;
    s.parity = device::Parity::None;
    s.stopBits = device::StopBits::One;
    s.flow = flow;
    return s;
}

// Opens the port, or reports why not and leaves it closed.
void OpenOrReport(TComPort &port) {
    // A failure ends in a report, so the caller goes on: a display port that fails does not keep
    // the TOV port from being tried.
    try {
        port.Open();
    } catch (const device::EPortError &e) {
        devices::ReportCustomerDisplayFailure(QStringLiteral("EPortError"), e.Message());
    } catch (const EPosError &e) {
        devices::ReportCustomerDisplayFailure(QStringLiteral("EPosError"), e.Message());
    }
}

} // namespace

// ---------------------------------------------------------------- TComPort

TComPort::TComPort(const QString &defaultPort, const device::SerialSettings &settings)
    : Port(defaultPort), Settings(settings) {}

TComPort::~TComPort() = default;

void TComPort::Open() {
    Close();
    // The new port stays in a local until its Open succeeds. If that raises, m_port is still empty
    // from the Close above and Connected answers false.
    auto port = std::make_unique<device::Port>(DevicePortPath(Port));
    port->Open(Settings);
    m_port = std::move(port);
}

void TComPort::Close() { m_port.reset(); }

bool TComPort::Connected() const { return m_port && m_port->IsOpen(); }

void TComPort::Write(const QByteArray &bytes) {
    if (!Connected()) throw device::EPortError(QStringLiteral("Port %1 is not open").arg(Port), EBADF);
    m_port->Write(bytes);
}

void TComPort::WriteStr(const QString &text) { Write(text.toLatin1()); }

// ---------------------------------------------------------------- TdmDeviceMgR

TdmDeviceMgR::TdmDeviceMgR(QObject *owner)
    : QObject(owner), comDisplayUnit(QStringLiteral("COM3"), Line()), cpDisplay(QStringLiteral("COM1"), Line()),
      cpPrinterDrw(QStringLiteral("COM2"), Line(device::FlowControl::Hardware)),
      cpWeight(QStringLiteral("COM1"), Line()), cpCustSignOn(QStringLiteral("COM1"), Line()),
      cpTOV(QStringLiteral("COM3"), Line()) {
    dmDeviceMgR = this;
    // A new module is a fresh start for the drawers' ports too: a port that
    // failed before is reported again should it still fail.
    devices::ForgetDrawerPortFailures();
}

TdmDeviceMgR::~TdmDeviceMgR() {
    cpDisplay.Close();
    cpCustSignOn.Close();
    cpPrinterDrw.Close();
    // A module made while this one was alive has put itself in the pointer, and that entry must
    // stay.
    if (dmDeviceMgR == this) dmDeviceMgR = nullptr;
}

// ---------------------------------------------------------------- preparation

namespace devices {

QString PrepareCustomerDisplay(QObject *owner) {
    // The constructor puts the new module in dmDeviceMgR, so the pointer can be used on the next
    // line.
    if (!dmDeviceMgR) new TdmDeviceMgR(owner);
    TdmDeviceMgR &dm = *dmDeviceMgR;
    // Both ports are closed whatever the settings say, so a display switched off since the last
    // preparation stays closed.
    if (dm.cpDisplay.Connected()) dm.cpDisplay.Close();
    dm.cpTOV.Close();
    SetDisplayParams(KelvInt(kFrontPos, QStringLiteral("DISPLAY LENGTH"), kDefaultPoleWidth),
                     KelvBool(kHardware, QStringLiteral("INITIAL DISPLAY"), true),
                     KelvString(kFrontPos, QStringLiteral("DISPLAY INITIAL STRING"), QStringLiteral("#$1B#$40")));
    dm.cpDisplay.Port = KelvString(kHardware, QStringLiteral("Display Port"), QStringLiteral("COM2"));
    dm.cpTOV.Port = KelvString(kHardware, QStringLiteral("TOV Port"), QStringLiteral("COM3"));
    const QString message =
        KelvString(kFrontPos, QStringLiteral("COUNTER CLOSE MESSAGE 1"), QStringLiteral("Counter Closed !")) +
        QStringLiteral("\r\n") +
        KelvString(kFrontPos, QStringLiteral("COUNTER CLOSE MESSAGE 2"), QStringLiteral("Next Counter Please"));
    if (SysSettings().Devices.EnableCustomerDisplay) OpenOrReport(dm.cpDisplay);
    if (SysSettings().Devices.EnableCustomerDisplay && SysSettings().Devices.EnableTOV) OpenOrReport(dm.cpTOV);
    ShowCustomerDisplay(message, false);
    return message;
}

} // namespace devices
