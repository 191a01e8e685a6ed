/*
 * Lets the cashier change the customer details stored with a finished sale. The constructor builds
 * two layouts, an address form and a list of up to five remarks, and hides both; Fill must run
 * before the dialog is shown, since it picks the layout, loads the boxes and remembers the sale.
 * OK reads the boxes back through Details, checks the address form, and hands the details to
 * ChangeCustomerDetails under a key made from the remembered sale. The dialog closes when the
 * change is made or the sale is not found; other outcomes leave it open with the typed text. Enter
 * is routed by the event filter.
 */
#include "payment/forms/frm_CustGSTChange.h"
#include "platform/Latin1.h"
#include "platform/forms/FormRoutines.h"

#include "platform/Errors.h"
#include "platform/forms/FieldKeys.h"
#include "platform/ui/UiService.h"
#include "shell/forms/LoginWidgets.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kTax = QStringLiteral("TAX");
const QString kCompany = QStringLiteral("COMPANY");

// The branch number is stored as a whole number: no more digits than fit.
constexpr int kBranchDigits = 9;

bool IsEnterKey(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Typed text is accepted without being added to the list, so one customer's remark does not turn
// up as a choice for the next.
QComboBox *MakeFreeCombo(QWidget *parent, const QString &name, int maxLength) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(maxLength);
    UpperCaseEdit(combo->lineEdit());
    return combo;
}

// Picks the list entry when the text matches one exactly, case included; other text is put in as
// if typed. Reading currentText gives the right text in both cases, while currentIndex is not
// reliable after the second.
void SetComboText(QComboBox *combo, const QString &text) {
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(text);
}

} // namespace

TfrmCustGSTChange::TfrmCustGSTChange(QWidget *parent)
    : TTouchDialog(parent, S("frmCustGSTChange"), S("Customer Address - Change")) {
    imgKeyboard->setObjectName(S("imgTS_Keyboard"));

    // heading: the sale and its tax document number
    auto *head = new QHBoxLayout;
    wwDBComboBoxPeriodic = new QComboBox(this);
    wwDBComboBoxPeriodic->setObjectName(S("wwDBComboBoxPeriodic"));
    wwDBComboBoxPeriodic->addItems({S("Daily Sales"), S("Periodic Sales")});
    // For display only: Fill sets it from the sale's source, and it is not read back.
    wwDBComboBoxPeriodic->setEnabled(false);
    head->addWidget(wwDBComboBoxPeriodic);
    LabelRcpt = MakeBoldLabel(this, S("LabelRcpt"), QString());
    head->addWidget(LabelRcpt, 1);
    PanelGSTNo = MakeRaisedPanel(this, S("PanelGSTNo"));
    auto *pg = new QHBoxLayout(PanelGSTNo);
    pg->addWidget(MakeBoldLabel(PanelGSTNo, S("lblGstNoCaption"), S("Tax TransNo.")));
    wwDBEdit1 = MakeEdit(PanelGSTNo, S("wwDBEdit1"), 20);
    pg->addWidget(wwDBEdit1);
    head->addWidget(PanelGSTNo);
    PanelGSTNo->setVisible(KelvBool(kTax, S("START_GST_NO"), false));
    Body()->addLayout(head);

    // the address layout
    PanelAddress = MakeRaisedPanel(this, S("PanelAddress"));
    auto *pa = new QGridLayout(PanelAddress);
    int row = 0;
    // The row counter moves on for each box, with or without a caption, so the order of the calls
    // is the order on the screen.
    auto addRow = [&](const QString &caption, QWidget *box) {
        if (!caption.isEmpty()) pa->addWidget(MakeBoldLabel(PanelAddress, QString(), caption), row, 0);
        pa->addWidget(box, row++, 1);
    };
    wwDBEdit4 = MakeEdit(PanelAddress, S("wwDBEdit4"), 40);
    addRow(S("Name :"), wwDBEdit4);

    // the second name line beside the tax description remark
    auto *nameRow = new QWidget(PanelAddress);
    auto *nr = new QHBoxLayout(nameRow);
    nr->setContentsMargins(0, 0, 0, 0);
    wwDBEdit13 = MakeEdit(nameRow, S("wwDBEdit13"), 40);
    nr->addWidget(wwDBEdit13, 1);
    PanelDesc2Remark = MakeRaisedPanel(nameRow, S("PanelDesc2Remark"));
    auto *pr = new QHBoxLayout(PanelDesc2Remark);
    pr->setContentsMargins(1, 1, 1, 1);
    wwDBComboBox1 = MakeFreeCombo(PanelDesc2Remark, S("wwDBComboBox1"), 40);
    wwDBComboBox1->installEventFilter(this);
    pr->addWidget(wwDBComboBox1);
    nr->addWidget(PanelDesc2Remark);
    const bool remarkList = KelvBool(kTax, S("GST_DESC2_WITH_REMARK"), false);
    const int remarkCount = remarkList ? KelvInt(kTax, S("GST_DESC2_WITH_REMARK_COUNT"), 0) : 0;
    // The setting names are the count's own name with a number from 0 added: a count of 2 reads
    // GST_DESC2_WITH_REMARK_COUNT0 and GST_DESC2_WITH_REMARK_COUNT1.
    for (int i = 0; i < remarkCount; ++i)
        wwDBComboBox1->addItem(KelvString(kTax, S("GST_DESC2_WITH_REMARK_COUNT") + QString::number(i), QString()));
    // With the list switched off the combo is hidden but still filled by Fill and read by Details,
    // so a remark already on the sale is passed on unchanged.
    PanelDesc2Remark->setVisible(remarkList);
    addRow(QString(), nameRow);

    wwDBEdit5 = MakeEdit(PanelAddress, S("wwDBEdit5"), 40);
    wwDBEdit6 = MakeEdit(PanelAddress, S("wwDBEdit6"), 40);
    wwDBEdit7 = MakeEdit(PanelAddress, S("wwDBEdit7"), 40);
    wwDBEdit8 = MakeEdit(PanelAddress, S("wwDBEdit8"), 40);
    addRow(S("Address :"), wwDBEdit5);
    addRow(QString(), wwDBEdit6);
    addRow(QString(), wwDBEdit7);
    addRow(QString(), wwDBEdit8);
    wwDBEdit9 = MakeEdit(PanelAddress, S("wwDBEdit9"), 20);
    addRow(S("Telephone :"), wwDBEdit9);
    wwDBEdit10 = MakeEdit(PanelAddress, S("wwDBEdit10"), 20);
    addRow(S("Contact :"), wwDBEdit10);
    wwDBEdit11 = MakeEdit(PanelAddress, S("wwDBEdit11"), 40);
    addRow(S("REG No. :"), wwDBEdit11);
    wwDBEdit12 = MakeEdit(PanelAddress, S("wwDBEdit12"), 40);
    addRow(S("VAT/GST No. :"), wwDBEdit12);
    // Nine digits reach 999,999,999, which fits a 32-bit integer with its limit of 2,147,483,647;
    // ten digits could pass it.
    wwDBEdit2 = MakeEdit(PanelAddress, S("wwDBEdit2"), kBranchDigits);
    // Pasted text is held to digits too.
    wwDBEdit2->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kBranchDigits)), wwDBEdit2));
    addRow(S("Branch No. :"), wwDBEdit2);
    wwDBComboBox2 = MakeFreeCombo(PanelAddress, S("wwDBComboBox2"), 20);
    wwDBComboBox2->addItems({kCompany, S("INDIVIDUAL")});
    wwDBComboBox2->setCurrentIndex(0);
    wwDBComboBox2->installEventFilter(this);
    // Connected only after the starting choice is set, so the handler does not run for it; the
    // call at the end of the constructor sets the first colour.
    connect(wwDBComboBox2, &QComboBox::currentTextChanged, this, [this] { CustomerTypeChanged(); });
    addRow(QString(), wwDBComboBox2);
    Body()->addWidget(PanelAddress);
    PanelAddress->hide();

    // the remark layout
    PanelBIR = MakeRaisedPanel(this, S("PanelBIR"));
    auto *pb = new QGridLayout(PanelBIR);
    const int remarkLengths[5] = {40, 30, 40, 40, 40};
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        // Index 0 stands for remark 1 in the settings. Without a setting the first four rows are
        // shown and the fifth is hidden.
        m_remarkShown[i] = KelvBool(kReceipt, S("DISPLAY CUSTOMER REMARK ") + n, i < 4);
        lblBIR_Remark[i] = MakeBoldLabel(PanelBIR, S("lblBIR_Remark") + n, QString());
        edBIR_Remark[i] = MakeEdit(PanelBIR, S("edBIR_Remark") + n, remarkLengths[i]);
        pb->addWidget(lblBIR_Remark[i], i, 0);
        pb->addWidget(edBIR_Remark[i], i, 1);
        lblBIR_Remark[i]->setVisible(m_remarkShown[i]);
        edBIR_Remark[i]->setVisible(m_remarkShown[i]);
    }
    lblBIR_Remark[0]->setText(KelvString(kReceipt, S("CUSTOMER REMARK 1"), S("CUST NAME:")));
    lblBIR_Remark[1]->setText(S("TIN:"));
    lblBIR_Remark[2]->setText(m_remarkShown[1] ? KelvString(kReceipt, S("CUSTOMER REMARK 3"), S("ADDRESS:"))
                                               : S("REMARK 3"));
    lblBIR_Remark[3]->setText(KelvString(kReceipt, S("CUSTOMER REMARK 4"), S("BUS.STYLE:")));
    lblBIR_Remark[4]->setText(KelvString(kReceipt, S("CUSTOMER REMARK 5"), QString()));
    Body()->addWidget(PanelBIR);
    PanelBIR->hide();
    Body()->addStretch(1);

    CustomerTypeChanged();
}

// The event filter installed here is what makes Enter move on from a box, so a box created without
// this method would not take part.
QLineEdit *TfrmCustGSTChange::MakeEdit(QWidget *parent, const QString &name, int maxLength) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->installEventFilter(this);
    UpperCaseEdit(edit);
    return edit;
}

// Loads one sale and shows the layout its details ask for. The sale is kept because OK needs its
// source, store, counter and number to find the record again.
void TfrmCustGSTChange::Fill(const TFoundSale &sale, const payment::TSaleCustomer &customer) {
    m_sale = sale;
    // Source 0 is shown as daily sales, any other source as periodic.
    wwDBComboBoxPeriodic->setCurrentIndex(sale.source == 0 ? 0 : 1);
    LabelRcpt->setText(sale.transNo);
    const payment::TCustomerDetails &d = customer.details;
    PanelAddress->hide();
    PanelBIR->hide();
    if (d.birLayout) {
        PanelBIR->show();
        // This caption comes with the sale and replaces the one set in the constructor; OK reads
        // it back from the label for the change settings.
        lblBIR_Remark[1]->setText(customer.remark2Caption);
        for (int i = 0; i < 5; ++i) edBIR_Remark[i]->setText(d.birRemark[i]);
        // A BIR sale's tax document number is not shown for editing.
        wwDBEdit1->clear();
        return;
    }
    PanelAddress->show();
    wwDBEdit4->setText(d.name);
    wwDBEdit13->setText(d.name2);
    SetComboText(wwDBComboBox1, d.remarkChoice);
    QLineEdit *address[4] = {wwDBEdit5, wwDBEdit6, wwDBEdit7, wwDBEdit8};
    for (int i = 0; i < 4; ++i) address[i]->setText(d.address[i]);
    wwDBEdit9->setText(d.tel);
    wwDBEdit10->setText(d.contact);
    wwDBEdit11->setText(d.regNo);
    wwDBEdit12->setText(d.gstNo);
    wwDBEdit2->setText(d.branch);
    // A sale without a customer type starts as a company.
    if (!d.customerType.isEmpty()) SetComboText(wwDBComboBox2, d.customerType);
    wwDBEdit1->setText(d.taxNo);
    CustomerTypeChanged();
}

// Asks whether the panel would be visible once the dialog is. A plain isVisible would be false for
// both panels until the dialog is on the screen, and the layout is already needed before that.
bool TfrmCustGSTChange::AddressShown() const { return PanelAddress->isVisibleTo(this); }
bool TfrmCustGSTChange::BirShown() const { return PanelBIR->isVisibleTo(this); }

// Collects the boxes of both layouts, hidden ones included; birLayout tells the receiver which set
// counts.
payment::TCustomerDetails TfrmCustGSTChange::Details() const {
    payment::TCustomerDetails d;
    d.birLayout = BirShown();
    for (int i = 0; i < 5; ++i) d.birRemark[i] = edBIR_Remark[i]->text();
    d.name = wwDBEdit4->text();
    d.name2 = wwDBEdit13->text();
    d.remarkChoice = wwDBComboBox1->currentText();
    d.address[0] = wwDBEdit5->text();
    d.address[1] = wwDBEdit6->text();
    d.address[2] = wwDBEdit7->text();
    d.address[3] = wwDBEdit8->text();
    d.tel = wwDBEdit9->text();
    d.contact = wwDBEdit10->text();
    d.regNo = wwDBEdit11->text();
    d.gstNo = wwDBEdit12->text();
    d.branch = wwDBEdit2->text();
    d.customerType = wwDBComboBox2->currentText();
    d.taxNo = wwDBEdit1->text();
    return d;
}

// Marks the tax number box with the company colour while the type reads exactly COMPANY. For other
// text the application's own background is put back, so the mark does not stay behind after a
// change to INDIVIDUAL.
void TfrmCustGSTChange::CustomerTypeChanged() {
    QPalette p = wwDBEdit12->palette();
    p.setColor(QPalette::Base, wwDBComboBox2->currentText() == kCompany
                                   ? CompanyColour()
                                   : QApplication::palette(wwDBEdit12).color(QPalette::Base));
    wwDBEdit12->setPalette(p);
}

// The cursor starts in the name, or in the first remark row that the settings show: with remark 1
// switched off it starts in remark 2.
void TfrmCustGSTChange::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    if (AddressShown())
        wwDBEdit4->setFocus();
    else if (BirShown())
        for (QLineEdit *e : edBIR_Remark)
            if (e->isVisibleTo(this)) {
                e->setFocus();
                break;
            }
}

// A true result means the key is used up and does not reach the box. This covers typing, while the
// box's validator covers pasting.
bool TfrmCustGSTChange::BranchKey(QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Enter stays in the branch number; of the other keys only a character
    // that is no digit is dropped.
    if (IsEnterKey(static_cast<QKeyEvent *>(event))) return true;
    return RefusedCharacter(event, IsDigitCharacter);
}

// Enter saves from the last row or when the next row is hidden: with rows 1 to 4 shown, Enter in
// row 4 runs OK. The test for index 4 has to come first, as there is no sixth flag to look at.
void TfrmCustGSTChange::EnterInRemark(int index) {
    if (index == 4 || !m_remarkShown[index + 1]) {
        OkClicked();
        return;
    }
    edBIR_Remark[index + 1]->setFocus();
}

bool TfrmCustGSTChange::eventFilter(QObject *watched, QEvent *event) {
    // Handled before the general Enter rule below, which would otherwise move the focus out of the
    // branch number.
    if (watched == wwDBEdit2) return BranchKey(event) || TTouchDialog::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress || !IsEnterKey(static_cast<QKeyEvent *>(event)))
        return TTouchDialog::eventFilter(watched, event);
    for (int i = 0; i < 5; ++i)
        if (watched == edBIR_Remark[i]) {
            EnterInRemark(i);
            return true;
        }
    // The remaining boxes, the two combos included, pass Enter on like Tab.
    focusNextChild();
    return true;
}

void TfrmCustGSTChange::OkClicked() {
    payment::TCustomerDetails d = Details();
    // Only the address layout is checked here. The check gives the message together with the box
    // at fault, so the cursor can be placed there once the message is closed.
    if (AddressShown()) {
        payment::TAddressField failed = payment::TAddressField::None;
        const QString message = payment::CheckCustomerAddress(d, &failed);
        if (!message.isEmpty()) {
            ui::ShowError(message);
            QWidget *field = nullptr;
            switch (failed) {
            case payment::TAddressField::Name: field = wwDBEdit4; break;
            case payment::TAddressField::Address1: field = wwDBEdit5; break;
            case payment::TAddressField::Address2: field = wwDBEdit6; break;
            case payment::TAddressField::CustomerType: field = wwDBComboBox2; break;
            case payment::TAddressField::GstNo: field = wwDBEdit12; break;
            case payment::TAddressField::None: break;
            }
            if (field) field->setFocus();
            return;
        }
    }
    payment::TAfterSaleKey key;
    key.source = m_sale.source;
    key.store = m_sale.store;
    key.ctrNo = m_sale.ctrNo;
    // The number is kept as text in the found sale; blanks around it are cut first, so " 1042 "
    // becomes 1042. Text that is no number gives 0.
    key.transNo = m_sale.transNo.trimmed().toInt();
    const payment::TCustomerChangeSettings settings = payment::TCustomerChangeSettings::Read(lblBIR_Remark[1]->text());
    // Without a logged-in session object the change is recorded under an empty user name.
    const QString who = SysUtil ? SysUtil->UserID : QString();
    payment::TCustomerChange outcome = payment::TCustomerChange::SaleNotFound;
    try {
        outcome = payment::ChangeCustomerDetails(key, d, settings, payment::CustomerModuleTaxNumbers(), who);
    } catch (const EAbort &) {
        // An abort shows no message here; the dialog stays open with the typed details.
        return;
    } catch (const EPosError &e) {
        // The sale is as it was; the cashier may try again or cancel.
        ui::MessageBox(e.Message(), ui::MsgType::Information, ui::mbOK);
        return;
    }
    switch (outcome) {
    // Nothing is closed on this outcome, so pressing OK again makes a new attempt.
    case payment::TCustomerChange::NoTaxNumber:
        ui::ShowError(S("Failed to get Tax TransNo ! Please try again "));
        return;
    case payment::TCustomerChange::SaleNotFound:
        ui::ShowInfo(S("Record Not Found !"));
        // There is no record left to correct, so the dialog ends as cancelled and m_changed stays
        // unset.
        reject();
        return;
    case payment::TCustomerChange::Changed: break;
    }
    // Taken from d after the call, so a tax number put into it by the change is the one shown.
    wwDBEdit1->setText(d.taxNo);
    m_changed = true;
    accept();
}
