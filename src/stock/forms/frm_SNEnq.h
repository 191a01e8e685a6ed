#pragma once
// The serial-number enquiry the sales screen opens: the enquiry type, the
// item code, an optional serial number and, for closed sales, the close
// dates; ENTER runs it and the grid shows the answer with its status words.
#include "platform/forms/TouchDialog.h"
#include "stock/SerialEnquiry.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class QWidget;
class TDataSetModel;
struct TTillContext;

class TfrmSNEnq : public TTouchDialog {
    Q_OBJECT
public:
    explicit TfrmSNEnq(const TTillContext &till, QWidget *parent = nullptr);
    ~TfrmSNEnq() override;

    // Made, shown modally and freed.
    static void ShowEnquiry(const TTillContext &till, QWidget *parent = nullptr);

    // ENTER: runs the enquiry; the screen stays open.
    void OkClicked() override { RunEnquiry(); }
    void RunEnquiry();

    TSerialEnquiry &Enquiry() { return m_enquiry; }
    TDataSetModel *Model() const { return m_model; }

    QComboBox *cbEnquiry = nullptr;
    QLineEdit *edCode = nullptr, *edSerial = nullptr;
    QDateEdit *deFrom = nullptr, *deTo = nullptr;
    QTableView *dbgEnqSN = nullptr;
    // The hidden panel's inputs, with their fixed values.
    QWidget *pnlHidden = nullptr;
    QLineEdit *edStoreFrom = nullptr, *edStoreTo = nullptr, *edCustomer = nullptr;
    QCheckBox *chkDate = nullptr;
    QComboBox *cbCodeKind = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyType();
    void ShowAnswerColumns();

    TSerialEnquiry m_enquiry;
    TDataSetModel *m_model = nullptr;
};
