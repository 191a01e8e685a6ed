#pragma once
// The redemption screen: the customer on the left (typed, searched or, with
// the CRM, asked of the outside program), the item lookup with its quantity
// prefix ("3*" and the item picked from the list), the lines with their
// points, and the keys "Item VOID", "All VOID" and "REDEEM". Its decisions
// and the write are payment::TRedemption's.
#include "payment/Redemption.h"
#include "payment/forms/frm_PaymtClose.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;
class TDataSetModel;
class TdmKELV;

class Tfm_Redeem : public QDialog, public payment::IRedemptionDialogs {
    Q_OBJECT
public:
    // The redemption asks the screen's dialogs and the till's devices.
    Tfm_Redeem(QWidget *parent, TdmKELV &sale);
    ~Tfm_Redeem() override;

    // With a customer code the customer is loaded first (the screen is not
    // shown when it is refused); without one the cashier chooses it.
    void ExecuteForCustomer(const QString &code);

    payment::TRedemption &Logic() { return *m_logic; }

    // ---- controls, by their names
    QLabel *lblCust = nullptr, *Label15 = nullptr, *lblSearch = nullptr, *lblPointCaption = nullptr;
    QLineEdit *lcdCust = nullptr, *lcdRedeem = nullptr;
    QToolButton *Image2 = nullptr, *Image3 = nullptr, *btnClose = nullptr;
    QLabel *DBText1 = nullptr, *edtPoint = nullptr;
    QTableView *dbgRedeem = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *bbtnok = nullptr;
    QWidget *pnlCustomer = nullptr, *pnlMirbleCust = nullptr;
    // The local panel's texts of the customer master.
    QLabel *lblCustCode = nullptr, *lblCustName = nullptr, *lblCustShortDesc = nullptr, *lblCustClass = nullptr,
           *lblCustBirthday = nullptr, *lblCustEmail = nullptr, *lblCustHPhone = nullptr, *lblCustIC = nullptr,
           *lblCustFax = nullptr, *lblCustExpire = nullptr;
    QLabel *lblCustAddr[3] = {nullptr, nullptr, nullptr};
    // The CRM panel's read-only edits of the program's answer.
    QLineEdit *edtCrmCode = nullptr, *edtCrmName = nullptr, *edtCrmClass = nullptr, *edtCrmBirthday = nullptr,
              *edtCrmEmail = nullptr, *edtCrmPhone = nullptr, *edtCrmIC = nullptr, *edtCrmFax = nullptr,
              *edtCrmExpire = nullptr;
    QLineEdit *edtCrmAddr[4] = {nullptr, nullptr, nullptr, nullptr};

    // The quantity prefix waiting for the item picked from the list.
    QString QtyPrefix() const { return m_prefix; }

    // The key actions, as their keys and shortcuts run them.
    void LoadCustomerKey();
    void ItemLookupKey();
    void ItemSearchImage();
    void ResetCustomerKey();
    void ItemVoidKey();
    void AllVoidKey();
    void RedeemKey();

    // ---- the redemption's dialogs
    // The cash part on the fast-track payment form.
    std::optional<payment::TFastTrackPayment> FastTrack(Currency cashDue, double points) override;
    bool ConfirmPosting() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void BuildLayout();
    void BuildActions();
    void FocusCustomerOrItem(bool customerFirst);
    void ShowCustomer();
    void RefreshLines();
    // Opens the item list; the picked item's code goes into the lookup.
    bool PickFromList();
    void EnterItem();
    // Runs a key's work: a refusal ends it quietly, an error is shown.
    void Guarded(const std::function<void()> &run);

    TdmKELV &m_sale;
    // The redemption shows nothing on the sales screen's customer display:
    // its lines and change go to the pole.
    TNullTenderSalesScreen m_noSalesScreen;
    TPaymentFormDevices m_devices{m_sale, m_noSalesScreen};
    std::unique_ptr<payment::TRedemption> m_logic;
    TDataSetModel *m_lines = nullptr;
    QString m_prefix;
    bool m_busy = false;
    bool m_closing = false;
};
