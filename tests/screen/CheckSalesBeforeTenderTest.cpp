// The check before tender on a real sale: its refusals, the recalculation
// it runs (or leaves out for stock orders), and the traces it leaves.
#include "GuardedTill.h"

#include "platform/Errors.h"
#include "screen/CheckSalesBeforeTender.h"
#include "support/CaseName.h"

#include <functional>

namespace {

// The fixture passes itself to the check as its hooks object, so what the check calls back lands
// in the counters and lists below, where a test can compare it.
class TenderCheck : public GuardedTill, public ITenderCheckHooks {
protected:
    // The settings are handed over at each call, so a test can change them between two checks of
    // the same sale.
    bool Check() { return CheckSalesBeforeTender(Sale(), settings, *this); }
    void UpdateSalesDiscountableAmt() override { ++discountableUpdates; }
    // The customer is noted before the callback runs, so a callback that throws still leaves its
    // call in the list. The exception then passes out of the hook into the check.
    void CheckCustomerSalesLimit(const QString &customer, bool showOnly) override {
        limitChecks << customer;
        EXPECT_FALSE(showOnly);
        if (customerLimit) customerLimit();
    }
    QStringList TenderMessages() const { return Messages(TenderLog()); }
    double Net() { return Header().FieldByName("SALES_NETSALES")->AsFloat(); }

    TTenderCheckSettings settings;
    int discountableUpdates = 0;
    QStringList limitChecks;
    // Empty unless a test sets it, and then every customer is within the limit; a test makes it
    // throw to play a refusal.
    std::function<void()> customerLimit;
};

// The order matters, as the whole log is compared with this list: the recalculation steps come
// first and the customer limit last.
const QStringList kSalesRecalc = {"SALES: UpdateSalesDiscountableAmt", "SALES: UpdateNet", "SALES: CalcItemSubDiscount",
                                  "SALES: chkCustSalesLimit"};

// ---- the size of the sale

struct GrossCase {
    QString name;
    double gross;
    bool passes;
};
// Lets GoogleTest print the case by its name when a test fails, instead of dumping its bytes.
std::ostream &operator<<(std::ostream &os, const GrossCase &c) { return os << c.name.toStdString(); }

class TenderCheckGross : public TenderCheck, public ::testing::WithParamInterface<GrossCase> {};

// ---- recalculation of stock-order and ordinary sales

struct RecalcCase {
    QString name;
    bool enableOrderPurchase;
    bool enjoyCustDisc;
    QString statusDesc; // of the current line; set: the sale came from a stock order
    QStringList trace;  // the tender log
    // Decides two expectations at once: the discountable hook called once or not at all, and a net
    // of 12.5 or 0.
    bool recalculated;
};
std::ostream &operator<<(std::ostream &os, const RecalcCase &c) { return os << c.name.toStdString(); }

class TenderCheckRecalc : public TenderCheck, public ::testing::WithParamInterface<RecalcCase> {};

// ---- errors raised by the checks it calls

struct RaisedCase {
    QString name;
    std::function<void()> raise;
    QString shown;
    // The log gets "ERR: " and the bare message, while the text shown to the cashier also names
    // the exception class.
    QString logged;
};
std::ostream &operator<<(std::ostream &os, const RaisedCase &c) { return os << c.name.toStdString(); }

class TenderCheckRaised : public TenderCheck, public ::testing::WithParamInterface<RaisedCase> {};

} // namespace

TEST_P(TenderCheckGross, NineNinesIsTheLargestGross) {
    OneLine();
    // Only the header's gross is overwritten and the line keeps its own small amount, so the
    // refusal of 999999999.01 comes from the header field.
    Header().FieldByName("SALES_GROSS")->SetAsFloat(GetParam().gross);

    EXPECT_EQ(Check(), GetParam().passes);

    if (GetParam().passes) {
        EXPECT_TRUE(script.messages.empty()) << script.Texts().join('|').toStdString();
    } else {
        // An ASSERT, because the next lines index the first message and must not run on an empty
        // list.
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, "Amount too large !");
        EXPECT_EQ(script.messages[0].type, ui::MsgType::Information);
        // The abort is the whole log: no recalculation line stands before it, so the size is
        // tested ahead of the recalculation.
        EXPECT_EQ(TenderMessages(), QStringList{"ABORT: Amount too large !"});
    }
}

INSTANTIATE_TEST_SUITE_P(Limit, TenderCheckGross,
                         ::testing::Values(GrossCase{"ExactlyNineNines", 999999999.0, true},
                                           GrossCase{"OneCentAbove", 999999999.01, false}),
                         [](const ::testing::TestParamInfo<GrossCase> &info) { return CaseName({info.param.name}); });

// An empty sale is refused without a message, leaving one trace line.
TEST_F(TenderCheck, EmptySaleIsRefusedSilently) {
    EXPECT_FALSE(Check());
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join('|').toStdString();
    EXPECT_EQ(TenderMessages(), QStringList{"ABORT: Salesdtl is empty"});
    // The refusal comes before the customer limit is looked at.
    EXPECT_TRUE(limitChecks.isEmpty());
}

// A line still being entered is posted and counts.
TEST_F(TenderCheck, PendingLineIsPostedFirst) {
    till->AppendLine(QStringLiteral("P1"), 1, 4);
    EXPECT_TRUE(Check());
    // The test never posts the line itself, so browse state shows that the check did.
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

// A completed sale is refused through the sale module's own error.
TEST_F(TenderCheck, CompletedSaleIsReportedAsAnError) {
    till->PostCashSale({5.0});
    till->Complete();
    // Makes sure of the starting point: without the completed mark a refusal below would prove
    // nothing about completed sales.
    ASSERT_EQ(Header().FieldByName("SALES_COMPLETE")->AsString(), "T");

    EXPECT_FALSE(Check());

    EXPECT_EQ(script.Texts(), QStringList{"EPosError error raised, with message : Completed Sale\nEdit not allow"});
    ASSERT_FALSE(TenderMessages().isEmpty());
    // The message holds a line break and its first log entry ends there, so only the part before
    // the break is compared.
    EXPECT_EQ(TenderMessages().first(), "ERR: Completed Sale");
    EXPECT_TRUE(limitChecks.isEmpty());
}

// A sale takes the stock-order road only when order purchase is on and the line has a status text.
// On that road the net is recalculated only if the customer discount applies to orders; otherwise
// the check leaves it as it stands.
TEST_P(TenderCheckRecalc, StockOrdersKeepTheirNetUnlessTheCustomerDiscountApplies) {
    const RecalcCase &c = GetParam();
    settings.EnableOrderPurchase = c.enableOrderPurchase;
    settings.EnjoyCustDiscForOrder = c.enjoyCustDisc;
    till->AppendLine(QStringLiteral("P1"), 2, 6.25);
    Lines().FieldByName("SDTL_STATUSDESC")->SetAsString(c.statusDesc);
    Lines().Post();
    till->TotalFromLines();
    // Zeroed after the totals are made, so that a net of 12.5 afterwards can come only from the
    // check's own recalculation.
    Header().FieldByName("SALES_NETSALES")->SetAsFloat(0);
    Header().FieldByName("SALES_CUSTOMERID")->SetAsString(QStringLiteral("M0001"));

    EXPECT_TRUE(Check());

    EXPECT_EQ(TenderMessages(), c.trace);
    EXPECT_EQ(discountableUpdates, c.recalculated ? 1 : 0);
    // Two pieces at 6.25 make 12.5 when recalculated; the zero set above stays when the step is
    // left out.
    EXPECT_DOUBLE_EQ(Net(), c.recalculated ? 12.5 : 0.0);
    // The customer's limit is checked either way.
    EXPECT_EQ(limitChecks, QStringList{"M0001"});
}

// The second and third cases each meet just one half of the stock-order condition, status text or
// setting, and so must trace as ordinary sales. The last case runs the same steps as those, but
// logs them under "STOCK ORDER"; its limit check keeps the "SALES" prefix.
INSTANTIATE_TEST_SUITE_P(
    Sales, TenderCheckRecalc,
    ::testing::Values(
        RecalcCase{"OrdinarySale", false, false, "", kSalesRecalc, true},
        RecalcCase{"StatusTextWithoutOrderPurchase", false, true, "ORDER 12", kSalesRecalc, true},
        RecalcCase{"OrderPurchaseOnOrdinarySale", true, false, "", kSalesRecalc, true},
        RecalcCase{"StockOrderWithoutCustomerDiscount", true, false, "ORDER 12", {"SALES: chkCustSalesLimit"}, false},
        RecalcCase{"StockOrderWithCustomerDiscount",
                   true,
                   true,
                   "ORDER 12",
                   {"STOCK ORDER: UpdateSalesDiscountableAmt", "STOCK ORDER: UpdateNet",
                    "STOCK ORDER: CalcItemSubDiscount", "SALES: chkCustSalesLimit"},
                   true}),
    [](const ::testing::TestParamInfo<RecalcCase> &info) { return CaseName({info.param.name}); });

TEST_P(TenderCheckRaised, CustomerLimitRefusalIsReportedAndStopsTheTender) {
    const RaisedCase &c = GetParam();
    // The exception is thrown from inside the limit hook, so the check has to catch it and answer
    // false; if it escaped, the test itself would fail.
    customerLimit = c.raise;
    OneLine();

    EXPECT_FALSE(Check());

    EXPECT_EQ(script.Texts(), QStringList{c.shown});
    ASSERT_FALSE(TenderMessages().isEmpty());
    // The limit is checked after the recalculation, which may already have left lines in the log,
    // so the error is looked for at the end.
    EXPECT_EQ(TenderMessages().last(), c.logged);
    // No total line: the tender did not go on.
    for (const QString &line : TovLog()) EXPECT_FALSE(line.startsWith("TOTAL")) << line.toStdString();
}

// Three exception classes go through the same handler. The one raised by Abort() is reported like
// the others, with its class name and default text.
INSTANTIATE_TEST_SUITE_P(
    Errors, TenderCheckRaised,
    ::testing::Values(
        RaisedCase{"OverLimit",
                   [] { throw EPosError(QStringLiteral("Customer Sales Exceed Limit 500.00 System Abort !")); },
                   "EPosError error raised, with message : Customer Sales Exceed Limit 500.00 System Abort !",
                   "ERR: Customer Sales Exceed Limit 500.00 System Abort !"},
        RaisedCase{"SilentAbortAfterItsMessage", [] { Abort(); },
                   "EAbort error raised, with message : Operation aborted", "ERR: Operation aborted"},
        RaisedCase{"DatabaseError", [] { throw EDatabaseError(QStringLiteral("lock conflict")); },
                   "EDatabaseError error raised, with message : lock conflict", "ERR: lock conflict"}),
    [](const ::testing::TestParamInfo<RaisedCase> &info) { return CaseName({info.param.name}); });

// A sale that passes leaves its total in the TOV log.
TEST_F(TenderCheck, PassingSaleLogsItsTotal) {
    settings.CurrencySymbol = QStringLiteral("RM");
    OneLine();

    EXPECT_TRUE(Check());

    // The symbol stands directly before the amount, with two decimals and no space.
    EXPECT_TRUE(TovLog().contains(QStringLiteral("TOTAL RM12.50"))) << TovLog().join('|').toStdString();
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join('|').toStdString();
}

// Serial numbers are validated only with online stock on: a serial item
// without its number stops the tender.
TEST_F(TenderCheck, MissingSerialNumberStopsTheTenderOnlyWithOnlineStock) {
    OneLine();
    // The row takes its store, counter and transaction number from the header, so it belongs to
    // the sale being checked.
    till->be->DBGavo.ExecSQL(
        QStringLiteral("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_STORE, SD_CTRNO, SD_TRANSNO, SD_TYPE, "
                       "SD_STK_SN, SD_TOTQTY) values ('LINK1', 1, ?, ?, ?, 'IT', 'T', 1)"),
        {Header().FieldByName("SALES_STORE")->AsString(), Header().FieldByName("SALES_CTRNO")->AsString(),
         Header().FieldByName("SALES_TRANSNO")->AsInteger()});

    settings.UseOnlineStock = false;
    EXPECT_TRUE(Check());
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join('|').toStdString();

    // Nothing but this setting changes between the two checks, so the different answer is due to
    // it alone. The single message counted below also belongs to the second check, as the first
    // left none.
    settings.UseOnlineStock = true;
    EXPECT_FALSE(Check());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "Serial Number Error !");
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
}
