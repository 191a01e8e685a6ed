/*
 * Exercises the sale module's with-purchase handling on bands and item rows that the tests insert
 * themselves. FindPwpOffer picks a band for an item and level, AddPwpItemLines turns an entered
 * quantity into sale lines with or without the code, and the price, deduct and void calls share
 * the rows of cdsWithPurchase, which count what was taken against the limit. Each test calls
 * Start() before it touches dm or the database. A refusal shows a message and raises EAbort, so
 * script is cleared just before a call whose messages are checked.
 */
#include "PwpFixture.h"

#include "platform/Errors.h"

// The bands and the with-purchase lines of an item, the entitlement of what
// was taken in with-purchase mode and the checks of a void.
class Pwp : public PwpFixture {};

// Runs one item row against a fresh band per case. When both windows are switched on, both must
// hold; a window that is switched off is ignored, whatever its dates say; and a band with neither
// switched on is not active.
TEST_F(Pwp, ABandCountsOnlyWhileItsWindowsHold) {
    struct Case {
        const char *name;
        const char *dateActive;
        QDateTime dateFrom, dateTo;
        const char *timeActive;
        QDateTime timeFrom, timeTo;
        bool active;
    };
    // The clock stands at 9:00:00 on 10 March 2026.
    const QDateTime march1 = Day(2026, 3, 1), march31 = Day(2026, 3, 31), march9End = Day(2026, 3, 9, 23, 59, 59);
    // The date window's end counts by day, so an end of 10 March 00:00 still holds at 9:00, while
    // its start counts with the time, so 10:00 today is not open yet. The time window includes its
    // last second: an end of 9:00:00 holds, a start of 9:00:01 does not. Its values carry the date
    // 1 January 2000, so only their time part can matter.
    const Case cases[] = {
        {"date window holds", "T", march1, march31, "F", {}, {}, true},
        {"date window ended yesterday", "T", march1, march9End, "F", {}, {}, false},
        {"date window ends today at midnight", "T", march1, Day(2026, 3, 10), "F", {}, {}, true},
        {"date window starts later today", "T", Day(2026, 3, 10, 10, 0), march31, "F", {}, {}, false},
        {"time window ends this second", "F", {}, {}, "T", TimeOfDay(8, 0), TimeOfDay(9, 0, 0), true},
        {"time window starts next second", "F", {}, {}, "T", TimeOfDay(9, 0, 1), TimeOfDay(17, 0), false},
        {"both windows hold", "T", march1, march31, "T", TimeOfDay(8, 0), TimeOfDay(10, 0), true},
        {"date holds, time not", "T", march1, march31, "T", TimeOfDay(10, 0), TimeOfDay(12, 0), false},
        {"date ended, time holds", "T", march1, march9End, "T", TimeOfDay(8, 0), TimeOfDay(10, 0), false},
        {"ended date switched off, time holds", "F", march1, march9End, "T", TimeOfDay(8, 0), TimeOfDay(10, 0), true},
        {"no window switched on", "F", march1, march31, "F", TimeOfDay(8, 0), TimeOfDay(10, 0), false},
    };
    Start();
    ItemUnder("W", "1002-1002", 2.4, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the band is replaced; the item row of W stays for all cases. Without the delete,
        // the previous case's band could still answer for this one.
        App("delete from MAS_PURCHASE_AMOUNT where M_CODE = 'W'");
        Band("W", 10, 100, c.dateActive, c.dateFrom, c.dateTo, c.timeActive, c.timeFrom, c.timeTo);
        // No valid offer has these values, so the checks below show that the call filled them in
        // even when it returned false.
        int qty = -1;
        double price = -1;
        QString code;
        EXPECT_EQ(dm->FindPwpOffer("1002-1002", "1", qty, price, code), c.active);
        // The row's values are given either way.
        EXPECT_EQ(code, "W");
        EXPECT_EQ(qty, 3);
        EXPECT_DOUBLE_EQ(price, 2.4);
    }
    int qty = 0;
    double price = 0;
    QString code;
    EXPECT_FALSE(dm->FindPwpOffer("1002-1002", "2", qty, price, code)) << "another level has no offer";
    // An inactive band still reports its code, but without an item row for the level there is no
    // band to report and the code stays empty.
    EXPECT_EQ(code, "");
}

TEST_F(Pwp, TheLowestActiveBandIsTaken) {
    Start();
    // The higher band goes in first, so taking B50 below cannot be a result of insertion order.
    OpenBand("B100", 100);
    OpenBand("B50", 50);
    ItemUnder("B100", "1002-1002", 2.0, 1);
    ItemUnder("B50", "1002-1002", 2.6, 2);
    int qty = 0;
    double price = 0;
    QString code;
    ASSERT_TRUE(dm->FindPwpOffer("1002-1002", "1", qty, price, code));
    EXPECT_EQ(code, "B50");
    EXPECT_EQ(qty, 2);
    EXPECT_DOUBLE_EQ(price, 2.6);

    // B50 now ended the day before the test's clock, so the search has to pass over it and go on
    // to the next higher amount.
    App("update MAS_PURCHASE_AMOUNT set M_DATETO = '2026-03-09 23:59:59' where M_CODE = 'B50'");
    ASSERT_TRUE(dm->FindPwpOffer("1002-1002", "1", qty, price, code));
    EXPECT_EQ(code, "B100");

    // None active: false, with the last band's values.
    App("update MAS_PURCHASE_AMOUNT set M_DATETO = '2026-03-09 23:59:59'");
    // The update above has no condition and so ends the demo band as well. Going up from 50 to
    // 100, B100 is the last band looked at, which is why its limit of 1 and price of 2.00 come
    // back.
    EXPECT_FALSE(dm->FindPwpOffer("1002-1002", "1", qty, price, code));
    EXPECT_EQ(code, "B100");
    EXPECT_EQ(qty, 1);
    EXPECT_DOUBLE_EQ(price, 2.0);
}

TEST_F(Pwp, TheItemsOwnLevelOfferWinsOnlyUnderPriorityOne) {
    Start();
    // Coffee 1003 has a period offer at level 1.
    OpenBand("C1", 20);
    ItemUnder("C1", "1003-1003", 11, 1);
    // The item is looked up before the offer is asked for: whether its level price has an offer is
    // state of dm, not an argument of FindPwpOffer.
    ASSERT_TRUE(dm->FindItemWithPrices("M_BARCODE", "9555000010036"));
    ASSERT_TRUE(dm->LevelPriceHasOffer);
    for (int priority = 0; priority <= 3; ++priority) {
        SCOPED_TRACE(priority);
        dm->Settings.PromotionPriorityOffer = priority;
        int qty = 0;
        double price = 0;
        QString code;
        // Priorities 0, 2 and 3 all still find the band. Finding it does not settle the sale:
        // under priority 0 a later test sees the coffee line lose its code when it is added.
        EXPECT_EQ(dm->FindPwpOffer("1003-1003", "1", qty, price, code), priority != 1);
    }
    // Bread has no level offer: priority 1 leaves its band alone.
    dm->Settings.PromotionPriorityOffer = 1;
    OpenBand("BR", 20);
    ItemUnder("BR", "1002-1002", 2.5, 1);
    ASSERT_TRUE(dm->FindItemWithPrices("M_BARCODE", kBreadBarcode));
    int qty = 0;
    double price = 0;
    QString code;
    EXPECT_TRUE(dm->FindPwpOffer("1002-1002", "1", qty, price, code));
}

TEST_F(Pwp, EnteredUnitsBecomeSingleLinesWithinTheLimit) {
    using LineList = std::vector<std::pair<double, QString>>;
    // With multi set, earlierEntries stands for units of the item already on the offer list and
    // counts against limit. Without it, receiptItemBefore names the item that already took the
    // receipt's one offer.
    struct Case {
        const char *name;
        bool multi;
        int limit;
        double qty;
        int earlierEntries;
        const char *receiptItemBefore;
        LineList lines;
        const char *receiptItemAfter;
    };
    const QString P = "PWP01";
    // Traced for 3 units and a limit of 2: multi gives two coded lines and one plain line, single
    // gives one coded line and two plain ones. A fraction becomes its own last line and gets no
    // code, so 2.5 ends in a plain 0.5. Only the single mode records the item in ReceiptPwpLinkId.
    const Case cases[] = {
        {"multi, none taken", true, 2, 3, 0, "", {{1, P}, {1, P}, {1, ""}}, ""},
        {"multi, two taken before", true, 2, 3, 2, "", {{1, ""}, {1, ""}, {1, ""}}, ""},
        {"multi, fraction kept", true, 2, 2.5, 0, "", {{1, P}, {1, P}, {0.5, ""}}, ""},
        {"multi, below one unit", true, 2, 0.5, 0, "", {{0.5, ""}}, ""},
        {"single, first on the receipt", false, 2, 3, 0, "", {{1, P}, {1, ""}, {1, ""}}, kMagazine},
        {"single, another item took it", false, 2, 2, 0, "1002-1002", {{1, ""}, {1, ""}}, "1002-1002"},
        {"single, fraction kept", false, 2, 1.5, 0, "", {{1, P}, {0.5, ""}}, kMagazine},
    };
    Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.CalculatePwp = 1;
        dm->Settings.AllowDecimalQty = true;
        dm->Settings.AllowMultiPwpReceipt = c.multi;
        dm->ReceiptPwpLinkId = c.receiptItemBefore;
        dm->OfferList.Entries.clear();
        // Two such entries use up the limit of 2, so the second case sells all three units without
        // the code.
        for (int i = 0; i < c.earlierEntries; ++i) dm->OfferList.Entries << Entry("PWP", kMagazine, 10 + i, false);
        const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", kMagazineBarcode);
        ASSERT_TRUE(item && item->HasLevelPrice);
        dm->AddPwpItemLines(P, *item, c.limit, c.qty);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(dm->ReceiptPwpLinkId, c.receiptItemAfter);
        // Start() ran once for all cases, so the lines have to go or the next case would count
        // them among its own.
        while (!dm->TblSalesDtl.IsEmpty()) {
            dm->TblSalesDtl.First();
            dm->TblSalesDtl.Delete();
        }
    }
}

// The offer's units are lines of one each: a quantity no line can hold (a
// bar code scanned after the "*") is refused before the first of them.
TEST_F(Pwp, AQuantityNoLineHoldsIsRefusedBeforeAnyUnit) {
    Start();
    dm->Settings.CalculatePwp = 1;
    dm->Settings.AllowMultiPwpReceipt = true;
    const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", kMagazineBarcode);
    ASSERT_TRUE(item && item->HasLevelPrice);
    script.Clear();
    EXPECT_THROW(dm->AddPwpItemLines("PWP01", *item, 2, 100000), EAbort);
    EXPECT_EQ(script.Texts(), QStringList{"Invalid Quantity For 100000"});
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Pwp, AUnitThatLostItsCodeDoesNotUseUpTheReceiptsOffer) {
    // Coffee's own 20 % period offer wins under priority 0, so its unit is
    // sold without the code; the receipt may still give the offer to
    // another item.
    Start();
    dm->Settings.CalculatePwp = 1;
    dm->Settings.PromotionPriorityOffer = 0;
    OpenBand("C1", 20);
    ItemUnder("C1", "1003-1003", 11, 1);
    const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", "9555000010036");
    ASSERT_TRUE(item && item->HasLevelPrice);
    dm->AddPwpItemLines("C1", *item, 1, 1);
    EXPECT_EQ(Lines(), (std::vector<std::pair<double, QString>>{{1, ""}}));
    // The receipt's offer is recorded only for a unit that keeps its code; otherwise the magazine
    // below would be refused it.
    EXPECT_EQ(dm->ReceiptPwpLinkId, "");

    const std::optional<TStockItem> magazine = dm->FindItemWithPrices("M_BARCODE", kMagazineBarcode);
    ASSERT_TRUE(magazine && magazine->HasLevelPrice);
    dm->AddPwpItemLines("PWP01", *magazine, 2, 1);
    // L reads the current line, which after the call is the magazine just added and not the
    // coffee.
    EXPECT_EQ(L("SDTL_WITHPURCHASE")->AsString(), "PWP01");
    EXPECT_EQ(dm->ReceiptPwpLinkId, kMagazine);
}

// An empty code and an unknown code have different messages. In quiet mode both give a price of 0
// without a message or an abort, so a caller must not take that 0 for a real price.
TEST_F(Pwp, MissingCodesAndItemsAreRefusedUnlessQuiet) {
    struct Case {
        const char *code;
        bool quiet;
        const char *message; // empty: none, and no abort
    };
    const Case cases[] = {
        {"", false, "Purchase With Purchase Condition Not Match !\r\nCode May Be Remove or Not Active !"},
        {"", true, ""},
        {"NOSUCH", false, "Purchase With Purchase Item Not Found !"},
        {"NOSUCH", true, ""},
    };
    Start();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.quiet ? " quiet" : ""));
        script.Clear();
        if (*c.message) {
            EXPECT_THROW(dm->GetPwpPurchasePrice(c.code, "1008", c.quiet, 1, "1", kMagazine), EAbort);
            EXPECT_EQ(script.Texts(), QStringList{c.message});
        } else {
            EXPECT_EQ(dm->GetPwpPurchasePrice(c.code, "1008", c.quiet, 1, "1", kMagazine), 0);
            EXPECT_TRUE(script.Texts().isEmpty());
        }
    }
    // The refused calls may have ended before the table was set up, so it is ensured before its
    // rows are counted.
    dm->EnsureWithPurchaseTable();
    EXPECT_EQ(dm->cdsWithPurchase.RecordCount(), 0) << "a refusal records nothing";
}

TEST_F(Pwp, TheEntitlementStopsAtTheLimit) {
    Start();
    // The third decimal is there for the rounding check at the end: 2.555 must come back as 2.56.
    ItemUnder("PWP01", "1002-1002", 2.555, 2);
    TMemTable &e = dm->cdsWithPurchase;
    EXPECT_DOUBLE_EQ(dm->GetPwpPurchasePrice("PWP01", "1008", false, 1, "1", kMagazine), 5.0);
    // The second unit adds to the magazine's existing row instead of making another: 1 + 1 = 2,
    // exactly the limit, which is still allowed.
    EXPECT_DOUBLE_EQ(dm->GetPwpPurchasePrice("PWP01", "1008", false, 1, "1", kMagazine), 5.0);
    ASSERT_TRUE(e.Locate("M_PLULINKID", kMagazine));
    EXPECT_EQ(e.FieldByName("M_QTY")->AsFloat(), 2.0);
    EXPECT_EQ(e.FieldByName("M_LIMITQTY")->AsFloat(), 2.0);
    EXPECT_EQ(e.FieldByName("M_CODE")->AsString(), "PWP01");
    EXPECT_EQ(e.FieldByName("M_PLUCODE")->AsString(), "1008");
    EXPECT_EQ(e.FieldByName("M_LEVEL")->AsString(), "1");
    EXPECT_DOUBLE_EQ(e.FieldByName("M_PRICE")->AsFloat(), 5.0);

    // A third unit is over the limit, and nothing changes.
    script.Clear();
    EXPECT_THROW(dm->GetPwpPurchasePrice("PWP01", "1008", false, 1, "1", kMagazine), EAbort);
    EXPECT_EQ(script.Texts(), QStringList{"Over Purchase With Purchase Quantity Limit !"});
    ASSERT_TRUE(e.Locate("M_PLULINKID", kMagazine));
    EXPECT_EQ(e.FieldByName("M_QTY")->AsFloat(), 2.0);

    // A first entry above the limit is refused before any row is made.
    script.Clear();
    EXPECT_THROW(dm->GetPwpPurchasePrice("PWP01", "1002", false, 3, "1", "1002-1002"), EAbort);
    EXPECT_EQ(script.Texts(), QStringList{"Over Purchase With Purchase Quantity Limit !"});
    EXPECT_FALSE(e.Locate("M_PLULINKID", "1002-1002"));
    // Within it, the price is rounded to the amount decimals.
    EXPECT_DOUBLE_EQ(dm->GetPwpPurchasePrice("PWP01", "1002", false, 2, "1", "1002-1002"), 2.56);
    // One row for the magazine and one for the bread; neither the repeated call nor the two
    // refusals added any.
    EXPECT_EQ(e.RecordCount(), 2);
}

TEST_F(Pwp, AVoidBeyondTheEntitlementIsRefused) {
    Start();
    // This uses up the whole limit of 2, which is what makes the void of a negative line fail
    // below.
    dm->GetPwpPurchasePrice("PWP01", "1008", false, 2, "1", kMagazine);
    AddWithCode(kMagazineBarcode, "PWP01");
    // A taken-back unit: voiding it would raise what was taken.
    TDataSet &back = till.AppendLine("1008", -1, 5);
    back.FieldByName("SDTL_PLULINKID")->SetAsString(kMagazine);
    back.FieldByName("SDTL_WITHPURCHASE")->SetAsString("PWP01");
    back.Post();
    till.AddLine("9", 1, 3);

    GoToLine(1);
    // The check works on the current line. Voiding one unit would lower the taken quantity from 2
    // to 1, which fits. It only checks: the count is still 2 afterwards, as the deduction further
    // down shows.
    EXPECT_NO_THROW(dm->CheckPwpVoid());
    GoToLine(3);
    EXPECT_NO_THROW(dm->CheckPwpVoid()) << "not a with-purchase line";
    GoToLine(2);
    script.Clear();
    // Voiding a quantity of -1 adds a unit: 2 + 1 = 3 is over the limit of 2. After the deduction
    // below it is 1 + 1 = 2 and passes.
    EXPECT_THROW(dm->CheckPwpVoid(), EAbort);
    EXPECT_EQ(script.Texts(), QStringList{"Invalid Void Purchase With Purchase Item !"});

    // Once a unit is given back, the void fits the limit again.
    dm->DeductPwpQty("PWP01", kMagazine, 1, "1");
    ASSERT_TRUE(dm->cdsWithPurchase.Locate("M_PLULINKID", kMagazine));
    EXPECT_EQ(dm->cdsWithPurchase.FieldByName("M_QTY")->AsFloat(), 1.0);
    GoToLine(2);
    EXPECT_NO_THROW(dm->CheckPwpVoid());
    // Another level's row is not this one.
    dm->DeductPwpQty("PWP01", kMagazine, 1, "2");
    EXPECT_EQ(dm->cdsWithPurchase.FieldByName("M_QTY")->AsFloat(), 1.0);
}

TEST_F(Pwp, TheLastLineIsReadWithoutMovingTheCurrentOne) {
    Start();
    QStringList progress;
    views.OnShowStartLoad = [&](const QString &text) { progress << text; };
    EXPECT_FALSE(dm->LastLineIsPwp()) << "no lines";
    AddWithCode(kMagazineBarcode, "PWP01");
    AddWithCode(kBreadBarcode, "");
    GoToLine(1);
    EXPECT_FALSE(dm->LastLineIsPwp());
    EXPECT_EQ(L("SDTL_SEQNO")->AsInteger(), 1);
    // One pair of texts for two calls: the call on the empty sale shows no progress, and the
    // closing empty text takes the message away.
    EXPECT_EQ(progress, (QStringList{"Please Wait...", ""}));
    AddWithCode(kMagazineBarcode, "PWP01");
    GoToLine(2);
    EXPECT_TRUE(dm->LastLineIsPwp());
    EXPECT_EQ(L("SDTL_SEQNO")->AsInteger(), 2);
    EXPECT_FALSE(dm->TblSalesDtl.ControlsDisabled());
}
