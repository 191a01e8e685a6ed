#pragma once
// The settings of the day end, read once when the day-end screen is made
// (Kelv.ini), so a change takes effect at the next day end.
#include <QString>

class TIniFile;

struct TDayEndSettings {
    // [EOD_CLOSING]
    bool StockEodClosing = false; // "Stock EOD Closing"
    bool PrintEdcDetail = false;  // the "EDC" box: card types under the EDC tender
    // [CLOSING REPORT]
    bool AllowSuspendedSales = true; // EOD_ALLOW_SUSPEND_RCPT
    bool PrintShiftReport = false;
    bool PrintHourly = false, PrintPlu = false, PrintGroup = false, PrintCategory = false, PrintDepartment = false,
         PrintBrand = false, PrintPluByDepartment = false;
    bool RunBackupData = false;      // Eod_Run_Bakcup_Data
    bool PrintTotalInDrawer = false; // Print_Total_In_Drawer
    // [HARDWARE SETTING]
    QString EdcDesc = QStringLiteral("EDC");
    bool UseEdc = false, SettlementBeforeClosing = true;
    // [EPAY]
    QString EwalletDesc = QStringLiteral("EWALLET");
    // [FRONT POS SETTING]
    bool NoDayEndOnBackupMode = true;
    bool LastCloseTerminal = false;
    bool EnableBir = false;
    bool EnableIndiaGst = false;
    bool SaveAuditTrailEod = false;
    bool PostDummyRecord = false; // POST A DUMMY RECORD TO SALES AND ITEMS TABLE DURING CLOSING
    bool ExecuteBatchAfterEod = false;
    QString BatchLocation;
    QString BirRemark[6] = {QStringLiteral("BEG BALANCE :"), QStringLiteral("DAILY SALES :"),
                            QStringLiteral("END BALANCE :"), QStringLiteral("ACCUM GRAND TOTAL:"),
                            QStringLiteral("BEG INV# :"),    QStringLiteral("END INV# :")};
    // CRM: on when any integration is; the program of the first one on.
    bool CrmOn = false;
    QString CrmProgram;
    // Seconds the day end waits for the CRM program before stopping it
    // (CRM_EOD_TIMEOUT).
    int CrmTimeoutSeconds = 300;
    // [REPORT SETTING]
    bool ZeroSkip = false; // X/Z REPORT ZERO SKIP
    // [RECEIPT SETTING]
    int ReceiptCounterResetNo = 0;
    QString BirHeader, BirFooter; // HEADER FOR BIR, FOOTER FOR BIR INVOICE, unescaped
    int ReceiptColumn = 40;       // RECEIPT COLUMN: 80 prints on a page
    // [SEND_MAIL]
    bool GavoLive = false; // ENABLE_GAVO_LIVE "T"
    QString GavoLiveDataFile;
    bool SendEmailEodServer = false, SendEmailEod = false; // "T"
    QString MailOutFolder;                                 // DATE_FILE (the setup's: Data/SendMail under the home)
    // [POS_INTERFACE]
    int InterfaceTo = 0;
    QString InterfaceTenant = QStringLiteral("0000000000"); // KLIA2_TENANT_CODE
    // [FTP_SERVER1] FILE_DIRECTORY: where the interface files wait for the upload
    QString InterfaceFolder = QStringLiteral("C:\\gatewaysales");
    // [FTP_SERVER1]: the landlord's server the interface files go to; no
    // server, no upload (the files wait in their folder).
    QString FtpServer, FtpUser, FtpPassword;                // FTP_SERVER, USER_NAME, PASSWORD
    QString FtpUploadLocation = QStringLiteral("Incoming"); // UPLOAD_LOCATION
    bool FtpTlsRequired = false; // FTP_SECURITY "TLS_REQUIRED"; otherwise TLS when the server offers it
    QString FtpCaFile;           // CA_FILE against the home; empty: the system's certificates
};

// home: the program's home folder, which the defaults of folders are under.
TDayEndSettings ReadDayEndSettings(const TIniFile &kelv, const QString &home);
