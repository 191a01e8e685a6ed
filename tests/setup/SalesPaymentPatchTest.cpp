// The sales payment patch on the office stock database of a demo till: which
// normal sales count as without payment, the payment each gets, the rounding
// total of the closing records, and a failure midway changing nothing.
#include "devices/TillContext.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/SalesPaymentPatch.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Lies weeks before the till's clock of 10 March, so a date taken from the clock instead of the
// sale would show in the checks.
const QDate kDay(2026, 2, 14);

// Sets up a small set of sales, payments and closing records in the stock database for each test.
// Sales 2, 3, 5 and 6 are the ones the patch should find for stores S01 to S02; the others each
// miss one condition or are already paid.
class SalesPaymentPatchTest : public ::testing::Test {
public:
    SalesPaymentPatchTest()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {
        // The day: sales of three stores and two counters, with and
        // without payments of every kind that could be taken for one.
        Sale("S01", "C01", 1, 10.00, 0.02);
        // The one sale that counts as paid: a payment with status NS and the sale's own closing
        // day. Its amount of 1 against a net of 10.00 shows that amounts are not compared.
        Payment("S01", "C01", 1, 1, "NS", kDay, 0.02);
        Sale("S01", "C01", 2, 20.00, -0.01);
        Payment("S01", "C01", 2, 2, "CN", kDay, 0); // another status
        Sale("S01", "C01", 3, 30.00, 0.03);
        Payment("S01", "C01", 3, 1, "NS", kDay.addDays(1), 0); // another day
        Sale("S01", "C01", 4, 40.00, 0, "VS");                 // not a normal sale
        Sale("S01", "C02", 5, 50.00, 0.01);
        Sale("S02", "C01", 6, 60.00, 0);
        Sale("S03", "C01", 7, 70.00, 0);                         // out of the range
        Sale("S01", "C01", 8, 80.00, 0, "NS", kDay.addDays(-1)); // another day
        // None of these totals equals the sum of the payments' roundings, so a recomputed record
        // can be told from an untouched one.
        Closing("S01", "C01", kDay, 9.99);
        Closing("S01", "C01", kDay.addDays(-1), 5.00);
        Closing("S01", "C02", kDay, 1.23);
        Closing("S02", "C01", kDay, 1.23);
    }

    TDatabase &Stock() { return till.be->dbGavStkData; }

    // transNo also sets the minute and the receipt number: sale 2 is made at 09:02 with receipt
    // 102. It must therefore stay below 60, or the time is invalid. The closing date is midnight
    // of the given day.
    void Sale(const char *store, const char *counter, int transNo, double net, double round, const char *status = "NS",
              QDate day = kDay) {
        Stock().ExecSQL(S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_OPERID, "
                          "SALES_DATETIME, SALES_RCPTNO, SALES_SHIFT, SALES_STATUS, SALES_PRICELVL, SALES_QTY, "
                          "SALES_NETSALES, SALES_ROUND_ADJ, SALES_CLOSEDATE) "
                          "values (?, ?, ?, 'C01', ?, ?, 'S1', ?, '1', 1, ?, ?, ?)"),
                        {S(store), S(counter), transNo, QDateTime(day, QTime(9, transNo)), 100 + transNo, S(status),
                         net, round, QDateTime(day, QTime(0, 0))});
    }
    // The code is CS and the amount 1 for all of them; what varies is the line, the status, the
    // closing day and the rounding, which decide whether a payment counts and what it adds.
    void Payment(const char *store, const char *counter, int transNo, int seq, const char *status, QDate day,
                 double round) {
        Stock().ExecSQL(S("Insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, "
                          "PYMT_STATUS, PYMT_PAYBYCODE, PYMT_PAYAMT, PYMT_ROUND_ADJ, PYMT_CLOSEDATE) "
                          "values (?, ?, ?, ?, ?, 'CS', 1, ?, ?)"),
                        {S(store), S(counter), transNo, seq, S(status), round, QDateTime(day, QTime(0, 0))});
    }
    void Closing(const char *store, const char *counter, QDate day, double rounding) {
        Stock().ExecSQL(S("Insert into POS_CLOSEINFO (CI_STORE, CI_CTRNO, CI_CLOSEDATE, CI_TOTROUNDING) "
                          "values (?, ?, ?, ?)"),
                        {S(store), S(counter), day, rounding});
    }
    QVariant Rounding(const char *store, const char *counter, QDate day) {
        return Stock().SelectValue(
            S("select CI_TOTROUNDING from POS_CLOSEINFO where CI_STORE = ? and CI_CTRNO = ? and CI_CLOSEDATE = ?"),
            {S(store), S(counter), day});
    }
    // Counts over all stores and days, so a payment added to the wrong sale is noticed too.
    int Payments() { return Stock().SelectValue(S("select count(*) from POS_PAYMENT")).toInt(); }
    // Read from the front database, while sales, payments and closing records are in the stock
    // database. A rollback there does not undo the line here.
    QString AuditRoll() {
        return till.be->DBGavo
            .SelectValue(S("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'"))
            .toString();
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    // Declared last because its initialiser uses till and noDevices.
    TTillContext context;
};

TEST_F(SalesPaymentPatchTest, FindListsTheNormalSalesAndThoseWithoutANormalPaymentThatDay) {
    TSalesPaymentPatch patch(context);
    QStringList log;
    // Both ends of the store range are included. Sale 4 drops out by status, 7 by store and 8 by
    // day; the callback gets one line for each sale that remains, in the order of AllList.
    patch.Find(S("S01"), S("S02"), kDay, [&](const QString &line) { log << line; });
    EXPECT_EQ(patch.AllList(), (QStringList{"S01,C01,02/14/2026,1,", "S01,C01,02/14/2026,2,", "S01,C01,02/14/2026,3,",
                                            "S01,C02,02/14/2026,5,", "S02,C01,02/14/2026,6,"}));
    EXPECT_EQ(log, (QStringList{"Reading...S01,C01,02/14/2026,1,", "Reading...S01,C01,02/14/2026,2,",
                                "Reading...S01,C01,02/14/2026,3,", "Reading...S01,C02,02/14/2026,5,",
                                "Reading...S02,C01,02/14/2026,6,"}));
    // Sale 1 is gone, being paid. Sales 2 and 3 stay although they have a payment, because one has
    // another status and the other another closing day. The word Error follows the line's trailing
    // comma.
    EXPECT_EQ(patch.ErrorList(), (QStringList{"S01,C01,02/14/2026,2,Error", "S01,C01,02/14/2026,3,Error",
                                              "S01,C02,02/14/2026,5,Error", "S02,C01,02/14/2026,6,Error"}));
}

TEST_F(SalesPaymentPatchTest, PatchGivesEachSaleItsFullPaymentAndRecomputesTheFoundDaysRounding) {
    TSalesPaymentPatch patch(context);
    // The callback may be left out. With S01 at both ends, sale 6 of S02 is not in the list, which
    // leaves three.
    patch.Find(S("S01"), S("S01"), kDay);
    ASSERT_EQ(patch.ErrorList().size(), 3);
    const auto out = patch.Patch({S("CS"), S("CASH"), S("CASH")});
    ASSERT_TRUE(out.Committed) << out.Error.toStdString();
    EXPECT_EQ(out.Log,
              (QStringList{"Updating ... S01,C01,02/14/2026,2,Error", "Updating ... S01,C01,02/14/2026,3,Error",
                           "Updating ... S01,C02,02/14/2026,5,Error", "--> Complete"}));
    // A committed run empties the list, which is what makes a second run do nothing.
    EXPECT_TRUE(patch.ErrorList().isEmpty());

    // Each payment on the sale's next free line, which is the first
    // unless a payment of another status or day holds it.
    for (const auto &[transNo, seq] : {std::pair{2, 3}, std::pair{3, 2}, std::pair{5, 1}})
        EXPECT_EQ(Stock()
                      .SelectValue(S("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ? and PYMT_SEQNO = ? "
                                     "and PYMT_PAYBYCODE = 'CS'"),
                                   {transNo, seq})
                      .toInt(),
                  1)
            << transNo;
    QSqlQuery q(Stock().Connection());
    // The values below are read by position, from 0 for PYMT_SEQNO to 18 for PYMT_VCEXPIRY, so a
    // column added in the middle shifts every index after it.
    ASSERT_TRUE(q.exec(S("select PYMT_SEQNO, PYMT_STATUS, PYMT_PAYBYCODE, PYMT_PAYBYCODEDESC, PYMT_PAYAMT, "
                         "PYMT_ACTPAID, PYMT_DATETIME, PYMT_SALES_DATETIME, PYMT_CLOSEDATE, PYMT_SPLINK, PYMT_POINT, "
                         "PYMT_OPERID, PYMT_OPERSHIFT, PYMT_MASTCODE, PYMT_TOARSYS, PYMT_RCPTNO, "
                         "PYMT_SALES_PRICELVL, PYMT_ROUND_ADJ, PYMT_VCEXPIRY from POS_PAYMENT "
                         "where PYMT_STORE = 'S01' and PYMT_CTRNO = 'C01' and PYMT_TRANSNO = 2 and PYMT_SEQNO = 3")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_EQ(q.value(1).toString(), S("NS"));
    EXPECT_EQ(q.value(2).toString(), S("CS"));
    EXPECT_EQ(q.value(3).toString(), S("CASH"));
    // Net sales plus rounding, 20.00 - 0.01 = 19.99, and the same for the amount actually paid.
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 19.99);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 19.99);
    // Payment time and sale time are both the sale's 09:02, not the clock's 10:15 on 10 March.
    EXPECT_EQ(q.value(6).toDateTime(), QDateTime(kDay, QTime(9, 2)));
    EXPECT_EQ(q.value(7).toDateTime(), QDateTime(kDay, QTime(9, 2)));
    EXPECT_EQ(q.value(8).toDateTime(), QDateTime(kDay, QTime(0, 0)));
    EXPECT_EQ(q.value(9).toInt(), 0);
    EXPECT_DOUBLE_EQ(q.value(10).toDouble(), 0);
    EXPECT_EQ(q.value(11).toString(), S("C01"));
    EXPECT_EQ(q.value(12).toString(), S("S1"));
    EXPECT_EQ(q.value(13).toString(), S("CASH"));
    EXPECT_EQ(q.value(14).toString(), S("F"));
    EXPECT_EQ(q.value(15).toInt(), 102);
    EXPECT_EQ(q.value(16).toString(), S("1"));
    EXPECT_DOUBLE_EQ(q.value(17).toDouble(), -0.01);
    // The zero date of Delphi's TDateTime: the expiry is stored as this date and not as null.
    EXPECT_EQ(q.value(18).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    // The normal-sale payments of the day: 0.02 already there, -0.01 and
    // 0.03 added; the other status and the other day's do not count.
    EXPECT_NEAR(Rounding("S01", "C01", kDay).toDouble(), 0.04, 1e-9);
    // The new payment of sale 5 is the counter's only one, so its 0.01 replaces the 1.23.
    EXPECT_NEAR(Rounding("S01", "C02", kDay).toDouble(), 0.01, 1e-9);
    EXPECT_NEAR(Rounding("S01", "C01", kDay.addDays(-1)).toDouble(), 5.00, 1e-9); // another day stays
    EXPECT_NEAR(Rounding("S02", "C01", kDay).toDouble(), 1.23, 1e-9);             // another store stays

    // A second Patch+ without a new Find has nothing to do.
    const int after = Payments();
    // The list is empty by now, so the blank payment is of no consequence: Ran is false and no row
    // is added.
    EXPECT_FALSE(patch.Patch({}).Ran);
    EXPECT_EQ(Payments(), after);
    // The roll writes the day first, 14/02/2026, while the sale lines write the month first,
    // 02/14/2026.
    EXPECT_TRUE(AuditRoll().contains(S("Sales Payment patch S01-S01 14/02/2026 3 payment(s) CS by C01: committed")))
        << AuditRoll().toStdString();
}

TEST_F(SalesPaymentPatchTest, ARecordWithoutNormalPaymentsThatDayGetsAnEmptyRounding) {
    // The sale is paid the next day only: once patched, its payment is
    // the counter's only normal one of the day.
    TSalesPaymentPatch patch(context);
    patch.Find(S("S02"), S("S02"), kDay);
    ASSERT_TRUE(patch.Patch({S("CS"), S("CASH"), S("CASH")}).Committed);
    // Sale 6 has no rounding, so the sum over its new payment is 0.0 in place of 1.23. A null
    // would also read as 0.0 here, so the next check is needed to exclude it.
    EXPECT_NEAR(Rounding("S02", "C01", kDay).toDouble(), 0.0, 1e-9);
    EXPECT_FALSE(Rounding("S02", "C01", kDay).isNull());

    // A sale voided between Find and Patch+ is paid in its new status, so
    // its counter is left with no normal payment that day: an empty sum.
    Closing("S03", "C01", kDay, 7.00);
    TSalesPaymentPatch other(context);
    other.Find(S("S03"), S("S03"), kDay);
    // Has to come after Find, which takes only sales with status NS. Patch reads the status
    // afresh, so the new payment is a VS one and is not summed.
    Stock().ExecSQL(S("Update POS_SALES set SALES_STATUS = 'VS' where SALES_STORE = 'S03'"));
    const auto out = other.Patch({S("CS"), S("CASH"), S("CASH")});
    ASSERT_TRUE(out.Committed) << out.Error.toStdString();
    // SQL's sum over no rows is null, and it overwrites the 7.00 instead of leaving the old total.
    EXPECT_TRUE(Rounding("S03", "C01", kDay).isNull());
}

// A patch that fails at any of its statements leaves every payment and
// closing record as Find saw them, keeps its list for another try and says
// so on the audit roll.
TEST_F(SalesPaymentPatchTest, AFailureMidwayChangesNothing) {
    // meanwhile runs between Find and Patch, so the list is found undisturbed and only the patch
    // meets the obstacle.
    struct Case {
        const char *what;
        std::function<void(SalesPaymentPatchTest &)> meanwhile;
        TSalesPaymentPatch::TPayment payment;
        const char *failedLine;
    };
    // The cases share one database and their order matters: the trigger of the first is still
    // there in the second, where the code CSX already fails on sale 2, and is dropped by the
    // third.
    const Case cases[] = {
        {"the third payment is refused",
         [](SalesPaymentPatchTest &t) {
             t.Stock().ExecSQL(S("create exception E_PATCH_PAY 'payment refused'"));
             // Sales 2 and 3 are inserted before sale 5 is refused, so the rollback has two
             // payments to take back.
             t.Stock().ExecSQL(S("create trigger T_PATCH_PAY for POS_PAYMENT before insert as begin "
                                 "if (new.PYMT_TRANSNO = 5) then exception E_PATCH_PAY; end"));
         },
         {S("CS"), S("CASH"), S("CASH")},
         "Updating ... S01,C02,02/14/2026,5,Error -> ErrorEnd"},
        {"a payment code longer than its column",
         [](SalesPaymentPatchTest &) {},
         {S("CSX"), S("CASH"), S("CASH")},
         "Updating ... S01,C01,02/14/2026,2,Error -> ErrorEnd"},
        {"the closing records are held by a trigger",
         [](SalesPaymentPatchTest &t) {
             // With this trigger left in place, sale 5 would be refused and the closing records
             // never reached.
             t.Stock().ExecSQL(S("drop trigger T_PATCH_PAY"));
             t.Stock().ExecSQL(S("create exception E_PATCH_TEST 'closing records locked'"));
             // Fails at the latest point, when all four payments have been inserted and only the
             // totals are left to write.
             t.Stock().ExecSQL(S("create trigger T_PATCH_TEST for POS_CLOSEINFO before update as begin "
                                 "exception E_PATCH_TEST; end"));
         },
         {S("CS"), S("CASH"), S("CASH")},
         "Error occur while updating POS_CLOSEINFO !! "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSalesPaymentPatch patch(context);
        patch.Find(S("S01"), S("S02"), kDay);
        // A copy from before the run, to compare with the list afterwards.
        const QStringList errors = patch.ErrorList();
        c.meanwhile(*this);
        // Counted after meanwhile, directly before the patch.
        const int before = Payments();
        const auto out = patch.Patch(c.payment);
        // Ran tells a failed attempt from a call with nothing to do, where it is false.
        EXPECT_TRUE(out.Ran);
        EXPECT_FALSE(out.Committed);
        EXPECT_FALSE(out.Error.isEmpty());
        EXPECT_FALSE(out.Log.contains(S("--> Complete")));
        // On a string list, contains matches a whole entry, so the expected line must be exact
        // down to its trailing blank.
        EXPECT_TRUE(out.Log.contains(S(c.failedLine))) << out.Log.join(S(" | ")).toStdString();
        EXPECT_EQ(Payments(), before);
        EXPECT_NEAR(Rounding("S01", "C01", kDay).toDouble(), 9.99, 1e-9);
        EXPECT_NEAR(Rounding("S01", "C02", kDay).toDouble(), 1.23, 1e-9);
        // Unlike after a commit, the list is kept, so the same object can be run again without a
        // new Find.
        EXPECT_EQ(patch.ErrorList(), errors);
        // The 4 is the number of sales in the list, not of payments made: with CSX the very first
        // one fails and the line still says 4.
        EXPECT_TRUE(AuditRoll().contains(S("Sales Payment patch S01-S02 14/02/2026 4 payment(s) ") + c.payment.Code +
                                         S(" by C01: rolled back")))
            << AuditRoll().toStdString();
    }
}

} // namespace
