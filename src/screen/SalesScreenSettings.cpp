#include "screen/SalesScreenSettings.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/ScreenFieldLists.h"
#include "shell/GenRoutines.h"

#include <QDir>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kTax = QStringLiteral("TAX");
const QString kOff = QStringLiteral("0,0,0");

// A size that must be above 0 to be of use (form and font sizes).
int PositiveInteger(const TIniFile &ini, const QString &section, const QString &key, int def, QStringList &problems) {
    const int value = ini.ReadInteger(section, key, def);
    if (value > 0) return value;
    problems << QStringLiteral("Kelv.ini [%1] %2 is %3; %4 is used.").arg(section, key).arg(value).arg(def);
    return def;
}

// A header with escaped line breaks; one that cannot be decoded keeps the default.
QString Header(const TIniFile &ini, const QString &key, QStringList &problems) {
    const QString def = QStringLiteral("GAVO FRONT POS HEADER");
    try {
        return UnescapeNewLines(ini.ReadString(kReceipt, key, def));
    } catch (const EPosError &e) {
        problems << QStringLiteral("Kelv.ini [%1] %2 cannot be read (%3); the header \"%4\" is used.")
                        .arg(kReceipt, key, e.Message(), def);
        return def;
    }
}

// The purchase-information switch and lines from the Setup.ini values.
void ReadPurchaseInfo(TSalesScreenSettings &s, const QString &home) {
    s.PurchaseInfoSwitch = kOff;
    s.PurchaseInfoLines.clear();
    if (!s.PurchaseInfo) return;
    bool ok = false;
    s.PurchaseInfoAmount.toDouble(&ok);
    if (!ok) {
        s.Problems << QStringLiteral("Setup.ini [POS] PURCHASE_INFO_AMOUNT \"%1\" is not an amount; "
                                     "the purchase information is not printed.")
                          .arg(s.PurchaseInfoAmount);
        return;
    }
    if (s.PurchaseInfoFile.isEmpty()) {
        s.Problems << QStringLiteral("Setup.ini [POS] PURCHASE_INFO is on but PURCHASE_INFO_FILE names no file; "
                                     "the purchase information is not printed.");
        return;
    }
    const QString file = ScreenHomeFile(home, s.PurchaseInfoFile);
    const std::optional<QStringList> lines = ReadTextFileLines(file);
    if (!lines) {
        s.Problems << QStringLiteral("The purchase information file \"%1\" (Setup.ini [POS] PURCHASE_INFO_FILE) "
                                     "cannot be read; the purchase information is not printed.")
                          .arg(QDir::toNativeSeparators(file));
        return;
    }
    s.PurchaseInfoSwitch = QStringList{QStringLiteral("1"), s.PurchaseInfoAmount, s.PurchaseInfoFile}.join(u'^');
    s.PurchaseInfoLines = *lines;
}

} // namespace

TSalesScreenSettings TSalesScreenSettings::Read(const TIniFile &kelv, const TIniFile &setup, const QString &home) {
    TSalesScreenSettings s;
    auto fb = [&](const char *key, bool def) { return kelv.ReadBool(kFront, QString::fromLatin1(key), def); };
    auto fi = [&](const char *key, int def) { return kelv.ReadInteger(kFront, QString::fromLatin1(key), def); };
    auto fs = [&](const char *key, const QString &def) {
        return kelv.ReadString(kFront, QString::fromLatin1(key), def);
    };
    auto rb = [&](const char *key, bool def) { return kelv.ReadBool(kReceipt, QString::fromLatin1(key), def); };
    const QString T = QStringLiteral("T");

    // First group.
    s.LoadLicenseeName = fb("LOAD LICENSEE NAME", false);
    s.ItemSearchMethod = fs("ITEM SEARCH METHOD", s.ItemSearchMethod);
    s.AllowEitherOscaOrPwdDiscount = rb("ALLOW FOR EITHER OSCA OR PWD DISCOUNT", true);
    s.SaveAuditTrailEod = fb("SAVE_AUDITTRAIL_EOD", false);
    const QString mail = QStringLiteral("SEND_MAIL");
    s.GavoLive = kelv.ReadString(mail, QStringLiteral("ENABLE_GAVO_LIVE"), QStringLiteral("F")) == T;
    s.GavoLiveDataFileName = kelv.ReadString(mail, QStringLiteral("ENABLE_GAVO_LIVE_DATA_FILENAME"), QString());
    s.ChangSpPwp = fb("CHANG_SP_PWP", false);

    // Setup.ini.
    const QString pos = QStringLiteral("POS");
    auto setupOn = [&](const QString &section, const char *key, const char *def) {
        return setup.ReadString(section, QString::fromLatin1(key), QString::fromLatin1(def));
    };
    s.PurchaseWithPurchase = setupOn(pos, "PURCHASE_WITH_PURCHASE", "F") == T;
    s.PluWithWeight = setupOn(pos, "PLU_WITH_WEIGHT", "F") == T;
    s.PluWithPrice = setupOn(pos, "PLU_WITH_PRICE", "F") == T;
    s.TaxSystemEnabled = setupOn(QStringLiteral("GENERAL"), "DISABLE_TAX_SYSTEM", "T") == QLatin1String("F");
    s.PurchaseInfo = setup.ReadBool(pos, QStringLiteral("PURCHASE_INFO"), false);
    s.PurchaseInfoAmount = setupOn(pos, "PURCHASE_INFO_AMOUNT", "0");
    s.PurchaseInfoFile = setupOn(pos, "PURCHASE_INFO_FILE", "");
    ReadPurchaseInfo(s, home);

    // Second group, [FRONT POS SETTING].
    s.OnLinePrinting = fb("ON-LINE PRINTING", false);
    s.PluNotAllowConsolidate = fb("PLU NOT ALLOW CONSOLIDATE", false);
    s.ItemDescription = fi("ITEM DESCRIPTION", 0);
    s.DefaultCode = fi("DEFAULT CODE", 1);
    s.ItemIndicatorBelowStock = fb("ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE", true);
    s.ItemIndicatorBelowStockNoSell = fb("ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE_NO_SELL", true);
    s.SubDiscOnDiscountedItem = fb("SUB-DISC_ON_DISCOUNTED_ITEM", false);
    s.LogOffSeconds = fi("TIME LOG OFF WHEN NO SALES IN SEC.", 0);
    s.Receipt40ColOnLPT = fb("40COL_RECEIPT_ON LPT", false);
    s.ShowItemPhotoPanel = fb("DISPLAY ITEM PHOTO", true);
    s.ShowCompanyPhoto = fb("DISPLAY COMPANY PHOTO", true);
    s.ShowCounterDetail = fb("DISPLAY COUNTER DETAIL", true);
    s.DisplayItemPhoto = fb("DISPLAY ITEM PHOTO", false);
    s.DisplayMessage = fs("DISPLAY MESSAGE", QString());
    s.DisplayMessageDuration = fi("DISPLAY MESSAGE DURATION", 30);
    s.ApplyQtyPerReceipt = fb("APPLY QUANTITY PER RECEIPT", false);
    s.CompulsorySalesperson = fb("COMPULSORY SALESPERSON", false);
    s.ApplyDoubleBonReceipt = fb("APPLY DOUBLE BON RECEIPT", false);
    s.StretchItemPhoto = fb("STRETCH ITEM PHOTO", false);
    s.RefundOnSingleItem = fb("REFUND ON SINGLE ITEM", false);
    s.UseSurveyQuestions = fb("USE SURVEY QUESTIONS", false);
    s.DisplayCurrencySymbol = fs("DISPLAY CURRENCY SYMBOL", QString());
    s.DollarWord = fs("DOLLAR_WORD", s.DollarWord);
    s.CentsWord = fs("CENTS_WORD", s.CentsWord);
    s.CustomerDisplayBold = fs("POS CD BOLD", T) == T;
    s.CustomerDisplayFont = fs("POS CD FONT", s.CustomerDisplayFont);
    s.CustomerDisplayFontSize = PositiveInteger(kelv, kFront, QStringLiteral("POS CD SIZE"), 28, s.Problems);
    s.GridFont = fs("POS DATAGRID FONT", s.GridFont);
    s.GridFontSize = PositiveInteger(kelv, kFront, QStringLiteral("POS DATAGRID SIZE"), 10, s.Problems);
    s.NewSalesDisc = fb("NEW_SALES_DISC", false);
    s.ScreenWidth = PositiveInteger(kelv, kFront, QStringLiteral("SCREEN_RESOLUTION_WIDTH"), 1024, s.Problems);
    s.ScreenHeight = PositiveInteger(kelv, kFront, QStringLiteral("SCREEN_RESOLUTION_HEIGHT"), 768, s.Problems);
    s.HideMainMenu = fb("HIDE_SCREEN_MAIN_MENU", false);
    s.FrontPosLogo = fs("FRONT POS LOGO", QString());
    s.DisplaySearchButton = fb("DISPLAY SEARCH BUTTON", false);
    s.UseInitialSalesRemark = fb("USE INITIAL SALES REMARK", false);
    s.EnableOrderPurchase = fb("ENABLE_ORDER_PURCHASE", false);
    s.EnjoyCustDiscForOrder = fb("ENJOY_CUSTDISC_FOR_ORDER", false);
    s.EnableBir = fb("ENABLE_BIR", false);
    s.SalesDiscountCheckDigit = fs("SALES_DISCOUNT_CHECKDIGIT", s.SalesDiscountCheckDigit);
    s.NotAllowSelectExpired = fb("NOT ALLOW SELECT EXPIRED STOCK ITEM", true);
    s.ReceiveAmountWhenShiftLogin = fb("RECEIVE AMOUNT WHEN SHIFT LOGIN", false);
    s.SalesItemNotEditable = fb("SALES ITEM NOT EDITABLE", false);

    // Second group, other sections.
    s.CharTotal = kelv.ReadString(kReceipt, QStringLiteral("CHAR_TOTAL"), s.CharTotal);
    s.Tax1Caption = kelv.ReadString(kTax, QStringLiteral("TAX 1"), s.Tax1Caption);
    s.Tax2Caption = kelv.ReadString(kTax, QStringLiteral("TAX 2"), s.Tax2Caption);
    s.AskPrintReceipt = rb("ASKING FOR PRINT RECEIPT", false);
    s.ReceiptColumn = kelv.ReadInteger(kReceipt, QStringLiteral("RECEIPT COLUMN"), 40);
    s.View80ColumnOnScreen = rb("80 COLUMN VIEW ON SCREEN", true);
    s.Header80 = Header(kelv, QStringLiteral("HEADER_80"), s.Problems);
    s.Header802 = Header(kelv, QStringLiteral("HEADER_802"), s.Problems);
    s.PrintPackagingItemOnReceipt = rb("PRINT PACKAGING ITEM ON RECEIPT", false);
    s.UseWeighingScale = kelv.ReadBool(kHardware, QStringLiteral("USE WEIGHING SCALE"), false);
    s.StartGst = kelv.ReadBool(kTax, QStringLiteral("START_GST"), false);
    s.StartGstNo = kelv.ReadBool(kTax, QStringLiteral("START_GST_NO"), false);
    s.AutoShiftRunning = kelv.ReadBool(QStringLiteral("CLOSING REPORT"), QStringLiteral("AUTO_SHIFT_RUNNING"), false);
    if (s.UseWeighingScale) {
        auto hs = [&](const char *key, const QString &def) {
            return kelv.ReadString(kHardware, QString::fromLatin1(key), def);
        };
        s.WeightPort = hs("WEIGHT PORT", s.WeightPort);
        s.WeightBaudRate = hs("WEIGHT BAUD RATE", s.WeightBaudRate);
        s.WeightDataBits = hs("WEIGHT DATA BITS", s.WeightDataBits);
        s.WeightStopBits = hs("WEIGHT STOP BITS", s.WeightStopBits);
        s.WeightParity = hs("WEIGHT PARITY", s.WeightParity);
        s.WeightFlowControl = hs("WEIGHT FLOW CONTROL", s.WeightFlowControl);
    }
    return s;
}

QString TSalesScreenSettings::AmountPrefix() const {
    return DisplayCurrencySymbol.isEmpty() ? QString() : DisplayCurrencySymbol + QLatin1Char(' ');
}

int TSalesScreenSettings::CustomerDisplayWidth() const { return CustomerDisplayWidthFor(ScreenWidth); }

QString TSalesScreenSettings::GetPurchaseInfoText(double netSales) const {
    const QStringList parts = PurchaseInfoSwitch.split(u'^');
    if (parts.size() < 2 || parts.at(0) != QLatin1String("1")) return QString();
    bool ok = false;
    const double amount = parts.at(1).toDouble(&ok);
    // Nets are rounded amounts; the margin keeps an equal net from falling
    // short of the amount by a binary fraction.
    if (!ok || netSales + 1e-9 < amount) return QString();
    return PurchaseInfoLines.join(u'\n');
}

int CustomerDisplayWidthFor(int formWidth) {
    switch (formWidth) {
    case 1152: return 30;
    case 1280: return 36;
    case 1360: return 38;
    case 1366: return 40;
    default: return 24;
    }
}

QString ScreenTitleText(const QString &applicationTitle, const QString &reportHeader, bool enableBir) {
    const QString version = enableBir ? QStringLiteral("10") : QStringLiteral("10.13.93.3");
    return QStringLiteral("[") + applicationTitle + QStringLiteral(" v") + version + QStringLiteral("] [") +
           reportHeader + QStringLiteral("]");
}

QString CrmProgramPath(const TSaleSettings &sale, const QString &home) {
    for (int i = 0; i < 4; ++i)
        if (sale.CrmIntegration[i]) return sale.CrmAppsPath[i];
    if (sale.MirbleIntegration) return QDir(home).filePath(QStringLiteral("Mirble/MirbleIntegration.exe"));
    return QString();
}

bool WithPurchaseActionEnabled(bool workingTableBuilt, int calculatePwp, bool newSalesDisc, bool refundMode) {
    return workingTableBuilt && ((calculatePwp == 0 && !newSalesDisc) || refundMode);
}
