#pragma once
// The companion programs the menu and the touch login start beside the till:
// sales reporting, time management, shut down, backup, task manager and the
// on-screen keyboard. Each is a program with its arguments from Kelv.ini
// [COMPANION PROGRAMS]:
//   <KEY>            the program: a name looked up in the program folder and
//                    then on the PATH, or a path (relative to the program
//                    folder unless absolute)
//   <KEY>_ARGUMENTS  its arguments, split as a command line (blanks separate,
//                    double quotes group); %USER%, %PASSWORD% and %SHIFT%
//                    stand for the logged-in cashier's values
// A key not set takes the first of the default programs that is installed.
// The program is started with an argument list, never through a shell, and
// not waited for.
#include <QMap>
#include <QString>
#include <QStringList>

enum class TCompanion { SalesReporting, TimeManagement, ShutDown, Backup, TaskManager, OnScreenKeyboard };

inline const QString kCompanionSection = QStringLiteral("COMPANION PROGRAMS");

struct TCompanionSpec {
    QString Caption;             // the function as the cashier knows it
    QString Key;                 // the program's key; the arguments' key adds "_ARGUMENTS"
    QStringList DefaultPrograms; // tried in turn when the key is not set
    QString DefaultArguments;
};
TCompanionSpec CompanionSpec(TCompanion companion);

// What would be started, or why nothing can be.
struct TCompanionLaunch {
    QString Program; // the program's full path; empty when there is none
    QStringList Arguments;
    QString Problem; // for the cashier, naming the setting to change; empty when it can start
};
// Values for the place-holders, by name without the percent signs.
using TCompanionValues = QMap<QString, QString>;
TCompanionLaunch ResolveCompanion(TCompanion companion, const TCompanionValues &values = {});

// Starts the companion without waiting. When it is missing or cannot start,
// the cashier is told which setting to change, and the result is false.
bool StartCompanionProgram(TCompanion companion, const TCompanionValues &values = {});

// The touch dialogs' keyboard picture: the on-screen keyboard, started when
// it is there. Nothing starts, and nothing is said, when it is not: the
// keyboard is a convenience.
void StartOnScreenKeyboardQuietly();

// An outside program a [FRONT POS SETTING] key names (either slash; a
// relative path against the home), or its default: Program is empty when
// the key and the default are both empty (NotSet) or the file is not there
// (Missing names the path looked for).
inline const QString kEpayGatewayProgramKey = QStringLiteral("EPAY_GATEWAY_PROGRAM");   // the e-payment program
inline const QString kCardTerminalProgramKey = QStringLiteral("CARD_TERMINAL_PROGRAM"); // the card terminal's
struct TOutsideProgram {
    QString Program;
    bool NotSet = false;
    QString Missing;
};
TOutsideProgram OutsideProgramFromSetting(const QString &key, const QString &defaultPath);

// The report designer of [RECEIPT SETTING] "REPORT DESIGNER" (a bare name
// on the system's path, a path against the home) on a template file,
// waited for while the screens keep painting. False, with the user told
// why, when none is set up or it did not start.
bool RunReportDesigner(const QString &templateFile);
