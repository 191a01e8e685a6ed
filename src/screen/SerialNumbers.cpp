/*
 * Sets up the query for the serial number rows of a sale line and checks the numbers typed into
 * them. CheckRows walks the opened rows, reads each into a TSerialRow, and has CheckRow test it
 * for blank, for duplicates on the line and the receipt, and against the stock database. The
 * outcome is written back into the same row. The duplicate tests count records in the front
 * database, so the rows must already be posted there when the check runs.
 */
#include "screen/SerialNumbers.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

const QString kSerialType = QStringLiteral("SNI");

// Every column a record is written back by: the row's whole key, so a
// number typed for one unit never lands on another.
const QString kKeyColumns = QStringLiteral(" SD_DTLLINK , SD_DTLSEQNO , SD_HMSEQNO , SD_SNSEQNO ");

bool Same(const QString &a, const char *b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// An empty text is bound as the empty text, never as a null that matches
// nothing.
QVariant Text(const QString &s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// A value that is missing or not a number converts to 0, which the callers read as no match.
int Count(TDatabase &db, const QString &sql, const QVariantList &params) { return db.SelectValue(sql, params).toInt(); }

} // namespace

// The match is exact, with case and blanks counting; other kinds have no layout.
std::optional<TSerialLayout> SerialLayoutOf(const QString &kindCode) {
    if (kindCode == QLatin1String("HMI")) return TSerialLayout::Packaging;
    if (kindCode == QLatin1String("NMI") || kindCode == QLatin1String("CSI")) return TSerialLayout::Plain;
    return std::nullopt;
}

QString SerialCodeColumn(int searchCodeKind) {
    switch (searchCodeKind) {
    case 0: return S("SD_PLUNO");
    case 1: return S("SD_BARCODE");
    default: return S("SD_ALU");
    }
}

// Case is ignored because the field names are spelt differently across the screen, such as
// "m_PluCode" and "M_PLUCode". An unknown field counts as the ALU code.
int SearchCodeKindOf(const QString &searchField) {
    if (Same(searchField, "M_PluCode")) return 0;
    if (Same(searchField, "M_BarCode")) return 1;
    return 2;
}

// Leaves the query closed with its parameters set, so the caller has to open it.
void PrepareSerialRows(TQuery &rows, TSerialLayout layout, int searchCodeKind, const QString &lineKey) {
    rows.Close();
    rows.DatabaseName = S("DBData");
    rows.RequestLive = true;
    rows.UpdateTable = S("POS_SUBDTL");
    // Both column lists must hold the four key columns, the fields that FromRecord reads and the
    // two that CheckRows writes. Only the packaging list adds the item's code and description.
    QString columns;
    if (layout == TSerialLayout::Packaging)
        columns = S("SD_STORE , SD_CTRNO , SD_TRANSNO , SD_HMSEQNO , SD_SNSEQNO , ") +
                  SerialCodeColumn(searchCodeKind) +
                  S(" , SD_SHORTDESC , SD_STK_COLOR , SD_STK_SIZE , SD_SN , SD_VALIDATE , SD_VALIDATEMSG , "
                    "SD_HMPLULINKID , SD_DTLLINK , SD_PLULINKID , SD_QTY , SD_DTLSEQNO ");
    else
        columns = S("SD_STORE , SD_CTRNO , SD_TRANSNO , SD_SNSEQNO , SD_SN , SD_VALIDATE , SD_VALIDATEMSG , "
                    "SD_HMPLULINKID , SD_DTLLINK , SD_PLULINKID , SD_QTY , SD_DTLSEQNO , SD_HMSEQNO ");
    rows.SetSQL(S("Select ") + columns + S(" from POS_SUBDTL Where SD_DTLLINK = :DtlLink and SD_TYPE = :SdType ") +
                S(" Order by") + kKeyColumns);
    rows.ParamByName(S("DtlLink"))->SetAsString(lineKey);
    rows.ParamByName(S("SdType"))->SetAsString(kSerialType);
}

// Takes a copy of the current record, so the checks do not depend on where the query stands
// afterwards.
TSerialRow TSerialRow::FromRecord(const TDataSet &rows) {
    const auto text = [&rows](const char *name) { return rows.FieldByName(S(name))->AsString(); };
    TSerialRow r;
    r.Store = text("SD_STORE");
    r.CtrNo = text("SD_CTRNO");
    r.TransNo = rows.FieldByName(S("SD_TRANSNO"))->AsInteger();
    r.LineKey = text("SD_DTLLINK");
    r.Serial = text("SD_SN");
    r.HmPluLinkId = text("SD_HMPLULINKID");
    r.PluLinkId = text("SD_PLULINKID");
    r.Qty = rows.FieldByName(S("SD_QTY"))->AsFloat();
    return r;
}

// The databases are held by reference and must outlive the check.
TSerialNumberCheck::TSerialNumberCheck(TDatabase &front, TDatabase &stock, const QString &store,
                                       const QString &saleStatus)
    : m_front(front), m_stock(stock), m_store(store), m_saleStatus(saleStatus) {}

TSerialNumberCheck TSerialNumberCheck::ForCurrentStore(const QString &saleStatus) {
    TDatabase *front = TDatabase::FindByAlias(S("DBData"));
    TDatabase *stock = TDatabase::FindByAlias(S("dbGavStk"));
    if (!front) throw EPosError(QStringLiteral("The front database is not connected"));
    if (!stock) throw EPosError(QStringLiteral("The stock database is not connected"));
    // Without SysUtil the store is empty, and StockCheck then looks for stock rows with an empty
    // store.
    return TSerialNumberCheck(*front, *stock, SysUtil ? SysUtil->StoreCode : QString(), saleStatus);
}

// Rows written by older tills may hold a null where this one writes an empty
// text; both mean "no component".
bool TSerialNumberCheck::DuplicatedOnLine(const TSerialRow &row, const QString &serial) const {
    // The row being checked is counted too, so one match is itself and two mean a duplicate. The
    // component is part of the condition: the same number under two different components of a line
    // is accepted.
    return Count(m_front,
                 S("Select Count(*) From POS_SUBDTL Where SD_DTLLINK = ? and TRIM(SD_SN) = ? "
                   "and COALESCE(SD_HMPLULINKID, '') = ?"),
                 {Text(row.LineKey), serial, Text(row.HmPluLinkId)}) >= 2;
}

bool TSerialNumberCheck::DuplicatedOnReceipt(const TSerialRow &row, const QString &serial) const {
    const QString inReceipt = S(" SD_STORE = ? and SD_CTRNO = ? and SD_TRANSNO = ? and TRIM(SD_SN) = ? ");
    const QString onOtherLine = S("Select Count(*) From POS_SUBDTL Where SD_DTLLINK <> ? and") + inReceipt;
    const QString anywhere = S("Select Count(*) From POS_SUBDTL Where") + inReceipt;
    const QVariantList receipt{Text(row.Store), Text(row.CtrNo), row.TransNo, serial};
    // The parameters are bound by position: the line key, the four receipt values, then the link,
    // in the order of the question marks.
    const auto otherLine = [&](const QString &linkColumn, const QString &link) {
        return Count(m_front, onOtherLine + S(" and COALESCE(") + linkColumn + S(", '') = ?"),
                     QVariantList{Text(row.LineKey)} + receipt + QVariantList{Text(link)});
    };
    const auto anyLine = [&](const QString &linkColumn, const QString &link) {
        return Count(m_front, anywhere + S(" and COALESCE(") + linkColumn + S(", '') = ?"),
                     receipt + QVariantList{Text(link)});
    };
    // The search by the row's own kind of link leaves out its line, because the row would find
    // itself there and DuplicatedOnLine has already covered that line. The search by the other
    // link spans the whole receipt, own line included.
    if (!row.HmPluLinkId.isEmpty()) {
        // A component: the number sold as a plain line of the component's
        // item, then the number inside another packaging line.
        return anyLine(S("SD_PLULINKID"), row.HmPluLinkId) > 0 || otherLine(S("SD_HMPLULINKID"), row.HmPluLinkId) > 0;
    }
    // A plain unit: another plain line of the item, then the item inside a
    // packaging line.
    return otherLine(S("SD_PLULINKID"), row.PluLinkId) > 0 || anyLine(S("SD_HMPLULINKID"), row.PluLinkId) > 0;
}

QString TSerialNumberCheck::StockCheck(const TSerialRow &row, const QString &serial) const {
    // A component is looked up in stock under its own item, not under the packaging that holds it.
    const QString link = row.HmPluLinkId.isEmpty() ? row.PluLinkId : row.HmPluLinkId;
    const QVariant status = m_stock.SelectValue(
        S("Select S_STATUS From STK_MOVEMENT_SN Where S_SN = ? and S_PLULINKID = ? and S_STORE = ?"),
        {serial, Text(link), Text(m_store)});
    if (!status.isValid()) return serial_msg::NotFound;
    const QString s = status.toString().trimmed();
    // The sign of the quantity decides: status "T" refuses +1 but lets -1 through, and "F" does
    // the reverse. With quantity 0 neither refuses. "L" refuses whatever the quantity, and a
    // status not named here passes.
    if (s == QLatin1String("T") && row.Qty > 0) return serial_msg::Sold;
    if (s == QLatin1String("L")) return serial_msg::WrittenOff;
    if (s == QLatin1String("S") && m_saleStatus.trimmed() == QLatin1String("NS")) return serial_msg::Held;
    if (s == QLatin1String("F") && row.Qty < 0) return serial_msg::InStock;
    // A sold unit coming back, an available unit going out, or a held unit
    // in a sale that is not a normal one.
    return QString();
}

// The first failing test gives the message. Blank comes first, or several rows still without a
// number would be reported as duplicates of each other.
QString TSerialNumberCheck::CheckRow(const TSerialRow &row) const {
    const QString serial = row.Serial.trimmed();
    if (serial.isEmpty()) return serial_msg::Blank;
    if (DuplicatedOnLine(row, serial)) return serial_msg::DuplicatedOnLine;
    if (DuplicatedOnReceipt(row, serial)) return serial_msg::DuplicatedOnReceipt;
    return StockCheck(row, serial);
}

bool TSerialNumberCheck::CheckRows(TQuery &rows) const {
    // A record still in edit has to be settled first, as the duplicate counts read the table and
    // not the edit buffer.
    rows.CheckBrowseMode();
    // Stays true when there are no rows.
    bool passed = true;
    {
        // The inner block ends the life of hold before the move to the first record below.
        TDisabledControls hold(rows, true);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString message = CheckRow(TSerialRow::FromRecord(rows));
            rows.Edit();
            // Rows that pass are written too, which clears the mark and message of an earlier
            // failed check.
            rows.FieldByName(S("SD_VALIDATE"))->SetAsString(message.isEmpty() ? S("F") : S("E"));
            rows.FieldByName(S("SD_VALIDATEMSG"))->SetAsString(message.isEmpty() ? QStringLiteral("") : message);
            rows.Post();
            // The loop goes on after a failure, so that each row gets its own message in one run.
            if (!message.isEmpty()) passed = false;
        }
    }
    // Goes to the first row of the set, which need not be the one that failed.
    if (!passed) rows.First();
    return passed;
}

} // namespace screen
