// The offer refresh: which with-purchase lines get their PWP price, and the
// offer prices that replace a line's own percentage discount.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "promotions/dm_FCustomer.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

// The percent discount that tells the line posting to clear the line's
// discount: an offer price now stands in its place.
constexpr double kOfferReplacesDiscount = -999;

// A field of a price record (0 the first), trimmed; empty when absent.
QString Field(const QString &record, int index) { return GetToken(record, S("|"), index).trimmed(); }
double FieldNumber(const QString &record, int index) {
    bool ok = false;
    const double v = Field(record, index).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

std::optional<Currency> TdmKELV::PwpLinePrice(const QString &pwpCode, const QString &pluLinkId, int position,
                                              Currency purchase, const QString &level) {
    if (!OfferList.Reached(S("PWP"), pluLinkId, position)) return std::nullopt;
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    TQuery &q = dmFCustomer->qrytemp;
    q.Close();
    q.SetSQL(QStringLiteral(" Select * from MAS_PURCHASE_AMOUNT  where m_Code = :code and m_PriceFrom <= :amtFrom "
                            " and m_PriceTo >= :amtTo"));
    q.ParamByName(S("code"))->SetAsString(pwpCode);
    q.ParamByName(S("amtFrom"))->SetAsFloat(purchase.ToDouble());
    q.ParamByName(S("amtTo"))->SetAsFloat(purchase.ToDouble());
    q.Open();
    const bool inBand = !q.IsEmpty();
    q.Close();
    if (!inBand) return std::nullopt;
    const std::optional<TPwpItem> item = ReadPwpItem(pwpCode, pluLinkId, level);
    if (!item) return std::nullopt;
    return item->price;
}

void TdmKELV::PutLevelPriceOnLine(const QString &record) {
    TblSalesDtl.FieldByName(S("SDTL_SELLPRICE"))->SetAsFloat(FieldNumber(record, 0));
    TblSalesDtl.FieldByName(S("SDTL_DISCBYPCN"))->SetAsFloat(FieldNumber(record, 1));
    PutOfferOnLine(TblSalesDtl, record);
}

void TdmKELV::RefreshPeriodOffers() {
    if (NewSalesDisc || !TblSalesDtl.Active() || TblSalesDtl.IsEmpty()) return;
    TDataSet &lines = TblSalesDtl;
    auto l = [&](const char *f) { return lines.FieldByName(S(f)); };

    // The grid neither repaints nor follows the walk; its row-change handler
    // is held back, and the line that was current is current again, also
    // when a query or a post fails half-way (a half-edited line is dropped).
    struct Walk {
        TDataSet &ds;
        TDataSetNotifyEvent afterScroll;
        TBookmark at;
        explicit Walk(TDataSet &d) : ds(d), afterScroll(std::move(d.AfterScroll)), at(d.GetBookmark()) {
            ds.AfterScroll = nullptr;
            ds.DisableControls();
        }
        ~Walk() {
            try {
                if (ds.State() == TDataSetState::dsEdit) ds.Cancel();
                if (at && ds.BookmarkValid(at)) ds.GotoBookmark(at);
            } catch (const std::exception &) {
                // The error that ended the walk is on its way.
            }
            ds.EnableControls();
            ds.AfterScroll = std::move(afterScroll);
        }
        Walk(const Walk &) = delete;
        Walk &operator=(const Walk &) = delete;
    } walk(lines);

    const QString level = tblSales.FieldByName(S("SALES_PRICELVL"))->AsString();

    // What the customer buys outside the offers decides the band.
    Currency purchase;
    for (lines.First(); !lines.Eof(); lines.Next())
        if (l("SDTL_WITHPURCHASE")->AsString().trimmed().isEmpty())
            purchase += Rounded(l("SDTL_NETPRICE")->AsCurrency());

    int position = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        ++position;
        const QString code = l("SDTL_WITHPURCHASE")->AsString().trimmed();
        const QString link = l("SDTL_PLULINKID")->AsString();
        if (!code.isEmpty()) {
            const std::optional<Currency> price = PwpLinePrice(code, link, position, purchase, level);
            if (price) {
                lines.Edit();
                l("SDTL_UPDATE")->SetAsString(S("F"));
                l("SDTL_SELLPRICE")->SetAsCurrency(*price);
                if (Settings.PromotionPriorityOffer == 2 && l("SDTL_DISCBYPCN")->AsFloat() > 0)
                    l("SDTL_DISCBYPCN")->SetAsFloat(kOfferReplacesDiscount);
            } else {
                const bool reprice = l("SDTL_DISCBYPCN")->AsFloat() == 0;
                // The lookup moves the item queries only; the line stays put.
                if (reprice) FindItemWithPrices(S("M_PLULINKID"), link);
                lines.Edit();
                l("SDTL_UPDATE")->SetAsString(S("T"));
                if (reprice) PutLevelPriceOnLine(LevelPriceText);
            }
            lines.Post();
        } else if (l("SDTL_MIXMATCH")->AsString() == QLatin1String("T") && l("SDTL_DISCBYPCN")->AsFloat() > 0 &&
                   OfferList.Reached(S("MNM"), link, position)) {
            lines.Edit();
            l("SDTL_DISCBYPCN")->SetAsFloat(kOfferReplacesDiscount);
            lines.Post();
        }
    }
}
