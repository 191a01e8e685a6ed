// The newer promotion engine: the sale's working rows of the promotions its
// items have entered (front POS database), the qualification of an item, the
// item entry that writes the sale lines, the balances and item discounts,
// purchase with purchase and the sales value discounts.
#pragma once

#include "platform/data/DBDataSet.h"

#include <QString>

#include <memory>

class TdmKELV;
struct TStockItem;
struct TSysSettings;

class TdmNewSalesDisc {
public:
    explicit TdmNewSalesDisc(TdmKELV &sale);
    ~TdmNewSalesDisc();
    TdmNewSalesDisc(const TdmNewSalesDisc &) = delete;
    TdmNewSalesDisc &operator=(const TdmNewSalesDisc &) = delete;

    TdmKELV &Sale;
    TQuery qryBlank{QStringLiteral("qryBlank")};

    // The context promotions are matched against.
    QString CustomerGroup, StoreRegion, StoreType;
    // The item being entered came as a price-coded or weight-coded code.
    bool PluPriceCode = false, PluWeightCode = false;

    // The keys of the sale in progress (its header).
    QString SaleStore() const;
    QString SaleCtrNo() const;
    int SaleTransNo() const;

    // ---- working rows of the sale ------------------------------------------
    // @section working-tables
    bool CreateTempTable();
    void RenameTemp(const QString &oldExt, const QString &newExt);
    void CheckValidTemp();
    void updateTempDtl(const QString &mode, int rowNo, const QString &promoCode, const QString &pluLinkId,
                       double value);
    // Void All: the sale's promotion and unit rows go.
    void ClearSaleWork();
    // A new sale header: the rows this store's counter left from sales that
    // are not suspended go; suspended sales and other counters keep theirs.
    static void ClearCounterWork(TDatabase &db, const QString &store, const QString &ctrNo);
    // A recall from another counter moves the bill's rows to the new keys
    // (store, counter, transaction), inside the recall's transaction.
    static void RekeyWork(TDatabase &db, const QVariantList &newKeys, const QVariantList &srcKeys);

    // One call's writes to the working rows in one transaction of the front
    // POS database, rolled back unless committed; a call made inside a
    // transaction under way joins it. The engine's statements on the rows
    // are kept by the connection across such transactions.
    class TWorkScope {
    public:
        explicit TWorkScope(TdmNewSalesDisc &engine);
        ~TWorkScope();
        TWorkScope(const TWorkScope &) = delete;
        TWorkScope &operator=(const TWorkScope &) = delete;
        void Commit();

    private:
        TDatabase *m_db = nullptr; // the transaction this scope started
    };

private:
    TDatabase &WorkDb() const;
    // The sale's keys in the order the working tables' statements bind them.
    QVariantList SaleKeys() const;
    bool HasSale() const;

public:
    // @end working-tables

    // ---- qualification -------------------------------------------------------
    // @section qualification
    QString isDiscItem(const QString &pluLinkId, const QString &code, double unitPrice);
    bool isDiscValid(const QString &promoCode);
    double GetPrice(const QString &pluCode, const QString &linkCode, const QString &level);

private:
    bool FitsStore(const QString &promoCode);
    bool FitsPriceLevel(const QString &promoCode);
    // The first item row of the promotion group that matches the item being
    // entered: its qualifying quantities and reward price.
    struct ItemRowMatch {
        bool found = false;
        int qty = 0, ofQty = 0;
        double rewardPrice = 0;
    };
    ItemRowMatch MatchItemRow(const QString &promoCode, const QString &group, bool perItemKind, const QString &code);

public:
    // @end qualification

    // ---- item entry and the lines it writes --------------------------------
    // @section item-entry
    // The sales screen's item entry (the text after the first "*" that is
    // not the first character, and the whole entry). Refusals abort.
    void addItem_New(const QString &code, const QString &entry);
    // "T|" + code when the item already has unit rows in this sale (the
    // entry then joins that promotion and its lines are posted), else "F|".
    QString isDiscItemFound(const QString &pluLinkId, double qty);
    // Records the promotion and the item's units and posts their lines;
    // false when nothing was recorded (no such promotion, or a kind "O" item
    // row without qualifying quantity): the caller sells the item plainly.
    bool saveNewDiscount(const QString &promoCode, const QString &pluLinkId, double unitPrice, double qty,
                         double embeddedAmt, int qualifyQty, int qualifyOfQty, double rewardPrice,
                         const QString &shortDesc);
    // Adds the entry quantity to the current sale line.
    void EditDetail();
    // The line writers: one new line of the entry's item.
    void saveSalesDtl(const QString &discCode, const QString &discDesc, double qty, double price,
                      const QString &discType, const QString &promoCode, int rowNo);
    void saveSalesDtl_PluPriceWeight(const QString &discCode, const QString &discDesc, double qty, double price,
                                     const QString &discType, const QString &promoCode, int rowNo);
    // Rewrites the line of one unit row: mode "U_SP" (price) or "U_DC"
    // (discount amount and percentage). pluPrice / pluWeight: "T" for a
    // price- or weight-coded row; price is then the line's whole value.
    void updateSalesDtl(const QString &mode, const QString &pluLinkId, const QString &discCode, const QString &discDesc,
                        const QString &discType, double qty, double price, double discAmt, double discPcn,
                        const QString &promoCode, int rowNo, const QString &pluPrice, const QString &pluWeight);
    // Set by the sales screen: the item field its search combo looks up, the
    // caption of its search label, and Setup.ini [POS] PLU_WITH_PRICE and
    // PLU_WITH_WEIGHT.
    QString SearchField = QStringLiteral("M_BARCODE");
    QString SearchCaption = QStringLiteral("Item");
    bool PluWithPrice = false, PluWithWeight = false;
    // The sale core's below-cost message switch as it was when the entry
    // began; the price- and weight-coded writer gives it back.
    bool SavedBelowCostMessage = false;

    // What one recording of an entry has written, taken back on a refusal.
    struct TEntryUndo;

    // The lines of the units by item, promotion and row, read once while a
    // promotion's units are counted instead of a walk over the sale for
    // each unit.
    struct TUnitLines;
    class TUnitLinesScope {
    public:
        explicit TUnitLinesScope(TdmNewSalesDisc &engine);
        ~TUnitLinesScope();
        TUnitLinesScope(const TUnitLinesScope &) = delete;
        TUnitLinesScope &operator=(const TUnitLinesScope &) = delete;

    private:
        TdmNewSalesDisc &m_engine;
        std::unique_ptr<TUnitLines> m_own; // null inside an outer scope
    };

private:
    TUnitLines *m_unitLines = nullptr;
    // Positions the sale's lines on the line of a unit; false when it has
    // none.
    bool FindUnitLine(const QString &pluLinkId, qint64 promo, int rowNo);
    TEntryUndo *m_undo = nullptr; // the lines and rows of the recording under way
    void PostEngineLine(bool coded, const QString &discCode, const QString &discDesc, double qty, double price,
                        const QString &discType, const QString &promoCode, int rowNo);
    // The quantity of the entry being added, as its lines' limit and stock
    // checks and an added-to line take it; after the first line of a plain
    // code, the item's sale unit.
    double m_entryQty = 0;
    // The item of the entry being added; null between entries.
    const TStockItem *m_item = nullptr;
    // The entry's item; without an entry under way, the row the customer
    // module's item query stands on.
    TStockItem EntryItem() const;
    int LastUnitRowNo();
    void InsertUnitRow(int rowNo, const QString &promoCode, const QString &pluLinkId, const QString &promType,
                       double qty, double sellPrice, double netPrice, bool coded);
    void PlainLine(double qty, double unitPrice);

public:
    // @end item-entry

    // ---- balances, item discounts, purchase with purchase, sales value -----
    // @section balances
    void CalculateItemDisc(const QString &promoCode, const QString &pluLinkId, bool valueMode, double salesValue);
    void CalculateBal();
    void CalculateBal_SalesValue();
    void CalculatePWP();
    bool CalculateSalesValueDisc();
    void resetSalesDtl();
    double GetPWPSPrice(qint64 promoCode, const QString &pluLinkId, int rowNo);
    // [FRONT POS SETTING] CHANG_SP_PWP as the sales screen read it: a
    // value-mode reward is written as the line's new price, not a discount.
    bool ChangSpPwp = false;

private:
    void CountItemDisc(const QString &promoCode, const QString &pluLinkId, bool valueMode, double salesValue);
    // A statement on the working rows with the sale's STORE, CTRNO and
    // TRANSNO bound.
    std::unique_ptr<TQuery> SaleWorkQuery(const QString &sql);
    bool SaleOpen() const;
    // Positions the sale's lines on the line of a unit row.
    bool LocateUnitLine(const QString &pluLinkId, const QString &promoCode, int rowNo);
    // The sale's net without its purchase-with-purchase units.
    Currency PwpBaseValue();
    // The till's settings the sale was built with.
    const TSysSettings &m_sysSettings;
    // An amount to the amount decimals of the settings.
    Currency Rounded(Currency v) const;
    Currency Rounded(double v) const;

public:
    // @end balances
};

extern TdmNewSalesDisc *dmNewSalesDisc;
