#pragma once
// The reference a refund receipt keeps to the receipt it refunds, in the
// sale header's SALES_TRANSNO_RF (and copied to its lines and payments):
// store code, "|", terminal code, "|", receipt number; empty when no
// receipt is named.
#include <QString>

namespace screen {

struct TRefundReference {
    // The width of SALES_TRANSNO_RF, SDTL_TRANSNO_RF and PYMT_TRANSNO_RF.
    static constexpr int kMaxLength = 40;

    QString Store, Terminal, ReceiptNo;

    // Pieces 0, 1 and 2 of the text at "|"; missing pieces are empty.
    static TRefundReference Split(const QString &text);
    // What the refund dialog opens with: the stored reference, an empty
    // store taken as the current store and an empty terminal as the current
    // counter.
    static TRefundReference ForEntry(const QString &text, const QString &currentStore, const QString &currentCounter);

    // The stored text: the three parts joined by "|", or empty when there is
    // no receipt number (which clears the reference).
    QString Join() const;
    // Why the parts cannot be stored, empty when they can: a "|" inside a
    // part would shift the pieces apart when read back, and a reference
    // longer than the column would stop the sale from being written.
    QString Problem() const;
};

} // namespace screen
