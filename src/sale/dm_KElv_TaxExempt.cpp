// Tax exemption of sale lines and the BIR zero rating of a diplomat sale.
#include "sale/dm_KElv.h"

#include "promotions/dm_FCustomer.h"
#include "sale/tax/TaxRound.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

using namespace taxcalc;

namespace {

// Gives field names such as SDTL_TAX3STATUS for slot 3.
QString N(const char *prefix, int n, const char *suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix);
}

// The exemptions the sales screen may mark ahead of the lines, and the
// payment screen may apply to the whole sale, in each tax mode.
bool ExemptAllowedForSale(int mode, int code) {
    // The codes listed for each mode are the ones ExemptSlots resolves to slots in that mode. Keep
    // the two in step: a code allowed here but unknown there would be marked on the screen and
    // then exempt nothing.
    switch (mode) {
    case 1:
    case 3: return code == 7 || code == 1 || code == 2 || code == 3 || code == 12 || code == 13 || code == 23;
    case 2:
        return code == 7 || code == 1 || code == 2 || code == 3 || code == 4 || code == 12 || code == 13 || code == 14;
    default: return false;
    }
}

// The slots of a code where the mode knows it; empty otherwise.
QList<int> ExemptSlots(int mode, int code) {
    // Except for 7, the digits of a code are its slots, so 13 means slots 1 and 3. Code 7 means
    // all slots of the mode: three in modes 1 and 3, four in mode 2.
    const bool m13 = mode == 1 || mode == 3, m123 = mode >= 1 && mode <= 3;
    switch (code) {
    case 1: return m123 ? QList<int>{1} : QList<int>{};
    case 2: return m123 ? QList<int>{2} : QList<int>{};
    case 3: return m123 ? QList<int>{3} : QList<int>{};
    case 4: return mode == 2 ? QList<int>{4} : QList<int>{};
    case 7: return m13 ? QList<int>{1, 2, 3} : mode == 2 ? QList<int>{1, 2, 3, 4} : QList<int>{};
    case 12: return m123 ? QList<int>{1, 2} : QList<int>{};
    case 13: return m123 ? QList<int>{1, 3} : QList<int>{};
    case 14: return mode == 2 ? QList<int>{1, 4} : QList<int>{};
    case 23: return m13 ? QList<int>{2, 3} : QList<int>{};
    default: return {};
    }
}

bool OnLinePrinting() {
    return KelvBool(QStringLiteral("FRONT POS SETTING"), QStringLiteral("ON-LINE PRINTING"), false);
}

} // namespace

// ---------------------------------------------------------------- exemption

void TdmKELV::ClearTaxExemptActions() {
    const int mode = TdmFCustomer::TaxMode;
    if (mode < 1 || mode > 3) return;
    TaxExemptAction = 0;
    ScreenView().UncheckTaxExemptActions();
}

// The action is used only to mark an exemption while the sale has no lines; the code decides which
// slots of the current line are exempted. A value of 0 is the line-by-line use, which may mark and
// print, and other values do neither. If the caller already has the line in insert or edit state,
// the changes go into that record and posting stays with the caller.
void TdmKELV::ApplyTaxExempt(int action, int value, int code) {
    const int mode = TdmFCustomer::TaxMode;
    const TDataSetState state = TblSalesDtl.State();
    const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    if (value == 0 && !editing && TblSalesDtl.IsEmpty()) {
        // No line yet: the action stays marked for the lines to come.
        ClearTaxExemptActions();
        if (action != 0 && ExemptAllowedForSale(mode, action)) {
            TaxExemptAction = action;
            ScreenView().ShowTaxExemptMark(action);
        }
        return;
    }
    if (!editing && TblSalesDtl.IsEmpty()) return;
    // With lines printed as they are rung up, only the last line printed can
    // still take its exemption line below it.
    const bool lastLine = !editing && TblSalesDtl.RecNo() == TblSalesDtl.RecordCount();
    // With three lines printed, only the third can still be exempted this way. A line not yet
    // posted and a non-zero value are not held back.
    if (OnLinePrinting() && value == 0 && !editing && !lastLine) return;
    if (!editing) TblSalesDtl.Edit();
    const QList<int> slotSet = ExemptSlots(mode, code);
    if (!slotSet.isEmpty()) {
        Currency sum;
        // A sum of zero means there is nothing to exempt, so no exemption line is printed either.
        // With code 12, slot 1 already exempted and 50.00 left in slot 2, the sum is 50.00 and
        // only slot 2 changes, since ExemptTaxSlot passes over flagged slots.
        for (int n : slotSet) sum += TblSalesDtl.FieldByName(N("SDTL_TAXABLEAMT", n))->AsCurrency();
        const bool single = slotSet.size() == 1;
        const bool alreadyExempt =
            single && FlagIsOn(TblSalesDtl.FieldByName(N("SDTL_TAX", slotSet.front(), "STATUS"))->AsString(), 10, 8);
        if (sum != Currency() && !alreadyExempt) {
            for (int n : slotSet) ExemptTaxSlot(n);
            // A line exempted during its own insert is not followed by an exemption line from
            // here.
            if (!editing) PrintTaxExemptLine(value);
        }
    }
    if (!editing) TblSalesDtl.Post();
}

void TdmKELV::ExemptTaxSlot(int slot) {
    TField *status = TblSalesDtl.FieldByName(N("SDTL_TAX", slot, "STATUS"));
    if (FlagIsOn(status->AsString(), 10, 8)) return;
    // Method 3 means the tax is inside the price. The split has to run before the taxable amount
    // is cleared below, because it works from that amount.
    if (StatusChar(status->AsString(), 5) == QLatin1Char('3') &&
        Settings.ExemptAddInTaxFromSubtotal == QLatin1String("1"))
        SplitInclusiveExempt(slot);
    TblSalesDtl.FieldByName(N("SDTL_TAXABLEAMT", slot))->SetAsCurrency(Currency());
    // CalcLineTax reads this flag on later posts and keeps the slot exempted instead of restoring
    // its taxable amount.
    status->SetAsString(SetFlagChar(status->AsString(), 10, 8, QLatin1Char('1')));
}

void TdmKELV::ReapplyTaxExempt(int value, int code) {
    const int mode = TdmFCustomer::TaxMode;
    if (mode < 1 || mode > 3) return;
    int use = 0;
    // Value 0 takes the action marked on the sales screen and ignores the code passed in. Value 1
    // takes the code if the mode allows it. Anything else applies nothing.
    if (value == 0)
        use = TaxExemptAction;
    else if (value == 1 && ExemptAllowedForSale(mode, code))
        use = code;
    if (use == 0) return;
    ApplyTaxExempt(0, value, use);
}

void TdmKELV::PrintTaxExemptLine(int flag) {
    if (flag != 0 || !OnLinePrinting()) return;
    const QString label =
        KelvString(QStringLiteral("TAX"), QStringLiteral("TAX EXEMPT PRINT"), QStringLiteral("EXEMPT"));
    // The list is a shared member, so it is emptied before use to keep leftover text off the
    // print, and again afterwards.
    LinePrintList.clear();
    LinePrintList << PadLeft(label, 30) + PadLeft(QStringLiteral("....."), 10);
    Printer().PrintTextBlock(LinePrintList);
    LinePrintList.clear();
}

void TdmKELV::SplitInclusiveExempt(int slot) {
    auto l = [this](const QString &f) { return TblSalesDtl.FieldByName(f); };
    const Currency a = l(N("SDTL_TAXABLEAMT", slot))->AsCurrency();
    const Currency rate = l(N("SDTL_TAX", slot, "PCN"))->AsCurrency();
    // The rounding code comes from the sale header, while the rate is the line's own.
    const int code = StatusCode(tblSales.FieldByName(N("SALES_TAX", slot, "STATUS"))->AsString());
    const Currency contained = a - InclusiveBase(a, rate);
    Currency tax;
    switch (code) {
    case 0: tax = T2(contained); break;
    case 4: tax = MT(contained); break;
    case 500: tax = Hd(contained, m_sysSettings.Formats.AmtDecimals); break;
    case 504: tax = MN(contained); break;
    case 900: tax = C(contained); break;
    case 904: tax = MU(contained); break;
    default: return;
    }
    // The remainder is taken from the rounded tax. If 110.00 contains 10.00, the line stores 10.00
    // as exempted tax and 100.00 as the amount without it.
    const Currency net = a - tax;
    Currency tot;
    switch (code) {
    case 4: tot = MT(net); break;
    case 504: tot = MN(net); break;
    case 904: tot = MU(net); break;
    default: tot = Hd(net, m_sysSettings.Formats.AmtDecimals); break;
    }
    l(N("SDTL_TAXEXEMPT", slot))->SetAsCurrency(tax);
    l(N("SDTL_TAXEXEMPT", slot, "TOT"))->SetAsCurrency(tot);
}

// ---------------------------------------------------------------- BIR zero rating

void TdmKELV::ApplyBirZeroRate() {
    const TDataSetState state = TblSalesDtl.State();
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert && TblSalesDtl.IsEmpty()) return;
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(QString::fromLatin1(f)); };
    // Walks all lines and leaves the cursor at the end. Slot 1 is the VAT slot here: its amount
    // moves to slot 2, and lines without one are passed over unless they were zero-rated before.
    for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
        const QString status = l("SDTL_TAX1STATUS")->AsString();
        const bool zeroRated = FlagIsOn(status, 10, 10);
        // A line zero-rated before has no slot-1 amount left, but is still a
        // VAT line of the diplomat sale.
        if (l("SDTL_TAXABLEAMT1")->AsCurrency() == Currency() && !zeroRated) continue;
        // A line already flagged is only marked on the receipt copy. Converting it again would
        // overwrite slot 2 with an amount taken from the emptied slot 1.
        if (!zeroRated) {
            TblSalesDtl.Edit();
            if (StatusChar(status, 5) != QLatin1Char('3'))
                l("SDTL_TAXABLEAMT2")
                    ->SetAsCurrency(l("SDTL_TAXABLEAMT1")->AsCurrency() + l("SDTL_DISCBYMNY")->AsCurrency());
            else
                ZeroRateInclusiveLine();
            // Slot 1 may be cleared only now, as both branches above read it.
            l("SDTL_TAXABLEAMT1")->SetAsCurrency(Currency());
            // With flag 10 on, CalcLineTax leaves the taxable amounts alone when the edited line
            // is posted, so the amount moved to slot 2 stays.
            l("SDTL_TAX1STATUS")->SetAsString(SetFlagChar(status, 10, 10, QLatin1Char('1')));
        }
        ScreenView().MarkReceiptCopy(QStringLiteral("DIPLOMAT"));
        // Moving on posts the zero-rated line through its before-post.
    }
}

// Takes the contained VAT out of the price before the amount goes to slot 2. It needs the line in
// edit state with slot 1 still filled, and leaves clearing slot 1 and setting the flag to
// ApplyBirZeroRate.
void TdmKELV::ZeroRateInclusiveLine() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(QString::fromLatin1(f)); };
    const Currency a = l("SDTL_TAXABLEAMT1")->AsCurrency();
    const Currency d = l("SDTL_DISCBYMNY")->AsCurrency();
    const int code = StatusCode(tblSales.FieldByName(QStringLiteral("SALES_TAX1STATUS"))->AsString());
    const Currency contained = a - InclusiveBase(a, l("SDTL_TAX1PCN")->AsCurrency());
    Currency vat;
    switch (code) {
    case 0: vat = T2(contained); break;
    case 4: vat = MT(contained); break;
    case 500: vat = Hd(contained, m_sysSettings.Formats.AmtDecimals); break;
    case 504: vat = MN(contained); break;
    case 900: vat = C(contained); break;
    case 904: vat = MU(contained); break;
    default: return;
    }
    // With 112.00 containing 12.00 of VAT and a money discount of 5.00, the zero-rated amount is
    // 105.00. The VAT is rounded before it is subtracted, and the result is rounded once more by
    // the same code.
    const Currency net = a - vat + d;
    Currency zeroRated;
    switch (code) {
    case 4: zeroRated = MT(net); break;
    case 504: zeroRated = MN(net); break;
    case 904: zeroRated = MU(net); break;
    default: zeroRated = Hd(net, m_sysSettings.Formats.AmtDecimals); break;
    }
    l("SDTL_TAXABLEAMT2")->SetAsCurrency(zeroRated);
}
