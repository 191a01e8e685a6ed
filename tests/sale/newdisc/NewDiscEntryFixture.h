/*
 * Seeds six items and four promotions, opens an empty sale with a promotion engine on it, and
 * gives the tests one way to key entries and several ways to read the result. The master rows are
 * written before the data module is created and the sale started; the engine comes last. Enter
 * passes an entry to the engine; Lines then copies the sale lines from the dataset, while UnitRows
 * and PromotionRows query the working tables. A promotion line and its unit row meet through
 * SDTL_SURVEY5 and PM_RNO.
 */
#pragma once
// The promotion engine on the demo till (cashier C01 at S01/C01, Tuesday
// 10 March 2026, 9:00) with an empty sale, and the items and promotions of
// the entry tests written into the application database by the fixture
// itself (codes 77xx and promotions 00000090xx, apart from any demo rows).
#include "HeaderEqualsLines.h"
#include "support/SaleCoreFixture.h"

#include "platform/data/Database.h"
#include "sale/dm_NewSalesDisc.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QStringList>
#include <memory>
#include <vector>

// Entry codes (bar codes) of the fixture's items.
inline const QString kSoap = QStringLiteral("77010");   // 4.00, taxed, in "3 for 10.00"
inline const QString kPen = QStringLiteral("77020");    // 2.00, in no promotion
inline const QString kCheese = QStringLiteral("77030"); // 5.00 a unit, price-coded, in "10 % off"
inline const QString kApple = QStringLiteral("77040");  // 8.00 a kilo, weight-coded (1000 g), in "10 % off"
inline const QString kMug = QStringLiteral("77050");    // 6.00, kind "O": 3 for 10.00
inline const QString kCup = QStringLiteral("77060");    // 3.00, kind "O" row without qualifying quantity
inline const QString kSoapPromo = QStringLiteral("0000009001");
inline const QString kCodedPromo = QStringLiteral("0000009002");
inline const QString kMugPromo = QStringLiteral("0000009003");
inline const QString kCupPromo = QStringLiteral("0000009004");

class NewDiscEntryFixture : public SaleCoreFixture {
protected:
    // The promotion tables are emptied with MAS_SALESDISC last, after the rows that carry its
    // codes.
    void SetUp() override {
        // Only the fixture's promotions run.
        for (const char *t : {"MAS_SALESDISC_ITEM", "MAS_SALESDISC_GROUP", "MAS_SALESDISC_STORE",
                              "MAS_SALESDISC_PRICELEVEL", "MAS_SALESDISC"})
            App(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // The cost of 1.00 stays below the promotion's unit price, 10.00 / 3 = 3.33. A test that
        // raises it to 3.50 gets the soap sold as a plain item.
        AddItem("7701", kSoap, "NM", "PROMO SOAP", 4.00, 1.00, "T", "PCS");
        AddItem("7702", kPen, "NM", "PLAIN PEN", 2.00, 0.50, "F", "PCS");
        AddItem("7703", kCheese, "PP", "CHEESE BY PRICE", 5.00, 1.00, "F", "PCS");
        AddItem("7704", kApple, "PW", "APPLES BY WEIGHT", 8.00, 2.00, "F", "KGX");
        AddItem("7705", kMug, "NM", "GIFT MUG", 6.00, 1.00, "F", "PCS");
        AddItem("7706", kCup, "NM", "TEA CUP", 3.00, 1.00, "F", "PCS");
        // Turns label grams into the priced unit: 1500 / 1000 = 1.5 kilos at 8.00 gives 12.00.
        // Without this row a weight-coded entry of the apples is refused.
        App("insert into MAS_MEASUREMENT_LINK (M_CODE, M_DESC, M_QTY) values ('KGX', 'KILO IN GRAMS', 1000)");

        Promotion(kSoapPromo, "I", "P", 10.00, "", 0, "Q", 3);
        ItemRow(kSoapPromo, 1, "7701");
        // A qualifying quantity of 1 lets a single coded line earn the 10 %: 12.50 on the label
        // gives 1.25 off.
        Promotion(kCodedPromo, "I", "D", 0, "PCT", 10, "Q", 1);
        ItemRow(kCodedPromo, 1, "7703");
        ItemRow(kCodedPromo, 2, "7704");
        // For kind "O" the header price and the group quantity stay 0; the engine takes both from
        // the item row, here 3 and 10.00.
        Promotion(kMugPromo, "O", "P", 0, "", 0, "Q", 0);
        ItemRow(kMugPromo, 1, "7705", 3, 10.00);
        Promotion(kCupPromo, "O", "P", 0, "", 0, "Q", 0);
        // With quantity 0 the reward price of 5.00 has no effect: cups are sold at 3.00 and no
        // working rows are written.
        ItemRow(kCupPromo, 1, "7706", 0, 5.00);

        Create();
        TdmKELV::RebuildTaxIni();
        // The fixture's items have no stock rows; selling them is allowed.
        dm->Settings.ItemIndicatorBelowStock = false;
        dm->StartNextSale();
        engine = std::make_unique<TdmNewSalesDisc>(*dm);
        engine->PluWithPrice = engine->PluWithWeight = true;
        // A coded entry is five digits of entry code and five of value: 7703001250 is item 77030
        // at 12.50, 7704001500 is item 77040 at 1500 g.
        SysSettings().CodeLengths.PriceCodePluLength = 5;
        SysSettings().CodeLengths.PriceCodePriceLength = 5;
        SysSettings().CodeLengths.WeightCodePluLength = 5;
        SysSettings().CodeLengths.WeightCodeWeightLength = 5;
    }
    void TearDown() override {
        engine.reset();
        SysSettings().CodeLengths.PriceCodePluLength = SysSettings().CodeLengths.PriceCodePriceLength =
            SysSettings().CodeLengths.WeightCodePluLength = SysSettings().CodeLengths.WeightCodeWeightLength = 0;
        // TaxMode is static and would otherwise carry over into the next test.
        TdmFCustomer::TaxMode = 0;
    }

    void AddItem(const char *plu, const QString &barcode, const char *type, const char *desc, double price, double cost,
                 const char *tax, const char *pack) {
        // The link, such as "7701-7701", ties the price row to the item and is the key the unit
        // rows store.
        const QString link = QString::fromLatin1(plu) + "-" + QString::fromLatin1(plu);
        App("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_LINKCODE, M_TYPE, M_SHORTDESC, "
            "M_DESC, M_GROUP, M_DEPARTMENT, M_CATEGORY, M_BRAND, M_STATUS, M_DISCOUNT, M_BELOWCOST, "
            "M_GST_CODE_OUTPUT, M_TAX1, M_UNITCOST, M_STOCKPACK, M_SALEUNIT, M_QTY_PER_RCPT, M_CONS_FLAG) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, 'G77', 'D77', 'C77', 'B77', '00000000000000000000', 'T', 'F', ?, ?, ?, "
            "?, 1, 0, 'F')",
            {link, plu, barcode, "A" + QString::fromLatin1(plu), plu, type, desc, desc,
             QString::fromLatin1(*tax == 'T' ? "SR" : "ZR"), tax, cost, pack});
        // Level '1' is the level the promotion rows record. Deleting this row makes a price-coded
        // entry fail with "Price Level Not Found !".
        App("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PLUCODE, M_LINKCODE, M_PRICE, "
            "M_MIX_MATCH) values (?, '1', 1, 1, ?, ?, ?, 'N')",
            {link, plu, plu, price});
    }
    // The promotion runs on each weekday from 1 to 10 March 2026. The till's date is the last
    // valid day, so moving the clock one day on ends it.
    void Promotion(const QString &code, const char *kind, const char *reward, double rewardPrice,
                   const char *collective, double collectiveAmt, const char *qualify, double qualifyQty) {
        App("insert into MAS_SALESDISC (M_SALESDISC, M_SALESDISC_TYPE, M_DESC, M_SHORTDESC, M_DATE_START, "
            "M_DATE_END, M_TIME_START, M_TIME_END, M_YSNSUNDAY, M_YSNMONDAY, M_YSNTUESDAY, M_YSNWEDNESDAY, "
            "M_YSNTHURDAY, M_YSNFRIDAY, M_YSNSATURDAY, M_PRIORITY, M_REWARD_TYPE, M_REWARD_PRICE, "
            "M_COLLECTIVE_TYPE, M_COLLECTIVE_AMT) values (?, ?, ?, ?, '2026-03-01', '2026-03-10', "
            "'2026-03-01 00:00:00', '2026-03-01 23:59:59', 'T', 'T', 'T', 'T', 'T', 'T', 'T', 0, ?, ?, ?, ?)",
            {code, kind, "PROMOTION " + code, "PROMO " + code.right(4), reward, rewardPrice, collective,
             collectiveAmt});
        App("insert into MAS_SALESDISC_GROUP (M_SALESDISC, M_QUALIFY_TYPE, M_QUALIFY_VALUE, M_QUALIFY_QTY, "
            "M_QUALIFY_OF_QTY) values (?, ?, 0, ?, 0)",
            {code, qualify, qualifyQty});
    }
    // Leave qty and rewardPrice at 0 when the header and group hold the terms; kind "O" rows pass
    // their own.
    void ItemRow(const QString &code, int seq, const char *plu, double qty = 0, double rewardPrice = 0) {
        App("insert into MAS_SALESDISC_ITEM (M_SALESDISC, M_SEQ, M_FAMILY, M_PRICELEVEL, M_QUALIFY_QTY, "
            "M_REWARD_PRICE) values (?, ?, ?, ?, ?, ?)",
            {code, seq, plu, SysUtil->DefaultPriceLevel, qty, rewardPrice});
    }

    // The sale emptied of its lines and working rows, for the next case.
    void ClearSale() {
        TDataSet &l = dm->TblSalesDtl;
        // Deleting from the front until nothing is left needs no cursor kept across deletions.
        while (!l.IsEmpty()) {
            l.First();
            l.Delete();
        }
        // The sale keeps its transaction number, so its working rows must go too, or the next case
        // would find them.
        const QVariantList keys{engine->SaleStore(), engine->SaleCtrNo(), engine->SaleTransNo()};
        for (const char *t : {"PRCS_SALESDISCDTL", "PRCS_SALESDISC"})
            Front().ExecSQL(QStringLiteral("delete from ") + QString::fromLatin1(t) +
                                " where PM_STORE = ? and PM_CTRNO = ? and PM_TRANSNO = ?",
                            keys);
    }

    // The sales screen's hand-over: the code after a "*" that is not first.
    void Enter(const QString &entry) {
        // "3*77010" gives the code "77010" plus the whole entry. With no star (-1) or a leading
        // one (0), the entry itself is the code.
        const qsizetype star = entry.indexOf('*');
        engine->addItem_New(star > 0 ? entry.mid(star + 1) : entry, entry);
    }

    struct Line {
        QString plu;
        double qty, sellPrice, net, discount;
        // Kept as QVariant so that null, which marks a line sold without a promotion, differs from
        // 0. Promotion lines hold the promotion number (9001 for "0000009001") and the unit's row
        // number.
        QVariant survey4, survey5;
        QString discCode, withPurchase;
    };
    // Leaves the dataset's cursor at the end, so position it again before editing a line.
    std::vector<Line> Lines() {
        std::vector<Line> v;
        TDataSet &l = dm->TblSalesDtl;
        auto f = [&](const char *name) { return l.FieldByName(name); };
        for (l.First(); !l.Eof(); l.Next())
            v.push_back({f("SDTL_PLUNO")->AsString(), f("SDTL_QTY")->AsFloat(),
                         f("SDTL_SELLPRICE")->AsCurrency().ToDouble(), f("SDTL_NETPRICE")->AsCurrency().ToDouble(),
                         f("SDTL_DISCBYMNY")->AsCurrency().ToDouble(), f("SDTL_SURVEY4")->Value(),
                         f("SDTL_SURVEY5")->Value(), f("SDTL_DISCCODE")->AsString(),
                         f("SDTL_WITHPURCHASE")->AsString()});
        return v;
    }

    struct UnitRow {
        int rno;
        QString code, link, type;
        double qty, sell, net;
        // "T" or "F" on price- and weight-coded entries, empty on units entered by plain code.
        QString pluPrice, pluWeight;
    };
    std::vector<UnitRow> UnitRows() {
        std::vector<UnitRow> v;
        QSqlQuery q(Front().Connection());
        q.prepare("select PM_RNO, PM_PROMCODE, PM_PLULINKID, PM_PROMTYPE, PM_QTY, PM_SELLPRICE, PM_NETPRICE, "
                  "PM_PLUPRICE, PM_PLUWEIGHT from PRCS_SALESDISCDTL where PM_STORE = ? and PM_CTRNO = ? and "
                  "PM_TRANSNO = ? order by PM_RNO");
        q.addBindValue(engine->SaleStore());
        q.addBindValue(engine->SaleCtrNo());
        q.addBindValue(engine->SaleTransNo());
        // A failed query is reported here and yields an empty list; ASSERT_TRUE cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(q.exec());
        while (q.next())
            v.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toString(),
                         q.value(8).toString()});
        return v;
    }
    // Gives 1 however many units have joined a kind "I" promotion, and 0 when the entry was sold
    // without it.
    int PromotionRows(const QString &code) {
        return Count("select count(*) from PRCS_SALESDISC where PM_STORE = ? and PM_CTRNO = ? and PM_TRANSNO = ? "
                     "and PM_PROMCODE = ?",
                     {engine->SaleStore(), engine->SaleCtrNo(), engine->SaleTransNo(), code});
    }

    // The leading :: is needed because this member hides the free function of the same name.
    void ExpectHeaderEqualsLines() { ::ExpectHeaderEqualsLines(*dm); }

    std::unique_ptr<TdmNewSalesDisc> engine;
};
