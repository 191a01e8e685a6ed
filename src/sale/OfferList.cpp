#include "sale/OfferList.h"

#include "sale/dm_KElv.h"

TOfferList::TOfferList(TdmKELV &sale) : m_sale(sale) {}

void TOfferList::Clear() {
    Entries.clear();
    if (Changed) Changed();
}

void TOfferList::ShowItemOffers() {}
void TOfferList::RecalcOfferBalance() {}
void TOfferList::SortOfferList() {}

void TOfferList::RemoveOffer(const QString &pluLinkId, const QString &type) {
    for (int i = 0; i < Entries.size(); ++i)
        if (Entries[i].PluLinkId == pluLinkId && Entries[i].Type == type) {
            Entries.removeAt(i);
            if (Changed) Changed();
            return;
        }
}

QString TOfferList::CheckBestOffer(const QString &kind, const QString &, int, bool, double, double, const QString &,
                                   const QString &) {
    return kind == QLatin1String("MNM_PWP") ? QStringLiteral("MNM") : kind;
}

double TOfferList::ApplyPwpToMixMatchQty(const QString &, double qty) { return qty; }

int TOfferList::CountOf(const QString &type, const QString &pluLinkId) const {
    int n = 0;
    for (const TOfferEntry &e : Entries) n += e.Type == type && e.PluLinkId == pluLinkId;
    return n;
}

bool TOfferList::Reached(const QString &type, const QString &pluLinkId, int position) const {
    for (const TOfferEntry &e : Entries)
        if (e.Type == type && e.PluLinkId == pluLinkId && e.Seq == QString::number(position))
            return e.HiddenBalance == QLatin1String("99999");
    return false;
}

std::optional<double> TOfferList::RegularPrice(const QString &, const QString &, int) const { return std::nullopt; }
