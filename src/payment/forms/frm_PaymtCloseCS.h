#pragma once
// The customer-payment tender form: a reduced tender screen with the
// counter's payment types in a list, the amount in a large box, the amount
// asked, the rows already paid and a Conclude key. Keys typed on the list go
// into the amount the way a cash register takes them; what they decide is
// payment::TCustomerPayment's.
#include "payment/CustomerPayment.h"
#include "payment/forms/frm_PaymtClose.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TdmKELV;

class TfrmPaymtCloseCS : public QDialog, public payment::ICustomerPaymentView {
    Q_OBJECT
public:
    // The sales screen lends the form its customer display; the payment
    // asks the form itself and the till's devices.
    TfrmPaymtCloseCS(QWidget *parent, TdmKELV &sale, ITenderSalesScreen &salesScreen);
    ~TfrmPaymtCloseCS() override;

    payment::TCustomerPayment &Payment() { return m_payment; }
    ITenderSalesScreen &SalesScreen() { return m_salesScreen; }

    // Shows the form modally for the kind ("D-" or "P+"), the refund flag
    // and the amount; QDialog::Accepted once the whole amount is paid and
    // its slip printed.
    int ExecutePayment(const QString &kind, bool refund, double amount);

    // The Conclude key (and Enter on the list).
    void ConcludeClick();
    // The Close key and Esc: refused while part-paid.
    void CloseClick();

    QListWidget *lbPayment = nullptr;
    QLineEdit *DBEdAmt = nullptr;
    QLabel *lblTotal = nullptr, *lblRemaining = nullptr, *lblPaidRows = nullptr;
    QPushButton *BBtnConclude = nullptr, *BBtnClose = nullptr;

    // ---- the payment's view
    void FocusList() override;
    void AmountChanged() override;
    // The rows paid are always shown on this form.
    void ShowDetailGrid() override;
    void HideForm() override { hide(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void ShowState();
    void Guarded(const std::function<void()> &run);

    TdmKELV &m_sale;
    ITenderSalesScreen &m_salesScreen;
    TPaymentFormDevices m_devices;
    payment::TCustomerPayment m_payment;
    bool m_closing = false;
};
