// The day end's database procedures over one hand-made day of a counter:
// the close-date stamp and the clearing of the closed day spare the
// suspended sale and never touch another counter, the close-information
// figures, and the readings' pay codes, payment rows, vouchers and
// complimentary sales for the whole day, one shift or one operator. Then
// the tables themselves: every column the day end copies exists on both
// sides, a database of the previous version takes the update, and a new
// demo shop has the tables and its pay codes.
#include "demohome/DemoHome.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/DbVersion.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// domains.sql heads the list because a Firebird column can name a domain only once that domain is
// defined. The order of the scripts is therefore part of the value, here and in the helpers below.
QStringList FrontScripts() {
    return {TempDatabase::DbScript(QStringLiteral("domains.sql")), TempDatabase::DbScript(QStringLiteral("sales.sql")),
            TempDatabase::DbScript(QStringLiteral("frontpos.sql"))};
}
// The stock side shares sales.sql with the front and differs in its last script. The column test
// further down builds one database from each list and compares them.
QStringList StockScripts() {
    return {TempDatabase::DbScript(QStringLiteral("domains.sql")), TempDatabase::DbScript(QStringLiteral("sales.sql")),
            TempDatabase::DbScript(QStringLiteral("stock.sql"))};
}
QStringList AppScripts() {
    return {TempDatabase::DbScript(QStringLiteral("domains.sql")), TempDatabase::DbScript(QStringLiteral("app.sql"))};
}
QStringList SysScripts() {
    return {TempDatabase::DbScript(QStringLiteral("domains.sql")), TempDatabase::DbScript(QStringLiteral("sys.sql"))};
}
QStringList HistoryScripts() {
    return {TempDatabase::DbScript(QStringLiteral("domains.sql")),
            TempDatabase::DbScript(QStringLiteral("history.sql"))};
}

// Every row of a select, its columns joined by "|"; numbers as the driver
// gives them, nulls as "-".
QStringList Rows(TDatabase &db, const QString &sql, const QVariantList &params = {}) {
    // The query runs on the same connection the fixture writes through. A failed exec throws with
    // the SQL text and the driver's message, so a broken statement ends the test instead of
    // passing for an empty result.
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params) q.addBindValue(p);
    if (!q.exec()) throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i) {
            // The null test comes first because a null number would convert to 0 and read as
            // "0.00". Next, a double, or text shaped like digits, point, digits, is brought to two
            // decimals, so "7.0000" gives "7.00". An integer such as 101 has no point and stays
            // "101". What remains is trimmed, which takes off the padding of fixed-length columns.
            const QVariant v = q.value(i);
            static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
            if (v.isNull())
                cols << QStringLiteral("-");
            else if (v.typeId() == QMetaType::Double || decimal.match(v.toString()).hasMatch())
                cols << QString::number(v.toDouble(), 'f', 2);
            else
                cols << v.toString().trimmed();
        }
        rows << cols.join(QLatin1Char('|'));
    }
    return rows;
}

// The day is fixed rather than taken from the clock. The inserts below write 2026-12-15 as text,
// so this constant and those literals have to change together.
const QDate kToday(2026, 12, 15);
const QDate kYesterday(2026, 12, 14);

// One counter's day in the front tables. Sales of counter C01 (store S01):
//   1 normal, shift S1 by U1: gross 100, a 10 subtotal discount, net 90;
//     an item discount of 5 and a vendor voucher of 2 on its lines; cash 90
//   2 normal, shift S2 by U2: gross 50, premium 5, a store voucher of 3 off
//     the subtotal, net 52; a period offer of 4 and a promotion discount line
//     of -10; a voucher of 30 and cash 22
//   3 normal, S1/U1: a refund line of -20, cash -20
//   4 suspended, S1/U1, receipt 110: a line and its sub-detail, a deposit of
//     10 in cash today and one of 7 taken (and stamped) yesterday, a card row
//   5 all-voided, S1/U1: net 15
//   6 normal, S1/U1: a complimentary sale of 12 paid by house bon
//   7 a debt payment of 25 in cash, S1/U1
//   9 voided in S2 by U2: net 33, its cash payment voided with it
// and the drawer's movements (receive 100 and a no-sale in S1, pay out 12 in
// S1, safe drop 50 in S2), an item void of 8 in S1 and an end-of-shift
// record. Counter C02 has a sale, a receipt and a void of its own.
class ClosingDay : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so this day is inserted afresh before each
    // one. A test may stamp or clear it without spoiling the figures another test expects.
    ClosingDay() : front(QStringLiteral("CLOSINGDAY"), FrontScripts()) {
        // The 7 on the sale's head is the sum of its two lines' discounts, 5 and 2. The net takes
        // off only the subtotal discount: 100 - 10 = 90. The payment below tenders 100 and takes
        // 90, so a reading that summed the tendered amount would show up as 10 too much.
        Sale("C01", 1, 101, "S1", "U1", "NS", 100, 90, 7, 10, "DA", "", 0);
        Line("C01", 1, 1, "S1", "U1", "NS", 60, 5, "DA", "0000000000");
        Line("C01", 1, 2, "S1", "U1", "NS", 40, 2, "VA", "0000000000");
        Pay("C01", 1, 1, "S1", "U1", "NS", "CS", "CASH", 100, 90);
        // The figures agree with each other: the lines give 60 - 10 = 50 gross, then 50 + 5
        // premium - 3 voucher = 52 net, paid as 30 + 22. The head's item discount is 0 although
        // the first line carries 4, so that 4 appears in the pay codes but not in the close
        // information.
        Sale("C01", 2, 102, "S2", "U2", "NS", 50, 52, 0, 3, "SA", "STAFF VOUCHER", 5);
        Line("C01", 2, 1, "S2", "U2", "NS", 60, 4, "PO", "0000000000");
        // The flag string has its ninth digit set here, and the refund line of sale 3 has its
        // second. The other lines are all zeros. Changing a position or the discount type moves
        // the line to another figure of the readings.
        Line("C01", 2, 2, "S2", "U2", "NS", -10, 0, "MB", "0000000010");
        Pay("C01", 2, 1, "S2", "U2", "NS", "VC", "VOUCHER", 30, 30);
        Pay("C01", 2, 2, "S2", "U2", "NS", "CS", "CASH", 22, 22);
        Sale("C01", 3, 103, "S1", "U1", "NS", -20, -20, 0, 0, "", "", 0);
        Line("C01", 3, 1, "S1", "U1", "NS", -20, 0, "", "0100000000");
        Pay("C01", 3, 1, "S1", "U1", "NS", "CS", "CASH", -20, -20);
        // Receipt 110 is deliberately the highest of the counter. If the suspended sale were
        // counted with the day, the last receipt of the close information would read 110 instead
        // of 109.
        Sale("C01", 4, 110, "S1", "U1", "SP", 30, 30, 0, 0, "", "", 0);
        Line("C01", 4, 1, "S1", "U1", "SP", 30, 0, "", "0000000000");
        Sub("C01", 4, 1, "SP");
        Pay("C01", 4, 1, "S1", "U1", "SP", "CS", "CASH", 10, 10);
        // This is the one payment inserted with a close date already set. It shows that the stamp
        // leaves an earlier date alone, that the day's deposits come to 10 and not 17, and that
        // the clearing keeps a stamped row while its sale is suspended.
        Pay("C01", 4, 2, "S1", "U1", "SP", "CS", "CASH", 7, 7, kYesterday);
        Eft("C01", 4, "SP");
        // The all-voided sale has no lines or payments here, so the expected AV figure of 15 can
        // be found from its head alone.
        Sale("C01", 5, 105, "S1", "U1", "AV", 15, 15, 0, 0, "", "", 0);
        Sale("C01", 6, 106, "S1", "U1", "NS", 12, 12, 0, 0, "", "", 0);
        Line("C01", 6, 1, "S1", "U1", "NS", 12, 0, "", "0000000000");
        Sub("C01", 6, 1, "NS");
        Pay("C01", 6, 1, "S1", "U1", "NS", "HB", "HOUSE BON", 12, 12);
        Eft("C01", 6, "NS");
        // The head carries zero amounts and the 25 stands in the payment. The debt payment
        // therefore raises the DB and cash figures and leaves the four sales counted under GS as
        // they are.
        Sale("C01", 7, 107, "S1", "U1", "D-", 0, 0, 0, 0, "", "", 0);
        Pay("C01", 7, 1, "S1", "U1", "D-", "CS", "CASH", 25, 25);
        // The highest receipt of the day, 109, belongs to a voided sale, so the expected range 101
        // to 109 also proves that voided receipts count in it. The 33 in cash must stay out of the
        // drawer's total and out of the payment rows.
        Sale("C01", 9, 109, "S2", "U2", "TV", 33, 33, 0, 0, "", "", 0);
        Pay("C01", 9, 1, "S2", "U2", "TV", "CS", "CASH", 33, 33);
        Exec("insert into POS_TRANSVOID (TV_STORE, TV_CTRNO, TV_TRANSNO, TV_SEQNO, TV_VBSHIFT, TV_VOIDBY, TV_VOIDCODE, "
             "TV_VOIDAMT) values ('S01', 'C01', 9, 0, 'S2', 'U2', 'TV', 33)");
        // These two-letter codes are separate from the sale statuses and discount types that use
        // the same letters. NS here is the no-sale and on a sale means normal; PO here is the pay
        // out and on a line means the period offer. The no-sale has a total of 0, so its expected
        // figure is a count of 1 with no amount.
        Drawer("C01", "S1", "U1", "RA", 100);
        Drawer("C01", "S1", "U1", "NS", 0);
        Drawer("C01", "S1", "U1", "PO", 12);
        Drawer("C01", "S2", "U2", "SD", 50);
        Exec("insert into POS_VOIDITEM (VI_STORE, VI_CTRNO, VI_DATETIME, VI_SHIFT, VI_OPERID, VI_CODE, VI_DESC, "
             "VI_TYPE, VI_TOTAL) values ('S01', 'C01', '2026-12-15 10:00:00', 'S1', 'U1', 'IV', 'ITEM VOID', 'T', 8)");
        Exec("insert into POS_ACTIVITIES (OR_CODE, OR_DATE, OR_STORE, OR_CTRNO, OR_ITEMDISCAMT) "
             "values ('EOS', '2026-12-15', 'S01', 'C01', -1.5)");

        // The second counter has one row in each of the nine tables the census looks at, and that
        // is the closing 1 of each expected string. Its amounts, such as 999 and 500, are far from
        // those of C01, so a leak between the counters is plain in a failed figure.
        Sale("C02", 1, 501, "S1", "U1", "NS", 999, 999, 9, 9, "DA", "", 9);
        Line("C02", 1, 1, "S1", "U1", "NS", 999, 9, "DA", "0000000000");
        Sub("C02", 1, 1, "NS");
        Pay("C02", 1, 1, "S1", "U1", "NS", "CS", "CASH", 999, 999);
        Eft("C02", 1, "NS");
        Drawer("C02", "S1", "U1", "RA", 500);
        Exec("insert into POS_VOIDITEM (VI_STORE, VI_CTRNO, VI_DATETIME, VI_SHIFT, VI_OPERID, VI_CODE, VI_TOTAL) "
             "values ('S01', 'C02', '2026-12-15 10:00:00', 'S1', 'U1', 'IV', 9)");
        Exec("insert into POS_TRANSVOID (TV_STORE, TV_CTRNO, TV_TRANSNO, TV_VBSHIFT, TV_VOIDBY, TV_VOIDAMT) "
             "values ('S01', 'C02', 2, 'S1', 'U1', 99)");
        Exec("insert into POS_ACTIVITIES (OR_CODE, OR_DATE, OR_STORE, OR_CTRNO) values ('EOS', '2026-12-15', 'S01', "
             "'C02')");
        Exec("insert into POS_COUNTER (CTR_STORE, CTR_CODE, CTR_ZCTRNO) values ('S01', 'C01', 4)");
        // GS starts with figures left from an earlier reading, 7 and 700, which the next reading
        // must replace by its own. TA1 starts with 3 and 33, which the reading must leave as they
        // are.
        Exec("insert into POS_PAYCODE (PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT) values ('GS', 'SALES', 'T', 7, "
             "700)");
        Exec("insert into POS_PAYCODE (PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT) values ('TA1', 'GST AMT', '', "
             "3, 33)");
        // The counter row above, the two pay codes and this output are there to survive the
        // clearing. The work row below is for the test of the report clearing.
        Exec("insert into POS_EODOUTPUT (EO_STORE, EO_CTRNO, EO_CLOSEDATE, EO_KIND) values ('S01', 'C01', "
             "'2026-12-14', 'PRINT')");
        Exec("insert into POS_TEMPRPT (TR_CODE, TR_PLULINKID) values ('CD', 'RM 50')");
    }

    void Exec(const QString &sql, const QVariantList &params = {}) { front.Db().ExecSQL(sql, params); }
    // This also runs the procedures that return a value: the tests read the result of "execute
    // procedure" through it, while Exec drops that result.
    QVariant Value(const QString &sql, const QVariantList &params = {}) { return front.Db().SelectValue(sql, params); }

    // The date, the quantity of 1 and the complete mark are the same for all sales, the suspended
    // one included, so status is what sets that sale apart. The subtotal discount's type and
    // description decide whether it is read as a discount (DA) or as a store voucher (SA).
    void Sale(const char *ctr, int trans, int rcpt, const char *shift, const char *oper, const char *status,
              double gross, double net, double itemDisc, double subDisc, const char *subType, const char *discDesc,
              double premium) {
        Exec("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, SALES_DATETIME, "
             "SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_COMPLETE, SALES_QTY, SALES_GROSS, SALES_NETSALES, "
             "SALES_SUMDISCBYMNY, SALES_SUBTOTALDISCMNY, SALES_SUBDISCTYPE, SALES_DISCDESC, SALES_PREMIUM) "
             "values ('S01', ?, ?, ?, '2026-12-15 09:00:00', ?, ?, ?, 'T', 1, ?, ?, ?, ?, ?, ?, ?)",
             {ctr, trans, oper, rcpt, shift, status, gross, net, itemDisc, subDisc, subType, discDesc, premium});
    }
    // The selling price is worked out as net plus discount, so a line of 60 with 5 off is sold at
    // 65. The link text, for instance S01-C01-4-1, must be built just as in Sub, since that is
    // what ties a sub-detail to its line. The ten flags given are filled up with zeros to 40
    // characters.
    void Line(const char *ctr, int trans, int seq, const char *shift, const char *oper, const char *status, double net,
              double disc, const char *discType, const char *flags) {
        Exec("insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, SDTL_DTLLINK, SDTL_STATUS, "
             "SDTL_FUNCSTATUS, SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, SDTL_QTY, SDTL_SELLPRICE, "
             "SDTL_NETPRICE, SDTL_DISCBYMNY, SDTL_DISCTYPE, SDTL_SALES_SHIFT, SDTL_SALES_OPERID) "
             "values ('S01', ?, ?, ?, ?, ?, ?, 'P1', 'ITEM', 'P1', 'NM', 1, ?, ?, ?, ?, ?, ?)",
             {ctr, trans, seq, QStringLiteral("S01-%1-%2-%3").arg(ctr).arg(trans).arg(seq), status,
              QString::fromLatin1(flags).leftJustified(40, QLatin1Char('0')), net + disc, net, disc, discType, shift,
              oper});
    }
    // The same seq serves as the line's number and as the sub-detail's own, so the call has to use
    // the number of an existing line. The receipt number is a plain 1 and does not follow the
    // sale's receipt.
    void Sub(const char *ctr, int trans, int seq, const char *status) {
        Exec("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_STORE, SD_CTRNO, SD_TRANSNO, SD_SEQNO, SD_STATUS, "
             "SD_RCPTNO) values (?, ?, 'S01', ?, ?, ?, ?, 1)",
             {QStringLiteral("S01-%1-%2-%3").arg(ctr).arg(trans).arg(seq), seq, ctr, trans, seq, status});
    }
    // An invalid date, the default, is bound as a null of type QDateTime, which leaves the row
    // unstamped. A valid one is bound as the midnight that starts the day, the same value Census
    // compares with. The readings add up taken, not tendered.
    void Pay(const char *ctr, int trans, int seq, const char *shift, const char *oper, const char *status,
             const char *type, const char *desc, double tendered, double taken, const QDate &closed = QDate()) {
        Exec("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, PYMT_PAYBYCODE, "
             "PYMT_PAYBYCODEDESC, PYMT_PAYAMT, PYMT_ACTPAID, PYMT_OPERSHIFT, PYMT_OPERID, PYMT_CLOSEDATE) "
             "values ('S01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {ctr, trans, seq, status, type, desc, tendered, taken, shift, oper,
              closed.isValid() ? QVariant(closed.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime))});
    }
    // The sequence number is fixed at 1 and the amount at 10, so this serves one card row per
    // sale. There is no close date, which leaves the row for the stamp to reach.
    void Eft(const char *ctr, int trans, const char *status) {
        Exec("insert into POS_PAYMENT_EFT (EFT_STORE, EFT_CTRNO, EFT_TRANSNO, EFT_SEQNO, EFT_STATUS, EFT_AMOUNT) "
             "values ('S01', ?, ?, 1, ?, 10)",
             {ctr, trans, status});
    }
    void Drawer(const char *ctr, const char *shift, const char *oper, const char *code, double total) {
        Exec("insert into POS_PAYSUMM (PYSUMM_STORE, PYSUMM_CTRNO, PYSUMM_DATETIME, PYSUMM_SHIFT, PYSUMM_OPERID, "
             "PYSUMM_CODE, PYSUMM_TOTAL) values ('S01', ?, '2026-12-15 11:00:00', ?, ?, ?, ?)",
             {ctr, shift, oper, code, total});
    }

    // The readings' pay codes after PRCUPDSHIFTRPT, by code: "count|amount".
    QMap<QString, QString> PayCodes(const QString &shift, const QString &oper) {
        // The procedure writes its results into POS_PAYCODE, and the query then reads the whole
        // table. The map therefore also holds rows the reading did not work out, such as TA1, and
        // each call overwrites what the previous one left in the table. The map itself is a copy,
        // so a test can keep several readings side by side.
        Exec("execute procedure PRCUPDSHIFTRPT (?, ?, ?, ?, ?)", {"S01", "C01", "C01", shift, oper});
        QMap<QString, QString> codes;
        QSqlQuery q(front.Db().Connection());
        if (!q.exec(QStringLiteral("select PC_CODE, PC_COUNT, PC_AMOUNT from POS_PAYCODE")))
            throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next())
            codes.insert(q.value(0).toString(), QString::number(q.value(1).toDouble()) + QLatin1Char('|') +
                                                    QString::number(q.value(2).toDouble(), 'f', 2));
        return codes;
    }

    // The procedure's result is dropped here. The stamping test calls the procedure through Value
    // where it needs the number.
    void SetCloseDate(const char *ctr) { Exec("execute procedure PRCSETCLOSEDATE (?, ?, ?)", {"S01", ctr, kToday}); }

    TempDatabase front;
};

// Rows of a table: counter C01's unstamped, stamped today and stamped
// yesterday, then counter C02's unstamped.
struct StampCase {
    // The four names are put straight into the SQL text, because table and column names cannot be
    // bound as parameters. They must be the exact names in the front tables.
    const char *table;
    const char *store;
    const char *counter;
    const char *closeDate;
    // Read "1/7/0 1" as C01 with one unstamped row, seven stamped today and none stamped
    // yesterday, then C02 with one unstamped. For POS_SALES that is the eight sales of C01 with
    // the suspended one still waiting. A stamp that reached C02 would turn the last figure into 0.
    const char *afterStamp;
    const char *afterClear;
};
// The first three tables leave the suspended sale's rows unstamped; the payment tables stamp them.
// In POS_PAYMENT nine rows become 0/8/1, and the clearing then removes seven of the eight stamped
// today, because the deposit of 10 belongs to sale 4 and stays with the one of yesterday.
const StampCase kStampCases[] = {
    // The suspended sale, its line and sub-detail wait unstamped and stay.
    {"POS_SALES", "SALES_STORE", "SALES_CTRNO", "SALES_CLOSEDATE", "1/7/0 1", "1/0/0 1"},
    {"POS_SALESDTL", "SDTL_STORE", "SDTL_CTRNO", "SDTL_CLOSEDATE", "1/6/0 1", "1/0/0 1"},
    {"POS_SUBDTL", "SD_STORE", "SD_CTRNO", "SD_CLOSEDATE", "1/1/0 1", "1/0/0 1"},
    // Its deposits belong to the days they were taken on, and stay beside it.
    {"POS_PAYMENT", "PYMT_STORE", "PYMT_CTRNO", "PYMT_CLOSEDATE", "0/8/1 1", "0/1/1 1"},
    {"POS_PAYMENT_EFT", "EFT_STORE", "EFT_CTRNO", "EFT_CLOSEDATE", "0/2/0 1", "0/1/0 1"},
    {"POS_PAYSUMM", "PYSUMM_STORE", "PYSUMM_CTRNO", "PYSUMM_CLOSEDATE", "0/4/0 1", "0/0/0 1"},
    {"POS_TRANSVOID", "TV_STORE", "TV_CTRNO", "TV_CLOSEDATE", "0/1/0 1", "0/0/0 1"},
    {"POS_VOIDITEM", "VI_STORE", "VI_CTRNO", "VI_CLOSEDATE", "0/1/0 1", "0/0/0 1"},
    {"POS_ACTIVITIES", "OR_STORE", "OR_CTRNO", "OR_CLOSEDATE", "0/1/0 1", "0/0/0 1"},
};

// The counts compare for equality with the midnight that starts the day. A row stamped with
// another date, or with a time of day, falls into none of the three groups and makes the string
// differ from the expected one.
QString Census(TDatabase &db, const StampCase &c) {
    auto count = [&](const QString &ctr, const QString &cond, const QVariantList &extra = {}) {
        return db
            .SelectValue(QStringLiteral("select count(*) from %1 where %2 = 'S01' and %3 = ? and %4")
                             .arg(QLatin1String(c.table), QLatin1String(c.store), QLatin1String(c.counter), cond),
                         QVariantList{ctr} + extra)
            .toString();
    };
    const QString date = QLatin1String(c.closeDate);
    return count("C01", date + " is null") + "/" + count("C01", date + " = ?", {kToday.startOfDay()}) + "/" +
           count("C01", date + " = ?", {kYesterday.startOfDay()}) + " " + count("C02", date + " is null");
}

} // namespace

TEST_F(ClosingDay, TheCloseDateStampsTheDayButTheSuspendedSaleAndTheClearingSparesIt) {
    SetCloseDate("C01");
    for (const StampCase &c : kStampCases) EXPECT_EQ(Census(front.Db(), c), c.afterStamp) << c.table;
    // A second stamp finds nothing left to stamp.
    EXPECT_EQ(Value("execute procedure PRCSETCLOSEDATE ('S01', 'C01', '2026-12-16')").toInt(), 0);

    // The last argument names the sale status to spare. The stamp has to come first, because the
    // clearing goes by the close date, as the next test shows by leaving it out.
    EXPECT_GT(Value("execute procedure PRCCLOSINGCLEAR ('S01', 'C01', 'SP')").toInt(), 0);
    for (const StampCase &c : kStampCases) EXPECT_EQ(Census(front.Db(), c), c.afterClear) << c.table;
    // The census shows how many rows stay; these two queries show that they are the right ones,
    // sale 4 and both its deposits.
    EXPECT_EQ(Rows(front.Db(), "select SALES_TRANSNO, SALES_STATUS from POS_SALES where SALES_CTRNO = 'C01'"),
              QStringList{"4|SP"});
    EXPECT_EQ(Rows(front.Db(), "select PYMT_TRANSNO, PYMT_SEQNO from POS_PAYMENT where PYMT_CTRNO = 'C01' "
                               "order by PYMT_SEQNO"),
              (QStringList{"4|1", "4|2"}));
    // The counter, the closing totals and the pending outputs are not the day's.
    EXPECT_EQ(Value("select CTR_ZCTRNO from POS_COUNTER where CTR_CODE = 'C01'").toInt(), 4);
    EXPECT_EQ(Value("select count(*) from POS_PAYCODE").toInt(), 2);
    EXPECT_EQ(Value("select count(*) from POS_EODOUTPUT").toInt(), 1);
}

TEST_F(ClosingDay, ClearingWithoutAStampRemovesNothing) {
    // Eight sales and nine payments are the complete day of C01, so nothing at all was removed.
    // Yesterday's deposit is the interesting row: it has a close date, yet it stays because of its
    // sale.
    Exec("execute procedure PRCCLOSINGCLEAR ('S01', 'C01', 'SP')");
    EXPECT_EQ(Value("select count(*) from POS_SALES where SALES_CTRNO = 'C01'").toInt(), 8);
    // Only yesterday's deposit is stamped, and its sale is still suspended.
    EXPECT_EQ(Value("select count(*) from POS_PAYMENT where PYMT_CTRNO = 'C01'").toInt(), 9);
}

TEST_F(ClosingDay, TheCloseInformationFiguresOfTheCounter) {
    // Receipts 101 to 109: the suspended sale's 110 is not the day's. The
    // discounts are those of the normal sales.
    EXPECT_EQ(Rows(front.Db(), "select * from PRCGETCLOSERPT ('S01', 'C01')"), QStringList{"101|109|7.00|13.00"});
    SetCloseDate("C01");
    EXPECT_EQ(Rows(front.Db(), "select * from PRCGETCLOSERPT ('S01', 'C01')"), QStringList{"101|109|7.00|13.00"})
        << "the stamped day still counts";
    EXPECT_EQ(Rows(front.Db(), "select * from PRCGETCLOSERPT ('S01', 'C02')"), QStringList{"501|501|9.00|9.00"});
    // A counter with no sales gives one row of nulls, not an empty result, so a caller must test
    // the values and not the presence of a row.
    EXPECT_EQ(Rows(front.Db(), "select * from PRCGETCLOSERPT ('S01', 'C09')"), QStringList{"-|-|-|-"});
}

TEST_F(ClosingDay, TheReportWorkRowsAreEmptied) {
    Exec("execute procedure PRCCLEARTMPREP");
    EXPECT_EQ(Value("select count(*) from POS_TEMPRPT").toInt(), 0);
}

struct PayCodeCase {
    // The three figures are written as PayCodes builds them, the count without decimals and the
    // amount with two. A code that has no row gives an empty string, so an expected "0|0.00" also
    // proves that the reading wrote the row.
    const char *code;
    const char *day;   // every shift and operator
    const char *shift; // shift S1
    const char *oper;  // operator U2
};
// GS counts the normal sales 1, 2, 3 and 6: 100 + 50 - 20 + 12 = 142, and with the nets 90 + 52 -
// 20 + 12 = 134 for NSALES. PW joins the period offer of 4 and the promotion line of 10. For CID
// the count is that of the five cash payments, while the drawer's movements change just the
// amount: 127 + 100 - 12 - 50 = 165.
const PayCodeCase kPayCodes[] = {
    {"GS", "4|142.00", "3|92.00", "1|50.00"},
    {"NSALES", "4|134.00", "3|82.00", "1|52.00"},
    {"PRM", "1|5.00", "0|0.00", "1|5.00"},
    {"DISCI", "1|5.00", "1|5.00", "0|0.00"},
    {"DISCVV", "1|2.00", "1|2.00", "0|0.00"},
    {"PW", "2|14.00", "0|0.00", "2|14.00"},
    {"DISCS", "1|10.00", "1|10.00", "0|0.00"},
    {"DISCSV", "1|3.00", "0|0.00", "1|3.00"},
    {"SR", "1|20.00", "1|20.00", "0|0.00"},
    {"RA", "1|100.00", "1|100.00", "0|0.00"},
    {"PO", "1|12.00", "1|12.00", "0|0.00"},
    {"SD", "1|50.00", "0|0.00", "1|50.00"},
    {"NS", "1|0.00", "1|0.00", "0|0.00"},
    {"SP", "1|10.00", "1|10.00", "0|0.00"}, // yesterday's deposit was counted yesterday
    {"PP", "0|0.00", "0|0.00", "0|0.00"},
    {"DB", "1|25.00", "1|25.00", "0|0.00"},
    {"HB", "1|12.00", "1|12.00", "0|0.00"},
    {"IV", "1|8.00", "1|8.00", "0|0.00"},
    {"TV", "1|33.00", "0|0.00", "1|33.00"},
    {"AV", "1|15.00", "1|15.00", "0|0.00"},
    {"RD", "0|0.00", "0|0.00", "0|0.00"},
    // Cash 90 + 22 - 20 + 10 + 25, received 100, paid out 12, dropped 50.
    {"CID", "5|165.00", "4|193.00", "1|-28.00"},
};

TEST_F(ClosingDay, ThePayCodesOfTheDayOfAShiftAndOfAnOperator) {
    const auto day = PayCodes("", "");
    // The operator is passed as a single blank here and as an empty string in the reading of the
    // day. Both have to mean that no operator is chosen, or the figures of shift S1 would come out
    // as zeros.
    const auto shift = PayCodes("S1", " ");
    const auto oper = PayCodes("", "U2");
    for (const PayCodeCase &c : kPayCodes) {
        EXPECT_EQ(day.value(c.code), c.day) << c.code << " of the day";
        EXPECT_EQ(shift.value(c.code), c.shift) << c.code << " of shift S1";
        EXPECT_EQ(oper.value(c.code), c.oper) << c.code << " of operator U2";
    }
}

TEST_F(ClosingDay, ThePayCodeRowsKeepTheirSetupAndTheProgramsTotalsKeepTheirFigures) {
    PayCodes("", "");
    // An existing row keeps its description and type; a new one takes the
    // procedure's.
    EXPECT_EQ(Rows(front.Db(), "select PC_DESC, PC_TYPE from POS_PAYCODE where PC_CODE in ('GS', 'IV') "
                               "order by PC_CODE"),
              (QStringList{"SALES|T", "ITEM VOID|T"}));
    // The tax rows are the program's: an existing one keeps its figures,
    // missing ones are added empty for the program to write into.
    EXPECT_EQ(Rows(front.Db(), "select PC_DESC, PC_COUNT, PC_AMOUNT from POS_PAYCODE where PC_CODE = 'TA1'"),
              QStringList{"GST AMT|3.00|33.00"});
    // These codes are samples of the program's rows. Rows prints their count as "0.00" because the
    // column comes back as a decimal, whereas PayCodes prints the same count as "0".
    for (const char *code : {"TA4", "TAX2", "TEXMT3", "TEX1TL", "TRD"})
        EXPECT_EQ(Rows(front.Db(), "select PC_COUNT, PC_AMOUNT from POS_PAYCODE where PC_CODE = ?", {code}),
                  QStringList{"0.00|0.00"})
            << code;
    // A later reading of an empty day leaves no figure of the earlier one.
    SetCloseDate("C01");
    // After the stamp nothing of C01 is left to read, the suspended sale's deposit included, so
    // figures such as the 142 of GS must fall back to zero. TA1 is passed over because it keeps
    // its 3 and 33. The loop may run over a temporary map, since asKeyValueRange on a temporary
    // takes the map over.
    for (const auto &[code, figures] : PayCodes("", "").asKeyValueRange()) {
        if (code != QLatin1String("TA1")) {
            EXPECT_EQ(figures, QStringLiteral("0|0.00")) << code.toStdString();
        }
    }
}

TEST_F(ClosingDay, ThePaymentRowsOfTheReadings) {
    // Money taken: voided and other counters' payments are not.
    EXPECT_EQ(Rows(front.Db(), "select * from PRCSUMPY ('S01', 'C01', 'C01', '', '')"),
              (QStringList{"CASH|5|127.00", "HOUSE BON|1|12.00", "VOUCHER|1|30.00"}));
    EXPECT_EQ(Rows(front.Db(), "select * from PRCSUMPY ('S01', 'C01', 'C01', 'S2', '')"),
              (QStringList{"CASH|1|22.00", "VOUCHER|1|30.00"}));
    // Both counters are read for operator U1: 90 - 20 + 10 + 25 = 105 from C01 and 999 from C02
    // make 1104 in five payments. The voucher row is absent because U2 took it.
    EXPECT_EQ(Rows(front.Db(), "select * from PRCSUMPY ('S01', 'C01', 'C02', '', 'U1')"),
              (QStringList{"CASH|5|1104.00", "HOUSE BON|1|12.00"}))
        << "a range of counters";
    // Two sources meet in this list. The V row comes from a payment by voucher, and the S row from
    // the subtotal discount of sale 2, under the description stored with that sale. The vendor
    // voucher of 2 on a line of sale 1 is in neither, which is why shift S1 gives no rows below.
    EXPECT_EQ(Rows(front.Db(), "select OTYPE, PAYDESC, OCOUNT, TOTAL from PRCVOUCHER ('S01', 'C01', 'C01', '', '')"),
              (QStringList{"V|VOUCHER|1|30.00", "S|STAFF VOUCHER|1|3.00"}));
    EXPECT_EQ(Rows(front.Db(), "select OTYPE, PAYDESC, OCOUNT, TOTAL from PRCVOUCHER ('S01', 'C01', 'C01', 'S1', '')"),
              QStringList{});
    EXPECT_EQ(Rows(front.Db(), "select OTYPE, PAYDESC, OCOUNT, TOTAL from PRCHOUSEBON ('S01', 'C01', 'C01', '', '')"),
              QStringList{"HB|HOUSE BON|1|12.00"});
    SetCloseDate("C01");
    EXPECT_EQ(Rows(front.Db(), "select * from PRCSUMPY ('S01', 'C01', 'C01', '', '')"), QStringList{})
        << "a closed day is not read again";
}

// ---------------------------------------------------------------- tables

namespace {

// The text of a range ends in the bare digit, as in X1..4. Both ends are single digits, and a word
// that does not match the pattern is taken as a column name as it stands.
QStringList Columns(const char *text) {
    // "A B X1..X4" stands for A, B, X1, X2, X3, X4 (the digit is the number).
    QStringList out;
    // The first group is lazy, so the first digit of the word becomes the running number and the
    // text after it is kept. SALES_TAX1PCN..4 splits into SALES_TAX, 1, PCN and 4, and gives
    // SALES_TAX1PCN to SALES_TAX4PCN.
    static const QRegularExpression range(QStringLiteral("^(\\w*?)(\\d)(\\w*)\\.\\.(\\d)$"));
    for (const QString &w : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto m = range.match(w);
        if (!m.hasMatch()) {
            out << w;
            continue;
        }
        for (int i = m.captured(2).toInt(); i <= m.captured(4).toInt(); ++i)
            out << m.captured(1) + QString::number(i) + m.captured(3);
    }
    return out;
}

// The columns the day end copies from the front tables into the stock
// database's tables of the same name.
struct CopyCase {
    const char *table;
    const char *columns;
};
// A column added to the day end's copy has to be added here as well, since the test checks just
// the names listed and ignores further columns on either side.
const CopyCase kCopies[] = {
    {"POS_SALES",
     "SALES_CTRNO SALES_TRANSNO SALES_OPERID SALES_DATETIME SALES_RCPTNO SALES_CLOSEDATE SALES_QTY SALES_GROSS "
     "SALES_SUMDISCBYPCN SALES_SUMDISCBYMNY SALES_NETSALES SALES_STATUS SALES_CHANGE SALES_PREMIUM SALES_TAXAMT "
     "SALES_SUBTOTALDISCPCN SALES_SUBTOTALDISCMNY SALES_PAID SALES_EXPORT SALES_SUSPENDDATE SALES_DEPAMT "
     "SALES_DEPCHANGE SALES_COMPLETE SALES_PRINTED SALES_SHIFT SALES_PREMIUMPCN SALES_REMARK1..3 SALES_RCPT "
     "SALES_TAX1..4 SALES_CUSTOMERID SALES_PRICELVL SALES_STORE SALES_DISCOUNTABLEAMT SALES_UPDATE SALES_STR_STORE "
     "SALES_STR_CTRNO SALES_STR_TRANSNO SALES_STR_OPERID SALES_STR_DATETIME SALES_STR_RCPTNO SALES_DISCCODE "
     "SALES_DISCDESC SALES_SUBDISCTYPE SALES_ONLINEBUFF SALES_ROUND_ADJ SALES_FUNCSTATUS SALES_TAXABLEAMT1..4 "
     "SALES_TAX1PCN..4 SALES_TAXEXEMPT1..4 SALES_TAXEXEMPT1TOT..4 SALES_TAX1STATUS..4 SALES_TAXABLE1CTOT..4 "
     "SALES_TAXONTAX1..3 SALES_SURVEY1..5 SALES_LOCKER SALES_OPENMEMB_CODE SALES_OPENMEMB_NAME SALES_OPENMEMB_TYPE "
     "SALES_GSTAMT_S SALES_GSTTAX_S SALES_GSTAMT_Z SALES_GSTTAX_Z SALES_GSTAMT_E SALES_GSTTAX_E SALES_GSTAMT_O "
     "SALES_GSTTAX_O SALES_TRANSNO_RF SALES_CUSTOMERDESC SALES_CUSTOMERADD1..4 SALES_CUSTOMERTEL SALES_CUSTOMERPTC "
     "SALES_CUSTOMERREGNO SALES_CUSTOMERGSTNO"},
    {"POS_SALESDTL",
     "SDTL_CTRNO SDTL_TRANSNO SDTL_SEQNO SDTL_PLUNO SDTL_BARCODE SDTL_SHORTDESC SDTL_QTY SDTL_STATUS SDTL_SELLPRICE "
     "SDTL_DISCBYPCN SDTL_DISCBYMNY SDTL_PREMIUM SDTL_DISCAMT SDTL_NETPRICE SDTL_DATETIME SDTL_CLOSEDATE "
     "SDTL_PROMOTERID SDTL_CASHBILLNO SDTL_UOM SDTL_COMMISSION SDTL_PROFIT SDTL_CHANGEPRICE SDTL_PLULINKID "
     "SDTL_CHANGEPRC SDTL_ALU SDTL_COMMTYPE SDTL_ITEMTYPE SDTL_MIXMATCH SDTL_UNITCOST SDTL_DISCOUNTABLE SDTL_STORE "
     "SDTL_UPDATE SDTL_POINT SDTL_TOTPOINT SDTL_DISCSUBTOTAL SDTL_POINT_COLLECT SDTL_TOT_POINT_COLLECT "
     "SDTL_WITHPURCHASE SDTL_SALES_OPERID SDTL_SALES_DATETIME SDTL_SALES_RCPTNO SDTL_SALES_SUSPENDDATE "
     "SDTL_SALES_SHIFT SDTL_SALES_CUSTOMERID SDTL_SALES_PRICELVL SDTL_STK_CS SDTL_STK_GROUP SDTL_STK_DEPARTMENT "
     "SDTL_STK_CATEGORY SDTL_STK_BRAND SDTL_STK_COLOR SDTL_STK_SIZE SDTL_STK_SN SDTL_DISCCODE SDTL_DISCDESC "
     "SDTL_DISCTYPE SDTL_SALES_DISCCODE SDTL_SALES_DISCDESC SDTL_SALES_SUBDISCTYPE SDTL_FUNCSTATUS SDTL_STK_STATUS "
     "SDTL_STK_LINKCODE SDTL_DTLLINK SDTL_ALTBARCODE SDTL_LRDATE SDTL_STATUSDESC SDTL_TAXABLEAMT1..4 "
     "SDTL_TAX1PCN..4 SDTL_TAXEXEMPT1..4 SDTL_TAXEXEMPT1TOT..4 SDTL_TAX1STATUS..4 SDTL_TAXSYMBOL "
     "SDTL_TAXONTAX1..3 SDTL_STK_SUPPLIER SDTL_SURVEY1..5 SDTL_REMARK SDTL_CONS_FLAG SDTL_CONS_RATE SDTL_MIN_PRICE "
     "SDTL_OPENMEMB_CODE SDTL_OPENMEMB_NAME SDTL_OPENMEMB_TYPE SDTL_TAXTRANS SDTL_TAXTYPE SDTL_TRANSNO_RF"},
    {"POS_SUBDTL",
     "SD_DTLLINK SD_DTLSEQNO SD_HMSEQNO SD_SNSEQNO SD_PLULINKID SD_STORE SD_CTRNO SD_TRANSNO SD_SEQNO SD_DATETIME "
     "SD_CLOSEDATE SD_OPERID SD_SHIFT SD_RCPTNO SD_CUSTOMERID SD_PRICELVL SD_TYPE SD_SN SD_SN_EXPIRE SD_PLUNO "
     "SD_BARCODE SD_ALU SD_SHORTDESC SD_STATUS SD_QTY SD_PROMOTERID SD_ITEMTYPE SD_SUSPENDDATE SD_SELLPRICE "
     "SD_UNITCOST SD_HMQTY SD_HMITEMTYPE SD_HMPLULINKID SD_TOTQTY SD_STK_COLOR SD_STK_SIZE SD_STK_SN SD_STK_CS "
     "SD_STK_STOCKPACK SD_STK_GROUP SD_STK_DEPARTMENT SD_STK_CATEGORY SD_STK_BRAND SD_STK_SUPPLIER SD_STK_LINKCODE "
     "SD_UPDATE SD_VALIDATE SD_VALIDATEMSG SD_DTLPLUNO SD_DTLBARCODE SD_DTLALU SD_DTLSHORTDESC"},
    {"POS_PAYMENT",
     "PYMT_CTRNO PYMT_TRANSNO PYMT_SEQNO PYMT_STATUS PYMT_PAYBYCODE PYMT_PAYBYCODEDESC PYMT_PAYAMT PYMT_DATETIME "
     "PYMT_CC_NO PYMT_CC_TYPE PYMT_CC_HOLDER PYMT_CC_SLIPNO PYMT_REMARK1 PYMT_REMARK2 PYMT_CLOSEDATE PYMT_SPLINK "
     "PYMT_ACTPAID PYMT_OPERID PYMT_OPERSHIFT PYMT_REMARK3 PYMT_CUSTID PYMT_FORCUR PYMT_FORCURTENDER "
     "PYMT_FORCURRATE PYMT_FORCONVERT PYMT_FORCURTYPE PYMT_FORCURPERFORRATE PYMT_STORE PYMT_POINT PYMT_MASTCODE "
     "PYMT_FORCURCODE PYMT_TOARSYS PYMT_RCPTNO PYMT_STR_STORE PYMT_STR_CTRNO PYMT_STR_TRANSNO PYMT_STR_RCPTNO "
     "PYMT_SALES_DATETIME PYMT_SALES_SUSPENDDATE PYMT_SALES_CUSTOMERID PYMT_SALES_PRICELVL PYMT_ROUND_ADJ "
     "PYMT_VCTYPE PYMT_VCID PYMT_VCREFNO PYMT_VCEXPIRY PYMT_VCUPDATE PYMT_OPENMEMB_CODE PYMT_OPENMEMB_NAME "
     "PYMT_OPENMEMB_TYPE PYMT_TRANSNO_RF"},
    {"POS_PAYMENT_EFT",
     "EFT_STORE EFT_CTRNO EFT_TRANSNO EFT_SEQNO EFT_STATUS EFT_RCPTNO EFT_CLOSEDATE EFT_SOURCE_ID EFT_DEST_ID "
     "EFT_COMMAND_ID EFT_STATUS_CODE EFT_TERMINAL_ID EFT_MERCHANT_ID EFT_DATETIME EFT_AMOUNT EFT_PAN_LENGTH "
     "EFT_CARD_PAN EFT_CARD_TYPE EFT_CARD_NAME EFT_CARD_HOLDER_NAME EFT_CARD_EXPIRY EFT_INVOICE_NO EFT_BATCH_NO "
     "EFT_APPROVAL_CODE EFT_REF_NO EFT_TC_NO EFT_OTHER_DTL EFT_REF_STATUS EFT_OPERID EFT_OPERSHIFT EFT_CUSTID"},
    {"POS_PAYSUMM",
     "PYSUMM_CTRNO PYSUMM_DATETIME PYSUMM_SHIFT PYSUMM_OPERID PYSUMM_CLOSEDATE PYSUMM_CODE PYSUMM_SEQ PYSUMM_DESC "
     "PYSUMM_TYPE PYSUMM_QTY PYSUMM_TOTAL PYSUMM_REMARK1 PYSUMM_REMARK2 PYSUMM_STORE"},
    {"POS_TRANSVOID",
     "TV_CTRNO TV_TRANSNO TV_VBSHIFT TV_VOIDBY TV_SEQNO TV_DATETIME TV_CLOSEDATE TV_QTY TV_DISC TV_PREMIUM "
     "TV_TAX1..4 TV_REFUND TV_PREPAID TV_VOIDAMT TV_SHIFT TV_OPERID TV_RCPTNO TV_APPROVEID TV_REMARK1..2 "
     "TV_PAYBYCODEDESC TV_REFUNDQTY TV_VOIDCODE TV_STORE"},
};

// The names come in the order the table information gives them. The test of the activities relies
// on that order.
QStringList ColumnNames(TDatabase &db, const QString &table) {
    QStringList names;
    for (const auto &c : db.GetTableInfo(table).columns) names << c.name;
    return names;
}

} // namespace

TEST(ClosingTables, EveryColumnTheDayEndCopiesIsInTheFrontAndTheStockTables) {
    TempDatabase front(QStringLiteral("COPYFRONT"), FrontScripts());
    TempDatabase stock(QStringLiteral("COPYSTOCK"), StockScripts());
    for (const CopyCase &c : kCopies) {
        const QStringList inFront = ColumnNames(front.Db(), c.table);
        const QStringList inStock = ColumnNames(stock.Db(), c.table);
        // A missing column is reported with its table, its name and the side it is missing on, and
        // the loop goes on, so one run lists the complete difference.
        for (const QString &col : Columns(c.columns)) {
            EXPECT_TRUE(inFront.contains(col)) << c.table << "." << col.toStdString() << " in the front database";
            EXPECT_TRUE(inStock.contains(col)) << c.table << "." << col.toStdString() << " in the stock database";
        }
    }
    // The activities are copied whole into the history database.
    TempDatabase history(QStringLiteral("COPYHIST"), HistoryScripts());
    // Two string lists are equal only if their order agrees too, so this asks for the same columns
    // in the same sequence. A copy of whole rows needs that more than a copy by column names does.
    EXPECT_EQ(ColumnNames(history.Db(), "POS_ACTIVITIES"), ColumnNames(front.Db(), "POS_ACTIVITIES"));
}

namespace {

// A shop's databases of version 22: today's, with every change of version
// 23 taken back in the reverse order.
class PreviousVersion : public ::testing::Test {
protected:
    // Fixed ticks: the update's pause after each statement moves them on
    // instead of holding the test up.
    PreviousVersion() : su(home.Path()) { Clock::SetTicks(0); }
    // The ticks are set through a static call and would outlast this fixture. The destructor sets
    // them back, and googletest runs it even when SetUp stops at a failed assertion.
    ~PreviousVersion() override { Clock::SetTicks(-1); }

    void SetUp() override {
        struct Kind {
            const char *alias;
            QStringList scripts;
        };
        for (const Kind &k :
             {Kind{"DBData", FrontScripts()}, Kind{"dbGavStk", StockScripts()}, Kind{"DBPosCtr", HistoryScripts()},
              Kind{"dbGavApp", AppScripts()}, Kind{"dbGavSys", SysScripts()}}) {
            // The databases are held in a member because the aliases point at their files until
            // the test ends. The alias is looked up and used at once, so an alias added to this
            // list must already be known when SetUp runs.
            made.push_back(std::make_unique<TempDatabase>(QStringLiteral("V22-") + k.alias, k.scripts));
            TDatabase *db = TDatabase::FindByAlias(QString::fromLatin1(k.alias));
            db->Params = {"USER NAME=SYSDBA", "PASSWORD=", "server name=" + made.back()->Path()};
            db->Open();
        }
        // The patterns are anchored at the start and match case and spacing exactly, so they
        // depend on how the update's statements are written. The captured names are what the
        // matching DROP needs.
        static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+)"));
        static const QRegularExpression createIndex(QStringLiteral("^CREATE INDEX (\\w+)"));
        static const QRegularExpression addColumn(QStringLiteral("^ALTER TABLE (\\w+) ADD (\\w+) "));
        static const QRegularExpression procedure(QStringLiteral("^CREATE OR ALTER PROCEDURE (\\w+)"));
        // A column's type or a table's key has no way back; the update finds
        // the change made (by its check) and leaves it.
        static const QRegularExpression kept(
            QStringLiteral("^(EXECUTE BLOCK|UPDATE |ALTER TABLE \\w+ (ALTER |ADD PRIMARY KEY))"));
        // Walking backwards undoes dependent changes before the things they rest on: a column
        // added to a table that the same update creates is dropped first, and the table after it.
        // Changes of versions after 23 are in this list too and are taken back in the same pass.
        QList<TUpdateEntry> entries = UpdateEntries(QStringLiteral("0022"));
        for (auto e = entries.crbegin(); e != entries.crend(); ++e) {
            if (!e->Ticked) continue;
            TDatabase *db = TDatabase::FindByAlias(e->Alias);
            ASSERT_TRUE(db) << e->Alias.toStdString();
            QRegularExpressionMatch m;
            // This test has to stay ahead of the column branch. "ALTER TABLE X ADD PRIMARY KEY"
            // also fits the pattern for an added column, and would lead to dropping a column named
            // PRIMARY.
            if (kept.match(e->Sql).hasMatch()) {
                continue;
            } else if ((m = procedure.match(e->Sql)).hasMatch()) {
                // The earlier report clearing did nothing; the others are new.
                if (m.captured(1) == QLatin1String("PRCCLEARTMPREP"))
                    db->RunScript("SET TERM ^ ;\nCREATE OR ALTER PROCEDURE PRCCLEARTMPREP RETURNS (OROWS INTEGER) AS "
                                  "BEGIN OROWS = 0; END^\nSET TERM ; ^\n");
                // A procedure a later version rewrote is dropped once.
                else if (db->SelectValue("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?",
                                         {m.captured(1)})
                             .toInt())
                    db->ExecSQL("DROP PROCEDURE " + m.captured(1));
            } else if ((m = createTable.match(e->Sql)).hasMatch()) {
                db->ExecSQL("DROP TABLE " + m.captured(1));
            } else if ((m = createIndex.match(e->Sql)).hasMatch()) {
                // Firebird refuses to drop an index that does not exist, so the system table is
                // asked first and an index already gone is passed over.
                if (db->SelectValue("select count(*) from RDB$INDICES where RDB$INDEX_NAME = ?", {m.captured(1)})
                        .toInt())
                    db->ExecSQL("DROP INDEX " + m.captured(1));
            } else if ((m = addColumn.match(e->Sql)).hasMatch()) {
                db->ExecSQL("ALTER TABLE " + m.captured(1) + " DROP " + m.captured(2));
            } else {
                // A new kind of statement in the update list ends up here and fails the fixture,
                // and googletest then skips the test body. Such a statement needs a branch of its
                // own above, or a place among the kept ones.
                FAIL() << "no way back from " << e->Sql.toStdString();
            }
        }
        TDatabase::SchemaChanged();
        be.DBGavo.ExecSQL("update TMP_VERSION set M_VERSION = 22");
        // The version was changed by a direct statement, so the open dataset still holds the row
        // it read before. Reopening it makes the test start its update from 22.
        be.DB_VERSION.Close();
        be.DB_VERSION.Open();
    }

    // home stands before su because members are built in the order of their declaration, and su is
    // built with the path of home.
    TempDir home;
    TSysUtil su;
    TdmFBackEnd be;
    std::vector<std::unique_ptr<TempDatabase>> made;
    ui::ScriptedUi script;
};

} // namespace

TEST_F(PreviousVersion, TheUpdateBringsTheDayEndsTablesAndProceduresAndKeepsTheRows) {
    TDatabase &stock = *TDatabase::FindByAlias("dbGavStk");
    // These two checks prove that the fixture really took the tables away. Without them, the test
    // could pass on tables that had been there from the start.
    ASSERT_FALSE(be.DBGavo.TableExists("POS_PAYCODE"));
    ASSERT_FALSE(stock.TableExists("POS_PAYMENT_EFT"));
    // The row goes in before the update, while the table still lacks the newer columns, to show
    // what an existing shop's record looks like afterwards.
    stock.ExecSQL("insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_RESETNO) "
                  "values ('S01', 'C01', '2026-12-14', 3)");

    QStringList log;
    // The list starts from the version read out of the database, not from a number written here.
    // The log lines are collected so that a failed statement can be read in the test's message.
    const TUpdateResult r =
        RunDatabaseUpdate(UpdateEntries(PaddedDbVersion(be.DB_VERSION)), [&](const QString &l) { log << l; });
    EXPECT_EQ(r.Failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    // The target is the program's own version, so the expectation still holds when a later version
    // adds its statements.
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    TDatabase::SchemaChanged();

    TDatabase &history = *TDatabase::FindByAlias("DBPosCtr");
    for (const char *t : {"POS_PAYCODE", "POS_ACTIVITIES", "POS_EODOUTPUT"}) EXPECT_TRUE(be.DBGavo.TableExists(t)) << t;
    for (const char *t : {"POS_PAYSUMM", "POS_PAYMENT_EFT"}) EXPECT_TRUE(stock.TableExists(t)) << t;
    for (const char *t : {"CTRAUDIT", "POS_ACTIVITIES"}) EXPECT_TRUE(history.TableExists(t)) << t;
    // An earlier day's record keeps its row; it has no figures of the new columns.
    EXPECT_EQ(Rows(stock, "select CI_RESETNO, CI_NETSALES, CI_TOTROUNDING from POS_CLOSEINFO"), QStringList{"3|-|-"});
    // The procedures run on the updated database.
    EXPECT_EQ(be.DBGavo.SelectValue("execute procedure PRCUPDSHIFTRPT ('S01', 'C01', 'C01', '', '')").toInt(), 22);
    EXPECT_EQ(be.DBGavo.SelectValue("select PC_COUNT from POS_PAYCODE where PC_CODE = 'GS'").toInt(), 0);
    EXPECT_EQ(be.DBGavo.SelectValue("execute procedure PRCSETCLOSEDATE ('S01', 'C01', '2026-12-15')").toInt(), 0);
}

TEST(ClosingTables, ANewDemoShopHasTheDayEndsTablesAndItsPayCodes) {
    TempDir dir;
    struct Made {
        const char *kind;
        const char *tables;
    };
    // The table names are split at single blanks without dropping empty parts, so a double blank
    // in a list would ask for a table with an empty name and fail.
    for (const Made &m : {Made{"frontpos", "POS_PAYCODE POS_ACTIVITIES POS_EODOUTPUT POS_PAYMENT_EFT POS_PAYSUMM"},
                          Made{"stock", "POS_CLOSEINFO POS_PAYMENT_EFT POS_PAYSUMM POS_TRANSVOID"},
                          Made{"history", "CTRAUDIT POS_ACTIVITIES"}}) {
        const QString path = dir.File(QString::fromLatin1(m.kind) + QStringLiteral(".fdb"));
        // An assertion is used here because the following lines open the file this call creates.
        // The check uses a separate connection with its own alias, which is closed again before
        // the next kind of database.
        ASSERT_TRUE(DemoHome::CreateDatabase(path, QString::fromLatin1(m.kind), true));
        TDatabase db(QStringLiteral("DEMO-CHECK"));
        db.SetParam(QStringLiteral("SERVER NAME"), path);
        db.Open();
        for (const QString &t : QString::fromLatin1(m.tables).split(QLatin1Char(' ')))
            EXPECT_TRUE(db.TableExists(t)) << m.kind << " " << t.toStdString();
        if (QLatin1String(m.kind) == QLatin1String("frontpos")) {
            // Every code the readings and the close information name has its
            // description, and the readings' totals are marked.
            for (const char *code : {"GS", "NSALES", "PRM", "DISCI", "DISCS", "DISCVV", "DISCSV", "PW",
                                     "RA", "PO",     "SD",  "SP",    "PP",    "DB",     "IV",     "TV",
                                     "SR", "AV",     "HB",  "TRD",   "TA1",   "TAX4",   "TEXMT2", "TEX3TL"})
                EXPECT_FALSE(
                    db.SelectValue("select PC_DESC from POS_PAYCODE where PC_CODE = ?", {code}).toString().isEmpty())
                    << code;
            EXPECT_EQ(db.SelectValue("select PC_TYPE from POS_PAYCODE where PC_CODE = 'IV'").toString(), "T");
            // The pay codes must be delivered without figures. A null count or amount passes this
            // condition as well, since a comparison with null is not true in SQL.
            EXPECT_EQ(db.SelectValue("select count(*) from POS_PAYCODE where PC_COUNT <> 0 or PC_AMOUNT <> 0").toInt(),
                      0);
        }
        db.Close();
    }
}
