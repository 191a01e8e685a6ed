#pragma once
// A new item made at the till for a code the item master does not know: the
// checks of the dialog's OK and the rows it writes into the application
// database (the item, its bar code and its price at the sale's level). The
// dialog (dlg_NPLU) hands over what the cashier typed; everything it decides
// lives here, so it runs without widgets.
#include <QDateTime>
#include <QList>
#include <QString>

namespace screen {

// The dialog's fields as typed.
struct TNonFoundEntry {
    QString sku, barcode, description, department, price, cost;
};

// The field a refusal sends the cursor back to.
enum class TNonFoundField { None, Sku, Barcode, Description, Department, Price, Cost };

// What the office setup file gives a new item: [GENERAL] of Setup.ini.
struct TNonFoundDefaults {
    double reorderLevel = 1, normalOrder = 1, minQty = 1, maxQty = 1;
    QString uom, linkage;
    // A missing file or key gives the defaults above.
    static TNonFoundDefaults Read(const QString &setupIni);
};

// The margins of the price row, each to two decimals: no cost gives no
// mark-up or mark-down, and a price below the cost no mark-down.
struct TNonFoundMargins {
    double profit = 0, markUp = 0, markDown = 0;
};
TNonFoundMargins NonFoundMargins(double price, double cost);

struct TNonFoundOutcome {
    // The item, its bar code and its price were written.
    bool written = false;
    // Where the dialog puts the cursor when nothing was written; None: it
    // stays where it is (a message told the cashier why).
    TNonFoundField focus = TNonFoundField::None;
};

// The OK of the dialog. Blank required fields refuse without a message;
// an amount that is no number, a code already in the item master and a
// price row already there for the level are refused with a message; a
// database failure shows its text. The rows are written together or not at
// all. The defaults are read from setupIni at each call.
TNonFoundOutcome SaveNonFoundItem(const TNonFoundEntry &entry, const QString &priceLevel, const QString &setupIni,
                                  const QDateTime &now);

// The departments of the item master for the dialog's drop-down, by code.
struct TDepartment {
    QString code, description;
};
QList<TDepartment> LoadDepartments();

} // namespace screen
