/*
 * Runs a sale item by item and checks what ends up in the detail line, in the sale header and in
 * the messages shown. Tests start a sale, look an item up or post a line, then read the fields
 * back from the record the table stands on. Header totals are read straight after a line is posted
 * or deleted, with no separate recalculation call. A refusal shows as an exception, mostly EAbort,
 * and several tests also check that no line was left behind. Parameter tables cover discounts,
 * typed quantities and codes wider than their columns.
 */
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/KwbLib.h"

#include <QFile>
#include <cmath>

// The demo catalogue: 1001 water (extra bar code 9555000010999), 1003 coffee
// with a period offer at level 1, 1005 rice limited to 2 a receipt, 1006 gift
// wrap at an open price, 1007 milk expired on 1 March 2026.
class ItemLine : public SaleCoreFixture {
protected:
    // The field is looked up on each call, so it gives the line the table stands on at that
    // moment; after a sale that is the new line.
    TField *L(const char *f) { return dm->TblSalesDtl.FieldByName(f); }
    TField *H(const char *f) { return dm->tblSales.FieldByName(f); }
    // Goes to the ini file, not to the running module, so the tests here write their keys before
    // Start().
    void Setting(const char *key, const char *value) {
        SysSettings().Paths.KelvIniFile->WriteString("FRONT POS SETTING", key, value);
    }
};

TEST_F(ItemLine, AnItemFoundByBarCodeBecomesALineAtTheSalesLevel) {
    Start();
    Sell("9555000010012", 2);
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 1);
    EXPECT_EQ(L("SDTL_PLUNO")->AsString(), "1001");
    EXPECT_EQ(L("SDTL_PLULINKID")->AsString(), "1001-1001");
    EXPECT_EQ(L("SDTL_SELLPRICE")->AsCurrency(), Currency::FromDouble(1.5));
    EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(3));
    EXPECT_EQ(L("SDTL_SEQNO")->AsInteger(), 1);
    EXPECT_EQ(H("SALES_GROSS")->AsCurrency(), Currency::FromDouble(3));
    EXPECT_EQ(H("SALES_QTY")->AsFloat(), 2.0);
    // The day's PLU log has the line.
    QFile log(dm->PluSalesLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("#1 9555000010012"));
}

TEST_F(ItemLine, AnExtraBarCodeIsFoundOnlyWithTheBarCodeDefault) {
    Start();
    Sell("9555000010999");
    EXPECT_EQ(L("SDTL_ALTBARCODE")->AsString(), "9555000010999");
    EXPECT_EQ(L("SDTL_PLUNO")->AsString(), "1001");
    // With DefaultCode at 0 the extra bar codes are left out of the search, so the code that was
    // just sold is no longer found.
    dm->Settings.DefaultCode = 0;
    EXPECT_FALSE(dm->FindStockItem("M_BARCODE", "9555000010999"));
    EXPECT_THROW(dm->FindStockItem("M_BARCODE' or 1=1 --", "x"), EPosError) << "only real columns are searched";
}

TEST_F(ItemLine, AnItemWithoutStockIsNotAdded) {
    // The store keeps no balance for the gift wrap.
    be->dbGavStkData.ExecSQL("Delete from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = '1006-1006'");
    Start();
    // The lookup itself succeeds, price included, and only sets BelowStockBalance. The refusal
    // comes from AddItemLine, and the message from ShowAddItemWarnings, which returns normally
    // here.
    const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", "9555000010067");
    ASSERT_TRUE(item && item->HasLevelPrice);
    EXPECT_TRUE(dm->BelowStockBalance);
    EXPECT_THROW(dm->AddItemLine(*item, 1, "F", "", 0, 0, true, true), EAbort);
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 0);
    dm->ShowAddItemWarnings("9555000010067");
    EXPECT_TRUE(script.Texts().join("|").contains("Selling Below Stock Balance Not Allow."));
}

TEST_F(ItemLine, AnExpiredItemAsksBeforeItIsSold) {
    Start();
    ASSERT_TRUE(dm->FindItemWithPrices("M_BARCODE", "9555000010074"));
    EXPECT_TRUE(dm->ItemExpired);
    // Two answers are queued before each call, in the order they are needed: OK first, then the
    // reply to the question. No ends in EAbort, Yes lets the call return.
    script.QueueButton(ui::mbOK);
    script.QueueButton(ui::mbNo);
    EXPECT_THROW(dm->ShowAddItemWarnings("9555000010074"), EAbort);
    script.QueueButton(ui::mbOK);
    script.QueueButton(ui::mbYes);
    EXPECT_NO_THROW(dm->ShowAddItemWarnings("9555000010074"));
    // Expiring today is not expired yet.
    Clock::Set(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    // ItemExpired is worked out during the lookup, so the item has to be found again after the
    // clock moves.
    dm->FindStockItem("M_BARCODE", "9555000010074");
    EXPECT_FALSE(dm->ItemExpired);
}

TEST_F(ItemLine, APeriodOfferSellsAtTheOfferPrice) {
    Start();
    Sell("9555000010036", 3);
    EXPECT_EQ(L("SDTL_DISCTYPE")->AsString(), "PO");
    EXPECT_EQ(L("SDTL_DISCCODE")->AsString(), "PERIOD");
    EXPECT_EQ(L("SDTL_PROFIT")->AsCurrency(), Currency::FromDouble(10));
    // 3 x 12.50 = 37.50 at the level price; the offer sells at 10.00, so the discount is 3 x 2.50
    // = 7.50 and 30.00 is left.
    EXPECT_EQ(L("SDTL_DISCBYMNY")->AsCurrency(), Currency::FromDouble(7.5));
    EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(30));
    // After the offer the level price stands.
    Clock::Set(QDateTime(QDate(2028, 1, 1), QTime(10, 0)));
    Sell("9555000010036", 1);
    EXPECT_NE(L("SDTL_DISCCODE")->AsString(), "PERIOD");
    EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(12.5));
}

struct DiscCase {
    const char *name, *type;
    double qty, price, pcn, money, disc, net;
};

class LineDiscount : public ItemLine, public ::testing::WithParamInterface<DiscCase> {};

// The line is first posted without a discount and then edited, so the amounts checked come from
// the change alone. The money typed in may be replaced by the one worked out from the percentage.
TEST_P(LineDiscount, TurnsIntoMoneyByItsType) {
    const DiscCase c = GetParam();
    Start();
    AddLine("P1", c.qty, c.price);
    dm->TblSalesDtl.Edit();
    L("SDTL_DISCTYPE")->SetAsString(c.type);
    L("SDTL_DISCBYPCN")->SetAsFloat(c.pcn);
    L("SDTL_DISCBYMNY")->SetAsFloat(c.money);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_DISCBYMNY")->AsCurrency(), Currency::FromDouble(c.disc));
    EXPECT_EQ(L("SDTL_NETPRICE")->AsCurrency(), Currency::FromDouble(c.net));
    EXPECT_EQ(H("SALES_SUMDISCBYMNY")->AsCurrency(), Currency::FromDouble(c.disc));
}

INSTANTIATE_TEST_SUITE_P(Cases, LineDiscount,
                         ::testing::Values(DiscCase{"PercentType", "DP", 2, 10, 10, 0.5, 2, 18},
                                           DiscCase{"OtherTypeKeepsItsAmount", "XX", 2, 10, 10, 1.5, 1.5, 18.5},
                                           DiscCase{"NoPercent", "DP", 1, 10, 0, 3, 3, 7},
                                           DiscCase{"PercentOutOfRangeIsCleared", "DP", 1, 10, 150, 0, 0, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemLine, AZeroPriceIsRefusedUnlessTheLineIsFree) {
    Setting("NOT ALLOW ZERO SELLING PRICE", "1");
    TdmKELV &m = Start();
    m.Settings.NotAllowZeroPrice = true;
    EXPECT_THROW(AddLine("P1", 1, 0), EAbort);
    EXPECT_EQ(m.TblSalesDtl.RecordCount(), 0);
    // This line is filled field by field because SDTL_FUNCSTATUS has to be set before the post; at
    // 1 it lets the same zero price through.
    m.TblSalesDtl.Append();
    L("SDTL_PLUNO")->SetAsString("P1");
    L("SDTL_SHORTDESC")->SetAsString("FREE");
    L("SDTL_PLULINKID")->SetAsString("LP1");
    L("SDTL_ITEMTYPE")->SetAsString("NM");
    L("SDTL_QTY")->SetAsFloat(1);
    L("SDTL_SELLPRICE")->SetAsFloat(0);
    L("SDTL_FUNCSTATUS")->SetAsString("1");
    EXPECT_NO_THROW(m.TblSalesDtl.Post());
}

TEST_F(ItemLine, TheUserGroupFloorPriceMustBeExceeded) {
    Setting("PRICE CONTROL BY USER GROUP LOWEST PRICE_LEVEL", "1");
    su->UserGroup = "CSH"; // sells at level 1 only; level 2 of water is 1.40
    Start();
    Sell("9555000010012");
    dm->TblSalesDtl.Edit();
    // 1.40 equals the level 2 price, and a price equal to the floor is refused as well; 1.41, one
    // cent above it, passes.
    L("SDTL_SELLPRICE")->SetAsFloat(1.4);
    EXPECT_THROW(dm->TblSalesDtl.Post(), EAbort);
    EXPECT_TRUE(script.Texts().join("|").contains("Unit Price Below Then User Group Price Level !"));
    ASSERT_TRUE(dm->TblSalesDtl.Locate("SDTL_SEQNO", 1));
    dm->TblSalesDtl.Edit();
    L("SDTL_SELLPRICE")->SetAsFloat(1.41);
    EXPECT_NO_THROW(dm->TblSalesDtl.Post());
    EXPECT_EQ(dm->UserFloorPrice, Currency::FromDouble(1.4));
}

TEST_F(ItemLine, TheQuantityLimitCountsTheLinesOfTheItem) {
    Start();
    Sell("9555000010050", 2);
    // The second argument is the limit and the last one the quantity about to be added. The
    // receipt already holds 2, so 2 + 0 stays within the limit and 2 + 1 = 3 goes over it; a limit
    // of 0 turns the check off.
    EXPECT_NO_THROW(dm->CheckPluQtyLimit("1005-1005", 2, true, 0));
    EXPECT_THROW(dm->CheckPluQtyLimit("1005-1005", 2, true, 1), EAbort);
    EXPECT_EQ(script.LastText(), "Over Quantity Limit Of 2");
    EXPECT_NO_THROW(dm->CheckPluQtyLimit("1005-1005", 0, true, 10)) << "no limit";
}

struct QtyCase {
    const char *entry;
    bool allowDecimal;
    int qtyDecimals;
    bool refund;
    double expected; // NaN: refused
};

class EntryQty : public ItemLine, public ::testing::WithParamInterface<QtyCase> {};

// The number before the star multiplies the sale unit passed as the second argument: 3 x 2 = 6.
// Without a number in front the factor is 1, giving 2.
TEST_P(EntryQty, PrefixTimesTheSaleUnit) {
    const QtyCase c = GetParam();
    TdmKELV &m = Start();
    m.Settings.AllowDecimalQty = c.allowDecimal;
    m.RefundMode = c.refund;
    const int keep = SysSettings().Formats.QtyDecimals;
    SysSettings().Formats.QtyDecimals = c.qtyDecimals;
    // The number of places is held in the settings reached through SysSettings(), not in the
    // module, so the destructor puts it back however the body is left.
    struct Back {
        int v;
        ~Back() { SysSettings().Formats.QtyDecimals = v; }
    } back{keep};
    // NaN is unequal even to itself, so the refusal marker needs isnan and not a comparison.
    if (std::isnan(c.expected)) {
        EXPECT_THROW(m.ParseEntryQty(c.entry, 1), EAbort) << c.entry;
        EXPECT_EQ(script.LastText(), "Invalid Quantity !\nConversion Error !");
    } else {
        EXPECT_DOUBLE_EQ(m.ParseEntryQty(c.entry, 2), c.expected) << c.entry;
    }
}

// 1.5 at two places gives 1.5 x 2 = 3, but only while decimals are allowed. 1.255 has one decimal
// too many for two places, and 1.5 is refused at none even with decimals allowed. In refund mode 3
// x 2 becomes -6.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryQty,
    ::testing::Values(QtyCase{"3*9555", false, 0, false, 6}, QtyCase{"*9555", false, 0, false, 2},
                      QtyCase{"9555", false, 0, false, 2}, QtyCase{"3*9555", false, 0, true, -6},
                      QtyCase{"1.5*9555", false, 2, false, NAN}, QtyCase{"1.5*9555", true, 2, false, 3},
                      QtyCase{"1.255*9555", true, 2, false, NAN}, QtyCase{"1.5*9555", true, 0, false, NAN},
                      QtyCase{"x*9555", true, 2, false, NAN}),
    [](const ::testing::TestParamInfo<QtyCase> &i) {
        const QtyCase &c = i.param;
        // The same entry occurs in several cases and GoogleTest wants unique names, so all four
        // inputs go into the name.
        return CaseName({QString::fromLatin1(c.entry), c.allowDecimal ? "Decimals" : "Whole",
                         QStringLiteral("Places%1").arg(c.qtyDecimals), c.refund ? "Refund" : "Sale"});
    });

TEST_F(ItemLine, QuantitiesAboveTheLimitOfALineAreRefused) {
    Start();
    AddLine("P1", 99999.99, 1);
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 1);
    EXPECT_THROW(AddLine("P2", 100000, 1), EAbort);
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 1);
}

TEST_F(ItemLine, HeaderTotalsAreTheSumOfTheLinesInTenThousandths) {
    Start();
    const double prices[] = {0.3333, 1.0001, 2.4999, 0.0001, 7.1234};
    Currency sum;
    for (int i = 0; i < 5; ++i) {
        AddLine(QStringLiteral("P%1").arg(i), 3, prices[i]);
        // Each line is rounded before it is added, not the sum at the end. With AmtDecimals at 2,
        // for example, 3 x 0.3333 = 0.9999 would count as 1.00.
        sum += RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(3 * prices[i]));
    }
    EXPECT_EQ(H("SALES_GROSS")->AsCurrency(), sum);
    EXPECT_EQ(H("SALES_QTY")->AsFloat(), 15.0);
    dm->TblSalesDtl.First();
    dm->TblSalesDtl.Delete();
    sum -= RoundAmount(SysSettings().Formats.AmtDecimals, Currency::FromDouble(3 * prices[0]));
    EXPECT_EQ(H("SALES_GROSS")->AsCurrency(), sum);
}

TEST_F(ItemLine, PromotionLinesAreKnownByTheirType) {
    Start();
    AddLine("P1", 1, 1);
    dm->TblSalesDtl.Edit();
    EXPECT_FALSE(dm->IsPromotionLine());
    // The type is read from the line under edit, before any post. The Cancel below drops it again,
    // so QD never reaches the table.
    L("SDTL_DISCTYPE")->SetAsString("QD");
    EXPECT_TRUE(dm->IsPromotionLine());
    EXPECT_THROW(dm->CheckNotPromotionLine(), EAbort);
    dm->TblSalesDtl.Cancel();
    EXPECT_TRUE(dm->IsLastLine());
}

TEST_F(ItemLine, ALevelChangeRepricesOrdinaryLines) {
    Start();
    Sell("9555000010012", 2);
    Sell("9555000010029", 1);
    dm->ChangePriceLevel("2");
    EXPECT_EQ(H("SALES_PRICELVL")->AsString(), "2");
    // At level 2 the water costs 1.40 and the other item 3.00, so the lines already sold come to
    // 2.80 + 3.00 = 5.80.
    EXPECT_EQ(H("SALES_GROSS")->AsCurrency(), Currency::FromDouble(2 * 1.4 + 3.0));
    EXPECT_EQ(H("SALES_DISCOUNTABLEAMT")->AsCurrency(), H("SALES_GROSS")->AsCurrency());
}

// ---------------------------------------------------------------- codes longer than their column

// An item whose PLU (15), bar code and ALU (40 each) fill their columns.
const QString kWidePlu = QStringLiteral("PLU456789012345");
// 4 + 36 = 40 characters, the full width, so one character more already oversteps the column; the
// ALU below is 3 + 37.
const QString kWideBarCode = QStringLiteral("9555") + QString(36, QLatin1Char('7'));
const QString kWideAlu = QStringLiteral("ALU") + QString(37, QLatin1Char('8'));
// An extra bar code of the water that fills its column.
const QString kWideExtraBarCode = QStringLiteral("9556") + QString(36, QLatin1Char('1'));

struct LookupCase {
    const char *name;
    const char *field;
    QString code;
    bool sequential;
    const char *plu; // the item found; null when none is
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// bytes of the struct.
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name; }

class CodeLookup : public ItemLine, public ::testing::WithParamInterface<LookupCase> {
protected:
    // The rows are in the master tables before the sale starts. WIDE-1 gets no price row here, and
    // the extra bar code leads to the water, PLU 1001.
    void SetUp() override {
        App("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_SHORTDESC) values (?, ?, ?, ?, ?)",
            {QStringLiteral("WIDE-1"), kWidePlu, kWideBarCode, kWideAlu, QStringLiteral("WIDE CODES")});
        App("insert into MAS_STOCK_BARCODE (M_BARCODE, M_PLULINKID) values (?, '1001-1001')", {kWideExtraBarCode});
    }
};

// A code longer than the column it is compared with matches nothing and is
// reported as not found, never as a database error; one that fits is found.
TEST_P(CodeLookup, ACodeLongerThanItsColumnIsNotFound) {
    const LookupCase c = GetParam();
    TdmKELV &m = Start();
    m.Settings.SequentialStockSearch = c.sequential;
    m.Settings.DefaultCode = 1; // the extra bar codes are searched too
    bool found = false;
    ASSERT_NO_THROW(found = m.FindStockItem(QString::fromLatin1(c.field), c.code).has_value());
    TQuery &item = cust->QryStock;
    if (!c.plu) {
        EXPECT_FALSE(found);
        // Not found means an open query without records, not a closed one.
        EXPECT_TRUE(item.Active());
        EXPECT_TRUE(item.IsEmpty());
        EXPECT_FALSE(m.FindItemWithPrices(QString::fromLatin1(c.field), c.code));
    } else {
        EXPECT_TRUE(found);
        ASSERT_FALSE(item.IsEmpty());
        EXPECT_EQ(item.FieldByName("M_PLUCODE")->AsString(), QString::fromLatin1(c.plu));
    }
    EXPECT_TRUE(script.messages.empty()) << script.Texts().join("|").toStdString();
}

// The bar codes and the PLU are tried at their full width, where they must be found, and one
// character beyond, where they must not. The 20 characters of the sequential miss fit the ALU but
// not the 15 of the PLU. 1001 with 30 blanks is 34 characters long and is still found.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeLookup,
    ::testing::Values(LookupCase{"BarCodeOneOverItsWidth", "M_BARCODE", kWideBarCode + "7", false, nullptr},
                      LookupCase{"BarCodeVeryLong", "M_BARCODE", QString(300, QLatin1Char('5')), false, nullptr},
                      LookupCase{"ExtraBarCodeOneOverItsWidth", "M_BARCODE", kWideExtraBarCode + "1", false, nullptr},
                      LookupCase{"PluOneOverItsWidth", "M_PLUCODE", kWidePlu + "6", false, nullptr},
                      LookupCase{"PluVeryLong", "M_PLUCODE", QString(300, QLatin1Char('1')), false, nullptr},
                      LookupCase{"AluOneOverItsWidth", "M_ALU", kWideAlu + "8", false, nullptr},
                      // Sequential search compares the code with the PLU too, whose
                      // column is the narrowest.
                      LookupCase{"SequentialSearchOfACodeWiderThanThePlu", "M_ALU",
                                 QStringLiteral("95550000100129999999"), true, nullptr},
                      LookupCase{"BarCodeOfExactlyItsWidth", "M_BARCODE", kWideBarCode, false, "PLU456789012345"},
                      LookupCase{"ExtraBarCodeOfExactlyItsWidth", "M_BARCODE", kWideExtraBarCode, false, "1001"},
                      LookupCase{"PluOfExactlyItsWidth", "M_PLUCODE", kWidePlu, false, "PLU456789012345"},
                      LookupCase{"SequentialSearchFindsABarCodeWiderThanAnyPlu", "M_PLUCODE", kWideBarCode, true,
                                 "PLU456789012345"},
                      // Blanks at the end of a code do not count when texts are compared.
                      LookupCase{"TrailingBlanksPastTheWidth", "M_PLUCODE",
                                 QStringLiteral("1001") + QString(30, QLatin1Char(' ')), false, "1001"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemLine, AQuantityChangeKeepsTheRemarkOfAnOrdinaryLineAndRebuildsAPackagingList) {
    Start();
    Sell("9555000010012");
    dm->TblSalesDtl.Edit();
    L("SDTL_REMARK")->SetAsString("NO ICE");
    dm->TblSalesDtl.Post();
    dm->TblSalesDtl.Edit();
    L("SDTL_QTY")->SetAsFloat(3);
    dm->TblSalesDtl.Post();
    EXPECT_EQ(L("SDTL_REMARK")->AsString(), "NO ICE");

    // A packaging line's remark is its sub-item list at the new quantity
    // (the demo's gift hamper: a jar of coffee, two chocolate bars and a
    // phone).
    dm->PrintPackagingItemOnReceipt = true;
    Sell("9555000010173");
    dm->TblSalesDtl.Edit();
    // The remark typed here does not last: the post writes the list over it.
    L("SDTL_REMARK")->SetAsString("NO ICE");
    L("SDTL_QTY")->SetAsFloat(4);
    dm->TblSalesDtl.Post();
    const QStringList remark = L("SDTL_REMARK")->AsString().split('\n');
    // Two heading lines and two lines for each of the three sub-items make 8. The second item
    // therefore starts at index 4, and 2 bars a hamper times 4 hampers gives 8 PCS.
    ASSERT_EQ(remark.size(), 8) << L("SDTL_REMARK")->AsString().toStdString();
    EXPECT_EQ(remark[0], "Packaging Item      Qty / UOM  ");
    EXPECT_EQ(remark[4], "CHOCOLATE BAR 50G");
    EXPECT_TRUE(remark[5].startsWith("1004")) << remark[5].toStdString();
    EXPECT_TRUE(remark[5].endsWith("8  PCS")) << remark[5].toStdString();
}
