// The item lines of a receipt: each sale line as code or description, quantity,
// unit price and line total in the four receipt columns, with its colour and
// size, its serial numbers and the heading above them.
#include "platform/Latin1.h"
#include "platform/money/NumberPicture.h"
#include "sale/dm_KElv.h"

#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

// right(t, n) and left(t, n) of the receipt: aligned in blanks and cut to n;
// a column of width 0 or less is empty.
QString Right(const QString &text, int width) { return width <= 0 ? QString() : PadLeft(text, width); }
QString Left(const QString &text, int width) { return width <= 0 ? QString() : PadRight(text, width); }

QString Text(const TDataSet &ds, const char *field) { return ds.FieldByName(S(field))->AsString(); }
double Number(const TDataSet &ds, const char *field) { return ds.FieldByName(S(field))->AsFloat(); }

// The code the receipt prints (PLU, bar code or ALU) by the receipt code
// setting's index; empty when the setting names none.
int ReceiptCodeIndex(const QString &printCode) {
    bool ok = false;
    const int index = GetToken(printCode, S(","), 0).trimmed().toInt(&ok);
    return ok ? index : -1;
}

QString LineCode(const QString &printCode, const TDataSet &line) {
    const QString field = GetToken(printCode, S(","), 1).trimmed();
    if (field.isEmpty()) return QString();
    const TField *f = line.FindField(field.toUpper());
    return f ? f->AsString() : QString();
}

QString SubDtlCode(const QString &printCode, const TDataSet &sub) {
    switch (ReceiptCodeIndex(printCode)) {
    case 0: return Text(sub, "SD_PLUNO");
    case 1: return Text(sub, "SD_BARCODE");
    case 2: return Text(sub, "SD_ALU");
    default: return QString();
    }
}

// Position (from 1) of a "0"/"1" flag string; a missing position is "0".
bool FlagOn(const QString &flags, int position) {
    return flags.size() >= position && flags.at(position - 1) == QLatin1Char('1');
}

} // namespace

void TdmKELV::ComposeItemLines(QStringList &list, TDataSet &line, const QString &sign) {
    const int F = Settings.ReceiptLengthItemCode, Q = Settings.ReceiptLengthQty, P = Settings.ReceiptLengthItemPrice,
              T = Settings.ReceiptLengthItemTotal;
    const QString status = Text(line, "SDTL_STATUS").trimmed();
    const bool redemption = status == QLatin1String("RD");
    const double qty = Number(line, "SDTL_QTY");

    // The unit price: in BIR mode the exempt amount may stand for it, with
    // a period or with-purchase offer's money discount added back.
    double unit = Number(line, "SDTL_SELLPRICE");
    if (Settings.EnableBir && Settings.HideItemizeTaxExempt) {
        unit = Number(line, "SDTL_TAXEXEMPT1TOT");
        if (Text(line, "SDTL_DISCCODE").trimmed() == QLatin1String("PERIOD") ||
            Text(line, "SDTL_DISCTYPE").trimmed() == QLatin1String("PO"))
            unit += Number(line, "SDTL_DISCBYMNY");
    }

    QString total;
    if (status == QLatin1String("LO") || status == QLatin1String("LR")) {
        total = Right(FormatFloat(sign + m_sysSettings.Formats.AmtPicture, 0), T); // goods on loan are not charged
    } else if (Settings.EnableBir && tblSales.Active() &&
               tblSales.FieldByName(S("SALES_STATUS"))->AsString().trimmed() == QLatin1String("TV")) {
        total =
            Right(FormatFloat(sign + S(" -") + m_sysSettings.Formats.AmtPicture, Rounded(qty * unit).ToDouble()), T);
    } else {
        total = Right(FormatFloat(sign + m_sysSettings.Formats.AmtPicture, Rounded(qty * unit).ToDouble()), T);
    }

    // Quantity and the price part, or the free-of-charge mark instead of
    // the price for a line the free-of-charge function gave away.
    QString qtyPart, pricePart;
    if (!redemption) {
        // A weighed or decimal quantity keeps its decimals on paper, as on the
        // screen, whatever the picture shows of them.
        qtyPart = Right(FormatQuantity(sign + m_sysSettings.Formats.QtyPicture, qty), Q);
        pricePart = S(" X") + Right(FormatFloat(m_sysSettings.Formats.AmtPicture, unit), P) + S(" ") + total;
        if (unit == 0 && FlagOn(Text(line, "SDTL_FUNCSTATUS"), 1))
            pricePart = Text(line, "SDTL_CHANGEPRICE").trimmed() == QLatin1String("F") ? S("  F.O.C ITEM") : Spaces(12);
    }

    const QString desc = Text(line, "SDTL_SHORTDESC");
    const QString taxType = Text(line, "SDTL_TAXTYPE");
    const QString colour = Text(line, "SDTL_STK_COLOR"), size = Text(line, "SDTL_STK_SIZE");
    auto colourSize = [&] {
        if (!colour.trimmed().isEmpty() && !size.trimmed().isEmpty()) list << colour + S(" - ") + size;
    };
    const QString redeemQty = Right(FormatQuantity(m_sysSettings.Formats.QtyPicture, qty), Q);
    const QString points = Right(FormatFloat(S("##0.00"), Number(line, "SDTL_TOTPOINT")), 8);
    auto redemptionRefs = [&] {
        const QString ref = Text(line, "SDTL_TRANSNO_RF");
        if (!ref.trimmed().isEmpty()) list << S("RF REF:") + ref;
        const TField *remark = line.FieldByName(S("SDTL_REMARK"));
        if (!remark->IsNull()) list << remark->AsString();
    };

    if (m_sysSettings.Receipt.PrintReceiptItemType == 0) {
        if (Settings.PrintTaxSymbol) {
            const QString first36 = StrLeft(desc.trimmed(), 36);
            list << first36 + S(" ") + Spaces(37 - first36.trimmed().size()) + S("*") + StrLeft(taxType, 2);
        } else {
            list << desc;
        }
        colourSize();
        const QString code = LineCode(m_sysSettings.Receipt.ReceiptPrintCode, line);
        const QString net = Right(FormatFloat(m_sysSettings.Formats.AmtPicture, Number(line, "SDTL_NETPRICE")), 8);
        if (code.trimmed().size() <= 15) {
            list << (redemption ? Left(code, F) + redeemQty + S(" X") + points + S(" ") + net
                                : Left(code, F) + qtyPart + pricePart);
        } else {
            // A long code takes a line of its own.
            list << Left(code, 40);
            list << (redemption ? Spaces(F) + redeemQty + points + S(" ") + net : Spaces(F) + qtyPart + pricePart);
        }
        if (redemption) redemptionRefs();
    } else if (m_sysSettings.Receipt.PrintReceiptItemType == 1) {
        colourSize();
        if (!redemption) {
            QString text = StrLeft(desc, F);
            if (Settings.PrintTaxSymbol) text += S(" *") + taxType.trimmed();
            list << Left(text, F) + qtyPart + pricePart;
        } else {
            list << Left(StrLeft(desc, F), F) + redeemQty + S(" X") + points + S(" ") +
                        Right(FormatFloat(S("##0.00"), Number(line, "SDTL_NETPRICE")), 8);
            redemptionRefs();
        }
    }
}

void TdmKELV::AddReceiptItemHeading(QStringList &list, const QString &kind) {
    if (!Settings.PrintItemHeading) return;
    QString price;
    if (kind == QLatin1String("NS"))
        price = S("Price");
    else if (kind == QLatin1String("RD"))
        price = S("Point");
    else
        return;
    list << Left(S("Description"), 15) + Right(S("Qty"), 6) + Right(price, 10) + Right(S("Amount"), 9);
    list << Replicate(S("-"), 40) + S("\r\n");
}

void TdmKELV::AddSerialNoRcptLines(QStringList &list, TDataSet &line) {
    if (!UseOnlineStock) return;
    // Read by the line's own link, so that any line source (the receipt's
    // query, the sale-line table, the double receipt) gets its own rows.
    TQuery sub(S("qrySerialLines"));
    sub.SetDatabase(TblSalesDtl.Database());
    sub.SetSQL(S("select * from POS_SUBDTL where SD_DTLLINK = :LINK order by SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO"));
    sub.ParamByName(S("LINK"))->SetAsString(Text(line, "SDTL_DTLLINK").trimmed());
    sub.Open();
    for (sub.First(); !sub.Eof(); sub.Next()) {
        if (Text(sub, "SD_TYPE").trimmed() != QLatin1String("SNI")) continue;
        if (!Text(sub, "SD_HMPLULINKID").trimmed().isEmpty()) {
            // A serial-numbered component of a packaging item.
            list << S("-") + Text(sub, "SD_SHORTDESC");
            list << S("Code:") + SubDtlCode(m_sysSettings.Receipt.ReceiptPrintCode, sub);
        }
        list << S("* ") + Text(sub, "SD_SN") + S(" *");
    }
    sub.Close();
}

void TdmKELV::ComposeSubDetailText(const QString &lineKey, QStringList &list) {
    const int F = Settings.ReceiptLengthItemCode, Q = Settings.ReceiptLengthQty;
    TQuery &q = qryTemp2;
    q.Close();
    q.SetSQL(S("Select * from Pos_SubDtl Where sd_DtlLink = :LINK "
               "Order By SD_DTLLINK, SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO"));
    q.ParamByName(S("LINK"))->SetAsString(lineKey);
    q.Open();
    if (q.IsEmpty()) return;
    list.clear();
    list << S("Packaging Item      Qty / UOM  ") << Replicate(S("-"), 31);
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName(S("SD_SNSEQNO"))->AsInteger() > 0) {
            if (Text(q, "SD_TYPE").trimmed() == QLatin1String("SNI")) list << S("S/N:") + Text(q, "SD_SN");
            continue;
        }
        list << Text(q, "SD_SHORTDESC");
        const QString colour = Text(q, "SD_STK_COLOR"), size = Text(q, "SD_STK_SIZE");
        const bool hasColourSize = !(colour + size).trimmed().isEmpty();
        const QString colourSize = Left(colour + S("-") + size, 21);
        const QString code = SubDtlCode(m_sysSettings.Receipt.ReceiptPrintCode, q);
        const QString qtyUom = Right(FormatQuantity(m_sysSettings.Formats.QtyPicture, Number(q, "SD_TOTQTY")), Q) +
                               S("  ") + Text(q, "SD_STK_STOCKPACK");
        if (code.trimmed().size() <= 15) {
            if (hasColourSize) list << colourSize;
            list << Left(code, F) + qtyUom;
        } else {
            list << Left(code, 40);
            list << (hasColourSize ? colourSize : Spaces(21)) + qtyUom;
        }
    }
}
