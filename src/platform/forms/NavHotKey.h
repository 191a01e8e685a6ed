#pragma once
// Keyboard navigation for a data-entry form: Enter moves to the next control
// and, with Shift/Ctrl/Alt, edits, posts or inserts through the form's record
// navigator; Page Up/Down move records; function keys press the navigator's
// buttons, the form's search and print buttons, open the focused control's
// pop-up menu (Shift+F10) and start the calculator (F12).
#include "platform/forms/DBNavigator.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

class TNavHotKey : public QObject {
    Q_OBJECT
public:
    // Attaches to the form and lives as long as it. The keys of every
    // control of the form pass through it before the control sees them.
    explicit TNavHotKey(QWidget *form);
    ~TNavHotKey() override;

    QWidget *Form() const { return m_form; }

    // Cleared by themselves when the widgets are destroyed.
    QPointer<TDBNavigator> dbNavigator;
    QPointer<QAbstractButton> SearchButton;
    QPointer<QAbstractButton> PrintButton;
    bool EnterToTab = true;
    bool MoveRecord = true;

    // The calculator F12 starts: a program name looked up on PATH, or a
    // path. Started without a shell; nothing happens when it is missing.
    static QString CalculatorProgram;

    // The key-down table; true when the key was used. Public for forms that
    // forward keys themselves.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Presses a navigator button when the rules allow it.
    void PressNavButton(TNavigateBtn button);
    bool EnterKey(Qt::KeyboardModifiers mods);
    bool PageKey(bool up, Qt::KeyboardModifiers mods);
    void FocusNextControl();
    void ShowPopupMenu();
    static void PressIfUsable(QAbstractButton *button);
    static void StartCalculator();

    QPointer<QWidget> m_form;
};
