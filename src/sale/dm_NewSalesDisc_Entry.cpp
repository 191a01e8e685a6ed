// Item entry through the promotion engine and the sale lines it writes.
//
// Every line goes through the sale module's line posting, so its net, tax,
// the sale's totals and the price rules (below cost, minimum price, rights)
// are the sale core's. A price- or weight-coded line keeps its unit price:
// the value a promotion gives it is written as a discount on the line.
#include "platform/Latin1.h"
#include "sale/dm_NewSalesDisc.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString T = QStringLiteral("T"), F = QStringLiteral("F");

// Amounts and quantities travel as their shortest decimal text, as the
// working rows and the lines store them.
double Shortest(double v) { return QString::number(v, 'g', 15).remove(QLatin1Char(',')).toDouble(); }

// Gives the back end's sale database, where the working rows live. Throwing when there is no back
// end lets callers use the reference without a test of their own.
TDatabase &Front() {
    if (!dmFBackEnd) throw EPosError(QStringLiteral("The back end is not running"));
    return dmFBackEnd->DBGavo;
}

// A promotion code is a numeric text with leading zeros; lines carry it as
// a number.
std::optional<qint64> CodeNumber(const QString &code) {
    // Empty or non-numeric text fails the conversion and gives nullopt rather than 0, so "no code"
    // stays distinct from code zero. "000123" gives 123.
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The code as lines show it: its number's text, left-padded with "0" to 6.
QString Code6(const QString &code) {
    // Going through the number drops extra leading zeros before padding: "00012" becomes 12 and
    // then "000012". Text that is not a number is trimmed and padded as it stands, and a code
    // longer than six characters keeps its full length.
    const auto n = CodeNumber(code);
    return (n ? QString::number(*n) : code.trimmed()).rightJustified(6, QLatin1Char('0'));
}

// Logging is optional: without a back end the text is dropped, where Front() would throw.
void TovLog(const QString &text) {
    if (dmFBackEnd) dmFBackEnd->WriteTovLog(text);
}

// A field handler of the sale core taken off for a scope.
class DetachedChange {
public:
    // The handler is put back by the destructor, so it returns on an exception as well. The field
    // has to outlive this object. Copying is barred because two owners would each restore the
    // handler, possibly at different times.
    explicit DetachedChange(TField *f) : m_field(f), m_saved(f->OnChange) { f->OnChange = nullptr; }
    ~DetachedChange() { m_field->OnChange = m_saved; }
    DetachedChange(const DetachedChange &) = delete;
    DetachedChange &operator=(const DetachedChange &) = delete;

private:
    TField *m_field;
    std::function<void(TField *)> m_saved;
};

// The below-cost message kept quiet for a scope; it gets back the given
// value on every way out.
class QuietBelowCost {
public:
    // The flag is held by reference, but the value to restore is a copy taken before the body
    // clears the flag. A caller can therefore pass the setting itself and still get its old value
    // back.
    QuietBelowCost(TdmKELV &sale, bool restoreTo) : m_flag(sale.Settings.MessageSellingBelowCost), m_to(restoreTo) {
        m_flag = false;
    }
    ~QuietBelowCost() { m_flag = m_to; }
    QuietBelowCost(const QuietBelowCost &) = delete;
    QuietBelowCost &operator=(const QuietBelowCost &) = delete;

private:
    bool &m_flag;
    bool m_to;
};

} // namespace

// What one recording has written so far: a refusal in its middle takes it
// all back, so the sale and its working rows are as they were.
struct TdmNewSalesDisc::TEntryUndo {
    std::vector<int> seqNos; // lines posted
    std::vector<int> rowNos; // unit rows inserted
    // Set only when this recording inserted the promotion row itself. A row left by an earlier
    // entry stays when this one is taken back.
    bool promotionRow = false;
    QString code, link; // of the promotion row inserted
};

namespace {

// Makes a group of writes all-or-nothing. The outermost object puts its own undo list in the slot,
// and the writers append to it while it is there. A nested object finds the slot taken, adds to
// the outer list and leaves the decision to the outer one. The destructor runs the rollback unless
// Done() was reached, so an early return undoes the writes just as an exception does.
class Recording {
public:
    Recording(TdmNewSalesDisc::TEntryUndo *&slot, std::function<void(TdmNewSalesDisc::TEntryUndo &)> rollback)
        : m_slot(slot), m_outer(slot), m_rollback(std::move(rollback)) {
        if (!m_outer) m_slot = &m_undo;
    }
    ~Recording() {
        if (m_outer) return;
        // Emptied before the rollback runs, so nothing done during the rollback is recorded, and
        // the next entry starts without a pointer to this dying object.
        m_slot = nullptr;
        if (m_done) return;
        try {
            m_rollback(m_undo);
        } catch (const std::exception &) {
            // The refusal on its way is what the cashier sees.
        }
    }
    // Call it as the last step, once every row and line is written. On a nested recording it has
    // no effect, since that destructor returns before looking at the flag.
    void Done() { m_done = true; }
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

private:
    TdmNewSalesDisc::TEntryUndo *&m_slot;
    TdmNewSalesDisc::TEntryUndo *m_outer;
    TdmNewSalesDisc::TEntryUndo m_undo;
    std::function<void(TdmNewSalesDisc::TEntryUndo &)> m_rollback;
    bool m_done = false;
};

} // namespace

// ---------------------------------------------------------------- entry

TStockItem TdmNewSalesDisc::EntryItem() const {
    // During addItem_New this is the item that was looked up. Outside it m_item is null, and the
    // current record of the customer module's stock query is used instead.
    if (m_item) return *m_item;
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    return TStockItem::FromRecord(dmFCustomer->QryStock);
}

// Turns one entered code into sale lines. It finds the item, splitting a price- or weight-coded
// bar code if the whole code is unknown, and works out the quantity. It then tries three outcomes
// in order: join a promotion this item already has in the sale, start a new promotion, or write a
// plain line. On both success and failure the balances are counted again and the work scope is
// committed; a failure is then thrown on to the caller.
void TdmNewSalesDisc::addItem_New(const QString &code, const QString &entry) {
    TDataSet &lines = Sale.TblSalesDtl;
    // Kept from before anything is written, because saveSalesDtl_PluPriceWeight silences this
    // setting and restores it to the value saved here.
    SavedBelowCostMessage = Sale.Settings.MessageSellingBelowCost;
    // The item found stands for the entry until its balances are counted.
    std::optional<TStockItem> item;
    // Optional because the scope needs the item, which is known only after the lookup.
    std::optional<TdmKELV::TLineItemScope> adding;
    // Declared after item, so it is destroyed first: m_item is cleared before the object it points
    // to goes away, on every way out.
    struct EntryItemScope {
        const TStockItem *&item;
        ~EntryItemScope() { item = nullptr; }
    } entryItem{m_item};
    // The PWP count runs before the two balance counts. The stock query is reopened only when
    // asked, which the lost-connection path does not do.
    auto finish = [this](bool reopen) {
        CalculatePWP();
        CalculateBal();
        CalculateBal_SalesValue();
        if (reopen) Sale.ReopenStockQuery();
    };
    // Opened inside the try, so that a failure to open it reaches the handlers below. They test it
    // before committing for that reason.
    std::optional<TWorkScope> work;
    try {
        work.emplace(*this);
        if (Editing(lines)) lines.Post();
        // Both flags describe the current entry only. saveNewDiscount, isDiscItemFound, PlainLine
        // and InsertUnitRow read them as members, so a value left from the last entry would send
        // this one down the wrong path.
        PluPriceCode = PluWeightCode = false;
        CreateTempTable();

        QString itemCode = code;
        QString valueDigits;
        // The whole code is tried first. An item whose own code happens to look like a price or
        // weight code is therefore sold as itself, and the split below is tried only when nothing
        // matches.
        item = Sale.FindStockItem(SearchField, itemCode);
        if (!item) {
            const int pluLen = m_sysSettings.CodeLengths.PriceCodePluLength,
                      priceLen = m_sysSettings.CodeLengths.PriceCodePriceLength;
            // With lengths 7 and 5, "2000123012995" splits into item "2000123" and value "01299";
            // the last digit is not used. The split counts only if the item found is of type "PP",
            // otherwise the weight form gets its turn.
            if (PluWithPrice && pluLen > 0 && priceLen > 0 && code.size() >= pluLen + priceLen) {
                std::optional<TStockItem> priced = Sale.FindStockItem(SearchField, code.left(pluLen));
                if (priced && priced->TypeIs("PP")) {
                    PluPriceCode = true;
                    item = std::move(priced);
                    valueDigits = code.mid(pluLen, priceLen);
                    itemCode = code.left(pluLen);
                }
            }
            const int wPluLen = m_sysSettings.CodeLengths.WeightCodePluLength,
                      weightLen = m_sysSettings.CodeLengths.WeightCodeWeightLength;
            // Tried only when the price form did not match, so at most one of the two flags is
            // set. The item type is not tested here but further down, where a type other than "PW"
            // stops the entry.
            if (!PluPriceCode && PluWithWeight && wPluLen > 0 && weightLen > 0 && code.size() >= wPluLen + weightLen) {
                std::optional<TStockItem> weighed = Sale.FindStockItem(SearchField, code.left(wPluLen));
                if (weighed) {
                    PluWeightCode = true;
                    item = std::move(weighed);
                    valueDigits = code.mid(wPluLen, weightLen);
                    itemCode = code.left(wPluLen);
                }
            }
            if (!PluPriceCode && !PluWeightCode) {
                Sale.ShowErrorDlg(SearchCaption + QStringLiteral(" Not Found !"), code);
                Abort();
            }
        }
        // A reference into the optional, with m_item pointing at the same object. The optional
        // must not be assigned again from here on.
        const TStockItem &entered = *item;
        m_item = &entered;
        adding.emplace(Sale, entered);
        Sale.ShowAddItemWarnings(itemCode);

        const bool discountable = entered.Discount == T;
        const bool belowCostAllowed = entered.BelowCost == T;
        // Flag 7 of the item's status keeps it out of promotions, just as an item that is not
        // discountable is kept out.
        const bool outOfPromotions = FlagIsOn(entered.Status, 20, 7);
        const QString &link = entered.PluLinkId;
        const double unitPrice =
            GetPrice(entered.PluCode, entered.LinkCode, Sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString());

        double qty = 0, embeddedAmt = 0;
        // The embedded value is in hundredths: "01299" gives 12.99. The quantity is that amount
        // divided by the unit price, so at 5.00 it is 2.598. A unit price of zero has to be
        // refused before the division.
        if (PluPriceCode) {
            if (!IsValidAmount(valueDigits)) Abort();
            QString digits = valueDigits;
            digits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
            embeddedAmt = ParseAmount(digits) * 0.01;
            if (unitPrice == 0)
                ShowErrorAndAbort(QStringLiteral("Value Devided By Zero !") + QLatin1Char('\n') +
                                  QStringLiteral("Price Level Not Found !"));
            qty = embeddedAmt / unitPrice;
        } else if (PluWeightCode) {
            if (!entered.TypeIs("PW")) Abort();
            // The measurement row tells how many weight units make one stock unit. With 1000 per
            // unit, the digits "01250" give a quantity of 1.25.
            const QVariant perUnit = dmFBackEnd->dbGavAppData.SelectValue(
                QStringLiteral("Select M_Qty from MAS_MEASUREMENT_LINK Where M_Code = ?"), {entered.StockPack});
            // A unit without its weight units cannot turn a weight into a
            // quantity any more than a missing one.
            if (perUnit.isNull() || perUnit.toDouble() == 0)
                ShowErrorAndAbort(QStringLiteral("Stock's Unit Measurement not define yet !"));
            bool whole = false;
            const qint64 weight = valueDigits.trimmed().toLongLong(&whole);
            if (!whole) ShowErrorAndAbort(QStringLiteral("Weight Conversion Error"));
            qty = double(weight) / perUnit.toDouble();
        } else {
            qty = Sale.ParseEntryQty(entry, entered.SaleUnit);
        }
        // A promotion records its units one by one: a quantity no line can
        // hold (a bar code scanned after the "*") is refused before any is.
        Sale.RefuseQtyOverLineLimit(qty, false);
        // The quantity of the whole entry. PlainLine, EditDetail and the limit and stock checks in
        // PostEngineLine read it from here, so it must be set before any of them runs.
        m_entryQty = qty;

        bool done = false;
        if (discountable && !outOfPromotions) {
            // This is more than a lookup: when the item already has promotion units in the sale,
            // the call also writes the new units and their lines. A result starting with "T|"
            // means the entry is recorded, and the rest of the text is the promotion code.
            const QString joined = isDiscItemFound(link, qty);
            if (joined.startsWith(QStringLiteral("T|"))) {
                CalculateItemDisc(joined.mid(2), link, false, 0);
                done = true;
            } else {
                const QString rec = isDiscItem(link, code, unitPrice);
                // The tokens as used below: 0 is "T" when a promotion applies, 1 its code, 2 the
                // amount compared with cost, 3 and 4 the qualifying quantities, and 5 the reward
                // price.
                auto tok = [&](int i) { return GetToken(rec, S("|"), i).trimmed(); };
                if (tok(0) == T) {
                    const QString promo = tok(1);
                    bool record = belowCostAllowed;
                    // An item that may not go below cost joins the promotion only if the amount in
                    // token 2 covers the line's cost. With 8.50 against a cost of 9.00 the
                    // promotion is skipped and the item becomes a plain line.
                    if (!record) record = Currency::FromDouble(tok(2).toDouble()) >= Sale.NewLineCost(entered);
                    // The cost test comes first because saveNewDiscount writes rows and lines.
                    // When it returns false it has written nothing, so falling through to
                    // PlainLine cannot record the entry twice.
                    if (record &&
                        saveNewDiscount(promo, link, unitPrice, qty, PluPriceCode ? embeddedAmt : 0, tok(3).toInt(),
                                        tok(4).toInt(), tok(5).toDouble(), entered.ShortDesc)) {
                        CalculateItemDisc(promo, link, false, 0);
                        done = true;
                    }
                }
            }
        }
        if (!done) PlainLine(qty, unitPrice);
    } catch (const EDatabaseError &) {
        ui::ShowError(QStringLiteral("Connection To Host Error") + QLatin1Char('\n') +
                      QStringLiteral("Please Re-start The Program"));
        try {
            finish(false);
            // What reached the rows stays with the lines it belongs to.
            if (work) work->Commit();
        } catch (const std::exception &) {
            // The connection is gone; the screen closes on the error below.
        }
        throw;
    } catch (...) {
        // A refusal has taken back what it recorded; the balances are
        // counted again and kept.
        finish(true);
        if (work) work->Commit();
        throw;
    }
    finish(true);
    work->Commit();
}

// Sells the entry outside promotions. An uncoded item is added to an existing line of the same
// item where the settings allow it. Price- and weight-coded entries get a line of their own, since
// each carries its own value.
void TdmNewSalesDisc::PlainLine(double qty, double unitPrice) {
    TDataSet &lines = Sale.TblSalesDtl;
    const TStockItem item = EntryItem();
    const QString &link = item.PluLinkId;
    const bool coded = PluPriceCode || PluWeightCode;
    if (!coded && !KelvBool(kFront, S("ON-LINE PRINTING"), false) &&
        !KelvBool(kFront, S("PLU NOT ALLOW CONSOLIDATE"), false)) {
        // Lines of promotion units are never added to.
        bool located = false;
        TField *promoter = lines.FieldByName(S("SDTL_PROMOTERID")), *lineLink = lines.FieldByName(S("SDTL_PLULINKID")),
               *unitRow = lines.FieldByName(S("SDTL_SURVEY5"));
        // The break leaves the dataset on the line found, and EditDetail relies on that position.
        // A line qualifies if it has no promoter, the same link and no unit row number.
        for (lines.First(); !lines.Eof(); lines.Next()) {
            if (promoter->AsString().isEmpty() && lineLink->AsString() == link && unitRow->IsNull()) {
                located = true;
                break;
            }
        }
        // A line whose quantity is zero or negative is not added to; the entry gets a new line
        // instead. The quantity limit has to be checked here because this path does not pass
        // through PostEngineLine.
        if (located && lines.FieldByName(S("SDTL_QTY"))->AsFloat() > 0) {
            if (KelvBool(kFront, S("APPLY QUANTITY PER RECEIPT"), false))
                Sale.CheckPluQtyLimit(link, item.QtyPerReceipt, false, m_entryQty);
            EditDetail();
            return;
        }
    }
    // The empty promotion code and row number 0 mark a plain line: PostEngineLine then clears both
    // unit fields, which lets a later entry be added to the line.
    if (coded)
        saveSalesDtl_PluPriceWeight(QString(), QString(), qty, unitPrice, QString(), QString(), 0);
    else
        saveSalesDtl(QString(), QString(), qty, unitPrice, QString(), QString(), 0);
}

// ---------------------------------------------------------------- working rows

int TdmNewSalesDisc::LastUnitRowNo() {
    // The highest number over all items and promotions of this transaction, not of one item. With
    // no rows the maximum is null, which reads as 0, so numbering starts at 1.
    return Front()
        .SelectKept(QStringLiteral("SELECT max(PM_RNO) FROM PRCS_SALESDISCDTL WHERE PM_STORE = ? AND PM_CTRNO = ? "
                                   "AND PM_TRANSNO = ?"),
                    {SaleStore(), SaleCtrNo(), SaleTransNo()})
        .toInt();
}

void TdmNewSalesDisc::InsertUnitRow(int rowNo, const QString &promoCode, const QString &pluLinkId,
                                    const QString &promType, double qty, double sellPrice, double netPrice,
                                    bool coded) {
    // These start as typed nulls, so an uncoded row stores NULL in both columns, while a coded row
    // stores "T" in one and "F" in the other.
    QVariant pluPrice(QMetaType::fromType<QString>()), pluWeight(QMetaType::fromType<QString>());
    if (coded) {
        pluPrice = PluPriceCode ? T : F;
        pluWeight = PluWeightCode ? T : F;
    }
    Front().ExecKept(QStringLiteral("INSERT INTO PRCS_SALESDISCDTL (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_RNO, "
                                    "PM_PROMCODE, PM_PLULINKID, PM_PROMTYPE, PM_QTY, PM_SELLPRICE, PM_NETPRICE, "
                                    "PM_PLUPRICE, PM_PLUWEIGHT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {SaleStore(), SaleCtrNo(), SaleTransNo(), rowNo, promoCode, pluLinkId, promType, Shortest(qty),
                      Shortest(sellPrice), Shortest(netPrice), pluPrice, pluWeight});
    // Noted after the insert has succeeded, so a rollback deletes only rows that were really
    // written. Outside a recording nothing is noted.
    if (m_undo) m_undo->rowNos.push_back(rowNo);
}

namespace {

// Builds the function a Recording runs when it was not completed. It holds the engine by
// reference, which is sound because the recordings are locals of the engine's own methods.
std::function<void(TdmNewSalesDisc::TEntryUndo &)> Rollback(TdmNewSalesDisc &engine) {
    return [&engine](TdmNewSalesDisc::TEntryUndo &u) {
        TDataSet &lines = engine.Sale.TblSalesDtl;
        // A line still being edited was not posted, so it is not in seqNos. It is cancelled first,
        // before Locate moves the dataset.
        if (Editing(lines)) lines.Cancel();
        for (const int seq : u.seqNos)
            if (lines.Locate(S("SDTL_SEQNO"), seq)) lines.Delete();
        const QVariantList keys{engine.SaleStore(), engine.SaleCtrNo(), engine.SaleTransNo()};
        for (const int row : u.rowNos)
            Front().ExecKept(QStringLiteral("DELETE FROM PRCS_SALESDISCDTL WHERE PM_STORE = ? AND PM_CTRNO = ? AND "
                                            "PM_TRANSNO = ? AND PM_RNO = ?"),
                             keys + QVariantList{row});
        // The key matches how the row was written: a kind "O" row carries the item's link, the
        // other kinds an empty one.
        if (u.promotionRow)
            Front().ExecKept(QStringLiteral("DELETE FROM PRCS_SALESDISC WHERE PM_STORE = ? AND PM_CTRNO = ? AND "
                                            "PM_TRANSNO = ? AND PM_PROMCODE = ? AND COALESCE(PM_PLULINKID, '') = ?"),
                             keys + QVariantList{u.code, u.link});
    };
}

} // namespace

// Adds the entry to the promotion this item already has in the sale, at the promotion code, type
// and price of its first unit row. Returns "F|" without writing anything when the item has no unit
// rows, otherwise "T|" and the code.
QString TdmNewSalesDisc::isDiscItemFound(const QString &pluLinkId, double qty) {
    // Read over the whole transaction, since new rows must be numbered after those of other items
    // too.
    const int last = LastUnitRowNo();
    TQuery q(QStringLiteral("qryUnitRow"));
    q.DatabaseName = Front().AliasName();
    q.KeepStatement = true;
    q.SetSQL(QStringLiteral("SELECT PM_PROMCODE, PM_PROMTYPE, PM_SELLPRICE FROM PRCS_SALESDISCDTL WHERE PM_STORE = "
                            ":store AND PM_CTRNO = :ctr AND PM_TRANSNO = :trans AND PM_PLULINKID = :link ORDER BY "
                            "PM_RNO"));
    q.ParamByName(S("store"))->SetAsString(SaleStore());
    q.ParamByName(S("ctr"))->SetAsString(SaleCtrNo());
    q.ParamByName(S("trans"))->SetAsInteger(SaleTransNo());
    q.ParamByName(S("link"))->SetAsString(pluLinkId);
    q.Open();
    if (q.IsEmpty()) return QStringLiteral("F|");
    const QString code = q.FieldByName(S("PM_PROMCODE"))->AsString().trimmed();
    const QString type = q.FieldByName(S("PM_PROMTYPE"))->AsString().trimmed();
    const double sellPrice = q.FieldByName(S("PM_SELLPRICE"))->AsFloat();
    q.Close();

    Recording recording(m_undo, Rollback(*this));
    if (PluPriceCode || PluWeightCode) {
        // A coded entry is one row and one line with its full quantity, not one per unit: 2.598 at
        // 5.00 gives a net of 12.99. Row and line share the number last + 1, by which FindUnitLine
        // later pairs them.
        InsertUnitRow(last + 1, code, pluLinkId, type, qty, sellPrice, qty * sellPrice, true);
        saveSalesDtl_PluPriceWeight(QString(), QString(), qty, sellPrice, QString(), code, last + 1);
    } else {
        // Each whole unit gets its own row and line, so the promotion can price units separately.
        // A quantity of 2.5 gives two unit lines and a plain line of 0.5.
        const int units = qty > 0 ? int(std::trunc(qty)) : 0;
        for (int i = 1; i <= units; ++i) {
            InsertUnitRow(last + i, code, pluLinkId, type, 1, sellPrice, sellPrice, false);
            saveSalesDtl(QString(), QString(), 1, sellPrice, QString(), code, last + i);
        }
        // A part of a unit cannot join the promotion; it is sold as it is.
        const double rest = Shortest(qty - units);
        if (rest > 0) saveSalesDtl(QString(), QString(), rest, sellPrice, QString(), QString(), 0);
    }
    recording.Done();
    return QStringLiteral("T|") + code;
}

// Starts a promotion in the sale: writes its row if there is none yet, then one unit row and line
// per unit. Every false return comes before the first write, so the caller may then sell the item
// as a plain line.
bool TdmNewSalesDisc::saveNewDiscount(const QString &promoCode, const QString &pluLinkId, double unitPrice, double qty,
                                      double embeddedAmt, int qualifyQty, int qualifyOfQty, double rewardPrice,
                                      const QString &shortDesc) {
    TQuery p(QStringLiteral("qryPromotion"));
    p.DatabaseName = QStringLiteral("dbGavApp");
    p.SetSQL(QStringLiteral("Select mas_salesdisc.*, mas_salesdisc_group.* From mas_salesdisc join mas_salesdisc_group "
                            "On mas_salesdisc.M_SALESDISC = mas_salesdisc_group.M_SALESDISC Where "
                            "mas_salesdisc.M_SALESDISC = :code"));
    p.ParamByName(S("code"))->SetAsString(promoCode);
    p.Open();
    if (p.IsEmpty()) return false;
    auto f = [&](const char *name) { return p.FieldByName(S(name)); };
    auto text = [&](const char *name) { return f(name)->AsString().trimmed(); };
    const QString kind = text("M_SALESDISC_TYPE");
    // A kind "O" item row without a qualifying quantity prices nothing; the
    // item is then sold without the promotion rather than not at all.
    if (kind == QLatin1String("O") && qualifyQty == 0) return false;
    // Less than one unit joins no promotion: it is a plain line.
    if (!PluPriceCode && !PluWeightCode && !(qty >= 1)) return false;
    // "PWP" needs both a kind of "I" or "O" and a qualifying type of "V"; all other combinations
    // are stored as "PO".
    const QString promType =
        (kind == QLatin1String("I") || kind == QLatin1String("O")) && text("M_QUALIFY_TYPE") == QLatin1String("V")
            ? QStringLiteral("PWP")
            : QStringLiteral("PO");
    const bool kindO = kind == QLatin1String("O");
    // Kind "O" keeps one promotion row per item, so its row carries the item's link. The other
    // kinds share one row per promotion in the sale, with an empty link.
    const QString rowLink = kindO ? pluLinkId : QString();

    Recording recording(m_undo, Rollback(*this));
    const QVariantList keys{SaleStore(), SaleCtrNo(), SaleTransNo()};
    // Prevents a second promotion row when another item has already brought this promotion into
    // the sale. For kind "O" the count is narrowed to this item, to match the row's key.
    const int existing =
        Front()
            .SelectKept(QStringLiteral("SELECT count(*) FROM PRCS_SALESDISC WHERE PM_STORE = ? AND PM_CTRNO = ? AND "
                                       "PM_TRANSNO = ? AND PM_PROMCODE = ?") +
                            (kindO ? QStringLiteral(" AND PM_PLULINKID = ?") : QString()),
                        keys + QVariantList{promoCode} + (kindO ? QVariantList{pluLinkId} : QVariantList{}))
            .toInt();
    if (existing == 0) {
        TDataSet &h = Sale.tblSales;
        // For kind "O" the reward price and the two quantities come from the item's own terms,
        // passed in by the caller; for other kinds they come from the promotion record. Balances
        // start at 0, and COALESCE turns a null link into an empty text.
        Front().ExecKept(
            QStringLiteral("INSERT INTO PRCS_SALESDISC (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_PLULINKID, PM_PRIORITY, "
                           "PM_LEVEL, PM_STATUS, PM_BALQTY, PM_BALAMT, PM_PROMTYPE, PM_PROMCODE, PM_DESC, PM_PROMDESC, "
                           "PM_SALESDISCTYPE, PM_REWARDTYPE, PM_REWARDAMT, PM_DISCTYPE, PM_DISCAMT, PM_QUALIFYTYPE, "
                           "PM_MINQTY, PM_MAXQTY, PM_TARGETVALUE, PM_PLUDESC) "
                           "VALUES (?, ?, ?, COALESCE(CAST(? AS VARCHAR(56)), ''), ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?)"),
            keys + QVariantList{
                       rowLink, f("M_PRIORITY")->AsInteger(), h.FieldByName(S("SALES_PRICELVL"))->AsString().trimmed(),
                       h.FieldByName(S("SALES_STATUS"))->AsString().trimmed(), promType, promoCode, text("M_DESC"),
                       text("M_SHORTDESC"), kind, kindO ? QStringLiteral("P") : text("M_REWARD_TYPE"),
                       kindO ? rewardPrice : f("M_REWARD_PRICE")->AsFloat(), text("M_COLLECTIVE_TYPE"),
                       f("M_COLLECTIVE_AMT")->AsFloat(), text("M_QUALIFY_TYPE"),
                       kindO ? qualifyQty : int(std::lround(f("M_QUALIFY_QTY")->AsFloat())),
                       kindO ? qualifyOfQty : int(std::lround(f("M_QUALIFY_OF_QTY")->AsFloat())),
                       f("M_QUALIFY_VALUE")->AsFloat(),
                       kindO ? QVariant(shortDesc.trimmed()) : QVariant(QMetaType::fromType<QString>())});
        if (m_undo) {
            m_undo->promotionRow = true;
            m_undo->code = promoCode;
            m_undo->link = rowLink;
        }
    }
    p.Close();

    // The net value of one unit row. A weight code gives quantity times price, such as 1.25 at
    // 8.00 for 10.00. A price code uses the embedded amount itself, so no rounding creeps in
    // through the quantity. An uncoded row holds one unit, so its value is the unit price.
    const double lineValue = PluWeightCode ? qty * unitPrice : PluPriceCode ? embeddedAmt : unitPrice;
    int row = LastUnitRowNo() + 1;
    if (PluPriceCode || PluWeightCode) {
        InsertUnitRow(row, promoCode, pluLinkId, promType, qty, unitPrice, lineValue, true);
        saveSalesDtl_PluPriceWeight(QString(), QString(), qty, unitPrice, QString(), promoCode, row);
    } else {
        const int units = qty > 0 ? int(std::trunc(qty)) : 0;
        // The row number advances with each unit, so a unit row and its line carry the same
        // number, unique within the transaction.
        for (int i = 0; i < units; ++i, ++row) {
            InsertUnitRow(row, promoCode, pluLinkId, promType, 1, unitPrice, lineValue, false);
            saveSalesDtl(QString(), QString(), 1, unitPrice, QString(), promoCode, row);
        }
        // A part of a unit cannot join the promotion; it is sold as it is.
        const double rest = Shortest(qty - units);
        if (rest > 0) saveSalesDtl(QString(), QString(), rest, unitPrice, QString(), QString(), 0);
    }
    recording.Done();
    return true;
}

// Adds the entry's quantity to the line the dataset stands on, which PlainLine has just located.
// Do not move the dataset between the two.
void TdmNewSalesDisc::EditDetail() {
    TDataSet &lines = Sale.TblSalesDtl;
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };
    EnsureEdit(lines);
    if (l("SDTL_UOM")->AsString().isEmpty()) l("SDTL_UOM")->SetAsString(EntryItem().StockPack.toUpper());
    const double added = m_entryQty;
    l("SDTL_QTY")->SetAsFloat(l("SDTL_QTY")->AsFloat() + added);
    // The sales log gets the quantity added, while the second log after the post shows the line's
    // new total. Adding 3 to a line of 2 logs 3 here and 5 there.
    Sale.WritePluSalesLog(QStringLiteral("#") + l("SDTL_TRANSNO")->AsString() + QLatin1Char(' ') +
                          PadRight(l("SDTL_BARCODE")->AsString(), 20) + QLatin1Char(' ') +
                          l("SDTL_SHORTDESC")->AsString() + QStringLiteral(" -> ") + QString::number(added, 'g', 15) +
                          QStringLiteral(" -> ") +
                          FormatFloat(m_sysSettings.Formats.AmtPicture, l("SDTL_SELLPRICE")->AsFloat()));
    lines.Post();
    TovLog(QStringLiteral("[+]") + l("SDTL_SHORTDESC")->AsString().trimmed());
    TovLog(QStringLiteral("[+]") + FormatFloat(m_sysSettings.Formats.QtyPicture, l("SDTL_QTY")->AsFloat()) +
           QStringLiteral("x ") + l("SDTL_BARCODE")->AsString() + QStringLiteral("  ") + CurrencySymbol() +
           FormatFloat(m_sysSettings.Formats.AmtPicture, l("SDTL_SELLPRICE")->AsFloat()));
}

// ---------------------------------------------------------------- line writers

void TdmNewSalesDisc::saveSalesDtl(const QString &discCode, const QString &discDesc, double qty, double price,
                                   const QString &discType, const QString &promoCode, int rowNo) {
    PostEngineLine(false, discCode, discDesc, qty, price, discType, promoCode, rowNo);
}

void TdmNewSalesDisc::saveSalesDtl_PluPriceWeight(const QString &discCode, const QString &discDesc, double qty,
                                                  double price, const QString &discType, const QString &promoCode,
                                                  int rowNo) {
    // Restores the value saved when the entry began, not the one current at this moment.
    QuietBelowCost quiet(Sale, SavedBelowCostMessage);
    PostEngineLine(true, discCode, discDesc, qty, price, discType, promoCode, rowNo);
}

// Writes one new sale line, for both coded and uncoded entries. The rights, limit and stock checks
// come before the append, so a refusal there leaves no half-filled line. The fields are then set
// with the quantity near the end, the line is posted, and logs and prompts follow. Promotion code
// and row number tie the line to its unit row.
void TdmNewSalesDisc::PostEngineLine(bool coded, const QString &discCode, const QString &discDesc, double qtyIn,
                                     double priceIn, const QString &discType, const QString &promoCode, int rowNo) {
    TdmKELV &sale = Sale;
    const TStockItem item = EntryItem();
    TDataSet &lines = sale.TblSalesDtl;
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };
    const double qty = Shortest(qtyIn), price = Shortest(priceIn);
    const QString &status = item.Status;
    const QString &link = item.PluLinkId;
    const bool pwp = discType == QLatin1String("PWP");

    if (!coded && FlagIsOn(status, 20, 1))
        CheckFunctionAccess(S("COPNPC"), QStringLiteral("Compulsory Open Price"), true);
    const Currency cost = sale.NewLineCost(item);
    const double consRate = sale.ConsignmentRate(item);
    // In refund mode a coded quantity is turned negative here, so 2.598 becomes -2.598. An uncoded
    // quantity is used as passed in.
    const double lineQty = coded && sale.RefundMode ? -qty : qty;
    // A coded line is checked with its own signed quantity. An uncoded one is checked with
    // m_entryQty, because its line may hold a single unit of a larger entry.
    if (KelvBool(kFront, S("APPLY QUANTITY PER RECEIPT"), false))
        sale.CheckPluQtyLimit(link, item.QtyPerReceipt, coded, coded ? lineQty : m_entryQty);
    if (!coded && item.Type != QLatin1String("SI")) sale.CheckStockBalance(link, m_entryQty);

    const TdmKELV::TLineItemScope adding(sale, item);
    lines.Append();
    // An empty setting counts as not discountable. The same value drives flag 5 of the function
    // status below, so field and flag agree.
    QString disc = item.Discount.trimmed();
    if (disc.isEmpty()) disc = F;
    l("SDTL_DISCOUNTABLE")->SetAsString(disc);
    l("SDTL_MIN_PRICE")->SetAsCurrency(Rounded(item.MinPrice));
    l("SDTL_PLUNO")->SetAsString(item.PluCode);
    l("SDTL_SHORTDESC")->SetAsString(item.Description(sale.ItemDescField));
    if (!coded) {
        // After this m_entryQty is what an empty entry text parses to, no longer the quantity of
        // the whole entry. The limit and stock checks above must therefore stay ahead of this
        // step.
        m_entryQty = sale.ParseEntryQty(QString(), item.SaleUnit);
        l("SDTL_POINT_COLLECT")->SetValue(item.PointCollect);
    }
    const QString typeNote = item.Type + QStringLiteral(",\n") + item.NoReceipt + QStringLiteral(",\n");
    // Both forms keep the same order of parts: colour and size, type, receipt note, below-cost
    // mark. A coded line leaves the first part empty and has a fixed "T" as its mark, so a reader
    // can rely on the positions.
    l("SDTL_MEMOMISC")
        ->SetAsString(coded ? QStringLiteral(",") + typeNote + QStringLiteral("T,")
                            : item.ColourSizeText() + QStringLiteral(",") + typeNote + item.BelowCost +
                                  QStringLiteral(","));
    QString func = l("SDTL_FUNCSTATUS")->AsString();
    // The status is changed in this local copy and stored once, further down. Flag 4 mirrors the
    // below-cost mark in the memo: on for every coded line, otherwise as the item says.
    func = SetFlagChar(func, 40, 4, BoolDigit(coded || item.BelowCost == T));
    func = SetFlagChar(func, 40, 3, BoolDigit(item.NoReceiptCopies() > 1));
    l("SDTL_PLULINKID")->SetAsString(link);
    l("SDTL_STK_LINKCODE")->SetAsString(item.LinkCode);
    // On the line, flag 7 is overwritten with the item's EditDesc setting. In the item's own
    // status addItem_New reads flag 7 as "out of promotions", so the two must not be taken for
    // each other.
    if (!coded) l("SDTL_STK_STATUS")->SetAsString(SetFlagChar(status, 20, 7, BoolDigit(item.EditDesc == T)));
    l("SDTL_SELLPRICE")->SetAsFloat(price);
    if (coded) l("SDTL_DISCBYPCN")->SetAsFloat(0);
    sale.CopyItemToLine(item, cost, consRate);

    const bool codeGiven = !discCode.trimmed().isEmpty();
    // A coded line without a discount code stores "000000", an uncoded one an empty code. A "PWP"
    // code on an uncoded line goes to its own field and leaves the three discount fields alone.
    if (coded) {
        SetFitted(l("SDTL_DISCCODE"), codeGiven ? Code6(discCode) : QStringLiteral("000000"));
        SetFitted(l("SDTL_DISCDESC"), discDesc);
        SetFitted(l("SDTL_DISCTYPE"), discType);
    } else if (pwp) {
        l("SDTL_WITHPURCHASE")->SetAsString(codeGiven ? Code6(discCode) : QString());
    } else {
        SetFitted(l("SDTL_DISCCODE"), codeGiven ? Code6(discCode) : QString());
        SetFitted(l("SDTL_DISCDESC"), discDesc);
        SetFitted(l("SDTL_DISCTYPE"), discType);
    }
    if (!coded && codeGiven) func = SetFlagChar(func, 40, 6, QLatin1Char('1'));
    // These two fields, with the link, are the key FindUnitLine searches by. Clearing them is what
    // makes a line plain: PlainLine adds only to lines whose row number is null.
    const auto promo = CodeNumber(promoCode);
    if (promo && !promoCode.trimmed().isEmpty())
        l("SDTL_SURVEY4")->SetAsInteger(int(*promo));
    else
        l("SDTL_SURVEY4")->Clear();
    if (rowNo > 0)
        l("SDTL_SURVEY5")->SetAsInteger(rowNo);
    else
        l("SDTL_SURVEY5")->Clear();
    func = SetFlagChar(func, 40, 5, BoolDigit(disc == T));
    // Stored before the tax calls. A change made to the local copy after this point would not
    // reach the line.
    l("SDTL_FUNCSTATUS")->SetAsString(func);
    sale.SetItemTaxFlags(item);
    sale.MarkLineTaxes(item, !coded && sale.Settings.EnableIndiaGst);
    // The quantity comes last but for the alternate code, so the sale
    // core's quantity handler sees the final price.
    l("SDTL_QTY")->SetAsFloat(lineQty);
    l("SDTL_ALTBARCODE")->SetAsString(item.AltBarcode);

    if (!coded) {
        if (FlagIsOn(l("SDTL_STK_STATUS")->AsString(), 20, 1)) sale.AskOpenPrice(QStringLiteral("Open Pricing"));
        if (sale.Settings.EnableIndiaGst) {
            // The answer is split at "|": the first token is stored as text and the next three as
            // the percentages of the three taxes. A token that is not a number becomes 0.
            const QString rates = sale.GetIndiaGstRates(item.PluCode, item.LinkCode,
                                                        sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString());
            auto token = [&](int i) { return GetToken(rates, S("|"), i).trimmed(); };
            l("SDTL_CASHBILLNO")->SetAsString(token(0));
            l("SDTL_TAX1PCN")->SetAsFloat(token(1).toDouble());
            l("SDTL_TAX2PCN")->SetAsFloat(token(2).toDouble());
            l("SDTL_TAX3PCN")->SetAsFloat(token(3).toDouble());
        }
    }
    lines.Post();
    // Noted only once the post has succeeded. A line that fails earlier is still in edit, and the
    // rollback cancels it instead of deleting it.
    if (m_undo) m_undo->seqNos.push_back(l("SDTL_SEQNO")->AsInteger());

    const QString desc = l("SDTL_SHORTDESC")->AsString();
    const QString barcode = l("SDTL_BARCODE")->AsString();
    // A coded line shows its net, as its value is what was scanned; an uncoded one shows its unit
    // price.
    const QString shownPrice =
        FormatFloat(m_sysSettings.Formats.AmtPicture, l(coded ? "SDTL_NETPRICE" : "SDTL_SELLPRICE")->AsFloat());
    TovLog(desc.trimmed());
    TovLog(FormatFloat(m_sysSettings.Formats.QtyPicture, l("SDTL_QTY")->AsFloat()) + QStringLiteral("x ") + barcode +
           QStringLiteral("  ") + CurrencySymbol() + shownPrice);
    if (!coded)
        sale.WritePluSalesLog(QStringLiteral("#") + l("SDTL_TRANSNO")->AsString() + QLatin1Char(' ') +
                              PadRight(barcode, 20) + QLatin1Char(' ') + desc + QStringLiteral(" -> ") +
                              FormatFloat(m_sysSettings.Formats.QtyPicture, l("SDTL_QTY")->AsFloat()) +
                              QStringLiteral(" -> ") + shownPrice);
    // Asked after the line is noted for undo, so inside an open recording an exception from here
    // on takes the posted line back too.
    sale.PromptSalesPerson(&item);
    if (sale.Settings.EnableBir && (FlagIsOn(status, 20, 8) || sale.Settings.TaxExemptZone))
        sale.ScreenView().TaxExempt1Action();
}

// ---------------------------------------------------------------- unit lines

struct TdmNewSalesDisc::TUnitLines {
    // Tells an index not yet built from one built over a sale without unit lines, which would
    // otherwise be scanned for again at each call.
    bool read = false;
    std::map<std::tuple<QString, qint64, int>, TBookmark> at; // the first line of each unit
};

// While a scope is open, FindUnitLine builds the index once and reuses it. An inner scope finds
// one present and owns nothing, so the index lives until the outermost scope ends.
TdmNewSalesDisc::TUnitLinesScope::TUnitLinesScope(TdmNewSalesDisc &engine) : m_engine(engine) {
    if (m_engine.m_unitLines) return;
    m_own = std::make_unique<TUnitLines>();
    m_engine.m_unitLines = m_own.get();
}

TdmNewSalesDisc::TUnitLinesScope::~TUnitLinesScope() {
    if (m_own) m_engine.m_unitLines = nullptr;
}

// Leaves the dataset on the line of the given unit and returns true, or returns false with no
// match. Callers go on to edit the current line, so the position is part of the result.
bool TdmNewSalesDisc::FindUnitLine(const QString &pluLinkId, qint64 promo, int rowNo) {
    TDataSet &lines = Sale.TblSalesDtl;
    TField *link = lines.FieldByName(S("SDTL_PLULINKID")), *code = lines.FieldByName(S("SDTL_SURVEY4")),
           *row = lines.FieldByName(S("SDTL_SURVEY5"));
    auto isUnit = [&] {
        return link->AsString() == pluLinkId && !code->IsNull() && code->AsInteger() == promo &&
               row->AsInteger() == rowNo;
    };
    if (TUnitLines *known = m_unitLines) {
        if (!known->read) {
            for (lines.First(); !lines.Eof(); lines.Next())
                if (!code->IsNull())
                    known->at.emplace(std::make_tuple(link->AsString(), qint64(code->AsInteger()), row->AsInteger()),
                                      lines.GetBookmark());
            known->read = true;
        }
        const auto it = known->at.find(std::make_tuple(pluLinkId, promo, rowNo));
        // The index is not updated when lines change, so a bookmark is only a hint. It must still
        // be valid, and the line it leads to must still carry the key.
        if (it != known->at.end() && lines.BookmarkValid(it->second)) {
            lines.GotoBookmark(it->second);
            if (isUnit()) return true;
        }
        // A line written or changed since is looked for the long way.
    }
    for (lines.First(); !lines.Eof(); lines.Next())
        if (isUnit()) return true;
    return false;
}

namespace {

// A value as a field would hold it once set.
bool Holds(TField *f, const QVariant &value) {
    // The wanted value is first converted to the field's own type, so both sides compare in the
    // form the field stores. A null equals only another null, not zero or empty text.
    const QVariant want = CoerceValue(value, f->DataType(), f->FieldName()), have = f->Value();
    const bool wantNull = !want.isValid() || want.isNull(), haveNull = !have.isValid() || have.isNull();
    return wantNull || haveNull ? wantNull == haveNull : want == have;
}

} // namespace

// Brings the line of one promotion unit to the state the promotion count wants. Mode "U_DC" writes
// a discount; any other mode gives a new price, which becomes the unit price of an uncoded line
// and a discount on a coded one. If the line is missing it is written anew, and if it already
// agrees nothing is posted.
void TdmNewSalesDisc::updateSalesDtl(const QString &mode, const QString &pluLinkId, const QString &discCode,
                                     const QString &discDesc, const QString &discType, double qtyIn, double priceIn,
                                     double discAmtIn, double discPcn, const QString &promoCode, int rowNo,
                                     const QString &pluPrice, const QString &pluWeight) {
    TDataSet &lines = Sale.TblSalesDtl;
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };
    const double qty = Shortest(qtyIn), price = Shortest(priceIn), discAmt = Shortest(discAmtIn);
    const char *codeField = discType == QLatin1String("PWP") ? "SDTL_WITHPURCHASE" : "SDTL_DISCCODE";
    const auto promo = CodeNumber(promoCode);

    // Finding the unit moves the dataset, so an open edit is posted before the search.
    if (Editing(lines)) lines.Post();
    if (!promo || !FindUnitLine(pluLinkId, *promo, rowNo)) {
        // A discount cannot be put on a line that is not there; the line is
        // written at its price and takes its discount at the next count.
        if (PluPriceCode || PluWeightCode)
            saveSalesDtl_PluPriceWeight(discCode, discDesc, qty, price, discType, promoCode, rowNo);
        else
            saveSalesDtl(discCode, discDesc, qty, price, discType, promoCode, rowNo);
        return;
    }

    // Taken from the arguments and not from the engine's flags, which describe the latest entry,
    // while this line may come from an earlier one.
    const bool coded = pluPrice == T || pluWeight == T;
    // What the line is to hold, in the order it is written. A line that
    // holds all of it already is not posted again: its discount, its net
    // and the sale's totals stand as they are.
    std::vector<std::pair<TField *, QVariant>> values;
    auto text = [&](const char *f, const QString &v) {
        TField *field = l(f);
        // Empty text cannot be stored in a field that is not a string, so it becomes null there.
        values.emplace_back(field, v.isEmpty() && !IsStringType(field->DataType()) ? QVariant() : QVariant(v));
    };
    auto number = [&](const char *f, double v) { values.emplace_back(l(f), v); };
    if (discType.isEmpty()) text("SDTL_WITHPURCHASE", QString());
    text(codeField, discCode);
    text("SDTL_DISCDESC", discDesc);
    text("SDTL_DISCTYPE", discType);
    number("SDTL_QTY", qty);
    if (mode == QLatin1String("U_DC")) {
        number("SDTL_DISCBYPCN", discPcn);
        number("SDTL_DISCAMT", discAmt);
        number("SDTL_DISCBYMNY", discAmt);
        // Read before the edit starts, so it is the line's present value: its net if coded, its
        // unit price if not. From 10.00 with a discount of 1.50, 8.50 is stored.
        const Currency base = l(coded ? "SDTL_NETPRICE" : "SDTL_SELLPRICE")->AsCurrency();
        number("SDTL_PROFIT", (base - Currency::FromDouble(discAmt)).ToDouble());
    } else if (!coded) {
        number("SDTL_SELLPRICE", price);
    } else {
        // The line's whole value is the price given: what its quantity at
        // its unit price is above that is its discount.
        TField *q = l("SDTL_QTY");
        // The quantity is converted as the field will hold it, so the gross matches the stored
        // line. 2.598 at 5.00 is 12.99; if the promotion gives 11.69, the discount is 1.30 and the
        // unit price stays 5.00.
        const double lineQty = CoerceValue(qty, q->DataType(), q->FieldName()).toDouble();
        const Currency gross = Currency::FromDouble(lineQty) * l("SDTL_SELLPRICE")->AsCurrency();
        number("SDTL_DISCBYPCN", 0);
        number("SDTL_DISCBYMNY", Rounded(gross - Currency::FromDouble(price)).ToDouble());
    }
    if (std::all_of(values.begin(), values.end(), [](const auto &v) { return Holds(v.first, v.second); })) return;

    // With these handlers off, setting the quantity or percentage does not trigger a recalculation
    // over the values being written. They return when the method ends, after the post or on an
    // exception.
    DetachedChange quietQty(l("SDTL_QTY"));
    DetachedChange quietPcn(l("SDTL_DISCBYPCN"));
    // The posting of a coded line never asked about selling below cost.
    std::optional<QuietBelowCost> quietCost;
    // Here the message setting goes back to its present value, since a count may run outside the
    // entry that saved one.
    if (coded) quietCost.emplace(Sale, Sale.Settings.MessageSellingBelowCost);
    lines.Edit();
    // Follows the order the list was built in. The other fields keep their change handlers, so
    // reordering the list can change what those handlers see.
    for (const auto &[field, value] : values) field->SetValue(value);
    lines.Post();
}
