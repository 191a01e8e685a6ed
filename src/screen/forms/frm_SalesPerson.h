#pragma once
// The salesperson who earned the sale's lines, picked from the user master.
// Where the choice goes (the current line, every line, or the lines still
// to come) is the till's setting, kept in a hidden choice; the sales screen
// applies it after OK.
#include "platform/data/DBDataSet.h"
#include "screen/LineEdits.h"
#include "platform/forms/TouchDialog.h"

class QGroupBox;
class QRadioButton;
class TLookupComboDg;
class TdmKELV;

class TfrmSalesPerson : public TTouchDialog {
    Q_OBJECT
public:
    // code: the salesperson chosen last, offered again; compulsory: the
    // till's COMPULSORY SALESPERSON, which keeps the Cancel panel from
    // closing while the item being added requires a salesperson.
    TfrmSalesPerson(QWidget *parent, TdmKELV &sale, const QString &code, bool compulsory);

    // The user master as the list shows it (code, name, active).
    TQuery qrySalesPerson{QStringLiteral("qrySalesPerson")};
    TLookupComboDg *cboSalesPerson = nullptr;
    QGroupBox *rgApplyTo = nullptr;
    QRadioButton *rbApplyTo[3] = {};

    screen::TPromoterScope Scope() const { return m_scope; }
    // The code as entered, trimmed.
    QString Code() const;

    void OkClicked() override;
    void CancelClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdmKELV &m_sale;
    bool m_compulsory = false;
    int m_promoterOrder = 0;
    screen::TPromoterScope m_scope = screen::TPromoterScope::CurrentItem;
};
