// The quantity promotions after a posted line: discount lines for the sets
// earned, the items a buy-x promotion gives, re-pricing to a quantity break.
#include "sale/dm_KElv.h"

bool TdmKELV::PostLinePromotions() { return false; }

bool TdmKELV::GetPromotionBalance(const QString &, int, TDataSet &, const QString &, QString &record) {
    record = QStringLiteral("0|0||||");
    return false;
}

void TdmKELV::AddPromotionDiscountLine(const QString &, const QString &) {}
