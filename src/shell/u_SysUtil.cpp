#include "shell/u_SysUtil.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniCheck.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"

#include <QDir>
#include <QFileInfo>

TSysUtil *SysUtil = nullptr;

QString AppPath;
std::unique_ptr<TIniFile> KelvIniFile;
QStringList UserRights;
TTerminalInfo TerminalInfo;
bool DirectToPrinter = false, EnableCustomerDisplay = false, EnableTOV = false, KickDrawer = false;
bool EnableTOVLog = false;
QString TOVLogFileName;
bool PrintLogo = false, Receipt80Column = false;
int ReverseLines = 0;
quint8 FeedLines = 0;
bool Receipt40ColOnLPT = false, ClaimPortBeforePrinting = true, UseJournalPrinting = false;
QString VirtualKeyboardProgram = QStringLiteral("osk.exe");
QString ReceiptPrintCode;
int PrintReceiptItemType = 0;
QString PrinterPort, DrawerPort1, DrawerPort2, DrawerPort3, DrawerPort4, DisplayPort, WeightPort;
QString UserStatusFilter;

QString OfficeServerKind = QStringLiteral("LOCAL"), OfficeAppDb, OfficeSysDb, OfficeStkDb, OfficeHisDb;
QString RunningModeLabel;
bool UsingBackupLocation = false;
QString QtyPicture = QStringLiteral("#0"), AmtPicture = QStringLiteral("#0.00"), CosPicture = QStringLiteral("#0.00"),
        BalancePicture = QStringLiteral("#,###,###,##0"), CurPicture = QStringLiteral("#,###,###,##0.0000"),
        RatPicture = QStringLiteral("#0.00%");
int QtyDecimals = 0, AmtDecimals = 2, CostDecimals = 2, QtyPlaces = 0, AmtPlaces = 2, CostPlaces = 2;
int PriceCodePluLength = 0, PriceCodePriceLength = 0, WeightCodePluLength = 0, WeightCodeWeightLength = 0;
QString EnableAdvancePassword = QStringLiteral("F");

namespace {
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kHardware = QStringLiteral("HARDWARE SETTING");
} // namespace

QString AppFile(const QString &name) { return AppPath + name; }

namespace {
// Absolute ("/..."), Windows root or share ("\\..."), drive ("C:..."),
// server ("host:...", "host/3050:...") and URL forms all start from
// somewhere else than the home.
bool PlainRelative(const QString &p) {
    return !p.isEmpty() && !p.startsWith(QLatin1Char('/')) && !p.startsWith(QLatin1Char('\\')) &&
           !p.contains(QLatin1Char(':'));
}
} // namespace

QString HomePath(const QString &path) {
    const QString p = path.trimmed();
    if (AppPath.isEmpty() || !PlainRelative(p)) return path;
    QString relative = p;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(AppPath + relative);
}

QString HomeDatabasePath(const QString &location) {
    const QString p = location.trimmed();
    if (AppPath.isEmpty() || !PlainRelative(p)) return location;
    const bool bareName = !p.contains(QLatin1Char('/')) && !p.contains(QLatin1Char('\\'));
    if (bareName && !QFileInfo::exists(AppPath + p)) return location;
    return HomePath(p);
}

void CheckSettingsFile(const QString &path) {
    const IniCheck::Damage damage = IniCheck::Check(path);
    if (!damage) return;
    if (damage.kind == IniCheck::Damage::Unusable)
        throw EPosError(QStringLiteral("The settings file %1 cannot be used: %2.\n"
                                       "The program cannot start. Put the settings file back in its place "
                                       "and start the program again.")
                            .arg(QDir::toNativeSeparators(path), damage.reason));
    // Nothing is written to a damaged file before a copy of it is safe.
    QString copy;
    try {
        copy = IniCheck::KeepCopy(path, Clock::Now());
        if (damage.kind == IniCheck::Damage::BadLines) IniCheck::DropBadLines(path);
    } catch (const EPosError &e) {
        throw EPosError(QStringLiteral("The settings file %1 is damaged (%2) and cannot be repaired safely:\n%3\n"
                                       "The program cannot start.")
                            .arg(QDir::toNativeSeparators(path), damage.reason, e.Message()));
    }
    ui::ShowError(QStringLiteral("The settings file %1 is damaged: %2.\n"
                                 "A copy of it was kept as %3.\n"
                                 "%4Settings that were lost take their default values; "
                                 "check them in the POS setup.")
                      .arg(QDir::toNativeSeparators(path), damage.reason, QDir::toNativeSeparators(copy),
                           damage.kind == IniCheck::Damage::BadLines
                               ? QStringLiteral("The lines that cannot be read were left out. ")
                               : QString()));
}

QString KelvString(const QString &section, const QString &key, const QString &def) {
    return KelvIniFile ? KelvIniFile->ReadString(section, key, def) : def;
}

bool KelvBool(const QString &section, const QString &key, bool def) {
    return KelvIniFile ? KelvIniFile->ReadBool(section, key, def) : def;
}

int KelvInt(const QString &section, const QString &key, int def) {
    return KelvIniFile ? KelvIniFile->ReadInteger(section, key, def) : def;
}

TSysUtil::TSysUtil(const QString &home) {
    AppPath = QDir(home).absolutePath() + QLatin1Char('/');
    OpenMembIni = AppFile(QStringLiteral("OpenMemb.ini"));
    KelvIni = AppFile(QStringLiteral("Kelv.ini"));
    TaxIni = AppFile(QStringLiteral("Tax.ini"));
    AppsIni = AppFile(QStringLiteral("VEVU.ini"));
    ReportIni = AppFile(QStringLiteral("Report.ini"));
    PrinterDrvIni = AppFile(QStringLiteral("PrinterDrv.ini"));
    EOSDeclarationIni = AppFile(QStringLiteral("EOSDeclaration.ini"));
    UserRights.clear();
    // Amounts are formatted without a currency symbol throughout.
    SetCurrencySymbol(QString());
    UserStatusFilter.clear();
    // Before any default is written back: a damaged Kelv.ini is kept aside
    // and named to the cashier, never silently filled with defaults.
    CheckSettingsFile(KelvIni);
    CheckSettingsFile(AppsIni);
    KelvIniFile = std::make_unique<TIniFile>(KelvIni);
    TIniFile &ini = *KelvIniFile;

    // Missing (or blank) receipt and hardware keys get their defaults.
    auto writeDefault = [&](const QString &section, const QString &key, const QString &value) {
        QString v = ini.ReadString(section, key, QString());
        if (v.isEmpty()) {
            ini.WriteString(section, key, value);
            return value;
        }
        return v;
    };
    writeDefault(kReceipt, QStringLiteral("HEADER LINE DHDW"), QStringLiteral("1"));
    writeDefault(kReceipt, QStringLiteral("HEADER ALIGNMENT"), QStringLiteral("0"));
    writeDefault(kReceipt, QStringLiteral("FOOTER"), EscapeNewLines(QStringLiteral("FOOTER\r\nFOOTER")));
    writeDefault(kReceipt, QStringLiteral("ASKING FOR PRINT RECEIPT"), QStringLiteral("0"));
    writeDefault(kReceipt, QStringLiteral("CREDIT CARD INFO APPEAR ON RECEIPT"), QStringLiteral("0"));
    writeDefault(kReceipt, QStringLiteral("TENDER TYPE APPEAR ON SCREEN"), QStringLiteral("0"));
    writeDefault(kFrontPos, QStringLiteral("RECEIVE AMOUNT WHEN SHIFT LOGIN"), QStringLiteral("0"));
    writeDefault(kHardware, QStringLiteral("USE Magnetic Stripe Reader"), QStringLiteral("0"));
    writeDefault(kHardware, QStringLiteral("Credit Card Track No"), QStringLiteral("1"));
    PrinterLDN = writeDefault(kHardware, QStringLiteral("PrinterLDN"), QStringLiteral("GAVOPRINTER"));
    DisplayLDN = writeDefault(kHardware, QStringLiteral("DisplayLDN"), QStringLiteral("GAVODisplay"));
    DrawerLDN = writeDefault(kHardware, QStringLiteral("DrawerLDN"), QStringLiteral("GAVODrawer"));

    ReverseLines = ini.ReadInteger(kReceipt, QStringLiteral("REVERSE LINE"), 0);
    FeedLines = quint8(ini.ReadInteger(kReceipt, QStringLiteral("FEED LINE"), 0));
    LoadReceiptItemType();
    switch (ini.ReadInteger(kReceipt, QStringLiteral("RECEIPT PRINT CODE"), 0)) {
    case 0: ReceiptPrintCode = QStringLiteral("0,sdtl_PLUNo,PLU CODE,M_PLUCODE_1"); break;
    case 1: ReceiptPrintCode = QStringLiteral("1,sdtl_BarCode,BAR CODE,M_Barcode"); break;
    case 2: ReceiptPrintCode = QStringLiteral("2,sdtl_ALU,ALU CODE,M_ALU"); break;
    default: ReceiptPrintCode.clear(); break;
    }
    ReprintPaymentCodes.clear();
    for (int n = 1; n <= 99; ++n) {
        const QString code = ini.ReadString(kReceipt, QStringLiteral("REPRINT_PAYMENT_CODE%1").arg(n), QString());
        if (code.isEmpty()) break;
        ReprintPaymentCodes << code;
    }
    PrintLogo = ini.ReadBool(kReceipt, QStringLiteral("PRINT LOGO"), false);
    ClaimPortBeforePrinting = ini.ReadBool(kHardware, QStringLiteral("CLAIM PORT BEFORE PRINTING"), true);
    Receipt40ColOnLPT = ini.ReadBool(kFrontPos, QStringLiteral("40COL_RECEIPT_ON LPT"), false);
    UseJournalPrinting = ini.ReadBool(kFrontPos, QStringLiteral("USE JOURNAL PRINTING"), false);
    Receipt80Column = ini.ReadInteger(kReceipt, QStringLiteral("RECEIPT COLUMN"), 0) == 80;
    ini.WriteBool(kReceipt, QStringLiteral("PRINT LOGO"), PrintLogo);

    LoadDeviceFlags();
    LoadPortSetting();
    SysUtil = this;
}

TSysUtil::~TSysUtil() {
    if (SysUtil == this) SysUtil = nullptr;
    KelvIniFile.reset();
    UserRights.clear();
}

void TSysUtil::LoadDeviceFlags() {
    TIniFile ini(KelvIni);
    DirectToPrinter = ini.ReadBool(kHardware, QStringLiteral("DirectToPrinter"), false);
    EnableCustomerDisplay = ini.ReadBool(kHardware, QStringLiteral("Enable Customer Display"), false);
    EnableTOV = ini.ReadBool(kHardware, QStringLiteral("Enable TOV"), false);
    KickDrawer = ini.ReadBool(kHardware, QStringLiteral("KickDrawer"), false);
    EnableTOVLog = ini.ReadBool(kFrontPos, QStringLiteral("Enable TOV_Log"), false);
    TOVLogFileName = ini.ReadString(kFrontPos, QStringLiteral("TOV_Log FileName"), QString());
}

void TSysUtil::LoadReceiptItemType() {
    TIniFile ini(KelvIni);
    PrintReceiptItemType = ini.ReadInteger(kReceipt, QStringLiteral("PRINT RECEIPT ITEM TYPE"), 0);
    VirtualKeyboardProgram = ini.ReadString(QStringLiteral("TOUCH SCREEN FRONT POS SETTING"),
                                            QStringLiteral("VIRTUAL KEYBOARD PROGRAM"), QStringLiteral("osk.exe"));
}

void TSysUtil::LoadPortSetting() {
    TIniFile ini(KelvIni);
    PrinterPort = ini.ReadString(kHardware, QStringLiteral("Printer Port"), QStringLiteral("COM2"));
    DrawerPort1 = ini.ReadString(kHardware, QStringLiteral("PORT_DRAWER1"), QStringLiteral("COM2"));
    DrawerPort2 = ini.ReadString(kHardware, QStringLiteral("PORT_DRAWER2"), QStringLiteral("COM2"));
    DrawerPort3 = ini.ReadString(kHardware, QStringLiteral("PORT_DRAWER3"), QStringLiteral("COM2"));
    DrawerPort4 = ini.ReadString(kHardware, QStringLiteral("PORT_DRAWER4"), QStringLiteral("COM2"));
    DisplayPort = ini.ReadString(kHardware, QStringLiteral("Display Port"), QStringLiteral("COM1"));
    WeightPort = ini.ReadString(kHardware, QStringLiteral("WEIGHT PORT"), QStringLiteral("COM2"));
    // The receipt printer's own port test comes with the device module.
}

bool ClaimPrinterPort(const QString &port) {
    if (!DirectToPrinter || !ClaimPortBeforePrinting) return true;
    const QString name = port.isEmpty() ? PrinterPort : port;
    for (QString current = name;; current = PrinterPort) {
        if (CanCreateFile(current)) return true;
        const QString text = QStringLiteral("Printer access error on ") + current + QStringLiteral("\r\n") +
                             QStringLiteral("Cannot access the port. It may be use by another program.") +
                             QStringLiteral("\r\n") + QStringLiteral("Quit other programs and try printing again.");
        if (ui::MessageBox(text, ui::MsgType::Warning, ui::mbAbort | ui::mbRetry) != ui::mbRetry) return false;
    }
}
