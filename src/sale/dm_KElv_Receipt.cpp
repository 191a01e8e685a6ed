// The default 40-column sale receipt.
#include "sale/dm_KElv.h"

void TdmKELV::PrintSaleReceipt(const QString &loanStatus) { Q_UNUSED(loanStatus); }
