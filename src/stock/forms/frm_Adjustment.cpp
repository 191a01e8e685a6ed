/*
 * Gives the shared stock document screen its adjustment wording and type; editing, numbering and
 * posting all run in the base class.
 */
#include "stock/forms/frm_Adjustment.h"

#include "devices/TillContext.h"
#include "shell/u_SysUtil.h"
#include "stock/StockExchange.h"

TStockScreenKind TfrmAdjustment::Kind() {
    TStockScreenKind k;
    k.Type = stock::kAdjustment;
    k.Caption = QStringLiteral("Stock Adjustment");
    k.Title = QStringLiteral("ADJUSTMENT");
    // The base hides the supplier row and loads no supplier list when this label is empty.
    k.SupplierLabel = QStringLiteral("");
    k.UserLabel = QStringLiteral("Adjust by");
    k.Receiving = false;
    return k;
}

TfrmAdjustment::TfrmAdjustment(const TTillContext &till, QWidget *parent) : TfrmStockDocument(till, Kind(), parent) {
    stock::MakeDocumentFolders(till.Settings.Paths.AppPath);
}
