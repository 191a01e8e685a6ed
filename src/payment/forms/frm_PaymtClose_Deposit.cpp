// Deposit and suspend at payment: the actions, their function-bar buttons
// and the forms they ask with.
#include "payment/DepositSuspend.h"
#include "payment/TenderActions.h"
#include "payment/forms/frm_Deposit.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/Latin1.h"

#include "sale/dm_KElv.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include <memory>

double TfrmPaymtClose::ReadDepositAmount() {
    return ::ReadDepositAmount(this, m_sale, payment::CustomerModuleTaxNumbers());
}

bool TfrmPaymtClose::AskSuspendRemarks() {
    TfrmDeposit form(this, m_sale, payment::CustomerModuleTaxNumbers());
    form.HideAmount();
    form.SetHeading(S("Suspend Remark"));
    form.SetCaption(S("Suspend"));
    return form.exec() == QDialog::Accepted;
}

void TfrmPaymtClose::ShowDepositMode(bool on) {
    // The balance shows the deposit still to pay while the mode is on.
    lblBalance->setText(on ? S("DEPOSIT") : S("CHANGE"));
    lblBalance->setStyleSheet(on ? S("background: aqua;") : QString());
}

void TfrmPaymtClose::CloseTender(bool suspended) {
    if (!suspended) {
        btnCloseClick();
        return;
    }
    // The next sale is already on the sales screen: leaving must neither
    // undo the stored payments nor start another sale.
    m_screen.EscapePressed = 0;
    m_screen.AppendNextSale = false;
    accept();
}

void TfrmPaymtClose::WireDepositActions() {
    auto make = [this] {
        auto ds = std::make_shared<payment::TDepositSuspend>(m_screen, m_conclusion, *this);
        ds->Settings = payment::TDepositSettings::Read();
        return ds;
    };
    AddActionRunner(S("acPymtDeposit"), [make] { make()->Deposit(true); });
    AddActionRunner(S("acPymtSuspend"), [make] { make()->Suspend(true); });
    AddActionRunner(S("acPymtCompleteDep"), [make] { make()->CompleteDeposit(true); });

    // The function bar's suspend and deposit buttons, for the cashiers who
    // hold their rights.
    auto *bar = qobject_cast<QHBoxLayout *>(Panel4->layout());
    auto button = [this, bar](const char *name, const char *action, int at) {
        const payment::TTenderAction *a = payment::FindTenderAction(S(action));
        QString caption = a ? a->Hint : S(action);
        if (QAction *act = Action(S(action)); act && !act->shortcut().isEmpty())
            caption += S("\n") + act->shortcut().toString(QKeySequence::NativeText);
        auto *b = new QPushButton(caption, Panel4);
        b->setObjectName(S(name));
        b->setFocusPolicy(Qt::NoFocus);
        if (bar) bar->insertWidget(at, b);
        const QString actionName = S(action);
        connect(b, &QPushButton::clicked, this, [this, actionName] { RunAction(actionName); });
        return b;
    };
    QPushButton *suspend = button("TButton3", "acPymtSuspend", 2);
    QPushButton *deposit = button("TButton4", "acPymtDeposit", 3);
    auto refresh = [this, suspend, deposit] {
        const payment::TFunctionBar fb = payment::FunctionBarFor(Links.EdcTerminalChecked, m_useEdc);
        suspend->setVisible(fb.Suspend);
        deposit->setVisible(fb.Deposit);
        // Each sale starts out of deposit mode.
        if (!m_screen.DepositMode) {
            lblBalance->setText(S("CHANGE"));
            lblBalance->setStyleSheet(QString());
        }
    };
    refresh();
    AddShowStep(refresh);
}
