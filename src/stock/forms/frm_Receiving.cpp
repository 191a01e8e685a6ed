#include "stock/forms/frm_Receiving.h"

#include "stock/StockSlip.h"

TStockScreenKind TfrmReceiving::Kind() {
    TStockScreenKind k;
    k.Type = stock::kReceiving;
    k.Caption = QStringLiteral("Stock Receiving");
    k.Title = QStringLiteral("STOCK RECEIVING");
    k.SupplierLabel = QStringLiteral("Receive From");
    k.UserLabel = QStringLiteral("Receive by");
    k.ShipCaption = QStringLiteral("Download details:-");
    k.ShipColumn = QStringLiteral("Download");
    k.UserPostColumn = false;
    k.Receiving = true;
    return k;
}

TfrmReceiving::TfrmReceiving(const TTillContext &till, QWidget *parent) : TfrmStockDocument(till, Kind(), parent) {}

void TfrmReceiving::DocumentPosted(const TStockHeader &header) {
    // Two slips once the posting's message is read.
    PrintStockSlip(Till(), header.Id, 2);
}
