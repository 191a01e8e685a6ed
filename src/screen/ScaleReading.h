#pragma once
// Reading a weight from a weighing scale on a serial port, for the sales
// screen's "Get Weight" key. The screen puts the weight followed by "*" into
// its entry field, so that the next code is sold in that quantity.
//
// A scale either answers a command (USE WEIGH SEND COMMAND) with one line
// ended by CR, or streams its reading line after line; then the last whole
// line that arrived within CAPTURE WEIGHT IN SECONDS is taken. From the
// line, WEIGHT PREFIX LENGTH characters in front and WEIGHT MEASUREMENT
// LENGTH + 1 characters at the end are dropped (+001.250K with 1 and 1 is
// 001.250), and the rest is written back as a plain number (1.25).
#include "platform/device/Port.h"

#include <QString>
#include <QStringList>
#include <optional>

class TIniFile;

namespace screen {

// The scale's settings from [HARDWARE SETTING] of Kelv.ini. The line
// settings stay texts as written; ScaleSerialSettings converts them.
struct TScaleSettings {
    QString port = QStringLiteral("COM2");        // WEIGHT PORT
    QString baudRate = QStringLiteral("9600");    // WEIGHT BAUD RATE
    QString dataBits = QStringLiteral("7");       // WEIGHT DATA BITS
    QString stopBits = QStringLiteral("1");       // WEIGHT STOP BITS: 1, 1.5, 2
    QString parity = QStringLiteral("Even");      // WEIGHT PARITY: None, Even, Odd, Mark, Space
    QString flowControl = QStringLiteral("None"); // WEIGHT FLOW CONTROL: None, Hardware, Software
    int captureSeconds = 3;                       // CAPTURE WEIGHT IN SECONDS
    int prefixLength = 1;                         // WEIGHT PREFIX LENGTH
    int unitLength = 1;                           // WEIGHT MEASUREMENT LENGTH
    bool useSendCommand = false;                  // USE WEIGH SEND COMMAND
    QString sendCommand;                          // WEIGH SEND COMMAND, "#$hh" notation

    static TScaleSettings Read(const TIniFile &kelv);
};

// The line settings of the scale's port. A text that cannot be understood
// keeps the setting's default (9600, 7, 1, Even, None) and adds a line
// naming the key and the text to problems (when given). Names are compared
// without case; "N"/"E"/"O"/"M"/"S", "RTS/CTS" and "XON/XOFF" are understood.
device::SerialSettings ScaleSerialSettings(const TScaleSettings &s, QStringList *problems = nullptr);

// The weight in a scale's answer: the characters from position
// prefixLength + 1 (1-based), as many as the answer's length less
// unitLength less 1 (a count beyond the end takes the rest, a count below 1
// takes nothing). The cut is stored in *cut when given. Either "." or ","
// is taken as the decimal separator. The weight comes back in its shortest
// form with "." ("001.250" is "1.25", "000.000" is "0"); nothing when the
// cut is no number.
std::optional<QString> ParseScaleAnswer(const QString &answer, int prefixLength, int unitLength,
                                        QString *cut = nullptr);

// Reads the scale as the settings say and returns the weight text (without
// "*"). Returns within the capture time and a fraction of a second more.
// Raises EPosError:
//   "Weight Reading Error !" CR LF " Result : 'Empty String'"
//       when the scale sent nothing (or only blank lines);
//   "Weight Reading Error !" CR LF "Please Config Weight Setting Properly."
//       CR LF " Result : '<cut>'" when the cut is no number;
//   "Weight Reading Error !" CR LF "The scale shows a negative weight." ...
//       rather than letting a negative quantity through as a refund;
//   device::EPortError, its message starting "Weight Reading Error !", when
//       the port cannot be opened, read or written, or is no serial device.
QString ReadScaleWeight(const TScaleSettings &s);

} // namespace screen
