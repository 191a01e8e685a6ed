// Posting a sale line: its discount in money, its net, the price controls
// with their supervisor overrides, sales person and commission, line tax and
// online-stock row; the sale's totals from all lines; the lines' field
// events and the small operations on the current line.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace {

// Section name under which the posting looks up the "PROMOTER ORDER" setting.
const QString kFront = QStringLiteral("FRONT POS SETTING");

// A percent of an amount, in ten-thousandths.
Currency Percent(double pcn, Currency amount) { return Currency::FromDouble(pcn / 100.0 * amount.ToDouble()); }
// Exact match: case counts and spaces are not trimmed, so a padded field value does not compare
// equal.
bool Is(const QString &v, const char *text) { return v == QLatin1String(text); }
// Writes up to 15 significant digits with a decimal point whatever the user's locale, and drops
// trailing zeros: 2.50 becomes "2.5".
QString NumberText(double v) { return QString::number(v, 'g', 15); }

} // namespace

// ---------------------------------------------------------------- posting

void TdmKELV::AbortLinePost() {
    // Common exit for a refused post. In edit or insert state the line's promotion traces are
    // taken back first, then the edit is cancelled. That order matters: the transaction number,
    // discount type, discount code and item link are read from the very record that Cancel throws
    // away.
    const auto st = TblSalesDtl.State();
    if (st == TDataSetState::dsEdit || st == TDataSetState::dsInsert) {
        auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
        if (dmFBackEnd)
            dmFBackEnd->ClearPromotion(CounterStore(), CounterCode(), l("SDTL_TRANSNO")->AsInteger(),
                                       l("SDTL_DISCTYPE")->AsString(), l("SDTL_DISCCODE")->AsString());
        if (Is(l("SDTL_MIXMATCH")->AsString(), "T"))
            Promotions().RemoveOffer(l("SDTL_PLULINKID")->AsString(), S("MNM"));
        if (!l("SDTL_WITHPURCHASE")->AsString().isEmpty())
            Promotions().RemoveOffer(l("SDTL_PLULINKID")->AsString(), S("PWP"));
        TblSalesDtl.Cancel();
    }
    // Tender is switched on again whatever state the lines were in, and before Abort, since
    // nothing after Abort runs.
    TenderEnabled(true);
    // Callers rely on this not returning: they have no return of their own after AbortLinePost, so
    // a normal return would let the refused line go on being posted.
    Abort();
}

// Works out the discount d and the net n in local variables, runs the refusals on them, and only
// then fills in net, commission, number, tax and the online-stock row. Changes made to the line
// before a refusal are undone by the Cancel in AbortLinePost, so steps that write outside the line
// belong after the last refusal.
void TdmKELV::TblSalesDtlBeforePost() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const bool bir = Settings.EnableBir;
    // Must come before the percent and type are read, so that the locals below see the line as the
    // clearing left it.
    if (!IsPercentInRange(l("SDTL_DISCBYPCN")->AsFloat())) ClearLineDiscount();
    const double pcn = l("SDTL_DISCBYPCN")->AsFloat();
    const QString type = l("SDTL_DISCTYPE")->AsString();
    const Currency qty = Currency::FromDouble(l("SDTL_QTY")->AsFloat());
    const Currency price = l("SDTL_SELLPRICE")->AsCurrency();
    const Currency gross = qty * price;
    const QString tax1 = l("SDTL_TAX1STATUS")->AsString();
    const bool exempt = FlagIsOn(tax1, 10, 8), zeroRated = FlagIsOn(tax1, 10, 10);
    // The exempt total is only filled where an included tax was split off;
    // a tax added on top leaves the whole line exempt.
    const Currency exemptTot =
        l("SDTL_TAXEXEMPT1TOT")->AsCurrency() != Currency() ? l("SDTL_TAXEXEMPT1TOT")->AsCurrency() : gross;
    // A line the promotion engine wrote keeps the money it was given: its
    // percentage is only what that money comes to, rounded.
    const bool engineLine = l("SDTL_SURVEY5")->AsInteger() > 0 && !Is(l("SDTL_DISCCODE")->AsString(), "PERIOD");
    // DP, CP and PP go by their percentage, PO only when the engine did not write the line. With
    // any other type the money in SDTL_DISCBYMNY is the discount and a percentage is ignored.
    const bool percentType = Is(type, "DP") || (Is(type, "PO") && !engineLine) || Is(type, "CP") || Is(type, "PP");

    // The discount in money.
    Currency d;
    // The money already on the line stands: 5.00 typed as an amount stays 5.00 whatever the
    // quantity.
    if (pcn == 0 || !percentType) {
        d = l("SDTL_DISCBYMNY")->AsCurrency();
    } else if (bir && !Is(type, "PO")) {
        if (exempt) {
            d = Percent(pcn, exemptTot);
            l("SDTL_DISCBYMNY")->SetAsCurrency(d);
        } else if (zeroRated) {
            d = Percent(pcn, l("SDTL_TAXABLEAMT2")->AsCurrency());
            l("SDTL_DISCBYMNY")->SetAsCurrency(d);
        } else if (l("SDTL_TAXABLEAMT1")->AsCurrency() != Currency()) {
            // Two figures on purpose: d, on the gross, lowers the net, while the field stores the
            // percent of the taxable base. With gross 112, taxable amount 100 and 10 percent, d is
            // 11.20 and the net 100.80, but 10.00 is stored.
            d = Percent(pcn, gross);
            const Currency taxable = l("SDTL_TAXABLEAMT1")->AsCurrency();
            // A '3' as fifth character of the tax status means the rate is divided out of the
            // taxable amount first: 112 at 12 percent gives a base of 100. A status shorter than
            // five characters counts as not '3' and is never indexed.
            const Currency base =
                QString(tax1.size() >= 5 ? tax1.at(4) : QChar()) != QLatin1String("3")
                    ? taxable
                    : Currency::FromDouble(taxable.ToDouble() * 100.0 / (100.0 + l("SDTL_TAX1PCN")->AsFloat()));
            l("SDTL_DISCBYMNY")->SetAsCurrency(Percent(pcn, base));
        } else {
            d = Percent(pcn, gross);
            l("SDTL_DISCBYMNY")->SetAsCurrency(d);
        }
    } else {
        d = Percent(pcn, gross);
        l("SDTL_DISCBYMNY")->SetAsCurrency(d);
    }

    // The net.
    Currency n;
    // Outside a PERIOD offer the net is the base less d. With the BIR setting on, zero-rated and
    // exempt lines start from their own amounts instead of the gross.
    if (!Is(l("SDTL_DISCCODE")->AsString(), "PERIOD")) {
        if (bir && zeroRated)
            n = l("SDTL_TAXABLEAMT2")->AsCurrency() - d;
        else if (bir && exempt)
            n = exemptTot - d;
        else
            n = gross - RoundAmount(2, d);
    } else {
        // For a PERIOD line SDTL_PROFIT carries the offer's unit price, and d is not used. Three
        // at 10.00 with an offer of 8.00 give a discount of 6.00 and a net of 24.00.
        const Currency offer = l("SDTL_PROFIT")->AsCurrency();
        l("SDTL_DISCBYMNY")->SetAsCurrency(qty * (price - offer));
        n = qty * offer;
        if (bir && exempt) n = exemptTot;
        if (bir && zeroRated) n = l("SDTL_TAXABLEAMT2")->AsCurrency();
    }
    // From here on the checks, the cost and the commission use the rounded net.
    n = Rounded(n);

    // Position 1 of the function status lets a line through at zero price and also exempts it from
    // the cost and minimum price checks below.
    const bool foc = FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 1);
    if (Settings.NotAllowZeroPrice && price == Currency() && !foc) {
        ShowErrorDlg(QStringLiteral("Error"), QStringLiteral("Cannot Sell Item With Zero Selling Price !"));
        AbortLinePost();
    }
    if (RefundMode)
        l("SDTL_FUNCSTATUS")->SetAsString(SetFlagChar(l("SDTL_FUNCSTATUS")->AsString(), 40, 2, QLatin1Char('1')));

    // What the cost is compared with.
    Currency c = n;
    // c serves the cost comparison alone; the net itself is not changed. When the sale's tax
    // status has '3' in fifth place and the setting asks for it, the tax is taken out: a net of
    // 106 at 6 percent is compared as 100. The rate comes from the line under the India GST
    // setting, otherwise from the sale header.
    const QString saleTax1 = tblSales.FieldByName(S("SALES_TAX1STATUS"))->AsString();
    const double rate =
        Settings.EnableIndiaGst ? l("SDTL_TAX1PCN")->AsFloat() : tblSales.FieldByName(S("SALES_TAX1PCN"))->AsFloat();
    if (Settings.MessageSellingBelowCostExclGst && rate > 0 && saleTax1.size() >= 5 &&
        saleTax1.at(4) == QLatin1Char('3'))
        c = Currency::FromDouble(n.ToDouble() * 100.0 / (100.0 + rate));

    // Refunds skip this whole block: cost, not-for-sale and minimum price checks apply to sales
    // only. The user group floor further down applies to both.
    if (!RefundMode) {
        // Consignment-flagged lines ("T") are left out because their unit cost is derived from the
        // net further down, so comparing the two would mean nothing.
        const bool costChecked = !foc && qty > Currency() && !Is(l("SDTL_ITEMTYPE")->AsString(), "SI") &&
                                 Is(l("SDTL_CONS_FLAG")->AsString(), "F");
        const Currency costTotal = qty * l("SDTL_UNITCOST")->AsCurrency();
        // Information only, and silent while a subtotal discount is being spread over the lines.
        // The refusal further down does not depend on either setting.
        if (costChecked && !SpreadingSubtotalDisc && Settings.MessageSellingBelowCost && costTotal > c)
            ui::ShowInfo(QStringLiteral("Item Selling Below Unit Cost !"));
        const QString itemStatus = LineItem ? LineItem->Status : QString();
        // Tested on insert only, so a line already in the sale can still be edited after its item
        // got this status.
        if (FlagIsOn(itemStatus, 20, 7) && TblSalesDtl.State() == TDataSetState::dsInsert) {
            ShowErrorDlg(QStringLiteral("Error"), QStringLiteral("Item Not For Sales !"));
            AbortLinePost();
        }
        if (costChecked && costTotal > c) {
            // Without position 4 set the line is refused outright with a warning; with it, the
            // BELCOS access check decides. refuse starts out true, so the line passes only on an
            // access that was granted.
            const bool mayOverride = FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 4);
            bool refuse = true;
            if (!mayOverride)
                ui::ShowWarning(QStringLiteral("Cannot Sell Item Below Unit Cost !"));
            else
                refuse = !CheckFunctionAccess(S("BELCOS"), QStringLiteral("Selling Below Unit Cost"), false);
            if (refuse) AbortLinePost();
        }
        // The access check stands last in the condition so that it is only reached when the net
        // really is too low: two pieces with a minimum of 5.00 and a net of 9.00 compare 10.00
        // with 9.00 and ask. This compares the net n, not the tax-reduced c.
        if (!foc && qty > Currency() && !Is(l("SDTL_ITEMTYPE")->AsString(), "SI") &&
            qty * l("SDTL_MIN_PRICE")->AsCurrency() > n &&
            !CheckFunctionAccess(S("BLWPRI"), QStringLiteral("Selling Below Minimum Price"), false))
            AbortLinePost();
    }

    // Remembered for TblSalesDtlAfterPost, which runs when the table has already left insert
    // state.
    LineWasInserted = TblSalesDtl.State() == TDataSetState::dsInsert;
    const QString status = l("SDTL_STATUS")->AsString();
    // LO and LR lines are stored with a net of zero, but n keeps its value, and the floor check,
    // the consignment cost and the commission below still work from it.
    l("SDTL_NETPRICE")->SetAsCurrency(Is(status, "LO") || Is(status, "LR") ? Currency() : n);

    if (CheckUserPriceControl() && UserFloorPrice > Currency()) {
        const double q = l("SDTL_QTY")->AsFloat();
        // A zero quantity would divide by zero; it yields a unit price of zero instead, which
        // cannot pass a floor above zero.
        const Currency unit = q == 0 ? Currency() : Rounded(Currency::FromDouble(n.ToDouble() / q));
        if (!(unit > UserFloorPrice)) {
            ShowErrorDlg(QStringLiteral("Error"), QStringLiteral("Unit Price Below Then User Group Price Level !"));
            AbortLinePost();
        }
    }

    // Unit cost of a consignment line is what remains of the unit net after the rate: net 200 for
    // 2 pieces at rate 30 gives 100 each and a cost of 70. A zero net leaves the cost as it was.
    if (n != Currency() && Is(l("SDTL_CONS_FLAG")->AsString(), "T")) {
        const double q = l("SDTL_QTY")->AsFloat();
        const double unitNet = q == 0 ? 0 : n.ToDouble() / q;
        l("SDTL_UNITCOST")
            ->SetAsCurrency(
                RoundAmount(m_sysSettings.Formats.CostDecimals,
                            Currency::FromDouble((100.0 - l("SDTL_CONS_RATE")->AsFloat()) / 100.0 * unitNet)));
    }

    // Sales person and commission.
    const bool promotionLine = FlagIsOn(l("SDTL_FUNCSTATUS")->AsString(), 40, 9);
    // With order 2 the current sales person replaces whatever the line had. The next statement has
    // to follow it, or a promotion line would get the person back.
    if (KelvInt(kFront, S("PROMOTER ORDER"), 0) == 2) l("SDTL_PROMOTERID")->SetAsString(CurrentPromoter);
    if (promotionLine && Settings.NoPromoterForPromotionItem) l("SDTL_PROMOTERID")->SetAsString(QString());
    const QString promoter = l("SDTL_PROMOTERID")->AsString();
    // Becomes true only when the person was found and may earn on this line. Otherwise the block
    // after the lookup clears person, commission and type together, so no half-filled set is left.
    bool kept = false;
    if (!promoter.isEmpty() && dmFCustomer && dmFCustomer->FindPromoter(promoter)) {
        TTable &p = dmFCustomer->TblPromoter;
        const QString commType = p.FieldByName(S("M_COMMTYPE"))->AsString();
        // On a promotion line only commission type F earns, and not even that when the setting
        // bars sales persons from promotion items.
        if (promotionLine && (Settings.NoPromoterForPromotionItem || !Is(commType, "F"))) {
            l("SDTL_COMMISSION")->SetAsFloat(0);
            l("SDTL_COMMTYPE")->SetAsString(S("N"));
        } else {
            kept = true;
            l("SDTL_COMMTYPE")->SetAsString(commType);
            if (Is(commType, "F")) {
                l("SDTL_COMMISSION")->SetAsFloat(p.FieldByName(S("M_COMMISSION"))->AsFloat());
            } else if (Is(commType, "I")) {
                // qrytemp belongs to the customer module and is shared, so it is closed before its
                // SQL is changed, and closed again once both values are copied out.
                TQuery &q = dmFCustomer->qrytemp;
                q.Close();
                q.SetSQL(QStringLiteral("Select m_Commission, m_Status from Mas_Stock where m_PluLinkID = :link"));
                q.ParamByName(S("link"))->SetAsString(l("SDTL_PLULINKID")->AsString());
                q.Open();
                const double itemComm = q.IsEmpty() ? 0 : q.FieldByName(S("M_COMMISSION"))->AsFloat();
                const QString itemStatus = q.IsEmpty() ? QString() : q.FieldByName(S("M_STATUS"))->AsString();
                q.Close();
                double comm = itemComm;
                // With position 3 on, the item's commission is money per piece and is turned into
                // a percent of the line net. Two pieces at 5.00 on a net of 100 give 2 * (5 / 100
                // * 100) = 10 percent, which is 10.00 again. A sale whose net is below the
                // commission earns nothing, and a zero net gives 0 rather than a division by zero.
                if (FlagIsOn(itemStatus, 20, 3)) {
                    if (!RefundMode && qty > Currency() && n.ToDouble() < itemComm)
                        comm = 0;
                    else
                        comm = n == Currency() ? 0 : qty.ToDouble() * (itemComm / n.ToDouble() * 100.0);
                }
                l("SDTL_COMMISSION")->SetAsFloat(comm);
            }
        }
    }
    if (!kept) {
        l("SDTL_PROMOTERID")->SetAsString(QString());
        l("SDTL_COMMISSION")->SetAsFloat(0);
        l("SDTL_COMMTYPE")->SetAsString(S("N"));
    }

    // An edited line keeps its number. NextSeqNo itself moves on in TblSalesDtlAfterPost, so a
    // refused post uses up no number.
    if (l("SDTL_SEQNO")->IsNull()) l("SDTL_SEQNO")->SetAsInteger(NextSeqNo);
    l("SDTL_DATETIME")->SetAsDateTime(Clock::Now());
    // Taken from the stored field, not from d: for a taxed BIR line the two differ, as does a
    // PERIOD line's, whose money was set with the net.
    l("SDTL_DISCAMT")->SetAsCurrency(Rounded(l("SDTL_DISCBYMNY")->AsCurrency()));

    // Runs once discount and net are on the line, and ahead of the online-stock copy.
    CalcLineTax();

    // Takes an already discounted line out of later subtotal discounts. It must precede the
    // online-stock row, which copies this flag.
    if (l("SDTL_DISCAMT")->AsCurrency() > Currency() && Settings.SubDiscOnDiscountedItem && !bir)
        l("SDTL_DISCOUNTABLE")->SetAsString(S("F"));

    // The sequence number is the row index, so posting an edited line again overwrites its own
    // row. Room is checked before anything is written.
    if (UseOnlineStock) {
        const int row = l("SDTL_SEQNO")->AsInteger();
        CheckOnlineStkRoom(row, TblSalesDtl,
                           QStringLiteral("Not Enough Memory Allocation For Items !") + QLatin1Char('\n') +
                               QStringLiteral("Please Enlarge The Size On POS Setup !"));
        // The order is the column order of the array, and the ninth column is deliberately blank.
        // A new value has to go in at its column's place, or all later ones shift.
        const QString values[TOnlineStkArray::kColumns] = {l("SDTL_STORE")->AsString(),
                                                           l("SDTL_CTRNO")->AsString(),
                                                           l("SDTL_TRANSNO")->AsString(),
                                                           l("SDTL_SEQNO")->AsString(),
                                                           l("SDTL_PLULINKID")->AsString(),
                                                           l("SDTL_PLUNO")->AsString(),
                                                           l("SDTL_STK_LINKCODE")->AsString(),
                                                           l("SDTL_ITEMTYPE")->AsString(),
                                                           QString(),
                                                           NumberText(l("SDTL_QTY")->AsFloat()),
                                                           NumberText(l("SDTL_UNITCOST")->AsFloat()),
                                                           l("SDTL_DISCOUNTABLE")->AsString(),
                                                           NumberText(l("SDTL_DISCAMT")->AsFloat()),
                                                           NumberText(l("SDTL_NETPRICE")->AsFloat()),
                                                           Clock::Now().date().toString(QStringLiteral("MM/dd/yyyy")),
                                                           NumberText(l("SDTL_DISCSUBTOTAL")->AsFloat())};
        for (int c = 0; c < TOnlineStkArray::kColumns; ++c) OnlineStk.SetLine(row, c, values[c]);
    }

    // For NM and CS items with serial numbers, the sub-detail rows tied to this line by
    // SDTL_DTLLINK are passed the line's selling price, since it may have changed since they were
    // entered.
    if (Is(l("SDTL_STK_SN")->AsString(), "T") &&
        (Is(l("SDTL_ITEMTYPE")->AsString(), "NM") || Is(l("SDTL_ITEMTYPE")->AsString(), "CS"))) {
        spEditSubDtl.ParamByName(S("ITYPE"))->SetAsInteger(1);
        spEditSubDtl.ParamByName(S("ISTORE"))->SetAsString(CounterStore());
        spEditSubDtl.ParamByName(S("ICTRNO"))->SetAsString(CounterCode());
        spEditSubDtl.ParamByName(S("ITRANSNO"))->SetAsInteger(l("SDTL_TRANSNO")->AsInteger());
        spEditSubDtl.ParamByName(S("IDTLLINK"))->SetAsString(l("SDTL_DTLLINK")->AsString());
        spEditSubDtl.ParamByName(S("IPRICE"))->SetAsFloat(Rounded(price).ToDouble());
        spEditSubDtl.ExecProc();
    }
}

// For a new line the promotions go first, as they may change the sale further. When
// PostLinePromotions returns true, the totals and the refund log are not done a second time here.
void TdmKELV::TblSalesDtlAfterPost() {
    bool recalculated = false;
    if (LineWasInserted) {
        const int seq = TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
        NextSeqNo = std::max(NextSeqNo + 1, seq + 1);
        recalculated = PostLinePromotions();
    }
    if (!recalculated) {
        RecalcSaleTotals();
        LogRefundLine();
    }
    // Cleared so that the flag does not outlive this post.
    LineWasInserted = false;
    TenderEnabled(true);
}

void TdmKELV::RecalcSaleTotals() {
    // Does nothing unless header and lines are both open, since the figures are read from one and
    // written to the other.
    if (!tblSales.Active() || !TblSalesDtl.Active()) return;
    const TLineSums sums = SumLines();
    PutHeaderInEdit();
    // The sale's gross is the sum of the line nets, so line discounts are already out of it;
    // SALES_SUMDISCBYMNY carries them separately.
    tblSales.FieldByName(S("SALES_GROSS"))->SetAsCurrency(sums.net);
    tblSales.FieldByName(S("SALES_QTY"))->SetAsFloat(sums.qty);
    tblSales.FieldByName(S("SALES_SUMDISCBYMNY"))->SetAsCurrency(sums.disc);
    // Line taxes are written only when there is a header record to take them. CalcSaleTax follows,
    // after the new gross and line taxes are in place.
    if (!(tblSales.State() == TDataSetState::dsBrowse && tblSales.IsEmpty())) PutLineTaxes(sums);
    CalcSaleTax();
    // A percent off the subtotal (a member's discount) follows the lines as
    // they change, so that the net on the screen is what the tender charges:
    // the tender's check brings the same two figures up to date again. An
    // amount given stays, and while the discount's shares are being put on
    // the lines the header keeps the discount they add up to.
    TField *subtotalPcn = tblSales.FieldByName(S("SALES_SUBTOTALDISCPCN"));
    if (subtotalPcn->AsFloat() != 0 && !SpreadingSubtotalDisc && !SubtotalDiscIsAmount()) {
        // The discountable amount is refreshed first because the percent is to be applied to the
        // lines as they are now.
        UpdateDiscountableAmt();
        UpdateNet(subtotalPcn);
    }
}

void TdmKELV::TblSalesDtlCalcFields() {
    // Display fields derived from the stored ones; nothing here changes the line itself.
    TblSalesDtl.FieldByName(S("DiscAmt"))
        ->SetAsCurrency(Rounded(TblSalesDtl.FieldByName(S("SDTL_DISCBYMNY"))->AsCurrency()));
    TblSalesDtl.FieldByName(S("NetPrice"))->SetAsCurrency(TblSalesDtl.FieldByName(S("SDTL_NETPRICE"))->AsCurrency());
}

void TdmKELV::TblSalesDtlFilterRecord(bool &accept) {
    // Lines numbered 10000 and above are filtered out: 9999 is accepted, 10000 is not.
    accept = TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger() < 10000;
}

void TdmKELV::TblSalesDtlBeforeCancel() {
    // Every Cancel of the line comes through here, also those of AbortLinePost and the quantity
    // events, and drops the sub-detail rows noted under the line's key. An empty key means there
    // are none to drop.
    if (LineKey.isEmpty()) return;
    DeleteSubDtl(S("VITEM"), LineKeyStore, LineKey, LineKeyTransNo.toInt(), LineKeyCtrNo);
}

// ---------------------------------------------------------------- field events

void TdmKELV::TblSalesDtlSDTL_DISCBYPCNChange() {
    // Shows the discount money as soon as the percent changes; TblSalesDtlBeforePost computes it
    // again when the line is posted. Two at 15.00 with 10 percent show 3.00. A null percent or a
    // type that does not go by percent leaves the money alone.
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    if (l("SDTL_DISCBYPCN")->IsNull()) return;
    const QString type = l("SDTL_DISCTYPE")->AsString();
    if (!(Is(type, "DP") || Is(type, "PO") || Is(type, "CP") || Is(type, "PP"))) return;
    const double pcn = l("SDTL_DISCBYPCN")->AsFloat();
    const Currency gross = Currency::FromDouble(l("SDTL_QTY")->AsFloat()) * l("SDTL_SELLPRICE")->AsCurrency();
    Currency base = gross;
    if (Settings.EnableBir && !Is(type, "PO")) {
        if (FlagIsOn(l("SDTL_TAX1STATUS")->AsString(), 10, 8))
            base = l("SDTL_TAXEXEMPT1TOT")->AsCurrency() != Currency() ? l("SDTL_TAXEXEMPT1TOT")->AsCurrency() : gross;
        else if (l("SDTL_TAXABLEAMT1")->AsCurrency() != Currency())
            base = l("SDTL_TAXABLEAMT1")->AsCurrency();
    } else {
        // The posting computes the percent of quantity times price; the line
        // shows the same amount meanwhile.
        base = gross;
    }
    // A field can only be written in edit or insert state, so a line being browsed is put into
    // edit first.
    if (TblSalesDtl.State() == TDataSetState::dsBrowse) TblSalesDtl.Edit();
    l("SDTL_DISCBYMNY")->SetAsCurrency(Rounded(Percent(pcn, base)));
}

void TdmKELV::TblSalesDtlSDTL_QTYValidate() {
    RefuseQtyOverLineLimit(TblSalesDtl.FieldByName(S("SDTL_QTY"))->AsFloat(), true);
}

void TdmKELV::RefuseQtyOverLineLimit(double qty, bool cancelLine) {
    // 99999.99 itself is still accepted; 100000 is refused.
    if (!(qty > 99999.99)) return;
    const QString text = QStringLiteral("Invalid Quantity For ") + FormatFloat(m_sysSettings.Formats.QtyPicture, qty);
    // Cancelled before the message so that the refused quantity is already gone while the message
    // is open. Abort then stops the caller, so nothing after this call runs.
    if (cancelLine) TblSalesDtl.Cancel();
    ui::ShowInfo(text);
    Abort();
}

void TdmKELV::TblSalesDtlSDTL_QTYChange() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const auto cancelIfEditing = [this] {
        const auto st = TblSalesDtl.State();
        if (st == TDataSetState::dsEdit || st == TDataSetState::dsInsert) TblSalesDtl.Cancel();
    };
    // A mix and match line's price rests on its quantity within the offer, so the edit is
    // cancelled and stopped before remark or serial numbers are touched.
    if (Is(l("SDTL_MIXMATCH")->AsString(), "T")) {
        ui::ShowInfo(QStringLiteral("Quantity can not be change for Mix && Match Item !"));
        cancelIfEditing();
        Abort();
    }
    const QString type = l("SDTL_ITEMTYPE")->AsString();
    // A packaging line's remark is the list of its sub-items at the new
    // quantity; any other line keeps the remark the cashier typed.
    if (IsPackagingItem(type)) {
        QStringList packaging =
            LoadPackagingItems(type, l("SDTL_PLULINKID")->AsString(), TblSalesDtl, l("SDTL_QTY")->AsFloat());
        // With printing off the list is emptied, not left out: the remark is still overwritten,
        // with an empty text.
        if (!PrintPackagingItemOnReceipt) packaging.clear();
        l("SDTL_REMARK")->SetAsString(packaging.join(QLatin1Char('\n')));
    }
    if (Is(l("SDTL_STK_SN")->AsString(), "T") && (Is(type, "NM") || Is(type, "CS"))) {
        // Serial numbers are only taken while online stock is in use; otherwise the change is
        // given up before any sub-detail row is added.
        if (!UseOnlineStock) {
            ShowErrorDlg(QStringLiteral("Error"), QStringLiteral("Serial Number Can Not Use For Off Line Method !"));
            cancelIfEditing();
            Abort();
        }
        // The sub-detail rows are added before the entry screen opens, which is given the same
        // SDTL_DTLLINK to work on.
        AddLineSubDtl(type, l("SDTL_SEQNO")->AsInteger(),
                      dmFCustomer ? static_cast<TDataSet &>(dmFCustomer->qryBlank) : static_cast<TDataSet &>(qryBlank),
                      TblSalesDtl, 0);
        // Chooses the code shown with the item: 0 is the PLU number, 1 the barcode, any other
        // value the ALU.
        const int dc = Settings.DefaultCode;
        const QString code = dc == 0   ? l("SDTL_PLUNO")->AsString()
                             : dc == 1 ? l("SDTL_BARCODE")->AsString()
                                       : l("SDTL_ALU")->AsString();
        ScreenView().EnterSerialNumbers(l("SDTL_DTLLINK")->AsString(), l("SDTL_SHORTDESC")->AsString(), code,
                                        type + QStringLiteral("I"));
    }
}

// ---------------------------------------------------------------- small operations

bool TdmKELV::IsPromotionLine() {
    const QString type = TblSalesDtl.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
    // The empty test is needed because contains() is true for an empty string, which would make
    // every undiscounted line a promotion line.
    return !type.isEmpty() && QStringLiteral("PW,MB,BX,QP,QD").contains(type);
}

void TdmKELV::CheckNotPromotionLine() {
    // Guard to call before a discount function: it returns normally when the line is no promotion
    // line or the setting permits it, and otherwise leaves through Abort.
    if (IsPromotionLine() && Settings.NoDiscountForPromotionItem) {
        ShowErrorDlg(QStringLiteral("Error"), QStringLiteral("Function Not Allow For Promotion Item !"));
        Abort();
    }
}

bool TdmKELV::IsLastLine() {
    if (TblSalesDtl.IsEmpty()) return false;
    TDisabledControls quiet(TblSalesDtl, true);
    // Read before Last() moves the cursor, otherwise the last line would be compared with itself.
    // An empty table answers false.
    const int current = TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
    TblSalesDtl.Last();
    return current == TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
}

void TdmKELV::SetLinesPromoter(const QString &code) {
    TDisabledControls quiet(TblSalesDtl);
    for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
        // These lines are skipped because posting them would blank the sales person again.
        if (FlagIsOn(TblSalesDtl.FieldByName(S("SDTL_FUNCSTATUS"))->AsString(), 40, 9) &&
            Settings.NoPromoterForPromotionItem)
            continue;
        TblSalesDtl.Edit();
        TblSalesDtl.FieldByName(S("SDTL_PROMOTERID"))->SetAsString(code);
        // Each Post goes through the full posting, so price checks, commission and totals are
        // redone for every line, and a refusal there ends the loop part way.
        TblSalesDtl.Post();
    }
}

void TdmKELV::SetSaleFuncFlag(int position, QChar value) {
    // The header has to be in edit state before its field is written. The other positions of the
    // status are kept.
    PutHeaderInEdit();
    TField *f = tblSales.FieldByName(S("SALES_FUNCSTATUS"));
    f->SetAsString(SetFlagChar(f->AsString(), 40, position, value));
}

void TdmKELV::ResetSaleTax() {
    PutHeaderInEdit();
    // Fills the whole width of the field with '0', or ten characters if the field reports no size.
    auto zeros = [](TField *f) { return QString(f->Size() > 0 ? f->Size() : 10, QLatin1Char('0')); };
    TField *func = tblSales.FieldByName(S("SALES_FUNCSTATUS"));
    // This clears every function flag of the sale, not only those to do with tax; flags that must
    // survive have to be set again with SetSaleFuncFlag afterwards.
    func->SetAsString(zeros(func));
    for (int n = 1; n <= 4; ++n) {
        TField *st = tblSales.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(n));
        st->SetAsString(zeros(st));
        for (const QString &f : {QStringLiteral("SALES_TAX%1PCN"), QStringLiteral("SALES_TAXEXEMPT%1"),
                                 QStringLiteral("SALES_TAXEXEMPT%1TOT")})
            tblSales.FieldByName(f.arg(n))->SetAsFloat(0);
    }
    tblSales.FieldByName(S("SALES_TAXAMT"))->SetAsFloat(0);
}

bool TdmKELV::SaleHasTaxExempt() {
    Currency sum;
    for (int n = 1; n <= 4; ++n)
        sum += tblSales.FieldByName(QStringLiteral("SALES_TAXEXEMPT%1TOT").arg(n))->AsCurrency();
    // True as soon as the four exempt totals add up to something other than zero.
    return sum != Currency();
}

// The leading :: picks the free function; without it the method would call itself endlessly.
bool TdmKELV::UserHasRight(const QString &functionCode) { return ::UserHasRight(functionCode); }

void TdmKELV::ClearPromotionWork() {
    // Without the back-end module or an open sale there is no key to delete by.
    if (!dmFBackEnd || !tblSales.Active()) return;
    // The sales value kinds are one letter ("D", "P"); the quantity
    // promotions' two-letter rows of the sale and every other counter's rows
    // stay.
    try {
        dmFBackEnd->DBGavo.ExecSQL(
            QStringLiteral("Delete From PRCS_PROMOTION Where PM_STORE = ? and PM_CTRNO = ? and PM_TRANSNO = ? "
                           "and CHAR_LENGTH(TRIM(PM_PROMTYPE)) < 2"),
            {tblSales.FieldByName(S("SALES_STORE"))->AsString(), tblSales.FieldByName(S("SALES_CTRNO"))->AsString(),
             tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger()});
    } catch (const EDatabaseError &e) {
        // A database error is shown and goes no further, so the caller carries on with the rows
        // still in place.
        ui::ShowError(QString::fromUtf8(e.what()));
    }
}

// A key that is not there reads as an empty string.
QString TdmKELV::ReadKelvIni(const QString &section, const QString &key) { return KelvString(section, key, QString()); }
