// The receipt's header and identification blocks.
#include "sale/dm_KElv.h"

QString TdmKELV::ComposeReceiptHeader() { return QString(); }
QString TdmKELV::ComposeReceiptIdLines(bool cashMovement) {
    Q_UNUSED(cashMovement);
    return QString();
}
