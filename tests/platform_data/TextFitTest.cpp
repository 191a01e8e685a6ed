// Texts typed or scanned longer than the column they are compared with: on
// the embedded engine such a parameter is refused ("string right
// truncation"), so a code too long for its column is answered as one that is
// not there, and a look-up search too long for its condition finds no row.
#include "DataTestCommon.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/LookupRoutines.h"

namespace {

class TextFit : public DataTest {
protected:
    // Beside the schema's A1 Apple, B2 Banana (both FR) and C3 Cheddar (DY).
    TextFit() {
        db().ExecSQL(QStringLiteral("insert into T_ITEM (I_CODE, I_DESC, I_KIND) values (?, ?, ?)"),
                     {QStringLiteral("D4"), QStringLiteral("DATES 50% OFF"), QStringLiteral("DY")});
        db().ExecSQL(QStringLiteral("insert into T_ITEM (I_CODE, I_DESC, I_KIND) values (?, ?, ?)"),
                     {QString(20, QChar(0xE9)), QStringLiteral("ACCENTS"), QStringLiteral("DY")});
    }
    // The codes found for the text as FitToColumn binds it; none looked for
    // when it does not fit.
    QStringList Found(const QString &column, const QString &text) {
        const std::optional<QString> key = db().FitToColumn(QStringLiteral("T_ITEM"), column, text);
        if (!key) return {};
        TQuery q(QStringLiteral("qryItem"));
        q.DatabaseName = QStringLiteral("TESTDB");
        q.SetSQL(QStringLiteral("select I_CODE from T_ITEM where %1 = :code order by I_CODE").arg(column));
        q.ParamByName(QStringLiteral("code"))->SetAsString(*key);
        q.Open();
        QStringList codes;
        for (q.First(); !q.Eof(); q.Next()) codes << q.FieldByName(QStringLiteral("I_CODE"))->AsString();
        return codes;
    }
};

TEST_F(TextFit, TheEngineRefusesATextLongerThanTheColumnItIsComparedWith) {
    try {
        db().SelectValue(QStringLiteral("select I_CODE from T_ITEM where I_CODE = ?"),
                         {QString(300, QLatin1Char('C'))});
        FAIL() << "the engine took a code of 300 characters for a column of 20";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("string right truncation"))) << e.Message().toStdString();
    }
}

TEST_F(TextFit, ACodeLongerThanItsColumnIsLookedForAsNone) {
    const struct {
        const char *name;
        QString column, text;
        QStringList found;
    } cases[] = {
        {"fits", "I_CODE", "A1", {"A1"}},
        {"300 characters", "I_CODE", QString(300, QLatin1Char('C')), {}},
        {"one over", "I_CODE", QString(21, QChar(0xE9)), {}},
        // Characters count, not their bytes.
        {"twenty of two bytes", "I_CODE", QString(20, QChar(0xE9)), {QString(20, QChar(0xE9))}},
        // Blanks after the code count no more than the comparison counts them.
        {"blanks after", "I_CODE", QStringLiteral("A1") + QString(300, QLatin1Char(' ')), {"A1"}},
        {"fixed width", "I_KIND", QStringLiteral("FRUIT"), {}},
        {"fixed width fits", "I_KIND", QStringLiteral("FR"), {"A1", "B2"}},
    };
    for (const auto &c : cases) {
        QStringList found;
        EXPECT_NO_THROW(found = Found(c.column, c.text)) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
    // A column that is not text takes the text as it is.
    EXPECT_EQ(db().FitToColumn(QStringLiteral("T_HEAD"), QStringLiteral("H_NO"), QString(300, QLatin1Char('1'))),
              QString(300, QLatin1Char('1')));
}

// The look-up window's search on a query: a search text longer than any
// value finds no row, as any other text that matches nothing, instead of
// the engine's refusal.
TEST_F(TextFit, ALookupSearchTooLongForItsConditionFindsNoRow) {
    TQuery q(QStringLiteral("qryLookup"));
    q.DatabaseName = QStringLiteral("TESTDB");
    const QString base = QStringLiteral("select I_CODE, I_DESC from T_ITEM");
    const struct {
        const char *name;
        QString text;
        bool partial;
        int rows;
    } cases[] = {
        {"found", "50%", true, 1},
        {"found from the start", "apple", false, 1},
        {"no match", "PEAR", true, 0},
        {"1,100 characters", QString(1100, QLatin1Char('A')), true, 0},
        {"1,100 characters from the start", QString(1100, QLatin1Char('A')), false, 0},
        // With its "%" on each side a search of 1,022 characters is as wide
        // as the condition takes; one more is not.
        {"as wide as the condition", QString(1022, QLatin1Char('A')), true, 0},
        {"one over the condition", QString(1023, QLatin1Char('A')), true, 0},
        {"escapes widen the pattern", QString(600, QLatin1Char('%')), false, 0},
        {"empty: every row", "", true, 5},
    };
    for (const auto &c : cases) {
        EXPECT_NO_THROW(OpenLookupSearch(q, base, LookupSearch(QStringLiteral("I_DESC"), c.text, c.partial),
                                         QStringLiteral("I_DESC")))
            << c.name;
        EXPECT_TRUE(q.Active()) << c.name;
        EXPECT_EQ(q.Active() ? q.RecordCount() : -1, c.rows) << c.name;
    }
}

} // namespace
