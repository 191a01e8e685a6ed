/*
 * Turns pasted text into lines of a stored stock document. ParsePasteRows cuts the text into rows,
 * and Import takes those rows through two passes that share the lists of items and found rows. The
 * first pass only reads the item database and checks quantities with ParsePasteQty, so it can stop
 * at any row with nothing to undo. The second opens a transaction on the stock database, holds the
 * header's row, merges the found rows into the lines in memory, writes the changed lines and then
 * the header's totals. The totals are summed by the database from the lines, so they have to come
 * after the line writes.
 */
#include "stock/StockPaste.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/money/NumberPicture.h"
#include "shell/KwbLib.h"
#include "stock/StockLimits.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace {

// A price or total to the cent, as the order screen rounds its own.
double PasteRound2(double x) { return RoundAmountByMode(-2, 0, true, x); }

// An absent number becomes a null that still carries the double type, so it is stored as null and
// not as 0. PasteNumOf is the way back, and the pair keeps "no cost" apart from "cost 0" from
// reading to writing.
QVariant PasteNum(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }
std::optional<double> PasteNumOf(const QVariant &v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDouble();
}
// Drops the time of day, so the lines get the date at midnight; an invalid date becomes a typed
// null.
QVariant PasteDate(const QDateTime &d) {
    return d.isValid() ? QVariant(d.date().startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
}

// What a row's item brings to a new line.
struct TPasteItem {
    // PluLinkId is what rows and document lines are matched by; the other texts are only copied
    // into a new line.
    QString PluLinkId, PluCode, LinkCode, Barcode, Desc;
    // Stays empty when the item has no cost, and the new line's cost and cost total are then null.
    // Price has no such state: a missing price is 0.
    std::optional<double> Cost;
    double Price = 0;
};

// A found row: its item and quantity.
struct TPasteFound {
    int Item = 0; // index into the items met
    double Qty = 0;
    // Points into the rows given to Import, which outlive the list; it is kept for the row number
    // and text of a later error message.
    const TPasteRow *Row = nullptr;
};

// A line of the document as the paste leaves it.
struct TPasteLine {
    int SeqNo = 0;
    // Decides between update and insert when the lines are written, and whether a grown line
    // counts as merged.
    bool Stored = false; // on the document before the paste
    bool Changed = false;
    // Index into the items met; it stays -1 for a stored line, so it may only be used when Stored
    // is false.
    int Item = -1; // for a new line
    std::optional<double> Qty, Foc, Price, Cost;
};

} // namespace

std::vector<TPasteRow> ParsePasteRows(const QString &text) {
    // CR LF has to come first among the choices, or the pair would be split twice and leave an
    // empty row between every two rows.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
    static const QRegularExpression kPieceBreak(QStringLiteral("[\t,]"));
    QStringList lines = text.split(kLineBreak);
    // Takes off one empty piece only. "A,1" with a line break gives one row, a second line break
    // after it gives an empty row 2, and an empty text gives no rows. Blank rows inside the text
    // are kept, so RowNo agrees with the line the user sees.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    std::vector<TPasteRow> rows;
    rows.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        TPasteRow r;
        r.RowNo = i + 1;
        r.Text = lines.at(i);
        const QStringList pieces = r.Text.split(kPieceBreak);
        // value() gives an empty string for a piece that is not there: "A1" has the code "A1" and
        // an empty quantity, while "A1,5,x" has the quantity "5" and the "x" is passed over.
        r.Code = pieces.value(0);
        r.Qty = pieces.value(1);
        rows.push_back(r);
    }
    return rows;
}

std::optional<double> ParsePasteQty(const QString &text) {
    // Only the digits and sign before the point are captured: " 12.00 " gives 12 and "+3" gives 3,
    // while "1e3" and ".0" do not match. "-4" does match and gives -4, so refusing a quantity
    // below 1 is left to the caller.
    static const QRegularExpression kWhole(QStringLiteral("^\\s*([+-]?[0-9]+)(\\.0*)?\\s*$"));
    const QRegularExpressionMatch m = kWhole.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // More digits than a double holds read as infinity: a count all the same.
    return m.captured(1).toDouble();
}

QString ExcelRowFilePath(const QString &home) { return QDir(home).filePath(QStringLiteral("Log/TmpExcelDoc.txt")); }

TStockPaste::TStockPaste(TStockDocuments &docs, IStockPasteProgress &progress) : m_docs(docs), m_progress(progress) {}

TPasteResult TStockPaste::Import(TStockHeader &header, TPasteTarget target, const std::vector<TPasteRow> &rows,
                                 const QString &priceLevel) {
    using namespace stock;
    // The result starts as not imported with an empty Error. A return before either is set tells
    // the caller that the document took no paste, as distinct from a failure.
    TPasteResult result;
    const bool order = target == TPasteTarget::Order;
    // The type and status tests here use the header as the caller has it. The status is tested
    // again in the database once the transaction is open, since it may have changed by then.
    const bool typeFits = order ? IsOrderType(header.Document) : header.Document == kTransferOut;
    const bool statusFits = order ? header.Status != kPosted : header.OnHold();
    if (header.Id.isEmpty() || !typeFits || !statusFits) return result;

    const TStockWork &work = m_docs.Work();
    std::vector<TPasteItem> items;
    QHash<QString, int> itemAt;
    std::vector<TPasteFound> found;
    try {
        QString level = priceLevel;
        // A transfer out ignores the priceLevel given and uses the default level of the store at
        // work.
        if (!order)
            level =
                work.Sys
                    .SelectValue(QStringLiteral("Select M_DEFAULTPRICE From MAS_STORE Where M_CODE = ?"), {work.Store})
                    .toString();
        // Every row is looked at before anything is written: a bad quantity
        // anywhere leaves the document as it was.
        for (const TPasteRow &row : rows) {
            m_progress.Loading(QStringLiteral("Loading ... ") + row.Text);
            QString key = row.Code;
            // The code may be a PLU code, a barcode or an ALU, and each leads to the link id. If
            // none matches, the code itself is tried as a link id below.
            const QVariant byCode = work.App.SelectValue(
                QStringLiteral("Select M_PLULINKID From MAS_STOCK Where M_PLUCODE = ? or M_BARCODE = ? or M_ALU = ?"),
                {row.Code, row.Code, row.Code});
            if (!byCode.isNull()) key = byCode.toString();
            // Items are kept by link id, so two rows naming one item by its barcode and by its PLU
            // code share one entry, and its details and price are read once.
            int at = itemAt.value(key, -1);
            if (at < 0) {
                const auto hit = SelectRows(
                    work.App,
                    order ? QStringLiteral("Select M_PLULINKID, M_PLUCODE, M_LINKCODE, M_BARCODE, M_DESC, M_UNITCOST "
                                           "From MAS_STOCK Where M_PLULINKID = ? and M_ACTIVE = ?")
                          : QStringLiteral("Select M_PLULINKID, M_PLUCODE, M_LINKCODE, M_BARCODE, M_DESC, M_UNITCOST "
                                           "From MAS_STOCK Where M_PLULINKID = ?"),
                    order ? QVariantList{key, QStringLiteral("T")} : QVariantList{key});
                // A row with no item is left before its quantity is looked at, so "ZZZ,abc" with
                // an unknown code does not stop the import. An order also takes this way for an
                // item that is not active. A transfer out skips the row without a note.
                if (hit.empty()) {
                    if (order) result.NotFound << QStringLiteral("[Excel In] not found - ") + row.Text;
                    continue;
                }
                const QVariantList &r = hit.front();
                TPasteItem item;
                item.PluLinkId = r.at(0).toString();
                item.PluCode = r.at(1).toString();
                item.LinkCode = r.at(2).toString();
                item.Barcode = r.at(3).toString();
                item.Desc = r.at(4).toString();
                item.Cost = PasteNumOf(r.at(5));
                // An order takes the row with the lowest M_OFQTY at the level; a transfer out
                // takes only the row where both quantities are 1.
                const QVariant price =
                    order ? work.App.SelectValue(QStringLiteral("Select first 1 M_PRICE From MAS_STOCK_PRICE Where "
                                                                "M_PLULINKID = ? and M_LEVEL = ? Order by M_OFQTY"),
                                                 {item.PluLinkId, level})
                          : work.App.SelectValue(QStringLiteral("Select M_PRICE From MAS_STOCK_PRICE Where "
                                                                "M_PLULINKID = ? and M_LEVEL = ? and M_QTY = 1 and "
                                                                "M_OFQTY = 1"),
                                                 {item.PluLinkId, level});
                item.Price = price.isNull() ? 0.0 : PasteRound2(price.toDouble());
                at = int(items.size());
                items.push_back(item);
                itemAt.insert(key, at);
            }
            const std::optional<double> qty = ParsePasteQty(row.Qty);
            // A row adds goods to the document: none, or less than none, is
            // as bad as a quantity that is no number.
            QString problem;
            // The order of the tests matters, as the value may only be read once it is known to be
            // there. A count too long for a double arrives as infinity and is caught by the upper
            // limit.
            if (!qty)
                problem = QStringLiteral("is not a whole number");
            else if (*qty <= 0)
                problem = QStringLiteral("is not more than 0");
            else if (*qty > stock::kMostLineQty)
                problem = QStringLiteral("is more than ") + stock::MostLineQtyText();
            if (!problem.isEmpty()) {
                // The row number is filled in first and the pasted texts together in one last
                // step, so a "%1" inside a pasted row is shown as it is and not taken for a place
                // to fill.
                result.Error = QStringLiteral("[Excel In] Row %1: the quantity \"%2\" %3 - %4\n"
                                              "Nothing was imported.")
                                   .arg(row.RowNo)
                                   .arg(row.Qty, problem, row.Text);
                return result;
            }
            found.push_back({at, *qty, &row});
        }
    } catch (const EPosError &e) {
        result.Error = e.Message();
        return result;
    }

    // With no rows, or none whose item was found, the paste counts as done. No transaction is
    // opened and the header is not read again.
    if (found.empty()) {
        result.Imported = true;
        return result;
    }

    int added = 0, merged = 0;
    try {
        TTransaction tx(work.Stock);
        // Holding the header's row keeps a posting, trashing or sending at
        // another counter waiting until the paste is in, and tells when one
        // came first.
        const int held =
            order ? work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_STATUS = S_STATUS Where S_ID = ? and "
                                                      "coalesce(S_STATUS, '') <> ?"),
                                       {header.Id, kPosted})
                  : work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_STATUS = S_STATUS Where S_ID = ? and "
                                                      "S_STATUS = ?"),
                                       {header.Id, kOnHold});
        // No row was changed, so the document is gone or its status no longer fits. The caller's
        // header is refreshed to show that, and the result has no Error. For an order, coalesce
        // lets a null status count as not posted, since comparing a null directly would match
        // nothing.
        if (held == 0) {
            tx.Rollback();
            if (auto stored = m_docs.ReadHeader(header.Id)) header = *stored;
            return result;
        }

        std::vector<TPasteLine> lines;
        QHash<QString, int> lineOf; // item key: the first line of the item
        int nextSeqNo = 1;
        for (const QVariantList &r :
             SelectRows(work.Stock,
                        QStringLiteral("Select S_SEQNO, S_PLULINKID, S_QTY, S_FOC, S_PRICE, S_COST From STK_SLEDGER "
                                       "Where S_ID = ? Order by S_SEQNO"),
                        {header.Id})) {
            TPasteLine l;
            l.SeqNo = r.at(0).toInt();
            l.Stored = true;
            l.Qty = PasteNumOf(r.at(2));
            l.Foc = PasteNumOf(r.at(3));
            l.Price = PasteNumOf(r.at(4));
            l.Cost = PasteNumOf(r.at(5));
            const QString key = r.at(1).toString();
            // When an item stands on several lines, the one with the lowest number takes the whole
            // pasted quantity. Lines without an item are left out, so nothing can be merged into
            // them.
            if (!key.isEmpty() && !lineOf.contains(key)) lineOf.insert(key, int(lines.size()));
            nextSeqNo = std::max(nextSeqNo, l.SeqNo + 1);
            lines.push_back(l);
        }
        for (const TPasteFound &f : found) {
            const TPasteItem &item = items.at(f.Item);
            const int at = lineOf.value(item.PluLinkId, -1);
            if (at >= 0) {
                TPasteLine &l = lines.at(at);
                // Later rows build on earlier ones: a stored line of 4 with pasted rows of 3 and 2
                // ends at 9. A null quantity counts as 0.
                l.Qty = l.Qty.value_or(0) + f.Qty;
                // Each row passed the limit alone, but the sum may not. The lines have changed
                // only in memory so far, so the rollback mainly lets go of the header's row.
                if (*l.Qty > kMostLineQty) {
                    tx.Rollback();
                    result.Error = QStringLiteral("[Excel In] Row %1: the quantity of %2 comes to %3, more than %4 - "
                                                  "%5\nNothing was imported.")
                                       .arg(f.Row->RowNo)
                                       .arg(item.PluCode, FormatFloat(QStringLiteral("#,##0.##"), *l.Qty),
                                            MostLineQtyText(), f.Row->Text);
                    return result;
                }
                // Counted before Changed is set, so a line that grows twice counts once. A line
                // added by this paste that grows again is already in the added count.
                if (!l.Changed && l.Stored) ++merged;
                l.Changed = true;
                continue;
            }
            TPasteLine l;
            l.SeqNo = nextSeqNo++;
            l.Changed = true;
            l.Item = f.Item;
            l.Qty = f.Qty;
            l.Price = item.Price;
            l.Cost = item.Cost;
            // Registering the new line lets a later row of the same item find it: rows of 3 and 2
            // for a new item make one line of 5.
            lineOf.insert(item.PluLinkId, int(lines.size()));
            lines.push_back(l);
            ++added;
        }

        for (const TPasteLine &l : lines) {
            if (!l.Changed) continue;
            // The line's value as its screen's line save makes it: the order
            // screen to the cent, the transfer out counting the free quantity.
            std::optional<double> total;
            // Without a quantity or a price the total stays null. With a quantity of 10, a free
            // quantity of 2 and a price of 1.50, a transfer out gets 12 x 1.50 = 18.00 and an
            // order 15.00.
            if (l.Qty && l.Price)
                total = order ? PasteRound2(*l.Qty * *l.Price) : (*l.Qty + l.Foc.value_or(0)) * *l.Price;
            std::optional<double> costTotal;
            // The free quantity is not counted in the cost, for either kind of document.
            if (l.Qty && l.Cost) costTotal = *l.Qty * *l.Cost;
            if (l.Stored) {
                // Price, cost and free quantity are not among the columns set, so the line keeps
                // them. The fields copied from the header are brought up to date on the way.
                work.Stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_QTY = ?, S_LABELQTY = ?, S_TOTAL = ?, "
                                                  "S_COSTTOTAL = ?, S_SEQNO_CALL = 0, S_STATUS = ?, S_STORE = ?, "
                                                  "S_STORE_TO = ?, S_REFNO = ?, S_DATE = ?, S_DOCUMENT = ? "
                                                  "Where S_ID = ? and S_SEQNO = ?"),
                                   {PasteNum(l.Qty), PasteNum(l.Qty), PasteNum(total), PasteNum(costTotal), kOnHold,
                                    header.StoreFrom, header.StoreTo, header.RefNo, PasteDate(header.Date),
                                    header.Document, header.Id, l.SeqNo});
                continue;
            }
            const TPasteItem &item = items.at(l.Item);
            // The values must follow the order of the columns, except S_SEQNO_CALL, which is a
            // plain 0 in the statement. The PLU code is given twice, for S_PLUCODE and S_REASON,
            // and the price twice, for S_PRICE and S_DEFAULT_PRICE.
            work.Stock.ExecSQL(
                QStringLiteral("Insert into STK_SLEDGER (S_ID, S_SEQNO, S_SEQNO_CALL, S_STORE, S_DOCUMENT, S_REFNO, "
                               "S_STATUS, S_DATE, S_STORE_TO, S_BARCODE, S_PLUCODE, S_REASON, S_LINKCODE, "
                               "S_PLULINKID, S_DESC, S_QTY, S_LABELQTY, S_COST, S_PRICE, S_DEFAULT_PRICE, S_TOTAL, "
                               "S_COSTTOTAL) values (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?)"),
                {header.Id,          l.SeqNo,           header.StoreFrom,       header.Document,
                 header.RefNo,       kOnHold,           PasteDate(header.Date), header.StoreTo,
                 item.Barcode,       item.PluCode,      item.PluCode,           item.LinkCode,
                 item.PluLinkId,     item.Desc,         PasteNum(l.Qty),        PasteNum(l.Qty),
                 PasteNum(l.Cost),   PasteNum(l.Price), PasteNum(l.Price),      PasteNum(total),
                 PasteNum(costTotal)});
        }

        if (order) {
            // The order screen's own totals: quantity and value, to the cent.
            const auto sums = SelectRows(
                work.Stock, QStringLiteral("Select sum(S_QTY), sum(S_TOTAL) From STK_SLEDGER Where S_ID = ?"),
                {header.Id});
            // A sum skips nulls and is itself null when no line has a value; the header then gets
            // a null and not a 0.
            const std::optional<double> qty = PasteNumOf(sums.front().at(0));
            const std::optional<double> value = PasteNumOf(sums.front().at(1));
            work.Stock.ExecSQL(
                QStringLiteral("Update STK_MLEDGER set S_QTY = ?, S_TOTAL = ?, S_NETTOTAL = ? Where S_ID = ?"),
                {PasteNum(qty ? std::optional<double>(PasteRound2(*qty)) : std::nullopt),
                 PasteNum(value ? std::optional<double>(PasteRound2(*value)) : std::nullopt),
                 PasteNum(value ? std::optional<double>(PasteRound2(*value)) : std::nullopt), header.Id});
        } else {
            // As after a line save: the line sums, free quantity counted, and
            // the header's save with its copy into the lines.
            const auto sums = SelectRows(work.Stock,
                                         QStringLiteral("Select sum(S_QTY + coalesce(S_FOC, 0)), sum(S_TOTAL), "
                                                        "sum(S_COSTTOTAL) From STK_SLEDGER Where S_ID = ?"),
                                         {header.Id});
            const QVariantList &s = sums.front();
            // The same line total goes into S_TOTAL and S_NETTOTAL, and the same cost total into
            // S_COSTTOTAL and S_COSTNETTTL.
            work.Stock.ExecSQL(QStringLiteral("Update STK_MLEDGER set S_QTY = ?, S_TOTAL = ?, S_NETTOTAL = ?, "
                                              "S_COSTTOTAL = ?, S_COSTNETTTL = ?, S_UPDATE = ?, S_SALESPERSON = ? "
                                              "Where S_ID = ?"),
                               {PasteNum(PasteNumOf(s.at(0))), PasteNum(PasteNumOf(s.at(1))),
                                PasteNum(PasteNumOf(s.at(1))), PasteNum(PasteNumOf(s.at(2))),
                                PasteNum(PasteNumOf(s.at(2))), Clock::Now(), work.User, header.Id});
            // Reaches all lines of the document, also those the paste did not change.
            work.Stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_STORE_TO = ?, S_DATE = ? Where S_ID = ?"),
                               {header.StoreTo, PasteDate(header.Date), header.Id});
        }
        tx.Commit();
    } catch (const EPosError &e) {
        result.Error = e.Message();
        return result;
    }
    // Set only after the commit, so a failed import reports no added or merged lines.
    result.Imported = true;
    result.Added = added;
    result.Merged = merged;
    if (auto stored = m_docs.ReadHeader(header.Id)) header = *stored;
    return result;
}
