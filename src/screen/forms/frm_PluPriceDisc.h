#pragma once
// The item price discount over the current sale line: the cashier types the
// unit price to be paid; the discount and the new total follow as it is
// typed. What the OK decides is TItemPriceDiscEntry's.
#include "screen/PriceEntry.h"
#include "platform/forms/TouchDialog.h"

class QLabel;
class QLineEdit;
class TTouchNumPad;

namespace screen {
class TSalesScreen;
}

class TfrmPluPriceDisc : public TTouchDialog {
    Q_OBJECT
public:
    TfrmPluPriceDisc(QWidget *parent, screen::TSalesScreen &screen, const QString &caption, bool touch);

    QLineEdit *wwDBEdit1 = nullptr; // bar code
    QLineEdit *wwDBEdit2 = nullptr; // description
    QLabel *edtPrice = nullptr, *edtQuantity = nullptr, *edtTotal = nullptr;
    QLineEdit *edtEnterPrice = nullptr;
    QLabel *edtDisc = nullptr, *edtNewTotal = nullptr;
    TTouchNumPad *panel_TS_Numpad = nullptr;

    screen::TItemPriceDiscEntry &Entry() { return m_entry; }
    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PriceTyped(const QString &text);

    screen::TItemPriceDiscEntry m_entry;
};
