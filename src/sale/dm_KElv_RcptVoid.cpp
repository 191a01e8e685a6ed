// The transaction-void receipt and the loan texts.
#include "sale/dm_KElv.h"

void TdmKELV::PrintTransVoidRcpt(QStringList &receipt) { Q_UNUSED(receipt); }
QString TdmKELV::LoanStatusDesc(const QString &code) {
    Q_UNUSED(code);
    return QString();
}
void TdmKELV::SyncTransVoidNo() {}
