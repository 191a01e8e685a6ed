// The sales screen's line discounts: their actions, pick lists and dialogs,
// and the touch layout's function codes.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "payment/forms/frm_EntDlg.h"
#include "sale/dm_KElv.h"
#include "screen/ItemFunctions.h"
#include "screen/LineDiscounts.h"
#include "screen/SalesScreen.h"
#include "screen/TouchFunctionCodes.h"
#include "platform/data/LookupRoutines.h"
#include "platform/forms/LookupComp.h"

void TFrmKELV::WireLineDiscounts() {
    m_lineDiscounts = std::make_unique<screen::TLineDiscounts>(*m_screen, *this);

    // "Tax Exempt 1" exempts the current line (or marks the empty sale).
    // The BIR discounts, the item step and the promotion engine exempt a
    // line's VAT the same way: logged, with its right and the override.
    AddRunner(S("Tax Exempt 1"), [this] { TaxExempt1Action(); });

    screen::TLineDiscounts &d = *m_lineDiscounts;
    AddRunner(S("Discount (%)"), [&d] { d.Discount(true); });
    AddRunner(S("Discount (-)"), [&d] { d.DiscountAmount(true); });
    AddRunner(S("Vendor Voucher ( % )"), [&d] { d.VendorVoucherPcn(true); });
    AddRunner(S("Vendor Voucher  ( - )"), [&d] { d.VendorVoucherAmt(true); });
    AddRunner(S("Price Change"), [&d] { d.PriceChange(true); });
    AddRunner(S("Item Price Disc"), [&d] { d.ItemPriceDisc(true); });
    AddRunner(S("Free Of Charge"), [&d] { d.FreeOfCharge(true); });
    AddRunner(S("BIR SC/PWD Disc(%)"), [&d] { d.BirSpecialDisc(true); });
    AddRunner(S("BIR SC Disc(%)"), [&d] { d.BirSCDisc(true); });
    AddRunner(S("BIR PWD Disc(%)"), [&d] { d.BirPWDDisc(true); });
}

// A touch key runs its action the way the menu does, so the action's right,
// its enabled state and the screen's blocks hold for the key too.
void TFrmKELV::execFunction(const QString &code) {
    const QString caption = screen::TouchFunctionCaption(code);
    if (!caption.isEmpty()) RunAction(caption);
}

bool TFrmKELV::AskAmount(const QString &caption, const QString &prompt, QString &text, const QString &line1,
                         const QString &line2, const QString &line3) {
    return InputAmountDlg(caption, prompt, text, line1, line2, line3);
}

void TFrmKELV::TaxExempt1Action() { screen::TaxExempt(*m_screen, 1, true); }
