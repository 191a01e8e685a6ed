// Purchase-with-purchase bands of an item at a level.
#include "promotions/dm_FCustomer.h"

bool TdmFCustomer::FindPwpOffer(const QString &, const QString &, int &qty, double &price, QString &code) {
    qty = 0;
    price = 0;
    code.clear();
    return false;
}
