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

    // The tax mode of the run (0 none, 1 or 3 three slots, 2 four slots).
    static int TaxMode;

    // Reopens the sales persons and stands on the code (exact match); true
    // when found.
    bool FindPromoter(const QString &code);
    // Closes the customer datasets (a new sale and a customer reset).
    void CloseCustomerTables();
};

extern TdmFCustomer *dmFCustomer;
