/*
 * Turns the stored promotion rows of one sale into entries for an on-screen list. DiscBoardEntries
 * reads the rows by store, counter and transaction and passes each to DiscBoardEntry, which picks
 * the description, offer wording and balance from the row's kind; PerItemOffer words the offers
 * priced per item. Nothing is written to the database.
 */
#include "screen/DiscBoard.h"

#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Field.h"
#include "shell/DataRoutines.h"

#include <exception>

namespace screen {

namespace {

// Quantities and rewards read as the cashier would write them: 4, 4.5.
QString Plain(double v) { return FormatFloat(QString(), v); }

// The offer of a promotion priced per item: what the item costs in it.
QString PerItemOffer(const TDiscBoardRow &row, const QString &symbol) {
    const QString min = QString::number(row.minQty), max = QString::number(row.maxQty);
    const QString reward = symbol + Plain(row.rewardAmt);
    // V is tested before the quantities are compared, so its limit is the minimum whatever maxQty
    // holds: minQty 2, reward 5 and symbol $ give "PWP @$5 (LIMITED 2 UNIT)".
    if (row.qualifyType.trimmed() == QLatin1String("V"))
        return S("PWP @") + reward + S(" (LIMITED ") + min + S(" UNIT)");
    if (row.maxQty == row.minQty) return S("BUY ") + min + S(" @") + reward;
    // A maximum of 0 lands here too and is not shown. With 2 and 6 at 1.5 the last wording
    // applies: "BUY 2 @$1.5 (LIMITED 6 UNIT)".
    if (row.maxQty < row.minQty) return S("BUY FIRST ") + min + S(" @") + reward;
    return S("BUY ") + min + S(" @") + reward + S(" (LIMITED ") + max + S(" UNIT)");
}

} // namespace

TOfferEntry DiscBoardEntry(const TDiscBoardRow &row, const QString &symbol, const QString &amtPicture) {
    TOfferEntry e;
    const QString kind = row.salesDiscType.trimmed();
    e.Barcode = row.promCode.trimmed();
    // A kind other than S and O, an empty one included, is captioned as an item discount.
    if (kind == QLatin1String("S"))
        e.Description = S("[ BILL DISCOUNT ]");
    else if (kind == QLatin1String("O"))
        e.Description = row.pluDesc.trimmed();
    else
        e.Description = S("[ ITEM DISCOUNT ]");
    e.Promotion = kind == QLatin1String("O") ? PerItemOffer(row, symbol) : row.desc.trimmed();
    // A quantity still to reach wins over an amount: balQty 2 gives "+ 2" even when balAmt is
    // above zero too.
    e.Balance = row.balQty <= 0 ? S("+ ") + symbol + S(" ") + FormatFloat(amtPicture, row.balAmt)
                                : S("+ ") + QString::number(row.balQty);
    return e;
}

QList<TOfferEntry> DiscBoardEntries(TDatabase &db, const QString &store, const QString &ctrNo, int transNo,
                                    const QString &symbol, const QString &amtPicture) {
    QList<TOfferEntry> entries;
    try {
        TQuery q(S("qryDiscBoard"));
        q.SetDatabase(&db);
        // The parentheses keep the OR inside the sale's own conditions; without them rows of other
        // sales with an amount left would be listed.
        q.SetSQL(S("SELECT PM_PROMCODE, PM_SALESDISCTYPE, PM_DESC, PM_PLUDESC, PM_QUALIFYTYPE, PM_MINQTY, "
                   "PM_MAXQTY, PM_REWARDAMT, PM_BALQTY, PM_BALAMT FROM PRCS_SALESDISC "
                   "WHERE PM_STORE = :STORE AND PM_CTRNO = :CTRNO AND PM_TRANSNO = :TRANSNO "
                   "AND (PM_BALQTY > 0 OR PM_BALAMT > 0) ORDER BY PM_PRIORITY, PM_SEQ"));
        q.ParamByName(S("STORE"))->SetAsString(store);
        q.ParamByName(S("CTRNO"))->SetAsString(ctrNo);
        q.ParamByName(S("TRANSNO"))->SetAsInteger(transNo);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TDiscBoardRow row;
            row.promCode = q.FieldByName(S("PM_PROMCODE"))->AsString();
            row.salesDiscType = q.FieldByName(S("PM_SALESDISCTYPE"))->AsString();
            row.desc = q.FieldByName(S("PM_DESC"))->AsString();
            row.pluDesc = q.FieldByName(S("PM_PLUDESC"))->AsString();
            row.qualifyType = q.FieldByName(S("PM_QUALIFYTYPE"))->AsString();
            row.minQty = q.FieldByName(S("PM_MINQTY"))->AsInteger();
            row.maxQty = q.FieldByName(S("PM_MAXQTY"))->AsInteger();
            row.rewardAmt = q.FieldByName(S("PM_REWARDAMT"))->AsFloat();
            row.balQty = q.FieldByName(S("PM_BALQTY"))->AsInteger();
            row.balAmt = q.FieldByName(S("PM_BALAMT"))->AsFloat();
            // The entry is added after the whole row is read, so a field that fails leaves no
            // half-filled entry.
            entries << DiscBoardEntry(row, symbol, amtPicture);
        }
    } catch (const std::exception &) {
        // What was read stands; the next change of the sale fills it again.
    }
    return entries;
}

} // namespace screen
