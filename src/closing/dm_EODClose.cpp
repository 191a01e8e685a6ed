/*
 * Composes the printed sections of the closing readings and the sales interface records from the
 * till's sales, payment and pay-code rows. Each section method appends finished lines to the
 * caller's list, mostly after testing that there is something to show, so an empty section leaves
 * no title behind. The analysis sections share one gathering of summed sale lines, while the tax
 * summaries only look up pay-code rows that must be brought up to date first. qryTemp is shared by
 * many methods, each of which closes it and gives it new SQL, so no method may call another that
 * uses it while still reading its own rows.
 */
#include "closing/dm_EODClose.h"

#include "closing/ClosingText.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Currency.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "shell/KelvKeys.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

// This works on string literals only, with adjacent pieces joined into one. A text held in a char
// pointer, such as a section title or a table name, has to go through QLatin1String instead.
#define S QStringLiteral

namespace {

using closing::RightRow;
using closing::Row;
using closing::Rule;
using closing::Title;

const QString kTotal = S("TOTAL");
// Added to the last entry of a section. The saved text puts CR LF after every entry as well, so
// the extra one shows as a blank line between two sections.
const QString kLineBreak = S("\r\n");

// The sale statuses the readings leave out, as one SQL list of constants.
const QString kLeftOutStatuses = S("'TV','AV','SP','SV','HB','LO','LR','RD'");

// The flags of a sale line are 40 characters; "_" stands for any one.
QString FlagMask(QChar foc, QChar promotion) {
    // Positions count from 0, so the FOC flag is the first character and the promotion flag the
    // ninth. FlagMask('1', '0') gives "1", seven "_", "0" and then thirty-one "_". Passing "_" for
    // a flag leaves that flag untested. There is no "%" in the mask, so the pattern stands for
    // exactly 40 characters.
    QString mask(40, QLatin1Char('_'));
    mask[0] = foc;
    mask[8] = promotion;
    return mask;
}

// The three sums of the line-based sections, in the order of their columns.
const QString kLineSums = S(" sum(SDTL_QTY) as SumQty, "
                            " Sum(coalesce(SDTL_DISCBYMNY, 0) + coalesce(SDTL_DISCSUBTOTAL, 0)) as SumDisc, "
                            " sum(coalesce(SDTL_NETPRICE, 0) - coalesce(SDTL_DISCSUBTOTAL, 0)) as SumNetPrice ");

// Only the sale lines' own columns begin with SDTL, and only their table has the flags column. The
// filters use this test to keep the flag condition out of statements on sales or payments, where
// it would name a column that is not there. Case is ignored because the SQL here writes the prefix
// both ways.
bool IsLineStatus(const QString &field) { return field.left(4).compare(S("SDTL"), Qt::CaseInsensitive) == 0; }

// One line's three sums of the line-based sections.
struct TSums {
    Currency qty, disc, net;
    TSums &operator+=(const TSums &o) {
        qty += o.qty;
        disc += o.disc;
        net += o.net;
        return *this;
    }
};

} // namespace

// Mind the two similar names: qryTemp runs on the front database with the sales, payments and pay
// codes, while qryTmp and QryDept run on the application database with the master tables.
// OpenDepartments comes last because it needs QryDept to have its database.
TdmEODClose::TdmEODClose(const TTillContext &till) : m_till(till) {
    TDatabase *front = &till.BackEnd.DBGavo;
    TDatabase *app = &till.BackEnd.dbGavAppData;
    qryTemp.SetDatabase(front);
    qryTmp.SetDatabase(app);
    QryDept.SetDatabase(app);
    spPayCode.SetDatabase(front);
    spPayCode.StoredProcName = S("PRCUPDSHIFTRPT");
    // The readings set the inputs by name before they run it.
    for (const char *name : {"ISTORE", "IFRMCTRNO", "ITOCTRNO", "ISHIFT", "IOPERID"})
        spPayCode.Params.Add(QLatin1String(name));
    prcClearTmpRpt.SetDatabase(front);
    prcClearTmpRpt.StoredProcName = S("PRCCLEARTMPREP");

    // The counter row: a till without one still gets its reading, built on
    // what the caller passes.
    till.BackEnd.GetCtr();
    if (till.BackEnd.qryCounter.IsEmpty()) ui::MessageBox(S("Counter Not Found !"), ui::MsgType::Error, ui::mbOK);

    // Both settings are read once, for the life of this object. Without the ini file the two
    // members keep the values they were declared with.
    if (const TIniFile *kelv = till.Settings.Paths.KelvIniFile.get()) {
        m_bir = ReadKelvBool(kelv, S("FRONT POS SETTING"), S("ENABLE_BIR"), false);
        m_showPromotionLines =
            ReadKelvBool(kelv, S("REPORT SETTING"), S("SHOW PROMOTION ITEM DISCOUNT ON REPORT"), false);
    }
    OpenDepartments();
}

// Closes the five data sets through their common base class. The databases they point at belong to
// the till's back end and are left alone.
TdmEODClose::~TdmEODClose() {
    for (TDataSet *d : std::array<TDataSet *, 5>{&qryTemp, &qryTmp, &QryDept, &spPayCode, &prcClearTmpRpt}) d->Close();
}

// QryDept stays open after this, because the department section looks up names in it with Locate.
// The user's links narrow the names only; the sale lines are gathered without regard to them.
void TdmEODClose::OpenDepartments() {
    TdmFBackEnd &be = m_till.BackEnd;
    be.LoadUserLinks();
    QryDept.Close();
    // A user linked to departments sees the names of those alone.
    if (be.UserLinkType == 4 && !be.UserLinkCodes.isEmpty()) {
        // One parameter is made for each linked code, so three codes give ":d0,:d1,:d2", and the
        // loop below binds them in the same order. The test for an empty list above matters here,
        // since "in ( )" is not valid SQL.
        QStringList names;
        for (int i = 0; i < be.UserLinkCodes.size(); ++i) names << S(":d%1").arg(i);
        QryDept.SetSQL(S("Select * from mas_Department Where m_Code in ( ") + names.join(S(",")) +
                       S(" ) Order by m_Code "));
        for (int i = 0; i < be.UserLinkCodes.size(); ++i)
            QryDept.ParamByName(S("d%1").arg(i))->SetAsString(be.UserLinkCodes[i]);
    } else {
        // Also taken when the link type is 4 but no code is linked, so such a user sees every
        // department's name.
        QryDept.SetSQL(S("select * from mas_Department order by m_code "));
    }
    QryDept.Open();
}

QString TdmEODClose::Qty(double value) const { return FormatFloat(m_till.Settings.Formats.QtyPicture, value); }
QString TdmEODClose::Amt(double value) const { return FormatFloat(m_till.Settings.Formats.AmtPicture, value); }

// The widths 10 + 6 + 12 + 12 fill the 40 columns of the report. Most callers pass an empty label,
// because the name has already gone on a line of its own above the figures.
QString TdmEODClose::FigureLine(const QString &label, Currency qty, Currency disc, Currency net) const {
    return Row(label, 10, {{Qty(qty.ToDouble()), 6}, {Amt(disc.ToDouble()), 12}, {Amt(net.ToDouble()), 12}});
}

// ------------------------------------------------------------------ filters

QString TdmEODClose::FocMask() const {
    // With promotion lines shown the ninth flag is "_", so only the FOC flag decides. Otherwise it
    // must be "0" as well. ItemMask does the same for lines whose FOC flag is "0", so no line can
    // pass both masks.
    return FlagMask(QLatin1Char('1'), QLatin1Char(m_showPromotionLines ? '_' : '0'));
}
QString TdmEODClose::ItemMask() const {
    return FlagMask(QLatin1Char('0'), QLatin1Char(m_showPromotionLines ? '_' : '0'));
}
QString TdmEODClose::LineMask() const {
    // Empty means that no flag test is wanted at all. Callers must then leave out the condition
    // together with its parameter, because a LIKE against an empty pattern would match no flags.
    return m_showPromotionLines ? QString() : FlagMask(QLatin1Char('_'), QLatin1Char('0'));
}

// Returns a piece of SQL that starts with "and", so it must follow a condition that is already in
// the WHERE clause. The field goes into the text as it stands and has to be a column name from the
// code. A row whose status is null is left out too, since NOT IN is not true for a null. When the
// flag condition is added, :LineMask must be bound through BindFilterMasks.
QString TdmEODClose::StatusFilter(const QString &field, bool flags) const {
    QString sql = S(" and ") + field + S(" not in ( ") + kLeftOutStatuses + S(" ) ");
    if (flags && IsLineStatus(field) && !LineMask().isEmpty()) sql += S(" and sdtl_FuncStatus like :LineMask ");
    return sql;
}

// Asks StatusFilter for the status part alone, because FocMask already tests the promotion flag in
// the same way as LineMask and a second LIKE would add nothing. ItemStatusFilter below follows the
// same plan with its own mask.
QString TdmEODClose::FocStatusFilter(const QString &field, bool flags) const {
    QString sql = StatusFilter(field, false);
    if (flags && IsLineStatus(field)) sql += S(" and sdtl_FuncStatus like :FocMask ");
    return sql;
}

QString TdmEODClose::ItemStatusFilter(const QString &field, bool flags) const {
    QString sql = StatusFilter(field, false);
    if (flags && IsLineStatus(field)) sql += S(" and sdtl_FuncStatus like :ItemMask ");
    return sql;
}

// To be called after the SQL is set and before the query is opened. A statement holds only the
// masks its filters put in, so each parameter is looked for first and skipped when it is absent.
// GatherLines does not need this, as it binds its masks by position.
void TdmEODClose::BindFilterMasks(TQuery &query) const {
    if (TParam *p = query.Params.FindParam(S("FocMask"))) p->SetAsString(FocMask());
    if (TParam *p = query.Params.FindParam(S("ItemMask"))) p->SetAsString(ItemMask());
    if (TParam *p = query.Params.FindParam(S("LineMask"))) p->SetAsString(LineMask());
}

// ------------------------------------------------------ small services

void TdmEODClose::ClearTempReport() { prcClearTmpRpt.ExecProc(); }

// Both ends of the counter range get the same counter, so the procedure is asked for that one
// counter. The tax summaries read pay-code rows and compute nothing from the sales, so they show
// whatever was last written there.
void TdmEODClose::UpdatePayCodes(const QString &store, const QString &counter, const QString &shift,
                                 const QString &operId) {
    spPayCode.Prepare();
    spPayCode.ParamByName(S("ISTORE"))->SetAsString(store);
    spPayCode.ParamByName(S("IFRMCTRNO"))->SetAsString(counter);
    spPayCode.ParamByName(S("ITOCTRNO"))->SetAsString(counter);
    spPayCode.ParamByName(S("ISHIFT"))->SetAsString(shift);
    spPayCode.ParamByName(S("IOPERID"))->SetAsString(operId);
    // Counters sharing the front database then never write, nor wait for,
    // each other's rows.
    spPayCode.ParamByName(S("IOWNROWS"))->SetAsString(S("T"));
    spPayCode.ExecProc();
}

// With a blank store and counter the search for the counter's own rows is skipped, and the total
// goes into the store's list of codes.
void TdmEODClose::SavePayCodeTotal(const QString &code, const QString &desc, double count, double amount) {
    SavePayCodeTotal(QString(), QString(), code, desc, count, amount);
}

void TdmEODClose::SavePayCodeTotal(const QString &store, const QString &counter, const QString &code,
                                   const QString &desc, double count, double amount) {
    // The counter's own row once the reading of its day has made its rows,
    // so that counters sharing the front database never write each other's;
    // until then the store's list of codes (no store, no counter).
    QString rowStore, rowCounter;
    // A single row of any code is enough to show that the counter has rows of its own. From then
    // on a code it lacks is inserted under that counter, even if the store's list holds the same
    // code. When no row is found, both keys stay empty and the total goes to the list.
    if (!counter.trimmed().isEmpty()) {
        qryTemp.Close();
        qryTemp.SetSQL(S("Select first 1 PC_CODE from Pos_Paycode Where PC_STORE = :store and PC_CTRNO = :counter"));
        qryTemp.ParamByName(S("store"))->SetAsString(store.trimmed());
        qryTemp.ParamByName(S("counter"))->SetAsString(counter.trimmed());
        qryTemp.Open();
        if (!qryTemp.IsEmpty()) {
            rowStore = store.trimmed();
            rowCounter = counter.trimmed();
        }
        qryTemp.Close();
    }
    qryTemp.Close();
    qryTemp.SetSQL(
        S("Select PC_CODE from Pos_Paycode Where PC_STORE = :store and PC_CTRNO = :counter and PC_CODE = :code"));
    qryTemp.ParamByName(S("store"))->SetAsString(rowStore);
    qryTemp.ParamByName(S("counter"))->SetAsString(rowCounter);
    qryTemp.ParamByName(S("code"))->SetAsString(code);
    qryTemp.Open();
    const bool found = !qryTemp.IsEmpty();
    qryTemp.Close();
    // The description and the type are written only with a new row, and an existing row keeps its
    // own. Count and amount replace the old values and are not added to them, so saving the same
    // total twice leaves the same result.
    if (!found) {
        qryTemp.SetSQL(S("Insert into Pos_Paycode (PC_STORE, PC_CTRNO, PC_CODE, PC_DESC, PC_TYPE, PC_COUNT, PC_AMOUNT) "
                         "values (:store, :counter, :code, :desc, :type, :count, :amount)"));
        qryTemp.ParamByName(S("desc"))->SetAsString(desc);
        qryTemp.ParamByName(S("type"))->SetAsString(S("T"));
    } else {
        qryTemp.SetSQL(S("Update Pos_Paycode set pc_Count = :count, pc_Amount = :amount Where PC_STORE = :store and "
                         "PC_CTRNO = :counter and pc_Code = :code"));
    }
    // Both statements use these five parameter names, so they are bound once here, after whichever
    // SQL was set. Setting them before the choice would bind them to the earlier SELECT.
    qryTemp.ParamByName(S("store"))->SetAsString(rowStore);
    qryTemp.ParamByName(S("counter"))->SetAsString(rowCounter);
    qryTemp.ParamByName(S("code"))->SetAsString(code);
    qryTemp.ParamByName(S("count"))->SetAsFloat(count);
    qryTemp.ParamByName(S("amount"))->SetAsFloat(amount);
    qryTemp.ExecSQL();
}

// SPRDP is the one code that can be left out, and only when the caller asks for it. The comparison
// is exact, so a code read with trailing blanks has to be trimmed before it is passed.
bool TdmEODClose::PayCodeListed(bool exclude, const QString &code) const {
    return !(exclude && code == QLatin1String("SPRDP"));
}

// A missing section or key comes back as an empty text. AddBirTaxSummary compares the result with
// "1", so a slot that is not set up counts as inactive.
QString TdmEODClose::ReadTaxSetting(const QString &section, const QString &key) const {
    return TIniFile(m_till.System.TaxIni).ReadString(section, key, QString());
}

// ------------------------------------------------------------------ hourly

std::array<TdmEODClose::THour, 24> TdmEODClose::HourlyTotals(const QString &store, const QString &counter,
                                                             const QString *shift, bool withRounding) {
    qryTemp.Close();
    // A null shift pointer means the whole day, and any other value is matched as it stands. The
    // rounding adjustment is wrapped in coalesce because adding a null would make the whole term
    // null, and sum would then drop the net sales of that receipt as well.
    qryTemp.SetSQL(S("Select extract(hour from Sales_DateTime) as SalesHour, count(*) as SalesQty, ") +
                   (withRounding ? S(" sum(Sales_NetSales + coalesce(Sales_Round_Adj, 0)) as NetSales ")
                                 : S(" sum(Sales_NetSales) as NetSales ")) +
                   S(" from Pos_Sales Where Sales_Store = :store and Sales_CtrNo = :counter ") +
                   (shift ? S(" and Sales_Shift = :shift ") : QString()) + StatusFilter(S("Sales_Status"), false) +
                   S(" group by 1 order by 1 "));
    qryTemp.ParamByName(S("store"))->SetAsString(store);
    qryTemp.ParamByName(S("counter"))->SetAsString(counter);
    if (shift) qryTemp.ParamByName(S("shift"))->SetAsString(*shift);
    qryTemp.Open();
    // All 24 entries start as not sold with zero figures. The sold mark is what tells an hour
    // without a receipt from one whose receipts add up to zero, and the callers use it to decide
    // which hours to leave out.
    std::array<THour, 24> hours{};
    for (qryTemp.First(); !qryTemp.Eof(); qryTemp.Next()) {
        const int h = qryTemp.FieldByName(S("SALESHOUR"))->AsInteger();
        // The hour is used as an index into the 24 entries, so a row outside 0 to 23 is passed
        // over.
        if (h < 0 || h > 23) continue;
        hours[size_t(h)] = {true, qryTemp.FieldByName(S("SALESQTY"))->AsInteger(),
                            qryTemp.FieldByName(S("NETSALES"))->AsCurrency()};
    }
    qryTemp.Close();
    return hours;
}

// ------------------------------------------------------ analysis sections

namespace closing_sections {

// What a section lists and its kind of rows.
struct TSectionKind {
    const char *title;
    // The line sections: the sale lines' column they are grouped by (empty:
    // by item), and the master table that names the groups.
    const char *column, *master;
};
const TSectionKind &KindOf(TdmEODClose::TSection section) {
    // The rows are found by the number of the enum value, so they must stand in the order in which
    // TSection declares its values. A new section needs its row at the same place. A non-null
    // master is what sends a section down the path in RenderSection that lists a master table.
    static const TSectionKind kinds[] = {
        {"HOURLY REPORT", nullptr, nullptr},
        {"SKU REPORT", "", nullptr},
        {"FOC REPORT", "", nullptr},
        {"BRAND REPORT", "Sdtl_Stk_Brand", "Mas_Brand"},
        {"CATEGORY REPORT", "Sdtl_Stk_Category", "Mas_Category"},
        {"DEPARTMENT REPORT", "Sdtl_Stk_Department", "Mas_Department"},
        {"GROUP REPORT", "Sdtl_Stk_Group", "Mas_Group"},
        {"SKU REPORT BY DEPARTMENT", "", nullptr},
    };
    return kinds[int(section)];
}

// The columns of a gathered sale line by which the line sections group.
enum TLineColumn { kBrand, kCategory, kDepartment, kGroup, kLineColumns };

// Meant for the sections that have a master table. Department is both the answer for its own
// section and the fallback for the rest, so a new master section needs a case here or it would be
// summed by department.
TLineColumn ColumnOf(TdmEODClose::TSection section) {
    switch (section) {
    case TdmEODClose::TSection::Brand: return kBrand;
    case TdmEODClose::TSection::Category: return kCategory;
    case TdmEODClose::TSection::Group: return kGroup;
    default: return kDepartment;
    }
}

// A text of the database as the sections order and group it: a null before
// every text.
struct TText {
    bool null = true;
    QString text;
    static TText Of(const QVariant &v) { return v.isNull() ? TText{} : TText{false, v.toString()}; }
    bool operator<(const TText &o) const {
        // When just one side is null, that side is the smaller: null against "" gives true, and ""
        // against null gives false. Two nulls compare by their empty texts and come out equal. The
        // order must stay strict like this, since the maps of items rely on it.
        if (null != o.null) return null;
        return text < o.text;
    }
    bool operator==(const TText &o) const { return null == o.null && text == o.text; }
};

// An item of the item sections: its number, code and description.
struct TItemKey {
    // The order of these three fields is the order of printing, because the item maps are walked
    // from first to last. The number is compared as text, so "10" comes before "9". Items with the
    // same number but a different barcode or description stay apart and get lines of their own.
    TText plu, barcode, desc;
    bool operator<(const TItemKey &o) const {
        if (!(plu == o.plu)) return plu < o.plu;
        if (!(barcode == o.barcode)) return barcode < o.barcode;
        return desc < o.desc;
    }
};

// Which of the line sections' flag tests a line passes: the tests of the
// filters, a LIKE on the flags of 40 characters.
enum TLineFlags : unsigned { kAnyLine = 1, kFocLine = 2, kItemLine = 4 };

} // namespace closing_sections

using namespace closing_sections;

// The sale lines of a source, as many as the sections need, summed by item
// and group.
struct TdmEODClose::TSoldLines {
    // One row of the server's grouped result, not one line of a receipt. The same item can come
    // back several times, for example once for each brand or flag result it was sold under, so
    // every section has to add the rows up again by its own key.
    struct TLine {
        TItemKey item;
        std::array<TText, kLineColumns> groups;
        unsigned flags = 0;
        double qty = 0;
        Currency disc, net;
    };
    std::vector<TLine> lines;
};

TdmEODClose::TSoldLines TdmEODClose::GatherLines(const TSectionSource &source) {
    TSoldLines sold;
    TDatabase &db = m_till.BackEnd.DBGavo;
    // The statement below runs as a plain QSqlQuery on the connection, without a TQuery that knows
    // the database, so the database is opened here first.
    if (!db.Connected()) db.Open();
    // A shift scope with an empty shift is read as all shifts. RenderSection makes the same test
    // for the hourly section, and the two must agree or the sections of one reading would cover
    // different sales.
    const bool byShift = source.scope == TScope::Shift && !source.shift.isEmpty();
    // Every line section takes only the lines of the line filter (the FOC
    // and item filters take fewer still): the server sums those by item,
    // groups and the two flag tests, the sections add the sums up their way.
    const QString lineMask = LineMask();
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    if (!q.prepare(S("Select case when SDTL_FUNCSTATUS like ? then 1 else 0 end, case when SDTL_FUNCSTATUS like ? "
                     "then 1 else 0 end, SDTL_PLUNO, SDTL_BARCODE, SDTL_SHORTDESC, SDTL_STK_BRAND, SDTL_STK_CATEGORY, "
                     "SDTL_STK_DEPARTMENT, SDTL_STK_GROUP, ") +
                   kLineSums + S(" From POS_SALESDTL Where SDTL_STORE = ? and SDTL_CTRNO = ?") +
                   (byShift ? S(" and SDTL_SALES_SHIFT = ?") : QString()) + StatusFilter(S("sdtl_status"), false) +
                   (lineMask.isEmpty() ? QString() : S(" and SDTL_FUNCSTATUS like ?")) +
                   S(" Group By 1, 2, 3, 4, 5, 6, 7, 8, 9")))
        throw EDatabaseError(S("%1: %2").arg(db.AliasName(), q.lastError().text()));
    // The marks are bound by position, so this order must follow the text of the statement: the
    // two masks in the select list, then store and counter, then the optional shift and the
    // optional line mask. Each optional value is bound under the same test that put its mark into
    // the text.
    q.addBindValue(FocMask());
    q.addBindValue(ItemMask());
    q.addBindValue(source.store);
    q.addBindValue(source.counter);
    if (byShift) q.addBindValue(source.shift);
    if (!lineMask.isEmpty()) q.addBindValue(lineMask);
    if (!q.exec()) throw EDatabaseError(S("%1: %2").arg(db.AliasName(), q.lastError().text()));
    // A sum over nothing but nulls is itself null, and it counts as zero here.
    auto money = [](const QVariant &v) { return v.isNull() ? Currency() : Currency::FromDouble(v.toDouble()); };
    while (q.next()) {
        TSoldLines::TLine line;
        line.flags = kAnyLine | (q.value(0).toInt() ? kFocLine : 0u) | (q.value(1).toInt() ? kItemLine : 0u);
        line.item = {TText::Of(q.value(2)), TText::Of(q.value(3)), TText::Of(q.value(4))};
        // Columns 5 to 8 of the select list are brand, category, department and group, in the
        // order of TLineColumn. The two orders have to change together. The three sums follow in
        // columns 9 to 11.
        for (int c = 0; c < kLineColumns; ++c) line.groups[size_t(c)] = TText::Of(q.value(5 + c));
        const QVariant qty = q.value(9);
        line.qty = qty.isNull() ? 0.0 : qty.toDouble();
        line.disc = money(q.value(10));
        line.net = money(q.value(11));
        sold.lines.push_back(std::move(line));
    }
    return sold;
}

void TdmEODClose::AddSections(QStringList &list, const TSectionSource &source,
                              const std::vector<TSectionRequest> &sections) {
    // The sale lines are gathered when the first section needs them and are then reused, so a list
    // of sections costs one pass over the day's lines and all of them show the same state. A
    // request for the hourly section alone never reads them.
    std::optional<TSoldLines> sold;
    for (const TSectionRequest &s : sections) {
        if (s.section != TSection::Hourly && !sold) sold = GatherLines(source);
        RenderSection(list, s.section, source, sold ? &*sold : nullptr, s.omitEmpty);
    }
}

// Gathers the lines anew on each call. Callers wanting several sections should pass them together
// to AddSections.
void TdmEODClose::AddSection(TSection section, QStringList &list, const TSectionSource &source, bool omitEmpty) {
    AddSections(list, source, {{section, omitEmpty}});
}

// sold may be null only for the hourly section, which reads the sales instead and returns before
// the pointer is used. The other sections take one of three paths: by master table, by item, or by
// item within department.
void TdmEODClose::RenderSection(QStringList &list, TSection section, const TSectionSource &source,
                                const TSoldLines *sold, bool omitEmpty) {
    const TSectionKind &kind = KindOf(section);
    auto figures = [this](const QString &label, const TSums &s) { return FigureLine(label, s.qty, s.disc, s.net); };

    if (section == TSection::Hourly) {
        const bool byShift = source.scope == TScope::Shift && !source.shift.isEmpty();
        const std::array<THour, 24> hours =
            HourlyTotals(source.store, source.counter, byShift ? &source.shift : nullptr, true);
        QStringList rows;
        int totalCount = 0;
        Currency totalNet;
        for (int h = 0; h < 24; ++h) {
            const THour &hour = hours[size_t(h)];
            if (!hour.sold && omitEmpty) continue;
            // Hour 9 is labelled "09:00-10:00" and hour 23 "23:00-24:00". Without omitEmpty an
            // hour without sales is still listed, with zero figures.
            rows << Row(S("%1:00-%2:00").arg(h, 2, 10, QLatin1Char('0')).arg(h + 1, 2, 10, QLatin1Char('0')), 20,
                        {{Qty(hour.count), 8}, {Amt(hour.net.ToDouble()), 12}});
            totalCount += hour.count;
            totalNet += hour.net;
        }
        // Can happen only with omitEmpty, when no hour had a sale. The rows are collected apart
        // from the list so that the title is added only once there is something under it.
        if (rows.isEmpty()) return;
        list << Title(QLatin1String(kind.title)) << rows << Rule();
        list << Row(kTotal, 20, {{Qty(totalCount), 8}, {Amt(totalNet.ToDouble()), 12}}) + kLineBreak;
        return;
    }

    // The FOC and SKU reports take the lines of their own flag test. The group sections and the
    // department listing take every gathered line, FOC ones included, so their quantities can be
    // higher than those of the SKU report.
    const unsigned wanted = section == TSection::Foc ? kFocLine : section == TSection::Sku ? kItemLine : kAnyLine;
    // Quantities add up as the database adds them, in floating point.
    struct TTally {
        // The quantity is turned into a Currency once for each printed group, after all its rows
        // are added. The section's total then adds those converted figures, so it agrees with the
        // lines above it.
        double qty = 0;
        Currency disc, net;
        void Add(const TSoldLines::TLine &l) {
            qty += l.qty;
            disc += l.disc;
            net += l.net;
        }
        TSums Sums() const { return {Currency::FromDouble(qty), disc, net}; }
    };
    const std::vector<TSoldLines::TLine> &lines = sold->lines;
    // Without a matching line the section adds nothing, not even its title, whatever omitEmpty
    // says. That option only decides whether unsold entries are listed once something was sold.
    if (std::none_of(lines.begin(), lines.end(), [wanted](const auto &l) { return (l.flags & wanted) != 0; })) return;
    list << Title(QLatin1String(kind.title));
    TSums total;

    if (kind.master) {
        const size_t column = size_t(ColumnOf(section));
        // The sums are looked up by code while the master is read, since sales and masters live in
        // different databases and cannot be joined. The order of the hash does not matter because
        // the master query sets the order of printing. Only the text is used as the key, so null
        // and empty codes fall together.
        QHash<QString, TTally> byCode;
        for (const TSoldLines::TLine &l : lines)
            if (l.flags & wanted) byCode[l.groups[column].text].Add(l);
        qryTmp.Close();
        qryTmp.SetSQL(S("Select M_Code, M_Desc From ") + QLatin1String(kind.master) + S(" Order by M_Code"));
        qryTmp.Open();
        // Codes on sale lines that the master lacks are neither listed nor
        // counted: the section lists the master.
        for (qryTmp.First(); !qryTmp.Eof(); qryTmp.Next()) {
            const auto it = byCode.constFind(qryTmp.FieldByName(S("M_CODE"))->AsString());
            if (it == byCode.constEnd() && omitEmpty) continue;
            const TSums sums = it == byCode.constEnd() ? TSums{} : it->Sums();
            list << PadRight(qryTmp.FieldByName(S("M_DESC"))->AsString(), closing::kReportWidth);
            list << figures(QString(), sums);
            total += sums;
        }
        qryTmp.Close();
        list << Rule() << figures(kTotal, total) + kLineBreak;
        return;
    }

    if (section != TSection::SkuByDepartment) {
        // This path serves the SKU and FOC reports, which differ only in the lines they take. The
        // map merges the server's rows of one item and also puts the items in printing order.
        std::map<TItemKey, TTally> items;
        for (const TSoldLines::TLine &l : lines)
            if (l.flags & wanted) items[l.item].Add(l);
        for (const auto &[item, tally] : items) {
            const TSums sums = tally.Sums();
            list << PadRight(item.desc.text, closing::kReportWidth) << figures(QString(), sums);
            total += sums;
        }
        list << Rule() << figures(kTotal, total) + kLineBreak;
        return;
    }

    // A department without a row of its own (unlinked for this user or not
    // in the master) still heads its items, by its code.
    std::map<QString, std::map<TItemKey, TTally>> departments;
    // The key is the department's text without its null mark, so lines with a null and with an
    // empty department share one heading, "[] ". Departments are printed in the order of their
    // codes, compared as text.
    for (const TSoldLines::TLine &l : lines)
        if (l.flags & wanted) departments[l.groups[kDepartment].text][l.item].Add(l);
    for (const auto &[dept, items] : departments) {
        QString header = S("[") + dept + S("] ");
        if (QryDept.Locate(S("M_CODE"), dept)) header += QryDept.FieldByName(S("M_DESC"))->AsString();
        list << PadRight(header, closing::kReportWidth);
        TSums subtotal;
        for (const auto &[item, tally] : items) {
            const TSums sums = tally.Sums();
            list << PadRight(item.desc.text, closing::kReportWidth) << figures(QString(), sums);
            subtotal += sums;
        }
        // The grand total is built from the subtotals, so it matches the sum of the printed
        // departments.
        total += subtotal;
        list << Rule() << figures(QString(), subtotal) + kLineBreak;
    }
    list << Rule() << figures(kTotal, total) << Rule(QLatin1Char('=')) + kLineBreak;
}

// ------------------------------------------------------------ tax summary

namespace {

struct TPayCodeRow {
    bool found = false;
    QString desc;
    double count = 0;
    Currency amount;
    // Both figures must be zero. A row with a count of 3 and an amount of 0.00 is not zero and is
    // still printed when zero rows are skipped.
    bool IsZero() const { return count == 0 && amount == Currency(); }
};

// Copies the values out because Locate moves the data set's cursor, so the caller can look up the
// next code and still use this row. A closed data set or a missing code gives a row with found
// false, which the summaries treat as not to be shown.
TPayCodeRow FindPayCode(TDataSet &payCodes, const QString &code) {
    TPayCodeRow row;
    if (!payCodes.Active() || !payCodes.Locate(S("PC_CODE"), code)) return row;
    row.found = true;
    row.desc = payCodes.FieldByName(S("PC_DESC"))->AsString();
    row.count = payCodes.FieldByName(S("PC_COUNT"))->AsFloat();
    row.amount = payCodes.FieldByName(S("PC_AMOUNT"))->AsCurrency();
    return row;
}

// Rounds halves away from zero, so 2.5 is written as 3.
QString WholeNumber(double value) { return QString::number(std::llround(value)); }

} // namespace

void TdmEODClose::AddTaxSummary(TDataSet &payCodes, QStringList &list, bool zeroSkip, bool hide) {
    const TIniFile *kelv = m_till.Settings.Paths.KelvIniFile.get();
    auto setting = [kelv](const QString &key, bool def) { return ReadKelvBool(kelv, S("REPORT SETTING"), key, def); };
    if (!setting(S("X/Z REPORT PRINT TAX"), true) || hide) return;
    // Kept so that the title can be taken back if no row turns out to be visible.
    const QStringList before = list;
    Currency taxTotal;
    bool shown = false;
    list << Title(S("TAX SUMMARY"));
    // Each of the four tax slots can show a taxable amount, a tax and an exemption. Slots 1 and 2
    // are shown unless the settings turn them off, and slots 3 and 4 only when the settings turn
    // them on.
    for (int n = 1; n <= 4; ++n) {
        const bool byDefault = n <= 2;
        auto visible = [&](const TPayCodeRow &row, const QString &key) {
            return row.found && setting(key.arg(n), byDefault) && !(zeroSkip && row.IsZero());
        };
        const TPayCodeRow taxable = FindPayCode(payCodes, S("TA%1").arg(n));
        if (visible(taxable, S("X/Z REPORT PRINT TAXABLE AMOUNT %1"))) {
            list << Row(taxable.desc, 20, {{Amt(taxable.amount.ToDouble()), 14}});
            shown = true;
        }
        const TPayCodeRow tax = FindPayCode(payCodes, S("TAX%1").arg(n));
        if (visible(tax, S("X/Z REPORT PRINT TAX %1"))) {
            list << Row(tax.desc, 20, {{WholeNumber(tax.count), 6}, {Amt(tax.amount.ToDouble()), 14}});
            // Only taxes that were printed go into the total. With TAX1 at 6.00 shown and TAX2 at
            // 2.00 switched off, the total reads 6.00. Taxable and exempt amounts are never added.
            taxTotal += tax.amount;
            shown = true;
        }
        const TPayCodeRow exempt = FindPayCode(payCodes, S("TEXMT%1").arg(n));
        if (visible(exempt, S("X/Z REPORT PRINT TAX EXEMPTION %1"))) {
            list << Row(exempt.desc, 20, {{WholeNumber(exempt.count), 6}, {Amt(exempt.amount.ToDouble()), 14}});
            shown = true;
        }
    }
    if (!shown) {
        list = before;
        return;
    }
    list << Rule() << RightRow(kTotal, 26, {{Amt(taxTotal.ToDouble()), 14}}) + kLineBreak;
}

void TdmEODClose::AddBirTaxSummary(TDataSet &payCodes, QStringList &list, bool zeroSkip, bool hide) {
    const TIniFile *kelv = m_till.Settings.Paths.KelvIniFile.get();
    auto setting = [kelv](const QString &key, bool def) { return ReadKelvBool(kelv, S("REPORT SETTING"), key, def); };
    if (!setting(S("X/Z REPORT PRINT TAX"), true) || hide) return;
    const QStringList before = list;
    Currency taxTotal;
    bool shown = false;
    list << Title(S("TAX SUMMARY"));
    // Slot 3 is printed before slot 2 in this layout. The defaults still go by the slot number, so
    // slot 3 stays off until its setting turns it on.
    for (int n : {1, 3, 2, 4}) {
        const bool byDefault = n <= 2;
        // An active slot shows its rows even when they are zero.
        const bool active = ReadTaxSetting(S("TAX SETTING"), S("TAX%1 ACTIVE").arg(n)).trimmed() == QLatin1String("1");
        // The default is passed in for each row because the exempted amount below is on for all
        // four slots, while the other rows follow byDefault. An active slot escapes only the zero
        // test: its row must still exist and be switched on.
        auto visible = [&](const TPayCodeRow &row, const QString &key, bool def) {
            return row.found && setting(key.arg(n), def) && (active || !(zeroSkip && row.IsZero()));
        };
        const TPayCodeRow taxable = FindPayCode(payCodes, S("TA%1").arg(n));
        if (visible(taxable, S("X/Z REPORT PRINT TAXABLE AMOUNT %1"), byDefault)) {
            list << Row(taxable.desc, 20, {{Amt(taxable.amount.ToDouble()), 14}});
            shown = true;
        }
        const TPayCodeRow tax = FindPayCode(payCodes, S("TAX%1").arg(n));
        if (visible(tax, S("X/Z REPORT PRINT TAX %1"), byDefault)) {
            list << Row(tax.desc, 26, {{Amt(tax.amount.ToDouble()), 14}});
            taxTotal += tax.amount;
            shown = true;
        }
        const TPayCodeRow exempted = FindPayCode(payCodes, S("TEX%1TL").arg(n));
        if (visible(exempted, S("X/Z REPORT PRINT TAX EXEMPTION AMT %1"), true)) {
            list << Row(exempted.desc, 20, {{Amt(exempted.amount.ToDouble()), 14}});
            shown = true;
        }
        const TPayCodeRow exempt = FindPayCode(payCodes, S("TEXMT%1").arg(n));
        if (visible(exempt, S("X/Z REPORT PRINT TAX EXEMPTION %1"), byDefault)) {
            list << Row(exempt.desc, 20, {{Amt(exempt.amount.ToDouble()), 14}});
            shown = true;
        }
    }
    if (!shown) {
        list = before;
        return;
    }
    list << Rule();
    // In this mode a rule of blanks takes the place of the total, and that entry carries no extra
    // line break.
    if (m_bir)
        list << Rule(QLatin1Char(' '));
    else
        list << RightRow(kTotal, 26, {{Amt(taxTotal.ToDouble()), 14}}) + kLineBreak;
}

// -------------------------------------------------------- payment sections

void TdmEODClose::AddVoucherSection(QStringList &list, const QString &store, const QString &counter,
                                    const QString & /*operId*/, const QString &shift, bool /*mode*/) {
    // Only the text "[ALL]" stands for all shifts here. An empty shift is matched as it is and
    // finds only payments with an empty shift, unlike in UpdateRoundingTotal, where blank means
    // all.
    const bool allShifts = shift == QLatin1String("[ALL]");
    qryTemp.Close();
    qryTemp.SetSQL(S("SELECT Pymt_PayByCodeDesc, Count(pymt_PaybyCode) as Pymt_Qty, "
                     " sum(Pymt_PayAmt) as Pymt_PayAmt, sum(Pymt_ActPaid) as Pymt_ActPaid "
                     " FROM Pos_Payment Where pymt_Store = :store and pymt_CtrNo = :counter ") +
                   StatusFilter(S("pymt_status"), false) + S(" and pymt_PaybyCode = :code ") +
                   (allShifts ? QString() : S(" and Pymt_OperShift = :shift ")) +
                   S(" Group By Pymt_PayByCodeDesc Order by Pymt_PayByCodeDesc "));
    qryTemp.ParamByName(S("store"))->SetAsString(store);
    qryTemp.ParamByName(S("counter"))->SetAsString(counter);
    qryTemp.ParamByName(S("code"))->SetAsString(S("VC"));
    if (!allShifts) qryTemp.ParamByName(S("shift"))->SetAsString(shift);
    qryTemp.Open();
    if (qryTemp.IsEmpty()) {
        qryTemp.Close();
        return;
    }
    // These three read the current row of qryTemp, so they may be called only before it is closed.
    auto qty = [this] { return qryTemp.FieldByName(S("PYMT_QTY"))->AsFloat(); };
    auto tendered = [this] { return qryTemp.FieldByName(S("PYMT_PAYAMT"))->AsCurrency(); };
    auto taken = [this] { return qryTemp.FieldByName(S("PYMT_ACTPAID"))->AsCurrency(); };
    if (m_bir) {
        // The tax authority's layout shows the first voucher alone.
        qryTemp.First();
        list << Title(S("GC VOUCHER TOTALIZER"));
        list << Row(qryTemp.FieldByName(S("PYMT_PAYBYCODEDESC"))->AsString() + S(" TTL RECV"), 20,
                    {{Qty(qty()), 6}, {Amt(tendered().ToDouble()), 14}});
        list << Row(S("TENDER"), 26, {{Amt(taken().ToDouble()), 14}});
        list << Rule();
        // The income is what the vouchers were worth beyond what they paid for. A voucher of
        // 100.00 used for a sale of 85.00 leaves 15.00. The common layout below works out the same
        // difference from the totals of all voucher kinds.
        list << Row(S("TOTAL OTHERS INCOME"), 26, {{Amt((tendered() - taken()).ToDouble()), 14}}) + kLineBreak;
        qryTemp.Close();
        return;
    }
    double count = 0;
    Currency tenderedTotal, takenTotal;
    for (qryTemp.First(); !qryTemp.Eof(); qryTemp.Next()) {
        count += qty();
        tenderedTotal += tendered();
        takenTotal += taken();
    }
    qryTemp.Close();
    list << Title(S("VOUCHER TOTALIZER"));
    list << Row(S("TOTAL VOUCHER VALUE"), 20, {{Qty(count), 6}, {Amt(tenderedTotal.ToDouble()), 14}});
    list << Row(S("TOTAL TENDER"), 26, {{Amt(takenTotal.ToDouble()), 14}});
    list << Rule();
    list << Row(S("TOTAL OTHERS INCOME"), 26, {{Amt((tenderedTotal - takenTotal).ToDouble()), 14}}) + kLineBreak;
}

// Adds one indented line per card type under a payment, with neither title nor total. Only
// payments with status NS count, which is narrower than the status filter of the other sections.
// The widths 20 + 4 + 10 end at column 34, six short of the full line.
void TdmEODClose::AddCardTypeLines(QStringList &list, const QString &payDesc, const QString &store,
                                   const QString &counter, const QString & /*operId*/, const QString &shift) {
    const bool allShifts = shift == QLatin1String("[ALL]");
    qryTemp.Close();
    qryTemp.SetSQL(S("Select Pymt_Cc_Type, Count(Pymt_PaybyCodeDesc) as Pymt_Count, "
                     " Sum(Pymt_ActPaid) as Pymt_ActPaid From Pos_Payment "
                     " Where Pymt_PaybyCodeDesc = :desc And Pymt_Store = :store And Pymt_CtrNo = :counter "
                     " And Pymt_Status = :status ") +
                   (allShifts ? QString() : S(" And Pymt_OperShift = :shift ")) +
                   S(" Group By Pymt_Cc_Type Order By Pymt_Cc_Type "));
    qryTemp.ParamByName(S("desc"))->SetAsString(payDesc);
    qryTemp.ParamByName(S("store"))->SetAsString(store);
    qryTemp.ParamByName(S("counter"))->SetAsString(counter);
    qryTemp.ParamByName(S("status"))->SetAsString(S("NS"));
    if (!allShifts) qryTemp.ParamByName(S("shift"))->SetAsString(shift);
    qryTemp.Open();
    for (qryTemp.First(); !qryTemp.Eof(); qryTemp.Next())
        list << Row(S("  >") + qryTemp.FieldByName(S("PYMT_CC_TYPE"))->AsString(), 20,
                    {{Qty(qryTemp.FieldByName(S("PYMT_COUNT"))->AsFloat()), 4},
                     {Amt(qryTemp.FieldByName(S("PYMT_ACTPAID"))->AsFloat()), 10}});
    qryTemp.Close();
}

TdmEODClose::TRounding TdmEODClose::UpdateRoundingTotal(const QString &store, const QString &fromCounter,
                                                        const QString &toCounter, const QString &operId,
                                                        const QString &shift) {
    // A blank operator or shift means all of them, and its condition and parameter are both left
    // out. The "[ALL]" of the voucher and card sections has no special meaning here and would be
    // searched for as a shift of that name.
    const bool byOperator = !operId.trimmed().isEmpty();
    const bool byShift = !shift.trimmed().isEmpty();
    qryTemp.Close();
    // Only payments without a close date count, so amounts already closed are not taken again. The
    // HAVING clause drops a payment kind whose adjustments cancel out: with +0.02 and -0.02 it
    // gets no line, and its two payments are missing from the count too.
    qryTemp.SetSQL(QStringList{
        S("Select count(*) as nCount, Pymt_PayByCodeDesc, sum(Pymt_Round_Adj) as SumRound From Pos_payment "),
        S("Where Pymt_Store = :store and Pymt_CtrNo between :fromCounter and :toCounter "),
        S(" and Pymt_Status not in ( :split, :voided ) "), S(" and (Pymt_CloseDate is Null) "),
        S(" and Pymt_Round_Adj <> 0 "), byOperator ? S(" and Pymt_OperID = :oper ") : QString(),
        byShift ? S(" and pymt_OperShift = :shift ") : QString(),
        S(" group by Pymt_PayByCodeDesc having sum(Pymt_Round_Adj) <> 0 order by Pymt_PayByCodeDesc ")});
    qryTemp.ParamByName(S("store"))->SetAsString(store);
    qryTemp.ParamByName(S("fromCounter"))->SetAsString(fromCounter);
    qryTemp.ParamByName(S("toCounter"))->SetAsString(toCounter);
    qryTemp.ParamByName(S("split"))->SetAsString(S("SI"));
    qryTemp.ParamByName(S("voided"))->SetAsString(S("TV"));
    if (byOperator) qryTemp.ParamByName(S("oper"))->SetAsString(operId);
    if (byShift) qryTemp.ParamByName(S("shift"))->SetAsString(shift);
    qryTemp.Open();
    TRounding rounding;
    for (qryTemp.First(); !qryTemp.Eof(); qryTemp.Next()) {
        // Each kind is rounded before it is added, so the total equals the sum of the printed
        // lines.
        const Currency amount = RoundAmount(2, qryTemp.FieldByName(S("SUMROUND"))->AsCurrency());
        const int n = qryTemp.FieldByName(S("NCOUNT"))->AsInteger();
        rounding.rows << Row(qryTemp.FieldByName(S("PYMT_PAYBYCODEDESC"))->AsString(), 20,
                             {{QString::number(n), 6}, {Amt(amount.ToDouble()), 14}});
        rounding.count += n;
        rounding.total += amount;
    }
    qryTemp.Close();
    // Saved even when no row was found, so that zero replaces the total of an earlier reading. A
    // range of several counters has no row of its own and goes to the store's list. The call
    // reuses qryTemp, which is why the rows are read and closed before it.
    SavePayCodeTotal(store, fromCounter == toCounter ? fromCounter : QString(), S("TRD"), S("TOTAL ROUNDING"),
                     rounding.count, rounding.total.ToDouble());
    return rounding;
}

// Only prints, from figures already worked out, so a caller can update the pay code first and
// place the section later. The sections follow the report's usual rule of adding nothing when
// there are no rows.
void TdmEODClose::AddRoundingSection(QStringList &list, const TRounding &rounding) {
    if (rounding.rows.isEmpty()) return;
    list << Title(S("ROUNDING ADJUSTMENT")) << rounding.rows << Rule()
         << RightRow(kTotal, 26, {{Amt(rounding.total.ToDouble()), 14}}) + kLineBreak;
}

// Printing through this form also writes the rounding pay code, so it changes the database and not
// just the list.
void TdmEODClose::AddRoundingSection(QStringList &list, const QString &store, const QString &fromCounter,
                                     const QString &toCounter, const QString &operId, const QString &shift) {
    AddRoundingSection(list, UpdateRoundingTotal(store, fromCounter, toCounter, operId, shift));
}

// ----------------------------------------------------- interface exports

namespace {

// Two decimals as the picture "#0.00" writes them: rounded half away from
// zero, no sign on a zero. Written from the fixed-point value while its
// digits are within the picture's fifteen significant ones.
QString Money2(Currency v) {
    // Below this bound a value has at most eleven whole digits, which with four decimals makes
    // fifteen. The test works on the raw scaled integer, so no floating point is involved until a
    // value is too large for the exact path.
    constexpr int64_t kExact = int64_t(100000000000) * Currency::Scale;
    if (v.Raw() > -kExact && v.Raw() < kExact) return v.ToString(2);
    return FormatFloat(S("#0.00"), v.ToDouble());
}
QString Money2(const TField *f) { return Money2(f->AsCurrency()); }
// Hour 9 and minute 5 give "09:05:00". The seconds are always written as 00, whatever the real
// time was.
QString MinuteTime(int hour, int minute) {
    return S("%1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}
QString MinuteTime(const QDateTime &at) {
    // A sale without a valid time yields ":00", which keeps the field in its place in the record.
    return at.isValid() ? MinuteTime(at.time().hour(), at.time().minute()) : S(":00");
}
// A whole number as the picture "#0" writes it.
QString Whole(double v) {
    // Below 1e15 a whole double converts to an integer exactly, so 6.0 is written as "6" without
    // the formatter. Fractions and larger values are left to the picture.
    if (std::trunc(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return FormatFloat(S("#0"), v);
}
// A money column as the driver gives it, null as zero, to four decimals.
Currency CurrencyValue(const QVariant &v) {
    if (v.isNull()) return Currency();
    // A driver that hands the amount over as text is read straight into fixed point, which avoids
    // a detour through a double.
    if (v.typeId() == QMetaType::QString) return Currency::FromString(v.toString());
    return Currency::FromDouble(v.toDouble());
}

} // namespace

void TdmEODClose::BuildHourlyExport(QStringList &list, const QString &store, const QString &counter,
                                    const QString & /*operId*/, const QString & /*shift*/, const QString &prefix,
                                    bool omitEmpty) {
    // The landlord takes the sales as rung, without the cash rounding.
    const std::array<THour, 24> hours = HourlyTotals(store, counter, nullptr, false);
    for (int h = 0; h < 24; ++h) {
        const THour &hour = hours[size_t(h)];
        if (!hour.sold && omitEmpty) continue;
        // The prices hold 6% GST.
        const Currency withoutGst = RoundAmount(2, Currency::FromDouble(hour.net.ToDouble() / 1.06));
        // The tax is the remainder and is not computed by itself, so the two amounts always add up
        // to the sales. Sales of 10.00 give 10 / 1.06 = 9.43 and a tax of 0.57. With three
        // receipts in hour 9 the line is the prefix followed by "|0959|3|9.43|0.57|0.00|0".
        list << prefix + QLatin1Char('|') + S("%1").arg(h, 2, 10, QLatin1Char('0')) + S("59|") +
                    FormatFloat(S("#0"), hour.count) + QLatin1Char('|') + Money2(withoutGst) + QLatin1Char('|') +
                    Money2(hour.net - withoutGst) + S("|0.00|0");
    }
}

void TdmEODClose::BuildSalesRecordExport(QStringList &list, const QString &store, const QString &counter,
                                         const QString &userId, const QString & /*shift*/, const QString &interfaceCode,
                                         const QString &closeDate, const QString &zNumber) {
    qryTemp.Close();
    // The columns the records use: a busy day's whole rows would hold
    // hundreds of megabytes.
    qryTemp.SetSQL(S("Select SALES_TRANSNO, SALES_DATETIME, SALES_NETSALES, SALES_TAX1 From POS_SALES Where "
                     "Sales_Status = 'NS' AND Sales_Store = :store AND Sales_CtrNo = :counter Order by Sales_Transno"));
    qryTemp.ParamByName(S("store"))->SetAsString(store);
    qryTemp.ParamByName(S("counter"))->SetAsString(counter);
    qryTemp.Open();
    // A day without sales adds nothing, not even the opening and closing records.
    if (qryTemp.IsEmpty()) {
        qryTemp.Close();
        return;
    }
    // The counter's payments in the sales' order, read once beside the
    // sales: a sale's payments are the rows of its number as both advance.
    // Payments of sales the export leaves out (voided, suspended) are passed
    // over.
    TQuery payments(S("tblPayment"));
    // A second query is needed because qryTemp is still being read. Both are sorted by transaction
    // number, and the matching below depends on that.
    payments.SetDatabase(&m_till.BackEnd.DBGavo);
    payments.SetSQL(S("Select PYMT_TRANSNO, PYMT_MASTCODE, PYMT_ACTPAID From POS_PAYMENT Where PYMT_STORE = :store "
                      "and PYMT_CTRNO = :counter Order by PYMT_TRANSNO, PYMT_SEQNO"));
    payments.ParamByName(S("store"))->SetAsString(store);
    payments.ParamByName(S("counter"))->SetAsString(counter);
    payments.Open();
    payments.First();
    // The fields are looked up once and then give the values of whichever row the query stands on,
    // which saves a search by name for every payment.
    const TField *payTrans = payments.FieldByName(S("PYMT_TRANSNO"));
    const TField *payCode = payments.FieldByName(S("PYMT_MASTCODE"));
    const TField *payPaid = payments.FieldByName(S("PYMT_ACTPAID"));
    // Taken once, so the opening and the closing record carry the same time however long the
    // export runs.
    const QString exportTime = MinuteTime(Clock::Now());
    // Builds the ten fields of an opening or closing record. The interface code is written without
    // its first character, and the close date appears twice.
    auto frame = [&](const QString &kind, qint64 trans) {
        return QStringList{S("1"),  kind,      interfaceCode.mid(1), S("1"), QString::number(trans),
                           zNumber, closeDate, exportTime,           userId, closeDate}
            .join(QLatin1Char('|'));
    };
    qint64 trans = 0;
    for (qryTemp.First(); !qryTemp.Eof(); qryTemp.Next()) {
        trans = qryTemp.FieldByName(S("SALES_TRANSNO"))->Value().toLongLong();
        // The opening record carries the number before the first sale and the closing record that
        // of the last one. Sales 501 to 530 are framed by 500 and 530.
        if (qryTemp.RecNo() == 1) list << frame(S("OPENED"), trans - 1);
        // Each sale writes a 101 record with its number and time, a 121 record with its net sales
        // and tax, and then one 131 record for every payment.
        list << S("101|") + QString::number(trans) + S("|1|") + closeDate + QLatin1Char('|') +
                    MinuteTime(qryTemp.FieldByName(S("SALES_DATETIME"))->AsDateTime()) + QLatin1Char('|') + userId +
                    S("||||") + userId + S("||0|N|SALE");
        list << S("121|") + Money2(qryTemp.FieldByName(S("SALES_NETSALES"))) + S("|0|0|0|") +
                    Money2(qryTemp.FieldByName(S("SALES_TAX1"))) + S("|I|N||0|0|0");
        while (!payments.Eof() && payTrans->Value().toLongLong() < trans) payments.Next();
        // The loop stops on the first payment of a later sale and leaves the cursor there. With
        // payments for 501, 501 and 503, sale 501 gets two records, 502 gets none, and the third
        // payment waits until 503 comes up.
        for (; !payments.Eof() && payTrans->Value().toLongLong() == trans; payments.Next()) {
            const QString paid = Money2(payPaid);
            list << S("131|T|") + payCode->AsString() + S("|RM|1.000000|") + paid + S("|||") + paid;
        }
    }
    payments.Close();
    qryTemp.Close();
    list << frame(S("CLOSED"), trans);
}

void TdmEODClose::BuildGstCsvExport(QStringList &list, const QString &store, const QString &counter,
                                    const QString & /*operId*/, const QString & /*shift*/, const QString &interfaceCode,
                                    const QString &closeDate) {
    // A line a sale, read forward once: the day's sales are never held twice.
    TDatabase &db = m_till.BackEnd.DBGavo;
    if (!db.Connected()) db.Open();
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    if (!q.prepare(S("Select SALES_CTRNO, SALES_TRANSNO, extract(hour from SALES_DATETIME), extract(minute from "
                     "SALES_DATETIME), SALES_GSTAMT_S, SALES_GSTTAX_S, SALES_TAX1PCN From POS_SALES Where "
                     "Sales_Status = 'NS' AND Sales_Store = ? AND Sales_CtrNo = ? Order by Sales_Transno")))
        throw EDatabaseError(S("%1: %2").arg(db.AliasName(), q.lastError().text()));
    q.addBindValue(store);
    q.addBindValue(counter);
    if (!q.exec()) throw EDatabaseError(S("%1: %2").arg(db.AliasName(), q.lastError().text()));
    // Replaces what the list held, while the other exports append to it. It runs only after the
    // query has succeeded, so an error raised above leaves the caller's list as it was.
    list.clear();
    while (q.next()) {
        const Currency amount = CurrencyValue(q.value(4)), gst = CurrencyValue(q.value(5));
        // Writes fifteen fields in a fixed order. The second joins the counter and the transaction
        // number padded to ten digits, so counter "01" and number 123 give "010000000123"; a
        // longer number is kept whole. The amount and its tax are written separately and then as a
        // sum. Nothing is quoted, so the interface code and the close date must not contain a
        // comma.
        list << QStringList{interfaceCode,
                            q.value(0).toString().trimmed() +
                                QString::number(q.value(1).toLongLong()).rightJustified(10, QLatin1Char('0')),
                            closeDate,
                            MinuteTime(q.value(2).toInt(), q.value(3).toInt()),
                            S("C"),
                            Money2(amount),
                            S("0"),
                            S("0"),
                            Whole(q.value(6).isNull() ? 0.0 : q.value(6).toDouble()),
                            Money2(gst),
                            S("0"),
                            S("0"),
                            Money2(amount + gst),
                            S("0"),
                            S("0")}
                    .join(QLatin1Char(','));
    }
}
