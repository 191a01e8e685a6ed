/*
 * Runs the chosen login form modally and hands back its result and business date, and sets up the
 * form behaviour and override dialog the shell shares.
 */
#include "shell/forms/LoginForms.h"

#include "shell/RightsCheck.h"
#include "platform/forms/FormRoutines.h"
#include "shell/forms/dlg_Override.h"
#include "shell/forms/frm_SystemLogin.h"
#include "shell/forms/frm_TSLogin.h"

#include <QApplication>

bool ExecLoginForm(QWidget *parent, bool touch, bool checkGroup, QDate *businessDate) {
    if (touch) {
        TfrmTSLogin form(parent, checkGroup);
        const bool ok = form.exec() == QDialog::Accepted;
        // An invalid date leaves the caller's value untouched.
        if (businessDate && form.BusinessDate().isValid()) *businessDate = form.BusinessDate();
        return ok;
    }
    TfrmSystemLogin form(parent, checkGroup);
    const bool ok = form.exec() == QDialog::Accepted;
    if (businessDate) *businessDate = form.BusinessDate();
    return ok;
}

void InstallShellDialogs() {
    InstallFormBehaviour();
    // Static, so the dialog outlives this call and is there when an override is needed.
    static TOverrideDialogForm overrideDialog;
    InstallOverrideDialog(overrideDialog);
}
