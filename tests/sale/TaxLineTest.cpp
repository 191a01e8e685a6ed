// Line tax: taxable amounts by basis, skipped slots and tax on tax.
#include "TaxFixture.h"

#include "platform/Errors.h"

// Checks how a posted sale line gets its taxable amounts and its tax on tax, and how both reach
// the header's totals. Each test creates the module with CreateTax, fills the tax slots with
// SetUpSlots and then posts lines with AddTaxLine; the slots must come first, because a line takes
// its status and rate from the header when it is inserted. A status string holds the mode, a
// three-digit rounding code, the method and the basis, followed by flags: position 7 is taxable, 8
// exempted, 10 zero-rated.
class TaxLine : public TaxFixture {};

TEST_F(TaxLine, ANewLineTakesItsTaxableAmountByTheSlotsBasis) {
    CreateTax(2);
    SetUpSlots({{1, Master(2, "500", 2, 6, 0)},
                {2, Master(2, "500", 2, 6, 1)},
                {3, Master(2, "000", 2, 5, 2)},
                {4, Master(2, "900", 2, 7, 3)}});
    // 3 x 1.99 with a line discount to 5.50 and 0.10 of the subtotal discount.
    AddTaxLine({.qty = 3, .price = 1.99, .taxable = {1, 2, 3, 4}, .net = 5.50, .subtotalShare = 0.10});
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("5.97"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), M("5.50"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT3"), M("5.87"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT4"), M("5.40"));
    // The line keeps the header's status with its own flags, and its rate.
    EXPECT_EQ(LS("SDTL_TAX1STATUS"), "2500201000");
    // Read as mode 2, code 000, method 2, basis 2, then the line's own taxable flag.
    EXPECT_EQ(LS("SDTL_TAX3STATUS"), "2000221000");
    EXPECT_EQ(L("SDTL_TAX3PCN"), Currency(5));
    EXPECT_EQ(L("SDTL_TAX4PCN"), Currency(7));
}

// The taxable amount is not rounded to cents: four decimals are kept, so that the header can sum
// the lines before its tax is rounded.
TEST_F(TaxLine, AnUnroundedProductIsKeptToTheTenThousandth) {
    CreateTax(1);
    SetUpSlots({{1, Master(1, "500", 2, 6, 0)}});
    AddTaxLine({.qty = 1.5, .price = 1.3333, .taxable = {1}});
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("2.0000")); // 1.99995 to ten-thousandths
    AddTaxLine({.qty = 0.333, .price = 2.99, .taxable = {1}});
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("0.9957")); // 0.99567
}

TEST_F(TaxLine, ASlotThatIsNotActiveIsSkippedAtInsertAndEdit) {
    CreateTax(1);
    SetUpSlots({{1, Master(1, "500", 2, 6, 0)}, {2, Master(1, "500", 2, 6, 0)}, {3, Master(1, "500", 2, 6, 0)}});
    TIniFile ini(su->TaxIni);
    // Written after SetUpSlots and before the line, so the insert already finds slot 2 switched
    // off.
    ini.WriteString("TAX SETTING", "TAX2 ACTIVE", "0");
    // Blanks around the 1 do not make the slot inactive.
    ini.WriteString("TAX SETTING", "TAX3 ACTIVE", " 1 ");
    AddTaxLine({.qty = 2, .price = 4.00, .taxable = {1, 2, 3, 4}});
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("8.00"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency());
    // A skipped slot gets no mode, rounding code or method from the header; just the line's own
    // taxable flag is there.
    EXPECT_EQ(LS("SDTL_TAX2STATUS"), "0000001000");
    EXPECT_EQ(L("SDTL_TAXABLEAMT3"), M("8.00"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT4"), Currency()); // no TAX4 keys at all

    // The edit goes through the same check: 3 x 4.00 = 12.00 for the active slots, while slot 2
    // stays at zero although its flag says taxable.
    dm->TblSalesDtl.Edit();
    SetL("SDTL_QTY", 3);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("12.00"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency());
    EXPECT_EQ(L("SDTL_TAXABLEAMT3"), M("12.00"));
}

TEST_F(TaxLine, EditingLeavesExemptedSlotsAndZeroRatedLinesAlone) {
    CreateTax(1);
    SetUpSlots({{1, Master(1, "500", 2, 6, 0)}, {2, Master(1, "500", 2, 6, 0)}});
    AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1, 2}});
    // The last argument names the slots by their digits, here slot 2 alone.
    dm->ApplyTaxExempt(0, 0, 2);
    ASSERT_EQ(L("SDTL_TAXABLEAMT2"), Currency());
    dm->TblSalesDtl.Edit();
    SetL("SDTL_QTY", 2);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("20.00"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency());

    // A zero-rated line keeps all four amounts whatever is edited.
    AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1, 2}});
    dm->TblSalesDtl.Edit();
    // Position 10 marks the line as zero-rated. The flag in slot 1's status protects the amounts
    // of the other slots too.
    SetL("SDTL_TAX1STATUS", SetFlagChar(LS("SDTL_TAX1STATUS"), 10, 10, QLatin1Char('1')));
    SetL("SDTL_TAXABLEAMT1", 0);
    // Differs on purpose from what a recalculation would give: 5 x 10.00 = 50.00 after the next
    // edit. An amount still at 10.00 proves that nothing was computed again.
    SetL("SDTL_TAXABLEAMT2", 10.0);
    dm->TblSalesDtl.Post();
    dm->TblSalesDtl.Edit();
    SetL("SDTL_QTY", 5);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), M("10.00"));
}

// Slot 3 has basis 3, so the insert gives 9.00 - 1.00 = 8.00. With BIR on, an edit that changes
// nothing moves it to 2 x 5.00 = 10.00, without the discounts.
TEST_F(TaxLine, UnderBirAnEditedSlot3IsTaxedOnQuantityTimesPrice) {
    for (bool bir : {false, true}) {
        SCOPED_TRACE(bir ? "BIR" : "not BIR");
        TdmKELV &m = CreateTax(1);
        SetUpSlots({{3, Master(1, "500", 2, 12, 3)}});
        AddTaxLine({.qty = 2, .price = 5.00, .taxable = {3}, .net = 9.00, .subtotalShare = 1.00});
        EXPECT_EQ(L("SDTL_TAXABLEAMT3"), M("8.00"));
        // Set after the insert, so that the edit alone runs under the changed setting.
        m.Settings.EnableBir = bir;
        m.TblSalesDtl.Edit();
        m.TblSalesDtl.Post();
        EXPECT_EQ(L("SDTL_TAXABLEAMT3"), bir ? M("10.00") : M("8.00"));
        dm.reset();
        cust.reset();
    }
}

TEST_F(TaxLine, TaxOnTaxIsRoundedByTheSlot1Code) {
    // Mode 2, slots 1 and 4 both charged on top (method 4), slot 1 at 10 %
    // on 1.25: the tax on tax is 0.125 before rounding.
    struct Case {
        const char *code;
        const char *expected;
    };
    const Case cases[] = {{"500", "0.13"}, {"000", "0.12"}, {"900", "0.13"},
                          {"004", "0.15"}, {"504", "0.15"}, {"904", "0.15"}};
    CreateTax(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        SetUpSlots({{1, Master(2, c.code, 4, 10, 0)}, {4, Master(2, "500", 4, 5, 0)}});
        AddTaxLine({.qty = 1, .price = 1.25, .taxable = {1, 4}});
        // In mode 2 the tax on tax numbered k belongs to slot k + 1, so slot 4 has number 3.
        EXPECT_EQ(L("SDTL_TAXONTAX3"), M(c.expected));
        EXPECT_EQ(L("SDTL_TAXONTAX1"), Currency()); // slot 2 is not taxable
    }
}

// In mode 3 both tax-on-tax amounts feed slot 3: number 1 is the tax of slot 1, number 2 that of
// slot 2.
TEST_F(TaxLine, Mode3ChargesSlot3OnTheTaxesOfSlots1And2FromTheFirstPosting) {
    CreateTax(3);
    SetUpSlots({{1, Master(3, "500", 4, 5, 0)}, {2, Master(3, "500", 4, 8, 0)}, {3, Master(3, "500", 2, 10, 0)}});
    // The slot-3 status is only copied after slot 1's turn; the tax on tax
    // is there all the same when the line is first posted.
    AddTaxLine({.qty = 1, .price = 100.00, .taxable = {1, 3}});
    EXPECT_EQ(L("SDTL_TAXONTAX1"), M("5.00"));
    EXPECT_EQ(L("SDTL_TAXONTAX2"), Currency());
    EXPECT_EQ(H("SALES_TAXABLEAMT3"), M("105.00"));
    EXPECT_EQ(H("SALES_TAX3"), M("10.50"));
    EXPECT_EQ(H("SALES_TAX1"), M("5.00"));
    EXPECT_EQ(H("SALES_TAXAMT"), M("15.50"));

    AddTaxLine({.qty = 1, .price = 50.00, .taxable = {2, 3}});
    EXPECT_EQ(L("SDTL_TAXONTAX2"), M("4.00"));
    EXPECT_EQ(H("SALES_TAXONTAX2"), M("4.00"));
    EXPECT_EQ(H("SALES_TAXABLEAMT3"), M("159.00")); // 150 + 5 + 4
    EXPECT_EQ(H("SALES_TAX3"), M("15.90"));
    EXPECT_EQ(H("SALES_TAX2"), M("4.00"));
    EXPECT_EQ(H("SALES_TAXAMT"), M("24.90"));
}

TEST_F(TaxLine, TaxOnTaxFollowsTheLineWhenItsConditionsChange) {
    CreateTax(2);
    SetUpSlots({{1, Master(2, "500", 4, 10, 0)}, {2, Master(2, "500", 4, 6, 0)}});
    AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1, 2}});
    EXPECT_EQ(L("SDTL_TAXONTAX1"), M("1.00"));
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("11.00"));
    EXPECT_EQ(H("SALES_TAX2"), M("0.66"));

    // Exempting slot 1 takes its tax away, and the tax charged on it.
    dm->ApplyTaxExempt(0, 0, 1);
    EXPECT_EQ(L("SDTL_TAXONTAX1"), Currency());
    EXPECT_EQ(H("SALES_TAX1"), Currency());
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("10.00"));
    EXPECT_EQ(H("SALES_TAX2"), M("0.60"));
    EXPECT_EQ(H("SALES_TAXAMT"), M("0.60"));

    // A line no longer taxable in slot 2 carries no tax on tax for it.
    AddTaxLine({.qty = 1, .price = 20.00, .taxable = {1, 2}});
    ASSERT_EQ(L("SDTL_TAXONTAX1"), M("2.00"));
    // The line just added is the current one; the first line, with slot 1 exempted, still gives
    // the header its 10.00 for slot 2.
    dm->TblSalesDtl.Edit();
    SetL("SDTL_TAX2STATUS", SetFlagChar(LS("SDTL_TAX2STATUS"), 10, 7, QLatin1Char('0')));
    SetL("SDTL_TAXABLEAMT2", 0);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_TAXONTAX1"), Currency());
    EXPECT_EQ(H("SALES_TAXONTAX1"), Currency());
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("10.00"));
}

TEST_F(TaxLine, AnExemptionMarkedAheadStaysOnALinePostedTwice) {
    CreateTax(1);
    SetUpSlots({{1, Master(1, "500", 2, 6, 0)}});
    // The first argument 1 marks the exemption for a line still to come; none has been posted yet.
    dm->ApplyTaxExempt(1, 0, 1);
    ASSERT_EQ(dm->TaxExemptAction, 1);
    TDataSet &l = dm->TblSalesDtl;
    // Built by hand instead of with AddTaxLine, so that the line tax can run twice before the
    // posting. The second run must not take the exempted slot for a fresh one and fill its amount
    // with 10.00.
    l.Append();
    l.FieldByName("SDTL_PLUNO")->SetAsString("P1");
    l.FieldByName("SDTL_SHORTDESC")->SetAsString("ITEM");
    l.FieldByName("SDTL_PLULINKID")->SetAsString("LP1");
    l.FieldByName("SDTL_ITEMTYPE")->SetAsString("NM");
    l.FieldByName("SDTL_QTY")->SetAsFloat(1);
    l.FieldByName("SDTL_SELLPRICE")->SetAsFloat(10);
    l.FieldByName("SDTL_NETPRICE")->SetAsFloat(10);
    l.FieldByName("SDTL_TAX1STATUS")->SetAsString("0000001000");
    dm->CalcLineTax();
    dm->CalcLineTax();
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
    EXPECT_TRUE(FlagIsOn(LS("SDTL_TAX1STATUS"), 10, 8));
    l.Post();
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
    EXPECT_EQ(H("SALES_TAX1"), Currency());
}

TEST_F(TaxLine, ABasisThatIsNoDigitStopsThePosting) {
    CreateTax(1);
    // The last character of the master string is the basis, a digit in the other tests.
    SetUpSlots({{1, QStringLiteral("15002060000X")}});
    EXPECT_THROW(AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1}}), EConvertError);
    // The failed posting leaves the line pending, so it is dropped here.
    dm->TblSalesDtl.Cancel();
}

// The slot's master says mode 1, yet the module's own tax mode decides: with 0 or 4 the line keeps
// its bare flags and no amounts.
TEST_F(TaxLine, WithoutATaxModeNothingIsComputed) {
    for (int mode : {0, 4}) {
        SCOPED_TRACE(mode);
        CreateTax(mode);
        SetUpSlots({{1, Master(1, "500", 2, 6, 0)}});
        AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1}});
        EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
        EXPECT_EQ(LS("SDTL_TAX1STATUS"), "0000001000");
        EXPECT_EQ(H("SALES_TAX1"), Currency());
        EXPECT_EQ(H("SALES_TAXAMT"), Currency());
        dm.reset();
        cust.reset();
    }
}
