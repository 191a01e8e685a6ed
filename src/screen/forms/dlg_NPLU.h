#pragma once
// The non-found item dialog: the cashier gives a code the item master does
// not know its bar code, description, department, selling price and unit
// cost, and OK writes the item with its price at the sale's level (the
// checks and rows are SaveNonFoundItem's). It closes with OK only once the
// item is written.
#include "screen/NonFoundItem.h"
#include "platform/forms/TouchDialog.h"

class QComboBox;
class QLineEdit;

class TdlgNPLU : public TTouchDialog {
    Q_OBJECT
public:
    // The price level is the open sale's, when a sale module is there.
    explicit TdlgNPLU(QWidget *parent = nullptr);

    QLineEdit *wwDBEdit1 = nullptr;        // SKU Code
    QLineEdit *wwDBEdit2 = nullptr;        // Bar Code
    QLineEdit *wwDBEdit3 = nullptr;        // Description
    QComboBox *wwDBLookupCombo1 = nullptr; // Department
    QLineEdit *wwDBEdit4 = nullptr;        // Selling Price
    QLineEdit *wwDBEdit5 = nullptr;        // Unit Cost
    QWidget *pnlField = nullptr;

    // The level the price row is written for.
    QString PriceLevel;
    // The SKU code of the item written (after OK).
    QString SkuCode() const { return m_written; }
    // Chooses a department by its code; false when the list has none such.
    bool SelectDepartment(const QString &code);

    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *AddEdit(const QString &name, const QString &label, int maxLength);
    void AmountKey(QLineEdit *edit, QChar key);
    void Focus(screen::TNonFoundField field);
    QString m_written;
    int m_rows = 0;
    class QGridLayout *m_grid = nullptr;
};
