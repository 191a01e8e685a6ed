// Customer payments from the sales screen: a debt customer pays on an empty
// sale, which becomes the payment's own transaction.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "payment/forms/frm_DebtPd.h"
#include "payment/forms/frm_PaymtCloseCS.h"
#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/CustomerFunctions.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_SelectCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

// What the sales screen lends the customer-payment form: its customer
// display and its receipt mark. The form has no refund-mode key and no help
// key.
class TCustomerPaymentSalesScreen : public ITenderSalesScreen {
public:
    explicit TCustomerPaymentSalesScreen(screen::TSalesScreen &screen) : m_screen(screen) {}
    void SwitchRefundMode() override {}
    void HelpScreen() override {}
    QString BirDiscountKind() override { return m_screen.ReceiptCopyMark; }
    void CustomerDisplay(const QString &caption, double amount) override {
        m_screen.ShowCustomerDisplay(caption, amount, 0);
    }
    // The customer-payment form concludes and leaves by its own road,
    // without the tender's leaving steps.
    void SaleConcluded(const QString &) override {}
    void ShowStatusText(const QString &) override {}
    void FocusEntryField() override {}

private:
    screen::TSalesScreen &m_screen;
};

} // namespace

void TFrmKELV::WireCustomerPayments() {
    AddRunner(S("Customer Payment"), [this] {
        EnterScreenFunction({S("Customer Payment"), S("POS002")}, true);
        TdmKELV &sale = *m_sale;
        screen::CheckCustomerPaymentAllowed(*m_screen);
        // However the payment ends, the customer leaves the sale.
        struct CustomerOff {
            TdmKELV &sale;
            ~CustomerOff() {
                try {
                    sale.ResetCustomer();
                } catch (const std::exception &) {
                    // The next sale starts without a customer anyway.
                }
            }
        } customerOff{sale};

        QString code;
        {
            TfrmSelectCustomer picker(this, m_screen->Settings.ItemSearchPartial());
            if (picker.exec() != QDialog::Accepted) return;
            code = picker.Code();
        }
        if (code.isEmpty() || !dmFCustomer || !dmFCustomer->OpenCustomer(code)) return;
        TQuery &c = dmFCustomer->qryCustomer;
        auto cf = [&c](const char *f) { return c.FieldByName(S(f))->AsString(); };
        if (cf("M_LIMITTYPE").trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) != 0) {
            ui::ShowInfo(S("Not A Debt Customer !"));
            return;
        }
        const Currency debt = c.FieldByName(S("DebtAmt"))->AsCurrency();
        if (!(debt > Currency())) ui::ShowInfo(S("No Previous Debt Found "));
        const QString customer = cf("M_CODE").trimmed();

        // The debt is proposed as the amount; the cashier may pay part of it.
        QString amountText;
        {
            TfrmDebtPd panel(nullptr, c, S("Customer Payment"));
            panel.SetLimitType(TfrmDebtPd::LimitTypeText(S("D")));
            panel.SetPayAmount(FormatFloat(SysSettings().Formats.AmtPicture,
                                           RoundAmount(SysSettings().Formats.AmtDecimals, debt).ToDouble()));
            if (panel.exec() != QDialog::Accepted) return;
            amountText = panel.PayAmount();
        }
        if (!IsValidAmount(amountText)) return;
        const double amount = ParseAmount(amountText);
        if (amount <= 0) return;

        TDataSet &h = sale.tblSales;
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        auto hf = [&h](const char *f) { return h.FieldByName(S(f)); };
        hf("SALES_CUSTOMERID")->SetAsString(customer);
        hf("SALES_CUSTOMERDESC")->SetAsString(cf("M_DESC"));
        hf("SALES_CUSTOMERADD1")->SetAsString(cf("M_ADDR1"));
        hf("SALES_CUSTOMERADD2")->SetAsString(cf("M_ADDR2"));
        hf("SALES_CUSTOMERADD3")->SetAsString(cf("M_ADDR3"));
        hf("SALES_CUSTOMERADD4")->SetAsString(QString());
        hf("SALES_CUSTOMERTEL")->SetAsString(cf("M_TEL"));
        hf("SALES_CUSTOMERPTC")->SetAsString(cf("M_PTC"));
        hf("SALES_CUSTOMERREGNO")->SetAsString(cf("M_REG_NO"));
        hf("SALES_CUSTOMERGSTNO")->SetAsString(cf("M_GST_NO"));

        TCustomerPaymentSalesScreen salesScreen(*m_screen);
        TfrmPaymtCloseCS form(this, sale, salesScreen);
        const int result = form.ExecutePayment(S("D-"), false, amount);
        // The payment that settles the debt stored the sale completed.
        if (result == QDialog::Accepted) {
            m_screen->NewSales();
        } else if (form.Payment().StoredRows == 0 && h.State() == TDataSetState::dsInsert) {
            // Nothing was paid: the empty sale is an ordinary one again.
            hf("SALES_STATUS")->SetAsString(S("NS"));
        }
    });
}
