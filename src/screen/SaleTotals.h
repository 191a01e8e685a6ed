#pragma once
// The figures of the sales screen's totals panel, read from the sale
// header: what the cashier reads the customer's total from.
#include "platform/money/Currency.h"

class TDataSet;

namespace screen {

struct TSaleTotals {
    // "Gross Sales": the lines before their item discounts.
    Currency Gross;
    // The discount of the panel: the lines' item discounts and the sale's
    // own discount off the subtotal (a member's discount, a subtotal
    // discount given at the tender), so that gross less discount plus tax
    // is the net the customer is charged.
    Currency Discount;
    // The sale's tax added on top of the lines.
    Currency Tax;
    // The subtotal: the lines after their item discounts, plus the tax.
    Currency SubTotal;
    // "TOTAL ROUND": the net with the rounding of the payment, once the
    // sale is paid.
    Currency Total;
};

// The panel's figures of the header's current record, each amount rounded
// to the amount decimals given.
TSaleTotals SaleTotals(TDataSet &header, int amtDecimals);

} // namespace screen
