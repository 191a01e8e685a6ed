#pragma once
// The customer panel of the till: the loaded customer's code, name, limit
// type, credit limit, balance and debt, and a pay-amount box. The customer
// payment asks the amount of a debt payment with it. The sales screen's
// customer details show it without the pay-amount box: OK there keeps the
// customer on the sale (the amount reads "0"), Cancel takes it off. With the
// OK panel hidden too it is a read-only view that only Cancel (or Esc)
// closes.
//
// The boxes show the customer dataset's fields (M_CODE, M_DESC, M_LIMIT and
// the worked-out Balance, DebtAmt and PrepaidAmt) as they are when the panel
// is made and when it shows. The panel checks nothing: the caller writes the
// limit type and the proposed amount, and reads and checks the amount typed.
#include "payment/AmountEntry.h"
#include "platform/forms/TouchDialog.h"

class QFrame;
class QLabel;
class QLineEdit;
class TDataSet;

class TfrmDebtPd : public TTouchDialog {
    Q_OBJECT
public:
    // customer: the loaded customer (the customer module's qryCustomer); it
    // must outlive the panel. An empty or closed dataset leaves the boxes
    // blank.
    TfrmDebtPd(QWidget *parent, TDataSet &customer, const QString &caption = QStringLiteral("Customer Detail"));

    // What the limit-type box says for a customer's M_LIMITTYPE: "DEBT LIMIT"
    // for "D", "SALES LIMIT" for "S", "NONE" otherwise (any letter case).
    static QString LimitTypeText(const QString &limitType);

    void SetLimitType(const QString &text);
    // The proposed amount; it shows wholly selected, so the first digit
    // typed replaces it.
    void SetPayAmount(const QString &text);
    // The pay-amount box's text ("0" when it was emptied).
    QString PayAmount() const;

    // The read-only view: no pay-amount box, no OK panel.
    void HidePayAmount();
    bool PayAmountShown() const;

    // The customer details: no title, no pay-amount box; OK and Cancel close
    // it. pointsOnly (a customer of limit type "N") leaves out the limit
    // type, credit limit and balance, and the debt-total box becomes
    // "POINT(S)" with the customer's POINT field; hideTotal hides that box
    // as well.
    void ShowAsDetails(bool pointsOnly, bool hideTotal);
    bool ShowsPoints() const { return m_showsPoints; }

    // Shows the customer's fields again.
    void LoadFromCustomer();

    // ---- controls, by the names the layouts use
    QFrame *pnlTitleFrame = nullptr, *pnlCode = nullptr, *pnlName = nullptr;
    QLabel *pnlTitle = nullptr;
    QLineEdit *wwDBEdit1 = nullptr; // M_CODE
    QLineEdit *wwDBEdit2 = nullptr; // M_DESC
    QFrame *pnlCustType = nullptr, *pnlCredit = nullptr, *pnlBalTotl = nullptr, *pnlDebtTotl = nullptr,
           *pnlPrepaidTotl = nullptr, *pnlPayAmt = nullptr;
    QLabel *lblDebtTotl = nullptr;  // "Debt Total", or "POINT(S)" in the details of a points customer
    QLineEdit *wwDBEdit4 = nullptr; // limit type, written by the caller
    QLineEdit *wwDBEdit3 = nullptr; // M_LIMIT
    QLineEdit *wwDBEdit8 = nullptr; // Balance
    QLineEdit *wwDBEdit5 = nullptr; // DebtAmt, or POINT
    QLineEdit *wwDBEdit6 = nullptr; // PrepaidAmt (hidden)
    QLineEdit *wwDBEdit7 = nullptr; // the pay amount

    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPayAmount();

    TDataSet &m_customer;
    payment::TAmountEntry m_pay;
    bool m_payShown = true;
    bool m_okShown = true;
    // The debt-total box shows POINT in place of DebtAmt.
    bool m_showsPoints = false;
};
