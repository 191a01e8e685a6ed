#pragma once
// The refund reference: the store, terminal and receipt number of the
// receipt a refund gives back, kept in the open sale's header
// (SALES_TRANSNO_RF) and written with the sale. Stores come from the system
// database, terminals from the application database, limited to the chosen
// store.
#include "platform/data/DBDataSet.h"
#include "platform/forms/TouchDialog.h"

class QLabel;
class QLineEdit;
class TLookupComboDg;

class TfrmRFRef : public TTouchDialog {
    Q_OBJECT
public:
    // header: the sale header, put in edit by the caller.
    TfrmRFRef(QWidget *parent, TDataSet &header);

    QLabel *lblStore = nullptr, *lblTerminal = nullptr, *lblReceiptNo = nullptr;
    TLookupComboDg *cboStore = nullptr, *cboTerminal = nullptr;
    QLineEdit *edReceiptNo = nullptr;

    // The drop-down lists' tables (open while the dialog shows).
    TTable tblStore{QStringLiteral("tblStore")};
    TTable tblTerminal{QStringLiteral("tblTerminal")};

    // With a receipt number the reference becomes store|terminal|receipt,
    // without one it is cleared; the dialog closes with OK. A reference that
    // cannot be stored is refused with its reason and the dialog stays.
    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Points the terminal list at the workstations of the chosen store.
    void FollowStore();

    TDataSet &m_header;
    QString m_terminalStore;
};
