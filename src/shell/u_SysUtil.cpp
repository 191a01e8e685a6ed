/*
 * Brings up the settings the whole program shares and turns configured names into usable paths.
 * The TSysUtil constructor fixes the program folder, checks the settings files for damage, opens
 * Kelv.ini, writes missing defaults and fills the instance behind SysSettings(). That order
 * matters: the path helpers need AppPath, and the Kelv readers need the open file. The destructor
 * closes Kelv.ini but leaves the other values loaded, apart from the user rights. ClaimPrinterPort
 * uses the loaded device settings to test the printer port before direct printing.
 */
#include "shell/u_SysUtil.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/device/Port.h"
#include "platform/ini/IniCheck.h"
#include "platform/ini/SettingsFileWrite.h"
#include "platform/ui/UiService.h"
#include "shell/GenRoutines.h"
#include "shell/KelvKeys.h"
#include "shell/KwbLib.h"

#include <QDir>
#include <QFileInfo>

// Set as the constructor's last step, so a start that fails on a damaged settings file never
// publishes a half-loaded object.
TSysUtil *SysUtil = nullptr;

TSysSettings &SysSettings() {
    // Built at the first call, so it is ready for use even by code that runs before main.
    static TSysSettings settings;
    return settings;
}

namespace {
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kHardware = QStringLiteral("HARDWARE SETTING");
} // namespace

// Joins the two texts as they are and relies on AppPath ending in a separator. While AppPath is
// empty the bare name comes back, which the system takes against the working directory.
QString AppFile(const QString &name) { return SysSettings().Paths.AppPath + name; }

namespace {
// Absolute ("/..."), Windows root or share ("\\..."), drive ("C:..."),
// server ("host:...", "host/3050:...") and URL forms all start from
// somewhere else than the home.
bool PlainRelative(const QString &p) {
    // A colon anywhere rules a name out, which covers drives, servers and URLs in one test:
    // "Log/TOV.txt" passes, "C:Log.txt" and "host/3050:emp" do not.
    return !p.isEmpty() && !p.startsWith(QLatin1Char('/')) && !p.startsWith(QLatin1Char('\\')) &&
           !p.contains(QLatin1Char(':'));
}
} // namespace

QString HomePath(const QString &path) {
    const QString &home = SysSettings().Paths.AppPath;
    const QString p = path.trimmed();
    // Returns the argument itself, blanks included, and not the trimmed copy, so a value that is
    // not resolved stays exactly as written.
    if (home.isEmpty() || !PlainRelative(p)) return path;
    QString relative = p;
    // Backslashes separate folders only on Windows, so they are turned first. With the home
    // "/opt/pos/", "Office\Setup.ini" becomes "/opt/pos/Office/Setup.ini".
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(home + relative);
}

QString HomeDatabasePath(const QString &location) {
    const QString &home = SysSettings().Paths.AppPath;
    const QString p = location.trimmed();
    if (home.isEmpty() || !PlainRelative(p)) return location;
    const bool bareName = !p.contains(QLatin1Char('/')) && !p.contains(QLatin1Char('\\'));
    // Only a bare name is tested for existence. "Data/employee" is resolved against the home even
    // when no such file is there, because a name with a folder cannot be an alias.
    if (bareName && !QFileInfo::exists(home + p)) return location;
    return HomePath(p);
}

void CheckSettingsFile(const QString &path) {
    const IniCheck::Damage damage = IniCheck::Check(path);
    if (!damage) return;
    // Thrown before the copy is tried, as a file that cannot be used gives nothing to keep or
    // repair.
    if (damage.kind == IniCheck::Damage::Unusable)
        throw EPosError(QStringLiteral("The settings file %1 cannot be used: %2.\n"
                                       "The program cannot start. Put the settings file back in its place "
                                       "and start the program again.")
                            .arg(QDir::toNativeSeparators(path), damage.reason));
    // Nothing is written to a damaged file before a copy of it is safe.
    QString copy;
    // Copy and repair share one try block, so a failure of either stops the start. The order must
    // stay: DropBadLines changes the file, and the copy is then the only place where the dropped
    // lines survive. Other kinds of damage are copied and reported, but not repaired here.
    try {
        copy = IniCheck::KeepCopy(path, Clock::Now());
        if (damage.kind == IniCheck::Damage::BadLines) IniCheck::DropBadLines(path);
    } catch (const EPosError &e) {
        throw EPosError(QStringLiteral("The settings file %1 is damaged (%2) and cannot be repaired safely:\n%3\n"
                                       "The program cannot start.")
                            .arg(QDir::toNativeSeparators(path), damage.reason, e.Message()));
    }
    // All four texts go into one arg() call, which fills the places in a single pass. In chained
    // calls, a path holding "%2" would itself be taken for a place to fill.
    ui::ShowError(QStringLiteral("The settings file %1 is damaged: %2.\n"
                                 "A copy of it was kept as %3.\n"
                                 "%4Settings that were lost take their default values; "
                                 "check them in the POS setup.")
                      .arg(QDir::toNativeSeparators(path), damage.reason, QDir::toNativeSeparators(copy),
                           damage.kind == IniCheck::Damage::BadLines
                               ? QStringLiteral("The lines that cannot be read were left out. ")
                               : QString()));
}

// A key of the Kelv.ini key table reads by its kind with the table's
// default, so every reader agrees with what the setup shows; def serves the
// keys the table does not hold.
QString KelvString(const QString &section, const QString &key, const QString &def) {
    // get() gives null before the constructor opens Kelv.ini and after the destructor closes it;
    // the reader then has no file to look in.
    return ReadKelvString(SysSettings().Paths.KelvIniFile.get(), section, key, def, SysSettings().Paths.AppPath);
}

bool KelvBool(const QString &section, const QString &key, bool def) {
    return ReadKelvBool(SysSettings().Paths.KelvIniFile.get(), section, key, def);
}

int KelvInt(const QString &section, const QString &key, int def) {
    return ReadKelvInt(SysSettings().Paths.KelvIniFile.get(), section, key, def);
}

// Settings refers to the shared instance and is no copy, so a second object alive at the same time
// would replace the folder and the open Kelv.ini of the first.
TSysUtil::TSysUtil(const QString &home) : Settings(SysSettings()) {
    // Must come before the AppFile calls below. absolutePath drops a trailing slash, so "/opt/pos"
    // and "/opt/pos/" both end up as "/opt/pos/".
    Settings.Paths.AppPath = QDir(home).absolutePath() + QLatin1Char('/');
    OpenMembIni = AppFile(QStringLiteral("OpenMemb.ini"));
    KelvIni = AppFile(QStringLiteral("Kelv.ini"));
    TaxIni = AppFile(QStringLiteral("Tax.ini"));
    AppsIni = AppFile(QStringLiteral("VEVU.ini"));
    ReportIni = AppFile(QStringLiteral("Report.ini"));
    PrinterDrvIni = AppFile(QStringLiteral("PrinterDrv.ini"));
    EOSDeclarationIni = AppFile(QStringLiteral("EOSDeclaration.ini"));
    Settings.Session.UserRights.clear();
    // Amounts are formatted without a currency symbol throughout.
    SetCurrencySymbol(QString());
    Settings.Session.UserStatusFilter.clear();
    // Before any default is written back: a damaged Kelv.ini is kept aside
    // and named to the cashier, never silently filled with defaults.
    CheckSettingsFile(KelvIni);
    CheckSettingsFile(AppsIni);
    SettingsFileWrite::KeepFolderToOwner(Settings.Paths.AppPath);
    // From here on KelvString, KelvBool and KelvInt read the file. It is opened only after the
    // damage check, which may have rewritten it.
    Settings.Paths.KelvIniFile = std::make_unique<TIniFile>(KelvIni);
    TIniFile &ini = *Settings.Paths.KelvIniFile;
    TSysSettings::TReceipt &receipt = Settings.Receipt;

    // Missing (or blank) receipt and hardware keys get their defaults.
    auto writeDefault = [&](const QString &section, const QString &key, const QString &value) {
        QString v = ini.ReadString(section, key, QString());
        // A key that is present but blank counts as missing. The value returned is the one now in
        // force, which the three LDN names below take over directly.
        if (v.isEmpty()) {
            ini.WriteString(section, key, value);
            return value;
        }
        return v;
    };
    writeDefault(kReceipt, QStringLiteral("HEADER LINE DHDW"), QStringLiteral("1"));
    writeDefault(kReceipt, QStringLiteral("HEADER ALIGNMENT"), QStringLiteral("0"));
    // An ini entry is a single line, so the line break in the footer has to be escaped before it
    // is written.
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

    receipt.ReverseLines = ReadKelvInt(&ini, kReceipt, QStringLiteral("REVERSE LINE"));
    receipt.FeedLines = quint8(ReadKelvInt(&ini, kReceipt, QStringLiteral("FEED LINE")));
    LoadReceiptItemType();
    // The codes 0, 1 and 2 give a comma-separated text that starts with the same number; any other
    // code leaves it empty.
    switch (ReadKelvInt(&ini, kReceipt, QStringLiteral("RECEIPT PRINT CODE"))) {
    case 0: receipt.ReceiptPrintCode = QStringLiteral("0,sdtl_PLUNo,PLU CODE,M_PLUCODE_1"); break;
    case 1: receipt.ReceiptPrintCode = QStringLiteral("1,sdtl_BarCode,BAR CODE,M_Barcode"); break;
    case 2: receipt.ReceiptPrintCode = QStringLiteral("2,sdtl_ALU,ALU CODE,M_ALU"); break;
    default: receipt.ReceiptPrintCode.clear(); break;
    }
    ReprintPaymentCodes.clear();
    // Reading stops at the first missing or blank number: with 1, 2 and 4 filled in, only the
    // first two codes are taken.
    for (int n = 1; n <= 99; ++n) {
        const QString code = ini.ReadString(kReceipt, QStringLiteral("REPRINT_PAYMENT_CODE%1").arg(n), QString());
        if (code.isEmpty()) break;
        ReprintPaymentCodes << code;
    }
    receipt.PrintLogo = ReadKelvBool(&ini, kReceipt, QStringLiteral("PRINT LOGO"));
    Settings.Devices.ClaimPortBeforePrinting =
        ReadKelvBool(&ini, kHardware, QStringLiteral("CLAIM PORT BEFORE PRINTING"));
    receipt.Receipt40ColOnLPT = ReadKelvBool(&ini, kFrontPos, QStringLiteral("40COL_RECEIPT_ON LPT"));
    receipt.UseJournalPrinting = ReadKelvBool(&ini, kFrontPos, QStringLiteral("USE JOURNAL PRINTING"));
    // A column count other than 80 leaves the switch off.
    receipt.Receipt80Column = ReadKelvInt(&ini, kReceipt, QStringLiteral("RECEIPT COLUMN")) == 80;
    // Written back after the read, so the file shows the value in use even where the key was
    // missing.
    ini.WriteBool(kReceipt, QStringLiteral("PRINT LOGO"), receipt.PrintLogo);

    LoadDeviceFlags();
    LoadPortSetting();
    SysUtil = this;
}

TSysUtil::~TSysUtil() {
    // Cleared only when it points to this object, so another one published since stays reachable.
    if (SysUtil == this) SysUtil = nullptr;
    // Leaves the pointer null, which the shared readers and the login form take as no settings
    // file.
    Settings.Paths.KelvIniFile.reset();
    Settings.Session.UserRights.clear();
}

// Needs only KelvIni and Settings, so it can be called again after construction. Each flag is
// assigned afresh, and none keeps an earlier value.
void TSysUtil::LoadDeviceFlags() {
    TIniFile ini(KelvIni);
    TSysSettings::TDevices &d = Settings.Devices;
    d.DirectToPrinter = ReadKelvBool(&ini, kHardware, QStringLiteral("DirectToPrinter"));
    d.EnableCustomerDisplay = ReadKelvBool(&ini, kHardware, QStringLiteral("Enable Customer Display"));
    d.EnableTOV = ReadKelvBool(&ini, kHardware, QStringLiteral("Enable TOV"));
    d.KickDrawer = ReadKelvBool(&ini, kHardware, QStringLiteral("KickDrawer"));
    d.EnableTOVLog = ReadKelvBool(&ini, kFrontPos, QStringLiteral("Enable TOV_Log"));
    d.TOVLogFileName =
        ReadKelvString(&ini, kFrontPos, QStringLiteral("TOV_Log FileName"), QString(), Settings.Paths.AppPath);
}

void TSysUtil::LoadReceiptItemType() {
    TIniFile ini(KelvIni);
    Settings.Receipt.PrintReceiptItemType = ReadKelvInt(&ini, kReceipt, QStringLiteral("PRINT RECEIPT ITEM TYPE"));
    // The keyboard program is loaded along with the item type, so a caller that reloads the one
    // refreshes the other.
    Settings.Devices.VirtualKeyboardProgram = ReadKelvString(&ini, QStringLiteral("TOUCH SCREEN FRONT POS SETTING"),
                                                             QStringLiteral("VIRTUAL KEYBOARD PROGRAM"));
}

// Keeps the port names as the reader gives them; ClaimPrinterPort resolves a name through
// DevicePortPath when it needs the device.
void TSysUtil::LoadPortSetting() {
    TIniFile ini(KelvIni);
    TSysSettings::TDevices &d = Settings.Devices;
    // The setup's defaults: a setup confirmed unchanged moves no device.
    d.PrinterPort = ReadKelvString(&ini, kHardware, QStringLiteral("Printer Port"));
    d.DrawerPort1 = ReadKelvString(&ini, kHardware, QStringLiteral("PORT_DRAWER1"));
    d.DrawerPort2 = ReadKelvString(&ini, kHardware, QStringLiteral("PORT_DRAWER2"));
    d.DrawerPort3 = ReadKelvString(&ini, kHardware, QStringLiteral("PORT_DRAWER3"));
    d.DrawerPort4 = ReadKelvString(&ini, kHardware, QStringLiteral("PORT_DRAWER4"));
    d.DisplayPort = ReadKelvString(&ini, kHardware, QStringLiteral("Display Port"));
    d.WeightPort = ReadKelvString(&ini, kHardware, QStringLiteral("WEIGHT PORT"));
    // The receipt printer's own port test comes with the device module.
}

QString DevicePortPath(const QString &portName) {
    if (portName.trimmed().isEmpty()) return portName;
    const device::PortTarget target = device::ResolvePort(portName);
    // Only a name that ResolvePort reports as Auto is taken against the program folder. The others
    // come back unchanged, with any surrounding blanks.
    return target.kind == device::PortTarget::Auto ? HomePath(portName.trimmed()) : portName;
}

bool ClaimPrinterPort(const QString &port) {
    const TSysSettings::TDevices &d = SysSettings().Devices;
    // The test applies only when direct printing and claiming are both on; otherwise true means
    // that nothing was checked.
    if (!d.DirectToPrinter || !d.ClaimPortBeforePrinting) return true;
    const QString name = port.isEmpty() ? d.PrinterPort : port;
    // The first round tests the name asked for. After Retry the printer port is read again from
    // the shared settings, so a port changed in the meantime is picked up. There is no limit on
    // the rounds.
    for (QString current = name;; current = d.PrinterPort) {
        const QString path = DevicePortPath(current);
        const int error = device::WriteAccessError(path, true);
        if (error == 0) return true;
        const QString text = device::PrinterAccessMessage(current, path, error);
        // Any answer but Retry ends the loop with false, so the caller learns that the port could
        // not be opened.
        if (ui::MessageBox(text, ui::MsgType::Warning, ui::mbAbort | ui::mbRetry) != ui::mbRetry) return false;
    }
}
