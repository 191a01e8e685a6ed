// Customer balances in the office stock database, clearing of promotion
// work, the remote-redeem connections and the till's copy of the payment
// types.
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <map>
#include <optional>
#include <set>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The balance fields the till may add to, in flag-position order.
const char *const kBalanceFields[] = {"CB_SALESAMT", "CB_DEBTAMT", "CB_PREPAIDAMT", "CB_POINT",
                                      "CB_OPOINT",   "CB_RPOINT",  "CB_POINTADJUST"};
// The sums carried over when earlier open rows are folded into today's.
const char *const kFoldFields[] = {"CB_SALESAMT", "CB_DEBTAMT", "CB_PREPAIDAMT", "CB_POINT",
                                   "CB_OPOINT",   "CB_RPOINT",  "CB_TPOINT",     "CB_POINTADJUST"};
// Length of the text kept in cb_UpdateFlag, one '0' or '1' per position. Positions count from 1,
// so position p sits at string index p - 1.
constexpr int kFlagLength = 20;
// Position 8 follows the seven balance fields, so the remote-redeem mark never overlaps a field's
// own switch.
constexpr int kRemoteRedeemPosition = 8;

// Gives an empty code while SysUtil does not exist, so callers need no null check of their own.
QString Store() { return SysUtil ? SysUtil->StoreCode : QString(); }

// Drops the last two digits of the raw value, halves going away from zero: raw 12345 becomes
// 12300, 12350 becomes 12400 and -12350 becomes -12400.
Currency RoundTo2(Currency c) { return Currency::FromRaw(DivRoundHalfAway(c.Raw(), 100) * 100); }

} // namespace

// Checks both names, locks the customer's open rows, then takes one of two paths. A row for today
// gets the amount added to its field; without one, the open rows are summed, deleted and replaced
// by a single new row for today. A wrong table or field name only shows a message and returns
// without raising, so the caller gets no signal of it.
void TdmFBackEnd::UpdateCustomerBal(const QString &tableName, const QString &customer, const QString &fieldName,
                                    Currency amount, Currency openingPoints) {
    // The log is the only balance table the till writes; the balance table
    // name is accepted for the callers' sake and goes to the same log.
    if (tableName.compare(QLatin1String("SAL_CUSTOMER_LOG"), Qt::CaseInsensitive) != 0 &&
        tableName.compare(QLatin1String("SAL_CUSTOMER_BAL"), Qt::CaseInsensitive) != 0) {
        ui::ShowError(QStringLiteral("Parameter Input Error !"));
        return;
    }
    // Holds the 1-based place of the field in kBalanceFields, and 0 means not found. The same
    // number later picks both the update switch and the flag character, so the order of that array
    // must match UpdateSwitches.
    int position = 0;
    for (int i = 0; i < 7; ++i)
        if (fieldName.trimmed().compare(QLatin1String(kBalanceFields[i]), Qt::CaseInsensitive) == 0) position = i + 1;
    if (position == 0) {
        ui::ShowError(QStringLiteral("Critical Error : Invalid Parameter !"));
        return;
    }
    // Only the known name goes into the statement text, never the caller's.
    const QString field = QString::fromLatin1(kBalanceFields[position - 1]);
    // openingPoints counts for these two fields alone; for the others the argument is ignored.
    const bool withOpening = (field == QLatin1String("CB_POINT") || field == QLatin1String("CB_RPOINT"));
    const QString store = Store();
    // The day is read once and used for the lookup, the update and the insert, so a call running
    // across midnight stays on one row.
    const QDate today = Clock::Today();
    const QVariant storeV = store, todayV = today, customerV = customer;

    TDatabase &db = dbGavStkData;
    std::optional<TTransaction> tx;
    // A transaction is begun here only when the caller has none open. Otherwise tx stays empty,
    // nothing is committed at the end, and the caller's own commit decides over these changes.
    if (!db.InTransaction()) tx.emplace(db);
    try {
        // Another counter updating the same member waits here until it is
        // done, so what is read below is what it left and stays so.
        db.ExecSQL(QStringLiteral("Update Sal_Customer_Log set cb_Code = cb_Code where cb_Store = ? and cb_Code = ? "
                                  "and cb_CloseDate is null"),
                   {storeV, customerV});
        // This query is a shared member, so a result that a caller still had open in it is lost.
        qryTempGavStk.Close();
        qryTempGavStk.SetSQL(QStringLiteral("Select ") + field +
                             QStringLiteral(" as SelectedFieldValue , cb_UpdateFlag as Flag from Sal_Customer_Log "
                                            "where cb_Store = :store and cb_TransDate = :day and cb_Code = :code"));
        qryTempGavStk.ParamByName(QStringLiteral("store"))->SetAsString(store);
        qryTempGavStk.ParamByName(QStringLiteral("day"))->SetAsDate(today);
        qryTempGavStk.ParamByName(QStringLiteral("code"))->SetAsString(customer);
        qryTempGavStk.Open();
        const bool exists = !qryTempGavStk.IsEmpty();
        QString flags = exists ? qryTempGavStk.FieldByName(QStringLiteral("FLAG"))->AsString() : QString();
        const Currency current =
            exists ? qryTempGavStk.FieldByName(QStringLiteral("SELECTEDFIELDVALUE"))->AsCurrency() : Currency();
        qryTempGavStk.Close();

        // A short or missing flag text is padded so every position exists.
        flags = flags.leftJustified(kFlagLength, QLatin1Char('0'), true);
        // Only this field's position and the remote-redeem position are set anew; the others keep
        // what the row held. For CB_POINT, position 4, index 3 is written. On a new row the
        // untouched positions are '0'.
        flags[position - 1] = UpdateSwitches[position - 1] ? QLatin1Char('1') : QLatin1Char('0');
        flags[kRemoteRedeemPosition - 1] = UseRemoteRedeem ? QLatin1Char('1') : QLatin1Char('0');

        if (exists) {
            // An opening figure of zero or less leaves the stored CB_OPOINT alone, so a caller
            // that has none to give does not wipe it.
            const bool setOpening = withOpening && openingPoints > Currency();
            // The new total is computed here from the value read above, not in the SQL. That is
            // correct only while the row lock taken at the start is held, so the lock, the read
            // and this write must stay in one transaction.
            QVariantList params{(current + amount).ToDouble()};
            QString sql = QStringLiteral("Update Sal_Customer_Log set ") + field + QStringLiteral(" = ? ");
            if (setOpening) {
                sql += QStringLiteral(", cb_OPoint = ? ");
                params << openingPoints.ToDouble();
            }
            sql += QStringLiteral(", CB_UPDATEFLAG = ? Where cb_Store = ? and cb_TransDate = ? and cb_Code = ?");
            // The parameters are matched by position: new total, opening points if set, flags,
            // then the three key values. A column added to the text needs its value at the same
            // place.
            params << flags << storeV << todayV << customerV;
            db.ExecSQL(sql, params);
        } else {
            // Fold the customer's open rows of earlier days into today's row.
            QStringList sums;
            // Each sum is named after its column and selected in kFoldFields order, which lets the
            // results be read by index.
            for (const char *f : kFoldFields) sums << QStringLiteral("sum( %1 ) as %1").arg(QLatin1String(f));
            qryTempGavStk.SetSQL(QStringLiteral("Select ") + sums.join(QStringLiteral(" , ")) +
                                 QStringLiteral(" from Sal_Customer_Log where cb_Store = :store "
                                                "and cb_CloseDate is null and cb_Code = :code"));
            qryTempGavStk.ParamByName(QStringLiteral("store"))->SetAsString(store);
            qryTempGavStk.ParamByName(QStringLiteral("code"))->SetAsString(customer);
            qryTempGavStk.Open();
            // Indexes follow kFoldFields, so held[4] is CB_OPOINT. Its sum is replaced further
            // down: open days with opening points of 100, 120 and 150 would add up to 370, while
            // only the 100 of the earliest day is to be carried.
            Currency held[8];
            for (int i = 0; i < 8; ++i)
                if (!qryTempGavStk.IsEmpty()) held[i] = qryTempGavStk.Fields(i)->AsCurrency();
            qryTempGavStk.Close();

            // Opening points come from the earliest open day alone.
            held[4] = Currency::FromDouble(
                db.SelectValue(QStringLiteral("Select first 1 CB_OPOINT from Sal_Customer_Log where cb_Store = ? "
                                              "and cb_CloseDate is null and cb_Code = ? order by cb_TransDate"),
                               {storeV, customerV})
                    .toDouble());

            // This must come after the sums are read and before the new row is inserted. The new
            // row has no close date either, so a later delete would remove it as well.
            db.ExecSQL(QStringLiteral("Delete from Sal_Customer_Log where cb_Store = ? and cb_CloseDate is null "
                                      "and cb_Code = ?"),
                       {storeV, customerV});

            // Written only when the row is created; later additions to the same row leave
            // cb_Update as it is.
            const QVariant updateFlag =
                QString((SysUtil && SysUtil->UpdateCustomerBalance) ? QStringLiteral("T") : QStringLiteral("F"));
            if (withOpening) {
                db.ExecSQL(QStringLiteral("Insert Into Sal_Customer_Log ( cb_Store, cb_TransDate, cb_Code, ") + field +
                               QStringLiteral(", cb_Update, CB_OPoint, cb_UpdateFlag ) Values ( ?, ?, ?, ?, ?, ?, ? )"),
                           {storeV, todayV, customerV, amount.ToDouble(), updateFlag, openingPoints.ToDouble(), flags});
            } else {
                db.ExecSQL(QStringLiteral("Insert Into Sal_Customer_Log ( cb_Store, cb_TransDate, cb_Code, ") + field +
                               QStringLiteral(", cb_Update, cb_UpdateFlag ) Values ( ?, ?, ?, ?, ?, ? )"),
                           {storeV, todayV, customerV, amount.ToDouble(), updateFlag, flags});
            }

            // The row just inserted holds only this call's amount, and the carried sums are now
            // added to it. With 30 points held and an amount of 5, CB_POINT goes from 5 to 35. The
            // insert fills just a few columns, hence the coalesce: null plus a number would stay
            // null.
            QStringList clauses;
            QVariantList params;
            for (int i = 0; i < 8; ++i) {
                const QString f = QString::fromLatin1(kFoldFields[i]);
                clauses << f + QStringLiteral(" = coalesce(") + f + QStringLiteral(", 0) + ?");
                params << RoundTo2(held[i]).ToDouble();
            }
            params << storeV << todayV << customerV;
            db.ExecSQL(QStringLiteral("Update Sal_Customer_Log set ") + clauses.join(QStringLiteral(" , ")) +
                           QStringLiteral(" where cb_Store = ? and cb_TransDate = ? and cb_Code = ?"),
                       params);
        }
        // Reached on both paths, so the fold's delete, insert and update become visible to other
        // counters together.
        if (tx) tx->Commit();
    } catch (...) {
        // The shared query is closed before the exception leaves, while the transaction object
        // still exists.
        qryTempGavStk.Close();
        throw;
    }
}

// Passes its arguments unchanged to the stored procedure. It begins no transaction and catches
// nothing, so an error reaches the caller.
void TdmFBackEnd::ClearPromotion(const QString &store, const QString &counter, int transNo, const QString &promType,
                                 const QString &promCode) {
    spClearPromotion.Close();
    spClearPromotion.Prepare();
    spClearPromotion.ParamByName(QStringLiteral("ISTORE"))->SetAsString(store);
    spClearPromotion.ParamByName(QStringLiteral("ICTRNO"))->SetAsString(counter);
    spClearPromotion.ParamByName(QStringLiteral("ITRANSNO"))->SetAsInteger(transNo);
    spClearPromotion.ParamByName(QStringLiteral("IPROMTYPE"))->SetAsString(promType);
    spClearPromotion.ParamByName(QStringLiteral("IPROMCODE"))->SetAsString(promCode);
    spClearPromotion.ExecProc();
}

// Opens the remote application database, then the remote stock database, with the office user and
// password. What Open raises is not caught here; if the second one fails that way, the first stays
// open and the next call skips it.
bool TdmFBackEnd::ConnectRemoteRedeem() {
    TIniFile vevu(SysUtil ? SysUtil->AppsIni : AppFile(QStringLiteral("VEVU.ini")));
    const QString section = QStringLiteral("DATABASE REGISTRATION");
    const QString server = vevu.ReadString(section, QStringLiteral("REMOTE REDEEM SERVER"), QString());
    auto connect = [&](TDatabase &db, const QString &fileKey) {
        // An open connection is kept as it is, so changed ini settings take effect only after it
        // has been disconnected.
        if (db.Connected()) return;
        // The path is completed before the server name is put in front: server SRV and file
        // C:\data\app.fdb give SRV:C:\data\app.fdb.
        QString location = HomeDatabasePath(vevu.ReadString(section, fileKey, QString()));
        // Without a server name the file opens on the embedded engine.
        if (!server.isEmpty()) location = server + QLatin1Char(':') + location;
        db.Params.clear();
        db.Params = {QStringLiteral("SERVER NAME=") + location, QStringLiteral("USER NAME=") + OfficeUser,
                     QStringLiteral("PASSWORD=") + OfficePassword};
        db.Open();
    };
    connect(DBRemoteApp, QStringLiteral("REMOTE REDEEM APPLICATION DB FILE"));
    connect(DBRemoteStk, QStringLiteral("REMOTE REDEEM STOCK DB FILE"));
    return true;
}

// Reads the office payment types for this store, turns them into rows in the local column layout
// and hands them to StoreLocalPayments. On return both datasets are closed, so code that uses
// tblMasLocPymt has to open it again and then reads the new rows.
void TdmFBackEnd::RefreshLocalPayments() {
    const QString store = Store();
    auto closeBoth = [this] {
        // Pending edits in the local table are dropped, since they were made against rows that are
        // being replaced.
        if (tblMasLocPymt.Active()) tblMasLocPymt.CancelUpdates();
        tblMasLocPymt.Close();
        qryMasPayment.Close();
    };
    try {
        qryMasPayment.Close();
        qryMasPayment.SetSQL(QStringLiteral("Select * from Mas_Payment_Store where m_store = :store"));
        qryMasPayment.ParamByName(QStringLiteral("store"))->SetAsString(store);
        qryMasPayment.Open();
        // One row in Mas_Payment_Store is enough to limit the store to its listed types. With ten
        // types in all, a store listing three gets those three, and a store listing none gets all
        // ten.
        const bool storeHasTypes = !qryMasPayment.IsEmpty();
        qryMasPayment.Close();
        if (storeHasTypes) {
            qryMasPayment.SetSQL(QStringLiteral(
                "SELECT mas_payment.* FROM mas_payment JOIN mas_payment_store ON mas_payment.m_code = "
                "mas_payment_store.m_code and mas_payment_store.m_store = :store Order by mas_payment.m_SeqNo "));
            qryMasPayment.ParamByName(QStringLiteral("store"))->SetAsString(store);
        } else {
            qryMasPayment.SetSQL(QStringLiteral("Select * from Mas_Payment Order by m_SeqNo"));
        }
        qryMasPayment.Open();
        if (!qryMasPayment.Active()) return;

        std::vector<QVariantList> rows;
        auto from = [this](const char *name) { return qryMasPayment.FieldByName(QLatin1String(name)); };
        // The values must be appended in exactly the order of LocalPaymentColumns, because they
        // are matched by position only. If the office list is empty, rows stays empty and every
        // local payment type is deleted.
        for (qryMasPayment.First(); !qryMasPayment.Eof(); qryMasPayment.Next()) {
            QVariantList r;
            r << from("M_CODE")->Value() << from("M_DESC")->AsString().toUpper()
              << from("M_PAYTYPE")->AsString().toUpper();
            for (const char *f : {"M_DRAWER", "M_REMARK1", "M_REMARK2", "M_REMARK3"}) r << from(f)->Value();
            // Stands for M_NEED_REMARK, which is always stored as "F" and takes nothing from the
            // office row.
            r << QStringLiteral("F");
            for (const char *f : {"M_POINT", "M_DEFAULT_VALUE"}) r << from(f)->Value();
            // A null rounding switch becomes "F" and a null method "N". The last value fills
            // M_ODESC with the sequence number in front, so sequence 5 and text CASH are stored as
            // 5|CASH.
            r << (from("M_ROUND")->IsNull() ? QStringLiteral("F") : from("M_ROUND")->AsString())
              << (from("M_ROUND_METHOD")->IsNull() ? QStringLiteral("N") : from("M_ROUND_METHOD")->AsString())
              << from("M_ROUND_AMT")->Value()
              << from("M_SEQNO")->AsString() + QLatin1Char('|') + from("M_ODESC")->AsString();
            for (const char *f : {"M_REMNOTE1", "M_REMNOTE2", "M_REMNOTE3"}) r << from(f)->Value();
            rows.push_back(r);
        }
        tblMasLocPymt.Close();
        StoreLocalPayments(DBGavo, rows);
        closeBoth();
    } catch (...) {
        closeBoth();
        throw;
    }
}

const QStringList &LocalPaymentColumns() {
    // The order is shared by the select, the insert, the update and the rows built by
    // RefreshLocalPayments. M_CODE must stay first, since the comparison and the update treat
    // index 0 as the key.
    static const QStringList columns = {
        QStringLiteral("M_CODE"),          QStringLiteral("M_DESC"),        QStringLiteral("M_PAYTYPE"),
        QStringLiteral("M_DRAWER"),        QStringLiteral("M_REMARK1"),     QStringLiteral("M_REMARK2"),
        QStringLiteral("M_REMARK3"),       QStringLiteral("M_NEED_REMARK"), QStringLiteral("M_POINT"),
        QStringLiteral("M_DEFAULT_VALUE"), QStringLiteral("M_ROUND"),       QStringLiteral("M_ROUND_METHOD"),
        QStringLiteral("M_ROUND_AMT"),     QStringLiteral("M_ODESC"),       QStringLiteral("M_REMNOTE1"),
        QStringLiteral("M_REMNOTE2"),      QStringLiteral("M_REMNOTE3")};
    return columns;
}

namespace {
// A stored value and a new one are the same when they read the same: text
// without trailing blanks (null as empty), amounts to four decimals.
bool SameValue(const QVariant &stored, const QVariant &wanted) {
    const bool number = stored.typeId() == QMetaType::Double || wanted.typeId() == QMetaType::Double;
    // One side being a double is enough for a numeric comparison, and null then counts as 0.
    // 1.00004 and 1 both scale to 10000 and are equal, so tiny conversion differences cause no
    // write.
    if (number) return qRound64(stored.toDouble() * 10000) == qRound64(wanted.toDouble() * 10000);
    auto text = [](const QVariant &v) {
        QString t = v.isNull() ? QString() : v.toString();
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        return t;
    };
    return text(stored) == text(wanted);
}
} // namespace

namespace {

// One attempt: reads the whole stored copy, writes the differences and commits. An exception
// leaves before the commit, so the caller can start over with a new transaction.
void StoreLocalPaymentsOnce(TDatabase &front, const std::vector<QVariantList> &rows) {
    const QStringList &columns = LocalPaymentColumns();
    TTransaction tx(front);
    std::map<QString, QVariantList> stored;
    {
        // The inner block ends this query's life before the first write, so no open result remains
        // on the connection.
        QSqlQuery q(front.Connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" from MAS_PAYMENT")))
            throw EDatabaseError(QStringLiteral("MAS_PAYMENT: ") + q.lastError().text());
        while (q.next()) {
            QVariantList v;
            for (int i = 0; i < columns.size(); ++i) v << q.value(i);
            // Keys are trimmed so that a blank-padded code matches an unpadded one. The list keeps
            // the code as stored, which the delete below uses.
            stored[v[0].toString().trimmed()] = v;
        }
    }
    QStringList sets;
    for (int i = 1; i < columns.size(); ++i) sets << columns[i] + QStringLiteral(" = ?");
    const QString update = QStringLiteral("Update MAS_PAYMENT set ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" Where M_CODE = ?");
    // Matching on M_CODE turns the insert into an update when the code is already there, for
    // instance when it comes twice in rows.
    const QString insert = QStringLiteral("Update or Insert into MAS_PAYMENT (") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (") +
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                           QStringLiteral(") matching (M_CODE)");
    std::set<QString> wanted;
    for (const QVariantList &r : rows) {
        const QString code = r.value(0).toString().trimmed();
        wanted.insert(code);
        auto it = stored.find(code);
        if (it == stored.end()) {
            front.ExecSQL(insert, r);
            continue;
        }
        bool same = true;
        // Starts at 1 because the code has already matched, and stops at the first difference.
        for (int i = 1; i < columns.size() && same; ++i) same = SameValue(it->second.value(i), r.value(i));
        if (same) continue;
        // The code moves from the front to the end, because its placeholder is the last one, in
        // the where clause.
        front.ExecSQL(update, r.mid(1) + QVariantList{r.value(0)});
    }
    // Stored codes that no new row named are removed.
    for (const auto &[code, values] : stored)
        if (!wanted.count(code)) front.ExecSQL(QStringLiteral("Delete from MAS_PAYMENT Where M_CODE = ?"), {values[0]});
    tx.Commit();
}

} // namespace

void StoreLocalPayments(TDatabase &front, const std::vector<QVariantList> &rows) {
    if (!front.Connected()) front.Open();
    // Counters loading their tender at once on a shared database race for
    // the first rows: the one that lost finds the other's rows when it runs
    // again.
    constexpr int kTries = 5;
    // The loop ends only by the return or by a rethrow. Lost races on attempts 1 to 4 are tried
    // again at once, and the fifth goes to the caller; any other error is raised at its first
    // occurrence.
    for (int attempt = 1;; ++attempt) {
        try {
            StoreLocalPaymentsOnce(front, rows);
            return;
        } catch (const EDatabaseError &e) {
            if (attempt == kTries || !LostFirstInsert(e.Message())) throw;
        }
    }
}

// Tries the update first and inserts only when no row was hit. The field names go into the SQL
// text as they stand, so callers must pass fixed column names. At least one field or a date is
// needed, or the set list would be empty.
void AddToCustomerBalance(TDatabase &stock, const QString &customer, std::initializer_list<const char *> fields,
                          Currency amount, const QVariant &lastTransDate) {
    // The texts and values for both statements grow side by side: sets with values for the update,
    // columns and marks with insertValues for the insert. Anything added to one has to be added to
    // its partners in the same order.
    QStringList sets, columns{QStringLiteral("CB_CODE")}, marks{QStringLiteral("?")};
    QVariantList values, insertValues{customer};
    for (const char *name : fields) {
        const QString f = QString::fromLatin1(name);
        // Every listed field gets the same amount, and a null balance counts as 0: null plus 12.50
        // gives 12.50.
        sets << f + QStringLiteral(" = coalesce(") + f + QStringLiteral(", 0) + ?");
        values << amount.ToDouble();
        columns << f;
        marks << QStringLiteral("?");
        insertValues << amount.ToDouble();
    }
    // The default argument is an invalid QVariant and leaves the stored date alone. A valid
    // QVariant holding a null date would still be written.
    if (lastTransDate.isValid()) {
        sets << QStringLiteral("CB_LASTTRANSDATE = ?");
        values << lastTransDate;
        columns << QStringLiteral("CB_LASTTRANSDATE");
        marks << QStringLiteral("?");
        insertValues << lastTransDate;
    }
    const QString update = QStringLiteral("Update SAL_CUSTOMER_BAL set ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" Where CB_CODE = ?");
    // Added last to fit the placeholder in the where clause, after all the set values.
    values << customer;
    if (stock.ExecSQL(update, values) > 0) return;
    try {
        stock.ExecSQL(QStringLiteral("Insert into SAL_CUSTOMER_BAL (") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                      insertValues);
    } catch (const EDatabaseError &e) {
        // Another counter added the member's first row at the same moment;
        // the insert waited for it to commit, so the update now finds the
        // row and holds it (and the member's log after it) for this sale.
        if (!LostFirstInsert(e.Message())) throw;
        // If the row still cannot be found, the bare throw raises the insert's own error again.
        if (stock.ExecSQL(update, values) == 0) throw;
    }
}
