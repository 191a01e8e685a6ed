// The sale's working rows of the promotion engine, and the qualification of
// an item for the promotions of the moment.
#include "platform/Latin1.h"
#include "sale/dm_NewSalesDisc.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <array>
#include <optional>

namespace {

// The sale's own rows: every statement on the working tables is limited to
// them, so two counters (or a suspended sale) never touch each other's rows.
const QString kSaleWhere = S(" PM_STORE = ? and PM_CTRNO = ? and PM_TRANSNO = ? ");

// Closes a query however the call ends, so no statement of the promotion
// masters stays open between items.
struct Closing {
    TQuery &q;
    ~Closing() {
        try {
            q.Close();
        } catch (const std::exception &) {
            // Nothing left to release.
        }
    }
};

// Sunday first, as the promotion masters number the weekdays.
const std::array<const char *, 7> kWeekdayColumns = {"M_YSNSUNDAY",  "M_YSNMONDAY", "M_YSNTUESDAY", "M_YSNWEDNESDAY",
                                                     "M_YSNTHURDAY", "M_YSNFRIDAY", "M_YSNSATURDAY"};

int SecondsOfDay(const QTime &t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }

// A time column counts by its time of day only; an empty one reads as
// midnight.
int SecondsOf(TField *f) { return f->IsNull() ? 0 : SecondsOfDay(f->AsDateTime().time()); }

// The weekday and daily-window tests of a promotion row at a moment.
bool RunsAt(const TDataSet &row, const QDateTime &now) {
    const int weekday = now.date().dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    if (row.FieldByName(S(kWeekdayColumns[size_t(weekday)]))->AsString().trimmed() != QLatin1String("T")) return false;
    const int t = SecondsOfDay(now.time());
    return t >= SecondsOf(row.FieldByName(S("M_TIME_START"))) && t <= SecondsOf(row.FieldByName(S("M_TIME_END")));
}

// The columns the promotion scan reads: named one by one, as the promotion
// and its groups both carry M_SALESDISC.
const QString kPromotionColumns =
    S("Select d.M_SALESDISC, d.M_SALESDISC_TYPE, d.M_TIME_START, d.M_TIME_END, d.M_YSNSUNDAY, d.M_YSNMONDAY, "
      "d.M_YSNTUESDAY, d.M_YSNWEDNESDAY, d.M_YSNTHURDAY, d.M_YSNFRIDAY, d.M_YSNSATURDAY, d.M_PRIORITY, "
      "d.M_CUSTOMER_GROUP, d.M_REWARD_TYPE, d.M_REWARD_PRICE, d.M_COLLECTIVE_TYPE, d.M_COLLECTIVE_AMT, "
      "g.M_SALESDISC_GROUP, g.M_QUALIFY_QTY From MAS_SALESDISC d join MAS_SALESDISC_GROUP g "
      "On d.M_SALESDISC = g.M_SALESDISC ");

// Shortest decimal text of an amount: 12.5, 10, 3.33.
QString Shortest(Currency v) {
    QString s = v.ToString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s == QLatin1String("-0") ? S("0") : s;
}

void Trace(const QString &line) {
    if (dmFBackEnd) dmFBackEnd->WriteTovLog(line);
}

} // namespace

// ---------------------------------------------------------------- working rows

TDatabase &TdmNewSalesDisc::WorkDb() const {
    TDatabase *db = Sale.tblSales.Database();
    if (!db) throw EDatabaseError(S("The front POS database is not connected"));
    return *db;
}

// A header in insert has no record in the view yet, but its numbers.
bool TdmNewSalesDisc::HasSale() const { return Sale.tblSales.Active() && SaleTransNo() > 0; }

QVariantList TdmNewSalesDisc::SaleKeys() const { return {SaleStore(), SaleCtrNo(), SaleTransNo()}; }

TdmNewSalesDisc::TWorkScope::TWorkScope(TdmNewSalesDisc &engine) {
    if (!engine.HasSale()) return;
    TDatabase &db = engine.WorkDb();
    if (db.InTransaction()) return;
    db.StartTransaction();
    m_db = &db;
}

TdmNewSalesDisc::TWorkScope::~TWorkScope() {
    if (!m_db) return;
    try {
        m_db->Rollback();
    } catch (const std::exception &) {
        // The connection is gone, and the transaction with it.
    }
}

void TdmNewSalesDisc::TWorkScope::Commit() {
    if (!m_db) return;
    TDatabase *db = m_db;
    m_db = nullptr;
    db->Commit();
}

// The rows are rows of the front POS database keyed by the sale: there is
// nothing to make for a new sale.
bool TdmNewSalesDisc::CreateTempTable() { return true; }

// The rows stay keyed by the sale and are written with it, so a suspended
// sale keeps them as they are: nothing to rename, and nothing that can fail
// apart from the sale's own write.
void TdmNewSalesDisc::RenameTemp(const QString &, const QString &) {}

void TdmNewSalesDisc::CheckValidTemp() {
    try {
        if (!HasSale()) return;
        QStringList codes;
        {
            TQuery q;
            q.SetDatabase(&WorkDb());
            q.SetSQL(S("Select PM_PROMCODE From PRCS_SALESDISC Where PM_STORE = :store and PM_CTRNO = :ctr and "
                       "PM_TRANSNO = :trans Order By PM_SEQ"));
            q.ParamByName(S("store"))->SetAsString(SaleStore());
            q.ParamByName(S("ctr"))->SetAsString(SaleCtrNo());
            q.ParamByName(S("trans"))->SetAsInteger(SaleTransNo());
            Closing closing{q};
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                const QString code = q.FieldByName(S("PM_PROMCODE"))->AsString().trimmed();
                if (!codes.contains(code)) codes << code;
            }
        }
        // The units already sold and the discounts on their lines stay: only
        // the promotion stops collecting.
        for (const QString &code : codes)
            if (!isDiscValid(code)) updateTempDtl(S("UM_D"), 0, code, QString(), 0);
    } catch (const std::exception &) {
        // A recalled sale goes on with the rows it has.
    }
}

void TdmNewSalesDisc::updateTempDtl(const QString &mode, int rowNo, const QString &promoCode, const QString &pluLinkId,
                                    double value) {
    if (!HasSale()) return;
    // Blank and empty are one value in these rows: an empty code or link
    // binds as blank text, never as null, which would match no row.
    const QString code = promoCode.isNull() ? S("") : promoCode;
    const QString link = pluLinkId.isNull() ? S("") : pluLinkId;
    std::optional<TWorkScope> work;
    try {
        work.emplace(*this);
        TDatabase &db = WorkDb();
        const QVariantList keys = SaleKeys();
        auto count = [&](const QString &where, const QVariantList &params) {
            return db.SelectKept(S("Select count(*) From PRCS_SALESDISCDTL Where") + kSaleWhere + where, keys + params)
                .toInt();
        };
        if (mode == QLatin1String("D")) {
            db.ExecKept(S("Delete From PRCS_SALESDISCDTL Where") + kSaleWhere +
                            S("and PM_RNO = ? and PM_PROMCODE = ? and coalesce(PM_PLULINKID, '') = ?"),
                        keys + QVariantList{rowNo, code, link});
            // The last unit of an item of a promotion priced per item row
            // takes the item's own promotion row with it.
            if (!link.isEmpty() &&
                count(S("and PM_PROMCODE = ? and coalesce(PM_PLULINKID, '') = ?"), {code, link}) == 0)
                db.ExecKept(S("Delete From PRCS_SALESDISC Where") + kSaleWhere +
                                S("and PM_PROMCODE = ? and coalesce(PM_PLULINKID, '') = ?"),
                            keys + QVariantList{code, link});
            if (count(S("and PM_PROMCODE = ?"), {code}) == 0)
                db.ExecKept(S("Delete From PRCS_SALESDISC Where") + kSaleWhere + S("and PM_PROMCODE = ?"),
                            keys + QVariantList{code});
            else
                CalculateItemDisc(code, link, false, 0);
        } else if (mode == QLatin1String("UM_D_ALL")) {
            db.ExecKept(S("Delete From PRCS_SALESDISC Where") + kSaleWhere, keys);
        } else if (mode == QLatin1String("UM_D")) {
            db.ExecKept(S("Delete From PRCS_SALESDISC Where") + kSaleWhere + S("and PM_PROMCODE = ?"),
                        keys + QVariantList{code});
        } else if (mode == QLatin1String("UM_QTY")) {
            db.ExecKept(S("Update PRCS_SALESDISC Set PM_BALQTY = ? Where") + kSaleWhere +
                            S("and PM_PROMCODE = ? and coalesce(PM_PLULINKID, '') = ?"),
                        QVariantList{qRound64(value)} + keys + QVariantList{code, link});
        } else if (mode == QLatin1String("UM_AMT")) {
            db.ExecKept(S("Update PRCS_SALESDISC Set PM_BALAMT = ? Where") + kSaleWhere +
                            S("and PM_PROMCODE = ? and coalesce(PM_PLULINKID, '') = ?"),
                        QVariantList{Currency::FromDouble(value).ToDouble()} + keys + QVariantList{code, link});
        }
        work->Commit();
    } catch (const EAbort &) {
        // A refusal while the units are counted again keeps what was done.
        if (work) work->Commit();
        throw;
    } catch (const std::exception &e) {
        work.reset();
        ui::MessageBox(S("Error") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
}

void TdmNewSalesDisc::ClearSaleWork() {
    if (!HasSale()) return;
    try {
        TWorkScope work(*this);
        TDatabase &db = WorkDb();
        const QVariantList keys = SaleKeys();
        db.ExecKept(S("Delete From PRCS_SALESDISCDTL Where") + kSaleWhere, keys);
        db.ExecKept(S("Delete From PRCS_SALESDISC Where") + kSaleWhere, keys);
        work.Commit();
    } catch (const std::exception &) {
        // Rows left behind belong to a sale that is not suspended: the next
        // sale header deletes them.
    }
}

void TdmNewSalesDisc::ClearCounterWork(TDatabase &db, const QString &store, const QString &ctrNo) {
    const QString notSuspended =
        S(" w Where w.PM_STORE = ? and w.PM_CTRNO = ? and not exists (Select 1 From POS_SALES s Where "
          "s.SALES_STORE = w.PM_STORE and s.SALES_CTRNO = w.PM_CTRNO and s.SALES_TRANSNO = w.PM_TRANSNO and "
          "s.SALES_STATUS = 'SP' and coalesce(s.SALES_COMPLETE, 'F') <> 'T')");
    db.ExecSQL(S("Delete From PRCS_SALESDISCDTL") + notSuspended, {store, ctrNo});
    db.ExecSQL(S("Delete From PRCS_SALESDISC") + notSuspended, {store, ctrNo});
}

void TdmNewSalesDisc::RekeyWork(TDatabase &db, const QVariantList &newKeys, const QVariantList &srcKeys) {
    for (const char *table : {"PRCS_SALESDISC", "PRCS_SALESDISCDTL"})
        db.ExecSQL(S("Update ") + S(table) + S(" Set PM_STORE = ?, PM_CTRNO = ?, PM_TRANSNO = ? Where") + kSaleWhere,
                   newKeys + srcKeys);
}

// ---------------------------------------------------------------- qualification

bool TdmNewSalesDisc::FitsStore(const QString &promoCode) {
    TQuery q;
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_STORE, M_STORE_REGION, M_STORE_GROUP From MAS_SALESDISC_STORE Where M_SALESDISC = :code "
               "Order By M_SEQ"));
    q.ParamByName(S("code"))->SetAsString(promoCode);
    Closing closing{q};
    q.Open();
    if (q.IsEmpty()) return true;
    const QString store =
        SysUtil && !SysUtil->StoreCode.trimmed().isEmpty() ? SysUtil->StoreCode.trimmed() : SaleStore().trimmed();
    auto is = [&](const char *column, const QString &mine) {
        const QString v = q.FieldByName(S(column))->AsString().trimmed();
        return !v.isEmpty() && v == mine;
    };
    for (q.First(); !q.Eof(); q.Next())
        if (is("M_STORE", store) || is("M_STORE_REGION", StoreRegion) || is("M_STORE_GROUP", StoreType)) return true;
    return false;
}

bool TdmNewSalesDisc::FitsPriceLevel(const QString &promoCode) {
    TQuery q;
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_PRICELEVEL From MAS_SALESDISC_PRICELEVEL Where M_SALESDISC = :code"));
    q.ParamByName(S("code"))->SetAsString(promoCode);
    Closing closing{q};
    q.Open();
    if (q.IsEmpty()) return true;
    const QString level = Sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString().trimmed();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString v = q.FieldByName(S("M_PRICELEVEL"))->AsString().trimmed();
        if (!v.isEmpty() && v == level) return true;
    }
    return false;
}

TdmNewSalesDisc::ItemRowMatch TdmNewSalesDisc::MatchItemRow(const QString &promoCode, const QString &group,
                                                            bool perItemKind, const QString &code) {
    TQuery q;
    q.DatabaseName = S("dbGavApp");
    QString sql = S("Select * From MAS_SALESDISC_ITEM Where M_SALESDISC = :code And M_SALESDISC_GROUP = :grp");
    if (perItemKind) sql += S(" And M_PRICELEVEL = :lvl");
    q.SetSQL(sql + S(" Order By M_SEQ"));
    q.ParamByName(S("code"))->SetAsString(promoCode);
    q.ParamByName(S("grp"))->SetAsString(group);
    if (perItemKind) q.ParamByName(S("lvl"))->SetAsString(SysUtil ? SysUtil->DefaultPriceLevel.trimmed() : QString());
    Closing closing{q};
    q.Open();

    // The item of the entry (without one, the row the item query stands
    // on); none: only "ALL" and the entered bar code can match.
    const TStockItem *item = m_item;
    std::optional<TStockItem> standing;
    if (!item && dmFCustomer && dmFCustomer->QryStock.Active() && !dmFCustomer->QryStock.IsEmpty()) {
        standing = TStockItem::FromRecord(dmFCustomer->QryStock);
        item = &*standing;
    }
    struct Filter {
        const char *filter;
        QString TStockItem::*itemField;
    };
    auto itemField = [&](QString TStockItem::*field) { return item ? (item->*field).trimmed() : QString(); };
    static constexpr std::array<Filter, 7> kFilters = {{{"M_BRAND", &TStockItem::Brand},
                                                        {"M_CATEGORY", &TStockItem::Category},
                                                        {"M_GROUP", &TStockItem::Group},
                                                        {"M_DEPARTMENT", &TStockItem::Department},
                                                        {"M_ALU", &TStockItem::Alu},
                                                        {"M_BARCODE", &TStockItem::Barcode},
                                                        {"M_FAMILY", &TStockItem::PluCode}}};
    for (q.First(); !q.Eof(); q.Next()) {
        bool matched = false;
        for (const Filter &f : kFilters) {
            const QString v = q.FieldByName(S(f.filter))->AsString().trimmed();
            if (v.isEmpty()) continue;
            if (v.toUpper() == QLatin1String("ALL") || v == itemField(f.itemField) ||
                (qstrcmp(f.filter, "M_BARCODE") == 0 && v == code.trimmed())) {
                matched = true;
                break;
            }
        }
        if (matched)
            return {true, qRound(q.FieldByName(S("M_QUALIFY_QTY"))->AsFloat()),
                    qRound(q.FieldByName(S("M_QUALIFY_OF_QTY"))->AsFloat()),
                    q.FieldByName(S("M_REWARD_PRICE"))->AsFloat()};
    }
    return {};
}

QString TdmNewSalesDisc::isDiscItem(const QString &, const QString &code, double unitPrice) {
    const QDateTime now = Clock::Now();
    TQuery q;
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(kPromotionColumns + S("Where d.M_DATE_START <= :today And d.M_DATE_END >= :today "
                                   "Order By d.M_PRIORITY, d.M_SALESDISC, g.M_SALESDISC_GROUP"));
    q.ParamByName(S("today"))->SetAsDate(now.date());
    Closing closing{q};
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        if (!RunsAt(q, now)) continue;
        const QString promo = q.FieldByName(S("M_SALESDISC"))->AsString().trimmed();
        const QString group = q.FieldByName(S("M_SALESDISC_GROUP"))->AsString().trimmed();
        const QString kind = q.FieldByName(S("M_SALESDISC_TYPE"))->AsString().trimmed();
        const QString customerGroup = q.FieldByName(S("M_CUSTOMER_GROUP"))->AsString().trimmed();
        if (!customerGroup.isEmpty() && customerGroup != CustomerGroup) continue;
        if (!FitsStore(promo)) continue;
        const bool perItem = kind == QLatin1String("O");
        if (!perItem && !FitsPriceLevel(promo)) continue;
        const ItemRowMatch row = MatchItemRow(promo, group, perItem, code);
        if (!row.found) continue;

        const Currency p = Currency::FromDouble(unitPrice);
        Currency price = p;
        const QString reward = q.FieldByName(S("M_REWARD_TYPE"))->AsString().trimmed();
        if (perItem) {
            price = Currency::FromDouble(row.rewardPrice);
            if (row.qty >= 1) price = price / double(row.qty);
        } else if (kind == QLatin1String("I") && reward == QLatin1String("D")) {
            const double amt = q.FieldByName(S("M_COLLECTIVE_AMT"))->AsFloat();
            if (q.FieldByName(S("M_COLLECTIVE_TYPE"))->AsString().trimmed().compare(S("PCT"), Qt::CaseInsensitive) == 0)
                price = p - Rounded(p.ToDouble() * amt / 100);
            else
                price = p - Currency::FromDouble(amt);
        } else if (kind == QLatin1String("I") && reward == QLatin1String("P")) {
            const int qty = qRound(q.FieldByName(S("M_QUALIFY_QTY"))->AsFloat());
            if (qty != 0)
                price = Currency::FromDouble(q.FieldByName(S("M_REWARD_PRICE"))->AsFloat()) / double(qty);
            else
                // A price for a group of no units prices nothing: the item
                // enters at its own price.
                Trace(S("Promotion ") + promo + S(" has a price for a qualifying quantity of 0: no discount"));
        }
        return S("T|") + promo + S("|") + Shortest(Rounded(price)) + S("|") + QString::number(row.qty) + S("|") +
               QString::number(row.ofQty) + S("|") + Shortest(Currency::FromDouble(row.rewardPrice));
    }
    return S("F||0|0|0|0");
}

bool TdmNewSalesDisc::isDiscValid(const QString &promoCode) {
    const QDateTime now = Clock::Now();
    TQuery q;
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(kPromotionColumns +
             S("Where d.M_SALESDISC = :code And d.M_DATE_START <= :today And d.M_DATE_END >= :today"));
    q.ParamByName(S("code"))->SetAsString(promoCode.trimmed());
    q.ParamByName(S("today"))->SetAsDate(now.date());
    Closing closing{q};
    q.Open();
    if (q.IsEmpty()) return false;
    for (q.First(); !q.Eof(); q.Next())
        if (!RunsAt(q, now)) return false;
    return true;
}

double TdmNewSalesDisc::GetPrice(const QString &pluCode, const QString &linkCode, const QString &level) {
    qryBlank.Close();
    qryBlank.SetSQL(S("Select COALESCE(M_PRICE, 0) M_PRICE From MAS_STOCK_PRICE Where M_PLUCODE = :plu AND "
                      "M_LINKCODE = :link AND M_LEVEL = :lvl"));
    qryBlank.ParamByName(S("plu"))->SetAsString(pluCode);
    qryBlank.ParamByName(S("link"))->SetAsString(linkCode);
    qryBlank.ParamByName(S("lvl"))->SetAsString(level);
    Closing closing{qryBlank};
    qryBlank.Open();
    return qryBlank.IsEmpty() ? 0 : qryBlank.FieldByName(S("M_PRICE"))->AsFloat();
}
