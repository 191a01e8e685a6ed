// Purchase with purchase: the active band of an item, the with-purchase
// lines, the entitlement of what was taken and the checks of a void.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace {

// Throws when the module is absent, so callers can use the returned reference without a null check
// of their own.
TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    return *dmFCustomer;
}

const QString kOverLimit = QStringLiteral("Over Purchase With Purchase Quantity Limit !");

// Whether a line of the item carries the PWP code; the current line stays.
bool HasPwpLine(TDataSet &lines, const QString &pwpCode, const QString &pluLinkId) {
    TDisabledControls quiet(lines, true);
    for (lines.First(); !lines.Eof(); lines.Next())
        if (lines.FieldByName(S("SDTL_PLULINKID"))->AsString() == pluLinkId &&
            lines.FieldByName(S("SDTL_WITHPURCHASE"))->AsString().trimmed() == pwpCode.trimmed())
            return true;
    return false;
}

} // namespace

void TdmKELV::EnsureWithPurchaseTable() {
    // The field list is set once and the data set is created only while inactive, so repeated
    // calls keep the rows already booked. M_QTY holds what has been taken and M_LIMITQTY how much
    // may be.
    if (cdsWithPurchase.FieldDefs.empty())
        cdsWithPurchase.FieldDefs = {{S("M_CODE"), TFieldType::ftString, 10},
                                     {S("M_PLUCODE"), TFieldType::ftString, 30},
                                     {S("M_PLULINKID"), TFieldType::ftString, 56},
                                     {S("M_LEVEL"), TFieldType::ftString, 6},
                                     {S("M_QTY"), TFieldType::ftFloat},
                                     {S("M_LIMITQTY"), TFieldType::ftFloat},
                                     {S("M_PRICE"), TFieldType::ftFloat}};
    if (!cdsWithPurchase.Active()) cdsWithPurchase.CreateDataSet();
}

bool TdmKELV::FindPwpOffer(const QString &pluLinkId, const QString &level, int &limitQty, double &price,
                           QString &code) {
    // The item's own level offer wins over purchase with purchase.
    if (Settings.PromotionPriorityOffer == 1 && LevelPriceHasOffer) {
        // All three outputs are reset, so a caller that reads them despite the false result finds
        // no offer.
        limitQty = 0;
        price = 0;
        code.clear();
        return false;
    }
    return Customer().FindPwpOffer(pluLinkId, level, limitQty, price, code);
}

// Sells the whole units as separate lines of one, because the code is decided unit by unit. With
// AllowMultiPwpReceipt, units carry the code until the limit is reached. Without it, one unit
// holds the offer for the receipt and ReceiptPwpLinkId remembers its item.
void TdmKELV::AddPwpItemLines(const QString &pwpCode, const TStockItem &item, int limitQty, double qty) {
    const QString &pluLinkId = item.PluLinkId;
    const double entered = qty;
    // The limit is tested on the full entered quantity, because after the split a whole unit's
    // line shows only 1.
    RefuseQtyOverLineLimit(entered, false);
    // 2.5 gives two units and a rest of 0.5; -2 gives no units and a rest of -2, sold as a single
    // line. Zero gives neither and adds nothing.
    const int units = entered >= 1 ? int(std::trunc(entered)) : 0;
    // What lies beyond the whole units (a fraction, or a quantity below one)
    // is sold all the same, as one line outside the offer.
    const double rest = entered - units;
    // Read once, before the loop: i already counts the units added here, so a count refreshed on
    // each turn could count them twice. With a limit of 3 and 1 taken, units 1 and 2 get the code
    // and unit 3 does not.
    const int taken = Settings.AllowMultiPwpReceipt ? OfferList.CountOf(S("PWP"), pluLinkId) : 0;
    for (int i = 1; i <= units; ++i) {
        QString code;
        bool receiptItem = false;
        if (Settings.AllowMultiPwpReceipt) {
            if (i <= limitQty - taken) code = pwpCode;
        } else if (ReceiptPwpLinkId.isEmpty()) {
            ReceiptPwpLinkId = pluLinkId;
            // Remembers that this unit made the claim, so the two resets below never clear a claim
            // made by an earlier unit or call. Once a claim is cleared, the next unit of the loop
            // may try for it again.
            receiptItem = true;
            code = pwpCode;
        }
        try {
            AddItemLine(item, 1, S("F"), code, 0, 0, true, true);
        } catch (...) {
            if (receiptItem) ReceiptPwpLinkId.clear();
            throw;
        }
        // A unit that the line's own checks left without the code (below
        // cost, minimum price, a discount that wins) has not used up the
        // receipt's offer.
        if (receiptItem && !HasPwpLine(TblSalesDtl, pwpCode, pluLinkId)) ReceiptPwpLinkId.clear();
    }
    // A difference within 1e-9 counts as rounding residue and adds no line.
    if (std::fabs(rest) > 1e-9) {
        AddItemLine(item, rest, S("F"), QString(), 0, 0, true, true);
    }
}

// Reads one row, the first in M_PRICEFROM order, and joins price, starting amount and quantity: 5,
// 50 and 2 come back as 5|50|2. No row gives an empty string. The query object is shared with
// ReadPwpItem, so it is closed before its SQL changes and again after reading.
QString TdmKELV::GetPwpPriceBands(const QString &pwpCode, const QString &pluLinkId, const QString &level) {
    TQuery &q = Customer().qrytemp;
    q.Close();
    q.SetSQL(QStringLiteral(
        " Select MAS_PURCHASE_AMOUNT.M_CODE, M_DATEACTIVE, M_DATEFROM, M_DATETO,  M_TIMEACTIVE, M_TIMEFROM, M_TIMETO, "
        "M_QTY,   M_PRICEFROM, M_PRICE  from MAS_PURCHASE_AMOUNT INNER JOIN Mas_Stock_Purc_Amt "
        " ON MAS_PURCHASE_AMOUNT.m_code = Mas_Stock_Purc_Amt.m_code "
        " where Mas_Stock_Purc_Amt.m_code = :code and Mas_Stock_Purc_Amt.m_PlulinkID = :link "
        " and Mas_Stock_Purc_Amt.m_Level = :lvl Order by M_PRICEFROM "));
    q.ParamByName(S("code"))->SetAsString(pwpCode);
    q.ParamByName(S("link"))->SetAsString(pluLinkId);
    q.ParamByName(S("lvl"))->SetAsString(level);
    q.Open();
    QString bands;
    if (!q.IsEmpty())
        bands = q.FieldByName(S("M_PRICE"))->AsString() + S("|") + q.FieldByName(S("M_PRICEFROM"))->AsString() +
                S("|") + q.FieldByName(S("M_QTY"))->AsString();
    q.Close();
    return bands;
}

std::optional<TdmKELV::TPwpItem> TdmKELV::ReadPwpItem(const QString &pwpCode, const QString &pluLinkId,
                                                      const QString &level) {
    TQuery &q = Customer().qrytemp;
    q.Close();
    q.SetSQL(QStringLiteral(" Select * from Mas_Stock_Purc_Amt where m_Code = :code and m_PlulinkID = :link "
                            " and m_Level = :lvl"));
    q.ParamByName(S("code"))->SetAsString(pwpCode);
    q.ParamByName(S("link"))->SetAsString(pluLinkId);
    q.ParamByName(S("lvl"))->SetAsString(level);
    q.Open();
    // Stays empty when no row matches, which lets the caller tell a missing item from one priced
    // at zero. The values are copied out before the query closes.
    std::optional<TPwpItem> item;
    if (!q.IsEmpty())
        item = TPwpItem{RoundAmount(m_sysSettings.Formats.AmtDecimals,
                                    Currency::FromDouble(q.FieldByName(S("M_PRICE"))->AsFloat())),
                        q.FieldByName(S("M_QTY"))->AsFloat()};
    q.Close();
    return item;
}

// Besides returning the price, this books qty in cdsWithPurchase, so each call counts against the
// limit. The quiet flag silences a missing code or item but not an exceeded limit. The booking
// relies on ShowErrorAndAbort not coming back.
double TdmKELV::GetPwpPurchasePrice(const QString &pwpCode, const QString &pluCode, bool quiet, double qty,
                                    const QString &level, const QString &pluLinkId) {
    if (pwpCode.trimmed().isEmpty() && !quiet)
        ShowErrorAndAbort(QStringLiteral("Purchase With Purchase Condition Not Match !") + S("\r\n") +
                          QStringLiteral("Code May Be Remove or Not Active !"));
    const std::optional<TPwpItem> item = ReadPwpItem(pwpCode, pluLinkId, level);
    if (!item) {
        if (!quiet) ShowErrorAndAbort(QStringLiteral("Purchase With Purchase Item Not Found !"));
        return 0;
    }
    const double price = item->price.ToDouble();
    const double limit = item->limitQty;

    EnsureWithPurchaseTable();
    TMemTable &e = cdsWithPurchase;
    auto f = [&](const char *name) { return e.FieldByName(S(name)); };
    if (e.Locate(S("M_PLULINKID"), pluLinkId)) {
        // An existing row is judged by the limit stored at its first booking, not the one just
        // read. With limit 3 and 2 taken, one more passes and makes 3; the next would need 4 and
        // is refused.
        if (f("M_LIMITQTY")->AsFloat() < f("M_QTY")->AsFloat() + qty) ShowErrorAndAbort(kOverLimit);
        e.Edit();
        f("M_QTY")->SetAsFloat(f("M_QTY")->AsFloat() + qty);
        e.Post();
    } else {
        if (qty > limit) ShowErrorAndAbort(kOverLimit);
        e.Append();
        f("M_CODE")->SetAsString(pwpCode);
        f("M_PLUCODE")->SetAsString(pluCode);
        f("M_PLULINKID")->SetAsString(pluLinkId);
        f("M_LEVEL")->SetAsString(level);
        f("M_QTY")->SetAsFloat(qty);
        f("M_LIMITQTY")->SetAsFloat(limit);
        f("M_PRICE")->SetAsFloat(price);
        e.Post();
    }
    return price;
}

// Reverses a booking made by GetPwpPurchasePrice. Without a matching row nothing happens. The row
// remains even when its quantity drops to zero, so its stored limit applies to the next purchase.
void TdmKELV::DeductPwpQty(const QString &pwpCode, const QString &pluLinkId, double qty, const QString &level) {
    EnsureWithPurchaseTable();
    TMemTable &e = cdsWithPurchase;
    if (!e.Locate(S("M_CODE;M_PLULINKID;M_LEVEL"), {pwpCode, pluLinkId, level})) return;
    e.Edit();
    e.FieldByName(S("M_QTY"))->SetAsFloat(e.FieldByName(S("M_QTY"))->AsFloat() - qty);
    e.Post();
}

// Tests the current sale line without changing the booked quantity. Lines without a code, or
// without a booking at the sale's price level, pass. With 2 taken and a limit of 3, voiding a line
// of -2 would give 4 and is refused.
void TdmKELV::CheckPwpVoid() {
    if (!TblSalesDtl.Active() || TblSalesDtl.IsEmpty()) return;
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const QString code = l("SDTL_WITHPURCHASE")->AsString().trimmed();
    if (code.isEmpty()) return;
    EnsureWithPurchaseTable();
    TMemTable &e = cdsWithPurchase;
    if (!e.Locate(S("M_CODE;M_PLULINKID;M_LEVEL"),
                  {code, l("SDTL_PLULINKID")->AsString(), tblSales.FieldByName(S("SALES_PRICELVL"))->AsString()}))
        return;
    // Taking back a line of negative quantity raises what was taken.
    if (e.FieldByName(S("M_QTY"))->AsFloat() - l("SDTL_QTY")->AsFloat() > e.FieldByName(S("M_LIMITQTY"))->AsFloat())
        ShowErrorAndAbort(QStringLiteral("Invalid Void Purchase With Purchase Item !"));
}

bool TdmKELV::LastLineIsPwp() {
    if (!TblSalesDtl.Active() || TblSalesDtl.IsEmpty()) return false;
    Progress().ShowStartLoad(QStringLiteral("Please Wait..."));
    // Closes the progress window on every way out, including an exception. The catch is needed
    // because an exception leaving a destructor would end the program.
    struct CloseProgress {
        ISaleProgress &progress;
        ~CloseProgress() {
            try {
                progress.ShowStartLoad(QString());
            } catch (const std::exception &) {
                // Only the window closes; the answer is already given.
            }
        }
    } closeProgress{Progress()};
    // Declared after closeProgress and so destroyed before it: the line position is put back
    // first, then the window closes. The return value is worked out before either happens.
    TDisabledControls quiet(TblSalesDtl, true);
    TblSalesDtl.Last();
    return !TblSalesDtl.FieldByName(S("SDTL_WITHPURCHASE"))->AsString().trimmed().isEmpty();
}
