// Purchase with purchase: the active band of an item, the with-purchase
// lines, the entitlement of what was taken and the checks of a void.
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "promotions/dm_FCustomer.h"

namespace {

TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    return *dmFCustomer;
}

} // namespace

bool TdmKELV::FindPwpOffer(const QString &pluLinkId, const QString &level, int &limitQty, double &price,
                           QString &code) {
    return Customer().FindPwpOffer(pluLinkId, level, limitQty, price, code);
}

void TdmKELV::AddPwpItemLines(const QString &, const QString &, int) {}

QString TdmKELV::GetPwpPriceBands(const QString &, const QString &, const QString &) { return QString(); }

double TdmKELV::GetPwpPurchasePrice(const QString &, const QString &, bool, double, const QString &,
                                    const QString &) {
    return 0;
}

void TdmKELV::DeductPwpQty(const QString &, const QString &, double, const QString &) {}

void TdmKELV::CheckPwpVoid() {}

bool TdmKELV::LastLineIsPwp() { return false; }
