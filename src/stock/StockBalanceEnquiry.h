#pragma once
// The stock balance enquiry the sales screen opens: items of the item master
// found by a code or their description, or listed by a range of one
// classification, each with its price at the store's price level and its
// balance in the counter's store; the grid's column list; and the 40-column
// "SKU BALANCE REPORT" slip of what was found, kept in Log/TmpSku.Txt and
// printed on the receipt printer.
//
// Every value of a search reaches the database as a bound parameter; the
// searched, compared and sorted columns come from the fixed lists here,
// never from what was typed.
#include "platform/data/DBDataSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <optional>
#include <vector>

class TIniFile;
struct TTillContext;

// The "Search By" options in their order; the last lists a range.
constexpr int kStkBalRangeOption = 4;
QStringList StkBalSearchCaptions();
// The column an option searches; empty for the range option and any other
// index.
QString StkBalSearchColumn(int option);

// The "Range Filter Option" choices: the master table each lists its codes
// from and the item column compared; empty for another index.
QStringList StkBalRangeCaptions();
QString StkBalRangeTable(int range);
QString StkBalRangeColumn(int range);

// "Sort Order By": SKU code, bar code, ALU code; the SKU code for another
// index.
QStringList StkBalSortCaptions();
QString StkBalSortColumn(int sort);

// One search as the dialog holds it.
struct TStkBalSearch {
    int Option = 0; // 0..4, kStkBalRangeOption lists the range
    int Range = 0;  // 0..3, with the range option
    QString From, To;
    QString Text;
    int Sort = 0;
};

// Why a search is refused before anything is queried.
enum class TStkBalRefusal {
    None,
    InvalidInput, // no range and a blank text: error "Invalid Input !"
    InvalidRange, // a range and a text: information "Invalid Range Enter !"
};
TStkBalRefusal CheckStkBalSearch(const TStkBalSearch &search);

// The text searched for anywhere in the column, whatever its case: "%" and
// "_" typed in it are wildcards of the pattern, a quote is a character.
QString StkBalPattern(const QString &text);

// A statement with named parameters (":Name") and their values.
struct TStkBalStatement {
    QString Sql;
    QList<std::pair<QString, QVariant>> Params;
};
// The result statement of a search that was not refused, at the price
// level given.
TStkBalStatement StkBalStatement(const TStkBalSearch &search, const QString &priceLevel);

// A grid column: field, width in characters, title and the line's flag
// letter.
struct TStkBalColumn {
    QString Field;
    int Width = 0;
    QString Title;
    QString Flag;
    bool operator==(const TStkBalColumn &) const = default;
};
// The fields of the result, in upper case as the database names them but
// for the looked-up balance.
QStringList StkBalResultFields();
QList<TStkBalColumn> StkBalDefaultColumns();
// Setting/SearchPluQtyField.txt of the program folder.
QString StkBalColumnFile(const QString &appPath);

struct TStkBalColumnList {
    QList<TStkBalColumn> Columns;
    // One message naming every line that was left out; empty when none was.
    QString Problem;
};
// The grid's columns: the file's lines when it exists and is not blank,
// each "field<TAB>width<TAB>title<TAB>F"; a line naming no field of the
// result, or not of that form, is left out. A file that leaves nothing
// gives the default list.
TStkBalColumnList ReadStkBalColumns(const QString &appPath);

// What the slip shows of one row.
struct TStkBalSlipRow {
    QString Description;
    QString Barcode;
    std::optional<double> Balance; // none without a movement row
};
struct TStkBalSlipNames {
    QString ShopLine;
    QString StoreName;
    QString UserName;
    QDateTime PrintedAt;
};
// The slip's lines; rows with a blank or zero balance are left out.
QStringList StkBalSlipLines(const TStkBalSlipNames &names, const std::vector<TStkBalSlipRow> &rows);

// Where the slip is kept.
QString StkBalSlipFile(const QString &appPath);

// The search option kept in Kelv.ini [FRONT POS SETTING] "SEARCH QTY
// BALANCE INDEX" between showings; 0 for a value out of the list.
int ReadStkBalSearchIndex(const TIniFile *kelv);
void WriteStkBalSearchIndex(TIniFile *kelv, int option);

// A code of a classification's master table with its descriptions.
struct TStkBalRangeCode {
    QString Code, Desc, ODesc;
};

// The enquiry's data: the result set with its looked-up balance, the
// store's movement rows, the range lists. The dialog shows them; what it
// decides is here.
class TStockBalanceEnquiry {
public:
    explicit TStockBalanceEnquiry(const TTillContext &till);
    TStockBalanceEnquiry(const TStockBalanceEnquiry &) = delete;
    TStockBalanceEnquiry &operator=(const TStockBalanceEnquiry &) = delete;

    // The result: one row per item and price row. Its StkBalance is the
    // item's balance in the store, blank without a movement row.
    TQuery qryStkBalance{QStringLiteral("qryStkBalance")};
    // The store's movement rows, read once per search.
    TQuery qryStkMov{QStringLiteral("qryStkMov")};

    // The codes of the classification's master table in code order.
    // Raises EPosError when it cannot be read.
    std::vector<TStkBalRangeCode> RangeCodes(int range);
    // The current store's name ("" when it has none).
    QString StoreName();

    // Runs the search; a refusal or a failure is told to the cashier and
    // gives false (the result is then closed, or as it was when refused).
    bool Search(const TStkBalSearch &search);
    // "Total Record : " and the count, grouped by thousands.
    QString TotalText() const;

    // The slip of the rows found, printed by the user logged in now; the
    // chosen row stays the current one. Empty without rows.
    QStringList SlipLines();
    // Keeps the slip in the slip file and prints it unless the receipt
    // printer has 80 columns; false when nothing was printed (a failure has
    // been told). The chosen row stays the current one.
    bool PrintSlip();

private:
    const TTillContext &m_till;
};
