/*
 * Finds which sales discounts the current sale may take and spreads a chosen one over its lines.
 * OpenDiscountList loads the rows, FindQualifyingDiscounts filters them, LocateCode moves the
 * cursor, and Apply works on the row under that cursor. Apply either discounts the lines directly
 * or goes through PRCS_PROMOTION, where GatherGroups writes rows that RewardGroups reads back, so
 * the two must agree on what each column holds. The cursor of TblSalesDtl is shared state:
 * MarkLine, GiveLineDiscount and ItemQualifies all act on its current line. Lines are first
 * collected by sequence number and edited afterwards, each edit ending with CalcLineTax and Post.
 */
#include "screen/SalesValueDiscount.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace screen {

namespace {

const QString kApp = S("dbGavApp");
const QString kFront = S("DBData");
// Separates the item texts inside PM_DISC_ITEM: GatherGroups puts it before each one and
// RewardGroups splits on it.
const QString kCr = S("\r");

bool Is(const QString &v, const char *text) { return v == QLatin1String(text); }

// Cut to the column's width: a longer text could not be written with the sale.

// While the discount is spread the lines' own posting stays out of it (the
// discount is not a price the cashier typed) and the grid does not follow
// every edit; both come back however the spreading ends.
class TQuietLinePosting {
public:
    // The handler is moved into m_beforePost and then set to null explicitly, because a moved-from
    // function object is not guaranteed to be empty.
    explicit TQuietLinePosting(TDataSet &lines)
        : m_lines(lines), m_quiet(lines, true), m_beforePost(std::move(lines.BeforePost)) {
        m_lines.BeforePost = nullptr;
    }
    // A line still in edit here means the spreading was cut short by an exception, so its
    // half-made changes are dropped. That happens before the handler is put back; m_quiet is
    // destroyed after this body, so the controls come back last.
    ~TQuietLinePosting() {
        if (Editing(m_lines)) m_lines.Cancel();
        m_lines.BeforePost = std::move(m_beforePost);
    }
    // A copy would restore the handler a second time, from an already moved value.
    TQuietLinePosting(const TQuietLinePosting &) = delete;
    TQuietLinePosting &operator=(const TQuietLinePosting &) = delete;

private:
    TDataSet &m_lines;
    TDisabledControls m_quiet;
    TDataSetNotifyEvent m_beforePost;
};

// One line of a working row's item list: counter, transaction, line number,
// link id, quantity, net.
struct ItemLine {
    QString ctrNo, link;
    int transNo = 0, seqNo = 0;
    Currency net;
};

// Reads back the text GatherGroups builds. "01,12,3,A,B,2,9.50" has seven fields, so the link is
// f.mid(3, 2), "A,B", and the net is 9.50. The quantity is skipped, as the group's total is kept
// in PM_QTY01. Too few fields or an unreadable net give nullopt, and RewardGroups then leaves that
// item out.
std::optional<ItemLine> ParseItemLine(const QString &text) {
    const QStringList f = text.split(QLatin1Char(','));
    if (f.size() < 6) return std::nullopt;
    ItemLine l;
    l.ctrNo = f[0];
    l.transNo = f[1].toInt();
    l.seqNo = f[2].toInt();
    // A link id holding a comma keeps it: the numbers are taken from the end.
    l.link = f.mid(3, f.size() - 5).join(QLatin1Char(','));
    const auto net = Currency::Parse(f.last());
    if (!net) return std::nullopt;
    l.net = *net;
    return l;
}

} // namespace

// Raw values count 10,000 to the unit, so the extra factor of 100 in the divisor makes the
// quotient whole cents. For 10.00 × 5.00 / 30.00 that is 100000 × 50000 / 30000000 = 166.67,
// rounded to 167 cents, or 1.67. The 128-bit product keeps large amounts from overflowing. A zero
// divisor gives zero.
Currency Round2Of(Currency n, Currency m, Currency d) {
    if (d.IsZero()) return Currency();
    const int64_t cents =
        DivRoundHalfAway(static_cast<__int128>(n.Raw()) * m.Raw(), static_cast<__int128>(d.Raw()) * 100);
    return Currency::FromRaw(cents * 100);
}

// Rounds twice, and the order matters for the result: 10 percent of 12.34 is 1.234, first 1.23 and
// then 1.25. Raw 500 is the 0.05 step.
Currency CashRoundedPercent(Currency percent, Currency amount) {
    const Currency r2 = Round2Of(percent, amount, Currency(100));
    return Currency::FromDouble(RoundCurrency(S("N"), Currency::FromRaw(500), r2));
}

// The filter handler looks codes up in m_listed at the time it runs, so the set must be filled
// before the filter is applied. It captures this, which ties the handler to this very object.
TSalesValueDiscount::TSalesValueDiscount(TdmKELV &sale) : m_sale(sale) {
    tblSalesDisc.DatabaseName = kApp;
    tblSalesDisc.OnFilterRecord = [this](TDataSet *ds, bool &accept) {
        accept = m_listed.contains(ds->FieldByName(S("M_SALESDISC"))->AsString());
    };
}

// Drops the result of an earlier search along with the rows. The filter has to go off as well:
// with m_listed now empty it would reject every row of the fresh list.
void TSalesValueDiscount::OpenDiscountList() {
    QualifyingCodes.clear();
    m_listed.clear();
    tblSalesDisc.Close();
    tblSalesDisc.Filtered = false;
    // Both ends of the date window count, so a discount still holds on its last day.
    tblSalesDisc.SetSQL(S("Select * From Mas_SalesDisc Where M_SalesDisc_Type = :kind "
                          "And M_Date_End >= :today and M_Date_Start <= :today Order By M_SalesDisc"));
    tblSalesDisc.ParamByName(S("kind"))->SetAsString(S("S"));
    tblSalesDisc.ParamByName(S("today"))->SetAsDate(Clock::Now().date());
    tblSalesDisc.Open();
}

// Can be called again as the sale changes: an open list is kept, but its filter is lifted first,
// so a code refused last time is judged anew. The rows are not read again, so the date window
// stays the one of the moment the list was opened.
void TSalesValueDiscount::FindQualifyingDiscounts() {
    if (!tblSalesDisc.Active()) OpenDiscountList();
    QualifyingCodes.clear();
    tblSalesDisc.Filtered = false;
    tblSalesDisc.ApplyFilter();
    QStringList codes;
    for (tblSalesDisc.First(); !tblSalesDisc.Eof(); tblSalesDisc.Next())
        codes << tblSalesDisc.FieldByName(S("M_SALESDISC"))->AsString();
    for (const QString &code : codes)
        if (ValidForStore(code) && ValidForPriceLevel(code) && SaleQualifies(code)) QualifyingCodes << code;
    // The set is replaced before the filter is turned on, because the handler reads it. When no
    // code qualifies the set is empty, the filter shows no row, and Apply returns without doing
    // anything.
    m_listed = QSet<QString>(QualifyingCodes.begin(), QualifyingCodes.end());
    tblSalesDisc.Filtered = true;
    tblSalesDisc.ApplyFilter();
    tblSalesDisc.First();
}

bool TSalesValueDiscount::ValidForStore(const QString &code) {
    TQuery q(S("qryStore"));
    q.DatabaseName = kApp;
    q.SetSQL(S("Select M_STORE From MAS_SALESDISC_STORE Where M_SALESDISC = :code"));
    q.ParamByName(S("code"))->SetAsString(code);
    q.Open();
    // Tested before Locate because the two misses mean opposite things: no rows at all is no
    // restriction, while rows without this store are a refusal.
    if (q.IsEmpty()) return true;
    const QString store = SysUtil ? SysUtil->StoreCode : QString();
    return q.Locate(S("M_STORE"), store);
}

bool TSalesValueDiscount::ValidForPriceLevel(const QString &code) {
    TQuery q(S("qryPriceLevel"));
    q.DatabaseName = kApp;
    q.SetSQL(S("Select M_PRICELEVEL From MAS_SALESDISC_PRICELEVEL Where M_SALESDISC = :code"));
    q.ParamByName(S("code"))->SetAsString(code);
    q.Open();
    // Same order as in ValidForStore: an empty result passes, a result lacking the level fails.
    if (q.IsEmpty()) return true;
    const QString level = SysUtil ? SysUtil->DefaultPriceLevel : QString();
    return q.Locate(S("M_PRICELEVEL"), level);
}

// Takes the row with the lowest M_SALESDISC_GROUP. When there is none it returns false and leaves
// the four outputs untouched, so callers must give them start values.
bool TSalesValueDiscount::FirstGroupRow(const QString &code, QString &type, Currency &value, double &qty,
                                        double &ofQty) {
    TQuery q(S("qrySalesCalc"));
    q.DatabaseName = kApp;
    q.SetSQL(S("Select * From MAS_SALESDISC_GROUP Where M_SALESDISC = :code Order By M_SALESDISC_GROUP"));
    q.ParamByName(S("code"))->SetAsString(code);
    q.Open();
    if (q.IsEmpty()) return false;
    type = q.FieldByName(S("M_QUALIFY_TYPE"))->AsString();
    value = q.FieldByName(S("M_QUALIFY_VALUE"))->AsCurrency();
    qty = q.FieldByName(S("M_QUALIFY_QTY"))->AsFloat();
    ofQty = q.FieldByName(S("M_QUALIFY_OF_QTY"))->AsFloat();
    return true;
}

// Type "Q" passes without counting any quantity here; the quantities come into play in Apply,
// which chooses the way of spreading by them.
bool TSalesValueDiscount::SaleQualifies(const QString &code) {
    QString type;
    Currency value;
    double qty = 0, ofQty = 0;
    if (!FirstGroupRow(code, type, value, qty, ofQty)) return false;
    if (Is(type, "Q")) return true;
    if (!Is(type, "V")) return false;
    // The value counts in whole units.
    const Currency whole = Currency(static_cast<long long>(value.Raw() / Currency::Scale));
    // Integer division has cut the cents from the discount's value but not from the sale's net: a
    // value of 50.80 becomes 50, so a net of 50.00 qualifies and 49.99 does not.
    return !(whole > m_sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsCurrency());
}

// Rows are read once per code and kept as long as this object lives, since ItemQualifies asks for
// them at each sale line. An empty list is kept too and has a meaning of its own: the discount is
// for the whole sale. The reference points into the hash, so do not hold it across a call for
// another code, whose insert may move the entries.
const std::vector<TSalesValueDiscount::ItemRule> &TSalesValueDiscount::ItemRules(const QString &code) {
    auto it = m_itemRules.find(code);
    if (it != m_itemRules.end()) return *it;
    TQuery q(S("qryItem"));
    q.DatabaseName = kApp;
    q.SetSQL(S("Select * From MAS_SALESDISC_ITEM Where M_SALESDISC = :code Order By M_SALESDISC_GROUP, M_SEQ"));
    q.ParamByName(S("code"))->SetAsString(code);
    q.Open();
    std::vector<ItemRule> rules;
    auto f = [&q](const char *name) { return q.FieldByName(S(name))->AsString(); };
    for (q.First(); !q.Eof(); q.Next())
        rules.push_back({f("M_BRAND"), f("M_CATEGORY"), f("M_GROUP"), f("M_DEPARTMENT"), f("M_FAMILY"), f("M_ALU"),
                         f("M_BARCODE")});
    return *m_itemRules.insert(code, std::move(rules));
}

// Judges the line the cursor of TblSalesDtl is on, so the caller has to position it first.
bool TSalesValueDiscount::ItemQualifies(const QString &code) {
    const std::vector<ItemRule> &rules = ItemRules(code);
    if (rules.empty()) return true;
    TDataSet &l = m_sale.TblSalesDtl;
    auto line = [&l](const char *name) { return l.FieldByName(S(name))->AsString(); };
    const QString brand = line("SDTL_STK_BRAND"), category = line("SDTL_STK_CATEGORY"), group = line("SDTL_STK_GROUP"),
                  department = line("SDTL_STK_DEPARTMENT"), plu = line("SDTL_PLUNO"), alu = line("SDTL_ALU"),
                  barcode = line("SDTL_BARCODE");
    // Trimming serves the blank test alone; the comparison itself is exact, including case and
    // spaces.
    auto matches = [](const QString &rule, const QString &value) { return rule.trimmed().isEmpty() || rule == value; };
    // Criteria within one row must all hold, while one matching row is enough. A row with every
    // criterion blank therefore accepts any line.
    return std::any_of(rules.begin(), rules.end(), [&](const ItemRule &r) {
        return matches(r.brand, brand) && matches(r.category, category) && matches(r.group, group) &&
               matches(r.department, department) && matches(r.family, plu) && matches(r.alu, alu) &&
               matches(r.barcode, barcode);
    });
}

// Call this before Apply: the row it stops on is the one CurrentDiscount reads.
bool TSalesValueDiscount::LocateCode(const QString &code) {
    if (!tblSalesDisc.Active()) return false;
    return tblSalesDisc.Locate(S("M_SALESDISC"), code);
}

// Copies the row into plain values, so the spreading no longer depends on where the list's cursor
// stands.
TSalesValueDiscount::Discount TSalesValueDiscount::CurrentDiscount() {
    auto f = [this](const char *name) { return tblSalesDisc.FieldByName(S(name)); };
    Discount d;
    d.code = f("M_SALESDISC")->AsString();
    d.shortDesc = f("M_SHORTDESC")->AsString();
    d.rewardType = f("M_REWARD_TYPE")->AsString();
    d.collectiveType = f("M_COLLECTIVE_TYPE")->AsString();
    d.rewardPrice = f("M_REWARD_PRICE")->AsCurrency();
    d.collectiveAmt = f("M_COLLECTIVE_AMT")->AsCurrency();
    d.priority = f("M_PRIORITY")->AsInteger();
    QString type;
    Currency value;
    // The result is ignored on purpose of the defaults: without a group row both quantities stay
    // 0. Type and value matter to SaleQualifies, not here.
    FirstGroupRow(d.code, type, value, d.qualifyQty, d.qualifyOfQty);
    return d;
}

void TSalesValueDiscount::Apply() {
    if (!tblSalesDisc.Active() || tblSalesDisc.IsEmpty()) return;
    const Discount d = CurrentDiscount();
    TDataSet &lines = m_sale.TblSalesDtl;
    if (!lines.Active()) return;
    {
        TQuietLinePosting quiet(lines);
        // The order of the tests decides the way: no item rows means the whole sale whatever the
        // group quantity, a quantity of 1 rewards each qualifying line by itself, and any other
        // quantity needs groups.
        if (ItemRules(d.code).empty())
            ApplyToLines(d, false);
        else if (d.qualifyQty == 1)
            ApplyToLines(d, true);
        else
            ApplyGroups(d);
    }
    // Placed after the block so that the guard is gone, with handler and controls restored, and
    // the totals are worked out from lines already posted.
    m_sale.RecalcSaleTotals();
}

// The current line must already be in edit; the caller posts it.
void TSalesValueDiscount::MarkLine(const QString &code, const QString &desc) {
    TDataSet &l = m_sale.TblSalesDtl;
    TField *c = l.FieldByName(S("SDTL_DISCCODE"));
    TField *t = l.FieldByName(S("SDTL_DISCDESC"));
    SetFitted(c, code);
    SetFitted(t, desc);
}

// Subtracts from the net the line holds now, so a second call within the same edit would take the
// discount off twice. A zero discount is allowed and leaves the net merely rounded to cents.
void TSalesValueDiscount::GiveLineDiscount(Currency disc) {
    TDataSet &l = m_sale.TblSalesDtl;
    TField *net = l.FieldByName(S("SDTL_NETPRICE"));
    l.FieldByName(S("SDTL_DISCBYMNY"))->SetAsCurrency(disc);
    l.FieldByName(S("SDTL_DISCAMT"))->SetAsCurrency(disc);
    net->SetAsCurrency(RoundAmount(2, net->AsCurrency() - disc));
}

// Lines that take a discount of the sale: not discounted yet and
// discountable; the item kinds also ask for no subtotal share and a
// qualifying item.
static bool TakesDiscount(TDataSet &l, bool itemKind) {
    auto f = [&l](const char *name) { return l.FieldByName(QString::fromLatin1(name)); };
    // This is what keeps a second Apply from discounting a line again: the first one left its
    // amount here.
    if (!f("SDTL_DISCAMT")->AsCurrency().IsZero()) return false;
    if (f("SDTL_DISCOUNTABLE")->AsString() != QLatin1String("T")) return false;
    // The item itself is not tested here; callers add ItemQualifies after this test.
    return !itemKind || f("SDTL_DISCSUBTOTAL")->AsCurrency().IsZero();
}

// Works in two passes. The shares depend on the total net of all takers, so base must be complete
// before the first line is edited, as each edit lowers a net.
void TSalesValueDiscount::ApplyToLines(const Discount &d, bool itemKind) {
    // The item kind starts from an empty working table of the sale.
    if (itemKind) m_sale.ClearPromotionWork();
    TDataSet &l = m_sale.TblSalesDtl;
    TField *seq = l.FieldByName(S("SDTL_SEQNO"));
    TField *net = l.FieldByName(S("SDTL_NETPRICE"));
    QList<int> takers;
    Currency base;
    for (l.First(); !l.Eof(); l.Next())
        if (TakesDiscount(l, itemKind) && (!itemKind || ItemQualifies(d.code))) {
            takers << seq->AsInteger();
            base += net->AsCurrency();
        }
    Currency given;
    // With an amount of 10.00 over three nets of 30.00, base is 90.00: the first two lines get
    // 3.33 each and the last gets 10.00 - 6.66 = 3.34. The last line is recognised by its sequence
    // number, which must therefore be unique among the takers.
    for (const int seqNo : takers) {
        if (!l.Locate(S("SDTL_SEQNO"), seqNo)) continue;
        l.Edit();
        MarkLine(d.code, d.shortDesc);
        // Other reward types still mark the line with code and description but leave its price
        // alone.
        if (Is(d.rewardType, "D")) {
            Currency disc;
            // Each line takes its share of the amount; the last line taking
            // the discount gets what is left, so the shares add up.
            if (Is(d.collectiveType, "Amt")) {
                // Guards the division and the sign: when the takers' nets add up to zero or less,
                // disc stays zero.
                if (base > Currency()) {
                    disc = seqNo == takers.last() ? d.collectiveAmt - given
                                                  : Round2Of(net->AsCurrency(), d.collectiveAmt, base);
                    given += disc;
                }
            } else if (Is(d.collectiveType, "Pct")) {
                // Each line is rounded on its own and nothing is carried to the next, so the sum
                // can differ from the same percent of the total.
                disc = CashRoundedPercent(d.collectiveAmt, net->AsCurrency());
            }
            GiveLineDiscount(disc);
        }
        // The tax must be worked out after the net has changed and before the line is posted.
        m_sale.CalcLineTax();
        l.Post();
    }
}

// The code goes into PM_PROMCODE as a number, hence the check. It stands before ClearPromotionWork
// so that a refused code leaves both the working rows and the lines as they were.
void TSalesValueDiscount::ApplyGroups(const Discount &d) {
    bool numeric = false;
    d.code.trimmed().toLongLong(&numeric);
    if (!numeric) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(d.code));
    m_sale.ClearPromotionWork();
    TDataSet &l = m_sale.TblSalesDtl;
    TField *seq = l.FieldByName(S("SDTL_SEQNO"));
    // The order of the lines in the table is kept, and it decides which lines end up in a group
    // together.
    QList<int> takers;
    for (l.First(); !l.Eof(); l.Next())
        if (TakesDiscount(l, true) && ItemQualifies(d.code)) takers << seq->AsInteger();
    GatherGroups(d, takers);
    RewardGroups();
}

// Fills one open row until the group is full, then closes it and starts another. No sale line is
// changed here; lines are only read.
void TSalesValueDiscount::GatherGroups(const Discount &d, const QList<int> &takers) {
    TDataSet &h = m_sale.tblSales;
    TDataSet &l = m_sale.TblSalesDtl;
    const QString store = h.FieldByName(S("SALES_STORE"))->AsString();
    const QString ctrNo = h.FieldByName(S("SALES_CTRNO"))->AsString();
    const int transNo = h.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    // Leading zeros fall away, "007" becoming "7"; RewardGroups pads the code again before it
    // reaches a line.
    const QString promCode = QString::number(d.code.trimmed().toLongLong());

    // The working rows of this sale only: another counter's rows and the
    // sale's quantity-promotion rows are never read or written here.
    TTable work(S("tblPromotion"));
    work.DatabaseName = kFront;
    work.TableName = S("PRCS_PROMOTION");
    // RewardGroups repeats these conditions in its query, so a change here has to be made there
    // too.
    work.ServerFilter = S("PM_STORE = ? and PM_CTRNO = ? and PM_TRANSNO = ? and CHAR_LENGTH(TRIM(PM_PROMTYPE)) < 2");
    work.ServerFilterParams = {store, ctrNo, transNo};
    work.Open();
    auto w = [&work](const char *name) { return work.FieldByName(S(name)); };

    // PM_SEQ tells the groups apart: the open one has 1, the first to fill up gets 999, the next
    // 998 and so on. Sorting by PM_SEQ descending thus gives the closed groups in the order they
    // filled, with the open one at the end.
    int closing = 999;
    for (const int seqNo : takers) {
        if (!l.Locate(S("SDTL_SEQNO"), seqNo)) continue;
        auto line = [&l](const char *name) { return l.FieldByName(S(name)); };
        const Currency net = line("SDTL_NETPRICE")->AsCurrency();
        const double qty = line("SDTL_QTY")->AsFloat();
        // Field order and separator must match ParseItemLine. The net written here is the one
        // before any reward, and the fixed-price reward later starts from it.
        const QString item = QStringList{line("SDTL_CTRNO")->AsString(), line("SDTL_TRANSNO")->AsString(),
                                         line("SDTL_SEQNO")->AsString(), line("SDTL_PLULINKID")->AsString(),
                                         FormatFloat(S("#0"), qty),      FormatFloat(S("#0.00"), net.ToDouble())}
                                 .join(QLatin1Char(','));
        // Sequence 1 finds the open group; closed rows no longer match.
        if (work.Locate(S("PM_CTRNO;PM_PROMCODE;PM_SEQ"), {ctrNo, promCode, 1})) {
            work.Edit();
        } else {
            work.Append();
            // The sums below read these fields back before adding to them, so a new row needs
            // start values.
            w("PM_BASEQTY")->SetAsFloat(0);
            w("PM_QTY01")->SetAsFloat(0);
            w("PM_DISC_ITEM")->SetAsString(QString());
        }
        w("PM_STORE")->SetAsString(store);
        w("PM_CTRNO")->SetAsString(ctrNo);
        w("PM_TRANSNO")->SetAsInteger(transNo);
        w("PM_LEVEL")->SetAsString(h.FieldByName(S("SALES_PRICELVL"))->AsString());
        w("PM_PROMTYPE")->SetAsString(d.rewardType);
        // "Amt" becomes "A" and "Pct" becomes "P". A "P" can thus mean a fixed price or a percent,
        // and PM_PROMTYPE tells which.
        w("PM_STATUS")->SetAsString(Is(d.rewardType, "P") ? S("P") : d.collectiveType.left(1));
        w("PM_PRICE")->SetAsCurrency(d.rewardPrice);
        w("PM_DISCAMT")->SetAsCurrency(d.collectiveAmt);
        w("PM_PROMCODE")->SetAsString(promCode);
        w("PM_PROMDESC")->SetAsString(d.shortDesc);
        w("PM_PRIORITY")->SetAsInteger(d.priority);
        // Despite the column's name this adds up net amounts. The sum goes through Currency so
        // that floating-point error does not build up from line to line.
        w("PM_BASEQTY")->SetAsFloat((Currency::FromDouble(w("PM_BASEQTY")->AsFloat()) + net).ToDouble());
        w("PM_MINQTY")->SetAsFloat(d.qualifyQty);
        w("PM_GIVENQTY")->SetAsFloat(d.qualifyOfQty);
        // Quantities count as whole numbers, halves rounded away from zero: 1.5 counts as 2.
        const double gathered = w("PM_QTY01")->AsFloat() + static_cast<double>(std::llround(qty));
        w("PM_QTY01")->SetAsFloat(gathered);
        w("PM_DISC_ITEM")->SetAsString(w("PM_DISC_ITEM")->AsString() + kCr + item);
        w("PM_SEQ")->SetAsInteger(1);
        // With a group size of 3 and 2 gathered, a line of quantity 2 makes 4 and is cancelled,
        // which also undoes the sums written above. The group stays at 2, and a later line of
        // quantity 1 can still complete it.
        if (gathered > d.qualifyOfQty) {
            // The line would overfill the group: it joins none.
            work.Cancel();
            continue;
        }
        // A full group is closed; the next qualifying line opens a new one.
        if (gathered == d.qualifyOfQty) w("PM_SEQ")->SetAsInteger(closing--);
        work.Post();
    }
    work.Close();
}

void TSalesValueDiscount::RewardGroups() {
    TDataSet &h = m_sale.tblSales;
    TDataSet &l = m_sale.TblSalesDtl;
    TQuery rows(S("qryPromotion"));
    rows.DatabaseName = kFront;
    // Higher PM_PRIORITY numbers come later. The rows are read with a query of their own, after
    // GatherGroups has posted them and closed its table.
    rows.SetSQL(S("Select * From PRCS_PROMOTION Where PM_STORE = :store and PM_CTRNO = :ctr and PM_TRANSNO = :trans "
                  "and CHAR_LENGTH(TRIM(PM_PROMTYPE)) < 2 Order By PM_PRIORITY, PM_SEQ Desc"));
    rows.ParamByName(S("store"))->SetAsString(h.FieldByName(S("SALES_STORE"))->AsString());
    rows.ParamByName(S("ctr"))->SetAsString(h.FieldByName(S("SALES_CTRNO"))->AsString());
    rows.ParamByName(S("trans"))->SetAsInteger(h.FieldByName(S("SALES_TRANSNO"))->AsInteger());
    rows.Open();
    auto w = [&rows](const char *name) { return rows.FieldByName(S(name)); };
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double gathered = w("PM_QTY01")->AsFloat();
        // Lets a group left open still earn the reward once it has the minimum: with a minimum of
        // 2 and a size of 3, gathering 2 or 3 is rewarded and 1 is not.
        if (!(w("PM_MINQTY")->AsFloat() <= gathered && gathered <= w("PM_GIVENQTY")->AsFloat())) continue;
        std::vector<ItemLine> items;
        // Each item was written with a separator in front, so the text starts with one; trimming
        // and skipping empty parts remove it.
        for (const QString &text : w("PM_DISC_ITEM")->AsString().trimmed().split(kCr, Qt::SkipEmptyParts))
            if (const auto item = ParseItemLine(text.trimmed())) items.push_back(*item);
        const QString promType = w("PM_PROMTYPE")->AsString();
        const QString status = w("PM_STATUS")->AsString();
        const Currency base = Currency::FromDouble(w("PM_BASEQTY")->AsFloat());
        const Currency discAmt = w("PM_DISCAMT")->AsCurrency();
        const Currency price = w("PM_PRICE")->AsCurrency();
        // Ten digits, or as many as the line's code column holds: a code
        // wider than the column could not be written with the sale.
        TField *codeField = l.FieldByName(S("SDTL_DISCCODE"));
        const int width = codeField->Size() > 0 ? std::min(10, codeField->Size()) : 10;
        // Code "7" becomes "0000000007", or "000007" where the column holds six characters.
        const QString code = PadLeft(w("PM_PROMCODE")->AsString(), width, S("0"));
        const QString desc = w("PM_PROMDESC")->AsString();
        Currency given;
        // The running sum in given starts anew for each group, so every group hands out its own
        // full amount.
        for (size_t i = 0; i < items.size(); ++i) {
            const ItemLine &item = items[i];
            const bool last = i + 1 == items.size();
            // All four keys from the item text are needed to match; an item whose line is not
            // found is passed over.
            if (!l.Locate(S("SDTL_CTRNO;SDTL_TRANSNO;SDTL_SEQNO;SDTL_PLULINKID"),
                          {item.ctrNo, item.transNo, item.seqNo, item.link}))
                continue;
            l.Edit();
            MarkLine(code, desc);
            const Currency net = l.FieldByName(S("SDTL_NETPRICE"))->AsCurrency();
            if (Is(promType, "D")) {
                Currency disc;
                if (Is(status, "A")) {
                    // An amount of 5.00 over nets of 10.00 and 20.00 gives 1.67 and then 5.00 -
                    // 1.67 = 3.33.
                    disc = last ? discAmt - given : Round2Of(net, discAmt, base);
                    given += disc;
                } else if (Is(status, "P")) {
                    disc = CashRoundedPercent(discAmt, net);
                }
                GiveLineDiscount(disc);
            } else if (Is(promType, "P")) {
                const Currency f = item.net;
                const Currency disc =
                    last ? RoundAmount(2, (base - price) - given) : RoundAmount(2, f - Round2Of(price, f, base));
                l.FieldByName(S("SDTL_DISCBYMNY"))->SetAsCurrency(disc);
                l.FieldByName(S("SDTL_DISCAMT"))->SetAsCurrency(disc);
                l.FieldByName(S("SDTL_NETPRICE"))->SetAsCurrency(RoundAmount(2, f - disc));
                given += disc;
            }
            m_sale.CalcLineTax();
            l.Post();
        }
    }
    rows.Close();
}

} // namespace screen
