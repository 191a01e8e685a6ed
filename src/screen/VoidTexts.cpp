/*
 * Builds the receipt text of voids as lists of lines, without printing anything. For a voided
 * line, FromLine and FromSale copy the values and the layout settings out of the dataset, the sale
 * module and the system settings, and VoidedLineText combines them, so the layout itself needs no
 * dataset. AllVoidReceiptLines stands apart and works from its arguments alone.
 */
#include "screen/VoidTexts.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/money/Currency.h"
#include "platform/money/NumberPicture.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QRegularExpression>

namespace screen {

namespace {

// A code longer than this goes on a line of its own, whatever the code
// column's width.
constexpr int kCodeOnItsOwnLine = 15;
constexpr int kLongCodeWidth = 40;

// Right-aligned in its column; an amount wider than the column stays whole,
// so no digit of a voided amount is lost on paper.
QString AmountColumn(const QString &text, int width) { return text.size() >= width ? text : PadLeft(text, width); }

} // namespace

QString TVoidLineFields::Code(const QString &codeField) const {
    const QString field = codeField.trimmed();
    if (field.compare(QLatin1String("sdtl_PLUNo"), Qt::CaseInsensitive) == 0) return pluNo;
    if (field.compare(QLatin1String("sdtl_BarCode"), Qt::CaseInsensitive) == 0) return barCode;
    if (field.compare(QLatin1String("sdtl_ALU"), Qt::CaseInsensitive) == 0) return alu;
    return QString();
}

// Reads the record the dataset stands on and does not move it; the caller positions it first.
TVoidLineFields TVoidLineFields::FromLine(const TDataSet &line) {
    const auto text = [&line](const char *name) { return line.FieldByName(QString::fromLatin1(name))->AsString(); };
    TVoidLineFields f;
    f.shortDesc = text("SDTL_SHORTDESC");
    f.colour = text("SDTL_STK_COLOR");
    f.size = text("SDTL_STK_SIZE");
    f.qty = line.FieldByName(QStringLiteral("SDTL_QTY"))->AsFloat();
    f.sellPrice = line.FieldByName(QStringLiteral("SDTL_SELLPRICE"))->AsFloat();
    f.pluNo = text("SDTL_PLUNO");
    f.barCode = text("SDTL_BARCODE");
    f.alu = text("SDTL_ALU");
    return f;
}

TVoidTextSettings TVoidTextSettings::FromSale(const TdmKELV &sale) {
    TVoidTextSettings s;
    s.itemType = SysSettings().Receipt.PrintReceiptItemType;
    s.codeField = GetToken(SysSettings().Receipt.ReceiptPrintCode, QStringLiteral(","), 1);
    s.codeWidth = sale.Settings.ReceiptLengthItemCode;
    s.qtyWidth = sale.Settings.ReceiptLengthQty;
    s.priceWidth = sale.Settings.ReceiptLengthItemPrice;
    s.totalWidth = sale.Settings.ReceiptLengthItemTotal;
    s.qtyPicture = SysSettings().Formats.QtyPicture;
    s.amtPicture = SysSettings().Formats.AmtPicture;
    s.amtDecimals = SysSettings().Formats.AmtDecimals;
    return s;
}

QStringList VoidedLineText(const TVoidLineFields &line, const TVoidTextSettings &s) {
    if (s.itemType != 0 && s.itemType != 1) return {};

    // Layout 1 rounds before the two-decimal picture is applied: 3 at 2.40 is 7.20, printed as
    // -7.20 in layout 0 but as -7.00 in layout 1 when amtDecimals is 0.
    Currency total = Currency::FromDouble(line.sellPrice) * line.qty;
    if (s.itemType == 1) total = RoundAmount(s.amtDecimals, total);
    // The minus signs come from the pictures, as the values themselves are not negated. With the
    // default settings, 2 at 2.50 gives -2 in 7 places, 2.50 in 7 and -5.00 in 8; with the X and
    // the blanks that is 25 characters, or 40 behind a 15-character code.
    const QString amounts = AmountColumn(FormatQuantity(QLatin1Char('-') + s.qtyPicture, line.qty), s.qtyWidth) +
                            QStringLiteral(" X") +
                            AmountColumn(FormatFloat(s.amtPicture, line.sellPrice), s.priceWidth) + QLatin1Char(' ') +
                            AmountColumn(FormatFloat(QStringLiteral("-#,0.00"), total.ToDouble()), s.totalWidth);

    QStringList out;
    if (s.itemType == 0) out << line.shortDesc;
    if (!line.colour.isEmpty() && !line.size.isEmpty()) out << line.colour + QStringLiteral(" - ") + line.size;
    if (s.itemType == 1) {
        out << PadRight(StrLeft(line.shortDesc, s.codeWidth), s.codeWidth) + amounts;
        return out;
    }
    // An unknown code field gives an empty code, which takes the short branch and leaves blanks
    // before the amounts.
    const QString code = line.Code(s.codeField);
    if (code.trimmed().size() <= kCodeOnItsOwnLine) {
        out << PadRight(code, s.codeWidth) + amounts;
    } else {
        out << PadRight(code, kLongCodeWidth);
        out << Spaces(s.codeWidth) + amounts;
    }
    return out;
}

QStringList AllVoidReceiptLines(const QString &receiptNo, bool fortyColOnLpt, const QString &idLines) {
    QStringList out;
    if (fortyColOnLpt) {
        // 18 characters centred in 40 leave 11 on each side; the other form's 20 characters
        // already fill their width.
        out << PadCenter(QStringLiteral("**   ALL VOID   **"), 40);
        out << QStringLiteral("REC. NO. ") + receiptNo;
    } else {
        out << PadCenter(QStringLiteral("<**   ALL VOID   **>"), 20);
        out << QStringLiteral("<REC. NO. ") + receiptNo + QLatin1Char('>');
    }
    out << QString();
    // The two-character breaks are tried first; otherwise \r\n would count twice and put an empty
    // line between two lines. An empty idLines still adds one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r|\r|\n"));
    out << idLines.split(lineBreak);
    return out;
}

} // namespace screen
