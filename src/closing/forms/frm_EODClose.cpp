#include "closing/forms/frm_EODClose.h"

#include "closing/StockEodFile.h"
#include "closing/forms/dlg_EOD80Col.h"
#include "closing/forms/dlg_SendEmail.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/forms/FormRoutines.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// The interfaces of the mall and airport files, in the order of their
// numbers ([POS_INTERFACE] INTERFACE_TO).
const char *const kInterfaces[] = {"None",           "gateway@klia2",    "Paradigm@mall",   "Capital@TheMines",
                                   "NU@Sentra",      "Bangsar@Shopping", "NU@Sentra@FTP",   "Ecm@CmaPOS",
                                   "Jpo@Tpproperty", "Quill@Shopping",   "MS@dynamics_ERP", "BLACKBOX"};

template <typename W>
W *Named(W *w, const char *name) {
    w->setObjectName(S(name));
    return w;
}

} // namespace

TfrmEODClose::TfrmEODClose(const TTillContext &till, const TDayEndRequest &request, QWidget *parent)
    : QDialog(parent), m_till(till) {
    setObjectName(S("frmEODClose"));
    setWindowTitle(S("EOD Closing"));
    // No close item on the frame: the screen closes through its buttons.
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    BuildForm();
    // The day end may report to the screen while it is made (outputs of an
    // earlier day end finished), so the widgets come first.
    m_dayEnd = std::make_unique<TDayEnd>(till, *this, request);
    ShowLabels();
}

TfrmEODClose::~TfrmEODClose() = default;

void TfrmEODClose::BuildForm() {
    auto label = [this](const char *name, const QString &text = QString()) {
        return Named(new QLabel(text, this), name);
    };
    auto button = [this](const char *name, const char *caption) {
        auto *b = Named(new QPushButton(S(caption), this), name);
        b->setAutoDefault(false);
        return b;
    };

    lblStore = label("lblStore");
    lblTerminal = label("lblTerminal");
    lblLocation = label("lblLocation");
    lblSuspendRec = label("lblSuspendRec", S("0"));
    lblCloseDate = label("lblCloseDate");
    QFont bold = lblCloseDate->font();
    bold.setBold(true);
    lblCloseDate->setFont(bold);
    dtpClosing = Named(new QDateEdit(this), "dtpClosing");
    dtpClosing->setCalendarPopup(true);
    dtpClosing->setDisplayFormat(S("dd/MM/yyyy"));
    LabelProc = label("LabelProc");
    lblFileName = label("lblFileName");
    LabelEPAYTRX = label("LabelEPAYTRX");
    LabelEPAYTRX->setFont(FixedPitchFont());

    pnlClosingOptions = MakeRaisedPanel(this, S("pnlClosingOptions"));
    cbStockEOD = Named(new QCheckBox(S("Stock EOD Closing"), pnlClosingOptions), "cbStockEOD");
    cbRunBackupData = Named(new QCheckBox(S("Run Backup Data"), pnlClosingOptions), "cbRunBackupData");
    auto *options = new QVBoxLayout(pnlClosingOptions);
    options->addWidget(cbStockEOD);
    options->addWidget(cbRunBackupData);
    pnlClosingOptions->setEnabled(false);
    // A disabled box opens no menu, so the item is there only while the
    // panel is usable.
    pmStockEOD = new QMenu(this);
    pmStockEOD->setObjectName(S("pmStockEOD"));
    ExecuteStockEOD1 = pmStockEOD->addAction(S("Execute Stock EOD"));
    ExecuteStockEOD1->setObjectName(S("ExecuteStockEOD1"));
    cbStockEOD->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cbStockEOD, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (cbStockEOD->isEnabled()) pmStockEOD->popup(cbStockEOD->mapToGlobal(at));
    });
    cbGavoLive = Named(new QCheckBox(this), "cbGavoLive");
    cbGavoLive->setVisible(false);
    // The day end takes the live data from the settings it read.
    cbGavoLive->setEnabled(false);
    cbPrintEDC = Named(new QCheckBox(S("EDC"), this), "cbPrintEDC");
    cbPrintEDC->setVisible(false);

    Panel_KLIA = MakeRaisedPanel(this, S("Panel_KLIA"));
    cbPOSInterface = Named(new QComboBox(Panel_KLIA), "cbPOSInterface");
    for (const char *item : kInterfaces) cbPOSInterface->addItem(S(item));
    // The day end sends with the settings it read; the edits show them.
    auto ftpEdit = [this](const char *name) {
        auto *e = Named(new QLineEdit(Panel_KLIA), name);
        e->setReadOnly(true);
        return e;
    };
    EditKlia = ftpEdit("EditKlia");
    EditFtpServer = ftpEdit("EditFtpServer");
    EditFtpUser = ftpEdit("EditFtpUser");
    EditFtpPwd = ftpEdit("EditFtpPwd");
    EditFtpPwd->setEchoMode(QLineEdit::Password);
    EditFtpUpload = ftpEdit("EditFtpUpload");
    auto *iface = new QGridLayout(Panel_KLIA);
    iface->addWidget(cbPOSInterface, 0, 0);
    iface->addWidget(EditKlia, 0, 1);
    int ftpRow = 1;
    for (auto [caption, edit] : {std::pair{"FTP Server", EditFtpServer}, std::pair{"User Name", EditFtpUser},
                                 std::pair{"Password", EditFtpPwd}, std::pair{"Upload Location", EditFtpUpload}}) {
        iface->addWidget(new QLabel(S(caption), Panel_KLIA), ftpRow, 0);
        iface->addWidget(edit, ftpRow++, 1);
    }
    Panel_KLIA->setVisible(false);

    dxButton1 = button("dxButton1", "OK");
    btnCancel = button("btnCancel", "Close");
    dxButton2 = button("dxButton2", "EOD Check");
    bbtnok = button("bbtnok", "OK");
    bbtnok->setVisible(false);
    btnPrint = button("btnPrint", "Print");
    btnPrint->setVisible(false);
    for (const char *name : {"Memo1", "Memo2"}) {
        auto *memo = Named(new QPlainTextEdit(this), name);
        memo->setReadOnly(true);
        memo->setFont(FixedPitchFont());
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVisible(false);
        (name[4] == '1' ? Memo1 : Memo2) = memo;
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(S("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);

    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char *caption, QWidget *value) {
        grid->addWidget(new QLabel(S(caption), this), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    addRow("Store", lblStore);
    addRow("Terminal", lblTerminal);
    addRow("Location", lblLocation);
    addRow("Suspended Receipt(s)", lblSuspendRec);
    addRow("Closing Date", dtpClosing);
    grid->addWidget(lblCloseDate, row++, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(pnlClosingOptions);
    left->addWidget(cbGavoLive);
    left->addWidget(cbPrintEDC);
    left->addWidget(Panel_KLIA);
    left->addWidget(LabelProc);
    left->addWidget(lblFileName);
    left->addWidget(LabelEPAYTRX);
    left->addStretch(1);

    // One above the other: each keeps its 40 columns whole beside the fields.
    auto *memos = new QVBoxLayout;
    memos->addWidget(Memo1);
    memos->addWidget(Memo2);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(memos, 1);

    auto *buttons = new QHBoxLayout;
    // OK first: it takes the focus when the screen shows.
    for (QPushButton *b : {dxButton1, dxButton2, btnPrint, bbtnok}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(buttons);
    setTabOrder(dxButton1, dxButton2);
    setTabOrder(dxButton2, btnCancel);

    auto run = [this](void (TfrmEODClose::*handler)()) {
        return [this, handler] { ui::RunReportingFailures([this, handler] { (this->*handler)(); }); };
    };
    connect(dxButton1, &QPushButton::clicked, this, run(&TfrmEODClose::OkClicked));
    connect(bbtnok, &QPushButton::clicked, this, run(&TfrmEODClose::OkClicked));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEODClose::reject);
    connect(dxButton2, &QPushButton::clicked, this, run(&TfrmEODClose::dxButton2Click));
    connect(btnPrint, &QPushButton::clicked, this, run(&TfrmEODClose::btnPrintClick));
    connect(dtpClosing, &QDateEdit::dateChanged, this, [this] { dtpClosingChange(); });
    connect(ExecuteStockEOD1, &QAction::triggered, this, run(&TfrmEODClose::ExecuteStockEOD1Click));
    connect(Timer1, &QTimer::timeout, this, run(&TfrmEODClose::Timer1Timer));
    dxButton1->installEventFilter(this);
}

void TfrmEODClose::ShowLabels() {
    const TDayEndLabels &labels = m_dayEnd->Labels();
    lblStore->setText(labels.store);
    lblTerminal->setText(labels.terminal);
    lblLocation->setText(labels.location);
    lblSuspendRec->setText(labels.suspendRecs.isEmpty() ? S("0") : labels.suspendRecs);
    const TDayEndSettings &settings = m_dayEnd->Settings();
    cbStockEOD->setChecked(m_dayEnd->StockEodClosing());
    cbRunBackupData->setChecked(settings.RunBackupData);
    cbGavoLive->setChecked(settings.GavoLive);
    cbGavoLive->setText(settings.GavoLiveDataFile);
    cbGavoLive->setVisible(settings.GavoLive);
    cbPrintEDC->setChecked(settings.PrintEdcDetail);
    cbPOSInterface->setCurrentIndex(
        settings.InterfaceTo >= 0 && settings.InterfaceTo < cbPOSInterface->count() ? settings.InterfaceTo : 0);
    // The list shows the others, but only the interface of the settings is
    // there to choose: the day end runs with that one.
    auto *items = qobject_cast<QStandardItemModel *>(cbPOSInterface->model());
    for (int i = 0; items && i < items->rowCount(); ++i)
        items->item(i)->setEnabled(i == cbPOSInterface->currentIndex());
    EditKlia->setText(KelvString(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), S("0000000000")));
    EditFtpServer->setText(settings.FtpServer);
    EditFtpUser->setText(settings.FtpUser);
    EditFtpPwd->setText(settings.FtpPassword);
    EditFtpUpload->setText(settings.FtpUploadLocation);
    Panel_KLIA->setVisible(cbPOSInterface->currentIndex() != 0);
}

// ---------------------------------------------------------------- showing

void TfrmEODClose::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
    // The OK button takes the first focus; that entry into the run is the
    // one the day end lets pass.
    dxButton1->setFocus(Qt::OtherFocusReason);
}

void TfrmEODClose::FormShow() {
    const TDayEndRequest &request = m_dayEnd->Request();
    {
        // The day end keeps the date the opener gave for an automatic run.
        const QSignalBlocker quiet(dtpClosing);
        dtpClosing->setDate(request.automatic ? m_dayEnd->CloseDate() : Clock::Today());
    }
    dtpClosingChange();
    if (request.automatic) Timer1->start();
}

void TfrmEODClose::Timer1Timer() {
    Timer1->stop();
    OkClicked();
}

void TfrmEODClose::FirstEntry() {
    if (m_firstEntryDone) return;
    m_firstEntryDone = true;
    bbtnokClick();
}

// A click (and the timer) always means the day end: when it comes before
// the first focus reached the button, that entry is made first.
void TfrmEODClose::OkClicked() {
    FirstEntry();
    bbtnokClick();
}

void TfrmEODClose::dtpClosingChange() {
    m_dayEnd->SetCloseDate(dtpClosing->date());
    lblCloseDate->setText(m_dayEnd->CloseDateLabel());
}

// The first focus OK gets, however it comes, is the entry the day end lets
// pass. After it, a focus that moves onto OK from another control of the
// screen (Tab, a shortcut) runs the day end as a click does. The screen
// getting the keyboard back (after a message box, from another window) is
// no move onto the button, and a mouse press is followed by its own click.
bool TfrmEODClose::eventFilter(QObject *watched, QEvent *event) {
    if (watched == dxButton1 && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool entered = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        if (!m_firstEntryDone) {
            FirstEntry();
        } else if (entered && !m_running) {
            // Out of the focus change first: the run shows message boxes.
            QTimer::singleShot(0, this, [this] {
                if (dxButton1->isEnabled() && dxButton1->hasFocus() && !m_running)
                    ui::RunReportingFailures([this] { bbtnokClick(); });
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the run

void TfrmEODClose::bbtnokClick() {
    if (m_dayEnd->IgnoreFirstEnter()) return;
    if (m_running) return;
    m_running = true;
    m_dayEnd->SetCloseDate(dtpClosing->date());
    m_dayEnd->SetStockEodClosing(cbStockEOD->isChecked());
    bool closed = false;
    try {
        closed = m_dayEnd->Run();
    } catch (...) {
        m_running = false;
        btnCancel->setEnabled(true);
        throw;
    }
    m_running = false;
    btnCancel->setEnabled(true);
    if (closed) done(QDialog::Accepted);
}

// ---------------------------------------------------------------- the view

void TfrmEODClose::ShowProgress(const QString &step) {
    LabelProc->setText(S("Processing ..."));
    lblFileName->setText(step);
    // Painted now: the run holds the screen until it ends.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmEODClose::SetEpayLine(const QString &line) { LabelEPAYTRX->setText(line); }

void TfrmEODClose::ShowHistory(const QStringList &closings, const QStringList &transactionDates) {
    Memo1->setPlainText(closings.join(QLatin1Char('\n')));
    Memo2->setPlainText(transactionDates.join(QLatin1Char('\n')));
    Memo1->setVisible(true);
    Memo2->setVisible(true);
    btnPrint->setVisible(true);
    dxButton1->setEnabled(false);
    dtpClosing->setVisible(false);
}

void TfrmEODClose::HideHistory() {
    Memo1->setVisible(false);
    Memo2->setVisible(false);
    btnPrint->setVisible(false);
    dxButton1->setEnabled(true);
    dtpClosing->setVisible(true);
}

bool TfrmEODClose::PrintClosingReport80(const QString &path) { return PrintReport80Told(path, false); }

bool TfrmEODClose::WriteClosingReportPdf(const QString &textFile, const QString &pdfFile) {
    try {
        ::WriteClosingReportPdf(textFile, pdfFile);
        return true;
    } catch (const EPosError &e) {
        ui::ShowError(S("The Z reading's PDF was not written.\n") + e.Message());
    } catch (const std::exception &e) {
        ui::ShowError(S("The Z reading's PDF was not written.\n") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TfrmEODClose::EnableButtons(const TDayEndControls &controls) {
    dxButton1->setEnabled(controls.run);
    bbtnok->setEnabled(controls.run);
    dxButton2->setEnabled(controls.history);
    btnCancel->setEnabled(controls.close);
    dtpClosing->setEnabled(controls.date);
}

void TfrmEODClose::dxButton2Click() { m_dayEnd->ToggleHistory(); }

void TfrmEODClose::ExecuteStockEOD1Click() {
    if (!cbStockEOD->isEnabled() || m_running) return;
    TStockEodFile(m_till, m_dayEnd->StoreCode(), *this).Run(dtpClosing->date(), true);
}

void TfrmEODClose::btnPrintClick() { m_dayEnd->PrintClosingHistory(Memo1->toPlainText().split(QLatin1Char('\n'))); }

// ---------------------------------------------------------------- closing

void TfrmEODClose::reject() {
    if (m_running) return;
    QDialog::reject();
}

void TfrmEODClose::closeEvent(QCloseEvent *event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

TMailOutResult TfrmEODClose::SendMailOutFiles(const TMailOutSettings &settings) {
    return TMailOutWindow().SendMailOutFiles(settings);
}
