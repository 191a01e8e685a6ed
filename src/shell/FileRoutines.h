#pragma once
// What the closing runs, the stock screens and the setup do alike with
// files: the texts they keep, the folders they make, the names they build
// from codes and the outside programs they start.
#include <QString>
#include <QStringList>
#include <exception>

namespace files {

// The message of a failure as the cashier is told it.
QString FailureText(const std::exception &e);

// Store and counter codes go into file names (the audit roll, its archive):
// letters, digits, "-" and "_" only, so a code never reaches another folder.
bool IsSafeFileCode(const QString &code);

// Makes the folder with its parents; raises "Cannot create " + the folder
// when it cannot be made.
void MakeFolder(const QString &folder);

// Rewrites the file as a whole with the lines, each ended by CR LF; the old
// file stays as it was when the new one cannot be written whole. Raises
// "Cannot write " + the file and the reason.
void WriteTextFile(const QString &file, const QStringList &lines);

// A settings path (either slash) against the home.
QString SettingsPath(const QString &path);

// The e-payment program the closing runs start at their end: the sales
// screen's setting ([FRONT POS SETTING] EPAY_GATEWAY_PROGRAM, default
// "Epay/Epay.exe" under the home); empty when it is not there.
QString EpayProgram();

// An outside program the closing starts: an executable file, nothing else.
bool IsProgramFile(const QString &path);

} // namespace files
