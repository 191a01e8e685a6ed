/*
 * Checks what a lookup's search needs: a SELECT rewritten to take a condition and an ordering, a
 * bound LIKE pattern made from typed text, column entries cut into field, width and title, text
 * converted to field values, and rows located in an in-memory table. The locate tests share a
 * fixture with one table of four rows. A successful search moves its cursor and a later step
 * starts from there, so the order of steps inside a test matters.
 */
#include "platform/data/LookupRoutines.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {
const QString kCond = QStringLiteral("upper(M_DESC) LIKE  upper('%ab%')");
}

// M_DESC goes ahead of M_CODE, so the searched field sorts first and the old key orders its ties.
TEST(LookupSql, ConditionAndOrderGoBeforeAnExistingOrderBy) {
    EXPECT_EQ(
        ApplySearchCondition(QStringLiteral("SELECT * FROM MAS_SHIFT ORDER BY M_CODE"), kCond,
                             QStringLiteral("M_DESC")),
        QStringLiteral("SELECT * FROM MAS_SHIFT  WHERE upper(M_DESC) LIKE  upper('%ab%') ORDER BY M_DESC, M_CODE"));
}

// The comparison is exact, blanks included: a WHERE put in front of a following clause has two
// blanks before it, as ahead of GROUP BY, while one added at the end has one. An empty condition
// or ordering leaves that part out.
TEST(LookupSql, Rewrites) {
    struct Case {
        const char *sql, *cond, *order, *expected;
    } cases[] = {
        {"SELECT * FROM T", "C=1", "", "SELECT * FROM T WHERE C=1"},
        {"SELECT * FROM T", "", "F", "SELECT * FROM T ORDER BY F"},
        {"SELECT A, COUNT(*) FROM T GROUP BY A", "C=1", "", "SELECT A, COUNT(*) FROM T  WHERE C=1 GROUP BY A"},
        // The old condition is bracketed so its OR cannot bypass the search.
        {"SELECT * FROM T WHERE A=1 OR B=2 ORDER BY X", "C=1", "F",
         "SELECT * FROM T WHERE C=1 AND (A=1 OR B=2) ORDER BY F, X"},
        // Keywords in literals, sub-selects and names are not the statement's own.
        {"select * from T where N = 'order by' and K in (select K from U where Z=1)", "C=1", "",
         "select * from T where C=1 AND (N = 'order by' and K in (select K from U where Z=1))"},
        {"SELECT NOWHERE FROM T", "C=1", "", "SELECT NOWHERE FROM T WHERE C=1"},
        // The statement keeps its case, literals included.
        {"select * from t where s = 'a'", "", "F", "select * from t where s = 'a' ORDER BY F"},
        // Every select of a union is searched; the ordering goes last, where
        // it orders the whole union.
        {"SELECT A FROM T UNION SELECT A FROM U WHERE Z=1", "C=1", "A",
         "SELECT A FROM T  WHERE C=1 UNION  SELECT A FROM U WHERE C=1 AND (Z=1) ORDER BY A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplySearchCondition(QString::fromUtf8(c.sql), QString::fromUtf8(c.cond), QString::fromUtf8(c.order)),
                  QString::fromUtf8(c.expected))
            << c.sql;
}

TEST(LookupSql, TypedTextOnlyReachesTheBoundPattern) {
    const QString cond = LookupSearchCondition(QStringLiteral("M_DESC"));
    EXPECT_TRUE(cond.contains(QStringLiteral(":LOOKUP_SEARCH_TEXT")));
    // LookupPattern puts a backslash before typed wildcards, so the condition has to name it as
    // the escape character.
    EXPECT_TRUE(cond.endsWith(QStringLiteral("ESCAPE '\\'")));
    EXPECT_EQ(LookupPattern(QStringLiteral("ab"), true), QStringLiteral("%ab%"));
    EXPECT_EQ(LookupPattern(QStringLiteral("ab"), false), QStringLiteral("ab%"));
    // The typed %, _ and backslash each get a backslash, the quote stays as it is because the
    // pattern is bound, and the last % is the real wildcard.
    EXPECT_EQ(LookupPattern(QStringLiteral("50%_o'k\\"), false), QStringLiteral("50\\%\\_o'k\\\\%"));
}

TEST(LookupColumns, SelectedEntriesAreNormalised) {
    // The written-out #9 becomes a real tab and the blanks around the width go.
    EXPECT_EQ(NormaliseSelectedEntry(QStringLiteral("M_CODE#9 10 #9CODE")), QStringLiteral("M_CODE\t10\tCODE"));
    EXPECT_EQ(NormaliseSelectedEntry(QStringLiteral("M_DESC\t30\tOTHER_DESCRIPTION")),
              QStringLiteral("M_DESC\t30\tOTHER_DESCRIPTION"));
    EXPECT_EQ(NormaliseSelectedEntry(QStringLiteral("M_DESC#9 30#9\"Long Name\"")),
              QStringLiteral("M_DESC\t30\tLong Name"));
    const TLookupColumn c = ParseLookupColumn(QStringLiteral("M_CODE\t10\tCODE"));
    EXPECT_EQ(c.FieldName, QStringLiteral("M_CODE"));
    EXPECT_EQ(c.Width, 10);
    EXPECT_EQ(c.Title, QStringLiteral("CODE"));
}

TEST(LookupColumns, DefaultColumnsFromVisibleFields) {
    TMemTable t;
    t.FieldDefs = {{QStringLiteral("UNIT_PRICE"), TFieldType::ftFloat},
                   {QStringLiteral("HIDDEN"), TFieldType::ftString, 5},
                   {QStringLiteral("CODE"), TFieldType::ftString, 6}};
    t.CreateDataSet();
    // 45 comes out as 40 in the expected entry, and CODE, six characters long, as 8. The hidden
    // field is left out without disturbing the order of the others.
    t.FieldByName(QStringLiteral("UNIT_PRICE"))->DisplayWidth = 45;
    t.FieldByName(QStringLiteral("HIDDEN"))->Visible = false;
    EXPECT_EQ(DefaultLookupColumns(t),
              (QStringList{QStringLiteral("UNIT_PRICE\t40\tUnit Price"), QStringLiteral("CODE\t8\tCode")}));
    EXPECT_EQ(ProperCase(QStringLiteral("mAIN (sub-GROUP)/x")), QStringLiteral("Main (Sub-Group)/X"));
}

TEST(LookupValues, TextToFieldValue) {
    // Blank text is zero for a number, while text that is no number raises EConvertError.
    EXPECT_EQ(TextToFieldValue(QStringLiteral(" "), TFieldType::ftInteger), QVariant(0));
    EXPECT_EQ(TextToFieldValue(QStringLiteral("12"), TFieldType::ftSmallint), QVariant(12));
    EXPECT_EQ(TextToFieldValue(QStringLiteral("yes"), TFieldType::ftBoolean), QVariant(true));
    EXPECT_EQ(TextToFieldValue(QStringLiteral("no"), TFieldType::ftBoolean), QVariant(false));
    EXPECT_EQ(TextToFieldValue(QString(), TFieldType::ftFloat), QVariant(0.0));
    // The day comes first: this is 3 April.
    EXPECT_EQ(TextToFieldValue(QStringLiteral("03/04/2024"), TFieldType::ftDate), QVariant(QDate(2024, 4, 3)));
    EXPECT_FALSE(TextToFieldValue(QStringLiteral("x"), TFieldType::ftBlob).isValid());
    EXPECT_THROW(TextToFieldValue(QStringLiteral("abc"), TFieldType::ftInteger), EConvertError);
    EXPECT_THROW(TextToFieldValue(QStringLiteral("32/13/2024"), TFieldType::ftDate), EConvertError);
}

class LookupLocate : public ::testing::Test {
protected:
    void SetUp() override {
        t.FieldDefs = {{QStringLiteral("CODE"), TFieldType::ftString, 10},
                       {QStringLiteral("QTY"), TFieldType::ftInteger},
                       {QStringLiteral("NOTE"), TFieldType::ftMemo}};
        t.CreateDataSet();
        for (auto [c, q] : {std::pair{"AB1", 1}, {"XAB", 2}, {"Ünï 50%", 3}, {"B_C", 4}}) {
            t.Append();
            t.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromUtf8(c));
            t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(q);
            t.Post();
        }
        t.First();
    }
    QString Code() { return t.FieldByName(QStringLiteral("CODE"))->AsString(); }
    TMemTable t;
};

TEST_F(LookupLocate, BeginAndPartialMatch) {
    // Starting on the last row shows that the search also covers rows before the cursor: XAB is
    // the second of four.
    t.Last();
    ASSERT_TRUE(LocateLookupText(t, QStringLiteral("CODE"), QStringLiteral("xa"), false));
    EXPECT_EQ(Code(), QStringLiteral("XAB"));
    // The text ab is in both AB1 and XAB; the first row wins although the cursor stands on XAB.
    ASSERT_TRUE(LocateLookupText(t, QStringLiteral("CODE"), QStringLiteral("ab"), true));
    EXPECT_EQ(Code(), QStringLiteral("AB1"));
    EXPECT_FALSE(LocateLookupText(t, QStringLiteral("CODE"), QStringLiteral("b1x"), true));
    EXPECT_EQ(Code(), QStringLiteral("AB1")); // stays where it was
    ASSERT_TRUE(LocateLookupText(t, QStringLiteral("CODE"), QString::fromUtf8("ÜNÏ 50%"), false));
    EXPECT_EQ(t.RecNo(), 3);
    ASSERT_TRUE(LocateLookupText(t, QStringLiteral("CODE"), QStringLiteral("_"), true));
    EXPECT_EQ(Code(), QStringLiteral("B_C")); // "_" is literal, not a wildcard
    // On an integer field the text is converted first, so a word raises an error where a text not
    // found would just give false.
    ASSERT_TRUE(LocateLookupText(t, QStringLiteral("QTY"), QStringLiteral("2"), false));
    EXPECT_EQ(Code(), QStringLiteral("XAB"));
    EXPECT_THROW(LocateLookupText(t, QStringLiteral("QTY"), QStringLiteral("two"), false), EConvertError);
}

TEST_F(LookupLocate, LocateSelectedSkipsNullsMemosAndUnknownFields) {
    // With nothing but nulls there is no key left to compare, so no row is taken as a match.
    EXPECT_FALSE(LocateSelected(t, QStringLiteral("CODE;QTY"), {QVariant(), QVariant()}, 0));
    // Values pair with names by position. NOTE is a memo and NOPE no field, so their values are
    // passed over and CODE and QTY decide; 4 stays with QTY.
    ASSERT_TRUE(LocateSelected(t, QStringLiteral("CODE,NOTE,NOPE,QTY"),
                               {QStringLiteral("b_c"), QStringLiteral("memo"), 1, 4}, loCaseInsensitive));
    EXPECT_EQ(Code(), QStringLiteral("B_C"));
}
