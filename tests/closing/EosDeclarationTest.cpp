// The cash declaration of the end of shift: its settings file, the rows and
// groups it builds, and the sums the screen shows and the reading prints,
// which add the counted values whatever number picture shows them.
#include "closing/EosDeclaration.h"
#include "ClosingFixture.h"
#include "platform/Latin1.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The function returns void because ASSERT_TRUE can only leave a void function. A failed open ends
// this helper alone, so the calling test goes on, with its failure already recorded. The QFile
// closes as it goes out of scope, which puts the whole text on disk before the caller reads it.
void WriteText(const QString &path, const QString &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Expected amounts are given as decimal text, so that no cents pass through a binary floating
// point literal.
Currency Money(const char *text) { return Currency::FromString(S(text)); }

// The notes are out of order on purpose. SetLocalNotes sorts them, so in the tests row 1 is 0.05,
// row 2 is 0.10 and row 3 is the dollar.
std::vector<TEosMoneyNote> SmallNotes() {
    return {{S("ONE DOLLAR"), S("1.00")}, {S("FIVE CENTS"), S("0.05")}, {S("TEN CENTS"), S("0.10")}};
}

// Slots 0 and 3 are filled and the two between them stay blank. Foreign rows keep their slot, row
// n being slot n - 1, so this currency shows rows 1 and 4 and hides rows 2 and 3.
TEosCurrencySettings Riel() {
    TEosCurrencySettings c;
    c.Enabled = true;
    c.Code = S("RIEL");
    c.NoteDesc[0] = S("100 RIEL");
    c.NoteAmt[0] = S("100");
    c.NoteDesc[3] = S("1000 RIEL");
    c.NoteAmt[3] = S("1000");
    return c;
}

// Keys are numbered from 1 and the arrays from 0, so DESC5 lands in NoteDesc[4]. A description and
// its amount are read independently: DESC5 without an amount gives "0", and AMT7 without a
// description gives an empty text beside "70".
TEST(EosDeclarationSettings, ReadsBothSectionsWithTheirDefaults) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(S("EOSDeclaration.ini"));
    // The lower case section name and the reversed order of the sections are part of the test:
    // neither may change what is read.
    WriteText(path, S("[currency2]\n"
                      "ENABLE_EOS_CURRENCY=1\n"
                      "EOS_CURRENCY_CODE=RIEL\n"
                      "EOS_CURRENCY_NOTE_DESC1=100 RIEL\n"
                      "EOS_CURRENCY_NOTE_AMT1=100\n"
                      "EOS_CURRENCY_NOTE_DESC5=5000 RIEL\n"
                      "EOS_CURRENCY_NOTE_AMT7=70\n"
                      "[CURRENCY1]\n"
                      "ENABLE_EOS_CURRENCY=0\n"
                      "EOS_CURRENCY_CODE=SGD\n"
                      "EOS_CURRENCY_NOTE_DESC12=S$50\n"
                      "EOS_CURRENCY_NOTE_AMT12=50.00\n"));
    const TEosDeclarationSettings s = ReadEosDeclarationSettings(path);
    EXPECT_TRUE(s.Currency2.Enabled);
    EXPECT_EQ(s.Currency2.Code, S("RIEL"));
    EXPECT_EQ(s.Currency2.NoteDesc[0], S("100 RIEL"));
    EXPECT_EQ(s.Currency2.NoteAmt[0], S("100"));
    EXPECT_EQ(s.Currency2.NoteDesc[4], S("5000 RIEL"));
    EXPECT_EQ(s.Currency2.NoteAmt[4], S("0")) << "an absent amount reads 0";
    EXPECT_EQ(s.Currency2.NoteDesc[6], QString());
    EXPECT_EQ(s.Currency2.NoteAmt[6], S("70"));
    EXPECT_FALSE(s.Currency1.Enabled);
    EXPECT_EQ(s.Currency1.Code, S("SGD"));
    EXPECT_EQ(s.Currency1.NoteDesc[11], S("S$50"));
    EXPECT_EQ(s.Currency1.NoteAmt[11], S("50.00"));

    // A file that does not exist is no error. It reads as if every key were absent: both
    // currencies off, codes empty and amounts "0".
    const TEosDeclarationSettings none = ReadEosDeclarationSettings(dir.filePath(S("missing.ini")));
    EXPECT_FALSE(none.Currency1.Enabled);
    EXPECT_FALSE(none.Currency2.Enabled);
    EXPECT_EQ(none.Currency1.Code, QString());
    EXPECT_EQ(none.Currency1.NoteAmt[0], S("0"));
}

// Group 1 with 0.05, 0.10 and 1.00 counted 3, 0 and 7, in both pictures:
// the lines and the total are shown by the picture, the total and the over
// or short keep the cents.
struct TPictureCase {
    // True shows two decimals, false whole units. It affects the texts only, never the Currency
    // values.
    bool withDecimals;
    // Indexed by row - 1, in the ascending order of the notes and not in the order of SmallNotes.
    const char *lines[3];
    const char *totalText;
    const char *overShortText; // against 7.00 in the drawer
};

class EosDeclarationPicture : public ::testing::TestWithParam<TPictureCase> {};

// The values are 3 * 0.05 = 0.15, 0 * 0.10 = 0 and 7 * 1.00 = 7.00, together 7.15. In whole units
// the captions read 0, 0 and 7, and adding those would lose the 0.15. The value checks are
// therefore the same for both pictures, and only the text checks take their expectation from the
// case.
TEST_P(EosDeclarationPicture, SumsValuesNotCaptions) {
    const TPictureCase &c = GetParam();
    TEosDeclaration d(c.withDecimals, false);
    d.SetLocalNotes(SmallNotes());
    EXPECT_EQ(d.RowDesc(1, 1), S("FIVE CENTS")) << "notes go by ascending value";
    EXPECT_EQ(d.RowDesc(1, 3), S("ONE DOLLAR"));
    EXPECT_FALSE(d.RowShown(1, 4));
    // SetCount answers with a message, and an empty one means that the row was accepted.
    EXPECT_EQ(d.SetCount(1, 1, 3), QString());
    EXPECT_EQ(d.SetCount(1, 2, 0), QString());
    EXPECT_EQ(d.SetCount(1, 3, 7), QString());
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(d.LineText(1, row), S(c.lines[row - 1])) << row;
    EXPECT_EQ(d.LineValue(1, 1), Money("0.15"));
    EXPECT_EQ(d.DeclaredTotal(), Money("7.15"));
    EXPECT_EQ(d.DeclaredTotalText(), S(c.totalText));
    // The result is declared minus expected, so a surplus is positive: 7.15 - 7.00 = 0.15. The
    // whole unit picture shows this as "0" although the drawer does not balance.
    EXPECT_EQ(d.OverShort(Money("7.00")), Money("0.15"));
    EXPECT_EQ(d.OverShortText(Money("7.00")), S(c.overShortText));
    EXPECT_EQ(d.OverShort(Money("7.15")), Currency());
    EXPECT_EQ(d.Heading(1), S("USD"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, EosDeclarationPicture,
                         ::testing::Values(TPictureCase{true, {"0.15", "0.00", "7.00"}, "7.15", "0.15"},
                                           TPictureCase{false, {"0", "0", "7"}, "7", "0"}));

// Sorting has to come before the cut to twelve rows and has to go by number. Cutting the list as
// given would keep 15 down to 4, and sorting as text would put "10" before "2". One of each note
// from 1 to 12 makes 12 * 13 / 2 = 78.
TEST(EosDeclaration, OnlyTheTwelveSmallestNotesAreOffered) {
    std::vector<TEosMoneyNote> notes;
    for (int v = 15; v >= 1; --v) notes.push_back({S("N%1").arg(v), QString::number(v)});
    TEosDeclaration d(true, false);
    d.SetLocalNotes(notes);
    EXPECT_EQ(d.RowDesc(1, 1), S("N1"));
    EXPECT_EQ(d.RowDesc(1, 12), S("N12"));
    for (int row = 1; row <= 12; ++row) d.SetCount(1, row, 1);
    EXPECT_EQ(d.DeclaredTotal(), Currency(78));

    // With no notes at all the local group is hidden and the total is zero, not an error.
    TEosDeclaration none(true, false);
    none.SetLocalNotes({});
    EXPECT_FALSE(none.GroupShown(1));
    EXPECT_EQ(none.DeclaredTotal(), Currency());
}

// Row 3 is the dollar note, so its value equals its count and the total can be compared with
// MaxCount directly. Too large a number is cut to MaxCount, a negative one becomes 0, and text
// without a number also counts 0 instead of keeping the 12 set before.
TEST(EosDeclaration, CountsStayWithinTheirRangeAndNoNumberCountsZero) {
    TEosDeclaration d(true, false);
    d.SetLocalNotes(SmallNotes());
    d.SetCountText(1, 3, S("12"));
    EXPECT_EQ(d.Count(1, 3), 12);
    d.SetCountText(1, 3, QString());
    EXPECT_EQ(d.Count(1, 3), 0);
    EXPECT_EQ(d.LineValue(1, 3), Currency());
    d.SetCountText(1, 3, S("abc"));
    EXPECT_EQ(d.Count(1, 3), 0);
    d.SetCountText(1, 3, S("123456789"));
    EXPECT_EQ(d.Count(1, 3), TEosDeclaration::MaxCount);
    EXPECT_EQ(d.DeclaredTotal(), Currency(TEosDeclaration::MaxCount));
    d.SetCount(1, 3, -4);
    EXPECT_EQ(d.Count(1, 3), 0);
}

// The bad amount "1O0" has a letter O in the middle. A bad unit value is reported with its text
// quoted, and its row adds nothing while the others still count: 2 * 1 local, plus 41 * 1000 =
// 41000 RIEL at 4100 to one local unit, which is 10, gives 12.
TEST(EosDeclaration, AUnitValueThatIsNoNumberSaysSoAndCountsNothing) {
    TEosCurrencySettings c = Riel();
    c.NoteDesc[1] = S("BAD NOTE");
    c.NoteAmt[1] = S("1O0");
    TEosDeclaration d(true, true);
    d.SetLocalNotes({{S("ONE"), S("1")}, {S("ODD"), S("one")}});
    d.SetForeignGroup(2, c, TEosExchangeRow{1, 4100});
    d.SetCount(1, 1, 2);
    // The unreadable note sits in row 2, behind the note of 1. It is not sorted as a zero, which
    // would have put it first.
    EXPECT_EQ(d.SetCount(1, 2, 5), S("'one' is not a valid floating point value"));
    EXPECT_EQ(d.LineValue(1, 2), Currency());
    EXPECT_EQ(d.SetCount(2, 2, 3), S("'1O0' is not a valid floating point value"));
    EXPECT_EQ(d.LineValue(2, 2), Currency());
    EXPECT_EQ(d.SetCount(2, 4, 41), QString());
    EXPECT_EQ(d.GroupSum(2), Currency(41000));
    EXPECT_EQ(d.GroupSubtotal(2), Currency(10));
    EXPECT_EQ(d.DeclaredTotal(), Currency(12));
}

// A digit replaces the text when it is selected or is a lone "0", and is appended otherwise, so
// "0" and 5 give "5", not "05", while "10" and 0 give "100". C empties the text, and the decimal
// point changes nothing because counts are whole.
TEST(EosDeclaration, PadKeysTypeIntoTheCount) {
    const struct {
        const char *text;
        bool selected;
        char key;
        const char *result;
    } cases[] = {{"0", false, '5', "5"}, {"12", true, '5', "5"},    {"12", false, '5', "125"}, {"", false, '7', "7"},
                 {"12", false, 'C', ""}, {"10", false, '0', "100"}, {"12", false, '.', "12"}};
    for (const auto &c : cases)
        EXPECT_EQ(EosPadKey(S(c.text), c.selected, QLatin1Char(c.key)), S(c.result)) << c.text << " " << c.key;
    // The pad's C leaves an empty text rather than "0", so SetCountText has to take an empty text
    // as zero.
    TEosDeclaration d(true, false);
    d.SetLocalNotes(SmallNotes());
    d.SetCountText(1, 3, EosPadKey(S("12"), false, QLatin1Char('C')));
    EXPECT_EQ(d.Count(1, 3), 0) << "a cleared count counts 0";
}

// Unit values are plain decimal numbers: a comma is no thousands separator
// here, so a note keyed "0,50" counts nothing instead of fifty.
TEST(EosDeclaration, UnitValuesArePlainDecimalNumbers) {
    // Outer blanks and a missing digit on one side of the point are accepted: " 20 " * 4 = 80.00
    // and ".25" * 4 = 1.00. An inner blank, an empty text and an exponent are refused.
    const struct {
        const char *unit;
        const char *line; // of 4 notes, "" when refused
    } cases[] = {{"0.50", "2.00"}, {" 20 ", "80.00"}, {".25", "1.00"}, {"5.", "20.00"}, {"0,50", ""},
                 {"1 000", ""},    {"", ""},          {"abc", ""},     {"1e3", ""}};
    for (const auto &c : cases) {
        TEosDeclaration d(true, false);
        d.SetLocalNotes({{S("NOTE"), S(c.unit)}});
        const QString message = d.SetCount(1, 1, 4);
        // An empty expected line marks a refused unit value, so its first character is the
        // terminating zero. A message must then be present, and the line and total must read 0.00.
        EXPECT_EQ(message.isEmpty(), *c.line != 0) << c.unit;
        EXPECT_EQ(d.LineText(1, 1), *c.line ? S(c.line) : S("0.00")) << c.unit;
        EXPECT_EQ(d.DeclaredTotalText(), *c.line ? S(c.line) : S("0.00")) << c.unit;
    }
}

// In RIEL the foreign line is only 1000000 * 2 = 2000000. It is the converted amount that goes
// beyond the limit, so the check must cover local values too. A refused line is worth zero and
// leaves the other rows alone: the total stays at the three notes of 1.
TEST(EosDeclaration, AFigureBeyondAnyDrawerIsRefusedNotWrapped) {
    TEosCurrencySettings c = Riel();
    c.NoteAmt[0] = S("1000000"); // 2 notes are 2 * 10^12 local
    TEosDeclaration d(true, true);
    d.SetLocalNotes({{S("HUGE"), S("99999999999999")}, {S("ONE"), S("1")}});
    d.SetForeignGroup(2, c, TEosExchangeRow{1000000, 1});
    d.SetCount(1, 1, 3);
    EXPECT_EQ(d.RowDesc(1, 2), S("HUGE"));
    EXPECT_EQ(d.SetCount(1, 2, TEosDeclaration::MaxCount), S("Amount out of range !"));
    EXPECT_EQ(d.LineValue(1, 2), Currency());
    EXPECT_EQ(d.SetCount(2, 1, 2), S("Amount out of range !"));
    EXPECT_EQ(d.LineValue(2, 1), Currency());
    EXPECT_EQ(d.DeclaredTotal(), Currency(3));
}

// The foreign groups: a usable rate converts; a missing exchange row or one
// without foreign or local units gives no rate, says so and adds nothing.
struct TForeignCase {
    const char *name;
    // The pair is local units, then foreign units: {1, 4100} means 4100 foreign for 1 local. An
    // empty optional stands for a currency with no row in the exchange table.
    std::optional<TEosExchangeRow> row;
    bool withDecimals;
    // Without counts the heading is code and rate. Once notes are counted the foreign sum is
    // appended and the blank before the @ goes away.
    const char *headingBefore;
    const char *headingAfter; // after 82 notes of 100
    const char *subtotal;
    const char *total; // with 7.15 local
    bool hasMessage;
};

class EosDeclarationForeign : public ::testing::TestWithParam<TForeignCase> {};

// 82 notes of 100 make 8200, and 8200 / 4100 = 2.00, which with 7.15 local gives 9.15. Without a
// usable rate the heading still shows the 8200, but the subtotal is zero and the total stays at
// 7.15.
TEST_P(EosDeclarationForeign, ConvertsOnlyWithAUsableRate) {
    const TForeignCase &c = GetParam();
    TEosDeclaration d(c.withDecimals, true);
    d.SetLocalNotes(SmallNotes());
    d.SetForeignGroup(3, Riel(), c.row);
    EXPECT_FALSE(d.GroupShown(2));
    ASSERT_TRUE(d.GroupShown(3));
    EXPECT_TRUE(d.RowShown(3, 1));
    EXPECT_FALSE(d.RowShown(3, 2));
    EXPECT_TRUE(d.RowShown(3, 4));
    // The heading shows the foreign units even when there is no rate: @1 without a row, @0 for
    // zero foreign units, @4100 when the local units are zero. Whether a conversion takes place is
    // told by Rate and GroupMessage, not by this text.
    EXPECT_EQ(d.Heading(3), S(c.headingBefore));
    d.SetCount(1, 1, 3);
    d.SetCount(1, 3, 7);
    d.SetCount(3, 1, 82);
    EXPECT_EQ(d.Heading(3), S(c.headingAfter));
    EXPECT_EQ(d.GroupSum(3), Currency(8200));
    EXPECT_EQ(d.GroupSubtotalText(3), S(c.subtotal));
    EXPECT_EQ(d.DeclaredTotalText(), S(c.total));
    EXPECT_EQ(d.GroupMessage(3).isEmpty(), !c.hasMessage) << d.GroupMessage(3).toStdString();
    EXPECT_EQ(d.Rate(3).has_value(), !c.hasMessage);
}

// The last argument names each case after its name field. GoogleTest needs these names to be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Rates, EosDeclarationForeign,
                         ::testing::Values(TForeignCase{"usable", TEosExchangeRow{1, 4100}, true, "RIEL @4100",
                                                        "RIEL@4100 8200.00", "2.00", "9.15", false},
                                           TForeignCase{"wholeUnits", TEosExchangeRow{1, 4100}, false, "RIEL @4100",
                                                        "RIEL@4100 8200", "2", "9", false},
                                           TForeignCase{"noRow", std::nullopt, true, "RIEL @1", "RIEL@1 8200.00",
                                                        "0.00", "7.15", true},
                                           TForeignCase{"zeroForeign", TEosExchangeRow{1, 0}, true, "RIEL @0",
                                                        "RIEL@0 8200.00", "0.00", "7.15", true},
                                           TForeignCase{"zeroLocal", TEosExchangeRow{0, 4100}, true, "RIEL @4100",
                                                        "RIEL@4100 8200.00", "0.00", "7.15", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A foreign group exists only if the declaration was built with multi-currency on, its second
// argument, and the settings enable that currency. Counts sent to a hidden group must not reach
// the total: 41 * 100 RIEL would otherwise add 1, and 41 * 1000 would add 10.
TEST(EosDeclaration, ForeignGroupsNeedMultiCurrencyAndTheirBox) {
    TEosCurrencySettings off = Riel();
    off.Enabled = false;
    TEosDeclaration d(true, true);
    d.SetForeignGroup(2, off, TEosExchangeRow{1, 4100});
    d.SetForeignGroup(3, Riel(), TEosExchangeRow{1, 4100});
    EXPECT_FALSE(d.GroupShown(2)) << "CURRENCY1 disabled gives no group 2";
    EXPECT_TRUE(d.GroupShown(3));
    d.SetCount(2, 1, 41);
    EXPECT_EQ(d.DeclaredTotal(), Currency());

    TEosDeclaration single(true, false);
    single.SetForeignGroup(3, Riel(), TEosExchangeRow{1, 4100});
    single.SetCount(3, 4, 41);
    EXPECT_FALSE(single.GroupShown(3));
    EXPECT_EQ(single.DeclaredTotal(), Currency());
}

// 1.125 is rounded to the cent, with the half going up to 1.13, and over or short works on that
// rounded value: 1.13 - 1.00 = 0.13. The whole unit picture shows "1" but must not feed back into
// the sums.
TEST(EosDeclaration, ConvertedFiguresKeepTheirCents) {
    TEosCurrencySettings sgd;
    sgd.Enabled = true;
    sgd.Code = S("SGD");
    sgd.NoteDesc[0] = S("S$0.50");
    sgd.NoteAmt[0] = S("0.50");
    TEosDeclaration d(false, true);
    d.SetForeignGroup(2, sgd, TEosExchangeRow{3, 4}); // 0.75 local a unit
    d.SetCount(2, 1, 3);                              // 1.50 SGD = 1.125 local
    EXPECT_EQ(d.GroupSubtotal(2), Money("1.13"));
    EXPECT_EQ(d.GroupSubtotalText(2), S("1"));
    EXPECT_EQ(d.OverShort(Money("1.00")), Money("0.13"));
}

// The settings file and the exchange rows of the demo till, read as the
// screen reads them when it opens.
class EosDeclarationTill : public closing_test::ClosingFixture {};

TEST_F(EosDeclarationTill, BuildsGroupsFromTheFileAndTheExchangeTable) {
    // The table is emptied first so that RIEL is the only currency with a row, which leaves THB
    // without a rate.
    App().ExecSQL(S("delete from MAS_EXCHANGE"));
    App().ExecSQL(S("insert into MAS_EXCHANGE (M_CODE, M_DESC, M_LOCAL, M_FOREIGN) values (?, ?, ?, ?)"),
                  {S("RIEL"), S("CAMBODIAN RIEL"), 1.0, 4100.0});
    TIniFile ini(h->su->EOSDeclarationIni);
    ini.WriteBool(S("CURRENCY1"), S("ENABLE_EOS_CURRENCY"), true);
    ini.WriteString(S("CURRENCY1"), S("EOS_CURRENCY_CODE"), S("THB"));
    ini.WriteString(S("CURRENCY1"), S("EOS_CURRENCY_NOTE_DESC1"), S("THB 20"));
    ini.WriteString(S("CURRENCY1"), S("EOS_CURRENCY_NOTE_AMT1"), S("20"));
    ini.WriteBool(S("CURRENCY2"), S("ENABLE_EOS_CURRENCY"), true);
    ini.WriteString(S("CURRENCY2"), S("EOS_CURRENCY_CODE"), S("RIEL"));
    ini.WriteString(S("CURRENCY2"), S("EOS_CURRENCY_NOTE_DESC2"), S("5000 RIEL"));
    ini.WriteString(S("CURRENCY2"), S("EOS_CURRENCY_NOTE_AMT2"), S("5000"));

    // The file is read back while ini is still in scope, so what it wrote must be visible before
    // its destructor runs.
    const TEosDeclarationSettings s = ReadEosDeclarationSettings(h->su->EOSDeclarationIni);
    TEosDeclaration d(true, true);
    d.SetLocalNotes(SmallNotes());
    // Section CURRENCY2 fills group 3 and CURRENCY1 fills group 2. Each group gets the exchange
    // row of its own code, and the order of the two calls does not matter.
    d.SetForeignGroup(3, s.Currency2, ReadEosExchangeRow(App(), s.Currency2.Code));
    d.SetForeignGroup(2, s.Currency1, ReadEosExchangeRow(App(), s.Currency1.Code));
    EXPECT_EQ(d.Heading(3), S("RIEL @4100"));
    EXPECT_EQ(d.Heading(2), S("THB @1"));
    EXPECT_FALSE(d.GroupMessage(2).isEmpty()) << "THB has no exchange row";
    // 2 * 5000 = 10000 RIEL, and 10000 / 4100 rounds to 2.44. With one dollar the total is 3.44.
    // The 5 * 20 THB have no rate and add nothing.
    d.SetCount(3, 2, 2);
    d.SetCount(2, 1, 5);
    d.SetCount(1, 3, 1);
    EXPECT_EQ(d.GroupSubtotalText(3), S("2.44"));
    EXPECT_EQ(d.GroupSubtotal(2), Currency());
    EXPECT_EQ(d.DeclaredTotalText(), S("3.44"));
}

} // namespace
