// The module's lists and lookups that the sales screen, tender and the
// discount functions run, and what the sales screen does with the module
// right after creating it.
#include "platform/Latin1.h"
#include "promotions/dm_FCustomer.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// SetUpLookups gives the sales-side lists this database name and the ledger, voucher and stock
// procedure datasets the one below. A dataset listed under the wrong name would look for its table
// in the other database.
const QString kApp = QStringLiteral("dbGavApp");
const QString kStock = QStringLiteral("dbGavStk");

// The spec keeps a plain pointer to the table and doesn't own it, so the dataset has to outlive
// the spec. Leaving out the columns passes an empty list through NormaliseSelected.
TLookupSpec Lookup(TDataSet *table, const char *caption, const QStringList &columns = {}) {
    TLookupSpec spec;
    spec.LookupTable = table;
    spec.Settings.Caption = S(caption);
    spec.Settings.Selected = NormaliseSelected(columns);
    return spec;
}

// The column list of the bar-code lookup a shop keeps in a file: one column
// a line in the lookup's column notation; blank lines are skipped.
QStringList ReadColumnFile(const QString &path) {
    QFile file(path);
    // A file that can't be opened gives the same empty list as one holding blank lines.
    // DataModuleCreate takes either as a reason to keep the columns already set.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList columns;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Trimming strips tabs at both ends of the line but keeps those between the column's
        // parts.
        if (!line.trimmed().isEmpty()) columns << line.trimmed();
    }
    return columns;
}

} // namespace

// Has to run before DataModuleCreate: each assignment from Lookup replaces a whole spec, so a
// later run would wipe the search mode and the file's columns set there.
void TdmFCustomer::SetUpLookups() {
    for (TDBDataSet *ds : std::initializer_list<TDBDataSet *>{&tblStocksdw, &qryStockPricesdw, &qryStockLevel,
                                                              &qryItemGroup, &tblPromotersdw, &qryPromoter, &tblPremium,
                                                              &tblPremiumsdw, &tblShift_Change, &qryPriceLvl})
        ds->DatabaseName = kApp;
    for (TDBDataSet *ds :
         std::initializer_list<TDBDataSet *>{&qryMLedger_Search, &qryGVoucher, &spOnlineStk1, &spOnlineStk2})
        ds->DatabaseName = kStock;

    // The balance table follows the current customer row, matching its CB_CODE to the customer's
    // M_CODE.
    tblCustBalance.SetMasterSource(&tblCustomer, S("M_CODE"), S("CB_CODE"));
    tblStocksdw.TableName = S("MAS_STOCK");
    tblStocksdw.ReadOnly = true;
    qryStockPricesdw.SetSQL(S("Select M_PRICE from Mas_Stock_Price Where M_PLULINKID = :M_PLULINKID"));
    tblPromotersdw.TableName = S("MAS_USER");
    tblPromotersdw.ReadOnly = true;
    qryPromoter.SetSQL(S("Select M_CODE, M_DESC, M_ACTIVE, M_COMMISSION, M_COMMTYPE from MAS_USER order by M_CODE"));
    // Two datasets on one table give two independent cursors, so moving through one leaves the
    // other's row alone.
    for (TTable *t : {&tblPremium, &tblPremiumsdw}) {
        t->TableName = S("MAS_PREMIUM");
        t->ReadOnly = true;
    }
    tblShift_Change.SetSQL(S("Select M_CODE, M_DESC from MAS_SHIFT order by M_CODE"));
    qryPriceLvl.SetSQL(S("Select * from MAS_PRICELEVEL order by M_CODE"));
    qryGVoucher.SetSQL(S("Select * from mas_Voucher"));
    // Both procedures get the same parameter list. Each value starts as a null of string type,
    // quantities and costs included, until one is assigned.
    for (TStoredProc *sp : {&spOnlineStk1, &spOnlineStk2}) {
        sp->StoredProcName = S("PRC_UPDATE_STOCK_BAL");
        for (const char *n : {"ISTORE", "IPLULINKID", "IPLUCODE", "ILINKCODE", "IITEMTYPE", "IHMSUBITEMTYPE", "IQTY",
                              "IUNITCOST", "IDISCAMT", "INETPRICE", "ICLOSEDATE"})
            sp->Params.Add(QString::fromLatin1(n)).Value = QVariant(QMetaType::fromType<QString>());
    }

    ldMultipleBarcode = Lookup(&qryMultipleBarcode, "Selection");
    ldItemGroup = Lookup(&qryItemGroup, "Selection");
    const QStringList discountColumns = {S("M_CODE\t10\tCODE"), S("M_DESC\t20\tDESCRIPTION"),
                                         S("M_DISCOUNT\t10\tDISCOUNT")};
    // Both discount lookups read qryDisc, so they share its open state and current row.
    ldDiscountPct = Lookup(&qryDisc, "Discount", discountColumns);
    ldDiscount = Lookup(&qryDisc, "Discount", discountColumns);
    for (TLookupSpec *spec : {&ldDiscountPct, &ldDiscount}) {
        spec->Settings.UserButton1Caption = S("&Apply All");
        // The handler captures this module, so the specs must not be run after it is destroyed.
        // Both buttons end in the same method, which isn't told which dialog called it.
        spec->Settings.OnUserButton1Click = [this](TfrmLookupDlg *) { ldDiscountPctUserButton1Click(); };
    }
    ldShift_Change = Lookup(&tblShift_Change, "Change Shift", {S("M_CODE\t10\tCODE"), S("M_DESC\t30\tDESCRIPTION")});
    sdPricelvl = Lookup(&tblPriceLvl, "Price Level Selection", {S("M_CODE\t10\tCODE"), S("M_DESC\t30\tDESCRIPTION")});
    ldPriceLevel = Lookup(&qryPriceLvl, "Price Level", {S("M_CODE\t10\tCODE"), S("M_DESC\t30\tDESCRIPTION")});
    sdlgPremium = Lookup(&tblPremium, "Premium Selection", {S("M_CODE\t10\tCode"), S("M_DESC\t30\tDescription")});
    sdCustomer =
        Lookup(&tblCustomer, "Search",
               {S("M_CLASS\t8\tCLASS"), S("M_CODE\t12\tCODE"), S("M_DESC\t30\tNAME"), S("M_EXPIRE\t12\tEXPIRY"),
                S("M_LIMIT\t10\tLIMIT"), S("M_LIMITDAY\t6\tLIMIT DAY"), S("M_LIMITTYPE\t6\tLIMIT TYPE"),
                S("M_PRICELEVEL\t8\tPRICE LEVEL"), S("M_PTC\t20\tCONTACT PERSON"), S("M_TEL\t15\tTELEPHONE")});
}

// Applies the shop's search mode to three of the lookups, then opens the small tables that stay
// open.
void TdmFCustomer::DataModuleCreate(bool partialSearch, const QString &programFolder) {
    ItemGroupFilter.clear();
    for (TLookupSpec *spec : {&ldDiscount, &ldItemGroup, &ldMultipleBarcode}) {
        spec->Settings.PartialSearch = partialSearch;
        spec->Settings.DefaultMatch = partialSearch ? S("P") : S("B");
    }
    // An empty folder has to be skipped, because QDir would then resolve the path against the
    // current working directory and could pick up an unrelated file.
    if (!programFolder.isEmpty()) {
        const QStringList columns =
            ReadColumnFile(QDir(programFolder).filePath(S("Setting/SearchMultipleBarcode.txt")));
        // An empty list leaves the lookup's present columns in place.
        if (!columns.isEmpty()) ldMultipleBarcode.Settings.Selected = NormaliseSelected(columns);
    }
    // The customer master and its balances are not held open: a shop's
    // membership can run to many thousands of rows, and only the customer
    // search reads them (it opens them when it runs).
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&tblMeasure, &tblShift, &TblMasPymt, &tblUser}) ds->Open();
}
