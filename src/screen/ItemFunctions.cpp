/*
 * Carries out item keys of the sales screen: tax exemptions, purchase with purchase, the photo
 * switch, two enquiries and entries from a text file. Keys that write a function entry call
 * EnterScreenFunction after their own checks and before they change the sale. The with-purchase
 * mode is shared through the screen's PwpActionEnabled, PwpActionChecked and PwpCode. StartPwpMode
 * looks up the band for an amount, stores its code and switches the mode on through SetPwpMode;
 * when analysing, RepricePwpLines then prices the marked lines again with that code.
 */
#include "screen/ItemFunctions.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenCodeEntry.h"
#include "shell/DataRoutines.h"
#include "shell/FunctionGate.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <QTextStream>

namespace screen {

namespace {

const QString kPwp = S("Purchase With Purchase");

TTaxExemptAction A(const char *caption, const char *right, int code) { return {S(caption), S(right), code}; }

// The progress window for the length of a step; it closes however the step
// ends.
class TProgress {
public:
    TProgress(TSalesScreen &screen, const QString &text) : m_view(screen.View) { m_view.ShowProgress(text); }
    ~TProgress() {
        // An exception that leaves a destructor ends the program, so none may get out of here. The
        // empty text is what closes the window.
        try {
            m_view.ShowProgress(QString());
        } catch (const std::exception &) {
            // Only the window closes; what ended the step is on its way.
        }
    }
    // A copy would close the window a second time, and too early.
    TProgress(const TProgress &) = delete;
    TProgress &operator=(const TProgress &) = delete;

private:
    ISalesScreenView &m_view;
};

void ShowStatus(TSalesScreen &screen, const QString &text) { screen.View.ShowStatus(text); }

// The mode goes through the screen's action; what was taken under it counts
// only while it is on.
void SetPwpMode(TSalesScreen &screen, bool on) {
    TdmKELV &sale = screen.Sale;
    // Only the check mark depends on the action being enabled; the emptying and the sale's own
    // mode below are carried out either way.
    if (screen.PwpActionEnabled) screen.PwpActionChecked = on;
    if (!on && sale.cdsWithPurchase.Active()) sale.cdsWithPurchase.EmptyDataSet();
    sale.ScreenView().SetPurchaseWithPurchase(on);
}

void PrintOnline(TSalesScreen &screen, const QStringList &lines) {
    if (screen.Settings.OnLinePrinting) screen.Sale.Printer().PrintTextBlock(lines);
}

// Store, counter and transaction number together pick out the sale's stored lines; Level is no
// part of that key and is used only for pricing.
struct TSaleKeys {
    QString Store, CtrNo;
    int TransNo = 0;
    QString Level;
};

TSaleKeys KeysOf(TdmKELV &sale) {
    TDataSet &h = sale.tblSales;
    return {h.FieldByName(S("SALES_STORE"))->AsString(), h.FieldByName(S("SALES_CTRNO"))->AsString(),
            h.FieldByName(S("SALES_TRANSNO"))->AsInteger(), h.FieldByName(S("SALES_PRICELVL"))->AsString()};
}

TDatabase &FrontDb() {
    TDatabase *db = TDatabase::FindByAlias(S("DBData"));
    // Raising here lets callers use the returned reference without a test of their own.
    if (!db) throw EPosError(S("The front POS database is not open"));
    return *db;
}

// The stored lines of the sale; ordinary lines may hold an empty or a null
// mark.
const char *kStoredLines = " from Pos_SalesDtl Where sdtl_Store = ? and Sdtl_CtrNo = ? and sdtl_TransNo = ? ";

// Amounts are rounded before they are compared with the band limits: with two decimals a sum of
// 49.999999 counts as 50.00 and reaches a band that starts at 50.
double RoundedAmount(double amount) {
    return RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(amount)).ToDouble();
}

} // namespace

// ---------------------------------------------------------------- tax exemption

const QList<TTaxExemptAction> &TaxExemptActions() {
    // The captions show how the codes are built: 12 exempts taxes 1 and 2, a single digit from 1
    // to 4 exempts that tax, and 7 exempts all.
    static const QList<TTaxExemptAction> actions = {
        A("Tax Exempt All", "EXMP07", 7),  A("Tax Exempt 1", "EXMP01", 1),    A("Tax Exempt 2", "EXMP02", 2),
        A("Tax Exempt 3", "EXMP03", 3),    A("Tax Exempt 4", "EXMP04", 4),    A("Tax Exempt 1,2", "EXMP12", 12),
        A("Tax Exempt 1,3", "EXMP13", 13), A("Tax Exempt 1,4", "EXMP14", 14), A("Tax Exempt 2,3", "EXMP23", 23),
    };
    return actions;
}

TTaxExemptAction TaxExemptActionOf(int code) {
    for (const TTaxExemptAction &a : TaxExemptActions())
        if (a.Code == code) return a;
    // An unknown code gives an action with an empty caption, which TaxExempt takes as nothing to
    // do.
    return {};
}

void TaxExempt(TSalesScreen &screen, int code, bool fromAction) {
    const TTaxExemptAction action = TaxExemptActionOf(code);
    if (action.Caption.isEmpty()) return;
    EnterScreenFunction({action.Caption, action.RightCode}, fromAction);
    screen.Sale.ApplyTaxExempt(code, 0, code);
}

void ResetTaxExempt(TSalesScreen &screen) { screen.Sale.ClearTaxExemptActions(); }

void VatZeroRated(TSalesScreen &screen, bool fromAction) {
    if (!screen.Sale.Settings.EnableBir) return;
    // The BIR discount given on the sale, whatever the either-or setting.
    if (screen.ReceiptCopyMark == QLatin1String("SC")) {
        ui::ShowError(S("Sales already given to Senior Citizen !"));
        return;
    }
    if (screen.ReceiptCopyMark == QLatin1String("PWD")) {
        ui::ShowError(S("Sales already given to PWD !"));
        return;
    }
    // The question comes before EnterScreenFunction, so a No leaves no function entry.
    if (!ui::Confirm(S("Zero-Rate for Diplomat ?"))) return;
    EnterScreenFunction({S("VAT Zero-Rated"), S("EXMP07")}, fromAction);
    screen.Sale.ApplyBirZeroRate();
}

// ---------------------------------------------------------------- purchase with purchase

void PurchaseWithPurchase(TSalesScreen &screen, bool fromAction) {
    TdmKELV &sale = screen.Sale;
    sale.CheckNotLoanSale();
    if (!screen.PwpActionEnabled) return;
    // The mark is read before anything changes it and decides the direction of the key: off starts
    // the mode, on cancels it.
    const bool on = screen.PwpActionChecked;
    // The with-purchase item just rung up keeps the mode for the next one.
    if (on && sale.LastLineIsPwp()) return;
    EnterScreenFunction({kPwp, S("PURPUR")}, fromAction);
    if (!on) {
        ShowStatus(screen, S("Enter PWP Item"));
        StartPwpMode(screen, RoundedAmount(sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsFloat()), false);
        return;
    }
    // The object lives to the end of the function, so the window stays up while the cancel text is
    // printed.
    TProgress progress(screen, S("Reset ") + kPwp);
    SetPwpMode(screen, false);
    ShowStatus(screen, QString());
    PrintOnline(screen, {S("Cancel Purchase With Purchase"), QString(29, QLatin1Char('-'))});
}

void StartPwpMode(TSalesScreen &screen, double amount, bool analyse) {
    if (!screen.PwpActionEnabled) return;
    TdmKELV &sale = screen.Sale;
    const TSaleKeys keys = KeysOf(sale);
    if (analyse) {
        TProgress progress(screen, S("Analyse ") + kPwp);
        SetPwpMode(screen, false);
        const QVariantList params{keys.Store, keys.CtrNo, keys.TransNo};
        const QVariant count = FrontDb().SelectValue(
            S("Select count(*)") + S(kStoredLines) + S("and coalesce(trim(sdtl_WithPurchase), '') <> ''"), params);
        // The mode was switched off just above, so a sale without marked lines leaves here with it
        // off.
        if (count.toInt() == 0) return;
        // Only unmarked lines count towards the band, and their sum replaces the amount passed in:
        // lines of 40 and 15 beside a marked line of 10 give 55.
        const QVariant sum = FrontDb().SelectValue(S("Select Sum(SDTL_NETPRICE)") + S(kStoredLines) +
                                                       S("and coalesce(trim(sdtl_WithPurchase), '') = ''"),
                                                   params);
        amount = RoundedAmount(sum.toDouble());
    }

    TQuery band(S("qryPwpBand"));
    band.DatabaseName = S("dbGavApp");
    // Where bands overlap, the descending order puts the one with the highest start first, and
    // that row is used: for 120, a band of 100 to 300 wins over one of 50 to 200.
    band.SetSQL(S("Select * from Mas_Purchase_Amount Where m_PriceFrom <= :AmountFrom and m_PriceTo >= :AmountTo "
                  "Order By m_PriceFrom Desc"));
    band.ParamByName(S("AmountFrom"))->SetAsFloat(amount);
    band.ParamByName(S("AmountTo"))->SetAsFloat(amount);
    band.Open();
    // Only a start by key is refused for a missing or inactive band. When analysing, the date and
    // time are not tested and a missing band leaves PwpCode empty.
    if (!analyse) {
        if (band.IsEmpty()) ShowErrorAndAbort(S("Amount Out Of Purchase With Purchase Range !"));
        if (!IsPwpBandActive(band, Clock::Now()))
            ShowErrorAndAbort(S("Purchase With Purchase Promotion Not Active During This Date And Time !"));
    }
    // The code must be stored before RepricePwpLines runs, since that function takes it from the
    // screen.
    screen.PwpCode = band.IsEmpty() ? QString() : band.FieldByName(S("M_CODE"))->AsString().trimmed();
    band.Close();

    if (analyse) {
        SetPwpMode(screen, true);
        RepricePwpLines(screen);
        return;
    }
    if (screen.PwpCode.isEmpty()) {
        ui::ShowError(S("Purchase With Purchase Code Not Found !"));
        return;
    }
    { TProgress progress(screen, kPwp); }
    SetPwpMode(screen, true);
    PrintOnline(screen, {QString(40, QLatin1Char(' ')), sale.Settings.PwpWording, QString(27, QLatin1Char('-'))});
}

// Reads the dataset's current row, so the caller must first make sure there is one. When both
// switches are T, the date and the time must both fit.
bool IsPwpBandActive(const TDataSet &band, const QDateTime &now) {
    auto f = [&band](const char *name) { return band.FieldByName(S(name)); };
    const bool dateOn = f("M_DATEACTIVE")->AsString().trimmed() == QLatin1String("T");
    const bool timeOn = f("M_TIMEACTIVE")->AsString().trimmed() == QLatin1String("T");
    // A band with neither switch on counts as inactive, not as valid at all times.
    if (!dateOn && !timeOn) return false;
    if (dateOn) {
        // A window without both ends holds no day.
        if (f("M_DATEFROM")->IsNull() || f("M_DATETO")->IsNull()) return false;
        const QDate day = now.date();
        // Both end days belong to the window, and the time of day stored with them is ignored.
        if (day < f("M_DATEFROM")->AsDateTime().date() || day > f("M_DATETO")->AsDateTime().date()) return false;
    }
    if (timeOn) {
        if (f("M_TIMEFROM")->IsNull() || f("M_TIMETO")->IsNull()) return false;
        auto seconds = [](const QTime &t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); };
        const int at = seconds(now.time());
        // Both ends count, to the second: 10:00:00 to 12:00:00 holds 12:00:00 but not 12:00:01.
        if (at < seconds(f("M_TIMEFROM")->AsDateTime().time()) || at > seconds(f("M_TIMETO")->AsDateTime().time()))
            return false;
    }
    return true;
}

void RepricePwpLines(TSalesScreen &screen) {
    TdmKELV &sale = screen.Sale;
    const TSaleKeys keys = KeysOf(sale);
    TQuery lines(S("qryPwpLines"));
    lines.DatabaseName = S("DBData");
    // The lines come from the database, not from the screen's open line table, so stepping through
    // them does not move the cashier's current line.
    lines.SetSQL(S("Select SDTL_PLUNO, SDTL_QTY, SDTL_PLULINKID from Pos_SalesDtl Where sdtl_Store = :Store "
                   "and Sdtl_CtrNo = :CtrNo and sdtl_TransNo = :TransNo "
                   "and coalesce(trim(sdtl_WithPurchase), '') <> '' order by SDTL_SEQNO"));
    lines.ParamByName(S("Store"))->SetAsString(keys.Store);
    lines.ParamByName(S("CtrNo"))->SetAsString(keys.CtrNo);
    lines.ParamByName(S("TransNo"))->SetAsInteger(keys.TransNo);
    lines.Open();
    // Each marked line is priced with its own quantity at the header's price level, in the order
    // of the sale.
    for (lines.First(); !lines.Eof(); lines.Next())
        sale.GetPwpPurchasePrice(screen.PwpCode, lines.FieldByName(S("SDTL_PLUNO"))->AsString(), true,
                                 lines.FieldByName(S("SDTL_QTY"))->AsFloat(), keys.Level,
                                 lines.FieldByName(S("SDTL_PLULINKID"))->AsString());
    lines.Close();
}

// ---------------------------------------------------------------- photo, enquiries, batch

bool ToggleItemPhoto(TSalesScreen &screen) {
    screen.Sale.DisplayItemPhoto = !screen.Sale.DisplayItemPhoto;
    return screen.Sale.DisplayItemPhoto;
}

void TUnavailableItemEnquiries::ShowSerialNumberEnquiry() {
    ui::ShowInfo(S("Serial Number Enquiry is not available in this version."));
}

void TUnavailableItemEnquiries::ShowStockPriceEnquiry() {
    ui::ShowInfo(S("Stock Price Enquiry is not available in this version."));
}

void SerialNumberEnquiry(IItemEnquiries &enquiries, bool fromAction) {
    EnterScreenFunction({S("Serial Number Enquiry"), QString()}, fromAction);
    enquiries.ShowSerialNumberEnquiry();
}

void StockPriceEnquiry(IItemEnquiries &enquiries, bool fromAction) {
    EnterScreenFunction({S("Stock Price Enquiry"), QString()}, fromAction);
    enquiries.ShowStockPriceEnquiry();
}

QString BatchItemFile() { return SysSettings().Paths.AppPath + S("BatchItem.Txt"); }

void BatchItems(TSalesScreen &screen, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        ShowErrorAndAbort(S("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The whole file is read and closed before the first entry is keyed, so the file is not held
    // open while the items are rung up.
    QStringList entries;
    QTextStream in(&file);
    while (!in.atEnd()) entries << in.readLine();
    file.close();
    for (const QString &entry : entries) {
        // Each line takes the same way as an entry typed and confirmed with Enter, and blank lines
        // are keyed too. An exception from EntryKey ends the batch, with the lines before it
        // already keyed.
        screen.View.SetEntryText(entry);
        screen.EntryKey(KeyEnter);
    }
}

} // namespace screen
