/*
 * Fills one settings record from two ini files and answers a few questions from the result. Read
 * starts from a record with its member defaults, copies in the Kelv.ini and Setup.ini values, and
 * returns the record by value. A size or a purchase-information value that cannot be used adds a
 * sentence to Problems, and reading carries on with a fallback. The purchase-information block
 * passes through two steps: ReadPurchaseInfo packs the checked amount and file name into one
 * switch text and keeps the file's lines, and GetPurchaseInfoText later unpacks that text for each
 * sale. The display width, title and with-purchase rules depend only on the values handed to them
 * or already stored.
 */
#include "screen/SalesScreenSettings.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "screen/ScreenFieldLists.h"
#include "shell/GenRoutines.h"
#include "shell/KelvKeys.h"

#include <QDir>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kHardware = QStringLiteral("HARDWARE SETTING");
const QString kTax = QStringLiteral("TAX");
// Holds no "^", so GetPurchaseInfoText splits it into a single part and answers with an empty
// text.
const QString kOff = QStringLiteral("0,0,0");

// A size that must be above 0 to be of use (form and font sizes).
int PositiveInteger(const TIniFile &ini, const QString &section, const QString &key, int def, QStringList &problems) {
    // The default serves twice, for the reading itself and in place of a zero or negative value. A
    // POS CD SIZE of 0 gives 28 and the message "Kelv.ini [FRONT POS SETTING] POS CD SIZE is 0; 28
    // is used."
    const int value = ReadKelvInt(&ini, section, key, def);
    if (value > 0) return value;
    problems << QStringLiteral("Kelv.ini [%1] %2 is %3; %4 is used.").arg(section, key).arg(value).arg(def);
    return def;
}

// The purchase-information switch and lines from the Setup.ini values.
void ReadPurchaseInfo(TSalesScreenSettings &s, const QString &home) {
    // The off state is set first, so that each early return below leaves the block off with no
    // lines. The switch is turned on only at the end, once amount, file name and file have all
    // passed.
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
    // An amount of 50 and a file info.txt give "1^50^info.txt". The amount has passed the number
    // check and so cannot hold a "^", which keeps it whole as the second part; the file name
    // stands last, where a "^" in it shifts nothing before it.
    s.PurchaseInfoSwitch = QStringList{QStringLiteral("1"), s.PurchaseInfoAmount, s.PurchaseInfoFile}.join(u'^');
    s.PurchaseInfoLines = *lines;
}

} // namespace

TSalesScreenSettings TSalesScreenSettings::Read(const TIniFile &kelv, const TIniFile &setup, const QString &home) {
    TSalesScreenSettings s;
    // Kelv.ini keys read by their kind, with the setup's defaults.
    auto fb = [&](const char *key) { return ReadKelvBool(&kelv, kFront, QString::fromLatin1(key)); };
    auto fi = [&](const char *key) { return ReadKelvInt(&kelv, kFront, QString::fromLatin1(key)); };
    auto fs = [&](const char *key) { return ReadKelvString(&kelv, kFront, QString::fromLatin1(key)); };
    auto rb = [&](const char *key) { return ReadKelvBool(&kelv, kReceipt, QString::fromLatin1(key)); };
    const QString T = QStringLiteral("T");

    // First group.
    s.LoadLicenseeName = fb("LOAD LICENSEE NAME");
    s.ItemSearchMethod = fs("ITEM SEARCH METHOD");
    s.AllowEitherOscaOrPwdDiscount = rb("ALLOW FOR EITHER OSCA OR PWD DISCOUNT");
    s.SaveAuditTrailEod = fb("SAVE_AUDITTRAIL_EOD");
    const QString mail = QStringLiteral("SEND_MAIL");
    s.GavoLive = ReadKelvBool(&kelv, mail, QStringLiteral("ENABLE_GAVO_LIVE"));
    s.GavoLiveDataFileName = ReadKelvString(&kelv, mail, QStringLiteral("ENABLE_GAVO_LIVE_DATA_FILENAME"));
    s.ChangSpPwp = fb("CHANG_SP_PWP");

    // Setup.ini.
    const QString pos = QStringLiteral("POS");
    // Hands back the text, not a switch state; the callers compare it. The comparison is exact, so
    // a text of "t" or "TRUE" leaves PLU_WITH_PRICE and its neighbours off.
    auto setupOn = [&](const QString &section, const char *key, const char *def) {
        return setup.ReadString(section, QString::fromLatin1(key), QString::fromLatin1(def));
    };
    s.PurchaseWithPurchase = setupOn(pos, "PURCHASE_WITH_PURCHASE", "F") == T;
    s.PluWithWeight = setupOn(pos, "PLU_WITH_WEIGHT", "F") == T;
    s.PluWithPrice = setupOn(pos, "PLU_WITH_PRICE", "F") == T;
    // The key is worded the other way round: it disables. A missing key reads as "T" and so leaves
    // the tax system out of use.
    s.TaxSystemEnabled = setupOn(QStringLiteral("GENERAL"), "DISABLE_TAX_SYSTEM", "T") == QLatin1String("F");
    s.PurchaseInfo = setup.ReadBool(pos, QStringLiteral("PURCHASE_INFO"), false);
    s.PurchaseInfoAmount = setupOn(pos, "PURCHASE_INFO_AMOUNT", "0");
    s.PurchaseInfoFile = setupOn(pos, "PURCHASE_INFO_FILE", "");
    // Must follow the three reads above, since it works from the fields they fill.
    ReadPurchaseInfo(s, home);

    // Second group, [FRONT POS SETTING].
    s.OnLinePrinting = fb("ON-LINE PRINTING");
    s.PluNotAllowConsolidate = fb("PLU NOT ALLOW CONSOLIDATE");
    s.ItemDescription = fi("ITEM DESCRIPTION");
    s.DefaultCode = fi("DEFAULT CODE");
    s.ItemIndicatorBelowStock = fb("ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE");
    s.ItemIndicatorBelowStockNoSell = fb("ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE_NO_SELL");
    s.SubDiscOnDiscountedItem = fb("SUB-DISC_ON_DISCOUNTED_ITEM");
    s.LogOffSeconds = fi("TIME LOG OFF WHEN NO SALES IN SEC.");
    s.Receipt40ColOnLPT = fb("40COL_RECEIPT_ON LPT");
    s.ShowItemPhotoPanel = fb("DISPLAY ITEM PHOTO");
    s.ShowCompanyPhoto = fb("DISPLAY COMPANY PHOTO");
    s.ShowCounterDetail = fb("DISPLAY COUNTER DETAIL");
    s.DisplayItemPhoto = fb("DISPLAY ITEM PHOTO");
    s.DisplayMessage = fs("DISPLAY MESSAGE");
    s.DisplayMessageDuration = fi("DISPLAY MESSAGE DURATION");
    s.ApplyQtyPerReceipt = fb("APPLY QUANTITY PER RECEIPT");
    s.CompulsorySalesperson = fb("COMPULSORY SALESPERSON");
    s.ApplyDoubleBonReceipt = fb("APPLY DOUBLE BON RECEIPT");
    s.StretchItemPhoto = fb("STRETCH ITEM PHOTO");
    s.RefundOnSingleItem = fb("REFUND ON SINGLE ITEM");
    s.UseSurveyQuestions = fb("USE SURVEY QUESTIONS");
    s.DisplayCurrencySymbol = fs("DISPLAY CURRENCY SYMBOL");
    s.DollarWord = fs("DOLLAR_WORD");
    s.CentsWord = fs("CENTS_WORD");
    s.CustomerDisplayBold = fb("POS CD BOLD");
    s.CustomerDisplayFont = fs("POS CD FONT");
    // The fallback sizes here and below repeat the member defaults in the header; change both
    // together.
    s.CustomerDisplayFontSize = PositiveInteger(kelv, kFront, QStringLiteral("POS CD SIZE"), 28, s.Problems);
    s.GridFont = fs("POS DATAGRID FONT");
    s.GridFontSize = PositiveInteger(kelv, kFront, QStringLiteral("POS DATAGRID SIZE"), 10, s.Problems);
    s.NewSalesDisc = fb("NEW_SALES_DISC");
    // This width also picks the characters of a customer-display line, see
    // CustomerDisplayWidthFor.
    s.ScreenWidth = PositiveInteger(kelv, kFront, QStringLiteral("SCREEN_RESOLUTION_WIDTH"), 1024, s.Problems);
    s.ScreenHeight = PositiveInteger(kelv, kFront, QStringLiteral("SCREEN_RESOLUTION_HEIGHT"), 768, s.Problems);
    s.HideMainMenu = fb("HIDE_SCREEN_MAIN_MENU");
    s.FrontPosLogo = fs("FRONT POS LOGO");
    s.DisplaySearchButton = fb("DISPLAY SEARCH BUTTON");
    s.UseInitialSalesRemark = fb("USE INITIAL SALES REMARK");
    s.EnableOrderPurchase = fb("ENABLE_ORDER_PURCHASE");
    s.EnjoyCustDiscForOrder = fb("ENJOY_CUSTDISC_FOR_ORDER");
    s.EnableBir = fb("ENABLE_BIR");
    s.SalesDiscountCheckDigit = fs("SALES_DISCOUNT_CHECKDIGIT");
    s.NotAllowSelectExpired = fb("NOT ALLOW SELECT EXPIRED STOCK ITEM");
    s.ReceiveAmountWhenShiftLogin = fb("RECEIVE AMOUNT WHEN SHIFT LOGIN");
    s.SalesItemNotEditable = fb("SALES ITEM NOT EDITABLE");

    // Second group, other sections.
    s.CharTotal = ReadKelvString(&kelv, kReceipt, QStringLiteral("CHAR_TOTAL"));
    s.Tax1Caption = ReadKelvString(&kelv, kTax, QStringLiteral("TAX 1"));
    s.Tax2Caption = ReadKelvString(&kelv, kTax, QStringLiteral("TAX 2"));
    s.AskPrintReceipt = rb("ASKING FOR PRINT RECEIPT");
    s.ReceiptColumn = ReadKelvInt(&kelv, kReceipt, QStringLiteral("RECEIPT COLUMN"));
    s.View80ColumnOnScreen = rb("80 COLUMN VIEW ON SCREEN");
    s.Header80 = ReadKelvString(&kelv, kReceipt, QStringLiteral("HEADER_80"));
    s.Header802 = ReadKelvString(&kelv, kReceipt, QStringLiteral("HEADER_802"));
    s.PrintPackagingItemOnReceipt = rb("PRINT PACKAGING ITEM ON RECEIPT");
    s.UseWeighingScale = ReadKelvBool(&kelv, kHardware, QStringLiteral("USE WEIGHING SCALE"));
    s.StartGst = ReadKelvBool(&kelv, kTax, QStringLiteral("START_GST"));
    s.StartGstNo = ReadKelvBool(&kelv, kTax, QStringLiteral("START_GST_NO"));
    s.AutoShiftRunning = ReadKelvBool(&kelv, QStringLiteral("CLOSING REPORT"), QStringLiteral("AUTO_SHIFT_RUNNING"));
    // Without a scale the port fields keep their member defaults, such as COM2 and 9600, whatever
    // Kelv.ini holds.
    if (s.UseWeighingScale) {
        auto hs = [&](const char *key) { return ReadKelvString(&kelv, kHardware, QString::fromLatin1(key)); };
        s.WeightPort = hs("WEIGHT PORT");
        s.WeightBaudRate = hs("WEIGHT BAUD RATE");
        s.WeightDataBits = hs("WEIGHT DATA BITS");
        s.WeightStopBits = hs("WEIGHT STOP BITS");
        s.WeightParity = hs("WEIGHT PARITY");
        s.WeightFlowControl = hs("WEIGHT FLOW CONTROL");
    }
    return s;
}

QString TSalesScreenSettings::AmountPrefix() const {
    // The blank comes only with a symbol, so amounts without one do not start with a space.
    return DisplayCurrencySymbol.isEmpty() ? QString() : DisplayCurrencySymbol + QLatin1Char(' ');
}

int TSalesScreenSettings::CustomerDisplayWidth() const { return CustomerDisplayWidthFor(ScreenWidth); }

QString TSalesScreenSettings::GetPurchaseInfoText(double netSales) const {
    const QStringList parts = PurchaseInfoSwitch.split(u'^');
    // The size test has to come first, because the off text has no second part to read.
    if (parts.size() < 2 || parts.at(0) != QLatin1String("1")) return QString();
    bool ok = false;
    // With an amount of 100, a net of 99.9999999999 still gets the text and 99.99 does not. With
    // an amount of 0, a net of 0 gets it, but a refund's net of -5 does not.
    const double amount = parts.at(1).toDouble(&ok);
    // Nets are rounded amounts; the margin keeps an equal net from falling
    // short of the amount by a binary fraction.
    if (!ok || netSales + 1e-9 < amount) return QString();
    return PurchaseInfoLines.join(u'\n');
}

int CustomerDisplayWidthFor(int formWidth) {
    // Widths are matched exactly, not by range: 1300 gives 24, not the 36 of 1280, and so does
    // 1920. A new screen width needs its own case.
    switch (formWidth) {
    case 1152: return 30;
    case 1280: return 36;
    case 1360: return 38;
    case 1366: return 40;
    default: return 24;
    }
}

QString ScreenTitleText(const QString &applicationTitle, const QString &reportHeader, bool enableBir) {
    // A title "Till" and a header "Shop" give "[Till v10] [Shop]" with BIR on. An empty header
    // still leaves its pair of brackets.
    const QString version = enableBir ? QStringLiteral("10") : QStringLiteral("10.13.93.3");
    return QStringLiteral("[") + applicationTitle + QStringLiteral(" v") + version + QStringLiteral("] [") +
           reportHeader + QStringLiteral("]");
}

bool WithPurchaseActionEnabled(bool workingTableBuilt, int calculatePwp, bool newSalesDisc, bool refundMode) {
    // Refund mode overrides both the calculation setting and the newer engine, but not a missing
    // table. With the table built and calculatePwp at 1, the action is off in a sale and on in a
    // refund.
    return workingTableBuilt && ((calculatePwp == 0 && !newSalesDisc) || refundMode);
}
