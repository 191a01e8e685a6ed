#pragma once
// The item searches of the sales screen: the item selection list (the items
// priced at the sale's level) and the search actions that feed the code
// entry from it, by code, by short, long or other description, by group,
// category, department or brand, and by an item's extra bar codes. A pick
// is entered behind whatever the cashier had typed (a quantity "3*") and
// goes through the code entry as an Enter, so it meets every check a typed
// code meets.
#include "screen/ScreenDialogs.h"
#include "screen/ScreenFieldLists.h"

#include <QList>
#include <QString>
#include <optional>

namespace screen {

class TSalesScreen;

enum class TItemSearchKind {
    Code,
    ShortDesc,
    LongDesc,
    OtherDesc,
    Group,
    Category,
    Department,
    Brand,
    MultipleBarcode,
};

// The action caption of a search ("Search Item By Code" …) and back.
QString ItemSearchCaption(TItemSearchKind kind);
std::optional<TItemSearchKind> ItemSearchKindOf(const QString &caption);
// Every search, in the order of their touch codes (0203 to 0211).
const QList<TItemSearchKind> &ItemSearchKinds();

// The item list's columns with the one the search looks in moved to the
// front, where the list searches: by description the column at position 1
// (short), 6 (long) or 7 (other description) of the list changes places
// with the first. A list too short for the position stays as it is.
QList<TColumnDef> SearchColumnsFor(TItemSearchKind kind, const QList<TColumnDef> &itemListColumns);

class TItemSearch {
public:
    // The pick lists are the cashier's answers; the item list's columns and
    // the busy label are the screen's (its view).
    TItemSearch(TSalesScreen &screen, ISalesScreenDialogs &dialogs);

    TSalesScreen &Screen;
    ISalesScreenDialogs &Dialogs;

    // Runs a search as its action does (fromAction: "Login To " + caption
    // and the right "SEARCH", with the supervisor override). A picked code
    // is entered behind the entry field's text and processed as an Enter.
    void Run(TItemSearchKind kind, bool fromAction);
    // Set while a search runs.
    bool SearchRunning() const { return m_running; }

    // The item selection list: the items with their price at the sale's
    // level (restricted to the picked group while a search by group runs),
    // captioned "Item Selection " + the level, searched on the first of the
    // columns. The picked item's code of the screen's search field, trimmed;
    // empty when nothing was picked.
    QString DropDownItemList(TItemSearchKind kind = TItemSearchKind::Code);

private:
    QString PickByGroup(TItemSearchKind kind);
    QString PickByMultipleBarcode();
    QString PriceLevel() const;

    bool m_running = false;
    // The code of the group (category, department, brand) the item list is
    // restricted to; bound to the item query, never written into it.
    std::optional<QString> m_groupCode;
};

} // namespace screen
