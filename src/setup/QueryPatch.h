#pragma once
// SQL patch files for the front POS database, kept in the program folder's
// "Querypatch/". A statement spreads over one or more lines and ends at a
// line that is exactly "---"; other lines are trimmed; what follows the last
// "---" never runs. All statements of a run go in one transaction: the first
// that fails rolls the whole run back and is named. Each run, committed or
// rolled back, leaves a line on the audit roll with the user, the file and
// the SHA-256 of the text run.
#include <QString>
#include <QStringList>

struct TTillContext;

class TQueryPatch {
public:
    explicit TQueryPatch(const TTillContext &till);

    // The program folder followed by "Querypatch/".
    QString Folder() const;
    // Makes the folder with its missing parents; raises EPosError
    // "Cannot Create " + the folder when it cannot.
    void MakeFolder() const;
    // The names of the plain files in the folder, sorted; empty when the
    // folder is missing.
    QStringList FileNames() const;
    // The lines of a file listed by FileNames. Anything else (a path, "..",
    // a folder) raises EPosError, so only the folder's own files are read.
    QStringList LoadFile(const QString &name) const;

    // The statements of the lines: each the trimmed lines before a "---"
    // line, joined by line breaks.
    static QStringList Statements(const QStringList &lines);

    struct TOutcome {
        bool Committed = false;
        int Count = 0;        // statements of the text
        int FailedNumber = 0; // 1-based number of the statement that failed
        QString FailedStatement;
        QString Error;      // the database's message
        QString Checksum;   // SHA-256 (hex) of the text run
        QString AuditError; // why the audit roll's line was not written
    };
    // Runs the statements of the text on the front POS database in one
    // transaction. file names where the text came from, for the audit roll.
    TOutcome Run(const QString &file, const QString &text);

private:
    const TTillContext &m_till;
};
