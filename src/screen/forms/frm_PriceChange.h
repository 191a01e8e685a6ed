#pragma once
// The price dialog over the current sale line: "Open Pricing" for an item
// rung up without a price, "Price Change" for a line already in the sale.
// The typed price goes in as on a cash register; the touch keypad appends
// its keys as typed. What the OK decides is TPriceEntry's.
#include "payment/AmountEntry.h"
#include "screen/PriceEntry.h"
#include "platform/forms/TouchDialog.h"

class QLineEdit;
class TTouchNumPad;

namespace screen {
class TSalesScreen;
}

class TfrmPriceChange : public TTouchDialog {
    Q_OBJECT
public:
    // touch: the keypad is shown (the till runs with its touch screen).
    TfrmPriceChange(QWidget *parent, screen::TSalesScreen &screen, const QString &caption, bool touch);

    QLineEdit *cedPrice = nullptr;
    QLineEdit *wwDBEdit1 = nullptr; // the price before
    QLineEdit *wwDBEdit2 = nullptr; // the description
    TTouchNumPad *panel_TS_Numpad = nullptr;

    screen::TPriceEntry &Entry() { return m_entry; }
    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TypeKey(QChar key);

    screen::TPriceEntry m_entry;
    payment::TAmountEntry m_typed;
};
