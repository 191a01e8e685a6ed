/*
 * Checks that the test database has the structure the sale code relies on. The expected columns
 * and keys are lists built here and compared with what the database reports; further tests check
 * number types, the entries of the update list, the parameters of the module's stored procedures
 * and the status code rows. The tests only read, so their order does not matter. A new column
 * belongs both in the creation scripts and, where the sale code uses it, in the lists below.
 */
#include "support/SaleFixture.h"
#include "shell/DbVersion.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Both ends are included: "SALES_TAX%1PCN" from 1 to 4 gives SALES_TAX1PCN to SALES_TAX4PCN. A
// digit must not follow %1 directly in a pattern, since Qt would read the two digits as one marker
// number.
QStringList Range(const QString &pattern, int from, int to) {
    QStringList l;
    for (int i = from; i <= to; ++i) l << pattern.arg(i);
    return l;
}

// Adjacent string literals are joined without a separator, so each piece of a long list must end
// with a space; otherwise the last name of one line and the first of the next become one unknown
// column. Extra spaces do no harm.
QStringList Words(const char *text) { return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts); }

// The columns are the least a table must have, in any order. The key is compared in order, and an
// empty key means that it is not checked.
struct TableCase {
    const char *table;
    QStringList columns;
    QStringList key;
};

// Columns that differ only in a number are added through Range, the others are spelled out.
std::vector<TableCase> SaleTables() {
    QStringList sales = Words(
        "SALES_STORE SALES_CTRNO SALES_TRANSNO SALES_OPERID SALES_DATETIME SALES_RCPTNO SALES_SHIFT SALES_STATUS "
        "SALES_COMPLETE SALES_PRICELVL SALES_QTY SALES_GROSS SALES_SUMDISCBYPCN SALES_SUMDISCBYMNY "
        "SALES_SUBTOTALDISCPCN SALES_SUBTOTALDISCMNY SALES_DISCOUNTABLEAMT SALES_DISCCODE SALES_DISCDESC "
        "SALES_SUBDISCTYPE SALES_PREMIUM SALES_PREMIUMPCN SALES_TAXAMT SALES_NETSALES SALES_PAID SALES_CHANGE "
        "SALES_DEPAMT SALES_DEPCHANGE SALES_ROUND_ADJ SALES_SUSPENDDATE SALES_CLOSEDATE SALES_CUSTOMERID "
        "SALES_CUSTOMERDESC SALES_CUSTOMERTEL SALES_CUSTOMERPTC SALES_CUSTOMERREGNO SALES_CUSTOMERGSTNO "
        "SALES_OPENMEMB_CODE SALES_OPENMEMB_NAME SALES_OPENMEMB_TYPE SALES_LOCKER SALES_FUNCSTATUS "
        "SALES_TRANSNO_RF SALES_PRINTED SALES_EXPORT SALES_UPDATE SALES_RCPT SALES_ONLINEBUFF SALES_STR_STORE "
        "SALES_STR_CTRNO SALES_STR_OPERID SALES_STR_TRANSNO SALES_STR_RCPTNO SALES_STR_DATETIME SALES_GSTAMT_S "
        "SALES_GSTTAX_S SALES_GSTAMT_Z SALES_GSTTAX_Z SALES_GSTAMT_E SALES_GSTTAX_E SALES_GSTAMT_O SALES_GSTTAX_O");
    // The number can stand inside the name, as in SALES_TAX1STATUS, so each numbered family has
    // its own pattern. SALES_TAXONTAX stops at 3 where the other tax columns go to 4.
    sales << Range("SALES_CUSTOMERADD%1", 1, 4) << Range("SALES_REMARK%1", 1, 3) << Range("SALES_SURVEY%1", 1, 5)
          << Range("SALES_TAX%1", 1, 4) << Range("SALES_TAXABLEAMT%1", 1, 4) << Range("SALES_TAX%1PCN", 1, 4)
          << Range("SALES_TAXEXEMPT%1", 1, 4) << Range("SALES_TAXEXEMPT%1TOT", 1, 4) << Range("SALES_TAX%1STATUS", 1, 4)
          << Range("SALES_TAXABLE%1CTOT", 1, 4) << Range("SALES_TAXONTAX%1", 1, 3);
    QStringList dtl = Words(
        "SDTL_STORE SDTL_CTRNO SDTL_TRANSNO SDTL_SEQNO SDTL_DTLLINK SDTL_STATUS SDTL_STATUSDESC SDTL_FUNCSTATUS "
        "SDTL_PLUNO SDTL_BARCODE SDTL_ALU SDTL_ALTBARCODE SDTL_SHORTDESC SDTL_UOM SDTL_PLULINKID SDTL_ITEMTYPE "
        "SDTL_STK_CS SDTL_STK_GROUP SDTL_STK_DEPARTMENT SDTL_STK_CATEGORY SDTL_STK_BRAND SDTL_STK_SUPPLIER "
        "SDTL_STK_COLOR SDTL_STK_SIZE SDTL_STK_SN SDTL_STK_STATUS SDTL_STK_LINKCODE SDTL_QTY SDTL_SELLPRICE "
        "SDTL_CHANGEPRICE SDTL_CHANGEPRC SDTL_MIN_PRICE SDTL_UNITCOST SDTL_PROFIT SDTL_NETPRICE SDTL_DISCBYPCN "
        "SDTL_DISCBYMNY SDTL_DISCAMT SDTL_DISCSUBTOTAL SDTL_DISCOUNTABLE SDTL_DISCCODE SDTL_DISCDESC SDTL_DISCTYPE "
        "SDTL_PREMIUM SDTL_MIXMATCH SDTL_WITHPURCHASE SDTL_UPDATE SDTL_PROMOTERID SDTL_COMMISSION SDTL_COMMTYPE "
        "SDTL_POINT SDTL_TOTPOINT SDTL_POINT_COLLECT SDTL_TOT_POINT_COLLECT SDTL_CONS_FLAG SDTL_CONS_RATE "
        "SDTL_SALES_OPERID SDTL_SALES_SHIFT SDTL_SALES_PRICELVL SDTL_SALES_CUSTOMERID SDTL_SALES_DATETIME "
        "SDTL_SALES_SUSPENDDATE SDTL_SALES_RCPTNO SDTL_SALES_DISCCODE SDTL_SALES_DISCDESC SDTL_SALES_SUBDISCTYPE "
        "SDTL_DATETIME SDTL_CLOSEDATE SDTL_LRDATE SDTL_CASHBILLNO SDTL_REMARK SDTL_MEMOMISC SDTL_OPENMEMB_CODE "
        "SDTL_OPENMEMB_NAME SDTL_OPENMEMB_TYPE SDTL_TRANSNO_RF SDTL_TAXSYMBOL SDTL_TAXTRANS SDTL_TAXTYPE");
    dtl << Range("SDTL_SURVEY%1", 1, 5) << Range("SDTL_TAXABLEAMT%1", 1, 4) << Range("SDTL_TAX%1PCN", 1, 4)
        << Range("SDTL_TAXEXEMPT%1", 1, 4) << Range("SDTL_TAXEXEMPT%1TOT", 1, 4) << Range("SDTL_TAX%1STATUS", 1, 4)
        << Range("SDTL_TAXONTAX%1", 1, 3);
    // The PYMT_STR_ columns at the end hold the origin of a payment that came in with a bill from
    // another counter.
    QStringList pymt = Words(
        "PYMT_STORE PYMT_CTRNO PYMT_TRANSNO PYMT_SEQNO PYMT_STATUS PYMT_PAYBYCODE PYMT_PAYBYCODEDESC PYMT_MASTCODE "
        "PYMT_PAYAMT PYMT_ACTPAID PYMT_ROUND_ADJ PYMT_SPLINK PYMT_RCPTNO PYMT_CUSTID PYMT_OPERID PYMT_OPERSHIFT "
        "PYMT_DATETIME PYMT_CLOSEDATE PYMT_SALES_DATETIME PYMT_SALES_SUSPENDDATE PYMT_SALES_CUSTOMERID "
        "PYMT_SALES_PRICELVL PYMT_FORCUR PYMT_FORCURCODE PYMT_FORCURTYPE PYMT_FORCURTENDER PYMT_FORCURRATE "
        "PYMT_FORCURPERFORRATE PYMT_FORCONVERT PYMT_CC_NO PYMT_CC_TYPE PYMT_CC_HOLDER PYMT_CC_SLIPNO PYMT_REMARK1 "
        "PYMT_REMARK2 PYMT_REMARK3 PYMT_POINT PYMT_VCTYPE PYMT_VCID PYMT_VCREFNO PYMT_VCEXPIRY PYMT_VCUPDATE "
        "PYMT_OPENMEMB_CODE PYMT_OPENMEMB_NAME PYMT_OPENMEMB_TYPE PYMT_TRANSNO_RF PYMT_STR_STORE PYMT_STR_CTRNO "
        "PYMT_STR_TRANSNO PYMT_STR_RCPTNO");
    // The key of this table starts with SD_DTLLINK and has no store, counter or transaction number
    // in it, unlike the tables of sales, lines and payments; those three are ordinary columns
    // here.
    QStringList sub = Words(
        "SD_DTLLINK SD_DTLSEQNO SD_HMSEQNO SD_SNSEQNO SD_STORE SD_CTRNO SD_TRANSNO SD_SEQNO SD_TYPE SD_STATUS "
        "SD_PLULINKID SD_HMPLULINKID SD_PLUNO SD_BARCODE SD_ALU SD_SHORTDESC SD_SN SD_SN_EXPIRE SD_QTY SD_HMQTY "
        "SD_TOTQTY SD_SELLPRICE SD_UNITCOST SD_ITEMTYPE SD_HMITEMTYPE SD_PROMOTERID SD_DATETIME SD_CLOSEDATE "
        "SD_SUSPENDDATE SD_OPERID SD_SHIFT SD_PRICELVL SD_RCPTNO SD_CUSTOMERID SD_STK_COLOR SD_STK_SIZE SD_STK_SN "
        "SD_STK_CS SD_STK_STOCKPACK SD_STK_GROUP SD_STK_DEPARTMENT SD_STK_CATEGORY SD_STK_BRAND SD_STK_SUPPLIER "
        "SD_STK_LINKCODE SD_UPDATE SD_VALIDATE SD_VALIDATEMSG SD_DTLPLUNO SD_DTLBARCODE SD_DTLALU SD_DTLSHORTDESC");
    // POS_PAYSUMM and POS_PAYMENT_EFT have an empty key list, which leaves their keys unchecked
    // and does not claim that they have none.
    return {
        {"POS_SALES", sales, Words("SALES_STORE SALES_CTRNO SALES_TRANSNO")},
        {"POS_SALESDTL", dtl, Words("SDTL_STORE SDTL_CTRNO SDTL_TRANSNO SDTL_SEQNO")},
        {"POS_PAYMENT", pymt, Words("PYMT_STORE PYMT_CTRNO PYMT_TRANSNO PYMT_SEQNO")},
        {"POS_SUBDTL", sub, Words("SD_DTLLINK SD_DTLSEQNO SD_HMSEQNO SD_SNSEQNO")},
        {"POS_COUNTER", Words("CTR_STORE CTR_CODE CTR_TRANSNO CTR_RCPTNO CTR_PREFIX_RCPTNO"),
         Words("CTR_STORE CTR_CODE")},
        {"POS_PAYSUMM",
         Words("PYSUMM_STORE PYSUMM_CTRNO PYSUMM_DATETIME PYSUMM_SHIFT PYSUMM_OPERID PYSUMM_CLOSEDATE PYSUMM_CODE "
               "PYSUMM_DESC PYSUMM_TYPE PYSUMM_QTY PYSUMM_TOTAL PYSUMM_REMARK1 PYSUMM_REMARK2"),
         {}},
        {"POS_STATUSCODE", Words("SC_CODE SC_DESCRIPTION"), Words("SC_CODE")},
        {"POS_PAYMENT_EFT", Words("EFT_STORE EFT_CTRNO EFT_TRANSNO EFT_STATUS"), {}},
        {"MAS_PAYMENT", Words("M_CODE M_DRAWER"), Words("M_CODE")},
    };
}

} // namespace

// The comparison goes one way: a listed column that is missing fails, while an additional column
// in the table passes. The CHAR check covers all columns of the table, listed or not.
TEST_F(SaleFixture, EverySaleTableHasItsColumnsKeyAndNoFixedWidthText) {
    for (const auto &c : SaleTables()) {
        // Adds the table name to each failure in the loop, as the messages below name only the
        // column.
        SCOPED_TRACE(c.table);
        const auto &info = Front().GetTableInfo(c.table);
        QStringList have;
        for (const auto &col : info.columns) {
            have << col.name;
            EXPECT_NE(col.fbType, 14) << col.name.toStdString() << " is CHAR"; // values must come back unpadded
        }
        for (const QString &col : c.columns) EXPECT_TRUE(have.contains(col)) << col.toStdString();
        // A list comparison, so the key columns must match in number and order as well as in name.
        if (!c.key.isEmpty()) {
            EXPECT_EQ(info.primaryKey, c.key);
        }
    }
}

TEST_F(SaleFixture, MoneyIsExactAndQuantitiesAreFloating) {
    const auto &info = Front().GetTableInfo("POS_SALESDTL");
    // Returns a copy of the column's description. An unknown name records a failure and gives an
    // empty description, so the checks that follow still run instead of reading something that is
    // not there.
    auto col = [&](const char *name) {
        for (const auto &c : info.columns)
            if (c.name == QLatin1String(name)) return c;
        ADD_FAILURE() << name;
        return TDatabase::ColumnInfo{};
    };
    for (const char *money : {"SDTL_SELLPRICE", "SDTL_NETPRICE", "SDTL_DISCAMT", "SDTL_UNITCOST"}) {
        // Firebird's type 16 is a 64-bit integer, and scale -4 puts four decimals in it: 12.50 is
        // stored as 125000. Sums of such amounts stay exact, which a floating type would not
        // ensure.
        EXPECT_EQ(col(money).fbType, 16) << money;
        EXPECT_EQ(col(money).scale, -4) << money;
    }
    // Type 27 is double precision, so quantities may have any fraction, but they should not be
    // compared for equality after arithmetic.
    EXPECT_EQ(col("SDTL_QTY").fbType, 27);
    EXPECT_EQ(col("SDTL_DTLLINK").charLength, 35);
    // Type 261 is a blob, so a remark has no declared length.
    EXPECT_EQ(col("SDTL_REMARK").fbType, 261);
}

// A version-13 database made from the scripts already holds every column the
// update list adds, so an update has nothing left to do.
TEST_F(SaleFixture, EveryColumnOfTheUpdateListExists) {
    // Captures the table and the added column. The space after the column name means that a type
    // has to follow it.
    static const QRegularExpression re("^ALTER TABLE (\\w+) ADD (\\w+) ", QRegularExpression::CaseInsensitiveOption);
    // A widened column is as wide in a new database as the update makes it.
    static const QRegularExpression widen("^ALTER TABLE (\\w+) ALTER COLUMN (\\w+) TYPE VARCHAR\\((\\d+)\\)$",
                                          QRegularExpression::CaseInsensitiveOption);
    // A procedure the update makes again is in a new database too.
    static const QRegularExpression procedure("^CREATE OR ALTER PROCEDURE (\\w+)",
                                              QRegularExpression::CaseInsensitiveOption);
    // Counts only the entries that add a column; procedures and widened columns leave the loop
    // body earlier.
    int checked = 0;
    // Versions are compared as text, which orders them rightly because they are padded to four
    // digits: "0009" comes before "0015", and "0016" is the first to be skipped.
    for (const TUpdateEntry &e : UpdateEntries("0000")) {
        // The later entries (other databases, new tables, data) are checked
        // whole by the schema upgrade test, against fresh databases.
        if (e.Version > QLatin1String("0015")) continue;
        // Firebird stores unquoted names in capitals, while the patterns accept either case, so
        // captured names are raised to capitals before each lookup in the system tables.
        if (auto p = procedure.match(e.Sql); p.hasMatch()) {
            EXPECT_EQ(
                Count("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?", {p.captured(1).toUpper()}), 1)
                << e.Sql.toStdString();
            continue;
        }
        // The length is stored with the field definition that the column refers to through
        // RDB$FIELD_SOURCE, hence the join. The widths must be equal, so a column wider than the
        // update makes it fails too.
        if (auto w = widen.match(e.Sql); w.hasMatch()) {
            EXPECT_EQ(Count("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
                            "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = ? and "
                            "r.RDB$FIELD_NAME = ?",
                            {w.captured(1).toUpper(), w.captured(2).toUpper()}),
                      w.captured(3).toInt())
                << e.Sql.toStdString();
            continue;
        }
        // What is left must add a column. Any other kind of statement ends the test here, so a new
        // kind of entry up to version 0015 needs a branch of its own above.
        auto m = re.match(e.Sql);
        ASSERT_TRUE(m.hasMatch()) << e.Sql.toStdString();
        EXPECT_EQ(Count("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?",
                        {m.captured(1).toUpper(), m.captured(2).toUpper()}),
                  1)
            << e.Sql.toStdString();
        ++checked;
    }
    // Without this the test would also pass if the list were empty or the version filter skipped
    // everything.
    EXPECT_GT(checked, 30);
}

// The module's procedure components name their parameters as the database
// declares them, in the same order, so every value is bound where it belongs.
TEST_F(SaleFixture, EveryProcedureOfTheModuleExistsWithItsParameters) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    for (TStoredProc *sp : dm.StoredProcs()) {
        SCOPED_TRACE(sp->Name.toStdString());
        // The names are taken in the component's own order, so the comparison with the database's
        // inputs catches a missing, renamed or swapped parameter.
        QStringList declared;
        for (int i = 0; i < sp->Params.Count(); ++i) declared << sp->Params.Items(i).Name;
        EXPECT_EQ(ProcInputs(sp->StoredProcName), declared);
        // Matching names are not enough: preparing the call also has to succeed against the real
        // database.
        EXPECT_NO_THROW(sp->Prepare());
    }
}

// A description that is NULL fails like an empty one, because comparing NULL with <> is not true
// in SQL and the row is then not counted.
TEST_F(SaleFixture, StatusCodesHaveDescriptions) {
    for (const char *code : {"NS", "SP", "SO", "LO", "LR", "RD", "HB", "TV"})
        EXPECT_EQ(Count("select count(*) from POS_STATUSCODE where SC_CODE = ? and SC_DESCRIPTION <> ''", {code}), 1)
            << code;
}
