#pragma once
// A sale of the demo home at 9:00 on 10 March 2026 with the purchase-with-
// purchase masters at hand: the demo offer PWP01 (a purchase of 20.00 or
// more lets the customer take magazine 1008 at 5.00, at most 2, level 1)
// and bands the tests add.
#include "support/SaleCoreFixture.h"

#include "sale/OfferList.h"

#include <QDateTime>
#include <utility>
#include <vector>

class PwpFixture : public SaleCoreFixture {
protected:
    static constexpr const char *kMagazine = "1008-1008";
    static constexpr const char *kMagazineBarcode = "9555000010081";
    static constexpr const char *kBreadBarcode = "9555000010029";

    TField *L(const char *f) { return dm->TblSalesDtl.FieldByName(f); }

    // A window end; invalid: no value stored.
    static QVariant At(const QDateTime &t) {
        return t.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QDateTime>());
    }
    static QDateTime Day(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s));
    }
    // A time of day as the back office stores it.
    static QDateTime TimeOfDay(int h, int mi, int s = 0) { return Day(2000, 1, 1, h, mi, s); }

    // A band of a code; the item rows are added apart.
    void Band(const QString &code, double from, double to, const QString &dateActive, const QDateTime &dateFrom,
              const QDateTime &dateTo, const QString &timeActive = "F", const QDateTime &timeFrom = {},
              const QDateTime &timeTo = {}) {
        App("insert into MAS_PURCHASE_AMOUNT (M_CODE, M_PRICEFROM, M_PRICETO, M_DATEACTIVE, M_DATEFROM, M_DATETO, "
            "M_TIMEACTIVE, M_TIMEFROM, M_TIMETO) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {code, from, to, dateActive, At(dateFrom), At(dateTo), timeActive, At(timeFrom), At(timeTo)});
    }
    // A band open all of 2026 from the amount on.
    void OpenBand(const QString &code, double from) {
        Band(code, from, 999999.99, "T", Day(2026, 1, 1), Day(2026, 12, 31, 23, 59, 59));
    }
    void ItemUnder(const QString &code, const QString &link, double price, double limit, const QString &level = "1") {
        App("insert into MAS_STOCK_PURC_AMT (M_CODE, M_PLULINKID, M_LEVEL, M_PRICE, M_QTY) values (?, ?, ?, ?, ?)",
            {code, link, level, price, limit});
    }

    static TOfferEntry Entry(const QString &type, const QString &link, int seq, bool reached) {
        TOfferEntry e;
        e.Type = type;
        e.PluLinkId = link;
        e.Seq = QString::number(seq);
        e.HiddenBalance = reached ? "99999" : "12.50";
        return e;
    }

    // The item found by bar code, added as the sales screen adds it.
    void AddWithCode(const QString &barcode, const QString &pwpCode, double qty = 1) {
        const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", barcode);
        ASSERT_TRUE(item && item->HasLevelPrice) << barcode.toStdString();
        dm->AddItemLine(*item, qty, "F", pwpCode, 0, 0, true, true);
    }

    // Every line as (quantity, PWP code), in order.
    std::vector<std::pair<double, QString>> Lines() {
        std::vector<std::pair<double, QString>> out;
        TDataSet &l = dm->TblSalesDtl;
        for (l.First(); !l.Eof(); l.Next())
            out.emplace_back(L("SDTL_QTY")->AsFloat(), L("SDTL_WITHPURCHASE")->AsString());
        return out;
    }

    // Goes to the line at that position (1 first).
    void GoToLine(int position) {
        dm->TblSalesDtl.First();
        for (int i = 1; i < position; ++i) dm->TblSalesDtl.Next();
    }

    // Edits the line at that position and posts it.
    template <class F>
    void EditLine(int position, F &&change) {
        GoToLine(position);
        dm->TblSalesDtl.Edit();
        change();
        dm->TblSalesDtl.Post();
    }

    // A 10 % discount of the discount master on the line at that position.
    void TenPercentOff(int position) {
        EditLine(position, [&] {
            L("SDTL_DISCTYPE")->SetAsString("DP");
            L("SDTL_DISCCODE")->SetAsString("D10");
            L("SDTL_DISCDESC")->SetAsString("10% OFF");
            L("SDTL_DISCBYPCN")->SetAsFloat(10);
        });
    }
};
