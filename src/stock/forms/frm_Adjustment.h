#pragma once
// The adjustment screen: stock corrections, with or without a supplier.
#include "stock/forms/frm_StockDocument.h"

class TfrmAdjustment : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmAdjustment(const TTillContext &till, QWidget *parent = nullptr);
    static TStockScreenKind Kind();
};
