// The item lines of a receipt.
#include "sale/dm_KElv.h"

void TdmKELV::ComposeItemLines(QStringList &list, TDataSet &line, const QString &sign) {
    Q_UNUSED(list);
    Q_UNUSED(line);
    Q_UNUSED(sign);
}
void TdmKELV::AddReceiptItemHeading(QStringList &list, const QString &kind) {
    Q_UNUSED(list);
    Q_UNUSED(kind);
}
void TdmKELV::AddSerialNoRcptLines(QStringList &list, TDataSet &line) {
    Q_UNUSED(list);
    Q_UNUSED(line);
}
void TdmKELV::ComposeSubDetailText(const QString &lineKey, QStringList &list) {
    Q_UNUSED(lineKey);
    Q_UNUSED(list);
}
