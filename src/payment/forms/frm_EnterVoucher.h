#pragma once
// The voucher entry screen of the tender: the voucher number typed or
// scanned, and, with the CRM on, the customer the CRM program checks the
// voucher for. What an entry decides is payment::TVoucherEntry's.
#include "payment/VoucherEntry.h"
#include "platform/forms/TouchDialog.h"

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmEnterVoucher : public TTouchDialog, public payment::IVoucherEntryView {
    Q_OBJECT
public:
    // skipConclusion: the opener concludes the sale itself. tender: the
    // tender screen whose conclusion an accepted voucher starts. chooseCrm,
    // asked while the form is made: picks the CRM program for a sale
    // without a customer; empty when cancelled or none.
    TfrmEnterVoucher(QWidget *parent, payment::TPaymentScreen &screen, payment::TTakenVouchers &taken,
                     bool skipConclusion, payment::ITenderConclusion &tender,
                     const std::function<QString()> &chooseCrm);

    payment::TVoucherEntry &Entry() { return m_entry; }

    QLineEdit *edVoucher = nullptr;
    QCheckBox *chkTracking = nullptr;
    QFrame *PanelCustomer = nullptr;
    QLineEdit *lcdCust = nullptr;
    QToolButton *Image2 = nullptr; // the CRM program's customer search
    QPushButton *lblReset = nullptr;
    QLineEdit *edCustNo = nullptr, *edCustName = nullptr, *edAddress[4] = {}, *edPhone = nullptr;

    // Enter in the voucher box and the OK panel.
    void OkClicked() override;
    // Enter in the customer box, the search picture and "RESET".
    void CustomerEnter();
    void SearchClick();
    void ResetClick();

    // ---- the entry's view
    void SelectVoucherText() override;
    void ClearVoucherText() override;
    void AskForCustomer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowCustomer();

    payment::TVoucherEntry m_entry;
};
