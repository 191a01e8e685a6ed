// The BIR sale receipt.
#include "sale/dm_KElv.h"

void TdmKELV::PrintBirReceipt(const QString &loanStatus) { Q_UNUSED(loanStatus); }
