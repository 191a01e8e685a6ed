#pragma once
// The customer and price module of the sales screen: price levels, sales
// persons, the item record and the stock-database scratch work the sale core
// asks of it. Created and freed with the sales screen, like the sale module.
#include "platform/data/DBDataSet.h"
#include "platform/data/LookupRoutines.h"

#include <QString>
#include <QStringList>

struct TSysSettings;

class TdmFCustomer {
public:
    // settings: the till's settings, the live object the POS setup changes.
    explicit TdmFCustomer(const TSysSettings &settings);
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
    // Card codes: mas_Customer_Sub rows of ResolveCustomerCode.
    TQuery qrySubMember{QStringLiteral("qrySubMember")};
    // Item lists of the sales screen's item combo and bar-code lookup; their
    // texts are built by PrepareItemLookupQuery / PrepareMultiBarcodeQuery.
    TQuery qryStocksdw{QStringLiteral("qryStocksdw")};
    TQuery qryMultipleBarcode{QStringLiteral("qryMultipleBarcode")};
    // Items carrying points (m_Point above 0), in link-id order.
    TQuery qryRedeemStk{QStringLiteral("qryRedeemStk")};
    TQuery qryCategory{QStringLiteral("qryCategory")};
    // Measurement links (M_CODE, M_QTY, M_QTYCODE).
    TTable tblMeasure{QStringLiteral("tblMeasure")};
    // Payment types; tender re-opens TblMasPymt when it shows.
    TTable TblMasPymt{QStringLiteral("TblMasPymt")};
    TTable tblMasPymtSdw{QStringLiteral("tblMasPymtSdw")};
    TTable tblUser{QStringLiteral("tblUser")};
    TTable tblShift{QStringLiteral("tblShift")};
    // The counters of a store (parameter m_Code).
    TQuery qryTerminal{QStringLiteral("qryTerminal")};
    // The discount master of the manual discounts (DiscountQueryText), with
    // the parameters Status1 to Status3, DiscountType and Store; Store holds
    // the logged-in store from creation on. Opened by OpenDiscountList.
    TQuery qryDisc{QStringLiteral("qryDisc")};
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

    // Item list with a looked-up price (M_PRICE of the item's price row).
    TTable tblStocksdw{QStringLiteral("tblStocksdw")};
    TQuery qryStockPricesdw{QStringLiteral("qryStockPricesdw")};
    // Scratch queries whose texts their users set: stock level, item
    // groups (the search by group, category, department or brand) and the
    // stock ledger search (stock database).
    TQuery qryStockLevel{QStringLiteral("qryStockLevel")};
    TQuery qryItemGroup{QStringLiteral("qryItemGroup")};
    TQuery qryMLedger_Search{QStringLiteral("qryMLedger_Search")};
    // Users as sales persons, as a list and as a query.
    TTable tblPromotersdw{QStringLiteral("tblPromotersdw")};
    TQuery qryPromoter{QStringLiteral("qryPromoter")};
    // Premiums of the tender screen (M_CODE, M_DESC, M_PREMIUM, M_ODESC).
    TTable tblPremium{QStringLiteral("tblPremium")};
    TTable tblPremiumsdw{QStringLiteral("tblPremiumsdw")};
    // Shifts offered by the change of shift.
    TQuery tblShift_Change{QStringLiteral("tblShift_Change")};
    TQuery qryPriceLvl{QStringLiteral("qryPriceLvl")};
    // The vouchers of the stock database.
    TQuery qryGVoucher{QStringLiteral("qryGVoucher")};
    // The stock balance of an item sold on line (PRC_UPDATE_STOCK_BAL).
    TStoredProc spOnlineStk1{QStringLiteral("spOnlineStk1")};
    TStoredProc spOnlineStk2{QStringLiteral("spOnlineStk2")};

    // --- lookups the functions run (RunLookupSpec in the forms) -------------
    TLookupSpec ldMultipleBarcode; // "Selection" over qryMultipleBarcode
    TLookupSpec ldItemGroup;       // "Selection" over qryItemGroup
    // "Discount" over qryDisc (CODE, DESCRIPTION, DISCOUNT) with the user
    // button "&Apply All", which sets ApplyAllItems.
    TLookupSpec ldDiscountPct, ldDiscount;
    TLookupSpec ldShift_Change; // "Change Shift"
    TLookupSpec sdPricelvl;     // "Price Level Selection" over tblPriceLvl
    TLookupSpec ldPriceLevel;   // "Price Level" over qryPriceLvl
    TLookupSpec sdlgPremium;    // "Premium Selection" over tblPremium
    TLookupSpec sdCustomer;     // "Search" over tblCustomer

    // What the sales screen does right after creating the module: the
    // lookups' search mode (partial match: the item search method is
    // "Partial Match"), the bar-code lookup's columns from
    // Setting/SearchMultipleBarcode.txt under the program folder when that
    // file holds any, and the small masters the functions read kept open
    // (measures, shifts, payment types, users).
    void DataModuleCreate(bool partialSearch, const QString &programFolder);
    // The "&Apply All" button of the discount lookups.
    void ldDiscountPctUserButton1Click() { ApplyAllItems = true; }

    // The tax mode of the run (0 none, 1 or 3 three slots, 2 four slots).
    static int TaxMode;

    // Set by the "Apply All" button of the discount lookups; reset and read by
    // the manual discount functions.
    bool ApplyAllItems = false;
    // A clause (" and <field> = :<parameter>") the item list's search by
    // group, category, department or brand appends to the item list while it
    // runs, its code bound by the search; empty otherwise.
    QString ItemLookupFilter;
    QString &ItemGroupFilter = ItemLookupFilter;
    // The one statement of qryDisc.
    QString DiscountQueryText;
    // Opens qryDisc on the discounts of the given statuses (one to three of
    // "D", "S", "C", "P", "V") and type ("P" or "A") for store "ALL" or the
    // logged-in store, its statement and every parameter set anew; the
    // discounts show with the amount decimals.
    void OpenDiscountList(const QStringList &statuses, const QString &discountType);
    // The number of "VC" payment types, set by tender.
    int VcPayTypeCount = 0;

    // Reopens the sales persons and stands on the code (exact match); true
    // when found.
    bool FindPromoter(const QString &code);
    // Closes the customer datasets (a new sale and a customer reset).
    void CloseCustomerTables();

    // --- customers ---------------------------------------------------------
    // Loads the customer (a customer code, or a card code of mas_Customer_Sub
    // standing for one) into qryCustomer and its balance row into
    // qryCustBalance, then works out the derived fields. False for a code
    // that is neither, and for an enforced membership that has expired (after
    // its box). Near-expiry and birthday-month boxes follow the settings.
    // useRemote: the remote-redeem databases when VEVU.ini allows them.
    // Database errors reach the caller.
    bool OpenCustomer(const QString &code, bool useRemote = false);
    // Works out the derived fields of the loaded customer from its balance
    // row, read again first: Balance and DebtAmt by the limit period
    // (M_LIMITDAY D, M, Y, T) and limit type (M_LIMITTYPE D debt, S sales),
    // PrepaidAmt (prepaid accounts only) and Point (total points). A period
    // or type it does not know leaves Balance, DebtAmt (and for the period
    // PrepaidAmt) as they were; a freshly loaded customer starts empty.
    void CalcCustomerBalance();
    // The points available for a redemption, kept with the loaded customer
    // (the PointAvail field shows it).
    void SetPointAvail(double points);
    // True when the code is a customer code, or a card code whose customer
    // exists; then the code becomes the customer's code.
    bool ResolveCustomerCode(QString &code);
    // Puts the customer's select into qryCustomer (closed, not opened; the
    // caller opens qryCustomer and qryCustBalance).
    void SelectCustomerByCode(const QString &code);

    // --- other services ------------------------------------------------------
    // Rebuilds qryStocksdw for the level: single-unit price rows, the user's
    // item restriction and ItemLookupFilter. Not opened.
    void PrepareItemLookupQuery(const QString &level);
    // The same for qryMultipleBarcode (the items' extra bar codes).
    void PrepareMultiBarcodeQuery(const QString &level);
    void ReopenPaymentMaster();
    // Marks the locker free or in use by the sale; a sale without number
    // writes "0".
    void SetLockerInUse(const QString &locker, bool inUse, const QString &store, const QString &ctrNo,
                        const QString &transNo);
    // The next GST reference number of the whole database, ten digits
    // ("0000000001" first), taken in one step so two counters never get the
    // same one. Empty after a database error, which is shown.
    QString NextGstRefNo();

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
    // The same from the item's consignment flag, own rate and default
    // supplier.
    double GetConsignmentRate(const QString &consFlag, double ownRate, const QString &defaultSupplier);
    // The quantity-promotion check of an item being added: whether a
    // promotion applies, with its record (price record layout) in
    // promotionText.
    bool GetItemPromotion(int transNo, const QString &level, TDataSet &item, QString &promotionText, double qty);
    // The same from the item's promotion type (M_PROMTYPE) and link.
    bool GetItemPromotion(int transNo, const QString &level, const QString &promType, const QString &pluLinkId,
                          QString &promotionText, double qty);
    // The item's active purchase-with-purchase band at the level: the
    // quantity, price and band code; false when there is none.
    bool FindPwpOffer(const QString &pluLinkId, const QString &level, int &qty, double &price, QString &code);

private:
    const TSysSettings &m_sysSettings;
    // An amount to the amount decimals of the settings.
    double RoundedAmount(double v) const;
    // The derived fields of the loaded customer; null until worked out.
    struct CustomerFigures {
        QVariant balance, debtAmt, prepaidAmt, point, pointAvail;
    };
    CustomerFigures m_figures;
    // Shows the figures in qryCustomer's calculated fields (read again).
    void ShowFigures();
    // Loads one customer code into qryCustomer on the alias; true when found.
    bool LoadCustomer(const QString &alias, const QString &code);
    // The customer's code when it is one, else the customer of the card code.
    bool FindCustomerCode(TQuery &customerQuery, TQuery &cardQuery, QString &code);
    void CustomerBoxes();
    // Texts, aliases and calculated fields of the customer and lookup
    // datasets (at creation).
    void SetUpCustomerDatasets();
    // Datasets and lookups of the functions (at creation).
    void SetUpLookups();
    struct PriceRow;
    // The item's row at the level: from qryStockPrice while it is open, else
    // read from the database. False when there is none.
    bool FindPriceRow(const QString &pluLinkId, PriceRow &row);
    bool ReadPriceRow(const QString &pluLinkId, const QString &level, PriceRow &row);
    // One item's rows at one level (bound parameters, single-unit row first).
    TQuery qryItemPrice{QStringLiteral("qryItemPrice")};
    TQuery qrySupplier{QStringLiteral("qrySupplier")};
    QString m_priceLevel;

    // --- the quantity promotion engine (dm_FCustomer_Promotion.cpp) ----------
    // The working row of a running promotion (front POS database), the
    // promotion's group rows and its quantity breaks (application database).
    TQuery qryPromWork{QStringLiteral("qryPromWork")};
    TQuery qryPromGroup{QStringLiteral("qryPromGroup")};
    TQuery qryPromBreak{QStringLiteral("qryPromBreak")};
    struct PromotionKey;
    struct PromotionBreak;
    // Opens qryPromWork on the promotion's working row; true when it exists.
    bool OpenPromotionRow(const PromotionKey &key);
    // Opens qryPromGroup on the item's group row; true when it exists.
    bool OpenPromotionGroupRow(const PromotionKey &key, const QString &pluLinkId);
    // The highest break of the code and level not above the quantity; false
    // when the break found is not a whole quantity.
    bool ReadPromotionBreak(const PromotionKey &key, double qty, int window, PromotionBreak &brk);
    void InsertPromotionRow(const PromotionKey &key, const QVariantList &values);
    bool ItemPromotionMB(const PromotionKey &key, bool running, const QString &pluLinkId, double qty, QString &record);
    bool ItemPromotionQty(const PromotionKey &key, bool running, bool priceBreaks, const QString &pluLinkId, double qty,
                          QString &record);
    bool ItemPromotionBX(const PromotionKey &key, bool running, const QString &pluLinkId, double qty, QString &record);
};

extern TdmFCustomer *dmFCustomer;
