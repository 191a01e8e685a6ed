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

void TFrmKELV::WireTender() {}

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
        m_tender = std::make_unique<TfrmPaymtClose>(this, *m_sale, m_touch);
        payment::TConclusionHooks &h = m_tender->Conclusion().Hooks;
        h.CustomerDisplay = [this](const QString &caption, double amount) {
            m_screen->ShowCustomerDisplay(caption, amount, 0);
        };
        TfrmPaymtClose::TSalesScreenLinks &links = m_tender->Links;
        links.SwitchRefundMode = [this] { m_screen->SetRefundMode(!m_sale->RefundMode, true); };
        links.HelpScreen = [this] { RunAction(QStringLiteral("Help Screen")); };
        links.BirDiscountKind = [this] { return m_screen->ReceiptCopyMark; };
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
