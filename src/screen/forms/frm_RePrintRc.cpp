/*
 * Finds a finished sale by its receipt number and shows it, prints it or hands it to an after-sale
 * change. Buttons, shortcuts and the receipt box mostly lead to ExecProcess, which looks the sale
 * up, settles the copy boxes and then lets PrintFound choose the output. FindChosenSale leaves the
 * sale's keys in m_found, which the full tax invoice and the two changes use afterwards. For 40
 * columns the stored text travels through a work file, which is printed from and read back into
 * the memo. Switching between daily and periodic sales reloads the list and starts again with the
 * newest receipt.
 */
#include "screen/forms/frm_RePrintRc.h"

#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "platform/forms/TouchDialog.h"
#include "platform/forms/LookupComp.h"
#include "platform/forms/FormRoutines.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNotFound = QStringLiteral("Record Not Found !");
const QString kNotPrinted =
    QStringLiteral("The 80-column receipt printing is not set up on this till; nothing was printed.");

// The panels never take the focus or become the default button, so Enter stays with the receipt
// box and a click does not move the cursor out of it.
QPushButton *MakePanel(QWidget *parent, const QString &name, const QString &caption, const QString &key) {
    auto *b = new QPushButton(caption + QLatin1Char('\n') + key, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(56);
    // White while pressed, blue when let go, as the till's other panels.
    b->setStyleSheet(S("QPushButton { border: 2px solid blue; } QPushButton:pressed { border-color: white; }"));
    return b;
}

QAction *MakeAction(QWidget *owner, const QString &name, const QKeySequence &key) {
    auto *a = new QAction(owner);
    a->setObjectName(name);
    a->setShortcut(key);
    // The key works whichever widget of the window has the focus; for that the action must also be
    // added to the owner, as the next line does.
    a->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(a);
    return a;
}

} // namespace

TfrmRePrintRc::TfrmRePrintRc(IReprintActions &actions, QWidget *parent) : QDialog(parent), m_actions(actions) {
    setObjectName(S("fm_RPrint"));
    setWindowTitle(S("Re-Print Receipt"));
    // Read before the widgets are made, as the copy boxes below take their titles and visibility
    // from it.
    Settings = screen::TReprintSettings::Read(dmKELV && dmKELV->Settings.EnableBir);

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    wwDBComboBoxp = new QComboBox(this);
    wwDBComboBoxp->setObjectName(S("wwDBComboBoxp"));
    wwDBComboBoxp->addItems({S("Daily Sales"), S("Periodic Sales")});
    wwDBComboBoxp->setCurrentIndex(0);
    top->addWidget(wwDBComboBoxp);
    auto *rcptLabel = new QLabel(S("Receipt No."), this);
    top->addWidget(rcptLabel);
    dblcRcpt = new TLookupComboDg(this);
    dblcRcpt->setObjectName(S("dblcRcpt"));
    dblcRcpt->LookupTable = &tblSales;
    dblcRcpt->LookupField = S("RCPTNO");
    dblcRcpt->SetSelected(screen::ReceiptListColumns());
    dblcRcpt->SetCaption(S("Receipt No."));
    dblcRcpt->installEventFilter(this);
    rcptLabel->setBuddy(dblcRcpt);
    top->addWidget(dblcRcpt, 1);
    imgTS_Keyboard = new QToolButton(this);
    imgTS_Keyboard->setObjectName(S("imgTS_Keyboard"));
    imgTS_Keyboard->setText(S("Keyboard"));
    imgTS_Keyboard->setFocusPolicy(Qt::NoFocus);
    top->addWidget(imgTS_Keyboard);
    root->addLayout(top);

    memo1 = new QPlainTextEdit(this);
    memo1->setObjectName(S("memo1"));
    memo1->setReadOnly(true);
    memo1->setFocusPolicy(Qt::ClickFocus);
    memo1->setFont(FixedPitchFont());
    memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    root->addWidget(memo1, 1);

    pnlCopy = new QWidget(this);
    pnlCopy->setObjectName(S("pnlCopy"));
    auto *copies = new QHBoxLayout(pnlCopy);
    for (int n = 0; n < 3; ++n) {
        chkCopy[n] = new QCheckBox(Settings.CopyTitle[n], pnlCopy);
        chkCopy[n]->setObjectName(S("chkCopy_%1").arg(n + 1));
        chkCopy[n]->setFocusPolicy(Qt::NoFocus);
        // A copy that is not set up stays hidden even when UpdateCopyPanel shows the panel around
        // it.
        chkCopy[n]->setVisible(Settings.PrintCopy[n]);
        copies->addWidget(chkCopy[n]);
    }
    pnlCopy->hide();
    root->addWidget(pnlCopy);

    CheckBoxPrint = new QCheckBox(this);
    CheckBoxPrint->setObjectName(S("CheckBoxPrint"));
    CheckBoxPrint->setChecked(SysSettings().Devices.DirectToPrinter);
    CheckBoxPrint->hide();

    auto *panels = new QHBoxLayout;
    PanelEnter = MakePanel(this, S("PanelEnter"), S("ENTER"), S("Preview"));
    PanelPrint = MakePanel(this, S("PanelPrint"), S("Print"), S("F11"));
    PanelFullTax = MakePanel(this, S("PanelFullTax"), S("Full Tax Invoice"), S("F12"));
    PanelCustAddr = MakePanel(this, S("PanelCustAddr"), S("Cust Addr Change"), S("Ctrl+1"));
    PanelChgPaymentDetail = MakePanel(this, S("PanelChgPaymentDetail"), S("Chg Payment Detail"), S("Ctrl+2"));
    PanelCancel = MakePanel(this, S("PanelCancel"), S("Cancel"), S("ESC"));
    for (QPushButton *b : {PanelEnter, PanelPrint, PanelFullTax, PanelCustAddr, PanelChgPaymentDetail, PanelCancel})
        panels->addWidget(b);
    // Both start hidden; showEvent decides which of them appears.
    PanelCustAddr->hide();
    PanelChgPaymentDetail->hide();
    root->addLayout(panels);

    acPrintTo = MakeAction(this, S("acPrintTo"), QKeySequence(Qt::Key_F11));
    acFullTaxInv = MakeAction(this, S("acFullTaxInv"), QKeySequence(Qt::Key_F12));
    acCustGSTChange = MakeAction(this, S("acCustGSTChange"), QKeySequence(Qt::CTRL | Qt::Key_1));
    acChgPaymentDetail = MakeAction(this, S("acChgPaymentDetail"), QKeySequence(Qt::CTRL | Qt::Key_2));

    connect(acPrintTo, &QAction::triggered, this, [this] { ExecProcess(TRole::Print, false); });
    connect(acFullTaxInv, &QAction::triggered, this, [this] { FullTaxInvoice(); });
    connect(acCustGSTChange, &QAction::triggered, this, [this] { CustGstChange(); });
    connect(acChgPaymentDetail, &QAction::triggered, this, [this] { ChgPaymentDetail(); });
    connect(PanelEnter, &QPushButton::clicked, this, [this] { ExecProcess(TRole::Preview, false); });
    connect(PanelPrint, &QPushButton::clicked, this, [this] { ExecProcess(TRole::Print, false); });
    connect(PanelFullTax, &QPushButton::clicked, this, [this] { FullTaxInvoice(); });
    connect(PanelCustAddr, &QPushButton::clicked, this, [this] { CustGstChange(); });
    connect(PanelChgPaymentDetail, &QPushButton::clicked, this, [this] { ChgPaymentDetail(); });
    connect(PanelCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(imgTS_Keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    // The activated signal comes from the user's choice only, so setCurrentIndex inside
    // SwitchSource does not call it again.
    connect(wwDBComboBoxp, &QComboBox::activated, this, [this](int index) { SwitchSource(index); });
    connect(dblcRcpt, &QLineEdit::returnPressed, this, [this] { Show(); });
    // The list opens on the newest receipt; picking one shows it.
    dblcRcpt->OnDropDown = [this](TLookupComboDg *) {
        if (tblSales.Active()) tblSales.Last();
    };
    // The arguments are ignored: whatever number the box holds once the list closes is shown.
    dblcRcpt->OnCloseUp = [this](TLookupComboDg *, TDataSet *, bool) { Show(); };
}

TfrmRePrintRc::~TfrmRePrintRc() = default;

QString TfrmRePrintRc::Store() const { return SysUtil ? SysUtil->StoreCode.trimmed() : QString(); }
QString TfrmRePrintRc::CtrNo() const { return SysUtil ? SysUtil->CounterCode.trimmed() : QString(); }
// Anything but index 1, including -1 for no selection, counts as the day's sales.
int TfrmRePrintRc::Source() const { return wwDBComboBoxp->currentIndex() == 1 ? 1 : 0; }

void TfrmRePrintRc::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first showing sets the form up. A later show event would otherwise reload the list
    // and replace the receipt the cashier had chosen.
    if (m_shown) return;
    m_shown = true;
    if (QWidget *screen = parentWidget()) resize(screen->size());
    // Settled here and not in the constructor, because the opener sets the mode and may replace
    // the settings after the form is made.
    PanelCustAddr->setVisible(!PaymentChangeMode && Settings.CustGstChange);
    PanelChgPaymentDetail->setVisible(PaymentChangeMode);
    FormShow();
}

bool TfrmRePrintRc::eventFilter(QObject *watched, QEvent *event) {
    if (watched == dblcRcpt && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            dblcRcpt->DropDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the form back to its starting state for the current source. The "0" in the box means no
// receipt: if loading fails or the counter has no sale, it stays, and Show is not called, so the
// opening gives no "not found" message.
void TfrmRePrintRc::FormShow() {
    m_found.reset();
    memo1->clear();
    m_shownText.clear();
    dblcRcpt->setText(S("0"));
    ui::RunReportingFailures([this] {
        const QString alias = screen::ReprintSourceAlias(Source());
        const TdmKELV *sale = dmKELV;
        screen::LoadReceiptList(tblSales, alias, Store(), CtrNo(),
                                [sale](int n) { return screen::ReceiptNoText(sale, n); });
        const auto newest = screen::FindNewestSale(alias, Store(), CtrNo());
        // The number is set only when the list has loaded, since a failure above leaves the whole
        // block.
        if (newest && newest->RcptNo != 0) dblcRcpt->setText(QString::number(newest->RcptNo));
    });
    if (dblcRcpt->text() != QLatin1String("0")) Show();
    dblcRcpt->setFocus();
    dblcRcpt->selectAll();
}

// Called by the combo, whose index is then already right, or from code with another index, which
// is put into the combo first because Source reads it from there.
void TfrmRePrintRc::SwitchSource(int index) {
    if (wwDBComboBoxp->currentIndex() != index) wwDBComboBoxp->setCurrentIndex(index);
    // The old source's list is closed before FormShow fills the same table from the other one.
    tblSales.Close();
    FormShow();
}

void TfrmRePrintRc::UpdateCopyPanel(const screen::TReprintSale &sale) {
    const QString alias = screen::ReprintSourceAlias(Source());
    // The decision asks back, by kind, whether the sale counts as a copy sale; without the sale
    // module the answer is no.
    const screen::TCopyPanel panel = screen::DecideCopyPanel(
        Settings, [&](const QString &kind) { return dmKELV && dmKELV->IsCopySale(alias, sale.TransNo, kind); });
    pnlCopy->setVisible(panel.Visible);
    // When the decision does not ask for this, the ticks stay as they were for the previous
    // receipt.
    if (panel.Untick)
        for (QCheckBox *box : chkCopy) box->setChecked(false);
}

// The copy panel is hidden first, so a number that is not found leaves no boxes of the former
// receipt on show. UpdateCopyPanel must come before PrintFound, which reads the ticks that it may
// clear. An error in any of the steps ends the run and is reported here.
void TfrmRePrintRc::ExecProcess(TRole role, bool show) {
    ui::RunReportingFailures([&] {
        pnlCopy->hide();
        const auto sale = FindChosenSale();
        if (!sale) return;
        UpdateCopyPanel(*sale);
        PrintFound(*sale, role, show);
    });
}

void TfrmRePrintRc::PrintFound(const screen::TReprintSale &sale, TRole role, bool show) {
    const QString transNo = QString::number(sale.TransNo);
    // In 80 columns the role is not looked at; show alone is passed on for a normal receipt. A
    // redeem receipt, status "RD" in upper or lower case, has its own layout and is called with a
    // fixed true. Without the sale module nothing is called and the message below appears.
    if (Settings.ReceiptColumn == 80) {
        const bool printed =
            dmKELV && (sale.Status.compare(S("RD"), Qt::CaseInsensitive) == 0
                           ? dmKELV->Printer().Print80ColRedeemReceipt(Source(), sale.Store, sale.CtrNo, transNo,
                                                                       sale.CustomerId, true)
                           : dmKELV->Printer().Print80ColReceipt(Source(), true, sale.Store, sale.CtrNo, transNo,
                                                                 sale.CustomerId, show));
        if (!printed) ui::ShowError(kNotPrinted);
        return;
    }

    // Without stored text the receipt is composed anew from its number. The sale in hand is not
    // read again, so this run ends and the cashier is asked to repeat it.
    if (!sale.HasText) {
        ui::MessageBox(S("Nothing To Print !"), ui::MsgType::Information);
        m_actions.ReprintReceipt(QString::number(sale.RcptNo));
        ui::MessageBox(S("Try Reprint Again !"), ui::MsgType::Information);
        return;
    }
    // Written before the role is looked at, because both the text printing and ShowText read this
    // file.
    const QString file = screen::ReprintWorkFile();
    screen::WriteReprintFile(file, sale.Text);
    if (role == TRole::Print) {
        if (Settings.Receipt40ColOnLpt) {
            m_actions.PrintOnPage(screen::ReceiptTextLines(sale.Text), false);
        } else {
            // The order is that of the boxes: element 0 belongs to chkCopy_1, element 2 to
            // chkCopy_3.
            const bool ticked[3] = {chkCopy[0]->isChecked(), chkCopy[1]->isChecked(), chkCopy[2]->isChecked()};
            screen::RunTextReprint(file, Settings, screen::PlanTextReprint(Settings, ticked),
                                   CheckBoxPrint->isChecked());
        }
        // A printed receipt is shown as well, so the memo and the text kept for SaveMemo belong to
        // the sale just printed.
        ShowText(file);
    } else if (role == TRole::Preview) {
        if (Settings.Receipt40ColOnLpt)
            m_actions.PrintOnPage(screen::ReceiptTextLines(sale.Text), true);
        else
            ShowText(file);
    }
}

void TfrmRePrintRc::ShowText(const QString &file) {
    QFile f(file);
    // The exception is caught in ExecProcess, which reports it; the memo and the kept text are not
    // touched.
    if (!f.open(QIODevice::ReadOnly)) throw EPosError(S("Cannot read ") + file + S(": ") + f.errorString());
    // The memo shows the receipt as the paper does; the text itself, with
    // its print markers, is what goes back to the work file.
    m_shownText = QString::fromUtf8(f.readAll());
    memo1->setPlainText(devices::PaperLines(m_shownText.split(QLatin1Char('\n'))).join(QLatin1Char('\n')));
}

void TfrmRePrintRc::SaveMemo() {
    // With nothing on show the work file is left as it is.
    if (!memo1->toPlainText().isEmpty() && !m_shownText.isEmpty())
        screen::WriteReprintFile(screen::ReprintWorkFile(), m_shownText);
}

void TfrmRePrintRc::FullTaxInvoice() {
    // This run shows the receipt and also fills m_found, on which the invoice below depends.
    ExecProcess(TRole::Preview, true);
    // Returns without a message: a receipt that was not found has been reported by the run above,
    // and "0" is only the empty box's mark.
    if (dblcRcpt->text().trimmed() == QLatin1String("0") || !m_found) return;
    ui::RunReportingFailures([this] {
        if (!dmKELV || !dmKELV->Printer().Print80ColReceipt(m_found->source, true, m_found->store, m_found->ctrNo,
                                                            m_found->transNo, QString(), true))
            ui::ShowError(kNotPrinted);
    });
}

// The sale an after-sale change acts on: found by the preview in 40
// columns (which shows it first), by itself in 80.
bool TfrmRePrintRc::FindForChange() {
    if (Settings.ReceiptColumn == 40) {
        ExecProcess(TRole::Preview, true);
        // The sale is noted before it is shown, so this can be true even if showing it failed.
        return m_found.has_value();
    }
    m_found.reset();
    // The returned sale is not needed here; the result is read from m_found, which stays empty if
    // the lookup throws.
    ui::RunReportingFailures([this] { FindChosenSale(); });
    return m_found.has_value();
}

std::optional<screen::TReprintSale> TfrmRePrintRc::FindChosenSale() {
    // Cleared before the lookup, so that neither a miss nor an exception leaves the previous sale
    // for a change to act on.
    m_found.reset();
    auto sale = screen::FindSaleByReceipt(screen::ReprintSourceAlias(Source()), Store(), CtrNo(), dblcRcpt->text());
    if (!sale) {
        ui::MessageBox(kNotFound, ui::MsgType::Information);
        return sale;
    }
    // Store and counter are taken from the sale that was found, and the source is kept with them,
    // so the later steps do not depend on the combo.
    m_found =
        TFoundSale{Source(), sale->Store, sale->CtrNo, QString::number(sale->TransNo), QString::number(sale->RcptNo)};
    return sale;
}

void TfrmRePrintRc::CustGstChange() {
    // Ctrl+1 is the button's key: where the button does not show, neither
    // does the change.
    if (PanelCustAddr->isHidden()) return;
    if (!FindForChange()) return;
    // A copy, because every further lookup resets m_found.
    const TFoundSale found = *m_found;
    ui::RunReportingFailures([&] {
        // Has to come before the change opens, as the change reads the work file.
        SaveMemo();
        m_actions.OpenCustomerChange(this, found);
    });
    // Runs whether the change was made, given up or failed, so the form shows the sale as it now
    // stands.
    ExecProcess(TRole::Preview, true);
}

void TfrmRePrintRc::ChgPaymentDetail() {
    if (!FindForChange()) return;
    const TFoundSale found = *m_found;
    // The change checks its right and the sale's payments itself.
    ui::RunReportingFailures([&] {
        SaveMemo();
        m_actions.OpenPaymentChange(this, found, PaymentChangeAuthorisedBy);
    });
    // Only the 40-column text is refreshed in the form; in 80 columns the same call would start
    // the page output again.
    if (Settings.ReceiptColumn == 40) ExecProcess(TRole::Preview, true);
}
