#pragma once
// The printed texts of the voids on the sales screen: the lines of a voided
// sale line, collected for on-line printing, and the head of the
// "ALL VOID" receipt. Pure text; the voids fill the inputs from the sale.
#include <QString>
#include <QStringList>

class TDataSet;
class TdmKELV;

namespace screen {

// What the void text shows of a sale line.
struct TVoidLineFields {
    QString shortDesc, colour, size;
    double qty = 0;
    double sellPrice = 0;
    QString pluNo, barCode, alu;

    // The value of the code field named as in the receipt print code
    // ("sdtl_PLUNo", "sdtl_BarCode", "sdtl_ALU", any case); empty for any
    // other name.
    QString Code(const QString &codeField) const;
    // The current line of a sale-line dataset (SDTL_SHORTDESC, SDTL_STK_COLOR,
    // SDTL_STK_SIZE, SDTL_QTY, SDTL_SELLPRICE, SDTL_PLUNO, SDTL_BARCODE,
    // SDTL_ALU). A missing field raises as FieldByName does.
    static TVoidLineFields FromLine(const TDataSet &line);
};

// The receipt settings the void text is laid out by.
struct TVoidTextSettings {
    int itemType = 0;                                 // PRINT RECEIPT ITEM TYPE: layout 0 or 1
    QString codeField = QStringLiteral("sdtl_PLUNo"); // token 1 of the receipt print code
    int codeWidth = 15, qtyWidth = 7, priceWidth = 7, totalWidth = 8;
    QString qtyPicture = QStringLiteral("#0"), amtPicture = QStringLiteral("#0.00");
    int amtDecimals = 2;

    // The sale module's receipt column widths with the system unit's item
    // type, receipt print code and pictures.
    static TVoidTextSettings FromSale(const TdmKELV &sale);
};

// The lines of a voided sale line, for layouts 0 and 1 (any other layout:
// none). The amount line is a first part + quantity ("-" + quantity
// picture, right-aligned in qtyWidth) + " X" + price (amount picture, in
// priceWidth) + " " + total (price x quantity in "-#,0.00", in totalWidth;
// rounded to amtDecimals first in layout 1). An amount wider than its
// column is printed whole, never cut.
// - Layout 0: the description; colour + " - " + size when both are given;
//   then, for a code of at most 15 characters (trimmed), the amount line
//   led by the code filled to codeWidth; for a longer code, the code filled
//   to 40 on a line of its own and the amount line led by codeWidth blanks.
// - Layout 1: colour + " - " + size when both are given; the amount line led
//   by the description cut and filled to codeWidth.
QStringList VoidedLineText(const TVoidLineFields &line, const TVoidTextSettings &s);

// The head of the "ALL VOID" receipt. With the 40-column receipt on the LPT
// port: "**   ALL VOID   **" centred in 40 and "REC. NO. " + number;
// otherwise the printer's double-size form, "<**   ALL VOID   **>" centred
// in 20 and "<REC. NO. " + number + ">". An empty line follows the number,
// then the receipt identification lines (idLines split at its line breaks).
QStringList AllVoidReceiptLines(const QString &receiptNo, bool fortyColOnLpt, const QString &idLines);

} // namespace screen
