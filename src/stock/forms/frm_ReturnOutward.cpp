/*
 * Gives the shared stock document screen its return outward wording and type; editing and posting
 * run in the base class.
 */
#include "stock/forms/frm_ReturnOutward.h"

#include "devices/TillContext.h"
#include "shell/u_SysUtil.h"
#include "stock/StockExchange.h"

TStockScreenKind TfrmReturnOutward::Kind() {
    TStockScreenKind k;
    k.Type = stock::kReturnOutward;
    k.Caption = QStringLiteral("Return Outward");
    k.Title = QStringLiteral("RETURN OUTWARD");
    // Being non-empty, this label makes the base show the supplier row and load the supplier list.
    k.SupplierLabel = QStringLiteral("Return to");
    k.UserLabel = QStringLiteral("Return by");
    k.Receiving = false;
    return k;
}

TfrmReturnOutward::TfrmReturnOutward(const TTillContext &till, QWidget *parent)
    : TfrmStockDocument(till, Kind(), parent) {
    stock::MakeDocumentFolders(till.Settings.Paths.AppPath);
}
