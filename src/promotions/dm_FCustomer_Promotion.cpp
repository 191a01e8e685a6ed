// The quantity promotion engine: the working row of each running promotion
// of a sale and the price record of a line that takes part.
#include "promotions/dm_FCustomer.h"

bool TdmFCustomer::GetItemPromotion(int, const QString &, TDataSet &, QString &promotionText, double) {
    promotionText.clear();
    return false;
}
