/*
 * Searches the item master by text or by code range, adds the store's balance to the rows found,
 * and prints a 40-column slip of them. The free functions build the statement, the column list and
 * the slip lines without touching a database; the class runs the queries and tells the cashier of
 * errors. Search first loads the store's balances into a map, then opens the item query, whose
 * calculated balance field reads that map by link id. The slip is made from the rows the last
 * search left open, so a search has to come before printing.
 */
#include "stock/StockBalanceEnquiry.h"

#include "devices/TextPrinter.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// The longest text the engine takes as a value, in bytes: it reserves four
// for each character of the connection's UTF-8.
constexpr qsizetype kStkBalLongestText = 8191;

QString Sb(const char *s) { return QString::fromLatin1(s); }

// The slip's line width. Fixed splits elsewhere add up to it: 11 + 18 + 11 in the title line, 30 +
// 10 in an item's second line, 24 + 16 in the closing line.
constexpr int kStkBalWidth = 40;

struct TStkBalRangeDef {
    const char *caption, *table, *column;
};
// The position in this table is the range index that the captions, RangeCodes and the statement
// share; reordering the rows changes what an index means.
constexpr TStkBalRangeDef kStkBalRanges[] = {
    {"Group", "MAS_GROUP", "M_GROUP"},
    {"Department", "MAS_DEPARTMENT", "M_DEPARTMENT"},
    {"Category", "MAS_CATEGORY", "M_CATEGORY"},
    {"Brand", "MAS_BRAND", "M_BRAND"},
};

bool StkBalRangeIndexValid(int range) { return range >= 0 && range < int(std::size(kStkBalRanges)); }

const QString kStkBalSection = Sb("FRONT POS SETTING");
const QString kStkBalIndexKey = Sb("SEARCH QTY BALANCE INDEX");
const QString kStkBalBalanceField = Sb("StkBalance");

} // namespace

// The positions are the option numbers StkBalSearchColumn takes; the last caption has no column
// there, since it filters by range.
QStringList StkBalSearchCaptions() {
    return {Sb("&Sku Code"), Sb("&Bar Code"), Sb("&ALU Code"), Sb("&Description"), Sb("&Range Filter")};
}

QString StkBalSearchColumn(int option) {
    switch (option) {
    case 0: return Sb("M_PLUCODE");
    case 1: return Sb("M_BARCODE");
    case 2: return Sb("M_ALU");
    case 3: return Sb("M_DESC");
    default: return QString();
    }
}

QStringList StkBalRangeCaptions() {
    QStringList out;
    for (const TStkBalRangeDef &r : kStkBalRanges) out << Sb(r.caption);
    return out;
}

QString StkBalRangeTable(int range) {
    return StkBalRangeIndexValid(range) ? Sb(kStkBalRanges[range].table) : QString();
}

QString StkBalRangeColumn(int range) {
    return StkBalRangeIndexValid(range) ? Sb(kStkBalRanges[range].column) : QString();
}

QStringList StkBalSortCaptions() { return {Sb("Sku Code"), Sb("Bar Code"), Sb("ALU Code")}; }

// Sort 0 and unknown values order by the PLU code, so the Order by is not left without a column.
QString StkBalSortColumn(int sort) {
    switch (sort) {
    case 1: return Sb("M_BARCODE");
    case 2: return Sb("M_ALU");
    default: return Sb("M_PLUCODE");
    }
}

// A text search needs a text; a range search must have none, as the range statement would ignore
// it. Blanks count as empty in both cases.
TStkBalRefusal CheckStkBalSearch(const TStkBalSearch &search) {
    const bool range = search.Option == kStkBalRangeOption;
    const bool blank = search.Text.trimmed().isEmpty();
    if (!range && blank) return TStkBalRefusal::InvalidInput;
    if (range && !blank) return TStkBalRefusal::InvalidRange;
    return TStkBalRefusal::None;
}

// The text becomes upper case to match the Upper() in the statement: ab with a trailing blank
// gives %AB%.
QString StkBalPattern(const QString &text) { return QLatin1Char('%') + text.trimmed().toUpper() + QLatin1Char('%'); }

TStkBalStatement StkBalStatement(const TStkBalSearch &search, const QString &priceLevel) {
    TStkBalStatement st;
    // The left join keeps items that have no price at this level, with a null M_PRICE. The text
    // ends in Where, so both branches below have to add a condition.
    st.Sql = Sb("Select stk.M_PLUCODE, stk.M_DESC, stk.M_ODESC, stk.M_BARCODE, stk.M_ALU, stk.M_REMARK, "
                "stk.M_UNITCOST, stk.M_PLULINKID, stk.M_COLOR, stk.M_SIZE, prc.M_PRICE From Mas_Stock stk "
                "Left Join Mas_Stock_Price prc on prc.M_PlulinkId = stk.M_PlulinkId and prc.M_Level = :Level Where ");
    st.Params.append({Sb("Level"), priceLevel});
    if (search.Option == kStkBalRangeOption) {
        // An unknown range index compares the group, as the first choice.
        const QString column =
            StkBalRangeIndexValid(search.Range) ? StkBalRangeColumn(search.Range) : StkBalRangeColumn(0);
        st.Sql += Sb("stk.") + column + Sb(" between :RangeFrom and :RangeTo");
        st.Params.append({Sb("RangeFrom"), search.From});
        st.Params.append({Sb("RangeTo"), search.To});
    } else {
        const QString column =
            StkBalSearchColumn(search.Option).isEmpty() ? StkBalSearchColumn(0) : StkBalSearchColumn(search.Option);
        // The engine gives a value compared with a column the column's
        // width, and refuses a longer one: the pattern (the text and its
        // two "%") takes its own width, so a text as long as the column is
        // found and a longer one finds nothing.
        const QString pattern = StkBalPattern(search.Text);
        // Counted in UTF-8 bytes, not characters: a single É makes a pattern of three characters
        // but four bytes.
        const qsizetype width = std::max<qsizetype>(1, pattern.toUtf8().size());
        if (width > kStkBalLongestText) {
            // The statement stays valid and opens empty. No Pattern value is added, as the SQL has
            // no marker for it.
            st.Sql += Sb("1 = 0");
        } else {
            st.Sql += Sb("Upper(stk.") + column + Sb(") like cast(:Pattern as varchar(%1))").arg(width);
            st.Params.append({Sb("Pattern"), pattern});
        }
    }
    st.Sql += Sb(" Order by stk.") + StkBalSortColumn(search.Sort);
    return st;
}

QStringList StkBalResultFields() {
    return {Sb("M_PLUCODE"),  Sb("M_BARCODE"),     Sb("M_ALU"),   Sb("M_DESC"),   Sb("M_COLOR"),     Sb("M_SIZE"),
            Sb("M_UNITCOST"), kStkBalBalanceField, Sb("M_ODESC"), Sb("M_REMARK"), Sb("M_PLULINKID"), Sb("M_PRICE")};
}

QList<TStkBalColumn> StkBalDefaultColumns() {
    const QString f = Sb("F");
    return {{Sb("M_PLUCODE"), 16, Sb("SKU Code"), f},     {Sb("M_BARCODE"), 16, Sb("Bar Code"), f},
            {Sb("M_ALU"), 16, Sb("ALU Code"), f},         {Sb("M_DESC"), 26, Sb("Description"), f},
            {Sb("M_COLOR"), 10, Sb("ATTR"), f},           {Sb("M_SIZE"), 10, Sb("SIZE"), f},
            {Sb("M_UNITCOST"), 10, Sb("Unit Cost"), f},   {kStkBalBalanceField, 10, Sb("Balance"), f},
            {Sb("M_ODESC"), 40, Sb("OTHER DESC."), f},    {Sb("M_REMARK"), 15, Sb("REMARK"), f},
            {Sb("M_PLULINKID"), 56, Sb("M_PLULINKID"), f}};
}

QString StkBalColumnFile(const QString &appPath) { return QDir(appPath).filePath(Sb("Setting/SearchPluQtyField.txt")); }

TStkBalColumnList ReadStkBalColumns(const QString &appPath) {
    TStkBalColumnList list;
    // The defaults stand until the end, so the early returns below give a usable list. A missing
    // or blank file sets no Problem; one that cannot be opened does.
    list.Columns = StkBalDefaultColumns();
    const QString path = StkBalColumnFile(appPath);
    QFile file(path);
    if (!file.exists()) return list;
    if (!file.open(QIODevice::ReadOnly)) {
        list.Problem = Sb("The column list Setting\\SearchPluQtyField.txt cannot be read (%1); the usual columns "
                          "are shown.")
                           .arg(file.errorString());
        return list;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty()) return list;

    const QStringList known = StkBalResultFields();
    QList<TStkBalColumn> columns;
    QStringList leftOut;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty()) continue;
        // A line is field, width, title and an optional fourth value, parted by tabs. The parts
        // m_desc, 30 and Name give M_DESC, 30 wide, titled Name, with an empty fourth value.
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString field = parts.value(0).trimmed();
        bool widthOk = false;
        const int width = parts.value(1).trimmed().toInt(&widthOk);
        qsizetype at = -1;
        for (qsizetype i = 0; i < known.size(); ++i)
            if (known.at(i).compare(field, Qt::CaseInsensitive) == 0) at = i;
        // A width of 0 passes; a negative or non-numeric one, an unknown field or a line without a
        // title part is left out and named in Problem.
        if (at < 0 || parts.size() < 3 || !widthOk || width < 0) {
            leftOut << (field.isEmpty() ? line.trimmed() : field);
            continue;
        }
        columns.append({known.at(at), width, parts.value(2), parts.value(3).trimmed()});
    }
    if (!leftOut.isEmpty())
        list.Problem = Sb("Setting\\SearchPluQtyField.txt names what the stock balance list does not have, left "
                          "out: %1")
                           .arg(leftOut.join(Sb(", ")));
    // The file replaces the defaults as a whole as soon as one line is good; if none is, the
    // defaults stay and Problem still names the bad lines.
    if (!columns.isEmpty()) list.Columns = columns;
    return list;
}

QStringList StkBalSlipLines(const TStkBalSlipNames &names, const std::vector<TStkBalSlipRow> &rows) {
    QStringList out;
    out << names.ShopLine;
    out << Sb("STORE : ") + names.StoreName;
    out << Spaces(kStkBalWidth);
    out << Replicate(Sb("."), 11) + Sb("SKU BALANCE REPORT") + Replicate(Sb("."), 11);
    for (const TStkBalSlipRow &r : rows) {
        // Rows without a balance or with 0 are skipped; negative balances are printed.
        if (!r.Balance || *r.Balance == 0) continue;
        out << PadRight(r.Description, kStkBalWidth);
        // A weighed balance keeps its decimals; a bracket wider than its
        // column takes its room from the bar code's rather than being cut.
        out << FigureRow(r.Barcode, 30, {{Sb("[ ") + FormatQuantity(Sb("#0"), *r.Balance) + Sb(" ]"), 10}});
    }
    out << Spaces(kStkBalWidth);
    out << PadRight(names.PrintedAt.toString(Sb("dd-MM-yyyy HH:mm:ss")), 24) + PadLeft(Sb("End of Report"), 16);
    out << Sb("PRINTED BY : ") + names.UserName;
    out << Spaces(kStkBalWidth) << Replicate(Sb("*"), kStkBalWidth);
    return out;
}

QString StkBalSlipFile(const QString &appPath) { return QDir(appPath).filePath(Sb("Log/TmpSku.Txt")); }

int ReadStkBalSearchIndex(const TIniFile *kelv) {
    if (!kelv) return 0;
    const int option = kelv->ReadInteger(kStkBalSection, kStkBalIndexKey, 0);
    // An index outside the options, as a hand-edited file may hold, falls back to 0.
    return option >= 0 && option <= kStkBalRangeOption ? option : 0;
}

void WriteStkBalSearchIndex(TIniFile *kelv, int option) {
    if (kelv) kelv->WriteInteger(kStkBalSection, kStkBalIndexKey, option);
}

// ---------------------------------------------------------------- the enquiry

TStockBalanceEnquiry::TStockBalanceEnquiry(const TTillContext &till) : m_till(till) {
    qryStkBalance.SetDatabase(&till.BackEnd.dbGavAppData);
    qryStkMov.SetDatabase(&till.BackEnd.dbGavStkData);
    // The items come from one database and the balances from another; this calculated field brings
    // them together, filled by the handler that Search installs.
    qryStkBalance.AddCalcField(kStkBalBalanceField, TFieldType::ftFloat);
}

std::vector<TStkBalRangeCode> TStockBalanceEnquiry::RangeCodes(int range) {
    std::vector<TStkBalRangeCode> codes;
    if (!StkBalRangeIndexValid(range)) return codes;
    TQuery q(Sb("qryRange"));
    q.SetDatabase(&m_till.BackEnd.dbGavAppData);
    q.SetSQL(Sb("Select M_CODE, M_DESC, M_ODESC From ") + StkBalRangeTable(range) + Sb(" Order by M_CODE"));
    // A database error here is not caught and reaches the caller, unlike in Search and PrintSlip.
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        codes.push_back({q.FieldByName(Sb("M_CODE"))->AsString(), q.FieldByName(Sb("M_DESC"))->AsString(),
                         q.FieldByName(Sb("M_ODESC"))->AsString()});
    return codes;
}

QString TStockBalanceEnquiry::StoreName() {
    return m_till.BackEnd.dbGavSysData
        .SelectValue(Sb("Select M_Desc From Mas_Store Where M_Code = ?"), {m_till.System.StoreCode})
        .toString();
}

bool TStockBalanceEnquiry::Search(const TStkBalSearch &search) {
    // The refusals come before any query, so the rows of the last search stay open.
    switch (CheckStkBalSearch(search)) {
    case TStkBalRefusal::InvalidInput: ui::ShowError(Sb("Invalid Input !")); return false;
    case TStkBalRefusal::InvalidRange: ui::ShowInfo(Sb("Invalid Range Enter !")); return false;
    case TStkBalRefusal::None: break;
    }
    try {
        m_till.BackEnd.DBGavo.ExecSQL(Sb("Execute Procedure prcClearTmpRep"));
        const QString store = m_till.System.StoreCode;
        // A till without a store code stops here, before either set is closed, so the last result
        // stays.
        if (store.trimmed().isEmpty()) {
            ui::ShowError(Sb("Store Not Define Yet !"));
            return false;
        }
        qryStkMov.Close();
        qryStkMov.SetSQL(Sb("Select s_PluLinkID, s_Store, s_Balance from Stk_Movement Where s_Store = :Store"));
        qryStkMov.ParamByName(Sb("Store"))->SetAsString(store);
        qryStkMov.Open();
        // The balance is looked up in the store's rows read once per
        // search, not joined into every result row.
        auto balances = std::make_shared<QHash<QString, QVariant>>();
        // insert replaces, so if an item has more than one row for the store the last one read
        // counts. A null balance is kept as a null value and ends up like a missing one.
        for (qryStkMov.First(); !qryStkMov.Eof(); qryStkMov.Next())
            balances->insert(qryStkMov.FieldByName(Sb("S_PLULINKID"))->AsString(),
                             qryStkMov.FieldByName(Sb("S_BALANCE"))->IsNull()
                                 ? QVariant()
                                 : QVariant(qryStkMov.FieldByName(Sb("S_BALANCE"))->AsFloat()));
        // The handler shares ownership of the map, which therefore outlives this call and serves
        // later reads of the rows. It is set before Open, and the next search replaces it together
        // with its map.
        qryStkBalance.OnCalcFields = [balances](TDataSet *ds) {
            const QVariant v = balances->value(ds->FieldByName(Sb("M_PLULINKID"))->AsString());
            TField *f = ds->FieldByName(kStkBalBalanceField);
            // No balance shows as null, not as 0, which keeps an unknown stock apart from an empty
            // one.
            if (v.isValid() && !v.isNull())
                f->SetAsFloat(v.toDouble());
            else
                f->Clear();
        };

        const TStkBalStatement st = StkBalStatement(search, m_till.System.DefaultPriceLevel);
        qryStkBalance.Close();
        qryStkBalance.SetSQL(st.Sql);
        for (const auto &[name, value] : st.Params) qryStkBalance.ParamByName(name)->Value = value;
        qryStkBalance.Open();
        return true;
    } catch (const EPosError &e) {
        qryStkBalance.Close();
        ui::ShowError(e.Message());
        return false;
    }
}

QString TStockBalanceEnquiry::TotalText() const {
    const int n = qryStkBalance.Active() ? qryStkBalance.RecordCount() : 0;
    return Sb("Total Record : ") + FormatFloat(Sb("#,##0"), n);
}

QStringList TStockBalanceEnquiry::SlipLines() {
    if (!qryStkBalance.Active() || qryStkBalance.IsEmpty()) return {};
    std::vector<TStkBalSlipRow> rows;
    // Read without moving: OK after printing hands over the row the
    // cashier chose, not the last one.
    for (int pos = 0; pos < qryStkBalance.RecordCount(); ++pos) {
        qryStkBalance.ReadRecordAt(pos, [&](const QVector<QVariant> &) {
            TStkBalSlipRow r;
            r.Description = qryStkBalance.FieldByName(Sb("M_DESC"))->AsString();
            r.Barcode = qryStkBalance.FieldByName(Sb("M_BARCODE"))->AsString();
            const TField *b = qryStkBalance.FieldByName(kStkBalBalanceField);
            if (!b->IsNull()) r.Balance = b->AsFloat();
            rows.push_back(r);
        });
    }
    TStkBalSlipNames names;
    names.ShopLine = m_till.System.ReportHeader;
    names.StoreName = StoreName();
    names.UserName = m_till.System.UserName;
    names.PrintedAt = Clock::Now();
    return StkBalSlipLines(names, rows);
}

bool TStockBalanceEnquiry::PrintSlip() {
    const QString file = StkBalSlipFile(m_till.Settings.Paths.AppPath);
    try {
        // SlipLines also reads the store name from the database, so it stands inside the try.
        const QStringList slip = SlipLines();
        // Empty only when no search result is open or it has no rows; rows whose balances are all
        // 0 still give a slip with its heading and closing lines.
        if (slip.isEmpty()) return false;
        files::MakeFolder(QFileInfo(file).absolutePath());
        files::WriteTextFile(file, slip);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    // With the 80-column setting the slip file has been written by now, but nothing is printed
    // here and the result is false.
    if (m_till.Settings.Receipt.Receipt80Column) return false;
    // As the stock slips print: the audit roll keeps it and the paper is cut.
    return devices::PrintTextReceipt(false, file, true, true, false, QString(), true, true, true, true, false, 0);
}
