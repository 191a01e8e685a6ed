// The offer list of the sales screen on the demo till: which lines get an
// entry, what each still needs (purchase with purchase by the money spent,
// mix and match by the quantity), the order, and the offer choices that read
// the price rows.
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/ini/IniFile.h"
#include "sale/OfferList.h"

#include <vector>

namespace {

// Gives keys such as "PWP:LPA". Two lines of the same item and kind share a key, so it names a
// kind of offer on an item and not a single entry.
QString Key(const TOfferEntry &e) { return e.Type + ":" + e.PluLinkId; }

} // namespace

// Shared base of the offer list tests. Band() and PriceRow() write the database rows, and the
// tests call them before Sale(); Line() comes after Sale(), since it appends to the running sale.
// Offers() then builds the entries that the tests look up by key or compare in order.
class OfferListFixture : public SaleCoreFixture {
protected:
    // A PWP code whose band starts at the threshold, open all this year and
    // beyond, with the item's PWP price and limit at level 1.
    void Band(const QString &code, double from, const QString &link, double price, int limit) {
        // The threshold row goes in once per code. A second call with the same code adds another
        // item under it, but its own <from> is ignored and the first threshold stays.
        if (be->dbGavAppData.SelectValue("select count(*) from MAS_PURCHASE_AMOUNT where M_CODE = ?", {code}).toInt() ==
            0)
            App("insert into MAS_PURCHASE_AMOUNT (M_CODE, M_PRICEFROM, M_PRICETO, M_DATEACTIVE, M_DATEFROM, M_DATETO, "
                "M_TIMEACTIVE) values (?, ?, 999999, 'T', '2026-01-01 00:00:00', '2030-12-31 23:59:59', 'F')",
                {code, from});
        App("insert into MAS_STOCK_PURC_AMT (M_CODE, M_PLULINKID, M_LEVEL, M_PRICE, M_QTY) values (?, ?, '1', ?, ?)",
            {code, link, price, limit});
    }
    // <ofQty> is the size of the set and <qty> the number of units the price pays for. With 3, 3
    // and 10.00 three units cost 10.00 together; with 3, 1 and 3.00 each of the three costs 3.00.
    // Kind "N" is used for the plain one-unit row, the other kinds for sets.
    void PriceRow(const QString &link, int ofQty, int qty, double price, const QString &kind) {
        App("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PRICE, M_MIX_MATCH) "
            "values (?, '1', ?, ?, ?, ?)",
            {link, ofQty, qty, price, kind});
    }
    // A line of item <plu> (link L<plu>): with a PWP code, a mix-and-match
    // line, or a plain one; an optional percentage discount.
    void Line(const QString &plu, double qty, double price, const QString &pwpCode = {}, bool mix = false,
              double discPcn = 0) {
        // The new record is still open for editing here, so the fields below belong to the same
        // post.
        TDataSet &l = till.AppendLine(plu, qty, price);
        l.FieldByName("SDTL_BARCODE")->SetAsString("B" + plu);
        l.FieldByName("SDTL_WITHPURCHASE")->SetAsString(pwpCode);
        l.FieldByName("SDTL_MIXMATCH")->SetAsString(mix ? "T" : "F");
        if (discPcn != 0) {
            // A percentage discount of the cashier's: the posting takes it off the net.
            l.FieldByName("SDTL_DISCTYPE")->SetAsString("DP");
            l.FieldByName("SDTL_DISCBYPCN")->SetAsFloat(discPcn);
        }
        // Posted last, once the discount fields are in, because the net price that the offer
        // comparisons rely on is worked out by the posting.
        l.Post();
    }
    // Two PWP items: LPA from 50.00 at 2.00 (limit 3), LPB from 100.00 at
    // 4.00 (limit 2), both regularly 5.00.
    void TwoPwpItems() {
        Band("PWPA", 50, "LPA", 2.00, 3);
        Band("PWPB", 100, "LPB", 4.00, 2);
        // The plain rows supply the regular 5.00 that RegularPrice() returns for a reached offer.
        PriceRow("LPA", 1, 1, 5.00, "N");
        PriceRow("LPB", 1, 1, 5.00, "N");
    }
    // Starts the module first, because the settings and the callback live in it. The callback
    // captures the fixture and counts each notification in <changed>.
    TdmKELV &Sale(int calculatePwp = 1, bool multi = true) {
        TdmKELV &m = Start();
        m.Settings.CalculatePwp = calculatePwp;
        m.Settings.AllowMultiPwpReceipt = multi;
        m.OfferList.Changed = [this] { ++changed; };
        return m;
    }
    // Builds and recalculates the list, as the screen does after an entry.
    QList<TOfferEntry> Offers() {
        // The order matters: ShowItemOffers() creates the entries with placeholder balances, and
        // RecalcOfferBalance() then works out the balances of those entries and puts them in
        // order.
        dm->OfferList.ShowItemOffers();
        dm->OfferList.RecalcOfferBalance();
        return dm->OfferList.Entries;
    }
    // The result points into <list>, so the caller has to keep the list in a variable; a pointer
    // into the temporary returned by Offers() would dangle. Among entries with equal keys the
    // first one wins.
    const TOfferEntry *Find(const QList<TOfferEntry> &list, const QString &key) {
        for (const TOfferEntry &e : list)
            if (Key(e) == key) return &e;
        return nullptr;
    }
    QStringList Order(const QList<TOfferEntry> &list) {
        QStringList keys;
        for (const TOfferEntry &e : list) keys << Key(e);
        return keys;
    }
    // Writes the symbol that the offer texts and balances place before an amount. Tests that leave
    // it alone expect the bare number, with the separating blanks still there.
    void Symbol(const QString &symbol) {
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", "DISPLAY CURRENCY SYMBOL", symbol);
    }

    // Counts calls of OfferList.Changed. The tests ask for more than zero and not for an exact
    // number, so extra repaints do no harm.
    int changed = 0;
};

TEST_F(OfferListFixture, AnEmptySaleHasNoOffers) {
    Sale();
    EXPECT_TRUE(Offers().isEmpty());
    EXPECT_GT(changed, 0) << "the view is told to repaint";
}

// ---------------------------------------------------------------- PWP balances

struct PwpBalanceCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores. The same holds for the other case tables.
    const char *name;
    int calculatePwp;
    bool continueEnjoy;
    double net; // bought without with-purchase items
    // The visible balance and the hidden one for each item. A reached offer shows "-" and hides
    // "99999", a value high enough to sort it behind the open offers of these tests.
    const char *balanceA, *hiddenA, *balanceB, *hiddenB;
};

class PwpBalance : public OfferListFixture, public ::testing::WithParamInterface<PwpBalanceCase> {};

// Buys one ordinary line for the net under test and then one line of each PWP item. The ordinary
// line comes first, so the PWP lines get numbers 2 and 3, which the calls of Reached() and
// RegularPrice() below depend on. The two PWP lines of 5.00 do not count towards the thresholds.
TEST_P(PwpBalance, EachOfferShowsWhatIsStillToSpend) {
    const PwpBalanceCase c = GetParam();
    TwoPwpItems();
    TdmKELV &m = Sale(c.calculatePwp);
    m.Settings.ContinueEnjoyPwp = c.continueEnjoy;
    Line("N1", 1, c.net);
    Line("PA", 1, 5.00, "PWPA"); // line 2
    Line("PB", 1, 5.00, "PWPB"); // line 3
    const QList<TOfferEntry> list = Offers();
    ASSERT_EQ(list.size(), 2);
    const TOfferEntry *a = Find(list, "PWP:LPA");
    const TOfferEntry *b = Find(list, "PWP:LPB");
    // Stops the test here when a key is missing, since both pointers are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Balance, c.balanceA);
    EXPECT_EQ(a->HiddenBalance, c.hiddenA);
    EXPECT_EQ(b->Balance, c.balanceB);
    EXPECT_EQ(b->HiddenBalance, c.hiddenB);
    // The offer price is settled only for reached offers, which give the
    // regular price to the saving line.
    EXPECT_EQ(m.OfferList.Reached("PWP", "LPA", 2), QString(c.hiddenA) == "99999");
    EXPECT_EQ(m.OfferList.RegularPrice("PWP", "LPA", 2),
              QString(c.hiddenA) == "99999" ? std::optional<double>(5.00) : std::nullopt);
    // The link and the line number must both match. In the AllReached case LPB is reached, so the
    // wrong line number alone leaves this without a price.
    EXPECT_EQ(m.OfferList.RegularPrice("PWP", "LPB", 2), std::nullopt) << "LPB is line 3";
}

// The thresholds are 50.00 and 100.00. With 30.00 spent LPA lacks 50 - 30 = 20.00 and LPB lacks 50
// + 100 - 30 = 120.00; with ContinueEnjoyPwp LPB counts its own threshold alone, 100 - 30 = 70.00.
// With 80.00 spent LPA is reached and LPB lacks 150 - 80 = 70.00. At 160.00 both are covered.
INSTANTIATE_TEST_SUITE_P(Cases, PwpBalance,
                         ::testing::Values(
                             // The second offer needs the first threshold plus its own.
                             PwpBalanceCase{"Cumulative", 1, false, 30, "+  20.00", "20.00", "+  120.00", "120.00"},
                             PwpBalanceCase{"ContinueEnjoy", 1, true, 30, "+  20.00", "20.00", "+  70.00", "70.00"},
                             PwpBalanceCase{"FirstReached", 1, false, 80, "-", "99999", "+  70.00", "70.00"},
                             PwpBalanceCase{"AllReached", 1, false, 160, "-", "99999", "-", "99999"},
                             // Without PWP calculation nothing is owed.
                             PwpBalanceCase{"NotCalculated", 0, false, 30, "-", "99999", "-", "99999"}),
                         [](const ::testing::TestParamInfo<PwpBalanceCase> &i) { return std::string(i.param.name); });

TEST_F(OfferListFixture, PwpEntriesCarryTheOfferTextsColumnsAndTheCurrencySymbol) {
    TwoPwpItems();
    Symbol("RM");
    Sale();
    Line("N1", 1, 30);
    Line("PA", 1, 5.00, "PWPA");
    const QList<TOfferEntry> list = Offers();
    ASSERT_EQ(list.size(), 1);
    const TOfferEntry &e = list[0];
    EXPECT_EQ(e.Barcode, "BPA");
    EXPECT_EQ(e.Description, "ITEM PA");
    // Built from the three numbers of the band: item price 2.00, threshold 50.00 and limit 3. The
    // symbol stands directly before these amounts, while the balance below has a blank between
    // them.
    EXPECT_EQ(e.Promotion, "PWP ONLY RM2.00   (RM50.00 AND ABOVE - LIMITED 3 UNIT)");
    // The symbol sits between two blanks, which is why the cases without a symbol expect two
    // blanks after the plus sign, as in "+  20.00".
    EXPECT_EQ(e.Balance, "+ RM 20.00");
    EXPECT_EQ(e.Type, "PWP");
    EXPECT_DOUBLE_EQ(e.TargetValue.toDouble(), 50);
    EXPECT_EQ(e.MnmType, "");
    EXPECT_DOUBLE_EQ(e.UnitPrice.toDouble(), 5.00);
    EXPECT_EQ(e.Seq, "2");
}

// ---------------------------------------------------------------- one PWP item a receipt

struct ReceiptPwpCase {
    const char *name;
    bool multi;
    // The link id of the PWP item the receipt has already taken, or empty when none has been
    // taken.
    const char *receiptItem;
    QStringList promotions; // by entry, in the list's order
};

class ReceiptPwp : public OfferListFixture, public ::testing::WithParamInterface<ReceiptPwpCase> {};

// Nothing but PWP items is in the sale, so neither threshold is met and LPA, with the lower one,
// is listed first. The promotion texts carry the limit, which shows whether the database limit or
// the single unit applies.
TEST_P(ReceiptPwp, WithoutMultiPwpOnlyTheReceiptsItemIsOfferedAndOnlyOnce) {
    const ReceiptPwpCase c = GetParam();
    TwoPwpItems();
    TdmKELV &m = Sale(1, c.multi);
    // Set before the list is built, because the choice of the lines that get an entry reads it.
    m.ReceiptPwpLinkId = c.receiptItem;
    Line("PA", 1, 5.00, "PWPA");
    Line("PB", 1, 5.00, "PWPB");
    QStringList shown;
    for (const TOfferEntry &e : Offers()) shown << e.PluLinkId + " " + e.Promotion;
    EXPECT_EQ(shown, c.promotions);
}

// With several PWP items allowed the limits 3 and 2 come from the rows. Otherwise both texts say 1
// unit, and once LPB is taken the line of LPA gets no entry at all. While nothing is taken both
// items are still offered.
INSTANTIATE_TEST_SUITE_P(Cases, ReceiptPwp,
                         ::testing::Values(ReceiptPwpCase{"Multi",
                                                          true,
                                                          "",
                                                          {"LPA PWP ONLY 2.00   (50.00 AND ABOVE - LIMITED 3 UNIT)",
                                                           "LPB PWP ONLY 4.00   (100.00 AND ABOVE - LIMITED 2 UNIT)"}},
                                           ReceiptPwpCase{"SingleTakenByB",
                                                          false,
                                                          "LPB",
                                                          {"LPB PWP ONLY 4.00   (100.00 AND ABOVE - LIMITED 1 UNIT)"}},
                                           ReceiptPwpCase{"SingleNoneTakenYet",
                                                          false,
                                                          "",
                                                          {"LPA PWP ONLY 2.00   (50.00 AND ABOVE - LIMITED 1 UNIT)",
                                                           "LPB PWP ONLY 4.00   (100.00 AND ABOVE - LIMITED 1 UNIT)"}}),
                         [](const ::testing::TestParamInfo<ReceiptPwpCase> &i) { return std::string(i.param.name); });

// The line with the unknown code stands first on purpose: it has to be passed over without ending
// the walk, so that the line of LPA after it still gets its entry.
TEST_F(OfferListFixture, ACodeWithoutBandsOffersNothing) {
    TwoPwpItems();
    Sale();
    Line("PX", 1, 5.00, "GONE");
    Line("PA", 1, 5.00, "PWPA");
    EXPECT_EQ(Order(Offers()), QStringList{"PWP:LPA"});
}

// ---------------------------------------------------------------- mix and match

struct MixCase {
    const char *name;
    // Stored in the price row and expected back unchanged in MnmType. It also selects the wording
    // of the promotion text.
    const char *kind;
    int ofQty, qty;
    double price;
    bool unitRow; // a row for one unit at 4.00
    double lineQty;
    // A null promotion means that no entry is expected; the other two texts are then null as well
    // and must not be compared.
    const char *promotion, *balance, *hidden;
};

class MixBalance : public OfferListFixture, public ::testing::WithParamInterface<MixCase> {};

// Puts one mix-and-match line against one set row. The line itself is priced at 3.00, which
// differs from the unit row's 4.00, so the hidden balances show that the units still to buy are
// valued from the price rows and not from the line.
TEST_P(MixBalance, AMixAndMatchLineShowsItsRowAndTheUnitsStillToBuy) {
    const MixCase c = GetParam();
    PriceRow("LMX", c.ofQty, c.qty, c.price, c.kind);
    if (c.unitRow) PriceRow("LMX", 1, 1, 4.00, "N");
    Sale();
    Line("MX", c.lineQty, 3.00, {}, true);
    const QList<TOfferEntry> list = Offers();
    if (!c.promotion) {
        EXPECT_TRUE(list.isEmpty());
        return;
    }
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Type, "MNM");
    EXPECT_EQ(list[0].Promotion, c.promotion);
    EXPECT_EQ(list[0].MnmType, c.kind);
    // For a set the target is its size as text, where a PWP entry carries the money threshold.
    EXPECT_EQ(list[0].TargetValue, QString::number(c.ofQty));
    EXPECT_EQ(list[0].Balance, c.balance);
    EXPECT_EQ(list[0].HiddenBalance, c.hidden);
}

// The visible balance counts units and the hidden one is their value. One of three bought leaves 2
// units, 2 x 4.00 = 8.00; without the unit row 10.00 / 3 is rounded to 3.33 first, so the result
// is 6.66 and not 6.67. Five bought against a set of three counts as reached, with no negative
// balance and no second set begun. A kind the list does not know gives no entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixBalance,
    ::testing::Values(
        // Two of three still to buy, each at the unit row's 4.00.
        MixCase{"RowOfThreeOneBought", "R", 3, 3, 10.00, true, 1, "BUY 3 @ 10.00", "+ 2", "8.00"},
        MixCase{"RowOfThreeComplete", "R", 3, 3, 10.00, true, 3, "BUY 3 @ 10.00", "-", "99999"},
        MixCase{"RowOfThreeExceeded", "R", 3, 3, 10.00, true, 5, "BUY 3 @ 10.00", "-", "99999"},
        // Without a unit row the unit price is the set's share, rounded.
        MixCase{"NoUnitRow", "R", 3, 3, 10.00, false, 1, "BUY 3 @ 10.00", "+ 2", "6.66"},
        // A row priced per unit (quantity 1) is a set of its units.
        MixCase{"ComboPricedPerUnit", "C", 3, 1, 3.00, true, 1, "BUY 3 AND ABOVE @ 3.00/unit", "+ 2", "8.00"},
        MixCase{"ComboPricedPerSet", "C", 3, 3, 10.00, true, 2, "BUY 3 AND ABOVE @ 3.33/unit", "+ 1", "4.00"},
        MixCase{"FirstSet", "O", 2, 2, 7.00, true, 1, "BUY FIRST 2 @ 7.00", "+ 1", "4.00"},
        MixCase{"UnknownKind", "X", 3, 3, 10.00, true, 1, nullptr, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<MixCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- order

struct OrderCase {
    const char *name;
    double net;
    // Units on the mix-and-match line: 3 completes the set of three, 1 leaves it open.
    double mixQty;
    QStringList order;
};

class OfferOrder : public OfferListFixture, public ::testing::WithParamInterface<OrderCase> {};

// The lines are entered as PB, PA, MX, which is neither of the expected orders, so a list left in
// the order of entry fails both cases.
TEST_P(OfferOrder, LeastStillToSpendFirstAndReachedOffersLast) {
    const OrderCase c = GetParam();
    Band("PWPA", 50, "LPA", 2.00, 3);
    Band("PWPB", 1000, "LPB", 4.00, 2);
    PriceRow("LMX", 3, 3, 10.00, "R");
    PriceRow("LMX", 1, 1, 4.00, "N");
    Sale();
    Line("N1", 1, c.net);
    Line("PB", 1, 5.00, "PWPB");
    Line("PA", 1, 5.00, "PWPA");
    Line("MX", c.mixQty, 3.00, {}, true);
    EXPECT_EQ(Order(Offers()), c.order);
}

// In the second case 1100 covers the cumulative 50 + 1000 = 1050, so both PWP offers are reached,
// while the set lacks 2 units at 4.00. The two reached offers are expected as LPA, LPB although PB
// was entered first.
INSTANTIATE_TEST_SUITE_P(Cases, OfferOrder,
                         ::testing::Values(
                             // 20.00 and 1,020.00 to spend; the reached set comes after both,
                             // above a thousand too.
                             OrderCase{"ReachedAfterLargeBalances", 30, 3, {"PWP:LPA", "PWP:LPB", "MNM:LMX"}},
                             // Everything spent: the open set (8.00) first.
                             OrderCase{"SpentAboveEveryThreshold", 1100, 1, {"MNM:LMX", "PWP:LPA", "PWP:LPB"}}),
                         [](const ::testing::TestParamInfo<OrderCase> &i) { return std::string(i.param.name); });

// The switch is turned on between the two calls, so the entry already exists when the
// recalculation is asked for. With 30.00 spent it would otherwise show 20.00 to go; instead it
// keeps the starting values "-" and "0".
TEST_F(OfferListFixture, NothingIsRecalculatedUnderTheNewerEngine) {
    TwoPwpItems();
    TdmKELV &m = Sale();
    Line("N1", 1, 30);
    Line("PA", 1, 5.00, "PWPA");
    m.OfferList.ShowItemOffers();
    m.NewSalesDisc = true;
    m.OfferList.RecalcOfferBalance();
    ASSERT_EQ(m.OfferList.Entries.size(), 1);
    EXPECT_EQ(m.OfferList.Entries[0].Balance, "-");
    EXPECT_EQ(m.OfferList.Entries[0].HiddenBalance, "0");
}

// Two PWP lines and one mix-and-match line of the same item give three entries. Removing by item
// alone, or removing every match, would take too many of them.
TEST_F(OfferListFixture, RemoveOfferDeletesOnlyTheFirstEntryOfTheItemAndKind) {
    TwoPwpItems();
    PriceRow("LPA", 3, 3, 12.00, "R");
    TdmKELV &m = Sale();
    Line("PA", 1, 5.00, "PWPA");
    Line("PA", 1, 5.00, "PWPA");
    Line("PA", 3, 4.00, {}, true);
    m.OfferList.ShowItemOffers();
    ASSERT_EQ(m.OfferList.CountOf("PWP", "LPA"), 2);
    // RemoveOffer() takes the link id first and the kind second, while CountOf() takes the kind
    // first.
    m.OfferList.RemoveOffer("LPA", "PWP");
    EXPECT_EQ(m.OfferList.CountOf("PWP", "LPA"), 1);
    EXPECT_EQ(m.OfferList.CountOf("MNM", "LPA"), 1);
    // LPB has no entry here, so this call must leave the two remaining ones in place.
    m.OfferList.RemoveOffer("LPB", "PWP");
    EXPECT_EQ(m.OfferList.Entries.size(), 2);
}

// ---------------------------------------------------------------- the line's own discount

struct OwnDiscountCase {
    const char *name;
    // The value for PromotionPriorityOffer. Under 3 the line's own discount is weighed against the
    // offer; the case with 2 expects the offer to stay however deep the discount is.
    int priority;
    const char *plu, *pwpCode;
    bool mix;
    double discPcn;
    bool offerKept; // the line keeps its offer and its entry
};

class OwnDiscount : public OfferListFixture, public ::testing::WithParamInterface<OwnDiscountCase> {};

// Building the list is not a mere reading step: when the line's own discount gives the lower
// price, the offer mark is taken off the sale line, and for a PWP item the receipt's taken item is
// cleared too. The test therefore checks the line as well as the entries.
TEST_P(OwnDiscount, UnderPriorityThreeADeeperLineDiscountDropsTheOffer) {
    const OwnDiscountCase c = GetParam();
    TwoPwpItems();
    PriceRow("LMX", 3, 3, 10.00, "R");
    TdmKELV &m = Sale(1, false);
    m.Settings.PromotionPriorityOffer = c.priority;
    // The receipt names the line's own item as the one taken, because with a single PWP item
    // allowed a different id would keep the line out of the list for that reason alone.
    m.ReceiptPwpLinkId = QString("L") + c.plu;
    Line(c.plu, 1, 5.00, c.pwpCode, c.mix, c.discPcn);
    const QList<TOfferEntry> list = Offers();
    EXPECT_EQ(list.size(), c.offerKept ? 1 : 0);
    TDataSet &l = m.TblSalesDtl;
    l.First();
    // The mix-and-match cases carry no code, so an empty one is expected there with or without the
    // offer.
    EXPECT_EQ(l.FieldByName("SDTL_WITHPURCHASE")->AsString(), c.offerKept || c.mix ? c.pwpCode : "");
    EXPECT_EQ(l.FieldByName("SDTL_MIXMATCH")->AsString(), c.mix && c.offerKept ? "T" : "F");
    // Checked for the PWP cases alone: there the taken item is released exactly when the offer is
    // dropped.
    if (!c.mix) {
        EXPECT_EQ(m.ReceiptPwpLinkId.isEmpty(), !c.offerKept);
    }
}

// DiscountBetterThanPwp and OtherPriorityKeepsPwp differ in the priority alone. In SetStillBetter
// 10 % off leaves 4.50 a unit, above the 10.00 / 3 = 3.33 of the set, so the mark stays.
INSTANTIATE_TEST_SUITE_P(Cases, OwnDiscount,
                         ::testing::Values(
                             // 10 % off 5.00 is 4.50, still above the PWP price 2.00.
                             OwnDiscountCase{"PwpStillBetter", 3, "PA", "PWPA", false, 10, true},
                             // 50 % off is 2.50, below the PWP price 4.00.
                             OwnDiscountCase{"DiscountBetterThanPwp", 3, "PB", "PWPB", false, 50, false},
                             OwnDiscountCase{"OtherPriorityKeepsPwp", 2, "PB", "PWPB", false, 50, true},
                             // 50 % off is 2.50 a unit, below the set's 3.33.
                             OwnDiscountCase{"DiscountBetterThanSet", 3, "MX", "", true, 50, false},
                             OwnDiscountCase{"SetStillBetter", 3, "MX", "", true, 10, true}),
                         [](const ::testing::TestParamInfo<OwnDiscountCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- CheckBestOffer

struct BestOfferCase {
    const char *name;
    const char *kind;
    int qty;
    // Whether a PWP price under the item's cost may still win.
    bool belowCost;
    double cost, unitNet;
    const char *pwpCode;
    // "PWP" or "MNM" when that offer wins, "OFFER" when the line's own price is kept.
    const char *expected;
};

class BestOffer : public OfferListFixture, public ::testing::WithParamInterface<BestOfferCase> {};

// Calls the comparison directly with the sale left empty, so the unit price and the cost come from
// the case and not from a line. Both codes lead to the same item, which lets the same two sets be
// compared with a PWP price below and above them.
TEST_P(BestOffer, TheLinesPriceAgainstTheOffer) {
    const BestOfferCase c = GetParam();
    // Sets of 3 at 3.00 a unit and of 6 at 2.50; PWP prices 2.00 and 4.00.
    PriceRow("LMX", 3, 3, 9.00, "R");
    PriceRow("LMX", 6, 6, 15.00, "R");
    Band("PWPA", 50, "LMX", 2.00, 1);
    Band("PWPB", 50, "LMX", 4.00, 1);
    Sale();
    EXPECT_EQ(dm->OfferList.CheckBestOffer(c.kind, "LMX", c.qty, c.belowCost, c.cost, c.unitNet, c.pwpCode, "1"),
              c.expected);
}

// An equal price keeps the line: 2.00 against the PWP price 2.00 gives "OFFER". Two units are
// measured by the set of 3, so 2.80 beats its 3.00 although the set of 6 would cost 2.50 a unit.
// Seven units exceed both sets and are measured by the 2.50 of the larger one. For "MNM_PWP" the
// set and the PWP price compete: 2.00 is below 3.00, while 4.00 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestOffer,
    ::testing::Values(BestOfferCase{"PwpCheaper", "PWP", 1, false, 1.50, 4.50, "PWPA", "PWP"},
                      BestOfferCase{"PwpNotCheaper", "PWP", 1, false, 1.50, 2.00, "PWPA", "OFFER"},
                      BestOfferCase{"PwpBelowCost", "PWP", 1, false, 2.50, 4.50, "PWPA", "OFFER"},
                      BestOfferCase{"PwpBelowCostAllowed", "PWP", 1, true, 2.50, 4.50, "PWPA", "PWP"},
                      BestOfferCase{"PwpWithoutBands", "PWP", 1, false, 0, 4.50, "NONE", "OFFER"},
                      // The first set the quantity fits in is dearer than the line.
                      BestOfferCase{"MixDearerSet", "MNM", 2, false, 0, 2.80, "", "OFFER"},
                      BestOfferCase{"MixCheaperSets", "MNM", 2, false, 0, 3.50, "", "MNM"},
                      // Past every set, compared with the largest one.
                      BestOfferCase{"MixBeyondSetsCheaperLine", "MNM", 7, false, 0, 2.40, "", "OFFER"},
                      BestOfferCase{"MixBeyondSetsDearerLine", "MNM", 7, false, 0, 2.90, "", "MNM"},
                      BestOfferCase{"PwpPriceBelowSets", "MNM_PWP", 2, false, 0, 0, "PWPA", "PWP"},
                      BestOfferCase{"PwpPriceAboveSets", "MNM_PWP", 2, false, 0, 0, "PWPB", "MNM"},
                      // No PWP price to prefer.
                      BestOfferCase{"NoPwpBand", "MNM_PWP", 2, false, 0, 0, "NONE", "MNM"}),
    [](const ::testing::TestParamInfo<BestOfferCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- PWP part of a mix-and-match entry

struct SplitCase {
    const char *name;
    bool multi;
    double pwpPrice;
    bool bandOpen;
    double qty;
    // The quantity handed back for mix and match. In each case it and <pwpLines> add up to <qty>.
    double rest;
    int pwpLines; // single-unit lines with the PWP code
};

class PwpSplit : public OfferListFixture, public ::testing::WithParamInterface<SplitCase> {};

// ApplyPwpToMixMatchQty() has two results: it appends a single-unit line with the code for each
// unit sold at the PWP price, and it returns the units left over. The band starts at 0, so the
// empty sale already lies inside it and the prices and limits decide.
TEST_P(PwpSplit, TheWithPurchaseUnitsGoFirstWhenThePwpPriceBeatsTheSet) {
    const SplitCase c = GetParam();
    // Chocolate (1004): sets of 3 for 10.00 (3.33 a unit), cost 2.00.
    if (c.bandOpen) Band("PWPCH", 0, "1004-1004", c.pwpPrice, 2);
    TdmKELV &m = Sale(1, c.multi);
    const std::optional<TStockItem> item = m.FindItemWithPrices("M_BARCODE", "9555000010043");
    // Ends the test before <item> is dereferenced when the demo data lacks the item or its level
    // price.
    ASSERT_TRUE(item && item->HasLevelPrice);
    ASSERT_EQ(item->PluLinkId, "1004-1004");
    EXPECT_DOUBLE_EQ(m.OfferList.ApplyPwpToMixMatchQty(*item, c.qty), c.rest);
    int withCode = 0;
    TDataSet &l = m.TblSalesDtl;
    for (l.First(); !l.Eof(); l.Next()) {
        EXPECT_EQ(l.FieldByName("SDTL_QTY")->AsFloat(), 1);
        withCode += l.FieldByName("SDTL_WITHPURCHASE")->AsString() == "PWPCH";
    }
    EXPECT_EQ(withCode, c.pwpLines);
    // Together with the count above this shows that no line was added for the rest, which stays
    // with the caller.
    EXPECT_EQ(l.RecordCount(), c.pwpLines);
}

// 2.50 beats the set's 3.33, so up to the limit of 2 units are split off: 5 leaves 3, and 1 leaves
// 0. With one PWP item a receipt a single unit goes, leaving 4. A price of 3.50 is dearer than the
// set, so the 5 units stay together.
INSTANTIATE_TEST_SUITE_P(Cases, PwpSplit,
                         ::testing::Values(SplitCase{"MultiUpToTheLimit", true, 2.50, true, 5, 3, 2},
                                           SplitCase{"MultiBelowTheLimit", true, 2.50, true, 1, 0, 1},
                                           SplitCase{"SingleTakesOne", false, 2.50, true, 5, 4, 1},
                                           SplitCase{"PwpNotCheaper", true, 3.50, true, 5, 5, 0},
                                           SplitCase{"NoBand", true, 2.50, false, 5, 5, 0}),
                         [](const ::testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.name); });

// An open band with a limit of 2 is not enough for a split. The item has no set to compare with,
// so the 4 units come back whole and the sale stays empty.
TEST_F(OfferListFixture, AnItemWithoutSetsKeepsItsWholeQuantity) {
    Band("PWPW", 0, "1001-1001", 1.00, 2);
    TdmKELV &m = Sale();
    const std::optional<TStockItem> item = m.FindItemWithPrices("M_BARCODE", "9555000010012");
    ASSERT_TRUE(item && item->HasLevelPrice);
    ASSERT_EQ(item->PluLinkId, "1001-1001");
    EXPECT_DOUBLE_EQ(m.OfferList.ApplyPwpToMixMatchQty(*item, 4), 4);
    EXPECT_TRUE(m.TblSalesDtl.IsEmpty());
}
