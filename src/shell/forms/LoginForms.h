#pragma once
// The login and the small dialogs of the shell that the main menu and the
// back-end open: keyboard or touch login, supervisor override, counter
// selection, database update.
#include "shell/dm_FBackend.h"

#include <QDate>
#include <QString>

class QWidget;

// Shows the login form of the configured style (touch or keyboard) modally.
// True when a cashier logged in; businessDate receives the chosen business day.
bool ExecLoginForm(QWidget *parent, bool touch, bool checkGroup, QDate *businessDate);

// Installs the Qt dialog as the logic's supervisor override dialog and the
// focus, placing and Enter behaviour every form shares (InstallFormBehaviour).
// Called once by the program; the main menu, which owns the back-end
// module, hands it its counter selection.
void InstallShellDialogs();

// The database update dialog; true when an update ran.
bool ExecUpdateDialog(QWidget *parent);

// The counter selection dialog; true when a counter was taken.
bool ExecSelectCounterDialog(QWidget *parent);

// The counter selection of the program: the dialog, over its owner.
class TCounterSelectionDialog final : public ICounterSelection {
public:
    explicit TCounterSelectionDialog(QWidget *owner) : m_owner(owner) {}
    void SelectCounter() override { ExecSelectCounterDialog(m_owner); }

private:
    QWidget *m_owner;
};
