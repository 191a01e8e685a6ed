/*
 * Brings a Firebird database up to the version the program expects, by running a built-in list of
 * version-stamped statements. UpdateEntries splits the list into entries and ticks those newer
 * than the stored version. RunDatabaseUpdate then runs the ticked ones in list order and writes
 * the new number back to Tmp_Version. DatabaseOutOfDate compares the same two versions beforehand,
 * taking the expected one from the list itself, so a newly added entry makes older databases count
 * as out of date. Versions are compared as text, which orders them rightly only while each has
 * four digits with leading zeros.
 */
#include "shell/DbVersion.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

namespace {

// version ^ alias ^ statement
const char *const kUpdateList[] = {
    "0012^DBData   ^ALTER TABLE MAS_PAYMENT ADD M_DEFAULT_VALUE D_DOUBLE",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_OPENMEMB_CODE D_CUSTCODE DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_OPENMEMB_NAME D_DESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_OPENMEMB_TYPE D_SHORTDESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTAMT_S D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTTAX_S D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTAMT_Z D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTTAX_Z D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTAMT_E D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTTAX_E D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTAMT_O D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_GSTTAX_O D_MONEY DEFAULT 0",
    "0012^DBData   ^ALTER TABLE POS_SALES ADD SALES_TRANSNO_RF D_SHORTDESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALESDTL ADD SDTL_OPENMEMB_CODE D_CUSTCODE DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALESDTL ADD SDTL_OPENMEMB_NAME D_DESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALESDTL ADD SDTL_OPENMEMB_TYPE D_SHORTDESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALESDTL ADD SDTL_TAXTRANS D_NCODE DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALESDTL ADD SDTL_TAXTYPE D_NCODE DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_SALESDTL ADD SDTL_TRANSNO_RF D_SHORTDESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_PAYMENT ADD PYMT_OPENMEMB_CODE D_CUSTCODE DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_PAYMENT ADD PYMT_OPENMEMB_NAME D_DESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_PAYMENT ADD PYMT_OPENMEMB_TYPE D_SHORTDESC DEFAULT ''",
    "0012^DBData   ^ALTER TABLE POS_PAYMENT ADD PYMT_TRANSNO_RF D_SHORTDESC DEFAULT ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERDESC D_DESC Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERADD1 D_ADDR Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERADD2 D_ADDR Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERADD3 D_ADDR Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERADD4 D_ADDR Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERTEL D_PTC Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERPTC D_PTC Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERREGNO D_DESC Default ''",
    "0013^DBData   ^ALTER TABLE POS_SALES ADD SALES_CUSTOMERGSTNO D_DESC Default ''",
    // A refund's reference to its receipt (store|terminal|receipt no.) needs
    // room for the longest store and terminal codes and a receipt number.
    "0014^DBData   ^ALTER TABLE POS_SALES ALTER COLUMN SALES_TRANSNO_RF TYPE VARCHAR(40)",
    "0014^DBData   ^ALTER TABLE POS_SALESDTL ALTER COLUMN SDTL_TRANSNO_RF TYPE VARCHAR(40)",
    "0014^DBData   ^ALTER TABLE POS_PAYMENT ALTER COLUMN PYMT_TRANSNO_RF TYPE VARCHAR(40)",
    // A suspended sale paid in full becomes a finished sale of its own.
    "0015^DBData   ^CREATE OR ALTER PROCEDURE PRCSETCOMPLETED (\n"
    "  ISTORE VARCHAR(6), ICTRNO VARCHAR(6), ITRANSNO INTEGER, IEXCLUSIVEFLAG VARCHAR(1), ISTATUS VARCHAR(2))\n"
    "RETURNS (OROWS INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "  IF (COALESCE(:IEXCLUSIVEFLAG, 'F') = 'T' AND COALESCE(:ISTATUS, '') = '') THEN\n"
    "  BEGIN\n"
    "    UPDATE POS_SALES SET SALES_COMPLETE = 'T',\n"
    "                         SALES_STATUS = CASE WHEN SALES_STATUS = 'SP' THEN 'NS' ELSE SALES_STATUS END\n"
    "     WHERE SALES_STORE = :ISTORE AND SALES_CTRNO = :ICTRNO AND SALES_TRANSNO = :ITRANSNO;\n"
    "    OROWS = ROW_COUNT;\n"
    "    UPDATE POS_SALESDTL SET SDTL_STATUS = 'NS'\n"
    "     WHERE SDTL_STORE = :ISTORE AND SDTL_CTRNO = :ICTRNO AND SDTL_TRANSNO = :ITRANSNO AND SDTL_STATUS = 'SP';\n"
    "    UPDATE POS_SUBDTL SET SD_STATUS = 'NS'\n"
    "     WHERE SD_STORE = :ISTORE AND SD_CTRNO = :ICTRNO AND SD_TRANSNO = :ITRANSNO AND SD_STATUS = 'SP';\n"
    "    UPDATE POS_PAYMENT SET PYMT_STATUS = 'NS'\n"
    "     WHERE PYMT_STORE = :ISTORE AND PYMT_CTRNO = :ICTRNO AND PYMT_TRANSNO = :ITRANSNO AND PYMT_STATUS = 'SP';\n"
    "  END\n"
    "  ELSE\n"
    "  BEGIN\n"
    "    UPDATE POS_SALES SET SALES_COMPLETE = 'T'\n"
    "     WHERE SALES_STORE = :ISTORE AND SALES_CTRNO = :ICTRNO AND SALES_TRANSNO = :ITRANSNO\n"
    "       AND (COALESCE(:IEXCLUSIVEFLAG, 'F') <> 'T' OR SALES_STATUS = :ISTATUS);\n"
    "    OROWS = ROW_COUNT;\n"
    "  END\n"
    "END",
};

// The changes since: each is taken as done, without running it, when the
// database has it already (see DoneWhen), so a database made by newer
// scripts than its stored version, or one whose update was cut short, takes
// the list again without an error. Procedures are created or altered whole.
const char *const kCheckedUpdateList[] = {
    "",
};

// The query that finds the change of a statement already made: a table or
// index created, a column added, renamed or dropped.
QString DoneWhen(const QString &sql) {
    // A statement that fits none of these patterns, such as ALTER COLUMN ... TYPE or a procedure,
    // gets an empty query and is run whenever it is ticked.
    const auto opts = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)"), opts);
    // The repeated group skips any mix of UNIQUE and ASC or DESC words, so "CREATE UNIQUE
    // DESCENDING INDEX IX1 ON T (A)" captures IX1.
    static const QRegularExpression createIndex(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+|ASC\\w*\\s+|DESC\\w*\\s+)*INDEX\\s+(\\w+)"), opts);
    // The blank required after the name means that a type has to follow it.
    static const QRegularExpression addColumn(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(\\w+)\\s"),
                                              opts);
    static const QRegularExpression renameColumn(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ALTER\\s+(?:COLUMN\\s+)?(\\w+)\\s+TO\\s+(\\w+)\\s*$"), opts);
    // The end anchor keeps out statements that drop more than one column or something other than a
    // column: "ALTER TABLE T DROP CONSTRAINT C" has two words after DROP and does not match.
    static const QRegularExpression dropColumn(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+DROP\\s+(\\w+)\\s*$"),
                                               opts);
    const QString column = QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' "
                                          "and RDB$FIELD_NAME = '%2'");
    // RDB$DATABASE holds exactly one row, so this counts 1 when the column is gone and 0 while it
    // is still there. That keeps the rule that a non-zero count means done, for changes that take
    // a name away.
    const QString noColumn =
        QStringLiteral("select count(*) from RDB$DATABASE where not exists (select 1 from "
                       "RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' and RDB$FIELD_NAME = '%2')");
    // Names are put in upper case before they go into the query, because Firebird stores unquoted
    // names that way and the system tables are compared by exact text.
    QRegularExpressionMatch m;
    if ((m = createTable.match(sql)).hasMatch())
        return QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'")
            .arg(m.captured(1).toUpper());
    if ((m = createIndex.match(sql)).hasMatch())
        return QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = '%1'")
            .arg(m.captured(1).toUpper());
    // A rename is judged by its old name, the second capture: once that column is gone the change
    // counts as made.
    if ((m = renameColumn.match(sql)).hasMatch()) return noColumn.arg(m.captured(1).toUpper(), m.captured(2).toUpper());
    if ((m = dropColumn.match(sql)).hasMatch()) return noColumn.arg(m.captured(1).toUpper(), m.captured(2).toUpper());
    if ((m = addColumn.match(sql)).hasMatch()) return column.arg(m.captured(1).toUpper(), m.captured(2).toUpper());
    return QString();
}

// The table and column an "ALTER TABLE t ADD c ..." statement adds.
bool AddedColumn(const QString &sql, QString *table, QString *column) {
    // On a match the outputs are in upper case, ready for ColumnExists: "ALTER TABLE MAS_PAYMENT
    // ADD M_DEFAULT_VALUE D_DOUBLE" gives MAS_PAYMENT and M_DEFAULT_VALUE. Without a match both
    // are left untouched.
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(\\w+)\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    if (!m.hasMatch()) return false;
    *table = m.captured(1).toUpper();
    *column = m.captured(2).toUpper();
    return true;
}

// Expects both names in upper case, as the catalogue holds them. A failing query raises
// EDatabaseError, which the caller has to catch.
bool ColumnExists(TDatabase &db, const QString &table, const QString &column) {
    return db.SelectValue(QStringLiteral("select count(*) from RDB$RELATION_FIELDS "
                                         "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?"),
                          {table, column})
               .toInt() > 0;
}

QString Now() { return Clock::Now().toString(QStringLiteral("HH:mm:ss")); }

} // namespace

// The second piece is the lowest database version ProgramDbVersion can return, so changing it can
// also change which databases count as out of date.
QString ProgramVersionText() { return QStringLiteral("10.13.93.3"); }

// Starts from the second piece of the version text, "13" padded to "0013", and raises it to the
// highest version found in the list; the 0015 entry takes it to at least "0015".
QString ProgramDbVersion() {
    // The version text names the release; the update list may go beyond it
    // with changes of this program's own, and a database is only up to date
    // when it has every one of them.
    QString version = PadLeft(GetToken(ProgramVersionText(), QStringLiteral("."), 1), 4, QStringLiteral("0"));
    // The argument only decides the ticks, which are not looked at here: entries of all versions
    // take part in the search.
    for (const TUpdateEntry &e : UpdateEntries(version))
        if (QString::compare(e.Version, version) > 0) version = e.Version;
    return version;
}

// A closed or empty table gives "0000", so every entry with a higher version counts as newer. A
// stored 13 gives "0013". Reading moves the table to its first record.
QString PaddedDbVersion(TDataSet &versionTable) {
    QString v;
    if (versionTable.Active() && !versionTable.IsEmpty()) {
        versionTable.First();
        v = versionTable.FieldByName(QStringLiteral("M_VERSION"))->AsString().trimmed();
    }
    return PadLeft(v, 4, QStringLiteral("0"));
}

bool DatabaseOutOfDate(TDataSet &versionTable) {
    return QString::compare(ProgramDbVersion(), PaddedDbVersion(versionTable)) > 0;
}

bool DatabaseOutOfDate() {
    // Without the back-end module there is nothing to compare, so no update is called for. This
    // differs from a module whose version table is closed, which reads as "0000".
    if (!dmFBackEnd) return false;
    return DatabaseOutOfDate(dmFBackEnd->DB_VERSION);
}

// Returns the whole list, ticked or not, with the plain entries before the checked ones. With
// dbVersion "0013" the 0014 and 0015 entries are ticked, while those of 0012 and 0013 are not.
QList<TUpdateEntry> UpdateEntries(const QString &dbVersion) {
    QList<TUpdateEntry> list;
    auto add = [&](const char *text, bool checked) {
        const QString t = QString::fromUtf8(text);
        if (t.isEmpty()) return;
        TUpdateEntry e;
        // The pieces are separated by "^", so a statement must not contain that character itself;
        // it also serves as the script terminator when a procedure is run. The alias is padded
        // with blanks in the list and has to be trimmed before it can be looked up.
        e.Version = GetToken(t, QStringLiteral("^"), 0);
        e.Alias = GetToken(t, QStringLiteral("^"), 1).trimmed();
        e.Sql = GetToken(t, QStringLiteral("^"), 2);
        if (checked) e.DoneWhen = DoneWhen(e.Sql);
        e.Ticked = QString::compare(e.Version, dbVersion) > 0;
        list << e;
    };
    for (const char *text : kUpdateList) add(text, false);
    for (const char *text : kCheckedUpdateList) add(text, true);
    return list;
}

// Each statement has its own error handling, so one failure does not stop those after it.
// Statements above a failed version may already have taken effect and will be ticked again next
// time. A new entry must therefore bear being run twice, as CREATE OR ALTER does, or be recognised
// as done by its DoneWhen query or by the column check below.
TUpdateResult RunDatabaseUpdate(const QList<TUpdateEntry> &entries, const std::function<void(const QString &)> &log) {
    TUpdateResult result;
    QString lastLabel;
    // Kept as the lowest failed version rather than the first one met, so it holds even if the
    // list is not sorted by version.
    QString blockedFrom; // first version with an entry that did not take effect
    int n = 0;
    for (const TUpdateEntry &e : entries) {
        if (e.Ticked) {
            ++n;
            ++result.Run;
            const QString label = e.Version.leftJustified(16, QLatin1Char('.'));
            lastLabel = label;
            if (log) log(Now() + QStringLiteral(" Updating (") + QString::number(n) + QStringLiteral(") ") + label);
            TDatabase *db = TDatabase::FindByAlias(e.Alias);
            bool done = false, already = false;
            QString error;
            try {
                // Raised inside the try so that an unknown alias is reported and counted like any
                // failed statement.
                if (!db) throw EDatabaseError(QStringLiteral("Unknown database alias '%1'").arg(e.Alias));
                already = !e.DoneWhen.isEmpty() && db->SelectValue(e.DoneWhen).toInt() > 0;
                if (already) {
                    // The database has the change already.
                } else if (e.Sql.contains(QStringLiteral("PROCEDURE"), Qt::CaseInsensitive) ||
                           e.Sql.contains(QStringLiteral("TRIGGER"), Qt::CaseInsensitive)) {
                    // A procedure body holds ";" and named variables: it goes
                    // to the engine whole, as a script with its own terminator.
                    db->RunScript(QStringLiteral("SET TERM ^ ;\n") + e.Sql + QStringLiteral("^\nSET TERM ; ^\n"));
                } else {
                    db->ExecSQL(e.Sql);
                }
                done = true;
            } catch (const EDatabaseError &err) {
                error = err.Message();
                // A column that is already there is what the statement wanted.
                QString table, column;
                // Only for added columns can an error still end as done. If the column check fails
                // as well, done stays false and the entry counts as failed.
                if (db && AddedColumn(e.Sql, &table, &column)) {
                    try {
                        done = ColumnExists(*db, table, column);
                    } catch (const EDatabaseError &) {}
                }
            }
            // The error is logged and shown even when the column turned out to be there; in that
            // case it is just not counted as a failure.
            if (!error.isEmpty()) {
                if (log) log(QStringLiteral("         Error    (") + QString::number(n) + QStringLiteral(") ") + label);
                ui::MessageBox(error + QLatin1Char('\r') + e.Sql, ui::MsgType::Error);
            }
            if (!done) {
                ++result.Failed;
                if (blockedFrom.isEmpty() || QString::compare(e.Version, blockedFrom) < 0) blockedFrom = e.Version;
            }
            // Entries found already present skip the pause, since nothing was run for them.
            if (!already) QThread::msleep(150);
        }
        // Lets the window repaint and show the new log lines between statements, as the loop runs
        // on the calling thread.
        QCoreApplication::processEvents();
    }
    // Reads result by reference at the time of the call, so a failure while writing the version
    // also turns the closing message into "not completed".
    auto finish = [&] {
        if (result.Failed == 0) {
            if (log) log(QStringLiteral("Updating [COMPLETED]"));
            ui::MessageBox(QStringLiteral("[UPDATE] completed !"), ui::MsgType::Information);
        } else {
            if (log) log(QStringLiteral("Updating [NOT COMPLETED]"));
            ui::MessageBox(QStringLiteral("[UPDATE] not completed: %1 statement(s) failed !").arg(result.Failed),
                           ui::MsgType::Error);
        }
        return result;
    };
    // With nothing ticked there is no version to write; the run still ends with the "completed"
    // message.
    if (result.Run == 0) return finish();

    // Advance to the newest ticked version below the first one that failed.
    QString target;
    // Example: with 0013, 0014 and 0015 ticked and a failure in 0014, the target is 0013, even if
    // all of 0015 succeeded. The next run then ticks 0014 and 0015 again.
    for (const TUpdateEntry &e : entries)
        if (e.Ticked && (blockedFrom.isEmpty() || QString::compare(e.Version, blockedFrom) < 0) &&
            QString::compare(e.Version, target) > 0)
            target = e.Version;
    // Empty when the lowest ticked version itself had a failure; the stored version then stays as
    // it was.
    if (target.isEmpty()) return finish();
    // This text is only for the log and the error box. The statement that runs binds the version
    // as a number, so "0013" is stored as 13 and PaddedDbVersion restores the zeros when reading
    // it.
    const QString sql = QStringLiteral("Update Tmp_Version Set M_VERSION=") + target.left(4);
    try {
        if (!dmFBackEnd) throw EDatabaseError(QStringLiteral("The front POS database is not open"));
        dmFBackEnd->DBGavo.ExecSQL(QStringLiteral("Update Tmp_Version Set M_VERSION = ?"), {target.left(4).toInt()});
        // Set as soon as the write has succeeded, so it stays filled even if reopening the version
        // table below fails.
        result.VersionSet = target.left(4);
        // The open table would still hold the old number; reopening it lets DatabaseOutOfDate see
        // the new one.
        dmFBackEnd->DB_VERSION.Close();
        dmFBackEnd->DB_VERSION.Open();
    } catch (const EDatabaseError &err) {
        if (log) log(Now() + QStringLiteral(" Error    (") + sql + QStringLiteral(") ") + lastLabel);
        ui::MessageBox(err.Message() + QLatin1Char('\r') + sql, ui::MsgType::Error);
        ++result.Failed;
    }
    return finish();
}
