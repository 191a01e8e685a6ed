// Mix-and-match items: an item whose price rows at the sale's level carry
// quantity breaks is sold as one or more lines, the largest break first, and
// its lines are priced again when the sale's level changes.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "promotions/dm_FCustomer.h"
#include "shell/KwbLib.h"

#include <cstdlib>
#include <exception>

namespace {

int SecondsOfDay(const QTime &t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }

// An offer window of a price row ("" the first, "2" the second): the date
// flag on and today within its dates; with the time flag on, the time of day
// within its hours, both ends included.
bool OfferWindowActive(TDataSet &row, const QString &suffix, const QDateTime &now) {
    auto f = [&](const char *name) { return row.FieldByName(S(name) + suffix); };
    if (f("M_DATEACTIVE")->AsString().trimmed() != QLatin1String("T")) return false;
    const QDate today = now.date();
    TField *from = f("M_DATEFROM");
    TField *to = f("M_DATETO");
    if (!from->IsNull() && today < from->AsDate()) return false;
    if (to->IsNull() || today > to->AsDate()) return false;
    if (f("M_TIMEACTIVE")->AsString().trimmed() == QLatin1String("T")) {
        auto secs = [](TField *t) { return t->IsNull() ? 0 : SecondsOfDay(t->AsDateTime().time()); };
        const int nowSecs = SecondsOfDay(now.time());
        if (nowSecs < secs(f("M_TIMEFROM")) || nowSecs > secs(f("M_TIMETO"))) return false;
    }
    return true;
}

// The price of a set of the row: the offer price of an active window, else
// the row's price.
double SetPrice(TDataSet &row, const QDateTime &now) {
    if (OfferWindowActive(row, QString(), now)) return row.FieldByName(S("M_DISCPRICE"))->AsFloat();
    if (OfferWindowActive(row, S("2"), now)) return row.FieldByName(S("M_DISCPRICE2"))->AsFloat();
    return row.FieldByName(S("M_PRICE"))->AsFloat();
}

// Units a row's price is for; a row without a count is taken as priced by
// the unit rather than dividing by zero.
int UnitsOf(TDataSet &row) {
    const int n = row.FieldByName(S("M_QTY"))->AsInteger();
    return n > 0 ? n : 1;
}

QChar KindOf(TDataSet &row) {
    const QString kind = row.FieldByName(S("M_MIX_MATCH"))->AsString().trimmed().toUpper();
    return kind.isEmpty() ? QChar() : kind.at(0);
}

int Sign(int v) { return v < 0 ? -1 : 1; }

} // namespace

void TdmKELV::AddMixMatchItem(int qty, const QString &pluLinkId) {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    const std::optional<TStockItem> item = StockItemByLink(pluLinkId);
    // Without its item record a line would be added blank.
    if (!item) throw EPosError(QStringLiteral("Stock item %1 not found").arg(pluLinkId));
    AddMixMatchItem(qty, *item);
}

void TdmKELV::AddMixMatchItem(int qty, const TStockItem &item) {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    const QString &pluLinkId = item.PluLinkId;
    TQuery &rows = dmFCustomer->qryMixMatch;
    rows.Close();
    rows.SetSQL(QStringLiteral(" Select * from mas_Stock_Price where m_PluLinkID = :plulinkid and  m_Level = :level "
                               " Order by m_OfQty desc "));
    rows.ParamByName(S("plulinkid"))->SetAsString(pluLinkId);
    rows.ParamByName(S("level"))->SetAsString(tblSales.FieldByName(S("SALES_PRICELVL"))->AsString());
    rows.Open();

    const QDateTime now = Clock::Now();
    // With purchase-with-purchase pricing the rest of a set is an ordinary
    // line, and a rest priced by a bundle row takes the level's own price.
    const bool pwpPricing = Settings.CalculatePwp != 0 && !RefundMode;
    const QString mixText = QStringLiteral("T|") + QStringLiteral("0");
    const QString plainText = QStringLiteral("F|") + QStringLiteral("0");

    auto addLine = [&](int lineQty, double price, const QString &priceText, bool useLevelPrice) {
        // A share of nothing is no line.
        if (lineQty == 0) return;
        AddItemLine(item, lineQty, priceText, QString(), price, 0, useLevelPrice, true);
    };

    int q = qty;
    rows.First();
    while (!rows.Eof() && q != 0) {
        const QChar kind = KindOf(rows);
        const int ofQty = rows.FieldByName(S("M_OFQTY"))->AsInteger();
        const bool known = kind == QLatin1Char('R') || kind == QLatin1Char('O') || kind == QLatin1Char('C') ||
                           kind == QLatin1Char('N');
        // A set needs a break of at least one unit (a break of 0 would divide
        // by zero, a negative one would sell against the entry's sign).
        const bool badBreak = kind != QLatin1Char('N') && ofQty < 1;
        if (!known || badBreak || ofQty > std::abs(q)) {
            rows.Next();
            continue;
        }
        const int units = UnitsOf(rows);
        const double setPrice = SetPrice(rows, now);
        const double unitPrice = setPrice / units;

        if (kind == QLatin1Char('N')) {
            addLine(q, unitPrice, mixText, pwpPricing && units != 1);
            // Every unit left is sold by this line; a lower row must not
            // sell them again.
            q = 0;
        } else if (kind == QLatin1Char('C')) {
            if (units == 1) {
                addLine(q, setPrice, mixText, false);
            } else {
                const int set = Sign(q) * ofQty;
                addLine(set, unitPrice, mixText, false);
                q -= set;
                addLine(q, unitPrice, pwpPricing ? plainText : mixText, false);
            }
            q = 0;
        } else if (kind == QLatin1Char('O')) {
            const int set = Sign(q) * ofQty;
            addLine(set, unitPrice, mixText, false);
            q -= set;
            // The rest is sold at the next row's price when that row is a
            // unit row; the loop goes on after it either way.
            rows.Next();
            if (!rows.Eof() && KindOf(rows) == QLatin1Char('N') && q != 0) {
                const int restUnits = UnitsOf(rows);
                const double restPrice = rows.FieldByName(S("M_PRICE"))->AsFloat() / restUnits;
                addLine(q, restPrice, pwpPricing ? plainText : mixText, pwpPricing && restUnits != 1);
                q = 0;
            }
            if (rows.Eof()) break;
        } else { // R
            const int sets = q / ofQty;
            addLine(sets * ofQty, unitPrice, mixText, false);
            q -= sets * ofQty;
        }
        rows.Next();
    }
}

void TdmKELV::RepriceMixMatchLines() {
    TblSalesDtl.CheckBrowseMode();
    struct Group {
        double qty;
        QString linkId;
    };
    std::vector<Group> groups;
    QList<int> lineNos;
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    // The groups are found first and their lines deleted afterwards, since
    // a delete moves the cursor (and the totals it runs walk the lines).
    TblSalesDtl.First();
    while (!TblSalesDtl.Eof()) {
        if (l("SDTL_MIXMATCH")->AsString().trimmed() != QLatin1String("T")) {
            TblSalesDtl.Next();
            continue;
        }
        Group g{0, l("SDTL_PLULINKID")->AsString()};
        // The rest lines of a set follow the set directly, whatever their flag.
        do {
            g.qty += l("SDTL_QTY")->AsFloat();
            lineNos << l("SDTL_SEQNO")->AsInteger();
            TblSalesDtl.Next();
        } while (!TblSalesDtl.Eof() && l("SDTL_PLULINKID")->AsString().compare(g.linkId, Qt::CaseInsensitive) == 0);
        groups.push_back(g);
    }
    for (int seq : lineNos)
        if (TblSalesDtl.Locate(S("SDTL_SEQNO"), seq)) TblSalesDtl.Delete();
    // A group that cannot be added again (a refused line) does not keep the
    // others out of the sale; the first failure is reported afterwards.
    std::exception_ptr failure;
    for (const Group &g : groups) {
        try {
            AddMixMatchItem(int(std::llround(g.qty)), g.linkId);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}
