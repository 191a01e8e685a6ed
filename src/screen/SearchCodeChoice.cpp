/*
 * Answers, for a search code number, which caption, lookup field, length, columns and item code go
 * with it. It keeps no state, and the column work is left to PruneCodeColumns.
 */
#include "screen/SearchCodeChoice.h"

namespace screen {

std::optional<TSearchCode> SearchCodeOf(int kind) {
    switch (kind) {
    // The lengths 25, 44 and 44 also stand in the rules of PruneCodeColumns; change them together.
    case kSkuCode: return TSearchCode{kind, QStringLiteral("SKU Code"), QStringLiteral("m_PluCode"), 25};
    case kBarCode: return TSearchCode{kind, QStringLiteral("Bar Code"), QStringLiteral("m_BarCode"), 44};
    case kAluCode: return TSearchCode{kind, QStringLiteral("ALU Code"), QStringLiteral("m_ALU"), 44};
    default: return std::nullopt;
    }
}

TSearchCodeColumns SearchCodeColumns(int kind, const QList<TColumnDef> &fullItemList,
                                     const QList<TColumnDef> &fullGrid) {
    // The same removals as DEFAULT CODE makes when the screen is created.
    const TCodeColumns pruned = PruneCodeColumns(kind, fullGrid, fullItemList);
    // The item list comes first here, while PruneCodeColumns takes the grid first.
    return {pruned.combo, pruned.grid};
}

QString ItemCodeByKind(const TItemCodes &codes, int kind) {
    switch (kind) {
    case kBarCode: return codes.barCode.trimmed();
    case kAluCode: return codes.alu.trimmed();
    default: return codes.pluCode.trimmed();
    }
}

} // namespace screen
