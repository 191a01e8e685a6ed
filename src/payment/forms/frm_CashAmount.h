#pragma once
// What the safe drop and the receive-amount and paid-out screens share: the
// amount box, the two remarks, the touch keypad and OK. Keys typed into the
// box and keys of the keypad go through one amount entry, so the same
// digits give the same amount whichever way they came; OK hands the text to
// the cash movement, which reads it by the tender's rule and posts once.
#include "payment/AmountEntry.h"
#include "payment/CashMovement.h"
#include "platform/forms/TouchDialog.h"

class QLineEdit;
class QTimer;
class QToolButton;
class QWidget;

class TfrmCashAmount : public TTouchDialog {
    Q_OBJECT
public:
    TfrmCashAmount(QWidget *parent, const QString &name, const QString &caption, payment::TCashMovement &movement);

    QLineEdit *cedAmount = nullptr;
    QLineEdit *edtRemark1 = nullptr, *edtRemark2 = nullptr;
    // The keypad: shown with the touch screen on. Each key's tool tip holds
    // the character it types; imgTS_KeyClear empties the amount.
    QWidget *panel_TS_Numpad = nullptr;
    QToolButton *imgTS_key[10] = {};
    QToolButton *imgTS_keyDot = nullptr, *imgTS_KeyClear = nullptr;
    // Shows a pressed key for a moment before it acts.
    QTimer *timer_KeyCalculator = nullptr;

    void SetAmount(const QString &text);
    QString Amount() const;
    // The key acts now, as the timer would make it act.
    void KeypadKey(QToolButton *key);

    void OkClicked() override;

protected:
    virtual payment::TCashMovementKind Kind() const = 0;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    payment::TCashMovement &m_movement;

private:
    void ShowEntry();
    void KeypadClick(QToolButton *key);

    payment::TAmountEntry m_entry;
    QToolButton *m_pressed = nullptr;
};
