#pragma once
// The cashier's choice of the CRM program when more than one is in use:
// one button a slot in use, captioned with its name, and CANCEL for none.
#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class TdmKELV;

class TdlgCustomerCRM : public QDialog {
    Q_OBJECT
public:
    // The slots in use and their names come from Kelv.ini as it is now,
    // their program paths from the sale module's settings.
    TdlgCustomerCRM(QWidget *parent, const TdmKELV &sale);

    QLabel *Heading = nullptr;
    std::array<QPushButton *, 4> btnCRM = {};
    QPushButton *btnCancel = nullptr;

    // The path of the slot pressed; empty after CANCEL.
    QString ChosenPath() const { return m_chosen; }

private:
    QString m_chosen;
};

// Chooses the CRM program of the sale (asking through the dialog only when
// slots 1 and 2 are both in use), keeps it in TdmKELV::CrmChosenPath and
// gives it; empty when none can be used.
QString PickCrmProgram(TdmKELV &sale, QWidget *parent);
