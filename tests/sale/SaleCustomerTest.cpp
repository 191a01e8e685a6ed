// The customer on the sale: copying the customer onto the header, the level
// change it brings, the sales-limit check and the purchase-with-purchase
// guard, on the demo catalogue and customers (M001: level 2, 10 %; card
// CARD0001 for M001) and on customers made per case.
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"

#include <cmath>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50 at level 1, 1.40 at level 2
const QString kBread = QStringLiteral("9555000010029"); // 3.20 at level 1, 3.00 at level 2

} // namespace

class SaleCustomer : public SaleCoreFixture {
protected:
    TField *H(const char *f) { return dm->tblSales.FieldByName(f); }
    QString HS(const char *f) { return H(f)->AsString(); }
    TDatabase &App() { return be->dbGavAppData; }
    TDatabase &Stk() { return be->dbGavStkData; }

    // A customer of the test's own, at level 1 unless told.
    void AddCustomer(const QString &code, double discount, const QString &limitType = "N",
                     const QString &limitDay = "T", double limit = 0, const QString &level = "1") {
        App().ExecSQL("insert into MAS_CUSTOMER (M_CODE, M_DESC, M_PRICELEVEL, M_DISCOUNT, M_LIMIT, M_LIMITDAY, "
                      "M_LIMITTYPE, M_PREPAID, M_CHECKDATE, M_ACTIVE) values (?, ?, ?, ?, ?, ?, ?, 'F', 'F', 'T')",
                      {code, "CUSTOMER " + code, level, discount, limit, limitDay, limitType});
    }
    void AddBalance(const QString &code, double day, double month, double year, double total) {
        Stk().ExecSQL("insert into SAL_CUSTOMER_BAL (CB_CODE, CB_SALESAMT, CB_MSALESAMT, CB_YSALESAMT, CB_TSALESAMT) "
                      "values (?, ?, ?, ?, ?)",
                      {code, day, month, year, total});
    }
    QStringList LinePrices() {
        QStringList prices;
        TDataSet &l = dm->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next())
            prices << QString::number(l.FieldByName("SDTL_SELLPRICE")->AsFloat(), 'f', 2);
        return prices;
    }
};

// ---------------------------------------------------------------- the customer on the header

TEST_F(SaleCustomer, AMemberWithItsOwnLevelIsCopiedOntoTheHeaderAndRepricesTheLines) {
    Start();
    Sell(kWater, 2);
    Sell(kBread);
    dm->SetSaleCustomer("M001");
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "M001");
    EXPECT_EQ(HS("SALES_CUSTOMERDESC"), "ALICE TAN");
    EXPECT_EQ(HS("SALES_CUSTOMERADD1"), "12 JALAN MAWAR");
    EXPECT_EQ(HS("SALES_CUSTOMERADD3"), "50000 KUALA LUMPUR");
    EXPECT_EQ(HS("SALES_CUSTOMERADD4"), "");
    EXPECT_EQ(HS("SALES_CUSTOMERTEL"), "03-1234567");
    EXPECT_EQ(HS("SALES_PRICELVL"), "2");
    EXPECT_EQ(LinePrices(), QStringList({"1.40", "3.00"}));
    EXPECT_EQ(H("SALES_GROSS")->AsCurrency(), Currency::FromDouble(5.80));
    EXPECT_EQ(H("SALES_SUBTOTALDISCPCN")->AsFloat(), 10.0);
    EXPECT_EQ(HS("SALES_DISCCODE"), "10%");
    EXPECT_EQ(HS("SALES_DISCDESC"), "Cust. Discount 10%");
    EXPECT_EQ(HS("SALES_SUBDISCTYPE"), "DP");
}

// The member chosen on the empty sale: its 10 % follows the lines as they
// are sold and taken off, so that the net is what the tender will charge
// (this till runs without taxes). Two waters at 1.40 and a bread at 3.00:
// 0.58 off 5.80, net 5.22; without the bread 0.28 off 2.80, net 2.52.
TEST_F(SaleCustomer, AMembersDiscountFollowsTheLinesAsTheyAreSold) {
    Start();
    dm->SetSaleCustomer("M001");
    Sell(kWater, 2);
    Sell(kBread);
    EXPECT_EQ(H("SALES_DISCOUNTABLEAMT")->AsCurrency(), Currency::FromDouble(5.80));
    EXPECT_EQ(H("SALES_SUBTOTALDISCMNY")->AsCurrency(), Currency::FromDouble(0.58));
    EXPECT_EQ(H("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(5.22));
    EXPECT_EQ(dm->TblSalesDtl.FieldByName("SDTL_PLUNO")->AsString(), "1002") << "the sold line stays current";

    dm->TblSalesDtl.Delete();
    EXPECT_EQ(H("SALES_SUBTOTALDISCMNY")->AsCurrency(), Currency::FromDouble(0.28));
    EXPECT_EQ(H("SALES_NETSALES")->AsCurrency(), Currency::FromDouble(2.52));
}

TEST_F(SaleCustomer, ACardCodeBringsItsMember) {
    Start();
    dm->SetSaleCustomer("CARD0001");
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "M001");
    EXPECT_EQ(HS("SALES_PRICELVL"), "2");
}

TEST_F(SaleCustomer, TheSameLevelAgainDoesNotRepriceTheLines) {
    Start();
    Sell(kWater);
    dm->SetSaleCustomer("M001");
    ASSERT_EQ(LinePrices(), QStringList({"1.40"}));
    // A new price at the member's level would show on any re-priced line.
    App().ExecSQL("update MAS_STOCK_PRICE set M_PRICE = 9.99 where M_PLULINKID = '1001-1001' and M_LEVEL = '2'");
    dm->SetSaleCustomer("M001");
    EXPECT_EQ(LinePrices(), QStringList({"1.40"}));
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "M001");
}

TEST_F(SaleCustomer, AnUnknownCodeTakesTheCustomerOffAndRestoresTheStoreLevel) {
    Start();
    Sell(kWater);
    dm->SetSaleCustomer("M001");
    ASSERT_EQ(HS("SALES_PRICELVL"), "2");
    dm->SetSaleCustomer("NOBODY");
    EXPECT_EQ(HS("SALES_PRICELVL"), "1");
    EXPECT_EQ(LinePrices(), QStringList({"1.50"}));
    for (const char *f : {"SALES_CUSTOMERID", "SALES_CUSTOMERDESC", "SALES_CUSTOMERADD1", "SALES_CUSTOMERTEL",
                          "SALES_DISCCODE", "SALES_DISCDESC", "SALES_SUBDISCTYPE"})
        EXPECT_EQ(HS(f), "") << f;
    EXPECT_EQ(H("SALES_SUBTOTALDISCPCN")->AsFloat(), 0.0);
}

struct DiscountCase {
    const char *name;
    double discount;
    const char *code;
    const char *desc;
};
void PrintTo(const DiscountCase &c, std::ostream *os) { *os << c.name; }

class CustomerDiscount : public SaleCustomer, public ::testing::WithParamInterface<DiscountCase> {};

TEST_P(CustomerDiscount, IsWrittenAsThePercentInItsShortestForm) {
    const DiscountCase &c = GetParam();
    AddCustomer("D1", c.discount);
    Start();
    Sell(kBread);
    dm->SetSaleCustomer("D1");
    EXPECT_EQ(HS("SALES_DISCCODE"), c.code);
    EXPECT_EQ(HS("SALES_DISCDESC"), c.desc);
    EXPECT_EQ(HS("SALES_SUBDISCTYPE"), "DP") << "also for no discount";
    EXPECT_EQ(H("SALES_SUBTOTALDISCPCN")->AsFloat(), c.discount);
    EXPECT_EQ(HS("SALES_PRICELVL"), "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomerDiscount,
                         ::testing::Values(DiscountCase{"Fraction", 12.5, "12.5%", "Cust. Discount 12.5%"},
                                           DiscountCase{"Zero", 0, "0%", "Cust. Discount 0%"},
                                           DiscountCase{"Whole", 10, "10%", "Cust. Discount 10%"},
                                           // Longer than the header's columns: cut, so the sale can still be written.
                                           DiscountCase{"TooLongForTheColumns", 12.345, "12.345",
                                                        "Cust. Discount 12.34"}),
                         [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

// ---------------------------------------------------------------- the sales limit

struct LimitCase {
    const char *name;
    const char *type;
    const char *day;
    double base;  // the period's sales the limit is set above
    double delta; // the limit less the sale amount and base
    double discount;
    bool refused;
    bool unknownPeriod; // its message comes first
};
void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class SalesLimit : public SaleCustomer, public ::testing::WithParamInterface<LimitCase> {
protected:
    // The period sales of every limit customer: day 10, month 100, year
    // 1000, total 5000.
    static constexpr double kDay = 10, kMonth = 100, kYear = 1000, kTotal = 5000;
    // What the check compares with the limit: the sale's gross, tax and
    // premium less the customer's discount on the discountable amount.
    double SaleAmount(double discount) {
        auto r = [](double v) { return std::round(v * 100) / 100; };
        return r(H("SALES_GROSS")->AsFloat()) + r(H("SALES_TAXAMT")->AsFloat()) + r(H("SALES_PREMIUM")->AsFloat()) -
               r(H("SALES_DISCOUNTABLEAMT")->AsFloat() * discount / 100);
    }
};

TEST_P(SalesLimit, ComparesTheSaleWithWhatIsLeftOfThePeriodsLimit) {
    const LimitCase &c = GetParam();
    Start();
    Sell(kWater, 3);
    Sell(kBread);
    const double amount = SaleAmount(c.discount);
    ASSERT_GT(amount, 7.0);
    const double limit = amount + c.base + c.delta;
    AddCustomer("L1", c.discount, c.type, c.day, limit);
    AddBalance("L1", kDay, kMonth, kYear, kTotal);
    const QString levelBefore = HS("SALES_PRICELVL");
    const Currency grossBefore = H("SALES_GROSS")->AsCurrency();

    if (!c.refused) {
        EXPECT_NO_THROW(dm->CheckCustomerSalesLimit("L1"));
        EXPECT_EQ(script.messages.size(), c.unknownPeriod ? 1u : 0u) << script.Texts().join("|").toStdString();
        return;
    }
    EXPECT_THROW(dm->CheckCustomerSalesLimit("L1"), EAbort);
    QStringList expected;
    if (c.unknownPeriod) expected << QStringLiteral("Unknow \"%1\" Parameter !").arg(QString::fromLatin1(c.day));
    const double left = limit - (c.unknownPeriod || QString::fromLatin1(c.day).isEmpty() ? kTotal : c.base);
    expected << "Customer Sales Exceed Limit " + QString::number(left, 'f', 2) + "\r\nSystem Abort !";
    EXPECT_EQ(script.Texts(), expected);
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Warning);
    // The sale is as it was.
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "");
    EXPECT_EQ(HS("SALES_PRICELVL"), levelBefore);
    EXPECT_EQ(H("SALES_GROSS")->AsCurrency(), grossBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SalesLimit,
    ::testing::Values(LimitCase{"MonthEqualPasses", "S", "M", 100, 0, 0, false, false},
                      LimitCase{"MonthOneCentOverRefused", "S", "M", 100, -0.01, 0, true, false},
                      LimitCase{"DayColumn", "S", "d", 10, 0, 0, false, false},
                      LimitCase{"DayOneCentOver", "S", "D", 10, -0.01, 0, true, false},
                      LimitCase{"YearOneCentOver", "S", "Y", 1000, -0.01, 0, true, false},
                      LimitCase{"TotalEqualPasses", "S", "T", 5000, 0, 0, false, false},
                      LimitCase{"LowerCaseSalesType", "s", "M", 100, -0.01, 0, true, false},
                      // No period: the total sales, the strictest of the columns.
                      LimitCase{"BlankPeriodUsesTheTotal", "S", "", 100, 0, 0, true, false},
                      LimitCase{"BlankPeriodEqualToTheTotalPasses", "S", "", 5000, 0, 0, false, false},
                      LimitCase{"UnknownPeriodRefusedAfterItsMessage", "S", "W", 5000, -0.01, 0, true, true},
                      LimitCase{"UnknownPeriodEqualPassesAfterItsMessage", "S", "W", 5000, 0, 0, false, true},
                      LimitCase{"DiscountLowersTheSaleAmount", "S", "M", 100, 0, 10, false, false},
                      LimitCase{"DebtLimitIsNotChecked", "D", "M", 100, -50, 0, false, false},
                      LimitCase{"NoLimitTypeIsNotChecked", "N", "M", 100, -50, 0, false, false}),
    [](const auto &info) { return CaseName({QString::fromLatin1(info.param.name)}); });

TEST_F(SaleCustomer, ASaleWithoutLinesIsNeverRefused) {
    AddCustomer("L0", 0, "S", "T", 0);
    AddBalance("L0", 0, 0, 0, 999);
    Start();
    EXPECT_NO_THROW(dm->CheckCustomerSalesLimit("L0"));
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(SaleCustomer, TheCheckTestsTheCustomerBeingChosenAndLeavesTheLoadedOne) {
    // A generous customer is loaded; the one being chosen is over its limit.
    AddCustomer("BIG", 0, "S", "T", 100000);
    AddCustomer("TIGHT", 0, "S", "T", 1);
    AddBalance("TIGHT", 0, 0, 0, 0);
    Start();
    Sell(kBread);
    dm->SetSaleCustomer("BIG");
    ASSERT_EQ(cust->qryCustomer.FieldByName("M_CODE")->AsString(), "BIG");
    script.Clear();
    EXPECT_THROW(dm->CheckCustomerSalesLimit("TIGHT"), EAbort);
    EXPECT_TRUE(script.LastText().startsWith("Customer Sales Exceed Limit 1.00")) << script.LastText().toStdString();
    EXPECT_EQ(cust->qryCustomer.FieldByName("M_CODE")->AsString(), "BIG");
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "BIG");
    // And the other way round: the loaded customer over its limit does not
    // stop a customer who is not.
    EXPECT_NO_THROW(dm->CheckCustomerSalesLimit("BIG"));
}

TEST_F(SaleCustomer, SelectingARefusedCustomerLeavesTheSaleAsItWas) {
    AddCustomer("TIGHT", 5, "S", "T", 1, "2");
    AddBalance("TIGHT", 0, 0, 0, 0);
    Start();
    Sell(kWater);
    views.OnSelectCustomerForm = [] { return std::optional<QString>("TIGHT"); };
    EXPECT_THROW(dm->SelectSaleCustomer(false), EAbort);
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "");
    EXPECT_EQ(HS("SALES_PRICELVL"), "1");
    EXPECT_EQ(LinePrices(), QStringList({"1.50"}));
    EXPECT_EQ(H("SALES_SUBTOTALDISCPCN")->AsFloat(), 0.0);
}

// A code typed or scanned longer than the code column is no customer's: the
// sale goes on as for any unknown code, with no database message; a member
// card code longer than a customer code still brings its member.
TEST_F(SaleCustomer, ACodeLongerThanTheColumnIsAnUnknownCustomer) {
    App().ExecSQL("insert into MAS_CUSTOMER_SUB (M_SUBCODE, M_CODE) values (?, 'M001')",
                  {QStringLiteral("MEMBERCARD-2026-0000000000001")});
    Start();
    Sell(kWater);
    dm->SetSaleCustomer("M001");
    ASSERT_EQ(HS("SALES_PRICELVL"), "2");
    views.OnSelectCustomerForm = [] { return std::optional<QString>(QString(300, QLatin1Char('7'))); };
    EXPECT_NO_THROW(dm->SelectSaleCustomer(false));
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "");
    EXPECT_EQ(HS("SALES_PRICELVL"), "1");
    EXPECT_EQ(LinePrices(), QStringList({"1.50"}));

    views.OnSelectCustomerForm = [] { return std::optional<QString>("MEMBERCARD-2026-0000000000001"); };
    EXPECT_NO_THROW(dm->SelectSaleCustomer(false));
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "M001");
    EXPECT_EQ(LinePrices(), QStringList({"1.40"}));
}

TEST_F(SaleCustomer, SelectingPutsThePickedCustomerOnTheSale) {
    Start();
    int asked = 0;
    views.OnSelectCustomerForm = [&asked] {
        ++asked;
        return std::optional<QString>(" M001 ");
    };
    dm->SelectSaleCustomer(false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "M001");
    // A cancelled form changes nothing.
    views.OnSelectCustomerForm = [] { return std::optional<QString>(); };
    dm->SelectSaleCustomer(false);
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "M001");
}

TEST_F(SaleCustomer, OnLinePrintingWithLinesOrAPaymentKeepsTheCustomer) {
    Start();
    int asked = 0;
    views.OnSelectCustomerForm = [&asked] {
        ++asked;
        return std::optional<QString>("M001");
    };
    Sell(kWater);
    dm->SelectSaleCustomer(true);
    EXPECT_EQ(script.LastText(), "Operation not Supported for On-Line Printing");
    Pay(1.0);
    dm->SelectSaleCustomer(false);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(HS("SALES_CUSTOMERID"), "");
}

// ---------------------------------------------------------------- purchase with purchase

TEST_F(SaleCustomer, PurchaseWithPurchaseModeLetsOnlyWithPurchaseLinesPass) {
    Start();
    Sell(kWater);
    bool mode = false;
    views.OnPurchaseWithPurchaseOn = [&mode] { return mode; };
    EXPECT_TRUE(dm->AllowedInPwpMode(false, false, "Not allowed", true)) << "mode off";

    mode = true;
    EXPECT_TRUE(dm->AllowedInPwpMode(true, true, "Not allowed", true)) << "given as with-purchase";
    // An ordinary line: refused with its message, aborting when asked.
    EXPECT_FALSE(dm->AllowedInPwpMode(true, false, "Not allowed", false));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages.back().text, "Not allowed");
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    EXPECT_THROW(dm->AllowedInPwpMode(false, true, "", true), EAbort) << "the current line is ordinary";
    EXPECT_EQ(script.messages.size(), 1u) << "no message: refused silently";

    // The current line marked with-purchase passes.
    dm->TblSalesDtl.Edit();
    dm->TblSalesDtl.FieldByName("SDTL_WITHPURCHASE")->SetAsString("T");
    dm->TblSalesDtl.Post();
    EXPECT_TRUE(dm->AllowedInPwpMode(false, false, "Not allowed", true));
}
