/*
 * Runs RefreshPeriodOffers() over small sales and checks the price, update flag, discount and net
 * it leaves on each line. The offer entries are written by hand, so a test chooses whether an
 * offer counts as reached instead of earning it through the list's own calculation. An entry
 * belongs to a sale line by its link id and line number, so the order in which lines are added
 * matters. Each test adds the lines first, then sets the entries, refreshes, and moves to a line
 * before reading its fields.
 */
#include "PwpFixture.h"

#include "platform/Errors.h"

// The offer refresh: which with-purchase lines get their PWP price, and the
// offer prices that take the place of a line's own percent discount.
class OfferRefresh : public PwpFixture {
protected:
    // Line 1: seven loaves (22.40, over the demo band's 20.00); line 2: the
    // magazine under PWP01 at its level price 8.00; line 3: water marked as a
    // mix-and-match line with a 10 % discount.
    void BuildSale() {
        // Can be called repeatedly in one test: later calls drop the previous round's changes and
        // begin a new sale, so the line numbers start at 1 again.
        if (!dm) {
            Start();
        } else {
            dm->CancelSaleUpdates();
            dm->StartNextSale();
        }
        dm->Settings.CalculatePwp = 1;
        AddWithCode(kBreadBarcode, "", 7);
        AddWithCode(kMagazineBarcode, "PWP01");
        AddWithCode("9555000010012", "");
        EditLine(3, [&] { L("SDTL_MIXMATCH")->SetAsString("T"); });
        TenPercentOff(3);
    }
    // Replaces the whole list. The numbers 3 and 2 are the lines BuildSale() gives the water and
    // the magazine.
    void Offers(bool pwpReached, bool mnmReached) {
        dm->OfferList.Entries = {Entry("MNM", "1001-1001", 3, mnmReached), Entry("PWP", kMagazine, 2, pwpReached)};
    }
};

// Goes through four priorities, each with both offers reached and both not reached. Every round
// needs a fresh sale, because the refresh rewrites prices and discounts on the lines.
TEST_F(OfferRefresh, EachPriorityTreatsTheLinesDiscountAsThePartSays) {
    struct Expect {
        double pwpPrice;
        const char *update;
        double pwpPercent, mnmPercent;
    };
    for (int priority = 0; priority <= 3; ++priority) {
        for (const bool reached : {true, false}) {
            SCOPED_TRACE(
                QString("priority %1, %2").arg(priority).arg(reached ? "reached" : "not reached").toStdString());
            BuildSale();
            dm->Settings.PromotionPriorityOffer = priority;
            GoToLine(2);
            ASSERT_EQ(L("SDTL_WITHPURCHASE")->AsString(), "PWP01");
            TenPercentOff(2);
            Offers(reached, reached);
            dm->RefreshPeriodOffers();

            // Reached: the PWP price, and under priority 2 the offer takes
            // the place of the discount. Not reached: the line keeps its
            // discounted level price. A reached mix-and-match offer always
            // replaces the discount.
            const Expect e = reached ? Expect{5.0, "F", priority == 2 ? 0.0 : 10.0, 0.0} : Expect{8.0, "T", 10, 10};
            GoToLine(2);
            EXPECT_DOUBLE_EQ(L("SDTL_SELLPRICE")->AsFloat(), e.pwpPrice);
            EXPECT_EQ(L("SDTL_UPDATE")->AsString(), e.update);
            EXPECT_DOUBLE_EQ(L("SDTL_DISCBYPCN")->AsFloat(), e.pwpPercent);
            EXPECT_EQ(L("SDTL_DISCCODE")->AsString(), e.pwpPercent == 0 ? "" : "D10");
            const double gross = e.pwpPrice;
            // The magazine's net is 5.00 when reached under priority 2, 5.00 less 10 % = 4.50 when
            // reached under the others, and 8.00 less 10 % = 7.20 when not reached.
            EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(gross * (100 - e.pwpPercent) / 100));
            GoToLine(3);
            EXPECT_DOUBLE_EQ(L("SDTL_DISCBYPCN")->AsFloat(), e.mnmPercent);
            EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(e.mnmPercent == 0 ? 1.5 : 1.35));
            GoToLine(1);
            EXPECT_DOUBLE_EQ(L("SDTL_DISCBYPCN")->AsFloat(), 0) << "an ordinary line is left alone";
        }
    }
}

// The magazine's entry says reached throughout, so the level price can come back only through the
// refresh's own check of the money spent. At first 22.40 + 1.35 = 23.75 lies over the 20.00 of the
// band.
TEST_F(OfferRefresh, APurchaseOutsideTheBandPutsTheLevelPriceBack) {
    BuildSale();
    Offers(true, false);
    GoToLine(1);
    dm->RefreshPeriodOffers();
    EXPECT_EQ(L("SDTL_SEQNO")->AsInteger(), 1) << "the current line stays";
    GoToLine(2);
    EXPECT_EQ(L("SDTL_SELLPRICE")->AsCurrency(), Currency::FromDouble(5));
    EXPECT_EQ(L("SDTL_UPDATE")->AsString(), "F");

    // Six loaves fewer: 3.20 + 1.35 bought, below the band.
    EditLine(1, [&] { L("SDTL_QTY")->SetAsFloat(1); });
    GoToLine(3);
    dm->RefreshPeriodOffers();
    EXPECT_EQ(L("SDTL_SEQNO")->AsInteger(), 3);
    GoToLine(2);
    EXPECT_EQ(L("SDTL_SELLPRICE")->AsCurrency(), Currency::FromDouble(8));
    EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(8));
    EXPECT_EQ(L("SDTL_UPDATE")->AsString(), "T");
    EXPECT_EQ(L("SDTL_WITHPURCHASE")->AsString(), "PWP01") << "the conclusion takes the code off";

    // The with-purchase lines do not count towards the band themselves.
    EditLine(1, [&] { L("SDTL_QTY")->SetAsFloat(5); }); // 16.00 + 1.35
    AddWithCode(kMagazineBarcode, "PWP01");
    dm->OfferList.Entries << Entry("PWP", kMagazine, 4, true);
    dm->RefreshPeriodOffers();
    GoToLine(2);
    EXPECT_EQ(L("SDTL_UPDATE")->AsString(), "T");
    GoToLine(4);
    EXPECT_EQ(L("SDTL_UPDATE")->AsString(), "T");
}

TEST_F(OfferRefresh, ALineLosingItsOfferIsPricedFromItsLevelRecordAgain) {
    // Coffee 1003 carries a 20 % period offer (10.00) at level 1.
    Start();
    OpenBand("C1", 20);
    ItemUnder("C1", "1003-1003", 9, 1);
    AddWithCode("9555000010036", "");
    // Makes the line look as if it already had its PWP price of 9.00, with the period offer wiped
    // out. Each cleared field must then be refilled by the refresh: 12.50 less 20 % gives the net
    // of 10.00.
    EditLine(1, [&] {
        L("SDTL_WITHPURCHASE")->SetAsString("C1");
        L("SDTL_SELLPRICE")->SetAsFloat(9);
        L("SDTL_DISCBYPCN")->SetAsFloat(0);
        for (const char *f : {"SDTL_DISCTYPE", "SDTL_DISCCODE", "SDTL_DISCDESC"}) L(f)->SetAsString("");
        L("SDTL_PROFIT")->SetAsFloat(0);
    });
    dm->OfferList.Entries = {Entry("PWP", "1003-1003", 1, false)};
    dm->RefreshPeriodOffers();
    GoToLine(1);
    EXPECT_EQ(L("SDTL_UPDATE")->AsString(), "T");
    EXPECT_EQ(L("SDTL_SELLPRICE")->AsCurrency(), Currency::FromDouble(12.5));
    EXPECT_DOUBLE_EQ(L("SDTL_DISCBYPCN")->AsFloat(), 20);
    EXPECT_EQ(L("SDTL_DISCTYPE")->AsString(), "PO");
    EXPECT_EQ(L("SDTL_DISCCODE")->AsString(), "PERIOD");
    EXPECT_EQ(L("SDTL_DISCDESC")->AsString(), "PERIOD OFFER");
    EXPECT_EQ(L("SDTL_PROFIT")->AsCurrency(), Currency::FromDouble(10));
    EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(10));
}

// Both offers are reached, so without the switch the magazine would drop to 5.00 and the water
// would lose its discount.
TEST_F(OfferRefresh, TheNewerEngineLeavesTheLinesAlone) {
    BuildSale();
    Offers(true, true);
    dm->NewSalesDisc = true;
    dm->RefreshPeriodOffers();
    GoToLine(2);
    EXPECT_EQ(L("SDTL_SELLPRICE")->AsCurrency(), Currency::FromDouble(8));
    GoToLine(3);
    EXPECT_DOUBLE_EQ(L("SDTL_DISCBYPCN")->AsFloat(), 10);
}

TEST_F(OfferRefresh, AFailedPostLeavesTheLinesAndHandlersAsTheyWere) {
    BuildSale();
    Offers(true, true);
    int scrolled = 0;
    dm->TblSalesDtl.AfterScroll = [&](TDataSet *) { ++scrolled; };
    const TDataSetNotifyEvent post = dm->TblSalesDtl.BeforePost;
    // Fails on any line with a with-purchase code and passes other posts on to the module's own
    // handler, so the error strikes in the middle of the refresh.
    dm->TblSalesDtl.BeforePost = [&](TDataSet *ds) {
        if (!ds->FieldByName("SDTL_WITHPURCHASE")->AsString().isEmpty()) throw EPosError("disk full");
        if (post) post(ds);
    };
    GoToLine(3);
    // GoToLine() has just moved the cursor, so the count starts again and covers the refresh
    // alone.
    scrolled = 0;
    EXPECT_THROW(dm->RefreshPeriodOffers(), EPosError);
    // Put back before the checks. The replacement refers to local variables and must not outlive
    // the test.
    dm->TblSalesDtl.BeforePost = post;
    // The unfinished edit has to be cancelled and the controls enabled again even though the
    // exception left the refresh early.
    EXPECT_EQ(dm->TblSalesDtl.State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(dm->TblSalesDtl.ControlsDisabled());
    EXPECT_EQ(L("SDTL_SEQNO")->AsInteger(), 3);
    EXPECT_EQ(scrolled, 0) << "the walk is not seen by the grid";
    ASSERT_TRUE(dm->TblSalesDtl.AfterScroll);
    GoToLine(2);
    EXPECT_GT(scrolled, 0) << "the handler is back";
    EXPECT_EQ(L("SDTL_SELLPRICE")->AsCurrency(), Currency::FromDouble(8));
    // The counter goes with this test; the module's close scrolls too.
    dm->TblSalesDtl.AfterScroll = nullptr;
}
