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

// The settings the system unit reads and every screen and data module
// shares, in one place: reach them through SysSettings(), or through the
// system object's Settings, which is the same instance.
struct TSysSettings {
    // Where the program runs from, and Kelv.ini open for the whole run.
    struct TPaths {
        QString AppPath; // the program folder, with a trailing separator
        std::unique_ptr<TIniFile> KelvIniFile;
    } Paths;
    // Who works at this till: rights of the user logged in, the terminal.
    struct TSession {
        QStringList UserRights;
        QString UserStatusFilter;
        TTerminalInfo TerminalInfo;
    } Session;
    // How receipts are printed (Kelv.ini, receipt and front POS settings).
    struct TReceipt {
        bool PrintLogo = false, Receipt80Column = false;
        int ReverseLines = 0;
        quint8 FeedLines = 0;
        bool Receipt40ColOnLPT = false, UseJournalPrinting = false;
        QString ReceiptPrintCode;
        int PrintReceiptItemType = 0;
    } Receipt;
    // Device switches and the ports they use (Kelv.ini, hardware settings).
    struct TDevices {
        bool DirectToPrinter = false, EnableCustomerDisplay = false, EnableTOV = false, KickDrawer = false;
        bool EnableTOVLog = false;
        QString TOVLogFileName;
        bool ClaimPortBeforePrinting = true;
        QString VirtualKeyboardProgram = QStringLiteral("osk.exe");
        QString PrinterPort, DrawerPort1, DrawerPort2, DrawerPort3, DrawerPort4, DisplayPort, WeightPort;
    } Devices;
    // The office databases of Register.ini and Setup.ini (read at connection).
    struct TOffice {
        QString OfficeServerKind = QStringLiteral("LOCAL"), OfficeAppDb, OfficeSysDb, OfficeStkDb, OfficeHisDb;
        QString RunningModeLabel;
        bool UsingBackupLocation = false;
        QString EnableAdvancePassword = QStringLiteral("F");
    } Office;
    // Number pictures of Setup.ini and the decimals and places they give.
    struct TFormats {
        QString QtyPicture = QStringLiteral("#0"), AmtPicture = QStringLiteral("#0.00"),
                CosPicture = QStringLiteral("#0.00"), BalancePicture = QStringLiteral("#,###,###,##0"),
                CurPicture = QStringLiteral("#,###,###,##0.0000"), RatPicture = QStringLiteral("#0.00%");
        int QtyDecimals = 0, AmtDecimals = 2, CostDecimals = 2, QtyPlaces = 0, AmtPlaces = 2, CostPlaces = 2;
    } Formats;
    // Lengths of the parts of price and weight bar codes (Setup.ini).
    struct TCodeLengths {
        int PriceCodePluLength = 0, PriceCodePriceLength = 0, WeightCodePluLength = 0, WeightCodeWeightLength = 0;
    } CodeLengths;
};

// The one settings instance. It is there before the system object is made
// and stays after it goes (tests, tools and the start-up read it with no
// system object), holding the defaults above until the loaders fill it.
TSysSettings &SysSettings();

class TSysUtil {
public:
    // home: the program folder holding the settings files.
    explicit TSysUtil(const QString &home);
    ~TSysUtil();
    TSysUtil(const TSysUtil &) = delete;
    TSysUtil &operator=(const TSysUtil &) = delete;

    // The settings instance of SysSettings().
    TSysSettings &Settings;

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

// Makes sure the receipt printer port can be opened before printing; an
// empty port means PrinterPort. Asks Abort/Retry when it cannot.
bool ClaimPrinterPort(const QString &port = QString());
// The device a settings name stands for, as device::Port takes it: a plain
// relative path is put in the program folder; port names, absolute paths and
// the empty name stay as they are.
QString DevicePortPath(const QString &portName);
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
