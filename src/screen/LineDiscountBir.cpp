// The BIR senior-citizen ("C", line type "CP") and PWD ("P", "PP") discounts:
// their three actions, the all-line pass of the SC and PWD actions, and the
// rules the percent discount follows with ENABLE_BIR on.
#include "platform/Latin1.h"
#include "screen/LineDiscounts.h"

#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/FunctionGate.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

// Gives the senior-citizen and PWD discounts on the sale's lines and holds the checks that
// percentage discounts pass through while EnableBir is on. The SC and PWD actions set a mode and
// call Discount, which comes back here through BirAllLinePass; the special action lets the cashier
// pick a row first. A picked row goes through BirOneLineChecks, or through BirApplyAllLine for
// each eligible line. The paths share the cursor of Sale.TblSalesDtl and the open row of
// dmFCustomer->qryDisc. On each of them the item test and the comparison with the old discount
// come before BirTaxSteps, and the percentage is posted last.
const QString kRight = S("DISPER");
const QString kGivenToPwd = S("Discount already given to PWD !");
const QString kGivenToSc = S("Discount already given to Senior Citizen !");

// Rounds to the configured amount decimals, so BetterDiscount compares sums as money and not as
// raw doubles.
double R(double x) { return RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(x)).ToDouble(); }

// Positions count from 1. One past the end yields a null character, which equals none of the
// digits tested, so a short flag string reads as not set.
QChar FlagAt(const QString &flags, int position) {
    return position >= 1 && position <= flags.size() ? flags.at(position - 1) : QChar();
}

// Tax 1 is VAT-exempt under this kind of discount (item flag 8).
bool VatExemptFor(const QString &status, QChar flag8) {
    // '4' exempts for both kinds, '2' for senior citizens only and '3' for PWD only.
    if (status == S("C")) return flag8 == QLatin1Char('2') || flag8 == QLatin1Char('4');
    if (status == S("P")) return flag8 == QLatin1Char('3') || flag8 == QLatin1Char('4');
    return false;
}

// The BIR action's run: the modes and the approval go with it.
class TBirRun {
public:
    // Starts from no mode at all, because Discount tests the special mode first and a leftover one
    // would win over the mode the action sets next.
    explicit TBirRun(TLineDiscounts &d) : m_d(d) { m_d.ClearDiscModes(); }
    // Runs on a declined question and on an exception as well, so neither a mode nor an approval
    // reaches the next discount. Discount clears the modes itself, but not BirApprovedBy.
    ~TBirRun() {
        m_d.ClearDiscModes();
        m_d.BirApprovedBy.clear();
    }
    // A copy's destructor would clear the modes in the middle of the run.
    TBirRun(const TBirRun &) = delete;
    TBirRun &operator=(const TBirRun &) = delete;

private:
    TLineDiscounts &m_d;
};

} // namespace

// ---------------------------------------------------------------- the actions

void TLineDiscounts::BirSpecialDisc(bool fromAction) {
    if (!Sale.Settings.EnableBir) return;
    TBirRun run(*this);
    BirApprovedBy = EnterScreenFunction({S("BIR SC/PWD Disc(%)"), kRight}, fromAction);
    // This mode only narrows the list to the P and C rows. Discount drops it before the cashier
    // chooses, and from then on the status of the chosen row decides the kind.
    DiscModeSpecial = true;
    Discount(false);
}

void TLineDiscounts::BirSCDisc(bool fromAction) {
    if (!Sale.Settings.EnableBir) return;
    TBirRun run(*this);
    // Tested before the question, so the cashier is not asked about a discount the sale cannot
    // take. BirAllLinePass tests it once more.
    if (BirMarkConflict(S("C"))) return;
    if (!ui::Confirm(S("Discount given to Senior Citizen ?"))) return;
    BirApprovedBy = EnterScreenFunction({S("BIR SC Disc(%)"), kRight}, fromAction);
    DiscModeSC = true;
    Discount(false);
}

void TLineDiscounts::BirPWDDisc(bool fromAction) {
    if (!Sale.Settings.EnableBir) return;
    TBirRun run(*this);
    if (BirMarkConflict(S("P"))) return;
    if (!ui::Confirm(S("Discount given to PWD (Persons with Disability) ?"))) return;
    BirApprovedBy = EnterScreenFunction({S("BIR PWD Disc(%)"), kRight}, fromAction);
    // BirAllLinePass receives DiscModeSC as its argument, so PWD is recognised there by that flag
    // being false.
    DiscModePWD = true;
    Discount(false);
}

// ---------------------------------------------------------------- the either-or rule

bool TLineDiscounts::SaleHoldsDiscType(const QString &discType) const {
    // Finds out whether a line of the sale already carries this discount type, ignoring case and
    // surrounding blanks. A closed or empty line table counts as no.
    TDataSet &l = Sale.TblSalesDtl;
    if (!l.Active() || l.IsEmpty()) return false;
    // The scan leaves the current line, so a pending edit is posted first. Despite being const,
    // the method can therefore write to the sale.
    if (Editing(l)) l.Post();
    // Callers such as BirOneLineChecks go on with the current line afterwards, so the cursor must
    // not stay where the loop stopped.
    TDisabledControls keep(l, true);
    for (l.First(); !l.Eof(); l.Next())
        if (l.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed().compare(discType, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Looks for the opposite kind only: a senior-citizen discount is stopped by a "PP" line, a PWD one
// by a "CP" line. More of the same kind and status "D" pass. The message is shown here, so callers
// just return.
bool TLineDiscounts::BirMarkConflict(const QString &status) {
    if (!Screen.Settings.AllowEitherOscaOrPwdDiscount) return false;
    // Read from the lines: the mark alone goes with the next item rung up.
    if (status == S("C") && SaleHoldsDiscType(S("PP"))) {
        ui::ShowError(kGivenToPwd);
        return true;
    }
    if (status == S("P") && SaleHoldsDiscType(S("CP"))) {
        ui::ShowError(kGivenToSc);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- item and tests

TLineDiscounts::TBirItem TLineDiscounts::BirItemOfLine() const {
    // Reads the stock record by the current line's link id, so the cursor must stand on the line
    // in question. With no record the item goes back before Found is set, and BirItemValid then
    // refuses it.
    TBirItem item;
    TQuery q(S("qryBirItem"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_STATUS, M_TAX1 From Mas_Stock Where M_PLULINKID = :LinkId"));
    q.ParamByName(S("LinkId"))->SetAsString(Sale.TblSalesDtl.FieldByName(S("SDTL_PLULINKID"))->AsString());
    q.Open();
    if (q.IsEmpty()) return item;
    item.Found = true;
    item.Flags = q.FieldByName(S("M_STATUS"))->AsString();
    item.Tax1 = q.FieldByName(S("M_TAX1"))->AsString().trimmed() == S("T");
    return item;
}

bool TLineDiscounts::BirItemValid(const QString &status, const TBirItem &item) const {
    if (!item.Found) return false;
    // Flag 9 admits the item to the senior-citizen discount and flag 10 to the PWD one. Any other
    // status needs only a stock record.
    if (status == S("C")) return FlagAt(item.Flags, 9) == QLatin1Char('1');
    if (status == S("P")) return FlagAt(item.Flags, 10) == QLatin1Char('1');
    return true;
}

double TLineDiscounts::BirOwnPercent(const TBirItem &item, bool seniorCitizen) const {
    // The item's own percentage is five digits in hundredths of a percent: characters 11 to 15 for
    // senior citizens, 16 to 20 for PWD. "02000" gives 20.0. A string too short for all five, or
    // with a non-digit among them, aborts.
    const QString digits = item.Flags.mid(seniorCitizen ? 10 : 15, 5);
    if (digits.size() != 5 || !IsAllNumeric(digits)) ShowErrorAndAbort(S("Invalid Amount !"));
    return digits.toInt() / 100.0;
}

// Tells whether the new percentage serves the customer at least as well as what the line has. With
// tax 1 the net prices are compared and an equal result is refused; without it the percentages are
// compared and an equal one is accepted.
bool TLineDiscounts::BetterDiscount(bool seniorCitizen, double pct, const TBirItem &item) const {
    const TDataSet &l = Sale.TblSalesDtl;
    const double net = l.FieldByName(S("SDTL_NETPRICE"))->AsFloat();
    const double qty = l.FieldByName(S("SDTL_QTY"))->AsFloat();
    const double sell = l.FieldByName(S("SDTL_SELLPRICE"))->AsFloat();
    const QChar flag8 = FlagAt(item.Flags, 8);
    const bool exemptKind = seniorCitizen ? VatExemptFor(S("C"), flag8) : VatExemptFor(S("P"), flag8);
    if (item.Tax1) {
        // The rate is two whole digits, characters 6 and 7 of the setting. If they are not a
        // number the rate is 0 and the price is taken as holding no tax.
        const int rate = TdmKELV::ReadTaxIni(S("TAX SETTING"), S("TAX1 STATUS")).mid(5, 2).toInt();
        const double a = R(qty * sell / ((100.0 + rate) / 100.0));
        const double b = R(pct / 100.0 * a);
        // One piece at 112.00 with a rate of 12 and 20 % off: a is 100.00 and b is 20.00. An
        // exempt kind gives 80.00, any other puts the tax back and gives 89.60. The line's net
        // price must be above that figure.
        const double target = exemptKind ? R(a - b) : R((a - b) * (100.0 + rate) / 100.0);
        return net > target;
    }
    return l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() <= pct;
}

// A line without a percentage accepts any discount. Otherwise the comparison is made for the new
// kind and for the kind on the line, so going from "CP" to PWD has to pass both. Where neither is
// SC or PWD, nothing is compared.
bool TLineDiscounts::BetterThanLine(const QString &status, double pct, const TBirItem &item) const {
    const TDataSet &l = Sale.TblSalesDtl;
    if (l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() == 0) return true;
    const QString lineType = l.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
    if ((status == S("C") || lineType == S("CP")) && !BetterDiscount(true, pct, item)) return false;
    if ((status == S("P") || lineType == S("PP")) && !BetterDiscount(false, pct, item)) return false;
    return true;
}

// ---------------------------------------------------------------- tax steps

void TLineDiscounts::BirTaxSteps(const QString &status, const TBirItem &item, bool undoExemption) {
    // Brings the line's tax fields to the undiscounted amount and exempts the line if the new kind
    // calls for it. It has to run before the new percentage is posted, because it may clear the
    // old one.
    TDataSet &l = Sale.TblSalesDtl;
    auto f = [&l](const char *name) { return l.FieldByName(QString::fromLatin1(name)); };
    const double gross = R(f("SDTL_QTY")->AsFloat() * f("SDTL_SELLPRICE")->AsFloat());
    if (f("SDTL_TAXABLEAMT1")->AsFloat() != 0) {
        EnsureEdit(l);
        f("SDTL_TAXABLEAMT1")->SetAsFloat(gross);
    } else if (undoExemption && f("SDTL_TAXEXEMPT1TOT")->AsFloat() != 0) {
        // Lifts an earlier exemption, so that the new kind is judged on a taxable line.
        // BirAllLinePass passes false and leaves such a line exempt.
        EnsureEdit(l);
        f("SDTL_TAXEXEMPT1TOT")->SetAsFloat(0);
        f("SDTL_TAXEXEMPT1")->SetAsFloat(0);
        f("SDTL_TAX1STATUS")->SetAsString(SetFlagChar(f("SDTL_TAX1STATUS")->AsString(), 10, 8, QLatin1Char('0')));
        f("SDTL_TAXABLEAMT1")->SetAsFloat(gross);
    }

    const QChar flag8 = FlagAt(item.Flags, 8);
    // Read after the step above, which may just have reset flag 8. An SC or PWD line that is still
    // exempt is not exempted a second time.
    const bool lineExempt = FlagAt(f("SDTL_TAX1STATUS")->AsString(), 8) == QLatin1Char('1');
    bool exempt = false;
    if (status == S("C") || status == S("P"))
        exempt = VatExemptFor(status, flag8) && !lineExempt;
    else if (status == S("D"))
        exempt = flag8 == QLatin1Char('1') || Sale.Settings.TaxExemptZone;
    // The line can still be in edit here; PostLineDiscount carries on with that edit and posts it.
    if (!exempt) return;

    // The exemption splits the VAT out of what the line comes to; the old
    // percentage, which the new discount replaces, must not be in it.
    if (f("SDTL_DISCBYPCN")->AsFloat() != 0) {
        EnsureEdit(l);
        f("SDTL_DISCBYPCN")->SetAsFloat(0);
        f("SDTL_DISCBYMNY")->SetAsFloat(0);
    }
    // "Tax Exempt 1" goes through the sale's lines: the line is posted first
    // and stood on again after.
    if (Editing(l)) PostLineFields();
    const TBookmark at = l.GetBookmark();
    Sale.ScreenView().TaxExempt1Action();
    if (l.BookmarkValid(at)) l.GotoBookmark(at);
}

// Drops an edit the posting refused and passes the exception on, so the exemption never runs on a
// line that was not saved.
void TLineDiscounts::PostLineFields() {
    TDataSet &l = Sale.TblSalesDtl;
    try {
        l.Post();
    } catch (...) {
        if (Editing(l)) l.Cancel();
        throw;
    }
}

// ---------------------------------------------------------------- one line and Apply All

bool TLineDiscounts::BirOneLineChecks(const QString &status, double rowPercent, double &percent, QString &suffix) {
    TDataSet &l = Sale.TblSalesDtl;
    // A plain discount does not replace one that already takes money off the line.
    if (status == S("D") && l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat() != 0) {
        ui::ShowInfo(S("Item Not Discountable !"));
        return false;
    }
    if (BirMarkConflict(status)) return false;
    const TBirItem item = BirItemOfLine();
    if (status == S("C") && !BirItemValid(status, item)) {
        ui::ShowInfo(S("Item is not valid for OSCA discount !"));
        return false;
    }
    if (status == S("P") && !BirItemValid(status, item)) {
        ui::ShowInfo(S("Item is not valid for PWD discount !"));
        return false;
    }
    double pct = rowPercent;
    suffix.clear();
    // A row without a percentage stands for the item's own. The figure is added to the
    // description, since the row cannot show it.
    if (rowPercent == 0) {
        pct = item.Found ? BirOwnPercent(item, status == S("C")) : 0;
        suffix = S(" ") + FormatFloat(QString(), pct) + S("%");
    }
    // Refused without a message, unlike the item checks above.
    if (!BetterThanLine(status, pct, item)) return false;

    percent = status == S("P") || status == S("C") ? pct : rowPercent;
    // Checked before the tax steps, so a refusal leaves the line as it was.
    if (qRound64(percent * 10000.0) > UserDiscLimit) DiscountOverLimit(double(UserDiscLimit) / 10000.0);

    BirTaxSteps(status, item, true);
    // Cleared first, so a plain discount does not keep the mark of an earlier SC or PWD one.
    Screen.ReceiptCopyMark.clear();
    if (status == S("C")) Screen.ReceiptCopyMark = S("SC");
    if (status == S("P")) Screen.ReceiptCopyMark = S("PWD");
    return true;
}

// Decides for one line of Apply All. False means skip it, and no message is shown, as one would
// come up for line after line. On true, percent holds the figure to post, replacing the caller's.
bool TLineDiscounts::BirApplyAllLine(const QString &status, double &percent, QString &suffix) {
    TDataSet &l = Sale.TblSalesDtl;
    TQuery &q = dmFCustomer->qryDisc;
    const double rowPercent = q.FieldByName(S("M_DISCOUNT"))->AsFloat();
    const bool birKind = status == S("C") || status == S("P");
    TBirItem item;
    if (birKind) {
        item = BirItemOfLine();
        if (!BirItemValid(status, item)) return false;
    } else {
        // A plain discount fills only lines without a percentage, while SC and PWD may replace a
        // less favourable one.
        if (l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() > 0) return false;
        item = BirItemOfLine();
    }
    double pct = rowPercent;
    suffix.clear();
    if (rowPercent == 0) {
        pct = birKind && item.Found ? BirOwnPercent(item, status == S("C")) : 0;
        suffix = S(" ") + FormatFloat(QString(), pct) + S("%");
    }
    if (!BetterThanLine(status, pct, item)) return false;
    BirTaxSteps(status, item, true);
    percent = pct;
    return true;
}

// ---------------------------------------------------------------- the SC and PWD pass

void TLineDiscounts::BirAllLinePass(bool seniorCitizen) {
    const QString status = seniorCitizen ? S("C") : S("P");
    if (BirMarkConflict(status)) return;
    TQuery &q = dmFCustomer->qryDisc;
    // No discount of the kind for this store: nothing to give.
    if (q.IsEmpty()) return;
    // No list is shown in this pass; the first row of the kind is the one given.
    q.First();
    TDataSet &l = Sale.TblSalesDtl;
    if (!l.Active() || l.IsEmpty()) return;

    const QString code = q.FieldByName(S("M_CODE"))->AsString();
    const QString rowDesc = q.FieldByName(S("M_DESC"))->AsString();
    // Status and type together form the line's discount type, such as "C" and "P" giving "CP",
    // which SaleHoldsDiscType searches for later.
    const QString discType = q.FieldByName(S("M_STATUS"))->AsString() + q.FieldByName(S("M_DISCOUNT_TYPE"))->AsString();
    const double rowPercent = q.FieldByName(S("M_DISCOUNT"))->AsFloat();

    // The pole has room for one figure, the percentage found for the last line discounted. It
    // stays 0 if all lines were skipped.
    double lastPct = 0;
    for (l.First(); !l.Eof(); l.Next()) {
        // The flags must be exactly "T" and "F", so a line with either one empty is skipped too.
        if (UserDiscLimit < 0 || l.FieldByName(S("SDTL_DISCOUNTABLE"))->AsString() != S("T") ||
            l.FieldByName(S("SDTL_CHANGEPRICE"))->AsString() != S("F"))
            continue;
        const TBirItem item = BirItemOfLine();
        if (!BirItemValid(status, item)) continue;
        double pct = rowPercent;
        QString suffix;
        if (rowPercent == 0) {
            pct = BirOwnPercent(item, seniorCitizen);
            suffix = S(" ") + FormatFloat(QString(), pct) + S("%");
        }
        if (l.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() != 0 && !BetterDiscount(seniorCitizen, pct, item)) continue;

        BirTaxSteps(status, item, false);
        // With a minimum price of 80 on a selling price of 100 the cap is 20, so a row of 25 % is
        // posted as 20 % under the general description.
        const double cap = 100.0 - LineMinPricePcn();
        if (rowPercent > cap)
            PostLineDiscount(cap, code, S("DISCOUNT%"), discType);
        else
            PostLineDiscount(pct, code, rowDesc + suffix, discType);
        Screen.ReceiptCopyMark = seniorCitizen ? S("SC") : S("PWD");
        lastPct = pct;
    }

    RefreshOffers();
    LogUse(kRight, S("Discount Percentage"));
    ShowOnPole(seniorCitizen ? S("SENIOR CITIZEN ITEM DISCOUNT") : S("PWD DISCOUNT"),
               FormatFloat(S("#0.00 %"), lastPct));
}

} // namespace screen
