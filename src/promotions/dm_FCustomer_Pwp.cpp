// Purchase-with-purchase bands of an item at a level.
#include "promotions/dm_FCustomer.h"

#include <cmath>

bool TdmFCustomer::FindPwpOffer(const QString &pluLinkId, const QString &level, int &qty, double &price,
                                QString &code) {
    qty = 0;
    price = 0;
    code.clear();
    TQuery &q = qrytemp;
    q.Close();
    // The lowest band first: a customer who reaches several bands gets the
    // offer of the one that asks the least.
    q.SetSQL(QStringLiteral(
        " Select MAS_PURCHASE_AMOUNT.M_CODE, M_DATEACTIVE, M_DATEFROM, M_DATETO,  M_TIMEACTIVE, M_TIMEFROM, M_TIMETO, "
        "M_QTY,   M_PRICEFROM, M_PRICE  from MAS_PURCHASE_AMOUNT INNER JOIN Mas_Stock_Purc_Amt "
        " ON MAS_PURCHASE_AMOUNT.m_code = Mas_Stock_Purc_Amt.m_code "
        " where Mas_Stock_Purc_Amt.m_PlulinkID = :link and Mas_Stock_Purc_Amt.m_Level = :lvl "
        " Order by M_PRICEFROM, MAS_PURCHASE_AMOUNT.M_CODE "));
    q.ParamByName(QStringLiteral("link"))->SetAsString(pluLinkId);
    q.ParamByName(QStringLiteral("lvl"))->SetAsString(level);
    q.Open();
    bool found = false;
    for (q.First(); !q.Eof() && !found; q.Next()) {
        code = q.FieldByName(QStringLiteral("M_CODE"))->AsString().trimmed();
        qty = int(std::trunc(q.FieldByName(QStringLiteral("M_QTY"))->AsFloat()));
        price = q.FieldByName(QStringLiteral("M_PRICE"))->AsFloat();
        // A band has one window of its own (no second one), so the promotion
        // window rule answers 1 exactly when its date, time or both hold.
        found = GetPromoWindow(q) != 0;
    }
    q.Close();
    return found;
}
