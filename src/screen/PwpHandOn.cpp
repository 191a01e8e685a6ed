#include "screen/PwpHandOn.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/money/Currency.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/RightsCheck.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

Currency Rounded(Currency v) { return RoundAmount(SysSettings().Formats.AmtDecimals, v); }
double Rounded(double v) { return Rounded(Currency::FromDouble(v)).ToDouble(); }

// What the walk decided for a line.
enum class Verdict {
    PassOver, // the next line is looked at
    Refuse,   // the line may not take the offer; the walk ends
    Take,     // the line takes the offer; the walk ends
};

// The checks an item meets when it is entered with the offer.
Verdict PriceChecks(TdmKELV &sale, TDataSet &lines, Currency offerPrice) {
    auto f = [&lines](const char *name) { return lines.FieldByName(S(name)); };
    const QString funcStatus = f("SDTL_FUNCSTATUS")->AsString();
    // Free of charge lines are not priced, so none of the price checks apply.
    if (FlagIsOn(funcStatus, 40, 1)) return Verdict::PassOver;
    if (sale.Settings.NotAllowZeroPrice && f("SDTL_SELLPRICE")->AsFloat() == 0) return Verdict::Refuse;
    if (sale.RefundMode) return Verdict::PassOver;
    const bool sold = f("SDTL_QTY")->AsFloat() > 0 && f("SDTL_ITEMTYPE")->AsString().trimmed() != QLatin1String("SI");
    if (sold && Rounded(f("SDTL_UNITCOST")->AsCurrency()) > offerPrice &&
        f("SDTL_CONS_FLAG")->AsString().trimmed() == QLatin1String("F")) {
        // Only items that may go below cost ask for the right at all.
        if (!FlagIsOn(funcStatus, 40, 4) ||
            !CheckFunctionAccess(S("BELCOS"), QStringLiteral("Selling Below Unit Cost"), false))
            return Verdict::Refuse;
    }
    if (sold && Rounded(f("SDTL_MIN_PRICE")->AsCurrency()) > offerPrice &&
        !CheckFunctionAccess(S("BLWPRI"), QStringLiteral("Selling Below Minimum Price"), false))
        return Verdict::Refuse;
    return Verdict::PassOver;
}

// A line with a percentage discount of its own, weighed against the offer
// (only with PROMOTION_PRIORITY_OFFER 3; other settings keep it out). The
// walk brings no mix-and-match line here: below priority 2 it looks at
// plain lines only.
Verdict DiscountedLine(TdmKELV &sale, TDataSet &lines, const QString &code, const QString &level) {
    auto f = [&lines](const char *name) { return lines.FieldByName(S(name)); };
    if (sale.Settings.PromotionPriorityOffer != 3) return Verdict::PassOver;
    const QString link = f("SDTL_PLULINKID")->AsString();
    const double qty = f("SDTL_QTY")->AsFloat();
    const double unitNet = qty == 0 ? 0 : Rounded(f("SDTL_NETPRICE")->AsFloat() / qty);
    const double cost = Rounded(qty * f("SDTL_UNITCOST")->AsFloat());
    const bool belowCostAllowed = FlagIsOn(f("SDTL_FUNCSTATUS")->AsString(), 40, 4);
    // A surcharge never beats an offer.
    if (f("SDTL_DISCBYPCN")->AsFloat() < 0) return Verdict::Take;
    const QString best =
        sale.OfferList.CheckBestOffer(S("PWP"), link, int(qty), belowCostAllowed, cost, unitNet, code, level);
    return best == QLatin1String("PWP") ? Verdict::Take : Verdict::PassOver;
}

// Posts the current line with its new flags; a line whose own checks refuse
// the post is left as it was.
bool PostLine(TDataSet &lines, const QString &pwpCode, bool clearMixMatch) {
    lines.Edit();
    try {
        lines.FieldByName(S("SDTL_WITHPURCHASE"))->SetAsString(pwpCode);
        if (clearMixMatch) lines.FieldByName(S("SDTL_MIXMATCH"))->SetAsString(S("F"));
        lines.Post();
    } catch (const EAbort &) {
        lines.Cancel();
        return false;
    } catch (...) {
        lines.Cancel();
        throw;
    }
    return true;
}

} // namespace

void HandOnPwpOffer(TdmKELV &sale, const std::function<void(const QString &)> &showStatus) {
    TDataSet &lines = sale.TblSalesDtl;
    const int priority = sale.Settings.PromotionPriorityOffer;
    const QString level = sale.tblSales.FieldByName(S("SALES_PRICELVL"))->AsString();
    auto f = [&lines](const char *name) { return lines.FieldByName(S(name)); };
    auto status = [&showStatus] {
        if (showStatus) showStatus(QStringLiteral("Purchase With Purchase"));
    };
    if (lines.Active()) {
        TDisabledControls quiet(lines, true);
        for (lines.First(); !lines.Eof(); lines.Next()) {
            // A line that holds an offer already cannot take a second one;
            // stopping there would lose the offer.
            if (!f("SDTL_WITHPURCHASE")->AsString().trimmed().isEmpty()) continue;
            const QString mixFlag = f("SDTL_MIXMATCH")->AsString().trimmed();
            if (priority != 2 && mixFlag != QLatin1String("F")) continue;
            const bool mixMatch = mixFlag == QLatin1String("T");
            const QString link = f("SDTL_PLULINKID")->AsString();
            int limitQty = 0;
            double offerPrice = 0;
            QString code;
            if (!sale.FindPwpOffer(link, level, limitQty, offerPrice, code)) continue;

            if (PriceChecks(sale, lines, Currency::FromDouble(offerPrice)) == Verdict::Refuse) {
                // The line holds no code (see above), so nothing is taken off it.
                status();
                break;
            }

            if (priority != 2 && f("SDTL_DISCBYPCN")->AsFloat() != 0) {
                if (DiscountedLine(sale, lines, code, level) != Verdict::Take) continue;
                if (PostLine(lines, code, false)) sale.ReceiptPwpLinkId = link;
                break;
            }

            if (PostLine(lines, code, mixMatch)) {
                if (!sale.Settings.AllowMultiPwpReceipt && sale.ReceiptPwpLinkId.isEmpty())
                    sale.ReceiptPwpLinkId = link;
                if (mixMatch) sale.OfferList.RemoveOffer(link, S("MNM"));
                status();
            }
            break;
        }
    }
    sale.OfferList.ShowItemOffers();
}

} // namespace screen
