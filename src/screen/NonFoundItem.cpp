/*
 * Validates an item typed at the till and writes it to the item master. SaveNonFoundItem checks
 * the typed fields, reads the office defaults, then opens one transaction in which it looks for an
 * existing code or price and inserts the item, its cost if one was given, its bar code and its
 * price. The Commit comes last, so each earlier return leaves the transaction uncommitted. The
 * rows are tied together by a link built from the code. LoadDepartments works on its own and
 * supplies the choices for the department field.
 */
#include "screen/NonFoundItem.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"

#include <optional>

namespace screen {

namespace {

// Quantities and margins are kept as the office shows them: two decimals.
double TwoPlaces(double value) { return FormatFloat(S("#0.00"), value).toDouble(); }

// Turns a missing alias into an exception, so that callers can use the reference without a null
// test.
TDatabase &AppDatabase() {
    TDatabase *db = TDatabase::FindByAlias(S("dbGavApp"));
    if (!db) throw EDatabaseError(S("The application database (dbGavApp) is not set up."));
    return *db;
}

// A typed amount as a number: the picture's grouping commas are dropped.
// No number, a negative one or one past the till's limit is refused with a
// message.
std::optional<double> TypedAmount(const QString &text) {
    if (!IsValidAmount(text)) return std::nullopt;
    const double value = ParseAmount(text);
    // Zero passes this test. The cost depends on that, since a blank cost arrives here as "0".
    if (value < 0) {
        ui::ShowInfo(S("Invalid Amount !"));
        return std::nullopt;
    }
    return value;
}

// One match on any of the three columns is enough to refuse the new item. The code is bound twice,
// for M_PluCode and M_Alu, because the insert writes it to both.
const char *const kItemCheck = "Select Count(*) From Mas_Stock Where M_PluCode = ? Or M_Alu = ? Or M_BarCode = ?";
const char *const kPriceCheck = "Select Count(*) From Mas_Stock_Price Where M_PluCode = ? And M_Level = ?";
const char *const kInsertItem =
    "Insert Into Mas_Stock (M_PluCode, M_ShortDesc, M_Desc, M_BarCode, M_LinkCode, M_Alu, M_RecvPack, M_SalePack, "
    "M_StockPack, M_RecvUnit, M_SaleUnit, M_Active, M_Discount, M_Expire, M_Tax1, M_Tax2, M_Tax3, M_Tax4, M_Update, "
    "M_Create, M_Type, M_Group, M_Department, M_Category, M_Brand, M_OrdQty, M_MinLevel, M_NormLevel, M_MaxLevel, "
    "M_PluLinkID, M_Status) "
    "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Finds the row by the link that kInsertItem wrote, so it has to run after that insert.
const char *const kUpdateCost = "Update Mas_Stock Set M_UnitCost = ?, M_OrderCost = ? Where M_PluLinkId = ?";
const char *const kInsertBarcode = "Insert Into Mas_Stock_Barcode (M_PluLinkId, M_Barcode) Values (?, ?)";
const char *const kInsertPrice =
    "Insert Into Mas_Stock_Price (M_PluCode, M_LinkCode, M_Level, M_Price, M_Qty, M_OfQty, M_PluLinkId, M_Profit, "
    "M_MarkUp, M_MarkDown) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// A failed statement: its error and the statement, never its values.
void ShowStatementError(const EPosError &e, const char *sql) { ui::ShowError(e.Message() + S("\n\r") + S(sql)); }

} // namespace

// A missing number reads as 1 and a missing text as empty, so an item can be made without a setup
// file.
TNonFoundDefaults TNonFoundDefaults::Read(const QString &setupIni) {
    const TIniFile ini(setupIni);
    const QString general = S("GENERAL");
    TNonFoundDefaults d;
    d.reorderLevel = ini.ReadFloat(general, S("REORDER_LEVEL"), 1);
    d.normalOrder = ini.ReadFloat(general, S("NORMAL_ORDER"), 1);
    d.minQty = ini.ReadFloat(general, S("MIN_QTY"), 1);
    d.maxQty = ini.ReadFloat(general, S("MAX_QTY"), 1);
    d.uom = ini.ReadString(general, S("DEFAULT_UOM"), QString());
    d.linkage = ini.ReadString(general, S("DEFAULT_NPLU_LINKAGE"), QString());
    return d;
}

// Mark-up is measured against the cost and mark-down against the price. Price 15 and cost 10 give
// profit 5, mark-up 50 and mark-down 33.33. Price 8 and cost 10 give profit -2 and mark-up -20,
// and mark-down stays 0.
TNonFoundMargins NonFoundMargins(double price, double cost) {
    TNonFoundMargins m;
    m.profit = TwoPlaces(price - cost);
    // Leaves before the division by the cost; the profit is already set and the percentages stay
    // 0.
    if (cost == 0) return m;
    m.markUp = TwoPlaces((price - cost) / cost * 100);
    // SaveNonFoundItem passes no negative amounts, so with a cost other than 0 a price that
    // reaches this division is above zero.
    if (price >= cost) m.markDown = TwoPlaces((price - cost) / price * 100);
    return m;
}

TNonFoundOutcome SaveNonFoundItem(const TNonFoundEntry &entry, const QString &priceLevel, const QString &setupIni,
                                  const QDateTime &now) {
    const QString sku = entry.sku.trimmed(), barcode = entry.barcode.trimmed();
    const QString description = entry.description.trimmed(), department = entry.department.trimmed();
    const QString priceText = entry.price.trimmed();
    QString costText = entry.cost.trimmed();
    // The order of these tests decides where the cursor goes when several fields are blank: with
    // bar code and department both empty, it goes to the bar code. The cost is not required and
    // becomes "0".
    if (sku.isEmpty()) return {false, TNonFoundField::Sku};
    if (barcode.isEmpty()) return {false, TNonFoundField::Barcode};
    if (description.isEmpty()) return {false, TNonFoundField::Description};
    if (priceText.isEmpty()) return {false, TNonFoundField::Price};
    if (costText.isEmpty()) costText = S("0");
    if (department.isEmpty()) return {false, TNonFoundField::Department};
    // Amounts are parsed only after the blank checks, so an empty department is reported before a
    // malformed price.
    const std::optional<double> price = TypedAmount(priceText);
    if (!price) return {false, TNonFoundField::Price};
    const std::optional<double> cost = TypedAmount(costText);
    if (!cost) return {false, TNonFoundField::Cost};

    // For the code "123" the link is "123-123". The item, bar code and price rows all carry it,
    // and the cost update searches by it.
    const QString link = sku + S("-") + sku;
    const TNonFoundDefaults defaults = TNonFoundDefaults::Read(setupIni);

    TDatabase *db = nullptr;
    try {
        db = &AppDatabase();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return {};
    }

    // The checks and the rows in one transaction: a statement that fails
    // leaves no part of the item behind, and the cashier may simply retry.
    std::optional<TTransaction> tx;
    try {
        tx.emplace(*db);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return {};
    }

    // Starts as true so that a check that fails stops the save just as a found code does, instead
    // of letting the inserts run.
    bool exists = true;
    try {
        exists = db->SelectValue(S(kItemCheck), {sku, sku, barcode}).toInt() != 0;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    if (exists) {
        ui::ShowWarning(S("Unable To Update Stock !\r\nError : Item Code Already Exist !"));
        return {};
    }

    // Names the statement being run, so that the handler below can show the right one. Set it
    // before each new statement is executed.
    const char *step = kPriceCheck;
    try {
        if (db->SelectValue(S(kPriceCheck), {sku, priceLevel}).toInt() != 0) {
            ui::ShowWarning(S("Unable To Update Stock Price !\r\nError : PLU Code and Price Level Found !"));
            return {};
        }

        step = kInsertItem;
        const QString flagOff = S("F");
        const QVariant ordQty = TwoPlaces(defaults.reorderLevel), minLevel = TwoPlaces(defaults.minQty);
        const QVariant normLevel = TwoPlaces(defaults.normalOrder), maxLevel = TwoPlaces(defaults.maxQty);
        // The values are bound by position, so their order must follow the column list of
        // kInsertItem exactly. QVariant takes any of these types, so the compiler does not notice
        // two swapped entries.
        const QVariantList item{
            sku,                          // M_PluCode
            description.left(20),         // M_ShortDesc
            description,                  // M_Desc
            barcode,                      // M_BarCode
            sku,                          // M_LinkCode
            sku,                          // M_Alu
            defaults.uom,                 // M_RecvPack
            defaults.uom,                 // M_SalePack
            defaults.uom,                 // M_StockPack
            1.0,                          // M_RecvUnit
            1.0,                          // M_SaleUnit
            S("T"),                       // M_Active
            S("T"),                       // M_Discount
            QDate(2050, 1, 1),            // M_Expire
            flagOff,                      // M_Tax1
            flagOff,                      // M_Tax2
            flagOff,                      // M_Tax3
            flagOff,                      // M_Tax4
            now,                          // M_Update
            now,                          // M_Create
            S("NF"),                      // M_Type
            defaults.linkage,             // M_Group
            department,                   // M_Department
            defaults.linkage,             // M_Category
            defaults.linkage,             // M_Brand
            ordQty,                       // M_OrdQty
            minLevel,                     // M_MinLevel
            normLevel,                    // M_NormLevel
            maxLevel,                     // M_MaxLevel
            link,                         // M_PluLinkID
            QString(20, QLatin1Char('0')) // M_Status
        };
        db->ExecSQL(S(kInsertItem), item);

        // A cost left blank (or typed as a bare "0") leaves the item's
        // costs as the table gives them; "0.00" writes zero costs.
        if (costText != QLatin1String("0")) {
            step = kUpdateCost;
            // The one rounded amount fills both M_UnitCost and M_OrderCost.
            const double unitCost = TwoPlaces(*cost);
            db->ExecSQL(S(kUpdateCost), {unitCost, unitCost, link});
        }

        step = kInsertBarcode;
        db->ExecSQL(S(kInsertBarcode), {link, barcode});

        step = kInsertPrice;
        // A blank cost counts as 0 here, so a price of 9.90 is stored with profit 9.90 and no
        // mark-up or mark-down.
        const TNonFoundMargins m = NonFoundMargins(*price, *cost);
        db->ExecSQL(S(kInsertPrice), {sku, sku, priceLevel, *price, 1.0, 1.0, link, m.profit, m.markUp, m.markDown});
        // Must stay the last statement of the block: an exception from any step above skips it,
        // and the handler returns with nothing committed.
        tx->Commit();
    } catch (const EPosError &e) {
        ShowStatementError(e, step);
        return {};
    }
    return {true, TNonFoundField::None};
}

// Database errors are not caught here and reach the caller, unlike in SaveNonFoundItem. Code and
// description are trimmed, which fits the trimmed department that SaveNonFoundItem stores.
QList<TDepartment> LoadDepartments() {
    QList<TDepartment> list;
    TQuery q(S("tblDept"));
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_Code, M_Desc From Mas_Department Order By M_Code"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        list.append({q.Fields(0)->AsString().trimmed(), q.Fields(1)->AsString().trimmed()});
    return list;
}

} // namespace screen
