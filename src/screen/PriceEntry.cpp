/*
 * Turns what the cashier enters in the three line-price dialogs into changes on the current sales
 * line. The two entry classes take their figures from the line once, in the constructor, and
 * format them as text; Confirm later parses the typed amount, checks it and writes to whatever
 * line TblSalesDtl then stands on, so the table must not move in between. Free of charge has no
 * checks of its own: it fills the header remarks, prints if on-line printing is on, then clears
 * and posts the line in one go.
 */
#include "screen/PriceEntry.h"

#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/ReceiptReprint.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

const QString kInvalidAmount = S("Invalid Amount !");
const QString kEmptyEntry = S("Empty Entry Not Allow !");
const QString kTwoDecimals = S("#0.00");

TField *L(TdmKELV &sale, const char *field) { return sale.TblSalesDtl.FieldByName(S(field)); }

Currency Rounded(int decimals, double value) { return RoundAmount(decimals, Currency::FromDouble(value)); }

// The refusals both price dialogs share, in their order. The entry is
// parsed only after IsValidAmount has passed it.
TEntryResult CheckTypedAmount(const QString &text, double &value) {
    // Blank text is tested before IsValidAmount because the two end differently: an empty entry
    // keeps the dialog open for a retry, while text that is no amount closes it.
    if (text.trimmed().isEmpty()) {
        ui::ShowError(kEmptyEntry);
        return TEntryResult::Refused;
    }
    // It has told the cashier why.
    if (!IsValidAmount(text)) return TEntryResult::Cancelled;
    // ParseAmount can still throw EConvertError here; both Confirm methods catch it.
    value = ParseAmount(text);
    // Zero passes this check. The price dialog decides on it by its own setting, and in the item
    // price discount it stands for a discount of the whole total.
    if (value < 0) {
        ui::ShowError(kInvalidAmount);
        return TEntryResult::Refused;
    }
    return TEntryResult::Accepted;
}

void CancelLineEdit(TdmKELV &sale) {
    // Cancel runs only while the table is in edit, so this can also be called from an error path
    // after the edit has ended.
    if (Editing(sale.TblSalesDtl)) sale.TblSalesDtl.Cancel();
}

} // namespace

// ---------------------------------------------------------------- price dialog

TPriceEntry::TPriceEntry(TSalesScreen &screen, const QString &caption) : Caption(caption), m_screen(screen) {
    TdmKELV &sale = screen.Sale;
    // Rounded with the same decimals as the typed price in Confirm, so the two can be compared
    // exactly and a stored price with more decimals does not count as changed when the cashier
    // confirms it.
    PriceBefore = Rounded(SysSettings().Formats.AmtDecimals, L(sale, "SDTL_SELLPRICE")->AsFloat());
    PriceText = FormatFloat(SysSettings().Formats.AmtPicture, PriceBefore.ToDouble());
    Description = L(sale, "SDTL_SHORTDESC")->AsString();
}

// The caption is the only thing that tells the two uses of the dialog apart; with other wording
// the old price would no longer be recorded.
bool TPriceEntry::IsPriceChange() const { return Caption.compare(S("Price Change"), Qt::CaseInsensitive) == 0; }

TEntryResult TPriceEntry::Confirm(const QString &text) {
    TdmKELV &sale = m_screen.Sale;
    try {
        double value = 0;
        if (const TEntryResult r = CheckTypedAmount(text, value); r != TEntryResult::Accepted) return r;
        if (value == 0 && KelvBool(S("FRONT POS SETTING"), S("NO ZERO ENTRY FOR OPEN PRICE AND PRICE CHANGE"), true)) {
            ui::ShowError(S("Zero or Empty Entry Not Allow !"));
            return TEntryResult::Refused;
        }
        const Currency price = Rounded(SysSettings().Formats.AmtDecimals, value);
        // The line has to be in edit before a field is set; an edit that is already open is
        // carried on.
        EnsureEdit(sale.TblSalesDtl);
        L(sale, "SDTL_SELLPRICE")->SetAsCurrency(price);
        m_screen.ShowCustomerDisplay(Caption, price.ToDouble(), 0);
        // With 12.50 on the line and 10 typed, the line gets price 10.00, SDTL_CHANGEPRC 12.50 and
        // SDTL_CHANGEPRICE "T". Typing 12.5 again, or pricing an open item, leaves both of those
        // fields alone.
        if (IsPriceChange() && price != PriceBefore) {
            L(sale, "SDTL_CHANGEPRC")->SetAsCurrency(PriceBefore);
            L(sale, "SDTL_CHANGEPRICE")->SetAsString(S("T"));
        }
        return TEntryResult::Accepted;
    } catch (const EConvertError &) {
        // Text that IsValidAmount let through but that does not convert counts as a refusal, so
        // the dialog stays open.
        ui::ShowError(kInvalidAmount);
        return TEntryResult::Refused;
    }
}

// ---------------------------------------------------------------- item price discount

TItemPriceDiscEntry::TItemPriceDiscEntry(TSalesScreen &screen, const QString &caption)
    : Caption(caption), m_screen(screen) {
    TdmKELV &sale = screen.Sale;
    // Without the back end module the limit is 0, so a discount above 0 percent is refused.
    LimitPercent = dmFBackEnd ? dmFBackEnd->UserGroupDiscLimit(SysUtil ? SysUtil->UserGroup : QString()) : 0;
    Barcode = L(sale, "SDTL_BARCODE")->AsString();
    Description = L(sale, "SDTL_SHORTDESC")->AsString();

    m_sellPrice = Rounded(SysSettings().Formats.AmtDecimals, L(sale, "SDTL_SELLPRICE")->AsFloat()).ToDouble();
    m_qty = Rounded(SysSettings().Formats.QtyDecimals, L(sale, "SDTL_QTY")->AsFloat()).ToDouble();
    // The total is kept to two decimals whatever the amount decimals are, to match the two-decimal
    // texts. Confirm and PriceTyped both take the discount from this rounded figure.
    m_total = Rounded(2, m_qty * m_sellPrice).ToDouble();
    const double net = L(sale, "SDTL_NETPRICE")->AsFloat();

    PriceText = FormatFloat(kTwoDecimals, m_sellPrice);
    QuantityText = FormatFloat(SysSettings().Formats.QtyPicture, m_qty);
    TotalText = FormatFloat(kTwoDecimals, m_total);
    // A line without quantity has no net per unit; its price is the start.
    StartText = FormatFloat(kTwoDecimals, m_qty != 0 ? net / m_qty : m_sellPrice);
    DiscText = FormatFloat(kTwoDecimals, L(sale, "SDTL_DISCBYMNY")->AsFloat());
    NewTotalText = FormatFloat(kTwoDecimals, net);
}

// Only the two texts change here, the line itself is not touched. With 3 pieces at 10.00 the total
// is 30.00; typing 8 shows a discount of 6.00 and a new total of 24.00. A price above the sell
// price shows a negative discount until Confirm refuses it.
bool TItemPriceDiscEntry::PriceTyped(const QString &text) {
    if (text.trimmed().isEmpty()) return false;
    double price = 0;
    try {
        price = ParseAmount(text);
    } catch (const EConvertError &) {
        return false;
    }
    DiscText = FormatFloat(kTwoDecimals, m_total - m_qty * price);
    NewTotalText = FormatFloat(kTwoDecimals, m_qty * price);
    return true;
}

QString TItemPriceDiscEntry::FoundPercentText(double percent) {
    return S("  -> [") + FormatFloat(kTwoDecimals, percent) + S("%] found.");
}

TEntryResult TItemPriceDiscEntry::Confirm(const QString &text) {
    TdmKELV &sale = m_screen.Sale;
    try {
        double price = 0;
        if (const TEntryResult r = CheckTypedAmount(text, price); r != TEntryResult::Accepted) return r;
        // A price above the sell price would be a negative discount, which
        // no limit stops: that is a price change, with its own right.
        if (Currency::FromDouble(price) > Currency::FromDouble(m_sellPrice)) {
            ui::ShowError(kInvalidAmount);
            return TEntryResult::Refused;
        }
        const Currency disc = Rounded(2, m_total - m_qty * price);
        // The percentage is measured against the line's stored price and quantity, not the rounded
        // ones of the dialog. For 3 at 10.00 with 8 typed, the discount of 6.00 on 30.00 gives 20
        // percent.
        const double gross = L(sale, "SDTL_SELLPRICE")->AsFloat() * L(sale, "SDTL_QTY")->AsFloat();
        // Nothing to take a share of: no discount to speak of either.
        const double percent =
            gross != 0 ? Rounded(SysSettings().Formats.AmtDecimals, disc.ToDouble() * 100.0 / gross).ToDouble() : 0.0;

        EnsureEdit(sale.TblSalesDtl);
        L(sale, "SDTL_DISCOUNTABLE")->SetAsString(S("T"));
        L(sale, "SDTL_DISCCODE")->SetAsString(S("PLUOFF"));
        L(sale, "SDTL_DISCTYPE")->SetAsString(S("DA"));
        L(sale, "SDTL_DISCDESC")->SetAsString(S("ITEM PRICE DISC-"));
        L(sale, "SDTL_DISCBYMNY")->SetAsCurrency(disc);
        L(sale, "SDTL_DISCBYPCN")->SetAsFloat(percent);

        // A discount exactly at the limit passes. With a limit of 20, a typed 8 in the example
        // above is accepted, while 7.99 gives 6.03 or 20.1 percent and is refused. The fields are
        // already written at this point, so the edit is cancelled, which also drops changes
        // pending on the line from before the dialog.
        if (percent > LimitPercent) {
            ui::ShowError(DiscountOverLimitText(LimitPercent) + S("\n\r") + FoundPercentText(percent));
            CancelLineEdit(sale);
            return TEntryResult::Refused;
        }
        // Written only after the limit check, so refused attempts leave no entry. The log holds
        // the price as typed, not the rounded one.
        sale.WritePluSalesLog(S("#") + sale.tblSales.FieldByName(S("SALES_TRANSNO"))->AsString() +
                              S(" Item Price Discount - ") + L(sale, "SDTL_PLUNO")->AsString() + S(" -> ") +
                              QString::number(L(sale, "SDTL_QTY")->AsFloat(), 'g', 15) + S(" -> ") + text);
        m_screen.ShowCustomerDisplay(Caption, Rounded(SysSettings().Formats.AmtDecimals, price).ToDouble(), 0);
        return TEntryResult::Accepted;
    } catch (const EConvertError &) {
        ui::ShowError(kInvalidAmount);
        return TEntryResult::Refused;
    }
}

// ---------------------------------------------------------------- free of charge

void ConfirmFreeOfCharge(TSalesScreen &screen, const QStringList &remarks) {
    TdmKELV &sale = screen.Sale;
    TDataSet &header = sale.tblSales;
    TDataSet &lines = sale.TblSalesDtl;

    // The header takes the three remarks as typed, the line only the trimmed ones that are not
    // blank. A list shorter than three is fine, since value() gives an empty string for a missing
    // entry.
    QStringList given;
    for (int i = 0; i < 3; ++i)
        if (const QString r = remarks.value(i).trimmed(); !r.isEmpty()) given << r;

    EnsureEdit(header);
    for (int i = 0; i < 3; ++i) header.FieldByName(S("SALES_REMARK%1").arg(i + 1))->SetAsString(remarks.value(i));
    sale.ConcludedCtrNo = header.FieldByName(S("SALES_CTRNO"))->AsString();

    // Printed before the line is given away, so the paper shows the amount
    // taken back.
    if (screen.Settings.OnLinePrinting) {
        QStringList printed;
        sale.ComposeItemLines(printed, lines, S("-"));
        for (const QString &piece : OnlineTextPieces(QString(kFocPrintTitle), 40, printed))
            devices::PrintLineDirect(piece);
    }

    // An edit still open is settled first, so the edit that follows holds the give-away alone and
    // cancelling it does not undo earlier changes.
    lines.CheckBrowseMode();
    lines.Edit();
    try {
        for (const char *field : {"SDTL_DISCBYPCN", "SDTL_DISCBYMNY", "SDTL_DISCAMT", "SDTL_PREMIUM", "SDTL_SELLPRICE"})
            L(sale, field)->SetAsFloat(0);
        TField *flags = L(sale, "SDTL_FUNCSTATUS");
        // HandOnPwpOffer tests this same flag, position 1 of 40, to pass over free lines in its
        // price checks, so both places must keep the same position.
        flags->SetAsString(SetFlagChar(flags->AsString(), 40, 1, QLatin1Char('1')));
        if (!given.isEmpty()) {
            TField *remark = L(sale, "SDTL_REMARK");
            QString text = remark->AsString();
            for (const QString &r : given) text += r + QLatin1Char('\n');
            remark->SetAsString(text);
        }
        lines.Post();
    } catch (...) {
        // The line is put back before the error goes on, so no half-cleared record stays in edit.
        CancelLineEdit(sale);
        throw;
    }
}

} // namespace screen
