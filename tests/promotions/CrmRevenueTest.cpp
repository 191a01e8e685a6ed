// The day's member sales for the CRM service: POS_REVENUE rebuilt from the
// stock database's payment rows of one outlet and close date.
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "promotions/CrmRevenue.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QDate kDay(2026, 12, 15);
const QDateTime kRun(QDate(2026, 12, 16), QTime(8, 30));

struct TPay {
    QString counter = S("C01");
    int trans = 1;
    int seq = 1;
    QString code = S("CS");
    double paid = 0;
    QString member = S("M001");
    QString status = S("NS");
    double rounding = 0;
    double points = 0;
    QString store = S("S01");
    QDate closeDate = kDay;
    QTime paidAt = QTime(10, 0);
};

// One POS_REVENUE row as the assertions read it.
struct TRev {
    QString counter;
    int trans = 0;
    double total = 0, rounding = 0, cash = 0, card = 0, account = 0, voucher = 0, points = 0;
    QString member;
    QTime paidAt;
    bool operator==(const TRev &) const = default;
};

void PrintTo(const TRev &r, std::ostream *os) {
    *os << r.counter.toStdString() << "/" << r.trans << " total " << r.total << " round " << r.rounding << " CS "
        << r.cash << " CR " << r.card << " CH " << r.account << " VC " << r.voucher << " pts " << r.points << " "
        << r.member.toStdString() << " " << r.paidAt.toString().toStdString();
}

class CrmRevenue : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<TillHarness>(TillOptions{}.DemoCashier());
        Stock().ExecSQL(S("delete from POS_PAYMENT"));
        Stock().ExecSQL(S("delete from POS_REVENUE"));
    }
    TDatabase &Stock() { return h->be->dbGavStkData; }

    void Pay(const TPay &p) {
        Stock().ExecSQL(
            S("insert into POS_PAYMENT (PYMT_STORE, PYMT_CTRNO, PYMT_TRANSNO, PYMT_SEQNO, PYMT_STATUS, "
              "PYMT_PAYBYCODE, PYMT_PAYAMT, PYMT_ACTPAID, PYMT_ROUND_ADJ, PYMT_POINT, PYMT_CUSTID, PYMT_DATETIME, "
              "PYMT_CLOSEDATE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {p.store, p.counter, p.trans, p.seq, p.status, p.code, p.paid, p.paid, p.rounding, p.points,
             p.member.isNull() ? QVariant() : QVariant(p.member), QDateTime(p.closeDate, p.paidAt),
             QDateTime(p.closeDate, QTime(0, 0))});
    }

    std::vector<TRev> Rows(const QString &store = S("S01"), const QDate &day = kDay) {
        std::vector<TRev> out;
        QSqlQuery q(Stock().Connection());
        q.prepare(S("select COUNTERCODE, TRANSACTIONNUMBER, SALESGRANDTOTAL, SALESGRANDTOTALROUNDING, CASHPAYMENT, "
                    "CREDITCARDPAYMENT, CREDITORACCOUNTPAYMENT, CASHVOUCHERPAYMENT, COLLECTPOINT, MEMBER_ID, "
                    "OUTLETDAILYSALESDATE, NONNETTSALESITEM, AMOUNTBEFORESALESITEMDISCOUNT, "
                    "AMOUNTAFTERSALESITEMDISCOUNT, AMOUNTAFTERTOTALDISCOUNT, TRANSACTIONDATETIME from POS_REVENUE "
                    "where OUTLETCODE = ? and CLOSEDATE = ? order by COUNTERCODE, TRANSACTIONNUMBER"));
        q.addBindValue(store);
        q.addBindValue(day.toString(S("yyyyMMdd")));
        EXPECT_TRUE(q.exec());
        while (q.next()) {
            TRev r{q.value(0).toString(), q.value(1).toInt(),    q.value(2).toDouble(),          q.value(3).toDouble(),
                   q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble(),          q.value(7).toDouble(),
                   q.value(8).toDouble(), q.value(9).toString(), q.value(10).toDateTime().time()};
            // The five total columns all hold the sum of the payments.
            for (int c = 11; c <= 14; ++c) EXPECT_DOUBLE_EQ(q.value(c).toDouble(), r.total) << c;
            EXPECT_EQ(q.value(15).toDateTime(), kRun);
            out.push_back(r);
        }
        return out;
    }

    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> h;
};

struct TRevenueCase {
    const char *name;
    std::vector<TPay> payments;
    std::vector<TRev> expected;
};

class CrmRevenueCases : public CrmRevenue, public ::testing::WithParamInterface<TRevenueCase> {};

const TRevenueCase kCases[] = {
    // A member pays half in cash, half by card: one row with both parts.
    {"CashAndCard",
     {TPay{.seq = 1, .code = S("CS"), .paid = 6.25}, TPay{.seq = 2, .code = S("CR"), .paid = 4.5, .paidAt = {10, 5}}},
     {TRev{S("C01"), 1, 10.75, 0, 6.25, 4.5, 0, 0, 0, S("M001"), {10, 5}}}},
    // Account and voucher payments, rounding and points add up; the row's
    // member and time are those of the highest sequence number.
    {"AccountVoucherRoundingPoints",
     {TPay{.seq = 2,
           .code = S("VC"),
           .paid = 5,
           .member = S("M002"),
           .rounding = 0.02,
           .points = 1.5,
           .paidAt = {11, 30}},
      TPay{.seq = 1, .code = S("CH"), .paid = 20, .rounding = -0.01, .points = 2, .paidAt = {11, 0}},
      TPay{.seq = 3, .code = S("FC"), .paid = 1, .member = S("M003"), .paidAt = {11, 10}}},
     {TRev{S("C01"), 1, 26, 0.01, 0, 0, 20, 5, 3.5, S("M003"), {11, 10}}}},
    // Payments without a member, and member payments of sales other than
    // normal ones, are no member sales.
    {"OnlyMemberPaymentsOfNormalSales",
     {TPay{.trans = 1, .paid = 3}, TPay{.trans = 2, .paid = 4, .member = S("")},
      TPay{.trans = 3, .paid = 5, .member = QString()}, TPay{.trans = 4, .paid = 6, .status = S("SP")},
      TPay{.trans = 5, .paid = 7, .status = S("RD")}, TPay{.trans = 6, .paid = 8, .status = S("VD")}},
     {TRev{S("C01"), 1, 3, 0, 3, 0, 0, 0, 0, S("M001"), {10, 0}}}},
    // Two counters sell under one transaction number: two rows.
    {"TwoCountersOneNumber",
     {TPay{.counter = S("C01"), .trans = 7, .paid = 2}, TPay{.counter = S("C02"), .trans = 7, .paid = 9}},
     {TRev{S("C01"), 7, 2, 0, 2, 0, 0, 0, 0, S("M001"), {10, 0}},
      TRev{S("C02"), 7, 9, 0, 9, 0, 0, 0, 0, S("M001"), {10, 0}}}},
    // Other outlets and other days stay out.
    {"OnlyTheOutletAndDay",
     {TPay{.trans = 1, .paid = 2}, TPay{.trans = 2, .paid = 3, .store = S("S02")},
      TPay{.trans = 3, .paid = 4, .closeDate = kDay.addDays(-1)},
      TPay{.trans = 4, .paid = 5, .closeDate = kDay.addDays(1)}},
     {TRev{S("C01"), 1, 2, 0, 2, 0, 0, 0, 0, S("M001"), {10, 0}}}},
};

INSTANTIATE_TEST_SUITE_P(Payments, CrmRevenueCases, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

} // namespace

TEST_P(CrmRevenueCases, SumsTheMemberPaymentsOfEachCounterAndTransaction) {
    for (const TPay &p : GetParam().payments) Pay(p);
    BuildRevenue(Stock(), S("S01"), kDay, kRun);
    EXPECT_EQ(Rows(), GetParam().expected);
}

// A second run for the same day and outlet gives the same rows, and leaves
// the other days' and outlets' rows alone.
TEST_F(CrmRevenue, RebuildingTwiceGivesTheSameRows) {
    Pay(TPay{.trans = 1, .paid = 4});
    Pay(TPay{.trans = 1, .seq = 2, .code = S("CR"), .paid = 6});
    Pay(TPay{.trans = 2, .paid = 1.5, .member = S("M009")});
    Pay(TPay{.trans = 3, .paid = 8, .closeDate = kDay.addDays(-1)});
    BuildRevenue(Stock(), S("S01"), kDay.addDays(-1), kRun);
    const std::vector<TRev> yesterday = Rows(S("S01"), kDay.addDays(-1));
    ASSERT_EQ(yesterday.size(), 1u);

    const TRevenueResult first = BuildRevenue(Stock(), S("S01"), kDay, kRun);
    EXPECT_EQ(first.Payments, 3);
    EXPECT_EQ(first.Rows, 2);
    const std::vector<TRev> once = Rows();
    const TRevenueResult second = BuildRevenue(Stock(), S("S01"), kDay, kRun);
    EXPECT_EQ(second.Rows, 2);
    EXPECT_EQ(Rows(), once);
    ASSERT_EQ(once.size(), 2u);
    EXPECT_DOUBLE_EQ(once[0].total, 10);
    EXPECT_EQ(Rows(S("S01"), kDay.addDays(-1)), yesterday);
}

// A store code with a quote is a value like any other.
TEST_F(CrmRevenue, AQuoteInTheStoreCodeIsBoundAsAValue) {
    Pay(TPay{.paid = 3, .store = S("S'1")});
    Pay(TPay{.paid = 5});
    const TRevenueResult r = BuildRevenue(Stock(), S("S'1"), kDay, kRun);
    EXPECT_EQ(r.Rows, 1);
    const std::vector<TRev> rows = Rows(S("S'1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].total, 3);
    EXPECT_TRUE(Rows().empty()) << "the other outlet's sales were not taken";
    EXPECT_EQ(BuildRevenue(Stock(), S("' or ''='"), kDay, kRun).Payments, 0);
    EXPECT_EQ(Rows(S("S'1")).size(), 1u);
}

// No member sales: nothing written, and the message names the outlet and day.
TEST_F(CrmRevenue, NoMemberSalesGivesNoRowsAndTheMessage) {
    Pay(TPay{.paid = 3, .member = S("")});
    const TRevenueResult r = BuildRevenue(Stock(), S("S01"), kDay, kRun);
    EXPECT_EQ(r.Payments, 0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(NoMemberSalesMessage(S("S01"), kDay),
              S("Record For Member Sales Not Found !\n\r\n\r OutletStore:S01 Close Date:15/12/2026"));
    // A store code longer than any outlet's has no sales either.
    EXPECT_EQ(BuildRevenue(Stock(), S("S0123456"), kDay, kRun).Payments, 0);
}

// A write that fails halfway leaves the day's rows as they were.
TEST_F(CrmRevenue, AFailedRebuildChangesNothingOfTheDay) {
    Pay(TPay{.trans = 1, .paid = 4});
    BuildRevenue(Stock(), S("S01"), kDay, kRun);
    const std::vector<TRev> before = Rows();
    ASSERT_EQ(before.size(), 1u);

    Pay(TPay{.trans = 1, .seq = 2, .paid = 1});
    Pay(TPay{.trans = 99, .paid = 2});
    Stock().RunScript(S("CREATE EXCEPTION E_REVENUE_TEST 'refused';\n"
                        "SET TERM ^ ;\n"
                        "CREATE TRIGGER T_REVENUE_TEST FOR POS_REVENUE BEFORE INSERT AS BEGIN "
                        "IF (NEW.TRANSACTIONNUMBER = 99) THEN EXCEPTION E_REVENUE_TEST; END^\n"
                        "SET TERM ; ^\n"));
    TDatabase::SchemaChanged();
    EXPECT_THROW(BuildRevenue(Stock(), S("S01"), kDay, kRun), EDatabaseError);
    EXPECT_FALSE(Stock().InTransaction());
    EXPECT_EQ(Rows(), before);
}
