#pragma once
// The sale data module: the current sale as cached datasets over the front
// POS database (header, lines, payments, sub-details and the counter's
// numbering row), the recall and lookup tables, the scratch queries and the
// stored procedures of the sale. Other parts of the program read and write
// the sale through these components; only posting the header writes the
// cached rows to the database.
#include "platform/data/DBDataSet.h"

#include <QString>
#include <QStringList>
#include <vector>

// A named binding of a dataset for the screens; the line sources rebuild the
// line key when their data changes.
struct TDataSource {
    QString Name;
    TDataSet *DataSet = nullptr;
};

// What a search dialog of the module searches and shows: the table it
// positions, the shadow table it lists, its caption and its columns.
struct TSearchDialogDef {
    QString Name;
    QString Caption;
    TDataSet *SearchTable = nullptr;
    TDataSet *ShadowTable = nullptr;
    QStringList Columns; // field names of the shadow table, in column order
};

class TdmKELV {
public:
    TdmKELV();
    ~TdmKELV();
    TdmKELV(const TdmKELV &) = delete;
    TdmKELV &operator=(const TdmKELV &) = delete;

    // --- the sale (front POS database "DBData") --------------------------
    TTable tblSales{QStringLiteral("tblSales")};
    TTable TblSalesDtl{QStringLiteral("TblSalesDtl")};
    TTable tblsPymt{QStringLiteral("tblsPymt")};
    TTable tblPointDtl{QStringLiteral("tblPointDtl")};
    TTable tblSubDtl{QStringLiteral("tblSubDtl")};
    TQuery qryCounter{QStringLiteral("qryCounter")};

    // --- recall, lookups and cash movements ------------------------------
    TTable tblSalesSdw{QStringLiteral("tblSalesSdw")};
    TTable tblRecall{QStringLiteral("tblRecall")};
    TTable tblRecallAppend{QStringLiteral("tblRecallAppend")};
    TTable tblvTranssdw{QStringLiteral("tblvTranssdw")};
    TTable tblSales_Status{QStringLiteral("tblSales_Status")};
    TTable tblsfDrop{QStringLiteral("tblsfDrop")};
    TTable tblMasLocPymt{QStringLiteral("tblMasLocPymt")};
    TTable tblCustLookup{QStringLiteral("tblCustLookup")}; // application database
    TQuery tblGiftVoucher{QStringLiteral("tblGiftVoucher")}; // application database, SQL built at run time

    // --- queries ------------------------------------------------------------
    TQuery QryLastItemNo{QStringLiteral("QryLastItemNo")};
    TQuery qrysplink{QStringLiteral("qrysplink")};
    TQuery qrytemp{QStringLiteral("qrytemp")}, qryTemp2{QStringLiteral("qryTemp2")};
    TQuery qryBlank{QStringLiteral("qryBlank")}; // its database is chosen at run time
    TQuery qryTotalPayAmt{QStringLiteral("qryTotalPayAmt")}, qryOpenDrawer{QStringLiteral("qryOpenDrawer")};
    TQuery qryTempSubDtl{QStringLiteral("qryTempSubDtl")}, qryPrcsProm{QStringLiteral("qryPrcsProm")};
    TQuery qryPymt{QStringLiteral("qryPymt")};

    // --- stored procedures ----------------------------------------------------
    TStoredProc spSetStatus{QStringLiteral("spSetStatus")};
    TStoredProc spSetCompleted{QStringLiteral("spSetCompleted")};
    TStoredProc spUpdPaid{QStringLiteral("spUpdPaid")};
    TStoredProc spChkDepAllow{QStringLiteral("spChkDepAllow")};
    TStoredProc spPaySumm{QStringLiteral("spPaySumm")};
    TStoredProc spItemVoid{QStringLiteral("spItemVoid")};
    TStoredProc spTransVoid{QStringLiteral("spTransVoid")};
    TStoredProc spDeleteAll{QStringLiteral("spDeleteAll")};
    TStoredProc prcClearTmpRpt{QStringLiteral("prcClearTmpRpt")};
    TStoredProc spPymtPoint{QStringLiteral("spPymtPoint")};
    TStoredProc spUpdSalesChange{QStringLiteral("spUpdSalesChange")};
    TStoredProc spPermission{QStringLiteral("spPermission")};
    TStoredProc spAddSubDtl{QStringLiteral("spAddSubDtl")};
    TStoredProc spDelSubDtl{QStringLiteral("spDelSubDtl")};
    TStoredProc spEditSubDtl{QStringLiteral("spEditSubDtl")};
    TStoredProc spOnLoanInsert{QStringLiteral("spOnLoanInsert")};
    TStoredProc spSetPromGivenQty{QStringLiteral("spSetPromGivenQty")};

    // --- data sources and search dialogs --------------------------------------
    TDataSource dsSales{QStringLiteral("dsSales"), &tblSales};
    TDataSource dsSalesDtl{QStringLiteral("dsSalesDtl"), &TblSalesDtl};
    TDataSource dsSPymt{QStringLiteral("dsSPymt"), &tblsPymt};
    TDataSource dsPointDtl{QStringLiteral("dsPointDtl"), &tblPointDtl};
    TSearchDialogDef SDlgSuspend, sdlgvTrans;

    // Every dataset component of the module, in declaration order.
    std::vector<TDBDataSet *> DataSets();
    // The stored-procedure components.
    std::vector<TStoredProc *> StoredProcs();

    // Opens the sale's datasets in their order: header, recall list, lines,
    // payments, the counter row (store and counter from the back-end module),
    // the status descriptions and the last line number.
    void OpenDataSets();
    // Closes what OpenDataSets and the sale's routines open.
    void CloseDataSets();
    // Binds the current header's store, counter and transaction number to
    // the query's SALES_STORE, SALES_CTRNO and SALES_TRANSNO parameters.
    void BindSaleParams(TQuery &query);

private:
    void SetUpSale();
    void SetUpOthers();
    void SetUpProcs();
};

extern TdmKELV *dmKELV;
