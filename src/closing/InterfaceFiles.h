#pragma once
// The day's file of the chosen mall or airport sales interface, written
// once the day end has committed from what the close-out recorded: the Z
// reading's record lines and the file's name as the day end gave it.
//
// The folders the interfaces name are kept under the home: a folder setting
// with a drive ("C:\gatewaysales") stands for that folder under the home, a
// relative one is taken from the home. A folder is made only when the chosen
// interface writes into it. Every file of an interface folder is written
// under a hidden name ("." + name + ".part") and takes its own name only
// when whole, so the upload that sends the folder's files (it leaves hidden
// files alone) never finds half a day. Interface 1's landlord also takes the
// reading as a PDF, which the day-end screen paints (this library does not);
// interface 9's file goes as a zip archive.
#include "closing/DayEndSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class IDayEndView;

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

// The hidden name a file of an interface folder is written under until it
// is whole: "." + name + ".part" beside it.
QString InterfacePartPath(const QString &path);
// Gives the whole file at part its name, replacing a file of that name; the
// part is removed when that fails. Raises "Cannot write " + path.
void CommitInterfacePart(const QString &part, const QString &path);

// Interface 1's PDF of the reading beside its lines file: the lines file's
// name with "_ZRPT.pdf" in place of "_A.txt".
QString ClosingPdfName(const QString &linesName);

// The recorded output done: the file written (its folder made), or for the
// gateway interfaces the gateway program of the home started with the close
// date ("Pgateway.exe -A -Ddd/MM/yyyy"); a missing program is told and the
// output counts as done. Interface 1 first has the view paint the reading
// of readingFile into its PDF, and a PDF not made (the view has told why)
// leaves the output undone (EAbort) with no lines file; interface 9's file
// is archived (see ArchiveInterfaceCsv). Raises "Cannot create " /
// "Cannot write " when a file cannot be made, and "Interface File Name Not
// Usable : " for a name that would leave its folder (a tenant code holding
// a slash).
void WriteInterfaceOutput(const TDayEndSettings &settings, const QString &param, const QString &text,
                          const QDate &closeDate, IDayEndView &view, const QString &readingFile);

} // namespace closing
