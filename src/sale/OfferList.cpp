// The offer list of the sales screen: built from the sale lines, its
// balances worked out against what the customer has bought, sorted so the
// offers nearest to being reached come first.
#include "sale/OfferList.h"

#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The hidden balance of an entry whose offer is reached.
const QString kReached = QStringLiteral("99999");

// A number held in a column of the list; 0 when the column holds none.
double Number(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString Symbol() { return KelvString(S("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), QString()); }

QString Level(TdmKELV &sale) { return sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString(); }

// A query of the item's price rows at the level; extra narrows them.
class PriceRows {
public:
    // Link and level are bound as parameters, but extra is joined to the statement text itself. It
    // must be SQL that can follow the level condition: a further "and ..." or the "Order by" of
    // QuantityRows.
    PriceRows(const QString &pluLinkId, const QString &level, const QString &extra) : m_q(S("qryOfferPrices")) {
        m_q.DatabaseName = S("dbGavApp");
        m_q.SetSQL(S("Select * from MAS_STOCK_PRICE where M_PLULINKID = :link and M_LEVEL = :level ") + extra);
        m_q.ParamByName(S("link"))->SetAsString(pluLinkId);
        m_q.ParamByName(S("level"))->SetAsString(level);
        m_q.Open();
    }
    // The object holds an open query, so it is neither copied nor assigned; a caller keeps it in
    // scope for as long as it reads rows.
    PriceRows(const PriceRows &) = delete;
    PriceRows &operator=(const PriceRows &) = delete;
    TQuery &operator*() { return m_q; }
    TQuery *operator->() { return &m_q; }

private:
    TQuery m_q;
};

// The regular unit price of the item at the level (its row for one unit);
// 0 when it has none.
double UnitRowPrice(const TdmKELV &sale, const QString &pluLinkId, const QString &level, bool singleSetOnly) {
    // A set row can also carry M_QTY = 1, its M_OFQTY being the set size. singleSetOnly therefore
    // asks for M_OFQTY = 1 as well, so that a set's price is not taken for the regular one.
    PriceRows rows(pluLinkId, level, singleSetOnly ? S("and M_QTY = 1 and M_OFQTY = 1") : S("and M_QTY = 1"));
    return rows->IsEmpty() ? 0 : sale.Rounded(rows->FieldByName(S("M_PRICE"))->AsFloat()).ToDouble();
}

// The quantity rows (sets of more than one unit) of an item, in that order.
QString QuantityRows(bool descending) {
    return S("and M_OFQTY > 1 Order by M_OFQTY ") + (descending ? S("desc") : S("asc"));
}

// A new entry shows "-" just as a reached one does; only HiddenBalance tells them apart. It starts
// at "0", which Reached reads as still open, until RecalcOfferBalance works out the real balance.
TOfferEntry EntryOf(const QString &type, const QString &link, const QString &barcode, const QString &desc,
                    const QString &offer, const QString &target, const QString &mnmType, const QString &unitPrice,
                    int position) {
    TOfferEntry e;
    e.Barcode = barcode;
    e.Description = desc;
    e.Promotion = offer;
    e.Balance = S("-");
    e.PluLinkId = link;
    e.Type = type;
    e.TargetValue = target;
    e.MnmType = mnmType;
    e.HiddenBalance = S("0");
    e.UnitPrice = unitPrice;
    e.Seq = QString::number(position);
    return e;
}

// The record text an entry is ordered by: its fields joined as the list
// keeps them (so MNM entries come before PWP ones, then by link id).
QString RecordText(const TOfferEntry &e) {
    // Balance and HiddenBalance are left out, since they hold only placeholders when the key is
    // made. The comparison is of text, so where all else is equal, Seq "10" comes before "2".
    QStringList f{e.Type,        e.PluLinkId, e.Barcode,   e.Description, e.Promotion,
                  e.TargetValue, e.MnmType,   e.UnitPrice, e.Seq};
    return f.join(QLatin1Char('|'));
}

} // namespace

TOfferList::TOfferList(TdmKELV &sale) : m_sale(sale) {}

double TOfferList::Rounded(double v) const { return m_sale.Rounded(v).ToDouble(); }

QString TOfferList::Amount(double v) const {
    return FormatFloat(m_sale.SystemSettings().Formats.AmtPicture, Rounded(v));
}

void TOfferList::Clear() {
    Entries.clear();
    if (Changed) Changed();
}

// Builds one entry for a with-purchase line and one for each usable set row of a mix-and-match
// line. Balances are not worked out here: RecalcOfferBalance has to follow before Reached or
// RegularPrice can find a reached offer.
void TOfferList::ShowItemOffers() {
    TDataSet &lines = m_sale.TblSalesDtl;
    QMap<QString, TOfferEntry> records; // sorted, duplicates ignored
    if (lines.Active() && !lines.IsEmpty()) {
        const QString level = Level(m_sale);
        const QString symbol = Symbol();
        const TSaleSettings &set = m_sale.Settings;
        auto l = [&lines](const char *f) { return lines.FieldByName(S(f)); };
        TDisabledControls quiet(lines, true);
        int n = 0;
        for (lines.First(); !lines.Eof(); lines.Next()) {
            // Counted before a line can be skipped, so Seq is the line's position in the whole
            // sale. RecalcOfferBalance counts the same way and finds a mix-and-match line by this
            // number; moving the count below a continue would break the match.
            ++n;
            const QString link = l("SDTL_PLULINKID")->AsString();
            const QString barcode = l("SDTL_BARCODE")->AsString();
            const QString desc = l("SDTL_SHORTDESC")->AsString();
            const QString pwpCode = l("SDTL_WITHPURCHASE")->AsString().trimmed();
            const bool mixMatch = l("SDTL_MIXMATCH")->AsString().trimmed() == QLatin1String("T");
            if (pwpCode.isEmpty() && !mixMatch) continue;

            // The line's own percentage discount may beat the offer.
            if (set.PromotionPriorityOffer == 3 && l("SDTL_DISCBYPCN")->AsFloat() > 0) {
                const double qty = l("SDTL_QTY")->AsFloat();
                // A line with quantity 0 gets a unit price of 0 instead of a division by zero.
                const double unitNet = qty == 0 ? 0 : Rounded(l("SDTL_NETPRICE")->AsFloat() / qty);
                const QString best =
                    CheckBestOffer(pwpCode.isEmpty() ? S("MNM") : S("PWP"), link, int(qty),
                                   FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 4),
                                   Rounded(l("SDTL_UNITCOST")->AsFloat() * qty), unitNet, pwpCode, level);
                // "OFFER" means here that the line's own discount wins. The line then loses its
                // offer mark in the sale itself, not just its entry in the list, so later passes
                // no longer see it as an offer line.
                if (best == QLatin1String("OFFER")) {
                    // Posting may move the cursor; the walk goes on from this line.
                    const TBookmark at = lines.GetBookmark();
                    lines.Edit();
                    if (!pwpCode.isEmpty()) {
                        l("SDTL_WITHPURCHASE")->SetAsString(QString());
                        // With one with-purchase item per receipt, ReceiptPwpLinkId names the item
                        // that holds the place. Clearing it lets the lines of another item pass
                        // the check further down.
                        if (!set.AllowMultiPwpReceipt && m_sale.ReceiptPwpLinkId == link)
                            m_sale.ReceiptPwpLinkId.clear();
                    } else {
                        l("SDTL_MIXMATCH")->SetAsString(S("F"));
                    }
                    lines.Post();
                    if (lines.BookmarkValid(at)) lines.GotoBookmark(at);
                    continue;
                }
            }

            if (!pwpCode.isEmpty()) {
                // While no item holds the receipt's place, the offers of all items are listed;
                // once one does, only its own lines are.
                if (!set.AllowMultiPwpReceipt && !m_sale.ReceiptPwpLinkId.isEmpty() && m_sale.ReceiptPwpLinkId != link)
                    continue;
                const QString bands = m_sale.GetPwpPriceBands(pwpCode, link, level);
                // A code without bands offers nothing to show or to reach.
                if (bands.isEmpty()) continue;
                // The bands text is read as price|threshold|limit. With "$" as symbol and a
                // two-decimal picture, "5|50|2" becomes "PWP ONLY $5.00   ($50.00 AND ABOVE -
                // LIMITED 2 UNIT)". When only one with-purchase item is allowed per receipt, the
                // limit shown is 1 whatever the bands say.
                const double pwpPrice = Number(GetToken(bands, S("|"), 0));
                const QString threshold = GetToken(bands, S("|"), 1).trimmed();
                const QString limit = set.AllowMultiPwpReceipt ? GetToken(bands, S("|"), 2).trimmed() : S("1");
                const QString limitText = FormatFloat(QString(), Number(limit));
                const QString offer = S("PWP ONLY ") + symbol + Amount(pwpPrice) + S("   (") + symbol +
                                      Amount(Number(threshold)) + S(" AND ABOVE - LIMITED ") + limitText + S(" UNIT)");
                const double unit = UnitRowPrice(m_sale, link, level, false);
                const TOfferEntry e =
                    EntryOf(S("PWP"), link, barcode, desc, offer, threshold, QString(),
                            QString::number(unit, 'f', m_sale.SystemSettings().Formats.AmtDecimals), n);
                records.insert(RecordText(e), e);
                continue;
            }

            double unit = UnitRowPrice(m_sale, link, level, true);
            PriceRows rows(link, level, QuantityRows(true));
            for (rows->First(); !rows->Eof(); rows->Next()) {
                TQuery &r = *rows;
                const double ofQty = r.FieldByName(S("M_OFQTY"))->AsFloat();
                const double price = r.FieldByName(S("M_PRICE"))->AsFloat();
                // A row with M_QTY = 1 prices a single unit, others the whole set. At 2.50 with
                // M_QTY = 1 and a set of 4, rowPrice is 10.00; kind "C" divides it again and shows
                // 2.50 per unit, while "R" and "O" show the 10.00.
                const double rowPrice = r.FieldByName(S("M_QTY"))->AsFloat() != 1 ? price : price * ofQty;
                if (unit == 0) unit = Rounded(price / ofQty);
                const QString kind = r.FieldByName(S("M_MIX_MATCH"))->AsString().trimmed();
                const QString of = FormatFloat(QString(), ofQty);
                QString text;
                if (kind == QLatin1String("C"))
                    text = S("BUY ") + of + S(" AND ABOVE @ ") + symbol + Amount(rowPrice / ofQty) + S("/unit");
                else if (kind == QLatin1String("R"))
                    text = S("BUY ") + of + S(" @ ") + symbol + Amount(rowPrice);
                else if (kind == QLatin1String("O"))
                    text = S("BUY FIRST ") + of + S(" @ ") + symbol + Amount(rowPrice);
                else
                    continue;
                const TOfferEntry e =
                    EntryOf(S("MNM"), link, barcode, desc, text, of, kind,
                            QString::number(unit, 'f', m_sale.SystemSettings().Formats.AmtDecimals), n);
                // The key holds the line position, so the same item on two lines keeps two
                // entries. Only rows of one line with the same caption, target, kind and unit
                // price fall together.
                records.insert(RecordText(e), e);
            }
        }
    }
    // An inactive or empty line dataset leaves the map empty, so the old entries go and the view
    // is still told.
    Entries = records.values();
    if (Changed) Changed();
}

void TOfferList::RecalcOfferBalance() {
    if (m_sale.NewSalesDisc) return;
    TDataSet &lines = m_sale.TblSalesDtl;
    struct MixLine {
        QString link;
        double qty;
        int position;
    };
    std::vector<MixLine> mixLines;
    // What was bought without with-purchase items.
    Currency bought;
    if (lines.Active() && !lines.IsEmpty()) {
        // The fields are looked up once; a sale may have hundreds of lines.
        const TField *mixMatch = lines.FieldByName(S("SDTL_MIXMATCH"));
        const TField *link = lines.FieldByName(S("SDTL_PLULINKID"));
        const TField *qty = lines.FieldByName(S("SDTL_QTY"));
        const TField *withPurchase = lines.FieldByName(S("SDTL_WITHPURCHASE"));
        const TField *net = lines.FieldByName(S("SDTL_NETPRICE"));
        const int decimals = m_sale.SystemSettings().Formats.AmtDecimals;
        auto read = [&] {
            TLinePart part;
            part.mixMatch = mixMatch->AsString().trimmed() == QLatin1String("T");
            // Item and quantity are filled in only for mix-and-match lines, the only ones for
            // which they are read later.
            if (part.mixMatch) {
                part.link = link->AsString();
                part.qty = qty->AsFloat();
            }
            // A line with a purchase code adds nothing to what was bought, so the with-purchase
            // items do not help to reach a threshold themselves. The rounding depends on decimals,
            // which is why Walk is given that number too.
            if (withPurchase->AsString().trimmed().isEmpty()) part.bought = RoundAmount(decimals, net->AsCurrency());
            return part;
        };
        int n = 0;
        m_lineParts.Walk(lines, uint64_t(uint16_t(decimals)), read, [&](const TLinePart &part) {
            ++n;
            if (part.mixMatch) mixLines.push_back({part.link, part.qty, n});
            bought += part.bought;
        });
    }

    const QString symbol = Symbol();
    const TSaleSettings &set = m_sale.Settings;
    // The PWP offers from the lowest threshold up: without CONTINUE_ENJOY_PWP
    // each further offer needs the thresholds before it as well.
    std::vector<int> pwp;
    // Positions are collected, not copies, so the balances go straight into Entries. They hold
    // because nothing moves the entries until SortOfferList at the end.
    for (int i = 0; i < Entries.size(); ++i)
        if (Entries[i].Type == QLatin1String("PWP")) pwp.push_back(i);
    std::stable_sort(pwp.begin(), pwp.end(), [this](int a, int b) {
        const double ta = Number(Entries[a].TargetValue), tb = Number(Entries[b].TargetValue);
        if (ta != tb) return ta < tb;
        return Number(Entries[a].Seq) < Number(Entries[b].Seq);
    });
    Currency spend;
    for (int i : pwp) {
        TOfferEntry &e = Entries[i];
        Currency balance;
        // With CalculatePwp at 0 the balance stays zero, and every PWP entry counts as reached.
        if (set.CalculatePwp != 0) {
            const Currency threshold = Currency::FromDouble(Number(e.TargetValue));
            // With thresholds 50 and 80 and 60 bought, the first offer is reached (50 - 60 = -10).
            // The second needs 50 + 80 = 130 and so 70 more; with ContinueEnjoyPwp it needs its
            // own 80 only, so 20 more.
            spend = set.ContinueEnjoyPwp ? threshold : spend + threshold;
            balance = m_sale.Rounded(spend - bought);
        }
        if (balance > Currency()) {
            e.Balance =
                S("+ ") + symbol + S(" ") + FormatFloat(m_sale.SystemSettings().Formats.AmtPicture, balance.ToDouble());
            // Written without symbol or grouping so that Number can read it back for sorting. The
            // two decimals also keep a real balance of 99999 ("99999.00") distinct from the
            // reached mark "99999".
            e.HiddenBalance = FormatFloat(S("#0.00"), balance.ToDouble());
        } else {
            e.Balance = S("-");
            e.HiddenBalance = kReached;
        }
    }

    for (TOfferEntry &e : Entries) {
        if (e.Type == QLatin1String("PWP")) continue;
        const auto line = std::find_if(mixLines.begin(), mixLines.end(), [&e](const MixLine &m) {
            return m.link == e.PluLinkId && QString::number(m.position) == e.Seq;
        });
        // The line may have lost its mix-and-match mark since the list was built; its entry then
        // keeps the balance it had.
        if (line == mixLines.end()) continue;
        const double target = Number(e.TargetValue);
        const double missing = target >= line->qty ? Rounded(target - line->qty) : 0;
        if (missing > 0) {
            e.Balance = S("+ ") + FormatFloat(QString(), missing);
            // The shown balance is in units, the hidden one in money, so that both kinds of offer
            // sort on one scale. With a target of 6, a quantity of 4 and a unit price of 2.50, the
            // entry shows "+ 2" and hides "5.00".
            e.HiddenBalance = FormatFloat(S("#0.00"), Rounded(missing * Number(e.UnitPrice)));
        } else {
            e.Balance = S("-");
            e.HiddenBalance = kReached;
        }
    }
    SortOfferList();
}

void TOfferList::SortOfferList() {
    // Least still to spend first; reached offers ("99999") after every
    // balance, however large.
    auto key = [](const TOfferEntry &e) {
        return e.HiddenBalance == kReached ? std::numeric_limits<double>::infinity() : Number(e.HiddenBalance);
    };
    std::stable_sort(Entries.begin(), Entries.end(),
                     [&key](const TOfferEntry &a, const TOfferEntry &b) { return key(a) < key(b); });
    if (Changed) Changed();
}

// Goes by item and type, not by line, and takes one entry per call: the one nearest the top in the
// current order. Changed is called only when an entry was found.
void TOfferList::RemoveOffer(const QString &pluLinkId, const QString &type) {
    for (int i = 0; i < Entries.size(); ++i)
        if (Entries[i].PluLinkId == pluLinkId && Entries[i].Type == type) {
            Entries.removeAt(i);
            if (Changed) Changed();
            return;
        }
}

QString TOfferList::CheckBestOffer(const QString &kind, const QString &pluLinkId, int qty, bool belowCostAllowed,
                                   double cost, double unitNetPrice, const QString &pwpCode, const QString &level) {
    // A third kind, "MNM_PWP", weighs the mix-and-match price against the with-purchase price
    // instead of the line's own discounted price.
    const bool againstPwp = kind == QLatin1String("MNM_PWP");
    const QString bands =
        kind == QLatin1String("PWP") || againstPwp ? m_sale.GetPwpPriceBands(pwpCode, pluLinkId, level) : QString();
    const double pwpPrice = Rounded(Number(GetToken(bands, S("|"), 0)));
    if (kind == QLatin1String("PWP")) {
        // The with-purchase price must be strictly lower than the unit net price; on a tie the
        // line's own discount stands. Without bands the answer is "OFFER" too.
        if (!bands.isEmpty() && unitNetPrice > pwpPrice && (belowCostAllowed || cost <= pwpPrice)) return S("PWP");
        return S("OFFER");
    }
    // Without a PWP band there is no PWP price to prefer.
    if (againstPwp && bands.isEmpty()) return S("MNM");
    const QString other = againstPwp ? S("PWP") : S("OFFER");
    const double price = againstPwp ? pwpPrice : unitNetPrice;
    PriceRows rows(pluLinkId, level, QuantityRows(false));
    double rowUnit = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TQuery &r = *rows;
        const double ofQty = r.FieldByName(S("M_OFQTY"))->AsFloat();
        rowUnit = Rounded(r.FieldByName(S("M_PRICE"))->AsFloat() / ofQty);
        // Sets smaller than the quantity are passed over. With sets of 3 for 9.00 and 6 for 15.00
        // and a quantity of 4, only the 6 counts, at 2.50 a unit: a price of 2.40 beats it, 2.80
        // does not.
        if (price > 0 && ofQty >= qty && price < rowUnit) return other;
    }
    // The rows come in ascending size, so rowUnit now holds the largest set's unit price. That is
    // what a quantity above all the sets is measured against.
    return price < rowUnit ? other : S("MNM");
}

double TOfferList::ApplyPwpToMixMatchQty(const TStockItem &item, double qty) {
    const QString pluLinkId = item.PluLinkId.trimmed();
    const QString level = Level(m_sale);
    double mixUnit = 0;
    {
        // Ascending order makes the first row the smallest set, whose unit price is the one to
        // beat. The inner block ends the query before the sale is asked to look up the offer and
        // add lines.
        PriceRows rows(pluLinkId, level, QuantityRows(false));
        if (rows->IsEmpty()) return qty;
        mixUnit = Rounded(rows->FieldByName(S("M_PRICE"))->AsFloat() / rows->FieldByName(S("M_OFQTY"))->AsFloat());
    }
    int limit = 0;
    double pwpPrice = 0;
    QString code;
    if (!m_sale.FindPwpOffer(pluLinkId, level, limit, pwpPrice, code)) return qty;
    if (!m_sale.Settings.AllowMultiPwpReceipt) limit = 1;
    // On equal prices the whole quantity stays with mix-and-match.
    if (!(pwpPrice < mixUnit)) return qty;
    double pwpQty, rest;
    if (qty < limit) {
        pwpQty = std::trunc(qty);
        rest = 0;
    } else {
        pwpQty = limit;
        // With a limit of 2 and a quantity of 5, two units are added as with-purchase lines and 3
        // are returned for mix-and-match pricing.
        rest = qty - limit;
    }
    m_sale.AddPwpItemLines(code, item, limit, pwpQty);
    return rest;
}

// Counts entries, not sale lines: a mix-and-match line with three set sizes on offer counts three
// times.
int TOfferList::CountOf(const QString &type, const QString &pluLinkId) const {
    int n = 0;
    for (const TOfferEntry &e : Entries) n += e.Type == type && e.PluLinkId == pluLinkId;
    return n;
}

// The first matching entry decides. A line can have several set sizes, and SortOfferList puts open
// offers before reached ones, so after a sort the answer is true only when all of the line's
// entries of that type are reached.
bool TOfferList::Reached(const QString &type, const QString &pluLinkId, int position) const {
    for (const TOfferEntry &e : Entries)
        if (e.Type == type && e.PluLinkId == pluLinkId && e.Seq == QString::number(position))
            return e.HiddenBalance == kReached;
    return false;
}

// Looks at the first matching entry only, as Reached does: if that one is still open the answer is
// none, even when a later entry for the same line is reached.
std::optional<double> TOfferList::RegularPrice(const QString &type, const QString &pluLinkId, int position) const {
    for (const TOfferEntry &e : Entries)
        if (e.Type == type && e.PluLinkId == pluLinkId && e.Seq == QString::number(position))
            return e.HiddenBalance == kReached ? std::optional<double>(Number(e.UnitPrice)) : std::nullopt;
    return std::nullopt;
}
