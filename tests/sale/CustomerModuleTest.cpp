// The customer routines of the customer module on the demo home at a fixed
// clock (10 March 2026): loading a customer or card code with its boxes, the
// derived balance figures, code resolution, lockers and the GST reference
// number.
#include "support/SaleCoreFixture.h"

#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QDir>

#include <optional>

namespace {

// Checks the customer module by putting rows straight into the demo databases, calling one routine
// and comparing its datasets, derived figures and recorded message boxes. Loading resolves a card
// to its customer, applies the expiry rules, opens the customer and balance datasets and works out
// the figures, which can later be recalculated for the customer still loaded. Settings and rows
// must therefore be written before the load that depends on them. Loading and balance rules run
// from tables of cases; lockers, reference numbers, item lookups and the discount list have tests
// of their own.
const QString kFront = QStringLiteral("FRONT POS SETTING");
// Longer than any code column: no customer's, no card's.
const std::string kOverlongCode(300, 'C');
// A member card code longer than a customer code (20) but within a card's (40).
const char kLongCard[] = "MEMBERCARD-2026-0000000000001";

} // namespace

// The base fixture is constructed first, so its settings and databases are ready when the module
// is created from them.
class CustomerModule : public SaleCoreFixture {
protected:
    CustomerModule() { cust = std::make_unique<TdmFCustomer>(SysSettings()); }

    // Balances, lockers and reference numbers are reached through this database; customer, card
    // and discount master rows go in through App.
    TDatabase &Stk() { return be->dbGavStkData; }

    // A customer of its own: code, limit check and expiry, birthday, limit
    // period and type, prepaid flag.
    void Customer(const QString &code, const QString &checkDate, const QVariant &expire,
                  const QVariant &birthday = QVariant(), const QString &limitDay = "T", const QString &limitType = "N",
                  const QString &prepaid = "F", double limit = 0) {
        // An empty QVariant stores a null date, which means no expiry or no birthday. The default
        // limit type "N" is neither debt nor sales, so a customer made with the defaults gets no
        // balance figure.
        App("insert into MAS_CUSTOMER (M_CODE, M_DESC, M_CHECKDATE, M_EXPIRE, M_BIRTHDAY, M_LIMITDAY, "
            "M_LIMITTYPE, M_PREPAID, M_LIMIT) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {code, "CUSTOMER " + code, checkDate, expire, birthday, limitDay, limitType, prepaid, limit});
    }

    // Reads the current record as text, so the customer dataset must be open.
    QString Field(const char *name) { return cust->qryCustomer.FieldByName(QString::fromLatin1(name))->AsString(); }
    // Returns the raw value rather than a number, because several tests must tell a figure that
    // was left null from one worked out as zero.
    QVariant Figure(const char *name) { return cust->qryCustomer.FieldByName(QString::fromLatin1(name))->Value(); }
};

// ---------------------------------------------------------------- OpenCustomer

struct OpenCase {
    const char *name;
    // Only the pointer is kept, so the text must outlive the case; literals and the constants at
    // the top of the file do.
    const char *code;
    bool answer;
    const char *loaded;  // M_CODE of qryCustomer afterwards (answer true)
    const char *message; // the one box shown, or null for none
    // Settings: expiry prompt, CUSTOMER BALANCE OF DAY, birthday prompt.
    bool expiryPrompt = false;
    // The highest number of days left that still brings the warning: with 5, a card with five days
    // left warns and one with six does not.
    int balanceOfDay = 0;
    bool birthdayPrompt = false;
};

// GoogleTest finds this overload by name and prints the case name in its messages; without it the
// struct would appear as raw bytes.
void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.name; }

// Joins the fixture with the parameter, so each case gets a newly built module and its own
// settings.
class CustomerOpen : public CustomerModule, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(CustomerOpen, LoadsRefusesAndWarns) {
    const OpenCase &c = GetParam();
    Customer("LOW1", "t", QDate(2026, 3, 9));               // expired yesterday, check in lower case
    Customer("TODAY1", "T", QDate(2026, 3, 10));            // expires today
    Customer("SOON1", "T", QDate(2026, 3, 15));             // five days left
    Customer("SOON2", "T", QDate(2026, 3, 16));             // six days left
    Customer("PAST1", "F", QDate(2026, 3, 1));              // expiry not enforced
    Customer("BDAY1", "F", QVariant(), QDate(1980, 3, 25)); // birthday this month
    App("insert into MAS_CUSTOMER_SUB (M_SUBCODE, M_CODE) values ('GHOST01', 'NOBODY')");
    App("insert into MAS_CUSTOMER_SUB (M_SUBCODE, M_CODE) values (?, 'M001')", {QString::fromLatin1(kLongCard)});
    // The third decimal tests the rounding in the message: 1234.565 is shown as 1,234.57.
    Stk().ExecSQL("insert into SAL_CUSTOMER_BAL (CB_CODE, CB_EXPSALESAMT) values ('SOON1', 1234.565)");
    // All three settings are written in every case, even when off, so no result depends on what
    // the demo home contains.
    SysSettings().Paths.KelvIniFile->WriteBool(kFront, "PROMPT CUSTOMER EXPIRY DATE", c.expiryPrompt);
    SysSettings().Paths.KelvIniFile->WriteInteger(kFront, "CUSTOMER BALANCE OF DAY", c.balanceOfDay);
    SysSettings().Paths.KelvIniFile->WriteBool(kFront, "PROMPT CUSTOMER BIRTHDAY MONTH", c.birthdayPrompt);

    EXPECT_EQ(cust->OpenCustomer(c.code), c.answer);
    if (c.message) {
        // Stops here on a wrong count, since the lines below read the first message.
        ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join(" | ").toStdString();
        EXPECT_EQ(script.LastText(), QString::fromLatin1(c.message));
        EXPECT_EQ(script.messages[0].type, ui::MsgType::Information);
    } else {
        EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
    }
    if (c.answer) {
        ASSERT_TRUE(cust->qryCustomer.Active());
        EXPECT_EQ(Field("M_CODE"), c.loaded);
        ASSERT_TRUE(cust->qryCustBalance.Active());
    } else {
        // Nothing of a refused code stays loaded for the sale to pick up.
        EXPECT_FALSE(cust->qryCustomer.Active() && !cust->qryCustomer.IsEmpty());
    }
}

// Days are counted from the fixed clock, 10 March: the 15th gives 5, the 10th gives 0 and is not
// yet expired, and 1 March gives -9. PAST1 is past its date but its check is off, so it loads and
// only warns, as -9 lies below the limit of 0. LOW1 shows that a lower-case "t" enforces the check
// too. The birthday prompt looks at the month: 25 March matches although the day is the 10th.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerOpen,
    ::testing::Values(
        OpenCase{"CustomerCode", "M001", true, "M001", nullptr},
        OpenCase{"CardCode", "CARD0001", true, "M001", nullptr},
        OpenCase{"UnknownCode", "NO-SUCH", false, nullptr, nullptr},
        OpenCase{"CardOfMissingCustomer", "GHOST01", false, nullptr, nullptr},
        OpenCase{"QuoteInCodeIsJustText", "M001' or '1'='1", false, nullptr, nullptr},
        OpenCase{"CodeLongerThanAnyColumnIsUnknown", kOverlongCode.c_str(), false, nullptr, nullptr},
        OpenCase{"CardCodeLongerThanACustomerCode", kLongCard, true, "M001", nullptr},
        OpenCase{"ExpiredLowerCaseCheck", "LOW1", false, nullptr, "Membership Expired Since \"09/03/2026\""},
        OpenCase{"DemoExpiredMember", "X001", false, nullptr, "Membership Expired Since \"31/01/2025\""},
        OpenCase{"ExpiresTodayIsNotExpired", "TODAY1", true, "TODAY1", nullptr},
        OpenCase{"ExpiresTodayWarnsAtZeroDays", "TODAY1", true, "TODAY1",
                 "Membership will expire within 0 day(s) on 10/03/2026.\r\nPlease renew your membership\r\n"
                 "Expired Sales Amount = 0.00",
                 true, 0},
        OpenCase{"NearExpiryWithinDays", "SOON1", true, "SOON1",
                 "Membership will expire within 5 day(s) on 15/03/2026.\r\nPlease renew your membership\r\n"
                 "Expired Sales Amount = 1,234.57",
                 true, 5},
        OpenCase{"NearExpiryOneDayTooFar", "SOON2", true, "SOON2", nullptr, true, 5},
        OpenCase{"NearExpiryPromptOff", "SOON1", true, "SOON1", nullptr, false, 5},
        OpenCase{"PastExpiryNotEnforcedWarnsNegative", "PAST1", true, "PAST1",
                 "Membership will expire within -9 day(s) on 01/03/2026.\r\nPlease renew your membership\r\n"
                 "Expired Sales Amount = 0.00",
                 true, 0},
        OpenCase{"BirthdayMonth", "BDAY1", true, "BDAY1", "Customer Birthday Month", false, 0, true},
        OpenCase{"BirthdayMonthPromptOff", "BDAY1", true, "BDAY1", nullptr},
        OpenCase{"BirthdayInAnotherMonth", "M001", true, "M001", nullptr, false, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerModule, ExpiryAndBirthdayTextsComeFromTheSettings) {
    // Expires in two days, within the 30 set below, and has its birthday this month, so both
    // prompts apply to one load.
    Customer("BOTH1", "T", QDate(2026, 3, 12), QDate(1975, 3, 1));
    SysSettings().Paths.KelvIniFile->WriteBool(kFront, "PROMPT CUSTOMER EXPIRY DATE", true);
    SysSettings().Paths.KelvIniFile->WriteInteger(kFront, "CUSTOMER BALANCE OF DAY", 30);
    SysSettings().Paths.KelvIniFile->WriteString(kFront, "CUSTOMER EXPIRE MESSAGE", "Renew at the counter");
    SysSettings().Paths.KelvIniFile->WriteBool(kFront, "PROMPT CUSTOMER BIRTHDAY MONTH", true);
    SysSettings().Paths.KelvIniFile->WriteString(kFront, "PROMPT CUSTOMER BIRTHDAY MONTH MESSAGE", "Happy birthday!");
    ASSERT_TRUE(cust->OpenCustomer("BOTH1"));
    // The expiry box comes before the birthday box. The configured text replaces just the middle
    // line; the line with the days and the one with the expired amount stay.
    EXPECT_EQ(script.Texts(), QStringList({"Membership will expire within 2 day(s) on 12/03/2026.\r\n"
                                           "Renew at the counter\r\nExpired Sales Amount = 0.00",
                                           "Happy birthday!"}));
}

TEST_F(CustomerModule, ExpiryFollowsTheClock) {
    // The demo member M001 runs until the end of 2030.
    Clock::Set(QDateTime(QDate(2030, 12, 31), QTime(23, 59)));
    // The last day counts in full, down to its last minute.
    EXPECT_TRUE(cust->OpenCustomer("M001"));
    Clock::Set(QDateTime(QDate(2031, 1, 1), QTime(0, 0)));
    // One minute later the same member is refused. Asking by card shows that the check is made on
    // the customer behind the card.
    EXPECT_FALSE(cust->OpenCustomer("CARD0001"));
    EXPECT_EQ(script.LastText(), "Membership Expired Since \"31/12/2030\"");
}

TEST_F(CustomerModule, DemoCustomersCarryTheirFigures) {
    ASSERT_TRUE(cust->OpenCustomer("S001")); // monthly sales limit 500, 480 sold
    // 500 minus 480 leaves 20. The debt is zero rather than null, because a sales limit sets that
    // figure as well.
    EXPECT_EQ(Figure("Balance").toDouble(), 20.0);
    EXPECT_EQ(Figure("DebtAmt").toDouble(), 0.0);
    ASSERT_TRUE(cust->OpenCustomer("P001"));
    EXPECT_EQ(Figure("PrepaidAmt").toDouble(), 200.0);
    ASSERT_TRUE(cust->OpenCustomer("T001"));
    EXPECT_EQ(Figure("Point").toDouble(), 500.0);
    ASSERT_TRUE(cust->OpenCustomer("M001"));
    EXPECT_EQ(Field("M_PRICELEVEL"), "2");
    EXPECT_EQ(Figure("Point").toDouble(), 120.0);
    EXPECT_EQ(cust->qryCustomer.FieldByName("M_DISCOUNT")->AsFloat(), 10.0);
    EXPECT_EQ(cust->qryCustBalance.FieldByName("CB_CODE")->AsString(), "M001");
    // A customer loaded after another starts from its own figures.
    EXPECT_TRUE(Figure("Balance").isNull());
}

// ---------------------------------------------------------------- balances

struct BalanceCase {
    const char *name;
    // Period D, M, Y or T picks the day, month, year or total column of the balance row; type D
    // measures debt and S measures sales. The prepaid flag decides whether the prepaid amount is
    // shown or set to zero.
    const char *period, *type, *prepaid;
    std::optional<double> balance, debt, prepaidAmt; // empty: left untouched
};

void PrintTo(const BalanceCase &c, std::ostream *os) { *os << c.name; }

class CustomerBalance : public CustomerModule, public ::testing::WithParamInterface<BalanceCase> {};

// Each case uses the same limit of 1000 and the same balance row, so a difference in the result
// comes from the three codes alone.
TEST_P(CustomerBalance, FiguresByPeriodAndLimitType) {
    const BalanceCase &c = GetParam();
    Customer("BAL1", "F", QVariant(), QVariant(), c.period, c.type, c.prepaid, 1000);
    // Every column has a different value, so a result shows which one was read: a balance of 980
    // can only come from the month's debt of 20. The totals 40.005 and 55.555 carry a third
    // decimal to test rounding.
    Stk().ExecSQL("insert into SAL_CUSTOMER_BAL (CB_CODE, CB_DEBTAMT, CB_MDEBTAMT, CB_YDEBTAMT, CB_TDEBTAMT, "
                  "CB_SALESAMT, CB_MSALESAMT, CB_YSALESAMT, CB_TSALESAMT, CB_TPREPAIDAMT, CB_PREPAIDAMT, CB_TPOINT, "
                  "CB_POINT) values ('BAL1', 10, 20, 30, 40.005, 100, 200, 300, 400, 55.555, 11, 77, 3)");
    ASSERT_TRUE(cust->OpenCustomer("BAL1"));
    // An empty expectation demands null, so a figure wrongly set to zero fails instead of passing
    // as equal.
    auto expect = [&](const char *field, const std::optional<double> &want) {
        const QVariant have = Figure(field);
        if (want) {
            EXPECT_FALSE(have.isNull()) << field;
            EXPECT_DOUBLE_EQ(have.toDouble(), *want) << field;
        } else {
            EXPECT_TRUE(have.isNull()) << field << " = " << have.toString().toStdString();
        }
    };
    expect("Balance", c.balance);
    expect("DebtAmt", c.debt);
    expect("PrepaidAmt", c.prepaidAmt);
    expect("Point", 77.0); // always the total points
    // This figure stays null after a load, until SetPointAvail gives it a value.
    EXPECT_TRUE(Figure("PointAvail").isNull());
}

// TotalDebtRounded shows the order of rounding: 1000 minus 40.005 is 959.995, which rounds to
// 960.00, while subtracting the rounded 40.01 would give 959.99. Prepaid comes from the total
// column, 55.555 rounded to 55.56, whatever the valid period. A limit type other than D or S
// leaves balance and debt null but still sets prepaid; an unknown or blank period leaves all three
// null, and the points are filled even then.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerBalance,
    ::testing::Values(BalanceCase{"DayDebt", "D", "D", "F", 990.0, 10.0, 0.0},
                      BalanceCase{"MonthDebt", "M", "D", "F", 980.0, 20.0, 0.0},
                      BalanceCase{"YearDebt", "Y", "D", "T", 970.0, 30.0, 55.56},
                      BalanceCase{"TotalDebtRounded", "T", "D", "F", 960.0, 40.01, 0.0},
                      BalanceCase{"DaySales", "D", "S", "F", 900.0, 0.0, 0.0},
                      BalanceCase{"MonthSales", "M", "S", "F", 800.0, 0.0, 0.0},
                      BalanceCase{"YearSales", "Y", "S", "F", 700.0, 0.0, 0.0},
                      BalanceCase{"TotalSalesPrepaid", "T", "S", "T", 600.0, 0.0, 55.56},
                      BalanceCase{"LowerCaseCodes", "m", "s", "t", 800.0, 0.0, 55.56},
                      BalanceCase{"OtherLimitTypeKeepsBalance", "M", "N", "T", std::nullopt, std::nullopt, 55.56},
                      BalanceCase{"OtherLimitTypeNotPrepaid", "D", "X", "F", std::nullopt, std::nullopt, 0.0},
                      BalanceCase{"WeekPeriodLeavesAll", "W", "D", "T", std::nullopt, std::nullopt, std::nullopt},
                      BalanceCase{"BlankPeriodLeavesAll", "", "S", "T", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerModule, RecalculationReadsTheBalanceRowAgain) {
    ASSERT_TRUE(cust->OpenCustomer("S001"));
    EXPECT_EQ(Figure("Balance").toDouble(), 20.0);
    // A concluded sale adds to the balance row; tender then recalculates.
    Stk().ExecSQL("update SAL_CUSTOMER_BAL set CB_MSALESAMT = CB_MSALESAMT + 15.5, CB_TPOINT = 9 "
                  "where CB_CODE = 'S001'");
    // The update above went past the open dataset, so the row has to be read again: 480 plus 15.5
    // is 495.5, and 500 minus that leaves 4.5.
    cust->CalcCustomerBalance();
    EXPECT_EQ(Figure("Balance").toDouble(), 4.5);
    EXPECT_EQ(Figure("Point").toDouble(), 9.0);
    EXPECT_EQ(cust->qryCustBalance.FieldByName("CB_MSALESAMT")->AsFloat(), 495.5);

    // Sets this one figure on the loaded customer and leaves the others alone, which the unchanged
    // balance shows.
    cust->SetPointAvail(7.5);
    EXPECT_EQ(Figure("PointAvail").toDouble(), 7.5);
    EXPECT_EQ(Figure("Balance").toDouble(), 4.5);
    cust->CloseCustomerTables();
    EXPECT_FALSE(cust->qryCustomer.Active());
    EXPECT_FALSE(cust->qryCustBalance.Active());
}

TEST_F(CustomerModule, SelectByCodeLeavesTheCallerToOpen) {
    ASSERT_TRUE(cust->OpenCustomer("S001"));
    // Closes the dataset and points both queries at the new code without opening them or checking
    // expiry.
    cust->SelectCustomerByCode("P001");
    EXPECT_FALSE(cust->qryCustomer.Active());
    // Both datasets are opened before the recalculation, which works on the customer loaded in
    // them.
    cust->qryCustomer.Open();
    cust->qryCustBalance.Open();
    EXPECT_EQ(Field("M_CODE"), "P001");
    EXPECT_EQ(cust->qryCustBalance.FieldByName("CB_TPREPAIDAMT")->AsFloat(), 200.0);
    EXPECT_TRUE(Figure("Balance").isNull()); // not S001's
    // Opening alone derives nothing; the figures appear with this call.
    cust->CalcCustomerBalance();
    EXPECT_EQ(Figure("PrepaidAmt").toDouble(), 200.0);
}

// ---------------------------------------------------------------- codes

TEST_F(CustomerModule, ResolveCustomerCode) {
    // A card whose customer does not exist: it is found in the card table, but must be refused
    // like an unknown code.
    App("insert into MAS_CUSTOMER_SUB (M_SUBCODE, M_CODE) values ('GHOST01', 'NOBODY')");
    App("insert into MAS_CUSTOMER_SUB (M_SUBCODE, M_CODE) values (?, 'M001')", {QString::fromLatin1(kLongCard)});
    // 4 characters and 296 blanks make 300, longer than any code column, yet the code is still
    // found. Declared before the cases because they keep a pointer into it.
    const std::string blanksAfter = "M001" + std::string(296, ' ');
    struct Case {
        const char *code;
        bool answer;
        // The text in the variable after the call. A card code is replaced by its customer's code;
        // a refused code stays as it was, and so does one that already names a customer, trailing
        // blanks included.
        const char *after;
    };
    const Case cases[] = {
        {"M001", true, "M001"},
        {"CARD0001", true, "M001"},
        {"NO-SUCH", false, "NO-SUCH"},
        {"GHOST01", false, "GHOST01"},
        {"x' or '1'='1", false, "x' or '1'='1"},
        {kOverlongCode.c_str(), false, kOverlongCode.c_str()},
        {kLongCard, true, "M001"},
        // Blanks after a code count no more than the database counts them.
        {blanksAfter.c_str(), true, blanksAfter.c_str()},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, since the routine writes its answer back into the variable.
        QString code = c.code;
        EXPECT_EQ(cust->ResolveCustomerCode(code), c.answer) << c.code;
        EXPECT_EQ(code, c.after) << c.code;
    }
    // Resolving stays silent even for unknown codes; telling the user is left to the caller.
    EXPECT_TRUE(script.messages.empty());
}

// ---------------------------------------------------------------- services

TEST_F(CustomerModule, FreeingALocker) {
    // The locker starts as taken by sale 15, so each column has something to lose when it is
    // freed.
    Stk().ExecSQL("insert into POS_LOCKER (M_LOCKER, M_INUSE, M_STORE, M_CTRNO, M_TRANSNO) "
                  "values ('L07', 'T', 'S01', 'C01', '15')");
    cust->SetLockerInUse("L07", false, "", "", "");
    // Freed, the row reads "F", blank store, blank counter and "0": an empty transaction number is
    // stored as zero. In SQL a null in any part would make the whole joined text null, so this
    // also shows that the blanks are stored as empty text.
    EXPECT_EQ(Stk()
                  .SelectValue("select M_INUSE || '/' || M_STORE || '/' || M_CTRNO || '/' || M_TRANSNO "
                               "from POS_LOCKER where M_LOCKER = 'L07'")
                  .toString(),
              "F///0");
    // The same routine takes the locker again and overwrites all four columns.
    cust->SetLockerInUse("L07", true, "S01", "C02", "16");
    EXPECT_EQ(Stk()
                  .SelectValue("select M_INUSE || '/' || M_STORE || '/' || M_CTRNO || '/' || M_TRANSNO "
                               "from POS_LOCKER where M_LOCKER = 'L07'")
                  .toString(),
              "T/S01/C02/16");
}

TEST_F(CustomerModule, GstReferenceNumbers) {
    // Numbers are filled with zeros to ten digits, and each call stores the number it hands out,
    // so the second one continues from the first.
    EXPECT_EQ(cust->NextGstRefNo(), "0000000001");
    EXPECT_EQ(cust->NextGstRefNo(), "0000000002");
    // A stored number without leading zeros is read by its value: 41 becomes 42, which is returned
    // and stored as 0000000042.
    Stk().ExecSQL("update STK_REFERENCE set S_REFNO = '41' where S_STORE_FROM = 'GST-'");
    EXPECT_EQ(cust->NextGstRefNo(), "0000000042");
    EXPECT_EQ(Stk().SelectValue("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'GST-'").toString(),
              "0000000042");
    // Later calls update the one row instead of adding another.
    EXPECT_EQ(Stk().SelectValue("select count(*) from STK_REFERENCE where S_STORE_FROM = 'GST-'").toInt(), 1);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(CustomerModule, GstReferenceNumberThatCannotBeRaisedGivesNone) {
    // "A17" is not a number, so there is nothing to add one to.
    Stk().ExecSQL("insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values ('GST-', '0', 'A17')");
    EXPECT_EQ(cust->NextGstRefNo(), "");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    // Only the beginning is compared, as the rest of the text may give details of the failure.
    EXPECT_TRUE(script.LastText().startsWith("The GST reference number could not be taken"))
        << script.LastText().toStdString();
    // A failed attempt leaves the stored value untouched.
    EXPECT_EQ(Stk().SelectValue("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'GST-'").toString(), "A17");
}

TEST_F(CustomerModule, LookupTextsBindTheLevel) {
    cust->PrepareItemLookupQuery("1");
    cust->qryStocksdw.Open();
    // The expected count comes from a separate query over the same tables: prices of level 1 for a
    // quantity of 1 of 1.
    EXPECT_EQ(cust->qryStocksdw.RecordCount(),
              be->dbGavAppData
                  .SelectValue("select count(*) from MAS_STOCK s join MAS_STOCK_PRICE p on p.M_PLULINKID = "
                               "s.M_PLULINKID where p.M_LEVEL = '1' and p.M_QTY = 1 and p.M_OFQTY = 1")
                  .toInt());
    // The filter is added to the query text, so it has to begin with " and" and be set before the
    // query is prepared again.
    cust->ItemLookupFilter = " and Mas_Stock.M_DEPARTMENT = 'D02'";
    cust->PrepareItemLookupQuery("1");
    cust->qryStocksdw.Open();
    for (cust->qryStocksdw.First(); !cust->qryStocksdw.Eof(); cust->qryStocksdw.Next())
        EXPECT_EQ(cust->qryStocksdw.FieldByName("M_PRICE")->AsFloat() > 0, true);
    // Without this check an empty result would let the loop above pass without testing anything.
    EXPECT_GT(cust->qryStocksdw.RecordCount(), 0);

    cust->PrepareMultiBarcodeQuery("1");
    cust->qryMultipleBarcode.Open();
    // Exactly one extra bar code is expected at level 1, and it shows a price of 1.5.
    ASSERT_EQ(cust->qryMultipleBarcode.RecordCount(), 1);
    EXPECT_EQ(cust->qryMultipleBarcode.FieldByName("M_BARCODE")->AsString(), "9555000010999");
    EXPECT_EQ(cust->qryMultipleBarcode.FieldByName("M_PRICE")->AsFloat(), 1.5);

    cust->qryRedeemStk.Open();
    QStringList redeemable;
    for (cust->qryRedeemStk.First(); !cust->qryRedeemStk.Eof(); cust->qryRedeemStk.Next())
        redeemable << cust->qryRedeemStk.FieldByName("M_PLULINKID")->AsString();
    // Compared without sorting, so the order in which the query returns the items counts too.
    EXPECT_EQ(redeemable, QStringList({"1002-1002", "1004-1004"}));

    EXPECT_TRUE(cust->DiscountQueryText.contains(":Store"));
    // The store is already bound before any discount list is opened.
    EXPECT_EQ(cust->qryDisc.ParamByName("Store")->AsString(), "S01");
}

// What the sales screen does right after creating the module: the discount,
// group and bar-code lookups follow the item search method, the bar-code
// lookup takes the shop's column file, the small masters are open, and the
// discount list reads the logged-in store's discounts of the asked kind.
TEST_F(CustomerModule, CreationSetsTheLookupsAndOpensTheMasters) {
    TempDir folder;
    QDir().mkpath(folder.File("Setting"));
    // Each line holds a field, a width and a title, with "#9" standing for a tab. The blank line
    // and the quotes around the first title test that both are dropped while reading.
    folder.Write("Setting/SearchMultipleBarcode.txt", "M_BARCODE#9 15 #9\"BAR CODE\"\n\nM_DESC#9 30 #9DESCRIPTION\n");

    // The first argument turns partial search on or off and with it the default match: false gives
    // "B", and true gives "P" further down. The second is the folder that holds Setting.
    cust->DataModuleCreate(false, folder.Path());
    for (TLookupSpec *spec : {&cust->ldDiscount, &cust->ldItemGroup, &cust->ldMultipleBarcode}) {
        EXPECT_FALSE(spec->Settings.PartialSearch);
        EXPECT_EQ(spec->Settings.DefaultMatch, "B");
    }
    EXPECT_EQ(cust->ldMultipleBarcode.Settings.Selected,
              QStringList({"M_BARCODE\t15\tBAR CODE", "M_DESC\t30\tDESCRIPTION"}));
    // The list type is spelled out with the base class so that datasets of different classes can
    // share one loop.
    for (TDataSet *ds :
         std::initializer_list<TDataSet *>{&cust->tblMeasure, &cust->tblShift, &cust->TblMasPymt, &cust->tblUser})
        EXPECT_TRUE(ds->Active());

    // The "Apply All" button of the discount list marks every line.
    ASSERT_TRUE(cust->ldDiscountPct.Settings.OnUserButton1Click);
    EXPECT_EQ(cust->ldDiscountPct.Settings.UserButton1Caption, "&Apply All");
    // Cleared first, so the value found afterwards must come from the button's handler, which is
    // called without a sender.
    cust->ApplyAllItems = false;
    cust->ldDiscountPct.Settings.OnUserButton1Click(nullptr);
    EXPECT_TRUE(cust->ApplyAllItems);

    // A discount of another store is not offered; one of every store is.
    App("insert into MAS_DISCOUNT (M_CODE, M_DESC, M_STATUS, M_DISCOUNT_TYPE, M_DISCOUNT) "
        "values ('OTHER', 'ELSEWHERE', 'D', 'P', 15)");
    // OTHER fits the first request in status and type, so its link to store S99 is the one thing
    // that can keep it off the list.
    App("insert into MAS_DISCOUNT_STORE (M_DISCCODE, M_STORE) values ('OTHER', 'S99')");
    // Opens the list through the module and collects its codes. They are sorted, so the order of
    // the query is not tested, and the query stays open for the caller to read.
    auto listed = [this](const QStringList &statuses, const QString &type) {
        cust->OpenDiscountList(statuses, type);
        TQuery &disc = cust->qryDisc;
        QStringList codes;
        for (disc.First(); !disc.Eof(); disc.Next()) codes << disc.FieldByName("M_CODE")->AsString();
        codes.sort();
        return codes;
    };
    EXPECT_EQ(listed({"D"}, "P"), QStringList({"D10", "DOPEN"}));
    // Each list asks for its own statuses: none is left over from the one
    // before.
    EXPECT_EQ(listed({"D", "P", "C"}, "P"), QStringList({"D10", "DOPEN", "PWD20", "SC20"}));
    EXPECT_EQ(listed({"S"}, "A"), QStringList({"SA5"}));
    // SA5 is the only row, so the query still stands on it after the walk; its amount is displayed
    // with two decimals.
    EXPECT_EQ(cust->qryDisc.FieldByName("M_DISCOUNT")->DisplayText(), "5.00");

    // Without a column file the bar-code lookup keeps its own columns, and
    // partial match is the default search.
    cust.reset();
    // The first module is released before this one is made, so its settings cannot carry over.
    cust = std::make_unique<TdmFCustomer>(SysSettings());
    cust->DataModuleCreate(true, QString());
    // An empty selection means that no columns were taken from a file.
    EXPECT_TRUE(cust->ldMultipleBarcode.Settings.Selected.isEmpty());
    EXPECT_TRUE(cust->ldDiscount.Settings.PartialSearch);
    EXPECT_EQ(cust->ldDiscount.Settings.DefaultMatch, "P");
}
