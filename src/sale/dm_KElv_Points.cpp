// Point redemption: the lines of tblPointDtl (status "RD") through which a
// customer exchanges points for items, their checks against the customer's
// point balance and the running totals the redemption screen reads.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

bool Is(const QString &v, const char *text) { return v == QLatin1String(text); }
QString NumberText(double v) { return QString::number(v, 'g', 15); }
// Points are compared as money is, so 40 + 60 is exactly 100.
Currency Pts(double v) { return Currency::FromDouble(v); }

// The loaded customer's field, null when no customer module or field is there.
TField *CustomerField(const char *name) {
    // Null covers a missing module, a closed customer query and an absent field alike.
    // RedeemablePoints turns null into a balance of 0, while RecalcRedemptionTotals leaves the
    // available points alone.
    if (!dmFCustomer || !dmFCustomer->qryCustomer.Active()) return nullptr;
    return dmFCustomer->qryCustomer.FindField(S(name));
}

} // namespace

// Posting a line runs the BeforePost checks, then AfterPost advances the sequence and sums the
// lines. A quantity change fires earlier, while the line is still being edited, so sub-items and
// serial numbers are handled before the point check.
void TdmKELV::WirePointEvents() {
    tblPointDtl.OnNewRecord = [this](TDataSet *) { tblPointDtlNewRecord(); };
    tblPointDtl.BeforePost = [this](TDataSet *) { tblPointDtlBeforePost(); };
    tblPointDtl.AfterPost = [this](TDataSet *) { tblPointDtlAfterPost(); };
    tblPointDtl.BeforeDelete = [this](TDataSet *) { tblPointDtlBeforeDelete(); };
    tblPointDtl.AfterDelete = [this](TDataSet *) { tblPointDtlAfterDelete(); };
    // The fields are made again each time the view opens.
    tblPointDtl.AfterOpen = [this](TDataSet *) {
        tblPointDtl.FieldByName(S("SDTL_QTY"))->OnChange = [this](TField *) { tblPointSDTL_QtyChange(); };
    };
}

void TdmKELV::tblPointDtlNewRecord() {
    auto l = [this](const char *f) { return tblPointDtl.FieldByName(S(f)); };
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    l("SDTL_CTRNO")->SetAsString(h("SALES_CTRNO")->AsString());
    l("SDTL_TRANSNO")->SetAsInteger(h("SALES_TRANSNO")->AsInteger());
    l("SDTL_BARCODE")->SetAsString(S("1"));
    l("SDTL_STATUS")->SetAsString(S("RD"));
    for (const char *f : {"SDTL_DISCBYPCN", "SDTL_DISCBYMNY", "SDTL_DISCAMT", "SDTL_CHANGEPRC"}) l(f)->SetAsFloat(0);
    l("SDTL_STORE")->SetAsString(CounterStore());
    // The number is only borrowed here. NextSeqNo moves on after the post of an inserted line, so
    // a cancelled line leaves no gap.
    l("SDTL_SEQNO")->SetAsInteger(NextSeqNo);
    l("SDTL_SELLPRICE")->SetAsFloat(0);
    l("SDTL_NETPRICE")->SetAsFloat(0);
    l("SDTL_COMMTYPE")->SetAsString(S("N"));
    // Runs after store, counter, transaction and sequence number are filled in, the four values
    // LoadPackagingItems also makes a line key from.
    SetLineKey(tblPointDtl);
    l("SDTL_DTLLINK")->SetAsString(LineKey);
    l("SDTL_ALTBARCODE")->SetAsString(QString());
}

// Gives the balance as a number and, in shown, as the text for the refusal message. Only the CRM
// path can return no value, when its text is empty or not numeric. A CRM text of "1,250" is parsed
// as 1250 while shown keeps the comma.
std::optional<double> TdmKELV::RedeemablePoints(QString &shown) {
    if (Settings.CrmOn) {
        shown = CrmLastPoint.trimmed();
        const QString digits = QString(shown).remove(QLatin1Char(','));
        if (digits.isEmpty() || !IsFloatText(digits)) return std::nullopt;
        return ParseAmount(digits);
    }
    // With no customer loaded the balance is 0, so a first line that costs points is refused as
    // over the limit.
    const TField *point = CustomerField("Point");
    const double balance = point ? point->AsFloat() : 0;
    shown = NumberText(balance);
    return balance;
}

void TdmKELV::tblPointDtlBeforePost() {
    auto l = [this](const char *f) { return tblPointDtl.FieldByName(S(f)); };
    // Code after a refusal relies on Abort not returning: the balance is dereferenced straight
    // after its null check. The line is cancelled first, so no half-checked edit stays open.
    const auto refuse = [this](const QString &message) {
        ui::ShowInfo(message);
        if (Editing(tblPointDtl)) tblPointDtl.Cancel();
        Abort();
    };

    // Must be read before SDTL_TOTPOINT is overwritten below. If the running total is 100 with
    // this line at 40, raising the line to 60 projects 60 + 100 - 40 = 120.
    const double oldPoints = l("SDTL_TOTPOINT")->AsFloat();
    const double qty = l("SDTL_QTY")->AsFloat();
    const double linePoints = l("SDTL_POINT")->AsFloat() * qty;
    l("SDTL_TOTPOINT")->SetAsFloat(linePoints);
    l("SDTL_DATETIME")->SetAsDateTime(Clock::Now());
    l("SDTL_NETPRICE")->SetAsCurrency(Rounded(Currency::FromDouble(qty * l("SDTL_SELLPRICE")->AsFloat())));

    // Noted now because the dataset has left the insert state by the time AfterPost runs, and
    // AfterPost needs to tell a new line from an edited one.
    PointLineInserted = tblPointDtl.State() == TDataSetState::dsInsert;
    if (l("SDTL_SEQNO")->IsNull()) l("SDTL_SEQNO")->SetAsInteger(NextSeqNo);

    // Written as a negated test so that a quantity that is not a number is refused along with zero
    // and negatives.
    if (!(qty > 0)) refuse(QStringLiteral("Invalid Quantity !"));

    // The running total covers every posted line, this one's old points
    // included.
    const Currency projected = Pts(linePoints) + Pts(RedeemPointTotal) - Pts(oldPoints);
    QString shown;
    const std::optional<double> balance = RedeemablePoints(shown);
    if (!balance)
        refuse(QStringLiteral("The point balance reported by the CRM is not a number: \"%1\".\n"
                              "The points cannot be redeemed.")
                   .arg(shown));
    // Spending the exact balance is allowed; only a projection above it is refused.
    if (projected > Pts(*balance)) refuse(QStringLiteral("Over Point Limit :") + shown);

    // The sequence number doubles as the row number in the online-stock array, which is how
    // tblPointDtlBeforeDelete finds the same row again.
    const int row = l("SDTL_SEQNO")->AsInteger();
    CheckOnlineStkRoom(
        row, tblPointDtl,
        QStringLiteral("Not Enough Memory Allocation For Items !\r\nPlease Enlarge The Size On POS Setup !"));
    if (UseOnlineStock) {
        // Values go in by position. The delete handler later writes its marker over column 0 and
        // the transaction number into column 2, so this order must hold.
        const QString values[TOnlineStkArray::kColumns] = {l("SDTL_STORE")->AsString(),
                                                           l("SDTL_CTRNO")->AsString(),
                                                           l("SDTL_TRANSNO")->AsString(),
                                                           l("SDTL_SEQNO")->AsString(),
                                                           l("SDTL_PLULINKID")->AsString(),
                                                           l("SDTL_PLUNO")->AsString(),
                                                           l("SDTL_STK_LINKCODE")->AsString(),
                                                           l("SDTL_ITEMTYPE")->AsString(),
                                                           QString(),
                                                           NumberText(qty),
                                                           NumberText(l("SDTL_UNITCOST")->AsFloat()),
                                                           S("F"),
                                                           S("0"),
                                                           S("0"),
                                                           Clock::Now().date().toString(QStringLiteral("MM/dd/yyyy")),
                                                           S("0")};
        for (int c = 0; c < TOnlineStkArray::kColumns; ++c) OnlineStk.SetLine(row, c, values[c]);
    }
}

void TdmKELV::tblPointDtlAfterPost() {
    if (PointLineInserted) {
        const int seq = tblPointDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
        // Never moves backwards and always passes the posted number: with NextSeqNo at 5, a line
        // numbered 5 gives 6 and a line numbered 8 gives 9.
        NextSeqNo = std::max(NextSeqNo + 1, seq + 1);
    }
    PointLineInserted = false;
    PointLinePosted();
    RecalcRedemptionTotals();
}

// Works before the delete because the sequence and transaction numbers can only be read while the
// line is still current.
void TdmKELV::tblPointDtlBeforeDelete() {
    if (UseOnlineStock) {
        const int row = tblPointDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
        if (row >= 1 && row <= OnlineStk.MaxItems()) {
            const QString trans = tblPointDtl.FieldByName(S("SDTL_TRANSNO"))->AsString();
            // The whole row is blanked first, then the marker and transaction number are put back;
            // the other order would wipe them.
            for (int c = 0; c < TOnlineStkArray::kColumns; ++c) OnlineStk.SetLine(row, c, QString());
            OnlineStk.SetLine(row, 0, S("DELETE"));
            OnlineStk.SetLine(row, 2, trans);
        }
        RemoveLineSubDtl(row, S("VITEM"));
    }
    PutHeaderInEdit();
}

// Summing waits until the line is gone, so its points no longer count.
void TdmKELV::tblPointDtlAfterDelete() { RecalcRedemptionTotals(); }

// Rebuilds the totals from all lines instead of adjusting them, so edits and deletes need no
// separate arithmetic. With the view closed the totals become zero and the sale header is left
// untouched.
void TdmKELV::RecalcRedemptionTotals() {
    RedeemPointTotal = RedeemQtyTotal = RedeemNetTotal = 0;
    RedeemLineCount = 0;
    if (!tblPointDtl.Active()) return;
    Currency points, net;
    {
        TDisabledControls quiet(tblPointDtl, true);
        TField *tot = tblPointDtl.FieldByName(S("SDTL_TOTPOINT"));
        TField *qty = tblPointDtl.FieldByName(S("SDTL_QTY"));
        TField *linNet = tblPointDtl.FieldByName(S("SDTL_NETPRICE"));
        for (tblPointDtl.First(); !tblPointDtl.Eof(); tblPointDtl.Next()) {
            points += Pts(tot->AsFloat());
            RedeemQtyTotal += qty->AsFloat();
            net += linNet->AsCurrency();
            ++RedeemLineCount;
        }
    }
    RedeemPointTotal = points.ToDouble();
    RedeemNetTotal = net.ToDouble();
    PutHeaderInEdit();
    tblSales.FieldByName(S("SALES_QTY"))->SetAsFloat(RedeemQtyTotal);
    tblSales.FieldByName(S("SALES_NETSALES"))->SetAsCurrency(net);
    // Starts from the customer's own balance each time, so repeated calls do not subtract twice:
    // 500 points with 120 redeemed leaves 380.
    if (const TField *point = CustomerField("Point"))
        dmFCustomer->SetPointAvail((Pts(point->AsFloat()) - points).ToDouble());
}

void TdmKELV::tblPointSDTL_QtyChange() {
    auto l = [this](const char *f) { return tblPointDtl.FieldByName(S(f)); };
    CurrentItemType = l("SDTL_ITEMTYPE")->AsString();
    QStringList packaging;
    if (IsPackagingItem(CurrentItemType)) {
        // Called even when the listing is not printed, because it also writes the sub-details and
        // stock rows.
        packaging =
            LoadPackagingItems(CurrentItemType, l("SDTL_PLULINKID")->AsString(), tblPointDtl, l("SDTL_QTY")->AsFloat());
        if (!PrintPackagingItemOnReceipt) packaging.clear();
    }
    // Written for ordinary items too, which empties a listing left from an earlier value.
    l("SDTL_REMARK")->SetAsString(packaging.join(QLatin1Char('\n')));
    if (!Is(l("SDTL_STK_SN")->AsString(), "T")) return;
    if (!UseOnlineStock) {
        ShowErrorDlg(QStringLiteral("Error"), QStringLiteral("Serial Number Can Not Use For Off Line Method !"));
        if (Editing(tblPointDtl)) tblPointDtl.Cancel();
        Abort();
    }
    // Index 0 stands for the item itself; LoadPackagingItems numbers sub-items from 1. A blank
    // dataset is passed where a sub-item's row would go.
    AddLineSubDtl(CurrentItemType, l("SDTL_SEQNO")->AsInteger(),
                  dmFCustomer ? static_cast<TDataSet &>(dmFCustomer->qryBlank) : static_cast<TDataSet &>(qryBlank),
                  tblPointDtl, 0);
    const int dc = Settings.DefaultCode;
    const QString code = dc == 0   ? l("SDTL_PLUNO")->AsString()
                         : dc == 1 ? l("SDTL_BARCODE")->AsString()
                                   : l("SDTL_ALU")->AsString();
    ScreenView().EnterSerialNumbers(l("SDTL_DTLLINK")->AsString(), l("SDTL_SHORTDESC")->AsString(), code, S("NMI"));
}
