#pragma once
// An item of the item master (Mas_Stock) as a look-up found it: the fields
// the sale reads while it checks the item and makes a line of it. A look-up
// hands it to its caller, so a line is made of the item that was found even
// when another look-up has run since.
#include "platform/money/Currency.h"

#include <QString>
#include <QVariant>

#include <array>
#include <utility>

class TDataSet;

struct TStockItem {
    // codes
    QString PluLinkId, PluCode, Barcode, Alu, LinkCode;
    // kind, colour and size, descriptions
    QString Type, Cs, Color, Size, ShortDesc, Desc, ODesc;
    // classification
    QString Group, Department, Category, Brand, DefaultSupplier, Sn;
    // flags as the master keeps them ("T"/"F", M_STATUS by position)
    QString Status, EditDesc, Discount, BelowCost, SalesPerson;
    QString NoReceipt; // copies of the item on the receipt, as the master's text
    QString Taxes[4];  // M_TAX1 to M_TAX4
    QString GstCodeOutput, GstTransOutput, GstTypeOutput;
    // the item's own promotion
    QString PromType, PromCode, PromDesc;
    // consignment, packs and quantities
    QString ConsFlag, StockPack;
    double ConsRate = 0, SaleUnit = 0;
    double Point = 0, CashRedeem = 0; // what redeeming the item costs in points and in cash
    int QtyPerReceipt = 0;
    Currency UnitCost, MinPrice;
    QVariant PointCollect; // null stays null on the line

    // What the look-up learnt besides the row: the extra bar code the item
    // was found by (empty when the code was the master's own), and whether
    // the item has a price row at the sale's price level (FindItemWithPrices).
    QString AltBarcode;
    bool HasLevelPrice = false;

    // The item of the row the dataset stands on.
    static TStockItem FromRecord(TDataSet &item);

    // The description a line shows: 0 M_SHORTDESC, 1 M_DESC, 2 M_ODESC.
    const QString &Description(int descField) const;
    int NoReceiptCopies() const { return NoReceipt.toInt(); }
    bool Carries(int tax) const { return Taxes[tax - 1] == QLatin1String("T"); }
    bool TypeIs(const char *type) const {
        return Type.trimmed().compare(QLatin1String(type), Qt::CaseInsensitive) == 0;
    }
    // "colour - size", empty when the item has neither.
    QString ColourSizeText() const;
    // The line fields that carry the item's classification (SDTL_STK_CS to
    // SDTL_STK_SUPPLIER), each with its value.
    std::array<std::pair<const char *, const QString *>, 9> LineClassification() const;
};
