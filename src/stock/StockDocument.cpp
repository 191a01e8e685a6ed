/*
 * Keeps stock documents as one header row in STK_MLEDGER and their lines in STK_SLEDGER, joined by
 * S_ID. Two column tables drive the SQL text, the bound values and the reading back, so the
 * structs and the ledgers are mapped in one place. A document starts with CreateHeader; a line
 * then goes through NewLine, EnterCode and SaveLine, which ends by recomputing the header's totals
 * and saving the header. Changes are made only while the document is on hold, tested first on the
 * caller's copy and again in the database, because another counter may have posted or trashed it.
 * When the database disagrees, the caller's header is replaced by the stored one and the call
 * gives false.
 */
#include "stock/StockDocument.h"

#include "platform/clock/Clock.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ui/UiService.h"
#include "stock/StockLimits.h"
#include "stock/StockNumbering.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

namespace stock {

bool IsPostedType(const QString &type) {
    return type == kReceiving || type == kReturnOutward || type == kAdjustment || type == kTransferOut;
}

// CreateHeader uses this to choose the starting values: these types begin with S_SETTLE "N" and no
// receiving store, the others with zero totals.
bool IsOrderType(const QString &type) { return type == kStockOrder || type == kTransferRequest; }

} // namespace stock

using namespace stock;

// The posted status reads "UPDATE" on screen, not "POSTED". A status outside the three gives an
// empty text.
QString StockStatusText(const QString &status) {
    if (status == kOnHold) return QStringLiteral("ON-HOLD");
    if (status == kPosted) return QStringLiteral("UPDATE");
    if (status == kTrashed) return QStringLiteral("TRASH");
    return QString();
}

namespace {

// The helpers from here on turn a missing value into a NULL that still carries its type, so a
// bound parameter is a NULL number, time or text and never an untyped variant.
QVariant Num(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }
QVariant When(const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime)); }
// Only a null QString becomes NULL; an empty but non-null one is stored as an empty text. A NULL
// column read back through toString() is a null QString again, so it survives a read and a write
// unchanged.
QVariant Text(const QString &s) { return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

std::optional<double> NumOf(const QVariant &v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDouble();
}
// A DATE column arrives as a QDate and is taken as midnight of that day; a timestamp keeps its
// time.
QDateTime WhenOf(const QVariant &v) {
    if (v.isNull()) return QDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

// The product of two factors, empty when either is.
std::optional<double> Times(const std::optional<double> &a, const std::optional<double> &b) {
    // 3 and 2.5 give 7.5, while 3 and an empty price give empty rather than 0, so a total that
    // cannot be worked out is stored as NULL.
    if (!a || !b) return std::nullopt;
    return *a * *b;
}

// A column of a ledger and the member of the row struct it holds: one list
// per table serves the reading, the writing and the column list.
template <class Row>
struct TColumnOf {
    const char *Name;
    // The alternative held decides how the column is converted in ValueOf and SetFrom. A struct
    // member of another type needs a new alternative here and a branch in both.
    std::variant<QString Row::*, int Row::*, QDateTime Row::*, std::optional<double> Row::*> Member;
    // The key is written as it is; other texts without a value are NULL.
    bool Key = false;
};

// Gives the value to bind for one column. The visit picks the branch at compile time from the
// member's type; an int has no empty state, so it is written as a number even when it is 0.
template <class Row>
QVariant ValueOf(const Row &row, const TColumnOf<Row> &c) {
    return std::visit(
        [&](auto member) -> QVariant {
            const auto &v = row.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return c.Key ? QVariant(v) : Text(v);
            else if constexpr (std::is_same_v<T, int>)
                return v;
            else if constexpr (std::is_same_v<T, QDateTime>)
                return When(v);
            else
                return Num(v);
        },
        c.Member);
}

// The reverse of ValueOf: puts one database value into its member. A NULL becomes a null text, an
// invalid time or an empty number, but 0 in an int member.
template <class Row>
void SetFrom(Row &row, const TColumnOf<Row> &c, const QVariant &value) {
    std::visit(
        [&](auto member) {
            auto &v = row.*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                v = value.toString();
            else if constexpr (std::is_same_v<T, int>)
                v = value.toInt();
            else if constexpr (std::is_same_v<T, QDateTime>)
                v = WhenOf(value);
            else
                v = NumOf(value);
        },
        c.Member);
}

template <class Row, std::size_t N>
QStringList NamesOf(const std::array<TColumnOf<Row>, N> &columns) {
    QStringList names;
    for (const auto &c : columns) names << QLatin1String(c.Name);
    return names;
}

// The values come out in table order, the same order NamesOf gives the names, so the two lists can
// be paired by position in a statement.
template <class Row, std::size_t N>
QVariantList ValuesOf(const Row &row, const std::array<TColumnOf<Row>, N> &columns) {
    QVariantList values;
    for (const auto &c : columns) values << ValueOf(row, c);
    return values;
}

// Value i of the result goes to column i of the table, so the Select must list exactly the columns
// NamesOf gives, in that order.
template <class Row, std::size_t N>
Row RowOf(const QVariantList &r, const std::array<TColumnOf<Row>, N> &columns) {
    Row row;
    for (std::size_t i = 0; i < N; ++i) SetFrom(row, columns[i], r.at(int(i)));
    return row;
}

using H = TStockHeader;
// The order here is the order of the Select list, of the Insert and of the bound values, so
// entries can be moved or added without touching any SQL. The size must match the entries: too
// small does not compile, but too large compiles and leaves a last entry with neither name nor
// member.
const std::array<TColumnOf<H>, 31> kHeader = {{
    {"S_ID", &H::Id, true},
    {"S_STORE_FROM", &H::StoreFrom},
    {"S_STORE_KEY", &H::StoreKey},
    {"S_STORE_TO", &H::StoreTo},
    {"S_DOCUMENT", &H::Document},
    {"S_REFNO", &H::RefNo},
    {"S_REFNO_CALL", &H::RefNoCall},
    {"S_STATUS", &H::Status},
    {"S_DATE", &H::Date},
    {"S_SUPPLIER", &H::Supplier},
    {"S_REMARK", &H::Remark},
    {"S_USER", &H::User},
    {"S_SALESPERSON", &H::SalesPerson},
    {"S_USER_POST", &H::UserPost},
    {"S_UPDATE", &H::Update},
    {"S_PRINTLABEL", &H::PrintLabel},
    {"S_SETTLE", &H::Settle},
    {"S_QTY", &H::Qty},
    {"S_TOTAL", &H::Total},
    {"S_NETTOTAL", &H::NetTotal},
    {"S_COSTTOTAL", &H::CostTotal},
    {"S_COSTNETTTL", &H::CostNetTtl},
    {"S_SHIPPOST", &H::ShipPost},
    {"S_SHIPDESC", &H::ShipDesc},
    {"S_SHIP1", &H::Ship1},
    {"S_SHIP2", &H::Ship2},
    {"S_SHIP3", &H::Ship3},
    {"S_SHIPTEL", &H::ShipTel},
    {"S_SHIPFAX", &H::ShipFax},
    {"S_SHIPPTC", &H::ShipPtc},
    {"S_CUSTOMER", &H::Customer},
}};

using Ln = TStockLine;
// S_ID and S_SEQNO together identify a line; SaveLine matches on them, so both must stay in this
// list. The size has to follow the entries as for the header.
const std::array<TColumnOf<Ln>, 26> kLine = {{
    {"S_ID", &Ln::Id, true},
    {"S_SEQNO", &Ln::SeqNo},
    {"S_SEQNO_CALL", &Ln::SeqNoCall},
    {"S_STORE", &Ln::Store},
    {"S_DOCUMENT", &Ln::Document},
    {"S_REFNO", &Ln::RefNo},
    {"S_STATUS", &Ln::Status},
    {"S_DATE", &Ln::Date},
    {"S_SUPPLIER", &Ln::Supplier},
    {"S_STORE_TO", &Ln::StoreTo},
    {"S_BARCODE", &Ln::Barcode},
    {"S_PLUCODE", &Ln::PluCode},
    {"S_LINKCODE", &Ln::LinkCode},
    {"S_PLULINKID", &Ln::PluLinkId},
    {"S_DESC", &Ln::Desc},
    {"S_QTY", &Ln::Qty},
    {"S_FOC", &Ln::Foc},
    {"S_SENTQTY", &Ln::SentQty},
    {"S_COST", &Ln::Cost},
    {"S_PRICE", &Ln::Price},
    {"S_DEFAULT_PRICE", &Ln::DefaultPrice},
    {"S_TOTAL", &Ln::Total},
    {"S_COSTTOTAL", &Ln::CostTotal},
    {"S_LABELQTY", &Ln::LabelQty},
    {"S_REASON", &Ln::Reason},
    {"S_CUSTOMER", &Ln::Customer},
}};

// Built on the first call and kept, since the table is constant.
const QString &HeaderColumns() {
    static const QString columns = NamesOf(kHeader).join(QStringLiteral(", "));
    return columns;
}
const QString &LineColumns() {
    static const QString columns = NamesOf(kLine).join(QStringLiteral(", "));
    return columns;
}

// Placeholders(3) gives "?, ?, ?"; the count must equal the number of values bound.
QString Placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

} // namespace

TStockDocuments::TStockDocuments(TStockWork work) : m_work(std::move(work)) {}

// Gives nothing when no row has this key. A failing read is not caught here, so it reaches the
// caller.
std::optional<TStockHeader> TStockDocuments::ReadHeader(const QString &id) {
    const auto rows = SelectRows(
        m_work.Stock, QStringLiteral("Select %1 From STK_MLEDGER Where S_ID = ?").arg(HeaderColumns()), {id});
    if (rows.empty()) return std::nullopt;
    return RowOf(rows.front(), kHeader);
}

// Lines come in S_SEQNO order; a document without lines gives an empty list.
std::vector<TStockLine> TStockDocuments::ReadLines(const QString &id) {
    std::vector<TStockLine> lines;
    for (const QVariantList &r : SelectRows(
             m_work.Stock,
             QStringLiteral("Select %1 From STK_SLEDGER Where S_ID = ? Order by S_SEQNO").arg(LineColumns()), {id}))
        lines.push_back(RowOf(r, kLine));
    return lines;
}

// Matches on S_STORE_KEY, which CreateHeader fills with the current store, and puts the highest
// reference number first.
std::vector<TStockHeader> TStockDocuments::ListDocuments(const QString &storeKey, const QString &type) {
    std::vector<TStockHeader> list;
    for (const QVariantList &r :
         SelectRows(m_work.Stock,
                    QStringLiteral("Select %1 From STK_MLEDGER Where S_STORE_KEY = ? and S_DOCUMENT = ? "
                                   "Order by S_REFNO desc")
                        .arg(HeaderColumns()),
                    {storeKey, type}))
        list.push_back(RowOf(r, kHeader));
    return list;
}

// Returns the number of rows written. For an update, 0 means that no held document with this key
// was found, which SaveHeader takes as the sign to reload. Errors are left to the caller to catch.
int TStockDocuments::WriteHeader(const TStockHeader &h, bool insert) {
    const QVariantList values = ValuesOf(h, kHeader);
    if (insert)
        return m_work.Stock.ExecSQL(QStringLiteral("Insert into STK_MLEDGER (%1) values (%2)")
                                        .arg(HeaderColumns(), Placeholders(int(kHeader.size()))),
                                    values);
    // Every column but the key and what only posting and trashing change,
    // and only while the document is still held: a screen's copy never puts
    // back a document another counter posted or trashed meanwhile.
    static const QStringList kKept{QStringLiteral("S_ID"), QStringLiteral("S_STATUS"), QStringLiteral("S_USER_POST")};
    QStringList sets;
    QVariantList setValues;
    // Skips the three kept columns, so 28 of the 31 are set. Names and values are added in the
    // same pass to stay paired, and the two values of the Where clause must follow last, making 30
    // in all.
    for (std::size_t i = 0; i < kHeader.size(); ++i) {
        const QString name = QLatin1String(kHeader[i].Name);
        if (kKept.contains(name)) continue;
        sets << name + QStringLiteral(" = ?");
        setValues << values.at(int(i));
    }
    setValues << h.Id << kOnHold;
    return m_work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set %1 Where S_ID = ? and S_STATUS = ?")
                                    .arg(sets.join(QStringLiteral(", "))),
                                setValues);
}

// Tells whether the stored document is still on hold and, if so, holds its row. The update sets
// the status to itself: it changes nothing but takes the row lock, which lasts only as long as the
// transaction, so the caller must have opened one, as SaveLine and DeleteLine do. On false, h has
// been reloaded.
bool TStockDocuments::StillHeld(TStockHeader &h) {
    // Taking the header's row keeps a posting or trashing at another
    // counter waiting until this change is done.
    if (m_work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_STATUS = S_STATUS Where S_ID = ? and "
                                            "S_STATUS = ?"),
                             {h.Id, kOnHold}) > 0)
        return true;
    Refresh(h);
    return false;
}

// Overwrites the whole header, including values typed but not saved. When the row is gone, h stays
// as it was.
void TStockDocuments::Refresh(TStockHeader &h) {
    if (auto stored = ReadHeader(h.Id)) h = *stored;
}

// Takes the next reference number and inserts the header at once, so the document exists before
// its first line. Gives nothing when no number is available or the insert fails; only the failed
// insert is told here.
std::optional<TStockHeader> TStockDocuments::CreateHeader(const QString &type) {
    const QString refNo = NextStockRefNo(m_work.Stock, m_work.Store, type);
    if (refNo.isEmpty()) return std::nullopt;
    TStockHeader h;
    h.RefNo = refNo;
    h.RefNoCall = QStringLiteral("0000000000");
    h.Document = type;
    h.StoreFrom = m_work.Store;
    h.StoreKey = m_work.Store;
    h.Date = Clock::Now().date().startOfDay();
    h.Status = kOnHold;
    h.User = m_work.User;
    h.SalesPerson = m_work.User;
    h.PrintLabel = QStringLiteral("T");
    // The key is built from store, type and reference number, so the number has to be known first.
    h.Id = StockDocumentKey(m_work.Store, type, refNo);
    if (IsOrderType(type)) {
        h.StoreTo = QString();
        h.Settle = QStringLiteral("N");
    } else {
        h.CostTotal = 0;
        h.NetTotal = 0;
        h.Total = 0;
        h.Qty = 0;
        // An adjustment has no supplier and stores NULL. The other types start with "0", which is
        // not blank and so passes the supplier check in NewLine.
        h.Supplier = type == kAdjustment ? QString() : QStringLiteral("0");
    }
    try {
        WriteHeader(h, true);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return std::nullopt;
    }
    return h;
}

// Writes the header and then carries its date and its partner down to the lines. Also stamps the
// time and the current user, so each save, including the one after a change of totals, makes that
// user the S_SALESPERSON.
bool TStockDocuments::SaveHeader(TStockHeader &h) {
    if (!h.OnHold()) return false;
    // A blank receiving store may be saved, as the user may not have chosen one yet; NewLine
    // refuses to start a line until it is filled. Both codes are trimmed, so padding does not hide
    // that they are equal.
    if (h.Document == kTransferOut && !h.StoreTo.trimmed().isEmpty() && h.StoreTo.trimmed() == h.StoreFrom.trimmed()) {
        ui::ShowError(QStringLiteral("Denied - StoreFrom Equal StoreTo not allow."));
        return false;
    }
    h.Update = Clock::Now();
    h.SalesPerson = m_work.User;
    try {
        // No row written means the document was posted or trashed elsewhere, or is gone; h then
        // takes the stored state so the screen shows it.
        if (WriteHeader(h, false) == 0) {
            Refresh(h);
            return false;
        }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // The lines repeat the header's date and either its receiving store or its supplier, so an
    // edit of the header has to reach the lines already saved. The header has been written by this
    // point, so a failure here is shown but the result remains true.
    try {
        const QVariant date = h.Date.isValid() ? QVariant(h.Date.date().startOfDay()) : When(QDateTime());
        if (h.Document == kTransferOut)
            m_work.Stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_STORE_TO = ?, S_DATE = ? Where S_ID = ?"),
                                 {Text(h.StoreTo), date, h.Id});
        else
            m_work.Stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_SUPPLIER = ?, S_DATE = ? Where S_ID = ?"),
                                 {Text(h.Supplier), date, h.Id});
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    return true;
}

// Refuses for any document. TrashDocument is the way to retire one: it keeps the rows and changes
// their status.
bool TStockDocuments::DeleteHeader(const TStockHeader &) {
    ui::ShowError(QStringLiteral("Access Denied !"));
    return false;
}

// Moves header and lines to the trash status in one transaction, so they cannot end up with
// different ones. The header passed in is changed only after the commit and therefore still
// matches the database after a failure.
bool TStockDocuments::TrashDocument(TStockHeader &h) {
    if (!h.OnHold()) return false;
    // Asked before the transaction opens, so no row stays locked while the question waits for an
    // answer.
    if (!ui::Confirm(QStringLiteral("Are you sure want move to [TRASH]?"))) return false;
    const QDateTime now = Clock::Now();
    try {
        TTransaction tx(m_work.Stock);
        // Only a document still on hold is trashed: another counter may have
        // posted it meanwhile.
        const int rows =
            m_work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_STATUS = ?, S_UPDATE = ?, S_SALESPERSON = ? "
                                                "Where S_ID = ? and S_STATUS = ?"),
                                 {kTrashed, now, m_work.User, h.Id, kOnHold});
        if (rows == 0) {
            // Ends the transaction before the stored header is read again.
            tx.Rollback();
            Refresh(h);
            return false;
        }
        m_work.Stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_STATUS = ? Where S_ID = ?"), {kTrashed, h.Id});
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    h.Status = kTrashed;
    h.Update = now;
    h.SalesPerson = m_work.User;
    return true;
}

int NextStockLineNo(TDatabase &stock, const QString &id) {
    return stock.SelectValue(QStringLiteral("Select coalesce(max(S_SEQNO), 0) From STK_SLEDGER Where S_ID = ?"), {id})
               .toInt() +
           1;
}

// Prepares a line in memory only; nothing is stored until SaveLine. Gives nothing when the
// document is not on hold or lacks the supplier or receiving store its type needs, because the
// line copies these from the header. No message is shown in those cases, only when the numbering
// fails.
std::optional<TStockLine> TStockDocuments::NewLine(const TStockHeader &h) {
    if (!h.OnHold()) return std::nullopt;
    if ((h.Document == kReceiving || h.Document == kReturnOutward) && h.Supplier.trimmed().isEmpty())
        return std::nullopt;
    if (h.Document == kTransferOut && h.StoreTo.trimmed().isEmpty()) return std::nullopt;
    TStockLine l;
    try {
        l.SeqNo = NextStockLineNo(m_work.Stock, h.Id);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return std::nullopt;
    }
    l.Id = h.Id;
    l.Store = h.StoreFrom;
    l.Date = h.Date;
    l.Supplier = h.Supplier;
    l.Status = h.Status;
    l.RefNo = h.RefNo;
    l.Document = h.Document;
    if (h.Document == kTransferOut) l.StoreTo = h.StoreTo;
    return l;
}

// Looks up what was typed and fills the line with the item, quantity 1 and the store's price. The
// trimmed text stays in Barcode whichever column it matched.
bool TStockDocuments::EnterCode(const TStockHeader &h, TStockLine &line, const QString &typed) {
    const QString code = typed.trimmed();
    line.Barcode = code;
    // Cleared before the lookup, so a code that is not found does not leave the previous item on
    // the line.
    line.PluCode.clear();
    line.LinkCode.clear();
    line.PluLinkId.clear();
    line.Desc.clear();
    QString key = code;
    try {
        const QVariant found = m_work.App.SelectValue(
            QStringLiteral("Select M_PLULINKID From MAS_STOCK Where M_PLUCODE = ? or M_BARCODE = ? or M_ALU = ?"),
            {code, code, code});
        // Without a match the typed text itself is tried as the M_PLULINKID, so an item can also
        // be entered by that key.
        if (!found.isNull()) key = found.toString();
        const auto items =
            SelectRows(m_work.App,
                       QStringLiteral("Select M_PLULINKID, M_PLUCODE, M_LINKCODE, M_UNITCOST, M_DESC From MAS_STOCK "
                                      "Where M_PLULINKID = ?"),
                       {key});
        if (items.empty()) {
            ui::ShowError(QStringLiteral("Enter code not found - ") + key);
            return false;
        }
        const QVariantList &item = items.front();
        line.PluLinkId = item.at(0).toString();
        line.PluCode = item.at(1).toString();
        line.LinkCode = item.at(2).toString();
        line.Cost = NumOf(item.at(3));
        line.Desc = item.at(4).toString();
        line.Qty = 1;
        line.Foc = 0;
        line.SeqNoCall = 0;
        if (h.Document == kReceiving) line.SentQty = 0;
        // The price level is the current store's default. It selects the price row for a single
        // unit, M_QTY and M_OFQTY both 1.
        const QString level =
            m_work.Sys
                .SelectValue(QStringLiteral("Select M_DEFAULTPRICE From MAS_STORE Where M_CODE = ?"), {m_work.Store})
                .toString();
        const QVariant price = m_work.App.SelectValue(
            QStringLiteral("Select M_PRICE From MAS_STOCK_PRICE Where M_PLULINKID = ? and M_LEVEL = ? and M_QTY = 1 "
                           "and M_OFQTY = 1"),
            {line.PluLinkId, level});
        // An item without such a price row gets 0, not an empty price, so the line's total can
        // still be worked out. DefaultPrice keeps the price found here even if Price is changed
        // later.
        line.Price = price.isNull() ? 0.0 : price.toDouble();
        line.DefaultPrice = line.Price;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    return true;
}

// Checks the line, works out its derived values, stores it and refreshes the document's totals.
// The checks come before any change to the line, so a line refused by them is left as typed.
bool TStockDocuments::SaveLine(TStockHeader &h, TStockLine &line) {
    if (!h.OnHold()) return false;
    if (!line.HasItem()) {
        ui::ShowError(
            QStringLiteral("Line %1 has no item: enter a code that is found before saving it.").arg(line.SeqNo));
        return false;
    }
    if (const QString problem = TypedLineProblem(line.SeqNo, line.Qty); !problem.isEmpty()) {
        ui::ShowError(problem);
        return false;
    }
    // The transfer file the receiving store reads carries whole units only:
    // a part of a unit would leave this store and never arrive there.
    if (h.Document == kTransferOut && line.Qty && *line.Qty != std::trunc(*line.Qty)) {
        ui::ShowError(QStringLiteral("Line %1: the quantity %2 is not a whole number; a transfer to another store "
                                     "carries whole units.")
                          .arg(line.SeqNo)
                          .arg(LineValueText(*line.Qty)));
        return false;
    }
    line.SeqNoCall = 0;
    // The cost covers Qty alone, while outside receivings the selling total below also counts Foc.
    line.CostTotal = Times(line.Qty, line.Cost);
    line.LabelQty = line.Qty;
    if (h.Document == kReceiving) {
        line.Total = Times(line.Qty, line.Price);
        // An imported receiving: the difference between what came and what
        // the sending store sent.
        if (!h.ShipPost.trimmed().isEmpty())
            line.Foc = line.Qty ? std::optional<double>(*line.Qty - line.SentQty.value_or(0)) : std::nullopt;
    } else {
        // Quantity 10 with Foc 2 at price 5 gives a Total of 60, whereas a cost of 3 gives a
        // CostTotal of 30.
        const std::optional<double> q =
            line.Qty ? std::optional<double>(*line.Qty + line.Foc.value_or(0)) : std::nullopt;
        line.Total = Times(q, line.Price);
    }
    try {
        TTransaction tx(m_work.Stock);
        // Must come inside the transaction and before the line is written: the lock it takes keeps
        // the document on hold until the commit.
        if (!StillHeld(h)) return false;
        // Inserts the line or, when this S_ID and S_SEQNO already exist, overwrites it, so new and
        // edited lines take the same path.
        m_work.Stock.ExecSQL(
            QStringLiteral("Update or insert into STK_SLEDGER (%1) values (%2) matching (S_ID, S_SEQNO)")
                .arg(LineColumns(), Placeholders(int(kLine.size()))),
            ValuesOf(line, kLine));
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // Runs after the commit, so the sums are read with the line already stored.
    RecalcDocumentTotals(h);
    return true;
}

// Removes one line under the same lock as SaveLine and then recomputes the totals. A number that
// does not exist deletes nothing and still gives true. The remaining lines keep their numbers.
bool TStockDocuments::DeleteLine(TStockHeader &h, int seqNo) {
    if (!h.OnHold()) return false;
    try {
        TTransaction tx(m_work.Stock);
        if (!StillHeld(h)) return false;
        m_work.Stock.ExecSQL(QStringLiteral("Delete From STK_SLEDGER Where S_ID = ? and S_SEQNO = ?"), {h.Id, seqNo});
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    RecalcDocumentTotals(h);
    return true;
}

// Sums the stored lines into the header and saves it through SaveHeader, so everything else the
// caller has changed in h is written too. If the sums cannot be read, the error is shown and h
// keeps its old totals.
void TStockDocuments::RecalcDocumentTotals(TStockHeader &h) {
    if (!h.OnHold()) return;
    // The receiving's short or over quantity is no goods: its header counts
    // what came.
    const QString qty =
        h.Document == kReceiving ? QStringLiteral("sum(S_QTY)") : QStringLiteral("sum(S_QTY + coalesce(S_FOC, 0))");
    try {
        const auto rows = SelectRows(
            m_work.Stock,
            QStringLiteral("Select %1, sum(S_TOTAL), sum(S_COSTTOTAL) From STK_SLEDGER Where S_ID = ?").arg(qty),
            {h.Id});
        // With no lines left, the sums are NULL and the totals become empty rather than 0.
        const QVariantList sums = rows.empty() ? QVariantList{QVariant(), QVariant(), QVariant()} : rows.front();
        h.Qty = NumOf(sums.at(0));
        h.Total = NumOf(sums.at(1));
        h.NetTotal = h.Total;
        h.CostTotal = NumOf(sums.at(2));
        h.CostNetTtl = h.CostTotal;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return;
    }
    SaveHeader(h);
}
