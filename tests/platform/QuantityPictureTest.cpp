// A quantity shown by the quantity picture: a weight keeps its grams even
// under a whole-number picture, a whole quantity reads as the picture says.
#include "platform/money/NumberPicture.h"

#include <gtest/gtest.h>

TEST(FormatQuantity, KeepsTheDecimalsAWeightHolds) {
    const struct {
        const char *picture;
        double qty;
        const char *shown;
    } cases[] = {
        {"#0", 2, "2"},                 // whole, as the picture says
        {"#0", 0.35, "0.350"},          // grams of a kilogram, not "0"
        {"#0", -0.35, "-0.350"},        // a weighed refund
        {"#0", 1.5, "1.500"},           //
        {"#0", 0.1234, "0.1234"},       // the four decimals a quantity holds
        {"#,##0", 1234.5, "1,234.500"}, // the picture's grouping stays
        {"#0.00", 1.5, "1.50"},         // the picture shows all it holds
        {"#0.00", 0.355, "0.355"},      // but not a third decimal
        {"#,##0.000", 2, "2.000"},      // a three-decimal picture as it is
        {"#0", 0.00001, "0"},           // beyond four decimals: nothing held
        {"#0.###", 2, "2"},             // the demo's picture: whole as before,
        {"#0.###", 0.75, "0.75"},       // a weight with the decimals it has,
        {"#0.###", -0.25, "-0.25"},     //
        {"#0.###", 32.5, "32.5"},       //
        {"#0.###", 0.1234, "0.1234"},   // and a fourth one that it holds
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatQuantity(QString::fromLatin1(c.picture), c.qty), QString::fromLatin1(c.shown))
            << c.picture << " " << c.qty;
}
