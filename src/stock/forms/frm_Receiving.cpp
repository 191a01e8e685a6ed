#include "stock/forms/frm_Receiving.h"

TStockScreenKind TfrmReceiving::Kind() {
    TStockScreenKind k;
    k.Type = stock::kReceiving;
    k.Caption = QStringLiteral("Stock Receiving");
    k.Title = QStringLiteral("STOCK RECEIVING");
    k.SupplierLabel = QStringLiteral("Receive From");
    k.UserLabel = QStringLiteral("Receive by");
    k.Receiving = true;
    return k;
}

TfrmReceiving::TfrmReceiving(const TTillContext &till, QWidget *parent) : TfrmStockDocument(till, Kind(), parent) {}
