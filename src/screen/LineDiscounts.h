#pragma once
// The cashier's discounts on a sale line, started from the sales screen:
// percent and amount discounts from the discount master, the two vendor
// vouchers, price change, the item price discount, free of charge and the
// BIR senior-citizen and PWD discounts. Each function checks the line, logs
// its use and checks its right when started by its action, edits the line
// and posts it through the sale core (which works out the net, the tax and
// its own price rules), refreshes the offers and records the use in the
// activity log. The pick lists and dialogs are the cashier's, reached
// through ISalesScreenDialogs; tests answer them.
#include "screen/ScreenDialogs.h"

#include <QString>
#include <QStringList>

class TdmKELV;
class TDataSet;
struct TLookupSpec;

namespace screen {

class TSalesScreen;

// "Tax Exempt 1" as its action runs it is the sale module's
// ScreenView().TaxExempt1Action().

class TLineDiscounts {
public:
    // The discount list, the amount dialog and the free-of-charge form are
    // the cashier's answers.
    TLineDiscounts(TSalesScreen &screen, ISalesScreenDialogs &dialogs);

    TSalesScreen &Screen;
    TdmKELV &Sale;
    ISalesScreenDialogs &Dialogs;

    // ---- state of the sales screen owned here
    // The typed percentage or amount as text; "0" (or empty for vouchers) at
    // the start of every run.
    QString DiscEntryText = QStringLiteral("0");
    // The user group's discount limit × 10000, set by every percent run.
    qint64 UserDiscLimit = 0;
    // The BIR modes, set by the three BIR actions for one run of Discount.
    bool DiscModeSpecial = false, DiscModeSC = false, DiscModePWD = false;
    void ClearDiscModes() { DiscModeSpecial = DiscModeSC = DiscModePWD = false; }

    // @section shared
    // The frame every discount function shares.

    // The discount master of the store through the customer module's qryDisc:
    // the rows of the given statuses ("D", "C", "P", "V") and type ("P" or
    // "A") for store "ALL" or the counter's store. Bound parameters only.
    void OpenDiscountQuery(const QStringList &statuses, const QString &discountType);
    void CloseDiscountQuery();
    // The choice of a discount: with a current line and exactly one row, that
    // row; without a current line, none; else the lookup (true on a pick).
    bool ChooseDiscount(TLookupSpec &lookup);
    // The sale has lines and the current one is a real line.
    bool HasCurrentLine() const;
    // After a changed line: offer balances with CALCULATE_PWP 1, period
    // offers with CALCULATE_PWP 1 or PRINT TOTAL SAVING ON RECEIPT.
    void RefreshOffers();
    // The activity-log row of the run, with the user who approved it.
    void LogUse(const QString &code, const QString &description);
    // Two pole lines: the title, and the value right-aligned to the pole's
    // width; the screen's display labels show the same.
    void ShowOnPole(const QString &title, const QString &value);
    // The discount block printed at once with ON-LINE PRINTING: the
    // description right-aligned in 30 and the amount text in 10, then the
    // line's net under its price column.
    void PrintOnlineDiscount(const QString &description, const QString &amountText);
    // The three label lines of the amount dialog: bar code, short
    // description and the display's second line.
    QStringList AmountDialogLines() const;
    // The function-use entry and right when started by its action; stores
    // the approving user for LogUse. fromAction false keeps the user set
    // before (a BIR action's approval) or the cashier.
    void EnterFunction(const QString &caption, const QString &right, bool fromAction);
    QString ApprovedBy;
    // Shows "Discount Over Limit %s Percent !" with the limit as plain text,
    // cancels the line's edit and aborts.
    [[noreturn]] void DiscountOverLimit(double limitPercent);
    // @end shared

    // @section percent
    // Discount (%): the current line or, with "&Apply All", every line; the
    // BIR rules when ENABLE_BIR is on.
    void Discount(bool fromAction);
    // The current line's minimum price as a percentage of its sell price,
    // rounded to 2 decimals; 0 (no cap) for a line without a sell price.
    double LineMinPricePcn() const;
    // The three BIR actions: each logs and checks DISPER, sets its mode and
    // runs Discount. A refusal clears the modes.
    void BirSpecialDisc(bool fromAction);
    void BirSCDisc(bool fromAction);
    void BirPWDDisc(bool fromAction);
    // The either-or rule read from the lines: the sale holds a line of that
    // discount type ("CP", "PP").
    bool SaleHoldsDiscType(const QString &discType) const;
    // The user who approved a BIR action, for the one run it starts.
    QString BirApprovedBy;

    // The steps of Discount.
    void DiscountOneLine();
    void DiscountAllLines();
    // The percentage dialog from DiscEntryText: true on OK with a percentage
    // of 0 to 100 (else "Invalid Amount !" and an abort); the suffix shows
    // the entry either way.
    bool AskPercent(QString &suffix);
    // Writes the discount on the current line and posts it; a refused post
    // leaves the line as it was.
    void PostLineDiscount(double percent, const QString &code, const QString &description, const QString &discType);
    void PostLineFields();
    // The BIR rules (ENABLE_BIR on). The item of the current line: its flags
    // (M_STATUS of the item master) and whether tax 1 applies; not found:
    // valid for nothing.
    struct TBirItem {
        bool Found = false;
        QString Flags;
        bool Tax1 = false;
    };
    TBirItem BirItemOfLine() const;
    bool BirItemValid(const QString &status, const TBirItem &item) const;
    // The item's own SC or PWD percentage; "Invalid Amount !" and an abort
    // when its digits are not a number.
    double BirOwnPercent(const TBirItem &item, bool seniorCitizen) const;
    // The better-discount test of a kind for the current line at pct.
    bool BetterDiscount(bool seniorCitizen, double pct, const TBirItem &item) const;
    // The tests of the kinds the status and the line's type call for, when
    // the line has a percentage.
    bool BetterThanLine(const QString &status, double pct, const TBirItem &item) const;
    // The either-or rule for a discount of that status: true (after its
    // message) when the sale holds the other kind.
    bool BirMarkConflict(const QString &status);
    // Taxable amount reset (and, with undoExemption, an exemption taken off)
    // and "Tax Exempt 1" when the item's VAT treatment asks for it.
    void BirTaxSteps(const QString &status, const TBirItem &item, bool undoExemption);
    // The one-line checks and tax steps: false ends the run unchanged; else
    // the percentage to write and the description's suffix.
    bool BirOneLineChecks(const QString &status, double rowPercent, double &percent, QString &suffix);
    // Apply All: whether the current line takes the discount, at what
    // percentage and suffix (tax steps done).
    bool BirApplyAllLine(const QString &status, double &percent, QString &suffix);
    // The SC or PWD action's pass over every line with the first row.
    void BirAllLinePass(bool seniorCitizen);
    // @end percent

    // @section amount
    // Discount (-): the current line or, with "&Apply All", every line.
    void DiscountAmount(bool fromAction);
    // Vendor Voucher ( % ) and Vendor Voucher  ( - ).
    void VendorVoucherPcn(bool fromAction);
    void VendorVoucherAmt(bool fromAction);
    // What an amount off the current line is as a percentage of its quantity
    // × sell price; 0 for a line of no quantity or no price.
    double LineAmountPcn(double amount) const;
    // The amount within the user group's limit: as a percentage of the
    // current line's net, both to 2 decimals; 0 % for a line of no net.
    bool AmountWithinLimit(double amount, double limitPercent) const;
    // An amount for the customer display: DISPLAY CURRENCY SYMBOL, a blank
    // and the amount in the picture.
    QString DisplayAmountText(const QString &picture, double amount) const;
    // @end amount

    // @section price
    // Price Change: the price dialog over the current line, posted and logged.
    void PriceChange(bool fromAction);
    // Item Price Disc: the item price discount dialog over the current line.
    void ItemPriceDisc(bool fromAction);
    // Free Of Charge: the form over the current line.
    void FreeOfCharge(bool fromAction);
    // @end price
};

} // namespace screen
