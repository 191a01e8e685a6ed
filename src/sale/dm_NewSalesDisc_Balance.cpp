// Balances and item discounts, purchase with purchase and sales value
// discounts of the promotion engine.
#include "platform/Latin1.h"
#include "sale/dm_NewSalesDisc.h"

#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

const QString kFrontPos = QStringLiteral("DBData");

// Up to 15 significant digits without trailing zeros: 12.50 is logged as 12.5, and binary noise
// beyond the fifteenth digit stays out of the log.
QString NumberText(double v) { return QString::number(v, 'g', 15); }
// Only the field's side is trimmed and case counts, so a padded "T " matches T while a small t
// does not.
bool Is(const QString &v, const char *text) { return v.trimmed() == QLatin1String(text); }

// The promotion code as the lines carry it: a number, its leading zeros gone.
int CodeNumber(const QString &code) { return code.trimmed().toInt(); }
// Six digits as compared with SDTL_WITHPURCHASE: 0000000123 becomes 000123. A longer number is not
// cut, and a text that is no number becomes 000000.
QString Code6(const QString &code) { return QString::number(CodeNumber(code)).rightJustified(6, QLatin1Char('0')); }

// Divisions the promotion figures cannot make (nothing to share, no group
// size) leave the units without discount; the trace says which promotion.
void Trace(const QString &text) {
    // Both log helpers do nothing while dmFBackEnd is null, so the calculations call them without
    // a check of their own.
    if (dmFBackEnd) dmFBackEnd->WriteTovLog(QStringLiteral("PROMOTION: ") + text);
}
void TenderLog(const QString &text) {
    if (dmFBackEnd) dmFBackEnd->WriteTenderLog(text);
}

// What a unit row gives its line: price and quantity before any promotion.
struct TUnitRow {
    int rno = 0;
    QString link, promType, pluPrice, pluWeight;
    double qty = 1;
    Currency sellPrice, netPrice, discAmt;
    bool Coded() const { return Is(pluPrice, "T") || Is(pluWeight, "T"); }
    // The amount a discount is figured on. A coded unit brings the value of its label in netPrice,
    // while a plain unit stands for one piece at its selling price.
    Currency Base() const { return Coded() ? netPrice : sellPrice; }
    // A plain row counts as one piece whatever its qty says; only a coded row passes on its own
    // quantity.
    double Qty() const { return Coded() ? qty : 1; }
};

// The promotion row's figures.
struct TPromoRow {
    QString code, link, kind, desc, rewardType, discType, qualifyType, promType;
    Currency reward, value, target;
    int minQty = 0, maxQty = 0;
    // The balances as the row holds them; null: not written yet.
    std::optional<qint64> balQty;
    std::optional<Currency> balAmt;
};

// Copies the current row into plain values, so a caller can close the query before it rewrites
// lines or balances. Codes and links are trimmed because they later serve as map keys and query
// parameters, and the discount type is also put in capitals because it is compared directly with
// PCT and AMT.
TPromoRow ReadPromo(TDataSet &q) {
    auto f = [&q](const char *n) { return q.FieldByName(S(n)); };
    TPromoRow p;
    p.code = f("PM_PROMCODE")->AsString().trimmed();
    p.link = f("PM_PLULINKID")->AsString().trimmed();
    p.kind = f("PM_SALESDISCTYPE")->AsString().trimmed();
    p.desc = f("PM_PROMDESC")->AsString().trimmed();
    p.rewardType = f("PM_REWARDTYPE")->AsString().trimmed();
    p.discType = f("PM_DISCTYPE")->AsString().trimmed().toUpper();
    p.qualifyType = f("PM_QUALIFYTYPE")->AsString().trimmed();
    p.promType = f("PM_PROMTYPE")->AsString().trimmed();
    p.reward = f("PM_REWARDAMT")->AsCurrency();
    p.value = f("PM_DISCAMT")->AsCurrency();
    p.target = f("PM_TARGETVALUE")->AsCurrency();
    p.minQty = f("PM_MINQTY")->AsInteger();
    p.maxQty = f("PM_MAXQTY")->AsInteger();
    // Null is kept apart from zero, so that a first balance of 0 still counts as a change and gets
    // written.
    if (!f("PM_BALQTY")->IsNull()) p.balQty = f("PM_BALQTY")->AsLargeInt();
    if (!f("PM_BALAMT")->IsNull()) p.balAmt = f("PM_BALAMT")->AsCurrency();
    return p;
}

// Keeps the order of the query. That order decides which units CountItemDisc rewards and which
// unit takes the rounding remainder in CalculateSalesValueDisc, so each query feeding it needs a
// fixed ORDER BY.
std::vector<TUnitRow> ReadUnits(TDataSet &q) {
    std::vector<TUnitRow> units;
    auto f = [&q](const char *n) { return q.FieldByName(S(n)); };
    for (q.First(); !q.Eof(); q.Next()) {
        TUnitRow u;
        u.rno = f("PM_RNO")->AsInteger();
        u.link = f("PM_PLULINKID")->AsString().trimmed();
        u.promType = f("PM_PROMTYPE")->AsString().trimmed();
        u.pluPrice = f("PM_PLUPRICE")->AsString().trimmed();
        u.pluWeight = f("PM_PLUWEIGHT")->AsString().trimmed();
        u.qty = f("PM_QTY")->AsFloat();
        u.sellPrice = f("PM_SELLPRICE")->AsCurrency();
        u.netPrice = f("PM_NETPRICE")->AsCurrency();
        u.discAmt = f("PM_DISCAMT")->AsCurrency();
        units.push_back(u);
    }
    return units;
}

// The event handlers of a dataset and its fields held back for a scope, so
// rows can be put back exactly as they were without the sale core reacting.
class TEventsDetached {
public:
    // The handlers are copied before they are cleared. This list has to name the events in the
    // same order as Slots(), because the destructor pairs the two by index; an event added to one
    // list alone would shift handlers onto the wrong events.
    explicit TEventsDetached(TDataSet &ds) : m_ds(ds) {
        m_events = {ds.BeforePost, ds.AfterPost,    ds.BeforeCancel, ds.AfterCancel,  ds.BeforeEdit,
                    ds.AfterEdit,  ds.BeforeDelete, ds.AfterDelete,  ds.BeforeScroll, ds.AfterScroll};
        for (TDataSetNotifyEvent *e : Slots()) *e = nullptr;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            TField *f = ds.Fields(i);
            m_fields.push_back({f->OnChange, f->OnValidate});
            f->OnChange = nullptr;
            f->OnValidate = nullptr;
        }
    }
    // Runs when a step in the scope throws as well, so the handlers come back on each way out.
    // Fields are matched by position, which needs the field list to keep its order while the
    // object lives.
    ~TEventsDetached() {
        auto events = Slots();
        for (size_t i = 0; i < events.size(); ++i) *events[i] = m_events[i];
        for (int i = 0; i < m_ds.FieldCount() && size_t(i) < m_fields.size(); ++i) {
            m_ds.Fields(i)->OnChange = m_fields[size_t(i)].first;
            m_ds.Fields(i)->OnValidate = m_fields[size_t(i)].second;
        }
    }
    TEventsDetached(const TEventsDetached &) = delete;
    TEventsDetached &operator=(const TEventsDetached &) = delete;

private:
    std::vector<TDataSetNotifyEvent *> Slots() {
        return {&m_ds.BeforePost, &m_ds.AfterPost,    &m_ds.BeforeCancel, &m_ds.AfterCancel,  &m_ds.BeforeEdit,
                &m_ds.AfterEdit,  &m_ds.BeforeDelete, &m_ds.AfterDelete,  &m_ds.BeforeScroll, &m_ds.AfterScroll};
    }
    TDataSet &m_ds;
    std::vector<TDataSetNotifyEvent> m_events;
    std::vector<std::pair<std::function<void(TField *)>, std::function<void(TField *)>>> m_fields;
};

// A calculated field leaves an empty value in its place. Index i therefore means the same field
// here and in PutDataValues, and a comparison of two snapshots ignores what calculated fields
// show.
QVector<QVariant> DataValues(TDataSet &ds) {
    QVector<QVariant> v;
    for (int i = 0; i < ds.FieldCount(); ++i)
        v.push_back(ds.Fields(i)->IsCalculated() ? QVariant() : ds.Fields(i)->Value());
    return v;
}
// Sets only the fields that differ and does not post. The dataset must already be in edit, and the
// caller decides whether the row is posted.
void PutDataValues(TDataSet &ds, const QVector<QVariant> &v) {
    for (int i = 0; i < ds.FieldCount() && i < v.size(); ++i)
        if (!ds.Fields(i)->IsCalculated() && ds.Fields(i)->Value() != v[i]) ds.Fields(i)->SetValue(v[i]);
}

// The sale as it stood before the sales value discounts were applied: a
// failure half way puts every line and the header back, so the sale never
// goes to payment with part of a discount on it.
class TSaleUndo {
public:
    // Must be built before the first line is rewritten, or Restore would bring back a sale with
    // discounts already on it. Lines are keyed by bookmark, and the walk ends on the row it
    // started from if that bookmark is still valid.
    explicit TSaleUndo(TdmKELV &sale) : m_sale(sale) {
        TDataSet &h = sale.tblSales, &l = sale.TblSalesDtl;
        m_headerWasEditing = Editing(h);
        m_header = DataValues(h);
        const TBookmark at = l.GetBookmark();
        for (l.First(); !l.Eof(); l.Next()) m_lines[l.GetBookmark()] = DataValues(l);
        if (at && l.BookmarkValid(at)) l.GotoBookmark(at);
    }
    // Compares the lines with the snapshot: changed ones are written back, lines not in it are
    // deleted, equal ones are left alone. The lines come first and the header last, each with its
    // own events detached, so posting a line cannot recompute header totals through a handler.
    void Restore() {
        TDataSet &h = m_sale.tblSales, &l = m_sale.TblSalesDtl;
        {
            TEventsDetached quiet(l);
            // An edit left open by the failure is dropped first, so the walk compares posted rows.
            if (Editing(l)) l.Cancel();
            std::vector<TBookmark> added;
            for (l.First(); !l.Eof(); l.Next()) {
                auto it = m_lines.find(l.GetBookmark());
                if (it == m_lines.end()) {
                    added.push_back(l.GetBookmark());
                    continue;
                }
                if (DataValues(l) == it->second) continue;
                l.Edit();
                PutDataValues(l, it->second);
                l.Post();
            }
            // Added lines are deleted only after the walk, since a delete moves the current row
            // and could make the loop pass over its neighbour.
            for (TBookmark b : added) {
                l.GotoBookmark(b);
                l.Delete();
            }
        }
        TEventsDetached quiet(h);
        // A header that was not in edit at the snapshot just loses its pending edit. One that was
        // in edit held unposted values that Cancel would throw away, so its fields are set back
        // one by one and the edit stays open.
        if (!m_headerWasEditing) {
            if (Editing(h)) h.Cancel();
        } else {
            PutDataValues(h, m_header);
        }
    }

private:
    TdmKELV &m_sale;
    bool m_headerWasEditing = false;
    QVector<QVariant> m_header;
    std::map<TBookmark, QVector<QVariant>> m_lines;
};

} // namespace

// ---------------------------------------------------------------- working rows

std::unique_ptr<TQuery> TdmNewSalesDisc::SaleWorkQuery(const QString &sql) {
    // The SQL must name :STORE, :CTRNO and :TRANSNO, which are bound here. The query comes back
    // closed, and the caller binds the remaining parameters before opening it.
    auto q = std::make_unique<TQuery>(S("qrySalesDiscWork"));
    q->DatabaseName = kFrontPos;
    q->KeepStatement = true;
    q->SetSQL(sql);
    q->ParamByName(S("STORE"))->SetAsString(SaleStore());
    q->ParamByName(S("CTRNO"))->SetAsString(SaleCtrNo());
    q->ParamByName(S("TRANSNO"))->SetAsInteger(SaleTransNo());
    return q;
}

bool TdmNewSalesDisc::SaleOpen() const {
    // A new sale's header is still being inserted: it has no row in view yet.
    return Sale.tblSales.Active() && Sale.TblSalesDtl.Active();
}

// The promotion is compared as a number, so code 000123 finds a line that carries 123. A hit moves
// the current line, and callers read the line's fields straight from the dataset afterwards.
bool TdmNewSalesDisc::LocateUnitLine(const QString &pluLinkId, const QString &promoCode, int rowNo) {
    // The line dataset holds this sale's lines only; the unit is found by its
    // item, its promotion and its row.
    return Sale.TblSalesDtl.Locate(S("SDTL_PLULINKID;SDTL_SURVEY4;SDTL_SURVEY5"),
                                   {pluLinkId, CodeNumber(promoCode), rowNo});
}

// Takes the PWP units off the sale's net, so the reward items do not themselves help to reach the
// target. A net of 130.00 with one PWP unit of 30.00 gives 100.00. The search moves the current
// line.
Currency TdmNewSalesDisc::PwpBaseValue() {
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISCDTL where PM_STORE = :STORE and PM_CTRNO = :CTRNO and "
                             "PM_TRANSNO = :TRANSNO and PM_PROMTYPE = 'PWP' order by PM_RNO"));
    q->Open();
    Currency pwp;
    TDataSet &l = Sale.TblSalesDtl;
    // The unit's own line when it carries its reward, else the unit's value.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code6 = Code6(q->FieldByName(S("PM_PROMCODE"))->AsString());
        const int rno = q->FieldByName(S("PM_RNO"))->AsInteger();
        if (l.Locate(S("SDTL_WITHPURCHASE;SDTL_SURVEY5"), {code6, rno}))
            pwp += l.FieldByName(S("SDTL_NETPRICE"))->AsCurrency();
        else
            pwp += q->FieldByName(S("PM_NETPRICE"))->AsCurrency();
    }
    return Sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsCurrency() - pwp;
}

// ---------------------------------------------------------------- item discounts

void TdmNewSalesDisc::CalculateItemDisc(const QString &promoCode, const QString &pluLinkId, bool valueMode,
                                        double salesValue) {
    if (!SaleOpen()) return;
    // If CountItemDisc throws, Commit is not reached and the scope takes back what this call wrote
    // to the working rows. Called from CalculatePWP, the scope joins the transaction already open
    // there and the outer call decides.
    TWorkScope work(*this);
    TUnitLinesScope unitLines(*this);
    CountItemDisc(promoCode, pluLinkId, valueMode, salesValue);
    work.Commit();
}

// Counts one promotion again from the start: it picks the promotion row, reads the units in reward
// order and then either rewards or resets them through updateSalesDtl. Because units that fall
// outside the limits are reset, a discount from an earlier count does not stay on a line after the
// sale has changed.
void TdmNewSalesDisc::CountItemDisc(const QString &promoCode, const QString &pluLinkId, bool valueMode,
                                    double salesValue) {
    const QString key = S("PM_STORE = :STORE and PM_CTRNO = :CTRNO and PM_TRANSNO = :TRANSNO");
    // A null item link is read as empty text, so an empty pluLinkId finds the row that has no
    // link.
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISC where ") + key +
                           S(" and PM_PROMCODE = :CODE and coalesce(PM_PLULINKID, '') = :LINK and "
                             "PM_SALESDISCTYPE <> 'S' order by PM_SEQ"));
    q->ParamByName(S("CODE"))->SetAsString(promoCode.trimmed());
    q->ParamByName(S("LINK"))->SetAsString(pluLinkId.trimmed());
    q->Open();
    // Without a row for this item, the promotion's first row by PM_SEQ supplies the figures. A
    // caller can thus pass the entered item for a promotion whose row does not name it.
    if (q->IsEmpty()) {
        q = SaleWorkQuery(S("select * from PRCS_SALESDISC where ") + key +
                          S(" and PM_PROMCODE = :CODE and PM_SALESDISCTYPE <> 'S' order by PM_SEQ"));
        q->ParamByName(S("CODE"))->SetAsString(promoCode.trimmed());
        q->Open();
    }
    if (q->IsEmpty()) return;
    const TPromoRow p = ReadPromo(*q);
    const bool perItem = Is(p.kind, "O");
    const bool valueRun = Is(p.qualifyType, "V") && valueMode;
    // A V promotion is counted only in value mode, a Q promotion in either mode. For anything else
    // the lines stay as they are; they are not reset.
    if (!valueRun && !Is(p.qualifyType, "Q")) return;

    // A value run rewards the dearest units first, a quantity run the cheapest. PM_RNO settles
    // equal prices, so repeated counts pick the same units. Kind O looks only at the units of the
    // one item, other kinds at all units of the promotion.
    auto units =
        SaleWorkQuery(S("select * from PRCS_SALESDISCDTL where ") + key + S(" and PM_PROMCODE = :CODE") +
                      (perItem ? S(" and PM_PLULINKID = :LINK") : QString()) +
                      (valueRun ? S(" order by PM_SELLPRICE desc, PM_RNO") : S(" order by PM_SELLPRICE, PM_RNO")));
    units->ParamByName(S("CODE"))->SetAsString(promoCode.trimmed());
    if (perItem) units->ParamByName(S("LINK"))->SetAsString(pluLinkId.trimmed());
    units->Open();
    const std::vector<TUnitRow> rows = ReadUnits(*units);

    TDisabledControls frozen(Sale.TblSalesDtl, true);
    const QString code6 = Code6(p.code);
    const bool newPrice = ChangSpPwp;
    // Writes a line without code, description or discount. A quantity run puts back the selling
    // price as for a plain unit. A value run puts back Base(), as a new price when rewards are
    // written as prices and as a zero discount otherwise, so the reset undoes the same mode that
    // set the reward.
    auto reset = [&](const TUnitRow &u, bool asQuantity) {
        if (asQuantity)
            updateSalesDtl(S("U_DC"), u.link, QString(), QString(), QString(), u.Qty(), u.sellPrice.ToDouble(), 0, 0,
                           p.code, u.rno, S("F"), S("F"));
        else if (newPrice)
            updateSalesDtl(S("U_SP"), u.link, QString(), QString(), QString(), u.Qty(), u.Base().ToDouble(), 0, 0,
                           p.code, u.rno, u.pluPrice, u.pluWeight);
        else
            updateSalesDtl(S("U_DC"), u.link, QString(), QString(), QString(), u.Qty(), u.Base().ToDouble(), 0, 0,
                           p.code, u.rno, u.pluPrice, u.pluWeight);
    };

    if (valueRun) {
        // Target and sales value compared in the amount decimals: a sale a
        // cent short of the target does not reach it.
        const Currency target = Rounded(p.target), value = Rounded(Currency::FromDouble(salesValue));
        // Counts how often the sales value holds the target, in whole numbers: 120.00 against
        // 50.00 gives 2. A target of zero cannot be divided by and counts as reached once.
        qint64 times = 1;
        if (!target.IsZero()) times = value.Raw() / target.Raw();
        // Both limits grow with the number of targets reached. With 2 targets, PM_MAXQTY 3 and
        // PM_MINQTY 2, at most 6 units are rewarded in all and 4 in one unbroken run of the same
        // item. A zero in either field rewards nothing.
        const qint64 maxUnits = times * p.maxQty, runMax = times * p.minQty;
        qint64 next = 1, run = 0;
        QString runLink;
        for (const TUnitRow &u : rows) {
            // Below the target the units are still visited, because a line rewarded earlier has to
            // lose its discount once the sale shrinks.
            if (target > value) {
                reset(u, false);
                continue;
            }
            if (runLink.isEmpty()) runLink = u.link;
            // A run is a stretch of neighbouring units of one item in price order. It starts again
            // at 1 when the item changes, and units refused by the limits still count towards it.
            if (u.link == runLink) {
                ++run;
            } else {
                run = 1;
                runLink = u.link;
            }
            if (next > maxUnits || run > runMax) {
                reset(u, false);
                continue;
            }
            const Currency b = u.Base();
            Currency price = b, amount;
            double pcn = 0;
            bool known = true;
            if (Is(p.rewardType, "D") && p.discType == QLatin1String("PCT")) {
                // With two amount decimals, 10 percent of 19.90 gives an amount of 1.99 and a new
                // price of 17.91. Both are worked out here, because ChangSpPwp decides further
                // down which of them reaches the line.
                amount = Rounded(p.value.ToDouble() / 100.0 * b.ToDouble());
                price = b - amount;
                pcn = Rounded(p.value).ToDouble();
            } else if (Is(p.rewardType, "D") && p.discType == QLatin1String("AMT")) {
                amount = p.value;
                price = b - p.value;
            } else if (Is(p.rewardType, "P")) {
                price = p.reward;
                amount = Rounded(b - p.reward);
            } else {
                known = false;
            }
            // An amount or a price shows as the promotion's value in percent
            // of the unit's price, which a unit without price cannot give.
            const bool byPercent = Is(p.rewardType, "D") && p.discType == QLatin1String("PCT");
            // Only this branch divides by the unit's price. A percentage reward already has its
            // figure, and a reward written as a new price shows no percentage, so neither needs
            // the check for zero.
            if (known && !byPercent && !newPrice) {
                if (b.IsZero()) {
                    Trace(QStringLiteral("%1 unit %2 has no price: no discount").arg(p.code).arg(u.rno));
                    reset(u, false);
                    continue;
                }
                pcn = Rounded(p.value.ToDouble() / b.ToDouble() * 100.0).ToDouble();
            }
            if (known) {
                // The same reward takes one of two forms: U_SP makes the reduced price the line's
                // price without any discount, U_DC keeps the price and adds amount and percentage.
                if (newPrice)
                    updateSalesDtl(S("U_SP"), u.link, code6, p.desc, p.promType, u.Qty(), price.ToDouble(), 0, 0,
                                   p.code, u.rno, u.pluPrice, u.pluWeight);
                else
                    updateSalesDtl(S("U_DC"), u.link, code6, p.desc, p.promType, u.Qty(), b.ToDouble(),
                                   amount.ToDouble(), pcn, p.code, u.rno, u.pluPrice, u.pluWeight);
            }
            // Advances only past units that were not reset, so a unit without price does not use
            // up a place under maxUnits.
            ++next;
        }
        return;
    }

    // Quantity: the cheapest units first, in groups of min units.
    const qint64 n = qint64(rows.size());
    const qint64 min = p.minQty, max = p.maxQty;
    // The figures below divide by min, so a promotion without a qualifying quantity ends here with
    // its units reset.
    if (min <= 0) {
        Trace(QStringLiteral("%1 has no qualifying quantity: no discount").arg(p.code));
        for (const TUnitRow &u : rows) reset(u, true);
        return;
    }
    // Unit i, counted from 1 in price order, is rewarded when it is within both v and w. v is the
    // number of units the promotion grants, w a second limit drawn from the units at hand.
    qint64 v = 0, w = 0;
    if (Is(p.rewardType, "D")) {
        // With min 3, max 3 and 7 units, w is 5 and v is 2: one unit for each full group, the two
        // cheapest. With only 2 units w is 0 and nothing is granted. A max below min grants one
        // unit, a max above it up to max units.
        w = n - min + 1;
        v = max == min ? n / min : max < min ? 1 : max;
    } else if (Is(p.rewardType, "P")) {
        if (max == min) {
            // A group price covers whole groups only: 7 units with min 3 give v = 6, and the
            // seventh unit is reset to its normal price.
            v = (n / min) * min;
            w = n;
        } else if (max < min) {
            // A max below min allows a single group, however many units there are.
            v = min;
            w = n;
        } else {
            v = (n / min) * min;
            if (v > max) v = min > max / min ? min : max;
            w = max;
        }
        // Less than one full group earns no group price. This matters where v was set to min
        // without looking at the number of units.
        if (n / min < 1) w = 0;
    }
    qint64 i = 0, pos = 1;
    Currency sum;
    for (const TUnitRow &u : rows) {
        ++i;
        if (i > v || i > w) {
            reset(u, true);
            continue;
        }
        const Currency price = u.sellPrice;
        // A price or weight label is one unit of the promotion charging its
        // whole value (0.750 kg at 4.00 is 3.00): a discount by percent is
        // a part of that value, never of one kilo or one piece.
        const Currency value = Is(p.rewardType, "D") ? u.Base() : price;
        Currency amount;
        double pcn = 0;
        const bool divides = Is(p.rewardType, "D") && p.discType == QLatin1String("PCT");
        // The amount reward divides by value and the price reward by price, which is the same
        // figure as value there. This check keeps zero out of both; a percentage reward only
        // multiplies and may go on.
        if (!divides && value.IsZero()) {
            Trace(QStringLiteral("%1 unit %2 has no price: no discount").arg(p.code).arg(u.rno));
            reset(u, true);
            continue;
        }
        if (Is(p.rewardType, "D") && p.discType == QLatin1String("PCT")) {
            amount = Rounded(p.value.ToDouble() / 100.0 * value.ToDouble());
            pcn = Rounded(p.value).ToDouble();
        } else if (Is(p.rewardType, "D") && p.discType == QLatin1String("AMT")) {
            amount = p.value;
            pcn = Rounded(p.value.ToDouble() / value.ToDouble() * 100.0).ToDouble();
        } else if (Is(p.rewardType, "P")) {
            Currency share;
            // The last unit of a group takes what the rounded shares left over, so the group adds
            // up to the reward exactly. For 10.00 over 3 units the shares are 3.33, 3.33 and 3.34.
            // Sum and position then start again for the next group.
            if (pos == min) {
                share = p.reward - sum;
                sum = Currency();
                pos = 1;
            } else {
                share = Rounded(p.reward.ToDouble() / double(min));
                sum += share;
                ++pos;
            }
            // The discount is what separates the unit's own price from its share: a unit of 5.00
            // with a share of 3.33 gets 1.67 off.
            amount = Rounded(price - share);
            pcn = Rounded(p.value.ToDouble() / price.ToDouble() * 100.0).ToDouble();
        } else {
            // An unknown reward type leaves the line as it stands, neither rewarded nor reset.
            continue;
        }
        updateSalesDtl(S("U_DC"), u.link, code6, p.desc, p.promType, u.Qty(), price.ToDouble(), amount.ToDouble(), pcn,
                       p.code, u.rno, S("F"), S("F"));
    }
}

// ---------------------------------------------------------------- balances

namespace {

// A balance goes to its row only when it changed.
bool QtyChanged(const TPromoRow &p, double balance) { return !p.balQty || *p.balQty != qRound64(balance); }
// Compares as Currency, so differences finer than that type can hold do not cause a write.
bool AmtChanged(const TPromoRow &p, double balance) {
    return !p.balAmt || *p.balAmt != Currency::FromDouble(Currency::FromDouble(balance).ToDouble());
}

template <class Map>
int CountOf(const Map &units, const typename Map::key_type &key) {
    // Looks the key up without inserting it; a promotion without units simply counts 0.
    const auto it = units.find(key);
    return it == units.end() ? 0 : it->second;
}

} // namespace

// Works out, for the kinds O and I, how much is still missing until each promotion takes effect,
// and stores it in the promotion rows through updateTempDtl. Sale lines are read but not changed.
// Kind S is left to CalculateBal_SalesValue.
void TdmNewSalesDisc::CalculateBal() {
    if (!SaleOpen()) return;
    TWorkScope work(*this);
    TDisabledControls frozen(Sale.TblSalesDtl, true);
    const Currency base = Rounded(PwpBaseValue());
    const QString key = S("PM_STORE = :STORE and PM_CTRNO = :CTRNO and PM_TRANSNO = :TRANSNO");
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISC where ") + key +
                           S(" and PM_SALESDISCTYPE <> 'S' order by PM_PRIORITY, PM_SEQ"));
    q->Open();
    std::vector<TPromoRow> promos;
    for (q->First(); !q->Eof(); q->Next()) promos.push_back(ReadPromo(*q));
    // The rows are copied and the query closed before the loop further down starts to update the
    // same table.
    q->Close();
    // The units of every promotion, counted at once: by promotion, and by
    // item for a promotion priced per item row.
    std::map<QString, int> unitsOf;
    std::map<std::pair<QString, QString>, int> unitsOfItem;
    auto c = SaleWorkQuery(S("select PM_PROMCODE, PM_PLULINKID, count(*) CNT from PRCS_SALESDISCDTL where ") + key +
                           S(" group by PM_PROMCODE, PM_PLULINKID"));
    c->Open();
    for (c->First(); !c->Eof(); c->Next()) {
        const QString code = c->FieldByName(S("PM_PROMCODE"))->AsString().trimmed();
        const int n = c->FieldByName(S("CNT"))->AsInteger();
        // Each result row is one item of a promotion, so the total of a promotion is the sum over
        // its items. The trimmed code must match TPromoRow::code, which is trimmed too.
        unitsOf[code] += n;
        if (!c->FieldByName(S("PM_PLULINKID"))->IsNull())
            unitsOfItem[{code, c->FieldByName(S("PM_PLULINKID"))->AsString().trimmed()}] += n;
    }
    c->Close();
    for (const TPromoRow &p : promos) {
        const bool perItem = Is(p.kind, "O");
        if (!perItem && !Is(p.kind, "I")) continue;
        if (Is(p.qualifyType, "Q")) {
            const int count = perItem ? CountOf(unitsOfItem, std::make_pair(p.code, p.link)) : CountOf(unitsOf, p.code);
            const int min = p.minQty, max = p.maxQty;
            int balance = 0;
            if (min <= 0) {
                Trace(QStringLiteral("%1 has no qualifying quantity: no balance").arg(p.code));
            } else {
                // Decides whether an open group is still worth reporting. With max equal to min
                // the groups repeat without end. Otherwise the count must not have passed min, or
                // max for kind O with a max above min; beyond that the balance stays 0. Without
                // any unit it is 0 as well.
                const bool counted =
                    count >= 1 && (max == min || (min < max && !perItem && count <= min) ||
                                   (min < max && perItem && count <= max) || (max < min && count <= min));
                // Units missing from the group under way: with min 3 and 5 units, 5 % 3 is 2 and
                // the balance is 1. A full group leaves 0.
                if (counted && count % min != 0) balance = min - count % min;
            }
            if (QtyChanged(p, balance)) updateTempDtl(S("UM_QTY"), 0, p.code, p.link, balance);
        } else if (Is(p.qualifyType, "V")) {
            const Currency target = Rounded(p.target);
            qint64 times = 1;
            if (!target.IsZero()) times = base.Raw() / target.Raw();
            // Below the target the division gives 0, and a factor of 0 would wipe out the gap.
            // With 1, a target of 100.00 and a base of 60.00 leave a balance of 40.00.
            if (times == 0) times = 1;
            const Currency gap = target * Currency(int(times)) - base * Currency(int(times));
            // A target already reached makes the gap zero or negative, and the row then gets 0
            // rather than a negative balance.
            const double balance = gap >= Currency() ? Rounded(gap).ToDouble() : 0.0;
            if (AmtChanged(p, balance)) updateTempDtl(S("UM_AMT"), 0, p.code, p.link, balance);
        }
    }
    work.Commit();
}

// The counterpart of CalculateBal for kind S, which looks at the whole sale: net value and
// quantity come from the header, not from counted units, and the balance is written with an empty
// item link.
void TdmNewSalesDisc::CalculateBal_SalesValue() {
    if (!SaleOpen()) return;
    TWorkScope work(*this);
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISC where PM_STORE = :STORE and PM_CTRNO = :CTRNO and "
                             "PM_TRANSNO = :TRANSNO and PM_SALESDISCTYPE = 'S' order by PM_PRIORITY, PM_SEQ"));
    q->Open();
    std::vector<TPromoRow> promos;
    for (q->First(); !q->Eof(); q->Next()) promos.push_back(ReadPromo(*q));
    q->Close();
    const Currency net = Sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsCurrency();
    // Parts of a unit do not count towards a quantity target: a sale quantity of 3.5 counts as 3.
    const qint64 qty = TruncToInt(Sale.tblSales.FieldByName(S("SALES_QTY"))->AsFloat());
    for (const TPromoRow &p : promos) {
        if (Is(p.qualifyType, "V")) {
            const Currency gap = Rounded(p.target) - net;
            const double balance = gap >= Currency() ? Rounded(gap).ToDouble() : 0.0;
            if (AmtChanged(p, balance)) updateTempDtl(S("UM_AMT"), 0, p.code, QString(), balance);
        } else if (Is(p.qualifyType, "Q")) {
            // For kind S the quantity to reach is PM_MAXQTY, the same field
            // CalculateSalesValueDisc tests. With 5 to reach and 3 in the sale the balance is 2,
            // and a larger sale gives 0.
            const double balance = double(std::max<qint64>(0, p.maxQty - qty));
            if (QtyChanged(p, balance)) updateTempDtl(S("UM_QTY"), 0, p.code, QString(), balance);
        }
    }
    work.Commit();
}

// ---------------------------------------------------------------- purchase with purchase

void TdmNewSalesDisc::CalculatePWP() {
    if (!SaleOpen()) return;
    TWorkScope work(*this);
    TUnitLinesScope unitLines(*this);
    TDisabledControls frozen(Sale.TblSalesDtl, true);
    // Within one priority the highest target comes first.
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISC where PM_STORE = :STORE and PM_CTRNO = :CTRNO and "
                             "PM_TRANSNO = :TRANSNO and PM_PROMTYPE = 'PWP' "
                             "order by PM_PRIORITY asc, PM_TARGETVALUE desc, PM_SEQ"));
    q->Open();
    if (q->IsEmpty()) return;
    std::vector<TPromoRow> promos;
    for (q->First(); !q->Eof(); q->Next()) promos.push_back(ReadPromo(*q));
    // Closed before the loop, since CalculateItemDisc opens its own queries and rewrites lines.
    q->Close();
    // Taken once before any reward is written, so all the promotions are measured against the same
    // value. Taken inside the loop, it would follow the line changes made for the promotion
    // before.
    const Currency base = PwpBaseValue();
    // Value mode is on here, which is what lets a V promotion through in CountItemDisc. The nested
    // call joins the transaction opened above, so a failure in a later promotion also takes back
    // the working rows written for earlier ones.
    for (const TPromoRow &p : promos) CalculateItemDisc(p.code, p.link, true, base.ToDouble());
    work.Commit();
}

// Gives 0 when the sale is not open or no PWP unit matches, so a caller cannot tell a missing unit
// from one priced at zero.
double TdmNewSalesDisc::GetPWPSPrice(qint64 promoCode, const QString &pluLinkId, int rowNo) {
    if (!SaleOpen()) return 0;
    auto q = SaleWorkQuery(S("select PM_SELLPRICE from PRCS_SALESDISCDTL where PM_STORE = :STORE and "
                             "PM_CTRNO = :CTRNO and PM_TRANSNO = :TRANSNO and PM_RNO = :RNO and PM_PROMCODE = :CODE "
                             "and PM_PLULINKID = :LINK and PM_PROMTYPE = 'PWP'"));
    q->ParamByName(S("RNO"))->SetAsInteger(rowNo);
    // The working rows are searched by the code as text, so the number is filled up to ten digits:
    // 123 becomes 0000000123.
    q->ParamByName(S("CODE"))->SetAsString(QString::number(promoCode).rightJustified(10, QLatin1Char('0')));
    q->ParamByName(S("LINK"))->SetAsString(pluLinkId);
    q->Open();
    return q->IsEmpty() ? 0 : q->FieldByName(S("PM_SELLPRICE"))->AsFloat();
}

// ---------------------------------------------------------------- sales value

bool TdmNewSalesDisc::CalculateSalesValueDisc() {
    if (!SaleOpen()) return true;
    TWorkScope work(*this);
    TUnitLinesScope unitLines(*this);
    const QString key = S("PM_STORE = :STORE and PM_CTRNO = :CTRNO and PM_TRANSNO = :TRANSNO");
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISC where ") + key +
                           S(" and PM_SALESDISCTYPE = 'S' order by PM_PRIORITY, PM_SEQ"));
    q->Open();
    if (q->IsEmpty()) return true;
    std::vector<TPromoRow> promos;
    for (q->First(); !q->Eof(); q->Next()) promos.push_back(ReadPromo(*q));

    TdmKELV &sale = Sale;
    TDataSet &l = sale.TblSalesDtl;
    // Read once before the loop, so each promotion is tested against the sale as it was before the
    // first discount. A discount granted here cannot push the sale below the target of a later
    // promotion.
    const Currency net = sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsCurrency();
    const qint64 quantity = TruncToInt(sale.tblSales.FieldByName(S("SALES_QTY"))->AsFloat());
    // The work scope covers only the database rows. The sale's lines and header live in datasets,
    // so they need this snapshot, taken before the first updateSalesDtl.
    TSaleUndo undo(sale);
    try {
        // Declared inside the try block, so it has ended by the time the handler starts to restore
        // the lines.
        TDisabledControls frozen(l, true);
        for (const TPromoRow &p : promos) {
            TenderLog(QStringLiteral("SALES VALUE DISC: [") + p.code + QStringLiteral("] ") + p.desc);
            if (Is(p.qualifyType, "V") && p.target > net) {
                TenderLog(QStringLiteral("SALES VALUE DISC: === Not reaching Target Value [") +
                          NumberText(p.target.ToDouble()) + QStringLiteral("] vs [") + NumberText(net.ToDouble()) +
                          QStringLiteral("]"));
                continue;
            }
            if (Is(p.qualifyType, "Q") && quantity < p.maxQty) {
                TenderLog(QStringLiteral("SALES VALUE DISC: === Not reaching Target Qty [") +
                          QString::number(p.maxQty) + QStringLiteral("] vs [") + QString::number(quantity) +
                          QStringLiteral("]"));
                continue;
            }
            auto units = SaleWorkQuery(S("select * from PRCS_SALESDISCDTL where ") + key +
                                       S(" and PM_PROMCODE = :CODE order by PM_RNO"));
            units->ParamByName(S("CODE"))->SetAsString(p.code);
            units->Open();
            const std::vector<TUnitRow> rows = ReadUnits(*units);
            // The lines' value before any discount.
            Currency total;
            // Net price plus discount gives back a line's value before its discount, so a discount
            // from an earlier calculation does not shrink the base. A unit whose line is not found
            // adds nothing.
            for (const TUnitRow &u : rows)
                if (LocateUnitLine(u.link, p.code, u.rno))
                    total += l.FieldByName(S("SDTL_NETPRICE"))->AsCurrency() +
                             l.FieldByName(S("SDTL_DISCAMT"))->AsCurrency();
            // The figures below divide by total, so a promotion without value is passed over and
            // the next one still gets its turn.
            if (total.IsZero() || rows.empty()) {
                Trace(QStringLiteral("%1 has no value to share: no discount").arg(p.code));
                TenderLog(QStringLiteral("SALES VALUE DISC: === No value to share"));
                continue;
            }
            Currency discount;
            double pcn = 0;
            if (Is(p.rewardType, "D") && p.discType == QLatin1String("PCT")) {
                discount = Rounded(p.value.ToDouble() / 100.0 * total.ToDouble());
                pcn = Rounded(p.value).ToDouble();
            } else if (Is(p.rewardType, "D") && p.discType == QLatin1String("AMT")) {
                discount = p.value;
                pcn = Rounded(discount.ToDouble() / total.ToDouble() * 100.0).ToDouble();
            } else if (Is(p.rewardType, "P")) {
                // The reward is the price for all the units together: a total of 80.00 and a
                // reward of 60.00 give a discount of 20.00, shown as 25 percent.
                discount = total - p.reward;
                pcn = Rounded(discount.ToDouble() / total.ToDouble() * 100.0).ToDouble();
            } else {
                continue;
            }
            const QString code6 = Code6(p.code);
            Currency given;
            // Each unit bears the discount in proportion to its value, and the last one takes
            // whatever rounding left over, so the shares add up to the discount exactly. For 10.00
            // over three units of 20.00 they are 3.33, 3.33 and 3.34. The percentage written is
            // the promotion's, the same on each line.
            for (size_t i = 0; i < rows.size(); ++i) {
                const TUnitRow &u = rows[i];
                const Currency share =
                    i + 1 == rows.size()
                        ? discount - given
                        : Rounded((u.netPrice - u.discAmt).ToDouble() / total.ToDouble() * discount.ToDouble());
                given += share;
                updateSalesDtl(S("U_DC"), u.link, code6, p.desc, p.promType, u.Qty(), u.sellPrice.ToDouble(),
                               share.ToDouble(), pcn, p.code, u.rno, S("F"), S("F"));
                TenderLog(QStringLiteral("SALES VALUE DISC: PLU - ") + u.link + QStringLiteral(" [DiscAmt] ") +
                          NumberText(share.ToDouble()));
            }
        }
    } catch (...) {
        // A standard exception from the undo itself is only traced, so that it does not take the
        // place of the error that caused it.
        try {
            undo.Restore();
        } catch (const std::exception &e) {
            Trace(QStringLiteral("sales value discount undo failed: ") + QString::fromUtf8(e.what()));
        }
        // Passes on the original error. The work scope, still uncommitted, then takes back the
        // working rows as well.
        throw;
    }
    work.Commit();
    return true;
}

// Takes the sales value discounts off the lines again. It collects the codes of the kind S
// promotions and clears the discount fields of the lines carrying one of them; lines of other
// promotions keep theirs. The working rows are only read, so no work scope is needed.
void TdmNewSalesDisc::resetSalesDtl() {
    if (!SaleOpen()) return;
    auto q = SaleWorkQuery(S("select * from PRCS_SALESDISC where PM_STORE = :STORE and PM_CTRNO = :CTRNO and "
                             "PM_TRANSNO = :TRANSNO and PM_SALESDISCTYPE = 'S' order by PM_PRIORITY, PM_SEQ"));
    q->Open();
    if (q->IsEmpty()) return;
    std::set<QString> codes;
    // Leading zeros are dropped so that the code matches the line's number as text: 000123 is
    // stored as 123, the form SDTL_SURVEY4 is compared in.
    for (q->First(); !q->Eof(); q->Next())
        codes.insert(QString::number(CodeNumber(q->FieldByName(S("PM_PROMCODE"))->AsString())));

    TDataSet &l = Sale.TblSalesDtl;
    TDisabledControls frozen(l, true);
    TField *pcnField = l.FieldByName(S("SDTL_DISCBYPCN"));
    const auto pcnChange = pcnField->OnChange;
    // Setting the percentage to 0 must not start the field's own change handler in the middle of
    // this reset. Only this field is silenced; handlers on the other fields still run.
    pcnField->OnChange = nullptr;
    try {
        auto f = [&l](const char *n) { return l.FieldByName(S(n)); };
        for (l.First(); !l.Eof(); l.Next()) {
            // A line without a promotion number belongs to no promotion and is passed over before
            // its text is compared.
            if (f("SDTL_SURVEY4")->IsNull() || !codes.count(f("SDTL_SURVEY4")->AsString().trimmed())) continue;
            EnsureEdit(l);
            f("SDTL_DISCBYPCN")->SetAsFloat(0);
            f("SDTL_DISCAMT")->SetAsFloat(0);
            f("SDTL_DISCBYMNY")->SetAsFloat(0);
            f("SDTL_PROFIT")->SetAsCurrency(f("SDTL_SELLPRICE")->AsCurrency());
            l.Post();
        }
    } catch (...) {
        // The handler has to be put back on this way out too, or later edits of the percentage
        // would go unnoticed by the sale.
        pcnField->OnChange = pcnChange;
        throw;
    }
    pcnField->OnChange = pcnChange;
}
