#pragma once
// What the three line-price dialogs of the sales screen decide, without
// their widgets: the price dialog ("Open Pricing" for an item rung up
// without a price, "Price Change" for a line already in the sale), the item
// price discount and free of charge. Each works on the sale's current line;
// the dialogs show what these give and hand the cashier's entry back.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>

namespace screen {

class TSalesScreen;

// How the cashier's OK ended.
enum class TEntryResult {
    Accepted,  // the line is changed (left in edit where the caller posts it)
    Refused,   // the message is shown; the dialog stays open for a retry
    Cancelled, // the dialog closes as cancelled; the caller drops the change
};

// The price dialog. Made when the dialog opens, over the current line.
class TPriceEntry {
public:
    TPriceEntry(TSalesScreen &screen, const QString &caption);

    const QString Caption;
    // The line's sell price when the dialog opened, rounded to the amount
    // decimals: what a price change is measured against.
    Currency PriceBefore;
    // The start text of the price edit and the price shown beside it.
    QString PriceText;
    QString Description;

    // "Price Change" (in any case) marks a line whose price it changes.
    bool IsPriceChange() const;
    // The OK: refuses an empty, negative or (with NO ZERO ENTRY FOR OPEN
    // PRICE AND PRICE CHANGE) zero entry; cancels on text that is no
    // amount; otherwise puts the rounded price on the line, which stays in
    // edit for the caller to post.
    TEntryResult Confirm(const QString &text);

private:
    TSalesScreen &m_screen;
};

// The item price discount: the cashier types the unit price to be paid and
// the difference to the line's total becomes its amount discount "PLUOFF".
class TItemPriceDiscEntry {
public:
    TItemPriceDiscEntry(TSalesScreen &screen, const QString &caption);

    const QString Caption;
    // The user group's discount limit in percent, read when the dialog opens.
    double LimitPercent = 0;

    // The dialog's fields.
    QString Barcode, Description;
    QString PriceText, QuantityText, TotalText;
    // The unit price to start from: the line's net per unit (its sell price
    // for a line without quantity).
    QString StartText;
    // Kept up to date with the typed price.
    QString DiscText, NewTotalText;

    // A change of the typed price: the discount and new total follow it.
    // Text that is empty or no number leaves both as they were (false).
    bool PriceTyped(const QString &text);
    // The OK: refusals as the price dialog, plus a price above the sell price
    // (a price raise is not a discount) and a discount over the limit, which
    // also takes back the line's edit. Accepted: the discount is on the line,
    // left in edit for the caller to post, and logged in the PLU sales log.
    TEntryResult Confirm(const QString &text);

    // The second line of the over-limit box.
    static QString FoundPercentText(double percent);

private:
    TSalesScreen &m_screen;
    double m_sellPrice = 0;
    double m_qty = 0;   // as the quantity field shows it
    double m_total = 0; // as the total field shows it
};

// The free-of-charge form's OK with its three remarks as typed: the remarks
// go to the sale's header remarks, the given ones to the line's remark; the
// line is given away (price and discounts 0, flagged free) and posted.
// With ON-LINE PRINTING the line is printed at once as given back.
void ConfirmFreeOfCharge(TSalesScreen &screen, const QStringList &remarks);

// The title of the on-line print of a line given free of charge.
inline constexpr QLatin1String kFocPrintTitle("** F.O.C ITEM **");

} // namespace screen
