// Discount (%): a percentage from the discount master on the current line or,
// with "&Apply All", on every line that has none yet.
#include "platform/Latin1.h"
#include "screen/LineDiscounts.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QtMath>

namespace screen {

namespace {

// Puts a percentage from the discount master on one sale line or on all that qualify. Discount
// checks the sale and the current line, fixes the user's limit and opens the list for the statuses
// the mode allows. It then hands over to DiscountOneLine, DiscountAllLines or, for the SC and PWD
// modes, BirAllLinePass. These read the chosen row from dmFCustomer->qryDisc, so the query stays
// open until Discount ends. DiscEntryText carries the entered percentage between the steps, and
// PostLineDiscount does the writing.
const QString kCaption = S("Discount (%)");
const QString kRight = S("DISPER");
const QString kLogText = S("Discount Percentage");

// Percentages compared as the limit is kept: four decimals.
qint64 Fixed4(double percent) { return qRound64(percent * 10000.0); }

// Clears the BIR modes and closes the discount list however a run ends.
class TRunEnd {
public:
    explicit TRunEnd(TLineDiscounts &d) : m_d(d) {}
    // The branches read the row until their last step, so the list is closed only as Discount
    // unwinds. This covers aborts by exception too.
    ~TRunEnd() {
        m_d.ClearDiscModes();
        m_d.CloseDiscountQuery();
    }
    TRunEnd(const TRunEnd &) = delete;
    TRunEnd &operator=(const TRunEnd &) = delete;

private:
    TLineDiscounts &m_d;
};

} // namespace

// Gives the minimum price as a percentage of the selling price; callers take it from 100 to get
// the largest discount allowed.
double TLineDiscounts::LineMinPricePcn() const {
    const TDataSet &l = Sale.TblSalesDtl;
    const double sell = l.FieldByName(S("SDTL_SELLPRICE"))->AsFloat();
    // Without a price there is nothing the minimum could be a share of.
    if (sell == 0) return 0;
    const double minPrice = l.FieldByName(S("SDTL_MIN_PRICE"))->AsFloat();
    // A minimum of 75 on a price of 100 gives 75 and so a cap of 25 %. With no minimum price the
    // result is 0 and the cap 100 %.
    return RoundAmountByMode(-2, 0, true, minPrice * 100.0 / sell);
}

// Returns false on cancel and leaves DiscEntryText alone. The suffix is filled either way, so
// callers must not take it as a sign that something was entered.
bool TLineDiscounts::AskPercent(QString &suffix) {
    // value() returns an empty string for an index the list lacks, so fewer than three lines do no
    // harm.
    const QStringList labels = AmountDialogLines();
    QString text = DiscEntryText;
    const bool ok = Dialogs.AskAmount(S("Discount Dialog"), S("Enter Discount %"), text, labels.value(0),
                                      labels.value(1), labels.value(2));
    if (ok) {
        // A percentage outside 0..100 would give money back or take more
        // than the line is worth.
        const double typed = ParseAmount(text);
        // Aborts before the text is stored, so DiscEntryText never takes a figure out of range
        // from this dialog.
        if (typed < 0 || typed > 100) ShowErrorAndAbort(S("Invalid Amount !"));
        DiscEntryText = text;
    }
    suffix = S(" ") + DiscEntryText + S("%");
    return ok;
}

// Writes percentage, code, description and type in a single edit, so a line cannot end up with
// only some of them. It also completes an edit BirTaxSteps left open; if the post fails, those tax
// changes are cancelled with it.
void TLineDiscounts::PostLineDiscount(double percent, const QString &code, const QString &description,
                                      const QString &discType) {
    TDataSet &l = Sale.TblSalesDtl;
    try {
        EnsureEdit(l);
        l.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(percent);
        SetFitted(l.FieldByName(S("SDTL_DISCCODE")), code);
        SetFitted(l.FieldByName(S("SDTL_DISCDESC")), description);
        SetFitted(l.FieldByName(S("SDTL_DISCTYPE")), discType);
        l.Post();
    } catch (...) {
        // A line the posting refused stays as it was.
        if (Editing(l)) l.Cancel();
        throw;
    }
}

void TLineDiscounts::Discount(bool fromAction) {
    // Declared first, so each return and exception below passes through its clean-up.
    TRunEnd runEnd(*this);
    const bool bir = Sale.Settings.EnableBir;
    TDataSet &l = Sale.TblSalesDtl;

    Sale.CheckNotLoanSale();
    Sale.CheckNotPromotionLine();
    // With BIR on, exempt lines are expected, as BirTaxSteps creates them itself.
    if (!bir && Sale.SaleHasTaxExempt()) ShowErrorAndAbort(S("Tax Exempted !\r\nFunction Not Allow !"));
    // Removes the entry of an earlier run; the dialog opens with this value and a cancel leaves it
    // in place.
    DiscEntryText = S("0");

    const bool hasLine = HasCurrentLine();
    if (hasLine) {
        if (l.FieldByName(S("SDTL_DISCOUNTABLE"))->AsString() == S("F")) {
            ui::ShowInfo(S("Item Not Discountable !"));
            return;
        }
        // Ends without a message: a line whose price was changed takes no percentage.
        if (l.FieldByName(S("SDTL_CHANGEPRICE"))->AsString() == S("T")) return;
        Sale.AllowedInPwpMode(false, false, S("Item Discount Not Allow !\r\nPurchase With Purchase Currently Active !"),
                              true);
    }
    EnterFunction(kCaption, kRight, fromAction);
    // With on-line printing the current line must be the last one, and this holds for Apply All
    // and the BIR pass too.
    if (hasLine && Screen.Settings.OnLinePrinting && !Sale.IsLastLine()) return;

    // The limit is kept in ten-thousandths of a percent, so 15 % is 150000. Without the back end
    // it is 0, and any positive percentage is over it.
    UserDiscLimit = dmFBackEnd ? Fixed4(dmFBackEnd->UserGroupDiscLimit(SysUtil ? SysUtil->UserGroup : QString())) : 0;

    QStringList statuses{S("D")};
    if (bir) {
        if (DiscModeSpecial)
            statuses = {S("P"), S("C")};
        else if (DiscModeSC)
            statuses = {S("C")};
        else if (DiscModePWD)
            statuses = {S("P")};
        else
            statuses = {S("D"), S("P"), S("C")};
    }
    OpenDiscountQuery(statuses, S("P"));

    // Must come before the modes are cleared, since DiscModeSC tells the pass which kind to give.
    if (bir && (DiscModeSC || DiscModePWD)) {
        BirAllLinePass(DiscModeSC);
        return;
    }

    ClearDiscModes();
    TdmFCustomer &cust = *dmFCustomer;
    cust.ldDiscountPct.Settings.Caption = S("Discount %");
    if (!ChooseDiscount(cust.ldDiscountPct)) return;

    if (cust.ApplyAllItems)
        DiscountAllLines();
    else
        DiscountOneLine();
}

void TLineDiscounts::DiscountOneLine() {
    const bool bir = Sale.Settings.EnableBir;
    TDataSet &l = Sale.TblSalesDtl;
    TQuery &q = dmFCustomer->qryDisc;
    const QString code = q.FieldByName(S("M_CODE"))->AsString();
    const QString status = q.FieldByName(S("M_STATUS"))->AsString();
    const QString discType = status + q.FieldByName(S("M_DISCOUNT_TYPE"))->AsString();
    const double rowPercent = q.FieldByName(S("M_DISCOUNT"))->AsFloat();

    QString suffix;
    // Starts from the line's present percentage, which is what a cancelled dialog posts again.
    double percent = l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat();
    if (bir) {
        // On success this has filled percent and suffix and may already have changed the line's
        // tax fields; on false nothing is posted.
        if (!BirOneLineChecks(status, rowPercent, percent, suffix)) return;
    } else if (rowPercent == 0) {
        // A cancelled dialog keeps the line's percentage; the suffix then
        // shows the start value.
        if (AskPercent(suffix)) percent = ParseAmount(DiscEntryText);
    } else {
        percent = rowPercent;
    }

    // Rounding to four decimals keeps float noise from tripping the limit: 15.00001 against a
    // limit of 15 compares as 150000 on both sides.
    if (Fixed4(percent) > UserDiscLimit) DiscountOverLimit(double(UserDiscLimit) / 10000.0);

    const QString desc = q.FieldByName(S("M_DESC"))->AsString() + suffix;
    PostLineDiscount(percent, code, desc, discType);
    // The pole and the printout below read the current line, so the cursor is put back on it after
    // the offers are refreshed.
    const TBookmark at = l.GetBookmark();
    RefreshOffers();
    if (l.BookmarkValid(at)) l.GotoBookmark(at);
    LogUse(kRight, kLogText);
    // Read back from the line rather than taken from percent, so the pole shows what the line
    // holds after the refresh.
    const double given = l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat();
    ShowOnPole(S("ITEM DISCOUNT"), FormatFloat(S("#0.00 %"), given));
    if (Screen.Settings.OnLinePrinting && Sale.tblSales.FieldByName(S("SALES_STATUS"))->AsString() == S("NS") &&
        given != 0)
        PrintOnlineDiscount(l.FieldByName(S("SDTL_DISCDESC"))->AsString(),
                            FormatFloat(S("-#,0.00"), l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat()));
}

void TLineDiscounts::DiscountAllLines() {
    const bool bir = Sale.Settings.EnableBir;
    TDataSet &l = Sale.TblSalesDtl;
    TQuery &q = dmFCustomer->qryDisc;
    const QString code = q.FieldByName(S("M_CODE"))->AsString();
    const QString status = q.FieldByName(S("M_STATUS"))->AsString();
    const QString discType = status + q.FieldByName(S("M_DISCOUNT_TYPE"))->AsString();
    const QString rowDesc = q.FieldByName(S("M_DESC"))->AsString();
    const double rowPercent = q.FieldByName(S("M_DISCOUNT"))->AsFloat();

    QString suffix;
    if (bir) {
        // A row of 0 stays "0" here and does not end the run, because BirApplyAllLine finds the
        // percentage for each item.
        DiscEntryText = FormatFloat(QString(), rowPercent);
        if (BirMarkConflict(status)) return;
    } else {
        if (rowPercent != 0)
            DiscEntryText = FormatFloat(QString(), rowPercent);
        else
            AskPercent(suffix);
        // A cancelled dialog leaves the start value "0" and so ends here, which is why the result
        // of AskPercent is not looked at.
        if (DiscEntryText.trimmed().isEmpty() || ParseAmount(DiscEntryText) == 0) return;
    }
    const double entry = ParseAmount(DiscEntryText);

    for (l.First(); !l.Eof(); l.Next()) {
        // An entry over the limit raises no message in this loop; it skips each line. With a limit
        // of 10 % and an entry of 15 %, 100000 is below 150000.
        if (UserDiscLimit < Fixed4(entry) || l.FieldByName(S("SDTL_DISCOUNTABLE"))->AsString() != S("T") ||
            l.FieldByName(S("SDTL_CHANGEPRICE"))->AsString() != S("F"))
            continue;
        double pct = entry;
        // A fresh copy for each line, because BirApplyAllLine overwrites it with that item's own
        // percentage.
        QString lineSuffix = suffix;
        if (bir) {
            if (!BirApplyAllLine(status, pct, lineSuffix)) continue;
        } else if (l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() > 0) {
            continue;
        }
        // Worked out inside the loop, as each line has its own minimum and selling price.
        const double cap = 100.0 - LineMinPricePcn();
        if (rowPercent > cap)
            PostLineDiscount(cap, code, S("DISCOUNT%"), discType);
        else
            PostLineDiscount(pct, code, rowDesc + lineSuffix, discType);
        // Set only once a line has been posted, so a run that skips all lines leaves the receipt
        // mark as it was.
        Screen.ReceiptCopyMark.clear();
        if (status == S("C")) Screen.ReceiptCopyMark = S("SC");
        if (status == S("P")) Screen.ReceiptCopyMark = S("PWD");
    }

    RefreshOffers();
    LogUse(kRight, kLogText);
    ShowOnPole(S("ALL ITEM DISCOUNT"), FormatFloat(S("#0.00 %"), rowPercent));
}

} // namespace screen
