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
