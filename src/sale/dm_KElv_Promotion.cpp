// The quantity promotions after a posted line: discount lines for the sets
// earned, the items a buy-x promotion gives, re-pricing to a quantity break.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
bool Is(const QString &v, const char *text) { return v == QLatin1String(text); }

QString Token(const QString &record, int index) { return GetToken(record, QStringLiteral("|"), index).trimmed(); }
// Text that is not a number counts as 0, which PostLinePromotions reads as nothing earned.
double TokenNumber(const QString &record, int index) {
    bool ok = false;
    const double v = Token(record, index).toDouble(&ok);
    return ok ? v : 0;
}
QString Num(double v) { return FormatFloat(QString(), v); }
// Positions count from 1, and a position past the end reads as '0': in "0100" position 2 is '1'
// and position 6 is '0'. Short or empty flag strings therefore need no check by callers.
QChar FlagAt(const QString &flags, int position) {
    return position >= 1 && position <= flags.size() ? flags.at(position - 1) : QLatin1Char('0');
}
bool OnlinePrinting() { return KelvBool(kFront, S("ON-LINE PRINTING"), false); }

TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    return *dmFCustomer;
}

// The working row of a promotion of this counter's sale, with an extra
// condition of the caller.
bool OpenPromotionRow(TQuery &q, const QString &store, const QString &ctrNo, int transNo, const QString &level,
                      const QString &type, const QString &code, const QString &extra) {
    // The query is shared, so any earlier result is closed before the statement changes. The extra
    // condition is joined to the SQL as it stands and must bring its own leading " and"; the other
    // values go through parameters. The query stays open whether or not a row is found, and
    // callers read what they need before closing it.
    q.Close();
    q.SetSQL(S("Select * from Prcs_Promotion Where Pm_Store = :st and Pm_CtrNo = :ctr and Pm_TransNo = :tr and "
               "Pm_Level = :lvl and Pm_PromType = :tp and Pm_PromCode = :cd") +
             extra);
    q.ParamByName(S("st"))->SetAsString(store);
    q.ParamByName(S("ctr"))->SetAsString(ctrNo);
    q.ParamByName(S("tr"))->SetAsInteger(transNo);
    q.ParamByName(S("lvl"))->SetAsString(level);
    q.ParamByName(S("tp"))->SetAsString(type);
    q.ParamByName(S("cd"))->SetAsString(code);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

void TdmKELV::LogRefundLine() {
    if (RefundMode && TblSalesDtl.FieldByName(S("SDTL_QTY"))->AsFloat() < 0)
        ScreenView().LogPermission(S("REFUND"), QStringLiteral("Refund"), Approval.RefundApprovedByUserID);
}

// Chooses the promotion by the line's discount type: BX adds given items, QD and MB add a discount
// line, QP re-prices lines already in the sale. The result says whether the refund of the posted
// line was logged here, so it is false on each early exit.
bool TdmKELV::PostLinePromotions() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const QString type = l("SDTL_DISCTYPE")->AsString().trimmed();
    const QString code = l("SDTL_DISCCODE")->AsString().trimmed();
    if ((type.isEmpty() && code.isEmpty()) || Is(l("SDTL_MIXMATCH")->AsString(), "T")) return false;
    if (ScreenView().PurchaseWithPurchaseOn()) return false;
    if (IsPromotionLine()) SetSaleFuncFlag(2, QLatin1Char('1'));

    // Lines added here are not to be taken for new lines of the cashier.
    const TDataSetNotifyEvent handler = TblSalesDtl.AfterPost;
    TblSalesDtl.AfterPost = nullptr;
    bool logged = false;
    try {
        const int transNo = l("SDTL_TRANSNO")->AsInteger();
        const QString level = tblSales.FieldByName(S("SALES_PRICELVL"))->AsString();
        const QString flags = l("SDTL_FUNCSTATUS")->AsString();
        // The digit at position 6 is taken from the line that triggered the promotion and handed
        // on to the lines added for it.
        const QString window = QString(FlagAt(flags, 6));
        // Position 9 is set by AddPromotionDiscountLine on its own lines, so a discount line is
        // not logged as a refunded item.
        if (FlagAt(flags, 9) != QLatin1Char('1')) {
            LogRefundLine();
            logged = true;
        }
        if (Is(type, "BX")) {
            // A line flagged at position 1 is free and must not earn further items; a zero
            // quantity earns none either.
            if (FlagAt(flags, 1) != QLatin1Char('1') && l("SDTL_QTY")->AsFloat() != 0)
                AddPromotionGivenItems(type, code, transNo, level, window);
        } else if (Is(type, "QD") || Is(type, "MB")) {
            QString record;
            // Both the balance and the discount must be non-zero, otherwise a discount line worth
            // nothing would be added.
            if (GetPromotionBalance(type, transNo, TblSalesDtl, level, record) && TokenNumber(record, 0) != 0 &&
                TokenNumber(record, 1) != 0)
                AddPromotionDiscountLine(record, window);
        } else if (Is(type, "QP") && !OnlinePrinting()) {
            // Re-pricing rewrites lines that are already posted, so it is left out when on-line
            // printing is on.
            RepricePromotionLines(type, code, transNo, level);
        }
    } catch (...) {
        // The handler is restored before anything else can fail. Lines may have been posted before
        // the exception, so the totals are still recalculated, and a second failure there does not
        // replace the first.
        TblSalesDtl.AfterPost = handler;
        try {
            RecalcSaleTotals();
        } catch (const std::exception &) {
            // The first failure is the one the caller hears of.
        }
        throw;
    }
    TblSalesDtl.AfterPost = handler;
    RecalcSaleTotals();
    return logged;
}

// Packs the working row into text parted by "|": balance 0, discount 1, type 2, code 3,
// description 4, price 5, status 6. AddPromotionDiscountLine reads tokens 0 to 4 by these
// positions. When no row fits, the record keeps its zero balance and discount and the result is
// false.
bool TdmKELV::GetPromotionBalance(const QString &promType, int transNo, TDataSet &lines, const QString &level,
                                  QString &record) {
    record = S("0|0||||");
    const QString type = lines.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
    if (type.isEmpty()) return false;
    const QString code = lines.FieldByName(S("SDTL_DISCCODE"))->AsString().trimmed();
    TQuery &q = qryPrcsProm;
    const bool found = OpenPromotionRow(q, CounterStore(), CounterCode(), transNo, level, type, code, QString());
    if (!found || type != promType) {
        q.Close();
        return false;
    }
    auto f = [&](const char *name) { return q.FieldByName(S(name)); };
    // For mix-match "C" the discount is the price less PM_DISCAMT: 30 and 25 give 5.00. For other
    // kinds PM_DISCAMT is the discount itself.
    const QString discount = Is(f("PM_MIX_MATCH")->AsString().trimmed(), "C")
                                 ? FormatFloat(S("#0.00"), f("PM_PRICE")->AsFloat() - f("PM_DISCAMT")->AsFloat())
                                 : Num(f("PM_DISCAMT")->AsFloat());
    record = Num(f("PM_BALQTY")->AsFloat()) + S("|") + discount + S("|") + f("PM_PROMTYPE")->AsString() + S("|") +
             f("PM_PROMCODE")->AsString() + S("|") + f("PM_PROMDESC")->AsString() + S("|") +
             Num(f("PM_PRICE")->AsFloat()) + S("|") + f("PM_STATUS")->AsString() + S("|");
    q.Close();
    return true;
}

// Posts one line whose quantity is the number of sets and whose price is the discount made
// negative. A record starting "2|5.00|" gives 2 at -5.00, so 10.00 comes off the sale.
void TdmKELV::AddPromotionDiscountLine(const QString &record, const QString &windowDigit) {
    // These two calls come before Append, while the sold line is still the current one.
    PromptSalesPerson(LineItem);
    PrintSoldLine();
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    auto slot = [](const char *pattern, int n) { return QString::fromLatin1(pattern).arg(n); };

    // The discount is taxed as the line that completed the set, so the
    // sale's tax is worked out on what the customer pays.
    struct Taxes {
        // A copy is needed because Append makes a new record current, after which the same field
        // names no longer read the sold line.
        Currency taxable[4];
        QVariant pcn[4];
        QString status[4];
        QString symbol, trans, type;
    } item;
    for (int n = 1; n <= 4; ++n) {
        item.taxable[n - 1] = l(slot("SDTL_TAXABLEAMT%1", n))->AsCurrency();
        item.pcn[n - 1] = l(slot("SDTL_TAX%1PCN", n))->Value();
        item.status[n - 1] = l(slot("SDTL_TAX%1STATUS", n))->AsString();
    }
    item.symbol = l(S("SDTL_TAXSYMBOL"))->AsString();
    item.trans = l(S("SDTL_TAXTRANS"))->AsString();
    item.type = l(S("SDTL_TAXTYPE"))->AsString();
    const QString ctrNo = l(S("SDTL_CTRNO"))->AsString();
    const int transNo = l(S("SDTL_TRANSNO"))->AsInteger();

    const QString promType = Token(record, 2), promCode = Token(record, 3), desc = Token(record, 4);
    TblSalesDtl.Append();
    l(S("SDTL_PLUNO"))->SetAsString(QString());
    l(S("SDTL_SHORTDESC"))->SetAsString(desc);
    l(S("SDTL_POINT_COLLECT"))->SetAsFloat(0);
    // Read after Append, so the flags start from the new record and not from those of the sold
    // line.
    QString func = l(S("SDTL_FUNCSTATUS"))->AsString();
    func = SetFlagChar(func, 40, 4, QLatin1Char('1'));
    func = SetFlagChar(func, 40, 6, windowDigit.isEmpty() ? QLatin1Char('0') : windowDigit.at(0));
    func = SetFlagChar(func, 40, 9, QLatin1Char('1'));
    l(S("SDTL_FUNCSTATUS"))->SetAsString(func);
    l(S("SDTL_PROMOTERID"))->SetAsString(QString());
    l(S("SDTL_SELLPRICE"))->SetAsCurrency(-Rounded(Currency::FromDouble(TokenNumber(record, 1))));
    SetFitted(l(S("SDTL_DISCTYPE")), promType);
    SetFitted(l(S("SDTL_DISCCODE")), promCode);
    SetFitted(l(S("SDTL_DISCDESC")), desc);
    for (const char *f : {"SDTL_TRANSNO_RF", "SDTL_UOM", "SDTL_ALU", "SDTL_PLULINKID", "SDTL_STK_BRAND",
                          "SDTL_STK_CATEGORY", "SDTL_STK_GROUP", "SDTL_STK_DEPARTMENT"})
        l(S(f))->SetAsString(QString());
    l(S("SDTL_DATETIME"))->SetAsDateTime(Clock::Now());
    l(S("SDTL_ITEMTYPE"))->SetAsString(S("SI"));
    l(S("SDTL_UNITCOST"))->SetAsFloat(0);
    l(S("SDTL_DISCOUNTABLE"))->SetAsString(S("F"));
    // Rounded to two decimals, so 2.3333 becomes 2.33. A negative balance keeps its sign and,
    // against the negative price, hands the discount back: -1 at -5.00 is +5.00.
    l(S("SDTL_QTY"))->SetAsFloat(std::round(TokenNumber(record, 0) * 100.0) / 100.0);
    for (int n = 1; n <= 4; ++n) {
        // The net price read here has to reflect the price and quantity set above, so this loop
        // stays below them. Only slots in which the sold line had a taxable amount receive it,
        // while rate and status are copied for all four. If the item was taxable in slot 1 only, a
        // -10.00 discount goes into slot 1 alone.
        if (item.taxable[n - 1] != Currency())
            l(slot("SDTL_TAXABLEAMT%1", n))->SetAsCurrency(l(S("SDTL_NETPRICE"))->AsCurrency());
        l(slot("SDTL_TAX%1PCN", n))->SetValue(item.pcn[n - 1]);
        l(slot("SDTL_TAX%1STATUS", n))->SetAsString(item.status[n - 1]);
    }
    l(S("SDTL_TAXSYMBOL"))->SetAsString(item.symbol);
    l(S("SDTL_TAXTRANS"))->SetAsString(item.trans);
    l(S("SDTL_TAXTYPE"))->SetAsString(item.type);
    TblSalesDtl.Post();

    // A "one of each" row keeps counting: its given sets stand in it, and a
    // member bought beyond the set still counts toward the next one. The
    // other kinds start again from the next line.
    if (!promType.isEmpty() && !Is(promType, "MB") && dmFBackEnd)
        dmFBackEnd->ClearPromotion(CounterStore(), ctrNo, transNo, promType, promCode);
    // The AfterPost handler is detached while this line is posted, so the number is advanced here.
    ++NextSeqNo;
}

// Adds one line for each item the promotion gives, multiplied by the sets still owed in PM_BALQTY,
// and reports those sets to the database. Nothing happens when no balance is left or the promotion
// lists no items.
void TdmKELV::AddPromotionGivenItems(const QString &promType, const QString &promCode, int transNo,
                                     const QString &level, const QString &windowDigit) {
    const QString store = CounterStore(), ctrNo = CounterCode();
    TQuery &row = qryPrcsProm;
    if (!OpenPromotionRow(row, store, ctrNo, transNo, level, promType, promCode, S(" and PM_BALQTY <> 0"))) return;
    const double balance = row.FieldByName(S("PM_BALQTY"))->AsFloat();
    row.Close();
    // Only whole sets give items: a balance of 1.5 adds nothing. A negative whole balance passes
    // and produces lines with negative quantities.
    if (balance != std::trunc(balance)) return;

    TdmFCustomer &cust = Customer();
    TQuery &given = cust.qrytemp;
    given.Close();
    given.SetSQL(S("Select * from MAS_PROMOTION_ITEM where M_PROMTYPE = :tp and M_CODE = :cd"));
    given.ParamByName(S("tp"))->SetAsString(promType);
    given.ParamByName(S("cd"))->SetAsString(promCode);
    given.Open();
    struct Given {
        QString link, desc;
        double qty, price;
    };
    // The rows are copied out and the query closed first, so the posting loop does not depend on
    // the customer module's shared query staying open.
    std::vector<Given> items;
    for (given.First(); !given.Eof(); given.Next())
        items.push_back({given.FieldByName(S("M_PLULINKID"))->AsString(), given.FieldByName(S("M_DESC"))->AsString(),
                         given.FieldByName(S("M_QTY"))->AsFloat(), given.FieldByName(S("M_PRICE"))->AsFloat()});
    given.Close();
    if (items.empty()) return;

    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const QString refNo = tblSales.FieldByName(S("SALES_TRANSNO_RF"))->AsString();
    for (const Given &g : items) {
        const std::optional<TStockItem> found = StockItemByLink(g.link);
        // An item absent from stock is passed over; the remaining ones are still given.
        if (!found) continue;
        const TStockItem &item = *found;

        Currency cost = dmFBackEnd ? dmFBackEnd->GetAvgCost(item.PluLinkId) : Currency();
        // An average cost of zero, which is also what stands when there is no back end, falls back
        // to the item's own unit cost at the cost decimals.
        if (cost == Currency()) cost = RoundAmount(m_sysSettings.Formats.CostDecimals, item.UnitCost);
        const double consRate = ConsignmentRate(item);
        QString disc = item.Discount.trimmed();
        if (disc.isEmpty()) disc = S("F");
        PrintSoldLine();

        // Lives until the end of this pass, so the given item stays in force through the Post
        // below.
        const TLineItemScope adding(*this, item);
        TblSalesDtl.Append();
        l("SDTL_PLUNO")->SetAsString(item.PluCode);
        l("SDTL_SHORTDESC")->SetAsString(item.Description(ItemDescField));
        l("SDTL_POINT_COLLECT")->SetAsFloat(0);
        QString func = l("SDTL_FUNCSTATUS")->AsString();
        func = SetFlagChar(func, 40, 4, QLatin1Char('1'));
        func = SetFlagChar(func, 40, 5, Is(disc, "T") ? QLatin1Char('1') : QLatin1Char('0'));
        func = SetFlagChar(func, 40, 3, item.NoReceiptCopies() > 1 ? QLatin1Char('1') : QLatin1Char('0'));
        func = SetFlagChar(func, 40, 6, windowDigit.isEmpty() ? QLatin1Char('0') : windowDigit.at(0));
        l("SDTL_FUNCSTATUS")->SetAsString(func);
        // A given item at a price is taxed as the same item sold.
        SetItemTaxFlags(item);
        MarkLineTaxes(item, Settings.EnableIndiaGst);
        l("SDTL_PLULINKID")->SetAsString(item.PluLinkId);
        l("SDTL_STK_LINKCODE")->SetAsString(item.LinkCode);
        // The price comes from the promotion's item row, not from the stock item.
        l("SDTL_SELLPRICE")->SetAsFloat(g.price);
        SetFitted(l("SDTL_DISCTYPE"), promType);
        SetFitted(l("SDTL_DISCCODE"), promCode);
        SetFitted(l("SDTL_DISCDESC"), g.desc);
        l("SDTL_TRANSNO_RF")->SetAsString(refNo);
        CopyItemToLine(item, cost, consRate);
        l("SDTL_DISCOUNTABLE")->SetAsString(disc);
        l("SDTL_STK_STATUS")
            ->SetAsString(
                SetFlagChar(item.Status, 20, 7, Is(item.EditDesc, "T") ? QLatin1Char('1') : QLatin1Char('0')));
        l("SDTL_MIXMATCH")->SetAsString(S("F"));
        l("SDTL_ALTBARCODE")->SetAsString(QString());
        // With 2 units in a set and a balance of 3, the line gets 6.
        l("SDTL_QTY")->SetAsFloat(g.qty * balance);
        TblSalesDtl.Post();

        spSetPromGivenQty.ParamByName(S("ISTORE"))->SetAsString(store);
        spSetPromGivenQty.ParamByName(S("ICTRNO"))->SetAsString(ctrNo);
        spSetPromGivenQty.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
        spSetPromGivenQty.ParamByName(S("ILEVEL"))->SetAsString(level);
        spSetPromGivenQty.ParamByName(S("IPROMTYPE"))->SetAsString(promType);
        spSetPromGivenQty.ParamByName(S("IPROMCODE"))->SetAsString(promCode);
        // Sends the number of sets, not of units: in the case of 6 units from 3 sets it is 3. The
        // cast loses nothing because fractional balances returned earlier.
        spSetPromGivenQty.ParamByName(S("IGIVENQTY"))->SetAsInteger(int(balance));
        spSetPromGivenQty.ExecProc();

        LogRefundLine();
        ++NextSeqNo;
    }
}

// Applies the working row's price to the matching lines of the whole sale, not just the last one,
// since lines posted before the break was reached must get it too.
void TdmKELV::RepricePromotionLines(const QString &promType, const QString &promCode, int transNo,
                                    const QString &level) {
    const QString store = CounterStore(), ctrNo = CounterCode();
    TQuery &row = qryPrcsProm;
    if (!OpenPromotionRow(row, store, ctrNo, transNo, level, promType, promCode, S(" and PM_Price <> 0"))) return;
    // Rounded before the test below, so a price that rounds to zero is never put on a line.
    const Currency price = Rounded(row.FieldByName(S("PM_PRICE"))->AsCurrency());
    const QString period = QString::number(row.FieldByName(S("PM_PERIOD"))->AsInteger());
    const QString mixMatch = row.FieldByName(S("PM_MIX_MATCH"))->AsString().trimmed();
    row.Close();
    if (!(price > Currency())) return;
    {
        TDisabledControls quiet(TblSalesDtl, true);
        auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
        for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
            // Type and code must both match; lines of other promotions keep their prices.
            if (l("SDTL_DISCTYPE")->AsString().trimmed() != promType ||
                l("SDTL_DISCCODE")->AsString().trimmed() != promCode)
                continue;
            // A free line stays free, and a weighed quantity keeps its
            // normal price: neither takes part in the promotion.
            const QString func = l("SDTL_FUNCSTATUS")->AsString();
            const double qty = l("SDTL_QTY")->AsFloat();
            // A whole negative quantity passes, so returned lines are re-priced as well.
            if (FlagAt(func, 1) == QLatin1Char('1') || qty != std::trunc(qty)) continue;
            TblSalesDtl.Edit();
            l("SDTL_SELLPRICE")->SetAsCurrency(price);
            // Only the first character of the period goes into the flag. It exists because the
            // text of an integer is never empty.
            l("SDTL_FUNCSTATUS")->SetAsString(SetFlagChar(func, 40, 6, period.at(0)));
            TblSalesDtl.Post();
            LogRefundLine();
        }
    }
    // Cleared after the walk and only for mix-match "R". The other kinds keep their row, so the
    // next line of the promotion can re-price the sale again.
    if (Is(mixMatch, "R") && dmFBackEnd) dmFBackEnd->ClearPromotion(store, ctrNo, transNo, promType, promCode);
}
