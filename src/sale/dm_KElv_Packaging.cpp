// Packaging items: a hamper ("HM") or a component item ("CP") sold as one
// line whose sub-items (MAS_STOCK_HM) are what leaves the shelf. Each time
// the line's quantity is set, its sub-items are listed for the receipt,
// written as the line's sub-details and, for a hamper, put into the sale's
// online-stock rows so that the stock update takes them off their own stock.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace {

QString Text(const TDataSet &ds, const QString &name) {
    const TField *f = name.isEmpty() ? nullptr : ds.FindField(name);
    return f ? f->AsString() : QString();
}
QString Text(const TDataSet &ds, const char *name) { return Text(ds, S(name)); }

// Quantities are kept to four decimals, as the sub-details keep them.
double RoundQty(double qty) { return double(std::llround(qty * 10000.0)) / 10000.0; }

QString NumberText(double v) { return QString::number(v, 'g', 15); }

// The sub-items of a packaging item with the item-master columns the
// listing, the sub-details and the stock rows read. The sub-item's own PLU
// and link codes are named as the joined master's second columns of those
// names (M_PLUCODE_1, M_LINKCODE_1), which the receipt-code setting and the
// sub-details expect.
const char *const kSubItemsSql =
    "select hm.M_PLULINKID, hm.M_PLUCODE, hm.M_LINKCODE, hm.M_HMPLULINKID, hm.M_HMPLUCODE, hm.M_HMLINKCODE, "
    "hm.M_QTY, stk.M_PLUCODE as M_PLUCODE_1, stk.M_LINKCODE as M_LINKCODE_1, stk.M_BARCODE, stk.M_ALU, "
    "stk.M_TYPE, stk.M_SHORTDESC, stk.M_DESC, stk.M_ODESC, stk.M_COLOR, stk.M_SIZE, stk.M_SN, stk.M_CS, "
    "stk.M_STOCKPACK, stk.M_GROUP, stk.M_DEPARTMENT, stk.M_CATEGORY, stk.M_BRAND, stk.M_UNITCOST "
    "from MAS_STOCK_HM hm inner join MAS_STOCK stk on (stk.M_PLULINKID = hm.M_HMPLULINKID) "
    "where hm.M_PLULINKID = :link order by hm.M_PLUCODE, hm.M_HMPLUCODE";

const QString kMoreRoom = QStringLiteral("Please Enlarge The Size On POS Setup !");

} // namespace

bool TdmKELV::IsPackagingItem(const QString &itemType) {
    QString type = itemType.trimmed();
    if (type.isEmpty() && dmFCustomer && dmFCustomer->QryStock.Active())
        type = Text(dmFCustomer->QryStock, "M_TYPE").trimmed();
    type = type.toUpper();
    return type == QLatin1String("HM") || type == QLatin1String("CP");
}

QStringList TdmKELV::LoadPackagingItems(const QString &itemType, const QString &pluLinkId, TDataSet &lines,
                                        double qty) {
    const QString type = itemType.trimmed().toUpper();
    const auto l = [&lines](const char *f) { return lines.FieldByName(S(f)); };
    const QString seqText = l("SDTL_SEQNO")->AsString().trimmed();
    const int lineNo = seqText.isEmpty() ? 0 : l("SDTL_SEQNO")->AsInteger();
    const bool stockRows = UseOnlineStock && type == QLatin1String("HM") && lineNo > 0;
    // Taken now: a refusal cancels the line, which moves the dataset.
    const QString store = Text(lines, "SDTL_STORE").trimmed(), ctrNo = Text(lines, "SDTL_CTRNO").trimmed();
    const int transNo = l("SDTL_TRANSNO")->AsInteger();
    QString lineKey = Text(lines, "SDTL_DTLLINK").trimmed();
    if (lineKey.isEmpty() && lineNo > 0) lineKey = MakeLineKey(store, ctrNo, transNo, lineNo);

    TQuery q(S("qryPackaging"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(QString::fromLatin1(kSubItemsSql));
    q.ParamByName(S("link"))->SetAsString(pluLinkId.trimmed());
    q.Open();

    QStringList list;
    if (!q.IsEmpty()) list << S("Packaging Item      Qty / UOM  ") << S("-------------------------------");
    // The rows of the line's last quantity go; those of this one follow.
    if (lineNo > 0) RemoveLineSubDtl(lineNo, S("VEMPSN"));
    if (stockRows)
        CheckOnlineStkRoom(lineNo, lines,
                           QStringLiteral("Not Enough Memory Allocation For Items !") + QLatin1Char('\n') + kMoreRoom);

    const QString codeField = GetToken(m_sysSettings.Receipt.ReceiptPrintCode, S(","), 3).trimmed();
    const char *descField = ItemDescField == 1 ? "M_DESC" : ItemDescField == 2 ? "M_ODESC" : "M_SHORTDESC";
    const QString today = Clock::Now().date().toString(S("MM/dd/yyyy"));
    bool serials = false;
    int j = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++j;
        const double subQty = RoundQty(q.FieldByName(S("M_QTY"))->AsFloat() * qty);
        list << Text(q, descField);
        const QString code = Text(q, codeField);
        const QString qtyText =
            PadLeft(FormatQuantity(m_sysSettings.Formats.QtyPicture, subQty), std::max(0, Settings.ReceiptLengthQty));
        const QString colour = Text(q, "M_COLOR"), size = Text(q, "M_SIZE");
        const bool hasColourSize = !colour.trimmed().isEmpty() || !size.trimmed().isEmpty();
        const QString colourSize = PadRight(colour + S("-") + size, 21);
        const QString qtyUom = qtyText + S("  ") + Text(q, "M_STOCKPACK");
        if (code.size() < 16) {
            if (hasColourSize) list << colourSize;
            list << PadRight(code, std::max(0, Settings.ReceiptLengthItemCode)) + qtyUom;
        } else {
            list << PadRight(code, 40);
            list << (hasColourSize ? colourSize : Spaces(21)) + qtyUom;
        }

        if (stockRows) {
            // A sub-item past the rows a line holds would be left out of the
            // stock update without a word: the line is refused instead.
            if (j > Settings.MaxPackagingItems || j > OnlineStk.MaxPackaging()) {
                ui::Beep();
                ui::ShowError(QStringLiteral("Not Enough Memory Allocation For Packaging Items !") + QLatin1Char('\n') +
                              kMoreRoom);
                if (lines.State() == TDataSetState::dsEdit || lines.State() == TDataSetState::dsInsert) lines.Cancel();
                list.clear();
                OnlineStk.ClearComps(lineNo);
                if (!lineKey.isEmpty()) DeleteSubDtl(S("VITEM"), store, lineKey, transNo, ctrNo);
                Abort();
            }
            const QString values[TOnlineStkArray::kColumns] = {Text(lines, "SDTL_STORE"),
                                                               Text(lines, "SDTL_CTRNO"),
                                                               Text(lines, "SDTL_TRANSNO"),
                                                               Text(lines, "SDTL_SEQNO"),
                                                               Text(q, "M_HMPLULINKID"),
                                                               Text(q, "M_HMPLUCODE"),
                                                               Text(q, "M_HMLINKCODE"),
                                                               S("HMI"),
                                                               Text(q, "M_TYPE"),
                                                               NumberText(subQty),
                                                               S("0"),
                                                               S("F"),
                                                               S("0"),
                                                               S("0"),
                                                               today,
                                                               S("0")};
            for (int c = 0; c < TOnlineStkArray::kColumns; ++c) OnlineStk.SetComp(lineNo, j, c, values[c]);
        }

        AddLineSubDtl(type, lineNo, q, lines, j);
        if (Text(q, "M_SN") == QLatin1String("T")) serials = true;
    }
    q.Close();

    if (stockRows && serials) {
        const int dc = Settings.DefaultCode;
        const QString code = dc == 0   ? Text(lines, "SDTL_PLUNO")
                             : dc == 1 ? Text(lines, "SDTL_BARCODE")
                                       : Text(lines, "SDTL_ALU");
        // The listing with the numbers typed takes the place of the one
        // without them.
        if (ScreenView().EnterSerialNumbers(lineKey, Text(lines, "SDTL_SHORTDESC"), code, S("HMI")))
            ComposeSubDetailText(lineKey, list);
    }
    return list;
}
