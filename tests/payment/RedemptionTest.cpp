// Points redemption on the demo till's embedded databases: the lines and
// their point limit, the conclusion with and without a cash part, the points
// taken off the customer's balance (or reported to a stub CRM program), the
// void, the 80-column hand-over, and a write that fails half way leaving
// both databases as they were. The slip is compared with a hand-written one.
#include "support/ScreenLogicFixture.h"
#include "payment/Redemption.h"
#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/ini/IniFile.h"
#include "promotions/dm_FCustomer.h"
#include "shell/GenRoutines.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "support/PaymentViewDoubles.h"
#include "support/SaleViewDoubles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace payment;

// Latin-1 makes one character of each byte, so the literals passed here have to stay within that
// set.
QString L(const char *text) { return QString::fromLatin1(text); }

// Receipt text line by line, so that a difference names its line.
QStringList Lines(QString text) {
    // The pairs have to go first: they become the split mark, and a CR or LF still left stands
    // alone and is made visible. "A\r\nB\nC" gives "A" and "B<LF>C". In the other order each pair
    // would turn into <CR><LF> and the text would not be split at all.
    text.replace(L("\r\n"), L("\x01"));
    text.replace(L("\n"), L("<LF>")).replace(L("\r"), L("<CR>"));
    return text.split(QLatin1Char('\x01'));
}

} // namespace

// Runs points redemptions on a till whose sale has been started and checks what reaches the front
// and stock databases. A test calls Start for the customer and Enter for the items, which collect
// in tblPointDtl, and then Conclude, VoidAll or CanClose. The dialogs answer from tender and
// confirmAnswer, so these must be set before the conclusion. TransNo() has to be read before it
// too, because a stored redemption moves the till on to the next sale.
class RedemptionTest : public DemoTill {
protected:
    QString Rights() const override { return L("POSLGI POSLGO"); }
    void SetUp() override {
        DemoTill::SetUp();
        till->CreateSale();
        till->StartSale();
    }
    void TearDown() override {
        // The redemption was made over the till's sale, so it is released before the base class
        // takes the till down.
        r.reset();
        DemoTill::TearDown();
    }

    // The redemption over the till's current sale, the items looked up by
    // their PLU codes, for customer T001 (500 points).
    TRedemption &Start(const QString &customer = L("T001")) {
        r = std::make_unique<TRedemption>(*till->sale, dialogs, devices);
        r->Settings.DefaultCode = 0;
        r->Open();
        // An empty customer code opens the redemption without loading anyone.
        if (!customer.isEmpty()) {
            // EXPECT and not ASSERT, which works only in functions that return void. A customer
            // that does not load is recorded as a failure and the test goes on.
            EXPECT_TRUE(r->LoadCustomer(customer)) << Messages().toStdString();
        }
        return *r;
    }
    // Enters an item; "" when it was taken, "abort" for a silent refusal,
    // else the raised message.
    QString Enter(const QString &code, const QString &prefix = QString()) {
        // Turns both kinds of refusal into text, so a test compares the outcome in one line. Any
        // other exception goes through to the test.
        try {
            r->EnterItem(code, prefix);
            return QString();
        } catch (const EAbort &) {
            return L("abort");
        } catch (const EPosError &e) {
            return e.Message();
        }
    }
    // Reads the current record of tblPointDtl, so with several lines the result depends on where
    // the cursor stands.
    double LineQty() { return till->sale->tblPointDtl.FieldByName("SDTL_QTY")->AsFloat(); }
    double LineField(const char *f) { return till->sale->tblPointDtl.FieldByName(f)->AsFloat(); }
    int TransNo() { return till->sale->tblSales.FieldByName("SALES_TRANSNO")->AsInteger(); }
    QVariant StockValue(const QString &sql, const QVariantList &params = {}) {
        return TDatabase::FindByAlias(L("dbGavStk"))->SelectValue(sql, params);
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text and only the
    // customer code is bound. A NULL column comes back as 0.
    double Balance(const char *field, const char *customer = "T001") {
        return StockValue(L("select %1 from SAL_CUSTOMER_BAL where CB_CODE = ?").arg(L(field)), {L(customer)})
            .toDouble();
    }
    // Counts only headers marked complete. A check for left-over rows has to query POS_SALES
    // without that condition, as the write failure test does.
    int StoredSales(int trans) {
        return Front(L("select count(*) from POS_SALES where SALES_TRANSNO = ? and SALES_COMPLETE = 'T'"), {trans})
            .toInt();
    }
    int StoredLines(int trans) {
        return Front(L("select count(*) from POS_SALESDTL where SDTL_TRANSNO = ?"), {trans}).toInt();
    }
    int LogRows() { return StockValue(L("select count(*) from SAL_CUSTOMER_LOG where CB_CODE = 'T001'")).toInt(); }

    // The cashier's answers: "Confirm Posting ?" and the fast-track form,
    // which takes the tender set (none: cancelled).
    class TDialogs : public IRedemptionDialogs {
    public:
        explicit TDialogs(RedemptionTest &test) : m_test(test) {}
        // Notes the due first, so a test can read it even when the form is cancelled. With a
        // tender set, the program's own CheckFastTrack decides on rounding and refusal. A tender
        // it refuses fails the test and comes back without a value, just like a cancelled form.
        std::optional<TFastTrackPayment> FastTrack(Currency due, double) override {
            m_test.cashDue = due;
            if (!m_test.tender) return std::nullopt;
            const TFastTrackCheck check = CheckFastTrack(dmFCustomer->TblMasPymt, due, *m_test.tender, true);
            if (!check.Payment) ADD_FAILURE() << check.Error.toStdString();
            return check.Payment;
        }
        bool ConfirmPosting() override {
            // Counted because only a redemption without a cash part asks this: 1 for points only,
            // 0 when the cash form was used.
            ++m_test.confirmations;
            return m_test.confirmAnswer;
        }

    private:
        RedemptionTest &m_test;
    };

    int confirmations = 0;
    bool confirmAnswer = true;
    std::optional<Currency> tender;
    Currency cashDue;
    // Only stores the reference while the fixture is still being built; the fixture's members are
    // read later, when the redemption calls back.
    TDialogs dialogs{*this};
    TPaymentDevicesDouble devices;
    // Null until Start or the test makes one. It stands after dialogs and devices, which it is
    // given, so it is also destroyed before them.
    std::unique_ptr<TRedemption> r;
};

// ---------------------------------------------------------------- lines

// 100 points and an item of 30: three units make one line of 90 points; a
// fourth would pass the balance and is refused, the line keeping three.
TEST_F(RedemptionTest, FourthUnitPastThePointsIsRefusedAndTheLineKeepsThree) {
    // Changed before Start, which loads the customer: the limit of 100 named in the refusal below
    // is this value.
    Stock(L("update SAL_CUSTOMER_BAL set CB_TPOINT = 100 where CB_CODE = 'T001'"));
    App(L("update MAS_STOCK set M_POINT = 30 where M_PLULINKID = '1002-1002'"));
    Start();
    EXPECT_EQ(Enter(L("1002"), L("3")), QString());
    ASSERT_EQ(till->sale->tblPointDtl.RecordCount(), 1);
    EXPECT_EQ(LineQty(), 3);
    EXPECT_EQ(LineField("SDTL_TOTPOINT"), 90);
    // Drops the messages so far, so the text looked for next can only come from the fourth unit,
    // which would need 90 + 30 = 120 points.
    script.Clear();
    EXPECT_EQ(Enter(L("1002")), L("abort"));
    EXPECT_TRUE(script.Texts().contains(L("Over Point Limit :100"))) << Messages().toStdString();
    ASSERT_EQ(till->sale->tblPointDtl.RecordCount(), 1);
    EXPECT_EQ(LineQty(), 3);
    EXPECT_EQ(till->sale->RedeemPointTotal, 90);
}

TEST_F(RedemptionTest, OnLinePrintingMakesALineForEachEntry) {
    Start();
    // Set after Start, since Start makes the redemption that holds the setting. Item 1004 costs
    // 100 points, so its two lines come to 200.
    r->Settings.OnLinePrinting = true;
    EXPECT_EQ(Enter(L("1004")), QString());
    EXPECT_EQ(Enter(L("1004")), QString());
    EXPECT_EQ(till->sale->tblPointDtl.RecordCount(), 2);
    EXPECT_EQ(till->sale->RedeemPointTotal, 200);
}

// The item's points, 0, are part of the message shown, and the refusal itself is a silent abort.
// No line may be left behind for the item.
TEST_F(RedemptionTest, ItemWithoutPointsIsRefusedAndAddsNoLine) {
    Start();
    EXPECT_EQ(Enter(L("1001")), L("abort"));
    EXPECT_TRUE(script.Texts().contains(L("Not A Redeem Item For Point : \n\r0"))) << Messages().toStdString();
    EXPECT_TRUE(till->sale->tblPointDtl.IsEmpty());
}

// Unlike an item without points, an unknown code raises its message, so Enter returns the text and
// not "abort".
TEST_F(RedemptionTest, UnknownCodeNamesTheCodeLabel) {
    Start();
    EXPECT_EQ(Enter(L("NOPE")), L("SKU CODE Not Found !"));
    EXPECT_TRUE(till->sale->tblPointDtl.IsEmpty());
}

// What Enter in the item lookup makes of the text typed.
struct LookupCase {
    const char *name;
    const char *typed;
    const char *prefix;
    bool search;
};
// GoogleTest finds this overload by the type of its argument and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name; }

class RedeemLookupText : public ::testing::TestWithParam<LookupCase> {};

// A number with a star after it and nothing more becomes the prefix and opens the list, with
// blanks around it dropped: " 1.5* " gives 1.5. Blank text opens the list without a prefix.
// Anything else is left for the normal entry, such as 3*1004, which has its code already, or AB*,
// which has no number before the star.
TEST_P(RedeemLookupText, PrefixAndSearchList) {
    const TRedeemLookup l = ParseRedeemLookup(L(GetParam().typed));
    EXPECT_EQ(l.Prefix, L(GetParam().prefix));
    EXPECT_EQ(l.OpenSearch, GetParam().search);
}

INSTANTIATE_TEST_SUITE_P(Redemption, RedeemLookupText,
                         ::testing::Values(LookupCase{"quantity_then_star", "3*", "3", true},
                                           LookupCase{"decimal_quantity", " 1.5* ", "1.5", true},
                                           LookupCase{"blank_opens_the_list", "  ", "", true},
                                           LookupCase{"code_is_looked_up", "1004", "", false},
                                           LookupCase{"quantity_and_code", "3*1004", "", false},
                                           LookupCase{"letters_before_star", "AB*", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The entry joins prefix and code with a star, while the code alone is handed back bare. Without a
// prefix, a star at the front belongs to the code and is not split off.
TEST(RedeemEntry, PrefixGoesBeforeTheCode) {
    QString entry, code;
    RedeemEntryText(L("3"), L("1004"), entry, code);
    EXPECT_EQ(entry, L("3*1004"));
    EXPECT_EQ(code, L("1004"));
    RedeemEntryText(QString(), L("*1004"), entry, code);
    EXPECT_EQ(code, L("*1004"));
}

// ---------------------------------------------------------------- the fast-track check

struct FastCase {
    const char *name;
    double due, typed;
    // Empty when the amount is accepted. Only then are tendered and adj compared.
    const char *error;
    double tendered, adj;
};
void PrintTo(const FastCase &c, std::ostream *os) { *os << c.name; }

// Starts no redemption; the demo till is needed for the payment types in dmFCustomer.
class RedemptionFastTrack : public RedemptionTest, public ::testing::WithParamInterface<FastCase> {};

// The demo's cash type rounds to the nearest 0.05.
TEST_P(RedemptionFastTrack, AmountIsCheckedAndRounded) {
    const FastCase &c = GetParam();
    TdmFCustomer &cust = *dmFCustomer;
    const TFastTrackCheck check =
        CheckFastTrack(cust.TblMasPymt, Currency::FromDouble(c.due), Currency::FromDouble(c.typed), true);
    // A refused amount has no payment, so the test must leave here before the lines below read
    // through it.
    if (*c.error) {
        EXPECT_FALSE(check.Payment);
        EXPECT_EQ(check.Error, L(c.error));
        return;
    }
    ASSERT_TRUE(check.Payment) << check.Error.toStdString();
    EXPECT_EQ(check.Payment->Tendered, Currency::FromDouble(c.tendered));
    EXPECT_EQ(check.Payment->RoundAdj, Currency::FromDouble(c.adj));
    EXPECT_EQ(check.Payment->PayType, L("CS"));
    EXPECT_EQ(check.Payment->Desc, L("CASH"));
    EXPECT_TRUE(check.Payment->OpensDrawer);
}

INSTANTIATE_TEST_SUITE_P(Redemption, RedemptionFastTrack,
                         ::testing::Values(FastCase{"more_than_due", 5.00, 10.00, "", 10.00, 0},
                                           FastCase{"below_due", 5.00, 4.00, "Invalid Amount !", 0, 0},
                                           FastCase{"zero", 5.00, 0, "Invalid Amount !", 0, 0},
                                           FastCase{"exact_due_rounded_up", 1.03, 1.03, "", 1.05, 0.02},
                                           FastCase{"exact_due_rounded_down", 1.02, 1.02, "", 1.00, -0.02},
                                           FastCase{"above_due_keeps_the_amount", 1.02, 2.00, "", 2.00, -0.02},
                                           FastCase{"below_the_rounding_step", 0.01, 0.02,
                                                    "Amount Must Round To 0.05 Cents !\r\n- Discount Reset To 0", 0,
                                                    0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RedemptionTest, NoCashTypeIsRefused) {
    App(L("update MAS_PAYMENT set M_PAYTYPE = 'XX' where M_PAYTYPE = 'CS'"));
    // The change went to the database, while an open table could still hold the rows read earlier.
    // Closing it makes the check read them again.
    dmFCustomer->TblMasPymt.Close();
    const TFastTrackCheck check =
        CheckFastTrack(dmFCustomer->TblMasPymt, Currency::FromDouble(5), Currency::FromDouble(5), true);
    EXPECT_EQ(check.Error, L("Cash Payment Not Found !"));
}

// ---------------------------------------------------------------- the conclusion

// Points only: asked to confirm, stored "RD" without a payment row; the
// points leave the balance and go to the redeemed totals and the log.
TEST_F(RedemptionTest, PointsOnlyRedemptionTakesThePointsOffTogetherWithTheSale) {
    // The starting values test the adding: 40 redeemed before and 200 now give 240, while the NULL
    // must count as 0 and give 200. Against an empty start, a total that was overwritten would
    // look the same as one that was added to.
    Stock(L("update SAL_CUSTOMER_BAL set CB_RPOINT = 40, CB_MRPOINT = NULL where CB_CODE = 'T001'"));
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    // Read now, because after the conclusion the till shows the next sale.
    const int trans = TransNo();
    ASSERT_TRUE(r->Conclude()) << Messages().toStdString();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(Front(L("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString(), L("RD"));
    EXPECT_EQ(StoredSales(trans), 1);
    EXPECT_EQ(Front(L("select SDTL_STATUS from POS_SALESDTL where SDTL_TRANSNO = ?"), {trans}).toString(), L("RD"));
    EXPECT_EQ(Front(L("select SDTL_TOTPOINT from POS_SALESDTL where SDTL_TRANSNO = ?"), {trans}).toDouble(), 200);
    EXPECT_EQ(Front(L("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans}).toInt(), 0);
    EXPECT_EQ(Balance("CB_TPOINT"), 300);
    EXPECT_EQ(Balance("CB_RPOINT"), 240);
    EXPECT_EQ(Balance("CB_MRPOINT"), 200);
    EXPECT_EQ(Balance("CB_YRPOINT"), 200);
    // The log row holds the 200 points of this redemption and the 500 before it, not the running
    // 240 and 300 of the balance row.
    EXPECT_EQ(StockValue(L("select CB_RPOINT from SAL_CUSTOMER_LOG where CB_CODE = 'T001'")).toDouble(), 200);
    EXPECT_EQ(StockValue(L("select CB_OPOINT from SAL_CUSTOMER_LOG where CB_CODE = 'T001'")).toDouble(), 500);
    EXPECT_FALSE(r->Slip.join(L("\n")).contains(L("CHANGE")));
    // The next sale is on the screen.
    EXPECT_NE(TransNo(), trans);
}

// A refusal by the cashier makes Conclude return false and not throw. The item's 200 points stay
// on the balance of 500.
TEST_F(RedemptionTest, CancelledConfirmationStoresNothing) {
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    const int trans = TransNo();
    confirmAnswer = false;
    EXPECT_FALSE(r->Conclude());
    EXPECT_EQ(StoredLines(trans), 0);
    EXPECT_EQ(Balance("CB_TPOINT"), 500);
}

TEST_F(RedemptionTest, NothingToPost) {
    Start();
    EXPECT_FALSE(r->Conclude());
    EXPECT_TRUE(Messages().contains(L("Nothing To Post !"))) << Messages().toStdString();
}

// A cash part of 5.00 paid with 10.00: one "RD" payment row of 10.00 paying
// 5.00, the change 5.00 on the sale, and "CHANGE" on the slip.
TEST_F(RedemptionTest, CashPartIsPaidAndTheChangeStored) {
    Start();
    tender = Currency::FromDouble(10);
    // Five units take 5 x 100 = 500 points, the customer's whole balance, and 5.00 in cash, which
    // is why the balance ends at 0.
    ASSERT_EQ(Enter(L("1004"), L("5")), QString());
    const int trans = TransNo();
    ASSERT_TRUE(r->Conclude()) << Messages().toStdString();
    EXPECT_EQ(cashDue, Currency::FromDouble(5));
    EXPECT_EQ(confirmations, 0);
    // The line entered, then the tender and its change, on the pole.
    ASSERT_GE(devices.Pole.size(), 2) << devices.Pole.join(L(" | ")).toStdString();
    const QString change = devices.Pole.last();
    EXPECT_TRUE(change.startsWith(L("Tendered"))) << change.toStdString();
    // The blank before 5.00 matters: without it an amount such as 15.00 would pass as well.
    EXPECT_TRUE(change.contains(L("10.00")) && change.contains(L("CHANGE")) && change.endsWith(L(" 5.00")))
        << change.toStdString();
    const QString where = L(" from POS_PAYMENT where PYMT_TRANSNO = ?");
    EXPECT_EQ(Front(L("select count(*)") + where, {trans}).toInt(), 1);
    EXPECT_EQ(Front(L("select PYMT_PAYAMT") + where, {trans}).toDouble(), 10);
    EXPECT_EQ(Front(L("select PYMT_ACTPAID") + where, {trans}).toDouble(), 5);
    EXPECT_EQ(Front(L("select PYMT_STATUS") + where, {trans}).toString(), L("RD"));
    EXPECT_EQ(Front(L("select PYMT_SEQNO") + where, {trans}).toInt(), 1);
    EXPECT_EQ(Front(L("select PYMT_MASTCODE") + where, {trans}).toString().trimmed(), L("CS"));
    EXPECT_EQ(Front(L("select SALES_CHANGE from POS_SALES where SALES_TRANSNO = ?"), {trans}).toDouble(), 5);
    EXPECT_EQ(Front(L("select SALES_NETSALES from POS_SALES where SALES_TRANSNO = ?"), {trans}).toDouble(), 5);
    EXPECT_TRUE(r->Slip.join(L("\n")).contains(L("CHANGE"))) << r->Slip.join(L("\n")).toStdString();
    EXPECT_EQ(Balance("CB_TPOINT"), 0);
}

// No tender is set, so the cash form returns without a value, as if cancelled. One unit of 1004
// has a cash part, so Conclude has to pass through that form.
TEST_F(RedemptionTest, CancelledCashDialogStoresNothing) {
    Start();
    ASSERT_EQ(Enter(L("1004")), QString());
    const int trans = TransNo();
    EXPECT_FALSE(r->Conclude());
    EXPECT_EQ(StoredLines(trans), 0);
    EXPECT_EQ(Front(L("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans}).toInt(), 0);
}

// A write that fails after the sale's rows and before the points leaves
// both databases as they were; the redemption stays on the screen and a
// second try stores it once.
struct FailCase {
    const char *name;
    // The name OnWriteStep is called with at the point where the write is to break.
    const char *step;
    bool cash;
};
void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

class RedemptionWriteFailure : public RedemptionTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(RedemptionWriteFailure, LeavesBothDatabasesAsBefore) {
    const FailCase &c = GetParam();
    Start();
    if (c.cash) tender = Currency::FromDouble(10);
    ASSERT_EQ(Enter(c.cash ? L("1004") : L("1002")), QString());
    const int trans = TransNo();
    const int logBefore = LogRows();
    // Throws only at the step the case names, "sale" once the sale's rows are written and "points"
    // once the points are taken. Capturing c by reference works because the parameter lives as
    // long as the test.
    r->OnWriteStep = [&c](const QString &step) {
        if (step == L(c.step)) throw EDatabaseError(L("disk full"));
    };
    try {
        r->Conclude();
        // Reached only when Conclude returned normally, which would mean that the error was
        // swallowed.
        ADD_FAILURE() << "the failed write was reported as stored";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(L("disk full"))) << e.Message().toStdString();
    }
    // Counts any header, complete or not, so a row left over from the broken write cannot hide
    // behind its status.
    EXPECT_EQ(Front(L("select count(*) from POS_SALES where SALES_TRANSNO = ?"), {trans}).toInt(), 0);
    EXPECT_EQ(StoredLines(trans), 0);
    EXPECT_EQ(Front(L("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans}).toInt(), 0);
    EXPECT_EQ(Balance("CB_TPOINT"), 500);
    EXPECT_EQ(LogRows(), logBefore);
    // Still the same redemption, and it can be stored now.
    EXPECT_EQ(TransNo(), trans);
    EXPECT_EQ(till->sale->tblPointDtl.RecordCount(), 1);
    // Taken away before the second try, which would otherwise break at the same step.
    r->OnWriteStep = nullptr;
    ASSERT_TRUE(r->Conclude()) << Messages().toStdString();
    EXPECT_EQ(StoredSales(trans), 1);
    EXPECT_EQ(StoredLines(trans), 1);
    EXPECT_EQ(Front(L("select count(*) from POS_PAYMENT where PYMT_TRANSNO = ?"), {trans}).toInt(), c.cash ? 1 : 0);
    // Item 1004 takes 100 of the 500 points and 1002 takes 200. One deduction after two tries
    // shows that the failed one was undone.
    EXPECT_EQ(Balance("CB_TPOINT"), c.cash ? 400 : 300);
}

INSTANTIATE_TEST_SUITE_P(Redemption, RedemptionWriteFailure,
                         ::testing::Values(FailCase{"after_the_sale_points_only", "sale", false},
                                           FailCase{"after_the_sale_with_cash", "sale", true},
                                           FailCase{"after_the_points", "points", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Points redeemed at another counter since the lines were entered: the
// redemption is refused whole.
TEST_F(RedemptionTest, PointsSpentMeanwhileRefuseTheWholeRedemption) {
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    const int trans = TransNo();
    // The line was accepted against 500 points. The balance is now 150 and the line needs 200, so
    // the check has to be made again against the stored row when the sale is written.
    Stock(L("update SAL_CUSTOMER_BAL set CB_TPOINT = 150 where CB_CODE = 'T001'"));
    EXPECT_THROW(r->Conclude(), EPosError);
    EXPECT_EQ(StoredLines(trans), 0);
    EXPECT_EQ(Balance("CB_TPOINT"), 150);
}

TEST_F(RedemptionTest, EightyColumnsHandsTheSaleToTheTemplateAndStoresNoText) {
    QStringList printed;
    // Declared after printed, which its callback fills, so the list outlives the views.
    TestSaleViews views(*till->sale);
    views.OnPrint80ColRedeemReceipt = [&printed](int, const QString &store, const QString &ctr, const QString &trans,
                                                 const QString &customer, bool) {
        // Keeps the store, the counter, the transaction and the customer without padding. The
        // leading number and the closing flag are not checked.
        printed << store.trimmed() << ctr.trimmed() << trans.trimmed() << customer.trimmed();
    };
    Start();
    r->Settings.Receipt80 = true;
    ASSERT_EQ(Enter(L("1002")), QString());
    const int trans = TransNo();
    ASSERT_TRUE(r->Conclude());
    EXPECT_EQ(printed, (QStringList{L("S01"), L("C01"), QString::number(trans), L("T001")}));
    EXPECT_TRUE(Front(L("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString().isEmpty());
}

// A void does not drop the redemption: header and line are stored with status AV, the 500 points
// stay as they are and the till goes on to a new sale.
TEST_F(RedemptionTest, AllVoidStoresTheSaleVoided) {
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    const int trans = TransNo();
    ASSERT_TRUE(r->VoidAll());
    EXPECT_EQ(Front(L("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString(), L("AV"));
    EXPECT_EQ(Front(L("select SDTL_STATUS from POS_SALESDTL where SDTL_TRANSNO = ?"), {trans}).toString(), L("AV"));
    EXPECT_EQ(Balance("CB_TPOINT"), 500);
    EXPECT_NE(TransNo(), trans);
}

// Closing with lines asks whether to void the receipt: No keeps the
// redemption open, Yes stores it voided.
TEST_F(RedemptionTest, ClosingWithLinesAsksToVoid) {
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    const int trans = TransNo();
    // Read before the question is asked, because its text names this receipt number.
    const QString rcptNo = till->sale->tblSales.FieldByName("RcptNo")->AsString();
    // The answer has to be queued before the call that asks. The second CanClose asks again and
    // gets a button of its own.
    script.QueueButton(ui::mbNo);
    EXPECT_FALSE(r->CanClose());
    EXPECT_TRUE(script.Texts().contains(L("Void Receipt No. ") + rcptNo + L(" ?"))) << Messages().toStdString();
    EXPECT_EQ(StoredLines(trans), 0);
    script.QueueButton(ui::mbYes);
    EXPECT_TRUE(r->CanClose());
    EXPECT_EQ(Front(L("select SALES_STATUS from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString(), L("AV"));
}

TEST_F(RedemptionTest, ItemVoidRemovesTheLineAndItsPoints) {
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    ASSERT_EQ(Enter(L("1004")), QString());
    EXPECT_EQ(till->sale->RedeemPointTotal, 300);
    // The lines were worth 200 and 100 points. With 200 left, it is the line entered last that was
    // removed.
    r->VoidItem();
    EXPECT_EQ(till->sale->tblPointDtl.RecordCount(), 1);
    EXPECT_EQ(till->sale->RedeemPointTotal, 200);
}

TEST_F(RedemptionTest, ResetOnlyWithoutLines) {
    Start();
    ASSERT_EQ(Enter(L("1002")), QString());
    // The line was entered against this customer's points, so the customer has to stay for as long
    // as it exists.
    EXPECT_FALSE(r->ResetCustomer());
    EXPECT_TRUE(r->HasCustomer());
}

// ---------------------------------------------------------------- the CRM way

// The stub CRM answers the customer with 300 points and keeps the
// redemption request it is given.
TEST_F(RedemptionTest, CrmWayReportsThePointsAndLeavesTheBalanceRow) {
    TempDir crm;
    ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Post")));
    // The stub script writes its answer into Get and does not create the folder itself.
    ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Get")));
    const QString program = crm.File(L("crm.sh"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script changes to its own folder first, so its relative paths work wherever it is
        // started from. A CUSTOMER call writes the answer file. A POINT_REDEEM call copies the
        // request to kept.ini, a name of the test's own, to be read after the conclusion.
        f.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                "if [ \"$1\" = CUSTOMER ]; then printf '[RESULT]\\nSTATUS=1\\nID=T001\\nNAME=CRM EDWARD\\nPOINT=300\\n'"
                " > Get/customer.ini; fi\n"
                "if [ \"$1\" = POINT_REDEEM ]; then cp Get/redeem.ini kept.ini; fi\n");
        // Closing writes out the buffered text, so the script is complete before anything runs it.
        f.close();
        // A newly written file has no execute right, and the program could not be started without
        // it.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }
    till->sale->Settings.CrmOn = true;
    // Made by hand and not through Start, which would load the customer before the program's path
    // could be set.
    r = std::make_unique<TRedemption>(*till->sale, dialogs, devices);
    r->Settings.DefaultCode = 0;
    r->Settings.CrmProgram = program;
    r->Open();
    ASSERT_TRUE(r->LoadCustomer(L("T001"))) << Messages().toStdString();
    // The customer's local row has 500 points, so 300 can only come from the program's answer.
    EXPECT_EQ(r->Points(), 300);
    ASSERT_EQ(Enter(L("1002")), QString());
    const int trans = TransNo();
    ASSERT_TRUE(r->Conclude()) << Messages().toStdString();
    TIniFile kept(crm.File(L("kept.ini")));
    // The request carries the number filled up with zeros to ten digits: 123 would be sent as
    // 0000000123.
    EXPECT_EQ(kept.ReadString(L("RESULT"), L("TRANSNO"), QString()), QString::number(trans).rightJustified(10, '0'));
    EXPECT_EQ(kept.ReadString(L("RESULT"), L("POINT"), QString()), L("200"));
    EXPECT_EQ(kept.ReadString(L("RESULT"), L("ID"), QString()), L("T001"));
    // Worked out from the program's figure, 300 - 200 = 100, while the local row keeps its 500.
    EXPECT_EQ(r->NewBalance, 100);
    EXPECT_EQ(Balance("CB_TPOINT"), 500);
    EXPECT_EQ(Front(L("select SALES_CUSTOMERDESC from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString(),
              L("CRM EDWARD"));
}

// ---------------------------------------------------------------- the customer panel

// The local panel shows the customer master's fields as they are stored.
TEST_F(RedemptionTest, LocalPanelShowsTheCustomerMastersFields) {
    App(L("update MAS_CUSTOMER set M_FAX = '03-1112222' where M_CODE = 'M001'"));
    Start(L("M001"));
    const TRedeemCustomerPanel p = r->CustomerPanel();
    EXPECT_EQ(p.Code, L("M001"));
    EXPECT_EQ(p.Name, L("ALICE TAN"));
    EXPECT_EQ(p.ShortDesc, L("ALICE"));
    EXPECT_EQ(p.CustomerClass, L("GOLD"));
    // Dates are expected as text in the order day, month, year.
    EXPECT_EQ(p.Birthday, L("15/06/1990"));
    EXPECT_EQ(p.Email, L("alice@example.com"));
    EXPECT_EQ(p.HPhone, L("012-3456789"));
    EXPECT_EQ(p.Address, (QStringList{L("12 JALAN MAWAR"), L("TAMAN SERI"), L("50000 KUALA LUMPUR")}));
    EXPECT_EQ(p.Nric, L("900615-14-5678"));
    EXPECT_EQ(p.Fax, L("03-1112222"));
    EXPECT_EQ(p.Expire, L("31/12/2030"));

    // Allowed because no item was entered. The panel has to be read again afterwards, since p is
    // the copy taken before the reset.
    ASSERT_TRUE(r->ResetCustomer());
    const TRedeemCustomerPanel none = r->CustomerPanel();
    EXPECT_TRUE(none.Code.isEmpty());
    EXPECT_TRUE(none.Nric.isEmpty());
    EXPECT_TRUE(none.Address.isEmpty());
}

// The CRM panel shows the program's answer: its birthday is "DOB", its
// telephone the customer code; the answer has no class and no fax.
TEST_F(RedemptionTest, CrmPanelShowsTheProgramsAnswer) {
    TempDir crm;
    ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Post")));
    ASSERT_TRUE(QDir(crm.Path()).mkpath(L("Get")));
    const QString program = crm.File(L("crm.sh"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the same answer whatever it is called with, which is enough because this test
        // only loads a customer and never concludes.
        f.write("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                "printf '[RESULT]\\nSTATUS=1\\nID=C042\\nNAME=CRM EDWARD\\nPOINT=300\\nNRIC=800101-01-1234\\n"
                "DOB=01/01/1980\\nADDR1=1 JALAN A\\nADDR2=TAMAN B\\nADDR3=\\nADDR4=KL\\nEMAIL=ed@example.com\\n"
                "EXPIRY=31/12/2031\\n' > Get/customer.ini\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }
    till->sale->Settings.CrmOn = true;
    r = std::make_unique<TRedemption>(*till->sale, dialogs, devices);
    r->Settings.CrmProgram = program;
    r->Open();
    ASSERT_TRUE(r->LoadCustomer(L("C042"))) << Messages().toStdString();
    const TRedeemCustomerPanel p = r->CustomerPanel();
    EXPECT_EQ(p.Code, L("C042"));
    EXPECT_EQ(p.Name, L("CRM EDWARD"));
    EXPECT_EQ(p.Nric, L("800101-01-1234"));
    EXPECT_EQ(p.Birthday, L("01/01/1980"));
    EXPECT_EQ(p.Email, L("ed@example.com"));
    EXPECT_EQ(p.HPhone, L("C042"));
    // The empty ADDR3 keeps its place, so the four address lines stay in their positions.
    EXPECT_EQ(p.Address, (QStringList{L("1 JALAN A"), L("TAMAN B"), QString(), L("KL")}));
    EXPECT_EQ(p.Expire, L("31/12/2031"));
    EXPECT_TRUE(p.CustomerClass.isEmpty());
    EXPECT_TRUE(p.Fax.isEmpty());
}

// ---------------------------------------------------------------- the slip

// Two chocolate bars for 200 points and 2.00 cash, paid with 5.00, on the
// shop's fixed texts; compared with the hand-written slip.
class RedemptionSlip : public RedemptionTest {
protected:
    // The shop's texts as the setup program stores them: one line each with
    // escaped line breaks.
    void PrepareHome(const QString &home) override {
        TIniFile kelv(QDir(home).filePath(L("Kelv.ini")));
        // The header has an empty line in the middle, so the comparison also covers blank lines
        // surviving the way through the ini file.
        kelv.WriteString(L("RECEIPT SETTING"), L("HEADER"),
                         EscapeNewLines(L("DEMO MART\r\nNo. 1 Jalan Utama\r\n\r\nTel 03-1234 5678")));
        kelv.WriteString(L("RECEIPT SETTING"), L("FOOTER"), EscapeNewLines(L("Thank you\r\nPlease come again")));
        kelv.WriteInteger(L("RECEIPT SETTING"), L("HEADER ALIGNMENT"), 0);
        kelv.WriteInteger(L("RECEIPT SETTING"), L("HEADER LINE DHDW"), 1);
    }
};

TEST_F(RedemptionSlip, SlipIsTheHandWrittenOne) {
    // The slip is compared whole, so the cashier's name is fixed here and does not depend on who
    // is logged on.
    SysUtil->UserName = L("Cashier 1");
    Start();
    // Changes the 0 that Start sets, because the item entered below is given by a 13-digit code
    // and not by a PLU code such as 1002.
    r->Settings.DefaultCode = 1;
    tender = Currency::FromDouble(5);
    ASSERT_EQ(Enter(L("9555000010043"), L("2")), QString());
    const int trans = TransNo();
    ASSERT_TRUE(r->Conclude()) << Messages().toStdString();
    const QString stored = Front(L("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?"), {trans}).toString();
    // The macro is joined to the path as neighbouring literals, so the build has to define it as a
    // quoted string.
    QFile f(L(POS_SOURCE_DIR "/tests/golden/receipts/redemption.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString golden = QString::fromUtf8(f.readAll());
    // Brings the file to LF first and then to CRLF, so it compares equal whichever line ends it
    // was saved with. Replacing LF alone would turn an existing CRLF into CR CR LF.
    golden.replace(L("\r\n"), L("\n")).replace(L("\n"), L("\r\n"));
    EXPECT_EQ(Lines(stored), Lines(golden));
}
