/*
 * Runs a dialog over the sale header, tblSales: an amount, three remarks, and an address or BIR
 * layout that the opener switches on. The constructor reads the settings, builds the boxes, ties
 * boxes to header fields through Bind, puts the header in edit and loads it. While the form is
 * open the texts live in the boxes, and the m_enter table decides whether Enter goes to the next
 * box or to OK. OkClicked checks, copies the shown boxes to the header, takes a tax number where
 * one is due, and closes. The amount stays out of the header; the caller reads it through Amount.
 */
#include "payment/forms/frm_Deposit.h"
#include "platform/Latin1.h"
#include "platform/forms/FormRoutines.h"

#include "payment/forms/frm_EntDlg.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kTax = QStringLiteral("TAX");
const QString kCompany = QStringLiteral("COMPANY");
const QString kIndividual = QStringLiteral("INDIVIDUAL");
// Starts with a blank because it is joined to a caption: "Name :" gives "Name : cannot empty !".
const QString kCannotEmpty = QStringLiteral(" cannot empty !");

// The VAT/GST box of a company: light yellow.
const QColor kCompanyGstColour(0xFF, 0xFF, 0x80);

// Registration, VAT/GST and branch numbers are kept short whatever the
// header allows.
constexpr int kNumberLength = 20;
// The branch number is stored as a whole number: digits only, few enough to
// fit it.
constexpr int kBranchDigits = 9;

bool IsEnter(const QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmDeposit::TfrmDeposit(QWidget *parent, TdmKELV &sale, payment::ITaxNumbers &taxNumbers)
    : TTouchDialog(parent, S("frmDeposit"), S("Deposit")), m_sale(sale), m_taxNumbers(taxNumbers),
      m_amount(S("0.00"), NumberWithDecimalPlaces) {
    imgKeyboard->setObjectName(S("imgTS_Keyboard"));
    layout()->setContentsMargins(8, 8, 8, 8);
    // Comes before the boxes are made: the code below uses m_useInitialRemark and m_birShown to
    // hide and caption them.
    ReadSettings();

    Panel7 = MakeRaisedPanel(this, S("Panel7"));
    auto *p7 = new QVBoxLayout(Panel7);
    p7->setContentsMargins(1, 1, 1, 1);

    // heading: the title and the tax reference number
    Panel8 = MakeRaisedPanel(Panel7, S("Panel8"));
    auto *p8 = new QHBoxLayout(Panel8);
    Label5 = MakeBoldLabel(Panel8, S("Label5"), S("Deposit"));
    QFont title = Label5->font();
    title.setPointSize(title.pointSize() * 3 / 2);
    Label5->setFont(title);
    p8->addWidget(Label5, 1);
    PanelGSTNo = MakeRaisedPanel(Panel8, S("PanelGSTNo"));
    auto *pg = new QHBoxLayout(PanelGSTNo);
    lblGstNoCaption = MakeBoldLabel(PanelGSTNo, S("lblGstNoCaption"), S("Tax TransNo."));
    lblLocker = MakeBoldLabel(PanelGSTNo, S("lblLocker"), QString());
    pg->addWidget(lblGstNoCaption);
    pg->addWidget(lblLocker);
    p8->addWidget(PanelGSTNo);
    PanelGSTNo->hide();
    p7->addWidget(Panel8, 0, Qt::AlignHCenter);

    // amount
    Panel5 = MakeRaisedPanel(Panel7, S("Panel5"));
    auto *p5 = new QVBoxLayout(Panel5);
    p5->setContentsMargins(3, 3, 3, 3); // with the frame, the boxes are 8 narrower
    lblAmount = MakeBoldLabel(Panel5, S("lblAmount"), S("Amount"));
    p5->addWidget(lblAmount);
    cedAmount = new QLineEdit(Panel5);
    cedAmount->setObjectName(S("cedAmount"));
    cedAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cedAmount->setContextMenuPolicy(Qt::NoContextMenu); // nothing pasted around the key routine
    QFont amountFont = cedAmount->font();
    amountFont.setPointSize(amountFont.pointSize() * 2);
    amountFont.setBold(true);
    cedAmount->setFont(amountFont);
    cedAmount->installEventFilter(this);
    // eventFilter sends this box's events to AmountKey, but the Enter callback there ends in
    // EnterIn, which looks the box up in this table.
    m_enter.insert(cedAmount, TEnter::Next);
    p5->addWidget(cedAmount, 0, Qt::AlignHCenter);
    p7->addWidget(Panel5, 0, Qt::AlignHCenter);

    // the three remarks
    struct RemarkPanel {
        QFrame *&panel;
        QLabel *&label;
        QLineEdit *&edit;
        const char *panelName, *labelName, *editName, *field, *key, *caption;
        TEnter enter;
    };
    // The last value of a row is what Enter does in the box. With the initial-remark setting on,
    // just Remark1 is shown and Enter there is OK. With it off, Enter goes from Remark1 to Remark2
    // to Remark3 and confirms there, unless the address layout is shown.
    const RemarkPanel remarks[] = {
        {Panel9, lblRmk1, edRemark1, "Panel9", "lblRmk1", "edRemark1", "SALES_REMARK1", "SUSPEND REMARK1", "Remark1",
         TEnter::ConfirmOnInitialRemark},
        {Panel11, lblRmk2, edRemark2, "Panel11", "lblRmk2", "edRemark2", "SALES_REMARK2", "SUSPEND REMARK2", "Remark2",
         TEnter::Next},
        {Panel2, lblRmk3, edRemark3, "Panel2", "lblRmk3", "edRemark3", "SALES_REMARK3", "SUSPEND REMARK3", "Remark3",
         TEnter::ConfirmOutsideAddress},
    };
    for (const RemarkPanel &r : remarks) {
        r.panel = MakeRaisedPanel(Panel7, S(r.panelName));
        auto *pl = new QVBoxLayout(r.panel);
        pl->setContentsMargins(3, 3, 3, 3);
        r.label = MakeBoldLabel(r.panel, S(r.labelName), KelvString(kFront, S(r.key), S(r.caption)));
        pl->addWidget(r.label);
        r.edit = MakeEdit(r.panel, S(r.editName), r.enter);
        pl->addWidget(r.edit, 0, Qt::AlignHCenter);
        Bind(r.edit, r.field, nullptr);
        p7->addWidget(r.panel, 0, Qt::AlignHCenter);
    }
    // Hiding the panels also keeps WriteToHeader from writing the two boxes in them.
    if (m_useInitialRemark) {
        for (QFrame *p : {Panel11, Panel2}) p->hide();
        for (QLabel *l : {lblRmk2, lblRmk3}) l->hide();
    }

    // the address layout
    PanelAddress = MakeRaisedPanel(Panel7, S("PanelAddress"));
    auto *pa = new QGridLayout(PanelAddress);
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *box) {
        if (!caption.isEmpty()) pa->addWidget(MakeBoldLabel(PanelAddress, QString(), caption), row, 0);
        pa->addWidget(box, row++, 1);
    };
    edName = MakeEdit(PanelAddress, S("edName"), TEnter::ConfirmOnInitialRemark);
    edName2 = MakeEdit(PanelAddress, S("edName2"), TEnter::ConfirmOnInitialRemark);
    edAddress1 = MakeEdit(PanelAddress, S("edAddress1"), TEnter::ConfirmOnInitialRemark);
    edAddress2 = MakeEdit(PanelAddress, S("edAddress2"), TEnter::ConfirmOnInitialRemark);
    edAddress3 = MakeEdit(PanelAddress, S("edAddress3"), TEnter::ConfirmOnInitialRemark);
    edAddress4 = MakeEdit(PanelAddress, S("edAddress4"), TEnter::ConfirmOnInitialRemark);
    edTel = MakeEdit(PanelAddress, S("edTel"), TEnter::ConfirmOnInitialRemark);
    edContact = MakeEdit(PanelAddress, S("edContact"), TEnter::ConfirmOnInitialRemark);
    edRegNo = MakeEdit(PanelAddress, S("edRegNo"), TEnter::ConfirmOnInitialRemark);
    edGstNo = MakeEdit(PanelAddress, S("edGstNo"), TEnter::ConfirmOutsideAddress);
    edBranch = MakeEdit(PanelAddress, S("edBranch"), TEnter::Branch);
    // Nine digits reach 999999999 at most, under the 2147483647 of a signed 32-bit number, which
    // ten digits could pass.
    edBranch->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kBranchDigits)), edBranch));
    cbCustomerType = new QComboBox(PanelAddress);
    cbCustomerType->setObjectName(S("cbCustomerType"));
    cbCustomerType->addItems({kCompany, kIndividual});
    cbCustomerType->installEventFilter(this);
    m_enter.insert(cbCustomerType, TEnter::CustomerType);
    connect(cbCustomerType, &QComboBox::currentIndexChanged, this, [this] { CustomerTypeChosen(); });
    lblRemark3List = MakeBoldLabel(PanelAddress, S("lblRemark3List"), lblRmk3->text());
    cbRemark3 = new QComboBox(PanelAddress);
    cbRemark3->setObjectName(S("cbRemark3"));
    cbRemark3->installEventFilter(this);
    m_enter.insert(cbRemark3, TEnter::Next);

    addRow(S("Name :"), edName);
    addRow(QString(), edName2);
    addRow(S("Address :"), edAddress1);
    addRow(QString(), edAddress2);
    addRow(QString(), edAddress3);
    addRow(QString(), edAddress4);
    addRow(S("Telephone :"), edTel);
    addRow(S("Contact :"), edContact);
    addRow(S("REG No. :"), edRegNo);
    addRow(S("VAT/GST No. :"), edGstNo);
    addRow(S("Branch No. :"), edBranch);
    addRow(QString(), cbCustomerType);
    pa->addWidget(lblRemark3List, row, 0);
    pa->addWidget(cbRemark3, row++, 1);
    const bool remark3List = KelvBool(kTax, S("GST_DESC2_WITH_REMARK"), false);
    const int remark3Count = KelvInt(kTax, S("GST_DESC2_WITH_REMARK_COUNT"), 0);
    // The entries are keyed by position from 0: a count of 2 reads GST_DESC2_WITH_REMARK_COUNT0
    // and GST_DESC2_WITH_REMARK_COUNT1. With the switch off the list stays empty.
    for (int i = 0; remark3List && i < remark3Count; ++i)
        cbRemark3->addItem(KelvString(kTax, S("GST_DESC2_WITH_REMARK_COUNT") + QString::number(i), QString()));
    m_remark3List = remark3List;
    lblRemark3List->setVisible(remark3List);
    cbRemark3->setVisible(remark3List);

    // These boxes name PanelAddress as their panel, so WriteToHeader takes them together or not at
    // all, by whether that panel is shown.
    Bind(edName, "SALES_CUSTOMERDESC", PanelAddress);
    Bind(edName2, "SALES_OPENMEMB_NAME", PanelAddress);
    Bind(edAddress1, "SALES_CUSTOMERADD1", PanelAddress);
    Bind(edAddress2, "SALES_CUSTOMERADD2", PanelAddress);
    Bind(edAddress3, "SALES_CUSTOMERADD3", PanelAddress);
    Bind(edAddress4, "SALES_CUSTOMERADD4", PanelAddress);
    Bind(edTel, "SALES_CUSTOMERTEL", PanelAddress);
    Bind(edContact, "SALES_CUSTOMERPTC", PanelAddress);
    Bind(edRegNo, "SALES_CUSTOMERREGNO", PanelAddress);
    Bind(edGstNo, "SALES_CUSTOMERGSTNO", PanelAddress);
    Bind(edBranch, "SALES_SURVEY1", PanelAddress);
    // Runs after Bind, which sets the length from the field: a field of 50 is cut to 20, one of 12
    // stays 12.
    for (QLineEdit *e : {edRegNo, edGstNo}) e->setMaxLength(qMin(e->maxLength(), kNumberLength));
    edBranch->setMaxLength(kBranchDigits);
    p7->addWidget(PanelAddress);
    PanelAddress->hide();

    // the BIR layout
    PanelBIR = MakeRaisedPanel(Panel7, S("PanelBIR"));
    auto *pb = new QGridLayout(PanelBIR);
    // Four of these columns are shared with the address layout, which is why WriteToHeader writes
    // just the layout shown. LoadFromHeader and WriteToHeader repeat this list, and the three must
    // keep the same order.
    const char *birFields[5] = {"SALES_CUSTOMERDESC", "SALES_OPENMEMB_CODE", "SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2",
                                "SALES_CUSTOMERADD3"};
    const QString birCaptions[5] = {S("CUST NAME:"), S("TIN:"), S("ADDRESS:"), S("BUS.STYLE:"), QString()};
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        QString caption = birCaptions[i];
        // The second caption is left out because ShowBirLayout sets it. The others, where shown,
        // come from settings numbered 1 to 5 for boxes 0 to 4.
        if (i != 1 && m_birShown[i]) caption = KelvString(kReceipt, S("CUSTOMER REMARK ") + n, birCaptions[i]);
        lblBIR_Remark[i] = MakeBoldLabel(PanelBIR, S("lblBIR_Remark") + n, caption);
        edBIR[i] = MakeEdit(PanelBIR, S("edBIR") + n, i < 4 ? TEnter::BirBox : TEnter::ConfirmOutsideAddress);
        pb->addWidget(lblBIR_Remark[i], i, 0);
        pb->addWidget(edBIR[i], i, 1);
        lblBIR_Remark[i]->setVisible(m_birShown[i]);
        edBIR[i]->setVisible(m_birShown[i]);
    }
    // OK writes these boxes itself, trimmed.
    for (int i = 0; i < 5; ++i) LimitToField(edBIR[i], birFields[i]);
    p7->addWidget(PanelBIR);
    PanelBIR->hide();

    lUseInitalDialog = new QCheckBox(S("Use initial sales remark"), Panel7);
    lUseInitalDialog->setObjectName(S("lUseInitalDialog"));
    lUseInitalDialog->setChecked(m_useInitialRemark);
    lUseInitalDialog->setEnabled(false);
    lUseInitalDialog->setFocusPolicy(Qt::NoFocus);
    p7->addWidget(lUseInitalDialog);
    p7->addStretch(1);
    Body()->addWidget(Panel7, 1, Qt::AlignHCenter);

    // A new form is for a company until the cashier says otherwise.
    cbCustomerType->setCurrentIndex(0);
    // The header must be in edit before the type is set, and the type must be set before
    // LoadFromHeader, which picks the entry of cbCustomerType from that field. A type the header
    // held before is replaced.
    PutHeaderInEdit();
    if (m_sale.tblSales.State() == TDataSetState::dsEdit || m_sale.tblSales.State() == TDataSetState::dsInsert)
        m_sale.tblSales.FieldByName(S("SALES_OPENMEMB_TYPE"))->SetAsString(kCompany);
    LoadFromHeader();
    // Called by hand because the combo box signals a change of index and nothing else: with
    // COMPANY already at index 0 no signal comes, and the yellow would be missing.
    CustomerTypeChosen();
    ShowAmount();
}

void TfrmDeposit::ReadSettings() {
    m_useInitialRemark = KelvBool(kFront, S("USE INITIAL SALES REMARK"), false);
    m_startGstNo = KelvBool(kTax, S("START_GST_NO"), false);
    m_birCompulsory = KelvBool(kReceipt, S("CUSTOMER COMPULSORY"), true);
    // Setting names count from 1, the array from 0. Without a setting the first four boxes show
    // and the fifth does not.
    for (int i = 0; i < 5; ++i)
        m_birShown[i] = KelvBool(kReceipt, S("DISPLAY CUSTOMER REMARK ") + QString::number(i + 1), i < 4);
}

QLineEdit *TfrmDeposit::MakeEdit(QWidget *parent, const QString &name, TEnter enter) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->installEventFilter(this);
    m_enter.insert(edit, enter);
    // Everything typed is kept in capitals.
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        // textEdited comes from typing and not from setText, so this does not call itself, and
        // text loaded from the header keeps its case. setText moves the cursor to the end, hence
        // the saved position; without it, typing in the middle of a text would jump.
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
    return edit;
}

void TfrmDeposit::LimitToField(QLineEdit *edit, const char *field) {
    if (const TField *f = m_sale.tblSales.FindField(S(field)); f && IsStringType(f->DataType()) && f->Size() > 0)
        edit->setMaxLength(f->Size());
}

// Joins the list that LoadFromHeader and WriteToHeader walk, so a box bound here needs no other
// code to be loaded and saved. panel may be null; then the box's own visibility decides whether it
// is written.
void TfrmDeposit::Bind(QLineEdit *edit, const char *field, QFrame *panel) {
    LimitToField(edit, field);
    m_bound.push_back({edit, field, panel});
}

void TfrmDeposit::LoadFromHeader() {
    TDataSet &h = m_sale.tblSales;
    // A record being inserted counts too, even if the dataset still reports itself empty. With no
    // record the boxes are cleared.
    const bool hasRecord = h.Active() && (!h.IsEmpty() || h.State() == TDataSetState::dsInsert);
    auto value = [&](const char *field) {
        const TField *f = hasRecord ? h.FindField(S(field)) : nullptr;
        return f ? f->AsString() : QString();
    };
    for (const TBound &b : m_bound) b.edit->setText(value(b.field));
    const char *birFields[5] = {"SALES_CUSTOMERDESC", "SALES_OPENMEMB_CODE", "SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2",
                                "SALES_CUSTOMERADD3"};
    for (int i = 0; i < 5; ++i) edBIR[i]->setText(value(birFields[i]));
    // findText wants an exact match, case included. A blank or unknown type gives -1, so nothing
    // is selected and Checked refuses the address layout until a type is chosen.
    cbCustomerType->setCurrentIndex(cbCustomerType->findText(value("SALES_OPENMEMB_TYPE")));
    if (m_remark3List) cbRemark3->setCurrentIndex(cbRemark3->findText(value("SALES_REMARK3")));
    lblLocker->setText(value("SALES_LOCKER"));
    // Tells showEvent that the boxes are filled, so what was put in them since is not overwritten.
    m_loaded = true;
}

// Each layout hides the other. showEvent picks the first box from what is visible, so the opener
// chooses the layout before the dialog shows.
void TfrmDeposit::ShowAddressLayout(bool withGstNo) {
    PanelBIR->hide();
    PanelAddress->show();
    PanelGSTNo->setVisible(withGstNo);
}

void TfrmDeposit::ShowBirLayout(const QString &secondCaption) {
    PanelAddress->hide();
    PanelBIR->show();
    lblBIR_Remark[1]->setText(secondCaption);
}

void TfrmDeposit::HideAmount() {
    Panel5->hide();
    lblAmount->hide();
}

void TfrmDeposit::HideAmountAndRemarks() {
    HideAmount();
    for (QFrame *p : {Panel9, Panel11, Panel2}) p->hide();
    for (QLabel *l : {lblRmk1, lblRmk2, lblRmk3}) l->hide();
}

void TfrmDeposit::SetHeading(const QString &text) { Label5->setText(text); }

void TfrmDeposit::SetCaption(const QString &text) {
    setWindowTitle(text);
    Heading->setText(text);
}

QString TfrmDeposit::Amount() const { return cedAmount->text(); }

// isVisibleTo leaves out whether the dialog itself is on screen, so the answer holds before it is
// shown as well.
bool TfrmDeposit::AddressShown() const { return PanelAddress->isVisibleTo(this); }
bool TfrmDeposit::BirShown() const { return PanelBIR->isVisibleTo(this); }

// Yellow marks the number that Checked demands of a company. Other types take the application's
// own colour and not the one in the box's palette, which may still be yellow.
void TfrmDeposit::CustomerTypeChosen() {
    QPalette p = edGstNo->palette();
    p.setColor(QPalette::Base, cbCustomerType->currentText() == kCompany
                                   ? kCompanyGstColour
                                   : QApplication::palette(edGstNo).color(QPalette::Base));
    edGstNo->setPalette(p);
}

void TfrmDeposit::ShowAmount() { ShowAmountBox(cedAmount, m_amount); }

void TfrmDeposit::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    if (!m_loaded) LoadFromHeader();
    m_amount.Show();
    ShowAmount();
    // The first box of the layout shown takes the keys.
    QWidget *first = nullptr;
    if (Panel5->isVisibleTo(this))
        first = cedAmount;
    else if (Panel9->isVisibleTo(this))
        first = edRemark1;
    else if (AddressShown())
        first = edName;
    else if (BirShown())
        first = edBIR[0];
    if (first) first->setFocus();
}

void TfrmDeposit::resizeEvent(QResizeEvent *event) {
    TTouchDialog::resizeEvent(event);
    // At 480 wide Panel7 gets 464 (two dialog margins of 8), the panels in it 460 and their boxes
    // 452. The lower bounds 40, 36 and 28 keep the widths above zero.
    const int w = width();
    Panel7->setFixedWidth(qMax(w - 16, 40));
    Panel8->setFixedWidth(qMax(w - 20, 36));
    for (QFrame *p : {Panel5, Panel9, Panel11, Panel2}) p->setFixedWidth(qMax(w - 20, 36));
    for (QLineEdit *e : {cedAmount, edRemark1, edRemark2, edRemark3}) e->setFixedWidth(qMax(Panel5->width() - 8, 28));
}

bool TfrmDeposit::AmountKey(QEvent *event) {
    return AmountBoxEvent(
        cedAmount, m_amount, event, [this] { ShowAmount(); }, [this] { EnterIn(cedAmount); },
        [this] { CancelClicked(); });
}

bool TfrmDeposit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == cedAmount) return AmountKey(event);
    // Boxes missing from m_enter and events other than an Enter press take the usual way.
    // Returning true below keeps Enter from the box and the dialog, which could act on it a second
    // time.
    if (!m_enter.contains(watched) || !IsEnter(event)) return TTouchDialog::eventFilter(watched, event);
    EnterIn(watched);
    return true;
}

void TfrmDeposit::EnterIn(QObject *box) {
    bool confirm = false;
    switch (m_enter.value(box, TEnter::Next)) {
    case TEnter::Next: break;
    case TEnter::ConfirmOnInitialRemark: confirm = m_useInitialRemark; break;
    case TEnter::ConfirmOutsideAddress: confirm = !AddressShown(); break;
    case TEnter::BirBox: {
        // Finds the box's place. With the default settings box 0 moves on because box 1 is shown,
        // while box 3 confirms because box 4 is hidden. An unknown box leaves i at 4, and the test
        // i < 4 then keeps i + 1 inside the five flags.
        int i = 0;
        while (i < 4 && edBIR[i] != box) ++i;
        confirm = m_useInitialRemark || (i < 4 && !m_birShown[i + 1]);
        break;
    }
    case TEnter::Branch: confirm = !cbCustomerType->isVisibleTo(this); break;
    case TEnter::CustomerType:
        // Moves the focus before OK runs, so that a refusal, which puts the focus on the box to be
        // filled, has the last word.
        focusNextChild();
        confirm = true;
        break;
    }
    if (confirm)
        OkClicked();
    else
        focusNextChild();
}

bool TfrmDeposit::Checked() {
    auto refuse = [this](QWidget *box, const QString &message) {
        ui::ShowError(message);
        if (box) box->setFocus();
        return false;
    };
    // The BIR boxes are compulsory when that layout is shown and both settings ask for it. Then
    // the first two must be filled, and a lone "-" in the second counts as empty.
    if (BirShown() && m_sale.Settings.EnableBir && m_birCompulsory) {
        if (edBIR[0]->text().trimmed().isEmpty()) return refuse(edBIR[0], lblBIR_Remark[0]->text() + kCannotEmpty);
        const QString second = edBIR[1]->text().trimmed();
        if (second.isEmpty() || second == QLatin1String("-"))
            return refuse(edBIR[1], lblBIR_Remark[1]->text() + kCannotEmpty);
    }
    if (AddressShown()) {
        if (edName->text().trimmed().isEmpty()) return refuse(edName, S("Name :") + kCannotEmpty);
        if (edAddress1->text().trimmed().isEmpty())
            return refuse(edAddress1, S("Address :") + S(" (1)") + kCannotEmpty);
        if (edAddress2->text().trimmed().isEmpty())
            return refuse(edAddress2, S("Address :") + S(" (2)") + kCannotEmpty);
        if (cbCustomerType->currentText().isEmpty())
            return refuse(cbCustomerType, S("COMPANY/INDIVIDUAL") + kCannotEmpty);
        // A company needs its number; with EnableIndiaGst on, an individual does too.
        const bool needGstNo = cbCustomerType->currentText() == kCompany || m_sale.Settings.EnableIndiaGst;
        if (needGstNo && edGstNo->text().trimmed().isEmpty()) return refuse(edGstNo, S("VAT/GST No. :") + kCannotEmpty);
    }
    return true;
}

void TfrmDeposit::PutHeaderInEdit() {
    TDataSet &h = m_sale.tblSales;
    if (h.State() == TDataSetState::dsBrowse && !h.IsEmpty()) h.Edit();
}

void TfrmDeposit::WriteToHeader() {
    // Asked again because the header may have left edit since the constructor ran. If it still
    // cannot be edited nothing is written. The changes are not posted here; they stay in the
    // record being edited.
    PutHeaderInEdit();
    TDataSet &h = m_sale.tblSales;
    if (h.State() != TDataSetState::dsEdit && h.State() != TDataSetState::dsInsert) return;
    // Only what the cashier could see and change is written, and only where
    // it differs from the header.
    auto write = [&](const char *name, const QString &text) {
        TField *f = h.FindField(S(name));
        if (!f || f->AsString() == text) return;
        // An empty text is no number, so a numeric field is cleared to null instead: this is how
        // an emptied branch number leaves a numeric SALES_SURVEY1.
        if (text.isEmpty() && IsNumericType(f->DataType()))
            f->Clear();
        else
            f->SetAsString(text);
    };
    for (const TBound &b : m_bound) {
        const bool shown = b.panel ? b.panel->isVisibleTo(this) : b.edit->isVisibleTo(this);
        if (shown) write(b.field, b.edit->text());
    }
    if (AddressShown()) {
        write("SALES_OPENMEMB_TYPE", cbCustomerType->currentText());
        // Comes after the bound boxes, so where edRemark3 is shown as well the chosen entry wins.
        // With nothing chosen the list writes nothing.
        if (m_remark3List && cbRemark3->currentIndex() >= 0) write("SALES_REMARK3", cbRemark3->currentText());
    }
    if (BirShown()) {
        const char *birFields[5] = {"SALES_CUSTOMERDESC", "SALES_OPENMEMB_CODE", "SALES_CUSTOMERADD1",
                                    "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3"};
        for (int i = 0; i < 5; ++i) write(birFields[i], edBIR[i]->text().trimmed());
    }
}

void TfrmDeposit::OkClicked() {
    // Settles the amount and shows it in the box, where Amount reads it. The check comes before
    // the writing, so a refused form keeps the box texts out of the header.
    m_amount.Leave();
    m_amount.SetSelected(cedAmount->hasSelectedText());
    ShowAmount();
    if (!Checked()) return;
    WriteToHeader();
    // The tax reference number is taken only once the form is sure to close,
    // so a refused form never uses one up.
    TDataSet &h = m_sale.tblSales;
    if (m_startGstNo && AddressShown() && !edGstNo->text().trimmed().isEmpty() &&
        (h.State() == TDataSetState::dsEdit || h.State() == TDataSetState::dsInsert)) {
        TField *locker = h.FieldByName(S("SALES_LOCKER"));
        // A number the header already holds is kept, so confirming the same sale again takes no
        // second one.
        if (locker->AsString().trimmed().isEmpty()) {
            locker->SetAsString(m_taxNumbers.NextGstRefNo());
            lblLocker->setText(locker->AsString());
        }
    }
    accept();
}

// Returns -1 for Cancel and for a text that is no valid amount, so the caller must test for it
// before using the result; an amount of 0.00 comes back as 0. Neither layout is switched on here,
// so the form shows the amount and the remarks, and no tax number is taken.
double ReadDepositAmount(QWidget *parent, TdmKELV &sale, payment::ITaxNumbers &taxNumbers) {
    TfrmDeposit form(parent, sale, taxNumbers);
    if (form.exec() != QDialog::Accepted) return -1;
    const QString text = form.Amount();
    if (!IsValidAmount(text)) return -1;
    return ParseAmount(text);
}
