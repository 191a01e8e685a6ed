/*
 * Holds the rules for changing a sale line's remark, description and salesperson, and carries the
 * changes out. The rules work on plain values, flag strings and callbacks, so they need no dialog;
 * PromoterStateOf is the one that looks into a table. The storing functions do not repeat these
 * checks: a caller asks the rule first and stores afterwards. Changes to the current line go
 * through EditAndPost, which posts them or takes them back as a whole.
 */
#include "screen/LineEdits.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"

#include <QRegularExpression>

namespace screen {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kFuncFlags = 40, kStkFlags = 20;
// The two 7s belong to different strings: the changed mark is in SDTL_FUNCSTATUS, the editable
// mark in SDTL_STK_STATUS. Position 9 is again in SDTL_FUNCSTATUS.
constexpr int kDescChangedFlag = 7, kDescEditableFlag = 7, kPromotionLineFlag = 9;

bool HasLineBreak(const QString &text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

// Edits the current line with change and posts it. Pending changes of the
// line are posted first, so a refused post takes back only this change.
void EditAndPost(TdmKELV &sale, const std::function<void(TDataSet &)> &change) {
    TDataSet &lines = sale.TblSalesDtl;
    lines.CheckBrowseMode();
    lines.Edit();
    try {
        change(lines);
        lines.Post();
    } catch (...) {
        // The line is cancelled only if it is still in edit; the error then goes on to the caller
        // unchanged.
        if (lines.State() == TDataSetState::dsEdit) lines.Cancel();
        throw;
    }
}

} // namespace

QStringList RemarkLines(const QString &remark) {
    // CR LF stands first in the pattern so that it counts as one break. "a\r\nb" gives two lines;
    // with the single characters first it would give three, the middle one empty.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return remark.split(breaks);
}

// A line of exactly 40 characters fits and one of 41 does not; one long line refuses the whole
// remark.
bool RemarkFitsReceipt(const QString &remark, bool receipt80Column) {
    if (receipt80Column) return true;
    for (const QString &line : RemarkLines(remark))
        if (line.size() > kRemarkLineWidth) return false;
    return true;
}

// "Gift" becomes "Gift\r\n\r\n", while "a\r\nb" gets just the closing break, "a\r\nb\r\n".
QString RemarkPrintText(const QString &remark) {
    QString text = remark + kCrLf;
    if (!HasLineBreak(remark)) text += kCrLf;
    return text;
}

// Must stay in step with RemarkPrintText: "Gift" gives "Gift" and an empty line, "a\r\nb" gives
// "a" and "b".
QStringList RemarkPrintLines(const QString &remark) {
    QStringList lines = RemarkLines(remark);
    if (!HasLineBreak(remark)) lines << QString();
    return lines;
}

// With on-line printing a missing isLastLine counts as "not the last line", so the change is
// refused.
bool LineTextEditable(bool saleHasLines, bool onLinePrinting, const std::function<bool()> &isLastLine) {
    if (!saleHasLines) return false;
    return !onLinePrinting || (isLastLine && isLastLine());
}

bool DescriptionEditable(const QString &stkStatus) { return FlagIsOn(stkStatus, kStkFlags, kDescEditableFlag); }

bool DescriptionAccepted(const QString &newDesc) { return !newDesc.trimmed().isEmpty(); }

QString MarkDescriptionChanged(const QString &funcStatus) {
    return SetFlagChar(funcStatus, kFuncFlags, kDescChangedFlag, QLatin1Char('1'));
}

void StoreLineRemark(TdmKELV &sale, const QString &remark) {
    EditAndPost(sale, [&remark](TDataSet &l) { l.FieldByName(S("SDTL_REMARK"))->SetAsString(remark); });
}

// Text and mark are set in one edit, so a refused post takes back both and no line keeps a new
// description without its mark.
void StoreLineDescription(TdmKELV &sale, const QString &newDesc) {
    EditAndPost(sale, [&newDesc](TDataSet &l) {
        l.FieldByName(S("SDTL_SHORTDESC"))->SetAsString(newDesc);
        TField *flags = l.FieldByName(S("SDTL_FUNCSTATUS"));
        flags->SetAsString(MarkDescriptionChanged(flags->AsString()));
    });
}

TPromoterScope PromoterScopeOf(int promoterOrder) {
    switch (promoterOrder) {
    case 1: return TPromoterScope::AllItems;
    case 2: return TPromoterScope::NextItem;
    default: return TPromoterScope::CurrentItem;
    }
}

QString PromoterScopeCaption(TPromoterScope scope) {
    switch (scope) {
    case TPromoterScope::AllItems: return S("ALL Item");
    case TPromoterScope::NextItem: return S("Next Item");
    case TPromoterScope::CurrentItem: break;
    }
    // Also the answer for a value outside the enumeration.
    return S("Current Item");
}

bool PromoterBarred(const QString &funcStatus, bool noPromoterForPromotionItem) {
    return noPromoterForPromotionItem && FlagIsOn(funcStatus, kFuncFlags, kPromotionLineFlag);
}

// M_ACTIVE is read from the row that FindPromoter has found, so the search has to come first. Just
// "F" makes a user inactive; a blank field counts as active.
TPromoterState PromoterStateOf(TdmFCustomer &customer, const QString &code) {
    if (!customer.FindPromoter(code)) return TPromoterState::Unknown;
    const QString active = customer.TblPromoter.FieldByName(S("M_ACTIVE"))->AsString();
    return active == QLatin1String("F") ? TPromoterState::Inactive : TPromoterState::Active;
}

// The sale is tested before the code, so on a sale without lines even an empty code is refused for
// the current item and for all items. The next item needs no lines. Without stateOf every
// non-empty code counts as unknown.
TSalesPersonVerdict CheckSalesPerson(TPromoterScope scope, bool saleHasLines, const QString &code,
                                     const std::function<TPromoterState(const QString &)> &stateOf) {
    if (scope != TPromoterScope::NextItem && !saleHasLines)
        return {false, true, S("Sales Detail Not Found!") + S("\n\r") + S("Invalid Selection !")};
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return {};
    switch (stateOf ? stateOf(trimmed) : TPromoterState::Unknown) {
    case TPromoterState::Unknown: return {false, false, S("Promoter Not Found !")};
    case TPromoterState::Inactive: return {false, false, S("Inactive Promoter !")};
    case TPromoterState::Active: break;
    }
    return {};
}

bool SalesPersonCancelAllowed(bool itemRequiresSalesPerson, bool compulsory) {
    return !(itemRequiresSalesPerson && compulsory);
}

// Does not check the code; CheckSalesPerson has to accept it first. An empty code clears the
// salesperson.
void ApplySalesPerson(TdmKELV &sale, TPromoterScope scope, const QString &code) {
    switch (scope) {
    case TPromoterScope::CurrentItem:
        EditAndPost(sale, [&code](TDataSet &l) { l.FieldByName(S("SDTL_PROMOTERID"))->SetAsString(code); });
        break;
    case TPromoterScope::AllItems:
        // A line still in edit is settled before the whole sale is changed.
        sale.TblSalesDtl.CheckBrowseMode();
        sale.SetLinesPromoter(code);
        break;
    // Touches no existing line; the code is just kept on the sale.
    case TPromoterScope::NextItem: sale.CurrentPromoter = code; break;
    }
}

} // namespace screen
