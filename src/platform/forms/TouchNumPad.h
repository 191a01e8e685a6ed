#pragma once
// The numeric keypad of the touch dialogs: keys 0 to 9, the point and
// clear. A pressed key shows its pressed twin for a moment before its
// character reaches the target edit, so the cashier sees the key go down.
// The keys append characters as typed (point included); a selected text in
// the target is typed over; clear empties the target.
#include <QWidget>

class QLineEdit;
class QTimer;
class QToolButton;

class TTouchNumPad : public QWidget {
    Q_OBJECT
public:
    explicit TTouchNumPad(QWidget *parent, QLineEdit *target = nullptr);

    void SetTarget(QLineEdit *target) { m_target = target; }
    QLineEdit *Target() const { return m_target; }

    // Each key's character is the first character of its tool tip.
    QToolButton *imgTS_key[10] = {};
    QToolButton *imgTS_keyDot = nullptr, *imgTS_KeyClear = nullptr;
    // The pressed twins ("_0" after the key's name), hidden at rest.
    QToolButton *imgTS_key_0[10] = {};
    QToolButton *imgTS_keyDot_0 = nullptr, *imgTS_KeyClear_0 = nullptr;
    // One shot of 100 ms: the pressed twin's time on show.
    QTimer *timer_KeyCalculator = nullptr;

    // A key is pressed: its twin shows and the timer starts.
    void numPadClick(QToolButton *key);
    // A key still on show acts now (the dialog is confirmed meanwhile).
    void FinishPressedKey();

signals:
    // A key's character (or clear) has reached the target.
    void KeyDone();

private:
    QToolButton *AddKey(const QString &name, const QString &text, const QString &hint, int row, int col,
                        QToolButton *&twin);
    void KeyCalculatorTimer();
    void Release(QToolButton *key);

    QLineEdit *m_target = nullptr;
    QToolButton *m_pressed = nullptr;
};
