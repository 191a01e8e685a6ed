#pragma once
// The stock receiving screen: goods the store receives, typed item by item.
#include "stock/forms/frm_StockDocument.h"

class TfrmReceiving : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmReceiving(const TTillContext &till, QWidget *parent = nullptr);
    static TStockScreenKind Kind();

protected:
    void DocumentPosted(const TStockHeader &header) override;
};
