/*
 * Copies the row a dataset stands on into a plain TStockItem, field by field and by column name,
 * and answers from that copy what a line needs: its description, its colour and size text and its
 * classification fields. FromRecord is the only part that touches the dataset; the other methods
 * read the copy alone, so they work after the dataset has moved or closed.
 */
#include "sale/StockItem.h"

#include "platform/data/DataSet.h"

// The dataset must be open and standing on a row that has the M_ columns named here; it is read
// but not moved. AltBarcode and HasLevelPrice are not columns of the row: they keep their defaults
// until the look-up sets them.
TStockItem TStockItem::FromRecord(TDataSet &item) {
    auto text = [&](const char *name) { return item.FieldByName(QString::fromLatin1(name))->AsString(); };
    auto field = [&](const char *name) { return item.FieldByName(QString::fromLatin1(name)); };
    TStockItem s;
    s.PluLinkId = text("M_PLULINKID");
    s.PluCode = text("M_PLUCODE");
    s.Barcode = text("M_BARCODE");
    s.Alu = text("M_ALU");
    s.LinkCode = text("M_LINKCODE");
    s.Type = text("M_TYPE");
    s.Cs = text("M_CS");
    s.Color = text("M_COLOR");
    s.Size = text("M_SIZE");
    s.ShortDesc = text("M_SHORTDESC");
    s.Desc = text("M_DESC");
    s.ODesc = text("M_ODESC");
    s.Group = text("M_GROUP");
    s.Department = text("M_DEPARTMENT");
    s.Category = text("M_CATEGORY");
    s.Brand = text("M_BRAND");
    s.DefaultSupplier = text("M_DEFAULT_SUPPLIER");
    s.Sn = text("M_SN");
    s.Status = text("M_STATUS");
    s.EditDesc = text("M_EDITDESC");
    s.Discount = text("M_DISCOUNT");
    s.BelowCost = text("M_BELOWCOST");
    s.SalesPerson = text("M_SALESPERSON");
    s.NoReceipt = text("M_NO_RECEIPT");
    s.Taxes[0] = text("M_TAX1");
    s.Taxes[1] = text("M_TAX2");
    s.Taxes[2] = text("M_TAX3");
    s.Taxes[3] = text("M_TAX4");
    s.GstCodeOutput = text("M_GST_CODE_OUTPUT");
    s.GstTransOutput = text("M_GST_TRANS_OUTPUT");
    s.GstTypeOutput = text("M_GST_TYPE_OUTPUT");
    s.PromType = text("M_PROMTYPE");
    s.PromCode = text("M_PROMCODE");
    s.PromDesc = text("M_PROMDESC");
    s.ConsFlag = text("M_CONS_FLAG");
    s.StockPack = text("M_STOCKPACK");
    TField *consRate = field("M_CONS_RATE");
    s.ConsRate = consRate->IsNull() ? 0.0 : consRate->AsFloat();
    s.SaleUnit = field("M_SALEUNIT")->AsFloat();
    // Each pair holds the address of a member of s, so both columns go through the same null test
    // and a null becomes 0.
    for (auto [name, value] : {std::pair{"M_POINT", &s.Point}, std::pair{"M_CASH_REDEEM", &s.CashRedeem}}) {
        TField *f = field(name);
        *value = f->IsNull() ? 0.0 : f->AsFloat();
    }
    s.QtyPerReceipt = field("M_QTY_PER_RCPT")->AsInteger();
    s.UnitCost = field("M_UNITCOST")->AsCurrency();
    s.MinPrice = field("M_MIN_PRICE")->AsCurrency();
    s.PointCollect = field("M_POINT_COLLECT")->Value();
    return s;
}

// Any number other than 1 or 2 falls back to ShortDesc. The result is a reference into this item
// and must not outlive it.
const QString &TStockItem::Description(int descField) const {
    return descField == 1 ? Desc : descField == 2 ? ODesc : ShortDesc;
}

// The values are pointers to this item's own strings, not copies: use them while the item lives,
// and do not call this on a temporary whose result is kept.
std::array<std::pair<const char *, const QString *>, 9> TStockItem::LineClassification() const {
    return {{{"SDTL_STK_CS", &Cs},
             {"SDTL_STK_GROUP", &Group},
             {"SDTL_STK_DEPARTMENT", &Department},
             {"SDTL_STK_CATEGORY", &Category},
             {"SDTL_STK_BRAND", &Brand},
             {"SDTL_STK_COLOR", &Color},
             {"SDTL_STK_SIZE", &Size},
             {"SDTL_STK_SN", &Sn},
             {"SDTL_STK_SUPPLIER", &DefaultSupplier}}};
}

// Blanks alone count as empty. When just one of the two is filled the separator stays: Color "Red"
// with an empty Size gives "Red - ".
QString TStockItem::ColourSizeText() const {
    if ((Color + Size).trimmed().isEmpty()) return QString();
    return Color + QStringLiteral(" - ") + Size;
}
