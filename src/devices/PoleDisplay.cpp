/*
 * Turns one customer message into the form each output takes and sends it in a fixed order: the
 * second screen first, then either the price checker's table or the pole port, and after a
 * standing text the TOV port as well. SetDisplayParams fills the process-wide state the messages
 * read, while the text functions only build strings and touch no port. Port and table writes run
 * in wrappers that catch and report failures; a failed port is also closed, so later messages find
 * it not connected and skip it.
 */
#include "devices/PoleDisplay.h"

#include "devices/MediaScreen.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QFileInfo>
#include <QSet>
#include <exception>
#include <stdexcept>
#include <typeinfo>

namespace devices {

namespace {

const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kScrollGap = 10; // blanks after a scrolling line before it comes round again

// One instance serves the whole process, without a lock. The two sets remember what has been
// reported, so a fault that comes back with every message opens one box. An initial string stays
// in its set to the end of the run, but a table path leaves its set after a write that works.
struct PoleState {
    int width = kDefaultPoleWidth;
    bool sendInitial = false;
    QByteArray initial;
    QSet<QString> reportedCodes;    // initial strings already reported as unreadable
    QSet<QString> reportedCheckers; // advertisement tables whose update failed
    ICheckerTable *checker = nullptr;
};

PoleState &State() {
    static PoleState state;
    return state;
}

// Writes to one of the module's ports; a failure is reported and closes the
// port, so the messages after it pass it by without waiting or reporting.
template <typename Write>
void Guarded(TComPort &port, Write write) {
    QString kind, text;
    try {
        write();
        return;
    } catch (const device::EPortError &e) {
        kind = QStringLiteral("EPortError");
        text = e.Message();
    } catch (const EPosError &e) {
        kind = QStringLiteral("EPosError");
        text = e.Message();
    } catch (const std::exception &e) {
        kind = QString::fromLatin1(typeid(e).name());
        text = QString::fromLocal8Bit(e.what());
    }
    // The handlers only gather the kind and text, so the port is closed before the report puts up
    // its box.
    port.Close();
    ReportCustomerDisplayFailure(kind, text);
}

void WriteChecker(const QString &path, const QString &message, int width) {
    PoleState &s = State();
    QString kind, text;
    try {
        // CheckerTable() is called inside the try, so its logic_error for a table not yet
        // installed is reported like a failed write. A table has nothing to close, so the write is
        // tried again with every message; a success clears the path, and the next failure after it
        // is reported anew.
        CheckerTable().Write(path, CheckerAdvertisementLines(message, width));
        s.reportedCheckers.remove(path);
        return;
    } catch (const EPosError &e) {
        kind = QStringLiteral("EPosError");
        text = e.Message();
    } catch (const std::exception &e) {
        kind = QString::fromLatin1(typeid(e).name());
        text = QString::fromLocal8Bit(e.what());
    }
    if (s.reportedCheckers.contains(path)) return;
    s.reportedCheckers.insert(path);
    ReportCustomerDisplayFailure(kind, text);
}

} // namespace

void SetDisplayParams(int width, bool sendInitial, const QString &initialCodes) {
    PoleState &s = State();
    // The text functions count on a width of at least 1; 0 or -5 becomes 20 here.
    s.width = width >= 1 ? width : kDefaultPoleWidth;
    s.sendInitial = sendInitial;
    s.initial = DecodeHexEscapes(initialCodes);
    // Codes that were given but decode to nothing mark an unreadable string. With sending switched
    // off the string is not used, so no warning is given.
    if (sendInitial && s.initial.isEmpty() && !initialCodes.isEmpty() && !s.reportedCodes.contains(initialCodes)) {
        // Noted before the box is shown, so a box that throws is not tried again for the same
        // text.
        s.reportedCodes.insert(initialCodes);
        qWarning("Customer display: initial string not in the #$hh notation: %s", qPrintable(initialCodes));
        try {
            ui::ShowWarning(QStringLiteral("Invalid Customer Display Initial String !") + kCrLf + initialCodes + kCrLf +
                            QStringLiteral("Each code is written as #$ and two hexadecimal digits (#$1B#$40)."));
        } catch (...) {
            // A message that cannot be shown stops nothing.
        }
    }
}

int PoleDisplayWidth() { return State().width; }

void InstallCheckerTable(ICheckerTable &table) { State().checker = &table; }

ICheckerTable &CheckerTable() {
    if (!State().checker)
        throw std::logic_error("the price checker's table is used before the program installed its table layer");
    return *State().checker;
}

void ReportCustomerDisplayFailure(const QString &kind, const QString &message) {
    qWarning("Customer display: %s: %s", qPrintable(kind), qPrintable(message));
    try {
        ui::MessageBox(QStringLiteral("Exception class name : ") + kind + QStringLiteral("\n\r") +
                       QStringLiteral("Exception message : ") + message + QStringLiteral("\n\r") +
                       QStringLiteral("Please check your customer display"));
    } catch (...) {
        // The display must never stop the sale, not even through its message.
    }
}

// ---------------------------------------------------------------- texts

QString FixedDisplayText(const QString &message, int width) {
    const qsizetype at = message.indexOf(kCrLf);
    const QString text =
        at >= 0 ? PadRight(message.left(at), width) + message.mid(at + 2) : PadRight(message, 2 * width);
    return StrLeft(text, 2 * width);
}

bool DisplayScrolls(const QString &message, bool scroll, int width, bool scrollingDisabled) {
    if (scrollingDisabled) return false;
    if (scroll) return true;
    const qsizetype at = message.indexOf(kCrLf);
    return at >= 0 && at > width;
}

QList<QByteArray> ScrollDisplayWrites(const QString &message, int width) {
    const qsizetype at = message.indexOf(kCrLf);
    const QString line1 = at >= 0 ? message.left(at) + Spaces(kScrollGap) : message;
    const QString line2 = at >= 0 ? PadRight(message.mid(at + 2), width) : QString();
    return {(kCrLf + line2 + QLatin1Char('\r')).toLatin1(), (QStringLiteral("\x1b"
                                                                            "QD") +
                                                             line1 + QLatin1Char('\r'))
                                                                .toLatin1()};
}

TCheckerLines CheckerAdvertisementLines(const QString &message, int width) {
    const qsizetype at = message.indexOf(kCrLf);
    if (at < 0) return {Spaces(width), message};
    return {PadRight(message.left(at), width), message.mid(at + 2)};
}

// ---------------------------------------------------------------- showing

void ShowCustomerDisplay(const QString &message, bool scroll) {
    PoleState &s = State();
    QString checker;
    if (KelvBool(kFrontPos, QStringLiteral("ACTIVE CHECKER ADVERTISEMENT"), false)) {
        checker = KelvString(kFrontPos, QStringLiteral("CHECKER ADVERTISEMENT DATABASE"), QString()).trimmed();
        // A table whose file is not there counts as none, so the message goes on to the pole
        // display instead of being lost.
        if (!checker.isEmpty() && !QFileInfo(HomePath(checker)).isFile()) checker.clear();
    }
    const bool scrollingDisabled = KelvBool(kFrontPos, QStringLiteral("CUSTOMER DISPLAY DISABLE SCROLLING"), false);

    // This stands before the returns below, so the second screen gets the message even when the
    // table takes it or no pole port is open.
    ShowMediaDisplayText(message);

    if (!checker.isEmpty()) {
        WriteChecker(HomePath(checker), message, s.width);
        return;
    }
    // A closed pole port ends the matter for the TOV display too, which only gets a copy of what
    // the pole is sent.
    if (!dmDeviceMgR || !dmDeviceMgR->cpDisplay.Connected()) return;
    TComPort &pole = dmDeviceMgR->cpDisplay;

    if (DisplayScrolls(message, scroll, s.width, scrollingDisabled)) {
        // The initial string and both writes share one guard: when one fails the rest are skipped
        // and a single failure is reported. Scrolling messages are not copied to the TOV display.
        Guarded(pole, [&] {
            if (s.sendInitial) pole.Write(s.initial);
            for (const QByteArray &write : ScrollDisplayWrites(message, s.width)) pole.Write(write);
        });
        return;
    }

    const QByteArray text = FixedDisplayText(message, s.width).toLatin1();
    Guarded(pole, [&] {
        if (s.sendInitial) pole.Write(s.initial);
        pole.Write(text);
    });
    TComPort &tov = dmDeviceMgR->cpTOV;
    if (SysSettings().Devices.EnableCustomerDisplay && SysSettings().Devices.EnableTOV && tov.Connected()) {
        // A guard of its own keeps the two ports apart: a pole port that has just failed does not
        // cost the TOV display its copy.
        Guarded(tov, [&] {
            if (s.sendInitial) tov.Write(s.initial);
            tov.Write(text);
        });
    }
}

void CloseCustomerDisplay() {
    if (!dmDeviceMgR) return;
    dmDeviceMgR->cpDisplay.Close();
    dmDeviceMgR->cpTOV.Close();
}

} // namespace devices
