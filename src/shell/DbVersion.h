#pragma once
// The front POS database's version and the built-in list of statements that
// bring an older database up to the version this program expects.
#include <QList>
#include <QString>
#include <functional>

class TDataSet;

// The program's version text and the database version it expects: the
// newer of the text's second piece ("0013") and the newest version of the
// update list.
QString ProgramVersionText();
QString ProgramDbVersion();
// M_VERSION of the version table, left-filled with "0" to four characters.
QString PaddedDbVersion(TDataSet &versionTable);
// True when the program expects a newer database (plain text comparison).
bool DatabaseOutOfDate(TDataSet &versionTable);
// The same on the back-end module's version table.
bool DatabaseOutOfDate();

struct TUpdateEntry {
    QString Version; // four digits
    QString Alias;   // database alias, trimmed
    QString Sql;
    // A query whose count is non-zero when the database has the change
    // already: the statement is then taken as done without being run.
    // Empty for the statements that always run.
    QString DoneWhen;
    bool Ticked = false;
};

// The built-in list, every entry ticked when it is newer than dbVersion.
QList<TUpdateEntry> UpdateEntries(const QString &dbVersion);

struct TUpdateResult {
    int Run = 0;        // ticked entries run
    int Failed = 0;     // of which failed
    QString VersionSet; // the version written, empty when none
};

// Runs the ticked entries in order, logging each as the update screen shows
// it. A statement that fails is reported and the run goes on; the stored
// version only advances over versions whose every ticked statement took
// effect, so a failed update is tried again next time.
TUpdateResult RunDatabaseUpdate(const QList<TUpdateEntry> &entries, const std::function<void(const QString &)> &log);
