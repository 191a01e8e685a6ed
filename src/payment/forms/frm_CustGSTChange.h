#pragma once
// The customer tax details of a finished sale, changed after the sale from
// the re-print form: the address layout for ordinary receipts, the remark
// layout for BIR receipts. OK checks the address, writes the sale and its
// stored receipt text (payment/AfterSaleChange) and closes; anything that
// fails keeps the dialog open with the sale as it was.
#include "payment/forms/AfterSaleDialogs.h"
#include "payment/AfterSaleChange.h"
#include "platform/forms/TouchDialog.h"

#include <QColor>
#include <QHash>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class TfrmCustGSTChange : public TTouchDialog {
    Q_OBJECT
public:
    explicit TfrmCustGSTChange(QWidget *parent);

    // Shows the layout of the sale's receipt and fills it from the sale.
    void Fill(const TFoundSale &sale, const payment::TSaleCustomer &customer);
    // What the fields hold now.
    payment::TCustomerDetails Details() const;
    bool AddressShown() const;
    bool BirShown() const;
    // The sale was changed (the dialog closed with OK).
    bool Changed() const { return m_changed; }

    // The "OK" panel (LabelOKClick).
    void OkClicked() override;

    // The colour that marks the VAT/GST number a company must give.
    static QColor CompanyColour() { return QColor(0xFF, 0xFF, 0x80); }

    // ---- controls, by their names
    QComboBox *wwDBComboBoxPeriodic = nullptr; // the sale source, set by the opener
    QLabel *LabelRcpt = nullptr;               // the sale's transaction number
    QFrame *PanelGSTNo = nullptr;
    QLineEdit *wwDBEdit1 = nullptr; // "Tax TransNo."

    QFrame *PanelAddress = nullptr;
    QLineEdit *wwDBEdit4 = nullptr;  // name
    QLineEdit *wwDBEdit13 = nullptr; // second name line
    QFrame *PanelDesc2Remark = nullptr;
    QComboBox *wwDBComboBox1 = nullptr; // tax description remark
    QLineEdit *wwDBEdit5 = nullptr, *wwDBEdit6 = nullptr, *wwDBEdit7 = nullptr, *wwDBEdit8 = nullptr; // address
    QLineEdit *wwDBEdit9 = nullptr;                                                                   // telephone
    QLineEdit *wwDBEdit10 = nullptr;                                                                  // contact
    QLineEdit *wwDBEdit11 = nullptr;    // registration number
    QLineEdit *wwDBEdit12 = nullptr;    // VAT/GST number
    QLineEdit *wwDBEdit2 = nullptr;     // branch number
    QComboBox *wwDBComboBox2 = nullptr; // "COMPANY" / "INDIVIDUAL"

    QFrame *PanelBIR = nullptr;
    QLabel *lblBIR_Remark[5] = {};
    QLineEdit *edBIR_Remark[5] = {};

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *MakeEdit(QWidget *parent, const QString &name, int maxLength);
    void CustomerTypeChanged();
    bool BranchKey(QEvent *event);
    void EnterInRemark(int index);

    TFoundSale m_sale;
    bool m_remarkShown[5] = {true, true, true, true, false};
    bool m_changed = false;
};
