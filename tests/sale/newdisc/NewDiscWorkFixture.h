/*
 * Tests describe promotions as plain structs, and Define turns each one into rows of the
 * MAS_SALESDISC tables that the engine reads. SetUp opens an empty sale with the engine built on
 * the same sale module, so both work on one current sale number, which Trans reads. PromoRow and
 * UnitRow place working rows directly in the front database, and PromoRows and UnitRows read them
 * back as short strings for comparison. Promotions have to be defined before the engine call that
 * is to see them.
 */
#pragma once
// The sale module with the promotion engine on, on the demo till (cashier
// C01 at S01/C01, Tuesday 10 March 2026 at 9:00), an empty sale, the
// promotions of a test written into the application database and working
// rows written straight into the front POS database.
#include "support/SaleCoreFixture.h"

#include "platform/data/Database.h"
#include "sale/dm_NewSalesDisc.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <memory>
#include <vector>

// Demo water: PLU 1001, brand B01, category C01, group G01, department D01,
// ALU A1001, 1.50 at level 1.
inline const QString kWaterCode = QStringLiteral("9555000010012");

struct ItemRowDef {
    QString brand, category, group, department, alu, barcode, family;
    QString level = QStringLiteral("1");
    double qty = 0, ofQty = 0, reward = 0;
};

// The type is stored in M_STORE_GROUP; a column left blank sets no condition that a store could
// meet.
struct StoreRowDef {
    QString store, region, type;
};

// Left at its defaults, a promotion runs all day on the fixture's Tuesday, 10 March 2026, and on
// no other date. Tests use designated initializers on this struct, so the members have to keep
// their order of declaration.
struct PromoDef {
    QString code;
    QString kind = QStringLiteral("I");
    int priority = 1;
    QDate start = QDate(2026, 3, 10), end = QDate(2026, 3, 10);
    QTime timeStart = QTime(0, 0), timeEnd = QTime(23, 59, 59);
    // Define reads positions 0 to 6, so the string needs at least seven characters.
    QString weekdays = QStringLiteral("TTTTTTT"); // Sunday to Saturday
    QString customerGroup = {};
    QString reward = QStringLiteral("D");
    double rewardPrice = 0;
    QString collective = QStringLiteral("Pct");
    double collectiveAmt = 0;
    QString qualify = QStringLiteral("Q");
    double groupQty = 0, groupOfQty = 0, qualifyValue = 0;
    std::vector<ItemRowDef> items = {};
    std::vector<StoreRowDef> stores = {};
    QStringList levels = {};
};

class NewDiscWorkFixture : public SaleCoreFixture {
protected:
    // The module's switch is set before StartNextSale, so the first sale already opens with the
    // promotion engine on.
    void SetUp() override {
        Create();
        dm->NewSalesDisc = true;
        engine = std::make_unique<TdmNewSalesDisc>(*dm);
        dm->StartNextSale();
    }
    // The engine was built on *dm, so it is dropped while the sale module still exists.
    void TearDown() override { engine.reset(); }

    // Only the promotions the test defines.
    void ClearPromotions() {
        // The promotion header goes last, after the tables whose rows carry its code.
        for (const char *t : {"MAS_SALESDISC_ITEM", "MAS_SALESDISC_STORE", "MAS_SALESDISC_PRICELEVEL",
                              "MAS_SALESDISC_GROUP", "MAS_SALESDISC"})
            App(QStringLiteral("delete from ") + QString::fromLatin1(t));
    }

    void Define(const PromoDef &d) {
        // The time columns take a full date and time. Their date, 1 January 2026, plays no part: a
        // window of 8:00 to 9:00 still fits on 10 March.
        QVariantList v = {d.code,
                          d.kind,
                          "PROMO " + d.code,
                          "P" + d.code,
                          d.start,
                          d.end,
                          QDateTime(QDate(2026, 1, 1), d.timeStart),
                          QDateTime(QDate(2026, 1, 1), d.timeEnd)};
        for (int i = 0; i < 7; ++i) v << QString(d.weekdays.at(i));
        v << d.priority << d.customerGroup << d.reward << d.rewardPrice << d.collective << d.collectiveAmt;
        App("insert into MAS_SALESDISC (M_SALESDISC, M_SALESDISC_TYPE, M_DESC, M_SHORTDESC, M_DATE_START, "
            "M_DATE_END, M_TIME_START, M_TIME_END, M_YSNSUNDAY, M_YSNMONDAY, M_YSNTUESDAY, M_YSNWEDNESDAY, "
            "M_YSNTHURDAY, M_YSNFRIDAY, M_YSNSATURDAY, M_PRIORITY, M_CUSTOMER_GROUP, M_REWARD_TYPE, "
            "M_REWARD_PRICE, M_COLLECTIVE_TYPE, M_COLLECTIVE_AMT) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            v);
        // Every promotion gets exactly one group, '1', and the item rows below carry the same
        // group number.
        App("insert into MAS_SALESDISC_GROUP (M_SALESDISC, M_SALESDISC_GROUP, M_QUALIFY_TYPE, M_QUALIFY_VALUE, "
            "M_QUALIFY_QTY, M_QUALIFY_OF_QTY) values (?, '1', ?, ?, ?, ?)",
            {d.code, d.qualify, d.qualifyValue, d.groupQty, d.groupOfQty});
        // Sequence numbers follow the order of the vector, so a test sets the order of the item
        // rows by the order it lists them in.
        int seq = 0;
        for (const ItemRowDef &i : d.items)
            App("insert into MAS_SALESDISC_ITEM (M_SALESDISC, M_SALESDISC_GROUP, M_SEQ, M_BRAND, M_CATEGORY, M_GROUP, "
                "M_DEPARTMENT, M_ALU, M_BARCODE, M_FAMILY, M_PRICELEVEL, M_QUALIFY_QTY, M_QUALIFY_OF_QTY, "
                "M_REWARD_PRICE) values (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {d.code, ++seq, i.brand, i.category, i.group, i.department, i.alu, i.barcode, i.family, i.level, i.qty,
                 i.ofQty, i.reward});
        seq = 0;
        for (const StoreRowDef &s : d.stores)
            App("insert into MAS_SALESDISC_STORE (M_SALESDISC, M_SEQ, M_STORE, M_STORE_REGION, M_STORE_GROUP) "
                "values (?, ?, ?, ?, ?)",
                {d.code, ++seq, s.store, s.region, s.type});
        // Without level rows a promotion is not limited by level; listing one or more limits it to
        // those.
        for (const QString &l : d.levels)
            App("insert into MAS_SALESDISC_PRICELEVEL (M_SALESDISC, M_PRICELEVEL) values (?, ?)", {d.code, l});
    }

    // This reads the sale open at the moment of the call, so a test that goes on to another sale
    // has to keep the number first.
    int Trans() { return dm->tblSales.FieldByName("SALES_TRANSNO")->AsInteger(); }

    // Working rows as the item entry writes them.
    void PromoRow(const QString &ctr, int trans, const QString &code, const QString &link = QString(),
                  const QString &kind = "I") {
        // PM_SEQ is not given here, yet PromoRows sorts by it; the expected lists count on it
        // following the order of insertion.
        Front().ExecSQL(
            "insert into PRCS_SALESDISC (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_PLULINKID, PM_PROMCODE, "
            "PM_SALESDISCTYPE, PM_PROMTYPE, PM_BALQTY, PM_BALAMT) values ('S01', ?, ?, ?, ?, ?, 'PO', 0, 0)",
            {ctr, trans, link, code, kind});
    }
    void UnitRow(const QString &ctr, int trans, int rno, const QString &code, const QString &link) {
        Front().ExecSQL("insert into PRCS_SALESDISCDTL (PM_STORE, PM_CTRNO, PM_TRANSNO, PM_RNO, PM_PROMCODE, "
                        "PM_PLULINKID, PM_PROMTYPE, PM_QTY, PM_SELLPRICE, PM_NETPRICE) "
                        "values ('S01', ?, ?, ?, ?, ?, 'PO', 1, 1.5, 1.5)",
                        {ctr, trans, rno, code, link});
    }
    // "code/link" of the promotion rows, "code/link/rno" of the unit rows,
    // of one sale, in order.
    QStringList PromoRows(const QString &ctr, int trans) {
        // The coalesce is needed because joining a null link would make the whole string null.
        return Rows("select trim(PM_PROMCODE) || '/' || trim(coalesce(PM_PLULINKID, '')) from PRCS_SALESDISC "
                    "where PM_STORE = 'S01' and PM_CTRNO = ? and PM_TRANSNO = ? order by PM_SEQ",
                    {ctr, trans});
    }
    QStringList UnitRows(const QString &ctr, int trans) {
        return Rows("select trim(PM_PROMCODE) || '/' || trim(PM_PLULINKID) || '/' || PM_RNO from PRCS_SALESDISCDTL "
                    "where PM_STORE = 'S01' and PM_CTRNO = ? and PM_TRANSNO = ? order by PM_RNO",
                    {ctr, trans});
    }
    // Values are bound by position. A query that fails is recorded as a test failure, so the empty
    // list it returns cannot pass unnoticed as "no rows".
    QStringList Rows(const QString &sql, const QVariantList &params) {
        QStringList out;
        QSqlQuery q(Front().Connection());
        q.prepare(sql);
        for (const QVariant &p : params) q.addBindValue(p);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<TdmNewSalesDisc> engine;
};
