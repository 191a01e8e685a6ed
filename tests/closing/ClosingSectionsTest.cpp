// The closing data module: the sale-status filters, the pay-code totaliser
// row and every report section, day and shift builders, on hand-made rows of
// a till's front and application databases. Expected lines are written out
// column by column from the report's layout.
#include "closing/ClosingText.h"
#include "closing/dm_EODClose.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include "ClosingFixture.h"

#include <QSet>
#include <ostream>

using namespace closing_test;

namespace {

const QString kTotal = QStringLiteral("TOTAL");

// The figure line of the line-based sections: 10 blanks, quantity in 6,
// discount and net in 12 each.
QString Fig(const QString &qty, const QString &disc, const QString &net, const QString &label = QString()) {
    // The widths add up to 10 + 6 + 12 + 12 = 40, the same width that Name pads a description to,
    // so both kinds of line fill the report's whole row.
    return L(label, 10) + R(qty, 6) + R(disc, 12) + R(net, 12);
}
QString Name(const QString &desc) { return L(desc, 40); }

// ------------------------------------------------------------- row layout

struct RowCase {
    const char *name;
    // Picks the builder: true runs RightRow, which pushes the label against the figure, and false
    // runs Row, which keeps the label at the left edge.
    bool right;
    const char *label;
    // The row is labelWidth + width characters in total, and that sum holds even when the figure
    // needs more than its own width.
    int labelWidth;
    const char *figure;
    int width;
    const char *expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure output instead of a dump of the struct's bytes. It has to stay in the same namespace as
// the struct to be found.
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }
class RowLayout : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowLayout, FiguresAreNeverCut) {
    const RowCase &c = GetParam();
    const QString label = QLatin1String(c.label);
    const closing::TFigure figure{QLatin1String(c.figure), c.width};
    EXPECT_EQ(c.right ? closing::RightRow(label, c.labelWidth, {figure}) : closing::Row(label, c.labelWidth, {figure}),
              QLatin1String(c.expected));
}

// The label pays for a wide figure. With widths 8 and 6 the row has 14 characters, so 12345.00,
// which takes 8, leaves 6 for the label: "CASH I" on the left-aligned row, " TOTAL" on the
// right-aligned one, where padding goes before letters. With 4 and 6 the ten characters of
// 1234567.00 use up the row and no label is left.
INSTANTIATE_TEST_SUITE_P(
    Closing, RowLayout,
    ::testing::Values(RowCase{"Fits", false, "CASH", 8, "1.00", 6, "CASH      1.00"},
                      RowCase{"LongLabelIsCut", false, "CASH IN DRAWER", 8, "1.00", 6, "CASH IN   1.00"},
                      RowCase{"LabelGivesWay", false, "CASH IN DRAWER", 8, "12345.00", 6, "CASH I12345.00"},
                      RowCase{"LabelGivesAll", false, "CASH", 4, "1234567.00", 6, "1234567.00"},
                      RowCase{"RightFits", true, "TOTAL", 8, "1.00", 6, "   TOTAL  1.00"},
                      RowCase{"RightBlanksGiveWayFirst", true, "TOTAL", 8, "12345.00", 6, " TOTAL12345.00"}),
    [](const auto &info) { return std::string(info.param.name); });

// --------------------------------------------------------------- filters

// One line of each kind that the filters tell apart.
class Filters : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        Line({.plu = "ITEM", .desc = "ITEM", .net = 1});
        // Flags({1}) and Flags({9}) mark the two positions that the masks test: position 1
        // separates free lines from ordinary ones and position 9 marks promotion lines. FOCPROMO
        // carries both, so it shows how the two tests combine.
        Line({.plu = "FOC", .desc = "FOC", .net = 0, .flags = Flags({1})});
        Line({.plu = "PROMO", .desc = "PROMO", .net = -1, .flags = Flags({9})});
        Line({.plu = "FOCPROMO", .desc = "FOCPROMO", .net = 0, .flags = Flags({1, 9})});
        // This status and the two below, SP and RD, are in the filters' exclusion list. The lines
        // carry no special flags, so it is their status that keeps them out of the results.
        Line({.plu = "VOIDED", .desc = "VOIDED", .net = 1, .status = "TV"});
        Line({.plu = "SUSPENDED", .desc = "SUSPENDED", .net = 1, .status = "SP"});
        Line({.plu = "REDEEMED", .desc = "REDEEMED", .net = 1, .status = "RD"});
    }
    // The lines a filter lets through, run on the front database.
    QSet<QString> Kept(const QString &filter) {
        // The filter text begins with " and ", so the query supplies a condition that is true for
        // every row for it to attach to.
        TQuery q{QStringLiteral("q")};
        q.SetDatabase(&Front());
        q.SetSQL(QStringLiteral("select SDTL_PLUNO from POS_SALESDTL where 1 = 1 ") + filter);
        // The filter names its masks as query parameters, so they are bound after the SQL text is
        // set and before the query opens. Changing that order would leave a parameter without its
        // value.
        Module().BindFilterMasks(q);
        q.Open();
        // A set ignores row order and duplicates. Nothing is hidden by that here, because the
        // seven lines have seven different PLU numbers.
        QSet<QString> kept;
        for (q.First(); !q.Eof(); q.Next()) kept << q.Fields(0)->AsString();
        return kept;
    }
};

struct FilterCase {
    const char *name;
    int kind; // 0 StatusFilter, 1 FocStatusFilter, 2 ItemStatusFilter
    const char *field;
    // Passed as the filter's second argument: false leaves the flag test out, so the status list
    // alone decides.
    bool flags;
    // Written to the report settings before the filter is built. True lets promotion lines
    // through, whatever the kind of filter.
    bool showPromotion;
    QSet<QString> kept;
};
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

// The parameter comes in through WithParamInterface, not TestWithParam, because Filters already
// derives from testing::Test and a second Test base would make the class ambiguous.
class FilterCases : public Filters, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterCases, KeepTheLinesOfTheirKind) {
    const FilterCase &c = GetParam();
    // The setting has to be in place before the filter text is built and its masks are bound,
    // since both steps run against the module below.
    Kelv().WriteBool(QStringLiteral("REPORT SETTING"), QStringLiteral("SHOW PROMOTION ITEM DISCOUNT ON REPORT"),
                     c.showPromotion);
    TdmEODClose &m = Module();
    const QString field = QLatin1String(c.field);
    const QString filter = c.kind == 0   ? m.StatusFilter(field, c.flags)
                           : c.kind == 1 ? m.FocStatusFilter(field, c.flags)
                                         : m.ItemStatusFilter(field, c.flags);
    // Callers append the filter to a where clause that already has a condition, so the leading "
    // and " with its blanks is part of the contract.
    EXPECT_TRUE(filter.startsWith(QStringLiteral(" and "))) << filter.toStdString();
    EXPECT_EQ(Kept(filter), c.kept) << filter.toStdString();
}

// The lines that remain when statuses alone decide: the voided, suspended and redeemed lines go,
// while free and promotion lines stay.
const QSet<QString> kAllSold{"ITEM", "FOC", "PROMO", "FOCPROMO"};

// Position 1 is tested apart from position 9. The free-line filter keeps FOC alone while
// promotions are hidden and adds FOCPROMO once they show; the item filter goes from ITEM to ITEM
// and PROMO in the same way. With the flag test off even the free-line filter keeps ordinary
// items, because nothing but the status list is left of it.
INSTANTIATE_TEST_SUITE_P(
    Closing, FilterCases,
    ::testing::Values(FilterCase{"LinesLeavePromotionLinesOut", 0, "sdtl_status", true, false, {"ITEM", "FOC"}},
                      FilterCase{"UpperCaseLineFieldToo", 0, "SDTL_STATUS", true, false, {"ITEM", "FOC"}},
                      FilterCase{"FlagsOffOnlyStatuses", 0, "sdtl_status", false, false, kAllSold},
                      FilterCase{"LinesWithPromotionsShown", 0, "sdtl_status", true, true, kAllSold},
                      FilterCase{"FocAlone", 1, "sdtl_status", true, false, {"FOC"}},
                      FilterCase{"FocWithPromotionsShown", 1, "sdtl_status", true, true, {"FOC", "FOCPROMO"}},
                      FilterCase{"ItemsAlone", 2, "sdtl_status", true, false, {"ITEM"}},
                      FilterCase{"ItemsWithPromotionsShown", 2, "sdtl_status", true, true, {"ITEM", "PROMO"}},
                      FilterCase{"FocFlagsOff", 1, "sdtl_status", false, false, kAllSold}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Filters, TheMaskIsABoundPatternOfFortyCharacters) {
    TdmEODClose &m = Module();
    // The mask does not appear in the SQL text itself but as the parameter :LineMask, which is why
    // a query that uses the filter must also go through BindFilterMasks.
    EXPECT_EQ(m.StatusFilter(QStringLiteral("sdtl_status"), true),
              QStringLiteral(" and sdtl_status not in ( 'TV','AV','SP','SV','HB','LO','LR','RD' ) "
                             " and sdtl_FuncStatus like :LineMask "));
    // An underscore in a like pattern stands for exactly one character, so a flag string matches
    // only if it is 40 long. Eight underscores put the 0 at position 9, which rejects promotion
    // lines; the two masks below also fix position 1, at 1 for free lines and at 0 for ordinary
    // items.
    EXPECT_EQ(m.LineMask(), QStringLiteral("________0_______________________________"));
    EXPECT_EQ(m.FocMask(), QStringLiteral("1_______0_______________________________"));
    EXPECT_EQ(m.ItemMask(), QStringLiteral("0_______0_______________________________"));
}

TEST_F(Filters, HeaderAndPaymentStatusesGetNoFlagTest) {
    TdmEODClose &m = Module();
    const QString statuses = QStringLiteral(" and %1 not in ( 'TV','AV','SP','SV','HB','LO','LR','RD' ) ");
    // The second argument asks for the flag test, yet it is dropped for these two fields, and the
    // three filters then give the same text. The field name is copied into the SQL in the letter
    // case it was given.
    for (const QString &field : {QStringLiteral("Sales_Status"), QStringLiteral("pymt_status")}) {
        EXPECT_EQ(m.StatusFilter(field, true), statuses.arg(field));
        EXPECT_EQ(m.FocStatusFilter(field, true), statuses.arg(field));
        EXPECT_EQ(m.ItemStatusFilter(field, true), statuses.arg(field));
    }
}

TEST_F(ClosingFixture, PayCodeListedLeavesOutOnlySpecialRedemptionWhenAsked) {
    TdmEODClose &m = Module();
    // The first argument asks for the special redemption code to be left out. It affects SPRDP
    // alone: with the argument true GS is still listed, and with it false SPRDP is listed too.
    EXPECT_FALSE(m.PayCodeListed(true, QStringLiteral("SPRDP")));
    EXPECT_TRUE(m.PayCodeListed(false, QStringLiteral("SPRDP")));
    EXPECT_TRUE(m.PayCodeListed(true, QStringLiteral("GS")));
}

TEST_F(ClosingFixture, ACounterWithoutItsRowIsToldAndTheModuleStillWorks) {
    // The terminal is changed before the module is asked for, so that the module looks up a
    // counter that has no row.
    SysSettings().Session.TerminalInfo.Terminal = QStringLiteral("C09");
    TdmEODClose &m = Module();
    // An assertion that stops the test, because calling back() on an empty list of messages is
    // undefined.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Counter Not Found !"));
    EXPECT_EQ(ui.messages.back().type, ui::MsgType::Error);
    QStringList list;
    // Empty hours are omitted here, which is what makes an empty list the right result: with false
    // the hourly section writes its 24 zero rows even for a counter without sales.
    m.AddSection(TdmEODClose::TSection::Hourly, list,
                 {QStringLiteral("S01"), QStringLiteral("C09"), {}, TdmEODClose::TScope::Day}, true);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ClosingFixture, ReadTaxSettingReadsTaxIni) {
    TIniFile(h->su->TaxIni)
        .WriteString(QStringLiteral("TAX SETTING"), QStringLiteral("TAX2 ACTIVE"), QStringLiteral("1"));
    EXPECT_EQ(Module().ReadTaxSetting(QStringLiteral("TAX SETTING"), QStringLiteral("TAX2 ACTIVE")),
              QStringLiteral("1"));
    // A key that is absent reads as an empty string, with no error raised.
    EXPECT_EQ(Module().ReadTaxSetting(QStringLiteral("TAX SETTING"), QStringLiteral("NO SUCH KEY")), QString());
}

// -------------------------------------------------------- sales sections

// A day of counter C01: rice in two shifts, milk with a subtotal discount,
// a free mug, a promotion line, a voided line, a battery of a department
// the master lacks, and a line of another counter.
class Sections : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        // The master holds four departments. D04 has no sales at all, which separates listing
        // departments with sales from listing the whole master, and D99 of the battery line below
        // is left out on purpose of the lookups.
        Master("MAS_DEPARTMENT", "D01", "GROCERY");
        Master("MAS_DEPARTMENT", "D02", "DAIRY");
        Master("MAS_DEPARTMENT", "D03", "TOYS");
        Master("MAS_DEPARTMENT", "D04", "SPORTS");
        Master("MAS_GROUP", "G01", "FOOD");
        Master("MAS_BRAND", "B01", "SPRING");
        Master("MAS_CATEGORY", "C01", "DRINKS");
        // The net of 20 already has the money discount of 1 taken off, so the sections report it
        // as 1.00 and 20.00. This is the one line with a category; the second rice line has the
        // group but no category, hence 3 pieces for the group and 2 for the category.
        Line({.trans = 1,
              .plu = "P001",
              .desc = "RICE 5KG",
              .dept = "D01",
              .qty = 2,
              .discByMoney = 1,
              .net = 20,
              .group = "G01",
              .category = "C01"});
        // A subtotal discount is not yet in the net: the sections show 0.50 as discount and 3.5 -
        // 0.5 = 3.00 as net. It is also the one line with a brand.
        Line({.trans = 1,
              .plu = "P002",
              .desc = "MILK",
              .dept = "D02",
              .qty = 1,
              .discSubtotal = 0.5,
              .net = 3.5,
              .brand = "B01"});
        // Has no PLU and a negative net. When promotion lines are shown it raises GROCERY's
        // quantity by one and lowers its net by 2.00, from 30.00 to 28.00.
        Line({.trans = 1, .plu = "", .desc = "PROMO 10% OFF", .dept = "D01", .qty = 1, .net = -2, .flags = Flags({9})});
        Line({.trans = 2,
              .plu = "P001",
              .desc = "RICE 5KG",
              .dept = "D01",
              .qty = 1,
              .net = 10,
              .shift = "S2",
              .group = "G01"});
        // Sold at zero with the free flag, so it adds to the quantity of its department but
        // nothing to the net, and it belongs to the FOC section and not to the SKU section.
        Line({.trans = 2,
              .plu = "P005",
              .desc = "GIFT MUG",
              .dept = "D03",
              .qty = 1,
              .net = 0,
              .flags = Flags({1}),
              .shift = "S2"});
        Line({.trans = 2, .plu = "P004", .desc = "BATTERY", .dept = "D99", .qty = 1, .net = 7, .shift = "S2"});
        // Its quantity and net are large enough that a lost status test would show at once in
        // DAIRY and in the totals. The next line does the same for the counter test.
        Line({.trans = 3, .plu = "P002", .desc = "MILK", .dept = "D02", .qty = 5, .net = 50, .status = "TV"});
        Line({.trans = 4, .plu = "P001", .desc = "RICE 5KG", .dept = "D01", .qty = 9, .net = 90, .counter = "C02"});
    }
    QStringList Build(const std::function<void(TdmEODClose &, QStringList &)> &build) {
        // The list starts with a line of its own, which is removed again after the build. A
        // builder that cleared the list, or wrote in front of it, would then lose or shift a line
        // and fail the comparison.
        QStringList list{QStringLiteral("BEFORE")};
        build(Module(), list);
        list.removeFirst();
        return list;
    }
    const QString store = QStringLiteral("S01"), counter = QStringLiteral("C01");
};

// The title is centred in 40 columns: 17 letters leave 23 dots, and the odd dot goes to the right,
// giving 11 and 12. The other titles follow the same rule.
const QString kDeptTitle = Dots(11) + QStringLiteral("DEPARTMENT REPORT") + Dots(12);

TEST_F(Sections, DepartmentsWithSalesOnly) {
    const QStringList list = Build([&](TdmEODClose &m, QStringList &l) {
        // Shift S1 is passed together with the day scope, and the result still holds the rice and
        // the mug of shift S2. The last argument omits departments without sales, so SPORTS is
        // missing.
        m.AddSection(TdmEODClose::TSection::Department, l,
                     {store, counter, QStringLiteral("S1"), TdmEODClose::TScope::Day}, true);
    });
    // The battery's department is not in the master: neither listed nor
    // counted; the voided milk, the promotion line and counter C02 are out;
    // the free mug counts.
    EXPECT_EQ(list, (QStringList{kDeptTitle, Name("GROCERY"), Fig("3", "1.00", "30.00"), Name("DAIRY"),
                                 Fig("1", "0.50", "3.00"), Name("TOYS"), Fig("1", "0.00", "0.00"), Dashes(),
                                 Fig("5", "1.50", "33.00", kTotal) + kCrLf}));
}

TEST_F(Sections, EveryDepartmentOfTheMasterWhenEmptyOnesShow) {
    const QStringList list = Build([&](TdmEODClose &m, QStringList &l) {
        // With the last argument false SPORTS appears with zero figures, in the order of the
        // master's codes. D99 stays out, because the list is driven by the master and not by the
        // lines sold, and the total does not change.
        m.AddSection(TdmEODClose::TSection::Department, l, {store, counter, {}, TdmEODClose::TScope::Day}, false);
    });
    EXPECT_EQ(list, (QStringList{kDeptTitle, Name("GROCERY"), Fig("3", "1.00", "30.00"), Name("DAIRY"),
                                 Fig("1", "0.50", "3.00"), Name("TOYS"), Fig("1", "0.00", "0.00"), Name("SPORTS"),
                                 Fig("0", "0.00", "0.00"), Dashes(), Fig("5", "1.50", "33.00", kTotal) + kCrLf}));
}

TEST_F(Sections, PromotionLinesCountWhenTheReportShowsThem) {
    Kelv().WriteBool(QStringLiteral("REPORT SETTING"), QStringLiteral("SHOW PROMOTION ITEM DISCOUNT ON REPORT"), true);
    const QStringList list = Build([&](TdmEODClose &m, QStringList &l) {
        m.AddSection(TdmEODClose::TSection::Department, l, {store, counter, {}, TdmEODClose::TScope::Day}, true);
    });
    // GROCERY is now 2 + 1 + 1 = 4 pieces and 20 + 10 - 2 = 28.00. The total moves with it, from 5
    // and 33.00 to 6 and 31.00, while the discount column keeps its 1.50.
    EXPECT_EQ(list, (QStringList{kDeptTitle, Name("GROCERY"), Fig("4", "1.00", "28.00"), Name("DAIRY"),
                                 Fig("1", "0.50", "3.00"), Name("TOYS"), Fig("1", "0.00", "0.00"), Dashes(),
                                 Fig("6", "1.50", "31.00", kTotal) + kCrLf}));
}

TEST_F(Sections, ShiftDepartmentsTakeTheShiftsLinesAlone) {
    const QStringList s2 = Build([&](TdmEODClose &m, QStringList &l) {
        m.AddSection(TdmEODClose::TSection::Department, l,
                     {store, counter, QStringLiteral("S2"), TdmEODClose::TScope::Shift}, true);
    });
    // Shift S2 has one rice at 10.00, the mug at 0.00 and the battery. The battery's 7.00 is in
    // neither the list nor the total, for want of a department in the master.
    EXPECT_EQ(s2, (QStringList{kDeptTitle, Name("GROCERY"), Fig("1", "0.00", "10.00"), Name("TOYS"),
                               Fig("1", "0.00", "0.00"), Dashes(), Fig("2", "0.00", "10.00", kTotal) + kCrLf}));
    // An X reading of every shift passes no shift.
    const QStringList all = Build([&](TdmEODClose &m, QStringList &l) {
        m.AddSection(TdmEODClose::TSection::Department, l, {store, counter, {}, TdmEODClose::TScope::Shift}, true);
    });
    EXPECT_EQ(all.last(), Fig("5", "1.50", "33.00", kTotal) + kCrLf);
    // Nothing was sold in shift S9, so even with empty departments requested there is no title, no
    // zero rows and no total. The zero rows appear only once the selection has at least one sales
    // line.
    const QStringList none = Build([&](TdmEODClose &m, QStringList &l) {
        m.AddSection(TdmEODClose::TSection::Department, l,
                     {store, counter, QStringLiteral("S9"), TdmEODClose::TScope::Shift}, false);
    });
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(Sections, DayBuildersTakeNoAccountOfTheShift) {
    const QStringList list = Build([&](TdmEODClose &m, QStringList &l) {
        // The same unknown shift gives an empty section under the shift scope. Under the day scope
        // the total is that of the whole counter, so the scope decides whether the shift is looked
        // at.
        m.AddSection(TdmEODClose::TSection::Department, l,
                     {store, counter, QStringLiteral("S9"), TdmEODClose::TScope::Day}, true);
    });
    EXPECT_EQ(list.last(), Fig("5", "1.50", "33.00", kTotal) + kCrLf);
}

struct EmptyCase {
    const char *name;
    // Takes the omit-empty choice as its last parameter so that a single case can be run both
    // ways. Sections without such an option ignore it.
    std::function<void(TdmEODClose &, QStringList &, bool)> build;
};
void PrintTo(const EmptyCase &c, std::ostream *os) { *os << c.name; }
class EmptyCounter : public Sections, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyCounter, AddsNoLineWhateverOmitEmptySays) {
    const QString store = QStringLiteral("S01"), empty = QStringLiteral("C03");
    // Both values must give the same result: a counter without any line gets no section, and false
    // does not bring out the master's codes with zeros.
    for (bool omit : {false, true}) {
        QStringList list;
        GetParam().build(Module(), list, omit);
        EXPECT_TRUE(list.isEmpty()) << "omit-empty " << omit << ": " << list.join('|').toStdString();
    }
}

// Wraps one call in a lambda whose parameters the call uses by the names m, l and omit. The commas
// of the call survive the preprocessor because they stand inside its parentheses; braces alone
// would not protect them. The cast to void keeps the compiler quiet for sections that do not use
// omit.
#define SECTION(call)                                                                                                  \
    [](TdmEODClose &m, QStringList &l, bool omit) {                                                                    \
        (void)omit;                                                                                                    \
        call;                                                                                                          \
    }
// Counter C03 has no sales lines, and the sections are run for the day and, apart from FOC, for a
// shift as well. Hourly is not among them because its rule differs: it does write zero rows for an
// empty counter.
INSTANTIATE_TEST_SUITE_P(
    Closing, EmptyCounter,
    ::testing::Values(
        EmptyCase{"Department", SECTION(m.AddSection(TdmEODClose::TSection::Department, l,
                                                     {"S01", "C03", {}, TdmEODClose::TScope::Day}, omit))},
        EmptyCase{"Group", SECTION(m.AddSection(TdmEODClose::TSection::Group, l,
                                                {"S01", "C03", {}, TdmEODClose::TScope::Day}, omit))},
        EmptyCase{"Brand", SECTION(m.AddSection(TdmEODClose::TSection::Brand, l,
                                                {"S01", "C03", {}, TdmEODClose::TScope::Day}, omit))},
        EmptyCase{"Category", SECTION(m.AddSection(TdmEODClose::TSection::Category, l,
                                                   {"S01", "C03", {}, TdmEODClose::TScope::Day}, omit))},
        EmptyCase{"Foc",
                  SECTION(m.AddSection(TdmEODClose::TSection::Foc, l, {"S01", "C03", {}, TdmEODClose::TScope::Day}))},
        EmptyCase{"Sku",
                  SECTION(m.AddSection(TdmEODClose::TSection::Sku, l, {"S01", "C03", {}, TdmEODClose::TScope::Day}))},
        EmptyCase{"SkuByDepartment", SECTION(m.AddSection(TdmEODClose::TSection::SkuByDepartment, l,
                                                          {"S01", "C03", {}, TdmEODClose::TScope::Day}))},
        EmptyCase{"ShiftDepartment", SECTION(m.AddSection(TdmEODClose::TSection::Department, l,
                                                          {"S01", "C03", "S1", TdmEODClose::TScope::Shift}, omit))},
        EmptyCase{"ShiftGroup", SECTION(m.AddSection(TdmEODClose::TSection::Group, l,
                                                     {"S01", "C03", "S1", TdmEODClose::TScope::Shift}, omit))},
        EmptyCase{"ShiftBrand", SECTION(m.AddSection(TdmEODClose::TSection::Brand, l,
                                                     {"S01", "C03", "S1", TdmEODClose::TScope::Shift}, omit))},
        EmptyCase{"ShiftCategory", SECTION(m.AddSection(TdmEODClose::TSection::Category, l,
                                                        {"S01", "C03", "S1", TdmEODClose::TScope::Shift}, omit))},
        EmptyCase{"ShiftSku", SECTION(m.AddSection(TdmEODClose::TSection::Sku, l,
                                                   {"S01", "C03", "S1", TdmEODClose::TScope::Shift}))},
        EmptyCase{"ShiftSkuByDepartment", SECTION(m.AddSection(TdmEODClose::TSection::SkuByDepartment, l,
                                                               {"S01", "C03", "S1", TdmEODClose::TScope::Shift}))}),
    [](const auto &info) { return std::string(info.param.name); });

struct GroupedCase {
    const char *name;
    std::function<void(TdmEODClose &, QStringList &)> build;
    // The complete section line by line, so a change in order, in padding or in the place of the
    // closing line break fails the case.
    QStringList expected;
};
void PrintTo(const GroupedCase &c, std::ostream *os) { *os << c.name; }
class GroupedSections : public Sections, public ::testing::WithParamInterface<GroupedCase> {};

TEST_P(GroupedSections, ListTheirMastersCodes) { EXPECT_EQ(Build(GetParam().build), GetParam().expected); }

// Like SECTION, but without the omit-empty parameter, because each case here fixes that choice
// within its own call.
#define BUILD(call) [](TdmEODClose &m, QStringList &l) { call; }
// The brand case of shift S2 lists SPRING with zeros, since that shift has sales though none of
// the brand. The SKU section counts the battery that the department section drops: 3 + 1 + 1 = 5
// pieces and 30 + 3 + 7 = 40.00. By department the mug is added, giving 6 pieces at the same
// 40.00. There each department closes with an unlabelled subtotal, and the line break that ends
// the section comes after the row of equal signs, not after the total.
INSTANTIATE_TEST_SUITE_P(
    Closing, GroupedSections,
    ::testing::Values(
        // The rice of both shifts is in group G01; lines without a group
        // are not in the master.
        GroupedCase{
            "Group",
            BUILD(m.AddSection(TdmEODClose::TSection::Group, l, {"S01", "C01", {}, TdmEODClose::TScope::Day}, true)),
            {Dots(14) + "GROUP REPORT" + Dots(14), Name("FOOD"), Fig("3", "1.00", "30.00"), Dashes(),
             Fig("3", "1.00", "30.00", "TOTAL") + kCrLf}},
        GroupedCase{"ShiftGroup",
                    BUILD(m.AddSection(TdmEODClose::TSection::Group, l,
                                       {"S01", "C01", "S1", TdmEODClose::TScope::Shift}, true)),
                    {Dots(14) + "GROUP REPORT" + Dots(14), Name("FOOD"), Fig("2", "1.00", "20.00"), Dashes(),
                     Fig("2", "1.00", "20.00", "TOTAL") + kCrLf}},
        GroupedCase{
            "Brand",
            BUILD(m.AddSection(TdmEODClose::TSection::Brand, l, {"S01", "C01", {}, TdmEODClose::TScope::Day}, true)),
            {Dots(14) + "BRAND REPORT" + Dots(14), Name("SPRING"), Fig("1", "0.50", "3.00"), Dashes(),
             Fig("1", "0.50", "3.00", "TOTAL") + kCrLf}},
        GroupedCase{"ShiftBrandOfAnotherShift",
                    BUILD(m.AddSection(TdmEODClose::TSection::Brand, l,
                                       {"S01", "C01", "S2", TdmEODClose::TScope::Shift}, false)),
                    {Dots(14) + "BRAND REPORT" + Dots(14), Name("SPRING"), Fig("0", "0.00", "0.00"), Dashes(),
                     Fig("0", "0.00", "0.00", "TOTAL") + kCrLf}},
        GroupedCase{
            "Category",
            BUILD(m.AddSection(TdmEODClose::TSection::Category, l, {"S01", "C01", {}, TdmEODClose::TScope::Day}, true)),
            {Dots(12) + "CATEGORY REPORT" + Dots(13), Name("DRINKS"), Fig("2", "1.00", "20.00"), Dashes(),
             Fig("2", "1.00", "20.00", "TOTAL") + kCrLf}},
        GroupedCase{"ShiftCategory",
                    BUILD(m.AddSection(TdmEODClose::TSection::Category, l,
                                       {"S01", "C01", "S1", TdmEODClose::TScope::Shift}, true)),
                    {Dots(12) + "CATEGORY REPORT" + Dots(13), Name("DRINKS"), Fig("2", "1.00", "20.00"), Dashes(),
                     Fig("2", "1.00", "20.00", "TOTAL") + kCrLf}},
        // Ordinary lines only: no free mug, no promotion line.
        GroupedCase{"Sku",
                    BUILD(m.AddSection(TdmEODClose::TSection::Sku, l, {"S01", "C01", {}, TdmEODClose::TScope::Day})),
                    {Dots(15) + "SKU REPORT" + Dots(15), Name("RICE 5KG"), Fig("3", "1.00", "30.00"), Name("MILK"),
                     Fig("1", "0.50", "3.00"), Name("BATTERY"), Fig("1", "0.00", "7.00"), Dashes(),
                     Fig("5", "1.50", "40.00", "TOTAL") + kCrLf}},
        GroupedCase{
            "ShiftSku",
            BUILD(m.AddSection(TdmEODClose::TSection::Sku, l, {"S01", "C01", "S2", TdmEODClose::TScope::Shift})),
            {Dots(15) + "SKU REPORT" + Dots(15), Name("RICE 5KG"), Fig("1", "0.00", "10.00"), Name("BATTERY"),
             Fig("1", "0.00", "7.00"), Dashes(), Fig("2", "0.00", "17.00", "TOTAL") + kCrLf}},
        GroupedCase{"Foc",
                    BUILD(m.AddSection(TdmEODClose::TSection::Foc, l, {"S01", "C01", {}, TdmEODClose::TScope::Day})),
                    {Dots(15) + "FOC REPORT" + Dots(15), Name("GIFT MUG"), Fig("1", "0.00", "0.00"), Dashes(),
                     Fig("1", "0.00", "0.00", "TOTAL") + kCrLf}},
        // Every line but the promotion line, by department; a department
        // the master lacks heads its items by its code alone.
        GroupedCase{"SkuByDepartment",
                    BUILD(m.AddSection(TdmEODClose::TSection::SkuByDepartment, l,
                                       {"S01", "C01", {}, TdmEODClose::TScope::Day})),
                    {Dots(8) + "SKU REPORT BY DEPARTMENT" + Dots(8),
                     Name("[D01] GROCERY"),
                     Name("RICE 5KG"),
                     Fig("3", "1.00", "30.00"),
                     Dashes(),
                     Fig("3", "1.00", "30.00") + kCrLf,
                     Name("[D02] DAIRY"),
                     Name("MILK"),
                     Fig("1", "0.50", "3.00"),
                     Dashes(),
                     Fig("1", "0.50", "3.00") + kCrLf,
                     Name("[D03] TOYS"),
                     Name("GIFT MUG"),
                     Fig("1", "0.00", "0.00"),
                     Dashes(),
                     Fig("1", "0.00", "0.00") + kCrLf,
                     Name("[D99] "),
                     Name("BATTERY"),
                     Fig("1", "0.00", "7.00"),
                     Dashes(),
                     Fig("1", "0.00", "7.00") + kCrLf,
                     Dashes(),
                     Fig("6", "1.50", "40.00", "TOTAL"),
                     QString(40, '=') + kCrLf}},
        GroupedCase{"ShiftSkuByDepartment",
                    BUILD(m.AddSection(TdmEODClose::TSection::SkuByDepartment, l,
                                       {"S01", "C01", "S1", TdmEODClose::TScope::Shift})),
                    {Dots(8) + "SKU REPORT BY DEPARTMENT" + Dots(8), Name("[D01] GROCERY"), Name("RICE 5KG"),
                     Fig("2", "1.00", "20.00"), Dashes(), Fig("2", "1.00", "20.00") + kCrLf, Name("[D02] DAIRY"),
                     Name("MILK"), Fig("1", "0.50", "3.00"), Dashes(), Fig("1", "0.50", "3.00") + kCrLf, Dashes(),
                     Fig("3", "1.50", "23.00", "TOTAL"), QString(40, '=') + kCrLf}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sections, ADepartmentLinkedUserSeesOnlyTheLinkedDepartmentsNames) {
    // Both statements carry the same user code and the same link value, 4, and the second one
    // links the user to department D02 alone.
    App().ExecSQL(QStringLiteral("update MAS_USER set M_LINK = 4 where M_CODE = 'C01'"));
    App().ExecSQL(QStringLiteral("insert into MAS_USER_LINK (M_USER, M_LINK, M_CODE) values ('C01', '4', 'D02')"));
    const QStringList list = Build([&](TdmEODClose &m, QStringList &l) {
        m.AddSection(TdmEODClose::TSection::SkuByDepartment, l, {store, counter, {}, TdmEODClose::TScope::Day});
    });
    QStringList headers;
    // Department headers are the lines that begin with a bracket, so this leaves out item names,
    // figures and rules.
    for (const QString &line : list)
        if (line.startsWith('[')) headers << line;
    // The link hides names, not sales: D01 and D03 keep their headers and items, but their names
    // are blank although the master has them. D99 looks the same for the other reason, that it has
    // no master row.
    EXPECT_EQ(headers, (QStringList{Name("[D01] "), Name("[D02] DAIRY"), Name("[D03] "), Name("[D99] ")}));
}

TEST_F(Sections, AFigureWiderThanItsColumnPushesTheLabelAside) {
    // Goes to TOYS beside the mug, so that department has 2 pieces. The section total becomes 33 +
    // 1234567890 = 1234567923.00, which is also 13 characters and also needs a blank of its label.
    Line({.trans = 5, .plu = "P009", .desc = "GOLD BAR", .dept = "D03", .qty = 1, .net = 1234567890});
    const QStringList list = Build([&](TdmEODClose &m, QStringList &l) {
        m.AddSection(TdmEODClose::TSection::Department, l, {store, counter, {}, TdmEODClose::TScope::Day}, true);
    });
    // 13 characters in a column of 12: one blank of the label gives way.
    EXPECT_EQ(list[5], Name("TOYS"));
    EXPECT_EQ(list[6], QString(9, ' ') + R("2", 6) + R("0.00", 12) + QStringLiteral("1234567890.00"));
    EXPECT_EQ(list.last(), L(kTotal, 9) + R("6", 6) + R("1.50", 12) + QStringLiteral("1234567923.00") + kCrLf);
    // 9 + 6 + 12 + 13 = 40: the row keeps its width, since what the figure gains is taken from the
    // label.
    EXPECT_EQ(list[6].size(), 40);
}

// ------------------------------------------------------------------ hourly

class Hourly : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        // The third and fourth figures add up to what the hour shows. The 09 hour of counter C01
        // is 23.00 + 0.02 from this sale and 1.00 from sale 5, which makes 24.02; the 14 hour is
        // 10.00 - 0.02 = 9.98.
        Sale(1, "09:15", 23.00, 0.02);
        Sale(2, "14:40", 10.00, -0.02, "NS", "S2");
        // A voided sale in the same hour as a counted one, which would turn 24.02 into 29.02 if it
        // slipped in. The next sale tests the counter in the same way.
        Sale(3, "09:50", 5.00, 0, "TV");
        Sale(4, "09:05", 8.00, 0, "NS", "S1", "C02");
        // The adjustment is null here. In SQL a sum with null is null, so without a substitute of
        // zero this sale's 1.00 would be lost from the hour.
        Sale(5, "09:30", 1.00, QVariant());
        // A suspended sale, alone in its hour. The 23 hour therefore has to stay at zero, or be
        // left out when empty hours are omitted.
        Sale(6, "23:10", 2.50, 0, "SP");
    }
    // The first argument chooses the scope of the call, shift or day, and the given shift is
    // passed on in both cases.
    QStringList Hours(bool shiftBuilder, const QString &counter, const QString &shift, bool omitEmpty) {
        QStringList list;
        if (shiftBuilder)
            Module().AddSection(TdmEODClose::TSection::Hourly, list,
                                {"S01", counter, shift, TdmEODClose::TScope::Shift}, omitEmpty);
        else
            Module().AddSection(TdmEODClose::TSection::Hourly, list, {"S01", counter, shift, TdmEODClose::TScope::Day},
                                omitEmpty);
        return list;
    }
};

const QString kHourTitle = Dots(13) + QStringLiteral("HOURLY REPORT") + Dots(14);
QString Hour(const QString &label, const QString &count, const QString &net) {
    // 20 + 8 + 12 = 40 columns. This section has a count and a net but no discount column.
    return L(label, 20) + R(count, 8) + R(net, 12);
}

TEST_F(Hourly, HoursWithSalesOnly) {
    EXPECT_EQ(Hours(false, "C01", {}, true),
              (QStringList{kHourTitle, Hour("09:00-10:00", "2", "24.02"), Hour("14:00-15:00", "1", "9.98"), Dashes(),
                           Hour("TOTAL", "3", "34.00") + kCrLf}));
}

TEST_F(Hourly, AllTwentyFourHoursWhenEmptyOnesShow) {
    const QStringList list = Hours(false, "C01", {}, false);
    // One title, 24 hours, the rule and the total make 27 lines. It is an assertion that stops the
    // test, because the checks below index the list directly.
    ASSERT_EQ(list.size(), 1 + 24 + 2);
    EXPECT_EQ(list[1], Hour("00:00-01:00", "0", "0.00"));
    // Hour h stands at index h + 1, because the title takes index 0.
    EXPECT_EQ(list[10], Hour("09:00-10:00", "2", "24.02"));
    EXPECT_EQ(list[14], Hour("13:00-14:00", "0", "0.00"));
    EXPECT_EQ(list[15], Hour("14:00-15:00", "1", "9.98"));
    // The last hour ends at 24:00 and does not wrap to 00:00.
    EXPECT_EQ(list[24], Hour("23:00-24:00", "0", "0.00"));
    EXPECT_EQ(list[26], Hour("TOTAL", "3", "34.00") + kCrLf);
}

TEST_F(Hourly, AnEmptyCounter) {
    EXPECT_TRUE(Hours(false, "C03", {}, true).isEmpty());
    // Unlike the department and similar sections, which stay away for a counter without sales,
    // this one writes its zero rows whenever empty hours are requested.
    const QStringList list = Hours(false, "C03", {}, false);
    ASSERT_EQ(list.size(), 27);
    EXPECT_EQ(list[0], kHourTitle);
    // Both ends of the label are padded to two digits, so h = 9 gives 09:00-10:00 and h = 23 gives
    // 23:00-24:00.
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(
            list[h + 1],
            Hour(QStringLiteral("%1:00-%2:00").arg(h, 2, 10, QChar('0')).arg(h + 1, 2, 10, QChar('0')), "0", "0.00"));
    EXPECT_EQ(list[25], Dashes());
    EXPECT_EQ(list[26], Hour("TOTAL", "0", "0.00") + kCrLf);
}

TEST_F(Hourly, TheShiftBuilderTakesItsShift) {
    EXPECT_EQ(Hours(true, "C01", "S2", true), (QStringList{kHourTitle, Hour("14:00-15:00", "1", "9.98"), Dashes(),
                                                           Hour("TOTAL", "1", "9.98") + kCrLf}));
    // Without a shift the shift scope covers S1 and S2 together: 24.02 + 9.98 = 34.00 in 3 sales.
    EXPECT_EQ(Hours(true, "C01", {}, true).last(), Hour("TOTAL", "3", "34.00") + kCrLf);
    // The day builder sums every shift whatever shift it is given.
    EXPECT_EQ(Hours(false, "C01", "S2", true).last(), Hour("TOTAL", "3", "34.00") + kCrLf);
}

TEST_F(Hourly, TheSharedWorkTableIsLeftAlone) {
    // Puts a foreign row into the work table. The section must neither add its 500 to the total
    // nor delete it, so the table can hold another user's rows while the hours are built.
    Front().ExecSQL(QStringLiteral("insert into POS_TEMPRPT (TR_CODE, TR_PLULINKID, TR_QTY, TR_NETPRICE) "
                                   "values ('CD', '9', 5, 500)"));
    EXPECT_EQ(Hours(false, "C01", {}, true).last(), Hour("TOTAL", "3", "34.00") + kCrLf);
    TQuery q{QStringLiteral("q")};
    q.SetDatabase(&Front());
    q.SetSQL(QStringLiteral("select count(*) from POS_TEMPRPT where TR_CODE = 'CD'"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
}

TEST_F(Sections, ValuesWithQuotesAreOnlyValues) {
    const QString odd = QStringLiteral("C1'--"); // fits the six-character codes
    QStringList list;
    // The value has a quote and the start of an SQL comment. Pasted into the query text it would
    // end the string early and cut off the rest; as a bound parameter it is just a code that
    // matches no row.
    Module().AddSection(TdmEODClose::TSection::Department, list, {store, odd, {}, TdmEODClose::TScope::Day}, true);
    Module().AddSection(TdmEODClose::TSection::Sku, list, {store, counter, odd, TdmEODClose::TScope::Shift});
    // Empty hours are omitted, otherwise the section would write 24 zero rows and the shared list
    // could not stay empty.
    Module().AddSection(TdmEODClose::TSection::Hourly, list, {store, odd, odd, TdmEODClose::TScope::Shift}, true);
    Module().AddVoucherSection(list, store, odd, odd, odd, false);
    Module().AddCardTypeLines(list, odd, store, counter, odd, odd);
    EXPECT_TRUE(list.isEmpty()) << list.join('|').toStdString();
}

TEST_F(Hourly, ClearTempReportEmptiesTheWorkTable) {
    Front().ExecSQL(QStringLiteral("insert into POS_TEMPRPT (TR_CODE, TR_PLULINKID, TR_QTY, TR_NETPRICE) "
                                   "values ('CD', '9', 5, 500)"));
    // Empties the table whatever the code of its rows, unlike the hourly section, which leaves the
    // table as it finds it.
    Module().ClearTempReport();
    TQuery q{QStringLiteral("q")};
    q.SetDatabase(&Front());
    q.SetSQL(QStringLiteral("select count(*) from POS_TEMPRPT"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 0);
}

TEST_F(Hourly, TheReadingsRunThePayCodeProcedureByItsInputs) {
    // Starts from an empty table, so the row read below must come from this run of the procedure.
    Front().ExecSQL(QStringLiteral("delete from POS_PAYCODE"));
    TStoredProc &sp = Module().spPayCode;
    sp.ParamByName("ISTORE")->SetAsString("S01");
    // The procedure takes a range of counters; the same code at both ends means one counter.
    sp.ParamByName("IFRMCTRNO")->SetAsString("C01");
    sp.ParamByName("ITOCTRNO")->SetAsString("C01");
    sp.ParamByName("ISHIFT")->SetAsString("");
    sp.ParamByName("IOPERID")->SetAsString("");
    sp.ExecProc();
    TQuery q{QStringLiteral("q")};
    q.SetDatabase(&Front());
    q.SetSQL(QStringLiteral("select PC_COUNT, PC_AMOUNT from POS_PAYCODE where PC_CODE = 'NSALES'"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // The same 3 sales and 34.00 as the hourly total, so the stored procedure and the section must
    // agree on which sales count and on how the adjustment is added.
    EXPECT_EQ(q.Fields(0)->AsFloat(), 3);
    EXPECT_EQ(q.Fields(1)->AsFloat(), 34.0);
}

// ------------------------------------------------------------ tax summary

class TaxSummary : public ClosingFixture {
protected:
    void SetUp() override {
        ClosingFixture::SetUp();
        // The tax builders read from whatever dataset they are handed, so a table in memory with
        // the pay-code columns is enough. The definitions must be complete before CreateDataSet,
        // which makes the fields from them.
        codes.FieldDefs = {{"PC_CODE", TFieldType::ftString, 10},
                           {"PC_DESC", TFieldType::ftString, 60},
                           {"PC_TYPE", TFieldType::ftString, 1},
                           {"PC_COUNT", TFieldType::ftFloat},
                           {"PC_AMOUNT", TFieldType::ftFloat}};
        codes.CreateDataSet();
    }
    void Code(const QString &code, const QString &desc, double count, double amount) {
        // Append opens a new row, the assignments fill it and Post stores it. Without the Post the
        // last row would still be pending when the builder starts to read.
        codes.Append();
        codes.FieldByName("PC_CODE")->SetAsString(code);
        codes.FieldByName("PC_DESC")->SetAsString(desc);
        codes.FieldByName("PC_TYPE")->SetAsString("T");
        codes.FieldByName("PC_COUNT")->SetAsFloat(count);
        codes.FieldByName("PC_AMOUNT")->SetAsFloat(amount);
        codes.Post();
    }
    void Report(const QString &key, bool on) { Kelv().WriteBool("REPORT SETTING", key, on); }
    QStringList Default(bool zeroSkip, bool hide = false) {
        // The first line is not removed again, so the expected lists below begin with it. That
        // also shows that the builder adds to the list and does not replace it.
        QStringList list{"BEFORE"};
        Module().AddTaxSummary(codes, list, zeroSkip, hide);
        return list;
    }
    QStringList Bir(bool zeroSkip, bool hide = false) {
        QStringList list{"BEFORE"};
        Module().AddBirTaxSummary(codes, list, zeroSkip, hide);
        return list;
    }
    TMemTable codes{QStringLiteral("codes")};
};

const QString kTaxTitle = Dots(14) + QStringLiteral("TAX SUMMARY") + Dots(15);
// 26 + 14 = 40, with the word set right against the amount column. The line break that closes the
// section is part of this line.
QString TaxTotal(const QString &amount) { return R("TOTAL", 26) + R(amount, 14) + kCrLf; }

// The total is 5.00 + 1.20 = 6.20, from the TAX rows alone; taxable amounts and exemptions are
// listed but not added. The TA rows have no count column and so are 34 wide instead of 40. The
// third slot is absent, and its 9.99 is missing from the total as well.
TEST_F(TaxSummary, DefaultLayoutOfTheFirstTwoSlots) {
    Code("TA1", "VATABLE SALES", 0, 100);
    Code("TAX1", "VAT 12%", 3, 5);
    Code("TEXMT1", "VAT EXEMPT", 1, 2);
    Code("TA2", "TAXABLE 2", 0, 50);
    Code("TAX2", "SVC CHARGE", 2, 1.2);
    Code("TEXMT2", "EXEMPT 2", 0, 0);
    Code("TA3", "TAXABLE 3", 0, 9);
    Code("TAX3", "TAX 3", 1, 9.99);
    const QStringList shown{"BEFORE",
                            kTaxTitle,
                            L("VATABLE SALES", 20) + R("100.00", 14),
                            L("VAT 12%", 20) + R("3", 6) + R("5.00", 14),
                            L("VAT EXEMPT", 20) + R("1", 6) + R("2.00", 14),
                            L("TAXABLE 2", 20) + R("50.00", 14),
                            L("SVC CHARGE", 20) + R("2", 6) + R("1.20", 14),
                            L("EXEMPT 2", 20) + R("0", 6) + R("0.00", 14),
                            Dashes(),
                            TaxTotal("6.20")};
    EXPECT_EQ(Default(false), shown);
    QStringList skipped = shown;
    // Index 7 is the EXEMPT 2 row, the one row with zero count and zero amount, and so the one
    // that skipping zeros removes.
    skipped.removeAt(7);
    EXPECT_EQ(Default(true), skipped);
}

TEST_F(TaxSummary, SlotThreeShowsWhenItsSettingsSaySo) {
    Code("TAX3", "TAX 3", 1, 9.99);
    EXPECT_EQ(Default(false), QStringList{"BEFORE"});
    // Slot three is off until this setting is written. The next call on the same data must see the
    // change, so the setting has to be read when the section is built.
    Report("X/Z REPORT PRINT TAX 3", true);
    EXPECT_EQ(Default(false), (QStringList{"BEFORE", kTaxTitle, L("TAX 3", 20) + R("1", 6) + R("9.99", 14), Dashes(),
                                           TaxTotal("9.99")}));
}

TEST_F(TaxSummary, NothingShownLeavesTheListAsItWas) {
    EXPECT_EQ(Default(false), QStringList{"BEFORE"});
    EXPECT_EQ(Bir(false), QStringList{"BEFORE"});
    // Rows exist now, but both are zero, so skipping zeros leaves nothing to print; a title or a
    // zero total without rows would be wrong.
    Code("TAX2", "SVC CHARGE", 0, 0);
    Code("TEXMT1", "VAT EXEMPT", 0, 0);
    EXPECT_EQ(Default(true), QStringList{"BEFORE"});
    Report("X/Z REPORT PRINT TAX EXEMPTION 1", false);
    Report("X/Z REPORT PRINT TAX 2", false);
    // Zeros are allowed here, and it is the two settings that remove the rows. The result must be
    // the same untouched list.
    EXPECT_EQ(Default(false), QStringList{"BEFORE"});
}

TEST_F(TaxSummary, SwitchedOffOrHidden) {
    Code("TAX1", "VAT 12%", 3, 5);
    // The last argument hides the section regardless of the data and the settings, in both
    // layouts.
    EXPECT_EQ(Default(false, true), QStringList{"BEFORE"});
    EXPECT_EQ(Bir(false, true), QStringList{"BEFORE"});
    // The general switch, without a slot number, turns off both layouts at once even though the
    // row has an amount.
    Report("X/Z REPORT PRINT TAX", false);
    EXPECT_EQ(Default(false), QStringList{"BEFORE"});
    EXPECT_EQ(Bir(false), QStringList{"BEFORE"});
}

TEST_F(TaxSummary, ADescriptionLongerThanItsColumnIsCut) {
    Code("TAX1", "VALUE ADDED TAX OF THE FIRST SLOT", 3, 5);
    // Index 2 is the first row after the opening line and the title. The text of 33 characters is
    // cut to the 20 of its column, and the count and amount keep their places.
    EXPECT_EQ(Default(false)[2], QStringLiteral("VALUE ADDED TAX OF T") + R("3", 6) + R("5.00", 14));
}

class BirTaxSummary : public TaxSummary {
protected:
    void SetUp() override {
        TaxSummary::SetUp();
        Code("TA1", "VATABLE SALES", 0, 100);
        // The one row that enters the total, which is therefore 5.00: neither the 9.99 of TAX3 nor
        // the exempted amounts are added.
        Code("TAX1", "VAT 12%", 3, 5);
        Code("TEX1TL", "VAT EXEMPT SALES", 1, 20);
        Code("TEXMT1", "VAT EXEMPT", 1, 2);
        Code("TAX3", "TAX 3", 1, 9.99);
        Code("TEX3TL", "EXEMPT AMT 3", 1, 4);
        // A row of zeros, added last. Whether it prints depends on the zero-skip argument and on
        // whether its slot is marked active in the tax settings.
        Code("TAX2", "SVC CHARGE", 0, 0);
    }
    // Slots 1, 3 and 2 in that order; of slot 3 only its exempted amount.
    QStringList Lines(bool withTax2) {
        QStringList l{"BEFORE",
                      kTaxTitle,
                      L("VATABLE SALES", 20) + R("100.00", 14),
                      L("VAT 12%", 26) + R("5.00", 14),
                      L("VAT EXEMPT SALES", 20) + R("20.00", 14),
                      L("VAT EXEMPT", 20) + R("2.00", 14),
                      L("EXEMPT AMT 3", 20) + R("4.00", 14)};
        if (withTax2) l << L("SVC CHARGE", 26) + R("0.00", 14);
        l << Dashes();
        return l;
    }
};

TEST_F(BirTaxSummary, AZeroRowOfAnInactiveSlotIsSkipped) {
    EXPECT_EQ(Bir(true), Lines(false) << TaxTotal("5.00"));
    EXPECT_EQ(Bir(false), Lines(true) << TaxTotal("5.00"));
}

TEST_F(BirTaxSummary, AnActiveSlotShowsItsZeroRows) {
    // An active slot prints its row even when zeros are skipped. The value is written with blanks
    // around it, so the reader has to trim it before comparing.
    TIniFile(h->su->TaxIni).WriteString("TAX SETTING", "TAX2 ACTIVE", " 1 ");
    EXPECT_EQ(Bir(true), Lines(true) << TaxTotal("5.00"));
}

TEST_F(BirTaxSummary, WithTheBirSwitchTheLastLineIsBlank) {
    Kelv().WriteBool("FRONT POS SETTING", "ENABLE_BIR", true);
    // The blank line takes the place of the total and has no closing line break; the rows above it
    // do not change.
    EXPECT_EQ(Bir(true), Lines(false) << QString(40, ' '));
}

// -------------------------------------------------------- payment sections

class Payments : public ClosingFixture {
protected:
    QStringList Vouchers(const QString &shift) {
        QStringList list;
        // The range runs from C01 to C01, so payments of counter C02 must not appear. The shift
        // comes after the range and is the value that the parameterised cases vary.
        Module().AddVoucherSection(list, "S01", "C01", "C01", shift, true);
        return list;
    }
    QStringList Cards(const QString &shift) {
        QStringList list;
        Module().AddCardTypeLines(list, "CREDIT CARD", "S01", "C01", "C01", shift);
        return list;
    }
};

const QString kVoucherTitle = Dots(11) + QStringLiteral("VOUCHER TOTALIZER") + Dots(12);

TEST_F(Payments, NoVouchersNoSection) {
    // A payment exists, but not with the voucher code, so not even the title is written.
    Payment({.code = "CS", .desc = "CASH", .payAmt = 10, .actPaid = 10});
    EXPECT_TRUE(Vouchers("[ALL]").isEmpty());
}

TEST_F(Payments, VoucherValueAboveWhatWasTakenIsOtherIncome) {
    // A voucher worth 100 that settled 80 leaves 20.00 of other income. The voided payment below
    // must change neither the count of 1 nor the value.
    Payment({.code = "VC", .desc = "VOUCHER", .payAmt = 100, .actPaid = 80});
    Payment({.code = "VC", .desc = "VOUCHER", .payAmt = 50, .actPaid = 50, .status = "TV"});
    EXPECT_EQ(Vouchers("[ALL]"), (QStringList{kVoucherTitle, L("TOTAL VOUCHER VALUE", 20) + R("1", 6) + R("100.00", 14),
                                              L("TOTAL TENDER", 26) + R("80.00", 14), Dashes(),
                                              L("TOTAL OTHERS INCOME", 26) + R("20.00", 14) + kCrLf}));
}

TEST_F(Payments, BirVouchersShowTheFirstDescriptionOnly) {
    Kelv().WriteBool("FRONT POS SETTING", "ENABLE_BIR", true);
    Payment({.code = "VC", .desc = "VOUCHER", .payAmt = 100, .actPaid = 80});
    Payment({.code = "VC", .desc = "GIFT CERT", .payAmt = 30, .actPaid = 25});
    Payment({.code = "VC", .desc = "GIFT CERT", .payAmt = 20, .actPaid = 20});
    // GIFT CERT wins although VOUCHER was paid first, so the first description is the first in
    // sorted order. Its two payments give 30 + 20 = 50.00 received, 25 + 20 = 45.00 tendered and
    // 5.00 of other income; the VOUCHER payment is in none of these.
    EXPECT_EQ(Vouchers("[ALL]"),
              (QStringList{Dots(10) + "GC VOUCHER TOTALIZER" + Dots(10),
                           L("GIFT CERT TTL RECV", 20) + R("2", 6) + R("50.00", 14), L("TENDER", 26) + R("45.00", 14),
                           Dashes(), L("TOTAL OTHERS INCOME", 26) + R("5.00", 14) + kCrLf}));
}

struct ShiftCase {
    const char *name;
    const char *shift;
    const char *voucherCount; // empty: no section
    // Each card line is the type, the count and the amount separated by blanks, so a card type in
    // these cases must be a single word.
    const char *cardLines;    // "MASTER 1 20.00|VISA 2 80.00"
};
void PrintTo(const ShiftCase &c, std::ostream *os) { *os << c.name; }
class PaymentShifts : public Payments, public ::testing::WithParamInterface<ShiftCase> {
protected:
    void SetUp() override {
        Payments::SetUp();
        Payment({.code = "VC", .desc = "VOUCHER", .payAmt = 10, .actPaid = 10, .shift = "S1"});
        Payment({.code = "VC", .desc = "VOUCHER", .payAmt = 10, .actPaid = 10, .shift = "S2"});
        // No shift is given, and the cases count this payment under S1. Together with the next one
        // it makes the two VISA payments of 80.00.
        Payment({.code = "CR", .desc = "CREDIT CARD", .payAmt = 50, .actPaid = 50, .ccType = "VISA"});
        Payment({.code = "CR", .desc = "CREDIT CARD", .payAmt = 30, .actPaid = 30, .ccType = "VISA"});
        Payment({.code = "CR", .desc = "CREDIT CARD", .payAmt = 20, .actPaid = 20, .ccType = "MASTER", .shift = "S2"});
        // This payment and the two below must not reach the card lines: one is voided, one is of
        // another counter, and one has a card type but belongs to DEBIT CARD and not to the
        // description asked for.
        Payment({.code = "CR", .desc = "CREDIT CARD", .payAmt = 9, .actPaid = 9, .ccType = "VISA", .status = "TV"});
        Payment({.code = "CR", .desc = "CREDIT CARD", .payAmt = 7, .actPaid = 7, .ccType = "VISA", .counter = "C02"});
        Payment({.code = "DB", .desc = "DEBIT CARD", .payAmt = 5, .actPaid = 5, .ccType = "VISA"});
    }
};

TEST_P(PaymentShifts, OnlyAllMeansEveryShift) {
    const ShiftCase &c = GetParam();
    const QStringList vouchers = Vouchers(QLatin1String(c.shift));
    if (QLatin1String(c.voucherCount).isEmpty())
        EXPECT_TRUE(vouchers.isEmpty());
    else
        EXPECT_EQ(vouchers.value(1).mid(20, 6), R(QLatin1String(c.voucherCount), 6));
    QStringList expected;
    // Empty parts are skipped so that a case without cards gives no expected line; a single empty
    // part would have no count or amount to read below.
    for (const QString &card : QString::fromLatin1(c.cardLines).split('|', Qt::SkipEmptyParts)) {
        const QStringList f = card.split(' ');
        expected << L("  >" + f[0], 20) + R(f[1], 4) + R(f[2], 10);
    }
    EXPECT_EQ(Cards(QLatin1String(c.shift)), expected);
}

// The word [ALL] is what lifts the shift test. Any other value, S1 and S2 here, is matched against
// the payment's shift, and the card types come out in alphabetical order, MASTER before VISA.
INSTANTIATE_TEST_SUITE_P(Closing, PaymentShifts,
                         ::testing::Values(ShiftCase{"All", "[ALL]", "2", "MASTER 1 20.00|VISA 2 80.00"},
                                           ShiftCase{"First", "S1", "1", "VISA 2 80.00"},
                                           ShiftCase{"Second", "S2", "1", "MASTER 1 20.00"},
                                           ShiftCase{"EmptyIsAShiftToo", "", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------ pay-code totaliser

struct TPayCodeRow {
    QString desc, type;
    double count = 0, amount = 0;
    // Count and amount are compared exactly, with no tolerance, so a stored figure has to read
    // back as the same double as the expected one.
    bool operator==(const TPayCodeRow &o) const {
        return desc == o.desc && type == o.type && count == o.count && amount == o.amount;
    }
};
void PrintTo(const TPayCodeRow &r, std::ostream *os) {
    *os << r.desc.toStdString() << "|" << r.type.toStdString() << "|" << r.count << "|" << r.amount;
}

class PayCodes : public Payments {
protected:
    // The rows of a code: none, or one.
    std::vector<TPayCodeRow> Rows(const QString &code) {
        // The fields are read in the order of the select, which must match the order of the
        // members of TPayCodeRow. A second row for the code would make the vector longer and fail
        // the tests.
        TQuery q{QStringLiteral("q")};
        q.SetDatabase(&Front());
        q.SetSQL(QStringLiteral("select PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT from POS_PAYCODE where PC_CODE = :c"));
        q.ParamByName(QStringLiteral("c"))->SetAsString(code);
        q.Open();
        std::vector<TPayCodeRow> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back(
                {q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsFloat(), q.Fields(3)->AsFloat()});
        return rows;
    }
};

TEST_F(PayCodes, SavePayCodeTotalInsertsThenUpdatesTheCodesRow) {
    // With the table empty the first call has to insert, and the new row gets type T although the
    // caller passes no type.
    Front().ExecSQL(QStringLiteral("delete from POS_PAYCODE"));
    Module().SavePayCodeTotal("TRD", "TOTAL ROUNDING", 3, -0.02);
    EXPECT_EQ(Rows("TRD"), (std::vector<TPayCodeRow>{{"TOTAL ROUNDING", "T", 3, -0.02}}));
    // Found by its code alone: description and type stay.
    Module().SavePayCodeTotal("TRD", "ANOTHER TEXT", 5, 1.25);
    EXPECT_EQ(Rows("TRD"), (std::vector<TPayCodeRow>{{"TOTAL ROUNDING", "T", 5, 1.25}}));
}

TEST_F(PayCodes, SavePayCodeTotalKeepsARowOfTheShiftTotalisers) {
    Front().ExecSQL(QStringLiteral("delete from POS_PAYCODE"));
    Front().ExecSQL(QStringLiteral("insert into POS_PAYCODE (PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT) "
                                   "values ('GS', 'GROSS SALES', '', 1, 10)"));
    // The count and amount replace the old ones and are not added: 1 and 10 become 2 and 30.5. The
    // row keeps its empty type, where a fresh insert would have written T.
    Module().SavePayCodeTotal("GS", "GROSS", 2, 30.5);
    EXPECT_EQ(Rows("GS"), (std::vector<TPayCodeRow>{{"GROSS SALES", "", 2, 30.5}}));
}

// Rounding of counter C01: card, two cash halves of a cent, an e-wallet half
// cent back, a touch payment of operator C02 in shift S2; and payments the
// section leaves out.
class Rounding : public PayCodes {
protected:
    void SetUp() override {
        PayCodes::SetUp();
        Front().ExecSQL(QStringLiteral("delete from POS_PAYCODE"));
        Payment({.code = "CR", .desc = "CARD", .roundAdj = 0.02});
        // The two cash halves are summed first: 0.0025 + 0.0025 = 0.005, which rounds to 0.01.
        // Rounded one by one they would both vanish.
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0.0025});
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0.0025});
        Payment({.code = "EW", .desc = "EWALLET", .roundAdj = -0.005});
        Payment({.code = "TG", .desc = "TOUCH", .roundAdj = 0.10, .shift = "S2", .oper = "C02"});
        // Status SI is left out of this section, although the status list of the sales filters
        // does not contain it.
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0.05, .status = "SI"});
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0.05, .status = "TV"});
        // Differs from the counted cash payments in being marked closed, so a closed payment does
        // not enter the rounding again.
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0.05, .closed = true});
        // An adjustment of zero is not counted, which is why CASH shows 2 payments and not 3.
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0});
        Payment({.code = "CS", .desc = "CASH", .roundAdj = 0.03, .counter = "C02"});
    }
    // The counters form a range from the first to the second. Besides filling the list, the call
    // writes the total row TRD, which the tests read back through Rows.
    QStringList Section(const QString &from, const QString &to, const QString &oper, const QString &shift) {
        QStringList list;
        Module().AddRoundingSection(list, "S01", from, to, oper, shift);
        return list;
    }
};

const QString kRoundingTitle = Dots(10) + QStringLiteral("ROUNDING ADJUSTMENT") + Dots(11);
QString Adj(const QString &desc, const QString &count, const QString &amount) {
    return L(desc, 20) + R(count, 6) + R(amount, 14);
}

TEST_F(Rounding, HalfCentsRoundAwayFromZero) {
    EXPECT_EQ(
        Section("C01", "C01", {}, {}),
        (QStringList{kRoundingTitle, Adj("CARD", "1", "0.02"), Adj("CASH", "2", "0.01"), Adj("EWALLET", "1", "-0.01"),
                     Adj("TOUCH", "1", "0.10"), Dashes(), R("TOTAL", 26) + R("0.12", 14) + kCrLf}));
    // The saved count is the number of payments, 1 + 2 + 1 + 1 = 5, not the number of lines, and
    // the amount is the printed total, 0.12.
    EXPECT_EQ(Rows("TRD"), (std::vector<TPayCodeRow>{{"TOTAL ROUNDING", "T", 5, 0.12}}));
}

struct RoundingCase {
    const char *name;
    const char *from, *to, *oper, *shift;
    // One line per description, written as description, count and amount. The test splits it at
    // blanks, so the description has to be one word.
    QStringList rows;
    const char *total;
    double count;
};
void PrintTo(const RoundingCase &c, std::ostream *os) { *os << c.name; }
class RoundingCases : public Rounding, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(RoundingCases, SelectTheirPayments) {
    const RoundingCase &c = GetParam();
    QStringList expected{kRoundingTitle};
    for (const QString &row : c.rows) {
        const QStringList f = row.split(' ');
        expected << Adj(f[0], f[1], f[2]);
    }
    expected << Dashes() << R("TOTAL", 26) + R(QLatin1String(c.total), 14) + kCrLf;
    EXPECT_EQ(Section(c.from, c.to, c.oper, c.shift), expected);
    // The same text serves for the printed total and, turned into a number, for the saved amount,
    // so report and table cannot drift apart.
    EXPECT_EQ(Rows("TRD"),
              (std::vector<TPayCodeRow>{{"TOTAL ROUNDING", "T", c.count, QString::fromLatin1(c.total).toDouble()}}));
}

INSTANTIATE_TEST_SUITE_P(
    Closing, RoundingCases,
    ::testing::Values(
        RoundingCase{"Operator", "C01", "C01", "C02", "", {"TOUCH 1 0.10"}, "0.10", 1},
        RoundingCase{"BlankOperatorIsEveryOne", "C01", "C01", "  ", "S2", {"TOUCH 1 0.10"}, "0.10", 1},
        RoundingCase{"Shift", "C01", "C01", "", "S1", {"CARD 1 0.02", "CASH 2 0.01", "EWALLET 1 -0.01"}, "0.02", 4},
        RoundingCase{
            "CounterRange", "C01", "C02", "", "S1", {"CARD 1 0.02", "CASH 3 0.04", "EWALLET 1 -0.01"}, "0.05", 5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Rounding, NoRoundingStillWritesTheTotalRow) {
    // Leaves a total from an earlier reading in the table. If the section skipped the save when it
    // has nothing to print, these 7 payments and 0.35 would pass for the figures of the current
    // one.
    Module().SavePayCodeTotal("TRD", "TOTAL ROUNDING", 7, 0.35);
    EXPECT_TRUE(Section("C03", "C03", {}, {}).isEmpty());
    EXPECT_EQ(Rows("TRD"), (std::vector<TPayCodeRow>{{"TOTAL ROUNDING", "T", 0, 0}}));
    Front().ExecSQL(QStringLiteral("delete from POS_PAYCODE"));
    // The same call with no row to overwrite: the zero row must be inserted, so whoever reads the
    // table finds a TRD row in both situations.
    EXPECT_TRUE(Section("C03", "C03", {}, {}).isEmpty());
    EXPECT_EQ(Rows("TRD"), (std::vector<TPayCodeRow>{{"TOTAL ROUNDING", "T", 0, 0}}));
}

} // namespace
