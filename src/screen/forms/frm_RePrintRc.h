#pragma once
// The re-print form: a finished receipt of the own counter picked by its
// receipt number, shown again, printed again in 40 or 80 columns, previewed
// as a full tax invoice, and the door to the two after-sale changes, which
// act on the sale the form found.
#include "payment/forms/AfterSaleDialogs.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/data/DataSet.h"
#include "screen/ReceiptReprint.h"

#include <QDialog>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TLookupComboDg;

// What the re-print form does beyond finding and showing a receipt.
class IReprintActions {
public:
    virtual ~IReprintActions() = default;

    // The sales screen's composition of a receipt from the sale tables, for
    // a sale without stored text.
    virtual void ReprintReceipt(const QString &rcptNo) = 0;
    // The two after-sale changes; each checks its own right.
    virtual bool OpenPaymentChange(QWidget *owner, const TFoundSale &sale, const QString &authorisedBy) = 0;
    virtual bool OpenCustomerChange(QWidget *owner, const TFoundSale &sale) = 0;
    // A 40-column text on the 80-column page ("40COL_RECEIPT_ON LPT"),
    // printed or previewed.
    virtual void PrintOnPage(const QStringList &lines, bool preview) = 0;
};

// The program's: the after-sale change dialogs and the page report (fixed
// here); the composition of a receipt is the sales screen's own.
class TReprintActions : public IReprintActions {
public:
    bool OpenPaymentChange(QWidget *owner, const TFoundSale &sale, const QString &authorisedBy) final {
        return OpenPaymentTypeChange(owner, sale, authorisedBy);
    }
    bool OpenCustomerChange(QWidget *owner, const TFoundSale &sale) final { return OpenCustGstChange(owner, sale); }
    void PrintOnPage(const QStringList &lines, bool preview) final { PrintRcpt40To80(lines, preview); }
};

class TfrmRePrintRc : public QDialog {
    Q_OBJECT
public:
    // The actions stay with the opener and outlive the form.
    explicit TfrmRePrintRc(IReprintActions &actions, QWidget *parent = nullptr);
    ~TfrmRePrintRc() override;
    IReprintActions &Actions() const { return m_actions; }

    // ---- set by the opener before the form shows

    // Opened for the change of a payment's type: "Chg Payment Detail" shows
    // and "Cust Addr Change" does not.
    bool PaymentChangeMode = false;
    // Who allowed the payment change when the sales screen opened the form
    // for it: the change asks no second time during this run.
    QString PaymentChangeAuthorisedBy;
    // Read when the form is made; the opener may put its own values in.
    screen::TReprintSettings Settings;

    // ---- widgets, also for the tests
    QComboBox *wwDBComboBoxp = nullptr; // "Daily Sales" / "Periodic Sales"
    TLookupComboDg *dblcRcpt = nullptr;
    QPlainTextEdit *memo1 = nullptr;
    QWidget *pnlCopy = nullptr;
    QCheckBox *chkCopy[3] = {};
    QCheckBox *CheckBoxPrint = nullptr; // hidden: the printing flag at creation
    QPushButton *PanelEnter = nullptr, *PanelPrint = nullptr, *PanelCancel = nullptr;
    QPushButton *PanelFullTax = nullptr, *PanelCustAddr = nullptr, *PanelChgPaymentDetail = nullptr;
    QToolButton *imgTS_Keyboard = nullptr;
    QAction *acPrintTo = nullptr, *acFullTaxInv = nullptr, *acCustGSTChange = nullptr, *acChgPaymentDetail = nullptr;
    TMemTable tblSales{QStringLiteral("tblSales")}; // the receipt list

    // ---- operations

    enum class TRole { None, Preview, Print };
    // The re-print of the receipt in the box. show: started as Show (the
    // Enter key, the list's close-up, the opening, the full tax invoice and
    // the after-sale refreshes), which previews an 80-column receipt where
    // the other roads print it. A failure is shown; the form stays usable.
    void ExecProcess(TRole role, bool show);
    void Show() { ExecProcess(TRole::Preview, true); }
    void FullTaxInvoice();
    void CustGstChange();
    void ChgPaymentDetail();
    // 0 the day's sales, 1 the sales copied out at day end.
    void SwitchSource(int index);
    int Source() const;
    // Puts the shown receipt, as stored, back into the work file the
    // after-sale changes read.
    void SaveMemo();
    // The sale the last re-print operation found.
    std::optional<TFoundSale> FoundSale() const { return m_found; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void UpdateCopyPanel(const screen::TReprintSale &sale);
    void ShowText(const QString &file);
    void PrintFound(const screen::TReprintSale &sale, TRole role, bool show);
    bool FindForChange();
    // The sale of the receipt box, kept as the found sale; none (told) when
    // the counter has no such receipt.
    std::optional<screen::TReprintSale> FindChosenSale();
    QString Store() const;
    QString CtrNo() const;

    IReprintActions &m_actions;
    std::optional<TFoundSale> m_found;
    bool m_shown = false;
    QString m_shownText; // the shown receipt as stored, markers and all
};
