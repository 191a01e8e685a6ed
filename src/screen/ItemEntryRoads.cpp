/*
 * Adds items to the sale from codes that carry a price or weight, and items that have no price
 * yet. The two label entries split the code, find the item and work out a quantity, then share
 * AddPriceLine; an unpriced item fills its own line and has the price asked for afterwards.
 * AppendItemLine and CompleteItemLine hold the common steps before and after the price fields. The
 * label entries share the query dmFCustomer->qrytemp, so each copies its value out and closes it
 * before going on.
 */
#include "screen/ItemEntryRoads.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace screen {

namespace {

double RoundTo(int places, double value) { return RoundAmount(places, Currency::FromDouble(value)).ToDouble(); }

QString Token(const QString &record, int index) { return GetToken(record, S("|"), index).trimmed(); }

// The sale module's below-cost message is kept quiet while a label's line
// is filled, and given back its earlier value on every way out.
class QuietBelowCost {
public:
    explicit QuietBelowCost(TdmKELV &sale) : m_flag(sale.Settings.MessageSellingBelowCost), m_saved(m_flag) {}
    void Quiet() { m_flag = false; }
    ~QuietBelowCost() { m_flag = m_saved; }

private:
    // m_flag must stay declared before m_saved: members are initialised in declaration order, and
    // m_saved is read through this reference. It points into the sale's settings, so the sale must
    // outlive the guard.
    bool &m_flag;
    bool m_saved;
};

// A new line of the item with its codes, description and notes.
void AppendItemLine(TdmKELV &sale, const TStockItem &item, const QString &note) {
    TDataSet &lines = sale.TblSalesDtl;
    // The line is left open; filling the remaining fields and posting are up to the caller.
    lines.Append();
    lines.FieldByName(S("SDTL_MIN_PRICE"))
        ->SetAsCurrency(RoundAmount(SysSettings().Formats.AmtDecimals, item.MinPrice));
    lines.FieldByName(S("SDTL_PLUNO"))->SetAsString(item.PluCode);
    lines.FieldByName(S("SDTL_SHORTDESC"))->SetAsString(item.Description(sale.ItemDescField));
    lines.FieldByName(S("SDTL_MEMOMISC"))->SetAsString(note);
}

// What the line takes from the item after its price: taxes, links, the
// discountable mark, codes and cost, and the quantity.
void CompleteItemLine(TdmKELV &sale, const TStockItem &item, const Currency &cost, double consRate, double qty) {
    TDataSet &lines = sale.TblSalesDtl;
    sale.SetItemTaxFlags(item);
    sale.MarkLineTaxes(item, false);
    lines.FieldByName(S("SDTL_PLULINKID"))->SetAsString(item.PluLinkId);
    lines.FieldByName(S("SDTL_STK_LINKCODE"))->SetAsString(item.LinkCode);
    const QString disc = item.Discount.trimmed();
    lines.FieldByName(S("SDTL_DISCOUNTABLE"))->SetAsString(disc.isEmpty() ? S("F") : disc);
    sale.CopyItemToLine(item, cost, consRate);
    // The quantity arrives with its sign already settled and is written as given.
    lines.FieldByName(S("SDTL_QTY"))->SetAsFloat(qty);
    lines.FieldByName(S("SDTL_ALTBARCODE"))->SetAsString(item.AltBarcode);
}

// In BIR mode an exempt item, or any item in a tax-free zone, is exempted
// as it is added.
void ExemptBirItem(TdmKELV &sale, const TStockItem &item) {
    const QString &status = item.Status;
    if (sale.Settings.EnableBir && (FlagIsOn(status, 20, 8) || sale.Settings.TaxExemptZone))
        sale.ScreenView().TaxExempt1Action();
}

} // namespace

bool SplitEmbeddedCode(const QString &code, int itemLength, int valueLength, TEmbeddedCode &out) {
    // A longer code is accepted and its tail left out: with lengths 7 and 5, 2001234012999 gives
    // 2001234 and 01299, and the last 9 is ignored. On false, out is left untouched.
    if (itemLength <= 0 || valueLength <= 0 || code.size() < itemLength + valueLength) return false;
    out.itemCode = code.left(itemLength);
    out.valueText = code.mid(itemLength, valueLength);
    return true;
}

// The fields a label's line takes from the item and its price record
// besides what every new line copies.
void TItemEntryRoads::AddPriceLine(const TStockItem &item, double qty, const QString &note, bool fromPrice) {
    TdmKELV &sale = m_screen.Sale;
    TDataSet &lines = sale.TblSalesDtl;
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };
    const Currency cost = sale.NewLineCost(item);
    const double consRate = sale.ConsignmentRate(item);
    bool found = false;
    dmFCustomer->GetPeriodOfferPrice(item.PluLinkId, found, m_screen.ItemPriceText);
    const QString &record = m_screen.ItemPriceText;

    // The scope opens before the line is appended and lasts until the method returns, so filling
    // and posting both run inside it.
    const TdmKELV::TLineItemScope adding(sale, item);
    AppendItemLine(sale, item, note);
    // Parts of the price record are split at "|" and used by position: 0 is the selling price, 1
    // the percentage, 3 to 5 the discount type, code and description, 6 a status character and 7
    // the profit. An empty price or percentage becomes 0.
    const QString price0 = Token(record, 0);
    l("SDTL_SELLPRICE")->SetAsFloat(price0.isEmpty() ? 0 : RoundTo(SysSettings().Formats.AmtPlaces, price0.toDouble()));
    const QString pcn = Token(record, 1);
    l("SDTL_DISCBYPCN")->SetAsFloat(pcn.isEmpty() ? 0 : pcn.toDouble());
    SetFitted(l("SDTL_DISCTYPE"), Token(record, 3));
    SetFitted(l("SDTL_DISCCODE"), Token(record, 4));
    SetFitted(l("SDTL_DISCDESC"), Token(record, 5));
    // Part 7 counts as a profit only for code PERIOD or type PO; for other records SDTL_PROFIT is
    // not written here.
    if (Token(record, 4) == QLatin1String("PERIOD") || Token(record, 3) == QLatin1String("PO"))
        l("SDTL_PROFIT")->SetAsFloat(Token(record, 7).toDouble());

    const QString disc = item.Discount.trimmed();
    QString func = l("SDTL_FUNCSTATUS")->AsString();
    // Position 3 tells whether the item has more than one no-receipt copy, and position 4 is set
    // for every label line. Position 5 follows the item's discount mark and is written for price
    // labels only.
    func = SetFlagChar(func, 40, 3, BoolDigit(item.NoReceiptCopies() > 1));
    func = SetFlagChar(func, 40, 4, QLatin1Char('1'));
    if (fromPrice) func = SetFlagChar(func, 40, 5, BoolDigit(disc == QLatin1String("T")));
    bool isInt = false;
    // Only whether the part is a whole number matters, not its value; the first character is what
    // gets stored, so 12 stores 1. An empty part fails the conversion, which keeps at(0) off an
    // empty string.
    Token(record, 6).toInt(&isInt);
    if (isInt) func = SetFlagChar(func, 40, 6, Token(record, 6).at(0));
    l("SDTL_FUNCSTATUS")->SetAsString(func);
    // The sign is turned here for refunds, so callers pass the plain quantity: 0.5 is stored as
    // -0.5.
    CompleteItemLine(sale, item, cost, consRate, sale.RefundMode ? -qty : qty);
    lines.Post();
}

bool TItemEntryRoads::AddPriceCodeItem(const QString &code) {
    TdmKELV &sale = m_screen.Sale;
    TEmbeddedCode parts;
    if (!m_screen.Settings.PluWithPrice || !SplitEmbeddedCode(code, SysSettings().CodeLengths.PriceCodePluLength,
                                                              SysSettings().CodeLengths.PriceCodePriceLength, parts))
        return false;
    const std::optional<TStockItem> found = sale.FindItemWithPrices(m_screen.SearchField, parts.itemCode);
    if (!found || !found->HasLevelPrice) return false;
    try {
        // The result is dropped; the call is made to find out whether the value is a number. It
        // comes before the type test, so a value that does not convert ends the entry whatever the
        // item's type.
        ParseAmount(parts.valueText);
    } catch (const EConvertError &) {
        ShowErrorAndAbort(S("Conversion Error !"));
    }
    const TStockItem &item = *found;
    if (!item.TypeIs("PP")) return false;
    if (!IsValidAmount(parts.valueText)) Abort();

    QuietBelowCost belowCost(sale);
    sale.ShowAddItemWarnings(code);
    // Quieted only now, so ShowAddItemWarnings still runs under the configured setting.
    belowCost.Quiet();
    const QString &link = item.PluLinkId;

    // The quantity is the amount over the price at the store's default
    // level, whatever level the sale sells at.
    TQuery &q = dmFCustomer->qrytemp;
    q.Close();
    q.SetSQL(S("Select m_Price from Mas_Stock_Price Where m_PluLinkID = :link and m_Level = :lvl"));
    q.ParamByName(S("link"))->SetAsString(link);
    q.ParamByName(S("lvl"))->SetAsString(SysUtil ? SysUtil->DefaultPriceLevel : QString());
    q.Open();
    // A missing row and a stored price of 0 both give 0, so the one test below covers both and
    // keeps the division from running.
    const double levelPrice = q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
    q.Close();
    if (levelPrice == 0)
        ShowErrorAndAbort(S("Value Devided By Zero !") + QLatin1Char('\n') + S("Price Level Not Found !"));
    QString amountText = parts.valueText;
    amountText.remove(QLatin1Char(' ')).remove(QLatin1Char(','));
    // A value of 01250 stands for 12.50; at a level price of 5.00 the quantity is 2.5.
    const double qty = ParseAmount(amountText) * 0.01 / levelPrice;

    // The limit is checked before the line is appended, so an exception here leaves no half-filled
    // line.
    if (m_screen.Settings.ApplyQtyPerReceipt)
        sale.CheckPluQtyLimit(link, item.QtyPerReceipt, true, sale.RefundMode ? -qty : qty);
    // The note has the same layout as in AddUnpricedItem: the leading comma leaves the colour and
    // size part empty, and the T stands where that method puts the item's below-cost flag.
    const QString note = S(",") + item.Type + S(",\n") + item.NoReceipt + S(",\nT,");
    AddPriceLine(item, qty, note, true);

    TDataSet &lines = sale.TblSalesDtl;
    if (dmFBackEnd) {
        // The log text is read back from the line after AddPriceLine has posted it, so it shows
        // the stored values, not the ones worked out above.
        dmFBackEnd->WriteTovLog(lines.FieldByName(S("SDTL_SHORTDESC"))->AsString().trimmed());
        dmFBackEnd->WriteTovLog(
            FormatFloat(SysSettings().Formats.QtyPicture, lines.FieldByName(S("SDTL_QTY"))->AsFloat()) + S("x ") +
            lines.FieldByName(S("SDTL_BARCODE"))->AsString() + S("  ") + CurrencySymbol() +
            FormatFloat(SysSettings().Formats.AmtPicture, lines.FieldByName(S("SDTL_NETPRICE"))->AsFloat()));
    }
    sale.PromptSalesPerson(&item);
    ExemptBirItem(sale, item);
    sale.PrintSoldLine();
    return true;
}

bool TItemEntryRoads::AddWeightCodeItem(const QString &code) {
    TdmKELV &sale = m_screen.Sale;
    TEmbeddedCode parts;
    if (!m_screen.Settings.PluWithWeight || !SplitEmbeddedCode(code, SysSettings().CodeLengths.WeightCodePluLength,
                                                               SysSettings().CodeLengths.WeightCodeWeightLength, parts))
        return false;
    const std::optional<TStockItem> found = sale.FindItemWithPrices(m_screen.SearchField, parts.itemCode);
    if (!found || !found->HasLevelPrice) return false;
    // As with the price label, a bad value aborts before the item's type is looked at.
    if (!IsValidWeight(parts.valueText)) Abort();
    const TStockItem &item = *found;
    if (!item.TypeIs("PW")) return false;

    QuietBelowCost belowCost(sale);
    sale.ShowAddItemWarnings(code);
    TQuery &q = dmFCustomer->qrytemp;
    q.Close();
    q.SetSQL(S("Select M_Qty from MAS_MEASUREMENT_LINK Where M_Code = :code"));
    q.ParamByName(S("code"))->SetAsString(item.StockPack);
    q.Open();
    const bool measured = !q.IsEmpty();
    const double unitQty = measured ? q.Fields(0)->AsFloat() : 0;
    q.Close();
    // An undefined measure and a measure of 0 both stop here, because unitQty is the divisor
    // below.
    if (!measured || unitQty == 0) ShowErrorAndAbort(S("Stock's Unit Measurement not define yet !"));
    bool whole = false;
    const qint64 units = parts.valueText.trimmed().toLongLong(&whole);
    if (!whole) ShowErrorAndAbort(S("Weight Conversion Error"));
    // The label holds whole smallest units: 01250 with a unitQty of 1000 gives a weight of 1.25.
    const double weight = double(units) / unitQty;
    belowCost.Quiet();

    const QString &link = item.PluLinkId;
    const int limit = item.QtyPerReceipt;
    if (m_screen.Settings.ApplyQtyPerReceipt)
        sale.CheckPluQtyLimit(link, limit, true, sale.RefundMode ? -weight : weight);

    // An item priced by quantity breaks, weighed to whole units, is sold as
    // so many units of its mix and match.
    if (weight == std::trunc(weight) && sale.SeveralPriceRows && weight >= 1) {
        // The weight is rewritten as a keyed entry, such as 3*1234567, so that ParseEntryQty works
        // out the quantity as it does for an unpriced item's entry. The limit is then checked
        // again on that result, which may differ from the weight.
        const QString entry = QString::number(qint64(weight)) + S("*") + parts.itemCode;
        const double qty = sale.ParseEntryQty(entry, item.SaleUnit);
        if (m_screen.Settings.ApplyQtyPerReceipt) sale.CheckPluQtyLimit(link, limit, false, qty);
        TSalesScreen::CheckWholeMixMatchQty(qty);
        // The item is handed over whole: AddPriceLine, the salesperson prompt and the line print
        // below are not run on this way out.
        sale.AddMixMatchItem(int(std::trunc(qty)), item);
        return true;
    }
    const QString note = S(",") + item.Type + S(",\n") + item.NoReceipt + S(",\nT,");
    AddPriceLine(item, weight, note, false);
    sale.PromptSalesPerson(&item);
    sale.PrintSoldLine();
    return true;
}

bool TItemEntryRoads::AddUnpricedItem(const QString &entry, const TStockItem &item) {
    TdmKELV &sale = m_screen.Sale;
    TDataSet &lines = sale.TblSalesDtl;
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };
    sale.ShowAddItemWarnings(TSalesScreen::CodeOfEntry(entry));
    const Currency cost = sale.NewLineCost(item);
    const double consRate = sale.ConsignmentRate(item);
    // Quantity and limit are settled before the append, so an exception from either leaves no
    // half-filled line.
    const double qty = sale.ParseEntryQty(entry, item.SaleUnit);
    if (m_screen.Settings.ApplyQtyPerReceipt) sale.CheckPluQtyLimit(item.PluLinkId, item.QtyPerReceipt, false, qty);
    const QString &belowCostFlag = item.BelowCost;
    const QString note =
        item.ColourSizeText() + S(",") + item.Type + S(",\n") + item.NoReceipt + S(",\n") + belowCostFlag + S(",");

    const TdmKELV::TLineItemScope adding(sale, item);
    AppendItemLine(sale, item, note);
    // Zero holds the place until AskOpenPrice below has the price keyed.
    l("SDTL_SELLPRICE")->SetAsFloat(0);
    const QString disc = item.Discount.trimmed();
    QString func = l("SDTL_FUNCSTATUS")->AsString();
    func = SetFlagChar(func, 40, 3, BoolDigit(item.NoReceiptCopies() > 1));
    // Unlike a label line, which always sets position 4, this line takes it from the item's
    // below-cost flag.
    func = SetFlagChar(func, 40, 4, BoolDigit(belowCostFlag == QLatin1String("T")));
    func = SetFlagChar(func, 40, 5, BoolDigit(disc == QLatin1String("T")));
    l("SDTL_FUNCSTATUS")->SetAsString(func);
    // The line gets a copy of the item's status with position 7 replaced by its EditDesc mark; the
    // give-back test below reads this copy.
    l("SDTL_STK_STATUS")->SetAsString(SetFlagChar(item.Status, 20, 7, BoolDigit(item.EditDesc == QLatin1String("T"))));
    CompleteItemLine(sale, item, cost, consRate, qty);

    // This method has not posted the line yet, and the call may leave it open or posted, which is
    // why the steps below look at the dataset's state first.
    sale.AskOpenPrice(S("Open Pricing"));
    // An item marked to sell as a give-back carries the keyed price negated.
    if (FlagIsOn(l("SDTL_STK_STATUS")->AsString(), 20, 2)) {
        if (lines.State() == TDataSetState::dsBrowse) lines.Edit();
        // A keyed 12.50 is stored as -12.50.
        l("SDTL_SELLPRICE")->SetAsFloat(-RoundTo(SysSettings().Formats.AmtPlaces, l("SDTL_SELLPRICE")->AsFloat()));
    }
    if (lines.State() != TDataSetState::dsBrowse) lines.Post();
    sale.PromptSalesPerson(&item);
    ExemptBirItem(sale, item);
    sale.PrintSoldLine();
    return true;
}

} // namespace screen
