#pragma once
// The serial numbers of a sale line: one "SNI" sub-detail row per unit of a
// serial-numbered item, which the cashier fills in before the line is
// accepted. Here are the rows' query and the check of every typed number
// against the line, the receipt and the store's serial-number stock file;
// the entry dialog (dlg_EnterSN) shows the rows and runs the check.
#include <QString>
#include <optional>

class TDataSet;
class TDatabase;
class TQuery;

namespace screen {

// Which rows the entry shows: the components of a packaging line, or the
// units of a normal or colour-and-size line.
enum class TSerialLayout { Packaging, Plain };

// The layout for the item kind code (the line's item type followed by "I"):
// "HMI" packaging, "NMI" and "CSI" plain; none for any other code.
std::optional<TSerialLayout> SerialLayoutOf(const QString &kindCode);

// The sub-detail column that shows the item code for the search-code kind
// of the sales screen: 0 SD_PLUNO, 1 SD_BARCODE, any other SD_ALU.
QString SerialCodeColumn(int searchCodeKind);

// The search-code kind of the screen's search field: "M_PluCode" 0,
// "M_BarCode" 1, anything else 2.
int SearchCodeKindOf(const QString &searchField);

// Points the query at the serial-number rows of one line on the front
// database, in unit order, as a live query on POS_SUBDTL: what is typed and
// marked on its records is written to the rows. The query is left closed.
void PrepareSerialRows(TQuery &rows, TSerialLayout layout, int searchCodeKind, const QString &lineKey);

// One serial-number row as the check reads it.
struct TSerialRow {
    QString Store, CtrNo, LineKey;
    int TransNo = 0;
    QString Serial;      // as typed; trimmed before it is checked
    QString HmPluLinkId; // the component's item inside a packaging line; empty for a plain row
    QString PluLinkId;   // the line's item
    double Qty = 0;      // below zero on a refund
    static TSerialRow FromRecord(const TDataSet &rows);
};

// The messages of the check.
namespace serial_msg {
inline const QString Blank = QStringLiteral("Serial Number Blank !");
inline const QString DuplicatedOnLine = QStringLiteral("Duplicated Enter !");
inline const QString DuplicatedOnReceipt = QStringLiteral("Duplicated At Same Rcpt !");
inline const QString NotFound = QStringLiteral("Serial Number Not Found !");
inline const QString Sold = QStringLiteral("Serial Number Sold !");
inline const QString WrittenOff = QStringLiteral("Serial Number Write Off !");
inline const QString Held = QStringLiteral("Suspended / Committed !");
inline const QString InStock = QStringLiteral("Serial Number In Stock !");
} // namespace serial_msg

// The checks of the serial numbers: those against the sale and the receipt
// on the front database, the stock file on the stock database.
class TSerialNumberCheck {
public:
    // store: the store whose stock file is read; saleStatus: SALES_STATUS of
    // the open sale ("NS" a normal sale).
    TSerialNumberCheck(TDatabase &front, TDatabase &stock, const QString &store, const QString &saleStatus);
    // The front database "DBData" and the stock database "dbGavStk" by
    // alias, the system object's store. Raises when either is not there.
    static TSerialNumberCheck ForCurrentStore(const QString &saleStatus);

    // The message of the first check the row fails; empty when it passes.
    QString CheckRow(const TSerialRow &row) const;

    // Checks every row of the query from the first to the last, after
    // posting a pending edit, and marks each: SD_VALIDATE "E" with the
    // message in SD_VALIDATEMSG, or "F" with an empty message. The records
    // are written to the rows; the query's controls are held until the end.
    // True when no row failed; with a failure the query stands on its first
    // row.
    bool CheckRows(TQuery &rows) const;

private:
    bool DuplicatedOnLine(const TSerialRow &row, const QString &serial) const;
    bool DuplicatedOnReceipt(const TSerialRow &row, const QString &serial) const;
    QString StockCheck(const TSerialRow &row, const QString &serial) const;

    TDatabase &m_front;
    TDatabase &m_stock;
    QString m_store;
    QString m_saleStatus;
};

} // namespace screen
