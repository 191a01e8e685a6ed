// Tax exemption of lines, marked ahead on an empty sale or applied to lines.
#include "TaxFixture.h"

namespace {

// In the cases below a code lists slot digits, so 13 means slots 1 and 3, while 7 means every slot
// the mode has: 1 to 3 in modes 1 and 3, and 1 to 4 in mode 2.
struct ExemptCase {
    int mode;
    int code;
    QList<int> exempted; // slots that end with position 8 set
};

} // namespace

// CreateExempt has to run first, because setting up slots and adding lines both use the module it
// builds. Posting a line runs the tax engine and then the header sums, so a test can read line and
// header straight after an exemption. The recorders below start empty for each test, but not for
// each CreateExempt call within one.
class TaxExempt : public TaxFixture {
protected:
    // A line taxable in all four slots at 10.00 each.
    void FourSlotLine(int mode) {
        // Master joins mode, rounding code, method, rate and basis; 6 % becomes 060000, so mode 1
        // gives 150020600000.
        SetUpSlots({{1, Master(mode, "500", 2, 6)},
                    {2, Master(mode, "500", 2, 6)},
                    {3, Master(mode, "500", 2, 6)},
                    {4, Master(mode, "500", 2, 6)}});
        AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1, 2, 3, 4}});
    }
    bool Exempted(int n) {
        // Positions count from one: AddTaxLine sets position 7 for a taxable slot, and an
        // exemption sets position 8. The temporary byte array lives until the full expression
        // ends, so LS may use its pointer.
        return FlagIsOn(LS(QStringLiteral("SDTL_TAX%1STATUS").arg(n).toLatin1().constData()), 10, 8);
    }
    void OnLinePrinting(bool on) {
        SysSettings().Paths.KelvIniFile->WriteBool("FRONT POS SETTING", "ON-LINE PRINTING", on);
    }

    QList<QStringList> printed;
    QList<int> marked;
    int unchecked = 0;

    TdmKELV &CreateExempt(int mode) {
        TdmKELV &m = CreateTax(mode);
        views.OnPrintTextBlock = [this](const QStringList &lines) { printed << lines; };
        views.OnShowTaxExemptMark = [this](int code) { marked << code; };
        views.OnUncheckTaxExemptActions = [this] { ++unchecked; };
        return m;
    }
};

TEST_F(TaxExempt, EachCodeExemptsItsSlotsInTheModesThatKnowIt) {
    // A code is taken whole or not at all: 14 in mode 1 does not even exempt slot 1, because slot
    // 4 is outside that mode. Mode 2 takes 14 but refuses 23.
    const ExemptCase cases[] = {
        {1, 1, {1}},     {1, 2, {2}},     {1, 3, {3}},       {1, 4, {}},  {1, 7, {1, 2, 3}},    {1, 12, {1, 2}},
        {1, 13, {1, 3}}, {1, 14, {}},     {1, 23, {2, 3}},   {2, 4, {4}}, {2, 7, {1, 2, 3, 4}}, {2, 14, {1, 4}},
        {2, 23, {}},     {3, 23, {2, 3}}, {3, 7, {1, 2, 3}}, {3, 4, {}},  {2, 99, {}},
    };
    for (const ExemptCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 code %2").arg(c.mode).arg(c.code).toStdString());
        CreateExempt(c.mode);
        FourSlotLine(c.mode);
        dm->ApplyTaxExempt(0, 0, c.code);
        // The line is posted in every case.
        EXPECT_EQ(dm->TblSalesDtl.State(), TDataSetState::dsBrowse);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(Exempted(n), c.exempted.contains(n)) << "slot " << n;
            const Currency amt = L(QStringLiteral("SDTL_TAXABLEAMT%1").arg(n).toLatin1().constData());
            EXPECT_EQ(amt, c.exempted.contains(n) ? Currency() : Currency(10)) << "slot " << n;
        }
        // Each case gets its own module and sale, so both objects go before the next CreateExempt.
        dm.reset();
        cust.reset();
    }
}

TEST_F(TaxExempt, ExemptAllFlagsEverySlotOfTheSetAndASecondTimeChangesNothing) {
    CreateExempt(1);
    SetUpSlots({{2, Master(1, "500", 2, 6)}});
    AddTaxLine({.qty = 1, .price = 10.00, .taxable = {2}});
    // Code 7 flags slots 1 to 3 although only slot 2 has a master and is taxable on this line.
    // Slot 2 loses its base of 10.00, and with it the 0.60 of tax in the header.
    dm->ApplyTaxExempt(0, 0, 7);
    EXPECT_TRUE(Exempted(1));
    EXPECT_TRUE(Exempted(2));
    EXPECT_TRUE(Exempted(3));
    EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency());
    EXPECT_EQ(H("SALES_TAX2"), Currency());
    // The whole status string is compared, so a change at a position other than the exempt flag
    // would fail too.
    const QString before = LS("SDTL_TAX2STATUS");
    dm->ApplyTaxExempt(0, 0, 2);
    EXPECT_EQ(LS("SDTL_TAX2STATUS"), before);
}

TEST_F(TaxExempt, AMarkedExemptionReachesEveryLineAddedAfterwardsWithoutAPrint) {
    OnLinePrinting(true);
    CreateExempt(1);
    SetUpSlots({{1, Master(1, "500", 2, 6)}, {2, Master(1, "500", 2, 10)}});
    // With no line in the sale the code is only remembered. AddTaxLine overwrites the slot
    // statuses just before it posts, so the exemption seen below must come from the posting
    // itself.
    dm->ApplyTaxExempt(1, 0, 1);
    EXPECT_EQ(dm->TaxExemptAction, 1);
    EXPECT_EQ(marked, QList<int>{1});
    EXPECT_EQ(unchecked, 1);
    for (int i = 0; i < 2; ++i) {
        AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1, 2}});
        EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
        EXPECT_TRUE(Exempted(1));
        EXPECT_FALSE(Exempted(2));
        EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency(10));
    }
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(H("SALES_TAX1"), Currency());
    // Two lines of 10.00 at 10 % give 2.00; without the mark slot 1 would have added 1.20.
    EXPECT_EQ(H("SALES_TAX2"), Currency(2));
    // A new sale unmarks it.
    dm->ClearTaxExemptActions();
    EXPECT_EQ(dm->TaxExemptAction, 0);
}

TEST_F(TaxExempt, MarkingFollowsTheMode) {
    CreateExempt(1);
    dm->ApplyTaxExempt(4, 0, 4);
    EXPECT_EQ(dm->TaxExemptAction, 0);
    dm->ApplyTaxExempt(23, 0, 23);
    EXPECT_EQ(dm->TaxExemptAction, 23);
    TdmFCustomer::TaxMode = 2;
    // A refused code also drops the mark already held: mode 2 does not take 23, so the action
    // falls from 23 to 0.
    dm->ApplyTaxExempt(23, 0, 23);
    EXPECT_EQ(dm->TaxExemptAction, 0);
    dm->ApplyTaxExempt(14, 0, 14);
    EXPECT_EQ(dm->TaxExemptAction, 14);
    // Without a tax mode nothing is cleared or marked.
    TdmFCustomer::TaxMode = 0;
    // The count restarts so that it shows only the calls made in mode 0.
    unchecked = 0;
    dm->ApplyTaxExempt(1, 0, 1);
    dm->ClearTaxExemptActions();
    EXPECT_EQ(unchecked, 0);
    EXPECT_EQ(dm->TaxExemptAction, 14);
}

TEST_F(TaxExempt, AnInclusiveTaxKeepsItsContainedTaxAsExemptWithTheAddIn) {
    for (const char *addIn : {"1", "0"}) {
        SCOPED_TRACE(addIn);
        TdmKELV &m = CreateExempt(1);
        m.Settings.ExemptAddInTaxFromSubtotal = QString::fromLatin1(addIn);
        SetUpSlots({{1, Master(1, "500", 3, 12)}}, QString::fromLatin1(addIn));
        // At 12 % inclusive, 11.20 contains 11.20 x 12 / 112 = 1.20 of tax on a base of 10.00.
        // With the add-in these two amounts go to the exempt fields of line and header; without it
        // those stay zero.
        AddTaxLine({.qty = 1, .price = 11.20, .taxable = {1}});
        m.ApplyTaxExempt(0, 0, 1);
        EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
        // addIn is a pointer, so the text is compared through a QString and not by address.
        const bool on = QString::fromLatin1(addIn) == "1";
        EXPECT_EQ(L("SDTL_TAXEXEMPT1"), on ? M("1.20") : Currency());
        EXPECT_EQ(L("SDTL_TAXEXEMPT1TOT"), on ? M("10.00") : Currency());
        EXPECT_EQ(H("SALES_TAXEXEMPT1"), on ? M("1.20") : Currency());
        EXPECT_EQ(H("SALES_TAXEXEMPT1TOT"), on ? M("10.00") : Currency());
        dm.reset();
        cust.reset();
    }
}

TEST_F(TaxExempt, WithOnLinePrintingOnlyTheLastLineTakesItFromTheSalesScreen) {
    OnLinePrinting(true);
    SysSettings().Paths.KelvIniFile->WriteString("TAX", "TAX EXEMPT PRINT", "NO TAX");
    CreateExempt(1);
    SetUpSlots({{1, Master(1, "500", 2, 6)}});
    for (int i = 0; i < 3; ++i) AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1}});
    // This puts the cursor on the second of three lines, where the code is refused without a flag
    // or a print.
    dm->TblSalesDtl.First();
    dm->TblSalesDtl.Next();
    dm->ApplyTaxExempt(1, 0, 1);
    EXPECT_FALSE(Exempted(1));
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency(10));
    EXPECT_TRUE(printed.isEmpty());

    dm->TblSalesDtl.Last();
    dm->ApplyTaxExempt(1, 0, 1);
    EXPECT_TRUE(Exempted(1));
    // This must be an ASSERT, since the next check reads the first element.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], QStringList{QString(24, ' ') + "NO TAX" + "     ....."});
    EXPECT_TRUE(dm->LinePrintList.isEmpty());
    // Only the last line's 10.00 leaves the base of 30.00.
    EXPECT_EQ(H("SALES_TAXABLEAMT1"), Currency(20));
}

TEST_F(TaxExempt, ThePaymentScreenExemptsEveryLineAndPrintsOnce) {
    OnLinePrinting(true);
    CreateExempt(3);
    SetUpSlots({{1, Master(3, "500", 2, 6)}, {2, Master(3, "500", 2, 6)}});
    AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1}});
    AddTaxLine({.qty = 2, .price = 5.00, .taxable = {1, 2}});
    AddTaxLine({.qty = 1, .price = 3.00, .taxable = {}});
    TDataSet &l = dm->TblSalesDtl;
    l.DisableControls();
    // The loop relies on ReapplyTaxExempt leaving the cursor on the line it handled; otherwise
    // Next would skip or repeat lines. Printing is left to the single PrintTaxExemptLine call
    // after it.
    for (l.First(); !l.Eof(); l.Next()) dm->ReapplyTaxExempt(1, 12);
    l.EnableControls();
    EXPECT_TRUE(printed.isEmpty());
    dm->PrintTaxExemptLine(0);
    EXPECT_EQ(printed.size(), 1);
    for (l.First(); !l.Eof(); l.Next()) {
        EXPECT_EQ(L("SDTL_TAXABLEAMT1"), Currency());
        EXPECT_EQ(L("SDTL_TAXABLEAMT2"), Currency());
    }
    // Without the exemption slot 1 would carry 20.00 x 6 % = 1.20 and slot 2 10.00 x 6 % = 0.60.
    EXPECT_EQ(H("SALES_TAX1"), Currency());
    EXPECT_EQ(H("SALES_TAX2"), Currency());
    EXPECT_EQ(H("SALES_TAXAMT"), Currency());
    // A code the mode does not allow from the payment screen changes nothing.
    l.First();
    const QString before = LS("SDTL_TAX3STATUS");
    dm->ReapplyTaxExempt(1, 14);
    EXPECT_EQ(LS("SDTL_TAX3STATUS"), before);
}
