/*
 * Types into a line edit from on-screen keys. A click only marks its key as pending and swaps it
 * for a pressed-looking twin; 100 ms later the timer handler swaps it back, edits the target and
 * emits KeyDone. At most one key is pending at a time, and a click on another key or
 * FinishPressedKey() applies it early.
 */
#include "platform/forms/TouchNumPad.h"
#include "platform/Latin1.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The hint is more than a tooltip: KeyCalculatorTimer() reads the character to type from it, so a
// changed or translated hint changes what the key enters.
QToolButton *MakeButton(QWidget *parent, const QString &name, const QString &text, const QString &hint) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // Pressing a key must not take the focus away from the field being filled in.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(60, 48);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

} // namespace

TTouchNumPad::TTouchNumPad(QWidget *parent, QLineEdit *target) : QWidget(parent), m_target(target) {
    setObjectName(S("panel_TS_Numpad"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Puts 7 8 9 in the top row as on a calculator: 1 goes to row 2, column 0, 5 to row 1, column
    // 1, and 9 to row 0, column 2.
    for (int digit = 1; digit <= 9; ++digit)
        imgTS_key[digit] = AddKey(S("imgTS_key%1").arg(digit), QString::number(digit), QString::number(digit),
                                  2 - (digit - 1) / 3, (digit - 1) % 3, imgTS_key_0[digit]);
    imgTS_key[0] = AddKey(S("imgTS_key0"), S("0"), S("0"), 3, 0, imgTS_key_0[0]);
    imgTS_keyDot = AddKey(S("imgTS_keyDot"), S("."), S("."), 3, 1, imgTS_keyDot_0);
    imgTS_KeyClear = AddKey(S("imgTS_KeyClear"), S("C"), S("Clear"), 3, 2, imgTS_KeyClear_0);

    timer_KeyCalculator = new QTimer(this);
    timer_KeyCalculator->setObjectName(S("timer_KeyCalculator"));
    timer_KeyCalculator->setSingleShot(true);
    timer_KeyCalculator->setInterval(100);
    connect(timer_KeyCalculator, &QTimer::timeout, this, [this] { KeyCalculatorTimer(); });
}

QToolButton *TTouchNumPad::AddKey(const QString &name, const QString &text, const QString &hint, int row, int col,
                                  QToolButton *&twin) {
    // The constructor has to install the grid before the first key is added.
    auto *grid = static_cast<QGridLayout *>(layout());
    QToolButton *key = MakeButton(this, name, text, hint);
    // The "_0" suffix is how numPadClick() and Release() find the twin again, so the names must
    // stay paired.
    twin = MakeButton(this, name + S("_0"), text, hint);
    twin->setStyleSheet(S("QToolButton{background:white;border:2px inset gray}"));
    twin->hide();
    // Key and twin share one cell, and only one of them is visible at a time.
    grid->addWidget(key, row, col);
    grid->addWidget(twin, row, col);
    connect(key, &QToolButton::clicked, this, [this, key] { numPadClick(key); });
    return key;
}

void TTouchNumPad::numPadClick(QToolButton *key) {
    // A second key inside the moment of the first: the first acts now, so
    // no key is lost and none stays down.
    if (m_pressed && m_pressed != key) KeyCalculatorTimer();
    m_pressed = key;
    if (key)
        if (auto *twin = findChild<QToolButton *>(key->objectName() + S("_0"), Qt::FindDirectChildrenOnly)) {
            twin->show();
            key->hide();
        }
    timer_KeyCalculator->start();
}

// Lets a caller have the target's text up to date without waiting for the timer.
void TTouchNumPad::FinishPressedKey() {
    if (m_pressed) KeyCalculatorTimer();
}

void TTouchNumPad::Release(QToolButton *key) {
    if (auto *twin = findChild<QToolButton *>(key->objectName() + S("_0"), Qt::FindDirectChildrenOnly)) twin->hide();
    key->show();
}

void TTouchNumPad::KeyCalculatorTimer() {
    // Needed when called directly and not by the timer, which would otherwise still fire.
    timer_KeyCalculator->stop();
    QToolButton *key = m_pressed;
    // Cleared before KeyDone is emitted, so a slot that finishes or presses a key does not apply
    // this one twice.
    m_pressed = nullptr;
    if (!key) return;
    // Comes before the target check, so the key pops up again even when the line edit is gone.
    Release(key);
    if (!m_target) return;
    if (key == imgTS_KeyClear) {
        m_target->clear();
    } else {
        const QString hint = key->toolTip();
        if (hint.isEmpty()) return;
        // A selection, even a partial one, means the whole text is replaced: with part of "12.50"
        // selected, 7 gives "7". Without one the character goes at the end, wherever the cursor
        // is.
        if (m_target->hasSelectedText()) m_target->clear();
        m_target->setText(m_target->text() + hint.at(0));
        m_target->end(false);
    }
    // Reached after a typed character and after Clear, but not when there is no target or no hint.
    emit KeyDone();
}
