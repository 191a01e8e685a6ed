#pragma once
// The payment type of one payment line of a finished sale, changed after the
// sale from the re-print form. Only the type changes (code, description and
// kind), never an amount; the sale's stored receipt text gets a change note
// (payment/AfterSaleChange).
#include "payment/forms/AfterSaleDialogs.h"
#include "payment/AfterSaleChange.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TdlgSelctPymt : public QDialog {
    Q_OBJECT
public:
    // Reads the payment types the counter knows (a database failure is
    // raised).
    explicit TdlgSelctPymt(QWidget *parent);

    // Loads the sale's payment lines without showing the dialog; false when
    // it has none.
    bool LoadForReceipt(const TFoundSale &sale);
    // Loads the lines and shows the dialog modally; true when a line was
    // changed.
    bool ShowForReceipt(const TFoundSale &sale);

    // OK (also Enter in the list of payment types): asks, then changes the
    // chosen line to the chosen type. Nothing happens without a type chosen
    // or when the cashier says No; a failure keeps the dialog open.
    void BitbtnOKClick();

    bool Changed() const { return m_changed; }

    // Who allowed the change: the cashier, or the supervisor who overrode
    // the right; named in the audit line.
    QString AuthorisedBy;

    QLabel *LabelRcpt = nullptr;
    QComboBox *wwDBComboBox1 = nullptr; // "seq,description" of each payment line
    QTreeWidget *ListView1 = nullptr;   // DESCRIPTION, hidden CODE and PAYTYPE
    QPushButton *BitbtnOK = nullptr, *BitbtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFoundSale m_sale;
    std::vector<payment::TPaymentLine> m_lines;
    std::vector<payment::TPaymentType> m_types;
    bool m_changed = false;
};
