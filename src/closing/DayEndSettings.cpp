#include "closing/DayEndSettings.h"

#include "platform/ini/IniFile.h"
#include "platform/net/FtpTransfer.h"
#include "shell/GenRoutines.h"

namespace {
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kClosing = QStringLiteral("CLOSING REPORT");
const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kMail = QStringLiteral("SEND_MAIL");
} // namespace

TDayEndSettings ReadDayEndSettings(const TIniFile &k) {
    TDayEndSettings s;
    s.StockEodClosing = k.ReadBool(QStringLiteral("EOD_CLOSING"), QStringLiteral("STOCK_EOD_CLOSING"), false);
    s.PrintEdcDetail = k.ReadBool(QStringLiteral("EOD_CLOSING"), QStringLiteral("PRINT_EDC_DETAIL"), false);
    s.AllowSuspendedSales = k.ReadBool(kClosing, QStringLiteral("EOD_ALLOW_SUSPEND_RCPT"), true);
    s.PrintShiftReport = k.ReadBool(kClosing, QStringLiteral("PRINT SHIFT REPORT"), false);
    s.PrintHourly = k.ReadBool(kClosing, QStringLiteral("PRINT HOURLY REPORT"), false);
    s.PrintPlu = k.ReadBool(kClosing, QStringLiteral("PRINT DAILY PLU REPORT"), false);
    s.PrintGroup = k.ReadBool(kClosing, QStringLiteral("PRINT DAILY GROUP REPORT"), false);
    s.PrintCategory = k.ReadBool(kClosing, QStringLiteral("PRINT DAILY CATEGORY REPORT"), false);
    s.PrintDepartment = k.ReadBool(kClosing, QStringLiteral("PRINT DAILY DEPARTMENT REPORT"), false);
    s.PrintBrand = k.ReadBool(kClosing, QStringLiteral("PRINT DAILY BRAND REPORT"), false);
    s.PrintPluByDepartment = k.ReadBool(kClosing, QStringLiteral("PRINT DAILY PLU DEPARTMENT REPORT"), false);
    s.RunBackupData = k.ReadBool(kClosing, QStringLiteral("Eod_Run_Bakcup_Data"), false);
    s.PrintTotalInDrawer = k.ReadBool(kClosing, QStringLiteral("Print_Total_In_Drawer"), false);
    s.EdcDesc = k.ReadString(kHardware, QStringLiteral("EDC DESC"), QStringLiteral("EDC"));
    s.UseEdc = k.ReadBool(kHardware, QStringLiteral("USE EDC"), false);
    s.SettlementBeforeClosing = k.ReadBool(kHardware, QStringLiteral("SETTLEMENT BEFORE CLOSING"), true);
    s.EwalletDesc = k.ReadString(QStringLiteral("EPAY"), QStringLiteral("eWALLET DESC"), QStringLiteral("EWALLET"));
    s.NoDayEndOnBackupMode = k.ReadBool(kFront, QStringLiteral("NO DAY END ON BACKUP MODE"), true);
    s.LastCloseTerminal = k.ReadBool(kFront, QStringLiteral("LAST CLOSE TERMINAL"), false);
    s.EnableBir = k.ReadBool(kFront, QStringLiteral("ENABLE_BIR"), false);
    s.EnableIndiaGst = k.ReadBool(kFront, QStringLiteral("ENABLE_INDIA_GST"), false);
    s.SaveAuditTrailEod = k.ReadBool(kFront, QStringLiteral("SAVE_AUDITTRAIL_EOD"), false);
    s.PostDummyRecord =
        k.ReadBool(kFront, QStringLiteral("POST A DUMMY RECORD TO SALES AND ITEMS TABLE DURING CLOSING"), false);
    s.ExecuteBatchAfterEod = k.ReadBool(kFront, QStringLiteral("EXECUTE BATCH AFTER EOD"), false);
    s.BatchLocation = k.ReadString(kFront, QStringLiteral("BATCH_LOCATION"), QString());
    for (int i = 0; i < 6; ++i)
        s.BirRemark[i] = k.ReadString(kFront, QStringLiteral("BIR_REMARK%1").arg(i + 1), s.BirRemark[i]);
    // The first integration switched on names the program; the older
    // integration has its program in a fixed place.
    const bool mirble = k.ReadBool(kFront, QStringLiteral("MIRBLE_INTEGRATION"), false);
    for (int i = 1; i <= 4; ++i) {
        if (!k.ReadBool(kFront, QStringLiteral("CRM_INTEGRATION_%1").arg(i), false)) continue;
        s.CrmOn = true;
        if (s.CrmProgram.isEmpty())
            s.CrmProgram = k.ReadString(kFront, QStringLiteral("CRM_APPS_PATH_%1").arg(i), QString());
    }
    if (mirble) {
        if (!s.CrmOn) s.CrmProgram = QStringLiteral("Mirble\\MirbleIntegration.exe");
        s.CrmOn = true;
    }
    s.CrmTimeoutSeconds = qMax(1, k.ReadInteger(kFront, QStringLiteral("CRM_EOD_TIMEOUT"), 300));
    s.ZeroSkip = k.ReadBool(QStringLiteral("REPORT SETTING"), QStringLiteral("X/Z REPORT ZERO SKIP"), false);
    s.ReceiptCounterResetNo = k.ReadInteger(kReceipt, QStringLiteral("RECEIPT COUNTER RESET NO"), 0);
    s.BirHeader = UnescapeNewLines(k.ReadString(kReceipt, QStringLiteral("HEADER FOR BIR"), QString()));
    s.BirFooter = UnescapeNewLines(k.ReadString(kReceipt, QStringLiteral("FOOTER FOR BIR INVOICE"), QString()));
    s.ReceiptColumn = k.ReadInteger(kReceipt, QStringLiteral("RECEIPT COLUMN"), 0);
    s.GavoLive = k.ReadString(kMail, QStringLiteral("ENABLE_GAVO_LIVE"), QStringLiteral("F")) == QLatin1String("T");
    s.GavoLiveDataFile = k.ReadString(kMail, QStringLiteral("ENABLE_GAVO_LIVE_DATA_FILENAME"), QString());
    s.SendEmailEodServer =
        k.ReadString(kMail, QStringLiteral("SEND_EMAIL_EOD_SERVER"), QStringLiteral("F")) == QLatin1String("T");
    s.SendEmailEod = k.ReadString(kMail, QStringLiteral("SEND_EMAIL_EOD"), QStringLiteral("F")) == QLatin1String("T");
    s.MailOutFolder = k.ReadString(kMail, QStringLiteral("DATE_FILE"), QStringLiteral("C:\\"));
    s.InterfaceTo = k.ReadInteger(QStringLiteral("POS_INTERFACE"), QStringLiteral("INTERFACE_TO"), 0);
    s.InterfaceTenant =
        k.ReadString(QStringLiteral("POS_INTERFACE"), QStringLiteral("KLIA2_TENANT_CODE"), s.InterfaceTenant);
    const QString ftp = QStringLiteral("FTP_SERVER1");
    s.InterfaceFolder = k.ReadString(ftp, QStringLiteral("FILE_DIRECTORY"), s.InterfaceFolder);
    s.FtpServer = k.ReadString(ftp, QStringLiteral("FTP_SERVER"), QString()).trimmed();
    s.FtpUser = k.ReadString(ftp, QStringLiteral("USER_NAME"), QString());
    s.FtpPassword = k.ReadString(ftp, QStringLiteral("PASSWORD"), QString());
    s.FtpUploadLocation = k.ReadString(ftp, QStringLiteral("UPLOAD_LOCATION"), s.FtpUploadLocation);
    s.FtpTlsRequired = net::IsTlsRequiredSetting(k.ReadString(ftp, QStringLiteral("FTP_SECURITY"), QString()));
    s.FtpCaFile = k.ReadString(ftp, QStringLiteral("CA_FILE"), QString()).trimmed();
    return s;
}
