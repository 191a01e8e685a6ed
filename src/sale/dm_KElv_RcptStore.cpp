// Storing a composed receipt with the sale and printing it with its copies.
#include "sale/dm_KElv.h"

void TdmKELV::StoreAndPrintReceipt(const QString &paymentNames, QStringList &receipt, bool recordOnly,
                                   bool purchaseInfo) {
    Q_UNUSED(paymentNames);
    Q_UNUSED(receipt);
    Q_UNUSED(recordOnly);
    Q_UNUSED(purchaseInfo);
}
QString TdmKELV::FillPurchaseInfoTemplate(const QString &text) { return text; }
QString TdmKELV::ComposeDoubleReceiptPart() { return QString(); }
bool TdmKELV::IsCopySale(const QString &alias, int transNo, const QString &kind) {
    Q_UNUSED(alias);
    Q_UNUSED(transNo);
    Q_UNUSED(kind);
    return false;
}
void TdmKELV::PrintReceiptHeader(bool reverseLines, bool feedAtEnd) {
    Q_UNUSED(reverseLines);
    Q_UNUSED(feedAtEnd);
}
void TdmKELV::PrintSoldLine() {}
