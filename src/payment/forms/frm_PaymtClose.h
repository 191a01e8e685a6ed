#pragma once
// The tender screen: the counter's payment types in a list, the amount
// tendered in a large edit, the balance, the payment rows of the sale, the
// remark edits a type asks for, the totals, a keypad and the function bar.
// What the keys decide is TPaymentScreen's; the conclusion of the sale is
// TConclusion's.
#include "payment/Conclusion.h"
#include "payment/DepositSuspend.h"
#include "payment/OutsidePayment.h"
#include "payment/PaymentScreen.h"
#include "payment/SaleDiscounts.h"
#include "payment/VoucherEntry.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class TDataSetModel;
class TdmKELV;
class TfrmPaymtClose;

// What the sales screen lends the tender screen.
class ITenderSalesScreen {
public:
    virtual ~ITenderSalesScreen() = default;

    virtual void SwitchRefundMode() = 0;   // the refund mode turned over (with the payment check)
    virtual void HelpScreen() = 0;         // the sales screen's help screen
    virtual QString BirDiscountKind() = 0; // "SC", "PWD", "DIPLOMAT" or empty
    // The sales screen's customer display: a caption and an amount.
    virtual void CustomerDisplay(const QString &caption, double amount) = 0;
    // The sale was concluded and the tender screen has closed: the change
    // text the conclusion left (empty when no change was handed out).
    virtual void SaleConcluded(const QString &changeText) = 0;
    // The sales screen's status text: the steps of leaving the tender.
    virtual void ShowStatusText(const QString &text) = 0;
    // The focus back on the sales screen's entry field (the code entry, or
    // the touch layout's input) as the tender leaves.
    virtual void FocusEntryField() = 0;
};

// A tender screen without a sales screen: nothing switched or shown.
class TNullTenderSalesScreen : public ITenderSalesScreen {
public:
    void SwitchRefundMode() override {}
    void HelpScreen() override {}
    QString BirDiscountKind() override { return {}; }
    void CustomerDisplay(const QString &, double) override {}
    void SaleConcluded(const QString &) override {}
    void ShowStatusText(const QString &) override {}
    void FocusEntryField() override {}
};

// The till's devices as the tender screen and the customer-payment form
// reach them: the swipe form, the pole display, the sales screen's customer
// display, the sale module's receipt, the cash drawer and the text printer.
class TPaymentFormDevices : public payment::IPaymentDevices {
public:
    TPaymentFormDevices(TdmKELV &sale, ITenderSalesScreen &salesScreen) : m_sale(sale), m_salesScreen(salesScreen) {}
    std::optional<payment::TCardRead> SwipeCreditCard() override;
    void PoleDisplay(const QString &text) override;
    void CustomerDisplay(const QString &caption, double amount) override;
    void PrintSaleReceipt() override;
    void KickDrawer() override;
    bool PrintSlip(const QStringList &lines, const QString &file, const payment::TSlipPrinting &how) override;

private:
    TdmKELV &m_sale;
    ITenderSalesScreen &m_salesScreen;
};

// The outside programs the tender screen runs: the e-payment program and the
// card terminal (their countdown in the progress window, the gateway
// identity the sales screen gave), the CRM program and the customer module.
class TPaymentFormPrograms : public payment::IPaymentPrograms, public payment::IOutsidePaymentView {
public:
    explicit TPaymentFormPrograms(TfrmPaymtClose &form) : m_form(form) {}
    std::optional<bool> RunEPayment() override;
    std::optional<bool> RunCardTerminal() override;
    void ReportSaleToCrm() override;
    void CalcCustomerBalance() override;

    // ---- what the card terminal and the e-payment runs show and ask
    void ShowProgress(const QString &text) override;
    void ShowMessage(const QString &text) override; // an error box
    QString MerchantId() override;
    QString TerminalId() override;

private:
    TfrmPaymtClose &m_form;
};

class TfrmPaymtClose : public QDialog,
                       public payment::IPaymentView,
                       public payment::IDepositView,
                       public payment::ITenderConclusion,
                       public payment::ISaleDiscountLists {
    Q_OBJECT
public:
    // The sales screen makes one for its lifetime and lends it what it
    // answers; touch chooses the touch layout (PAID and Cancel keys) over
    // the keyboard one (function bar).
    TfrmPaymtClose(QWidget *parent, TdmKELV &sale, ITenderSalesScreen &salesScreen, bool touch = false);
    ~TfrmPaymtClose() override;

    payment::TPaymentScreen &Screen() { return m_screen; }
    payment::TConclusion &Conclusion() { return m_conclusion; }
    payment::TSaleDiscounts &Discounts() { return *m_discounts; }
    ITenderSalesScreen &SalesScreen() { return m_salesScreen; }

    // Shows the screen modally for the current sale; QDialog::Accepted when
    // the sale was concluded.
    int ShowForSale();

    // The conclusion key (CONCLUDE, PAID, Enter on the list): one
    // conclusion at a time; the screen closes with OK once the sale is
    // completed.
    void ConcludeClick();
    // Cancel / Esc: leaves the screen, undoing the stored payments.
    void btnCloseClick();

    // Refreshes every control from the screen's state.
    void ShowState();
    // The amount edit and the balance ("CHANGE") from the screen's state.
    void ShowFigures();

    // ---- the screen's actions (frm_PaymtClose_Actions.cpp)
    // The action of that name (acForeignCurr, acTaxExempt1 ...); null when
    // there is none. Triggering one runs it only while the screen is ready
    // for a payment.
    QAction *Action(const QString &name) const;
    // Runs the action of that name as its shortcut does, behind the same
    // gate; function-bar buttons and touch keys come here too, so every
    // road logs and checks alike.
    void RunAction(const QString &name);
    // An action whose work lives in a file of its own: the action runs it
    // behind the screen's gate and guard.
    void AddActionRunner(const QString &name, std::function<void()> run);
    // A step run each time the screen shows (what the cashier's rights or
    // the last sale may have changed).
    void AddShowStep(std::function<void()> step) { m_showSteps.push_back(std::move(step)); }
    // Pays the amount in cash and concludes.
    void FastTender(Currency amount);
    // The customer address or, in BIR mode, the customer information;
    // fromAction: started by its own action (logged). True on OK.
    bool CustomerAddress(bool fromAction);
    // Escape on the form: closes only when the balance allows it.
    void EscapeKey();
    // The multi-currency change: the customer picks the currency to pay in;
    // a cancelled pick leaves the screen. False when it was cancelled.
    bool PickMultiCurrency();

    // The sales screen's settings the tender screen follows.
    struct TSalesScreenLinks {
        bool RefundOnSingleItem = false;
        bool EdcTerminalChecked = false; // the main menu's card-terminal item
        // The e-payment gateway's merchant and terminal IDs, sent to the
        // card terminal and the e-payment programs.
        QString MerchantId = QStringLiteral("0"), TerminalId = QStringLiteral("0");
    } Links;

    QListWidget *lbPayment = nullptr;
    QLineEdit *DBEdAmt = nullptr, *DBEdBalance = nullptr, *DBEdit_MultiCurChange = nullptr;
    QLabel *lblMultiCurNote = nullptr; // why the amount in the picked currency does not convert
    QLabel *Label4 = nullptr, *lblBalance = nullptr, *Label5 = nullptr;
    // The totals (gross, discount, tax 1, tax 2) and their captions.
    QLabel *LMDDBLabel1 = nullptr, *LMDDBLabel8 = nullptr, *LMDDBLabel2 = nullptr, *LMDDBLabel3 = nullptr;
    QLabel *LMDLabel1 = nullptr, *LMDLabel15 = nullptr, *LMDLabel2 = nullptr, *LMDLabel3 = nullptr;
    QTableView *TeDBGrid1 = nullptr;
    QFrame *tsRemark = nullptr;
    QLineEdit *dbePymtRemark[3] = {nullptr, nullptr, nullptr};
    QLabel *dbtRemark[3] = {nullptr, nullptr, nullptr};
    QFrame *Panel4 = nullptr; // keyboard function bar
    QPushButton *TButton1 = nullptr, *TButton2 = nullptr, *bbtnOk = nullptr, *TButton7 = nullptr;
    // Leaves as Cancel does; where Enter on the last remark goes when the
    // conclusion key is disabled.
    QPushButton *btnClose = nullptr;
    QPushButton *BBtnConclude = nullptr; // hidden; its enabled state keeps the conclusion single-entry
    QFrame *panelTS_FuncB = nullptr;     // the keypad
    QPushButton *panel_TS_KeyMap_P_98 = nullptr, *panel_TS_KeyMap_P_99 = nullptr; // Cancel, PAID
    QPushButton *KeypadKey(const QString &text) const;

    // ---- the payment view (what the screen and its conclusion ask)
    void FocusList() override;
    void AmountChanged() override;
    void ShowRemarkFields(bool r1, bool r2, bool r3) override;
    void SetDetailCaption(const QString &text) override;
    void ShowGrid(bool on) override;
    void ShowPaymentGrid() override;
    void ShowTotalDue(const QString &amountText) override;
    // The steps of leaving show on the sales screen's status line.
    void ShowStatusText(const QString &text) override { m_salesScreen.ShowStatusText(text); }
    void FocusSalesEntry() override { m_salesScreen.FocusEntryField(); }
    void ShowMultiCurrencyEntry(const QString &caption) override;
    void ShowMemoText(const QString &memoText) override;
    void ShowConvertText(const QString &convertText, const QString &message) override;
    // The Deposit action.
    void SetDepositEnabled(bool on) override;
    // Closes as Escape does once the key or action that asked has
    // returned; nothing when that step closed the screen itself (a
    // suspend leaves without an Escape).
    void CloseScreen() override;
    bool ShowVoucherEntry() override;
    bool GiftVoucherAction() override;
    bool CustomerAddress() override { return CustomerAddress(false); }
    void ShowMultiCurrencyTotal() override;
    QString ShowTwoCurrencyChange(Currency change) override;
    void ShowProgress(const QString &text) override;
    void ProcessPendingMessages() override;

    // ---- the deposit view (frm_PaymtClose_Deposit.cpp)
    double ReadDepositAmount() override;
    bool AskSuspendRemarks() override;
    void ShowDepositMode(bool on) override;
    void CloseTender(bool suspended) override;
    // The conclusion the deposit and an accepted voucher start.
    void Conclude() override { ConcludeClick(); }

    // ---- the sale discounts' pick lists (frm_PaymtClose_Discounts.cpp)
    bool PickFromList(const TLookupSpec &spec) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    // The groups of actions in files of their own
    // (frm_PaymtClose_<name>.cpp); each registers its runners.
    void WireVoucherActions();
    void WireDepositActions();
    void WireDiscountActions();
    void WireTouchKeys();
    // The voucher entry (skipConclusion: the entry does not conclude) and
    // the gift-voucher action (frm_PaymtClose_Voucher.cpp).
    bool VoucherEntry(bool skipConclusion);
    void GiftVoucher(bool fromAction);

    void Build();
    void BuildActions();
    void TaxExemptKey(int code, const QString &caption, bool fromAction);
    void ForeignCurrencyKey();
    void CardTerminalKey();
    void CustomerPrompts();
    void Guarded(const std::function<void()> &run);
    void KeyOnList(int key, const QString &text, bool &handled);
    void AmountKey(QChar key);
    void EnterOnList();
    void RemarkEnter(int n);
    bool KeysOpen() const;

    TdmKELV &m_sale;
    ITenderSalesScreen &m_salesScreen;
    bool m_touch = false;
    TPaymentFormDevices m_devices{m_sale, m_salesScreen};
    TPaymentFormPrograms m_programs{*this};
    payment::TPaymentScreen m_screen;
    payment::TConclusion m_conclusion{m_screen};
    // The sale discounts the discount actions run, as long as the screen.
    std::shared_ptr<payment::TSaleDiscounts> m_discounts;
    TDataSetModel *m_gridModel = nullptr;
    QList<QPushButton *> m_keypad;
    bool m_closing = false;
    QList<QAction *> m_actions;
    QHash<QString, std::function<void()>> m_runners;
    std::vector<std::function<void()>> m_showSteps;
    bool m_useEdc = false;
    // The sale module asked for the screen to close; the outermost guarded
    // step closes it when it returns.
    bool m_closeAsked = false;
    int m_guardDepth = 0;
    // The vouchers this screen took, kept as long as the screen lives.
    std::shared_ptr<payment::TTakenVouchers> m_taken = std::make_shared<payment::TTakenVouchers>();
};
