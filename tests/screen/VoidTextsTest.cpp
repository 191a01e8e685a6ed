// The printed texts of the voids: the lines of a voided sale line in both
// receipt layouts, and the head of the "ALL VOID" receipt. Expected lines are
// written out by hand, column by column.
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "screen/VoidTexts.h"
#include "shell/u_SysUtil.h"
#include "support/TillHarness.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace screen;

namespace {

// Checks the printed lines that VoidedLineText and AllVoidReceiptLines build for voids. In the
// table cases Line and the With helpers make the fields of a voided item, Layout makes the
// settings, and the result is compared whole, padding blanks included. A separate test goes
// through a running till, so that FromLine and FromSale supply the same two arguments from a sale
// line and from Kelv.ini. The PLU number, bar code and ALU differ from one another, so a code
// taken from the wrong field shows in the text.
TVoidLineFields Line(const QString &desc, double qty, double price) {
    TVoidLineFields f;
    f.shortDesc = desc;
    f.qty = qty;
    f.sellPrice = price;
    f.pluNo = QStringLiteral("PLU00001");
    f.barCode = QStringLiteral("9555000010012");
    f.alu = QStringLiteral("ALU-7");
    return f;
}
// Takes the fields by value and returns the changed copy, so the calls can be nested round Line
// within a table row.
TVoidLineFields WithColourSize(TVoidLineFields f, const QString &colour, const QString &size) {
    f.colour = colour;
    f.size = size;
    return f;
}
TVoidLineFields WithAlu(TVoidLineFields f, const QString &alu) {
    f.alu = alu;
    return f;
}

// The defaults give the PLU number as the code and two decimals. The number of decimals changes
// the total in layout 1; the decimals that are printed come from the picture, so a total rounded
// to 5 still prints as 5.00.
TVoidTextSettings Layout(int itemType, const QString &codeField = QStringLiteral("sdtl_PLUNo"), int amtDecimals = 2) {
    TVoidTextSettings s; // widths 15, 7, 7, 8; pictures "#0" and "#0.00"
    s.itemType = itemType;
    s.codeField = codeField;
    s.amtDecimals = amtDecimals;
    return s;
}

// Quantity (7) + " X" + price (7) + " " + total (8) of 3 at 1.50.
const QString kThreeAt150 = QStringLiteral("     -3") + QStringLiteral(" X") + QStringLiteral("   1.50") +
                            QStringLiteral(" ") + QStringLiteral("   -4.50");

// The expected list has one entry for a printed line, in print order. An empty list means that the
// layout gives no text, which differs from one blank line.
struct VoidCase {
    const char *name;
    TVoidLineFields line;
    TVoidTextSettings settings;
    QStringList expected;
};

void PrintTo(const VoidCase &c, std::ostream *os) { *os << c.name; }

class VoidTextsLine : public ::testing::TestWithParam<VoidCase> {};

} // namespace

TEST_P(VoidTextsLine, IsLaidOutByTheReceiptSettings) {
    const VoidCase &c = GetParam();
    const QStringList got = VoidedLineText(c.line, c.settings);
    // The lines are joined with a bar in the failure message so that trailing blanks and line ends
    // can be seen.
    EXPECT_EQ(got, c.expected) << got.join(QStringLiteral("|")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoidTextsLine,
    ::testing::Values(VoidCase{"Layout0CodeLeadsTheAmountLine",
                               Line("COKE 1.5L", 3, 1.5),
                               Layout(0),
                               {"COKE 1.5L", QStringLiteral("PLU00001       ") + kThreeAt150}},
                      VoidCase{"Layout0ColourAndSizeUnderTheDescription",
                               WithColourSize(Line("T-SHIRT", 3, 1.5), "RED", "XL"),
                               Layout(0),
                               {"T-SHIRT", "RED - XL", QStringLiteral("PLU00001       ") + kThreeAt150}},
                      VoidCase{"ColourWithoutSizeGivesNoColourLine",
                               WithColourSize(Line("T-SHIRT", 3, 1.5), "RED", ""),
                               Layout(0),
                               {"T-SHIRT", QStringLiteral("PLU00001       ") + kThreeAt150}},
                      VoidCase{"BarCodeChosenByTheCodeFieldInAnyCase",
                               Line("COKE 1.5L", 3, 1.5),
                               Layout(0, "SDTL_BARCODE"),
                               {"COKE 1.5L", QStringLiteral("9555000010012  ") + kThreeAt150}},
                      VoidCase{"FifteenCharacterCodeStaysOnTheAmountLine",
                               WithAlu(Line("RICE 5KG", 3, 1.5), "ALU000000000015"),
                               Layout(0, "sdtl_ALU"),
                               {"RICE 5KG", QStringLiteral("ALU000000000015") + kThreeAt150}},
                      VoidCase{"SixteenCharacterCodeGoesOnItsOwnLine",
                               WithColourSize(WithAlu(Line("RICE 5KG", 3, 1.5), "ALU0000000000016"), "WHITE", "5KG"),
                               Layout(0, "sdtl_ALU"),
                               {"RICE 5KG", "WHITE - 5KG", QStringLiteral("ALU0000000000016                        "),
                                QStringLiteral("               ") + kThreeAt150}},
                      // Only the trimmed code counts for the limit; the code is printed as
                      // it stands, cut to its column.
                      VoidCase{"TrailingBlanksDoNotMakeACodeLong",
                               WithAlu(Line("RICE 5KG", 3, 1.5), "AB12            "),
                               Layout(0, "sdtl_ALU"),
                               {"RICE 5KG", QStringLiteral("AB12           ") + kThreeAt150}},
                      VoidCase{"Layout1DescriptionLeadsTheAmountLine",
                               WithColourSize(Line("CHOCOLATE BAR LARGE", 3, 1.5), "DARK", "200G"),
                               Layout(1),
                               {"DARK - 200G", QStringLiteral("CHOCOLATE BAR L") + kThreeAt150}},
                      VoidCase{"Layout1ShortDescriptionIsFilled",
                               Line("TEA", 3, 1.5),
                               Layout(1),
                               {QStringLiteral("TEA            ") + kThreeAt150}},
                      // With no decimals kept, layout 1 rounds 4.50 to 5 before printing
                      // it; layout 0 prints the total as it is.
                      VoidCase{"Layout1RoundsTheTotal",
                               Line("TEA", 3, 1.5),
                               Layout(1, "sdtl_PLUNo", 0),
                               {QStringLiteral("TEA                 -3 X   1.50    -5.00")}},
                      VoidCase{"Layout0KeepsTheTotal",
                               Line("TEA", 3, 1.5),
                               Layout(0, "sdtl_PLUNo", 0),
                               {"TEA", QStringLiteral("PLU00001       ") + kThreeAt150}},
                      VoidCase{"WideTotalIsPrintedWhole",
                               Line("WATER", 1000, 12.5),
                               Layout(0),
                               {"WATER", QStringLiteral("PLU00001         -1000 X  12.50 -12,500.00")}},
                      // A weight keeps its grams under the whole-number picture.
                      VoidCase{"AWeightKeepsItsGrams",
                               Line("BANANAS", 0.75, 4),
                               Layout(0),
                               {"BANANAS", QStringLiteral("PLU00001        -0.750 X   4.00    -3.00")}},
                      VoidCase{"Layout2GivesNoText", Line("COKE 1.5L", 3, 1.5), Layout(2), {}},
                      VoidCase{"NegativeLayoutGivesNoText", Line("COKE 1.5L", 3, 1.5), Layout(-1), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// With no field chosen the code does not fall back to the PLU number. Its 15 columns are still
// filled with blanks, so the amounts stay in their places.
TEST(VoidTextsCodeField, UnknownLeavesTheCodeColumnBlank) {
    const QStringList got = VoidedLineText(Line("COKE 1.5L", 3, 1.5), Layout(0, QString()));
    EXPECT_EQ(got, (QStringList{"COKE 1.5L", QStringLiteral("               ") + kThreeAt150}));
}

// The settings come from Kelv.ini through the system unit and the sale
// module, the fields from the sale line itself.
TEST(VoidTextsFromSale, TakesTheSaleModulesSettingsAndTheCurrentLine) {
    // The ini is written by a callback that is set before the harness is built, so the values are
    // there when the till's settings are read.
    TillOptions options;
    options.prepareHome = [](const QString &home) {
        TIniFile ini(home + QStringLiteral("/Kelv.ini"));
        const QString receipt = QStringLiteral("RECEIPT SETTING");
        ini.WriteInteger(receipt, QStringLiteral("PRINT RECEIPT ITEM TYPE"), 0);
        ini.WriteInteger(receipt, QStringLiteral("RECEIPT PRINT CODE"), 2); // ALU
        // The widths 10, 5, 6 and 9 all differ from the 15, 7, 7 and 8 of the table cases, so a
        // width that is not taken over shifts a column in the expected text.
        ini.WriteInteger(receipt, QStringLiteral("RECEIPT_LENGTH_ITEM_CODE"), 10);
        ini.WriteInteger(receipt, QStringLiteral("RECEIPT_LENGTH_QTY"), 5);
        ini.WriteInteger(receipt, QStringLiteral("RECEIPT_LENGTH_ITEM_PRICE"), 6);
        ini.WriteInteger(receipt, QStringLiteral("RECEIPT_LENGTH_ITEM_TOTAL"), 9);
    };
    TillHarness till(options.DemoCashier());
    till.CreateSale();
    till.StartSale();
    // The pictures are not written above, but the expected amounts depend on them, so the test
    // stops here if they are others. Under "#0.###" the whole quantity 3 prints without decimals,
    // as it does under the "#0" of the table cases.
    ASSERT_EQ(SysSettings().Formats.QtyPicture, QStringLiteral("#0.###"));
    ASSERT_EQ(SysSettings().Formats.AmtPicture, QStringLiteral("#0.00"));
    TDataSet &line = till.AppendLine(QStringLiteral("P7"), 3, 1.5);
    // The new line is still open for editing after AppendLine; these fields must be set before
    // Post stores it.
    line.FieldByName("SDTL_ALU")->SetAsString(QStringLiteral("A-77"));
    line.FieldByName("SDTL_STK_COLOR")->SetAsString(QStringLiteral("RED"));
    line.FieldByName("SDTL_STK_SIZE")->SetAsString(QStringLiteral("XL"));
    line.Post();

    // FromLine reads the record the table stands on, which is the line just posted. Moving the
    // table before this call would give another line's text.
    const QStringList got =
        VoidedLineText(TVoidLineFields::FromLine(till.sale->TblSalesDtl), TVoidTextSettings::FromSale(*till.sale));
    // The amount line is 10 + 5 + 2 + 6 + 1 + 9 = 33 columns here. "A-77" leads it because code 2
    // picks the ALU, and item type 0 gives the description a line of its own.
    EXPECT_EQ(got, (QStringList{"ITEM P7", "RED - XL",
                                QStringLiteral("A-77      ") + QStringLiteral("   -3") + QStringLiteral(" X") +
                                    QStringLiteral("  1.50") + QStringLiteral(" ") + QStringLiteral("    -4.50")}));
}

// The title has 18 characters, and 11 blanks on either side centre it in 40. The blank entry parts
// the head from the closing text, which comes in as one string and is split at its line ends.
TEST(VoidTextsAllVoidReceipt, FortyColumnsOnTheLptPort) {
    EXPECT_EQ(AllVoidReceiptLines(QStringLiteral("R000123"), true, QStringLiteral("10/03/2026 TUESDAY\r\nCOUNTER C01")),
              (QStringList{QStringLiteral("           **   ALL VOID   **           "), "REC. NO. R000123", "",
                           "10/03/2026 TUESDAY", "COUNTER C01"}));
}

// Here the title is not centred by blanks; it and the receipt number stand in angle brackets
// instead, while the closing text stays bare. That text is parted by a single line feed, where the
// test above uses carriage return and line feed, so both kinds are split.
TEST(VoidTextsAllVoidReceipt, DoubleSizeMarkersOtherwise) {
    EXPECT_EQ(AllVoidReceiptLines(QStringLiteral("R000123"), false, QStringLiteral("COUNTER C01\nSHIFT S1")),
              (QStringList{"<**   ALL VOID   **>", "<REC. NO. R000123>", "", "COUNTER C01", "SHIFT S1"}));
}
