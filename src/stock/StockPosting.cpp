/*
 * Posts a held document to the stock balances of its store. PostStockDocument asks the user, marks
 * the header as posted inside a transaction, reads the document again and hands its lines one by
 * one to PostLine, which updates or inserts the item's balance row. ColumnsOf ties the two
 * together: its table says which columns a type moves and in which direction, and a null from it
 * means the type is not posted here. Marking the header comes first because that statement also
 * holds the document against a second posting.
 */
#include "stock/StockPosting.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"

using namespace stock;

namespace {

// What a type changes on its item's row: the sign of the balance change,
// the quantity and cost pairs, and whether the free quantity counts.
struct TPostingColumns {
    // Applies to the balance only. The accumulators grow by the plain quantity: a return of 5
    // lowers the balance by 5 and raises S_RETURN and S_YRETURN by 5.
    int sign;
    const char *qty1, *qty2, *cost1, *cost2;
    bool withFoc;
};

// The tables are static, so the pointer stays good after the call. A new posted type needs its
// table here and its text in StockPostedText.
const TPostingColumns *ColumnsOf(const QString &type) {
    static const TPostingColumns receive{+1, "S_RECEIVE", "S_YRECEIVE", "S_RECEIVE_COST", "S_YRECEIVE_COST", false};
    static const TPostingColumns ret{-1, "S_RETURN", "S_YRETURN", "S_RETURN_COST", "S_YRETURN_COST", true};
    static const TPostingColumns adjust{+1, "S_ADJUST", "S_YADJUST", "S_ADJUST_COST", "S_YADJUST_COST", true};
    static const TPostingColumns trfOut{-1, "S_TRFOUT", "S_YTRFOUT", "S_TRFOUT_COST", "S_YTRFOUT_COST", true};
    if (type == kReceiving) return &receive;
    if (type == kReturnOutward) return &ret;
    if (type == kAdjustment) return &adjust;
    if (type == kTransferOut) return &trfOut;
    return nullptr;
}

// Rounds the values of a newly inserted row, as the update rounds them in its SQL.
double Round2(double x) { return RoundAmountByMode(-2, 0, true, x); }

// Goes by the text of the engine's message, so PostLine's retry depends on that wording.
bool IsKeyViolation(const QString &message) {
    return message.contains(QLatin1String("violation of primary or unique key"), Qt::CaseInsensitive);
}

// Moves one item's row by a line; inserts the row when the store has none
// yet. A row another counter inserts meanwhile is found on the next try.
void PostLine(TDatabase &stock, const TStockHeader &h, const TStockLine &line, const TPostingColumns &c,
              const QDateTime &now) {
    const bool receiving = h.Document == kReceiving;
    const double cost = line.Cost.value_or(0);
    // For a return of 10 with 2 free at a cost of 3.00, the quantity is 12 and the value 36.00. A
    // receiving leaves the free quantity out.
    const double qty = line.Qty.value_or(0) + (c.withFoc ? line.Foc.value_or(0) : 0);
    const double value = qty * cost;
    const QVariant lpDate = h.Date.isValid() ? QVariant(h.Date) : QVariant(QMetaType(QMetaType::QDateTime));
    const QString q1 = QString::fromLatin1(c.qty1), q2 = QString::fromLatin1(c.qty2);
    const QString c1 = QString::fromLatin1(c.cost1), c2 = QString::fromLatin1(c.cost2);

    // Every new value from the row as it stands when the statement holds
    // it: the engine waits for a counter that has it and then reads again.
    // The set clauses all read the row as it was before the statement.
    QStringList sets{QStringLiteral("S_PLUCODE = ?"), QStringLiteral("S_LINKCODE = ?")};
    // The parameters are matched by position, so each clause added to sets must add its values to
    // params in the same order.
    QVariantList params{line.PluCode, line.LinkCode};
    // With 10 on hand at an average of 2.00, receiving 5 at 3.50 gives (20.00 + 17.50) / 15 =
    // 2.50. With nothing or less than nothing on hand, the old average is dropped for the new
    // cost. The test on the sum also keeps the division from meeting a zero when a negative
    // quantity empties the stock.
    if (receiving) {
        sets << QStringLiteral(
                    "S_AVGCOST = CASE WHEN coalesce(S_BALANCE, 0) > 0 and coalesce(S_BALANCE, 0) + "
                    "cast(? as double precision) > 0 THEN (coalesce(S_BALANCE, 0) * coalesce(S_AVGCOST, 0) "
                    "+ cast(? as double precision)) / (coalesce(S_BALANCE, 0) + cast(? as double precision)) "
                    "ELSE cast(? as double precision) END")
             << QStringLiteral("S_LPCOST = ?");
        params << qty << value << qty << cost << cost;
    }
    sets << QStringLiteral("S_UPDATE = ?");
    params << now;
    if (receiving || h.Document == kTransferOut) {
        sets << QStringLiteral("S_LPDATE = ?");
        params << lpDate;
    }
    // A null column starts from 0, and each new value is rounded to two decimals so that small
    // remainders do not build up over many postings.
    auto add = [&](const QString &column, double change) {
        sets << QStringLiteral("%1 = round(coalesce(%1, 0) + cast(? as double precision), 2)").arg(column);
        params << change;
    };
    add(QStringLiteral("S_BALANCE"), c.sign * qty);
    add(q1, qty);
    add(q2, qty);
    add(c1, value);
    add(c2, value);
    // The store and item belong to the Where clause, so they come after all the values of the set
    // clauses.
    params << h.StoreFrom << line.PluLinkId;
    const QString update = QStringLiteral("Update STK_MOVEMENT set %1 Where S_STORE = ? and S_PLULINKID = ?")
                               .arg(sets.join(QStringLiteral(", ")));

    QStringList columns{QStringLiteral("S_STORE"),
                        QStringLiteral("S_PLULINKID"),
                        QStringLiteral("S_PLUCODE"),
                        QStringLiteral("S_LINKCODE"),
                        QStringLiteral("S_UPDATE"),
                        QStringLiteral("S_BALANCE"),
                        q1,
                        q2,
                        c1,
                        c2};
    // Kept in step with the columns above. The row starts with this line alone, so its values are
    // what the update would have made of an empty one.
    QVariantList values{h.StoreFrom,          line.PluLinkId, line.PluCode, line.LinkCode, now,
                        Round2(c.sign * qty), Round2(qty),    Round2(qty),  Round2(value), Round2(value)};
    if (receiving) {
        // Nothing on hand: the average is the cost of what came.
        columns << QStringLiteral("S_AVGCOST") << QStringLiteral("S_LPCOST");
        values << cost << cost;
    }
    if (receiving || h.Document == kTransferOut) {
        columns << QStringLiteral("S_LPDATE");
        values << lpDate;
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    const QString insert = QStringLiteral("Insert into STK_MOVEMENT (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

    // The update goes first and settles the line if the row exists. If the insert then meets a row
    // made by another counter, the next round updates that row. The third key violation, or any
    // other database error at once, goes up and ends the posting.
    for (int attempt = 1;; ++attempt) {
        if (stock.ExecSQL(update, params) > 0) return;
        try {
            stock.ExecSQL(insert, values);
            return;
        } catch (const EDatabaseError &e) {
            // The engine undid the failed insert alone; the transaction goes on.
            if (attempt >= 3 || !IsKeyViolation(e.Message())) throw;
        }
    }
}

} // namespace

QString StockPostedText(const QString &type, const QString &refNo) {
    QString text;
    if (type == kReceiving)
        text = QStringLiteral("Stock receiving updated.");
    else if (type == kReturnOutward)
        text = QStringLiteral("Stock return outward updated.");
    else if (type == kAdjustment)
        text = QStringLiteral("Stock adjustment updated.");
    else if (type == kTransferOut)
        text = QStringLiteral("Stock transfer updated.");
    // Another type gets no sentence, only the line break and the reference number.
    return text + QStringLiteral("\n\r") + refNo;
}

TStockPostResult PostStockDocument(TStockDocuments &documents, TStockHeader &header) {
    TStockPostResult result;
    if (!header.OnHold() || !ColumnsOf(header.Document)) return result;
    // Asked before the transaction begins, so no row is held while the user thinks it over.
    if (!ui::Confirm(QStringLiteral("Are you sure want to [UPDATE]?"))) {
        result.Outcome = TStockPostOutcome::Declined;
        return result;
    }
    const TStockWork &work = documents.Work();
    TDatabase &stock = work.Stock;
    // One time is used for the header and every balance row of the posting.
    const QDateTime now = Clock::Now();
    TStockHeader posted;
    try {
        TTransaction tx(stock);
        // Only a document still on hold is posted; the row stays held by this
        // posting until it ends, so a second posting of it waits and then
        // finds it posted.
        const int rows = stock.ExecSQL(
            QStringLiteral("Update STK_MLEDGER set S_STATUS = ?, S_USER_POST = ?, S_UPDATE = ?, S_SALESPERSON = ? "
                           "Where S_ID = ? and S_STATUS = ?"),
            {kPosted, work.User, now, work.User, header.Id, kOnHold});
        // Another posting came first or the document is gone. The outcome stays NotHeld, and the
        // caller's header is refreshed if the document is still there.
        if (rows == 0) {
            tx.Rollback();
            if (auto stored = documents.ReadHeader(header.Id)) header = *stored;
            return result;
        }
        // Read after the row is held, so what is posted is the stored document and not what the
        // caller's header shows. The type is looked up again for the same reason.
        const std::optional<TStockHeader> stored = documents.ReadHeader(header.Id);
        if (!stored) throw EDatabaseError(QStringLiteral("The document %1 is not stored.").arg(header.Id));
        posted = *stored;
        const TPostingColumns *columns = ColumnsOf(posted.Document);
        if (!columns) throw EPosError(QStringLiteral("The document %1 is not posted to stock.").arg(header.Id));
        for (const TStockLine &line : documents.ReadLines(posted.Id)) {
            // One line without an item stops the whole posting, and the balances already moved for
            // earlier lines are rolled back with it.
            if (!line.HasItem())
                throw EPosError(QStringLiteral("Line %1 (%2) has no item.").arg(line.SeqNo).arg(line.Barcode));
            PostLine(stock, posted, line, *columns, now);
        }
        // The lines get the date at midnight, while PostLine gives S_LPDATE the header's date with
        // its time.
        const QVariant date = posted.Date.isValid() ? QVariant(posted.Date.date().startOfDay())
                                                    : QVariant(QMetaType(QMetaType::QDateTime));
        if (posted.Document == kTransferOut)
            stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_STATUS = ?, S_STORE_TO = ?, S_DATE = ? "
                                         "Where S_ID = ?"),
                          {kPosted, posted.StoreTo, date, posted.Id});
        else
            stock.ExecSQL(QStringLiteral("Update STK_SLEDGER set S_STATUS = ?, S_SUPPLIER = ?, S_DATE = ? "
                                         "Where S_ID = ?"),
                          {kPosted, posted.Supplier, date, posted.Id});
        tx.Commit();
    } catch (const EPosError &e) {
        // The scope rolled everything back: balances, header and lines stand
        // as they were.
        ui::ShowError(e.Message() + QStringLiteral("\n\r* Data rollback *"));
        result.Outcome = TStockPostOutcome::Failed;
        return result;
    }
    // Copied only after the commit, so a failed posting leaves the caller's header as it was,
    // still on hold.
    header = posted;
    result.Outcome = TStockPostOutcome::Posted;
    result.Message = StockPostedText(header.Document, header.RefNo);
    if (header.Document != kTransferOut) ui::ShowInfo(result.Message);
    return result;
}
