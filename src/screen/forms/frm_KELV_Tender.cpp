// The tender key's screen: the payment screen, made at the first tender and
// kept for the sales screen's lifetime, with the conclusion's hooks on this
// screen's displays.
#include "payment/forms/frm_PaymtClose.h"
#include "screen/SalesScreen.h"
#include "screen/forms/frm_KELV.h"
#include "payment/ChangeInTwoCurrencies.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "sale/dm_KElv.h"
#include "sale/dm_NewSalesDisc.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QLabel>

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
    void SaleConcluded(const QString &changeText) override { m_form.ShowTenderChange(changeText); }
    void ShowStatusText(const QString &text) override { m_form.ShowStatus(text); }
    void FocusEntryField() override { m_form.FocusEntry(); }

private:
    TFrmKELV &m_form;
};

} // namespace

void TFrmKELV::ShowTenderChange(const QString &changeText) {
    // The labels are written and read directly here: what an entry noted
    // goes up first.
    ShowNotedLabels();
    screen::TSalesScreen &screen = Screen();
    const bool twoCurrencies = m_sale->Settings.MultiCurrencyChange;
    const QLatin1String split = payment::kChangeDisplaySplit;
    const QString caption = QStringLiteral("CHANGE DUE");
    if (!changeText.isEmpty()) {
        QString plain = changeText;
        const double change = RoundAmount(SysSettings().Formats.AmtDecimals,
                                          Currency::FromDouble(plain.remove(QLatin1Char(',')).toDouble()))
                                  .ToDouble();
        if (m_touch && twoCurrencies && changeText.contains(split)) {
            const int width = screen.Settings.CustomerDisplayWidth();
            const qsizetype at = changeText.indexOf(split);
            lblTS_DispDesc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lblTS_DispChange->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lblTS_DispDesc->setText(changeText.left(at).left(width));
            lblTS_DispChange->setText(changeText.mid(at + split.size()).left(width));
        } else if (m_touch) {
            lblTS_DispDesc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            lblTS_DispDesc->setText(caption);
            lblTS_DispChange->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lblTS_DispChange->setText(screen.Settings.AmountPrefix() +
                                      FormatFloat(SysSettings().Formats.AmtPicture, change));
        } else if (twoCurrencies) {
            screen.ShowCustomerDisplay(changeText, 0, 0);
        } else {
            screen.ShowCustomerDisplay(caption, change, 0);
        }
    }
    // Without change shown the display greets the next customer.
    ShowNotedLabels();
    const QLabel *description = m_touch ? lblTS_DispDesc : lblDispDesc;
    if (!description->text().toUpper().contains(QStringLiteral("CHANGE")))
        screen.ShowCustomerDisplay(QStringLiteral("*"), 0, 0);
}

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
    c.EntryPromptArmed = m_screen->EntryPromptArmed;
    const bool concluded = m_tender->ShowForSale() == QDialog::Accepted;
    m_screen->EntryPromptArmed = c.EntryPromptArmed;
    return concluded;
}
