/*
 * Opens and closes the till's databases and loads the settings that depend on them. The
 * constructor binds each query, table and stored procedure to a database name and reads the front
 * POS login from the application ini. ConnectDatabases then works in a chain: that ini leads to
 * the front POS database and to the folder of Register.ini and Setup.ini, and Register.ini leads
 * to the four other databases. Results go into this object, SysSettings() and, when it exists,
 * SysUtil. The first connection that fails ends the chain, and interrupted transactions are
 * resolved only once all five databases are open.
 */
#include "shell/dm_FBackend.h"

#include <QDebug>

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/SettingsFileWrite.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/PasswordKeys.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

// Set by the constructor to the newest instance, and null while there is none.
TdmFBackEnd *dmFBackEnd = nullptr;

namespace {

const QString kRegistration = QStringLiteral("DATABASE REGISTRATION");
// The stock database password of the suite: kept as the settings' default.
const QString kDefaultDbPassword = QStringLiteral("plumacorn");

// A stored password other than the default is kept scrambled.
QString StoredPassword(const TIniFile &ini, const QString &section) {
    // A missing entry reads as the default, so it takes the plain return below and is never put
    // through the decoder.
    const QString stored = ini.ReadString(section, QStringLiteral("PASSWORD"), kDefaultDbPassword);
    if (stored == kDefaultDbPassword) return stored;
    try {
        return DecodePassword(stored, kDbPasswordKey);
    } catch (const EPosError &) {
        return stored; // not scrambled text: the connection reports the failure
    }
}

// The folder of a file with exactly one slash at its end, so a file name can be appended directly:
// "/srv/office/Setup.ini" gives "/srv/office/", "/Setup.ini" gives "/", and a bare "Setup.ini"
// gives "./".
QString FolderOf(const QString &file) {
    QString f = QFileInfo(file).path();
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

} // namespace

// Counts the characters after the last dot: "#0.00" has 5 characters with its dot at index 2, so 5
// - 2 - 1 = 2; "#0" has no dot and gives 0. Whatever follows the dot is counted, digit place or
// not, so a picture must come here without a suffix.
int DecimalsOfPicture(const QString &picture) {
    const int dot = int(picture.lastIndexOf(QLatin1Char('.')));
    if (dot < 0) return 0;
    return int(picture.size()) - dot - 1;
}

// Sets up names and SQL but opens none of the five main databases; that is left to
// ConnectDatabases. The login is read first because the e-payment database at the end uses it too.
TdmFBackEnd::TdmFBackEnd() {
    dmFBackEnd = this;
    if (SysUtil) SysUtil->UpdateCustomerBalance = true;
    const QString vevuPath = SysUtil ? SysUtil->AppsIni : AppFile(QStringLiteral("VEVU.ini"));
    TIniFile vevu(vevuPath);
    UseRemoteRedeem = vevu.ReadBool(kRegistration, QStringLiteral("USE REMOTE REDEEM"), false);
    FrontPosUser = vevu.ReadString(kRegistration, QStringLiteral("USERNAME"), QStringLiteral("SYSDBA"));
    FrontPosPassword = StoredPassword(vevu, kRegistration);
    // Without this ini file the setting is not read, and SaveAuditToFile keeps its initial value.
    if (SysSettings().Paths.KelvIniFile)
        SaveAuditToFile = KelvBool(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SAVE_AUDITTRAIL_EOD"), false);

    qryTempGavSys.DatabaseName = QStringLiteral("dbGavSys");
    qryTempGavSys.SetSQL(QStringLiteral("Select * from Mas_Store where m_Default = 'T'"));
    for (TQuery *q : {&qryTempGavo, &qryTempGavo1, &qryTempGavo2}) q->DatabaseName = QStringLiteral("DBData");
    for (TQuery *q : {&qryTempGavStk, &qryTempGavStk1, &qryStkCosting, &qryStk})
        q->DatabaseName = QStringLiteral("dbGavStk");
    qryTempApp.DatabaseName = QStringLiteral("dbGavApp");
    // Both counter queries look up one counter by store and code, so :cStore and :cCode must be
    // given values before either is opened.
    for (TQuery *q : {&qryCounter, &qryAudit}) {
        q->DatabaseName = QStringLiteral("DBData");
        q->SetSQL(QStringList{QStringLiteral("Select * from Pos_Counter "),
                              QStringLiteral("Where Ctr_Store = :cStore "), QStringLiteral("and Ctr_Code = :cCode ")});
    }
    qryAudit.UpdateTable = QStringLiteral("POS_COUNTER");
    spUpdTerminal.DatabaseName = QStringLiteral("DBData");
    spUpdTerminal.StoredProcName = QStringLiteral("PRCSETTERMINAL");
    spClearPromotion.DatabaseName = QStringLiteral("DBData");
    spClearPromotion.StoredProcName = QStringLiteral("PRC_CLEAR_PROMOTION");
    tblPlu.DatabaseName = QStringLiteral("dbGavApp");
    tblPlu.TableName = QStringLiteral("MAS_STOCK");
    qryMasPayment.DatabaseName = QStringLiteral("dbGavApp");
    tblMasLocPymt.DatabaseName = QStringLiteral("DBData");
    tblMasLocPymt.TableName = QStringLiteral("MAS_PAYMENT");
    tblMasLocPymt.SetCachedUpdates(true);
    DB_VERSION.DatabaseName = QStringLiteral("DBData");
    DB_VERSION.TableName = QStringLiteral("TMP_VERSION");
    qryHis.DatabaseName = QStringLiteral("DBPosCtr");
    qrySys.DatabaseName = QStringLiteral("dbGavSys");

    // The e-payment reconciliation file opens only when it is there.
    const QString epay = AppFile(QStringLiteral("Epay/EPAY.FDB"));
    DBEpay.Params = {QStringLiteral("SERVER NAME=") + epay, QStringLiteral("USER NAME=") + FrontPosUser,
                     QStringLiteral("PASSWORD=") + FrontPosPassword};
    if (QFile::exists(epay)) {
        // A failure here is shown and construction goes on, so the till can start without the
        // reconciliation file.
        try {
            DBEpay.Open();
        } catch (const EDatabaseError &e) {
            ui::MessageBox(QStringLiteral("Epay\\EPAY.FDB") + QStringLiteral("\n\r") + e.Message(), ui::MsgType::Error);
        }
    }
}

// DBEpay is closed separately because DisconnectAll leaves it out. The global pointer is cleared
// only if it still names this object; a newer instance that has taken it over stays reachable.
TdmFBackEnd::~TdmFBackEnd() {
    DisconnectAll();
    DBEpay.Close();
    if (dmFBackEnd == this) dmFBackEnd = nullptr;
}

// Closes the datasets before the databases they read through. DBEpay is not in either list, so a
// reconnect by ConnectDatabases leaves it open. A new dataset on one of these databases belongs in
// the list as well.
void TdmFBackEnd::DisconnectAll() {
    for (TDataSet *ds : std::initializer_list<TDataSet *>{
             &qryTempGavSys,  &qryTempGavo,   &qryTempGavo1,     &qryTempGavo2, &qryTempGavStk,
             &qryTempGavStk1, &qryStkCosting, &qryStk,           &qryTempApp,   &qryCounter,
             &qryAudit,       &spUpdTerminal, &spClearPromotion, &tblPlu,       &qryMasPayment,
             &tblMasLocPymt,  &DB_VERSION,    &qryHis,           &qrySys,       &qryBlank})
        ds->Close();
    for (TDatabase *db : {&dbGavAppData, &dbGavSysData, &dbGavStkData, &DBGavo, &dbFrontPosCtr}) db->Close();
}

// Asks the five databases themselves instead of m_connected, so the answer is true only while
// every one of them is open. DBEpay does not count.
bool TdmFBackEnd::DatabasesConnected() const {
    return DBGavo.Connected() && dbGavAppData.Connected() && dbGavSysData.Connected() && dbGavStkData.Connected() &&
           dbFrontPosCtr.Connected();
}

// Reopens one database with the given login and location. On a database error it tells the user,
// clears m_connected and returns false, which callers take as the signal to stop; other exceptions
// pass through. It never sets m_connected to true, so a later success cannot hide an earlier
// failure.
bool TdmFBackEnd::ConnectOne(TDatabase &db, const QString &user, const QString &password, const QString &location) {
    db.Close();
    // The order of these lines matters: the message below shows Params[2], the location. A line
    // inserted before the password's would move the password to that index and put it on the
    // screen.
    db.Params = {QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password,
                 QStringLiteral("server name=") + location};
    db.LockTimeout = LockTimeout;
    try {
        db.Open();
        return true;
    } catch (const EDatabaseError &e) {
        // The engine's reason goes to the error output for the shop's IT;
        // the box names the database by its location line, never the password.
        qWarning().noquote() << "Database connection error:" << location << '-' << e.Message();
        ui::MessageBox(db.Params[2] + QStringLiteral("\n\r") + QStringLiteral("Database connection error."),
                       ui::MsgType::Error);
        m_connected = false;
        return false;
    }
}

// May be called again to reconnect: it closes everything first and rereads all the settings.
// m_connected starts as true and the first failing ConnectOne clears it. Besides returning early,
// the method can throw EPosError when no remote office set-up file is found, and by then the front
// POS database is already open.
void TdmFBackEnd::ConnectDatabases() {
    m_connected = true;
    DisconnectAll();
    TSysSettings::TOffice &office = SysSettings().Office;
    // Cleared on every connect, because an earlier one may have switched to the backup and the
    // remote files may be back.
    office.UsingBackupLocation = false;
    TIniFile vevu(SysUtil ? SysUtil->AppsIni : AppFile(QStringLiteral("VEVU.ini")));
    // How long a write waits for a row another counter holds.
    LockTimeout =
        std::max(0, vevu.ReadInteger(kRegistration, QStringLiteral("LOCK_TIMEOUT"), TDatabase::kDefaultLockTimeout));

    // Front POS database: live ("C") or training ("T").
    const QString mode = vevu.ReadString(kRegistration, QStringLiteral("FRONT_POS_RUNNING_MODE"), QString());
    // The mode is compared exactly, so a lower-case "c" or a missing entry leaves this empty and
    // brings up the message below.
    QString frontPos;
    if (mode == QLatin1String("C"))
        frontPos = vevu.ReadString(kRegistration, QStringLiteral("FRONT_POS_APPLICATION_FILE"), QString());
    else if (mode == QLatin1String("T"))
        frontPos = vevu.ReadString(kRegistration, QStringLiteral("FRONT_POS_TRAINING_FILE"), QString());
    if (frontPos.isEmpty())
        ui::MessageBox(QStringLiteral("Invalid Path / Filename For Front Pos !"), ui::MsgType::Error);
    // A relative file lies in the home (which a server on this machine sees
    // at the same path), so a home can be moved or copied.
    frontPos = HomeDatabasePath(frontPos);
    const QString frontServer = vevu.ReadString(kRegistration, QStringLiteral("FRONT_POS_SERVER_NAME"), QString());
    // The server goes in front only after the path is resolved against the home; done earlier, it
    // would be taken as part of the path. Server "till1" and file "/data/pos.fdb" give
    // "till1:/data/pos.fdb".
    if (!frontServer.isEmpty()) frontPos = frontServer + QLatin1Char(':') + frontPos;
    if (!ConnectOne(DBGavo, FrontPosUser, FrontPosPassword, frontPos)) return;

    // Office set-up file.
    const QString officeKind = vevu.ReadString(kRegistration, QStringLiteral("OFFICE_DATABASE_SERVER"), QString());
    // Holds only until Register.ini is read, whose DATABASE_SERVER entry then replaces it. The
    // choice below uses the local officeKind, in which an empty entry is still empty.
    office.OfficeServerKind = officeKind.isEmpty() ? QStringLiteral("LOCAL") : officeKind;
    // Any kind other than LOCAL or REMOTE, an empty one included, keeps the front POS location
    // here. Only the folder part is used afterwards; the file's own name is not.
    QString setupFile = frontPos;
    if (officeKind.compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0) {
        setupFile = HomePath(vevu.ReadString(kRegistration, QStringLiteral("OFFICE_LOCAL_SETUP_FILE"), QString()));
    } else if (officeKind.compare(QLatin1String("REMOTE"), Qt::CaseInsensitive) == 0) {
        setupFile = HomePath(vevu.ReadString(kRegistration, QStringLiteral("OFFICE_REMOTE_SETUPINI"), QString()));
        // The backup is tried only when the main set-up file is absent. If the backup is missing
        // too there is no folder to read settings from, so the connect ends with an exception
        // instead of a message and a return.
        if (!QFile::exists(setupFile)) {
            setupFile =
                HomePath(vevu.ReadString(kRegistration, QStringLiteral("BACKUP_OFFICE_REMOTE_SETUPINI"), QString()));
            if (!QFile::exists(setupFile))
                throw EPosError(
                    QStringLiteral("Application Mode : Unable To Locate Remote Master And Backup Database"));
            ui::MessageBox(
                QStringLiteral("Back End Data Switch To Backup Location of ") + QLatin1Char('"') +
                    vevu.ReadString(kRegistration, QStringLiteral("BACKUP_OFFICE_REMOTE_SERVER_NAME"), QString()) +
                    QLatin1Char('"'),
                ui::MsgType::Information);
            office.UsingBackupLocation = true;
        }
    }
    const QString folder = FolderOf(setupFile);
    const QString registerIni =
        folder + vevu.ReadString(kRegistration, QStringLiteral("OFFICE_REGISTER_FILE"), QStringLiteral("Register.ini"));
    const QString setupIni =
        folder + vevu.ReadString(kRegistration, QStringLiteral("OFFICE_SETUP_FILE"), QStringLiteral("Setup.ini"));
    if (SysUtil) {
        SysUtil->RegisterIni = registerIni;
        SysUtil->SetupIni = setupIni;
    }
    CheckSettingsFile(registerIni);
    CheckSettingsFile(setupIni);
    // It holds the office databases' password; it need not lie in the home,
    // whose files with passwords the start has narrowed already.
    SettingsFileWrite::KeepToOwner(registerIni);

    // Register.ini: licensee, office server and database files.
    TIniFile reg(registerIni);
    const QString licensee =
        reg.ReadString(QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_NAME"), QStringLiteral("POINT OF SALES"));
    if (SysUtil) {
        // The name is read a second time with an empty default, so without a licensee the report
        // header does not carry the "POINT OF SALES" that ShopName falls back to.
        SysUtil->ReportHeader = reg.ReadString(QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_NAME"), QString()) +
                                QLatin1Char(' ') +
                                reg.ReadString(QStringLiteral("LICENSEE"), QStringLiteral("LICENSEE_REG"), QString());
        SysUtil->ShopName = licensee;
    }
    const QString db = QStringLiteral("DATABASE");
    office.OfficeServerKind = reg.ReadString(db, QStringLiteral("DATABASE_SERVER"), QStringLiteral("LOCAL"));
    const QString officeServer = reg.ReadString(db, QStringLiteral("SERVER_NAME"), QStringLiteral("localhost"));
    const QString photo = reg.ReadString(db, QStringLiteral("STOCK_PHOTO_LOADSAVE"), QStringLiteral("GDB"));
    // Any value but PATH, in any case, leaves StockPhotoPath empty, even if STOCK_PHOTO_PATH has
    // an entry.
    StockPhotoPath = photo.compare(QLatin1String("PATH"), Qt::CaseInsensitive) == 0
                         ? reg.ReadString(db, QStringLiteral("STOCK_PHOTO_PATH"), QString())
                         : QString();
    const QString def = reg.ReadString(db, QStringLiteral("DEFAULT"), QString()).trimmed();
    auto file = [&](const QString &key) { return reg.ReadString(db, key, QString()); };
    // Local files are resolved against the home. Remote ones use file() unchanged, since their
    // paths belong to the other machine.
    auto localFile = [&](const QString &key) { return HomeDatabasePath(file(key)); };
    // Emptied first, so that a server kind and DEFAULT that match no branch below cannot leave the
    // previous connect's files in place. The comparisons are exact: "LOCAL" and "C" match, "local"
    // and "c" do not.
    office.OfficeAppDb = office.OfficeSysDb = office.OfficeStkDb = office.OfficeHisDb = QString();
    if (office.OfficeServerKind == QLatin1String("LOCAL") && def == QLatin1String("C")) {
        office.OfficeAppDb = localFile(QStringLiteral("POSAPP_FILE"));
        office.OfficeSysDb = localFile(QStringLiteral("POSSYS_FILE"));
        office.OfficeStkDb = localFile(QStringLiteral("POSSTK_FILE"));
        office.OfficeHisDb = localFile(QStringLiteral("POSHIS_FILE"));
    } else if (office.OfficeServerKind == QLatin1String("LOCAL") && def == QLatin1String("T")) {
        office.OfficeAppDb = localFile(QStringLiteral("TRAINAPP_FILE"));
        office.OfficeSysDb = localFile(QStringLiteral("TRAINSYS_FILE"));
        office.OfficeStkDb = localFile(QStringLiteral("TRAINSTK_FILE"));
        office.OfficeHisDb = localFile(QStringLiteral("TRAINHIS_FILE"));
    } else if (office.OfficeServerKind == QLatin1String("REMOTE") && def == QLatin1String("C")) {
        // Server and file are joined as they stand, with no colon added as there is for the front
        // POS server. The separator has to be part of one of the two entries.
        office.OfficeAppDb = officeServer + file(QStringLiteral("POSAPP_FILE_R"));
        office.OfficeSysDb = officeServer + file(QStringLiteral("POSSYS_FILE_R"));
        office.OfficeStkDb = officeServer + file(QStringLiteral("POSSTK_FILE_R"));
        office.OfficeHisDb = officeServer + file(QStringLiteral("POSHIS_FILE_R"));
    } else if (office.OfficeServerKind == QLatin1String("REMOTE") && def == QLatin1String("T")) {
        // Training reads the same TRAIN entries for local and remote, whereas the live files have
        // separate entries ending in _R.
        office.OfficeAppDb = officeServer + file(QStringLiteral("TRAINAPP_FILE"));
        office.OfficeSysDb = officeServer + file(QStringLiteral("TRAINSYS_FILE"));
        office.OfficeStkDb = officeServer + file(QStringLiteral("TRAINSTK_FILE"));
        office.OfficeHisDb = officeServer + file(QStringLiteral("TRAINHIS_FILE"));
    }
    OfficeUser = reg.ReadString(db, QStringLiteral("USERNAME"), QStringLiteral("SYSDBA"));
    OfficePassword = StoredPassword(reg, db);
    // Every DEFAULT other than "C" is labelled as training, an empty one included.
    office.RunningModeLabel =
        def == QLatin1String("C") ? QStringLiteral("Application Mode") : QStringLiteral("Training Mode");

    // Setup.ini: pictures, decimals, bar-code lengths and switches.
    TIniFile setup(setupIni);
    TSysSettings::TFormats &formats = SysSettings().Formats;
    TSysSettings::TCodeLengths &codes = SysSettings().CodeLengths;
    const QString general = QStringLiteral("GENERAL"), pos = QStringLiteral("POS");
    formats.QtyPicture = setup.ReadString(general, QStringLiteral("QTY_PICTURE"), QStringLiteral("#0"));
    formats.AmtPicture = setup.ReadString(general, QStringLiteral("AMT_PICTURE"), QStringLiteral("#0.00"));
    formats.CosPicture = setup.ReadString(general, QStringLiteral("COS_PICTURE"), QStringLiteral("#0.00"));
    formats.BalancePicture =
        setup.ReadString(general, QStringLiteral("BALANCE CHANGE FIGURE PICTURE"), QStringLiteral("#,###,###,##0"));
    formats.CurPicture = setup.ReadString(general, QStringLiteral("CUR_PICTURE"), QStringLiteral("#,###,###,##0.0000"));
    // The percent sign is added for display. This picture is not passed to DecimalsOfPicture,
    // which would count the sign as a place: 3 for "#0.00%".
    formats.RatPicture =
        setup.ReadString(general, QStringLiteral("RAT_PICTURE"), QStringLiteral("#0.00")) + QLatin1Char('%');
    // With the default pictures this gives 0 decimals for quantities and 2 each for amounts and
    // costs.
    formats.QtyDecimals = DecimalsOfPicture(formats.QtyPicture);
    formats.AmtDecimals = DecimalsOfPicture(formats.AmtPicture);
    formats.CostDecimals = DecimalsOfPicture(formats.CosPicture);
    formats.QtyPlaces = int(GetToken(formats.QtyPicture, QStringLiteral("."), 1).size());
    formats.AmtPlaces = int(GetToken(formats.AmtPicture, QStringLiteral("."), 1).size());
    formats.CostPlaces = int(GetToken(formats.CosPicture, QStringLiteral("."), 1).size());
    codes.PriceCodePluLength = setup.ReadInteger(pos, QStringLiteral("PLUPRICE_FLAG"), 0);
    codes.PriceCodePriceLength = setup.ReadInteger(pos, QStringLiteral("PLUPRICE_PRICE"), 0);
    codes.WeightCodePluLength = setup.ReadInteger(pos, QStringLiteral("PLUWEIGHT_FLAG"), 0);
    codes.WeightCodeWeightLength = setup.ReadInteger(pos, QStringLiteral("PLUWEIGHT_WEIGHT"), 0);
    office.EnableAdvancePassword =
        setup.ReadString(general, QStringLiteral("ENABLE_ADVANCE_PASSWORD"), QStringLiteral("F"));
    if (SysUtil) {
        // A missing entry counts as "Y" and so turns this on; "y" does too, and any other text
        // turns it off.
        SysUtil->CustCalculate =
            setup.ReadString(pos, QStringLiteral("CUST_CALCULATE"), QStringLiteral("Y")).toUpper() ==
            QLatin1String("Y");
        SysUtil->PointCalculation = setup.ReadInteger(pos, QStringLiteral("POINT_CALCULATION"), 0);
    }

    // Office databases, then the history database with the front POS login.
    if (!ConnectOne(dbGavAppData, OfficeUser, OfficePassword, office.OfficeAppDb)) return;
    // Each return leaves the databases after it closed and skips the limbo, version and item table
    // steps, which need all five open.
    if (!ConnectOne(dbGavSysData, OfficeUser, OfficePassword, office.OfficeSysDb)) return;
    if (!ConnectOne(dbGavStkData, OfficeUser, OfficePassword, office.OfficeStkDb)) return;
    if (!ConnectOne(dbFrontPosCtr, FrontPosUser, FrontPosPassword, office.OfficeHisDb)) return;

    // Before the first write: a sale or payment whose commit over two
    // databases was cut between its phases is finished in both.
    ResolveLimboTransactions();
    CheckVersionTable();
    // The item master stays in the database: the till reads items through its
    // queries, so the open table holds no rows, whatever the catalogue's size.
    tblPlu.ServerFilter = QStringLiteral("1 = 0");
    // Opened only if the office database has the item table, so one without it does not make the
    // connect fail here. The filter has to be set before this, or the open would not be limited by
    // it.
    if (DBGavo.Connected() && dbGavAppData.TableExists(QStringLiteral("MAS_STOCK"))) tblPlu.Open();
}

// Passes all five databases together, because the parts of one transaction can lie in different
// ones. The callback writes one audit roll line per outcome, such as "Limbo Trn# 42 of X
// Committed"; the reason is added only when a transaction stays in limbo.
void TdmFBackEnd::ResolveLimboTransactions() {
    // Each resolution is on the roll before the next begins.
    TDatabase::ResolveLimbo({&DBGavo, &dbGavAppData, &dbGavSysData, &dbGavStkData, &dbFrontPosCtr},
                            SysSettings().Paths.AppPath, [this](const TDatabase::TLimboOutcome &o) {
                                QString line = QStringLiteral("Limbo Trn# %1 of %2 ").arg(o.transaction).arg(o.alias);
                                if (o.action == TDatabase::TLimboOutcome::Committed)
                                    line += QStringLiteral("Committed");
                                else if (o.action == TDatabase::TLimboOutcome::RolledBack)
                                    line += QStringLiteral("Rolled Back");
                                else
                                    line += QStringLiteral("Left In Limbo: ") + o.reason;
                                WriteAuditRollFile(line);
                            });
}

// Creates the version table with its single row, 8, when the front POS database has none; an
// existing table keeps its value. D_SMALLINT is a domain, so the database must already define it
// for the CREATE to work. A database error is shown but not passed on, and ConnectDatabases
// carries on with the item table.
void TdmFBackEnd::CheckVersionTable() {
    try {
        if (!DBGavo.TableNames().contains(QStringLiteral("TMP_VERSION"))) {
            DBGavo.ExecSQL(QStringLiteral("CREATE TABLE TMP_VERSION (M_VERSION D_SMALLINT)"));
            DBGavo.ExecSQL(QStringLiteral("INSERT INTO TMP_VERSION (M_VERSION) VALUES (8)"));
        }
        // Closed first so that the open reads the table afresh, including a row inserted just
        // above.
        DB_VERSION.Close();
        DB_VERSION.Open();
    } catch (const EDatabaseError &e) {
        ui::MessageBox(e.Message(), ui::MsgType::Error);
    }
}
