// The tender screen's actions that work on the sale: Escape, fast tender,
// the tax-exemption rights, the customer address kept and put back, the
// inter-state rule of India GST and the orders a sale was made from.
#include "support/PaymentFixture.h"
#include "payment/TenderActions.h"
#include "platform/ini/IniFile.h"
#include "sale/SaleWrite.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace payment;

namespace {

// One row holds what DecideEscape is given (the sale's net, the balance as the screen shows it,
// three flags) and the two answers expected of it.
struct EscapeCase {
    const char *name;
    double net;
    // Screen text, not a number: below zero while money is still due, above zero when change is
    // shown, and with a thousands separator in larger amounts.
    const char *balance;
    bool ready, refund, singleItem;
    bool close, switchOnly;
};

// Both answers are compared in every row, so a row that expects the screen to stay also proves
// that the refund is not turned back by mistake.
class EscapeRule : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeRule, ClosesOnlyWhenTheBalanceAllowsIt) {
    const EscapeCase &c = GetParam();
    const TEscapeDecision d =
        DecideEscape(Currency::FromDouble(c.net), QString::fromLatin1(c.balance), c.ready, c.refund, c.singleItem);
    EXPECT_EQ(d.Close, c.close);
    EXPECT_EQ(d.SwitchRefundOnly, c.switchOnly);
}

// The net matters as well as the balance: "0.00" stays open on a net of 12.50 but closes on a net
// of 0. Change of 3.00 closes only with the refund or the single item flag set. The two rows that
// are not ready do not close, and of these only the one with the refund flag asks for the switch.
INSTANTIATE_TEST_SUITE_P(
    Tender, EscapeRule,
    ::testing::Values(EscapeCase{"BalanceDueCloses", 12.5, "-12.50", true, false, false, true, false},
                      EscapeCase{"ExactlyZeroBalanceStays", 12.5, "0.00", true, false, false, false, false},
                      EscapeCase{"ChangeShownStays", 12.5, "1,000.00", true, false, false, false, false},
                      EscapeCase{"ChangeShownOnARefundCloses", 12.5, "3.00", true, true, false, true, false},
                      EscapeCase{"ChangeShownWithSingleItemRefundsCloses", 12.5, "3.00", true, false, true, true,
                                 false},
                      EscapeCase{"ZeroNetSaleCloses", 0, "0.00", true, false, false, true, false},
                      EscapeCase{"NotReadyOnlyTurnsTheRefundBack", 12.5, "-12.50", false, true, false, false, true},
                      EscapeCase{"NotReadyNoRefundDoesNothing", 12.5, "-12.50", false, false, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct StateCase {
    const char *name, *state, *gst;
    bool interState;
};

// Runs IsInterStateGstNo on the store's state code and the customer's GST number, which needs
// neither a sale nor a database.
class InterState : public ::testing::TestWithParam<StateCase> {};

TEST_P(InterState, GstNumberAgainstTheStoresStateCode) {
    const StateCase &c = GetParam();
    EXPECT_EQ(IsInterStateGstNo(QString::fromLatin1(c.state), QString::fromLatin1(c.gst)), c.interState);
}

// The first two characters of the number decide: 29 against 29 is the same state, 07 against 29 is
// another. The blank in front of " 29ABCDE1234F1Z5" must be skipped, or the comparison would see "
// 2". A store without a code is not inter-state whatever the number, while an empty number against
// code 29 is.
INSTANTIATE_TEST_SUITE_P(Tender, InterState,
                         ::testing::Values(StateCase{"SameState", "29", " 29ABCDE1234F1Z5", false},
                                           StateCase{"OtherState", "29", "07ABCDE1234F1Z5", true},
                                           StateCase{"StoreWithoutCode", "", "07ABCDE1234F1Z5", false},
                                           StateCase{"EmptyGstNumber", "29", "", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Loads the keys twice from one file, with a change by the shop in between. The file starts
// without the section, so the first load has to write it and the second has to leave it alone.
TEST(TenderKeys, AFirstStartWritesEachCaptionWithItsKeyAndTheNextStartKeepsThem) {
    TempDir dir;
    const QString file = dir.Path() + QStringLiteral("/Kelv.ini");
    TIniFile kelv(file);
    const TTenderKeys first = LoadTenderKeys(kelv);
    EXPECT_TRUE(first.DefaultsWritten);
    // ShortcutOf is asked by the action's name, while the ini file is keyed by the action's
    // caption, so these checks cover both ways to the same key.
    EXPECT_EQ(first.ShortcutOf(QStringLiteral("acPymtDeposit")), 116);
    // The fallback of -1 tells a caption that was not written at all from one written as 0.
    EXPECT_EQ(kelv.ReadInteger(kTenderKeySection, QStringLiteral("Suspend"), -1), 117) << "a key is not written as 0";
    // An action without a key of its own still gets its line, with 0. The odd spacing in the
    // caption below is part of the ini key and has to match exactly.
    EXPECT_EQ(kelv.ReadInteger(kTenderKeySection, QStringLiteral("Tax Exempt 1,2"), -1), 0);
    EXPECT_EQ(kelv.ReadInteger(kTenderKeySection, QStringLiteral("Store Voucher  ( % )"), -1), 0);

    kelv.WriteInteger(kTenderKeySection, QStringLiteral("Foreign Currency"), 120);
    // A new object on the same path stands for the restart, so the 120 written above has to come
    // from the file.
    TIniFile restarted(file);
    const TTenderKeys next = LoadTenderKeys(restarted);
    EXPECT_FALSE(next.DefaultsWritten);
    // Mixes defaults from the first start with the shop's 120 for acForeignCurr. The key of
    // acPymtViewRcpt is a sum, 16384 + 32768 + 86 = 49238, and acPymtConclude has none.
    const std::pair<const char *, int> keys[] = {{"acPymtDeposit", 116},     {"acPymtSuspend", 117},
                                                 {"acPymtCompleteDep", 118}, {"acPymtPremium", 119},
                                                 {"acPymtDiscountPcn", 122}, {"acPymtViewRcpt", 16384 + 32768 + 'V'},
                                                 {"acForeignCurr", 120},     {"acPymtConclude", 0}};
    for (const auto &[name, key] : keys) EXPECT_EQ(next.ShortcutOf(QString::fromLatin1(name)), key) << name;
}

// A home whose section the shop wrote: what it wrote stays; a key it left
// out takes the function's own, unless the shop gave that key to another.
struct ShopKeysCase {
    const char *name;
    const char *section; // the lines of [TENDER FUNCTION KEY]
    // The shortcuts expected after loading; where the shop does not interfere they are 117, 116
    // and 118.
    int suspend, deposit, completeDeposit;
};

class ShopTenderKeys : public ::testing::TestWithParam<ShopKeysCase> {};

TEST_P(ShopTenderKeys, StayAsWrittenAndTheRestTakeTheirOwn) {
    const ShopKeysCase &c = GetParam();
    TempDir dir;
    dir.Write("Kelv.ini", QByteArray("[TENDER FUNCTION KEY]\r\n") + c.section);
    // Read back as bytes before loading, so that the comparison at the end also catches a changed
    // line ending or a reordered line.
    const QByteArray before = dir.Read("Kelv.ini");
    TIniFile kelv(dir.File("Kelv.ini"));
    const TTenderKeys keys = LoadTenderKeys(kelv);
    // A section that is already there counts as the shop's, even if it names only one or two keys;
    // the missing ones are filled in memory only.
    EXPECT_FALSE(keys.DefaultsWritten);
    EXPECT_EQ(keys.ShortcutOf(QStringLiteral("acPymtSuspend")), c.suspend);
    EXPECT_EQ(keys.ShortcutOf(QStringLiteral("acPymtDeposit")), c.deposit);
    EXPECT_EQ(keys.ShortcutOf(QStringLiteral("acPymtCompleteDep")), c.completeDeposit);
    EXPECT_EQ(dir.Read("Kelv.ini"), before) << "reading writes nothing";
}

// A written value wins even when it is 0 or no number: "F6" and an empty value both give 0 and do
// not fall back to 117 or 116. In the fourth row Premium Amount holds 117 and Conclude holds 116,
// so Suspend and Deposit are left with 0, while 118 is still free for Complete Deposit. The last
// row is all zeros but has a MultiCurrency1 line, which makes it a choice of the shop.
INSTANTIATE_TEST_SUITE_P(
    Tender, ShopTenderKeys,
    ::testing::Values(ShopKeysCase{"NoKeyWrittenAsZeroStays", "Suspend=0\r\n", 0, 116, 118},
                      ShopKeysCase{"AnotherKeyStays", "Deposit=121\r\nComplete Deposit=8310\r\n", 117, 121, 8310},
                      ShopKeysCase{"NoNumberIsNoKey", "Suspend=F6\r\nDeposit=\r\n", 0, 0, 118},
                      ShopKeysCase{"AKeyGivenToAnotherIsNotTakenBack", "Premium Amount=117\r\nConclude=116\r\n", 0, 0,
                                   118},
                      ShopKeysCase{"TheSetupsKeysStayEvenAllZero",
                                   "MultiCurrency1=0\r\nDeposit=0\r\nSuspend=0\r\nComplete Deposit=0\r\n", 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The section an earlier first start wrote, every caption 0 in the actions'
// order and nothing else, holds no choice of the shop: the keys come back
// and are written.
TEST(TenderKeys, TheZerosAnEarlierFirstStartWroteGiveWayToTheKeys) {
    TempDir dir;
    QByteArray section = "[TENDER FUNCTION KEY]\r\n";
    // Built from TenderActions() itself, so captions and order stay right when an action is added;
    // the section is recognised only by this exact shape.
    for (const TTenderAction &a : TenderActions()) section += a.Caption.toLatin1() + "=0\r\n";
    dir.Write("Kelv.ini", section);
    TIniFile kelv(dir.File("Kelv.ini"));
    const TTenderKeys keys = LoadTenderKeys(kelv);
    EXPECT_EQ(keys.ShortcutOf(QStringLiteral("acPymtSuspend")), 117);
    EXPECT_EQ(keys.ShortcutOf(QStringLiteral("acPymtPremium")), 119);
    // Read through a new TIniFile to show that the keys reached the file and not just the object
    // that loaded them.
    EXPECT_EQ(TIniFile(dir.File("Kelv.ini")).ReadInteger(kTenderKeySection, QStringLiteral("Suspend"), -1), 117);

    // With one key more (the setup writes the currency picks too) it is the
    // shop's.
    dir.Write("Kelv.ini", section + "MultiCurrency1=0\r\n");
    // The file was replaced underneath the first object, so a new one is needed to read the extra
    // line. Suspend=0 now stands, where the same zero gave 117 above.
    TIniFile shops(dir.File("Kelv.ini"));
    EXPECT_EQ(LoadTenderKeys(shops).ShortcutOf(QStringLiteral("acPymtSuspend")), 0);
}

// The action's Tag is the exemption code, and the name of the right is built from it, padded to
// two digits: 7 gives EXMP07 and 23 gives EXMP23.
TEST(TenderKeys, EachTaxExemptionKeyHasItsCodeAndRight) {
    const std::pair<const char *, int> keys[] = {
        {"acTaxExemptAll", 7}, {"acTaxExempt1", 1}, {"acTaxExempt4", 4}, {"acTaxExempt12", 12}, {"acTaxExempt23", 23}};
    for (const auto &[name, code] : keys) {
        const TTenderAction *a = FindTenderAction(QString::fromLatin1(name));
        // Has to be an ASSERT, as the next line dereferences the pointer.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->Tag, code) << name;
    }
    EXPECT_EQ(TaxExemptRight(7), QStringLiteral("EXMP07"));
    EXPECT_EQ(TaxExemptRight(23), QStringLiteral("EXMP23"));
}

// Adds access to the stock database to the payment fixture, for the tests that mark orders there.
class TenderActionsOnSale : public PaymentFixture {
protected:
    // The result of the lookup is dereferenced at once, so the alias must already be registered
    // when this is called.
    static TDatabase &StockDb() { return *TDatabase::FindByAlias(QStringLiteral("dbGavStk")); }
};

TEST_F(TenderActionsOnSale, FastTenderPaysTheAmountInCashFromAnotherHighlightedType) {
    SaleOf(1.50, 3.20);
    // Another type is highlighted first, so the test passes only if FastTender itself moves to the
    // cash type. The sale is 4.70 and the 10.00 tendered is recorded in full, not cut down to the
    // total.
    Choose(QStringLiteral("Credit Card"));
    bool concluded = false;
    FastTender(*screen, Currency(10), [&] { concluded = true; });
    ASSERT_TRUE(concluded) << Messages().toStdString();
    EXPECT_EQ(screen->Current()->Caption, QStringLiteral("Cash"));
    EXPECT_EQ(PymtText("PYMT_PAYBYCODE").trimmed(), QStringLiteral("CS"));
    EXPECT_DOUBLE_EQ(Pymt("PYMT_PAYAMT"), 10.0);
    EXPECT_EQ(screen->AmountText, QStringLiteral("10.00"));
}

TEST_F(TenderActionsOnSale, FastTenderWithoutACashTypeWarnsAndDoesNotConclude) {
    SaleOf(1.50);
    // Renames the type of the cash rows so that no CS type is left to find. FastTender then has to
    // show its message and abort before it reaches the callback.
    App(QStringLiteral("update MAS_PAYMENT set M_PAYTYPE = 'XX' where M_PAYTYPE = 'CS'"));
    bool concluded = false;
    EXPECT_THROW(FastTender(*screen, Currency(5), [&] { concluded = true; }), EAbort);
    EXPECT_FALSE(concluded);
    EXPECT_TRUE(Messages().contains(QStringLiteral("[CASH] Payment Type Not Define !"))) << Messages().toStdString();
}

TEST_F(TenderActionsOnSale, AZeroAmountOnTheScreenRefusesTheKey) {
    SaleOf(1.50);
    // The amount is taken from the screen's text, and zero already counts as not positive.
    screen->AmountText = QStringLiteral("0.00");
    EXPECT_THROW(RequirePositiveAmount(*screen, QStringLiteral("Operation Not Allow !")), EAbort);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Operation Not Allow !")));
}

TEST_F(TenderActionsOnSale, ARefusedExemptionRightChangesNoLine) {
    SaleOf(1.50, 3.20);
    TDataSet &l = till->sale->TblSalesDtl;
    // Joins tax status and taxable amount of each line into one text per line, so two snapshots
    // can be compared whole. It moves the dataset's cursor and leaves it at the end.
    auto lines = [&l] {
        QStringList all;
        for (l.First(); !l.Eof(); l.Next())
            all << l.FieldByName("SDTL_TAX1STATUS")->AsString() + l.FieldByName("SDTL_TAXABLEAMT1")->AsString();
        return all;
    };
    const QStringList before = lines();
    // The cashier lacks EXMP01 and no supervisor approves.
    EXPECT_THROW(ApplyTaxExemptKey(*till->sale, 1, QStringLiteral("Tax Exempt 1"), true), EAbort);
    // The right has to be checked before the first line is touched; a refusal found halfway would
    // leave some of the lines exempt.
    EXPECT_EQ(lines(), before);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Invalid User Level On Module Access !")))
        << Messages().toStdString();
}

TEST_F(TenderActionsOnSale, TheCancelledAddressPutsTheCustomerBackAndBirMarksTheOpenMember) {
    SaleOf(1.50);
    TDataSet &h = till->sale->tblSales;
    // The fields can only be set while the dataset is in edit state, and it stays in it for the
    // rest of the test.
    h.Edit();
    h.FieldByName("SALES_CUSTOMERDESC")->SetAsString(QStringLiteral("ACME"));
    h.FieldByName("SALES_OPENMEMB_CODE")->SetAsString(QString());
    // Take copies the values as they are now, so the changes made below do not reach the kept
    // ones.
    const TCustomerAddressKeep keep = TCustomerAddressKeep::Take(*till->sale);
    h.FieldByName("SALES_CUSTOMERDESC")->SetAsString(QStringLiteral("SOMEONE ELSE"));
    h.FieldByName("SALES_CUSTOMERGSTNO")->SetAsString(QStringLiteral("07XYZ"));
    keep.Restore(*till->sale, false);
    EXPECT_EQ(h.FieldByName("SALES_CUSTOMERDESC")->AsString(), QStringLiteral("ACME"));
    // A field that was empty when the address was taken is emptied again, so nothing of the
    // cancelled customer stays behind.
    EXPECT_EQ(h.FieldByName("SALES_CUSTOMERGSTNO")->AsString(), QString());
    // The open member code was kept empty, and Restore fills an empty one with a mark: COMPANY
    // when its flag is false, "-" when it is true.
    EXPECT_EQ(h.FieldByName("SALES_OPENMEMB_CODE")->AsString(), QStringLiteral("COMPANY"));

    TCustomerAddressKeep none = keep;
    // Values runs parallel to CustomerAddressFields(), so a field's index in that list finds its
    // value here. Works on a copy, which leaves the first keep as it was.
    none.Values[TCustomerAddressKeep::CustomerAddressFields().indexOf(QStringLiteral("SALES_OPENMEMB_CODE"))].clear();
    none.Restore(*till->sale, true);
    EXPECT_EQ(h.FieldByName("SALES_OPENMEMB_CODE")->AsString(), QStringLiteral("-"));
}

TEST_F(TenderActionsOnSale, CustomerInformationMarksTheKindOfCustomerAtPosition33) {
    SaleOf(1.50);
    // All kinds are set on the same sale one after another, so each call also has to replace the
    // mark left by the one before; the last row puts it back to 0.
    const std::tuple<const char *, const char *, char> kinds[] = {
        {"SC", "OSCA ID:", '1'}, {"PWD", "PWD ID:", '2'}, {"DIPLOMAT", "DIPLOMAT ID:", '3'}, {"", "TIN:", '0'}};
    for (const auto &[kind, caption, mark] : kinds) {
        EXPECT_EQ(PrepareCustomerInformation(*till->sale, QString::fromLatin1(kind)), QString::fromLatin1(caption));
        const QString status = till->sale->tblSales.FieldByName("SALES_FUNCSTATUS")->AsString();
        // Guards the index below: position 33 counted from one is index 32, and the status is 40
        // characters long.
        ASSERT_EQ(status.size(), 40);
        EXPECT_EQ(status[32], QLatin1Char(mark)) << kind;
        // With the mark taken out, the other 39 characters must all still be 0.
        EXPECT_EQ(QString(status).remove(32, 1), QString(39, QLatin1Char('0'))) << kind;
    }
}

TEST_F(TenderActionsOnSale, StoreStateCodeIsTrimmedAndEmptyWithoutARow) {
    // Stored with a blank on both sides, so the lookup has to trim it before it can be compared
    // with a GST number.
    TDatabase::FindByAlias(QStringLiteral("dbGavSys"))
        ->ExecSQL(QStringLiteral("update MAS_STORE set M_STATECODE = ' 29 ' where M_CODE = 'S01'"));
    EXPECT_EQ(GetStoreStateCode(QStringLiteral("S01")), QStringLiteral("29"));
    EXPECT_EQ(GetStoreStateCode(QStringLiteral("S99")), QString());
}

// Each order gets a header and one detail row with status O in the stock database, and a sale line
// that carries its number. Marking must turn both rows to P and put the invoice number on the
// header.
TEST_F(TenderActionsOnSale, FourLoadedOrdersAreAllMarkedAndTheFirstThreeNamedInTheRemarks) {
    const QStringList orders = {QStringLiteral("SO-1"), QStringLiteral("SO-2"), QStringLiteral("SO-3"),
                                QStringLiteral("SO-4")};
    for (const QString &id : orders) {
        Stock(QStringLiteral("insert into STK_MLEDGER (S_ID, S_STATUS) values (?, 'O')"), {id});
        Stock(QStringLiteral("insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS) values (?, 1, 'O')"), {id});
        TDataSet &l = till->AppendLine(QStringLiteral("1001"), 1, 1.50);
        // This field is the only link between the sale line and the order; MarkLoadedOrders gets
        // no list of orders.
        l.FieldByName("SDTL_STATUSDESC")->SetAsString(id);
        l.Post();
    }
    // A line of an order that is someone else's: its stock rows stay.
    Stock(QStringLiteral("insert into STK_MLEDGER (S_ID, S_STATUS) values ('SO-9', 'O')"));
    // The order of calls counts: the total is made from the four lines (4 x 1.50 = 6.00), then
    // paid, then written, and only the write gives the transaction number needed for marking.
    till->TotalFromLines();
    till->Pay(6.00);
    const int trans = till->Write();
    const QString t = QString::number(trans);

    {
        // The remarks are in the front database and the orders in the stock database, so the write
        // spans both and one commit covers them. The block ends the write before the results are
        // read.
        TSaleWrite write(*till->sale, {till->sale->tblSales.Database(), &StockDb()});
        MarkLoadedOrders(write, QStringLiteral("S01"), QStringLiteral("C01"), t);
        write.Commit();
    }

    auto stock = [](const QString &sql, const QString &id) {
        return TDatabase::FindByAlias(QStringLiteral("dbGavStk"))->SelectValue(sql, {id}).toString();
    };
    // The transaction number is padded to ten digits, so 7 would give S01/C01/0000000007.
    const QString invoice = QStringLiteral("S01/C01/") + t.rightJustified(10, QLatin1Char('0'));
    for (const QString &id : orders) {
        EXPECT_EQ(stock(QStringLiteral("select S_STATUS from STK_MLEDGER where S_ID = ?"), id), QStringLiteral("P"));
        EXPECT_EQ(stock(QStringLiteral("select S_INVOICENO from STK_MLEDGER where S_ID = ?"), id), invoice);
        EXPECT_EQ(stock(QStringLiteral("select S_STATUS from STK_SLEDGER where S_ID = ?"), id), QStringLiteral("P"));
    }
    EXPECT_EQ(stock(QStringLiteral("select S_STATUS from STK_MLEDGER where S_ID = ?"), QStringLiteral("SO-9")),
              QStringLiteral("O"));
    QStringList remarks;
    for (int i = 1; i <= 3; ++i)
        remarks << Front(QStringLiteral("select SALES_REMARK%1 from POS_SALES where SALES_STORE = 'S01' and "
                                        "SALES_CTRNO = 'C01' and SALES_TRANSNO = ?")
                             .arg(i),
                         {trans})
                       .toString()
                       .trimmed();
    QStringList named = remarks;
    named.sort();
    EXPECT_EQ(named.size(), 3);
    for (const QString &r : named) EXPECT_TRUE(orders.contains(r)) << r.toStdString();
    // Together with the check above, this shows three different orders in the remarks, with none
    // named twice; their sequence is not compared.
    EXPECT_EQ(QSet<QString>(named.begin(), named.end()).size(), 3);
}

// Marked outside a write that has the stock database, the orders would be
// changed whatever became of the sale: refused, and nothing is marked.
TEST_F(TenderActionsOnSale, LoadedOrdersAreMarkedOnlyInAWriteOverBothDatabases) {
    // Marking is tried on a sale that is already written and has one order loaded, so only the
    // missing stock database can be the reason for the refusal.
    Stock(QStringLiteral("insert into STK_MLEDGER (S_ID, S_STATUS) values ('SO-1', 'O')"));
    TDataSet &l = till->AppendLine(QStringLiteral("1001"), 1, 1.50);
    l.FieldByName("SDTL_STATUSDESC")->SetAsString(QStringLiteral("SO-1"));
    l.Post();
    till->TotalFromLines();
    till->Pay(1.50);
    const QString t = QString::number(till->Write());
    {
        TSaleWrite frontOnly(*till->sale, {till->sale->tblSales.Database()});
        EXPECT_THROW(MarkLoadedOrders(frontOnly, QStringLiteral("S01"), QStringLiteral("C01"), t), EPosError);
    }
    // Read after the refused write has ended: the order must still have the status it was inserted
    // with.
    EXPECT_EQ(StockDb().SelectValue(QStringLiteral("select S_STATUS from STK_MLEDGER where S_ID = 'SO-1'")).toString(),
              QStringLiteral("O"));
}

} // namespace
