// The sale's customer: the customer function and its reset.
#include "screen/forms/frm_KELV.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/money/NumberPicture.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_SelectCustomer.h"

#include "devices/PoleDisplay.h"
#include "payment/CrmExchange.h"
#include "payment/forms/frm_PaymtClose.h"
#include "sale/dm_NewSalesDisc.h"
#include "screen/CustomerFunctions.h"
#include "screen/forms/CrmAnswers.h"
#include "payment/forms/dlg_CustomerCRM.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// The CRM program's search, its answer as the customer functions take it.
screen::TCrmSearchAnswer SearchWithCrmProgram(const QString &program) {
    const payment::TCrmCustomer c = payment::TCrmExchange(program, screen::CrmSearchTimeoutSeconds()).SearchCustomer();
    return screen::CrmSearchAnswerOf(c);
}

QString HeaderText(TdmKELV &sale, const char *field) {
    return sale.tblSales.Active() ? sale.tblSales.FieldByName(QString::fromLatin1(field))->AsString().trimmed()
                                  : QString();
}

} // namespace

bool TFrmKELV::CustomerLabelBlinking() const { return m_customerBlink && m_customerBlink->isActive(); }

namespace {

// The name (M_DESC) of the customer the customer module has loaded.
QString LoadedCustomerName() {
    if (!dmFCustomer) return QString();
    TQuery &q = dmFCustomer->qryCustomer;
    return q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("M_DESC"))->AsString().trimmed() : QString();
}

} // namespace

void TFrmKELV::CustomerOnSale(bool on) {
    // Promotions for a customer group match the type of the sale's customer.
    if (const std::shared_ptr<TdmNewSalesDisc> engine = m_promotionEngine) {
        engine->CustomerGroup.clear();
        if (on && dmFCustomer && dmFCustomer->qryCustomer.Active() && !dmFCustomer->qryCustomer.IsEmpty())
            if (TField *type = dmFCustomer->qryCustomer.FindField(QStringLiteral("M_TYPE")))
                engine->CustomerGroup = type->AsString().trimmed();
    }
    const QString name = on ? LoadedCustomerName() : QString();
    for (QLabel *l : {lblCustomer, lblTS_Customer})
        if (l) l->setText(name);
    if (lblCust) lblCust->setVisible(on && !name.isEmpty());
    if (on && !name.isEmpty()) {
        m_customerBlink->start();
        // The tender screen takes the amount it shows now as the one it
        // proposed, so the cashier's first key replaces it.
        if (TfrmPaymtClose *tender = TenderForm(); tender && tender->DBEdAmt)
            tender->Screen().LastProposedAmount = tender->DBEdAmt->text();
    } else {
        m_customerBlink->stop();
    }
    ShowCustomerBalances();
}

void TFrmKELV::ClearCustomerLabels() {
    if (m_customerBlink) m_customerBlink->stop();
    for (QLabel *l : {lblCustomer, lblTS_Customer})
        if (l) l->clear();
    if (lblCust) lblCust->hide();
    ShowCustomerBalances();
}

// The balances of the customer module's loaded customer while it is the
// sale's customer; nothing otherwise.
void TFrmKELV::ShowCustomerBalances() {
    QLabel *const labels[] = {dbCustLimit, dbCustPrepaid, dbCustDebt, dbCustPoint, dbCustBalance};
    const char *const fields[] = {"M_LIMIT", "PrepaidAmt", "DebtAmt", "Point", "Balance"};
    const QString id = m_sale ? HeaderText(*m_sale, "SALES_CUSTOMERID") : QString();
    TQuery *customer = dmFCustomer ? &dmFCustomer->qryCustomer : nullptr;
    const bool shown = customer && !id.isEmpty() && customer->Active() && !customer->IsEmpty() &&
                       customer->FieldByName(QStringLiteral("M_CODE"))->AsString().trimmed() == id;
    for (int i = 0; i < 5; ++i) {
        if (!labels[i]) continue;
        QString text;
        if (shown)
            if (const TField *f = customer->FindField(QString::fromLatin1(fields[i]))) {
                const QString picture =
                    f->DisplayFormat.isEmpty() ? SysSettings().Formats.AmtPicture : f->DisplayFormat;
                text = FormatFloat(picture, f->AsFloat());
            }
        if (labels[i]->text() != text) labels[i]->setText(text);
    }
}

std::optional<QString> TFrmKELV::SelectCustomerForm() {
    TfrmSelectCustomer dlg(this, m_screen->Settings.ItemSearchPartial());
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Code();
}

bool TFrmKELV::PurchaseWithPurchaseOn() const { return m_screen->PwpActionEnabled && m_screen->PwpActionChecked; }

void TFrmKELV::WireCustomer() {
    // The customer's name (M_DESC of the loaded customer) blinks on both
    // layouts while a customer is on the sale.
    m_customerBlink = new QTimer(this);
    m_customerBlink->setInterval(500);
    connect(m_customerBlink, &QTimer::timeout, this, [this] {
        const QString name = LoadedCustomerName();
        for (QLabel *l : {lblCustomer, lblTS_Customer})
            if (l) l->setText(l->text().isEmpty() ? name : QString());
    });

    // The screen's customer-display labels: name over code, or a line of
    // text over an empty one.
    const auto showOnDisplay = [this](const QString &first, const QString &second) {
        ShowNotedLabels();
        QLabel *top = m_touch ? lblTS_DispDesc : lblDispDesc;
        QLabel *bottom = m_touch ? lblTS_DispChange : lblDispQty;
        if (top) top->setText(first);
        if (bottom) bottom->setText(second);
    };

    // A customer is picked for a sale that has no lines yet; the customer
    // before it is taken off first.
    AddRunner(QStringLiteral("Select Customer"), [this, showOnDisplay] {
        TdmKELV &sale = *m_sale;
        if (sale.TblSalesDtl.Active() && !sale.TblSalesDtl.IsEmpty()) return;
        struct ShowCustomer {
            TdmKELV &sale;
            std::function<void(const QString &, const QString &)> show;
            ~ShowCustomer() { show(HeaderText(sale, "SALES_CUSTOMERDESC"), HeaderText(sale, "SALES_CUSTOMERID")); }
        } atEnd{sale, showOnDisplay};
        EnterScreenFunction({QStringLiteral("Select Customer"), QStringLiteral("POS001")}, true);
        sale.ResetCustomer();
        if (dmFCustomer) dmFCustomer->CloseCustomerTables();
        QString crmGroup;
        if (!sale.Settings.CrmOn) {
            sale.SelectSaleCustomer(m_screen->Settings.OnLinePrinting);
        } else {
            const screen::TCrmSelectResult crm = screen::SelectCrmCustomer(
                sale, SysSettings().Paths.AppPath,
                [this] {
                    TdlgCustomerCRM dlg(this, *m_sale);
                    dlg.exec();
                    return dlg.ChosenPath();
                },
                SearchWithCrmProgram);
            if (crm.Applied) {
                crmGroup = crm.Group;
                const QString id = HeaderText(sale, "SALES_CUSTOMERID"), name = HeaderText(sale, "SALES_CUSTOMERDESC");
                devices::ShowCustomerDisplay(
                    screen::CustomerPoleText(id, name, m_screen->Settings.CustomerDisplayWidth()), false);
                for (QLabel *l : {lblCustomer, lblTS_Customer})
                    if (l) l->setText(name);
            }
        }
        // The newer promotion engine matches the customer's group.
        if (dmNewSalesDisc)
            dmNewSalesDisc->CustomerGroup = screen::CustomerGroupFor(crmGroup, HeaderText(sale, "SALES_CUSTOMERID"));
    });

    AddRunner(QStringLiteral("Reset Customer Details"), [this, showOnDisplay] {
        EnterScreenFunction({QStringLiteral("Reset Customer Details"), QString()}, true);
        if (!HeaderText(*m_sale, "SALES_CUSTOMERID").isEmpty()) {
            m_sale->ResetCustomer();
            showOnDisplay(QStringLiteral("RESET CUSTOMER"), QString());
        }
        if (dmNewSalesDisc) dmNewSalesDisc->CustomerGroup.clear();
    });
}
