#include "stock/StockDocument.h"

#include "platform/clock/Clock.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ui/UiService.h"
#include "stock/StockNumbering.h"

namespace stock {

bool IsPostedType(const QString &type) {
    return type == kReceiving || type == kReturnOutward || type == kAdjustment || type == kTransferOut;
}

bool IsOrderType(const QString &type) { return type == kStockOrder || type == kTransferRequest; }

} // namespace stock

using namespace stock;

QString StockStatusText(const QString &status) {
    if (status == kOnHold) return QStringLiteral("ON-HOLD");
    if (status == kPosted) return QStringLiteral("UPDATE");
    if (status == kTrashed) return QStringLiteral("TRASH");
    return QString();
}

namespace {

QVariant Num(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }
QVariant When(const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime)); }
QVariant Text(const QString &s) { return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

std::optional<double> NumOf(const QVariant &v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDouble();
}
QDateTime WhenOf(const QVariant &v) {
    if (v.isNull()) return QDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

// The product of two factors, empty when either is.
std::optional<double> Times(const std::optional<double> &a, const std::optional<double> &b) {
    if (!a || !b) return std::nullopt;
    return *a * *b;
}

const char *const kHeaderColumns =
    "S_ID, S_STORE_FROM, S_STORE_KEY, S_STORE_TO, S_DOCUMENT, S_REFNO, S_REFNO_CALL, S_STATUS, S_DATE, S_SUPPLIER, "
    "S_REMARK, S_USER, S_SALESPERSON, S_USER_POST, S_UPDATE, S_PRINTLABEL, S_SETTLE, S_QTY, S_TOTAL, S_NETTOTAL, "
    "S_COSTTOTAL, S_COSTNETTTL, S_SHIPPOST, S_SHIPDESC, S_SHIP1, S_SHIP2, S_SHIP3, S_SHIPTEL, S_SHIPFAX, S_SHIPPTC, "
    "S_CUSTOMER";
constexpr int kHeaderColumnCount = 31;

QVariantList HeaderValues(const TStockHeader &h) {
    return {h.Id,
            Text(h.StoreFrom),
            Text(h.StoreKey),
            Text(h.StoreTo),
            Text(h.Document),
            Text(h.RefNo),
            Text(h.RefNoCall),
            Text(h.Status),
            When(h.Date),
            Text(h.Supplier),
            Text(h.Remark),
            Text(h.User),
            Text(h.SalesPerson),
            Text(h.UserPost),
            When(h.Update),
            Text(h.PrintLabel),
            Text(h.Settle),
            Num(h.Qty),
            Num(h.Total),
            Num(h.NetTotal),
            Num(h.CostTotal),
            Num(h.CostNetTtl),
            Text(h.ShipPost),
            Text(h.ShipDesc),
            Text(h.Ship1),
            Text(h.Ship2),
            Text(h.Ship3),
            Text(h.ShipTel),
            Text(h.ShipFax),
            Text(h.ShipPtc),
            Text(h.Customer)};
}

TStockHeader HeaderOf(const QVariantList &r) {
    TStockHeader h;
    int i = 0;
    auto s = [&] { return r.at(i++).toString(); };
    h.Id = s();
    h.StoreFrom = s();
    h.StoreKey = s();
    h.StoreTo = s();
    h.Document = s();
    h.RefNo = s();
    h.RefNoCall = s();
    h.Status = s();
    h.Date = WhenOf(r.at(i++));
    h.Supplier = s();
    h.Remark = s();
    h.User = s();
    h.SalesPerson = s();
    h.UserPost = s();
    h.Update = WhenOf(r.at(i++));
    h.PrintLabel = s();
    h.Settle = s();
    h.Qty = NumOf(r.at(i++));
    h.Total = NumOf(r.at(i++));
    h.NetTotal = NumOf(r.at(i++));
    h.CostTotal = NumOf(r.at(i++));
    h.CostNetTtl = NumOf(r.at(i++));
    h.ShipPost = s();
    h.ShipDesc = s();
    h.Ship1 = s();
    h.Ship2 = s();
    h.Ship3 = s();
    h.ShipTel = s();
    h.ShipFax = s();
    h.ShipPtc = s();
    h.Customer = s();
    return h;
}

const char *const kLineColumns =
    "S_ID, S_SEQNO, S_SEQNO_CALL, S_STORE, S_DOCUMENT, S_REFNO, S_STATUS, S_DATE, S_SUPPLIER, S_STORE_TO, S_BARCODE, "
    "S_PLUCODE, S_LINKCODE, S_PLULINKID, S_DESC, S_QTY, S_FOC, S_SENTQTY, S_COST, S_PRICE, S_DEFAULT_PRICE, S_TOTAL, "
    "S_COSTTOTAL, S_LABELQTY, S_REASON, S_CUSTOMER";

QVariantList LineValues(const TStockLine &l) {
    return {l.Id,
            l.SeqNo,
            l.SeqNoCall,
            Text(l.Store),
            Text(l.Document),
            Text(l.RefNo),
            Text(l.Status),
            When(l.Date),
            Text(l.Supplier),
            Text(l.StoreTo),
            Text(l.Barcode),
            Text(l.PluCode),
            Text(l.LinkCode),
            Text(l.PluLinkId),
            Text(l.Desc),
            Num(l.Qty),
            Num(l.Foc),
            Num(l.SentQty),
            Num(l.Cost),
            Num(l.Price),
            Num(l.DefaultPrice),
            Num(l.Total),
            Num(l.CostTotal),
            Num(l.LabelQty),
            Text(l.Reason),
            Text(l.Customer)};
}

TStockLine LineOf(const QVariantList &r) {
    TStockLine l;
    int i = 0;
    auto s = [&] { return r.at(i++).toString(); };
    auto n = [&] { return NumOf(r.at(i++)); };
    l.Id = s();
    l.SeqNo = r.at(i++).toInt();
    l.SeqNoCall = r.at(i++).toInt();
    l.Store = s();
    l.Document = s();
    l.RefNo = s();
    l.Status = s();
    l.Date = WhenOf(r.at(i++));
    l.Supplier = s();
    l.StoreTo = s();
    l.Barcode = s();
    l.PluCode = s();
    l.LinkCode = s();
    l.PluLinkId = s();
    l.Desc = s();
    l.Qty = n();
    l.Foc = n();
    l.SentQty = n();
    l.Cost = n();
    l.Price = n();
    l.DefaultPrice = n();
    l.Total = n();
    l.CostTotal = n();
    l.LabelQty = n();
    l.Reason = s();
    l.Customer = s();
    return l;
}

QString Placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

int CountColumns(const char *columns) { return QString::fromLatin1(columns).count(QLatin1Char(',')) + 1; }

} // namespace

TStockDocuments::TStockDocuments(TStockWork work) : m_work(std::move(work)) {}

std::optional<TStockHeader> TStockDocuments::ReadHeader(const QString &id) {
    const auto rows = SelectRows(
        m_work.Stock, QStringLiteral("Select %1 From STK_MLEDGER Where S_ID = ?").arg(QLatin1String(kHeaderColumns)),
        {id});
    if (rows.empty()) return std::nullopt;
    return HeaderOf(rows.front());
}

std::vector<TStockLine> TStockDocuments::ReadLines(const QString &id) {
    std::vector<TStockLine> lines;
    for (const QVariantList &r : SelectRows(m_work.Stock,
                                            QStringLiteral("Select %1 From STK_SLEDGER Where S_ID = ? Order by S_SEQNO")
                                                .arg(QLatin1String(kLineColumns)),
                                            {id}))
        lines.push_back(LineOf(r));
    return lines;
}

std::vector<TStockHeader> TStockDocuments::ListDocuments(const QString &storeKey, const QString &type) {
    std::vector<TStockHeader> list;
    for (const QVariantList &r :
         SelectRows(m_work.Stock,
                    QStringLiteral("Select %1 From STK_MLEDGER Where S_STORE_KEY = ? and S_DOCUMENT = ? "
                                   "Order by S_REFNO desc")
                        .arg(QLatin1String(kHeaderColumns)),
                    {storeKey, type}))
        list.push_back(HeaderOf(r));
    return list;
}

int TStockDocuments::WriteHeader(const TStockHeader &h, bool insert) {
    Q_ASSERT(CountColumns(kHeaderColumns) == kHeaderColumnCount);
    QVariantList values = HeaderValues(h);
    if (insert)
        return m_work.Stock.ExecSQL(QStringLiteral("Insert into STK_MLEDGER (%1) values (%2)")
                                        .arg(QLatin1String(kHeaderColumns), Placeholders(kHeaderColumnCount)),
                                    values);
    // Every column but the key and what only posting and trashing change,
    // and only while the document is still held: a screen's copy never puts
    // back a document another counter posted or trashed meanwhile.
    static const QStringList kKept{QStringLiteral("S_ID"), QStringLiteral("S_STATUS"), QStringLiteral("S_USER_POST")};
    QStringList sets;
    QVariantList setValues;
    const QStringList names = QString::fromLatin1(kHeaderColumns).split(QStringLiteral(", "));
    for (int i = 0; i < names.size(); ++i) {
        if (kKept.contains(names.at(i))) continue;
        sets << names.at(i) + QStringLiteral(" = ?");
        setValues << values.at(i);
    }
    setValues << h.Id << kOnHold;
    return m_work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set %1 Where S_ID = ? and S_STATUS = ?")
                                    .arg(sets.join(QStringLiteral(", "))),
                                setValues);
}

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

void TStockDocuments::Refresh(TStockHeader &h) {
    if (auto stored = ReadHeader(h.Id)) h = *stored;
}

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
    h.Id = StockDocumentKey(m_work.Store, type, refNo);
    if (IsOrderType(type)) {
        h.StoreTo = QString();
        h.Settle = QStringLiteral("N");
    } else {
        h.CostTotal = 0;
        h.NetTotal = 0;
        h.Total = 0;
        h.Qty = 0;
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

bool TStockDocuments::SaveHeader(TStockHeader &h) {
    if (!h.OnHold()) return false;
    if (h.Document == kTransferOut && !h.StoreTo.trimmed().isEmpty() && h.StoreTo.trimmed() == h.StoreFrom.trimmed()) {
        ui::ShowError(QStringLiteral("Denied - StoreFrom Equal StoreTo not allow."));
        return false;
    }
    h.Update = Clock::Now();
    h.SalesPerson = m_work.User;
    try {
        if (WriteHeader(h, false) == 0) {
            Refresh(h);
            return false;
        }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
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

bool TStockDocuments::DeleteHeader(const TStockHeader &) {
    ui::ShowError(QStringLiteral("Access Denied !"));
    return false;
}

bool TStockDocuments::TrashDocument(TStockHeader &h) {
    if (!h.OnHold()) return false;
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

bool TStockDocuments::EnterCode(const TStockHeader &h, TStockLine &line, const QString &typed) {
    const QString code = typed.trimmed();
    line.Barcode = code;
    line.PluCode.clear();
    line.LinkCode.clear();
    line.PluLinkId.clear();
    line.Desc.clear();
    QString key = code;
    try {
        const QVariant found = m_work.App.SelectValue(
            QStringLiteral("Select M_PLULINKID From MAS_STOCK Where M_PLUCODE = ? or M_BARCODE = ? or M_ALU = ?"),
            {code, code, code});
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
        const QString level =
            m_work.Sys
                .SelectValue(QStringLiteral("Select M_DEFAULTPRICE From MAS_STORE Where M_CODE = ?"), {m_work.Store})
                .toString();
        const QVariant price = m_work.App.SelectValue(
            QStringLiteral("Select M_PRICE From MAS_STOCK_PRICE Where M_PLULINKID = ? and M_LEVEL = ? and M_QTY = 1 "
                           "and M_OFQTY = 1"),
            {line.PluLinkId, level});
        line.Price = price.isNull() ? 0.0 : price.toDouble();
        line.DefaultPrice = line.Price;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    return true;
}

bool TStockDocuments::SaveLine(TStockHeader &h, TStockLine &line) {
    if (!h.OnHold()) return false;
    if (!line.HasItem()) {
        ui::ShowError(
            QStringLiteral("Line %1 has no item: enter a code that is found before saving it.").arg(line.SeqNo));
        return false;
    }
    line.SeqNoCall = 0;
    line.CostTotal = Times(line.Qty, line.Cost);
    line.LabelQty = line.Qty;
    if (h.Document == kReceiving) {
        line.Total = Times(line.Qty, line.Price);
        // An imported receiving: the difference between what came and what
        // the sending store sent.
        if (!h.ShipPost.trimmed().isEmpty())
            line.Foc = line.Qty ? std::optional<double>(*line.Qty - line.SentQty.value_or(0)) : std::nullopt;
    } else {
        const std::optional<double> q =
            line.Qty ? std::optional<double>(*line.Qty + line.Foc.value_or(0)) : std::nullopt;
        line.Total = Times(q, line.Price);
    }
    try {
        TTransaction tx(m_work.Stock);
        if (!StillHeld(h)) return false;
        m_work.Stock.ExecSQL(
            QStringLiteral("Update or insert into STK_SLEDGER (%1) values (%2) matching (S_ID, S_SEQNO)")
                .arg(QLatin1String(kLineColumns), Placeholders(CountColumns(kLineColumns))),
            LineValues(line));
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    RecalcDocumentTotals(h);
    return true;
}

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
