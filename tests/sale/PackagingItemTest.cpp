// Packaging items on the sale: the demo's phone gift hamper (1017, bar code
// 9555000010173) holds a jar of coffee (1003), two chocolate bars (1004) and
// a serial-numbered mobile phone (1013). Sold, its sub-items become the
// line's listing, its sub-details and, with online stock, its component
// stock rows, which the sale's write stores and a void takes away again.
#include "support/SaleCoreFixture.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "shell/u_SysUtil.h"

#include <QSqlQuery>

namespace {

const QString kHamper = QStringLiteral("9555000010173");
const QString kWater = QStringLiteral("9555000010012");

// The screen's serial-number entry: records each call and, when it is to
// confirm, types the numbers given into the line's rows as the cashier would.
class SerialEntryViews : public TestSaleViews {
public:
    struct Call {
        QString lineKey, desc, code, type;
    };
    std::vector<Call> calls;
    QStringList numbers; // typed in unit order; empty: the entry is cancelled
    bool EnterSerialNumbers(const QString &lineKey, const QString &desc, const QString &code,
                            const QString &type) override {
        calls.push_back({lineKey, desc, code, type});
        if (numbers.isEmpty()) return false;
        TDatabase &db = *TDatabase::FindByAlias(QStringLiteral("DBData"));
        for (int i = 0; i < numbers.size(); ++i)
            db.ExecSQL(QStringLiteral("update POS_SUBDTL set SD_SN = ? where SD_DTLLINK = ? and SD_TYPE = 'SNI' "
                                      "and SD_SNSEQNO = ?"),
                       {numbers[i], lineKey, i + 1});
        return true;
    }
};

} // namespace

class PackagingItem : public SaleCoreFixture {
protected:
    // The module with online stock on (or off) and the receipt settings the
    // listing is laid out by.
    TdmKELV &Begin(bool onlineStock = true, int maxPackaging = 50) {
        auto &kelv = *SysSettings().Paths.KelvIniFile;
        kelv.WriteString("STOCK", "USE ONLINE STOCK", onlineStock ? "1" : "0");
        kelv.WriteString("STOCK", "MAX PACKAGING ITEM", QString::number(maxPackaging));
        TdmKELV &m = Create();
        serialViews.Attach(m);
        m.StartNextSale();
        m.PrintPackagingItemOnReceipt = true;
        m.Settings.DefaultCode = 1;
        m.Settings.ReceiptLengthItemCode = 15;
        m.Settings.ReceiptLengthQty = 7;
        m.ItemDescField = 0;
        SysSettings().Receipt.ReceiptPrintCode = QStringLiteral("0,sdtl_PLUNo,PLU CODE,M_PLUCODE_1");
        SysSettings().Formats.QtyPicture = QStringLiteral("#0");
        return m;
    }

    TField *L(const char *f) { return dm->TblSalesDtl.FieldByName(f); }
    QString Key() { return L("SDTL_DTLLINK")->AsString(); }
    QStringList Remark() { return L("SDTL_REMARK")->AsString().split(QLatin1Char('\n')); }

    // The line's sub-details as "type hm/sn link hmqty/totqty sn", in order.
    QStringList SubRows(const QString &key) {
        QStringList rows;
        QSqlQuery q(Front().Connection());
        q.prepare("select trim(SD_TYPE), SD_HMSEQNO, SD_SNSEQNO, trim(coalesce(SD_HMPLULINKID, '')), SD_HMQTY, "
                  "SD_TOTQTY, trim(coalesce(SD_SN, '')) from POS_SUBDTL where SD_DTLLINK = ? "
                  "order by SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO");
        q.addBindValue(key);
        EXPECT_TRUE(q.exec());
        while (q.next())
            rows << QStringLiteral("%1 %2/%3 %4 %5/%6 %7")
                        .arg(q.value(0).toString())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toInt())
                        .arg(q.value(3).toString())
                        .arg(q.value(4).toDouble())
                        .arg(q.value(5).toDouble())
                        .arg(q.value(6).toString())
                        .trimmed();
        return rows;
    }

    // Component row j of line r of the sale's online-stock rows.
    QStringList Comp(int r, int j) {
        QStringList cols;
        for (int k = 0; k < TOnlineStkArray::kColumns; ++k) cols << dm->OnlineStk.Comp(r, j, k);
        return cols;
    }

    SerialEntryViews serialViews;
};

// The listing of the hamper at a quantity of two: each sub-item's short
// description, then its PLU code in 15 columns, its quantity times the
// line's in 7 and its unit.
const QStringList kListingOfTwo = {
    "Packaging Item      Qty / UOM  ",
    "-------------------------------",
    "COFFEE POWDER 200G",
    "1003                 2  JAR",
    "CHOCOLATE BAR 50G",
    "1004                 4  PCS",
    "MOBILE PHONE",
    "1013                 2  PCS",
};

TEST_F(PackagingItem, OnlyHampersAndComponentItemsHaveSubItems) {
    TdmKELV &m = Begin();
    for (const auto &[type, has] : std::vector<std::pair<QString, bool>>{
             {"HM", true}, {"CP", true}, {" CP ", true}, {"SI", false}, {"NM", false}, {"M", false}, {"HM,CP", false}})
        EXPECT_EQ(m.IsPackagingItem(type), has) << type.toStdString();
    // No type given: that of the item looked up last.
    ASSERT_TRUE(m.FindItemWithPrices("M_BARCODE", kHamper));
    EXPECT_TRUE(m.IsPackagingItem(QString()));
    ASSERT_TRUE(m.FindItemWithPrices("M_BARCODE", kWater));
    EXPECT_FALSE(m.IsPackagingItem(QString()));
}

TEST_F(PackagingItem, RingingUpAHamperListsItsSubItemsAndWritesThemAsComponents) {
    Begin();
    Sell(kHamper, 2);
    ASSERT_EQ(dm->TblSalesDtl.RecordCount(), 1);
    EXPECT_EQ(L("SDTL_ITEMTYPE")->AsString(), "HM");
    EXPECT_EQ(Remark(), kListingOfTwo);

    const QString key = Key();
    EXPECT_EQ(key, "S01-C01-" + QStringLiteral("%1").arg(L("SDTL_TRANSNO")->AsInteger(), 10, 10, QLatin1Char('0')) +
                       "-000001");
    EXPECT_EQ(SubRows(key), (QStringList{"HMI 1/0 1003-1003 1/2", "HMI 2/0 1004-1004 2/4", "HMI 3/0 1013-1013 1/2",
                                         "SNI 3/1 1013-1013 1/1", "SNI 3/2 1013-1013 1/1"}));

    const QString trans = L("SDTL_TRANSNO")->AsString();
    EXPECT_EQ(Comp(1, 1), (QStringList{"S01", "C01", trans, "1", "1003-1003", "1003", "1003", "HMI", "NM", "2", "0",
                                       "F", "0", "0", "03/10/2026", "0"}));
    EXPECT_EQ(Comp(1, 2)[4], "1004-1004");
    EXPECT_EQ(Comp(1, 2)[9], "4");
    EXPECT_EQ(Comp(1, 3)[4], "1013-1013");
    EXPECT_EQ(Comp(1, 3)[9], "2");
    EXPECT_TRUE(dm->OnlineStk.Comp(1, 4, 0).isEmpty());
    EXPECT_EQ(dm->OnlineStk.Line(1, 7), "HM");

    // The phone's numbers are asked for once, for the hamper line.
    ASSERT_EQ(serialViews.calls.size(), 1u);
    EXPECT_EQ(serialViews.calls[0].lineKey, key);
    EXPECT_EQ(serialViews.calls[0].desc, "PHONE GIFT HAMPER");
    EXPECT_EQ(serialViews.calls[0].code, kHamper);
    EXPECT_EQ(serialViews.calls[0].type, "HMI");
}

TEST_F(PackagingItem, AQuantityChangeListsAndWritesTheSubItemsAgain) {
    Begin();
    Sell(kHamper, 2);
    dm->TblSalesDtl.Edit();
    L("SDTL_QTY")->SetAsFloat(1);
    dm->TblSalesDtl.Post();
    const QStringList remark = Remark();
    ASSERT_EQ(remark.size(), 8);
    EXPECT_EQ(remark[3], "1003                 1  JAR");
    EXPECT_EQ(remark[5], "1004                 2  PCS");
    EXPECT_EQ(SubRows(Key()), (QStringList{"HMI 1/0 1003-1003 1/1", "HMI 2/0 1004-1004 2/2", "HMI 3/0 1013-1013 1/1",
                                           "SNI 3/1 1013-1013 1/1"}))
        << "the unit beyond the new quantity has no number to take";
    EXPECT_EQ(Comp(1, 2)[9], "2");
    EXPECT_EQ(serialViews.calls.size(), 2u);
}

TEST_F(PackagingItem, TheSalesWriteStoresTheComponentStockRows) {
    Begin();
    Sell(kWater, 1);
    Sell(kHamper, 2);
    const int trans = dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    Pay(dm->tblSales.FieldByName("SALES_NETSALES")->AsFloat());
    EXPECT_EQ(Conclude(), trans);

    const QString buff =
        Front()
            .SelectValue("select SALES_ONLINEBUFF from POS_SALES where SALES_STORE = 'S01' and SALES_CTRNO = 'C01' "
                         "and SALES_TRANSNO = ?",
                         {trans})
            .toString();
    const QStringList rows = buff.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5) << buff.toStdString();
    const QString t = QString::number(trans);
    EXPECT_TRUE(rows[0].startsWith("1^0^0^0^S01^C01^" + t + "^1^1001-1001^")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("2^0^0^0^S01^C01^" + t + "^2^1017-1017^1017^1017^HM^")) << rows[1].toStdString();
    EXPECT_EQ(rows[2], "2^16^1^0^S01^C01^" + t + "^2^1003-1003^1003^1003^HMI^NM^2^0^F^0^0^03/10/2026^0");
    EXPECT_EQ(rows[3], "2^16^2^0^S01^C01^" + t + "^2^1004-1004^1004^1004^HMI^NM^4^0^F^0^0^03/10/2026^0");
    EXPECT_EQ(rows[4], "2^16^3^0^S01^C01^" + t + "^2^1013-1013^1013^1013^HMI^NM^2^0^F^0^0^03/10/2026^0");

    // The stored rows carry the sale's receipt number now.
    const int rcpt = Front()
                         .SelectValue("select SALES_RCPTNO from POS_SALES where SALES_STORE = 'S01' and "
                                      "SALES_CTRNO = 'C01' and SALES_TRANSNO = ?",
                                      {trans})
                         .toInt();
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_TRANSNO = ? and SD_RCPTNO = ?", {trans, rcpt}), 5);
}

TEST_F(PackagingItem, VoidingTheHamperLineTakesItsComponentsAway) {
    Begin();
    Sell(kHamper, 1);
    const QString hamperKey = Key();
    Sell(kWater, 1);
    ASSERT_EQ(SubRows(hamperKey).size(), 4);
    ASSERT_TRUE(dm->TblSalesDtl.Locate("SDTL_SEQNO", 1));
    dm->TblSalesDtl.Delete();

    EXPECT_TRUE(SubRows(hamperKey).isEmpty());
    EXPECT_TRUE(dm->OnlineStk.Comp(1, 1, 0).isEmpty());
    EXPECT_EQ(dm->OnlineStk.Line(1, 0), "DELETE");
    QStringList lines;
    dm->GetOnlineStkLines(dm->tblSales.FieldByName("SALES_TRANSNO")->AsString(), 2, lines);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("2^0^0^0^")) << lines[0].toStdString();
}

TEST_F(PackagingItem, ConfirmedSerialNumbersOfAComponentJoinTheListing) {
    Begin();
    serialViews.numbers = {"PH0001", "PH0002"};
    Sell(kHamper, 2);
    // Now the listing of the line's sub-details: the sub-items as they were
    // written (by their full descriptions), each unit's number after its
    // sub-item.
    EXPECT_EQ(Remark(), (QStringList{"Packaging Item      Qty / UOM  ", "-------------------------------",
                                     "INSTANT COFFEE POWDER 200G", "1003                 2  JAR",
                                     "MILK CHOCOLATE BAR 50G", "1004                 4  PCS", "MOBILE PHONE 128GB",
                                     "1013                 2  PCS", "S/N:PH0001", "S/N:PH0002"}));
    EXPECT_EQ(SubRows(Key()).mid(3), (QStringList{"SNI 3/1 1013-1013 1/1 PH0001", "SNI 3/2 1013-1013 1/1 PH0002"}));

    // The numbers are the phone's, not the hamper's: they pass the stock
    // check and are sold as the phone's when the sale is concluded.
    const int trans = dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger();
    EXPECT_TRUE(dm->ValidateSerialNos("S01", "C01", "T", trans));
    dm->UpdateSerialNoStatus("S01", "C01", "NM", trans);
    TDatabase &stock = *TDatabase::FindByAlias("dbGavStk");
    for (const char *sn : {"PH0001", "PH0002"})
        EXPECT_EQ(stock
                      .SelectValue("select S_STATUS from STK_MOVEMENT_SN where S_STORE = 'S01' and S_PLULINKID = "
                                   "'1013-1013' and S_SN = ?",
                                   {QString::fromLatin1(sn)})
                      .toString(),
                  "T")
            << sn;
}

TEST_F(PackagingItem, AHamperWithMoreSubItemsThanALineHoldsIsRefused) {
    Begin(true, 2);
    EXPECT_THROW(Sell(kHamper, 1), EAbort);
    EXPECT_EQ(script.LastText(),
              "Not Enough Memory Allocation For Packaging Items !\nPlease Enlarge The Size On POS Setup !");
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 0);
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL"), 0);
    EXPECT_TRUE(dm->OnlineStk.Comp(1, 1, 0).isEmpty());
    EXPECT_TRUE(serialViews.calls.empty());
}

TEST_F(PackagingItem, WithoutOnlineStockTheSubItemsAreListedAndKeptWithoutStockRows) {
    Begin(false);
    Sell(kHamper, 2);
    EXPECT_EQ(Remark(), kListingOfTwo);
    EXPECT_EQ(SubRows(Key()).size(), 5);
    EXPECT_TRUE(dm->OnlineStk.Comp(1, 1, 0).isEmpty());
    EXPECT_TRUE(serialViews.calls.empty()) << "serial numbers are kept with online stock only";
}
