#pragma once
// The day's file of the chosen mall or airport sales interface, written
// once the day end has committed from what the close-out recorded: the Z
// reading's record lines and the file's name as the day end gave it.
//
// The folders the interfaces name are kept under the home: a folder setting
// with a drive ("C:\gatewaysales") stands for that folder under the home, a
// relative one is taken from the home. A folder is made only when the chosen
// interface writes into it. The file is written under a temporary name and
// takes its own name only when whole, so the upload that sends the folder's
// files never finds half a day. The reading's PDF that interface 1's
// landlord also takes is not written here: this library does not paint.
#include "closing/DayEndSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace closing {

// A folder of the interface settings (either slash, with or without a
// drive) as a folder under the home.
QString InterfaceHomeFolder(const QString &setting);

// Where the interface's file of the day goes: folder and name; an empty
// name for the interfaces that write no file (0, 10, 11 and unknown ones).
struct TInterfaceFile {
    QString folder, name;
    QString Path() const { return folder + QLatin1Char('/') + name; }
};
// zNumber is the counter's Z number before the day end advanced it; now
// gives the interfaces that put the time into the name their time.
TInterfaceFile InterfaceFileOf(int choice, const TDayEndSettings &settings, const QDate &closeDate, int zNumber,
                               const QString &counter, const QDateTime &now);

// What the close-out records for the interface output: the choice and the
// file's name, and the lines as one text.
QString InterfaceOutputParam(int choice, const QString &fileName);
// The same for the chosen interface of the settings, its file named now.
QString InterfaceOutputParam(const TDayEndSettings &settings, const QDate &closeDate, int zNumber,
                             const QString &counter);
QString InterfaceOutputText(const QStringList &lines);

// The recorded output done: the file written (its folder made), or for the
// gateway interfaces the gateway program of the home started with the close
// date ("Pgateway.exe -A -Ddd/MM/yyyy"); a missing program is told and the
// output counts as done. Raises "Cannot create " / "Cannot write " when the
// file cannot be made, and "Interface File Name Not Usable : " for a name
// that would leave its folder (a tenant code holding a slash).
void WriteInterfaceOutput(const TDayEndSettings &settings, const QString &param, const QString &text,
                          const QDate &closeDate);

} // namespace closing
