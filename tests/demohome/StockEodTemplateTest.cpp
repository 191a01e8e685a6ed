// The template of the day end's stock file that the demo home makes, read
// with dbfread as another program reads it.
#include "demohome/DemoHome.h"
#include "support/DbfReader.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct TExpectedField {
    const char *name;
    const char *type;
    int length, decimals;
};

QByteArray Bytes(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StockEodTemplate, TheDemoHomeMakesAnEmptyTableWithTheFieldsOfTheStockFile) {
    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);
    const QString file = QDir(home).filePath(QStringLiteral("Data/EODS.DBF"));
    ASSERT_TRUE(QFile::remove(file));
    DemoHome::Make(home);

    const TDbfTable t = ReadDbf(file);
    ASSERT_TRUE(t.error.isEmpty()) << t.error.toStdString();
    EXPECT_TRUE(t.rows.isEmpty());
    // Texts as wide as the item master's columns, numbers with two
    // decimals, the closing date a date, the moment a text of 19.
    const TExpectedField expected[] = {
        {"STORE", "C", 6, 0},     {"LINKCODE", "C", 40, 0},  {"PLULINKID", "C", 56, 0}, {"PLUCODE", "C", 15, 0},
        {"ALU", "C", 40, 0},      {"BARCODE", "C", 40, 0},   {"DESCR", "C", 40, 0},     {"BRAND", "C", 6, 0},
        {"CATEGORY", "C", 6, 0},  {"DEPARTMENT", "C", 6, 0}, {"GROUPR", "C", 6, 0},     {"OPENBAL", "N", 15, 2},
        {"SALES", "N", 15, 2},    {"SALESFOC", "N", 15, 2},  {"DELIVERY", "N", 15, 2},  {"RECEIVE", "N", 15, 2},
        {"RETURN", "N", 15, 2},   {"ADJUST", "N", 15, 2},    {"TRFIN", "N", 15, 2},     {"TRFOUT", "N", 15, 2},
        {"BALANCE", "N", 15, 2},  {"UNITPRICE", "N", 15, 2}, {"TOTALDISC", "N", 15, 2}, {"TOTALPRICE", "N", 15, 2},
        {"CLOSEDATE", "D", 8, 0}, {"DATETIME", "C", 19, 0},
    };
    ASSERT_EQ(t.fields.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < t.fields.size(); ++i) {
        const TDbfField &f = t.fields[i];
        EXPECT_EQ(f.name, QLatin1String(expected[i].name)) << i;
        EXPECT_EQ(f.type, QLatin1String(expected[i].type)) << expected[i].name;
        EXPECT_EQ(f.length, expected[i].length) << expected[i].name;
        EXPECT_EQ(f.decimals, expected[i].decimals) << expected[i].name;
    }
    EXPECT_EQ(QDir(QDir(home).filePath(QStringLiteral("Data")))
                  .entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF"), QStringLiteral("*.cpg")},
                             QDir::Files | QDir::Hidden),
              QStringList(QStringLiteral("EODS.DBF")));

    // A template already there is the shop's own and stays.
    QFile own(file);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("the shop's own");
    own.close();
    DemoHome::Make(home);
    EXPECT_EQ(Bytes(file), QByteArray("the shop's own"));
}
