/*
 * Turns the e-payment rows of one store, counter and closing date into sales in the front
 * database. PostDayEpaySales is the outer call: it checks the connection, has the rows posted,
 * appends the log and returns the total line. The posting itself runs in TDayEpayWriter, which
 * sums the rows by shift, reserves a block of numbers, then writes lines, header and payment for
 * each shift with an amount above 0. No transaction is started or committed here, so the caller
 * owns the one on the front database. ReopenEpayDatabase belongs before the posting,
 * StartEpayProgramDayEnd after the day is closed.
 */
#include "closing/DayEpayPosting.h"

#include "closing/CloseOut.h"
#include "closing/EpaySales.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/money/Currency.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Money as the sale tables keep it: four decimals.
double Money(const QVariant &v) { return v.isNull() ? 0.0 : Currency::FromDouble(v.toDouble()).ToDouble(); }

// Quantities are not rounded to four decimals as amounts are. A null sum counts as 0.
double Number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

QString Text(const QVariant &v) { return v.isNull() ? S("") : v.toString(); }

QString Trimmed(const QVariant &v) { return Text(v).trimmed(); }

// Puts the statement on one line of the log. Bound values show as question marks, since they
// travel separately.
QString LogSql(const QString &sql) { return sql.simplified(); }

// The sums of one e-payment shift. A group becomes one sale when its amount is above 0, otherwise
// it is passed over.
struct TEpayGroup {
    QString shift;
    double amount = 0, quantity = 0;
};

// The item master's row of the product, by its PLU code; empty when the
// product is none of the shop's items.
QVariantList ItemOf(TDatabase &app, const QString &pluNo) {
    // WriteLine picks these columns by position, from 0 for M_PLUCODE to 17 for M_GST_CODE_OUTPUT,
    // so a column added or moved here shifts the values there. When several rows share the PLU
    // code, the one with the lowest M_PLULINKID is used.
    const auto rows = SelectRows(app,
                                 S("Select M_PLUCODE, M_BARCODE, M_SHORTDESC, M_STOCKPACK, M_PLULINKID, M_ALU, M_TYPE, "
                                   "M_UNITCOST, M_CS, M_GROUP, M_DEPARTMENT, M_CATEGORY, M_BRAND, M_DEFAULT_SUPPLIER, "
                                   "M_COLOR, M_SIZE, M_LINKCODE, M_GST_CODE_OUTPUT from MAS_STOCK "
                                   "Where M_PLUCODE = ? order by M_PLULINKID"),
                                 {pluNo});
    return rows.empty() ? QVariantList() : rows.front();
}

// The pair of numbers the next sale takes. Post moves both on by one after each sale.
struct TSaleNumbers {
    int transNo = 0, receiptNo = 0;
};

// Serves one posting only: Post moves m_result out, so a second call would start from a moved-from
// result. The databases and the input are held by reference and must outlive the object.
class TDayEpayWriter {
public:
    // The stamp joins the closing date to the present time of day, cut to whole seconds: 45296789
    // ms divided by 1000 gives 45296, times 1000 gives 45296000, which is 12:34:56. It is taken
    // once, so all lines and headers of the posting carry the same moment.
    TDayEpayWriter(TDatabase &epay, TDatabase &front, TDatabase &app, const TDayEpayInput &in)
        : m_epay(epay), m_front(front), m_app(app), m_in(in),
          m_stamp(in.closeDate,
                  QTime::fromMSecsSinceStartOfDay(Clock::Now().time().msecsSinceStartOfDay() / 1000 * 1000)) {}

    // Counts the shifts to post before writing, because the counter has to move by that number in
    // one step. With shift amounts of 50, 0 and 20, toPost is 2; a counter standing at transaction
    // 101 moves to 103, and the sales take 101 and 102.
    TDayEpayPosting Post() {
        const std::vector<TEpayGroup> groups = Groups();
        int toPost = 0;
        for (const TEpayGroup &g : groups)
            if (g.amount > 0) ++toPost;
        // Returns before Reserve, so a day without e-payment sales uses up no numbers. The log of
        // the query still goes back to the caller.
        if (toPost == 0) return std::move(m_result);
        TSaleNumbers n = Reserve(toPost);
        for (const TEpayGroup &g : groups) {
            // Must stay the exact opposite of the test that counted toPost. If more groups passed
            // here than were counted, the last sales would take numbers beyond the reserved block.
            if (g.amount <= 0) continue;
            WriteLines(g, n);
            TEpaySale sale = Sale(g, n);
            InsertEpaySaleHeader(m_front, sale);
            InsertEpayPayment(m_front, sale);
            // The totals grow only for shifts that were posted, so the quantity of a skipped shift
            // is missing from the day's total line as well.
            ++m_result.sales;
            m_result.quantity += g.quantity;
            m_result.amount += g.amount;
            ++n.transNo;
            ++n.receiptNo;
        }
        return std::move(m_result);
    }

private:
    std::vector<TEpayGroup> Groups() {
        // EpaySalesCondition fills params while the statement is put together, so the text has to
        // be complete before params is bound. The std::nullopt in the shift's place leaves the
        // query open to all shifts, which the grouping then separates.
        QVariantList params;
        const QString sql = S("Select EPAY_SHIFTNO, sum(EPAY_PMT_AMT), sum(EPAY_QTY) from POS_RECONCILIATION Where ") +
                            EpaySalesCondition({m_in.store, m_in.counter, m_in.closeDate, std::nullopt}, params) +
                            S(" group by EPAY_SHIFTNO order by EPAY_SHIFTNO");
        m_result.log << LogSql(sql);
        const auto rows = SelectRows(m_epay, sql, params);
        m_result.log << S("Record : ") + QString::number(rows.size());
        std::vector<TEpayGroup> groups;
        for (const QVariantList &r : rows) groups.push_back({Trimmed(r[0]), Money(r[1]), Number(r[2])});
        return groups;
    }

    // Every sale posted takes numbers of its own: the counter moves on by
    // as many as are written, before the first is.
    TSaleNumbers Reserve(int count) {
        // Read before the update, because the old values are the first numbers of the block: the
        // counter row holds the next number to be used.
        const auto counter = SelectRows(m_front,
                                        S("Select CTR_TRANSNO, CTR_RCPTNO from POS_COUNTER Where CTR_STORE = ? and "
                                          "CTR_CODE = ?"),
                                        {m_in.store, m_in.counter});
        // Without this test the update would match no row and pass quietly, and there would be no
        // numbers to return.
        if (counter.empty()) throw EPosError(S("Counter Not Setup Yet !"));
        m_front.ExecSQL(S("Update POS_COUNTER set CTR_RCPTNO = CTR_RCPTNO + ?, CTR_TRANSNO = CTR_TRANSNO + ? "
                          "Where CTR_STORE = ? and CTR_CODE = ?"),
                        {count, count, m_in.store, m_in.counter});
        return {counter[0][0].toInt(), counter[0][1].toInt()};
    }

    // The header takes its figures from the sums of the group, while the lines come from a second
    // query narrowed to the same shift. Both must select the same rows, or the sale and its lines
    // would not add up to the same amount.
    TEpaySale Sale(const TEpayGroup &g, const TSaleNumbers &n) const {
        TEpaySale sale;
        sale.store = m_in.store;
        sale.counter = m_in.counter;
        sale.operatorId = m_in.userId;
        sale.shift = g.shift;
        sale.priceLevel = m_in.priceLevel;
        sale.transNo = n.transNo;
        sale.receiptNo = n.receiptNo;
        sale.dateTime = m_stamp;
        sale.quantity = g.quantity;
        sale.amount = g.amount;
        sale.taxableAmount = 0;
        sale.tax1Status = S("0000000000");
        sale.remark = S("EPAY");
        return sale;
    }

    // Writes one line for each combination of ID, product and description in the shift. The
    // sequence starts again at 1 with every sale.
    void WriteLines(const TEpayGroup &g, const TSaleNumbers &n) {
        QVariantList params;
        const QString sql = S("Select EPAY_ID, EPAY_PLUNO, EPAY_DESC, sum(EPAY_PMT_AMT), sum(EPAY_QTY) from "
                              "POS_RECONCILIATION Where ") +
                            EpaySalesCondition({m_in.store, m_in.counter, m_in.closeDate, g.shift}, params) +
                            S(" group by EPAY_ID, EPAY_PLUNO, EPAY_DESC order by EPAY_ID");
        m_result.log << LogSql(sql);
        const auto rows = SelectRows(m_epay, sql, params);
        m_result.log << S("Record : ") + QString::number(rows.size());
        int seq = 0;
        for (const QVariantList &r : rows) {
            ++seq;
            WriteLine(g, n, seq, r);
            m_result.log << S("       > ") + Text(r[0]);
        }
    }

    void WriteLine(const TEpayGroup &g, const TSaleNumbers &n, int seq, const QVariantList &row) {
        const QString id = Text(row[0]);
        const QString plu = Text(row[1]);
        const QVariantList item = ItemOf(m_app, plu.trimmed());
        const bool known = !item.isEmpty();
        // Gives the item master's value at position i when the product is known, otherwise the
        // fallback. An unknown product is thus still sold, with its own code as barcode, ALU and
        // link code and "UNIT" as its unit.
        auto master = [&](int i, const QString &fallback) -> QVariant {
            return known ? QVariant(Trimmed(item[i])) : QVariant(fallback);
        };
        // The summed payment amount of the product, written as both sell price and net price.
        // Three pieces paid with 10.00 each give a quantity of 3 and a price of 30.00.
        const double price = Money(row[3]);
        const QVariant zero = 0.0;
        const QString empty = S("");
        const QString transNo = QString::number(n.transNo);
        // Columns, question marks and values match by position only, so a new column needs all
        // three at the same place. The e-payment database is asked for a description only when the
        // item master does not know the product.
        m_front.ExecKept(
            S("Insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, SDTL_PLUNO, SDTL_BARCODE, "
              "SDTL_SHORTDESC, SDTL_UOM, SDTL_PLULINKID, SDTL_ALU, SDTL_ITEMTYPE, SDTL_UNITCOST, SDTL_STK_CS, "
              "SDTL_STK_GROUP, SDTL_STK_DEPARTMENT, SDTL_STK_CATEGORY, SDTL_STK_BRAND, SDTL_STK_SUPPLIER, "
              "SDTL_STK_COLOR, SDTL_STK_SIZE, SDTL_STK_LINKCODE, SDTL_TAXSYMBOL, SDTL_QTY, SDTL_SELLPRICE, "
              "SDTL_NETPRICE, SDTL_DISCBYPCN, SDTL_DISCBYMNY, SDTL_DISCAMT, SDTL_PREMIUM, SDTL_TAXABLEAMT1, "
              "SDTL_TAX1PCN, SDTL_POINT, SDTL_TOTPOINT, SDTL_DISCCODE, SDTL_DISCDESC, SDTL_DISCTYPE, "
              "SDTL_SALES_DISCCODE, SDTL_SALES_DISCDESC, SDTL_SALES_SUBDISCTYPE, SDTL_STATUS, SDTL_DATETIME, "
              "SDTL_SALES_DATETIME, SDTL_PROMOTERID, SDTL_CASHBILLNO, SDTL_ALTBARCODE, SDTL_OPENMEMB_NAME, "
              "SDTL_COMMTYPE, SDTL_MIXMATCH, SDTL_CONS_FLAG, SDTL_STK_SN, SDTL_DISCOUNTABLE, SDTL_SALES_OPERID, "
              "SDTL_SALES_RCPTNO, SDTL_SALES_PRICELVL, SDTL_SALES_SHIFT, SDTL_FUNCSTATUS, SDTL_STK_STATUS, "
              "SDTL_DTLLINK, SDTL_STATUSDESC, SDTL_SALES_CUSTOMERID, SDTL_TAX1STATUS, SDTL_TAXTRANS, SDTL_TAXTYPE) "
              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_in.store,
             m_in.counter,
             n.transNo,
             seq,
             master(0, plu.trimmed()),
             master(1, plu),
             known ? QVariant(Trimmed(item[2])) : QVariant(EpayProductDesc(m_epay, plu)),
             master(3, S("UNIT")),
             master(4, plu + QLatin1Char('-') + plu),
             master(5, plu),
             master(6, S("NM")),
             known ? Money(item[7]) : 0.0,
             master(8, empty),
             master(9, empty),
             master(10, empty),
             master(11, empty),
             master(12, empty),
             master(13, empty),
             master(14, empty),
             master(15, empty),
             master(16, plu),
             master(17, S("SR-0")),
             Number(row[4]),
             price,
             price,
             zero,
             zero,
             zero,
             zero,
             zero,
             zero,
             zero,
             zero,
             S("0"),
             S("0"),
             S("0"),
             S("0"),
             S("0"),
             S("0"),
             S("NS"),
             m_stamp,
             m_stamp,
             empty,
             empty,
             empty,
             empty,
             S("N"),
             S("F"),
             S("F"),
             S("F"),
             S("T"),
             m_in.userId,
             n.receiptNo,
             m_in.priceLevel,
             g.shift,
             S("0000100000000000000000000000000000000000"),
             QString(20, QLatin1Char('0')),
             m_in.store + QLatin1Char('-') + m_in.counter + QLatin1Char('-') +
                 transNo.rightJustified(10, QLatin1Char('0')) + QLatin1Char('-') +
                 QString::number(seq).rightJustified(6, QLatin1Char('0')),
             id,
             m_in.store + QLatin1Char('-') + m_in.counter + QLatin1Char('-') + GetToken(id, S("-"), 3),
             S("0000000000"),
             S("O"),
             S("S")});
    }

    TDatabase &m_epay;
    TDatabase &m_front;
    TDatabase &m_app;
    const TDayEpayInput &m_in;
    const QDateTime m_stamp; // the closing date at the time of the posting
    TDayEpayPosting m_result;
};

// The C locale keeps the log's time stamps in one form whatever the language of the system.
QString Now() { return QLocale::c().toString(Clock::Now(), S("dd-MM-yyyy hh:mm:ss")); }

// Creates the folder on first use and appends, so earlier runs stay in the file. The file is
// opened without text mode, which is why the line ends are written out. A failure raises and
// reaches the caller after the rows were inserted, while its transaction can still be rolled back.
void AppendLog(const QString &file, const QStringList &lines) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write((lines.join(kCrLf) + kCrLf).toUtf8()) < 0)
        throw EPosError(S("Cannot write ") + QDir::toNativeSeparators(file) + S(": ") + f.errorString());
}

} // namespace

TDayEpayPosting PostDayEpayRows(TDatabase &epay, TDatabase &front, TDatabase &app, const TDayEpayInput &input) {
    return TDayEpayWriter(epay, front, app, input).Post();
}

QString EpayProductDesc(TDatabase &epay, const QString &pluNo) {
    const auto rows = SelectRows(epay, S("Select M_DESC from MAS_PRODUCTS Where M_PLUNO = ?"), {pluNo});
    return rows.empty() ? QString(S("")) : Trimmed(rows.front()[0]);
}

QString PostDayEpaySales(TDatabase &epay, TDatabase &front, TDatabase &app, const TDayEpayInput &input) {
    if (!epay.Connected()) return QString();
    QStringList log{Now() + S(" Do_EPayEODClose: '") + QLocale::c().toString(input.closeDate, S("dd/MM/yyyy")) +
                    QLatin1Char('\'')};
    // When this raises, the log gathered so far is dropped and nothing is appended to the file.
    const TDayEpayPosting posting = PostDayEpayRows(epay, front, app, input);
    // The empty last entry leaves a blank line between this run and the next.
    log << posting.log << Now() + S(" Do_EPayEODClose > End") << QString();
    // The year is that of the clock, not of the closing date, so a December day closed after
    // midnight on New Year is logged in the new year's file.
    AppendLog(AppFile(S("Epay/EpayLog_%1.txt").arg(Clock::Today().year())), log);
    // The day's total over every shift posted.
    return EpayTotalLine(posting.quantity, posting.amount);
}

// A caller has to stop on false: PostDayEpaySales takes an unconnected database as nothing to post
// and would let the day close without these sales.
bool ReopenEpayDatabase(TDatabase &epay) {
    epay.Close();
    try {
        epay.Open();
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e) + S("\n\r") + S("Please Restart Again."));
        return false;
    }
    return true;
}

void StartEpayProgramDayEnd(const QString &store, const QString &counter, const QString &userId) {
    const QString program = files::EpayProgram();
    if (program.isEmpty()) return;
    if (!files::IsProgramFile(program))
        throw EPosError(S("E-Payment Program Not Executable : ") + QDir::toNativeSeparators(program));
    // Each value its own argument: no code or user ID reaches a command line
    // it could change.
    QString error;
    // Every value gets a leading dash, so store 01 is passed as -01. The program reads all shifts
    // through -ALL, in the place where the end of shift passes a single shift code.
    if (!process::StartDetached(program, {S("-doEOD"), S("-") + store, S("-") + counter, S("-") + userId, S("-ALL")},
                                QString(), &error))
        throw EPosError(S("E-Payment Program Not Started : ") + error);
}
