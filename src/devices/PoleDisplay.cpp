#include "devices/PoleDisplay.h"

#include "platform/Errors.h"
#include "platform/device/Port.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <memory>

namespace devices {

namespace {

struct PoleState {
    int width = kDefaultPoleWidth;
    bool sendInitial = false;
    QByteArray initial;
    std::unique_ptr<device::Port> port; // open, under the name DisplayPort had then
    QString failedPort;                 // the port that failed; silent while it is named
    QSet<QString> reportedCodes;        // initial strings already reported as unreadable
};

PoleState &State() {
    static PoleState state;
    return state;
}

// The first two lines of a message, CR LF, LF CR, lone CR or LF separated.
QStringList TwoLines(const QString &message) {
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (lines.size() < 2) lines << QString();
    return lines.mid(0, 2);
}

void ReportPortFailure(const QString &port, const QString &reason) {
    qWarning("Customer display: %s", qPrintable(reason));
    try {
        ui::ShowWarning(QStringLiteral("Customer Display Port Error !") + QStringLiteral("\r\n") + reason +
                        QStringLiteral("\r\n") + QStringLiteral("The customer display stays off until its port (") +
                        port + QStringLiteral(") is changed."));
    } catch (...) {
        // The display must never stop the sale, not even through its message.
    }
}

} // namespace

void SetDisplayParams(int width, bool sendInitial, const QString &initialCodes) {
    PoleState &s = State();
    s.width = width >= 1 ? width : kDefaultPoleWidth;
    s.sendInitial = sendInitial;
    s.initial = DecodeHexEscapes(initialCodes);
    if (sendInitial && s.initial.isEmpty() && !initialCodes.isEmpty() && !s.reportedCodes.contains(initialCodes)) {
        s.reportedCodes.insert(initialCodes);
        qWarning("Customer display: initial string not in the #$hh notation: %s", qPrintable(initialCodes));
        try {
            ui::ShowWarning(QStringLiteral("Invalid Customer Display Initial String !") + QStringLiteral("\r\n") +
                            initialCodes + QStringLiteral("\r\n") +
                            QStringLiteral("Each code is written as #$ and two hexadecimal digits (#$1B#$40)."));
        } catch (...) {
            // As with the port: a message that cannot be shown stops nothing.
        }
    }
}

int PoleDisplayWidth() { return State().width; }

void ShowCustomerDisplay(const QString &message, bool scrolling) {
    Q_UNUSED(scrolling);
    if (!EnableCustomerDisplay) return;
    PoleState &s = State();
    const QString name = DisplayPort.trimmed();
    if (name.isEmpty()) return;
    if (!s.failedPort.isEmpty()) {
        if (name.compare(s.failedPort, Qt::CaseInsensitive) == 0) return;
        s.failedPort.clear();
    }

    const QStringList lines = TwoLines(message);
    QByteArray bytes;
    if (s.sendInitial) bytes += s.initial;
    bytes += PadRight(lines.at(0), s.width).toLatin1();
    bytes += "\r\n";
    bytes += PadRight(lines.at(1), s.width).toLatin1();

    try {
        if (!s.port || s.port->Name() != name) {
            s.port.reset();
            auto port = std::make_unique<device::Port>(name);
            port->Open();
            s.port = std::move(port);
        }
        s.port->Write(bytes);
    } catch (const EPosError &e) {
        s.port.reset();
        s.failedPort = name;
        ReportPortFailure(name, e.Message());
    } catch (const std::exception &e) {
        s.port.reset();
        s.failedPort = name;
        ReportPortFailure(name, QString::fromLocal8Bit(e.what()));
    }
}

void CloseCustomerDisplay() {
    PoleState &s = State();
    s.port.reset();
    s.failedPort.clear();
}

} // namespace devices
