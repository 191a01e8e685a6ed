// One sale read back for the 80-column templates, on the demo till's
// embedded database: the loan-return and deposit state, the payments of the
// visit, the sums the variables show, the calculated fields.
#include "Receipt80Fixture.h"
#include "payment/Receipt80.h"
#include "platform/Latin1.h"

using payment::TDepositSum;
using payment::TReceipt80Data;

// Each test writes one sale straight into the front POS database, then calls Prepare, which reads
// it back through TReceipt80Data, and checks the queries, sums and texts left in `data`. Rows and
// settings have to be in place before Prepare, since the checks look at what it loaded. GoogleTest
// builds a new fixture object for each test, so `data` starts fresh and only carries state between
// prepares within one test.
class Receipt80Data : public Receipt80Fixture {
protected:
    // The store code goes in with blanks around it on purpose: the sale is stored under S01, so it
    // is found only if the codes are trimmed. Source 0 reads the day's sales and source 1 the
    // history.
    void Prepare(int transNo, const QString &customer = QString(), int source = 0) {
        data.PrepareSale(source, S(" S01 "), S("C01"), QString::number(transNo), customer);
    }
    // Walks the dataset to its end and leaves the cursor there, so a test that needs a certain row
    // must move to it again afterwards.
    QStringList Column(TDataSet &ds, const char *field) {
        QStringList values;
        for (ds.First(); !ds.Eof(); ds.Next()) values << ds.FieldByName(S(field))->AsString();
        return values;
    }
    QString Head(const char *field) { return data.qrySales.FieldByName(S(field))->AsString(); }
    TReceipt80Data data;
};

TEST_F(Receipt80Data, LoanReturnReadsOnlyTheLinesReturnedToday) {
    const QDateTime today = Clock::Now().addSecs(-3600), yesterday = Clock::Now().addDays(-1);
    Sale(9001, 30, S("LR"));
    Line(9001, 1, S("1001"), S("RETURNED TODAY A"), 1, 10, {{S("SDTL_LRDATE"), today}});
    Line(9001, 2, S("1002"), S("RETURNED YESTERDAY"), 1, 10, {{S("SDTL_LRDATE"), yesterday}});
    Line(9001, 3, S("1003"), S("RETURNED TODAY B"), 1, 10, {{S("SDTL_LRDATE"), today}});
    // This line carries today's return date like the two that are expected, so only its sequence
    // number, 10001, can keep it out.
    Line(9001, 10001, S("1004"), S("NOT A SALE LINE"), 1, 10, {{S("SDTL_LRDATE"), today}});
    Prepare(9001);
    EXPECT_EQ(data.LoanReturnMark, S("LR"));
    EXPECT_EQ(data.StatusText, S("LOAN RETURN"));
    EXPECT_EQ(Column(data.qrySalesDtl, "SDTL_SHORTDESC"), (QStringList{S("RETURNED TODAY A"), S("RETURNED TODAY B")}));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(Receipt80Data, AnOrdinarySaleHasNoMarkAndAllItsLines) {
    Sale(9002, 20, S("NS"));
    Line(9002, 1, S("1001"), S("WATER"), 1, 10);
    Line(9002, 2, S("1002"), S("BREAD"), 1, 10);
    Payment(9002, 1, S("CASH"), 20, 0);
    Prepare(9002);
    EXPECT_EQ(data.LoanReturnMark, QString());
    EXPECT_EQ(data.StatusText, QString());
    EXPECT_FALSE(data.CompletedDeposit);
    EXPECT_EQ(data.qrySalesDtl.RecordCount(), 2);
    EXPECT_EQ(data.SaleTemplate(), S("Report/Rcpt/Rcpt80.rtm"));
    // Without a suspend date the sale is no deposit, so the amount is labelled as plain change.
    EXPECT_EQ(data.Change().Caption, S("CHANGE"));
}

TEST_F(Receipt80Data, AMissingStatusCodeIsToldAndLeavesTheTextEmpty) {
    Front(S("delete from POS_STATUSCODE where SC_CODE = 'LR'"));
    Sale(9003, 10, S("LR"));
    Line(9003, 1, S("1001"), S("WATER"), 1, 10, {{S("SDTL_LRDATE"), Clock::Now()}});
    Prepare(9003);
    // The mark comes from the sale's own status and survives the missing row; only the description
    // needs POS_STATUSCODE. The lines are still read, so the receipt can go on without its status
    // text.
    EXPECT_EQ(data.LoanReturnMark, S("LR"));
    EXPECT_EQ(data.StatusText, QString());
    EXPECT_EQ(script.Texts(), QStringList{S("Code Not Found 'LR'")});
    EXPECT_EQ(data.qrySalesDtl.RecordCount(), 1);
}

TEST_F(Receipt80Data, SuspendedDepositShowsThePaymentsOfThisVisitAndItsSums) {
    SuspendedDeposit(9004);
    Prepare(9004);
    // The payments carry split links 1 and 2, and the visit being printed is the later one, 2. The
    // payment list is then narrowed to that link, which leaves sequence 2 only.
    EXPECT_EQ(data.SplitLink, S("2"));
    EXPECT_FALSE(data.CompletedDeposit);
    EXPECT_EQ(Column(data.qryPymt, "PYMT_SEQNO"), QStringList{S("2")});
    // The 100.00 under link 1 counts as paid before and the 50.00 under link 2 as paid now;
    // together they make the 150 in SALES_DEPAMT.
    EXPECT_EQ(data.DepositSum(TDepositSum::Previous), Currency::FromDouble(100));
    EXPECT_EQ(data.DepositSum(TDepositSum::Now), Currency::FromDouble(50));
    const payment::TReceiptRegions regions = data.Regions(false);
    EXPECT_TRUE(regions.Deposit);
    EXPECT_TRUE(regions.DepChange);
    EXPECT_EQ(data.Change().Caption, S("New Balance"));
}

TEST_F(Receipt80Data, CompletedDepositPrintsAsANormalSaleAndTakesNoSums) {
    CompletedDeposit(9005);
    Prepare(9005);
    // The completing payment has link 0 although the earlier one has 1, so the visit cannot be
    // picked by taking the highest link.
    EXPECT_EQ(data.SplitLink, S("0"));
    EXPECT_TRUE(data.CompletedDeposit);
    // The row still says SP; the text is replaced because a completed deposit is shown as a normal
    // sale.
    EXPECT_EQ(data.StatusText, S("NORMAL SALE"));
    // No value at all, as opposed to a sum of zero: a completed deposit has no deposit sums to
    // show.
    EXPECT_EQ(data.DepositSum(TDepositSum::Now), std::nullopt);
    EXPECT_EQ(Column(data.qryPymt, "PYMT_SEQNO"), QStringList{S("2")});
    const payment::TChangeLayout change = data.Change();
    EXPECT_EQ(change.Caption, S("CHANGE"));
    // The region is an optional flag. An unset one would not equal false, so this checks that the
    // region is switched off explicitly.
    EXPECT_EQ(change.DepChangeRegion, false);
}

// An SP sale with no payments has no split link and so is not a completed deposit. Its sums are
// therefore present and zero, where a completed deposit gives none.
TEST_F(Receipt80Data, SumsOverNoPaymentsAreZero) {
    Sale(9006, 10, S("SP"), {{S("SALES_SUSPENDDATE"), Clock::Now()}});
    Prepare(9006);
    EXPECT_EQ(data.SplitLink, QString());
    EXPECT_EQ(data.DepositSum(TDepositSum::Previous), Currency());
    EXPECT_EQ(data.DepositSum(TDepositSum::Now), Currency());
    EXPECT_EQ(data.RedeemedPoints(), S("0.00"));
}

TEST_F(Receipt80Data, CalculatedFieldsOfTheHeader) {
    Sale(9007, 1234.47, S("NS"),
         {{S("SALES_ROUND_ADJ"), 0.03},
          {S("SALES_CUSTOMERID"), S("M001")},
          {S("SALES_CUSTOMERDESC"), S("ALICE TAN")},
          {S("SALES_OPENMEMB_NAME"), S("GOLD CARD")}});
    // The points balance is kept in the stock database, so it is set there, and before Prepare
    // reads the customer.
    Stock(S("update SAL_CUSTOMER_BAL set CB_TPOINT = 321.5 where CB_CODE = 'M001'"));
    Prepare(9007, S(" M001 "));
    // 1234.47 plus the adjustment of 0.03 gives 1234.50. The plain field text drops the last zero,
    // and the words below are made from the same rounded amount, hence fifty cents and not
    // forty-seven.
    EXPECT_EQ(Head("NetAfterRound"), S("1234.5"));
    EXPECT_EQ(Head("NetSalesToWords"), S("One Thousand Two Hundred Thirty Four Ringgit and Fifty Cents"));
    EXPECT_EQ(Head("SALES_CUSTOMERDESCALL"), S("ALICE TAN GOLD CARD"));
    EXPECT_EQ(Head("Cust_Desc"), S("ALICE TAN"));
    EXPECT_EQ(Head("Cust_Class"), S("GOLD"));
    EXPECT_EQ(data.qrySales.FieldByName(S("Cust_TPoint"))->AsFloat(), 321.5);
    EXPECT_EQ(Head("Sales_Status_Desc"), S("NORMAL SALE"));
}

// A quote pasted into the SQL text would end the literal early and break the statement. Here the
// sale is found and the customer lookup simply returns no row, as no such customer exists.
TEST_F(Receipt80Data, AQuoteInTheCustomerCodeIsJustText) {
    Sale(9008, 10, S("NS"), {{S("SALES_CUSTOMERID"), S("O'HARA")}});
    Prepare(9008, S("O'HARA"));
    EXPECT_TRUE(data.SaleFound());
    EXPECT_TRUE(data.qryCust.IsEmpty());
}

TEST_F(Receipt80Data, RedemptionReadsTheDatabaseOfItsOwnSale) {
    Sale(9009, 0, S("RD"), {{S("SALES_CUSTOMERID"), S("M001")}});
    Line(9009, 1, S("1001"), S("WATER"), 2, 0, {{S("SDTL_POINT"), 617.2825}, {S("SDTL_TOTPOINT"), 1234.565}});
    // A history print prepared before: the day's sale must still be found
    // on the front POS database.
    try {
        Prepare(9009, QString(), 1);
    } catch (const EPosError &) {}
    // Confirms that the first prepare left the query on the stock database, whether or not it
    // raised an error; without this the switch back below would prove nothing.
    EXPECT_EQ(data.qrySales.DatabaseName, S("dbGavStk"));
    data.PrepareRedeem(0, S("S01"), S("C01"), S("9009"), S("M001"));
    EXPECT_EQ(data.qrySales.DatabaseName, S("DBData"));
    ASSERT_TRUE(data.SaleFound());
    EXPECT_EQ(data.qrySalesDtl.RecordCount(), 1);
    // The text comes from the line's total points, 1234.565, rounded to two decimals and grouped
    // by thousands.
    EXPECT_EQ(data.RedeemedPoints(), S("1,234.57"));
}

TEST_F(Receipt80Data, LinesFollowTheReceiptCodeSequence) {
    Kelv(S("RECEIPT SETTING"), S("RECEIPT CODE SEQUENCE"), S("1"));
    Sale(9010, 30, S("NS"));
    Line(9010, 1, S("3003"), S("C ITEM"), 1, 10);
    Line(9010, 2, S("1001"), S("A ITEM"), 1, 10);
    Line(9010, 3, S("2002"), S("B ITEM"), 1, 10);
    Prepare(9010);
    // The lines were entered as 3003, 1001, 2002; with the setting at 1 they come back by item
    // code instead of by sequence number.
    EXPECT_EQ(Column(data.qrySalesDtl, "SDTL_PLUNO"), (QStringList{S("1001"), S("2002"), S("3003")}));
}

TEST_F(Receipt80Data, SerialNumbersFollowTheirLine) {
    Sale(9011, 20, S("NS"));
    Line(9011, 1, S("1001"), S("PHONE"), 2, 10);
    Line(9011, 2, S("1002"), S("CASE"), 1, 0);
    SerialNo(9011, 1, 1, S("SN-AAA"));
    SerialNo(9011, 1, 2, S("SN-BBB"));
    Prepare(9011);
    data.qrySalesDtl.First();
    EXPECT_EQ(Column(data.qrySubDtl, "SD_SN"), (QStringList{S("SN-AAA"), S("SN-BBB")}));
    data.qrySalesDtl.Next();
    EXPECT_TRUE(data.qrySubDtl.IsEmpty());
}

TEST_F(Receipt80Data, TheHomeCarriesTheTemplatesTheShopCanEdit) {
    // Checked first because the fixture fills a home without templates from the source tree, so
    // finding them in the home does not show that the program carries them.
    ASSERT_TRUE(QDir(S(":/reports/Rcpt")).exists()) << "the program does not carry the templates";
    for (const char *name : {"Rcpt80.rtm", "Rcpt80_Refund.rtm", "RcptBtm.rtm", "Redeem.rtm", "Rcpt40to80.rtm"}) {
        QFile carried(S(":/reports/Rcpt/") + S(name)),
            inHome(SysSettings().Paths.AppPath + S("Report/Rcpt/") + S(name));
        ASSERT_TRUE(carried.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(inHome.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(inHome.readAll(), carried.readAll()) << name;
        // Files copied out of Qt resources come out read-only, so the owner's write permission has
        // to be added for the shop to edit them.
        EXPECT_TRUE(inHome.permissions() & QFileDevice::WriteOwner) << name;
    }
}
