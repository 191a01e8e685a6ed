// The item lines of the 40-column receipt: one sale line as its description,
// code, quantity, unit price and total, the heading above the items, the
// serial numbers sold with a line and the packaging-item listing.
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/money/Currency.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <functional>

namespace {

// Builds the gaps in the expected lines, so a column's position can be checked by adding: "1001" +
// Sp(17) puts the next character in column 22.
QString Sp(int n) { return QString(n, QLatin1Char(' ')); }

// Gives the golden text as lines for comparison with a composed list. A file that cannot be opened
// gives one line naming it, so the comparison fails with the file name in its message. CRLF is
// reduced to LF first, so the line endings of the checkout do not matter.
QStringList ReadGolden(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/receipts/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing golden file %1>").arg(name)};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text that ends in a line break splits into one empty piece too many: "a\nb\n" gives "a",
    // "b" and "". Just that one is dropped, so a further blank line at the end of a golden file
    // still counts.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

// Holds three receipt and format settings at known values for one test and puts them back
// afterwards. They live outside the fixture, so a value left behind by one case would change the
// columns or the code that the next one reads.
class ReceiptItemsFixture : public SaleCoreFixture {
protected:
    ReceiptItemsFixture() : m(Create()) {
        // The old values are taken before the lines below overwrite them. A setting that a test
        // newly changes through SysSettings() needs the same treatment here and in the destructor.
        savedType = SysSettings().Receipt.PrintReceiptItemType;
        savedCode = SysSettings().Receipt.ReceiptPrintCode;
        savedQtyPicture = SysSettings().Formats.QtyPicture;
        SysSettings().Receipt.PrintReceiptItemType = 0;
        // The second of the comma-separated parts names the field of the sale line that prints as
        // its code. With sdtl_PLUNo the lines show "1001"; the cases that name sdtl_BarCode show
        // the bar code instead.
        SysSettings().Receipt.ReceiptPrintCode = "0,sdtl_PLUNo,PLU CODE,M_PLUCODE_1";
        m.StartNextSale();
    }
    // Runs before the base fixture is taken down, and also after a failed assertion, so the
    // settings are restored in either case.
    ~ReceiptItemsFixture() override {
        SysSettings().Receipt.PrintReceiptItemType = savedType;
        SysSettings().Receipt.ReceiptPrintCode = savedCode;
        SysSettings().Formats.QtyPicture = savedQtyPicture;
    }
    // A posted line of the current sale.
    TDataSet &Line(const QString &plu, const QString &desc, double qty, double price,
                   const std::function<void(TDataSet &)> &more = {}) {
        // The new line is still being made when it comes back, so its fields can be set without a
        // further Edit.
        TDataSet &l = till.AppendLine(plu, qty, price);
        l.FieldByName("SDTL_SHORTDESC")->SetAsString(desc);
        // The caller's fields go in before Post, so they are in place when posting works out the
        // line's amounts. Fields set after Post would need an Edit first.
        if (more) more(l);
        l.Post();
        return l;
    }
    // Starts from an empty list, so the result is just what this one call adds. The sign is put
    // before both the quantity and the total: "-" turns 1 and 1.50 into -1 and -1.50, while the
    // unit price stays as it is.
    QStringList Compose(TDataSet &l, const QString &sign = QString()) {
        QStringList list;
        m.ComposeItemLines(list, l, sign);
        return list;
    }

    TdmKELV &m;
    int savedType = 0;
    QString savedCode, savedQtyPicture;
};

// ---------------------------------------------------------------- one line, by kind

struct ItemCase {
    // Becomes the name of the case in the test output by way of CaseName, so two cases must not
    // share it.
    const char *name;
    const char *sign;
    // May be left empty, as may the fields below; the test checks both before calling them,
    // because calling an empty std::function throws.
    std::function<void(TdmKELV &)> settings; // before the line is made
    std::function<void(TDataSet &)> fields;  // of the line being made
    // The complete list in order. An extra line fails the case as much as a wrong one, and an
    // empty list means that nothing may be printed.
    QStringList expected;
};

// Every case runs in a fixture object of its own, so settings changed for one case are back at
// their old values before the next begins.
class ItemLines : public ReceiptItemsFixture, public ::testing::WithParamInterface<ItemCase> {};

// Makes a line of one 1001 at 1.50, lets the case change it, composes it and throws it away. A
// case therefore names just what differs from that plain line.
TEST_P(ItemLines, ReadLetterForLetter) {
    const ItemCase &c = GetParam();
    if (c.settings) c.settings(m);
    // Read while the line is being made, before the line posting works out
    // its net and exempt amounts: the fields are the case's own.
    TDataSet &l = till.AppendLine("1001", 1, 1.50);
    // Set before the case's own fields, so a case can replace the description, as
    // TaxSymbolLongDescription does.
    l.FieldByName("SDTL_SHORTDESC")->SetAsString("WATER 500ML");
    if (c.fields) c.fields(l);
    // An EXPECT and not an ASSERT, so that the Cancel below still runs when the lines differ.
    EXPECT_EQ(Compose(l, QString::fromLatin1(c.sign)), c.expected);
    // The line was not posted; cancelling it leaves no half-made line in the data set.
    l.Cancel();
}

// Makes the function that fills a case's fields. The values are copied into a vector that the
// lambda owns, because the array behind an initializer_list is gone once the case has been built,
// long before the test runs. Fields are set in the order given.
auto Set(std::initializer_list<std::pair<const char *, QVariant>> values) {
    std::vector<std::pair<const char *, QVariant>> v(values);
    return [v](TDataSet &l) {
        for (const auto &[field, value] : v) l.FieldByName(field)->SetValue(value);
    };
}

// The item line adds up to 40 columns: code 15, quantity 7 and so ending in column 22, " X" 2,
// price 7, total 9. A code of 13 fits its column; one of 16 takes a padded line of its own. A
// quantity width of 0 shortens the line to 33. In BirPeriodOffer the exempt 4.00 plus the discount
// 0.50 gives 4.50, and twice that 9.00. A redemption shows its points as the price and its net
// price as the total, and a loan line keeps its price but totals 0.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemLines,
    ::testing::Values(
        ItemCase{"Plain", "", {}, {}, {"WATER 500ML", "1001" + Sp(17) + "1 X   1.50     1.50"}},
        ItemCase{"QuantityAboveOne",
                 "",
                 {},
                 Set({{"SDTL_QTY", 3}, {"SDTL_SELLPRICE", 3.2}}),
                 {"WATER 500ML", "1001" + Sp(17) + "3 X   3.20     9.60"}},
        // The discounts have lines of their own below the item; the item
        // shows the price before them.
        ItemCase{"LineDiscountPercent",
                 "",
                 {},
                 Set({{"SDTL_QTY", 2}, {"SDTL_SELLPRICE", 5.0}, {"SDTL_DISCBYPCN", 10.0}, {"SDTL_DISCBYMNY", 1.0},
                      {"SDTL_NETPRICE", 9.0}}),
                 {"WATER 500ML", "1001" + Sp(17) + "2 X   5.00    10.00"}},
        ItemCase{"AmountDiscount",
                 "",
                 {},
                 Set({{"SDTL_SELLPRICE", 5.0}, {"SDTL_DISCBYMNY", 2.0}, {"SDTL_NETPRICE", 3.0}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1 X   5.00     5.00"}},
        // BIR with the exempt tax hidden: the exempt amount stands for the
        // price, with a period or with-purchase offer's discount added back.
        ItemCase{"BirPeriodOffer",
                 "",
                 [](TdmKELV &k) { k.Settings.EnableBir = k.Settings.HideItemizeTaxExempt = true; },
                 Set({{"SDTL_QTY", 2}, {"SDTL_TAXEXEMPT1TOT", 4.0}, {"SDTL_DISCBYMNY", 0.5}, {"SDTL_DISCCODE", "PERIOD"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "2 X   4.50     9.00"}},
        ItemCase{"BirWithPurchase",
                 "",
                 [](TdmKELV &k) { k.Settings.EnableBir = k.Settings.HideItemizeTaxExempt = true; },
                 Set({{"SDTL_TAXEXEMPT1TOT", 3.0}, {"SDTL_DISCBYMNY", 1.0}, {"SDTL_DISCTYPE", "PO"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1 X   4.00     4.00"}},
        ItemCase{"BirOtherDiscountNotAddedBack",
                 "",
                 [](TdmKELV &k) { k.Settings.EnableBir = k.Settings.HideItemizeTaxExempt = true; },
                 Set({{"SDTL_TAXEXEMPT1TOT", 3.0}, {"SDTL_DISCBYMNY", 1.0}, {"SDTL_DISCCODE", "MANUAL"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1 X   3.00     3.00"}},
        ItemCase{"VoidedLineSign", "-", {}, {}, {"WATER 500ML", "1001" + Sp(16) + "-1 X   1.50    -1.50"}},
        ItemCase{"RefundQuantity", "", {}, Set({{"SDTL_QTY", -1}}),
                 {"WATER 500ML", "1001" + Sp(16) + "-1 X   1.50    -1.50"}},
        // A weight keeps its decimals: by the demo's picture "#0.###", and
        // under a picture without decimals its grams, never a whole number.
        ItemCase{"WeightByTheDemoPicture", "", {}, Set({{"SDTL_QTY", 0.75}, {"SDTL_SELLPRICE", 4.0}}),
                 {"WATER 500ML", "1001" + Sp(14) + "0.75 X   4.00     3.00"}},
        ItemCase{"WeightUnderAWholeNumberPicture",
                 "",
                 [](TdmKELV &) { SysSettings().Formats.QtyPicture = "#0"; },
                 Set({{"SDTL_QTY", 0.75}, {"SDTL_SELLPRICE", 4.0}}),
                 {"WATER 500ML", "1001" + Sp(13) + "0.750 X   4.00     3.00"}},
        ItemCase{"VoidedWeightUnderAWholeNumberPicture",
                 "-",
                 [](TdmKELV &) { SysSettings().Formats.QtyPicture = "#0"; },
                 Set({{"SDTL_QTY", 0.75}, {"SDTL_SELLPRICE", 4.0}}),
                 {"WATER 500ML", "1001" + Sp(12) + "-0.750 X   4.00    -3.00"}},
        ItemCase{"WholeQuantityUnderAWholeNumberPicture",
                 "",
                 [](TdmKELV &) { SysSettings().Formats.QtyPicture = "#0"; },
                 Set({{"SDTL_QTY", 2}}),
                 {"WATER 500ML", "1001" + Sp(17) + "2 X   1.50     3.00"}},
        ItemCase{"FreeOfChargeMarked",
                 "",
                 {},
                 Set({{"SDTL_SELLPRICE", 0.0}, {"SDTL_FUNCSTATUS", "1000"}, {"SDTL_CHANGEPRICE", "F"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1  F.O.C ITEM"}},
        ItemCase{"FreeOfChargeOtherPriceChange",
                 "",
                 {},
                 Set({{"SDTL_SELLPRICE", 0.0}, {"SDTL_FUNCSTATUS", "1"}, {"SDTL_CHANGEPRICE", "T"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1" + Sp(12)}},
        ItemCase{"ZeroPriceWithoutFlag",
                 "",
                 {},
                 Set({{"SDTL_SELLPRICE", 0.0}, {"SDTL_FUNCSTATUS", "0100"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1 X   0.00     0.00"}},
        ItemCase{"LoanLine",
                 "",
                 {},
                 Set({{"SDTL_QTY", 2}, {"SDTL_SELLPRICE", 5.0}, {"SDTL_STATUS", "LO"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "2 X   5.00     0.00"}},
        ItemCase{"LongCodeOnItsOwnLine",
                 "",
                 [](TdmKELV &) { SysSettings().Receipt.ReceiptPrintCode = "1,sdtl_BarCode,BAR CODE,M_Barcode"; },
                 Set({{"SDTL_BARCODE", "9555000010012345"}}),
                 {"WATER 500ML", "9555000010012345" + Sp(24), Sp(21) + "1 X   1.50     1.50"}},
        ItemCase{"ColourAndSize",
                 "",
                 {},
                 Set({{"SDTL_STK_COLOR", "RED"}, {"SDTL_STK_SIZE", "M"}}),
                 {"WATER 500ML", "RED - M", "1001" + Sp(17) + "1 X   1.50     1.50"}},
        ItemCase{"ColourWithoutSize", "", {}, Set({{"SDTL_STK_COLOR", "RED"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1 X   1.50     1.50"}},
        // The "*" of the tax type stands in column 39.
        ItemCase{"TaxSymbol",
                 "",
                 [](TdmKELV &k) { k.Settings.PrintTaxSymbol = true; },
                 Set({{"SDTL_TAXTYPE", "ZR"}}),
                 {"WATER 500ML" + Sp(27) + "*ZR", "1001" + Sp(17) + "1 X   1.50     1.50"}},
        ItemCase{"TaxSymbolLongDescription",
                 "",
                 [](TdmKELV &k) { k.Settings.PrintTaxSymbol = true; },
                 Set({{"SDTL_SHORTDESC", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XYZ"}, {"SDTL_TAXTYPE", "S1"}}),
                 {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  *S1", "1001" + Sp(17) + "1 X   1.50     1.50"}},
        ItemCase{"BarCodeAsCode",
                 "",
                 [](TdmKELV &) { SysSettings().Receipt.ReceiptPrintCode = "1,sdtl_BarCode,BAR CODE,M_Barcode"; },
                 Set({{"SDTL_BARCODE", "9555000010012"}}),
                 {"WATER 500ML", "9555000010012" + Sp(8) + "1 X   1.50     1.50"}},
        ItemCase{"QuantityColumnOfWidthZero",
                 "",
                 [](TdmKELV &k) { k.Settings.ReceiptLengthQty = 0; },
                 {},
                 {"WATER 500ML", "1001" + Sp(11) + " X   1.50     1.50"}},
        ItemCase{"DescriptionLayout",
                 "",
                 [](TdmKELV &k) {
                     // Type 1 puts the description where the code stood, cut to the same 15
                     // columns: "WHOLEMEAL BREAD LOAF" loses " LOAF". Type 0 gives the description
                     // a line of its own, and type 2 prints nothing.
                     SysSettings().Receipt.PrintReceiptItemType = 1;
                     // In this layout the tax type follows the description after one blank instead
                     // of standing in column 39. "WATER 500ML *S" is 14 wide, so 7 blanks bring
                     // the quantity to column 22.
                     k.Settings.PrintTaxSymbol = true;
                 },
                 Set({{"SDTL_TAXTYPE", "S "}}),
                 {"WATER 500ML *S" + Sp(7) + "1 X   1.50     1.50"}},
        ItemCase{"DescriptionLayoutCutsToTheColumn",
                 "",
                 [](TdmKELV &) { SysSettings().Receipt.PrintReceiptItemType = 1; },
                 Set({{"SDTL_SHORTDESC", "WHOLEMEAL BREAD LOAF"}, {"SDTL_STK_COLOR", "RED"}, {"SDTL_STK_SIZE", "M"}}),
                 {"RED - M", "WHOLEMEAL BREAD" + Sp(6) + "1 X   1.50     1.50"}},
        ItemCase{"NoLayout", "", [](TdmKELV &) { SysSettings().Receipt.PrintReceiptItemType = 2; }, {}, {}},
        ItemCase{"Redemption",
                 "",
                 {},
                 Set({{"SDTL_STATUS", "RD"}, {"SDTL_TOTPOINT", 250.0}, {"SDTL_NETPRICE", 5.0},
                      {"SDTL_TRANSNO_RF", "R123"}, {"SDTL_REMARK", "GIFT WRAP"}}),
                 {"WATER 500ML", "1001" + Sp(17) + "1 X  250.00     5.00", "RF REF:R123", "GIFT WRAP"}},
        ItemCase{"RedemptionLongCodeHasNoX",
                 "",
                 [](TdmKELV &) { SysSettings().Receipt.ReceiptPrintCode = "1,sdtl_BarCode,BAR CODE,M_Barcode"; },
                 Set({{"SDTL_STATUS", "RD"}, {"SDTL_BARCODE", "9555000010012345"}, {"SDTL_TOTPOINT", 250.0},
                      {"SDTL_NETPRICE", 5.0}}),
                 {"WATER 500ML", "9555000010012345" + Sp(24), Sp(21) + "1  250.00     5.00"}}),
    [](const ::testing::TestParamInfo<ItemCase> &i) { return CaseName({QString::fromLatin1(i.param.name)}); });

// The minus comes from the status of the sale and not from a sign passed in, and stands before the
// total alone: the quantity stays 2, unlike a line composed with "-".
TEST_F(ReceiptItemsFixture, BirVoidedSaleShowsTotalsAfterAMinus) {
    m.Settings.EnableBir = true;
    TDataSet &l = Line("1001", "WATER 500ML", 2, 5.0);
    // The header must be in edit mode before its field can be set. The new status is not posted;
    // composing reads the pending value.
    m.tblSales.Edit();
    m.tblSales.FieldByName("SALES_STATUS")->SetAsString("TV");
    // Makes sure the status was taken as given, so that a missing minus below can be blamed on the
    // composing.
    ASSERT_EQ(m.tblSales.FieldByName("SALES_STATUS")->AsString(), "TV");
    EXPECT_EQ(Compose(l), QStringList({"WATER 500ML", "1001" + Sp(17) + "2 X   5.00   -10.00"}));
    m.tblSales.FieldByName("SALES_STATUS")->SetAsString("NS");
    // The same line without the minus, which shows that the status is read anew at each call and
    // not kept with the line.
    EXPECT_EQ(Compose(l).last(), "1001" + Sp(17) + "2 X   5.00    10.00");
}

// A set of three chocolate bars for 10.00 is one line of 3 at 10.00 / 3
// each (3.3333 held): the line shows the unit price by the amount picture
// and the quantity times that price rounded, 3.33 and 10.00, the set's
// price that the sale charges, not 9.99.
TEST_F(ReceiptItemsFixture, AMixAndMatchSetShowsItsUnitPriceAndTheSetsPrice) {
    // The set is added through the sale's own method and not through Line, so its price is split
    // over the pieces as in a real sale.
    m.AddMixMatchItem(3, QStringLiteral("1004-1004"));
    TDataSet &l = m.TblSalesDtl;
    // The three pieces must be one record; with three lines of 1 there would be no rounding of the
    // set to look at.
    ASSERT_EQ(l.RecordCount(), 1);
    l.First();
    // Compared as Currency and not as a double: three times the held 3.3333 is 9.9999, which must
    // not pass for 10.
    EXPECT_EQ(l.FieldByName("SDTL_NETPRICE")->AsCurrency(), Currency::FromString("10"));
    EXPECT_EQ(Compose(l), QStringList({"CHOCOLATE BAR 50G", "1004" + Sp(17) + "3 X   3.33    10.00"}));
}

// ---------------------------------------------------------------- the heading

TEST_F(ReceiptItemsFixture, HeadingOnlyWhenSetAndOnlyForSalesAndRedemptions) {
    // One list collects the three later calls. They give four entries, two for "NS" and two for
    // "RD", so "SP" is shown to add nothing even with the heading switched on.
    QStringList list;
    m.AddReceiptItemHeading(list, "NS");
    EXPECT_TRUE(list.isEmpty());
    m.Settings.PrintItemHeading = true;
    m.AddReceiptItemHeading(list, "NS");
    m.AddReceiptItemHeading(list, "RD");
    m.AddReceiptItemHeading(list, "SP");
    // The rule carries a line break of its own inside the list entry, which the heading does not.
    // Joined into a text, it is therefore followed by an empty line.
    const QString rule = QString(40, '-') + "\r\n";
    EXPECT_EQ(list, QStringList({"Description" + Sp(7) + "Qty" + Sp(5) + "Price" + Sp(3) + "Amount", rule,
                                 "Description" + Sp(7) + "Qty" + Sp(5) + "Point" + Sp(3) + "Amount", rule}));
    // 11 + 7 + 3 + 5 + 5 + 3 + 6 = 40. "Point" is as long as "Price", so both headings have this
    // width.
    EXPECT_EQ(list[0].size(), 40);
}

// ---------------------------------------------------------------- serial numbers and packaging items

class ReceiptSubDetails : public ReceiptItemsFixture {
protected:
    // Writes one sub-detail row straight to the table. In these tests hmSeq 0 belongs to the sold
    // item itself and a higher number to a component; snSeq 0 is the item's or component's own row
    // and a higher number one of its serial numbers.
    void SubRow(const QString &link, int hmSeq, int snSeq, const QString &type, const QString &desc, const QString &plu,
                const QString &sn, const QString &hmLink, double qty = 1, const QString &colour = QString(),
                const QString &size = QString()) {
        // The store, the till and transaction 0 are the same in all rows, so it is the link that
        // ties a row to its line. The bar code is "B" and the PLU code, which lets a test see
        // which of the two was printed.
        Front().ExecSQL("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO, SD_STORE, SD_CTRNO, "
                        "SD_TRANSNO, SD_TYPE, SD_SHORTDESC, SD_PLUNO, SD_BARCODE, SD_SN, SD_HMPLULINKID, SD_TOTQTY, "
                        "SD_STK_STOCKPACK, SD_STK_COLOR, SD_STK_SIZE) "
                        "values (?, 1, ?, ?, 'S01', 'C01', 0, ?, ?, ?, ?, ?, ?, ?, 'PCS', ?, ?)",
                        {link, hmSeq, snSeq, type, desc, plu, "B" + plu, sn, hmLink, qty, colour, size});
    }
};

TEST_F(ReceiptSubDetails, SerialNumbersFramedAndComponentsNamedWithTheirCode) {
    m.UseOnlineStock = true;
    TDataSet &l = Line("1013", "PHONE", 2, 300);
    // The link is known only once the line is posted. It is trimmed so that the rows are stored
    // without padding blanks.
    const QString link = l.FieldByName("SDTL_DTLLINK")->AsString().trimmed();
    ASSERT_FALSE(link.isEmpty());
    // The "NM" row of the item adds nothing to the list, as the item's name already stands on its
    // sale line.
    SubRow(link, 0, 0, "NM", "PHONE", "1013", "", "");
    SubRow(link, 0, 1, "SNI", "PHONE", "1013", "PH0001", "");
    SubRow(link, 1, 0, "HM", "CHARGER", "2001", "", "L2001");
    SubRow(link, 1, 1, "SNI", "CHARGER", "2001", "CH77", "L2001");
    SubRow("S01-C01-0000000099-000001", 0, 1, "SNI", "OTHER", "1013", "PH0002", ""); // another line's

    QStringList list;
    m.AddSerialNoRcptLines(list, l);
    // The item's own serial number comes first, then the component with its name and code, and its
    // serial number after that. PH0002 is absent although its PLU code is the same, since its link
    // differs.
    EXPECT_EQ(list, QStringList({"* PH0001 *", "-CHARGER", "Code:2001", "* CH77 *"}));

    // The code follows the receipt code setting.
    list.clear();
    SysSettings().Receipt.ReceiptPrintCode = "1,sdtl_BarCode,BAR CODE,M_Barcode";
    m.AddSerialNoRcptLines(list, l);
    EXPECT_EQ(list.at(2), "Code:B2001");

    // Without on-line stock no serial numbers are recorded, so none print.
    list.clear();
    m.UseOnlineStock = false;
    m.AddSerialNoRcptLines(list, l);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ReceiptSubDetails, PackagingListingMatchesItsGoldenFile) {
    // No sale line is made for this link: the listing is composed from the sub-detail rows alone.
    const QString link = "S01-C01-0000000042-000003";
    SubRow(link, 1, 0, "HM", "GIFT BOX", "2001", "", "L2001", 2);
    SubRow(link, 2, 0, "HM", "T-SHIRT", "1012", "", "L1012", 1, "RED", "M");
    SubRow(link, 2, 1, "SNI", "T-SHIRT", "1012", "TS9", "L1012");
    // With the "B" in front this bar code has 16 characters, the longest code in the listing.
    SubRow(link, 3, 0, "HM", "CARD", "955500001012800", "", "L3", 3);
    SysSettings().Receipt.ReceiptPrintCode = "1,sdtl_BarCode,BAR CODE,M_Barcode"; // "B" and the PLU code here
    // An entry is there beforehand, so the golden file also settles what becomes of lines that the
    // caller already had.
    QStringList list{"left from before"};
    m.ComposeSubDetailText(link, list);
    EXPECT_EQ(list, ReadGolden("items-packaging-listing.txt"));
}

// No row has this link, so the list must come back as it was, neither emptied nor given a heading.
TEST_F(ReceiptSubDetails, PackagingListingOfALineWithoutSubDetailsLeavesTheList) {
    QStringList list{"kept"};
    m.ComposeSubDetailText("S01-C01-0000000042-000009", list);
    EXPECT_EQ(list, QStringList({"kept"}));
}
