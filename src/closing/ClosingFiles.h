#pragma once
// What the day end and the end of shift do alike with their readings once
// they are made: the texts they keep in files, the closing report on the
// receipt printer, the folders they make and the outside programs they
// start.
#include <QString>
#include <QStringList>
#include <exception>

namespace closing {

// The message of a failure as the cashier is told it.
QString FailureText(const std::exception &e);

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

// The closing text of the file on the receipt printer: no re-print heading,
// no copy heading, no logo, no question first. False when it was not
// printed (the printer has said why).
bool PrintClosingText(const QString &file);

} // namespace closing
