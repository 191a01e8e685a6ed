/*
 * Reads the day-end keys of the INI file handed in, section by section, into one TDayEndSettings
 * record and returns it by value. Most reads stand alone, each naming a section, a key and a
 * fallback for a missing entry. The CRM part is the exception: several switches are folded into
 * one on/off flag and one program path, and there the order of the tests decides the outcome. The
 * function keeps no state and changes nothing in the file, so a caller gets a snapshot.
 */
#include "closing/DayEndSettings.h"

#include "platform/ini/IniFile.h"
#include "platform/net/FtpTransfer.h"
#include "shell/KelvKeys.h"

namespace {
// Sections are looked up by this exact text, spaces and underscore included. A changed letter
// would silently turn every read below that uses the constant into its fallback.
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kClosing = QStringLiteral("CLOSING REPORT");
const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kMail = QStringLiteral("SEND_MAIL");
} // namespace

TDayEndSettings ReadDayEndSettings(const TIniFile &k, const QString &home) {
    TDayEndSettings s;
    // The literal fallbacks in this function equal the initial values of the members in
    // TDayEndSettings. Change both together, or a record made by hand would differ from one read
    // from an empty file.
    s.StockEodClosing = ReadKelvBool(&k, QStringLiteral("EOD_CLOSING"), QStringLiteral("STOCK_EOD_CLOSING"), false);
    s.PrintEdcDetail = ReadKelvBool(&k, QStringLiteral("EOD_CLOSING"), QStringLiteral("PRINT_EDC_DETAIL"), false);
    s.AllowSuspendedSales = ReadKelvBool(&k, kClosing, QStringLiteral("EOD_ALLOW_SUSPEND_RCPT"), true);
    s.PrintShiftReport = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT SHIFT REPORT"), false);
    s.PrintHourly = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT HOURLY REPORT"), false);
    s.PrintPlu = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT DAILY PLU REPORT"), false);
    s.PrintGroup = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT DAILY GROUP REPORT"), false);
    s.PrintCategory = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT DAILY CATEGORY REPORT"), false);
    s.PrintDepartment = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT DAILY DEPARTMENT REPORT"), false);
    s.PrintBrand = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT DAILY BRAND REPORT"), false);
    s.PrintPluByDepartment = ReadKelvBool(&k, kClosing, QStringLiteral("PRINT DAILY PLU DEPARTMENT REPORT"), false);
    // The key has to stay spelled like this, since it is the name the entry is searched by.
    s.RunBackupData = ReadKelvBool(&k, kClosing, QStringLiteral("Eod_Run_Bakcup_Data"), false);
    s.PrintTotalInDrawer = ReadKelvBool(&k, kClosing, QStringLiteral("Print_Total_In_Drawer"), false);
    s.EdcDesc = ReadKelvString(&k, kHardware, QStringLiteral("EDC DESC"), QStringLiteral("EDC"));
    s.UseEdc = ReadKelvBool(&k, kHardware, QStringLiteral("USE EDC"), false);
    s.SettlementBeforeClosing = ReadKelvBool(&k, kHardware, QStringLiteral("SETTLEMENT BEFORE CLOSING"), true);
    s.EwalletDesc =
        ReadKelvString(&k, QStringLiteral("EPAY"), QStringLiteral("eWALLET DESC"), QStringLiteral("EWALLET"));
    s.NoDayEndOnBackupMode = ReadKelvBool(&k, kFront, QStringLiteral("NO DAY END ON BACKUP MODE"), true);
    s.LastCloseTerminal = ReadKelvBool(&k, kFront, QStringLiteral("LAST CLOSE TERMINAL"), false);
    s.EnableBir = ReadKelvBool(&k, kFront, QStringLiteral("ENABLE_BIR"), false);
    s.EnableIndiaGst = ReadKelvBool(&k, kFront, QStringLiteral("ENABLE_INDIA_GST"), false);
    s.SaveAuditTrailEod = ReadKelvBool(&k, kFront, QStringLiteral("SAVE_AUDITTRAIL_EOD"), false);
    s.PostDummyRecord =
        ReadKelvBool(&k, kFront, QStringLiteral("POST A DUMMY RECORD TO SALES AND ITEMS TABLE DURING CLOSING"), false);
    s.ExecuteBatchAfterEod = ReadKelvBool(&k, kFront, QStringLiteral("EXECUTE BATCH AFTER EOD"), false);
    s.BatchLocation = ReadKelvString(&k, kFront, QStringLiteral("BATCH_LOCATION"), QString());
    // Keys count from 1 and the array from 0, so BIR_REMARK1 fills BirRemark[0] and BIR_REMARK6
    // fills BirRemark[5]. Passing the element as its own fallback keeps the built-in label, such
    // as "BEG BALANCE :", when the key is missing.
    for (int i = 0; i < 6; ++i)
        s.BirRemark[i] = ReadKelvString(&k, kFront, QStringLiteral("BIR_REMARK%1").arg(i + 1), s.BirRemark[i]);
    // The first integration switched on names the program; the older
    // integration has its program in a fixed place.
    const bool mirble = ReadKelvBool(&k, kFront, QStringLiteral("MIRBLE_INTEGRATION"), false);
    // With integration 1 off and 2 and 3 on, the path of 2 is taken and that of 3 is not read. If
    // the path of 2 is empty, the test below still finds no program and the path of 3 is used.
    for (int i = 1; i <= 4; ++i) {
        if (!ReadKelvBool(&k, kFront, QStringLiteral("CRM_INTEGRATION_%1").arg(i), false)) continue;
        s.CrmOn = true;
        if (s.CrmProgram.isEmpty())
            s.CrmProgram = ReadKelvString(&k, kFront, QStringLiteral("CRM_APPS_PATH_%1").arg(i), QString());
    }
    if (mirble) {
        // CrmOn is tested before the next line sets it, so the fixed path is used only when no
        // numbered integration is on.
        if (!s.CrmOn) s.CrmProgram = QStringLiteral("Mirble\\MirbleIntegration.exe");
        s.CrmOn = true;
    }
    // A configured 0 or negative number becomes 1, so the wait is at least one second.
    s.CrmTimeoutSeconds = qMax(1, ReadKelvInt(&k, kFront, QStringLiteral("CRM_EOD_TIMEOUT"), 300));
    s.ZeroSkip = ReadKelvBool(&k, QStringLiteral("REPORT SETTING"), QStringLiteral("X/Z REPORT ZERO SKIP"), false);
    s.ReceiptCounterResetNo = ReadKelvInt(&k, kReceipt, QStringLiteral("RECEIPT COUNTER RESET NO"), 0);
    // This read, the footer, the receipt column and the three mail switches pass no fallback. A
    // missing key then gives the reader's own default, which overwrites the initial value of the
    // member.
    s.BirHeader = ReadKelvString(&k, kReceipt, QStringLiteral("HEADER FOR BIR"));
    s.BirFooter = ReadKelvString(&k, kReceipt, QStringLiteral("FOOTER FOR BIR INVOICE"));
    s.ReceiptColumn = ReadKelvInt(&k, kReceipt, QStringLiteral("RECEIPT COLUMN"));
    s.GavoLive = ReadKelvBool(&k, kMail, QStringLiteral("ENABLE_GAVO_LIVE"));
    s.GavoLiveDataFile = ReadKelvString(&k, kMail, QStringLiteral("ENABLE_GAVO_LIVE_DATA_FILENAME"), QString());
    s.SendEmailEodServer = ReadKelvBool(&k, kMail, QStringLiteral("SEND_EMAIL_EOD_SERVER"));
    s.SendEmailEod = ReadKelvBool(&k, kMail, QStringLiteral("SEND_EMAIL_EOD"));
    s.MailOutFolder = ReadKelvString(&k, kMail, QStringLiteral("DATE_FILE"), QString(), home);
    s.InterfaceTo = ReadKelvInt(&k, QStringLiteral("POS_INTERFACE"), QStringLiteral("INTERFACE_TO"), 0);
    s.InterfaceTenant =
        ReadKelvString(&k, QStringLiteral("POS_INTERFACE"), QStringLiteral("KLIA2_TENANT_CODE"), s.InterfaceTenant);
    const QString ftp = QStringLiteral("FTP_SERVER1");
    s.InterfaceFolder = ReadKelvString(&k, ftp, QStringLiteral("FILE_DIRECTORY"), s.InterfaceFolder);
    // Trimmed so that an entry of spaces counts as no server. The user name and password are kept
    // exactly as read, because a space can belong to them.
    s.FtpServer = ReadKelvString(&k, ftp, QStringLiteral("FTP_SERVER"), QString()).trimmed();
    s.FtpUser = ReadKelvString(&k, ftp, QStringLiteral("USER_NAME"), QString());
    s.FtpPassword = ReadKelvString(&k, ftp, QStringLiteral("PASSWORD"), QString());
    s.FtpUploadLocation = ReadKelvString(&k, ftp, QStringLiteral("UPLOAD_LOCATION"), s.FtpUploadLocation);
    s.FtpTlsRequired = net::IsTlsRequiredSetting(ReadKelvString(&k, ftp, QStringLiteral("FTP_SECURITY"), QString()));
    s.FtpCaFile = ReadKelvString(&k, ftp, QStringLiteral("CA_FILE"), QString()).trimmed();
    return s;
}
