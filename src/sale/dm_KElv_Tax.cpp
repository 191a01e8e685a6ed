// The tax engine: tax settings, line tax in four slots, the sale's tax
// totals, exemption, the GST summary, BIR zero-rated VAT and India GST.
#include "sale/dm_KElv.h"

void TdmKELV::CalcSaleTax() {}

void TdmKELV::ClearTaxExemptActions() {
    if (Hooks.UncheckTaxExemptActions) Hooks.UncheckTaxExemptActions();
}
