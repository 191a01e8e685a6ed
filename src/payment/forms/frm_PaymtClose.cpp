// The tender screen's layout and the wiring of its keys to TPaymentScreen.
#include "payment/forms/frm_PaymtClose.h"

#include "devices/CashDrawer.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "payment/ChangeInTwoCurrencies.h"
#include "payment/CrmExchange.h"
#include "payment/OutsidePayment.h"
#include "payment/TenderActions.h"
#include "payment/forms/frm_CardSwipe.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "payment/CrmChoice.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "shell/forms/dlg_ProgressLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFrame *Panel(QWidget *parent, const char *name) {
    auto *f = new QFrame(parent);
    f->setObjectName(S(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(S(name));
    // A click on a key leaves the focus where it was, on the payment list or in a remark box, so
    // the keyboard keeps working there after a touch on the pad.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The captions of the totals that the settings can name; the one for the subtotal is fixed in
// Build. A tax without a label in the settings gets an empty caption, while the discount falls
// back to "Subtotal Disc".
struct TotalCaptions {
    QString Discount, Tax1, Tax2;
};

// The totals' captions as the till's settings name them.
TotalCaptions ReadTotalCaptions() {
    // The tax captions are the setup's labels, with the labels' defaults.
    return {KelvString(S("FRONT POS SETTING"), S("TENDER DISCOUNT"), S("Subtotal Disc")),
            KelvString(S("TAX"), S("TAX 1"), QString()), KelvString(S("TAX"), S("TAX 2"), QString())};
}

} // namespace

// ---------------------------------------------------------------- devices and programs

std::optional<payment::TCardRead> TPaymentFormDevices::SwipeCreditCard() { return ::SwipeCreditCard(); }

void TPaymentFormDevices::PoleDisplay(const QString &text) { devices::ShowCustomerDisplay(text, false); }

void TPaymentFormDevices::CustomerDisplay(const QString &caption, double amount) {
    m_salesScreen.CustomerDisplay(caption, amount);
}

void TPaymentFormDevices::PrintSaleReceipt() { m_sale.PrintSaleReceipt(QString()); }

void TPaymentFormDevices::KickDrawer() { devices::KickCashDrawer(); }

bool TPaymentFormDevices::PrintSlip(const QStringList &lines, const QString &file, const payment::TSlipPrinting &how) {
    // On a page the slip is printed from its lines and reported as printed without a result to
    // look at. Otherwise the text file is printed, the lines are not used, and the answer is the
    // printer routine's.
    if (how.OnPage) {
        devices::TextPrinterWindows().PrintReceiptOnPage(lines);
        return true;
    }
    return devices::PrintTextReceipt(false, file, !how.OnLine, true, how.AskFirst, QString(), true, true, true, true,
                                     false, 0);
}

void TPaymentFormPrograms::ShowProgress(const QString &text) {
    m_form.ShowProgress(text);
    // Lets the window paint the new text while the calling step still holds the thread. Clicks and
    // keys are held back meanwhile, since one of them could start another step in the middle of
    // this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPaymentFormPrograms::ShowMessage(const QString &text) { ui::ShowError(text); }

QString TPaymentFormPrograms::MerchantId() { return m_form.Links.MerchantId; }

QString TPaymentFormPrograms::TerminalId() { return m_form.Links.TerminalId; }

std::optional<bool> TPaymentFormPrograms::RunEPayment() {
    // The settings are read afresh for each payment, and this object goes along as the callback,
    // so progress, messages and the merchant and terminal numbers come back through the methods
    // above.
    return payment::RunEPayment(m_form.Screen(), payment::TOutsidePaymentSettings::Read(), *this);
}

std::optional<bool> TPaymentFormPrograms::RunCardTerminal() {
    return payment::RunCardTerminal(m_form.Screen(), payment::TOutsidePaymentSettings::Read(), *this);
}

void TPaymentFormPrograms::ReportSaleToCrm() {
    // The program the cashier chose for this sale, else the one the
    // settings name.
    TdmKELV &sale = m_form.Screen().Sale();
    const QString chosen = sale.CrmChosenPath;
    payment::ReportSaleToCrm(
        sale, chosen.isEmpty() ? payment::CrmProgramPath(sale.Settings, SysSettings().Paths.AppPath) : chosen);
}

void TPaymentFormPrograms::CalcCustomerBalance() {
    // Without the customer module loaded the step is skipped, and the sale goes on.
    if (dmFCustomer) dmFCustomer->CalcCustomerBalance();
}

// ---------------------------------------------------------------- the form

TfrmPaymtClose::TfrmPaymtClose(QWidget *parent, TdmKELV &sale, ITenderSalesScreen &salesScreen, bool touch)
    : QDialog(parent), m_sale(sale), m_salesScreen(salesScreen), m_touch(touch),
      m_screen(sale, payment::TPaymentViews{this, &m_devices, &m_programs}) {
    setObjectName(S("frmPaymtClose"));
    setWindowTitle(S("Payment"));
    // Comes before Build, which gives the grid's amount columns the AmountPicture the screen holds
    // at that moment.
    m_screen.ReadSettings();
    m_conclusion.Settings = payment::TConclusionSettings::Read();
    // The receipt header's alignment is fixed when this screen is made.
    if (SysSettings().Paths.KelvIniFile) {
        m_sale.ReceiptHeaderAlignment = KelvInt(S("RECEIPT SETTING"), S("HEADER ALIGNMENT"), 0);
        // The currencies of the multi-currency tender and its change.
        const payment::TTwoCurrencySettings two =
            payment::ReadTwoCurrencySettings(*SysSettings().Paths.KelvIniFile, nullptr);
        // Copied into the sale, where the tender's steps find them. With no KelvIniFile the sale
        // keeps the values it had. The setup file is not passed here; ShowTwoCurrencyChange reads
        // the settings again together with it.
        m_sale.DefaultMultiCurrency = two.DefaultMultiCurrency;
        m_sale.BalanceChangeCurrency = two.BalanceChangeCurrency;
        m_sale.MinimumChangeAmt = two.MinimumChangeAmt;
        m_sale.BalanceChangeRoundTo = two.BalanceChangeRoundTo;
    }
    Build();
    BuildActions();
}

void TfrmPaymtClose::ShowProgress(const QString &text) {
    // An empty text is the signal that the work is over and the progress log can go.
    if (text.isEmpty())
        CloseProgressLog();
    else
        ShowProgressLog(text, false, lbPayment); // the cashier still reads the payment types
}

void TfrmPaymtClose::ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

QString TfrmPaymtClose::ShowTwoCurrencyChange(Currency change) {
    std::unique_ptr<TIniFile> setup;
    // The setup file is optional: without SysUtil or a path in it, the reader below is given null
    // and works from the till's settings alone. Without those either, the defaults of the struct
    // are used.
    if (SysUtil && !SysUtil->SetupIni.isEmpty()) setup = std::make_unique<TIniFile>(SysUtil->SetupIni);
    payment::TTwoCurrencySettings settings =
        SysSettings().Paths.KelvIniFile
            ? payment::ReadTwoCurrencySettings(*SysSettings().Paths.KelvIniFile, setup.get())
            : payment::TTwoCurrencySettings{};
    // These three replace whatever was read from the files: the rate is the one the sale holds,
    // and the pole width and amount picture are the ones this screen shows its other amounts with.
    settings.BalanceChangeRate = m_sale.BalanceChangeRate;
    settings.PoleWidth = m_conclusion.Settings.PoleWidth;
    settings.AmountPicture = m_screen.AmountPicture;
    return payment::ShowChangeInTwoCurrencies(payment::SplitChange(change, settings), m_devices,
                                              [](const QString &line) {
                                                  if (dmFBackEnd) dmFBackEnd->WriteTovLog(line);
                                              });
}

TfrmPaymtClose::~TfrmPaymtClose() {
    // The payment rows belong to the sale, which this form only refers to. The model lets go of
    // them here, before it is destroyed along with the form's other children.
    if (m_gridModel) m_gridModel->SetDataSet(nullptr);
}

void TfrmPaymtClose::Build() {
    // Three bands from top to bottom: the amounts, then the payment list with detail and keypad,
    // then the function bar. The keys of both layouts are made in either case and m_touch decides
    // which are shown, so the handlers can use any of these pointers without a check.
    auto *root = new QVBoxLayout(this);

    // Amount tendered and balance.
    auto *top = new QHBoxLayout;
    Label4 = new QLabel(S("TOTAL"), this);
    DBEdAmt = new QLineEdit(this);
    DBEdAmt->setObjectName(S("DBEdAmt"));
    DBEdAmt->setReadOnly(true);
    DBEdAmt->setAlignment(Qt::AlignRight);
    QFont big = DBEdAmt->font();
    big.setPointSize(28);
    big.setBold(true);
    DBEdAmt->setFont(big);
    DBEdAmt->setStyleSheet(S("color: yellow; background: black;"));
    lblBalance = new QLabel(S("CHANGE"), this);
    DBEdBalance = new QLineEdit(this);
    DBEdBalance->setObjectName(S("DBEdBalance"));
    DBEdBalance->setReadOnly(true);
    DBEdBalance->setAlignment(Qt::AlignRight);
    DBEdBalance->setFocusPolicy(Qt::NoFocus);
    // The amount in the currency picked for the tender, in the amount's
    // place while the multi-currency change is on.
    DBEdit_MultiCurChange = new QLineEdit(this);
    DBEdit_MultiCurChange->setObjectName(S("DBEdit_MultiCurChange"));
    DBEdit_MultiCurChange->setReadOnly(true);
    DBEdit_MultiCurChange->setAlignment(Qt::AlignRight);
    DBEdit_MultiCurChange->setFont(big);
    DBEdit_MultiCurChange->setStyleSheet(DBEdAmt->styleSheet());
    DBEdit_MultiCurChange->hide();
    lblMultiCurNote = new QLabel(this);
    lblMultiCurNote->setObjectName(S("lblMultiCurNote"));
    lblMultiCurNote->setStyleSheet(S("color: red;"));
    lblMultiCurNote->hide();
    top->addWidget(Label4);
    top->addWidget(DBEdAmt, 3);
    // Has the same stretch as the amount box, because the two share one place:
    // ShowMultiCurrencyEntry hides the one and shows the other, and ShowForSale swaps them back.
    top->addWidget(DBEdit_MultiCurChange, 3);
    top->addWidget(lblMultiCurNote);
    top->addWidget(lblBalance);
    top->addWidget(DBEdBalance, 1);
    root->addLayout(top);

    // Payment types, rows and remarks, keypad.
    auto *middle = new QHBoxLayout;
    lbPayment = new QListWidget(this);
    lbPayment->setObjectName(S("lbPayment"));
    QFont listFont = lbPayment->font();
    listFont.setPointSize(16);
    lbPayment->setFont(listFont);
    // The touch layout's keys take the width of the middle: there the
    // detail goes under the list, so that both keep a readable width.
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(lbPayment, 2);
    if (m_touch)
        middle->addLayout(listColumn, 2);
    else
        middle->addWidget(lbPayment, 2);

    auto *detail = new QVBoxLayout;
    Label5 = new QLabel(S("Detail"), this);
    Label5->setObjectName(S("Label5"));
    detail->addWidget(Label5);
    TeDBGrid1 = new QTableView(this);
    TeDBGrid1->setObjectName(S("TeDBGrid1"));
    TeDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TeDBGrid1->setFocusPolicy(Qt::NoFocus);
    TeDBGrid1->verticalHeader()->hide();
    m_gridModel = new TDataSetModel(this);
    m_gridModel->SetColumns({{S("PYMT_PAYBYCODEDESC"), S("Payment"), 20},
                             {S("PYMT_PAYAMT"), S("Amount"), 12},
                             {S("PYMT_ROUND_ADJ"), S("Rounding"), 10}});
    for (const char *amount : {"PYMT_PAYAMT", "PYMT_ROUND_ADJ"})
        m_gridModel->SetColumnPicture(S(amount), m_screen.AmountPicture);
    // The grid reads the sale's payment rows directly and holds no copy; the destructor has to
    // undo this link.
    m_gridModel->SetDataSet(&m_sale.tblsPymt);
    TeDBGrid1->setModel(m_gridModel);
    detail->addWidget(TeDBGrid1, 1);
    tsRemark = Panel(this, "tsRemark");
    auto *remarks = new QGridLayout(tsRemark);
    for (int i = 0; i < 3; ++i) {
        dbtRemark[i] = new QLabel(QStringLiteral("Remark %1").arg(i + 1), tsRemark);
        dbePymtRemark[i] = new QLineEdit(tsRemark);
        dbePymtRemark[i]->setObjectName(QStringLiteral("dbePymtRemark%1").arg(i + 1));
        dbePymtRemark[i]->setMaxLength(40);
        // Enter and Escape in a remark box go to the form's eventFilter; other keys stay with the
        // box as typing.
        dbePymtRemark[i]->installEventFilter(this);
        remarks->addWidget(dbtRemark[i], i, 0);
        remarks->addWidget(dbePymtRemark[i], i, 1);
        const QString field = QStringLiteral("PYMT_REMARK%1").arg(i + 1);
        // textEdited reports the cashier's typing but not setText, so the texts ShowState puts
        // into the boxes are not written back to the payment row.
        connect(dbePymtRemark[i], &QLineEdit::textEdited, this, [this, field](const QString &text) {
            Guarded([&] {
                TDataSet &p = m_sale.tblsPymt;
                // A row that is being added or changed already takes the text as it is; one that
                // is merely browsed must be put into edit first.
                if (p.State() == TDataSetState::dsBrowse) p.Edit();
                p.FieldByName(field)->SetAsString(text);
            });
        });
    }
    detail->addWidget(tsRemark);
    // While the remarks take the grid's place they stay under their heading
    // and the totals at the foot.
    detail->addStretch();
    // The totals: each caption with its value on its right, on one line,
    // whatever height the detail above them leaves.
    auto *totals = new QGridLayout;
    totals->setColumnStretch(1, 1);
    // Adds one line of the totals and hands both labels back through the reference parameters, so
    // the form's members are set here. The values stay empty until ShowState fills them from the
    // sale.
    auto total = [this, totals](int row, const char *name, const QString &caption, const char *valueName,
                                QLabel *&captionLabel, QLabel *&value) {
        captionLabel = new QLabel(caption, this);
        captionLabel->setObjectName(S(name));
        captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        totals->addWidget(captionLabel, row, 0);
        value = new QLabel(this);
        value->setObjectName(S(valueName));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(value, row, 1);
    };
    const TotalCaptions captions = ReadTotalCaptions();
    total(0, "LMDLabel1", S("Subtotal Sales"), "LMDDBLabel1", LMDLabel1, LMDDBLabel1);
    total(1, "LMDLabel15", captions.Discount, "LMDDBLabel8", LMDLabel15, LMDDBLabel8);
    total(2, "LMDLabel2", captions.Tax1, "LMDDBLabel2", LMDLabel2, LMDDBLabel2);
    total(3, "LMDLabel3", captions.Tax2, "LMDDBLabel3", LMDLabel3, LMDDBLabel3);
    detail->addLayout(totals);
    if (m_touch)
        listColumn->addLayout(detail, 3);
    else
        middle->addLayout(detail, 3);

    panelTS_FuncB = Panel(this, "panelTS_FuncB");
    auto *pad = new QGridLayout(panelTS_FuncB);
    // Laid out three to a row in this order: "00" has index 10 and lands in row 3, column 1, and
    // CLR with index 12 starts row 4. Row 5 below is for Cancel and PAID, so more than three
    // further keys would run into them.
    const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "00", ".", "CLR"};
    int n = 0;
    for (const char *k : keys) {
        // The pad's keys share one object name; KeypadKey tells them apart by their caption.
        QPushButton *b = Button(panelTS_FuncB, "keypad", S(k));
        b->setMinimumSize(56, 48);
        pad->addWidget(b, n / 3, n % 3);
        ++n;
        m_keypad << b;
        const QString key = S(k);
        connect(b, &QPushButton::clicked, this, [this, key] {
            // CLR goes in as a Backspace, so it passes the same checks as the keyboard and does
            // whatever DeleteKey does. It is not a separate way to empty the amount.
            if (key == QLatin1String("CLR")) {
                bool handled = false;
                KeyOnList(Qt::Key_Backspace, QString(), handled);
            } else {
                // "00" is entered as two presses of 0, each of which the amount may take or refuse
                // on its own.
                for (QChar c : key) AmountKey(c);
            }
        });
    }
    panel_TS_KeyMap_P_98 = Button(panelTS_FuncB, "panel_TS_KeyMap_P_98", S("Cancel"));
    panel_TS_KeyMap_P_99 = Button(panelTS_FuncB, "panel_TS_KeyMap_P_99", S("PAID"));
    pad->addWidget(panel_TS_KeyMap_P_98, 5, 0, 1, 1);
    pad->addWidget(panel_TS_KeyMap_P_99, 5, 1, 1, 2);
    connect(panel_TS_KeyMap_P_98, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(panel_TS_KeyMap_P_99, &QPushButton::clicked, this, [this] { ConcludeClick(); });
    // PAID is more than a button on the touch layout: ConcludeClick hides it while a conclusion
    // runs, and KeysOpen reads its visibility as the sign that entry is allowed.
    panel_TS_KeyMap_P_98->setVisible(m_touch);
    panel_TS_KeyMap_P_99->setVisible(m_touch);
    middle->addWidget(panelTS_FuncB, 2);
    root->addLayout(middle, 1);

    // Function bar of the keyboard layout.
    Panel4 = Panel(this, "Panel4");
    auto *bar = new QHBoxLayout(Panel4);
    TButton1 = Button(Panel4, "TButton1", S("Confirm"));
    TButton2 = Button(Panel4, "TButton2", S("Cancel\nESC"));
    bbtnOk = Button(Panel4, "bbtnOk", S("CONCLUDE"));
    BBtnConclude = Button(Panel4, "BBtnConclude", S("Conclude"));
    // Hidden, but its enabled state matters: on the keyboard layout ConcludeClick switches it off
    // as the lock for a running conclusion, and the list's handlers below check it before they
    // act.
    BBtnConclude->hide();
    bar->addWidget(TButton1);
    bar->addWidget(TButton2);
    bar->addStretch(1);
    btnClose = Button(Panel4, "btnClose", S("Close"));
    bar->addWidget(btnClose);
    bar->addWidget(bbtnOk);
    connect(TButton1, &QPushButton::clicked, this, [this] { ConcludeClick(); });
    connect(bbtnOk, &QPushButton::clicked, this, [this] { ConcludeClick(); });
    connect(TButton2, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    Panel4->setVisible(!m_touch);
    root->addWidget(Panel4);

    // The list's keys are looked at first by the form. Left to itself the list would answer a
    // typed character by jumping to an entry that begins with it.
    lbPayment->installEventFilter(this);
    connect(lbPayment, &QListWidget::currentRowChanged, this, [this](int row) {
        // Nothing to do when the highlight merely follows the screen's own choice, or when the row
        // is -1 because the list has no current entry.
        if (row == m_screen.Selected() || row < 0) return;
        if (!BBtnConclude->isEnabled()) return;
        // Guarded ends with ShowState, which puts the highlight back on the type the screen really
        // holds, also when Select refused the row or the first type was taken instead.
        Guarded([&] {
            m_screen.Select(row);
            // With a foreign currency picked only the first type is taken.
            if (!m_screen.ListHighlightMoved()) m_screen.Select(0);
        });
    });
    // A double click checks the payment type and, if it passes, moves to the first remark the type
    // shows. Without a remark the focus stays on the list.
    connect(lbPayment, &QListWidget::itemDoubleClicked, this, [this] {
        if (!BBtnConclude->isEnabled() || !m_screen.PaymentReady) return;
        Guarded([&] {
            if (!m_screen.ValidatePayType(true)) return;
            for (int i = 0; i < 3; ++i)
                if (m_screen.RemarkVisible[i]) {
                    dbePymtRemark[i]->setFocus();
                    break;
                }
        });
        ShowState();
    });
    resize(KelvInt(S("FRONT POS SETTING"), S("SCREEN_RESOLUTION_WIDTH"), 1024),
           KelvInt(S("FRONT POS SETTING"), S("SCREEN_RESOLUTION_HEIGHT"), 768));
}

void TfrmPaymtClose::FocusList() { lbPayment->setFocus(); }

void TfrmPaymtClose::AmountChanged() { ShowFigures(); }

// The amount and the balance, as the screen holds them now.
void TfrmPaymtClose::ShowFigures() {
    DBEdAmt->setText(m_screen.AmountText);
    // While the sales table is closed the box keeps its last figure.
    if (m_sale.tblSales.Active()) DBEdBalance->setText(m_screen.BalanceText());
}

void TfrmPaymtClose::ShowRemarkFields(bool r1, bool r2, bool r3) {
    const bool on[3] = {r1, r2, r3};
    for (int i = 0; i < 3; ++i) {
        dbePymtRemark[i]->setVisible(on[i]);
        dbtRemark[i]->setText(m_screen.RemarkCaption[i]);
        dbtRemark[i]->setVisible(on[i]);
    }
    // With no remark in use the whole panel goes, not just its lines, so that no empty frame is
    // left in the detail column.
    tsRemark->setVisible(r1 || r2 || r3);
}

void TfrmPaymtClose::SetDetailCaption(const QString &text) { Label5->setText(text); }

void TfrmPaymtClose::ShowMultiCurrencyEntry(const QString &caption) {
    // Lasts beyond this entry: ShowForSale puts the TOTAL caption and the normal amount box back
    // when the screen is next opened.
    Label4->setText(caption);
    DBEdAmt->hide();
    DBEdit_MultiCurChange->show();
}

void TfrmPaymtClose::ShowMemoText(const QString &memo) { DBEdit_MultiCurChange->setText(memo); }

void TfrmPaymtClose::ShowConvertText(const QString &, const QString &message) {
    lblMultiCurNote->setText(message);
    // An empty message is how the caller takes the note away. The converted amount in the first
    // parameter is not shown.
    lblMultiCurNote->setVisible(!message.isEmpty());
}

void TfrmPaymtClose::ShowGrid(bool on) { TeDBGrid1->setVisible(on); }

void TfrmPaymtClose::ShowPaymentGrid() { TeDBGrid1->setVisible(true); }

// The amount due on the pole and on the sales screen's display.
void TfrmPaymtClose::ShowTotalDue(const QString &amountText) {
    // The sign is dropped, so a refund of -12.50 is shown as 12.5 in the amount picture. Text that
    // cannot be read as an amount counts as zero.
    const double due =
        std::abs(payment::ParseScreenAmount(amountText, m_screen.AmountDecimals).value_or(Currency()).ToDouble());
    const QString a = FormatFloat(m_screen.AmountPicture, due);
    // The pole gets finished text fitted to its width, while the sales screen's display gets the
    // number and does its own formatting.
    m_devices.PoleDisplay(S("Total Due\r\n") + payment::LabelledAmount(QString(), a, m_conclusion.Settings.PoleWidth));
    m_devices.CustomerDisplay(S("Total Due"), due);
}

void TfrmPaymtClose::SetDepositEnabled(bool on) {
    if (QAction *deposit = Action(S("acPymtDeposit"))) deposit->setEnabled(on);
}

// Only marked here: the guarded step that asked closes the screen once it has
// returned. Not a zero-time timer: the text printer lets window messages run
// while a suspend prints its receipt, and a timer would leave the screen as
// Escape there, in the middle of the suspend, before the suspend closes it.
void TfrmPaymtClose::CloseScreen() { m_closeAsked = true; }

QPushButton *TfrmPaymtClose::KeypadKey(const QString &text) const {
    for (QPushButton *b : m_keypad)
        if (b->text() == text) return b;
    // Null when the pad has no key with this caption, so the caller has to check.
    return nullptr;
}

// Runs one step of the screen, has a failure reported to the cashier and then shows the new state.
// Control comes back to the caller after a failure too, so callers that need the outcome set a
// variable inside the step and start it with the value for failure, as ready, result and closed
// do.
void TfrmPaymtClose::Guarded(const std::function<void()> &run) {
    // Steps can be nested. With a second step inside the first the count goes to 2, and a close
    // asked for in the inner one waits until the count is back at 0, so the outer step does not
    // lose its screen halfway.
    ++m_guardDepth;
    ui::RunReportingFailures(run);
    --m_guardDepth;
    ShowState();
    // A close the sale module asked for during the step: the screen leaves
    // as Escape leaves it once the outermost step has returned.
    if (m_guardDepth == 0 && m_closeAsked) {
        // Cleared whether or not it can be followed: a request that comes while the screen is not
        // up, or is already leaving, is dropped and does not wait for a later step.
        m_closeAsked = false;
        if (isVisible() && !m_closing) btnCloseClick();
    }
}

// Prepares the screen for the sale in hand, asks the prompts that come before the tender and then
// runs the dialog. The result is Accepted when the sale was concluded; a failed preparation, a
// refused prompt and leaving the screen all give Rejected.
int TfrmPaymtClose::ShowForSale() {
    int result = QDialog::Rejected;
    bool ready = false;
    m_closing = false;
    m_closeAsked = false;
    Guarded([&] {
        // Filling the list moves its current row, and the handler in Build would take each move
        // for the cashier choosing a payment type.
        lbPayment->blockSignals(true);
        lbPayment->clear();
        // The types are loaded while the screen holds none; otherwise the list is filled again
        // from the ones it already has.
        if (m_screen.Items().empty())
            m_screen.LoadPaymentTypes(m_sale.tblSales.FieldByName(S("SALES_STORE"))->AsString());
        for (const auto &it : m_screen.Items()) lbPayment->addItem(it.Caption);
        lbPayment->blockSignals(false);
        m_screen.EscapePressed = 0;
        m_screen.AppendNextSale = true;
        // The drawer opens for payments already taken that open it, and for
        // the ones taken now.
        TDataSet &h = m_sale.tblSales;
        m_screen.DrawerToOpen = m_sale.SaleOpensDrawer(h.FieldByName(S("SALES_STORE"))->AsString(),
                                                       h.FieldByName(S("SALES_CTRNO"))->AsString(),
                                                       h.FieldByName(S("SALES_TRANSNO"))->AsInteger());
        // The card terminal is in use while its program is in place.
        const bool terminal = payment::TOutsidePaymentSettings::Read().CardTerminalAttached();
        m_screen.Validation.EdcTerminal = terminal;
        m_conclusion.Settings.CardTerminalChecked = terminal;
        Links.EdcTerminalChecked = terminal;
        TButton7->setVisible(payment::FunctionBarFor(terminal, m_useEdc).Edc);
        m_screen.PreparePayment();
        BBtnConclude->setEnabled(true);
        // Set once PreparePayment has got through: Enter on the list and the double click do
        // nothing without it.
        m_screen.PaymentReady = true;
        ready = true;
    });
    // The failure has already been reported by Guarded, so the dialog is simply not opened.
    if (!ready) return QDialog::Rejected;
    ShowState();
    lbPayment->setFocus();
    // The currency the customer pays in, when change goes in two.
    DBEdAmt->show();
    DBEdit_MultiCurChange->hide();
    Label4->setText(S("TOTAL"));
    if (m_sale.Settings.MultiCurrencyChange) {
        m_sale.DisplayCaption = S("Total Due");
        PickMultiCurrency();
    }
    // The customer's address or information, when the sale asks for it; a
    // refused entry in BIR mode leaves the screen at once.
    m_screen.EscapePressed = 0;
    CustomerPrompts();
    if (m_screen.EscapePressed != 0) {
        // Goes through done although the dialog has not run yet, because that is where the
        // screen's CloseScreen deals with the payments already stored.
        done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    result = exec();
    // The change text was made by the conclusion; handing it over after exec means the sales
    // screen shows it once the tender has gone.
    if (result == QDialog::Accepted) m_salesScreen.SaleConcluded(m_conclusion.ChangeDisplayText);
    return result;
}

// Brings the widgets in line with the payment screen and the sale's tables. Guarded calls it after
// each step, so a handler changes the data and leaves the display to this method; a value set on a
// widget alone is overwritten by the next step.
void TfrmPaymtClose::ShowState() {
    // Without the block, setCurrentRow would run the list's handler and treat the refresh as a new
    // choice.
    lbPayment->blockSignals(true);
    lbPayment->setCurrentRow(m_screen.Selected());
    lbPayment->blockSignals(false);
    ShowFigures();
    TDataSet &h = m_sale.tblSales;
    if (h.Active()) {
        // The totals have a picture of their own with two decimals, not the AmountPicture of the
        // tender: 1234.5 reads 1,234.50.
        auto amount = [&h](const char *f) { return FormatFloat(S("#,##0.00"), h.FieldByName(S(f))->AsFloat()); };
        LMDDBLabel1->setText(amount("SALES_GROSS"));
        LMDDBLabel8->setText(amount("AllTotalDIsc"));
        LMDDBLabel2->setText(amount("SALES_TAX1"));
        LMDDBLabel3->setText(amount("SALES_TAX2"));
    }
    TDataSet &p = m_sale.tblsPymt;
    for (int i = 0; i < 3; ++i) {
        const bool on = m_screen.RemarkVisible[i];
        dbePymtRemark[i]->setVisible(on);
        dbtRemark[i]->setText(m_screen.RemarkCaption[i]);
        dbtRemark[i]->setVisible(on);
        // The box being typed in is left alone. Each letter runs a guarded step and so comes back
        // here, and setting the text again would throw the cursor to the end of the line.
        if (p.Active() && !dbePymtRemark[i]->hasFocus())
            dbePymtRemark[i]->setText(p.FieldByName(QStringLiteral("PYMT_REMARK%1").arg(i + 1))->AsString());
    }
    tsRemark->setVisible(m_screen.RemarkVisible[0] || m_screen.RemarkVisible[1] || m_screen.RemarkVisible[2]);
    if (m_gridModel) m_gridModel->ReloadPending();
}

// ---------------------------------------------------------------- keys

bool TfrmPaymtClose::KeysOpen() const {
    // On the touch layout a missing PAID key means a conclusion is running, so the amount takes no
    // keys from the pad or the keyboard until it is back. The keyboard layout goes by EntryOpen
    // alone.
    if (m_touch && !(panel_TS_KeyMap_P_99->isVisible() && BBtnConclude->isEnabled())) return false;
    return m_screen.EntryOpen();
}

void TfrmPaymtClose::AmountKey(QChar key) {
    bool handled = false;
    // Turns the character into the key code the keyboard would send: '7' becomes Key_0 + 7, which
    // is Key_7. Made for digits and the point; digitValue is -1 for other characters and gives no
    // useful code.
    KeyOnList(key == QLatin1Char('.') ? int(Qt::Key_Period) : int(Qt::Key_0) + key.digitValue(), QString(key), handled);
}

// The one way into the amount for the pad, the list's filter and keyPressEvent. handled tells the
// caller whether to stop the key here; it stays as it was when entry is closed, and the key then
// takes its normal course.
void TfrmPaymtClose::KeyOnList(int key, const QString &text, bool &handled) {
    if (!KeysOpen()) return;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        handled = true;
        Guarded([&] { m_screen.DeleteKey(); });
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        handled = true;
        EnterOnList();
        return;
    }
    // Digits and the point are the amount's; any other key the amount takes
    // is shown in it rather than moving the list.
    if (text.size() == 1 && text[0].isPrint() && !text[0].isSpace()) {
        bool taken = false;
        Guarded([&] { taken = m_screen.AmountKey(text[0]); });
        // A digit or point counts as handled even when the amount refuses it, for example because
        // no more decimals fit; passed on, it could move the list to a type whose name begins with
        // it.
        handled = taken || text[0].isDigit() || text[0] == QLatin1Char('.');
    }
}

void TfrmPaymtClose::EnterOnList() {
    if (!m_screen.PaymentReady) return;
    // Starts as Nothing, so a failed Enter moves the focus nowhere and concludes nothing.
    payment::TPaymentScreen::TAfterEnter next = payment::TPaymentScreen::TAfterEnter::Nothing;
    Guarded([&] { next = m_screen.Enter(); });
    using A = payment::TPaymentScreen::TAfterEnter;
    // The move comes after the guarded step on purpose: its ShowState has by then made the remarks
    // of the chosen type visible, and a hidden box cannot take the focus.
    switch (next) {
    case A::FocusRemark1:
        Label5->setText(S("Payment Remark"));
        dbePymtRemark[0]->setFocus();
        break;
    case A::FocusRemark2:
        Label5->setText(S("Payment Remark"));
        dbePymtRemark[1]->setFocus();
        break;
    case A::FocusRemark3:
        Label5->setText(S("Payment Remark"));
        tsRemark->show();
        dbePymtRemark[2]->setFocus();
        break;
    case A::Conclude: ConcludeClick(); break;
    case A::Nothing: break;
    }
}

void TfrmPaymtClose::RemarkEnter(int n) {
    // Enter moves on to the next remark shown, then concludes.
    for (int i = n + 1; i < 3; ++i)
        if (dbePymtRemark[i]->isVisible()) {
            dbePymtRemark[i]->setFocus();
            return;
        }
    if (bbtnOk->isEnabled())
        ConcludeClick();
    else
        btnClose->setFocus();
}

bool TfrmPaymtClose::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Caught ahead of the other keys and for each widget watched, because QDialog would answer
        // Escape by rejecting at once, without going through EscapeKey.
        if (k->key() == Qt::Key_Escape) {
            EscapeKey();
            return true;
        }
        if (watched == lbPayment) {
            bool handled = false;
            KeyOnList(k->key(), k->text(), handled);
            // A key not handled goes on to the list itself; an arrow changes its row there, and
            // the row handler in Build then selects the payment type.
            if (handled) return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == dbePymtRemark[i] && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                RemarkEnter(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the keys that no child widget used, so digits still reach the amount when the focus is
// somewhere other than the list.
void TfrmPaymtClose::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        EscapeKey();
        return;
    }
    bool handled = false;
    KeyOnList(event->key(), event->text(), handled);
    // A handled key must stop here: QDialog answers Enter by clicking its default button, which
    // would add a second action to the one just done.
    if (!handled) QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- conclude and close

void TfrmPaymtClose::ConcludeClick() {
    if (dmFBackEnd) dmFBackEnd->WriteTenderLog(S("PAYMENT: Conclude Click"));
    // One conclusion at a time: the key that started it is taken away.
    if (m_touch) {
        // PAID, Enter on the list and Enter in the last remark all lead here. If the key has
        // already been taken away, a conclusion is under way and this call ends without starting
        // another.
        if (!panel_TS_KeyMap_P_99->isVisible()) return;
        panel_TS_KeyMap_P_99->hide();
        panelTS_FuncB->setEnabled(false);
    } else {
        if (!BBtnConclude->isEnabled()) return;
        BBtnConclude->setEnabled(false);
    }
    using R = payment::TConclusion::TResult;
    // Stays NotRun when Run fails with an error, so a failure takes the same path as a refused
    // conclusion and the keys are given back.
    R result = R::NotRun;
    Guarded([&] { result = m_conclusion.Run(); });
    if (result == R::Completed) {
        accept();
        return;
    }
    // Whatever stopped it, the screen stays open for the next try.
    panelTS_FuncB->setEnabled(true);
    if (m_touch) panel_TS_KeyMap_P_99->show();
    BBtnConclude->setEnabled(true);
    ShowState();
}

void TfrmPaymtClose::btnCloseClick() {
    // Marks the way out as an Escape before reject leads into done and CloseScreen.
    m_screen.EscapePressed = 1;
    // Takes back what ShowForSale set at the opening, provided the payment had become ready by
    // then.
    if (m_screen.PaymentReady) m_screen.AppendNextSale = false;
    // A refund rung up at the tender goes back to a sale.
    if (m_conclusion.RefundAtTender) m_salesScreen.SwitchRefundMode();
    reject();
}

// accept, reject and the window's close button all end up here, which makes it the one place where
// the sale side is closed before the window. CloseScreen can refuse, and then the dialog stays
// open whatever result was asked for.
void TfrmPaymtClose::done(int result) {
    // The window is already leaving, so a second call must not close the payment screen twice.
    if (m_closing) return;
    // The screen leaves now: a close asked for before is done by this one.
    m_closeAsked = false;
    // Any way out but a conclusion is an Escape: the stored payments go.
    if (result != QDialog::Accepted) m_screen.EscapePressed = 1;
    bool closed = false;
    Guarded([&] { closed = m_screen.CloseScreen(m_conclusion); });
    if (!closed) return; // refused or failed: the screen and the sale stay
    // Set after CloseScreen has agreed and not before, so a refused close can be tried again.
    m_closing = true;
    QDialog::done(result);
}
