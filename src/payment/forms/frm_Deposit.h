#pragma once
// The small form of the tender screen that takes a deposit amount and the
// suspend remarks, and that also serves as the customer address form (for
// tax invoices and inter-state sales) and the customer information form of
// the BIR receipt. Its boxes are bound to fields of the sale header: they
// show the header's values when the form opens and write what the cashier
// typed back into the header (put in edit) when OK passes the form's checks;
// Cancel leaves the header as it was. The caller picks the layout with the
// Show/Hide functions before it shows the form.
#include "payment/AmountEntry.h"
#include "payment/TaxNumbers.h"
#include "platform/forms/TouchDialog.h"

#include <QHash>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class TdmKELV;

class TfrmDeposit : public TTouchDialog {
    Q_OBJECT
public:
    // Sets the customer type of the header to "COMPANY", the drop-down's
    // first entry. taxNumbers hands out the tax reference number of a sale
    // that gets a VAT/GST number with START_GST_NO on.
    TfrmDeposit(QWidget *parent, TdmKELV &sale, payment::ITaxNumbers &taxNumbers);

    // ---- layouts, picked by the caller before the form shows
    // The address layout instead of the BIR one; withGstNo shows the tax
    // reference number (SALES_LOCKER) in the heading.
    void ShowAddressLayout(bool withGstNo);
    // The BIR customer boxes instead of the address layout; box 2's caption
    // tells what the number is ("TIN:", "OSCA ID:" ...).
    void ShowBirLayout(const QString &secondCaption);
    // The amount panel and its caption (suspend asks remarks only).
    void HideAmount();
    // The amount and the three remarks (the customer forms).
    void HideAmountAndRemarks();
    void SetHeading(const QString &text);
    void SetCaption(const QString &text);

    payment::ITaxNumbers &TaxNumbers() const { return m_taxNumbers; }

    // The amount box's text.
    QString Amount() const;
    // Shows the header's values in the bound boxes again.
    void LoadFromHeader();

    bool AddressShown() const;
    bool BirShown() const;
    bool UseInitialRemark() const { return m_useInitialRemark; }

    // ---- controls, by the names the layouts use
    QFrame *Panel7 = nullptr, *Panel8 = nullptr, *PanelGSTNo = nullptr;
    QLabel *Label5 = nullptr, *lblGstNoCaption = nullptr, *lblLocker = nullptr;
    QFrame *Panel5 = nullptr;
    QLabel *lblAmount = nullptr;
    QLineEdit *cedAmount = nullptr;
    QFrame *Panel9 = nullptr, *Panel11 = nullptr, *Panel2 = nullptr;
    QLabel *lblRmk1 = nullptr, *lblRmk2 = nullptr, *lblRmk3 = nullptr;
    QLineEdit *edRemark1 = nullptr, *edRemark2 = nullptr, *edRemark3 = nullptr;

    QFrame *PanelAddress = nullptr;
    QLineEdit *edName = nullptr, *edName2 = nullptr;
    QLineEdit *edAddress1 = nullptr, *edAddress2 = nullptr, *edAddress3 = nullptr, *edAddress4 = nullptr;
    QLineEdit *edTel = nullptr, *edContact = nullptr, *edRegNo = nullptr, *edGstNo = nullptr, *edBranch = nullptr;
    QComboBox *cbCustomerType = nullptr; // "COMPANY" / "INDIVIDUAL"
    QLabel *lblRemark3List = nullptr;
    QComboBox *cbRemark3 = nullptr; // SALES_REMARK3 from a list (GST_DESC2_WITH_REMARK)

    QFrame *PanelBIR = nullptr;
    QLabel *lblBIR_Remark[5] = {};
    QLineEdit *edBIR[5] = {};

    QCheckBox *lUseInitalDialog = nullptr;

    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What Enter does in a box.
    enum class TEnter { Next, ConfirmOnInitialRemark, ConfirmOutsideAddress, BirBox, Branch, CustomerType };
    struct TBound {
        QLineEdit *edit;
        const char *field;
        QFrame *panel; // written only while this panel shows
    };

    QLineEdit *MakeEdit(QWidget *parent, const QString &name, TEnter enter);
    void Bind(QLineEdit *edit, const char *field, QFrame *panel);
    void LimitToField(QLineEdit *edit, const char *field);
    void EnterIn(QObject *box);
    bool AmountKey(QEvent *event);
    void ShowAmount();
    void CustomerTypeChosen();
    // The form's checks; false (the error shown) keeps the form open.
    bool Checked();
    void WriteToHeader();
    void PutHeaderInEdit();
    void ReadSettings();

    TdmKELV &m_sale;
    payment::ITaxNumbers &m_taxNumbers;
    payment::TAmountEntry m_amount;
    std::vector<TBound> m_bound;
    QHash<QObject *, TEnter> m_enter;
    bool m_loaded = false;
    bool m_useInitialRemark = false;
    bool m_startGstNo = false;
    bool m_birCompulsory = false;
    bool m_remark3List = false;
    bool m_birShown[5] = {true, true, true, true, false};
};

// Asks the deposit amount with the form's plain layout: the amount on OK
// when it is a valid amount, otherwise (Cancel, or an amount the check
// refuses with its own message) -1.
double ReadDepositAmount(QWidget *parent, TdmKELV &sale, payment::ITaxNumbers &taxNumbers);
