#pragma once
// The printer dialog of the 80-column receipts: the print queue (the
// system's queues, or the default printer) and the number of copies.
#include "platform/report/Report.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

class TdlgPrint80 : public QDialog {
    Q_OBJECT
public:
    // queues: the system's print queues; the target's queue is chosen when
    // it is among them (or added when it is not).
    TdlgPrint80(QWidget *parent, const QStringList &queues, const report::TPrintTarget &target);

    // The target with the choices made.
    report::TPrintTarget Target() const;

    QComboBox *cbQueue = nullptr;
    QSpinBox *spCopies = nullptr;

private:
    report::TPrintTarget m_target;
};

// Shows the dialog with the system's print queues; false on Cancel.
bool AskPrintTarget(report::TPrintTarget &target, QWidget *parent = nullptr);
