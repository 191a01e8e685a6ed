#pragma once
// The return outward screen: goods returned to a supplier.
#include "stock/forms/frm_StockDocument.h"

class TfrmReturnOutward : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmReturnOutward(const TTillContext &till, QWidget *parent = nullptr);
    static TStockScreenKind Kind();
};
