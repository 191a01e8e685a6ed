// The offer list of the sales screen: the purchase-with-purchase (PWP) and
// mix-and-match (MNM) offers that the sale's lines take part in, each with
// what the customer still has to buy. The screen shows it below the lines;
// the sale module reads it to settle offer prices.
#pragma once

#include "platform/money/Currency.h"
#include "sale/KeptLineParts.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TdmKELV;
struct TStockItem;

// One entry: the caption and the ten sub-items of the list.
struct TOfferEntry {
    QString Barcode, Description, Promotion, Balance; // shown
    QString PluLinkId, Type, TargetValue, MnmType;    // hidden
    QString HiddenBalance, UnitPrice, Seq;            // hidden
};

class TOfferList {
public:
    explicit TOfferList(TdmKELV &sale);

    // The entries in the order shown.
    QList<TOfferEntry> Entries;
    // Told after every change, so a view repaints. An event, not wiring:
    // the list is the same whether a view listens or not.
    std::function<void()> Changed;

    void Clear();
    // Rebuilds the entries from the sale lines.
    void ShowItemOffers();
    // Recomputes the balances and sorts (nothing with the newer engine on).
    void RecalcOfferBalance();
    void SortOfferList();
    // Deletes the first entry of that link id and type.
    void RemoveOffer(const QString &pluLinkId, const QString &type);
    // "PWP", "MNM" or "OFFER": whether the line's own percentage discount
    // beats the offer.
    QString CheckBestOffer(const QString &kind, const QString &pluLinkId, int qty, bool belowCostAllowed, double cost,
                           double unitNetPrice, const QString &pwpCode, const QString &level);
    // Adds the with-purchase part of a quantity of the item when the PWP
    // price beats the mix-and-match price; the quantity left for
    // mix-and-match pricing.
    double ApplyPwpToMixMatchQty(const TStockItem &item, double qty);

    // Entries of the type for the item.
    int CountOf(const QString &type, const QString &pluLinkId) const;
    // The entry of the type for the item at that line position (1 first) has
    // reached its threshold (hidden balance "99999").
    bool Reached(const QString &type, const QString &pluLinkId, int position) const;
    // The regular unit price of the first reached entry of the kind for the
    // item at that position; none when there is none.
    std::optional<double> RegularPrice(const QString &type, const QString &pluLinkId, int position) const;

private:
    // An amount to the sale's amount decimals, and as the amount picture
    // shows it.
    double Rounded(double v) const;
    QString Amount(double v) const;

    TdmKELV &m_sale;
    // What a sale line brings to the balances: a mix-and-match line's item
    // and quantity, and the amount it adds to what was bought.
    struct TLinePart {
        bool mixMatch = false;
        QString link;
        double qty = 0;
        Currency bought;
    };
    TKeptLineParts<TLinePart> m_lineParts;
};
