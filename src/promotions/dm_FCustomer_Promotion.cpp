// The quantity promotion engine: the working row of each running promotion
// of a sale and the price record of a line that takes part.
#include "platform/Latin1.h"
#include "promotions/dm_FCustomer.h"

#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kFront = QStringLiteral("DBData");
const QString kApp = QStringLiteral("dbGavApp");

// The member slots PM_QTY01 .. PM_QTY11.
constexpr int kSlots = 11;

// A field the dataset lacks reads as empty text, so callers can test for emptiness without first
// checking the table's layout.
QString Text(TDataSet &ds, const char *name) {
    TField *f = ds.FindField(S(name));
    return f ? f->AsString() : QString();
}
// A missing field, a null and a stored zero all come back as 0, and callers can't tell them apart.
double Number(TDataSet &ds, const QString &name) {
    TField *f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
double Number(TDataSet &ds, const char *name) { return Number(ds, S(name)); }

// Negative whole numbers pass, which lets refunds through: -2 is whole, 2.5 is not. Infinity and
// NaN are rejected.
bool Whole(double v) { return std::isfinite(v) && v == std::trunc(v); }
QString Num(double v) { return FormatFloat(QString(), v); }
// Pads to two digits to match the column names: 1 gives PM_QTY01 and 11 gives PM_QTY11.
QString SlotName(int n) { return QStringLiteral("PM_QTY%1").arg(n, 2, 10, QLatin1Char('0')); }

// The price record: seven fields, each followed by "|".
struct Record {
    // By position: unit price, discount percent, discount amount, promotion type, code,
    // description and price window. An untouched record reads 0|0|0||||0|, so the separators keep
    // their places even when the texts are empty.
    QString f[7] = {S("0"), S("0"), S("0"), QString(), QString(), QString(), S("0")};
    QString Text() const {
        QString t;
        for (const QString &v : f) t += v + QLatin1Char('|');
        return t;
    }
};

} // namespace

// The keys of a working row and the price row's texts of the item.
struct TdmFCustomer::PromotionKey {
    // The description travels with the key but does not identify the row. The other six values do.
    QString store, ctrNo, level, type, code, desc;
    int transNo = 0;
    // This order must match the placeholders in kRowWhere and the first six columns of
    // InsertPromotionRow, since both bind by position.
    QVariantList Where() const { return {store, ctrNo, transNo, level, type, code}; }
};

// With found false, both numbers stay 0: the quantity hasn't reached the lowest break.
struct TdmFCustomer::PromotionBreak {
    bool found = false;
    double qty = 0;   // the break's quantity
    double value = 0; // the value of the window in force, rounded
};

namespace {
const QString kRowWhere = S(" Where Pm_Store = ? and Pm_CtrNo = ? and Pm_TransNo = ? and Pm_Level = ? and "
                            "Pm_PromType = ? and Pm_PromCode = ? ");
} // namespace

// Leaves qryPromWork open on the row for the caller to read. Updates go straight to the database,
// so a method that needs the new figures has to call this again.
bool TdmFCustomer::OpenPromotionRow(const PromotionKey &key) {
    TQuery &q = qryPromWork;
    q.Close();
    q.DatabaseName = kFront;
    q.SetSQL(S("Select * from Prcs_Promotion Where Pm_Store = :st and Pm_CtrNo = :ctr and Pm_TransNo = :tr and "
               "Pm_Level = :lvl and Pm_PromType = :tp and Pm_PromCode = :cd"));
    q.ParamByName(S("st"))->SetAsString(key.store);
    q.ParamByName(S("ctr"))->SetAsString(key.ctrNo);
    q.ParamByName(S("tr"))->SetAsInteger(key.transNo);
    q.ParamByName(S("lvl"))->SetAsString(key.level);
    q.ParamByName(S("tp"))->SetAsString(key.type);
    q.ParamByName(S("cd"))->SetAsString(key.code);
    q.Open();
    return !q.IsEmpty();
}

// Leaves qryPromGroup on the item's own member row, from which the callers read price, sequence
// and window.
bool TdmFCustomer::OpenPromotionGroupRow(const PromotionKey &key, const QString &pluLinkId) {
    TQuery &q = qryPromGroup;
    q.Close();
    q.DatabaseName = kApp;
    q.SetSQL(S("Select * from mas_Promotion_Group Where m_PromType = :tp and m_Code = :cd and m_Level = :lvl and "
               "m_PluLinkId = :link"));
    q.ParamByName(S("tp"))->SetAsString(key.type);
    q.ParamByName(S("cd"))->SetAsString(key.code);
    q.ParamByName(S("lvl"))->SetAsString(key.level);
    q.ParamByName(S("link"))->SetAsString(pluLinkId);
    q.Open();
    return !q.IsEmpty();
}

// Picks the highest break not above the quantity: with breaks at 3, 6 and 12, a quantity of 7 gets
// the one at 6. False means the break's own quantity is fractional. Having no break at all is a
// normal result and returns true with found left false.
bool TdmFCustomer::ReadPromotionBreak(const PromotionKey &key, double qty, int window, PromotionBreak &brk) {
    TQuery &q = qryPromBreak;
    q.Close();
    q.DatabaseName = kApp;
    q.SetSQL(S("Select * from mas_Promotion_Qty_Price Where m_Code = :cd and m_Level = :lvl and m_Qty <= :qty "
               "order by m_Qty desc"));
    q.ParamByName(S("cd"))->SetAsString(key.code);
    q.ParamByName(S("lvl"))->SetAsString(key.level);
    q.ParamByName(S("qty"))->SetAsFloat(qty);
    q.Open();
    brk = {};
    if (q.IsEmpty()) return true;
    brk.found = true;
    brk.qty = Number(q, "M_QTY");
    // Window 2 takes the second value; any other window number takes the first.
    brk.value = RoundedAmount(Number(q, window == 2 ? "M_VALUE2" : "M_VALUE1"));
    q.Close();
    return Whole(brk.qty);
}

// The caller passes 13 values, PM_SEQ through PM_PRICE, followed by the 11 slots. With the six key
// values that makes 30, and a list of another length no longer fits the columns.
void TdmFCustomer::InsertPromotionRow(const PromotionKey &key, const QVariantList &values) {
    // The member slots are read by position: the column list keeps the
    // table's own order.
    QString columns = S("PM_STORE, PM_CTRNO, PM_TRANSNO, PM_LEVEL, PM_PROMTYPE, PM_PROMCODE, PM_SEQ, PM_MAXSEQ, "
                        "PM_PERIOD, PM_PROMDESC, PM_STATUS, PM_MIX_MATCH, PM_ACTIVE, PM_BASEQTY, PM_MINQTY, "
                        "PM_GIVENQTY, PM_BALQTY, PM_DISCAMT, PM_PRICE");
    for (int n = 1; n <= kSlots; ++n) columns += S(", ") + SlotName(n);
    const QVariantList all = key.Where() + values;
    QStringList marks;
    for (qsizetype i = 0; i < all.size(); ++i) marks << S("?");
    dmFBackEnd->DBGavo.ExecSQL(
        S("Insert into Prcs_Promotion (") + columns + S(") values (") + marks.join(S(", ")) + S(")"), all);
}

// Takes the type and link from the item's current row. A dataset without M_PROMTYPE gives an empty
// type, which ends in false with the default record.
bool TdmFCustomer::GetItemPromotion(int transNo, const QString &level, TDataSet &item, QString &promotionText,
                                    double qty) {
    return GetItemPromotion(transNo, level, Text(item, "M_PROMTYPE"), Text(item, "M_PLULINKID"), promotionText, qty);
}

// Finds the promotion's key, looks for its working row and hands over to the method for the item's
// type. The result tells whether a promotion price applies; the text may name the promotion even
// when it is false.
bool TdmFCustomer::GetItemPromotion(int transNo, const QString &level, const QString &promType,
                                    const QString &pluLinkId, QString &promotionText, double qty) {
    Record rec;
    // Set before the first check, so the caller gets a well-formed record even on an early return.
    promotionText = rec.Text();
    const QString itemType = promType.trimmed();
    // Weighed and other fractional quantities keep their normal price.
    if (!Whole(qty) || itemType.isEmpty()) return false;

    PromotionKey key;
    key.store = SysUtil ? SysUtil->StoreCode.trimmed() : QString();
    key.ctrNo = SysUtil ? SysUtil->CounterCode.trimmed() : QString();
    key.transNo = transNo;
    key.level = level;
    // The item's price row at the level names the promotion (the
    // single-unit row first, as the level price is read).
    {
        // Borrows the query that ReadPromotionBreak uses later. The fields are copied into the key
        // and the query closed before that happens.
        TQuery &p = qryPromBreak;
        p.Close();
        p.DatabaseName = kApp;
        p.SetSQL(S("Select M_PROMTYPE, M_PROMCODE, M_PROMDESC from Mas_Stock_Price Where M_PLULINKID = :link and "
                   "M_LEVEL = :lvl Order by M_OFQTY"));
        p.ParamByName(S("link"))->SetAsString(pluLinkId);
        p.ParamByName(S("lvl"))->SetAsString(level);
        p.Open();
        if (!p.IsEmpty()) {
            key.type = Text(p, "M_PROMTYPE").trimmed();
            key.code = Text(p, "M_PROMCODE").trimmed();
            key.desc = Text(p, "M_PROMDESC");
        }
        p.Close();
    }
    // The row is kept under the type the price row names; without one the
    // item's own type stands for it.
    if (key.type.isEmpty()) key.type = itemType;
    // An existing row means an earlier line of this sale started the promotion. The methods below
    // then update that row, otherwise they insert it.
    const bool running = OpenPromotionRow(key);

    bool result = false;
    // The branch follows the item's own type, while the row is stored under key.type, which may
    // come from the price row. A type that matches no branch keeps the default record and returns
    // false.
    if (itemType == QLatin1String("MB"))
        result = ItemPromotionMB(key, running, pluLinkId, qty, promotionText);
    else if (itemType == QLatin1String("QD"))
        result = ItemPromotionQty(key, running, false, pluLinkId, qty, promotionText);
    else if (itemType == QLatin1String("QP") && !KelvBool(S("FRONT POS SETTING"), S("ON-LINE PRINTING"), false))
        result = ItemPromotionQty(key, running, true, pluLinkId, qty, promotionText);
    else if (itemType == QLatin1String("BX"))
        result = ItemPromotionBX(key, running, pluLinkId, qty, promotionText);
    // The type methods return from many places with these queries still open, so they are closed
    // here once for all of them.
    qryPromWork.Close();
    qryPromGroup.Close();
    return result;
}

// "One of each": every member of the group bought once makes a set.
bool TdmFCustomer::ItemPromotionMB(const PromotionKey &key, bool running, const QString &pluLinkId, double qty,
                                   QString &record) {
    Record rec;
    if (!running) {
        TQuery &g = qryPromGroup;
        g.Close();
        g.DatabaseName = kApp;
        g.SetSQL(S("Select * from Mas_Promotion_Group Where m_PromType = 'MB' and m_Code = :cd and m_Level = :lvl "
                   "order by m_Seq desc"));
        g.ParamByName(S("cd"))->SetAsString(key.code);
        g.ParamByName(S("lvl"))->SetAsString(key.level);
        g.Open();
        if (g.IsEmpty()) return false;
        g.First();
        // The rows come in descending sequence, so the first one holds the highest number, which
        // is how many member slots the set uses.
        const int maxSeq = int(Number(g, "M_SEQ"));
        QString disc;
        GetPromoDiscAmount(g, disc);
        // GetPromoDiscAmount hands back text split by "|": the amount comes first, then the
        // window.
        const double discAmt = GetToken(disc, S("|"), 0).toDouble();
        const QString window = GetToken(disc, S("|"), 1);
        if (!PromotionValidInStore(key.type, key.code, key.level)) return false;
        const QString wanted = pluLinkId.trimmed();
        bool member = false;
        // Stopping at the match leaves the cursor on the scanned member, and the sequence, price
        // and texts below are read from that row.
        for (g.First(); !g.Eof(); g.Next())
            if (Text(g, "M_PLULINKID").trimmed() == wanted) {
                member = true;
                break;
            }
        if (!member) {
            ui::ShowError(QStringLiteral("Item Not Found In Promotion Table !"));
            return false;
        }
        const int seq = int(Number(g, "M_SEQ"));
        rec.f[0] = Num(Number(g, "M_PRICE"));
        rec.f[3] = Text(g, "M_PROMTYPE");
        rec.f[4] = Text(g, "M_CODE");
        rec.f[5] = Text(g, "M_DESC");
        rec.f[6] = window.isEmpty() ? S("0") : window;
        QVariantList values{0, maxSeq, 0, key.desc, S("NS"), S("F"), S("T"), 0, 0, 0, 0, discAmt, 0};
        // The quantity goes into the member's own slot: sequence 3 with a quantity of 2 stores 2
        // in PM_QTY03 and 0 in the others.
        for (int n = 1; n <= kSlots; ++n) values << (n == seq ? qty : 0.0);
        InsertPromotionRow(key, values);
        record = rec.Text();
        return true;
    }

    if (!OpenPromotionGroupRow(key, pluLinkId)) return false;
    TQuery &g = qryPromGroup;
    const int seq = int(Number(g, "M_SEQ"));
    const double memberPrice = Number(g, "M_PRICE");
    QString disc;
    GetPromoDiscAmount(g, disc);
    const double discAmt = GetToken(disc, S("|"), 0).toDouble();
    const QString window = GetToken(disc, S("|"), 1);
    QString set = S("Update Prcs_Promotion set Pm_DiscAmt = ?");
    QVariantList values{discAmt};
    for (int n = 1; n <= kSlots; ++n) {
        // A null slot counts as zero; without coalesce the sum would stay null. The other members
        // add 0, so one statement serves every sequence.
        set += S(", ") + SlotName(n) + S(" = coalesce(") + SlotName(n) + S(", 0) + ?");
        values << (n == seq ? qty : 0.0);
    }
    TDatabase &db = dmFBackEnd->DBGavo;
    db.ExecSQL(set + kRowWhere, values + key.Where());

    // Read again so that the counts below include the quantity just added.
    OpenPromotionRow(key);
    TQuery &w = qryPromWork;
    // Keeps the loop within the existing slots, whatever number the row holds.
    const int maxSeq = std::clamp(int(Number(w, "PM_MAXSEQ")), 1, kSlots);
    // The complete sets: the smallest member count; for a refund (negative
    // counts) the count nearest zero, so one member returned twice does not
    // take back two sets.
    double sets = std::trunc(Number(w, SlotName(1)));
    for (int n = 2; n <= maxSeq; ++n) {
        const double v = std::trunc(Number(w, SlotName(n)));
        // Counts of 2, 1 and 3 make one complete set. In a refund, counts of -2, -1 and -1 take
        // back one set, and -2, 0 and -1 take back none.
        sets = qty < 0 ? std::max(sets, v) : std::min(sets, v);
    }
    const double given = Number(w, "PM_GIVENQTY");
    // Only the change since the last line is due: with 2 sets complete and 1 already given, the
    // balance is 1. The update then raises PM_GIVENQTY to the number of complete sets, so the next
    // line doesn't grant the same set twice.
    const double balance = sets - given;
    const double rowDisc = Number(w, "PM_DISCAMT");
    db.ExecSQL(S("Update Prcs_Promotion set PM_MINQTY = ?, PM_BALQTY = ?, PM_GIVENQTY = ?") + kRowWhere,
               QVariantList{sets, balance, given + balance} + key.Where());
    const double d = RoundedAmount(balance * rowDisc);
    // The whole set's discount is expressed as a percentage of this line alone, to four decimals:
    // 6 off a line of 2 at 10 gives 30. A zero price would divide by zero, so it gives 0.
    const double pcn = memberPrice == 0 ? 0 : std::round(d / (memberPrice * qty) * 100.0 * 10000.0) / 10000.0;
    rec.f[0] = Num(memberPrice);
    rec.f[1] = Num(pcn);
    rec.f[2] = Num(d);
    rec.f[3] = Text(w, "PM_PROMTYPE");
    rec.f[4] = Text(w, "PM_PROMCODE");
    rec.f[5] = Text(w, "PM_PROMDESC");
    rec.f[6] = window.isEmpty() ? S("0") : window;
    record = rec.Text();
    return true;
}

// Quantity discount ("QD", priceBreaks false: the group price and a discount
// per set of the break) and quantity price ("QP": the break's unit price).
bool TdmFCustomer::ItemPromotionQty(const PromotionKey &key, bool running, bool priceBreaks, const QString &pluLinkId,
                                    double qty, QString &record) {
    // The result is tested further down, after the record has been filled, so an item without a
    // group row still carries the promotion's type, code and description.
    const bool grouped = OpenPromotionGroupRow(key, pluLinkId);
    TQuery &g = qryPromGroup;
    const QString mixMatch = Text(g, "M_MIX_MATCH");
    // A running quantity discount passed the store check with its first item.
    if ((!running || priceBreaks) && !PromotionValidInStore(key.type, key.code, key.level)) return false;
    // The line carries the promotion even where nothing is due yet, so that
    // a later re-pricing finds it.
    Record rec;
    rec.f[3] = key.type;
    rec.f[4] = key.code;
    rec.f[5] = key.desc;
    record = rec.Text();
    if (!grouped) return false;
    if (Text(g, "M_DATEACTIVE") == QLatin1String("F") && Text(g, "M_TIMEACTIVE") == QLatin1String("F")) return false;
    const int w = GetPromoWindow(g);
    // A running quantity price leaves the record's window at 0; the window goes into PM_PERIOD of
    // the working row instead.
    if (!(running && priceBreaks)) rec.f[6] = QString::number(w);
    record = rec.Text();
    if (w == 0) return false;

    double total = qty;
    TDatabase &db = dmFBackEnd->DBGavo;
    // For the quantity types PM_QTY11 is the running total of the promotion, not a member slot.
    // The first line has no row yet, so its own quantity is the total.
    if (running) total = Number(qryPromWork, "PM_QTY11") + std::trunc(qty);
    PromotionBreak brk;
    // The absolute value lets a refund find its break: a total of -6 looks up the break for 6.
    const bool wholeBreak = ReadPromotionBreak(key, std::fabs(total), w, brk);

    if (priceBreaks) {
        if (!wholeBreak) return false;
        // Below the lowest break the value is 0. The row is still written so the total keeps
        // growing, but the method returns false: with a break at 3, the price starts with the
        // third piece.
        rec.f[0] = Num(brk.value);
        record = rec.Text();
        if (running) {
            db.ExecSQL(S("Update Prcs_Promotion set PM_PRICE = ?, PM_QTY11 = ?, PM_PERIOD = ?") + kRowWhere,
                       QVariantList{brk.value, total, w} + key.Where());
        } else {
            QVariantList values{0, 0, w, key.desc, S("NS"), mixMatch, S("T"), 0, 0, 0, 0, 0, brk.value};
            for (int n = 1; n <= kSlots; ++n) values << (n == kSlots ? qty : 0.0);
            InsertPromotionRow(key, values);
        }
        return brk.value != 0;
    }

    if (!wholeBreak) return false;
    const double p = RoundedAmount(Number(g, "M_PRICE"));
    rec.f[0] = Num(p);
    record = rec.Text();
    const double base = brk.found ? brk.qty : 0;
    // Truncation drops the incomplete set and works towards zero for refunds: with a break of 3, a
    // total of 7 gives 2 sets and -7 gives -2. Without a break there are none.
    const double sets = base > 0 ? std::trunc(std::trunc(total) / base) : 0;
    if (running) {
        // Comes from the row as it was before this line. Going from 1 set given to 2 leaves a
        // balance of 1, while PM_PRICE adds up the group price line by line.
        const double given = Number(qryPromWork, "PM_GIVENQTY");
        db.ExecSQL(S("Update Prcs_Promotion set PM_PERIOD = ?, PM_BASEQTY = ?, PM_MINQTY = ?, PM_GIVENQTY = ?, "
                     "PM_BALQTY = ?, PM_DISCAMT = ?, PM_PRICE = coalesce(PM_PRICE, 0) + ?, PM_QTY11 = ?") +
                       kRowWhere,
                   QVariantList{w, base, sets, sets, sets - given, brk.value, p, total} + key.Where());
    } else {
        // Nothing was given before the first line, so the sets reached, given and in balance are
        // all the same number.
        QVariantList values{0, 0, w, key.desc, S("NS"), mixMatch, S("T"), base, sets, sets, sets, brk.value, p};
        for (int n = 1; n <= kSlots; ++n) values << (n == kSlots ? qty : 0.0);
        InsertPromotionRow(key, values);
    }
    return p != 0;
}

// Buy x: every whole multiple of the group's set size earns the promotion's
// given items (added after the line is posted).
bool TdmFCustomer::ItemPromotionBX(const PromotionKey &key, bool running, const QString &pluLinkId, double qty,
                                   QString &record) {
    if (!OpenPromotionGroupRow(key, pluLinkId)) return false;
    TQuery &g = qryPromGroup;
    Record rec;
    if (!running) {
        if (!PromotionValidInStore(key.type, key.code, key.level)) return false;
        rec.f[3] = key.type;
        rec.f[4] = key.code;
        rec.f[5] = key.desc;
        record = rec.Text();
        const double setSize = Number(g, "M_QTY");
        // This type runs in window 1 only, and a zero size would break the division below. The
        // record already names the promotion when this returns false.
        if (!Whole(setSize) || setSize <= 0 || GetPromoWindow(g) != 1) return false;
        rec.f[0] = Num(Number(g, "M_PRICE"));
        rec.f[6] = S("1");
        record = rec.Text();
        const double ratio = qty / setSize;
        // An uneven quantity earns nothing on the first line: with a set size of 3, 6 pieces give
        // 2 sets and 7 give 0.
        const double sets = Whole(ratio) ? ratio : 0;
        // The sets go in as balance with nothing given, because the given items follow after
        // posting.
        QVariantList values{0, 0, 0, key.desc, S("NS"), S("F"), S("T"), setSize, sets, 0, sets, 0, 0};
        for (int n = 1; n <= kSlots; ++n) values << (n == kSlots ? qty : 0.0);
        InsertPromotionRow(key, values);
        return true;
    }

    const int window = GetPromoWindow(g);
    // Leaving here keeps the quantity out of the running total, and the record stays at its
    // default.
    if (window != 1) return false;
    TDatabase &db = dmFBackEnd->DBGavo;
    db.ExecSQL(S("Update Prcs_Promotion set Pm_Qty11 = coalesce(Pm_Qty11, 0) + ?") + kRowWhere,
               QVariantList{qty} + key.Where());
    OpenPromotionRow(key);
    TQuery &w = qryPromWork;
    const double base = Number(w, "PM_BASEQTY");
    if (base != 0) {
        // Rounding to four decimals removes the division's tiny errors before the whole-number
        // test.
        const double ratio = std::round(Number(w, "PM_QTY11") / base * 10000.0) / 10000.0;
        // The row changes when the total lands exactly on a multiple above the sets already
        // counted. With a base of 3 and one set counted and given, a total of 5 changes nothing,
        // while 6 stores 2 sets and a balance of 1.
        if (Whole(ratio) && Number(w, "PM_MINQTY") < std::fabs(ratio))
            db.ExecSQL(S("Update Prcs_Promotion set PM_MINQTY = ?, PM_BALQTY = ?") + kRowWhere,
                       QVariantList{ratio, ratio - Number(w, "PM_GIVENQTY")} + key.Where());
    }
    rec.f[0] = Num(Number(g, "M_PRICE"));
    rec.f[3] = Text(w, "PM_PROMTYPE");
    rec.f[4] = Text(w, "PM_PROMCODE");
    rec.f[5] = Text(w, "PM_PROMDESC");
    rec.f[6] = QString::number(window);
    record = rec.Text();
    return true;
}
