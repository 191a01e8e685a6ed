/*
 * Lists a receipt's payment lines in a combo box and the offered payment types below it, and
 * stores the chosen type on the chosen line. The constructor loads the types; ShowForReceipt loads
 * the lines, runs the dialog and tells whether a change was stored. Rows are matched to m_lines
 * and m_types by position, so sorting or filtering a widget alone would change the wrong record.
 * The OK button and Enter in the list share BitbtnOKClick, where the change is made.
 */
#include "payment/forms/dlg_SelctPymt.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "platform/forms/TouchDialog.h"
#include "shell/u_SysUtil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 1024;

QLabel *BoldLabel(QWidget *parent, const QString &name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setBold(true);
    // Half as large again in whole points: 9 becomes 13.
    f.setPointSize(f.pointSize() * 3 / 2);
    label->setFont(f);
    return label;
}

} // namespace

TdlgSelctPymt::TdlgSelctPymt(QWidget *parent) : QDialog(parent) {
    setObjectName(S("dlgSelctPymt"));
    setWindowTitle(S("Select Your Payment"));
    auto *root = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    head->addWidget(BoldLabel(this, S("Label1"), S("Select Your Payment - ")));
    LabelRcpt = BoldLabel(this, S("LabelRcpt"), QString());
    head->addWidget(LabelRcpt, 1);
    root->addLayout(head);

    wwDBComboBox1 = new QComboBox(this);
    wwDBComboBox1->setObjectName(S("wwDBComboBox1"));
    root->addWidget(wwDBComboBox1);

    root->addWidget(BoldLabel(this, S("Label2"), S("Change to")));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(S("ListView1"));
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({S("DESCRIPTION"), S("CODE"), S("PAYTYPE")});
    // Code and pay type stay out of sight; the change itself takes them from m_types, not from
    // these cells.
    ListView1->setColumnHidden(1, true);
    ListView1->setColumnHidden(2, true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->installEventFilter(this);
    root->addWidget(ListView1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitbtnOK = new QPushButton(S("OK"), this);
    BitbtnOK->setObjectName(S("BitbtnOK"));
    BitbtnOK->setAutoDefault(false);
    BitbtnCancel = new QPushButton(S("Cancel"), this);
    BitbtnCancel->setObjectName(S("BitbtnCancel"));
    BitbtnCancel->setAutoDefault(false);
    buttons->addWidget(BitbtnOK);
    buttons->addWidget(BitbtnCancel);
    root->addLayout(buttons);
    connect(BitbtnOK, &QPushButton::clicked, this, [this] { BitbtnOKClick(); });
    connect(BitbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_types = payment::OfferedPaymentTypes();
    // The list is the parent of each item and deletes it.
    for (const payment::TPaymentType &t : m_types)
        new QTreeWidgetItem(ListView1, QStringList{t.desc, t.code, t.payType});
}

// Keeps the sale because BitbtnOKClick builds the same key from it again. False means that the
// receipt has no payment lines.
bool TdlgSelctPymt::LoadForReceipt(const TFoundSale &sale) {
    m_sale = sale;
    LabelRcpt->setText(sale.transNo.trimmed());
    payment::TAfterSaleKey key{sale.source, sale.store, sale.ctrNo, sale.transNo.trimmed().toInt()};
    m_lines = payment::ReadPaymentLines(key);
    // Old rows must go first, or the combo positions would no longer match m_lines.
    wwDBComboBox1->clear();
    for (const payment::TPaymentLine &l : m_lines) wwDBComboBox1->addItem(l.Item());
    if (!m_lines.empty()) wwDBComboBox1->setCurrentIndex(0);
    return !m_lines.empty();
}

// An error while reading the lines leaves here before anything is shown, and the caller handles
// it.
bool TdlgSelctPymt::ShowForReceipt(const TFoundSale &sale) {
    LoadForReceipt(sale);
    exec();
    return m_changed;
}

void TdlgSelctPymt::showEvent(QShowEvent *event) {
    // As high as the sales screen, 1024 wide.
    const QWidget *screen = TouchDialogCover() ? TouchDialogCover() : parentWidget();
    if (screen) resize(kWidth, screen->height());
    QDialog::showEvent(event);
    // Puts the focus where eventFilter listens, so Enter works as OK from the start.
    ListView1->setFocus();
}

// Return is the main key and Enter the one on the number pad. True consumes the key, so neither
// the list nor the dialog acts on it again.
bool TdlgSelctPymt::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitbtnOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgSelctPymt::BitbtnOKClick() {
    const QTreeWidgetItem *chosen = ListView1->currentItem();
    // A tree can have a current row that is not selected, so both are required before a type
    // counts as chosen.
    if (!chosen || !chosen->isSelected()) return;
    const int line = wwDBComboBox1->currentIndex();
    // An empty combo box gives -1.
    if (line < 0 || line >= int(m_lines.size())) return;
    if (ui::MessageBox(S("Are you sure want to [CHANGE] payment detail ?"), ui::MsgType::Information,
                       ui::mbYes | ui::mbNo) != ui::mbYes)
        return;
    // indexOfTopLevelItem wants a non-const pointer, hence the cast; the item is not altered.
    const int type = ListView1->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(chosen));
    if (type < 0 || type >= int(m_types.size())) return;

    payment::TAfterSaleKey key{m_sale.source, m_sale.store, m_sale.ctrNo, m_sale.transNo.trimmed().toInt()};
    const QString cashier = SysUtil ? SysUtil->UserID : QString();
    QString who = cashier;
    // Records both users when somebody else allowed the change: cashier "A1" with "M2" gives "A1
    // (override M2)". The same user, or none, leaves just "A1".
    if (!AuthorisedBy.isEmpty() && AuthorisedBy != cashier) who += S(" (override ") + AuthorisedBy + S(")");
    try {
        payment::ChangePaymentType(key, m_lines[size_t(line)].seqNo, m_types[size_t(type)],
                                   SysUtil ? SysUtil->UserName : QString(), who);
    } catch (const EAbort &) {
        return;
    } catch (const EPosError &e) {
        // The sale is as it was; the cashier may try again or cancel.
        ui::MessageBox(e.Message(), ui::MsgType::Information, ui::mbOK);
        return;
    }
    // Reached only when ChangePaymentType returned without an exception; after an error the dialog
    // stays open and the flag is untouched.
    m_changed = true;
    accept();
}
