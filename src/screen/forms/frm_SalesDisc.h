#pragma once
// The sales discount form: today's sales value discounts that the sale
// qualifies for, with the comment of the one the cursor is on. The sales
// screen shows it while its Sales Discount function runs and applies the
// discount by the code the cashier typed, so its OK and Cancel panels stay
// disabled.
#include "platform/forms/TouchDialog.h"

class QLabel;
class QPlainTextEdit;
class QTableView;
class TDataSetModel;

namespace screen {
class TSalesValueDiscount;
}

class TfrmSalesDisc : public TTouchDialog {
    Q_OBJECT
public:
    TfrmSalesDisc(QWidget *parent, screen::TSalesValueDiscount &discounts);
    ~TfrmSalesDisc() override;

    // Narrows the list to the discounts the sale qualifies for and makes the
    // form visible without a modal loop.
    void ShowQualifyingDiscounts();

    QLabel *lblPrompt = nullptr;
    QTableView *wwDBGrid1 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;

    // LabelOKClick: the discount the cursor is on goes onto the sale.
    void OkClicked() override;

private:
    void ShowComment();

    screen::TSalesValueDiscount &m_discounts;
    TDataSetModel *m_model = nullptr;
};
