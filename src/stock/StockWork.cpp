/*
 * Binds the till's three databases by reference, so a TStockWork must not outlive them; store and
 * user are its own strings.
 */
#include "stock/StockWork.h"

#include "devices/TillContext.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

TStockWork TStockWork::Of(const TTillContext &till) {
    return TStockWork{till.BackEnd.dbGavStkData, till.BackEnd.dbGavAppData, till.BackEnd.dbGavSysData,
                      till.System.StoreCode, till.System.UserID};
}
