// What the cashier may change on a sale line: the remark's line lengths by
// receipt width and its print text, the description's permission and mark,
// and the salesperson's checks and scopes, on the demo user master and a
// sale of real lines.
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/LineEdits.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace screen;

namespace {

// ---------------------------------------------------------------- remark

struct RemarkWidthCase {
    const char *name;
    QString remark;
    // True for the wide receipt, where a line of 41 characters is accepted; false for the narrow
    // one with its limit of 40.
    bool receipt80;
    bool fits;
};
// Lets a failing case print its name; without it the test library would fall back to its own
// printing of the struct.
void PrintTo(const RemarkWidthCase &c, std::ostream *os) { *os << c.name; }

class RemarkWidth : public ::testing::TestWithParam<RemarkWidthCase> {};

// The limit holds for each line by itself, not for the whole remark: two lines of 40 fit, while
// one line of 41 among short ones refuses the remark.
TEST_P(RemarkWidth, LinesLongerThanTheNarrowReceiptAreRefused) {
    const RemarkWidthCase &c = GetParam();
    EXPECT_EQ(RemarkFitsReceipt(c.remark, c.receipt80), c.fits);
}

const QString k40 = QString(40, QLatin1Char('A'));
const QString k41 = QString(41, QLatin1Char('B'));

INSTANTIATE_TEST_SUITE_P(
    Cases, RemarkWidth,
    ::testing::Values(RemarkWidthCase{"Forty_on_40", k40, false, true},
                      RemarkWidthCase{"FortyOne_on_40", k41, false, false},
                      RemarkWidthCase{"FortyOne_on_80", k41, true, true},
                      RemarkWidthCase{"SecondLineLong_LF_on_40", S("GIFT\n") + k41, false, false},
                      // The line break itself is no character of the line.
                      RemarkWidthCase{"TwoFortyLines_CRLF_on_40", k40 + S("\r\n") + k40, false, true},
                      RemarkWidthCase{"TwoFortyLines_CR_on_40", k40 + S("\r") + k40, false, true},
                      RemarkWidthCase{"LongLineAmongShort_on_40", S("A\r\n") + k41 + S("\r\nC"), false, false},
                      RemarkWidthCase{"Empty_on_40", QString(), false, true}),
    [](const ::testing::TestParamInfo<RemarkWidthCase> &info) { return std::string(info.param.name); });

struct RemarkPrintCase {
    const char *name;
    QString remark;
    QString text;
    // The printed lines are those of the text above without its closing break, so "NO ICE\r\n\r\n"
    // gives "NO ICE" and one blank line.
    QStringList lines;
};
void PrintTo(const RemarkPrintCase &c, std::ostream *os) { *os << c.name; }

class RemarkPrint : public ::testing::TestWithParam<RemarkPrintCase> {};

// One CRLF is put after the remark, and a second one when the remark is a single line, so at least
// two lines get printed. "NO ICE\n" already counts as two lines and gets just the one. Breaks
// inside the remark stay as they were typed, even a bare line feed.
TEST_P(RemarkPrint, ASingleLineGetsAnExtraLineBreak) {
    const RemarkPrintCase &c = GetParam();
    EXPECT_EQ(RemarkPrintText(c.remark), c.text);
    EXPECT_EQ(RemarkPrintLines(c.remark), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemarkPrint,
    ::testing::Values(
        RemarkPrintCase{"OneLine", S("NO ICE"), S("NO ICE\r\n\r\n"), {S("NO ICE"), QString()}},
        RemarkPrintCase{
            "TwoLines_CRLF", S("NO ICE\r\nLESS SUGAR"), S("NO ICE\r\nLESS SUGAR\r\n"), {S("NO ICE"), S("LESS SUGAR")}},
        RemarkPrintCase{
            "TwoLines_LF", S("NO ICE\nLESS SUGAR"), S("NO ICE\nLESS SUGAR\r\n"), {S("NO ICE"), S("LESS SUGAR")}},
        RemarkPrintCase{"EndsWithBreak", S("NO ICE\n"), S("NO ICE\n\r\n"), {S("NO ICE"), QString()}}),
    [](const ::testing::TestParamInfo<RemarkPrintCase> &info) { return std::string(info.param.name); });

TEST(LineTextEditable, OnLinePrintingLeavesOnlyTheLastLineOpen) {
    int asked = 0;
    // Makes a position check that gives a fixed answer and counts its calls, so the test can see
    // whether LineTextEditable asked at all.
    const auto last = [&asked](bool answer) {
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };
    // The answers handed in here and on the next line are the opposite of the expected results, so
    // neither result can come from the position. The count has to be checked before the on-line
    // cases, which do ask.
    EXPECT_FALSE(LineTextEditable(false, false, last(true)));
    EXPECT_TRUE(LineTextEditable(true, false, last(false)));
    EXPECT_EQ(asked, 0) << "without on-line printing the position does not matter";
    EXPECT_TRUE(LineTextEditable(true, true, last(true)));
    EXPECT_FALSE(LineTextEditable(true, true, last(false)));
    // On-line printing can only take permission away: being the last line does not open a text
    // that the first argument closes.
    EXPECT_FALSE(LineTextEditable(false, true, last(true)));
}

// ---------------------------------------------------------------- description

struct DescFlagCase {
    QString stkStatus;
    bool editable;
};
void PrintTo(const DescFlagCase &c, std::ostream *os) { *os << c.stkStatus.toStdString(); }

class DescFlag : public ::testing::TestWithParam<DescFlagCase> {};

// Position seven counts from 1, so it is index 6 of the status. A status of exactly seven
// characters is long enough; one of six or none has no such digit and means no. A 2 there is no
// permission either.
TEST_P(DescFlag, OnlyADigitOneAtPositionSevenAllowsTheEdit) {
    EXPECT_EQ(DescriptionEditable(GetParam().stkStatus), GetParam().editable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescFlag,
    ::testing::Values(DescFlagCase{S("00000010000000000000"), true}, DescFlagCase{S("11111101111111111111"), false},
                      DescFlagCase{S("0000002000000000000"), false}, DescFlagCase{S("0000001"), true},
                      DescFlagCase{S("000000"), false}, DescFlagCase{QString(), false}),
    [](const ::testing::TestParamInfo<DescFlagCase> &info) { return CaseName({info.param.stkStatus}); });

// Blanks are ignored only in deciding whether there is any text; they are not a reason to refuse "
// NEW".
TEST(DescriptionText, BlankIsRefusedAndLeadingBlanksCount) {
    EXPECT_FALSE(DescriptionAccepted(QString()));
    EXPECT_FALSE(DescriptionAccepted(S("    ")));
    EXPECT_TRUE(DescriptionAccepted(S("  NEW")));
    // An empty status is first filled to 40 zeros and then marked at position seven. A status that
    // exists keeps its length and its other digits: 1000000000 becomes 1000001000, still ten long.
    EXPECT_EQ(MarkDescriptionChanged(QString()), S("0000001") + QString(33, QLatin1Char('0')));
    EXPECT_EQ(MarkDescriptionChanged(S("1000000000")), S("1000001000"));
}

// ---------------------------------------------------------------- on the demo till

class LineEditsTill : public ::testing::Test {
protected:
    // The sale is created before it is started, and both must be done before Sale or Lines is
    // used, since these go through the till's sale. The fixed clock keeps the sale's time the same
    // on every run.
    void SetUp() override {
        TillOptions options;
        options.clock = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        till = std::make_unique<TillHarness>(options.DemoCashier());
        till->CreateSale();
        till->StartSale();
    }
    TdmKELV &Sale() { return *till->sale; }
    TDataSet &Lines() { return Sale().TblSalesDtl; }
    // Reads the line the cursor is on, so a test with several lines has to place the cursor first.
    QString LineText(const char *field) { return Lines().FieldByName(S(field))->AsString(); }
    TPromoterState StateOf(const QString &code) { return PromoterStateOf(*dmFCustomer, code); }
    // Writes to the application database found by its alias, with the user code bound as a value.
    // It has to run before the state is asked for.
    void Deactivate(const QString &user) {
        TDatabase::FindByAlias(S("dbGavApp"))
            ->ExecSQL(S("Update MAS_USER set M_ACTIVE = 'F' where M_CODE = ?"), {user});
    }
    // Lists the lines in the data set's order, with an empty text for a line without a
    // salesperson. The walk leaves the cursor past the last line, so anything about the current
    // line has to be checked before this call.
    QStringList Promoters() {
        QStringList ids;
        for (Lines().First(); !Lines().Eof(); Lines().Next()) ids << LineText("SDTL_PROMOTERID");
        return ids;
    }

    // Declared before the till, so it is there when the till is made and is destroyed after it.
    ui::ScriptedUi script;
    std::unique_ptr<TillHarness> till;
};

// Deactivating C02 must not make it unknown: an inactive user and a missing one lead to different
// messages in CheckSalesPerson.
TEST_F(LineEditsTill, PromoterStateFollowsTheUserMaster) {
    Deactivate(S("C02"));
    EXPECT_EQ(StateOf(S("SUP01")), TPromoterState::Active);
    EXPECT_EQ(StateOf(S("C02")), TPromoterState::Inactive);
    EXPECT_EQ(StateOf(S("NOBODY")), TPromoterState::Unknown);
}

struct SalesPersonCase {
    const char *name;
    // The scope as a number, turned into a TPromoterScope by PromoterScopeOf: 0 is the current
    // item, 1 all items, 2 the next item.
    int order;
    bool withLines;
    QString code;
    bool accepted;
    // Set when the scope has no lines to work on. A refused user gives a message with this flag
    // left false.
    bool error;
    QString message;
};
void PrintTo(const SalesPersonCase &c, std::ostream *os) { *os << c.name; }

class SalesPersonOk : public ::testing::TestWithParam<SalesPersonCase> {};

// The user master as PromoterStateOf reads it (checked on the database
// above): SUP01 active, C02 inactive, nobody else.
TPromoterState DemoUsers(const QString &code) {
    // The comparison is exact, with no trimming. The padded code " SUP01 " can therefore be
    // accepted only if CheckSalesPerson trims it before asking.
    if (code == S("SUP01")) return TPromoterState::Active;
    if (code == S("C02")) return TPromoterState::Inactive;
    return TPromoterState::Unknown;
}

// The scope is checked before the user: without lines even the valid SUP01 is refused. An empty or
// blank code is accepted although DemoUsers would call it unknown, which is how a salesperson can
// be taken off again.
TEST_P(SalesPersonOk, ChecksTheScopeAndTheUser) {
    const SalesPersonCase &c = GetParam();
    const TSalesPersonVerdict v = CheckSalesPerson(PromoterScopeOf(c.order), c.withLines, c.code, DemoUsers);
    EXPECT_EQ(v.accepted, c.accepted);
    EXPECT_EQ(v.error, c.error);
    EXPECT_EQ(v.message, c.message);
}

// The line feed stands before the carriage return in this text, and the comparison is exact, so
// the order has to be kept.
const QString kNoLines = S("Sales Detail Not Found!\n\rInvalid Selection !");

// The next item needs no lines, because it concerns a line still to come, but its user is checked
// like the others. Order 7 with no lines gives the same error as order 0, which shows that it is
// not taken as the next item.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesPersonOk,
    ::testing::Values(SalesPersonCase{"CurrentItem_NoLines_ValidCode", 0, false, S("SUP01"), false, true, kNoLines},
                      SalesPersonCase{"AllItems_NoLines_EmptyCode", 1, false, QString(), false, true, kNoLines},
                      SalesPersonCase{"NextItem_NoLines_EmptyCode", 2, false, QString(), true, false, QString()},
                      SalesPersonCase{"NextItem_NoLines_ValidCode", 2, false, S("SUP01"), true, false, QString()},
                      SalesPersonCase{"CurrentItem_Inactive", 0, true, S("C02"), false, false,
                                      S("Inactive Promoter !")},
                      SalesPersonCase{"NextItem_Inactive", 2, false, S("C02"), false, false, S("Inactive Promoter !")},
                      SalesPersonCase{"AllItems_Unknown", 1, true, S("ZZ99"), false, false, S("Promoter Not Found !")},
                      SalesPersonCase{"CurrentItem_EmptyCode", 0, true, QString(), true, false, QString()},
                      SalesPersonCase{"CurrentItem_BlankCode", 0, true, S("   "), true, false, QString()},
                      SalesPersonCase{"CurrentItem_PaddedCode", 0, true, S(" SUP01 "), true, false, QString()},
                      // An order the till does not know is taken as the current item.
                      SalesPersonCase{"OrderSeven_NoLines", 7, false, QString(), false, true, kNoLines}),
    [](const ::testing::TestParamInfo<SalesPersonCase> &info) { return std::string(info.param.name); });

// Cancelling is refused only when both arguments are true; either one alone leaves the cashier
// free to go back.
TEST(SalesPersonCancel, CompulsoryOnlyWhileTheItemRequiresOne) {
    EXPECT_FALSE(SalesPersonCancelAllowed(true, true));
    EXPECT_TRUE(SalesPersonCancelAllowed(true, false));
    EXPECT_TRUE(SalesPersonCancelAllowed(false, true));
}

// The ninth digit of the line's status marks a promotion line. In 111111110 every digit but that
// one is set, so the other marks do not bar a salesperson.
TEST(SalesPersonBarred, OnlyPromotionLinesWhenTheyTakeNone) {
    const QString promotion = S("000000001");
    EXPECT_TRUE(PromoterBarred(promotion, true));
    EXPECT_FALSE(PromoterBarred(promotion, false));
    EXPECT_FALSE(PromoterBarred(S("111111110"), true));
}

TEST_F(LineEditsTill, CurrentItemScopeChangesOnlyTheCurrentLine) {
    till->AddLine(S("P1"), 1, 2.00);
    till->AddLine(S("P2"), 1, 3.00);
    // Adding P2 leaves the cursor away from the first line, so P1 is made current before the
    // change.
    Lines().First();
    ApplySalesPerson(Sale(), TPromoterScope::CurrentItem, S("SUP01"));
    // Browse state shows that the change was posted. It is checked before Promoters moves the
    // cursor.
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Promoters(), (QStringList{S("SUP01"), QString()}));
    EXPECT_EQ(Sale().CurrentPromoter, QString());
}

// The first line gets the promotion mark in its ninth digit. The walk has to pass over it and
// still reach the second line, not stop at the first one barred.
TEST_F(LineEditsTill, AllItemsScopeSkipsPromotionLinesWhenTheyTakeNone) {
    till->AddLine(S("P1"), 1, 2.00);
    till->AddLine(S("P2"), 1, 3.00);
    Lines().First();
    Lines().Edit();
    Lines().FieldByName("SDTL_FUNCSTATUS")->SetAsString(S("000000001"));
    Lines().Post();
    Sale().Settings.NoPromoterForPromotionItem = true;
    ApplySalesPerson(Sale(), TPromoterScope::AllItems, S("SUP01"));
    EXPECT_EQ(Promoters(), (QStringList{QString(), S("SUP01")}));
}

// The code is kept in the sale's CurrentPromoter for lines still to come. The two other scopes are
// the ones that write to existing lines.
TEST_F(LineEditsTill, NextItemScopeLeavesTheLinesAlone) {
    till->AddLine(S("P1"), 1, 2.00);
    ApplySalesPerson(Sale(), TPromoterScope::NextItem, S("SUP01"));
    EXPECT_EQ(Promoters(), QStringList{QString()});
    EXPECT_EQ(Sale().CurrentPromoter, S("SUP01"));
}

// One call stores the text untrimmed, sets the mark at position seven of SDTL_FUNCSTATUS and
// posts, so no line is left with a new text and no mark.
TEST_F(LineEditsTill, ANewDescriptionKeepsItsBlanksAndMarksTheLine) {
    till->AddLine(S("P1"), 1, 2.00);
    StoreLineDescription(Sale(), S("  NEW"));
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(LineText("SDTL_SHORTDESC"), S("  NEW"));
    EXPECT_TRUE(LineText("SDTL_FUNCSTATUS").startsWith(S("0000001")));
}

// A line whose post is refused keeps the remark it had, and is not left
// in edit for a later post to write the refused text after all.
TEST_F(LineEditsTill, ARefusedPostLeavesTheLineAsItWas) {
    till->AddLine(S("P1"), 1, 0.00);
    // Switched on only once the line is in: the zero price is then met by the post of the remark,
    // not by the adding of the line.
    Sale().Settings.NotAllowZeroPrice = true;
    // The refusal reaches the caller as EAbort, after the message has been shown. The checks below
    // need the edit to have been cancelled on the way out, which brings back the empty remark.
    EXPECT_THROW(StoreLineRemark(Sale(), S("GIFT")), EAbort);
    EXPECT_EQ(Lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(LineText("SDTL_REMARK"), QString());
    EXPECT_TRUE(script.Texts().join(S("|")).contains(S("Cannot Sell Item With Zero Selling Price !")));
}

} // namespace
