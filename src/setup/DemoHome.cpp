/*
 * Builds a program home for demonstration use: ten databases, live and training, and the settings
 * files that point to them. Make walks the database list, creates the missing files from the
 * scripts built into the program, and writes the settings at the end. Each database grows under a
 * temporary name and is renamed when complete. Existing databases and existing settings keys are
 * kept, so Make can be called again on a home that was left half done. An error from a database
 * stops the run before any settings are written.
 */
#include "setup/DemoHome.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DemoHome {

// Each kind stands twice, once for the live and once for the training file, so both get the same
// schema. The kind also names the scripts: "stock" runs stock.sql and then demo/stock.sql. The
// paths are relative to the home and must agree with the ones WriteSettings puts in the settings
// files.
QList<DatabaseSpec> Databases() {
    return {
        {QStringLiteral("frontpos"), QStringLiteral("Data/FRONTPOS.FDB"), true},
        {QStringLiteral("frontpos"), QStringLiteral("Data/TRAINING.FDB"), true},
        {QStringLiteral("app"), QStringLiteral("Office/POSAPP.FDB"), true},
        {QStringLiteral("sys"), QStringLiteral("Office/POSSYS.FDB"), true},
        {QStringLiteral("stock"), QStringLiteral("Office/POSSTK.FDB"), true},
        {QStringLiteral("history"), QStringLiteral("Office/POSHIS.FDB"), true},
        {QStringLiteral("app"), QStringLiteral("Office/TRAINAPP.FDB"), true},
        {QStringLiteral("sys"), QStringLiteral("Office/TRAINSYS.FDB"), true},
        {QStringLiteral("stock"), QStringLiteral("Office/TRAINSTK.FDB"), true},
        {QStringLiteral("history"), QStringLiteral("Office/TRAINHIS.FDB"), true},
    };
}

// Reads a script from the program's resources as UTF-8. A script that is not there and one that is
// empty both give an empty text, and the caller decides whether that is an error.
QString ScriptText(const QString &name) {
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Looks at the settings file alone; the databases are not checked.
bool Exists(const QString &home) { return QFile::exists(QDir(home).filePath(QStringLiteral("VEVU.ini"))); }

// True means the file was created, false that it was there already and was left untouched.
// Failures while the scripts run or at the rename are thrown, after the temporary file is removed.
bool CreateDatabase(const QString &path, const QString &kind, bool demoData) {
    if (QFile::exists(path)) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString partial = path + QStringLiteral(".part");
    // A run that was cut off may have left its temporary file; creation has to start from nothing.
    QFile::remove(partial);
    TDatabase::CreateDatabaseFile(partial, QStringLiteral("SYSDBA"), QString());
    try {
        // The connection is declared inside the try block, so it is destroyed before the handler
        // below deletes the file it was using.
        TDatabase db(QStringLiteral("DEMO-") + kind);
        db.SetParam(QStringLiteral("SERVER NAME"), partial);
        db.Open();
        // The shared domains come first, since a domain has to exist before a column can be
        // declared with it.
        db.RunScript(ScriptText(QStringLiteral("domains.sql")), QStringLiteral("domains.sql"));
        const QString ddl = kind + QStringLiteral(".sql");
        const QString text = ScriptText(ddl);
        // A kind without a schema script is an error, while a missing demo script further down
        // only leaves the tables without demo rows.
        if (text.isEmpty()) throw EPosError(QStringLiteral("No database script for %1").arg(kind));
        db.RunScript(text, ddl);
        if (demoData) {
            const QString demo = QStringLiteral("demo/") + kind + QStringLiteral(".sql");
            const QString demoText = ScriptText(demo);
            if (!demoText.isEmpty()) db.RunScript(demoText, demo);
        }
        // The database is closed before the rename below, as Windows does not rename a file that
        // is held open.
        db.Close();
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // Only a complete database takes the real name, so an interrupted run
    // starts that database again instead of leaving half a schema behind.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw EPosError(QStringLiteral("Cannot create database file %1").arg(path));
    }
    return true;
}

namespace {

// Writes a key only when the file does not have it yet.
void Default(TIniFile &ini, const QString &section, const QString &key, const QString &value) {
    if (!ini.ValueExists(section, key)) ini.WriteString(section, key, value);
}

// Makes the folders, then fills in the keys that are absent from the four settings files. Values
// changed since an earlier run stay as they are.
void WriteSettings(const QString &home) {
    QDir dir(home);
    const QString office = dir.filePath(QStringLiteral("Office"));
    QDir().mkpath(office);
    QDir().mkpath(dir.filePath(QStringLiteral("Log")));
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));

    TIniFile vevu(dir.filePath(QStringLiteral("VEVU.ini")));
    const QString reg = QStringLiteral("DATABASE REGISTRATION");
    Default(vevu, reg, QStringLiteral("FRONT_POS_RUNNING_MODE"), QStringLiteral("C"));
    Default(vevu, reg, QStringLiteral("FRONT_POS_APPLICATION_FILE"), dir.filePath(QStringLiteral("Data/FRONTPOS.FDB")));
    Default(vevu, reg, QStringLiteral("FRONT_POS_TRAINING_FILE"), dir.filePath(QStringLiteral("Data/TRAINING.FDB")));
    Default(vevu, reg, QStringLiteral("FRONT_POS_SERVER_NAME"), QString());
    Default(vevu, reg, QStringLiteral("OFFICE_DATABASE_SERVER"), QStringLiteral("LOCAL"));
    Default(vevu, reg, QStringLiteral("OFFICE_LOCAL_SETUP_FILE"), QDir(office).filePath(QStringLiteral("Setup.ini")));
    Default(vevu, reg, QStringLiteral("OFFICE_REGISTER_FILE"), QStringLiteral("Register.ini"));
    Default(vevu, reg, QStringLiteral("OFFICE_SETUP_FILE"), QStringLiteral("Setup.ini"));
    Default(vevu, reg, QStringLiteral("USE REMOTE REDEEM"), QStringLiteral("0"));

    TIniFile regIni(QDir(office).filePath(QStringLiteral("Register.ini")));
    Default(regIni, QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_NAME"), QStringLiteral("GAVO DEMO MART"));
    Default(regIni, QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_REG"), QStringLiteral("(REG 0000001-X)"));
    const QString db = QStringLiteral("DATABASE");
    Default(regIni, db, QStringLiteral("DATABASE_SERVER"), QStringLiteral("LOCAL"));
    Default(regIni, db, QStringLiteral("DEFAULT"), QStringLiteral("C"));
    // Key and file name come from the same word: POSAPP gives the key POSAPP_FILE and the file
    // Office/POSAPP.FDB. The words must match the file names listed in Databases(), or the
    // settings point to files that are not created.
    for (const char *k : {"POSAPP", "POSSYS", "POSSTK", "POSHIS"})
        Default(regIni, db, QString::fromLatin1(k) + QStringLiteral("_FILE"),
                QDir(office).filePath(QString::fromLatin1(k) + QStringLiteral(".FDB")));
    for (const char *k : {"TRAINAPP", "TRAINSYS", "TRAINSTK", "TRAINHIS"})
        Default(regIni, db, QString::fromLatin1(k) + QStringLiteral("_FILE"),
                QDir(office).filePath(QString::fromLatin1(k) + QStringLiteral(".FDB")));
    Default(regIni, db, QStringLiteral("STOCK_PHOTO_LOADSAVE"), QStringLiteral("GDB"));
    Default(regIni, db, QStringLiteral("USERNAME"), QStringLiteral("SYSDBA"));

    TIniFile setup(QDir(office).filePath(QStringLiteral("Setup.ini")));
    Default(setup, QStringLiteral("GENERAL"), QStringLiteral("QTY_PICTURE"), QStringLiteral("#0"));
    Default(setup, QStringLiteral("GENERAL"), QStringLiteral("AMT_PICTURE"), QStringLiteral("#0.00"));
    Default(setup, QStringLiteral("GENERAL"), QStringLiteral("COS_PICTURE"), QStringLiteral("#0.00"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("CUST_CALCULATE"), QStringLiteral("Y"));
    Default(setup, QStringLiteral("POS"), QStringLiteral("POINT_CALCULATION"), QStringLiteral("0"));

    // The main settings file: this PC is counter C01 of the demo store, the
    // cashier types an ID (no card reader), and the TOV log is kept. The
    // program writes its other defaults back on first read.
    TIniFile kelv(dir.filePath(QStringLiteral("Kelv.ini")));
    Default(kelv, QStringLiteral("TERMINAL SETTING"), QStringLiteral("STORE / TERMINAL / DESCRIPTION"),
            QStringLiteral("S01,C01,COUNTER 1,POS,GAVO DEMO MART"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("SELECT COUNTER ON STARTUP"), QStringLiteral("0"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("LOGIN_SCREEN"), QStringLiteral("ID"));
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("Enable TOV_Log"), QStringLiteral("1"));
    // The Log folder for this file was made at the top of this function.
    Default(kelv, QStringLiteral("FRONT POS SETTING"), QStringLiteral("TOV_Log FileName"),
            dir.filePath(QStringLiteral("Log/TOV.txt")));
}

} // namespace

// Databases that were finished before an error remain, and the next call goes on with the ones
// still missing.
void Make(const QString &home, const std::function<void(const QString &)> &progress) {
    QDir dir(home);
    if (!QDir().mkpath(home)) throw EPosError(QStringLiteral("Cannot create the program folder %1").arg(home));
    for (const auto &spec : Databases()) {
        const QString path = dir.filePath(spec.fileName);
        // Tested here as well as in CreateDatabase, so that progress is reported only for
        // databases about to be created.
        if (QFile::exists(path)) continue;
        // The callback is optional; calling an empty std::function would throw.
        if (progress) progress(QStringLiteral("Creating database %1").arg(spec.fileName));
        CreateDatabase(path, spec.kind, spec.demoData);
    }
    // Settings last: their presence marks a finished home.
    WriteSettings(home);
}

} // namespace DemoHome
