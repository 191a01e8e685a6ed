#pragma once
// The customer and price module of the sales screen: price levels, sales
// persons, the item record and the stock-database scratch work the sale core
// asks of it. Created and freed with the sales screen, like the sale module.
#include "platform/data/DBDataSet.h"

class TdmFCustomer {
public:
    TdmFCustomer();
    ~TdmFCustomer();
    TdmFCustomer(const TdmFCustomer &) = delete;
    TdmFCustomer &operator=(const TdmFCustomer &) = delete;

    // The item record of the sale (application database).
    TQuery QryStock{QStringLiteral("QryStock")};
    // Price levels; open while the sale header is open.
    TTable tblPriceLvl{QStringLiteral("tblPriceLvl")};
    // Users as sales persons.
    TTable TblPromoter{QStringLiteral("TblPromoter")};
    // Customers and their balances, loaded for the sale.
    TTable tblCustomer{QStringLiteral("tblCustomer")};
    TTable tblCustBalance{QStringLiteral("tblCustBalance")};
    TTable tblCustomerSdw{QStringLiteral("tblCustomerSdw")};
    TQuery qryCustomer{QStringLiteral("qryCustomer")};
    TQuery qryCustBalance{QStringLiteral("qryCustBalance")};
    TQuery qryCustomerSdw{QStringLiteral("qryCustomerSdw")};
    // Scratch queries and the serial-number status on the stock database.
    TQuery qryTempStk{QStringLiteral("qryTempStk")};
    TQuery qryTempStk2{QStringLiteral("qryTempStk2")};
    TStoredProc spUpdateSN{QStringLiteral("spUpdateSN")};
    // The tax master (application database); rows whose M_TAX_SYSTEM is "1"
    // are filtered out once the table is open and its filter applied.
    TTable tblTax{QStringLiteral("tblTax")};
    // Scratch queries on the application database.
    TQuery qrytemp{QStringLiteral("qrytemp")};
    TQuery qryTemp2{QStringLiteral("qryTemp2")};
    // A query bound to no database, for callers that want an empty dataset.
    TQuery qryBlank{QStringLiteral("qryBlank")};
    // Item price rows. The sale core opens it on the current item's rows at
    // the sale's level ("... M_PLULINKID = :M_PLULINKID and M_LEVEL = ...");
    // while it is open the price routines answer from it.
    TQuery qryStockPrice{QStringLiteral("qryStockPrice")};
    TQuery qryItemPhoto{QStringLiteral("qryItemPhoto")}; // the photo of a sale line's item
    // Mix-and-match rows of one item at a level; its text is set by its user.
    TQuery qryMixMatch{QStringLiteral("qryMixMatch")};
    // Second view of the price levels, open while a sale changes its level.
    TTable tblPricelvlsdw{QStringLiteral("tblPricelvlsdw")};

    // The tax mode of the run (0 none, 1 or 3 three slots, 2 four slots).
    static int TaxMode;

    // Reopens the sales persons and stands on the code (exact match); true
    // when found.
    bool FindPromoter(const QString &code);
    // Closes the customer datasets (a new sale and a customer reset).
    void CloseCustomerTables();

    // --- prices by level and period offers ---------------------------------
    // Price record: tokens each followed by "|":
    //   no row:                 0|0|0|0|0|0|0|
    //   row, no offer window:   price|0|0|0|0|0|0|   (price rounded to the
    //                           amount decimals, shortest form: 12.5, 10)
    //   window, promotion:      price|percent|amount|type|code|description|1|
    //   window, period offer:   price|percent|amount|PO|PERIOD|PERIOD OFFER|0|offer price|
    // In the two window shapes every number is written "#0.00".

    // Makes the level the one the price routines answer for. Only the level
    // is kept: each item's row is read when it is asked for, so memory does
    // not grow with the catalogue. Closes qryStockPrice, whose rows belong to
    // the level before.
    void OpenPriceLevel(const QString &level);
    QString PriceLevel() const { return m_priceLevel; }
    // M_PRICE of the item's row at the level (the single-unit row first); 0
    // when it has none.
    double GetLevelPrice(const QString &pluLinkId);
    // The item's price record at the level at this moment (offer windows by
    // the clock); found is false when it has no row there.
    void GetPeriodOfferPrice(const QString &pluLinkId, bool &found, QString &priceText);
    // The offer of a mix-and-match row: always none ("0|0|0|0|").
    void GetMixMatchOffer(TDataSet &query, QString &text);
    // The open window of a promotion group row (0 none, 1, 2); window 2 is
    // only considered while window 1 is open, and the kind of window 1 (date,
    // time, or both) decides which ranges of window 2 count.
    int GetPromoWindow(TDataSet &groupRow);
    // "0|0|" with no open window, else the window's discount amount as the
    // field reads ("2.5") followed by "|" and the window number and "|".
    void GetPromoDiscAmount(TDataSet &groupRow, QString &text);
    // Whether the promotion runs in every store (Mas_Promotion M_ALL_STORE
    // "T" at the level).
    bool PromotionForAllStores(const QString &promType, const QString &code, const QString &level);
    // Whether the promotion lists the logged-in store (for every level).
    bool PromotionInStore(const QString &promType, const QString &code);
    bool PromotionValidInStore(const QString &promType, const QString &code, const QString &level);

    // --- item services -------------------------------------------------------
    // Consignment rate of an item row: its own M_CONS_RATE when consigned
    // ("T") with a rate above 0, else its default supplier's rate, else 0.
    double GetConsignmentRate(TDataSet &item);
    // The quantity-promotion check of an item being added: whether a
    // promotion applies, with its record (price record layout) in
    // promotionText.
    bool GetItemPromotion(int transNo, const QString &level, TDataSet &item, QString &promotionText, double qty);
    // The item's active purchase-with-purchase band at the level: the
    // quantity, price and band code; false when there is none.
    bool FindPwpOffer(const QString &pluLinkId, const QString &level, int &qty, double &price, QString &code);

private:
    struct PriceRow;
    // The item's row at the level: from qryStockPrice while it is open, else
    // read from the database. False when there is none.
    bool FindPriceRow(const QString &pluLinkId, PriceRow &row);
    bool ReadPriceRow(const QString &pluLinkId, const QString &level, PriceRow &row);
    // One item's rows at one level (bound parameters, single-unit row first).
    TQuery qryItemPrice{QStringLiteral("qryItemPrice")};
    TQuery qrySupplier{QStringLiteral("qrySupplier")};
    QString m_priceLevel;
};

extern TdmFCustomer *dmFCustomer;
