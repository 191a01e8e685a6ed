#include "ui/LoginForms.h"

#include "ui/frm_SystemLogin.h"

bool ExecLoginForm(QWidget *parent, bool touch, bool checkGroup, QDate *businessDate) {
    Q_UNUSED(touch); // the touch login follows
    TfrmSystemLogin form(parent, checkGroup);
    const bool ok = form.exec() == QDialog::Accepted;
    if (businessDate) *businessDate = form.BusinessDate();
    return ok;
}

void InstallShellDialogs() {}

bool ExecUpdateDialog(QWidget *) { return false; }
