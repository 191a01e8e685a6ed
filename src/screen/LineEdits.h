#pragma once
// The texts the cashier may change on a sale line from the sales screen: its
// free remark (printed under the item), its short description, and the
// salesperson who earned it. What the three dialogs decide lives here, so it
// runs without them; the dialogs and the screen's functions only ask.
#include <QString>
#include <QStringList>
#include <functional>

class TdmFCustomer;
class TdmKELV;

namespace screen {

// ---- line remark

// Receipts narrower than 80 columns print a remark line of at most this
// many characters.
inline constexpr int kRemarkLineWidth = 40;
inline const QString kRemarkTooLong = QStringLiteral("Line(s) Exceed 40 Character !");

// The remark's lines as the memo holds them: split at CR LF, LF or CR.
QStringList RemarkLines(const QString &remark);
// Every line fits the receipt: any length on an 80-column receipt, else at
// most kRemarkLineWidth characters each.
bool RemarkFitsReceipt(const QString &remark, bool receipt80Column);

// What on-line printing sends for a remark confirmed on the current line:
// the remark and CR LF, with one more CR LF when the remark is a single
// line, so a short remark stands apart from the next item.
QString RemarkPrintText(const QString &remark);
// The same text as the lines the receipt printer's block print takes (the
// printer ends each line with its own line break).
QStringList RemarkPrintLines(const QString &remark);

// The remark and the description may change only on a sale with lines and,
// with on-line printing, only on the last line (the ones before it are on
// paper already). isLastLine is asked only when it matters.
bool LineTextEditable(bool saleHasLines, bool onLinePrinting, const std::function<bool()> &isLastLine);

// ---- line description

inline const QString kDescNotEditable = QStringLiteral("Item Not Allow Edit");
inline const QString kDescEmpty = QStringLiteral("Empty Entry Not Allow !");
// The item allows its description to be changed: position 7 of the line's
// SDTL_STK_STATUS is "1" (taken from the item's M_EDITDESC).
bool DescriptionEditable(const QString &stkStatus);
// A new description is taken as typed (leading blanks kept) unless it is
// blank.
bool DescriptionAccepted(const QString &newDesc);
// The line's SDTL_FUNCSTATUS with position 7 set: the description was
// changed by hand, so the line never merges with a fresh one of the item.
QString MarkDescriptionChanged(const QString &funcStatus);

// The current line of the sale takes the remark (or the description and its
// mark) and is posted. A post that fails leaves the line as it was before
// the change and raises.
void StoreLineRemark(TdmKELV &sale, const QString &remark);
void StoreLineDescription(TdmKELV &sale, const QString &newDesc);

// ---- salesperson

// Where a chosen salesperson goes, as Kelv.ini [FRONT POS SETTING]
// PROMOTER ORDER numbers it.
enum class TPromoterScope { CurrentItem = 0, AllItems = 1, NextItem = 2 };
// A number outside 0..2 is taken as the default, the current item.
TPromoterScope PromoterScopeOf(int promoterOrder);
QString PromoterScopeCaption(TPromoterScope scope);

// The salesperson action does nothing on a promotion line (position 9 of
// its SDTL_FUNCSTATUS) when promotion items take no salesperson.
bool PromoterBarred(const QString &funcStatus, bool noPromoterForPromotionItem);

enum class TPromoterState { Unknown, Inactive, Active };
// The code's row in the user master (the customer module's salesperson
// table): unknown, or its M_ACTIVE "F" (inactive) or anything else.
TPromoterState PromoterStateOf(TdmFCustomer &customer, const QString &code);

// The answer of the salesperson dialog's OK: accepted, or the message and
// whether it is shown as an error (else as information); the cursor goes
// back to the code.
struct TSalesPersonVerdict {
    bool accepted = true;
    bool error = false;
    QString message;
};
// The scope needs lines for the current and all items; a code (trimmed)
// must be a known, active user; an empty code is accepted (it takes the
// salesperson off).
TSalesPersonVerdict CheckSalesPerson(TPromoterScope scope, bool saleHasLines, const QString &code,
                                     const std::function<TPromoterState(const QString &)> &stateOf);

inline const QString kSalesPersonCompulsory = QStringLiteral("Compulsary On Salesperson Entry !");
// The dialog's Cancel panel may close it, unless the item being added
// requires a salesperson and the till makes the entry compulsory.
bool SalesPersonCancelAllowed(bool itemRequiresSalesPerson, bool compulsory);

// Gives the code to the current line (posted), to every line of the sale
// (promotion lines keep none when they take none), or to the lines still to
// come.
void ApplySalesPerson(TdmKELV &sale, TPromoterScope scope, const QString &code);

} // namespace screen
