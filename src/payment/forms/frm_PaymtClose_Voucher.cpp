// Gift voucher entry: the voucher entry screen started by the validation of
// a voucher type and by the gift-voucher action, and the vouchers the screen
// gives back when the sale lets go of them.
#include "payment/forms/frm_PaymtClose.h"

#include "payment/VoucherEntry.h"
#include "payment/forms/frm_EnterVoucher.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "payment/forms/dlg_CustomerCRM.h"
#include "shell/RightsCheck.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>

bool TfrmPaymtClose::VoucherEntry(bool skipConclusion) {
    TfrmEnterVoucher form(this, m_screen, *m_taken, skipConclusion, *this,
                          [this] { return PickCrmProgram(m_sale, this); });
    const bool accepted = form.exec() == QDialog::Accepted;
    ShowState();
    return accepted;
}

bool TfrmPaymtClose::ShowVoucherEntry() { return VoucherEntry(true); }

bool TfrmPaymtClose::GiftVoucherAction() {
    GiftVoucher(false);
    return true;
}

void TfrmPaymtClose::GiftVoucher(bool fromAction) {
    const QString caption = QStringLiteral("Gift Voucher");
    if (fromAction) EnterScreenFunction({caption, QString()}, true);
    const payment::TGiftVoucherStart start = payment::StartGiftVoucher(m_screen, [fromAction, caption] {
        if (fromAction) CheckFunctionAccess(QStringLiteral("SCANVC"), caption, true);
    });
    ShowState();
    if (!start.Go) return;
    // From the entry on, however it ends, the CRM's scan type is read again.
    struct Reread {
        payment::TPaymentScreen &screen;
        ~Reread() { payment::RereadVoucherScanType(screen); }
    } reread{m_screen};

    if (!VoucherEntry(start.AsksRemarks)) return;
    // As a double click on the list would.
    if (BBtnConclude->isEnabled() && m_screen.PaymentReady && m_screen.ValidatePayType(true)) {
        for (int i = 0; i < 3; ++i)
            if (m_screen.RemarkVisible[i]) {
                dbePymtRemark[i]->setFocus();
                break;
            }
        ShowState();
        if (m_sale.Settings.VoucherScanType.trimmed().toUpper() == QLatin1String("VST") && start.AsksRemarks)
            EnterOnList();
    }
    if (m_sale.Settings.CrmOn && m_sale.Settings.RunVoucherTracking) {
        Label5->setText(QStringLiteral("Detail"));
        TeDBGrid1->show();
        for (int i = 0; i < 3; ++i) {
            dbePymtRemark[i]->hide();
            dbtRemark[i]->hide();
        }
        tsRemark->hide();
    }
}

void TfrmPaymtClose::WireVoucherActions() {
    AddActionRunner(QStringLiteral("acPymtGiftVoucher"), [this] { GiftVoucher(true); });

    // Whatever way the screen closes, a voucher no stored payment holds is
    // given back.
    connect(this, &QDialog::finished, this, [this] { payment::ReleaseUnstoredVouchers(m_screen, *m_taken, false); });
}
