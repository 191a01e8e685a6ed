#pragma once
// What the sales screen's search and help functions keep for the screen's
// run: the code kind the cashier types, the full column lists the kind is
// cut from, the stock balance enquiry the quantity search opens, and the
// line-colour painters of the two grids. One lives as a child of the
// screen (findChild<TSearchHelpTools *>()).
#include "screen/ScreenFieldLists.h"
#include "screen/SearchCodeChoice.h"

#include <QObject>
#include <optional>

class QWidget;
class TLineColourDelegate;

// The stock balance enquiry the quantity search opens.
class IStockBalanceEnquiry {
public:
    virtual ~IStockBalanceEnquiry() = default;
    // False: the till has no such enquiry, and the function says so.
    virtual bool Available() const = 0;
    // The enquiry, modal, captioned as the function: the codes of the item
    // the cashier chose, none when it was left without a choice.
    virtual std::optional<screen::TItemCodes> ChooseItem(QWidget *owner, const QString &caption) = 0;
};

// The program has no stock balance enquiry form: the quantity search is not
// available.
class TNoStockBalanceEnquiry final : public IStockBalanceEnquiry {
public:
    bool Available() const override { return false; }
    std::optional<screen::TItemCodes> ChooseItem(QWidget *, const QString &) override { return std::nullopt; }
};

class TSearchHelpTools : public QObject {
    Q_OBJECT
public:
    TSearchHelpTools(QObject *parent, IStockBalanceEnquiry &stockBalance)
        : QObject(parent), m_stockBalance(&stockBalance) {
        setObjectName(QStringLiteral("SearchHelpTools"));
    }

    // 0 SKU code, 1 bar code, 2 ALU code (DEFAULT CODE at the start).
    int SearchCodeKind = screen::kBarCode;
    // The item list's and the line grid's columns as loaded, before any code
    // column was taken out.
    QList<TColumnDef> ItemListColumns, LineGridColumns;

    // The stock balance enquiry the quantity search opens; a test may put
    // in its own.
    IStockBalanceEnquiry &StockBalance() const { return *m_stockBalance; }
    void SetStockBalance(IStockBalanceEnquiry &enquiry) { m_stockBalance = &enquiry; }

    TLineColourDelegate *GridColours = nullptr;      // wwDBGPos
    TLineColourDelegate *TouchGridColours = nullptr; // wwTS_DBGPos

private:
    IStockBalanceEnquiry *m_stockBalance;
};
