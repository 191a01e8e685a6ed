// The stock order and transfer request rules on the demo shop's databases:
// wording, the read-only group, a new document, the other store and the
// customer, the price level, code entry, line saves and totals, the edit
// rules, finding documents (the home store's only), the 40-column slip
// (tests/golden/stock/order_slip_*.txt, written by hand) and the mail's
// status change as the screen runs it.
#include "StockFixture.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/ini/IniFile.h"
#include "stock/StockOrder.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <clocale>
#include <limits>

using namespace stock;

namespace {

QString Q(const char *s) { return QString::fromUtf8(s); }

// Keeps what the order rules report in two lists: status texts, where tests mostly look at the
// latest, and log lines, which are compared whole and in order.
struct RecordedOrderLog : IStockOrderLog {
    void ShowStatus(const QString &text) override { statuses << text; }
    void AddLog(const QString &line) override { lines << line; }
    QString Status() const { return statuses.isEmpty() ? QString() : statuses.last(); }
    QStringList statuses, lines;
};

// Adds two more stores and the order rules to the demo till. Tests either call Orders to choose
// type and read-only mode, or let OrderToS02 make the rules on first use.
class StockOrderTest : public StockFixture {
protected:
    StockOrderTest() {
        // A second store to order from, its details padded and its name
        // longer than the header keeps.
        till.be->dbGavSysData.ExecSQL(
            Q("insert into MAS_STORE (M_CODE, M_DESC, M_DEFAULTPRICE, M_ADDR1, M_ADDR2, M_ADDR3, M_POSTCODE, M_TEL, "
              "M_FAX, M_PTC) values ('S02', ' GAVO NORTH ', '2', ' 2 HILL ROAD ', 'NORTH TOWN', '', ' 54321 ', "
              "'03-2222', '03-2223', ' MARY ')"));
        till.be->dbGavSysData.ExecSQL(
            Q("insert into MAS_STORE (M_CODE, M_DESC) values ('S03', 'A STORE WITH A NAME FAR LONGER THAN FORTY "
              "CHARACTERS')"));
    }
    // Replaces the rules object, so a reference from an earlier call is no longer valid. The rules
    // start at price level ALL; applying an empty customer moves them to the home store's level,
    // which is 1 in the demo shop.
    TStockOrders &Orders(const QString &code = kStockOrder, bool readOnly = false) {
        orders = std::make_unique<TStockOrders>(context, code, readOnly, log);
        orders->ApplyPriceLevel(QString());
        return *orders;
    }
    // A new order to S02.
    TStockHeader OrderToS02(const QString &code = kStockOrder) {
        // The code counts only when no rules object exists yet. After an earlier call of Orders
        // the document takes that object's type.
        if (!orders) Orders(code);
        auto h = orders->NewDocument();
        EXPECT_TRUE(h.has_value()) << script.Texts().join(" / ").toStdString();
        if (!h) return {};
        // Without the other store the document takes no lines, so it is chosen here, before a test
        // adds the first one.
        EXPECT_TRUE(orders->ChooseStore(*h, Q("S02")));
        return *h;
    }
    // A line of the code saved with the quantity (and price when given).
    bool Add(TStockHeader &h, const QString &code, double qty, std::optional<double> price = std::nullopt) {
        // Stops at the first step that refuses and gives false, so tests can use it for the whole
        // path from new line to saved line.
        auto l = orders->NewLine(h);
        if (!l) return false;
        if (!orders->EnterCode(h, *l, code)) return false;
        // Quantity and price are set after the code because EnterCode fills both itself, the
        // quantity with 1 and the price from the current level.
        l->Qty = qty;
        if (price) l->Price = *price;
        return orders->SaveLine(h, *l);
    }

    // Declared before the rules that report into it, so it is destroyed after them.
    RecordedOrderLog log;
    std::unique_ptr<TStockOrders> orders;
};

} // namespace

// The wording depends on the document type alone. A type that is neither order nor request, such
// as R, gives an empty optional rather than a default wording.
TEST(StockOrderWording, TellsOrderAndRequestApart) {
    const auto i = StockOrderWordingOf(Q("I"));
    const auto f = StockOrderWordingOf(Q("F"));
    ASSERT_TRUE(i && f);
    EXPECT_EQ(i->Title, Q("Stock Order"));
    EXPECT_EQ(f->Title, Q("Stock Transfer"));
    EXPECT_EQ(i->OtherStoreLabel, Q("Stock From :"));
    EXPECT_EQ(f->OtherStoreLabel, Q("Stock To :"));
    EXPECT_EQ(i->Template, Q("Report/Stock/Stock Order.rtm"));
    EXPECT_EQ(f->Template, Q("Report/Stock/Stock Transfer.rtm"));
    EXPECT_EQ(i->MailFolder, Q("Log/Order/"));
    EXPECT_EQ(f->MailFolder, Q("Log/Transfer/"));
    EXPECT_TRUE(i->ReadOnlyRule);
    EXPECT_FALSE(f->ReadOnlyRule);
    EXPECT_FALSE(StockOrderWordingOf(Q("R")));
}

// The group matches when it occurs anywhere in the setting, whatever the case: STAFF is found
// inside WHSTAFF, but WH02 is not found in WH01. An empty or blank group has to be ruled out
// separately, since an empty text is contained in any string.
TEST(StockOrderReadOnlyGroup, MatchesTheGroupInsideTheSetting) {
    struct Case {
        const char *setting, *group;
        bool readOnly;
    } const cases[] = {
        {"WH", "WH", true},      {"wh01,ST02", "WH01", true}, {"WHSTAFF", "wh", true}, {"WHSTAFF", "STAFF", true},
        {"WH01", "WH02", false}, {"WH01", "", false},         {"", "WH01", false},     {"", "", false},
        {"WH01", "  ", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StockOrderGroupMatches(Q(c.setting), Q(c.group)), c.readOnly) << c.setting << " / " << c.group;
}

TEST_F(StockOrderTest, TheReadOnlyGroupComesFromTheSettingsForStockOrdersOnly) {
    till.su->UserGroup = Q("WH");
    EXPECT_FALSE(StockOrderReadOnlyFor(context, Q("I"))) << "an empty setting never matches";
    // The setting is written after the first question and still takes effect in the next one, so
    // it is read at the time of asking. WH matches as a part of WHSTAFF.
    till.su->Settings.Paths.KelvIniFile->WriteString(Q("FRONT POS SETTING"), Q("STKORDER_READONLY_GROUP"),
                                                     Q("ADM,WHSTAFF"));
    EXPECT_TRUE(StockOrderReadOnlyFor(context, Q("I")));
    // The same group and setting leave transfer requests editable, because their wording has no
    // read-only rule.
    EXPECT_FALSE(StockOrderReadOnlyFor(context, Q("F")));
    till.su->UserGroup.clear();
    EXPECT_FALSE(StockOrderReadOnlyFor(context, Q("I")));
}

TEST_F(StockOrderTest, ANewDocumentIsNumberedFilledAndStoredOnHold) {
    Orders(Q("F"));
    auto h = orders->NewDocument();
    ASSERT_TRUE(h);
    // The first status appears before the number is drawn, the last one names it. The trailing
    // spaces belong to the texts compared here.
    EXPECT_EQ(log.statuses.first(), Q("Before insert..."));
    EXPECT_EQ(log.Status(), Q("STOCK TRANSFER# 0000000001 Created ! "));
    auto stored = docs.ReadHeader(h->Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Id, Q("S01-F-0000000001-S01"));
    EXPECT_EQ(stored->StoreFrom, Q("S01"));
    EXPECT_EQ(stored->StoreKey, Q("S01"));
    // The other store stays empty until ChooseStore fills it, and until then the document accepts
    // no lines.
    EXPECT_EQ(stored->StoreTo, Q(""));
    EXPECT_EQ(stored->Status, Q("H"));
    EXPECT_EQ(stored->Settle, Q("N"));
    EXPECT_EQ(stored->PrintLabel, Q("T"));
    EXPECT_EQ(stored->RefNoCall, Q("0000000000"));
    EXPECT_EQ(stored->User, Q("C01"));
    EXPECT_EQ(stored->SalesPerson, Q("C01"));
    // The document date is the day of the till's clock at midnight, while the update moment keeps
    // the time, 10:15:00.
    EXPECT_EQ(stored->Date, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_EQ(stored->Update, QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0)));
}

TEST_F(StockOrderTest, NoNumberNoDocument) {
    Orders();
    // X is not a number, so the counter for orders of S01 cannot move on and NewDocument has to
    // give up before it stores a header.
    Stock().ExecSQL(Q("insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values ('S01', 'I', 'X')"));
    EXPECT_FALSE(orders->NewDocument());
    EXPECT_EQ(log.Status(), Q("Request No [Fail] ! "));
    EXPECT_FALSE(script.messages.empty()) << "the user is told why";
    EXPECT_EQ(Stock().SelectValue(Q("select count(*) from STK_MLEDGER where S_DOCUMENT = 'I'")).toInt(), 0);
}

TEST_F(StockOrderTest, TheOtherStoreBringsItsDetailsTrimmedAndOnlyBeforeTheFirstLine) {
    TStockHeader h = OrderToS02();
    auto stored = docs.ReadHeader(h.Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->StoreTo, Q("S02"));
    // The details were inserted with spaces around them and are stored trimmed, as a copy in the
    // document's own header.
    EXPECT_EQ(stored->ShipDesc, Q("GAVO NORTH"));
    EXPECT_EQ(stored->Ship1, Q("2 HILL ROAD"));
    EXPECT_EQ(stored->Ship2, Q("NORTH TOWN"));
    EXPECT_EQ(stored->Ship3, Q(""));
    EXPECT_EQ(stored->ShipPost, Q("54321"));
    EXPECT_EQ(stored->ShipTel, Q("03-2222"));
    EXPECT_EQ(stored->ShipFax, Q("03-2223"));
    EXPECT_EQ(stored->ShipPtc, Q("MARY"));
    EXPECT_EQ(log.Status(), Q("STOCK ORDER [SAVED] !"));

    // A store name longer than the header's column is cut, not refused.
    ASSERT_TRUE(orders->ChooseStore(h, Q("S03")));
    // The header keeps 40 characters of the name, so the text ends in the middle of FORTY.
    EXPECT_EQ(docs.ReadHeader(h.Id)->ShipDesc, Q("A STORE WITH A NAME FAR LONGER THAN FORT"));
    ASSERT_TRUE(orders->ChooseStore(h, Q("S02")));

    // Up to here the store could be changed freely, from S02 to S03 and back. The first saved line
    // closes that choice, and with it choosing or clearing the customer.
    ASSERT_TRUE(Add(h, Q("1001"), 1));
    EXPECT_FALSE(orders->ChooseStore(h, Q("S03")));
    EXPECT_FALSE(orders->ChooseCustomer(h, Q("M001")));
    EXPECT_FALSE(orders->ClearCustomer(h));
    EXPECT_EQ(docs.ReadHeader(h.Id)->StoreTo, Q("S02"));
}

// The line's price: the customer's level, else the home store's (level 1);
// prices already on lines stay when the customer changes.
TEST_F(StockOrderTest, ThePriceLevelFollowsTheCustomerThenTheStore) {
    TStockHeader h = OrderToS02();
    EXPECT_EQ(orders->PriceLevel(), Q("1"));
    // Choosing the customer stores the code in the header and moves the rules to the customer's
    // level 2, where item 1001 costs 1.40 instead of 1.50.
    ASSERT_TRUE(orders->ChooseCustomer(h, Q("M001")));
    EXPECT_EQ(docs.ReadHeader(h.Id)->Customer, Q("M001"));
    EXPECT_EQ(orders->PriceLevel(), Q("2"));
    EXPECT_EQ(orders->CustomerOf(Q("M001")).Name, Q("ALICE TAN"));
    ASSERT_TRUE(Add(h, Q("1001"), 1));
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Price, 1.40);

    // A customer without a level, then none: the store's level again.
    till.be->dbGavAppData.ExecSQL(Q("update MAS_CUSTOMER set M_PRICELEVEL = NULL where M_CODE = 'S001'"));
    // ApplyPriceLevel changes the level for lines still to come. The saved line keeps the 1.40 it
    // was entered with, as checked further down.
    orders->ApplyPriceLevel(Q("S001"));
    EXPECT_EQ(orders->PriceLevel(), Q("1"));
    orders->ApplyPriceLevel(Q("M001"));
    EXPECT_EQ(orders->PriceLevel(), Q("2"));
    orders->ApplyPriceLevel(QString());
    EXPECT_EQ(orders->PriceLevel(), Q("1"));
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Price, 1.40);

    // A home store missing from the store master keeps the level.
    orders->ApplyPriceLevel(Q("M001"));
    till.be->dbGavSysData.ExecSQL(Q("delete from MAS_STORE where M_CODE = 'S01'"));
    orders->ApplyPriceLevel(QString());
    EXPECT_EQ(orders->PriceLevel(), Q("2"));
}

// With no store row to read, the empty customer applied in Orders finds no level and the starting
// value ALL remains.
TEST_F(StockOrderTest, AFreshScreenOfAShopWithoutItsStoreOrdersAtLevelAll) {
    till.be->dbGavSysData.ExecSQL(Q("delete from MAS_STORE where M_CODE = 'S01'"));
    Orders();
    EXPECT_EQ(orders->PriceLevel(), Q("ALL"));
}

namespace {

// One typed code and what has to come of it. For refused codes, linkId is the text that ends the
// message, and logged is the part before it.
struct CodeCase {
    const char *name;
    const char *typed;
    bool accepted;
    const char *plu;    // accepted: the line's item
    const char *linkId; // accepted: its key; refused: the key in the message
    double price;
    const char *logged; // refused: the message
};

class StockOrderCodeEntry : public StockOrderTest, public ::testing::WithParamInterface<CodeCase> {};

} // namespace

TEST_P(StockOrderCodeEntry, FindsActiveItemsAndLogsTheRest) {
    const CodeCase &c = GetParam();
    auto &app = till.be->dbGavAppData;
    app.ExecSQL(Q("update MAS_STOCK set M_ACTIVE = 'F' where M_PLULINKID = '1002-1002'"));
    // The half cent is rounded up when the code is entered: 2.345 becomes 2.35 on the line.
    app.ExecSQL(Q("update MAS_STOCK_PRICE set M_PRICE = 2.345 where M_PLULINKID = '1005-1005' and M_LEVEL = '1'"));
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(Add(h, Q("1003"), 2)) << "a line already on the document";
    // Adding the first line may have logged something; clearing leaves just what the typed code
    // under test writes.
    log.lines.clear();
    auto l = orders->NewLine(h);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->SeqNo, 2);
    const bool ok = orders->EnterCode(h, *l, Q(c.typed));
    EXPECT_EQ(ok, c.accepted);
    // The typed code is kept in Reason, trimmed and in capitals, whether or not an item was found.
    EXPECT_EQ(l->Reason, Q(c.typed).trimmed().toUpper());
    if (c.accepted) {
        EXPECT_EQ(l->PluCode, Q(c.plu));
        EXPECT_EQ(l->PluLinkId, Q(c.linkId));
        EXPECT_EQ(l->Qty, 1.0);
        EXPECT_DOUBLE_EQ(l->Price.value_or(-1), c.price);
        EXPECT_TRUE(log.lines.isEmpty());
        // Saving shows that the typed code reaches the database together with the item it led to.
        ASSERT_TRUE(orders->SaveLine(h, *l));
        EXPECT_EQ(docs.ReadLines(h.Id).at(1).Reason, Q(c.typed).trimmed().toUpper());
    } else {
        const QString message = Q(c.logged) + Q(c.linkId);
        EXPECT_EQ(log.Status(), message);
        // The log line is the till's clock time, the document number and the same message as the
        // status, so Unknown ends in "PluCode Not Found - NOTHING".
        EXPECT_EQ(log.lines, QStringList{Q("10:15:00 +") + h.RefNo + Q(" : ") + message});
        EXPECT_TRUE(script.messages.empty()) << "no box: " << script.Texts().join(" / ").toStdString();
        // The empty LinkCode marks a line without an item. The save is refused, and the document
        // still has just the line added at the start.
        EXPECT_TRUE(l->LinkCode.isEmpty());
        EXPECT_FALSE(orders->SaveLine(h, *l)) << "a line without an item is not saved";
        EXPECT_EQ(docs.ReadLines(h.Id).size(), 1u);
    }
}

// Barcode, ALU and link id all lead to the item's own key. Duplicate is judged by item and not by
// typed text: the barcode 9555000010036 belongs to item 1003, which was added as 1003.
INSTANTIATE_TEST_SUITE_P(
    Codes, StockOrderCodeEntry,
    ::testing::Values(CodeCase{"Plu", "1001", true, "1001", "1001-1001", 1.50, ""},
                      CodeCase{"Barcode", " 9555000010012 ", true, "1001", "1001-1001", 1.50, ""},
                      CodeCase{"AluInSmallLetters", "a1001", true, "1001", "1001-1001", 1.50, ""},
                      CodeCase{"LinkIdFallback", "1004-1004", true, "1004", "1004-1004", 4.00, ""},
                      CodeCase{"PriceRoundedToCents", "1005", true, "1005", "1005-1005", 2.35, ""},
                      CodeCase{"Inactive", "1002", false, "", "1002-1002", 0, "PluCode Not Found - "},
                      CodeCase{"Unknown", "nothing", false, "", "NOTHING", 0, "PluCode Not Found - "},
                      CodeCase{"Duplicate", "9555000010036", false, "", "1003-1003", 0, "PluCode Duplicated - "}),
    [](const ::testing::TestParamInfo<CodeCase> &i) { return std::string(i.param.name); });

// A quantity, an actual quantity or a price beyond what a line holds is
// refused naming the line; the line stays as it was.
TEST_F(StockOrderTest, AQuantityOrPriceBeyondALineIsRefusedNamingTheLine) {
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(Add(h, Q("1001"), 2, 1.50));
    // The rows build on each other, since they share one stored line. The first two save the
    // highest values still allowed, 999,999 and 99,000,000.00, and the refused rows after them
    // must leave these in place.
    const struct {
        std::optional<double> TStockLine::*field;
        double value;
        const char *message; // nullptr: saved
    } cases[] = {
        {&TStockLine::Qty, 999999, nullptr},
        {&TStockLine::Price, 99000000, nullptr},
        {&TStockLine::Qty, 2147483647, "Line 1: the quantity 2147483647 is more than 999,999."},
        {&TStockLine::SentQty, 1e7, "Line 1: the actual quantity 10000000 is more than 999,999."},
        {&TStockLine::Price, 99000000.01, "Line 1: the price 99000000.01 is more than 99,000,000.00."},
        {&TStockLine::Price, std::numeric_limits<double>::infinity(), "Line 1: the price inf is not a number."},
    };
    // The line is read again for each row, so a value refused in one row is not carried into the
    // next. The member pointer puts the value into just the field under test.
    for (const auto &c : cases) {
        script.Clear();
        TStockLine line = docs.ReadLines(h.Id).front();
        const TStockLine stored = line;
        line.*c.field = c.value;
        EXPECT_EQ(orders->SaveLine(h, line), c.message == nullptr) << c.value;
        // A saved row has no message and needs no comparison with the old value.
        if (!c.message) continue;
        EXPECT_EQ(script.Texts(), QStringList{QString::fromUtf8(c.message)});
        const TStockLine now = docs.ReadLines(h.Id).front();
        EXPECT_EQ(now.*c.field, stored.*c.field);
    }
}

// A refused code typed over a saved line leaves its item, quantity and price.
TEST_F(StockOrderTest, ARefusedCodeOnASavedLineChangesNothingStored) {
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(Add(h, Q("1001"), 4));
    ASSERT_TRUE(Add(h, Q("1003"), 1));
    TStockLine first = docs.ReadLines(h.Id).at(0);
    EXPECT_FALSE(orders->EnterCode(h, first, Q("1003")));
    EXPECT_EQ(first.PluLinkId, Q("1001-1001"));
    EXPECT_EQ(first.Qty, 4.0);
    EXPECT_EQ(first.Price, 1.50);
    // In memory the line now shows the refused code as typed, while its item, quantity and price
    // stay. The database row still has 1001 in Reason because nothing was saved.
    EXPECT_EQ(first.Reason, Q("1003"));
    const TStockLine stored = docs.ReadLines(h.Id).at(0);
    EXPECT_EQ(stored.PluLinkId, Q("1001-1001"));
    EXPECT_EQ(stored.Reason, Q("1001"));
}

TEST_F(StockOrderTest, LinesCarryTheHeaderAndTotalsAreRoundedToCents) {
    TStockHeader h = OrderToS02();
    // Quantity times price is rounded to cents on the line, with half a cent going up. The header
    // then shows 1.00 + 2.88 + 0.33 = 4.21.
    ASSERT_TRUE(Add(h, Q("1001"), 3, 0.333));   // 0.999 -> 1.00
    ASSERT_TRUE(Add(h, Q("1003"), 2.5, 1.15));  // 2.875 -> 2.88
    ASSERT_TRUE(Add(h, Q("1004"), 0.333, 1.0)); // 0.333 -> 0.33
    const auto lines = docs.ReadLines(h.Id);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Total, 1.00);
    EXPECT_EQ(lines[1].Total, 2.88);
    EXPECT_EQ(lines[2].Total, 0.33);
    for (const TStockLine &l : lines) {
        EXPECT_EQ(l.Store, Q("S01"));
        EXPECT_EQ(l.StoreTo, Q("S02"));
        EXPECT_EQ(l.RefNo, h.RefNo);
        EXPECT_EQ(l.Document, Q("I"));
        EXPECT_EQ(l.Status, Q("H"));
        EXPECT_EQ(l.Date, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        // The label quantity follows the ordered quantity without being entered.
        EXPECT_EQ(l.LabelQty, l.Qty);
    }
    EXPECT_EQ((std::vector<int>{lines[0].SeqNo, lines[1].SeqNo, lines[2].SeqNo}), (std::vector<int>{1, 2, 3}));
    auto stored = docs.ReadHeader(h.Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Qty, 5.83); // 3 + 2.5 + 0.333 = 5.833
    EXPECT_EQ(stored->Total, 4.21);
    EXPECT_EQ(stored->NetTotal, 4.21);
    EXPECT_FALSE(stored->CostTotal.has_value()) << "costs take no part";

    // Deleting a line brings the totals down with it.
    ASSERT_TRUE(orders->DeleteLine(h, 2));
    EXPECT_EQ(docs.ReadHeader(h.Id)->Total, 1.33);
}

// What a mailed document and the read-only screen still allow.
TEST_F(StockOrderTest, TheEditRulesOfAMailedDocumentAndOfTheReadOnlyScreen) {
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(Add(h, Q("1001"), 2));
    // A second document without another store, used for the checks where the missing store or the
    // read-only screen is the only obstacle.
    TStockHeader noStore = *orders->NewDocument();
    EXPECT_FALSE(orders->CanAddLine(noStore)) << "no other store yet";
    EXPECT_FALSE(orders->NewLine(noStore));

    // The read-only screen: no new or deleted lines, no store or customer;
    // the actual quantity of a line is saved.
    TStockOrders readOnly(context, kStockOrder, true, log);
    EXPECT_FALSE(readOnly.CanAddLine(h));
    EXPECT_FALSE(readOnly.DeleteLine(h, 1));
    EXPECT_FALSE(readOnly.CanChooseParty(noStore));
    TStockLine line = docs.ReadLines(h.Id).at(0);
    line.SentQty = 7;
    ASSERT_TRUE(readOnly.SaveLine(h, line));
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).SentQty, 7.0);

    // The call also sets the status in h to P, so the checks below see a mailed document without
    // reading it again.
    ASSERT_TRUE(MarkStockOrderMailed(Stock(), h, Q("C01"), Clock::Now()));
    script.Clear();
    EXPECT_FALSE(orders->CanAddLine(h));
    // Whether a line can be edited follows from the header alone, so this needs no rules object.
    EXPECT_FALSE(TStockOrders::CanEditLine(h));
    EXPECT_FALSE(orders->DeleteLine(h, 1));
    line.Qty = 99;
    EXPECT_FALSE(orders->SaveLine(h, line));
    EXPECT_FALSE(orders->ChooseCustomer(h, Q("M001")));
    // The new remark stays in memory; the stored header below still has an empty one.
    h.Remark = Q("changed");
    EXPECT_FALSE(orders->SaveHeader(h));
    // The refused calls since the script was cleared bring up one message between them, not one
    // for each call.
    EXPECT_EQ(script.Texts(), QStringList{Q("Access Denied !")});
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Qty, 2.0);
    EXPECT_EQ(docs.ReadHeader(h.Id)->Remark, Q(""));
}

// The number alone would also find another store's document of the number.
TEST_F(StockOrderTest, FindingByNumberFindsTheHomeStoresDocumentOnly) {
    // The home store's first order gets number 1. The rows inserted next give S02 an order with
    // the same number and one with number 9, which S01 does not have.
    TStockHeader h = OrderToS02();
    Stock().ExecSQL(Q("insert into STK_MLEDGER (S_ID, S_STORE_FROM, S_STORE_KEY, S_DOCUMENT, S_REFNO, S_STATUS) "
                      "values ('S02-I-0000000001-S02', 'S02', 'S02', 'I', '0000000001', 'H')"));
    Stock().ExecSQL(Q("insert into STK_MLEDGER (S_ID, S_STORE_FROM, S_STORE_KEY, S_DOCUMENT, S_REFNO, S_STATUS) "
                      "values ('S02-I-0000000009-S02', 'S02', 'S02', 'I', '0000000009', 'H')"));
    // The input is trimmed and filled up to ten digits before the search, so " 1 " finds
    // 0000000001.
    auto found = orders->FindByNumber(Q(" 1 "));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id, h.Id);
    EXPECT_EQ(log.Status(), Q("STOCK ORDER# 0000000001 [Loaded] ! "));
    EXPECT_FALSE(orders->FindByNumber(Q("9")));
    EXPECT_EQ(log.Status(), Q("STOCK ORDER# 0000000009 [ErrorEnd] ! "));
    // Blank input ends before any search, so no status appears, not even the one for a number that
    // was not found.
    log.statuses.clear();
    EXPECT_FALSE(orders->FindByNumber(Q("  ")));
    EXPECT_TRUE(log.statuses.isEmpty());
    // A transfer request of the number is another document.
    TStockOrders requests(context, kTransferRequest, false, log);
    EXPECT_FALSE(requests.FindByNumber(Q("1")));
}

// Four orders dated 8 to 11 March, numbered in the same order, give ids[0] to ids[3]. A range from
// the 9th to the 10th has to return ids[1] and ids[2], in that order.
TEST_F(StockOrderTest, FindingByDateTakesBothEndDays) {
    Orders();
    std::vector<QString> ids;
    for (int day : {8, 9, 10, 11}) {
        auto h = orders->NewDocument();
        ASSERT_TRUE(h);
        h->Date = QDateTime(QDate(2026, 3, day), QTime(0, 0));
        ASSERT_TRUE(orders->SaveHeader(*h));
        ids.push_back(h->Id);
    }
    // An order of S02 dated inside the range; it must be missing from the result, which covers the
    // home store's documents.
    Stock().ExecSQL(Q("insert into STK_MLEDGER (S_ID, S_STORE_FROM, S_STORE_KEY, S_DOCUMENT, S_REFNO, S_STATUS, "
                      "S_DATE) values ('S02-I-0000000001-S02', 'S02', 'S02', 'I', '0000000001', 'H', "
                      "'2026-03-09')"));
    const auto list = orders->FindByDate(QDate(2026, 3, 9), QDate(2026, 3, 10));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Id, ids[1]);
    EXPECT_EQ(list[1].Id, ids[2]);
}

namespace {

// Filled by hand without a database. The total is not the sum of the slip's lines: 1234.5 is large
// enough to show a thousands separator, which German conventions would write differently.
TStockHeader SlipHeader(const QString &type) {
    TStockHeader h;
    h.Id = Q("S01-") + type + Q("-0000000007-S01");
    h.StoreFrom = Q("S01");
    h.StoreTo = Q("S02");
    h.Document = type;
    h.RefNo = Q("0000000007");
    h.Date = QDateTime(QDate(2026, 3, 9), QTime(0, 0));
    h.ShipDesc = Q("GAVO NORTH");
    h.Remark = Q("URGENT");
    h.Qty = 14.5;
    h.Total = 1234.5;
    return h;
}

// The second line has a broken quantity; together with the 12 of the first it makes the 14.5 of
// the header.
std::vector<TStockLine> SlipLinesOf() {
    TStockLine a, b;
    a.PluCode = Q("1001");
    a.Qty = 12;
    a.Total = 18;
    b.PluCode = Q("1002");
    b.Qty = 2.5;
    b.Total = 8;
    return {a, b};
}

// Descriptions are matched to the lines by position, so they must stay in the order of
// SlipLinesOf.
TStockOrderSlipNames SlipNamesOf() {
    TStockOrderSlipNames n;
    n.StoreCode = Q("S01");
    n.StoreName = Q("GAVO DEMO MART");
    n.UserName = Q("CASHIER ONE");
    n.Descriptions = {Q("MINERAL WATER 500ML BOTTLE"), Q("WHITE BREAD LOAF 400G")};
    n.PrintedAt = QDateTime(QDate(2026, 3, 10), QTime(14, 5, 9));
    return n;
}

// Splits at CR LF, as the slip files are stored, and drops the empty piece after the last line
// end. Other line ends would leave the file as one long line.
QStringList GoldenSlip(const char *name) {
    QFile f(Q(POS_SOURCE_DIR "/tests/golden/stock/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QStringList lines = QString::fromUtf8(f.readAll()).split(Q("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Numbers and dates with the machine set to German conventions.
class GermanConventions {
public:
    // Changes both the Qt default and the C library's locale, since number formatting can go
    // through either. The old C locale name is copied into a string because a later setlocale call
    // may overwrite the text it returned.
    GermanConventions() : m_before(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_c = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    // Both settings belong to the whole process, so they are put back before other tests format
    // numbers or dates.
    ~GermanConventions() {
        QLocale::setDefault(m_before);
        std::setlocale(LC_ALL, m_c.c_str());
    }

private:
    QLocale m_before;
    std::string m_c;
};

} // namespace

// Runs the same slips twice against the same files, so a decimal comma or a German date would show
// as a difference in the second round.
TEST(StockOrderSlip, TheTwentyTwoItemsOfTheSlipInAnyLocale) {
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "C");
        // Lives until the end of the round, so the German settings cover both document types and
        // are undone afterwards.
        std::unique_ptr<GermanConventions> locale;
        if (german) locale = std::make_unique<GermanConventions>();
        for (const char *type : {"I", "F"}) {
            const auto w = StockOrderWordingOf(Q(type));
            ASSERT_TRUE(w);
            const QStringList slip = StockOrderSlipLines(*w, SlipHeader(Q(type)), SlipLinesOf(), SlipNamesOf());
            // Wrapping the literal makes this compare the characters; two plain char pointers
            // would compare addresses.
            EXPECT_EQ(slip, GoldenSlip(type == QLatin1String("I") ? "order_slip_I.txt" : "order_slip_F.txt")) << type;
        }
    }
}

// At 80 columns the slip is kept and shown, not printed.
TEST_F(StockOrderTest, TheSlipIsKeptInTheLogAndShownOnTheLogPage) {
    // This setting makes PrintSlip return false, yet the slip still goes to the file and the log.
    till.su->Settings.Receipt.Receipt80Column = true;
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(Add(h, Q("1001"), 2));
    log.lines.clear();
    // The header is read back so the slip gets the totals stored when the line was saved.
    EXPECT_FALSE(orders->PrintSlip(*docs.ReadHeader(h.Id)));
    QFile f(QDir(till.su->Settings.Paths.AppPath).filePath(Q("Log/TmpPrint.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList kept = QString::fromUtf8(f.readAll()).split(Q("\r\n"));
    // The file ends with a line end, which leaves an empty last piece after the split.
    kept.removeLast();
    EXPECT_EQ(kept, log.lines);
    ASSERT_EQ(kept.size(), 25);
    // An item takes two rows: its description over the full 40 columns, then code, quantity and
    // amount in 20 + 10 + 10 columns. The amount is 2 x 1.50 = 3.00, and the total row uses the
    // same columns.
    EXPECT_EQ(kept[12], Q("MINERAL WATER 500ML BOTTLE").leftJustified(40));
    EXPECT_EQ(kept[13], Q("1001") + QString(16, u' ') + Q("2").rightJustified(10) + Q("3.00").rightJustified(10));
    EXPECT_EQ(kept[15], Q("TOTAL") + QString(15, u' ') + Q("2").rightJustified(10) + Q("3.00").rightJustified(10));
}

TEST_F(StockOrderTest, ThePipelinesCarryTheHeaderTheLinesAndTheHomeStore) {
    till.be->dbGavSysData.ExecSQL(Q("update MAS_STORE set M_TEL = '03-1111' where M_CODE = 'S01'"));
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(orders->ChooseCustomer(h, Q("M001")));
    ASSERT_TRUE(Add(h, Q("1001"), 2));
    ASSERT_TRUE(Add(h, Q("1003"), 1));
    // Three empty memory tables take the report's data: one row for the header, one for each line
    // and one for the home store.
    TMemTable m(Q("DBMLedger")), s(Q("DBSLedger")), store(Q("DBPipelineStore"));
    orders->FillPipelines(h, m, s, store);
    ASSERT_EQ(m.RecordCount(), 1);
    EXPECT_EQ(m.FieldByName(Q("S_REFNO"))->AsString(), h.RefNo);
    EXPECT_EQ(m.FieldByName(Q("S_SHIPDESC"))->AsString(), Q("GAVO NORTH"));
    // The customer's name and, further down, the item's description come along with the ledger
    // fields, so the report needs no lookup of its own.
    EXPECT_EQ(m.FieldByName(Q("CustomerName"))->AsString(), Q("ALICE TAN"));
    ASSERT_EQ(s.RecordCount(), 2);
    s.First();
    EXPECT_EQ(s.FieldByName(Q("S_PLUCODE"))->AsString(), Q("1001"));
    EXPECT_EQ(s.FieldByName(Q("Description"))->AsString(), Q("MINERAL WATER 500ML BOTTLE"));
    // Just the presence of the field is checked here, as with M_POSTCODE below, and not its value.
    EXPECT_TRUE(s.FindField(Q("S_EXPIRED")));
    ASSERT_EQ(store.RecordCount(), 1);
    EXPECT_EQ(store.FieldByName(Q("M_DESC"))->AsString(), Q("GAVO DEMO MART"));
    EXPECT_EQ(store.FieldByName(Q("M_TEL"))->AsString(), Q("03-1111"));
    EXPECT_TRUE(store.FindField(Q("M_POSTCODE")));
}

// The mail as the screen runs it around the dialog: the yes, the files, and
// the status once the dialog says it went.
TEST_F(StockOrderTest, AMailThatWentOutMarksTheDocumentSent) {
    TStockHeader h = OrderToS02();
    ASSERT_TRUE(Add(h, Q("1001"), 2));
    h = *docs.ReadHeader(h.Id);

    // The queued No answers the first question and stops the mail before it gives any files. The
    // second call has no queued answer and goes through.
    script.QueueButton(ui::mbNo);
    EXPECT_FALSE(orders->PrepareMail(h));
    EXPECT_EQ(script.LastText(), Q("Are You Sure Confirm Send [Email] #0000000001 ?"));

    auto files = orders->PrepareMail(h);
    ASSERT_TRUE(files) << script.Texts().join(" / ").toStdString();
    EXPECT_TRUE(files->Attachment.endsWith(Q("/Log/Order/S01_I_0000000001_S02.txt")));
    EXPECT_TRUE(QFile::exists(files->Attachment));

    // The dialog closed without sending: nothing changes.
    EXPECT_FALSE(orders->AfterMail(h));
    // PrepareMail left SEND_RESULT at F in Send_Email.ini, so AfterMail finds nothing sent and the
    // order stays on hold.
    EXPECT_EQ(StatusOf(h.Id), Q("H"));

    // Takes the part of the mail dialog, which reports success by setting SEND_RESULT to T.
    // AfterMail reads that and then moves header and lines to P.
    TIniFile(QDir(till.su->Settings.Paths.AppPath).filePath(Q("Send_Email.ini")))
        .WriteString(Q("SEND_MAIL"), Q("SEND_RESULT"), Q("T"));
    EXPECT_TRUE(orders->AfterMail(h));
    EXPECT_EQ(h.Status, Q("P"));
    EXPECT_EQ(LineStatuses(h.Id), QStringList{Q("P")});
    // A second mail sends again and changes nothing.
    EXPECT_FALSE(orders->AfterMail(h));

    // No lines, or no other store: no mail at all.
    script.Clear();
    // This document has neither lines nor another store, so PrepareMail ends before it asks the
    // user anything.
    TStockHeader empty = *orders->NewDocument();
    EXPECT_FALSE(orders->PrepareMail(empty));
    EXPECT_TRUE(script.messages.empty());
}
