#pragma once
// The sales value discounts of the back office (kind "S" of MAS_SALESDISC):
// which of today's discounts the current sale qualifies for, and how the
// chosen one is spread over the sale's lines. The sales discount form lists
// them; the sales screen applies one by the code typed behind the
// sales-discount prefix.
//
// A discount without item rows rewards the whole sale; one with item rows
// rewards each qualifying line (group size 1) or groups of qualifying lines
// gathered in the promotion working table of this sale. Amount shares are
// worked out over the lines that take the discount only, the last of them
// taking what is left, so the shares always add up to the amount.
#include "platform/data/DBDataSet.h"
#include "platform/money/Currency.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class TdmKELV;

namespace screen {

// Round half away from zero to cents of n × m / d, worked out exactly.
Currency Round2Of(Currency n, Currency m, Currency d);
// A percent of an amount, rounded to cents and then to the nearest 0.05 by
// the shared cash rounding.
Currency CashRoundedPercent(Currency percent, Currency amount);

class TSalesValueDiscount {
public:
    explicit TSalesValueDiscount(TdmKELV &sale);

    // Today's discounts by the clock (kind "S", date window open today),
    // unfiltered. A database error reaches the caller.
    void OpenDiscountList();
    // Finds the discounts the sale qualifies for and narrows the list to
    // them (to none when none qualifies).
    void FindQualifyingDiscounts();

    // No store row, or a row of the logged-in store.
    bool ValidForStore(const QString &code);
    // No level row, or a row of the store's normal price level (not the
    // level the sale is sold at).
    bool ValidForPriceLevel(const QString &code);
    // The first group row: "Q" qualifies, "V" when its value (as a whole
    // number) is not above the sale's net; no row or another type does not.
    bool SaleQualifies(const QString &code);
    // No item row, or an item row whose every non-blank criterion equals the
    // current sale line's value.
    bool ItemQualifies(const QString &code);

    // Moves to the listed discount of that code; false when it is not listed.
    bool LocateCode(const QString &code);
    // Applies the current discount of the list to the sale's lines and
    // recalculates the sale. Nothing happens when the list is empty. A group
    // reward of a code that is not a whole number raises EConvertError
    // before any line changes.
    void Apply();

    // The day's discounts; filtered to QualifyingCodes once found.
    TQuery tblSalesDisc{QStringLiteral("tblSalesDisc")};
    QStringList QualifyingCodes;

private:
    struct Discount {
        QString code, shortDesc, rewardType, collectiveType;
        Currency rewardPrice, collectiveAmt;
        int priority = 0;
        double qualifyQty = 0, qualifyOfQty = 0;
    };
    struct ItemRule {
        QString brand, category, group, department, family, alu, barcode;
    };
    const std::vector<ItemRule> &ItemRules(const QString &code);
    bool FirstGroupRow(const QString &code, QString &type, Currency &value, double &qty, double &ofQty);
    Discount CurrentDiscount();
    // The whole sale, or each qualifying line of the item kind on its own.
    void ApplyToLines(const Discount &d, bool itemKind);
    void ApplyGroups(const Discount &d);
    void GatherGroups(const Discount &d, const QList<int> &takers);
    void RewardGroups();
    // Code and description on the current line, each cut to its column.
    void MarkLine(const QString &code, const QString &desc);
    // The line's discount in money, its discount amount and its net less it;
    // the line tax follows.
    void GiveLineDiscount(Currency disc);

    TdmKELV &m_sale;
    QHash<QString, std::vector<ItemRule>> m_itemRules;
    QSet<QString> m_listed;
};

} // namespace screen
