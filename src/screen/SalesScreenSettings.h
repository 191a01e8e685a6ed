#pragma once
// The settings that steer the sales screen, read once when the screen is
// created: the two groups of Kelv.ini (the first before the sale modules are
// made, the second after them, read together here), Setup.ini's with-purchase,
// bar-code, tax and purchase-information switches, and the values the screen
// works out of them (display width, amount prefix, title).
//
// Booleans are read with TIniFile::ReadBool (numbers, T/F, TRUE/FALSE; any
// other text takes the default); the switches that the settings keep as the
// texts "T" and "F" are compared as texts. An integer that is not a number
// takes its default. Values that cannot be used as they stand (a header that
// cannot be decoded, a purchase-information amount that is not a number, a
// purchase-information file that is missing) are named in Problems, in words
// for the cashier, and the screen goes on without them.
#include <QString>
#include <QStringList>

class TIniFile;

struct TSalesScreenSettings {
    // ---- first Kelv.ini group

    // [FRONT POS SETTING] LOAD LICENSEE NAME: the form caption is the shop name.
    bool LoadLicenseeName = false;
    // [FRONT POS SETTING] ITEM SEARCH METHOD; see ItemSearchPartial().
    QString ItemSearchMethod = QStringLiteral("Partial Match");
    // [RECEIPT SETTING] ALLOW FOR EITHER OSCA OR PWD DISCOUNT.
    bool AllowEitherOscaOrPwdDiscount = true;
    // [FRONT POS SETTING] SAVE_AUDITTRAIL_EOD, for the back end's audit roll.
    bool SaveAuditTrailEod = false;
    // [SEND_MAIL] ENABLE_GAVO_LIVE ("T" checks the Help menu's live-data item)
    // and ENABLE_GAVO_LIVE_DATA_FILENAME (that item's hint).
    bool GavoLive = false;
    QString GavoLiveDataFileName;
    // [FRONT POS SETTING] CHANG_SP_PWP, for the promotion engine.
    bool ChangSpPwp = false;

    // ---- Setup.ini

    // [POS] PURCHASE_WITH_PURCHASE "T": the with-purchase action starts
    // enabled and its working table is built.
    bool PurchaseWithPurchase = false;
    // [POS] PLU_WITH_WEIGHT and PLU_WITH_PRICE "T": weight and price bar codes.
    bool PluWithWeight = false;
    bool PluWithPrice = false;
    // [GENERAL] DISABLE_TAX_SYSTEM: only "F" puts the tax system in use.
    bool TaxSystemEnabled = false;
    // [POS] PURCHASE_INFO, PURCHASE_INFO_AMOUNT, PURCHASE_INFO_FILE as read.
    bool PurchaseInfo = false;
    QString PurchaseInfoAmount = QStringLiteral("0");
    QString PurchaseInfoFile;
    // "1^amount^file" when the block is on and its file was read, else
    // "0,0,0"; the file's lines.
    QString PurchaseInfoSwitch = QStringLiteral("0,0,0");
    QStringList PurchaseInfoLines;

    // ---- second Kelv.ini group, [FRONT POS SETTING]

    bool OnLinePrinting = false;
    bool PluNotAllowConsolidate = false;
    // 0 short, 1 long, 2 other description into new lines; other values: unset.
    int ItemDescription = 0;
    // 0 PLU code, 1 bar code, 2 ALU code (see ScreenFieldLists.h).
    int DefaultCode = 1;
    bool ItemIndicatorBelowStock = true;
    bool ItemIndicatorBelowStockNoSell = true;
    bool SubDiscOnDiscountedItem = false;
    // TIME LOG OFF WHEN NO SALES IN SEC.; 0 or less: never.
    int LogOffSeconds = 0;
    bool Receipt40ColOnLPT = false;
    // DISPLAY ITEM PHOTO gives both the photo panel's visibility and the
    // Display Item Photo action's first state.
    bool ShowItemPhotoPanel = true;
    bool DisplayItemPhoto = true;
    bool ShowCompanyPhoto = true;
    bool ShowCounterDetail = true;
    QString DisplayMessage;
    int DisplayMessageDuration = 30;
    bool ApplyQtyPerReceipt = false;
    bool CompulsorySalesperson = false;
    bool ApplyDoubleBonReceipt = false;
    bool StretchItemPhoto = false;
    bool RefundOnSingleItem = false;
    bool UseSurveyQuestions = false;
    QString DisplayCurrencySymbol;
    QString DollarWord = QStringLiteral("Ringgit");
    QString CentsWord = QStringLiteral("Cents");
    // POS CD BOLD "T": customer-display labels and the line grid in bold.
    bool CustomerDisplayBold = true;
    QString CustomerDisplayFont = QStringLiteral("Lucida Console");
    int CustomerDisplayFontSize = 28;
    QString GridFont = QStringLiteral("Tahoma");
    int GridFontSize = 10;
    bool NewSalesDisc = false;
    int ScreenWidth = 1024;
    int ScreenHeight = 768;
    bool HideMainMenu = false;
    QString FrontPosLogo;
    // DISPLAY SEARCH BUTTON: the item combo's drop-down button keeps its
    // width; otherwise it is narrowed to one pixel.
    bool DisplaySearchButton = false;
    bool UseInitialSalesRemark = false;
    bool EnableOrderPurchase = false;
    bool EnjoyCustDiscForOrder = false;
    bool EnableBir = false;
    // Read by the cashier routine, at every show and re-login.
    QString SalesDiscountCheckDigit = QStringLiteral("00");
    bool NotAllowSelectExpired = true;
    bool ReceiveAmountWhenShiftLogin = false;
    // Enter in the line grid goes back to the code field.
    bool SalesItemNotEditable = false;

    // ---- second Kelv.ini group, other sections

    // [RECEIPT SETTING]
    QString CharTotal = QStringLiteral("TOTAL");
    bool AskPrintReceipt = false;
    int ReceiptColumn = 40;
    bool View80ColumnOnScreen = true;
    // HEADER_80 and HEADER_802 with their escaped line breaks decoded.
    QString Header80 = QStringLiteral("GAVO SHOP");
    QString Header802 = QStringLiteral("1 Sample Street, Sample City");
    bool PrintPackagingItemOnReceipt = false;
    // [TAX]
    QString Tax1Caption = QStringLiteral("TAX 1");
    QString Tax2Caption = QStringLiteral("TAX 2");
    bool StartGst = false;
    bool StartGstNo = false;
    // [CLOSING REPORT] AUTO_SHIFT_RUNNING: the shift shown is the one after
    // the last closed shift.
    bool AutoShiftRunning = false;
    // [HARDWARE SETTING] USE WEIGHING SCALE and the scale port, as texts for
    // the serial port's own conversions; read only with the scale in use.
    bool UseWeighingScale = false;
    QString WeightPort = QStringLiteral("COM2");
    QString WeightBaudRate = QStringLiteral("9600");
    QString WeightDataBits = QStringLiteral("7");
    QString WeightStopBits = QStringLiteral("1");
    QString WeightParity = QStringLiteral("Even");
    QString WeightFlowControl = QStringLiteral("None");

    // Settings that could not be used as written, one sentence each.
    QStringList Problems;

    // kelv: Kelv.ini; setup: the office Setup.ini; home: the program folder,
    // against which a relative purchase-information file is taken, with
    // either slash between its parts.
    static TSalesScreenSettings Read(const TIniFile &kelv, const TIniFile &setup, const QString &home);

    // The item combo searches partially: ITEM SEARCH METHOD is "Partial Match".
    bool ItemSearchPartial() const { return ItemSearchMethod == QLatin1String("Partial Match"); }
    // The currency symbol and a blank in front of amounts, or nothing.
    QString AmountPrefix() const;
    // Characters of a customer-display line for the screen width.
    int CustomerDisplayWidth() const;
    // The purchase-information block for a sale of this net: the file's lines,
    // one a line, when the block is on and the net reaches its amount; else "".
    QString GetPurchaseInfoText(double netSales) const;
};

// Characters of a customer-display line for a form width: 1024 gives 24,
// 1152 30, 1280 36, 1360 38, 1366 40, any other width 24.
int CustomerDisplayWidthFor(int formWidth);

// The sales screen's title: "[title vversion] [report header]", the version
// being "10" with the BIR receipts on.
QString ScreenTitleText(const QString &applicationTitle, const QString &reportHeader, bool enableBir);

// The with-purchase action once the screen is made: on while the sale
// module calculates no with-purchase offers itself (CALCULATE_PWP 0) and
// the newer promotion engine is off, or in refund mode. It also needs its
// working table, which exists only when Setup.ini switched the action on.
bool WithPurchaseActionEnabled(bool workingTableBuilt, int calculatePwp, bool newSalesDisc, bool refundMode);
