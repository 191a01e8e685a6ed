// The tender key's screen: the payment screen, made at the first tender and
// kept for the sales screen's lifetime, with the conclusion's hooks on this
// screen's displays.
#include "payment/forms/frm_PaymtClose.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_KELV.h"
#include "platform/ini/IniFile.h"
#include "sale/dm_KElv.h"
#include "sale/dm_NewSalesDisc.h"
#include "shell/u_SysUtil.h"

namespace {

// What this screen lends the payment screen; a child of the screen, so it
// outlives the payment screen the screen holds.
class TTenderSalesScreen : public QObject, public ITenderSalesScreen {
public:
    explicit TTenderSalesScreen(TFrmKELV &form) : QObject(&form), m_form(form) {}
    void SwitchRefundMode() override { m_form.Screen().SetRefundMode(!m_form.Sale().RefundMode, true); }
    void HelpScreen() override { m_form.RunAction(QStringLiteral("Help Screen")); }
    QString BirDiscountKind() override { return m_form.Screen().ReceiptCopyMark; }
    void CustomerDisplay(const QString &caption, double amount) override {
        m_form.Screen().ShowCustomerDisplay(caption, amount, 0);
    }

private:
    TFrmKELV &m_form;
};

} // namespace

// With the newer engine, sales value discounts stay on the lines only when
// the payment is concluded: a payment screen left any other way takes them
// off again.
bool TFrmKELV::ShowTenderForm() {
    const std::shared_ptr<TdmNewSalesDisc> engine = m_promotionEngine;
    auto takeOff = [this, engine] {
        if (!engine || m_sale->TblSalesDtl.IsEmpty()) return;
        try {
            engine->resetSalesDtl();
        } catch (const std::exception &) {
            // The next tender computes the discounts again.
        }
    };
    bool concluded = false;
    try {
        concluded = OpenTenderForm();
    } catch (...) {
        takeOff();
        throw;
    }
    if (!concluded) takeOff();
    return concluded;
}

bool TFrmKELV::OpenTenderForm() {
    if (!m_tender) {
        m_tender = std::make_unique<TfrmPaymtClose>(this, *m_sale, *new TTenderSalesScreen(*this), m_touch);
        TfrmPaymtClose::TSalesScreenLinks &links = m_tender->Links;
        // The e-payment gateway's identity of this till.
        const TIniFile epay(AppFile(QStringLiteral("Epay/EPAY.ini")));
        links.MerchantId = epay.ReadString(QStringLiteral("GENERAL"), QStringLiteral("MERCHANT"), QStringLiteral("0"));
        links.TerminalId = epay.ReadString(QStringLiteral("GENERAL"), QStringLiteral("TERMINAL"), QStringLiteral("0"));
    }
    m_tender->Links.RefundOnSingleItem = m_screen->Settings.RefundOnSingleItem;
    payment::TConclusion &c = m_tender->Conclusion();
    c.RefundAtTender = m_screen->RefundAtTender;
    // A sale loaded from a stock order holds only the order's lines, each
    // marked with the order's id; the conclusion marks those orders sold.
    TDataSet &lines = m_sale->TblSalesDtl;
    c.OrderLoaded = m_screen->Settings.EnableOrderPurchase && lines.Active() && !lines.IsEmpty() &&
                    !lines.FieldByName(QStringLiteral("SDTL_STATUSDESC"))->AsString().trimmed().isEmpty();
    c.Settings.DisplayCurrencySymbol = m_screen->Settings.DisplayCurrencySymbol;
    c.EntryPromptArmed = true;
    return m_tender->ShowForSale() == QDialog::Accepted;
}
