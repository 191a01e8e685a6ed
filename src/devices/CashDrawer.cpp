#include "devices/CashDrawer.h"

#include "devices/dm_DeviceMgR.h"
#include "platform/device/Port.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/u_SysUtil.h"

#include <QSet>
#include <QStringList>

namespace devices {

namespace {

const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QByteArray kPrinterInit("\x1b@");
constexpr int kKickFieldsAlways = 5;
constexpr int kKickFieldsMost = 10;

// Drawer ports that failed and were reported; a port leaves the set when it
// takes a kick again.
QSet<QString> &FailedPorts() {
    static QSet<QString> ports;
    return ports;
}

QString Key(const char *format, const QString &drawer) { return QString::fromLatin1(format).arg(drawer); }

bool IsPrinterDriver(const QString &port) {
    return port.trimmed().compare(QLatin1String("PRN DRIVER"), Qt::CaseInsensitive) == 0;
}

// Writes the blocks to the port in one opening. A failure is reported once
// while the port keeps failing.
void WriteDrawerPort(const QString &portName, const QList<QByteArray> &blocks) {
    const QString key = portName.trimmed().toUpper();
    try {
        device::Port port(DevicePortPath(portName));
        port.Open();
        for (const QByteArray &block : blocks) port.Write(block);
        FailedPorts().remove(key);
        return;
    } catch (const device::EPortError &e) {
        qWarning("Cash drawer: %s", qPrintable(e.Message()));
        if (FailedPorts().contains(key)) return;
        FailedPorts().insert(key);
        try {
            ui::MessageBox(QStringLiteral("Port access error\nError Code : %1").arg(e.Code()), ui::MsgType::Error);
        } catch (...) {
            // The kick must not stop the sale, not even through its message.
        }
    }
}

// The receipt printer takes the drawer's codes: through the printer driver's
// raw queue when one is set up, else on the printer's own port.
void KickThroughPrinter(const QByteArray &kick) {
    const QByteArray withLineEnd = kick + QByteArray("\r\n");
    if (!device::PrinterDriverQueue().isEmpty()) {
        if (PrinterPassThroughPChar(kPrinterInit)) PrinterPassThroughPChar(withLineEnd);
        return;
    }
    const QString printerPort = KelvString(kHardware, QStringLiteral("Printer Port"), QStringLiteral("COM1"));
    // A printer that is itself the driver, with no queue behind it, takes
    // nothing, as a printer without the pass-through does.
    if (IsPrinterDriver(printerPort) || printerPort.trimmed().isEmpty()) return;
    WriteDrawerPort(printerPort, {kPrinterInit, withLineEnd});
}

void Kick() {
    TDrawerSettings drawer;
    if (!GetUserDrawerSettings(drawer) || !drawer.inUse) return;
    const QByteArray kick = DecodeKickCode(drawer.kickCode);
    if (IsPrinterDriver(drawer.port)) {
        KickThroughPrinter(kick);
        return;
    }
    if (drawer.port.trimmed().toUpper() == QLatin1String("FEC-VOUGE (RJ11)")) return;
    if (drawer.port.trimmed().isEmpty()) return;
    WriteDrawerPort(drawer.port, {kPrinterInit, kick});
}

} // namespace

bool GetUserDrawerSettings(TDrawerSettings &settings) {
    if (!SysSettings().Devices.KickDrawer || !SysUtil) return false;
    const QString drawer = SysUtil->UserDrawer.trimmed();
    if (drawer.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) return false;
    settings.inUse = false;
    if (drawer != QLatin1String("1") && drawer != QLatin1String("2") && drawer != QLatin1String("3") &&
        drawer != QLatin1String("4"))
        return true;
    settings.inUse = KelvBool(kHardware, Key("USE_DRAWER%1", drawer), false);
    settings.port = KelvString(kHardware, Key("PORT_DRAWER%1", drawer), QStringLiteral("COM1"));
    settings.kickCode =
        KelvString(kHardware, Key("KICK_DRAWER%1_CODE", drawer), QStringLiteral("#$1B#$70#$30#$19#$FA"));
    settings.compulsory = KelvBool(kHardware, Key("COMPULSORY_DRAWER%1", drawer), false);
    if (settings.compulsory) {
        const QString type = KelvString(kHardware, Key("DRAWER%1 TYPE", drawer), QStringLiteral("STANDARD"));
        const QString value = KelvString(QStringLiteral("DRAWER SETTING"), type, QStringLiteral("0"));
        const QString code = value.split(QLatin1Char(',')).value(1).trimmed();
        settings.typeCode = code.isEmpty() ? QStringLiteral("0") : code;
    }
    return true;
}

QByteArray DecodeKickCode(const QString &code) {
    if (code.contains(QLatin1String("#$"))) return DecodeHexEscapes(code);
    const QStringList fields = code.split(QLatin1Char(','));
    QByteArray bytes;
    for (int i = 0; i < kKickFieldsMost; ++i) {
        const QString field = fields.value(i).trimmed();
        if (i >= kKickFieldsAlways && field.isEmpty()) continue;
        bool ok = false;
        const int value = field.toInt(&ok);
        bytes.append(static_cast<char>(ok ? (value & 0xFF) : 0));
    }
    return bytes;
}

void KickCashDrawer() { Kick(); }

void KickCashDrawerAtSale() { Kick(); }

void ForgetDrawerPortFailures() { FailedPorts().clear(); }

} // namespace devices
