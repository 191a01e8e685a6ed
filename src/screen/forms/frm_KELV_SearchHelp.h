#pragma once
// What the sales screen's search and help functions keep for the screen's
// run: the code kind the cashier types, the full column lists the kind is
// cut from, the stock balance enquiry the quantity search opens, and the
// line-colour painters of the two grids. One lives as a child of the
// screen (findChild<TSearchHelpTools *>()).
#include "screen/ScreenFieldLists.h"
#include "screen/SearchCodeChoice.h"

#include <QObject>
#include <functional>
#include <optional>

class QWidget;
class TLineColourDelegate;

class TSearchHelpTools : public QObject {
    Q_OBJECT
public:
    explicit TSearchHelpTools(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("SearchHelpTools")); }

    // 0 SKU code, 1 bar code, 2 ALU code (DEFAULT CODE at the start).
    int SearchCodeKind = screen::kBarCode;
    // The item list's and the line grid's columns as loaded, before any code
    // column was taken out.
    QList<TColumnDef> ItemListColumns, LineGridColumns;

    // The stock balance enquiry, modal, captioned as the function: the
    // codes of the item the cashier chose, none when it was left without a
    // choice. Unset: the quantity search is not available.
    std::function<std::optional<screen::TItemCodes>(QWidget *owner, const QString &caption)> StockBalanceEnquiry;

    TLineColourDelegate *GridColours = nullptr;      // wwDBGPos
    TLineColourDelegate *TouchGridColours = nullptr; // wwTS_DBGPos
};
