/*
 * Passes pointers into the sale module itself, or an empty binding for null.
 */
#include "screen/forms/SaleOnMediaScreen.h"

#include "devices/forms/dlg_MediaScreen.h"
#include "sale/dm_KElv.h"

void BindMediaScreen(TdmKELV *sale) {
    BindMediaScreenSale(sale ? TMediaScreenSale{&sale->TblSalesDtl, &sale->tblSales} : TMediaScreenSale{});
}
