/*
 * Maintenance of closed days: deletes a closing that has no copied sales, moves a day to another
 * date, clears old history, or resets the logged-in counter. The mode number 1 to 4 picks the
 * screen layout, the default dates and the work itself. Run is the way in: it checks the input,
 * asks for confirmation, does the work of RunMode in one transaction over four databases, and
 * shows the result after the commit. The checks and changes for a single day share one condition
 * and one parameter list, so they agree on which rows belong to it.
 */
#include "setup/ClosingDataTools.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kZcCrLf = QStringLiteral("\r\n");

// Where a table keeps the store, the terminal and the close date of a
// closed day's row.
struct ZcDayTable {
    // Table and column names are joined into the SQL text because they cannot be bound as
    // parameters. They come from the constants below; stores, terminals and dates are bound.
    const char *table;
    const char *store;
    const char *terminal;
    const char *closeDate;
};

// The two records of a closing lie in different databases: this one is used with the stock
// database, CTRAUDIT with the history database.
const ZcDayTable kZcCloseInfo{"POS_CLOSEINFO", "CI_STORE", "CI_CTRNO", "CI_CLOSEDATE"};
const ZcDayTable kZcCtrAudit{"CTRAUDIT", "AUD_STORE", "AUD_CODE", "AUD_CLOSEDATE"};
// The copied sale tables of the stock database, in the order the changes
// run through them.
const ZcDayTable kZcSaleTables[] = {
    {"POS_PAYMENT", "PYMT_STORE", "PYMT_CTRNO", "PYMT_CLOSEDATE"},
    {"POS_PAYMENT_EFT", "EFT_STORE", "EFT_CTRNO", "EFT_CLOSEDATE"},
    {"POS_PAYSUMM", "PYSUMM_STORE", "PYSUMM_CTRNO", "PYSUMM_CLOSEDATE"},
    {"POS_SALES", "SALES_STORE", "SALES_CTRNO", "SALES_CLOSEDATE"},
    {"POS_SALESDTL", "SDTL_STORE", "SDTL_CTRNO", "SDTL_CLOSEDATE"},
    {"POS_SUBDTL", "SD_STORE", "SD_CTRNO", "SD_CLOSEDATE"},
    {"POS_TRANSVOID", "TV_STORE", "TV_CTRNO", "TV_CLOSEDATE"},
};
// The tables whose rows make a day count as copied, with their line.
struct ZcFoundTable {
    ZcDayTable table;
    const char *line;
};
// POS_PAYMENT_EFT and POS_SUBDTL are not in this list, so rows found in those two alone do not
// make a day count as copied, although a date change and a history clearing do reach them.
const ZcFoundTable kZcFoundTables[] = {
    {{"POS_PAYMENT", "PYMT_STORE", "PYMT_CTRNO", "PYMT_CLOSEDATE"}, "[ POS_Payment Data ] : OK !"},
    {{"POS_PAYSUMM", "PYSUMM_STORE", "PYSUMM_CTRNO", "PYSUMM_CLOSEDATE"}, "[ POS_PaySumm Data ] : OK !"},
    {{"POS_SALES", "SALES_STORE", "SALES_CTRNO", "SALES_CLOSEDATE"}, "[ POS_Sales Data ] : OK !"},
    {{"POS_SALESDTL", "SDTL_STORE", "SDTL_CTRNO", "SDTL_CLOSEDATE"}, "[ POS_SalesDtl Data ] : OK !"},
    {{"POS_TRANSVOID", "TV_STORE", "TV_CTRNO", "TV_CLOSEDATE"}, "[ POS_TransVoid Data ] : OK !"},
};
// The counter's own sale tables of the front POS database that the reset
// empties, with their store and counter columns.
struct ZcCounterTable {
    const char *table;
    const char *store;
    const char *counter;
};
// There is no close date here: the reset takes the counter's rows of all days.
const ZcCounterTable kZcFrontTables[] = {
    {"POS_PAYMENT", "PYMT_STORE", "PYMT_CTRNO"},     {"POS_PAYMENT_EFT", "EFT_STORE", "EFT_CTRNO"},
    {"POS_PAYSUMM", "PYSUMM_STORE", "PYSUMM_CTRNO"}, {"POS_SALES", "SALES_STORE", "SALES_CTRNO"},
    {"POS_SALESDTL", "SDTL_STORE", "SDTL_CTRNO"},    {"POS_SUBDTL", "SD_STORE", "SD_CTRNO"},
    {"POS_TRANSVOID", "TV_STORE", "TV_CTRNO"},
};

QString ZcName(const char *name) { return QString::fromLatin1(name); }

// The close-date columns are timestamps in the sale tables and dates in the
// closing record and audit: a day is every moment from its start to the
// next day's, which holds for both.
QString ZcDayCondition(const ZcDayTable &t) {
    // The four placeholders stand in the order store, terminal, first day, day after; ZcDayParams
    // must return its values in the same order.
    return ZcName(t.store) + QStringLiteral(" = ? and ") + ZcName(t.terminal) + QStringLiteral(" = ? and ") +
           ZcName(t.closeDate) + QStringLiteral(" >= ? and ") + ZcName(t.closeDate) + QStringLiteral(" < ?");
}
QVariantList ZcDayParams(const QString &store, const QString &terminal, const QDate &day) {
    // For 5 March the bounds are 5 March and 6 March: a sale closed on 5 March at 23:59 is inside,
    // one closed on 6 March at 00:00 is not.
    return {store, terminal, day, day.addDays(1)};
}

bool ZcHasRows(TDatabase &db, const ZcDayTable &t, const QString &store, const QString &terminal, const QDate &day) {
    // The query selects the constant 1, so a null result can only mean that no row matched. It
    // asks for one row at most, which is enough to know.
    return !db.SelectValue(QStringLiteral("Select first 1 1 From ") + ZcName(t.table) + QStringLiteral(" Where ") +
                               ZcDayCondition(t),
                           ZcDayParams(store, terminal, day))
                .isNull();
}

QString ZcShortDate(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Reads the first column as the code and the second as its description, both trimmed, so a query
// passed in must select them in that order.
std::vector<TClosingDataCode> ZcCodes(TDatabase &db, const QString &sql, const QVariantList &params) {
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant &p : params) q.addBindValue(p);
    // A failed prepare skips exec, so the error text thrown below is still that of the prepare.
    ok = ok && q.exec();
    if (!ok) throw EDatabaseError(db.AliasName() + QStringLiteral(": ") + q.lastError().text());
    std::vector<TClosingDataCode> codes;
    while (q.next()) codes.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return codes;
}

} // namespace

// Says which inputs a mode shows. Mode 3 has a date but no store or terminal because its deletion
// runs across all of them; mode 4 has just the reset label. An unknown mode gets the default
// layout.
TClosingDataLayout ClosingDataLayoutFor(int mode) {
    TClosingDataLayout l;
    switch (mode) {
    case 1:
        l.ClosingDate = true;
        l.ClosingDateLabel = QStringLiteral("Closing Date");
        l.StoreAndTerminal = true;
        break;
    case 2:
        l.ClosingDate = true;
        l.ClosingDateLabel = QStringLiteral("Closing Date");
        l.ChangeTo = true;
        l.StoreAndTerminal = true;
        break;
    case 3:
        l.ClosingDate = true;
        l.ClosingDateLabel = QStringLiteral("Until Closing Date");
        break;
    case 4: l.ResetLabel = true; break;
    default: break;
    }
    return l;
}

TClosingDataDates ClosingDataDatesFor(int mode, const QDate &today) {
    // Clearing and resetting start a year back so that recent days are not offered by default.
    // With today at 10 March 2025 the dates are 10 and 9 March 2024; in the other modes they would
    // be 10 and 9 March 2025.
    if (mode == 3 || mode == 4) return {today.addDays(-365), today.addDays(-366)};
    return {today, today.addDays(-1)};
}

// The databases are kept as references, so they must outlive this object. The application database
// is used for the terminal list alone and takes no part in Run's transaction.
TClosingDataTools::TClosingDataTools(TDatabase &stock, TDatabase &system, TDatabase &history, TDatabase &front,
                                     TDatabase &application, QString loggedStore, QString loggedCounter)
    : m_stock(stock), m_system(system), m_history(history), m_front(front), m_application(application),
      m_loggedStore(std::move(loggedStore)), m_loggedCounter(std::move(loggedCounter)) {}

TClosingDataTools TClosingDataTools::Of(const TTillContext &till) {
    TdmFBackEnd &be = till.BackEnd;
    // The databases are matched by position and share one parameter type, so a swapped pair would
    // still compile. dbFrontPosCtr goes in as the history database and DBGavo as the front one,
    // the one ResetDatabase empties.
    return TClosingDataTools(be.dbGavStkData, be.dbGavSysData, be.dbFrontPosCtr, be.DBGavo, be.dbGavAppData,
                             till.System.StoreCode.trimmed(), till.System.CounterCode.trimmed());
}

std::vector<TClosingDataCode> TClosingDataTools::Stores() {
    return ZcCodes(m_system, QStringLiteral("Select M_CODE, M_DESC, M_ODESC From MAS_STORE Order By M_CODE"), {});
}

std::vector<TClosingDataCode> TClosingDataTools::Terminals(const QString &store) {
    return ZcCodes(m_application,
                   QStringLiteral("Select M_CODE, M_DESC, M_STORE From MAS_WORKSTATION Where M_STORE = ? "
                                  "Order By M_CODE"),
                   {store});
}

// Tells whether a day's sales were copied and builds the text that lists what was found. The gross
// and net totals only add to the text: a day with a POS_CLOSEINFO row but no sale rows still comes
// back as not found, which is the case DeleteNotCompleted looks for.
TClosingDataTools::TCheck TClosingDataTools::DayDataCheck(const QString &store, const QString &terminal,
                                                          const QDate &day) {
    TCheck check;
    const QString closeInfo =
        QStringLiteral("Select CI_GROSS, CI_NETSALES From POS_CLOSEINFO Where ") + ZcDayCondition(kZcCloseInfo);
    const QVariantList totals = m_stock.SelectKeptRow(closeInfo, ZcDayParams(store, terminal, day));
    if (!totals.isEmpty()) {
        const QString picture = QStringLiteral("#,###,##0.00");
        check.Text += QStringLiteral("Gross Sales = ") + FormatFloat(picture, totals.value(0).toDouble()) + kZcCrLf;
        check.Text +=
            QStringLiteral("Net Sales = ") + FormatFloat(picture, totals.value(1).toDouble()) + kZcCrLf + kZcCrLf;
    }
    for (const ZcFoundTable &t : kZcFoundTables) {
        if (!ZcHasRows(m_stock, t.table, store, terminal, day)) continue;
        check.Found = true;
        check.Text += ZcName(t.line) + kZcCrLf;
    }
    return check;
}

// Either record is enough for Found, while the text names the ones that are absent. Callers show
// the text when Found is false, and it then holds both lines.
TClosingDataTools::TCheck TClosingDataTools::ClosingDataCheck(const QString &store, const QString &terminal,
                                                              const QDate &day) {
    TCheck check;
    if (ZcHasRows(m_stock, kZcCloseInfo, store, terminal, day))
        check.Found = true;
    else
        check.Text += QStringLiteral("[ POS_CloseInfo Data ] : Error !") + kZcCrLf;
    if (ZcHasRows(m_history, kZcCtrAudit, store, terminal, day))
        check.Found = true;
    else
        check.Text += QStringLiteral("[ CTRAudit Data ] : Error !") + kZcCrLf;
    return check;
}

TClosingRunOutcome TClosingDataTools::Run(int mode, const QString &caption, const TClosingDataInput &input) {
    // This test comes before the mode is looked at, so modes 3 and 4 also need both values filled
    // in, although their work does not use them.
    if (input.Store.trimmed().isEmpty() || input.Terminal.trimmed().isEmpty()) {
        ui::ShowError(QStringLiteral("Store or Terminal Not Found !"));
        return TClosingRunOutcome::MissingStoreOrTerminal;
    }
    if (ui::MessageBox(QStringLiteral("Are you sure wamt to ") + caption + QStringLiteral("?"),
                       ui::MsgType::Information, ui::mbYes | ui::mbNo) != ui::mbYes)
        return TClosingRunOutcome::Declined;

    QString shown;
    bool isError = false;
    try {
        // The history database takes part too: a closing day's counter audit
        // must never be changed without the rest of its day.
        TDistributedTransaction tx({&m_stock, &m_system, &m_front, &m_history});
        // The message is kept in a variable declared outside the block, because success must not
        // be announced while the commit can still fail. An exception in the work or in the commit
        // goes to the handlers below, which report the rollback.
        shown = RunMode(mode, input, isError);
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message() + kZcCrLf + QStringLiteral("--> Rollback"));
        return TClosingRunOutcome::RolledBack;
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()) + kZcCrLf + QStringLiteral("--> Rollback"));
        return TClosingRunOutcome::RolledBack;
    }
    // Told only once the databases hold it.
    if (!shown.isEmpty()) ui::MessageBox(shown, isError ? ui::MsgType::Error : ui::MsgType::Information);
    // Done means that the run ended without an exception. A refusal such as "Data Not Found !"
    // also ends here, having changed nothing.
    return TClosingRunOutcome::Done;
}

// An unknown mode returns an empty text, so Run commits without any change and shows no message.
// Exceptions pass through to Run.
QString TClosingDataTools::RunMode(int mode, const TClosingDataInput &input, bool &isError) {
    switch (mode) {
    case 1: return DeleteNotCompleted(input, isError);
    case 2: return ChangeClosingDate(input, isError);
    case 3: return ClearSalesHistory(input);
    case 4: return ResetDatabase();
    default: return QString();
    }
}

// Removes the closing record and counter audit of a day whose sales were not copied. Both checks
// come before the first delete, so a refused day is left as it was.
QString TClosingDataTools::DeleteNotCompleted(const TClosingDataInput &in, bool &isError) {
    const QString store = in.Store.trimmed(), terminal = in.Terminal.trimmed();
    const QString date = ZcShortDate(in.ClosingDate);
    const TCheck day = DayDataCheck(store, terminal, in.ClosingDate);
    // A day with copied sales is complete and is kept. isError stays false, so its totals and
    // tables are shown as information, not as an error.
    if (day.Found) return date + QStringLiteral(" Data Found !") + kZcCrLf + kZcCrLf + day.Text;
    const TCheck closing = ClosingDataCheck(store, terminal, in.ClosingDate);
    // One of the two records is enough to go on; the delete for the absent one then simply matches
    // no rows.
    if (!closing.Found) {
        isError = true;
        return date + QStringLiteral(" Data Not Found !") + kZcCrLf + kZcCrLf + closing.Text;
    }
    const QVariantList params = ZcDayParams(store, terminal, in.ClosingDate);
    m_stock.ExecSQL(QStringLiteral("Delete From POS_CLOSEINFO Where ") + ZcDayCondition(kZcCloseInfo), params);
    m_history.ExecSQL(QStringLiteral("Delete From CTRAUDIT Where ") + ZcDayCondition(kZcCtrAudit), params);
    return QStringLiteral("Data Deleting --> Complete");
}

// Moves a closed day to another date. The target day must have no rows in the tables of
// kZcFoundTables, since two days' sales under one date could not be told apart afterwards, and the
// source day must have a closing record or an audit.
QString TClosingDataTools::ChangeClosingDate(const TClosingDataInput &in, bool &isError) {
    const QString store = in.Store.trimmed(), terminal = in.Terminal.trimmed();
    // The refusal names the day that already holds data: the target day.
    const TCheck target = DayDataCheck(store, terminal, in.ChangeTo);
    if (target.Found) {
        isError = true;
        return ZcShortDate(in.ChangeTo) + QStringLiteral(" Data Found !") + kZcCrLf + kZcCrLf + target.Text;
    }
    const TCheck closing = ClosingDataCheck(store, terminal, in.ClosingDate);
    if (!closing.Found) {
        isError = true;
        return ZcShortDate(in.ClosingDate) + QStringLiteral(" Data Not Found !") + kZcCrLf + kZcCrLf + closing.Text;
    }
    // The new date goes first because the SET placeholder stands before those of the condition.
    // Moving store 01, terminal 02 from 5 March to 4 March binds 4 March, 01, 02, 5 March, 6
    // March.
    const QVariantList params = QVariantList{QVariant(in.ChangeTo)} + ZcDayParams(store, terminal, in.ClosingDate);
    auto move = [&](TDatabase &db, const ZcDayTable &t) {
        // The new value is a date without a time, so rows in the timestamp columns lose their time
        // of day when they are moved.
        db.ExecSQL(QStringLiteral("Update ") + ZcName(t.table) + QStringLiteral(" Set ") + ZcName(t.closeDate) +
                       QStringLiteral(" = ? Where ") + ZcDayCondition(t),
                   params);
    };
    move(m_stock, kZcCloseInfo);
    move(m_history, kZcCtrAudit);
    for (const ZcDayTable &t : kZcSaleTables) move(m_stock, t);
    return QStringLiteral("Change Closing Date --> Complete");
}

QString TClosingDataTools::ClearSalesHistory(const TClosingDataInput &in) {
    // The chosen day is itself cleared: with 31 March the limit is 1 April, and rows closed on 31
    // March at any hour lie below it.
    const QVariantList params{in.ClosingDate.addDays(1)};
    auto clear = [&](TDatabase &db, const ZcDayTable &t) {
        // The date is the whole condition, so rows of all stores and terminals go. A row whose
        // close date is null does not satisfy the comparison and stays.
        db.ExecSQL(QStringLiteral("Delete From ") + ZcName(t.table) + QStringLiteral(" Where ") + ZcName(t.closeDate) +
                       QStringLiteral(" < ?"),
                   params);
    };
    clear(m_stock, kZcCloseInfo);
    clear(m_history, kZcCtrAudit);
    for (const ZcDayTable &t : kZcSaleTables) clear(m_stock, t);
    return QStringLiteral("Clear Sales History --> Complete");
}

// Works on the store and counter given to the constructor, not on those in the input, so the
// choice on the screen cannot redirect the reset.
QString TClosingDataTools::ResetDatabase() {
    // Only this counter's rows: on a front POS database that several
    // counters share, another counter's day stays whole.
    const QVariantList counter{m_loggedStore, m_loggedCounter};
    m_front.ExecSQL(QStringLiteral("Delete From POS_ACTIVITIES Where OR_STORE = ? and OR_CTRNO = ?"), counter);
    // The counter's own row is kept and its three running numbers go back to 1. This happens in
    // Run's transaction together with the deletes, so the numbers do not restart while the old
    // sales remain.
    m_front.ExecSQL(QStringLiteral("Update POS_COUNTER Set CTR_TRANSNO = 1, CTR_RCPTNO = 1, CTR_ZCTRNO = 1 "
                                   "Where CTR_STORE = ? and CTR_CODE = ?"),
                    counter);
    for (const ZcCounterTable &t : kZcFrontTables)
        m_front.ExecSQL(QStringLiteral("Delete From ") + ZcName(t.table) + QStringLiteral(" Where ") + ZcName(t.store) +
                            QStringLiteral(" = ? and ") + ZcName(t.counter) + QStringLiteral(" = ?"),
                        counter);
    return QStringLiteral("Reset Database --> Complete");
}
