// Sale discounts, premium and store vouchers: the actions run the decisions
// of TSaleDiscounts with the pick lists and the amount dialog of this
// screen; the function bar's discount buttons run the same actions.
#include "payment/SaleDiscounts.h"
#include "payment/TenderActions.h"
#include "payment/forms/frm_EntDlg.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/forms/LookupComp.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <memory>

bool TfrmPaymtClose::PickFromList(const TLookupSpec &spec) { return RunLookupSpec(spec, this); }

void TfrmPaymtClose::WireDiscountActions() {
    // Shared by the runners, which live as long as the screen; the values
    // typed are asked with the program's amount dialog.
    m_discounts = std::make_shared<payment::TSaleDiscounts>(m_screen, *this);
    const std::shared_ptr<payment::TSaleDiscounts> discounts = m_discounts;
    for (const QString &name : payment::SaleDiscountActionNames()) {
        AddActionRunner(name, [this, discounts, name] {
            discounts->Run(name);
            // The amount due follows the changed total.
            if (m_screen.EntryOpen()) m_screen.FillDueAmount();
        });
    }

    // The function bar's discount buttons go through the actions, so they
    // log and check the rights as the shortcuts do.
    const payment::TFunctionBar bar = payment::FunctionBarFor(Links.EdcTerminalChecked, m_useEdc);
    struct TBarButton {
        const char *objectName, *action;
        bool visible;
    };
    const TBarButton buttons[] = {{"TButton5", "acPymtDiscountPcn", bar.DiscountPcn},
                                  {"TButton8", "acPymtDiscountAmt", bar.DiscountAmt},
                                  {"TButton6", "acPymtDiscountVoid", bar.DiscountVoid}};
    auto *layout = qobject_cast<QHBoxLayout *>(Panel4->layout());
    int at = layout ? layout->indexOf(TButton7) + 1 : 0;
    for (const TBarButton &b : buttons) {
        const QString action = QString::fromLatin1(b.action);
        if (Panel4->findChild<QPushButton *>(QString::fromLatin1(b.objectName))) continue;
        const payment::TTenderAction *a = payment::FindTenderAction(action);
        auto *button = new QPushButton(a ? a->Hint : action, Panel4);
        button->setObjectName(QString::fromLatin1(b.objectName));
        button->setFocusPolicy(Qt::NoFocus);
        if (layout) layout->insertWidget(at++, button);
        connect(button, &QPushButton::clicked, this, [this, action] { RunAction(action); });
        button->setVisible(b.visible);
    }
}
