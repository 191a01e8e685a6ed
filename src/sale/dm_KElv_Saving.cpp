// What the customer saved on the sale, for the line the receipts print below
// the items: money discounts, purchase-with-purchase and mix-and-match lines
// against their regular prices, quantity-discount and quantity-price lines.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace {

bool Is(const QString &v, const char *text) { return v == QLatin1String(text); }
const QString kCrLf = QStringLiteral("\r\n");

// A line's quantity change handler off for a scope, back at its end, also
// after an error: walking the lines must not run it.
class DetachedChange {
public:
    // Accepts a null field, as FindField may give one: nothing is then saved here and the
    // destructor has nothing to put back.
    explicit DetachedChange(TField *f) : m_field(f), m_saved(f ? f->OnChange : decltype(f->OnChange)()) {
        if (m_field) m_field->OnChange = nullptr;
    }
    ~DetachedChange() {
        if (m_field) m_field->OnChange = m_saved;
    }
    // A copy would put the handler back when the first of the two ends, while the other still
    // relies on it being off.
    DetachedChange(const DetachedChange &) = delete;
    DetachedChange &operator=(const DetachedChange &) = delete;

private:
    TField *m_field;
    decltype(TField::OnChange) m_saved;
};

} // namespace

// Gives 0 when the database alias is unknown, when no row matches and when the price is null, so
// the caller cannot tell these from a price of zero.
double TdmKELV::GetStockLevelPrice(const QString &pluLinkId, const QString &level) {
    TDatabase *db = TDatabase::FindByAlias(QStringLiteral("dbGavApp"));
    if (!db) return 0;
    if (!db->Connected()) db->Open();
    const QVariant price =
        db->SelectValue(QStringLiteral("Select M_PRICE from MAS_STOCK_PRICE Where M_PLULINKID = ? and M_LEVEL = ?"),
                        {pluLinkId, level});
    return price.isNull() ? 0 : price.toDouble();
}

// Each line adds to one sum at most, because the tests form one chain: with-purchase first, then
// mix-and-match, then QD, then QP. The header discount counts even when the lines dataset is
// closed.
double TdmKELV::CalcTotalSaving() {
    Currency discount = tblSales.FieldByName(S("SALES_SUMDISCBYMNY"))->AsCurrency();
    Currency pwp, mixMatch, quantity;
    if (TblSalesDtl.Active()) {
        const QString level = tblSales.FieldByName(S("SALES_PRICELVL"))->AsString();
        auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
        // Declared before the controls guard and so destroyed after it: the handler is still off
        // while that guard ends.
        DetachedChange quietQty(TblSalesDtl.FindField(S("SDTL_QTY")));
        TDisabledControls quiet(TblSalesDtl, true);
        int position = 0;
        for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
            // Counts lines from 1 in dataset order. OfferRegularPrice takes it along with the
            // link, so it must advance for lines of other kinds too.
            ++position;
            const QString link = l("SDTL_PLULINKID")->AsString();
            const double qty = l("SDTL_QTY")->AsFloat();
            const double sell = l("SDTL_SELLPRICE")->AsFloat();
            const QString type = l("SDTL_DISCTYPE")->AsString();
            if (!l("SDTL_WITHPURCHASE")->AsString().trimmed().isEmpty()) {
                if (NewSalesDisc) {
                    if (const auto regular = Promotions().EngineRegularPrice(l("SDTL_SURVEY4")->AsString(), link,
                                                                             l("SDTL_SURVEY5")->AsString()))
                        pwp += Currency::FromDouble(*regular - sell);
                } else {
                    // With a regular price of 10.00, a selling price of 7.00 and a quantity of 2,
                    // the line saves 20.00 - 14.00 = 6.00. Without a regular price it adds
                    // nothing.
                    if (const auto regular = Promotions().OfferRegularPrice(S("PWP"), link, position))
                        pwp += Currency::FromDouble(*regular * qty - sell * qty);
                }
            } else if (Is(l("SDTL_MIXMATCH")->AsString(), "T")) {
                if (const auto regular = Promotions().OfferRegularPrice(S("MNM"), link, position))
                    mixMatch += Currency::FromDouble(*regular * qty - sell * qty);
            } else if (Is(type, "QD") && Is(l("SDTL_ITEMTYPE")->AsString(), "SI")) {
                // The sign is dropped, so a net price of -5.00 adds 5.00.
                quantity += Currency::FromDouble(std::fabs(l("SDTL_NETPRICE")->AsFloat()));
            } else if (Is(type, "QP")) {
                // Three pieces at a level price of 5.00, sold for 12.00 net, save 15.00 - 12.00 =
                // 3.00.
                quantity +=
                    Currency::FromDouble(qty * GetStockLevelPrice(link, level)) - l("SDTL_NETPRICE")->AsCurrency();
            }
        }
    }
    return (discount + pwp + mixMatch + quantity).ToDouble();
}

QString TdmKELV::ComposeTotalSavingLine() {
    if (!Settings.PrintTotalSaving) return QString();
    const double saving = CalcTotalSaving();
    // A zero or negative total prints nothing, so the receipt has no gap for it.
    if (!(Currency::FromDouble(saving) > Currency())) return QString();
    const QString symbol = KelvString(QStringLiteral("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), QString());
    return Spaces(40) + kCrLf +
           PadCenter(S("** ") + Settings.TotalSaving + S(" ") + ReceiptFigure(symbol + S(" "), saving) + S(" **"), 40) +
           kCrLf;
}
