/*
 * Sets up the data side of the sale: it gives the tables, queries and stored procedures their
 * database, keys, SQL and parameters, then opens and closes the working set. The constructor does
 * the describing and publishes the module in dmKELV; OpenDataSets does the reading later. The
 * header tblSales is the hub: lines, payments and point lines follow its current row by store,
 * counter and transaction number, and sub-details follow the current line. Because of that, and
 * because BindSaleParams copies the same three values into queries, the header has to be open
 * before the rest can find their rows.
 */
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <stdexcept>

// Set at the end of the constructor and cleared by the destructor, so it is null before the first
// module is complete and after the current one has gone.
TdmKELV *dmKELV = nullptr;

namespace {

// The database the sale's own tables, queries and stored procedures use, through OnFront. kApp
// below is the other one, used here for the customer and gift voucher tables.
const QString kFrontPos = QStringLiteral("DBData");
const QString kApp = QStringLiteral("dbGavApp");
// The header's side of the master and detail links. A detail's field list is paired with it by
// position, so SALES_STORE must meet the detail's store field, SALES_CTRNO its counter and
// SALES_TRANSNO its transaction number. Changing the order here means changing each detail list
// too.
const QString kSaleKey = QStringLiteral("SALES_STORE;SALES_CTRNO;SALES_TRANSNO");

// The kinds a procedure parameter can be declared as. Money has no kind of its own: amounts such
// as ITOTAL and IDEPAMT are declared Float.
enum class P { Text, Int, Float, DateTime };

// Appends the parameters in the order of the list, each under the name the callers later use to
// fill it. It adds and does not clear, so calling it twice for one procedure would declare its
// parameters twice.
void AddParams(TStoredProc &sp, std::initializer_list<std::pair<const char *, P>> params) {
    for (const auto &[name, kind] : params) {
        TParam &p = sp.Params.Add(QString::fromLatin1(name));
        // Typed nulls, so an unset parameter still binds as its kind.
        switch (kind) {
        case P::Text: p.Value = QVariant(QMetaType::fromType<QString>()); break;
        case P::Int: p.Value = QVariant(QMetaType::fromType<int>()); break;
        case P::Float: p.Value = QVariant(QMetaType::fromType<double>()); break;
        case P::DateTime: p.Value = QVariant(QMetaType::fromType<QDateTime>()); break;
        }
    }
}

void OnFront(TDBDataSet &ds) { ds.DatabaseName = kFrontPos; }

} // namespace

TSaleViews TSaleViews::Headless() {
    static TNullSaleScreenView screen;
    static TNullTenderView tender;
    static TNullSalePrinter printer;
    static TNullSalePromotions promotions;
    static TNullSaleProgress progress;
    return {&screen, &tender, &printer, &promotions, &progress};
}

// The views are held as pointers, so the objects behind them must outlive the module.
TdmKELV::TdmKELV(const TSaleViews &views, const TSysSettings &settings) : m_views(views), m_sysSettings(settings) {
    // Tested before any set-up. A constructor that throws gets no destructor call, so a refused
    // module leaves dmKELV as it was.
    if (!views.Screen || !views.Tender || !views.Printer || !views.Promotions || !views.Progress)
        throw std::invalid_argument("the sale module is built without one of its views");
    // The order between SetUpSale and SetUpOthers is free as far as tables go: the header's status
    // look-up takes the address of tblSales_Status before SetUpOthers has named that table, which
    // works because neither step opens anything.
    SetUpSale();
    SetUpOthers();
    SetUpProcs();
    SetUpOnlineStk();
    WireEvents();
    WirePointEvents();
    // Done last, so code that goes through dmKELV does not meet a half-built module. A second
    // module made while the first still lives takes the pointer over.
    dmKELV = this;
}

// The number of decimals comes from the settings, not from the currency type, so amounts have to
// pass through here before they are compared with or added to amounts already rounded.
Currency TdmKELV::Rounded(Currency v) const { return RoundAmount(m_sysSettings.Formats.AmtDecimals, v); }

// The double is turned into a Currency first and then rounded by the overload above, so both
// overloads round in the same way.
Currency TdmKELV::Rounded(double v) const { return Rounded(Currency::FromDouble(v)); }

// Exceptions are caught inside because a destructor is noexcept: one that escaped would end the
// program.
TdmKELV::~TdmKELV() {
    try {
        // The threads are waited for before anything is torn down, since the module's members are
        // destroyed as soon as this body ends.
        WaitForStkThreads();
        DataModuleDestroy();
    } catch (const std::exception &) {
        // Closing only drops what is held; nothing to report at the end.
    }
    // Cleared only if it still points here: when a newer module has taken the pointer over,
    // destroying the older one must leave it alone.
    if (dmKELV == this) dmKELV = nullptr;
}

// Describes the datasets that make up the sale itself, together with the links between them.
// Nothing is opened here, so table names, keys and extra fields are all in place before the first
// read.
void TdmKELV::SetUpSale() {
    // Header, lines, payments and counter row are held in the cache and
    // written in one transaction by the sale's write (TSaleWrite), never by a post.
    // Written at every sale with the same statements: they are prepared once
    // for the connection, not in every sale's transaction.
    for (TDBDataSet *ds : std::initializer_list<TDBDataSet *>{&tblSales, &TblSalesDtl, &tblsPymt, &qryCounter})
        ds->KeepWriteStatements = true;
    OnFront(tblSales);
    tblSales.TableName = QStringLiteral("POS_SALES");
    tblSales.SetCachedUpdates(true);
    tblSales.SetIndexFieldNames(kSaleKey);
    // Calculated fields are not columns of POS_SALES. Only their name, type and, for texts, length
    // are fixed here; their values are worked out elsewhere. RcptNo has room for 30 characters and
    // NetSalesToWords for 155.
    tblSales.AddCalcField(QStringLiteral("RecCount"), TFieldType::ftInteger);
    tblSales.AddCalcField(QStringLiteral("RcptNo"), TFieldType::ftString, 30);
    tblSales.AddCalcField(QStringLiteral("TotalGross"), TFieldType::ftCurrency);
    tblSales.AddCalcField(QStringLiteral("GrossPlusTaxAmt"), TFieldType::ftCurrency);
    tblSales.AddCalcField(QStringLiteral("NetSalesToWords"), TFieldType::ftString, 155);
    tblSales.AddCalcField(QStringLiteral("AllTotalDIsc"), TFieldType::ftCurrency);
    // SALES_STATUS is matched with SC_CODE in tblSales_Status, and the SC_DESCRIPTION of that row
    // becomes the field's value. The text therefore depends on the status table, which
    // OpenDataSets opens after the header.
    tblSales.AddLookupField(QStringLiteral("Sales_StatusDesc"), TFieldType::ftString, &tblSales_Status,
                            QStringLiteral("SALES_STATUS"), QStringLiteral("SC_CODE"), QStringLiteral("SC_DESCRIPTION"),
                            40);

    OnFront(TblSalesDtl);
    TblSalesDtl.TableName = QStringLiteral("POS_SALESDTL");
    TblSalesDtl.SetCachedUpdates(true);
    // Shows only the lines of the header's current row: with a header of store 01, counter 2 and
    // transaction 57, only lines holding those three values are in view. Moving the header changes
    // which lines are seen.
    TblSalesDtl.SetMasterSource(&tblSales, kSaleKey, QStringLiteral("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO"));
    // The first three fields serve the link to the header; SDTL_SEQNO at the end puts the lines of
    // one sale in sequence order.
    TblSalesDtl.SetIndexFieldNames(QStringLiteral("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO;SDTL_SEQNO"));
    TblSalesDtl.AddCalcField(QStringLiteral("DiscAmt"), TFieldType::ftCurrency);
    TblSalesDtl.AddCalcField(QStringLiteral("NetPrice"), TFieldType::ftCurrency);

    OnFront(tblsPymt);
    tblsPymt.TableName = QStringLiteral("POS_PAYMENT");
    tblsPymt.SetCachedUpdates(true);
    // Linked to the header in the same way as the lines, and ordered by PYMT_SEQNO within the
    // sale.
    tblsPymt.SetMasterSource(&tblSales, kSaleKey, QStringLiteral("PYMT_STORE;PYMT_CTRNO;PYMT_TRANSNO"));
    tblsPymt.SetIndexFieldNames(QStringLiteral("PYMT_STORE;PYMT_CTRNO;PYMT_TRANSNO;PYMT_SEQNO"));

    // A second view of the lines, for points redemption.
    OnFront(tblPointDtl);
    tblPointDtl.TableName = QStringLiteral("POS_SALESDTL");
    // This dataset has a position and a cache of its own, apart from TblSalesDtl though both read
    // POS_SALESDTL. A change pending in one is not pending in the other, so the same line should
    // not be edited through both.
    tblPointDtl.SetCachedUpdates(true);
    tblPointDtl.SetMasterSource(&tblSales, kSaleKey, QStringLiteral("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO"));
    tblPointDtl.SetIndexFieldNames(QStringLiteral("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO;SDTL_SEQNO"));

    OnFront(tblSubDtl);
    tblSubDtl.TableName = QStringLiteral("POS_SUBDTL");
    tblSubDtl.SetCachedUpdates(true);
    // Sub-details hang on the line, not on the header, and by a single link value instead of the
    // three-part key. They follow the current row of TblSalesDtl; moving in tblPointDtl does not
    // change them.
    tblSubDtl.SetMasterSource(&TblSalesDtl, QStringLiteral("SDTL_DTLLINK"), QStringLiteral("SD_DTLLINK"));
    tblSubDtl.SetIndexFieldNames(QStringLiteral("SD_DTLLINK"));

    // An example of the update rule below: this sale read a number as 100 and wants to store 101,
    // but another write has already made it 101. The update still looks for 100, matches no row,
    // and the number is not handed out twice.
    OnFront(qryCounter);
    // The counter row is written back only where its numbers are still the
    // ones this sale took.
    qryCounter.UpdateMode = TDBDataSet::TUpdateMode::upWhereChanged;
    // The two parameters are filled by SetCtrParam in OpenDataSets and must be set before the
    // query is opened.
    qryCounter.SetSQL(QStringList{QStringLiteral("Select * from Pos_Counter"),
                                  QStringLiteral("Where Ctr_Store = :cStore"),
                                  QStringLiteral("and Ctr_Code = :cCode")});
    // Asks for an updatable result. A plain query result is read-only, and the counter's new
    // numbers could not be edited in it.
    qryCounter.RequestLive = true;
    qryCounter.SetCachedUpdates(true);
}

// Describes the datasets around the sale: further views of POS_SALES, code and payment tables,
// look-ups in the other database, and the working queries. Each view of POS_SALES has its own
// position, so searching or recalling through one does not move the header of the sale in hand.
void TdmKELV::SetUpOthers() {
    // Without an index argument the table's index is left unset.
    auto table = [](TTable &t, const char *name, const QString &index = QString()) {
        OnFront(t);
        t.TableName = QString::fromLatin1(name);
        if (!index.isEmpty()) t.SetIndexFieldNames(index);
    };
    // SALES_OPERID follows the three key fields, so a search can also go by operator once store,
    // counter and transaction are given.
    table(tblSalesSdw, "POS_SALES", QStringLiteral("SALES_STORE;SALES_CTRNO;SALES_TRANSNO;SALES_OPERID"));
    tblSalesSdw.AddCalcField(QStringLiteral("DisplayRcpt"), TFieldType::ftString, 30);
    tblSalesSdw.AddCalcField(QStringLiteral("ActualPaid"), TFieldType::ftCurrency);
    table(tblRecall, "POS_SALES", QStringLiteral("SALES_STORE;SALES_CTRNO;SALES_TRANSNO;SALES_RCPTNO"));
    table(tblRecallAppend, "POS_SALES");
    table(tblvTranssdw, "POS_SALES", QStringLiteral("SALES_RCPTNO"));
    table(tblSales_Status, "POS_STATUSCODE");
    table(tblsfDrop, "POS_PAYSUMM");
    // A new row starts with a total of 0 instead of null, so an amount can be added to it straight
    // away.
    tblsfDrop.OnNewRecord = [](TDataSet *ds) { ds->FieldByName(QStringLiteral("PYSUMM_TOTAL"))->SetAsFloat(0); };
    table(tblMasLocPymt, "MAS_PAYMENT");
    tblMasLocPymt.SetCachedUpdates(true);

    tblCustLookup.DatabaseName = kApp;
    tblCustLookup.TableName = QStringLiteral("MAS_CUSTOMER");
    // Only the database is given here; a table name has to be set before this table can be opened.
    tblGiftVoucher.DatabaseName = kApp;

    OnFront(QryLastItemNo);
    // The parameters carry the names of the header's own fields, which lets BindSaleParams fill
    // them by name. A max without grouping returns one row even when the sale has no lines: SeqNo
    // is then null, not missing, and the reader has to allow for it.
    QryLastItemNo.SetSQL(QStringList{QStringLiteral("select max(SDTL_SEQNO) SeqNo  from POS_SALESDTL"),
                                     QStringLiteral("where"), QStringLiteral("SDTL_STORE = :SALES_STORE"),
                                     QStringLiteral("and SDTL_CTRNO = :SALES_CTRNO"),
                                     QStringLiteral("and SDTL_TRANSNO = :SALES_TRANSNO")});
    OnFront(qrysplink);
    // Uses the same three parameter names, so BindSaleParams serves it too. With no payments
    // stored, splink comes back as null in a single row.
    qrysplink.SetSQL(QStringList{QStringLiteral("select max(Pymt_SPLINK) splink  from POS_Payment"),
                                 QStringLiteral("where"), QStringLiteral("PYMT_STORE = :SALES_STORE"),
                                 QStringLiteral("and Pymt_CTRNO = :SALES_CTRNO"),
                                 QStringLiteral("and Pymt_TRANSNO = :SALES_TRANSNO")});
    // Working queries: they get their database here, and their SQL has to be set before they are
    // opened.
    for (TQuery *q : {&qrytemp, &qryTemp2, &qryTotalPayAmt, &qryOpenDrawer, &qryTempSubDtl, &qryPrcsProm, &qryPymt})
        OnFront(*q);

    // Filled by position, so the values must keep the order of the structure's members. The names
    // in the list are columns of POS_SALES, the table behind both datasets given here.
    SDlgSuspend = {QStringLiteral("SDlgSuspend"), QStringLiteral("Recall"), &tblRecall, &tblSalesSdw,
                   QStringList{QStringLiteral("SALES_CTRNO"), QStringLiteral("SALES_OPERID"),
                               QStringLiteral("SALES_RCPTNO"), QStringLiteral("SALES_SUSPENDDATE"),
                               QStringLiteral("SALES_CUSTOMERID"), QStringLiteral("SALES_CUSTOMERDESC"),
                               QStringLiteral("SALES_NETSALES"), QStringLiteral("SALES_CHANGE"),
                               QStringLiteral("SALES_REMARK1"), QStringLiteral("SALES_REMARK2"),
                               QStringLiteral("SALES_REMARK3")}};
    // Pairs the live header with tblvTranssdw, a separate view of the same table, so the search
    // has rows to move through without moving the header.
    sdlgvTrans = {QStringLiteral("sdlgvTrans"), QStringLiteral("Search Suspend Transaction"), &tblSales, &tblvTranssdw,
                  QStringList{QStringLiteral("SALES_RCPTNO"), QStringLiteral("SALES_DATETIME"),
                              QStringLiteral("SALES_OPERID"), QStringLiteral("SALES_SHIFT"),
                              QStringLiteral("SALES_NETSALES"), QStringLiteral("SALES_SUBTOTALDISCMNY"),
                              QStringLiteral("SALES_SUMDISCBYMNY")}};
}

// Gives each procedure its name and, where it takes any, its parameters. The names must match
// those the procedure has in the database. The typed nulls are put in once, at construction, and
// not again before each call, so a caller that reuses a procedure should set each parameter it
// relies on.
void TdmKELV::SetUpProcs() {
    const auto proc = [](TStoredProc &sp, const char *name) {
        OnFront(sp);
        sp.StoredProcName = QString::fromLatin1(name);
    };
    proc(spSetStatus, "PRCSETDTLSTATUS");
    AddParams(spSetStatus, {{"ISTORE", P::Text},
                            {"ICTRNO", P::Text},
                            {"ITRANSNO", P::Int},
                            {"ISTATUS", P::Text},
                            {"ICOMPLETEFLG", P::Text}});
    proc(spSetCompleted, "PRCSETCOMPLETED");
    AddParams(spSetCompleted, {{"ISTORE", P::Text},
                               {"ICTRNO", P::Text},
                               {"ITRANSNO", P::Int},
                               {"IEXCLUSIVEFLAG", P::Text},
                               {"ISTATUS", P::Text}});
    proc(spUpdPaid, "PROCUPDPAID");
    AddParams(spUpdPaid, {{"ISTORE", P::Text},
                          {"ICTRNO", P::Text},
                          {"ITRANSNO", P::Int},
                          {"IDEPAMT", P::Float},
                          {"IDEPAMT2", P::Float},
                          {"IDEPPAID", P::Float},
                          {"ISPLINK", P::Int},
                          {"ISPLINK2", P::Int},
                          {"ISTATUS", P::Text}});
    proc(spChkDepAllow, "PRCHKPYMT");
    AddParams(spChkDepAllow, {{"ISTORE", P::Text}, {"ICTRNO", P::Text}, {"ITRANSNO", P::Int}});
    // One list for two procedures: spPaySumm and spItemVoid take the same parameters, so a change
    // here changes both. The list's values live as long as this local variable, which covers both
    // calls; it must not be kept beyond the function.
    const std::initializer_list<std::pair<const char *, P>> paySumm = {
        {"ICTRNO", P::Text},   {"IDATE", P::DateTime}, {"ISHIFT", P::Text}, {"IOPERID", P::Text},
        {"IPAYCODE", P::Text}, {"IPAYDESC", P::Text},  {"ITYPE", P::Text},  {"ITOTAL", P::Float},
        {"IREMARK1", P::Text}, {"IREMARK2", P::Text},  {"ISTORE", P::Text}};
    proc(spPaySumm, "PRCPAYSUMM");
    AddParams(spPaySumm, paySumm);
    proc(spItemVoid, "PRCVOIDITEM");
    AddParams(spItemVoid, paySumm);
    proc(spTransVoid, "PRCTRANSVOID");
    // ISTORE comes last here, as in the list above, while spSetStatus and others have it first.
    // The order belongs to the procedure, so a list cannot simply be copied from its neighbour.
    AddParams(spTransVoid, {{"ICTRNO", P::Text},
                            {"ITRANSNO", P::Int},
                            {"IVOIDCODE", P::Text},
                            {"IOPERID", P::Text},
                            {"ISHIFT", P::Text},
                            {"ISTORE", P::Text}});
    // This procedure and the next are given a name only and run without parameters.
    proc(spDeleteAll, "PRCCLEARALL");
    proc(prcClearTmpRpt, "PRCCLEARTMPREP");
    proc(spPymtPoint, "PRCADDPYMTPOINT");
    AddParams(spPymtPoint, {{"ISTORE", P::Text}, {"ICTRNO", P::Text}, {"ITRANSNO", P::Int}, {"IPOINT", P::Float}});
    proc(spUpdSalesChange, "PRC_UPDATE_SALES_CHANGE");
    AddParams(spUpdSalesChange, {{"ISTORE", P::Text}, {"ICTRNO", P::Text}, {"ITRANSNO", P::Int}, {"IVALUE", P::Float}});
    proc(spPermission, "PRCACTIVITIESLOG");
    // One flat record covers the sale, the item and the discount of an activity. An entry that
    // concerns no item can leave the item parameters unset, and they go to the database as nulls
    // of their kind.
    AddParams(spPermission, {{"ICODE", P::Text},
                             {"IDATE", P::DateTime},
                             {"ISTORE", P::Text},
                             {"ICTRNO", P::Text},
                             {"ISTATUS", P::Text},
                             {"ITRANSNO", P::Int},
                             {"IOPERID", P::Text},
                             {"ISHIFT", P::Text},
                             {"IRCPTNO", P::Int},
                             {"ISEQNO", P::Int},
                             {"IDATETIME", P::DateTime},
                             {"IDESCRIPTION", P::Text},
                             {"ICUSTOMERID", P::Text},
                             {"IFRMPRICELVL", P::Text},
                             {"ITOPRICELVL", P::Text},
                             {"ISUMDISCBYPCN", P::Float},
                             {"ISUMDISCBYMNY", P::Float},
                             {"IGROSS", P::Float},
                             {"INETSALES", P::Float},
                             {"ISALESPREMIUM", P::Float},
                             {"ISALESPREMIUMPCN", P::Float},
                             {"ISALESSUBTOTALDISCPCN", P::Float},
                             {"ISALESSUBTOTALDISCMNY", P::Float},
                             {"ISALESDISCOUNTABLEAMT", P::Float},
                             {"IPLUNO", P::Text},
                             {"IBARCODE", P::Text},
                             {"IALU", P::Text},
                             {"ISHORTDESC", P::Text},
                             {"IITEMQTY", P::Float},
                             {"IITEMSELLPRICE", P::Float},
                             {"IITEMTYPE", P::Text},
                             {"IITEMUOM", P::Text},
                             {"IITEMUNITCOST", P::Float},
                             {"IITEMDISCOUNTABLE", P::Text},
                             {"IITEMDISCBYPCN", P::Float},
                             {"IITEMDISCBYMNY", P::Float},
                             {"IITEMDISCSUBTOTAL", P::Float},
                             {"IITEMDISCAMT", P::Float},
                             {"IITEMNETPRICE", P::Float},
                             {"IITEMCHANGEPRICE", P::Text},
                             {"IITEMCHANGEPRC", P::Float},
                             {"IITEMCOLORSIZE", P::Text},
                             {"IITEMPROMOTERID", P::Text},
                             {"IITEMCOMMISSION", P::Float},
                             {"IITEMCOMMTYPE", P::Text},
                             {"IITEMMIXMATCH", P::Text},
                             {"IITEMPLULINKID", P::Text},
                             {"ITOTAL", P::Float},
                             {"IAUTHORISEID", P::Text},
                             {"IREMARK1", P::Text},
                             {"IREMARK2", P::Text},
                             {"IWITHPURCHASE", P::Text},
                             {"IGROUP", P::Text},
                             {"IDEPARTMENT", P::Text},
                             {"ICATEGORY", P::Text},
                             {"IBRAND", P::Text},
                             {"ICOLOR", P::Text},
                             {"ISIZE", P::Text},
                             {"ISN", P::Text},
                             {"IDISCCODE", P::Text},
                             {"IDISCDESC", P::Text},
                             {"IDISCTYPE", P::Text}});
    proc(spAddSubDtl, "PRC_ADD_SUBDTL");
    // Two sets of item codes travel together: IPLUNO to ISHORTDESC, and IDTLPLUNO to IDTLSHORTDESC
    // at the end. The names differ only by DTL, so take care which set a value is put into.
    AddParams(spAddSubDtl, {{"IDTLLINK", P::Text},       {"IDTLSEQNO", P::Int},     {"IHMSEQNO", P::Int},
                            {"ISNSEQNO", P::Int},        {"IPLULINKID", P::Text},   {"ISTORE", P::Text},
                            {"ICTRNO", P::Text},         {"ITRANSNO", P::Int},      {"ISEQNO", P::Int},
                            {"IDATETIME", P::DateTime},  {"IOPERID", P::Text},      {"ISHIFT", P::Text},
                            {"IRCPTNO", P::Int},         {"ICUSTOMERID", P::Text},  {"IPRICELVL", P::Text},
                            {"ITYPE", P::Text},          {"ISN", P::Text},          {"ISN_EXPIRE", P::DateTime},
                            {"IPLUNO", P::Text},         {"IBARCODE", P::Text},     {"IALU", P::Text},
                            {"ISHORTDESC", P::Text},     {"ISTATUS", P::Text},      {"IQTY", P::Float},
                            {"IPROMOTERID", P::Text},    {"IITEMTYPE", P::Text},    {"ISELLPRICE", P::Float},
                            {"IUNITCOST", P::Float},     {"IHMQTY", P::Float},      {"IHMITEMTYPE", P::Text},
                            {"IHMPLULINKID", P::Text},   {"ITOTQTY", P::Float},     {"ISTK_COLOR", P::Text},
                            {"ISTK_SIZE", P::Text},      {"ISTK_SN", P::Text},      {"ISTK_CS", P::Text},
                            {"ISTK_STOCKPACK", P::Text}, {"ISTK_GROUP", P::Text},   {"ISTK_DEPARTMENT", P::Text},
                            {"ISTK_CATEGORY", P::Text},  {"ISTK_BRAND", P::Text},   {"ISTK_SUPPLIER", P::Text},
                            {"ISTK_LINKCODE", P::Text},  {"IDTLPLUNO", P::Text},    {"IDTLBARCODE", P::Text},
                            {"IDTLALU", P::Text},        {"IDTLSHORTDESC", P::Text}});
    proc(spDelSubDtl, "PRC_DEL_SUBDTL");
    AddParams(spDelSubDtl, {{"IPROCESSTYPE", P::Text},
                            {"ISTORE", P::Text},
                            {"ICTRNO", P::Text},
                            {"ITRANSNO", P::Int},
                            {"IDTLLINK", P::Text}});
    proc(spEditSubDtl, "PRC_UPD_SUBDTL");
    // ITYPE is a number here, while the parameter of the same name in spAddSubDtl and spPaySumm is
    // a text.
    AddParams(spEditSubDtl, {{"ITYPE", P::Int},
                             {"ISTORE", P::Text},
                             {"ICTRNO", P::Text},
                             {"ITRANSNO", P::Int},
                             {"IDTLLINK", P::Text},
                             {"IPRICE", P::Float}});
    proc(spOnLoanInsert, "PRCONLOANINSERT");
    AddParams(spOnLoanInsert, {{"ISTORE", P::Text}, {"ICTRNO", P::Text}, {"ITRANSNO", P::Int}});
    proc(spSetPromGivenQty, "PRC_UPDATE_PROMOTION_GIVENQTY");
    // IGIVENQTY is a whole number, unlike the Float quantities of spAddSubDtl, so a fractional
    // quantity has to be made whole before it is passed.
    AddParams(spSetPromGivenQty, {{"ISTORE", P::Text},
                                  {"ICTRNO", P::Text},
                                  {"ITRANSNO", P::Int},
                                  {"ILEVEL", P::Text},
                                  {"IPROMTYPE", P::Text},
                                  {"IPROMCODE", P::Text},
                                  {"IGIVENQTY", P::Int}});
}

// Builds a new list at each call; the pointers are to members and end with the module. The list is
// kept by hand, so a dataset added to the module has to be added here to be reached by code that
// walks it.
std::vector<TDBDataSet *> TdmKELV::DataSets() {
    return {&tblSales,        &TblSalesDtl,   &tblsPymt,      &tblPointDtl,     &tblSubDtl,
            &qryCounter,      &tblSalesSdw,   &tblRecall,     &tblRecallAppend, &tblvTranssdw,
            &tblSales_Status, &tblsfDrop,     &tblMasLocPymt, &tblCustLookup,   &tblGiftVoucher,
            &QryLastItemNo,   &qrysplink,     &qrytemp,       &qryTemp2,        &qryBlank,
            &qryTotalPayAmt,  &qryOpenDrawer, &qryTempSubDtl, &qryPrcsProm,     &qryPymt};
}

// The counterpart of DataSets for procedures, also kept by hand: a procedure set up in SetUpProcs
// has to be entered here as well.
std::vector<TStoredProc *> TdmKELV::StoredProcs() {
    return {&spSetStatus, &spSetCompleted, &spUpdPaid,      &spChkDepAllow,  &spPaySumm,        &spItemVoid,
            &spTransVoid, &spDeleteAll,    &prcClearTmpRpt, &spPymtPoint,    &spUpdSalesChange, &spPermission,
            &spAddSubDtl, &spDelSubDtl,    &spEditSubDtl,   &spOnLoanInsert, &spSetPromGivenQty};
}

// Copies the current sale's key into a query that has parameters named like the three header
// fields. The values are a copy: when the header moves to another sale, the query has to be bound
// and opened again.
void TdmKELV::BindSaleParams(TQuery &query) {
    // A header still being inserted counts as a sale: its table may hold no row yet, but the key
    // can already be read from the row under way. Active is tested first, so a closed header is
    // not asked for its rows.
    const bool haveSale = tblSales.Active() && (!tblSales.IsEmpty() || tblSales.State() == TDataSetState::dsInsert);
    for (const char *name : {"SALES_STORE", "SALES_CTRNO", "SALES_TRANSNO"}) {
        const QString n = QString::fromLatin1(name);
        TParam *p = query.ParamByName(n);
        // With a sale the values pass through unchanged. Without one, typed nulls are bound, an
        // int for the transaction number and texts for the other two; a comparison with null is
        // true for no row, so the query finds nothing instead of another sale's rows.
        if (haveSale)
            p->Value = tblSales.FieldByName(n)->Value();
        else
            p->Value = n == QLatin1String("SALES_TRANSNO") ? QVariant(QMetaType::fromType<int>())
                                                           : QVariant(QMetaType::fromType<QString>());
    }
}

// Opens the working set in order of dependence. It needs the back-end module to be running; when
// it is not, the error comes after the first four datasets are open, and they stay open until
// CloseDataSets is called.
void TdmKELV::OpenDataSets() {
    // The header goes first because lines and payments are filtered by its current row.
    tblSales.Open();
    tblSalesSdw.Open();
    TblSalesDtl.Open();
    tblsPymt.Open();
    if (!dmFBackEnd) throw EPosError(QStringLiteral("The back-end data module is not running"));
    dmFBackEnd->SetCtrParam(qryCounter);
    // Opening a dataset that is already open does not read again, so it is closed first; otherwise
    // the row of an earlier store or counter would stay in place despite the new parameters.
    qryCounter.Close();
    qryCounter.Open();
    tblSales_Status.Open();
    // Has to follow the opening of tblSales, whose current row supplies the values. On an empty
    // header table nulls are bound, and the query returns its one row with a null SeqNo.
    BindSaleParams(QryLastItemNo);
    QryLastItemNo.Open();
}

// Closes what OpenDataSets opened, and also working queries and procedures that are opened
// elsewhere. Rows cached and not yet written are dropped with their dataset, so a sale that must
// be kept has to be written before this is called.
void TdmKELV::CloseDataSets() {
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&tblSales, &tblSalesSdw, &TblSalesDtl, &tblsPymt, &qryCounter,
                                                          &QryLastItemNo, &tblSales_Status, &spPermission, &qrytemp,
                                                          &qryTemp2, &spOnLoanInsert})
        ds->Close();
}
