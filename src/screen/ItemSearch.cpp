// The item searches of the sales screen and the item selection list.
#include "screen/ItemSearch.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenCodeEntry.h"
#include "platform/data/LookupRoutines.h"
#include "shell/DataRoutines.h"

#include <QScopeGuard>

namespace screen {

namespace {

struct TKindDef {
    TItemSearchKind kind;
    const char *caption;
    // Description searches: the list column searched (0: as shown).
    int column;
    // Searches by a master: its table, the item column holding its code and
    // the word of the pick window's caption.
    const char *table;
    const char *itemColumn;
    const char *word;
};

// The masters and item columns are fixed here: nothing the cashier types or
// picks is ever part of a statement's text.
const TKindDef kKinds[] = {
    {TItemSearchKind::Code, "Search Item By Code", 0, nullptr, nullptr, nullptr},
    {TItemSearchKind::ShortDesc, "Search Item By Short Desc", 1, nullptr, nullptr, nullptr},
    {TItemSearchKind::LongDesc, "Search Item By Long Desc", 6, nullptr, nullptr, nullptr},
    {TItemSearchKind::OtherDesc, "Search Item By Other Desc", 7, nullptr, nullptr, nullptr},
    {TItemSearchKind::Group, "Search Item By Group", 0, "Mas_Group", "m_Group", "Group"},
    {TItemSearchKind::Category, "Search Item By Category", 0, "Mas_Category", "m_Category", "Category"},
    {TItemSearchKind::Department, "Search Item By Department", 0, "Mas_Department", "m_Department", "Department"},
    {TItemSearchKind::Brand, "Search Item By Brand", 0, "Mas_Brand", "m_Brand", "Brand"},
    {TItemSearchKind::MultipleBarcode, "Search Item By Multiple Barcode", 0, nullptr, nullptr, nullptr},
};

const TKindDef &Def(TItemSearchKind kind) {
    for (const TKindDef &d : kKinds)
        if (d.kind == kind) return d;
    return kKinds[0];
}

// The parameter the item list's group restriction names.
const char *const kGroupParam = "itemGroupCode";

TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(S("The customer module is not open."));
    return *dmFCustomer;
}

// The item lists join the items to their prices (and bar codes), where
// several tables have an M_PLUCODE or an M_BARCODE: the search window's
// condition and order on such a column would be refused as ambiguous. As a
// derived table the list's own columns are all the window sees.
void SearchOnListColumns(TQuery &list) { list.SetSQL(S("Select * from (") + list.SQL() + S(") List")); }

QStringList LookupColumns(const QList<TColumnDef> &columns) {
    QStringList entries;
    for (const TColumnDef &c : columns)
        entries << c.field + QLatin1Char('\t') + QString::number(c.width) + QLatin1Char('\t') + c.title;
    return entries;
}

} // namespace

QString ItemSearchCaption(TItemSearchKind kind) { return S(Def(kind).caption); }

std::optional<TItemSearchKind> ItemSearchKindOf(const QString &caption) {
    for (const TKindDef &d : kKinds)
        if (caption == QLatin1String(d.caption)) return d.kind;
    return std::nullopt;
}

const QList<TItemSearchKind> &ItemSearchKinds() {
    static const QList<TItemSearchKind> kinds = [] {
        QList<TItemSearchKind> all;
        for (const TKindDef &d : kKinds) all << d.kind;
        return all;
    }();
    return kinds;
}

QList<TColumnDef> SearchColumnsFor(TItemSearchKind kind, const QList<TColumnDef> &itemListColumns) {
    QList<TColumnDef> columns = itemListColumns;
    const int position = Def(kind).column;
    if (position > 0 && position < columns.size()) columns.swapItemsAt(0, position);
    return columns;
}

TItemSearch::TItemSearch(TSalesScreen &screen, ISalesScreenDialogs &dialogs) : Screen(screen), Dialogs(dialogs) {}

QString TItemSearch::PriceLevel() const {
    TDataSet &h = Screen.Sale.tblSales;
    if (!h.Active() || (h.IsEmpty() && h.State() != TDataSetState::dsInsert)) return QString();
    return h.FieldByName(S("SALES_PRICELVL"))->AsString();
}

void TItemSearch::Run(TItemSearchKind kind, bool fromAction) {
    const QString busy = Screen.View.BusyLabelText();
    if (!busy.trimmed().isEmpty() || !Screen.BusyLabel.trimmed().isEmpty()) return;
    // A search opened from inside another one's window would enter its pick
    // into the entry the first one is about to fill.
    if (m_running) return;
    EnterScreenFunction({ItemSearchCaption(kind), S("SEARCH")}, fromAction);

    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    const QString typed = Screen.View.EntryText();
    QString picked;
    switch (kind) {
    case TItemSearchKind::Group:
    case TItemSearchKind::Category:
    case TItemSearchKind::Department:
    case TItemSearchKind::Brand: picked = PickByGroup(kind); break;
    case TItemSearchKind::MultipleBarcode: picked = PickByMultipleBarcode(); break;
    default: picked = DropDownItemList(kind); break;
    }
    if (picked.isEmpty()) return;
    Screen.View.SetEntryText(PickedEntry(typed, picked));
    Screen.EntryKey(KeyEnter);
}

QString TItemSearch::DropDownItemList(TItemSearchKind kind) {
    TdmFCustomer &cust = Customer();
    const QString level = PriceLevel();
    cust.PrepareItemLookupQuery(level);
    TQuery &items = cust.qryStocksdw;
    SearchOnListColumns(items);
    if (m_groupCode) items.ParamByName(S(kGroupParam))->SetAsString(*m_groupCode);
    // Open before the window runs, so that the pick is the current record
    // when it closes.
    items.Open();
    ShowAmounts(items, {"M_PRICE"});
    QList<TColumnDef> columns;
    if (const std::optional<QList<TColumnDef>> shown = Screen.View.ItemListColumns()) {
        columns = *shown;
    } else {
        const TCodeColumns codes = PruneCodeColumns(Screen.Settings.DefaultCode, {}, DesignedComboColumns());
        columns = codes.known ? codes.combo : DesignedComboColumns();
    }

    TLookupSpec spec;
    spec.LookupTable = &items;
    spec.Settings.Caption = S("Item Selection ") + level;
    spec.Settings.Selected = LookupColumns(SearchColumnsFor(kind, columns));
    spec.Settings.PartialSearch = Screen.Settings.ItemSearchPartial();
    spec.Settings.DefaultMatch = spec.Settings.PartialSearch ? S("P") : S("B");
    // The whole item list is not kept in memory once the pick is read.
    const auto done = qScopeGuard([&items] { items.Close(); });
    if (!Dialogs.PickFromLookup(spec) || !items.Active() || items.IsEmpty()) return QString();
    TField *code = items.FindField(Screen.SearchField);
    return code ? code->AsString().trimmed() : QString();
}

QString TItemSearch::PickByGroup(TItemSearchKind kind) {
    const TKindDef &def = Def(kind);
    TdmFCustomer &cust = Customer();
    TQuery &groups = cust.qryItemGroup;
    const auto done = qScopeGuard([this, &cust, &groups] {
        groups.Close();
        cust.ItemLookupFilter.clear();
        m_groupCode.reset();
    });
    groups.Close();
    groups.SetSQL(S("Select m_Code, m_Desc from ") + S(def.table) + S(" Order by m_Code"));
    groups.Open();
    cust.ldItemGroup.Settings.Caption = S("Search Item By ") + S(def.word) + QLatin1Char(' ');
    if (!Dialogs.PickFromLookup(cust.ldItemGroup) || !groups.Active() || groups.IsEmpty()) return QString();
    m_groupCode = groups.FieldByName(S("M_CODE"))->AsString();
    cust.ItemLookupFilter = S(" and Mas_Stock.") + S(def.itemColumn) + S(" = :") + S(kGroupParam) + QLatin1Char(' ');
    return DropDownItemList(kind);
}

QString TItemSearch::PickByMultipleBarcode() {
    TdmFCustomer &cust = Customer();
    cust.PrepareMultiBarcodeQuery(PriceLevel());
    TQuery &codes = cust.qryMultipleBarcode;
    SearchOnListColumns(codes);
    const auto done = qScopeGuard([&codes] { codes.Close(); });
    codes.Open();
    cust.ldMultipleBarcode.Settings.Caption = ItemSearchCaption(TItemSearchKind::MultipleBarcode);
    if (!Dialogs.PickFromLookup(cust.ldMultipleBarcode) || !codes.Active() || codes.IsEmpty()) return QString();
    return codes.FieldByName(S("M_BARCODE"))->AsString().trimmed();
}

} // namespace screen
