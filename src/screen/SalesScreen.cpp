/*
 * Takes the sales screen from a keyed entry to a paid or voided sale. An entry goes from EntryKey
 * through ProcessCodeEntry to AddSalesItem, which hands it to the promotions or looks the item up
 * and adds to an equal line or a new one; offers and displays follow. Voids store their records in
 * a transaction, so that a failure leaves the lines in place. These paths share the sale's
 * datasets, the refund mode and m_busy, and several helpers work on the current line, so the
 * cursor's position between calls matters. Tender, scale, show and close complete the screen's
 * round.
 */
#include "screen/SalesScreen.h"

#include "devices/PoleDisplay.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "payment/PaymentDb.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "sale/SaleWrite.h"
#include "sale/dm_NewSalesDisc.h"
#include "screen/CheckSalesBeforeTender.h"
#include "screen/CloseTrace.h"
#include "shell/FunctionGate.h"
#include "screen/ItemEntryRoads.h"
#include "screen/LogPermission.h"
#include "screen/PwpHandOn.h"
#include "screen/ScaleReading.h"
#include "screen/VoidTexts.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>

namespace screen {

namespace {

// These discount types tie several lines together under one discount code. VoidItem voids such
// lines as a group, and CanMergeIntoEqualLine refuses to add to them. The text is trimmed and
// raised to capitals first, so " mb " counts as MB.
bool IsGroupPromotion(const QString &discType) {
    const QString t = discType.trimmed().toUpper();
    return t == QLatin1String("MB") || t == QLatin1String("BX") || t == QLatin1String("QP") || t == QLatin1String("QD");
}

// Positions count from 1, so position 2 of "010" is '1'. A position outside the text gives a null
// character, which equals no digit: an empty or short status text reads as a flag that is not set.
QChar FlagAt(const QString &flags, int position) {
    return position >= 1 && position <= flags.size() ? flags.at(position - 1) : QChar();
}

// Clears the busy mark on every way out of a void.
struct BusyScope {
    bool &flag;
    // The former value is not kept, so a scope nested in another would clear the mark too early.
    // VoidItem and VoidAll therefore return on a set mark before they make one.
    explicit BusyScope(bool &f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

// The sales screen's part in the check before tender: the recalculation of
// the discountable amount and the GST buckets, and the customer's sales
// limit.
class TScreenTenderCheck final : public ITenderCheckHooks {
public:
    explicit TScreenTenderCheck(TdmKELV &sale) : m_sale(sale) {}
    // The two recalculations run here because the tender check calls back at the point where it
    // needs them; the GST buckets are filled after the discountable amount has been updated.
    void UpdateSalesDiscountableAmt() override {
        m_sale.UpdateDiscountableAmt();
        m_sale.FillGstBuckets();
    }
    void CheckCustomerSalesLimit(const QString &customerId, bool) override {
        m_sale.CheckCustomerSalesLimit(customerId);
    }

private:
    TdmKELV &m_sale;
};

// To the amount places of the settings, half away from zero.
double RoundPlaces(double value) {
    // AddWithPurchase and CanMergeIntoEqualLine search SDTL_SELLPRICE for an equal value, so the
    // price looked for has to be rounded first. With 2 places, 2.345 becomes 2.35 and can match a
    // line holding 2.35; unrounded it could not.
    return RoundAmount(SysSettings().Formats.AmtPlaces, Currency::FromDouble(value)).ToDouble();
}

} // namespace

// The item roads receive this screen while it is still being built: the initialiser list runs
// before the switch below, so SearchField and SearchCaption are not chosen yet at that moment.
TSalesScreen::TSalesScreen(TdmKELV &sale, const TSalesScreenSettings &settings, ISalesScreenView &view,
                           ISalesScreenPromotions &promotions)
    : Sale(sale), Settings(settings), View(view), Promotions(promotions),
      m_itemRoads(std::make_unique<TItemEntryRoads>(*this)) {
    switch (Settings.DefaultCode) {
    case 0:
        SearchField = S("M_PLUCode");
        SearchCaption = S("SKU CODE");
        break;
    case 2:
        SearchField = S("M_ALU");
        SearchCaption = S("ALU CODE");
        break;
    // The search field and caption keep the values they were initialised with.
    case 1: break;
    default:
        // No code column is chosen: items are looked up by PLU code, and the
        // not-found message names it as the label shows at start.
        SearchField = S("M_PLUCODE");
        SearchCaption = S("PLU CODE");
        break;
    }
}

bool TSalesScreen::RefundMode() const { return Sale.RefundMode; }

// ---------------------------------------------------------------- code entry

QString TSalesScreen::CodeOfEntry(const QString &entry) {
    // Only the first star divides quantity from code: "3*4801" gives "4801" and "2*3*A" gives
    // "3*A". A star in first place has no quantity before it, so "*4801" comes back whole, as does
    // an entry without a star.
    const qsizetype star = entry.indexOf(QLatin1Char('*'));
    return star >= 1 ? entry.mid(star + 1) : entry;
}

// A leading minus means a refund only when a number stands between it and the first star.
// "-2*4801" is one, since "2" is a number; "-4801" has no star and "-A*4801" no number, so both
// stay ordinary entries.
bool TSalesScreen::IsPrefixRefund(const QString &entry) {
    if (!entry.startsWith(QLatin1Char('-'))) return false;
    const qsizetype star = entry.indexOf(QLatin1Char('*'));
    if (star < 0) return false;
    return IsFloatText(entry.mid(1, star - 1));
}

bool TSalesScreen::EntryKey(int key) { return EntryKey(key, View.EntryText()); }

// DecideCodeEntry makes the decision from the settings and state gathered here; this method only
// carries it out. The result tells the caller whether the key is used up or should still reach the
// field.
bool TSalesScreen::EntryKey(int key, const QString &text) {
    CodeEntrySettings s;
    s.salesDiscountPrefix = Settings.SalesDiscountCheckDigit;
    s.orderPurchase = Settings.EnableOrderPurchase;
    s.allowDecimalQty = Sale.Settings.AllowDecimalQty;
    s.qtyDecimals = SysSettings().Formats.QtyDecimals;
    s.touchLayout = TouchLayout;
    CodeEntryState state;
    // A void in progress holds m_busy while its dialogs are up, so the tender counts as disabled
    // for that time even if TenderEnabled is still true.
    state.tenderEnabled = TenderEnabled && !m_busy;
    // The tests run from left to right, so the status field is read only once the lines are known
    // to be open and not empty.
    state.onOrderLine = Settings.EnableOrderPurchase && Sale.TblSalesDtl.Active() && !Sale.TblSalesDtl.IsEmpty() &&
                        !Sale.TblSalesDtl.FieldByName(S("SDTL_STATUSDESC"))->AsString().trimmed().isEmpty();
    const CodeEntryDecision d = DecideCodeEntry(key, text, s, state);
    const TCodeEntryPass pass(*this, d);
    for (const EntryMessage &m : d.messages) ui::MessageBox(m.text, m.type);
    // The sales discount reads its code from the field before it is emptied.
    if (d.clearEntry && d.action != EntryAction::SalesDiscount) ClearEntry();
    switch (d.action) {
    case EntryAction::AddItem: ProcessCodeEntry(text); break;
    case EntryAction::ToggleMenu: View.ToggleMenuBar(); break;
    case EntryAction::NextLine:
        if (Sale.TblSalesDtl.Active()) Sale.TblSalesDtl.Next();
        break;
    case EntryAction::PriorLine:
        if (Sale.TblSalesDtl.Active()) Sale.TblSalesDtl.Prior();
        break;
    case EntryAction::OpenItemList: {
        const QString picked = View.PickItem();
        if (!picked.trimmed().isEmpty()) {
            // The picked item goes into the field first, because the call without an argument
            // reads its entry back from there. A blank pick leaves the sale as it is.
            View.SetEntryText(PickedEntry(text, picked));
            ProcessCodeEntry();
        }
        break;
    }
    // SalesDiscount empties the field only at its very end. It returns early for a sale without
    // lines, for online printing or for a blank entry, and it may throw, so the field is emptied
    // here on both ways out.
    case EntryAction::SalesDiscount: try { SalesDiscount(text);
        } catch (...) {
            ClearEntry();
            throw;
        }
        ClearEntry();
        break;
    default: break;
    }
    return d.consumeKey;
}

// Defined here, where ItemEntryRoads.h is included: the unique_ptr needs the complete
// TItemEntryRoads to delete it.
TSalesScreen::~TSalesScreen() = default;

void TSalesScreen::ProcessCodeEntry() { ProcessCodeEntry(View.EntryText()); }

void TSalesScreen::ProcessCodeEntry(const QString &entry) {
    // Without this, a prefix left from an earlier selection would be put in front of the entry by
    // AddSalesItem.
    SelectionPrefix.clear();
    AddSalesItem(entry);
    // The refund mode is read after AddSalesItem has ended any single-item refund. So with
    // NewSalesDisc on, an entry such as "-1*4801" finds the mode off again here and refreshes the
    // discount board. AddSalesItem swallows an abort, so this part also runs after a refused
    // entry.
    if (!Settings.NewSalesDisc || Sale.RefundMode) {
        Promotions.RecalcOfferBalance();
        if ((Sale.Settings.CalculatePwp == 1 || Sale.Settings.PrintTotalSaving)) Promotions.RefreshPeriodOffers();
    } else {
        Promotions.RefreshDiscBoard();
    }
    ShowCurrentLine();
}

void TSalesScreen::ClearEntry() { View.SetEntryText(QString()); }

void TSalesScreen::SetRefundMode(bool on, bool checkPayment) {
    TDataSet &h = Sale.tblSales;
    // A new sale still being inserted counts as a header even though the table may hold no stored
    // record.
    const bool haveHeader = h.Active() && (!h.IsEmpty() || h.State() == TDataSetState::dsInsert);
    // The payment check comes before the mode is changed, so a check that throws leaves the refund
    // mode as it was.
    if (checkPayment && haveHeader)
        Sale.ExecChkPymt(h.FieldByName(S("SALES_STORE"))->AsString(), h.FieldByName(S("SALES_CTRNO"))->AsString(),
                         h.FieldByName(S("SALES_TRANSNO"))->AsInteger());
    Sale.RefundMode = on;
    // Leaving refund mode drops both the authoriser and the number of the receipt given back, so
    // neither sticks to the lines sold next. Edit is called only from browse state, as a header in
    // insert or edit state can be written already. The change is not posted here.
    if (!on) {
        RefundAuthoriserId.clear();
        if (haveHeader && !h.FieldByName(S("SALES_TRANSNO_RF"))->AsString().isEmpty()) {
            if (h.State() == TDataSetState::dsBrowse) h.Edit();
            h.FieldByName(S("SALES_TRANSNO_RF"))->SetAsString(QString());
        }
    }
    View.ShowRefund(on);
    // However the mode came on, a receipt that may hold only refunds names
    // the receipt it gives back.
    if (on) View.AskRefundReference();
}

// Turns one entry of the code field into sale lines. Whatever happens, the
// field is emptied, single-item refund mode ends and the item query is put
// back on the whole master; a lost database closes the screen.
void TSalesScreen::AddSalesItem(const QString &given) {
    // These three marks outlive the try block, because the ending below must run in the same way
    // after a success, a refusal or a lost connection.
    bool refundByPrefix = false;
    bool offerRefresh = false;
    bool connectionLost = false;
    try {
        QString entry = given;
        if (!SelectionPrefix.isEmpty()) {
            entry = SelectionPrefix + entry;
            View.SetEntryText(entry);
        }
        // The prefix starts a refund only when the mode is off. The right is asked for this road
        // alone; in a refund mode that is already on, the entry passes without a second question.
        const bool prefixRefund = IsPrefixRefund(entry) && !Sale.RefundMode;
        if (prefixRefund && !::UserHasRight(S("REFUND"))) {
            ClearEntry();
            ui::ShowInfo(S("Not Allow Access To Refund Module !"));
            Abort();
        }
        // A '1' in the first place of SALES_FUNCSTATUS closes the sale to further items, for sales
        // and refunds alike. It is tested before the refund mode is switched on, so a refusal has
        // no mode to undo.
        if (FlagAt(Sale.tblSales.FieldByName(S("SALES_FUNCSTATUS"))->AsString(), 1) == QLatin1Char('1')) {
            ui::ShowInfo(S("Not Allow Add In Additional Item !"));
            ClearEntry();
            Abort();
        }
        if (prefixRefund) {
            // refundByPrefix is set only after SetRefundMode has returned. If the payment check in
            // it refuses, the mode never came on and FinishAdd has none to end on the prefix's
            // account.
            SetRefundMode(true, true);
            refundByPrefix = true;
            RefundAuthoriserId = SysUtil ? SysUtil->UserID : QString();
            // From here the refund mode stands for the minus sign: "-2*4801" goes on as "2*4801",
            // and its code is "4801".
            entry = entry.mid(1);
            View.SetEntryText(entry);
        }
        const QString code = CodeOfEntry(entry);
        // Refunds take the road of AddBySaleCore even when the new sales discounts are on.
        if (Settings.NewSalesDisc && !Sale.RefundMode) {
            Promotions.AddItemNew(code, entry);
        } else {
            try {
                AddBySaleCore(entry, code, offerRefresh);
            } catch (const EDatabaseError &) {
                Sale.ShowErrorDlg(S("Connection To Host Error"), S("Please Re-start The Program"));
                connectionLost = true;
            }
        }
    } catch (const EAbort &) {
        offerRefresh = false;
    }
    FinishAdd(offerRefresh, refundByPrefix);
    // The stock query needs the database, so it is not reopened after the connection has been
    // lost.
    if (connectionLost) {
        View.CloseScreen();
        return;
    }
    Sale.ReopenStockQuery();
}

void TSalesScreen::FinishAdd(bool offerRefresh, bool refundByPrefix) {
    // The offers come first, while the refund mode is still as it was during the entry: a refunded
    // item must not bring up offers, and after the next lines the mode may be off.
    if (offerRefresh && (Sale.Settings.CalculatePwp != 0 || Sale.Settings.PrintTotalSaving) && !Sale.RefundMode)
        Promotions.ShowItemOffers();
    // A refund begun by the prefix ends with its one entry in any case. A mode switched on
    // otherwise ends only if the settings limit it to a single item. Neither asks for the payment
    // check again.
    if (refundByPrefix)
        SetRefundMode(false, false);
    else if (Sale.RefundMode && Settings.RefundOnSingleItem)
        SetRefundMode(false, false);
    ClearEntry();
}

void TSalesScreen::AddBySaleCore(const QString &entry, const QString &code, bool &offerRefresh) {
    TDataSet &lines = Sale.TblSalesDtl;
    // A pending edit of the current line is settled first, since the searches below move the
    // cursor.
    lines.CheckBrowseMode();
    if (PwpActionChecked && AddWithPurchase(entry, code)) return;

    // The lookup also fills the sale's price state (LevelPriceText, SeveralPriceRows and the like)
    // that the merging below reads, so no other lookup may come between.
    const std::optional<TStockItem> found = Sale.FindItemWithPrices(SearchField, code);
    if (!found || !found->HasLevelPrice) {
        // An item sold at a keyed price ends as any other entry; a label's
        // line leaves the offers as they are.
        const bool unpriced = found.has_value();
        // Exactly one road is tried for an item found without a level price. For a code that is
        // not found, the price label is tried first and the weight label only if that did not take
        // it.
        const bool taken = unpriced ? m_itemRoads->AddUnpricedItem(entry, *found)
                                    : m_itemRoads->AddPriceCodeItem(code) || m_itemRoads->AddWeightCodeItem(code);
        offerRefresh = taken && unpriced;
        if (!taken) {
            View.SelectEntryText();
            Sale.ShowErrorDlg(SearchCaption + S(" Not Found !"), code);
        }
        return;
    }
    const TStockItem &item = *found;
    // The item's price record at this moment: an equal line is found by the
    // offer it gives, looked up with the item and not again.
    const QString priceText = Sale.LevelPriceText;
    Sale.ShowAddItemWarnings(code);
    const QString &link = item.PluLinkId;
    bool merge = false;
    // The first line of the item without a sales person: no line before it
    // can be an equal line to add to.
    TBookmark firstOfItem = 0;
    {
        // The grid is told only where the search ends, not of each line
        // passed on the way.
        TDisabledControls quiet(lines);
        lines.First();
        if (!Settings.OnLinePrinting && !Settings.PluNotAllowConsolidate && !Sale.RefundMode &&
            lines.Locate(S("SDTL_PLULINKID;SDTL_PromoterID"), {link, QString()}, loCaseInsensitive)) {
            // Only a line with a positive quantity can take more, so a refund line of the same
            // item leads to new lines instead. The bookmark is used only when merge is true.
            merge = lines.FieldByName(S("SDTL_QTY"))->AsFloat() > 0;
            firstOfItem = lines.GetBookmark();
        }
    }

    const double qty = Sale.ParseEntryQty(entry, item.SaleUnit);
    // The quantity checks come before the first change to the lines, so a refusal that throws
    // leaves the sale untouched.
    if (Settings.ApplyQtyPerReceipt) Sale.CheckPluQtyLimit(link, item.QtyPerReceipt, false, qty);
    if (!merge && item.Type != QLatin1String("SI")) Sale.CheckStockBalance(link, qty);
    // OfferChoice has then added the lines and shown the offers itself. offerRefresh stays false,
    // or FinishAdd would show them a second time.
    if (OfferChoice(item, qty)) return;
    offerRefresh = true;
    // SeveralPriceRows decides the kind of merge: an item priced in several rows is priced anew
    // over its whole quantity, while one with a single row just raises the quantity of an equal
    // line.
    if (merge) {
        if (Sale.SeveralPriceRows)
            MergeIntoMixMatch(item, qty);
        else
            MergeIntoEqualOrNewLine(item, qty, priceText, firstOfItem);
    } else {
        AddAsNewLines(item, qty);
    }
}

// With-purchase mode: the item at its with-purchase price, added to an equal
// with-purchase line when there is one. False when the item is not found,
// so that the ordinary road looks it up again.
bool TSalesScreen::AddWithPurchase(const QString &entry, const QString &code) {
    const std::optional<TStockItem> found = Sale.FindStockItem(SearchField, code);
    if (!found) return false;
    const TStockItem &item = *found;
    TDataSet &lines = Sale.TblSalesDtl;
    Sale.ShowAddItemWarnings(code);
    const double qty = Sale.ParseEntryQty(entry, item.SaleUnit);
    const QString &link = item.PluLinkId;
    const QString level = Sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString();
    // No value means that no with-purchase price can be had, which ends the entry. A price of 0 is
    // still a value and goes on to the sale.
    const std::optional<double> price = Promotions.GetPwpPurchasePrice(PwpCode, item.PluCode, qty, level, link);
    if (!price) {
        ui::ShowInfo(S("Purchase With Purchase is not available in this version."));
        Abort();
    }
    // This looks at the line that is current before the search: a percentage discount on it keeps
    // the item from being merged. The Locate below then moves to the candidate line, whose
    // quantity must be positive.
    const bool currentUndiscounted = lines.IsEmpty() || lines.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() == 0;
    if (!Settings.OnLinePrinting && !Settings.PluNotAllowConsolidate && !Sale.RefundMode && currentUndiscounted &&
        lines.Locate(S("SDTL_PromoterID;SDTL_PLULINKID;SDTL_SELLPRICE;SDTL_WithPurchase"),
                     {QString(), link, RoundPlaces(*price), PwpCode}, loCaseInsensitive) &&
        lines.FieldByName(S("SDTL_QTY"))->AsFloat() > 0) {
        // The Locate has left the cursor on the equal line, and that is the line AddQtyToEqualLine
        // changes.
        AddQtyToEqualLine(item, qty);
        return true;
    }
    Sale.AddItemLine(item, qty, S("F"), PwpCode, *price, 0, false, true);
    return true;
}

// The offer choice of a new item: true when it added the lines itself.
bool TSalesScreen::OfferChoice(const TStockItem &item, double qty) {
    // With offers switched off or in refund mode there is nothing to choose, and the caller goes
    // on to merge or add lines.
    if (Sale.Settings.CalculatePwp == 0 || Sale.RefundMode) return false;
    // At priority 0 an offer in the level price wins at once: the item becomes one ordinary line
    // and no with-purchase offer is looked for.
    if (Sale.Settings.PromotionPriorityOffer == 0 && Sale.LevelPriceHasOffer) {
        Sale.AddItemLine(item, qty, S("F"), QString(), 0, 0, true, true);
        Promotions.ShowItemOffers();
        return true;
    }
    // Priority 2 looks for a with-purchase offer in any case; the other priorities do so only for
    // an item without quantity price rows. Priority 3 items with such rows are split later, in
    // MergeIntoMixMatch and AddAsNewLines.
    if ((Sale.Settings.PromotionPriorityOffer == 2 || !Sale.HasQtyPriceRows)) {
        const auto offer =
            Promotions.FindPwpOffer(item.PluLinkId, Sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString());
        // Unless several are allowed, a receipt holds one with-purchase offer, and
        // ReceiptPwpLinkId names the item that has it. While that is filled, a further offer is
        // passed over and the item is treated as an ordinary one.
        if (offer && (Sale.Settings.AllowMultiPwpReceipt || Sale.ReceiptPwpLinkId.isEmpty())) {
            Promotions.AddPwpItemLines(offer->code, item, offer->entitledQty, qty);
            Promotions.ShowItemOffers();
            return true;
        }
    }
    return false;
}

// An item priced by quantity breaks, already in the sale: its lines are
// taken out and the item comes back as one set of mix-and-match lines for
// the whole quantity.
void TSalesScreen::MergeIntoMixMatch(const TStockItem &item, double qty) {
    // This must come before the deletions below: refused later, the item's earlier lines would
    // already be gone.
    CheckWholeMixMatchQty(qty);
    TDataSet &lines = Sale.TblSalesDtl;
    const QString &link = item.PluLinkId;
    // The new quantity and the deleted lines' quantities add up here. With lines of 2 and 1 in the
    // sale and 3 keyed, the item comes back as 6, so a price break for 6 can apply.
    double total = qty;
    {
        TDisabledControls quiet(lines);
        lines.First();
        while (!lines.Eof()) {
            if (lines.FieldByName(S("SDTL_PLULINKID"))->AsString().compare(link, Qt::CaseInsensitive) == 0) {
                total += lines.FieldByName(S("SDTL_QTY"))->AsFloat();
                // The item's own lines are going, so its hold on the receipt's single offer goes
                // too. Otherwise the split below would find the offer taken by the very lines just
                // removed.
                if (!Sale.Settings.AllowMultiPwpReceipt && Sale.ReceiptPwpLinkId == link) Sale.ReceiptPwpLinkId.clear();
                // Delete leaves the cursor on the following line, so Next is called only for lines
                // that stay. Calling it here as well would skip a line.
                lines.Delete();
            } else {
                lines.Next();
            }
        }
    }
    // Without a split the keyed quantity is tested, with one the rest of the total. If 3 are in
    // hand and the split takes all 3, the rest is 0 and no mix-and-match lines are added.
    double tested = qty;
    if (Sale.Settings.CalculatePwp != 0 && Sale.Settings.PromotionPriorityOffer == 3 &&
        (Sale.Settings.AllowMultiPwpReceipt || Sale.ReceiptPwpLinkId.isEmpty())) {
        total = Promotions.SplitOffPwpQuantity(item, total);
        tested = total;
    }
    if (tested != 0) Sale.AddMixMatchItem(int(std::trunc(total)), item);
}

void TSalesScreen::MergeIntoEqualOrNewLine(const TStockItem &item, double qty, const QString &priceText,
                                           TBookmark firstOfItem) {
    // The price text comes from the item's own lookup. The percentage taken from it at "^" goes
    // into ItemPriceDiscPcn, which CanMergeIntoEqualLine compares with the lines; an empty part
    // counts as 0 percent.
    ItemPriceText = priceText;
    const QString pcn = GetToken(ItemPriceText, S("^"), 1);
    ItemPriceDiscPcn = pcn.isEmpty() ? 0 : ParseAmount(pcn);
    bool equal = false;
    {
        TDisabledControls quiet(Sale.TblSalesDtl);
        // On true the cursor stands on the equal line, which AddQtyToEqualLine then changes.
        // Nothing that moves the cursor may be put between the two.
        equal = CanMergeIntoEqualLine(item, firstOfItem);
    }
    if (equal)
        AddQtyToEqualLine(item, qty);
    else
        Sale.AddItemLine(item, qty, S("F"), QString(), 0, 0, true, true);
}

void TSalesScreen::AddAsNewLines(const TStockItem &item, double qty) {
    // One price row means one line for the whole quantity, and it may be a fraction. Several rows
    // go through AddMixMatchItem, which takes a whole number, hence the check that follows.
    if (!Sale.SeveralPriceRows) {
        Sale.AddItemLine(item, qty, S("F"), QString(), 0, 0, true, true);
        return;
    }
    CheckWholeMixMatchQty(qty);
    double tested = qty;
    if (Sale.Settings.CalculatePwp != 0 && Sale.Settings.PromotionPriorityOffer == 3 &&
        (Sale.Settings.AllowMultiPwpReceipt || Sale.ReceiptPwpLinkId.isEmpty())) {
        // Priority 3 serves the with-purchase offer first, and only the quantity left over is
        // priced by mix and match. With 5 keyed and 2 split off, 3 remain; with nothing left no
        // lines are added.
        qty = Promotions.SplitOffPwpQuantity(item, qty);
        tested = qty;
    }
    if (tested != 0) Sale.AddMixMatchItem(int(std::trunc(qty)), item);
}

// ---------------------------------------------------------------- equal lines

bool TSalesScreen::CanMergeIntoEqualLine(const TStockItem &item, TBookmark searchFrom) {
    TDataSet &lines = Sale.TblSalesDtl;
    // The refusals come before the search because they do not depend on the line it finds. A named
    // promoter rules out a merge, as the search accepts only lines without one.
    if (IsGroupPromotion(item.PromType)) return false;
    if (Sale.SaleHasTaxExempt()) return false;
    if (!Sale.CurrentPromoter.trimmed().isEmpty()) return false;
    // This tests the line that is current on entry, not the one found further down.
    if (!lines.IsEmpty() && FlagAt(lines.FieldByName(S("SDTL_TAX1STATUS"))->AsString(), 10) == QLatin1Char('1'))
        return false;
    // Without an open level price the search goes on with 0 and can match only a line sold at 0.
    double price = 0;
    TDataSet &levelPrice = dmFCustomer->qryStockPrice;
    if (levelPrice.Active() && !levelPrice.IsEmpty()) price = levelPrice.FieldByName(S("M_PRICE"))->AsFloat();
    // The search starts at the item's first line without a promoter, which the caller has found
    // already; no earlier line can match. An invalid bookmark falls back to the first line.
    if (lines.BookmarkValid(searchFrom))
        lines.GotoBookmark(searchFrom);
    else
        lines.First();
    // Only the first line that matches is considered. If one of the two tests below turns it down,
    // the item gets a new line, even if a later line would have passed.
    if (!lines.Locate(S("SDTL_PromoterID;SDTL_PLULINKID;SDTL_SELLPRICE;SDTL_DISCBYPCN"),
                      {QString(), item.PluLinkId, RoundPlaces(price), ItemPriceDiscPcn},
                      loCaseInsensitive | loFromCurrent))
        return false;
    if (FlagAt(lines.FieldByName(S("SDTL_FUNCSTATUS"))->AsString(), 7) == QLatin1Char('1')) return false;
    // A discount code other than "0", an empty one included, keeps the line apart.
    return lines.FieldByName(S("SDTL_DISCCODE"))->AsString().trimmed() == QLatin1String("0");
}

// Works on the current line, so the caller must have placed the cursor on it. The quantity is
// added to the one there: 2 on the line and 3 keyed make 5.
void TSalesScreen::AddQtyToEqualLine(const TStockItem &item, double added) {
    TDataSet &lines = Sale.TblSalesDtl;
    // Lives to the end of the method, so it covers the edit as well as the Post.
    const TdmKELV::TLineItemScope adding(Sale, item);
    lines.Edit();
    if (lines.FieldByName(S("SDTL_UOM"))->AsString().isEmpty())
        lines.FieldByName(S("SDTL_UOM"))->SetAsString(item.StockPack.toUpper());
    TField *qty = lines.FieldByName(S("SDTL_QTY"));
    qty->SetAsFloat(qty->AsFloat() + added);
    const QString barcode = lines.FieldByName(S("SDTL_BARCODE"))->AsString();
    const QString desc = lines.FieldByName(S("SDTL_SHORTDESC"))->AsString();
    const double price = lines.FieldByName(S("SDTL_SELLPRICE"))->AsFloat();
    // The sales log receives the quantity added, while the entry after the Post reads the line
    // again and gives its new total: 3 here and 5 there for the example of 2 plus 3.
    Sale.WritePluSalesLog(S("#") + Sale.tblSales.FieldByName(S("SALES_TRANSNO"))->AsString() + S(" ") +
                          TdmKELV::AlignLeft(barcode, 20, QLatin1Char(' ')) + S(" ") + desc + S(" -> ") +
                          FormatFloat(SysSettings().Formats.QtyPicture, added) + S(" -> ") +
                          FormatFloat(SysSettings().Formats.AmtPicture, price));
    lines.Post();
    if (dmFBackEnd) {
        dmFBackEnd->WriteTovLog(S("[+]") + desc.trimmed());
        dmFBackEnd->WriteTovLog(
            S("[+]") + FormatFloat(SysSettings().Formats.QtyPicture, lines.FieldByName(S("SDTL_QTY"))->AsFloat()) +
            S("x ") + barcode + S("  ") + CurrencySymbol() + FormatFloat(SysSettings().Formats.AmtPicture, price));
    }
}

void TSalesScreen::CheckWholeMixMatchQty(double qty) {
    // Callers cut the quantity to an int for AddMixMatchItem, so 2.5 would silently be sold as 2.
    // Here 2.5 differs from its whole part 2 and is refused.
    if (qty != std::trunc(qty)) {
        ui::ShowError(S("Invalid Quantity For Mix && Match Item !") + S("\r\n") + S("System Abort !"));
        Abort();
    }
}

// ---------------------------------------------------------------- line edits

bool TSalesScreen::QtyEditAllowed() const {
    return !PwpHasShortcut && !Settings.ApplyQtyPerReceipt && !Settings.OnLinePrinting;
}

bool TSalesScreen::StepLineQty(int delta) {
    TDataSet &l = Sale.TblSalesDtl;
    if (!QtyEditAllowed() || !Sale.Settings.AllowItemAddSubtract || !l.Active() || l.IsEmpty()) return false;
    const double qty = l.FieldByName(S("SDTL_QTY"))->AsFloat();
    const QString type = l.FieldByName(S("SDTL_ITEMTYPE"))->AsString().trimmed();
    // A line with serial numbers, a refund line, a promotion line and the item types HM and CP
    // keep their quantity, as does any line of a tax-exempt sale.
    const bool passes = l.FieldByName(S("SDTL_STK_SN"))->AsString() != QLatin1String("T") && qty >= 0 &&
                        !Sale.IsPromotionLine() && !Sale.SaleHasTaxExempt() && type != QLatin1String("HM") &&
                        type != QLatin1String("CP");
    // Stepping down stops above zero: 2 goes to 1, but 1 is refused. Taking a line away altogether
    // is left to the void, which needs a permission and writes a record.
    if (!passes || (delta < 0 && qty <= 1)) return false;
    // The line may be in edit already from an earlier step. It is left unposted here; methods that
    // need it stored call CheckBrowseMode.
    if (l.State() == TDataSetState::dsBrowse) l.Edit();
    l.FieldByName(S("SDTL_QTY"))->SetAsFloat(qty + delta);
    // A negative discount amount belongs to a line with a negative quantity. It is cleared on a
    // line that is not negative, where it would raise the price instead of lowering it.
    if (qty + delta >= 0 && l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat() < 0)
        Sale.ClearLineDiscFields(true, true, true);
    return true;
}

// ---------------------------------------------------------------- displays

void TSalesScreen::ShowCustomerDisplay(const QString &text, double amount, double qty) {
    const TDisplayLines lines =
        CustomerDisplayLines(text, amount, qty, Settings.CustomerDisplayWidth(), Settings.AmountPrefix(), CashierName,
                             SysSettings().Formats.QtyPicture, SysSettings().Formats.AmtPicture);
    View.ShowDisplayLines(lines);
}

void TSalesScreen::ShowPole(const TDisplayLines &lines) { devices::ShowCustomerDisplay(PoleMessage(lines), false); }

void TSalesScreen::ShowPoleLine() {
    TDataSet &l = Sale.TblSalesDtl;
    if (!l.Active() || l.IsEmpty()) return;
    ShowPole(PoleLine(l.FieldByName(S("SDTL_SHORTDESC"))->AsString(), l.FieldByName(S("SDTL_QTY"))->AsFloat(),
                      l.FieldByName(S("SDTL_NETPRICE"))->AsFloat(), devices::PoleDisplayWidth(),
                      SysSettings().Formats.QtyPicture, SysSettings().Formats.AmtPicture));
}

void TSalesScreen::ShowCurrentLine() {
    TDataSet &l = Sale.TblSalesDtl;
    // With no line to show, both displays keep what they show; AfterLinesVoided blanks the
    // customer display itself.
    if (!l.Active() || l.IsEmpty()) return;
    ShowCustomerDisplay(l.FieldByName(S("SDTL_SHORTDESC"))->AsString(), l.FieldByName(S("SDTL_NETPRICE"))->AsFloat(),
                        l.FieldByName(S("SDTL_QTY"))->AsFloat());
    ShowPoleLine();
}

// ---------------------------------------------------------------- voids

namespace {

QString HeaderText(TdmKELV &sale, const char *field) { return sale.tblSales.FieldByName(S(field))->AsString(); }

} // namespace

// The counter number comes from TargetCtrNo, so the caller must set that first. The callers run
// this inside their transaction, so that the record stands or falls with the void.
void TSalesScreen::WriteVoidRecord(const QString &code, const QString &desc, double amount) {
    TStoredProc &sp = Sale.spItemVoid;
    sp.ParamByName(S("ICTRNO"))->SetAsString(TargetCtrNo);
    sp.ParamByName(S("IDATE"))->SetAsDateTime(Clock::Now());
    sp.ParamByName(S("ISHIFT"))->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
    sp.ParamByName(S("IOPERID"))->SetAsString(SysUtil ? SysUtil->UserID : QString());
    sp.ParamByName(S("IPAYCODE"))->SetAsString(code);
    sp.ParamByName(S("IPAYDESC"))->SetAsString(desc);
    sp.ParamByName(S("ITYPE"))->SetAsString(S("T"));
    // Going through Currency takes off the binary remainder that a sum of doubles can carry.
    sp.ParamByName(S("ITOTAL"))->SetAsFloat(Currency::FromDouble(amount).ToDouble());
    sp.ParamByName(S("IREMARK1"))->SetAsString(QString());
    sp.ParamByName(S("IREMARK2"))->SetAsString(QString());
    sp.ParamByName(S("ISTORE"))->SetAsString(HeaderText(Sale, "SALES_STORE"));
    sp.ExecProc();
}

// The stored sub-details of the current line: those of this line only, not
// of every line of the same item.
void TSalesScreen::DeleteLineSubDtl() {
    TDataSet &l = Sale.TblSalesDtl;
    // The key joins store, counter, sale number and line number. TargetCtrNo and TargetTransNo
    // must therefore be set and the cursor must stand on the line meant.
    const QString key = TdmKELV::MakeLineKey(HeaderText(Sale, "SALES_STORE"), TargetCtrNo, TargetTransNo.toLongLong(),
                                             l.FieldByName(S("SDTL_SEQNO"))->AsInteger());
    Sale.tblSales.Database()->ExecSQL(S("DELETE FROM POS_SUBDTL WHERE SD_DTLLINK = ?"), {key});
}

void TSalesScreen::VoidItem(bool fromAction) {
    if (m_busy) return;
    TTable &h = Sale.tblSales;
    TDataSet &lines = Sale.TblSalesDtl;
    // A header still being inserted is a new sale, so the loan check is needed only for a stored
    // one.
    if (h.State() != TDataSetState::dsInsert) Sale.CheckNotLoanSale();
    BusyScope busy(m_busy);
    if (Settings.EnableOrderPurchase && !lines.IsEmpty() &&
        !lines.FieldByName(S("SDTL_STATUSDESC"))->AsString().trimmed().isEmpty()) {
        ui::ShowWarning(S("Item void not allowed for the order !"));
        return;
    }
    // Voiding a refund line puts its quantity back on the receipt: taking away -2 raises the count
    // by 2. That is why the limit per receipt is tested with the quantity's absolute value.
    if (Settings.OnLinePrinting && Settings.PluNotAllowConsolidate && !lines.IsEmpty() &&
        lines.FieldByName(S("SDTL_QTY"))->AsFloat() < 0) {
        const QString link = lines.FieldByName(S("SDTL_PLULINKID"))->AsString();
        const QVariant limit = dmFCustomer->QryStock.Database()->SelectValue(
            S("Select M_Qty_Per_Rcpt from mas_Stock Where m_PluLinkID = ?"), {link});
        Sale.CheckPluQtyLimit(link, limit.toInt(), false, std::fabs(lines.FieldByName(S("SDTL_QTY"))->AsFloat()));
    }
    ShowPole(PoleItemVoid());
    // WriteVoidRecord and DeleteLineSubDtl read these members, so they are set before the first
    // record is written.
    TargetTransNo = HeaderText(Sale, "SALES_TRANSNO");
    TargetCtrNo = HeaderText(Sale, "SALES_CTRNO");
    const QString store = HeaderText(Sale, "SALES_STORE");
    Sale.ExecChkPymt(store, TargetCtrNo, TargetTransNo.toInt());
    // Taking back more with-purchase items than were entitled is refused.
    if (Sale.Settings.CalculatePwp == 0) Sale.CheckPwpVoid();
    // While with-purchase mode is on, only lines sold in that mode may be voided.
    if (PwpActionChecked && !lines.IsEmpty() &&
        lines.FieldByName(S("SDTL_WITHPURCHASE"))->AsString().trimmed().isEmpty()) {
        ui::ShowError(S("Invalid Void Item !") + S("\r\n") + S("Purchase With Purchase Currently Active !"));
        Abort();
    }
    const QString authoriser = EnterScreenFunction({S("Void Item"), S("VOIDIT")}, fromAction);
    if (lines.IsEmpty()) {
        View.FocusEntry();
        return;
    }
    // A pending edit is settled before the fields are read. The values are copied because the line
    // is gone by the time the offers and the engine are told about it.
    lines.CheckBrowseMode();
    const double net = lines.FieldByName(S("SDTL_NETPRICE"))->AsFloat();
    const QString link = lines.FieldByName(S("SDTL_PLULINKID"))->AsString();
    const QString withPurchase = lines.FieldByName(S("SDTL_WITHPURCHASE"))->AsString().trimmed();
    const double lineQty = lines.FieldByName(S("SDTL_QTY"))->AsFloat();
    const QString level = HeaderText(Sale, "SALES_PRICELVL");
    // The engine's unit the line stands for: its promotion and unit number.
    const bool engineUnit = Settings.NewSalesDisc && !lines.FieldByName(S("SDTL_SURVEY4"))->IsNull();
    // The promotion number is filled up with zeros on the left to 10 places, so "123" is handed on
    // as "0000000123".
    const QString enginePromo =
        engineUnit ? lines.FieldByName(S("SDTL_SURVEY4"))->AsString().trimmed().rightJustified(10, QLatin1Char('0'))
                   : QString();
    const int engineRow = engineUnit ? lines.FieldByName(S("SDTL_SURVEY5"))->AsInteger() : 0;
    if (!Settings.NewSalesDisc && !withPurchase.isEmpty()) {
        if (Sale.Settings.AllowMultiPwpReceipt || Sale.ReceiptPwpLinkId == link) Sale.ReceiptPwpLinkId.clear();
        Sale.OfferList.RemoveOffer(link, S("PWP"));
    }

    // The lines that go: the current one, or its whole mix-and-match or
    // promotion group once the cashier agrees.
    std::vector<TBookmark> victims;
    // The voided lines' texts are printed only as lines are printed.
    const bool print = Settings.OnLinePrinting;
    const TVoidTextSettings textSettings = print ? TVoidTextSettings::FromSale(Sale) : TVoidTextSettings{};
    QStringList printList;
    double voided = 0;
    const bool mixMatch = lines.FieldByName(S("SDTL_MIXMATCH"))->AsString().trimmed() == QLatin1String("T");
    const QString discType = lines.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
    const QString discCode = lines.FieldByName(S("SDTL_DISCCODE"))->AsString();
    // Mix and match takes precedence: such a line is voided together with its item's mix-and-match
    // lines, even when it also carries a group promotion type.
    const bool promotion = !mixMatch && IsGroupPromotion(discType);
    if (mixMatch || promotion) {
        const QString question =
            mixMatch ? S("Void All Mix & Match Item Subsequently ?") : S("Void All Promotion Item Subsequently ?");
        if (ui::MessageBox(question, mixMatch ? ui::MsgType::Information : ui::MsgType::Confirmation,
                           ui::mbOK | ui::mbCancel) != ui::mbOK)
            return;
        TDisabledControls quiet(lines);
        for (lines.First(); !lines.Eof(); lines.Next()) {
            const bool same =
                mixMatch
                    ? lines.FieldByName(S("SDTL_PLULINKID"))->AsString().compare(link, Qt::CaseInsensitive) == 0 &&
                          lines.FieldByName(S("SDTL_MIXMATCH"))->AsString().trimmed() == QLatin1String("T")
                    : lines.FieldByName(S("SDTL_DISCTYPE"))
                                  ->AsString()
                                  .trimmed()
                                  .compare(discType, Qt::CaseInsensitive) == 0 &&
                          lines.FieldByName(S("SDTL_DISCCODE"))->AsString().compare(discCode, Qt::CaseInsensitive) == 0;
            if (!same) continue;
            // The lines are only marked here. They are deleted after the commit, so a failed
            // record leaves all of them in the sale.
            victims.push_back(lines.GetBookmark());
            voided += lines.FieldByName(S("SDTL_NETPRICE"))->AsFloat();
            if (print) printList += VoidedLineText(TVoidLineFields::FromLine(lines), textSettings);
        }
    } else {
        victims.push_back(lines.GetBookmark());
        if (print) printList = VoidedLineText(TVoidLineFields::FromLine(lines), textSettings);
        voided = net;
    }

    // The records of the void go to the database together or not at all;
    // only then do the lines leave the sale. A single line's void record
    // comes before its activity row, and the with-purchase entitlement it
    // used is given back in between (taken again should the records fail).
    const bool singleLine = !mixMatch && !promotion;
    const bool givesBackEntitlement = singleLine && !withPurchase.isEmpty() && Sale.Settings.CalculatePwp == 0;
    {
        TTransaction tr(*h.Database());
        bool givenBack = false;
        try {
            if (singleLine) {
                WriteVoidRecord(S("IV"), S("ITEM VOID"), voided);
                if (givesBackEntitlement) {
                    Sale.DeductPwpQty(withPurchase, link, lineQty, level);
                    // Set only once the entitlement has really been given back. Were it set before
                    // the call, a failure in DeductPwpQty would make the handler take back what
                    // was never given.
                    givenBack = true;
                }
            }
            // The cursor goes to each marked line in turn, because ClearPromotion's arguments and
            // DeleteLineSubDtl read the current line.
            for (TBookmark b : victims) {
                lines.GotoBookmark(b);
                LogPermission(Sale, authoriser, S("VOIDIT"), S("ITEM VOID"));
                const QString type = lines.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
                if (IsGroupPromotion(type) && dmFBackEnd)
                    dmFBackEnd->ClearPromotion(store, TargetCtrNo, TargetTransNo.toInt(), type,
                                               lines.FieldByName(S("SDTL_DISCCODE"))->AsString());
                DeleteLineSubDtl();
            }
            // A group gets one record over the sum of its lines: nets of 10, 10 and 5 are recorded
            // as 25.
            if (!singleLine) WriteVoidRecord(S("IV"), S("ITEM VOID"), voided);
            tr.Commit();
        } catch (...) {
            // The same call with the opposite sign undoes the return. A line of 2 was given back
            // with 2 and is taken again with -2; the error then goes on to the caller.
            if (givenBack) Sale.DeductPwpQty(withPurchase, link, -lineQty, level);
            throw;
        }
    }
    {
        TDisabledControls quiet(lines);
        // Deleting from the last line backwards leaves the position of the marked lines before it
        // unchanged.
        for (auto it = victims.rbegin(); it != victims.rend(); ++it) {
            lines.GotoBookmark(*it);
            lines.Delete();
        }
    }
    // The unit leaves the engine's rows once its line has left the sale; its
    // promotion is worked out again over the units that remain.
    if (engineUnit && dmNewSalesDisc) dmNewSalesDisc->updateTempDtl(S("D"), engineRow, enginePromo, link, 0);
    if (mixMatch && !Settings.NewSalesDisc) Sale.OfferList.RemoveOffer(link, S("MNM"));
    if (print && !printList.isEmpty())
        Sale.Printer().PrintTextBlock(QStringList{QString(), PadCenter(S("** ITEM VOID **"), 40)} + printList);
    // The offer the voided line held goes to the next line that may take it.
    if (singleLine && !withPurchase.isEmpty() && !Settings.NewSalesDisc && Sale.Settings.CalculatePwp != 0 &&
        !Sale.RefundMode)
        HandOnPwpOffer(Sale, [this](const QString &text) { View.ShowStatus(text); });
    AfterLinesVoided();
    View.FocusEntry();
}

void TSalesScreen::AfterLinesVoided() {
    TDataSet &lines = Sale.TblSalesDtl;
    const bool engine = Settings.NewSalesDisc && dmNewSalesDisc;
    if (lines.IsEmpty()) {
        // With the last line gone the engine drops its rows all at once instead of working out the
        // promotions over nothing.
        if (engine) dmNewSalesDisc->updateTempDtl(S("UM_D_ALL"), 0, QString(), QString(), 0);
        ReceiptCopyMark.clear();
        Sale.ResetSaleTax();
        Sale.ReceiptPwpLinkId.clear();
        View.ClearOfferList();
        View.ClearItemPictures();
        ShowCustomerDisplay(QString(), 0, 0);
        return;
    }
    if (!Settings.NewSalesDisc) {
        if (Sale.Settings.CalculatePwp == 1) Promotions.RecalcOfferBalance();
        if ((Sale.Settings.CalculatePwp == 1 || Sale.Settings.PrintTotalSaving)) Promotions.RefreshPeriodOffers();
    } else if (engine) {
        // The engine's balances are worked out first and the board refreshed last, so that it
        // shows the new figures.
        dmNewSalesDisc->CalculatePWP();
        dmNewSalesDisc->CalculateBal();
        dmNewSalesDisc->CalculateBal_SalesValue();
        Promotions.RefreshDiscBoard();
    }
    ShowCurrentLine();
}

void TSalesScreen::VoidAll(bool fromAction) {
    if (m_busy) return;
    TTable &h = Sale.tblSales;
    TDataSet &lines = Sale.TblSalesDtl;
    if (h.State() != TDataSetState::dsInsert) Sale.CheckNotLoanSale();
    BusyScope busy(m_busy);
    // The permission is asked before anything changes, and the authoriser it gives is logged with
    // the void.
    const QString authoriser = EnterScreenFunction({S("Void All"), S("VOIDAL")}, fromAction);
    ReceiptCopyMark.clear();
    if (Sale.Settings.EnableBir) {
        VoidAllBir(authoriser);
        return;
    }
    const QString store = HeaderText(Sale, "SALES_STORE");
    TargetTransNo = HeaderText(Sale, "SALES_TRANSNO");
    TargetCtrNo = HeaderText(Sale, "SALES_CTRNO");
    const QString receiptNo = Sale.DisplayReceiptNo(h.FieldByName(S("SALES_RCPTNO"))->AsInteger());
    ShowPole(PoleAllVoid(receiptNo, devices::PoleDisplayWidth()));
    lines.CheckBrowseMode();
    const QString status = HeaderText(Sale, "SALES_STATUS");
    QString code, desc;
    if (status == QLatin1String("SP") && !lines.IsEmpty()) {
        const ui::Button b =
            ui::MessageBox(S("[ Yes ] Confirm void suspend record ") + S("\r\n") + S("[ No  ] Cancel changes"),
                           ui::MsgType::Confirmation, ui::mbYes | ui::mbNo | ui::mbCancel, S("Confirm"));
        // No puts a recalled sale back as it was stored: the changes are cancelled and the next
        // sale starts. Cancel leaves it open on the screen, and only Yes goes on to the void.
        if (b == ui::mbNo) {
            h.Cancel();
            Sale.StartNextSale();
            return;
        }
        if (b != ui::mbYes) return;
        code = S("SV");
        desc = S("SUSPEND VOID");
    } else if (status == QLatin1String("NS")) {
        // A new sale without lines has nothing to void. A stored one can still be voided when it
        // is empty, as its header remains open.
        if (lines.IsEmpty() && h.State() == TDataSetState::dsInsert) {
            ui::ShowInfo(S("Nothing to Void !"));
            return;
        }
        code = S("AV");
        desc = S("ALL VOID");
    } else {
        // Only an open sale or a recalled suspended one can be voided here.
        ui::ShowInfo(S("Nothing to Void !"));
        return;
    }
    const int transNo = TargetTransNo.toInt();
    Sale.ExecChkPymt(store, TargetCtrNo, transNo);
    const QString idLines = Sale.ComposeReceiptIdLines(false);
    QString receipt;
    // The receipt is composed before the transaction, because its text is stored with the sale
    // there and the same text is printed afterwards.
    for (const QString &line : AllVoidReceiptLines(receiptNo, SysSettings().Receipt.Receipt40ColOnLPT, idLines))
        receipt += line + S("\r\n");

    // The sale, its void record, its status, its activity row and the removal
    // of its lines are stored in one transaction: a failure leaves the sale
    // open as it was.
    {
        TDatabase &db = *h.Database();
        // A locker the sale holds is freed with the void, on the stock
        // database: both or neither.
        std::optional<TSaleWrite> write;
        // The stock database joins the write only when the sale holds a locker, so an ordinary
        // void depends on the front database alone.
        if (HeaderText(Sale, "SALES_LOCKER").trimmed().isEmpty())
            write.emplace(Sale, std::initializer_list<TDatabase *>{&db}, TSaleWrite::TOnFailure::Keep);
        else
            write.emplace(Sale, std::initializer_list<TDatabase *>{&db, &payment::ConnectedDb("dbGavStk")},
                          TSaleWrite::TOnFailure::Keep);
        lines.CheckBrowseMode();
        // The sale has to be stored before the status procedure and the SQL below can find its
        // row; a new sale exists only in the dataset up to this point.
        write->WriteSale();
        const QVariantList key{store, TargetCtrNo, transNo};
        const QVariant paid = db.SelectValue(
            S("Select Sum(Pymt_ActPaid) From Pos_Payment Where Pymt_Store = ? and Pymt_CtrNo = ? and Pymt_TransNo = ?"),
            key);
        const double net = h.FieldByName(S("SALES_NETSALES"))->AsFloat();
        // What has been paid already is left out of the amount: a net of 100 with 30 paid is
        // recorded as 70. The sum over no payments is NULL, and then the whole net of 100 counts.
        const double voided = paid.isNull() ? net : net - paid.toDouble();
        Sale.ClearTaxExemptActions();
        WriteVoidRecord(code, desc, voided);
        if (dmFBackEnd) dmFBackEnd->ClearPromotion(store, TargetCtrNo, transNo, QString(), QString());
        if (Settings.NewSalesDisc && dmNewSalesDisc) dmNewSalesDisc->ClearSaleWork();
        Sale.FreeSaleLocker();
        TStoredProc &st = Sale.spSetStatus;
        st.ParamByName(S("ISTORE"))->SetAsString(store);
        st.ParamByName(S("ICTRNO"))->SetAsString(TargetCtrNo);
        st.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
        st.ParamByName(S("ISTATUS"))->SetAsString(code);
        st.ParamByName(S("ICOMPLETEFLG"))->SetAsString(QString());
        st.ExecProc();
        LogPermission(Sale, authoriser, S("VOIDAL"), desc);
        // The lines go by SQL, past the dataset, which still holds them until the next sale is
        // started.
        db.ExecSQL(S("Delete From Pos_SalesDtl Where sdtl_Store = ? and sdtl_CtrNo = ? and sdtl_TransNo = ?"), key);
        db.ExecSQL(S("Delete From Pos_SubDtl Where sd_Store = ? and sd_CtrNo = ? and sd_TransNo = ?"), key);
        // The void receipt is kept with the sale, which it completes.
        db.ExecSQL(S("Update Pos_Sales set SALES_COMPLETE = 'T', SALES_RCPT = coalesce(SALES_RCPT, '') || ? "
                     "Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?"),
                   {S("\r\n") + receipt, store, TargetCtrNo, transNo});
        write->Commit();
    }
    // The header as stored: voided and completed.
    h.Refresh();
    // Done after the commit, and only for a suspended sale.
    if (code == QLatin1String("SV")) Sale.UpdateSerialNoStatus(store, TargetCtrNo, S("SV"), transNo);

    // Printing waits for the commit, so a printer that fails cannot undo the void, and no receipt
    // comes out for a void that was rolled back.
    Sale.PrintAllVoidReceipt(receipt);

    Sale.StartNextSale();
    Sale.CurrentPromoter.clear();
    Sale.ReceiptPwpLinkId.clear();
    View.ClearOfferList();
    ShowCustomerDisplay(QString(), 0, 0);
    View.FocusEntry();
}

// With the BIR receipts on, Void All empties the sale but keeps it open
// with its numbers; no void receipt is printed.
void TSalesScreen::VoidAllBir(const QString &authoriser) {
    TTable &h = Sale.tblSales;
    TDataSet &lines = Sale.TblSalesDtl;
    // A sale that is empty already gets neither a record nor a log entry; only the focus returns
    // to the code field.
    if (!lines.IsEmpty()) {
        const QString store = HeaderText(Sale, "SALES_STORE");
        TargetTransNo = HeaderText(Sale, "SALES_TRANSNO");
        TargetCtrNo = HeaderText(Sale, "SALES_CTRNO");
        Sale.ExecChkPymt(store, TargetCtrNo, TargetTransNo.toInt());
        lines.CheckBrowseMode();
        // The net is read while the lines are still there, as it changes when they go.
        const double voided = h.FieldByName(S("SALES_NETSALES"))->AsFloat();
        {
            TTransaction tr(*h.Database());
            LogPermission(Sale, authoriser, S("VOIDAL"), S("ALL VOID"));
            for (lines.First(); !lines.Eof(); lines.Next()) {
                const QString type = lines.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
                if (IsGroupPromotion(type) && dmFBackEnd)
                    dmFBackEnd->ClearPromotion(store, TargetCtrNo, TargetTransNo.toInt(), type,
                                               lines.FieldByName(S("SDTL_DISCCODE"))->AsString());
                DeleteLineSubDtl();
            }
            if (Settings.NewSalesDisc && dmNewSalesDisc) dmNewSalesDisc->ClearSaleWork();
            WriteVoidRecord(S("AV"), S("ALL VOID"), voided);
            tr.Commit();
        }
        {
            // As in VoidItem, the lines leave only after the records are committed. The loop goes
            // back to the first line each time until none is left, so it does not depend on where
            // a deletion puts the cursor.
            TDisabledControls quiet(lines);
            while (!lines.IsEmpty()) {
                lines.First();
                lines.Delete();
            }
        }
        Sale.ResetSaleTax();
        View.ClearItemPictures();
        ShowCustomerDisplay(QString(), 0, 0);
    }
    View.FocusEntry();
}

// ---------------------------------------------------------------- new sale and tender

bool TSalesScreen::CanCloseSale() {
    // Gives true or throws, never false. No header, a completed sale and a status other than NS
    // all pass, and so does an open sale with a net of 0 or less, such as a refund; only a
    // positive net is stopped.
    TDataSet &h = Sale.tblSales;
    if (!h.Active() || (h.IsEmpty() && h.State() != TDataSetState::dsInsert)) return true;
    if (HeaderText(Sale, "SALES_COMPLETE") == QLatin1String("T") ||
        HeaderText(Sale, "SALES_STATUS") != QLatin1String("NS"))
        return true;
    if (h.FieldByName(S("SALES_NETSALES"))->AsFloat() > 0) throw EPosError(S("Incomplete Payment !"));
    return true;
}

bool TSalesScreen::NewSales() {
    TDataSet &h = Sale.tblSales;
    Sale.ClearTaxExemptActions();
    // The result is not needed: a sale that must be paid first leaves by the exception. The
    // question below is therefore reached only with a net of 0 or less.
    CanCloseSale();
    const bool open = h.State() == TDataSetState::dsInsert || h.State() == TDataSetState::dsEdit;
    if (open && HeaderText(Sale, "SALES_STATUS") == QLatin1String("NS") && !Sale.TblSalesDtl.IsEmpty()) {
        if (!ui::Confirm(S("Incomplete Transaction !") + S("\r\n") + S("Continue ?"))) return false;
        h.Cancel();
    }
    // A header already in insert state is kept as the new sale. After the Cancel above the state
    // is no longer insert, so a new sale is started.
    if (h.State() != TDataSetState::dsInsert) Sale.StartNextSale();
    View.FocusEntry();
    PwpActionChecked = false;
    Sale.ScreenView().SetPurchaseWithPurchase(false);
    return true;
}

void TSalesScreen::TenderKey(bool fromAction) {
    if (m_busy) return;
    // Read before the focus moves to the field. With anything typed, the key leaves the sale alone
    // and only the grid is switched off and on again.
    const QString typed = View.EntryText().trimmed();
    struct GridBack {
        ISalesScreenView &v;
        explicit GridBack(ISalesScreenView &view) : v(view) { v.SetGridEnabled(false); }
        ~GridBack() { v.SetGridEnabled(true); }
    } grid(View);
    View.FocusEntry();
    if (!typed.isEmpty()) return;

    auto tenderOn = [this](bool on) {
        TenderEnabled = on;
        View.SetTenderEnabled(on);
    };
    auto log = [](const QString &text) {
        if (dmFBackEnd) dmFBackEnd->WriteTenderLog(text);
    };
    tenderOn(false);
    // Switches the tender on again on every way out, an exception included. It is destroyed before
    // the grid's guard, so the tender is back first.
    struct TenderBack {
        std::function<void(bool)> on;
        ~TenderBack() { on(true); }
    } tenderBack{tenderOn};

    // Kept because the refund mode is switched off a few lines below, before the tender form
    // opens.
    RefundAtTender = Sale.RefundMode;
    log(S("=== SUBTOTAL: ") + HeaderText(Sale, "SALES_STORE") + S("/") + HeaderText(Sale, "SALES_CTRNO") + S("/") +
        HeaderText(Sale, "SALES_TRANSNO") + S(" [Total:") + HeaderText(Sale, "SALES_NETSALES") + S("]"));
    if (Sale.RefundMode) SetRefundMode(false, true);
    if (!BusyLabel.isEmpty()) {
        log(S("ABORT: ") + BusyLabel);
        return;
    }
    const QString status = HeaderText(Sale, "SALES_STATUS");
    if (status == QLatin1String("LO") || status == QLatin1String("LR")) {
        log(S("ABORT: ") + S("On Loan Not Allow For Tender !"));
        ui::ShowError(S("On Loan Not Allow For Tender !"));
        return;
    }
    EnterScreenFunction({S("Tender"), QString()}, fromAction);
    log(S("SALES: Checking ..."));
    TScreenTenderCheck hooks(Sale);
    TTenderCheckSettings check = TTenderCheckSettings::Read(*SysSettings().Paths.KelvIniFile);
    if (!CheckSalesBeforeTender(Sale, check, hooks)) {
        log(S("SALES: Checking Failed"));
        return;
    }
    log(S("SALES: Checking Passed"));
    // The sales value discounts are applied after the check has passed and before the form opens,
    // so the cashier is paid on the reduced total.
    if (Settings.NewSalesDisc) {
        log(S("SALES VALUE DISC: Start"));
        Promotions.SalesValueDiscounts();
        log(S("SALES VALUE DISC: Done"));
    }
    log(S("PAYMENT: Screen"));
    TIniFile printerDrv(SysSettings().Paths.AppPath + S("PrinterDrv.ini"));
    TenderFormOpen = true;
    bool concluded = false;
    try {
        concluded = View.ShowTenderForm();
    } catch (...) {
        TenderFormOpen = false;
        throw;
    }
    TenderFormOpen = false;
    printerDrv.WriteString(S("SETTINGS"), S("PRINT_IN_USE"), S("F"));
    if (!concluded) {
        // The sale can come back from the form without lines, and its offers then no longer apply.
        if (Sale.TblSalesDtl.IsEmpty()) View.ClearOfferList();
        log(S("==== Payment CANCELLED ===="));
        return;
    }
    // Refund mode is off after a concluded payment, whatever happened while the form was open, so
    // the next sale starts as an ordinary one.
    SetRefundMode(false, false);
    if (Sale.TblSalesDtl.IsEmpty()) View.ClearOfferList();
    log(S("==== Payment COMPLETED ===="));
}

// ---------------------------------------------------------------- scale

void TSalesScreen::GetWeight(bool fromAction) {
    if (!Settings.UseWeighingScale) return;
    EnterScreenFunction({S("Get Weight"), QString()}, fromAction);
    const TScaleSettings scale =
        SysSettings().Paths.KelvIniFile ? TScaleSettings::Read(*SysSettings().Paths.KelvIniFile) : TScaleSettings{};
    // Takes the progress text away again even when reading the scale throws.
    struct ProgressScope {
        ISalesScreenView &v;
        explicit ProgressScope(ISalesScreenView &view) : v(view) { v.ShowProgress(S("... Getting Weight...")); }
        ~ProgressScope() { v.ShowProgress(QString()); }
    } progress(View);
    const QString weight = ReadScaleWeight(scale);
    // The star makes the weight the quantity of the next entry: with "1.235*" in the field, typing
    // 4801 gives "1.235*4801", which CodeOfEntry divides into weight and code.
    View.SetEntryText(weight + S("*"));
    ui::Beep();
}

// ---------------------------------------------------------------- show and close

void TSalesScreen::Trace(const QString &line) { WriteCloseTrace(line); }

void TSalesScreen::Show() {
    // A header in insert state is a sale already begun, so showing the screen again keeps it.
    if (Sale.tblSales.State() != TDataSetState::dsInsert) {
        // A sale a stop left with money on it comes back before a new one.
        Sale.ResumeUnfinishedSale();
        Sale.StartNextSale();
    }
    ShowCashierAndShift();
}

void TSalesScreen::ShowCashierAndShift() {
    const QString user = SysUtil ? SysUtil->UserID : QString();
    const QString shiftCode = SysUtil ? SysUtil->ShiftCode : QString();
    QString shift;
    if (dmFBackEnd) {
        TDatabase &app = dmFBackEnd->dbGavAppData;
        CashierName = app.SelectValue(S("Select M_DESC from MAS_USER Where M_CODE = ?"), {user}).toString();
        if (Settings.AutoShiftRunning) {
            // The shift after the one closed last; the first when none was.
            const QString closed =
                SysSettings().Paths.KelvIniFile
                    ? SysSettings().Paths.KelvIniFile->ReadString(S("EOS"), S("EOS_SHIFT_CLOSED"), QString())
                    : QString();
            TQuery q(S("qryShift"));
            q.DatabaseName = S("dbGavApp");
            q.SetSQL(S("Select M_CODE from MAS_SHIFT Order by M_CODE"));
            q.Open();
            q.First();
            // With shifts A, B and C, a closed A leads to B. After C there is no next one, so Last
            // keeps C. When the closed shift is not found the cursor stays on the first, A.
            if (q.Locate(S("M_CODE"), closed)) q.Next();
            if (q.Eof() && !q.IsEmpty()) q.Last();
            shift = q.IsEmpty() ? QString() : q.FieldByName(S("M_CODE"))->AsString();
        } else {
            shift = app.SelectValue(S("Select M_DESC from MAS_SHIFT Where M_CODE = ?"), {shiftCode}).toString();
        }
    }
    ShowCustomerDisplay(S("*"), 0, 0);
    View.ShowLoginDetails(CashierName.left(16), SysUtil ? SysUtil->StoreCode : QString(),
                          SysUtil ? SysUtil->CounterCode : QString(), shift.left(16));
    if (Settings.ReceiveAmountWhenShiftLogin) {
        const QVariant sum = Sale.tblSales.Database()->SelectValue(
            S("Select Sum(PySumm_Total) from Pos_Paysumm Where Pysumm_Store = ? and PySumm_CtrNo = ? and "
              "PySumm_Shift = ? and PySumm_Code = ? and PySumm_OperID = ?"),
            {SysUtil ? SysUtil->StoreCode : QString(), SysUtil ? SysUtil->CounterCode : QString(), shiftCode, S("RA"),
             user});
        // No matching row gives a NULL sum, which reads as 0, so the amount is asked for until a
        // positive one is recorded for this cashier and shift.
        if (!(sum.toDouble() > 0)) View.ReceiveAmount();
    }
}

bool TSalesScreen::CloseQuery(bool stopping) {
    Trace(S("qry1 )check can close"));
    if (Sale.UseOnlineStock && !Sale.StkThreadsIdle()) {
        // Refusing keeps the screen open while stock is still being deducted. Agreeing still waits
        // for the threads to end before the close goes on.
        if (!ui::Confirm(S("Deducting Stock In Progress !") + S("\r\n") + S("Terminate ?"))) return false;
        Sale.WaitForStkThreads();
    }
    Trace(S("qry2 )check Pos Logout"));
    if (!stopping && !CheckFunctionAccess(S("POSLGO"), S("POS Logout"), false)) return false;
    Trace(S("1 )Check is that any sales Item"));
    TDataSet &h = Sale.tblSales;
    bool canClose = false;
    const bool open = h.State() == TDataSetState::dsInsert || h.State() == TDataSetState::dsEdit;
    if (open && !Sale.TblSalesDtl.IsEmpty()) {
        // In BIR mode a sale with lines cannot be voided by closing the screen; it has to be
        // finished first. A stop request passes this and voids the sale below.
        if (Sale.Settings.EnableBir && !stopping) {
            ui::ShowError(S("Incomplete Payment !"));
            return false;
        }
        const QString rcpt = Sale.DisplayReceiptNo(h.FieldByName(S("SALES_RCPTNO"))->AsInteger());
        if (!stopping && !ui::Confirm(S("Void Receipt No. ") + rcpt + S(" ?"))) return false;
        ClosingMark = true;
        try {
            VoidAll(!stopping);
        } catch (const EAbort &) {
            // The mark is taken back only when the void is aborted, since the screen then stays
            // open.
            ClosingMark = false;
            return false;
        }
        // VoidAll can also return without voiding, for instance when the cashier answers Cancel.
        // An open header that still has lines shows this and keeps the screen open.
        canClose = !(h.State() != TDataSetState::dsBrowse && !Sale.TblSalesDtl.IsEmpty());
    } else {
        // CanCloseSale reports an unpaid sale by throwing, so the refusal is caught here and shown
        // as a message.
        try {
            canClose = CanCloseSale();
        } catch (const EPosError &e) {
            // A stop request leaves a sale with money on it as it is stored:
            // it comes back, with its payments, at the next start.
            if (!stopping) {
                ui::ShowError(e.Message());
                return false;
            }
            canClose = true;
        }
    }
    Trace(S("2 )Add Audit String into Electronic Audit Roll"));
    // The logout is logged only when the screen may really close; a refused close leaves no entry.
    if (canClose && dmFBackEnd) {
        const QString user = SysUtil ? SysUtil->UserID : QString();
        dmFBackEnd->WriteTovLog(S("Logout From Point Of Sales") + S("-") + user);
        dmFBackEnd->WriteAuditRoll(S("Logout From Point Of Sales"));
        Sale.WritePluSalesLog(S("#") + HeaderText(Sale, "SALES_TRANSNO") + S(" FormCloseQuery -> CanClose=TRUE"));
    }
    return canClose;
}

void TSalesScreen::Close() {
    Trace(S("2a )Start Close"));
    // A sale never stored gives back the locker it took.
    if (Sale.tblSales.State() == TDataSetState::dsInsert) {
        try {
            Sale.FreeSaleLocker();
        } catch (const std::exception &e) {
            // The screen closes all the same; the cashier learns the locker
            // is still marked in use.
            ui::ShowError(QString::fromUtf8(e.what()));
        }
    }
    try {
        NewSales();
    } catch (const std::exception &) {
        // The close goes on: an unfinished sale was voided by the close
        // query, or a stop left it stored with its money.
    }
    Sale.WritePluSalesLog(S("#") + HeaderText(Sale, "SALES_TRANSNO") +
                          S(" FormClose -> New_Sales -> lRemoveUnComplete_PartialData"));
    Trace(S("2b )Disable Timer"));
    Trace(S("2c )Check PWP enable"));
}

} // namespace screen
