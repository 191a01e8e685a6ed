#pragma once
// The sale receipt: the 40-column text of a concluded, suspended, voided or
// loaned sale, composed section by section (header, customer, lines, count,
// subtotal and taxes, total, deposits and rounding, payments, customer
// points, change, deposit data, GST summary, the on-line tail), stored with
// the sale, printed and kept in the receipt archive. The BIR and India GST
// formats share this composition.
#include "sale/receipt/SaleReceiptSource.h"

class TSaleReceiptComposer {
public:
    TSaleReceiptComposer(const TSaleReceiptData &sale, TSaleReceiptRecord &record, ISaleReceiptParts &parts)
        : m_sale(sale), m_record(record), m_parts(parts) {}

    // Composes, stores and prints the receipt of the sale. loanStatus "LO",
    // "LR" or empty; bir switches on the BIR differences; lines, when given,
    // are the format's own lines among the sale lines.
    void Compose(const QString &loanStatus, bool bir, const TReceiptLineHooks *lines = nullptr);

    // An amount of a receipt line: the amount picture with the given text
    // (display symbol, blanks, a minus sign) copied before the figures.
    static QString Figure(const QString &amtPicture, const QString &before, double value);

private:
    const TSaleReceiptData &m_sale;
    TSaleReceiptRecord &m_record;
    ISaleReceiptParts &m_parts;
};
