#pragma once
// The login and the small dialogs of the shell that the main menu and the
// back-end open: keyboard or touch login, supervisor override, counter
// selection, database update.
#include <QDate>
#include <QString>

class QWidget;

// Shows the login form of the configured style (touch or keyboard) modally.
// True when a cashier logged in; businessDate receives the chosen business day.
bool ExecLoginForm(QWidget *parent, bool touch, bool checkGroup, QDate *businessDate);

// Installs the Qt dialog behind the logic's supervisor override hook and the
// focus, placing and Enter behaviour every form shares (InstallFormBehaviour).
// Called once by the program; the counter selection is hooked to the
// back-end module by the main menu, which owns that module.
void InstallShellDialogs();

// The database update dialog; true when an update ran.
bool ExecUpdateDialog(QWidget *parent);

// The counter selection dialog; true when a counter was taken.
bool ExecSelectCounterDialog(QWidget *parent);
