#pragma once
// Whether a settings file on disk can be trusted before the program reads
// or writes it. Only what is clearly broken counts as damage:
//
// - not a regular file (a folder, a pipe, a device) or a file that cannot be
//   opened: nothing can be read from it, and a write would replace it;
// - a file larger than TIniFile::LargestFile (a runaway writer's; it would
//   take minutes and gigabytes to read);
// - a file of 0 bytes (a settings file is never written empty: a crash while
//   saving, or a copy that failed);
// - control bytes other than tab and line ends (NUL bytes of a file cut by a
//   power loss, binary junk, a UTF-16 text), a lone Ctrl-Z at the very end
//   excepted;
// - a line that is neither a "[SECTION]" header, a "KEY=value" line, a
//   comment (";" or "#") nor blank, as a line cut in the middle leaves it.
//
// A missing file is no damage: the program starts from the defaults.
// Latin-1 text, a UTF-8 byte-order mark, CR LF line ends and keys before the
// first section are all readable and are not damage.
#include <QDateTime>
#include <QString>

namespace IniCheck {

struct Damage {
    enum Kind { None, Unusable, Empty, BadLines };
    Kind kind = None;
    QString reason;    // for the cashier: "it is a folder", "line 7 and 2 more cannot be read"
    int firstLine = 0; // BadLines: first damaged line, counted from 1
    int lineCount = 0; // BadLines: how many lines are damaged
    explicit operator bool() const { return kind != None; }
};

Damage Check(const QString &fileName);

// Copies the file to "<name>.damaged-yyyyMMdd-HHmmss" beside it (a
// number is added when that name is taken) and returns the copy's path.
// Raises EPosError when no copy can be made.
QString KeepCopy(const QString &fileName, const QDateTime &now);

// Writes the file again without its damaged lines, keeping every readable
// line byte for byte, atomically. Raises EPosError when it cannot.
void DropBadLines(const QString &fileName);

} // namespace IniCheck
