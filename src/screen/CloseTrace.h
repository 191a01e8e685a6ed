#pragma once
// The trace of the sales screen's close: the close query and the close
// handler append one line per step to Log/TraceLog.Txt in the program
// folder, so a close that stops half-way shows the step it reached. The
// main menu deletes the file at start; here it is only ever appended to.
#include <QString>

namespace screen {

// The trace file: Log/TraceLog.Txt in the program folder; empty while no
// program folder is known.
QString CloseTraceFile();

// Appends the step's line (no time stamp) and CR LF, creating Log/ when
// missing. A trace that cannot be written is noted in the program's log and
// otherwise ignored: it never stops or fails the close.
void WriteCloseTrace(const QString &step);

} // namespace screen
