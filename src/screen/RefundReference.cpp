/*
 * Converts a refund reference between one stored text and its three parts, fills gaps for the
 * entry dialog, and checks that the parts survive being joined and split again.
 */
#include "screen/RefundReference.h"

#include <QStringList>

namespace screen {

namespace {
const QChar kSeparator = QLatin1Char('|');
}

TRefundReference TRefundReference::Split(const QString &text) {
    const QStringList pieces = text.split(kSeparator);
    // A missing piece comes back as an empty string, so "A|B" leaves ReceiptNo empty; pieces past
    // the third are dropped.
    return {pieces.value(0), pieces.value(1), pieces.value(2)};
}

TRefundReference TRefundReference::ForEntry(const QString &text, const QString &currentStore,
                                            const QString &currentCounter) {
    TRefundReference r = Split(text);
    if (r.Store.isEmpty()) r.Store = currentStore;
    if (r.Terminal.isEmpty()) r.Terminal = currentCounter;
    return r;
}

QString TRefundReference::Join() const {
    if (ReceiptNo.isEmpty()) return {};
    return Store + kSeparator + Terminal + kSeparator + ReceiptNo;
}

QString TRefundReference::Problem() const {
    if (ReceiptNo.isEmpty()) return {};
    for (const QString *part : {&Store, &Terminal, &ReceiptNo})
        if (part->contains(kSeparator)) return QStringLiteral("\"|\" is not allowed in the RF reference !");
    // The two separators count: parts of 38 characters join to 40 and pass, 39 give 41.
    if (Join().size() > kMaxLength)
        return QStringLiteral("RF reference too long: at most %1 characters for store, terminal and receipt no. !")
            .arg(kMaxLength - 2);
    return {};
}

} // namespace screen
