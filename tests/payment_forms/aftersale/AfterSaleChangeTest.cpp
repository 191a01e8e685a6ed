// The after-sale changes on the demo till's embedded databases: what each
// change writes to the sale, its stored receipt text and the audit roll, and
// that a failure anywhere keeps the sale as it was.
#include "AfterSaleFixture.h"
#include "platform/Latin1.h"
#include "promotions/dm_FCustomer.h"

#include <gtest/gtest.h>

namespace {

using namespace payment;

// Each case makes sales and payments through the fixture, applies ChangeCustomerDetails or
// ChangePaymentType, and reads the stored values back. Receipts are compared with golden texts,
// while the audit roll is searched for the expected entry or compared with a copy taken
// beforehand. Failure cases arm FailReceiptRewrite between the setup and the change.
// TaxDocumentNumber adds the stock database's number counter, which has to stay in step with the
// sale.
class AfterSaleChange : public AfterSaleFixture {};

// The type that payment lines are changed to here; PaymentCode reads it back as "CR|CR|Credit
// Card".
const TPaymentType kCard{S("CR"), S("Credit Card"), S("CR")};

// ---- customer tax details

TEST_F(AfterSaleChange, AddressChangeWritesTheSaleItsReceiptAndTheAuditRoll) {
    // The stored receipt starts from the same golden text that failure cases compare against, so
    // an untouched receipt can be told from a rewritten one.
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
    TCustomerDetails d = NewAddress();
    ASSERT_EQ(ChangeCustomerDetails(Key(9001), d, AddressSettings(), noNumbers, S("C01")), TCustomerChange::Changed)
        << Messages().toStdString();

    // The quote goes in and comes back as typed.
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC"), S("O'NEIL TRADING"));
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERADD1"), S("1 MAIN ROAD"));
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERGSTNO"), S("GST-001"));
    EXPECT_EQ(SaleText(9001, "SALES_OPENMEMB_TYPE"), S("COMPANY"));
    EXPECT_EQ(StoredReceipt(9001), GoldenLines(S("address_after.txt")));

    const QString audit = AuditRoll();
    EXPECT_TRUE(audit.contains(S("Cust Addr Change S01/C01/9001 by C01"))) << audit.toStdString();
    // Audit entries give the field name with its old and new value, so the old value has to be
    // known before the update replaces it.
    EXPECT_TRUE(audit.contains(S("SALES_CUSTOMERDESC: OLD NAME -> O'NEIL TRADING"))) << audit.toStdString();
    EXPECT_TRUE(audit.contains(S("SALES_CUSTOMERADD1: OLD ADDRESS 1 -> 1 MAIN ROAD"))) << audit.toStdString();
}

TEST_F(AfterSaleChange, FailedReceiptRewriteLeavesTheCustomerAsItWas) {
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
    // The roll is compared with this copy, not with an empty text, so entries written during setup
    // do not matter.
    const QString auditBefore = AuditRoll();
    FailReceiptRewrite();
    TCustomerDetails d = NewAddress();
    EXPECT_THROW(ChangeCustomerDetails(Key(9001), d, AddressSettings(), noNumbers, S("C01")), EPosError);

    // The customer fields must be back at their old values even though it was the receipt, not
    // these columns, that failed.
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC"), S("OLD NAME"));
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERADD1"), S("OLD ADDRESS 1"));
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERGSTNO"), S("000111"));
    EXPECT_EQ(StoredReceipt(9001), GoldenLines(S("address_before.txt")));
    EXPECT_EQ(AuditRoll(), auditBefore);
}

TEST_F(AfterSaleChange, ReceiptNumberUsedTwiceChangesOnlyTheSaleShown) {
    // After a counter reset two sales carry receipt number 5.
    MakeSale(9001, 5, GoldenText(S("address_before.txt")));
    MakeSale(9002, 5, GoldenText(S("address_before.txt")));
    // Both payments also have line number 1, so neither receipt number nor line number tells the
    // sales apart; the transaction number in Key has to.
    MakePayment(9001, 1, S("CS"), S("Cash"));
    MakePayment(9002, 1, S("CS"), S("Cash"));

    TCustomerDetails d = NewAddress();
    ASSERT_EQ(ChangeCustomerDetails(Key(9002), d, AddressSettings(), noNumbers, S("C01")), TCustomerChange::Changed);
    ChangePaymentType(Key(9002), 1, kCard, S("Cashier One"), S("C01"));

    EXPECT_EQ(SaleText(9002, "SALES_CUSTOMERDESC"), S("O'NEIL TRADING"));
    EXPECT_EQ(PaymentCode(9002, 1), S("CR|CR|Credit Card"));
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC"), S("OLD NAME"));
    EXPECT_EQ(StoredReceipt(9001), GoldenLines(S("address_before.txt")));
    EXPECT_EQ(PaymentCode(9001, 1), S("CS|CS|Cash"));
}

TEST_F(AfterSaleChange, BranchNumberIsAWholeNumberOrNone) {
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
    TCustomerDetails d = NewAddress();
    // The leading zeros go, since the text is stored as a number: "0012" becomes 12.
    d.branch = S("0012");
    ASSERT_EQ(ChangeCustomerDetails(Key(9001), d, AddressSettings(), noNumbers, S("C01")), TCustomerChange::Changed);
    EXPECT_EQ(SaleValue(9001, "SALES_SURVEY1").toInt(), 12);

    d.branch.clear();
    ASSERT_EQ(ChangeCustomerDetails(Key(9001), d, AddressSettings(), noNumbers, S("C01")), TCustomerChange::Changed);
    // isNull is checked because toInt would give 0 for a null as well, hiding the difference
    // between no branch and branch 0.
    EXPECT_TRUE(SaleValue(9001, "SALES_SURVEY1").isNull());
}

TEST_F(AfterSaleChange, MissingSaleIsReportedAndNothingWritten) {
    // No sale is made in this case, so key 9009 finds nothing.
    TCustomerDetails d = NewAddress();
    const QString auditBefore = AuditRoll();
    EXPECT_EQ(ChangeCustomerDetails(Key(9009), d, AddressSettings(), noNumbers, S("C01")),
              TCustomerChange::SaleNotFound);
    EXPECT_EQ(AuditRoll(), auditBefore);
}

// ---- the tax document number

class TaxDocumentNumber : public AfterSaleFixture {
protected:
    // The base SetUp has to come first, as the till and databases used below come from it.
    void SetUp() override {
        AfterSaleFixture::SetUp();
        till->CreateSale(false); // the customer module hands out the numbers
        MakeSale(9001, 9001, GoldenText(S("bir_before.txt")));
        // SALES_LOCKER holds the tax document number. Null makes the sale one that still needs a
        // number, so the first confirmation has to take one.
        Db(0).ExecSQL(S("update POS_SALES set SALES_LOCKER = null where SALES_TRANSNO = 9001"));
        settings.startGstNo = true;
        settings.displayRemark[0] = true;
        settings.remarkCaption[0] = S("CUST NAME:");
    }
    // Reads the counter in the stock database, apart from the sale's own row, so a test can see a
    // number used up even when the sale does not carry it.
    QString LastNumber() {
        return TDatabase::FindByAlias(S("dbGavStk"))
            ->SelectValue(S("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'GST-'"))
            .toString();
    }
    // Starts from empty details on each call, so a number returned by an earlier confirmation is
    // not handed back in and has to come from the sale. The details stay in a member so that tests
    // can read taxNo afterwards, even after an exception.
    TCustomerChange Confirm() {
        details = TCustomerDetails{};
        details.birLayout = true;
        details.birRemark[0] = S("JUAN");
        return ChangeCustomerDetails(Key(9001), details, settings, *numbers, S("C01"));
    }
    TCustomerChangeSettings settings;
    TCustomerDetails details;
    // The program's numbers: the customer module's counter.
    ITaxNumbers *numbers = &CustomerModuleTaxNumbers();
};

TEST_F(TaxDocumentNumber, TakenOnlyForASaleWithoutOne) {
    const QString before = LastNumber();
    ASSERT_EQ(Confirm(), TCustomerChange::Changed) << Messages().toStdString();
    const QString first = SaleText(9001, "SALES_LOCKER");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, before);
    // The counter holds the number last handed out, so after one confirmation it equals the sale's
    // number.
    EXPECT_EQ(LastNumber(), first);

    // Every later confirmation keeps it and takes none.
    ASSERT_EQ(Confirm(), TCustomerChange::Changed);
    ASSERT_EQ(Confirm(), TCustomerChange::Changed);
    EXPECT_EQ(SaleText(9001, "SALES_LOCKER"), first);
    // The kept number is also returned to the caller, although these details went in without one.
    EXPECT_EQ(details.taxNo, first);
    EXPECT_EQ(LastNumber(), first);
}

TEST_F(TaxDocumentNumber, FailedChangeGivesItsNumberBack) {
    const QString before = LastNumber();
    FailReceiptRewrite();
    EXPECT_THROW(Confirm(), EPosError);
    EXPECT_TRUE(SaleText(9001, "SALES_LOCKER").isEmpty());
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC"), S("OLD NAME"));
    // The number is taken from the stock database while the sale is in the counter's, so undoing
    // the sale's changes alone would leave the counter one ahead.
    EXPECT_EQ(LastNumber(), before);
    EXPECT_TRUE(details.taxNo.isEmpty());
}

TEST_F(TaxDocumentNumber, NoNumberNoChange) {
    TNoTaxNumbers none;
    // Replaces the number source for this test; the local object outlives the Confirm call that
    // uses it.
    numbers = &none;
    EXPECT_EQ(Confirm(), TCustomerChange::NoTaxNumber);
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC"), S("OLD NAME"));
    EXPECT_TRUE(SaleText(9001, "SALES_LOCKER").isEmpty());
}

// ---- payment type

TEST_F(AfterSaleChange, PaymentChangeTouchesOnlyTheChosenLineAndNotesItOnTheReceipt) {
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
    MakePayment(9001, 1, S("CS"), S("Cash"));
    MakePayment(9001, 2, S("VC"), S("Cash Voucher"));
    SysUtil->UserName = S("Cashier One");

    // The lines are expected in sequence order, and Item joins number and description, as in
    // "1,Cash".
    const std::vector<TPaymentLine> lines = ReadPaymentLines(Key(9001));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Item(), S("1,Cash"));
    EXPECT_EQ(lines[1].Item(), S("2,Cash Voucher"));

    // The line is chosen by its stored sequence number, not its list position: lines[0] carries
    // number 1.
    ChangePaymentType(Key(9001), lines[0].seqNo, kCard, SysUtil->UserName, S("C01"));
    EXPECT_EQ(PaymentCode(9001, 1), S("CR|CR|Credit Card"));
    EXPECT_EQ(PaymentCode(9001, 2), S("VC|VC|Cash Voucher"));
    // Changing the type must not touch the amount paid.
    EXPECT_EQ(Front(S("select PYMT_PAYAMT from POS_PAYMENT where PYMT_TRANSNO = 9001 and PYMT_SEQNO = 1")).toDouble(),
              1.0);
    EXPECT_EQ(StoredReceipt(9001), GoldenLines(S("payment_after.txt")));
    const QString audit = AuditRoll();
    EXPECT_TRUE(audit.contains(S("Chg Payment Detail S01/C01/9001 by C01\r\nPayment 1: CS Cash (CS) -> CR Credit "
                                 "Card (CR)")))
        << audit.toStdString();
}

TEST_F(AfterSaleChange, FailedReceiptRewriteLeavesThePaymentAsItWas) {
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
    MakePayment(9001, 1, S("CS"), S("Cash"));
    const QString auditBefore = AuditRoll();
    FailReceiptRewrite();
    EXPECT_THROW(ChangePaymentType(Key(9001), 1, kCard, S("Cashier One"), S("C01")), EPosError);
    EXPECT_EQ(PaymentCode(9001, 1), S("CS|CS|Cash"));
    EXPECT_EQ(StoredReceipt(9001), GoldenLines(S("address_before.txt")));
    EXPECT_EQ(AuditRoll(), auditBefore);
}

TEST_F(AfterSaleChange, PaymentLineThatIsGoneIsReported) {
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")));
    // Caught by hand rather than with EXPECT_THROW because the message text is checked too.
    try {
        ChangePaymentType(Key(9001), 1, kCard, S("Cashier One"), S("C01"));
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("ERROR. No payment record"));
    }
}

TEST_F(AfterSaleChange, OfferedTypesAreTheCountersInTheOfficeOrder) {
    // The office knows one more type than the counter, and a code with a
    // quote.
    App(S("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ('O''Q', 'Quote Card', 'CR', 0)"));
    // ZZ is left out of the counter's copy below, so it must not be offered although the office
    // has it.
    App(S("insert into MAS_PAYMENT (M_CODE, M_DESC, M_PAYTYPE, M_SEQNO) values ('ZZ', 'Office Only', 'CS', 9)"));
    Db(0).ExecSQL(S("delete from MAS_PAYMENT"));
    // Inserted in another order than the office's and with the description "front". The expected
    // list shows that the counter decides which types appear, while order and descriptions come
    // from the office: O'Q has office sequence 0 and leads, though it is inserted last.
    for (const char *code : {"VC", "CS", "O'Q"})
        Db(0).ExecSQL(S("insert into MAS_PAYMENT (M_CODE, M_DESC) values (?, 'front')"), {S(code)});

    QStringList offered;
    for (const TPaymentType &t : OfferedPaymentTypes()) offered << t.code + S(":") + t.desc;
    EXPECT_EQ(offered, (QStringList{S("O'Q:Quote Card"), S("CS:Cash"), S("VC:Cash Voucher")}));

    // A counter without its copy offers every office type.
    Db(0).ExecSQL(S("delete from MAS_PAYMENT"));
    // The expected size is counted from the office table, so the check does not depend on how many
    // types the demo data holds.
    EXPECT_EQ(OfferedPaymentTypes().size(), size_t(AppValue(S("select count(*) from MAS_PAYMENT")).toInt()));
}

// ---- periodic sales

TEST_F(AfterSaleChange, PeriodicSaleIsChangedInTheStockDatabase) {
    // The same key in both databases: only the chosen source changes.
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")), 0);
    // The last argument picks the database: 0 is the counter's, 1 the stock database. Both sales
    // have the same transaction number, so a change sent to the wrong source would show up in the
    // other one.
    MakeSale(9001, 9001, GoldenText(S("address_before.txt")), 1);
    MakePayment(9001, 1, S("CS"), S("Cash"), 0);
    MakePayment(9001, 1, S("CS"), S("Cash"), 1);

    TCustomerDetails d = NewAddress();
    ASSERT_EQ(ChangeCustomerDetails(Key(9001, 1), d, AddressSettings(), noNumbers, S("C01")), TCustomerChange::Changed);
    ChangePaymentType(Key(9001, 1), 1, kCard, S("Cashier One"), S("C01"));

    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC", 1), S("O'NEIL TRADING"));
    EXPECT_EQ(PaymentCode(9001, 1, 1), S("CR|CR|Credit Card"));
    // Both changes land in one receipt, so each is looked for by its own text instead of comparing
    // with a golden file that holds a single change.
    EXPECT_TRUE(StoredReceipt(9001, 1).contains(S("Cash -> Credit Card")));
    EXPECT_TRUE(StoredReceipt(9001, 1).contains(S("O'NEIL TRADING")));
    EXPECT_EQ(SaleText(9001, "SALES_CUSTOMERDESC", 0), S("OLD NAME"));
    EXPECT_EQ(PaymentCode(9001, 1, 0), S("CS|CS|Cash"));
    EXPECT_EQ(StoredReceipt(9001, 0), GoldenLines(S("address_before.txt")));
    // The audit heading marks the source, since the sale key alone reads the same for both
    // databases.
    EXPECT_TRUE(AuditRoll().contains(S("Chg Payment Detail S01/C01/9001 (periodic) by C01")));
}

} // namespace
