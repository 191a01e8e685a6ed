#pragma once
// The system object and the settings every screen and data module shares:
// settings-file paths, Kelv.ini open for the whole run, the identity of the
// current work (store, counter, shift, user), and the receipt, device and
// port switches read from the settings.
#include "platform/ini/IniFile.h"

#include <QString>
#include <QStringList>
#include <memory>

struct TTerminalInfo {
    QString Store;
    QString Terminal;
    QString Description;
    QString TerminalClass;
    QString StoreDescription;
};

class TSysUtil {
public:
    // home: the program folder holding the settings files.
    explicit TSysUtil(const QString &home);
    ~TSysUtil();
    TSysUtil(const TSysUtil &) = delete;
    TSysUtil &operator=(const TSysUtil &) = delete;

    QString SetupIni, RegisterIni;
    QString OpenMembIni, KelvIni, TaxIni, ReportIni, AppsIni, PrinterDrvIni, EOSDeclarationIni;
    QString ShiftCode, CounterCode, UserID, UserName, UserPassword, UserGroup;
    QString StoreCode, DefaultPriceLevel;
    bool UpdateCustomerBalance = false;
    bool CustCalculate = true;
    int PointCalculation = 0;
    QStringList ReprintPaymentCodes;
    QString ReportHeader, ShopName;
    QString StoreAddr1, StoreAddr2, StoreAddr3;
    QString UserDrawer;
    QString PrinterLDN, DisplayLDN, DrawerLDN;
    QString ReceiptPrefix;
    bool ItemSearchPartial = false;
    bool UseOnlineStock = false;

    void LoadDeviceFlags();
    void LoadReceiptItemType();
    void LoadPortSetting();
};

extern TSysUtil *SysUtil;

// Settings variables of the system unit.
extern QString AppPath; // the program folder, with a trailing separator
extern std::unique_ptr<TIniFile> KelvIniFile;
extern QStringList UserRights;
extern TTerminalInfo TerminalInfo;
extern bool DirectToPrinter, EnableCustomerDisplay, EnableTOV, KickDrawer;
extern bool EnableTOVLog;
extern QString TOVLogFileName;
extern bool PrintLogo, Receipt80Column;
extern int ReverseLines;
extern quint8 FeedLines;
extern bool Receipt40ColOnLPT, ClaimPortBeforePrinting, UseJournalPrinting;
extern QString VirtualKeyboardProgram;
extern QString ReceiptPrintCode;
extern int PrintReceiptItemType;
extern QString PrinterPort, DrawerPort1, DrawerPort2, DrawerPort3, DrawerPort4, DisplayPort, WeightPort;
extern QString UserStatusFilter;

// Settings of the office Setup.ini and Register.ini (read at connection).
extern QString OfficeServerKind, OfficeAppDb, OfficeSysDb, OfficeStkDb, OfficeHisDb;
extern QString RunningModeLabel;
extern bool UsingBackupLocation;
extern QString QtyPicture, AmtPicture, CosPicture, BalancePicture, CurPicture, RatPicture;
extern int QtyDecimals, AmtDecimals, CostDecimals, QtyPlaces, AmtPlaces, CostPlaces;
extern int PriceCodePluLength, PriceCodePriceLength, WeightCodePluLength, WeightCodeWeightLength;
extern QString EnableAdvancePassword;

// Makes sure the receipt printer port can be opened before printing; an
// empty port means PrinterPort. Asks Abort/Retry when it cannot.
bool ClaimPrinterPort(const QString &port = QString());
// Reads of Kelv.ini that give the default while no system object exists.
QString KelvString(const QString &section, const QString &key, const QString &def);
bool KelvBool(const QString &section, const QString &key, bool def);
int KelvInt(const QString &section, const QString &key, int def);
// The path of a file in the program folder.
QString AppFile(const QString &name);

// A file named in the settings, taken against the program folder when it is
// a plain relative path ("Log/TOV.txt", "Office\Setup.ini"), so a home
// keeps working when it is moved or copied. Absolute paths, Windows drive and
// share paths and anything holding a ":" stay as written. Before the system
// object exists the path is returned unchanged.
QString HomePath(const QString &path);
// A database location from the settings: as HomePath, except that a bare
// name without a folder ("employee") is taken against the program folder only
// when that file is there; otherwise it is left to the database engine, which
// may know it as an alias. Server locations ("host:path", "host/port:path")
// always stay as written.
QString HomeDatabasePath(const QString &location);

// Looks at a settings file before the program reads or writes it; a missing
// file is fine. A damaged one (see IniCheck) is first copied aside as
// "<name>.damaged-<date>-<time>", then its unreadable lines are left out and
// the cashier is told which file it was and where the copy is; what was lost
// takes its default. A file that cannot be used at all (a folder in its
// place, no permission) or that cannot be copied raises EPosError naming it:
// the program cannot go on with it.
void CheckSettingsFile(const QString &path);
