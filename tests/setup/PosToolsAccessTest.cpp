// The POS tools' access code: kept only as a salted hash, the delivered code
// when none is set, another code once the shop's IT sets one.
#include "setup/PosToolsAccess.h"

#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PosToolsAccessTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from a path inside dir, so dir has to stay declared above it: members are initialised
    // in declaration order.
    TIniFile kelv{dir.filePath(QStringLiteral("Kelv.ini"))};
};

TEST_F(PosToolsAccessTest, DeliveredCodeOpensUntilAnotherIsSet) {
    EXPECT_TRUE(PosToolsCodeMatches(kelv, QStringLiteral("KLOMBRAVITEXU")));
    // Nothing, lower case, one letter short, one letter over and a leading blank: the comparison
    // neither trims nor folds case.
    for (const char *wrong : {"", "klombravitexu", "KLOMBRAVITEX", "KLOMBRAVITEXUU", " KLOMBRAVITEXU"})
        EXPECT_FALSE(PosToolsCodeMatches(kelv, QString::fromLatin1(wrong))) << wrong;

    kelv.WriteString(kPosToolsSection, kPosToolsCodeKey, HashPosToolsCode(QStringLiteral("NEW CODE 7")));
    EXPECT_TRUE(PosToolsCodeMatches(kelv, QStringLiteral("NEW CODE 7")));
    EXPECT_FALSE(PosToolsCodeMatches(kelv, QStringLiteral("KLOMBRAVITEXU")));
    // The file holds no trace of the code itself.
    EXPECT_FALSE(kelv.ReadString(kPosToolsSection, kPosToolsCodeKey, QString()).contains(QStringLiteral("NEW")));
}

TEST_F(PosToolsAccessTest, EachHashHasItsOwnSalt) {
    // The same code hashed twice gives two different strings, so a stored hash can only be checked
    // with PosToolsCodeMatchesHash, not by hashing again and comparing.
    const QString a = HashPosToolsCode(QStringLiteral("ABC")), b = HashPosToolsCode(QStringLiteral("ABC"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(PosToolsCodeMatchesHash(QStringLiteral("ABC"), a));
    EXPECT_TRUE(PosToolsCodeMatchesHash(QStringLiteral("ABC"), b));
}

TEST_F(PosToolsAccessTest, StoredFormsNotOursOpenNothing) {
    const QString good = HashPosToolsCode(QStringLiteral("ABC"));
    // In turn: the bare code, another algorithm's name, empty salt and digest, a salt that is not
    // hex before a genuine digest, a digest two characters short, and a genuine hash with a fourth
    // field.
    for (const QString &bad : {QStringLiteral("ABC"), QStringLiteral("md5$00$00"), QStringLiteral("sha256$$"),
                               QStringLiteral("sha256$zz$") + good.section(QLatin1Char('$'), 2),
                               good.left(good.size() - 2), good + QStringLiteral("$x")}) {
        EXPECT_FALSE(PosToolsCodeMatchesHash(QStringLiteral("ABC"), bad)) << bad.toStdString();
        kelv.WriteString(kPosToolsSection, kPosToolsCodeKey, bad);
        EXPECT_FALSE(PosToolsCodeMatches(kelv, QStringLiteral("ABC")));
        // A malformed entry does not bring the delivered code back; only an unset one does.
        EXPECT_FALSE(PosToolsCodeMatches(kelv, QStringLiteral("KLOMBRAVITEXU")));
    }
}

} // namespace
