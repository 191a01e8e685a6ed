// The stock document model: a new header of each type, the lines a header
// accepts, code entry, line totals and the header's totals, the header's
// copy into its lines, the edit rules of posted and trashed documents, and
// trashing.
#include "StockFixture.h"

#include "platform/clock/Clock.h"

#include <cmath>
#include <limits>

using namespace stock;

namespace {

using StockDocumentTest = StockFixture;

// Creates one document of each of three types and compares both the returned header and the stored
// one. The key is store, type letter, ten-digit number and store again. A receiving starts with
// supplier "0", the other two with none.
TEST_F(StockDocumentTest, ANewHeaderIsNumberedFilledAndStoredAtOnce) {
    auto r = docs.CreateHeader(kReceiving);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Id, "S01-R-0000000001-S01");
    EXPECT_EQ(r->RefNo, "0000000001");
    EXPECT_EQ(r->RefNoCall, "0000000000");
    EXPECT_EQ(r->Status, "H");
    EXPECT_EQ(r->StatusText(), "ON-HOLD");
    EXPECT_EQ(r->Supplier, "0");
    EXPECT_EQ(r->PrintLabel, "T");
    EXPECT_EQ(r->Qty, 0.0);
    EXPECT_EQ(r->CostTotal, 0.0);

    // Left empty, it stays stored on hold with zero totals.
    auto stored = docs.ReadHeader(r->Id);
    // Stops the test before the empty optional would be read below.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->StoreFrom, "S01");
    EXPECT_EQ(stored->StoreKey, "S01");
    EXPECT_EQ(stored->User, "C01");
    EXPECT_EQ(stored->SalesPerson, "C01");
    // The document date is the day alone, with its time set to midnight.
    EXPECT_EQ(stored->Date, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_EQ(stored->Status, "H");
    EXPECT_EQ(stored->Total, 0.0);

    // Each type counts for itself: the first adjustment is number 1 although a receiving has
    // number 1 already.
    auto a = docs.CreateHeader(kAdjustment);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Id, "S01-A-0000000001-S01");
    EXPECT_TRUE(a->Supplier.isEmpty());

    auto order = docs.CreateHeader(kStockOrder);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Settle, "N");
    // A stock order starts with no quantity at all, where a receiving starts with 0.
    EXPECT_FALSE(order->Qty.has_value());
    EXPECT_TRUE(order->Supplier.isEmpty());
    // Three documents exist by now; the list holds those of the type asked for.
    EXPECT_EQ(docs.ListDocuments("S01", kReceiving).size(), 1u);
}

// A letter outside the three, or none, gives an empty text and not an error.
TEST(StockStatusText, NamesTheThreeStatuses) {
    EXPECT_EQ(StockStatusText("H"), "ON-HOLD");
    EXPECT_EQ(StockStatusText("P"), "UPDATE");
    EXPECT_EQ(StockStatusText("T"), "TRASH");
    EXPECT_EQ(StockStatusText("X"), "");
    EXPECT_EQ(StockStatusText(""), "");
}

// What is filled into a header before a line is asked for, and whether the line is then given.
struct NewLineCase {
    const char *name;
    QString type;
    QString supplier, storeTo;
    bool accepted;
};

class StockNewLineTest : public StockFixture, public ::testing::WithParamInterface<NewLineCase> {};

TEST_P(StockNewLineTest, NeedsWhatTheTypeNeeds) {
    const NewLineCase &c = GetParam();
    auto h = docs.CreateHeader(c.type);
    ASSERT_TRUE(h);
    h->Supplier = c.supplier;
    h->StoreTo = c.storeTo;
    // The header is stored before the line is asked for, so the stored document and the copy in
    // hand agree.
    ASSERT_TRUE(docs.SaveHeader(*h));
    auto line = docs.NewLine(*h);
    EXPECT_EQ(line.has_value(), c.accepted);
    // A refused line is told by the empty optional alone; showing a message would be up to the
    // caller.
    EXPECT_TRUE(script.Texts().isEmpty());
    if (line) {
        // The new line takes its identity from the header: key, store, status, type and reference
        // number.
        EXPECT_EQ(line->SeqNo, 1);
        EXPECT_EQ(line->Id, h->Id);
        EXPECT_EQ(line->Store, "S01");
        EXPECT_EQ(line->Status, "H");
        EXPECT_EQ(line->Document, c.type);
        EXPECT_EQ(line->RefNo, h->RefNo);
    }
}

// A supplier of two spaces counts as none. An adjustment needs neither supplier nor store. For a
// transfer out the other store decides: with supplier "0" it is accepted with S02 and refused
// without a store.
INSTANTIATE_TEST_SUITE_P(Types, StockNewLineTest,
                         ::testing::Values(NewLineCase{"ReceivingWithSupplier", kReceiving, "SUP01", "", true},
                                           NewLineCase{"ReceivingWithoutSupplier", kReceiving, "  ", "", false},
                                           NewLineCase{"ReturnWithoutSupplier", kReturnOutward, "", "", false},
                                           NewLineCase{"AdjustmentWithoutSupplier", kAdjustment, "", "", true},
                                           NewLineCase{"TransferOutWithStore", kTransferOut, "0", "S02", true},
                                           NewLineCase{"TransferOutWithoutStore", kTransferOut, "0", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockDocumentTest, LinesAreNumberedAfterTheLast) {
    TStockHeader h = Held(kAdjustment);
    AddLine(h, "1001", 1);
    AddLine(h, "1002", 1);
    auto third = docs.NewLine(h);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->SeqNo, 3);
}

struct CodeCase {
    const char *name;
    QString typed;
    QString item; // empty: not found
};

class StockCodeEntryTest : public StockFixture, public ::testing::WithParamInterface<CodeCase> {};

// Each code that is found must lead to the same item 1001, whichever of its codes was typed, so
// one set of expected values serves them all.
TEST_P(StockCodeEntryTest, FindsTheItemByAnyOfItsCodes) {
    const CodeCase &c = GetParam();
    TStockHeader h = Held(kReceiving);
    auto line = docs.NewLine(h);
    ASSERT_TRUE(line);
    const bool found = docs.EnterCode(h, *line, c.typed);
    // The trimmed text stays in Barcode as it was typed, even when nothing was found or when
    // another kind of code led to the item.
    EXPECT_EQ(line->Barcode, c.typed.trimmed());
    if (c.item.isEmpty()) {
        EXPECT_FALSE(found);
        EXPECT_EQ(script.Texts(), QStringList{"Enter code not found - " + c.typed.trimmed()});
        // A code that is not found leaves the line without an item, which is what SaveLine() later
        // refuses.
        EXPECT_FALSE(line->HasItem());
        EXPECT_TRUE(line->Desc.isEmpty());
        return;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(line->PluLinkId, c.item);
    EXPECT_EQ(line->PluCode, "1001");
    EXPECT_EQ(line->LinkCode, "1001");
    EXPECT_EQ(line->Desc, "MINERAL WATER 500ML BOTTLE");
    EXPECT_EQ(line->Cost, 0.80);
    EXPECT_EQ(line->Price, 1.50); // the store's default level, 1
    EXPECT_EQ(line->DefaultPrice, 1.50);
    // Entering a code also sets the quantities: one unit, none free, none sent. Values of the
    // caller's own must therefore be set after EnterCode().
    EXPECT_EQ(line->Qty, 1.0);
    EXPECT_EQ(line->Foc, 0.0);
    EXPECT_EQ(line->SentQty, 0.0);
}

// The code with a quote in it has to end as not found, like any unknown code; put into the
// statement as text it would break it.
INSTANTIATE_TEST_SUITE_P(Codes, StockCodeEntryTest,
                         ::testing::Values(CodeCase{"PluCode", "1001", "1001-1001"},
                                           CodeCase{"BarCode", "9555000010012", "1001-1001"},
                                           CodeCase{"Alu", "A1001", "1001-1001"},
                                           CodeCase{"ItemKey", "1001-1001", "1001-1001"},
                                           CodeCase{"TrimmedWhenTyped", "  1001 ", "1001-1001"},
                                           CodeCase{"NotFound", "NOSUCH", ""}, CodeCase{"Quoted", "10'01", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockDocumentTest, AnItemWithoutAPriceAtTheStoresLevelHasPriceZero) {
    // Moves the store to a level at which the item has no price row. The level is read from the
    // store's record, so this comes before the code is entered.
    till.be->dbGavSysData.ExecSQL("update MAS_STORE set M_DEFAULTPRICE = '9' where M_CODE = 'S01'");
    TStockHeader h = Held(kAdjustment);
    auto line = docs.NewLine(h);
    ASSERT_TRUE(line);
    ASSERT_TRUE(docs.EnterCode(h, *line, "1001"));
    EXPECT_EQ(line->Price, 0.0);
}

// Line totals and the header's totals by type: a receiving's value counts
// what came, the others' the free quantity too.
struct TotalsCase {
    const char *name;
    QString type;
    double qty, foc, cost;
    // The value at the selling price, the value at cost, and the quantity the header should show.
    double lineTotal, lineCost, headerQty;
};

class StockLineTotalsTest : public StockFixture, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(StockLineTotalsTest, AreWorkedOutOnSave) {
    const TotalsCase &c = GetParam();
    TStockHeader h = Held(c.type);
    // Saves one line through the fixture; the totals are worked out in that save and come back in
    // the returned line.
    TStockLine line = AddLine(h, "1001", c.qty, c.foc, c.cost); // price 1.50
    // A total that was never set reads as -1, which no row of the table expects, so it fails too.
    EXPECT_NEAR(line.Total.value_or(-1), c.lineTotal, 1e-9);
    EXPECT_NEAR(line.CostTotal.value_or(-1), c.lineCost, 1e-9);
    // Labels are counted for the quantity without the free units.
    EXPECT_EQ(line.LabelQty, c.qty);
    // Read again from the database, because the header in hand need not show what the line's save
    // stored.
    auto stored = docs.ReadHeader(h.Id);
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->Qty.value_or(-1), c.headerQty, 1e-9);
    EXPECT_NEAR(stored->Total.value_or(-1), c.lineTotal, 1e-9);
    EXPECT_NEAR(stored->NetTotal.value_or(-1), c.lineTotal, 1e-9);
    EXPECT_NEAR(stored->CostTotal.value_or(-1), c.lineCost, 1e-9);
    EXPECT_NEAR(stored->CostNetTtl.value_or(-1), c.lineCost, 1e-9);
}

// In the return, 3 units and 1 free at 1.50 make 6.00, while the cost leaves the free one out: 3
// at 2.00 is 6.00 as well. The transfer shows the difference better: 6 at 1.50 is 9.00, but 4 at
// 0.50 is 2.00, and the header counts 6. A downward adjustment carries its minus sign through all
// three results.
INSTANTIATE_TEST_SUITE_P(Types, StockLineTotalsTest,
                         ::testing::Values(TotalsCase{"Receiving", kReceiving, 10, 0, 2.50, 15.00, 25.00, 10},
                                           TotalsCase{"ReturnWithFree", kReturnOutward, 3, 1, 2.00, 6.00, 6.00, 4},
                                           TotalsCase{"AdjustmentDown", kAdjustment, -2, 0, 1.00, -3.00, -2.00, -2},
                                           TotalsCase{"TransferOutWithFree", kTransferOut, 4, 2, 0.50, 9.00, 2.00, 6}),
                         [](const auto &info) { return std::string(info.param.name); });

// An imported receiving: the short or over quantity is what came less what
// was sent, and the header counts what came.
struct ImportedCase {
    const char *name;
    double sent, received, shortOver;
};

class StockImportedReceivingTest : public StockFixture, public ::testing::WithParamInterface<ImportedCase> {};

TEST_P(StockImportedReceivingTest, KeepsTheShortOrOverQuantityApart) {
    const ImportedCase &c = GetParam();
    TStockHeader h = Held(kReceiving);
    // This mark makes the receiving an imported one. It is stored before the line is saved.
    h.ShipPost = QStringLiteral("DOWNLOADED");
    ASSERT_TRUE(docs.SaveHeader(h));
    auto line = docs.NewLine(h);
    ASSERT_TRUE(line);
    ASSERT_TRUE(docs.EnterCode(h, *line, "1001"));
    // Set after EnterCode(), which would put the sent quantity back to 0.
    line->SentQty = c.sent;
    line->Qty = c.received;
    ASSERT_TRUE(docs.SaveLine(h, *line));
    // The free quantity field holds the difference here: 8 received less 10 sent is -2, and 12
    // less 10 is 2.
    EXPECT_EQ(line->Foc, c.shortOver);
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Foc, c.shortOver);
    // The difference must not be added in as free units are elsewhere: the header shows 8 for the
    // short line, not 6.
    EXPECT_EQ(docs.ReadHeader(h.Id)->Qty, c.received);
    EXPECT_NEAR(line->Total.value_or(-1), c.received * 1.50, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Lines, StockImportedReceivingTest,
                         ::testing::Values(ImportedCase{"Short", 10, 8, -2}, ImportedCase{"Over", 10, 12, 2},
                                           ImportedCase{"Exact", 10, 10, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StockDocumentTest, ALineWithoutAnItemIsNotSaved) {
    TStockHeader h = Held(kAdjustment);
    auto line = docs.NewLine(h);
    ASSERT_TRUE(line);
    EXPECT_FALSE(docs.EnterCode(h, *line, "NOSUCH"));
    // Drops the message about the unknown code, so the one counted next comes from the save.
    script.Clear();
    EXPECT_FALSE(docs.SaveLine(h, *line));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages.front().type, ui::MsgType::Error);
    EXPECT_TRUE(docs.ReadLines(h.Id).empty());
}

// A typed quantity beyond what a line holds, either way, or no number at
// all, is refused naming the line; the line stays as it was.
TEST_F(StockDocumentTest, AQuantityBeyondALineIsRefusedNamingTheLine) {
    TStockHeader h = Held(kAdjustment);
    AddLine(h, "1001", 2);
    // Both limits are themselves allowed. NaN is neither more nor less than any number, so
    // comparing with the limits would let it through; it needs a check of its own.
    const struct {
        double qty;
        const char *message; // nullptr: saved
    } cases[] = {
        {999999, nullptr},
        {-999999, nullptr},
        {2147483647, "Line 1: the quantity 2147483647 is more than 999,999."},
        {-1000000, "Line 1: the quantity -1000000 is less than -999,999."},
        {std::numeric_limits<double>::infinity(), "Line 1: the quantity inf is not a number."},
        {std::numeric_limits<double>::quiet_NaN(), "Line 1: the quantity nan is not a number."},
    };
    for (const auto &c : cases) {
        script.Clear();
        const auto before = docs.ReadHeader(h.Id);
        TStockLine line = docs.ReadLines(h.Id).front();
        // What the line holds before this try. The cases build on each other: after the second one
        // the line holds -999999, and the refused ones must leave that in place.
        const double stored = *line.Qty;
        line.Qty = c.qty;
        EXPECT_EQ(docs.SaveLine(h, line), c.message == nullptr) << c.qty;
        if (!c.message) {
            EXPECT_EQ(docs.ReadLines(h.Id).front().Qty, c.qty);
            continue;
        }
        EXPECT_EQ(script.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(docs.ReadLines(h.Id).front().Qty, stored);
        // The header's quantity must stay too, so a refused save may not have worked out the
        // totals already.
        EXPECT_EQ(docs.ReadHeader(h.Id)->Qty, before->Qty);
    }
}

// A transfer goes to the other store as a file of whole units, so a line of
// a part of a unit is refused where it is typed; the other documents keep
// their weights.
TEST_F(StockDocumentTest, ATransferLineTakesWholeUnitsOnly) {
    // The same steps run for a transfer and for two types that accept part units, so the rule is
    // shown to hang on the type.
    for (const QString &kind : {kTransferOut, kAdjustment, kReceiving}) {
        SCOPED_TRACE(kind.toStdString());
        TStockHeader h = Held(kind);
        AddLine(h, "1001", 2);
        TStockLine line = docs.ReadLines(h.Id).front();
        script.Clear();
        line.Qty = 2.5;
        const bool whole = kind == kTransferOut;
        EXPECT_EQ(docs.SaveLine(h, line), !whole);
        // The refused transfer line still holds the 2 units it was added with.
        EXPECT_EQ(docs.ReadLines(h.Id).front().Qty, whole ? 2.0 : 2.5);
        EXPECT_EQ(script.Texts(),
                  whole ? QStringList{"Line 1: the quantity 2.5 is not a whole number; a transfer to another store "
                                      "carries whole units."}
                        : QStringList{});
        // Whole is all that is asked: a negative quantity passes for all three types, the transfer
        // among them.
        line.Qty = -3;
        EXPECT_TRUE(docs.SaveLine(h, line));
    }
}

TEST_F(StockDocumentTest, DeletingTheOnlyLineLeavesEmptyTotals) {
    TStockHeader h = Held(kReceiving);
    AddLine(h, "1001", 5);
    ASSERT_TRUE(docs.DeleteLine(h, 1));
    auto stored = docs.ReadHeader(h.Id);
    ASSERT_TRUE(stored);
    // With no lines left the totals are unset, not 0, so a reader of a header must be ready for
    // both.
    EXPECT_FALSE(stored->Qty.has_value());
    EXPECT_FALSE(stored->Total.has_value());
    EXPECT_FALSE(stored->CostTotal.has_value());
}

TEST_F(StockDocumentTest, AHeaderSaveCopiesSupplierAndDateIntoTheLines) {
    TStockHeader h = Held(kReceiving);
    AddLine(h, "1001", 1);
    AddLine(h, "1002", 1);
    // The clock is set to another day than the document date, so the two cannot be mixed up: the
    // update time takes 11 March 9:00 from the clock, while the lines take 12 March from the
    // header.
    Clock::Set(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    h.Date = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
    // The quote checks that the copy into the lines also passes the supplier as a value.
    h.Supplier = QStringLiteral("SUP'2");
    ASSERT_TRUE(docs.SaveHeader(h));
    for (const TStockLine &l : docs.ReadLines(h.Id)) {
        EXPECT_EQ(l.Date.date(), QDate(2026, 3, 12));
        EXPECT_EQ(l.Supplier, "SUP'2");
    }
    EXPECT_EQ(docs.ReadHeader(h.Id)->Update, QDateTime(QDate(2026, 3, 11), QTime(9, 0)));

    // For a transfer out the other store is copied into the lines as well.
    TStockHeader out = Held(kTransferOut);
    AddLine(out, "1001", 1);
    out.StoreTo = QStringLiteral("S03");
    ASSERT_TRUE(docs.SaveHeader(out));
    EXPECT_EQ(docs.ReadLines(out.Id).at(0).StoreTo, "S03");
}

TEST_F(StockDocumentTest, AHeaderIsNeverDeleted) {
    TStockHeader h = Held(kAdjustment);
    // Refused even for a document on hold, which may otherwise be changed; trashing is the way to
    // put one aside.
    EXPECT_FALSE(docs.DeleteHeader(h));
    EXPECT_EQ(script.Texts(), QStringList{"Access Denied !"});
    EXPECT_TRUE(docs.ReadHeader(h.Id).has_value());
}

TEST_F(StockDocumentTest, TrashingAsksAndMovesHeaderAndLinesTogether) {
    TStockHeader h = Held(kReceiving);
    AddLine(h, "1001", 1);
    AddLine(h, "1002", 1);
    // The first question is answered with No, and the document must stay on hold. The second call
    // has no answer queued, and the script then lets it go ahead.
    script.QueueButton(ui::mbNo);
    EXPECT_FALSE(docs.TrashDocument(h));
    EXPECT_EQ(StatusOf(h.Id), "H");
    script.Clear();
    EXPECT_TRUE(docs.TrashDocument(h));
    EXPECT_EQ(script.Texts(), QStringList{"Are you sure want move to [TRASH]?"});
    EXPECT_EQ(StatusOf(h.Id), "T");
    // The inner brackets are needed: the macro would take the comma between the braces as the
    // start of another argument.
    EXPECT_EQ(LineStatuses(h.Id), (QStringList{"T", "T"}));
    // The caller's own header is changed along with the stored one.
    EXPECT_EQ(h.StatusText(), "TRASH");
}

// Another counter's screen still shows the document held after this one
// posted it: its saves change nothing and bring it up to date.
TEST_F(StockDocumentTest, AStaleCopyOfAPostedDocumentChangesNothing) {
    TStockHeader h = Held(kAdjustment);
    TStockLine line = AddLine(h, "1001", 2);
    // The copy is taken before posting, so it still says on hold while the database says posted.
    TStockHeader stale = h;
    ASSERT_EQ(PostStockDocument(docs, h).Outcome, TStockPostOutcome::Posted);
    script.Clear();
    stale.Remark = QStringLiteral("LATE");
    EXPECT_FALSE(docs.SaveHeader(stale));
    // The refused save has brought the caller's copy to the stored status.
    EXPECT_EQ(stale.Status, "P");
    // Set back to on hold before each further try. Otherwise the call could be refused for the
    // status in hand, and the check against the stored one would not be reached.
    stale.Status = "H";
    line.Qty = 7;
    EXPECT_FALSE(docs.SaveLine(stale, line));
    stale.Status = "H";
    EXPECT_FALSE(docs.DeleteLine(stale, 1));
    EXPECT_EQ(StatusOf(h.Id), "P");
    EXPECT_TRUE(docs.ReadHeader(h.Id)->Remark.isEmpty());
    ASSERT_EQ(docs.ReadLines(h.Id).size(), 1u);
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Qty, 2.0);
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Status, "P");
    // No message is shown; the caller learns of it from the false result and the changed status.
    EXPECT_TRUE(script.Texts().isEmpty());
}

// Posted and trashed documents refuse every change without a word.
class StockClosedDocumentTest : public StockFixture, public ::testing::WithParamInterface<const char *> {};

// Closes a document by posting or trashing it, then tries each way of changing it with the header
// that already knows its new status.
TEST_P(StockClosedDocumentTest, RefusesEveryChangeSilently) {
    TStockHeader h = Held(kAdjustment);
    TStockLine line = AddLine(h, "1001", 2);
    if (QString::fromLatin1(GetParam()) == "P")
        ASSERT_EQ(PostStockDocument(docs, h).Outcome, TStockPostOutcome::Posted);
    else
        ASSERT_TRUE(docs.TrashDocument(h));
    script.Clear();
    const auto before = docs.ReadHeader(h.Id);
    h.Remark = QStringLiteral("CHANGED");
    // Static and given just the header, so a screen can ask it without a document store at hand.
    EXPECT_FALSE(TStockDocuments::CanEdit(h));
    EXPECT_FALSE(docs.SaveHeader(h));
    EXPECT_FALSE(docs.NewLine(h).has_value());
    line.Qty = 9;
    EXPECT_FALSE(docs.SaveLine(h, line));
    EXPECT_FALSE(docs.DeleteLine(h, 1));
    EXPECT_FALSE(docs.TrashDocument(h));
    // Posting again has an outcome of its own, so it cannot pass for a second posting or a
    // failure.
    EXPECT_EQ(PostStockDocument(docs, h).Outcome, TStockPostOutcome::NotHeld);
    EXPECT_TRUE(script.Texts().isEmpty());
    // The header in hand still says CHANGED; the stored remark has to be the one read before the
    // tries.
    EXPECT_EQ(docs.ReadHeader(h.Id)->Remark, before->Remark);
    ASSERT_EQ(docs.ReadLines(h.Id).size(), 1u);
    EXPECT_EQ(docs.ReadLines(h.Id).at(0).Qty, 2.0);
}

// The status letters are turned into words for the test names.
INSTANTIATE_TEST_SUITE_P(Statuses, StockClosedDocumentTest, ::testing::Values("P", "T"),
                         [](const auto &info) { return std::string(info.param) == "P" ? "Posted" : "Trashed"; });

} // namespace
