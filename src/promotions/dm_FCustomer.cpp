/*
 * Holds the datasets for stock, prices, customers and promotions, and answers price and promotion
 * questions from them. The constructor gives them their database, table or SQL, and the methods
 * open them as needed. Price questions go through FindPriceRow, which uses the open qryStockPrice
 * set or reads the row itself at the level last given to OpenPriceLevel. Offers are then judged by
 * two date and time windows against the clock, and the result goes back as text with fields ended
 * by "|". Several methods share a query, so a result must be read before the next call.
 */
#include "promotions/dm_FCustomer.h"

#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

// Points to the data module built last; its destructor sets it back to null.
TdmFCustomer *dmFCustomer = nullptr;
int TdmFCustomer::TaxMode = 0;

namespace {
const QString kApp = QStringLiteral("dbGavApp");
const QString kStock = QStringLiteral("dbGavStk");
} // namespace

TdmFCustomer::TdmFCustomer(const TSysSettings &settings) : m_sysSettings(settings) {
    QryStock.DatabaseName = kApp;
    qryItemPhoto.DatabaseName = kApp;
    QryStock.SetSQL(QStringLiteral("Select * from Mas_Stock order by m_PluLinkID "));
    tblPriceLvl.DatabaseName = kApp;
    tblPriceLvl.TableName = QStringLiteral("MAS_PRICELEVEL");
    TblPromoter.DatabaseName = kApp;
    TblPromoter.TableName = QStringLiteral("MAS_USER");
    TblPromoter.ReadOnly = true;
    tblCustomer.DatabaseName = kApp;
    tblCustomer.TableName = QStringLiteral("MAS_CUSTOMER");
    tblCustomerSdw.DatabaseName = kApp;
    tblCustomerSdw.TableName = QStringLiteral("MAS_CUSTOMER");
    tblCustBalance.DatabaseName = kStock;
    tblCustBalance.TableName = QStringLiteral("SAL_CUSTOMER_BAL");
    for (TQuery *q : {&qryCustomer, &qryCustomerSdw}) q->DatabaseName = kApp;
    qryCustBalance.DatabaseName = kStock;
    qryTempStk.DatabaseName = kStock;
    qryTempStk2.DatabaseName = kStock;
    spUpdateSN.DatabaseName = kStock;
    spUpdateSN.StoredProcName = QStringLiteral("PRC_UPDATE_SN");
    // Each parameter starts as a null of text type, so the type is known before a value is set.
    for (const char *n : {"ISTORE", "IPLULINKID", "ISN", "ISTATUS"})
        spUpdateSN.Params.Add(QString::fromLatin1(n)).Value = QVariant(QMetaType::fromType<QString>());
    tblTax.DatabaseName = kApp;
    tblTax.TableName = QStringLiteral("MAS_TAX");
    tblTax.ReadOnly = true;
    tblTax.SetIndexFieldNames(QStringLiteral("M_CODE"));
    tblTax.SetFilter(QStringLiteral("M_TAX_SYSTEM <> '1'"));
    qrytemp.DatabaseName = kApp;
    qryTemp2.DatabaseName = kApp;
    qryStockPrice.DatabaseName = kApp;
    qryStockPrice.SetSQL(QStringLiteral("Select * from Mas_Stock_Price Where M_PLULINKID = :M_PLULINKID"));
    qryMixMatch.DatabaseName = kApp;
    tblPricelvlsdw.DatabaseName = kApp;
    tblPricelvlsdw.TableName = QStringLiteral("MAS_PRICELEVEL");
    tblPricelvlsdw.ReadOnly = true;
    qryItemPrice.DatabaseName = kApp;
    // The order matters: ReadPriceRow takes the first row, which is the one with the smallest
    // M_OFQTY.
    qryItemPrice.SetSQL(QStringLiteral("Select * from Mas_Stock_Price Where M_PLULINKID = :link and M_LEVEL = :lvl "
                                       "Order by M_OFQTY"));
    qrySupplier.DatabaseName = kApp;
    qrySupplier.SetSQL(QStringLiteral("Select M_CONS_RATE from Mas_Supplier Where M_CODE = :code"));
    SetUpCustomerDatasets();
    SetUpLookups();
    // Set last, so that the global does not point to a module whose datasets are still being set
    // up.
    dmFCustomer = this;
}

double TdmFCustomer::RoundedAmount(double v) const {
    return RoundAmount(m_sysSettings.Formats.AmtDecimals, Currency::FromDouble(v)).ToDouble();
}

TdmFCustomer::~TdmFCustomer() {
    // An exception leaving a destructor would end the program, so a failing Close is caught here.
    try {
        for (TDataSet *ds : std::initializer_list<TDataSet *>{
                 &QryStock, &tblPriceLvl, &TblPromoter, &qryTempStk, &qryTempStk2, &tblTax, &qrytemp, &qryTemp2,
                 &qryStockPrice, &qryMixMatch, &tblPricelvlsdw, &qryItemPrice, &qrySupplier, &qryItemPhoto})
            ds->Close();
        for (TDataSet *ds : std::initializer_list<TDataSet *>{
                 &tblMeasure, &qryCategory, &qryStocksdw, &qryMultipleBarcode, &qryRedeemStk, &qryTerminal, &tblShift,
                 &TblMasPymt, &tblMasPymtSdw, &tblUser, &qryDisc, &qrySubMember})
            ds->Close();
        for (TDataSet *ds : std::initializer_list<TDataSet *>{
                 &tblStocksdw, &qryStockPricesdw, &qryStockLevel, &qryItemGroup, &qryMLedger_Search, &tblPromotersdw,
                 &qryPromoter, &tblPremium, &tblPremiumsdw, &tblShift_Change, &qryPriceLvl, &qryGVoucher})
            ds->Close();
        CloseCustomerTables();
    } catch (const std::exception &) {
        // Closing only drops what is held.
    }
    // If another module has been built since, the global is that one's and must stay.
    if (dmFCustomer == this) dmFCustomer = nullptr;
}

// Closing and opening again reads the table afresh. On success the table stays open on the row
// found, for the caller to read.
bool TdmFCustomer::FindPromoter(const QString &code) {
    TblPromoter.Close();
    TblPromoter.Open();
    TblPromoter.First();
    return TblPromoter.Locate(QStringLiteral("M_CODE"), code);
}

void TdmFCustomer::CloseCustomerTables() {
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&tblCustomer, &tblCustBalance, &tblCustomerSdw, &qryCustomer,
                                                          &qryCustBalance, &qryCustomerSdw})
        ds->Close();
    // The figures go together with the tables, so none from the customer before are left over.
    m_figures = {};
}

// ---------------------------------------------------------------- prices

namespace {

// Fields of the row; a column the dataset lacks reads as empty.
QString Text(TDataSet &ds, const QString &name) {
    TField *f = ds.FindField(name);
    return f ? f->AsString() : QString();
}
// A missing column and a null both read as 0, so a caller cannot tell them from a stored zero.
double Number(TDataSet &ds, const QString &name) {
    TField *f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
QDateTime Moment(TDataSet &ds, const QString &name) {
    TField *f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsDateTime() : QDateTime();
}

// A switch is on only when it holds exactly "T".
bool SwitchOn(const QString &v) { return v == QLatin1String("T"); }

// An empty stored date counts as the day zero of the back office (30
// December 1899): an empty start never holds a range shut, an empty end
// never lets it open. A start with a time of day opens the range only from
// the next day, since today is compared at midnight.
bool DateRangeOpen(const QDateTime &from, const QDateTime &to, const QDate &today) {
    // On 5 March a start of 5 March 00:00 is open, and one of 5 March 09:00 is not until 6 March.
    const bool fromOk =
        !from.isValid() || from.date() < today || (from.date() == today && from.time().msecsSinceStartOfDay() == 0);
    // Only the date of the end counts, so the range holds through the whole of its last day.
    const bool toOk = to.isValid() && to.date() >= today;
    return fromOk && toOk;
}

// Only the time of day of a stored time counts, to the second; an empty one
// is midnight.
int SecondsOfDay(const QDateTime &v) { return v.isValid() ? v.time().msecsSinceStartOfDay() / 1000 : 0; }

// Both ends included; a range whose start lies after its end never opens
// (ranges do not run past midnight).
bool TimeRangeOpen(const QDateTime &from, const QDateTime &to, int now) {
    // 08:00 to 10:00 is 28800 to 36000: at 10:00:00 the range is open, one second later it is
    // shut. With both times empty it is open only during the first second of the day.
    return SecondsOfDay(from) <= now && now <= SecondsOfDay(to);
}

// One offer window as stored. The switches are kept beside the ranges and not applied to them;
// each caller decides how they combine.
struct Window {
    bool dateOn = false, timeOn = false;
    QDateTime dateFrom, dateTo, timeFrom, timeTo;
};

// An empty suffix reads M_DATEACTIVE and its fellows, "2" reads M_DATEACTIVE2 and so on.
Window ReadWindow(TDataSet &ds, const QString &suffix) {
    Window w;
    w.dateOn = SwitchOn(Text(ds, S("M_DATEACTIVE") + suffix));
    w.timeOn = SwitchOn(Text(ds, S("M_TIMEACTIVE") + suffix));
    w.dateFrom = Moment(ds, S("M_DATEFROM") + suffix);
    w.dateTo = Moment(ds, S("M_DATETO") + suffix);
    w.timeFrom = Moment(ds, S("M_TIMEFROM") + suffix);
    w.timeTo = Moment(ds, S("M_TIMETO") + suffix);
    return w;
}

// The clock read once by each routine.
struct Now {
    QDate today;
    int seconds;
    // Date and seconds come from one reading. Two readings around midnight could pair the old date
    // with the new time.
    Now() {
        const QDateTime now = Clock::Now();
        today = now.date();
        seconds = now.time().msecsSinceStartOfDay() / 1000;
    }
};

// A text token of the price record; the separator cannot be part of it, or
// every later token would shift.
QString Token(const QString &text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char('|'), QLatin1Char(' '));
    return t;
}

QString Fixed2(double v) { return FormatFloat(S("#0.00"), v); }

// Trailing blanks do not make another key, as in the database's own
// comparison.
QString KeyText(QString v) {
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    return v;
}

} // namespace

// A copy of one price row, so that its values can still be used after the dataset is closed or
// moved. Index 0 of the arrays is window 1 (columns without a suffix), index 1 is window 2
// (columns ending in "2").
struct TdmFCustomer::PriceRow {
    double price = 0;
    double discPerc[2] = {0, 0}, discAmt[2] = {0, 0}, discPrice[2] = {0, 0};
    Window window[2];
    QString promType, promCode, promDesc;

    // Reads the row the dataset stands on and does not move it.
    void Read(TDataSet &ds) {
        price = Number(ds, S("M_PRICE"));
        for (int i = 0; i < 2; ++i) {
            const QString suffix = i == 0 ? QString() : S("2");
            discPerc[i] = Number(ds, S("M_DISCPERC") + suffix);
            discAmt[i] = Number(ds, S("M_DISCAMT") + suffix);
            discPrice[i] = Number(ds, S("M_DISCPRICE") + suffix);
            window[i] = ReadWindow(ds, suffix);
        }
        promType = Text(ds, S("M_PROMTYPE"));
        promCode = Text(ds, S("M_PROMCODE"));
        promDesc = Text(ds, S("M_PROMDESC"));
    }
};

void TdmFCustomer::OpenPriceLevel(const QString &level) {
    m_priceLevel = level;
    // Closing the set makes FindPriceRow read at the new level until the set is opened again; left
    // open, it would go on answering with rows of the old level.
    qryStockPrice.Close();
}

// Fills the row only when one is found; otherwise the caller's values stay as they were.
bool TdmFCustomer::ReadPriceRow(const QString &pluLinkId, const QString &level, PriceRow &row) {
    qryItemPrice.Close();
    qryItemPrice.ParamByName(S("link"))->SetAsString(pluLinkId);
    qryItemPrice.ParamByName(S("lvl"))->SetAsString(level);
    qryItemPrice.Open();
    const bool found = !qryItemPrice.IsEmpty();
    if (found) row.Read(qryItemPrice);
    qryItemPrice.Close();
    return found;
}

// Looks for the item's row with the smallest M_OFQTY. A closed set leads to a direct read at
// m_priceLevel. An open one is searched first, and if it holds only other items, the direct read
// uses the level found in the set.
bool TdmFCustomer::FindPriceRow(const QString &pluLinkId, PriceRow &row) {
    if (!qryStockPrice.Active()) {
        if (m_priceLevel.isEmpty()) return false;
        return ReadPriceRow(pluLinkId, m_priceLevel, row);
    }
    // The set the sale core opened after the last level change: the sale's
    // level. An empty set means the item has no row there.
    TDataSet &set = qryStockPrice;
    if (set.IsEmpty()) return false;
    const QString key = KeyText(pluLinkId);
    // Others work with this set too, so its position is noted here and put back after the search.
    const TBookmark back = set.GetBookmark();
    TBookmark best = 0;
    double bestBreak = 0;
    QString setLevel;
    for (set.First(); !set.Eof(); set.Next()) {
        if (setLevel.isEmpty()) setLevel = Text(set, S("M_LEVEL"));
        if (KeyText(Text(set, S("M_PLULINKID"))) != key) continue;
        const double brk = Number(set, S("M_OFQTY"));
        // The whole set is searched because its rows need not come in order of quantity. With
        // breaks 12, 1 and 6 the best goes from 12 to 1 and stays there. Of two equal breaks the
        // first is kept.
        if (!best || brk < bestBreak) {
            best = set.GetBookmark();
            bestBreak = brk;
        }
    }
    // The row must be copied before the cursor goes back, since Read takes whatever row is
    // current.
    if (best) {
        set.GotoBookmark(best);
        row.Read(set);
    }
    if (set.BookmarkValid(back)) set.GotoBookmark(back);
    if (best) return true;
    // Another item than the one the set was opened for: read it at the
    // set's level.
    return ReadPriceRow(pluLinkId, setLevel, row);
}

double TdmFCustomer::GetLevelPrice(const QString &pluLinkId) {
    PriceRow row;
    // An item without a row gives 0, the same as a stored price of zero; GetPeriodOfferPrice tells
    // the two apart through found.
    return FindPriceRow(pluLinkId, row) ? row.price : 0.0;
}

// The reader of the text goes by position: price, percent, amount, type, code, description and a
// flag that is 1 for a typed promotion. Only the period offer adds an eighth field, its offer
// price. A price of 10 with no type, no discounts and an offer price of 8 gives
// "10.00|0.00|0.00|PO|PERIOD|PERIOD OFFER|0|8.00|".
void TdmFCustomer::GetPeriodOfferPrice(const QString &pluLinkId, bool &found, QString &priceText) {
    const Now now;
    PriceRow row;
    found = FindPriceRow(pluLinkId, row);
    if (!found) {
        priceText = S("0|0|0|0|0|0|0|");
        return;
    }
    // The answer when no window is open. It carries the rounded price, while the offer texts below
    // format the stored price with two decimals.
    priceText = FormatFloat(QString(), RoundedAmount(row.price)) + S("|0|0|0|0|0|0|");
    // Window 2 is tested after window 1 whatever came of it, so when both
    // are open window 2 wins.
    for (int i = 0; i < 2; ++i) {
        const Window &w = row.window[i];
        // The date switch is required here, and the time range counts only when its own switch is
        // on. A window with just the time switch on stays shut, unlike in GetPromoWindow.
        const bool open = w.dateOn && DateRangeOpen(w.dateFrom, w.dateTo, now.today) &&
                          (!w.timeOn || TimeRangeOpen(w.timeFrom, w.timeTo, now.seconds));
        if (!open) continue;
        const QString numbers =
            Fixed2(row.price) + S("|") + Fixed2(row.discPerc[i]) + S("|") + Fixed2(row.discAmt[i]) + S("|");
        if (!row.promType.trimmed().isEmpty())
            priceText =
                numbers + Token(row.promType) + S("|") + Token(row.promCode) + S("|") + Token(row.promDesc) + S("|1|");
        else
            priceText = numbers + S("PO|PERIOD|PERIOD OFFER|0|") + Fixed2(row.discPrice[i]) + S("|");
    }
}

void TdmFCustomer::GetMixMatchOffer(TDataSet &, QString &text) { text = S("0|0|0|0|"); }

// Returns the window that applies, 1 or 2, or 0 for none. Window 1 is the gate: while it is shut
// the answer is 0 even if window 2 is open. When both are open, window 2 wins.
int TdmFCustomer::GetPromoWindow(TDataSet &groupRow) {
    if (!groupRow.Active() || groupRow.IsEmpty()) return 0;
    const Now now;
    const Window w1 = ReadWindow(groupRow, QString());
    const Window w2 = ReadWindow(groupRow, S("2"));
    const bool date1 = DateRangeOpen(w1.dateFrom, w1.dateTo, now.today);
    const bool time1 = TimeRangeOpen(w1.timeFrom, w1.timeTo, now.seconds);
    const bool date2 = DateRangeOpen(w2.dateFrom, w2.dateTo, now.today);
    const bool time2 = TimeRangeOpen(w2.timeFrom, w2.timeTo, now.seconds);
    // By date only: window 2 is judged by its date as well, and its times are not looked at.
    if (w1.dateOn && !w1.timeOn) {
        if (!date1) return 0;
        return w2.dateOn && date2 ? 2 : 1;
    }
    // By time only: window 2 needs its time switch on, and its dates are not looked at.
    if (w1.timeOn && !w1.dateOn) {
        if (!time1) return 0;
        return w2.timeOn && time2 ? 2 : 1;
    }
    // By date and time: both ranges must hold in either window. With window 1 from 08:00 to 20:00,
    // window 2 from 10:00 to 12:00 and the dates open, 11:00 gives 2 and 13:00 gives 1.
    if (w1.dateOn && w1.timeOn) {
        if (!date1 || !time1) return 0;
        return w2.dateOn && date2 && time2 ? 2 : 1;
    }
    // Window 1 has neither switch on, so the promotion does not run.
    return 0;
}

// The second field is the window number: an amount stored as 5 in window 1 gives "5|1|". A 0 there
// means that no promotion applies.
void TdmFCustomer::GetPromoDiscAmount(TDataSet &groupRow, QString &text) {
    switch (GetPromoWindow(groupRow)) {
    case 1: text = Text(groupRow, S("M_PROMDISCAMT")) + S("|1|"); break;
    case 2: text = Text(groupRow, S("M_PROMDISCAMT2")) + S("|2|"); break;
    default: text = S("0|0|"); break;
    }
}

bool TdmFCustomer::PromotionForAllStores(const QString &promType, const QString &code, const QString &level) {
    // qryTemp2 also serves PromotionInStore and stays open after the call, so each closes it
    // before setting its own SQL.
    qryTemp2.Close();
    qryTemp2.SetSQL(QStringLiteral("Select m_All_Store from Mas_Promotion Where m_PromType = :type "
                                   "and M_LEVEL = :lvl and m_Code = :code"));
    qryTemp2.ParamByName(S("type"))->SetAsString(promType);
    qryTemp2.ParamByName(S("lvl"))->SetAsString(level);
    qryTemp2.ParamByName(S("code"))->SetAsString(code);
    qryTemp2.Open();
    return !qryTemp2.IsEmpty() && qryTemp2.FieldByName(S("M_ALL_STORE"))->AsString() == QLatin1String("T");
}

bool TdmFCustomer::PromotionInStore(const QString &promType, const QString &code) {
    qryTemp2.Close();
    qryTemp2.SetSQL(QStringLiteral("Select m_Store from mas_Promotion_Store Where m_PromType = :type "
                                   "and m_Code = :code and m_Store = :store"));
    qryTemp2.ParamByName(S("type"))->SetAsString(promType);
    qryTemp2.ParamByName(S("code"))->SetAsString(code);
    qryTemp2.ParamByName(S("store"))->SetAsString(SysUtil ? SysUtil->StoreCode : QString());
    qryTemp2.Open();
    // The row's existence is the answer; its content is not read.
    return !qryTemp2.IsEmpty();
}

bool TdmFCustomer::PromotionValidInStore(const QString &promType, const QString &code, const QString &level) {
    // The store query runs only when the promotion is not for all stores. The level matters to the
    // first test alone.
    return PromotionForAllStores(promType, code, level) || PromotionInStore(promType, code);
}

// ---------------------------------------------------------------- item services

double TdmFCustomer::GetConsignmentRate(TDataSet &item) {
    // A closed or empty dataset has no row to read, so the rate is 0. Otherwise the three fields
    // go to the overload below.
    if (!item.Active() || item.IsEmpty()) return 0;
    return GetConsignmentRate(Text(item, S("M_CONS_FLAG")), Number(item, S("M_CONS_RATE")),
                              Text(item, S("M_DEFAULT_SUPPLIER")));
}

// The item's own rate comes before the supplier's. With the flag at "T", an own rate of 15 gives
// 15, and an own rate of 0 with a supplier rate of 20 gives 20. Any other flag gives 0, whatever
// the rates are.
double TdmFCustomer::GetConsignmentRate(const QString &consFlag, double ownRate, const QString &defaultSupplier) {
    if (consFlag != QLatin1String("T")) return 0;
    if (ownRate > 0) return ownRate;
    const QString supplier = defaultSupplier.trimmed();
    if (supplier.isEmpty()) return 0;
    qrySupplier.Close();
    qrySupplier.ParamByName(S("code"))->SetAsString(supplier);
    qrySupplier.Open();
    // Read before Close, because the row is gone afterwards. An unknown supplier gives 0.
    const double rate = qrySupplier.IsEmpty() ? 0.0 : Number(qrySupplier, S("M_CONS_RATE"));
    qrySupplier.Close();
    return rate;
}
