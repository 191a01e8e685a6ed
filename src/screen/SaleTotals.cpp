/*
 * Reads the panel's figures from the header's current record, rounding each field before adding:
 * at 2 decimals, 0.005 and 0.005 show as 0.02, where rounding their sum gives 0.01.
 */
#include "screen/SaleTotals.h"

#include "platform/data/DataSet.h"
#include "shell/KwbLib.h"

namespace screen {

TSaleTotals SaleTotals(TDataSet &header, int amtDecimals) {
    auto amount = [&](const char *field) {
        return RoundAmount(amtDecimals, header.FieldByName(QString::fromLatin1(field))->AsCurrency());
    };
    TSaleTotals t;
    t.Gross = amount("TotalGross");
    t.Discount = amount("SALES_SUMDISCBYMNY") + amount("SALES_SUBTOTALDISCMNY");
    t.Tax = amount("SALES_TAXAMT");
    t.SubTotal = amount("GrossPlusTaxAmt");
    t.Total = amount("SALES_NETSALES") + amount("SALES_ROUND_ADJ");
    return t;
}

} // namespace screen
