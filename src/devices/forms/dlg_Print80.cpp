/*
 * Builds the dialog around a copy of the caller's print target, runs it modally and writes the
 * choices back only when it is accepted. Each entry in the printer list carries its queue name as
 * item data, and that data, not the caption, is what Target() reads. Whatever else the target
 * holds passes through unchanged.
 */
#include "devices/forms/dlg_Print80.h"

#include "devices/PrinterCodes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kDefaultPrinter = QStringLiteral("(default printer)");
}

TdlgPrint80::TdlgPrint80(QWidget *parent, const QStringList &queues, const report::TPrintTarget &target)
    : QDialog(parent), m_target(target) {
    setObjectName(QStringLiteral("dlgPrint80"));
    setWindowTitle(QStringLiteral("Print"));
    auto *form = new QFormLayout;
    cbQueue = new QComboBox(this);
    cbQueue->setObjectName(QStringLiteral("cbQueue"));
    // The empty string as data means the default printer, so this entry gives a target with an
    // empty queue.
    cbQueue->addItem(kDefaultPrinter, QString());
    for (const QString &q : queues) cbQueue->addItem(q, q);
    // An unlisted queue is appended and selected, so accepting without a change keeps it. With two
    // system queues the list then has 4 entries and index 3 is chosen.
    if (!target.queue.isEmpty()) {
        int at = cbQueue->findData(target.queue);
        if (at < 0) {
            cbQueue->addItem(target.queue, target.queue);
            at = cbQueue->count() - 1;
        }
        cbQueue->setCurrentIndex(at);
    }
    form->addRow(QStringLiteral("Printer"), cbQueue);
    spCopies = new QSpinBox(this);
    spCopies->setObjectName(QStringLiteral("spCopies"));
    spCopies->setRange(1, 99);
    // A count of 0 shows as 1, and 150 becomes 99 because the spin box holds values to its range.
    spCopies->setValue(qMax(1, target.copies));
    form->addRow(QStringLiteral("Copies"), spCopies);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(buttons);
}

report::TPrintTarget TdlgPrint80::Target() const {
    report::TPrintTarget t = m_target;
    t.queue = cbQueue->currentData().toString();
    t.copies = spCopies->value();
    return t;
}

bool AskPrintTarget(report::TPrintTarget &target, QWidget *parent) {
    TdlgPrint80 dlg(parent, devices::SystemPrintQueues(), target);
    if (dlg.exec() != QDialog::Accepted) return false;
    target = dlg.Target();
    return true;
}
