// The sales screen's entries and voids without its widgets, on the demo
// catalogue: refunds by prefix, loans, equal lines, groups of mix-and-match
// lines, and what a void takes out of the database.
#include "support/ScreenLogicFixture.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

const QString kWater = QStringLiteral("9555000010012"); // 1.50
const QString kBread = QStringLiteral("9555000010029"); // 3.20

// Runs the screen's logic through the shared fixture: Enter() keys in an entry, Lines() is the
// sale's detail table, and script holds the messages shown and the answers queued for them.
class SalesScreenLogic : public ScreenLogicFixture {
protected:
    // Rights the cashier starts with. The refund and void tests depend on them; a test for a
    // refusal replaces the list in the session.
    QString Rights() const override { return QStringLiteral("VOIDIT VOIDAL REFUND POSLGO"); }
};

struct RefundCase {
    const char *name;
    const char *entry;
    bool isRefund;
};

class PrefixRefund : public ::testing::TestWithParam<RefundCase> {};

// The check is a static function of the text alone, so it runs without a till.
TEST_P(PrefixRefund, OnlyMinusNumberStarCodeIsARefund) {
    EXPECT_EQ(screen::TSalesScreen::IsPrefixRefund(QString::fromLatin1(GetParam().entry)), GetParam().isRefund);
}

// All three parts are needed: a leading minus, a number and a star. "-*code" lacks the number,
// "-A*code" has a letter in its place, and "-code" lacks the star, so a code merely typed with a
// minus is not taken for a refund.
INSTANTIATE_TEST_SUITE_P(Entries, PrefixRefund,
                         ::testing::Values(RefundCase{"MinusQtyStarCode", "-2*9555000010012", true},
                                           RefundCase{"MinusDecimalQty", "-1.5*9555000010012", true},
                                           RefundCase{"MinusStarCode", "-*9555000010012", false},
                                           RefundCase{"MinusLetterStarCode", "-A*9555000010012", false},
                                           RefundCase{"QtyStarCode", "2*9555000010012", false},
                                           RefundCase{"MinusCodeWithoutStar", "-9555000010012", false}),
                         [](const ::testing::TestParamInfo<RefundCase> &info) {
                             return CaseName({QString::fromLatin1(info.param.name)});
                         });

// The star is looked for from the second character on, so "3*code" gives the code while a star in
// first place separates nothing and the entry comes back whole.
TEST(EntryCode, IsTheTextAfterTheFirstStarFromPositionTwo) {
    EXPECT_EQ(screen::TSalesScreen::CodeOfEntry(QStringLiteral("3*9555000010012")), QStringLiteral("9555000010012"));
    EXPECT_EQ(screen::TSalesScreen::CodeOfEntry(QStringLiteral("*9555000010012")), QStringLiteral("*9555000010012"));
    EXPECT_EQ(screen::TSalesScreen::CodeOfEntry(QStringLiteral("9555000010012")), QStringLiteral("9555000010012"));
}

TEST_F(SalesScreenLogic, ARefundByPrefixAddsANegativeLineAndEndsRefundMode) {
    Enter(QStringLiteral("-2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 1) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), -2.0);
    // The prefix counts for one entry only: left on, the mode would turn the next item into a
    // refund too.
    EXPECT_FALSE(screen->RefundMode());
    EXPECT_EQ(entry, QString());
}

TEST_F(SalesScreenLogic, ARefundByPrefixWithoutTheRightAddsNothing) {
    // Takes REFUND away after the fixture has logged the cashier in, so the right is looked up at
    // the time of the entry.
    SysSettings().Session.UserRights = QStringList{QStringLiteral("VOIDIT")};
    Enter(QStringLiteral("-2*") + kWater);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_EQ(script.LastText(), QStringLiteral("Not Allow Access To Refund Module !"));
    // A refused entry is cleared as well, and refund mode is not left on behind it.
    EXPECT_EQ(entry, QString());
    EXPECT_FALSE(screen->RefundMode());
}

TEST_F(SalesScreenLogic, ASaleOnLoanTakesNoMoreItems) {
    // Sets the sale's function flag 1, which is what blocks further items here; the item itself is
    // an ordinary one that the other tests sell.
    till->sale->SetSaleFuncFlag(1, QLatin1Char('1'));
    Enter(kWater);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_EQ(script.LastText(), QStringLiteral("Not Allow Add In Additional Item !"));
}

TEST_F(SalesScreenLogic, EqualItemsShareALineUnlessLinesArePrintedAsTheyGo) {
    Enter(kWater);
    // Quantities add up on the shared line: 1 + 2 = 3.
    Enter(QStringLiteral("2*") + kWater);
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Lines().FieldByName("SDTL_QTY")->AsFloat(), 3.0);

    // The setting is changed before MakeScreen(), so that the new screen works with it. The sale
    // goes on, so the line of 3 is still there when the next water is entered.
    settings.OnLinePrinting = true;
    MakeScreen();
    Enter(kWater);
    EXPECT_EQ(Lines().RecordCount(), 2) << "on-line printing never adds to a printed line";
}

TEST_F(SalesScreenLogic, ALineWithASalespersonIsNoMergeCandidate) {
    Enter(kWater);
    // Gives the stored line a salesperson. The second water has none, so adding it to this line
    // would credit it to the wrong sale.
    Lines().Edit();
    Lines().FieldByName("SDTL_PROMOTERID")->SetAsString(QStringLiteral("C01")); // a user serves as salesperson
    Lines().Post();
    Enter(kWater);
    EXPECT_EQ(Lines().RecordCount(), 2);
}

TEST_F(SalesScreenLogic, AFractionalQuantityForAMixAndMatchItemIsRefused) {
    // A refusal shows its message first and then throws EAbort, so the caller's remaining steps
    // are skipped; a whole quantity such as 3 passes without either.
    EXPECT_THROW(screen::TSalesScreen::CheckWholeMixMatchQty(1.5), EAbort);
    EXPECT_EQ(script.LastText(), QStringLiteral("Invalid Quantity For Mix && Match Item !") + QStringLiteral("\r\n") +
                                     QStringLiteral("System Abort !"));
    EXPECT_NO_THROW(screen::TSalesScreen::CheckWholeMixMatchQty(3));
}

// Voiding one line of a mix-and-match group asks once and takes the whole
// group; the void record holds the sum of their net prices.
TEST_F(SalesScreenLogic, VoidingAMixAndMatchLineTakesItsGroupAfterOneQuestion) {
    Enter(kWater);
    Enter(kBread);
    double groupNet = 0;
    // Marks both lines as one group: the T flag says mix-and-match and the common link id ties
    // them together. The net price is read after Post(), so the sum is that of the lines as
    // stored.
    for (Lines().First(); !Lines().Eof(); Lines().Next()) {
        Lines().Edit();
        Lines().FieldByName("SDTL_MIXMATCH")->SetAsString(QStringLiteral("T"));
        Lines().FieldByName("SDTL_PLULINKID")->SetAsString(QStringLiteral("MIX-1"));
        Lines().Post();
        groupNet += Lines().FieldByName("SDTL_NETPRICE")->AsFloat();
    }
    Enter(QStringLiteral("9555000010036")); // coffee, not in the group
    ASSERT_EQ(Lines().RecordCount(), 3);
    // VoidItem works on the current line, so the cursor has to be on a line of the group.
    Lines().First();
    // Drops earlier messages, so that the count below covers the void alone.
    script.Clear();
    screen->VoidItem(true);
    EXPECT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages.front().text, QStringLiteral("Void All Mix & Match Item Subsequently ?"));
    // Only the coffee is left: it has no link to the group, so the group's void passes it by.
    ASSERT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Lines().FieldByName("SDTL_BARCODE")->AsString(), QStringLiteral("9555000010036"));
    EXPECT_NEAR(Front(QStringLiteral("Select sum(VI_TOTAL) from POS_VOIDITEM Where VI_CODE = 'IV'")).toDouble(),
                groupNet, 1e-9);
    // Two lines went with one question, and each is logged as a void of its own.
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_ACTIVITIESLOG Where AL_CODE = 'VOIDIT'")).toInt(), 2);

    // Cancel at the question leaves the group alone.
    Lines().Edit();
    Lines().FieldByName("SDTL_MIXMATCH")->SetAsString(QStringLiteral("T"));
    Lines().Post();
    // The answer has to be queued before the call, because the question is asked and answered
    // inside VoidItem().
    script.QueueButton(ui::mbCancel);
    screen->VoidItem(true);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

// The stored sub-details of the voided line go; those of another line of the
// same item stay.
TEST_F(SalesScreenLogic, VoidingALineRemovesOnlyItsOwnSubDetails) {
    // Keeps the two equal waters on separate lines, numbered 1 and 2; otherwise they would merge
    // into one and there would be no other line to protect.
    settings.PluNotAllowConsolidate = true;
    MakeScreen();
    Enter(kWater);
    Enter(kWater);
    ASSERT_EQ(Lines().RecordCount(), 2);
    const QString store = till->sale->tblSales.FieldByName("SALES_STORE")->AsString();
    const QString ctr = till->sale->tblSales.FieldByName("SALES_CTRNO")->AsString();
    const int trans = till->sale->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    TDatabase &db = *TDatabase::FindByAlias(QStringLiteral("DBData"));
    // One serial number for each line. Both rows carry the same SD_PLULINKID and differ in
    // SD_SEQNO and in the key made from store, counter, transaction and line number, so a delete
    // by item would take both.
    for (int seq : {1, 2})
        db.ExecSQL(
            QStringLiteral("Insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_STORE, SD_CTRNO, SD_TRANSNO, "
                           "SD_SEQNO, SD_TYPE, SD_PLULINKID, SD_SN) values (?, 1, ?, ?, ?, ?, 'SNI', "
                           "'1001-1001', ?)"),
            {TdmKELV::MakeLineKey(store, ctr, trans, seq), store, ctr, trans, seq, QStringLiteral("SN%1").arg(seq)});
    Lines().First();
    ASSERT_EQ(Lines().FieldByName("SDTL_SEQNO")->AsInteger(), 1);
    screen->VoidItem(true);
    // list() joins all remaining values into one text, so exactly "SN2" proves both that SN1 is
    // gone and that nothing else was left or lost.
    EXPECT_EQ(Front(QStringLiteral("Select list(SD_SN) from POS_SUBDTL Where SD_TRANSNO = ?"), {trans}).toString(),
              QStringLiteral("SN2"));
}

TEST_F(SalesScreenLogic, NothingToVoidOnAnEmptySale) {
    // An empty sale gets the message and no void record, even with the right to void.
    screen->VoidAll(true);
    EXPECT_EQ(script.LastText(), QStringLiteral("Nothing to Void !"));
    EXPECT_EQ(Front(QStringLiteral("Select count(*) from POS_VOIDITEM")).toInt(), 0);
}

TEST_F(SalesScreenLogic, AnOpenSaleWithANetAboveZeroCannotBeClosed) {
    Enter(kWater);
    // The water leaves a net above zero. Both ways out of the sale refuse it with an exception,
    // and the line count below shows that the failed attempts changed nothing.
    EXPECT_THROW(screen->CanCloseSale(), EPosError);
    EXPECT_THROW(screen->NewSales(), EPosError);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

} // namespace

namespace {

// With no scale in use the call returns without a message and leaves what the cashier has typed.
TEST_F(SalesScreenLogic, GetWeightDoesNothingWithoutAScale) {
    entry = QStringLiteral("2");
    screen->GetWeight(true);
    EXPECT_EQ(entry, QStringLiteral("2"));
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(SalesScreenLogic, AScaleThatCannotBeReachedLeavesTheEntryAlone) {
    settings.UseWeighingScale = true;
    MakeScreen();
    // Points the port at a path that does not exist, so opening it must fail on any machine, with
    // or without a real scale.
    SysSettings().Paths.KelvIniFile->WriteString("HARDWARE SETTING", "WEIGHT PORT",
                                                 SysSettings().Paths.AppPath + QStringLiteral("no/such/scale"));
    SysSettings().Paths.KelvIniFile->WriteString("HARDWARE SETTING", "CAPTURE WEIGHT IN SECONDS", "1");
    // Forgets the progress texts of the screen's start, so that the list below holds only those of
    // the reading.
    view.progressTexts.clear();
    entry = QStringLiteral("2");
    try {
        screen->GetWeight(true);
        // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message has to be checked too.
        ADD_FAILURE() << "the reading should fail";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Weight Reading Error !"))) << e.Message().toStdString();
    }
    EXPECT_EQ(entry, QStringLiteral("2"));
    // The empty text at the end takes the progress message away, and that has to happen on failure
    // as well, or the screen would go on saying it is getting the weight.
    EXPECT_EQ(view.progressTexts, (QStringList{QStringLiteral("... Getting Weight..."), QString()}));
}

} // namespace
