#include "closing/forms/frm_EOSClose.h"

#include "closing/forms/EosDeclarationPanel.h"
#include "closing/forms/dlg_EOD80Col.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/forms/FormRoutines.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <vector>

namespace {

template <typename W>
W *Named(W *w, const char *name) {
    w->setObjectName(S(name));
    return w;
}

} // namespace

TfrmEOSClose::TfrmEOSClose(const TTillContext &till, QWidget *parent) : QDialog(parent) {
    setObjectName(S("frmEOSClose"));
    setWindowTitle(S("EOS Closing"));
    // No close item on the frame: the screen closes through its buttons.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    BuildForm();
    m_eos = std::make_unique<TEndOfShift>(till, *this);
    ShowSelection();
    BuildDeclaration();
    SetKeyboardOrder();
}

TfrmEOSClose::~TfrmEOSClose() = default;

void TfrmEOSClose::BuildForm() {
    auto label = [this](const char *name, const QString &text = QString()) {
        return Named(new QLabel(text, this), name);
    };
    // No button is the screen's default: an Enter in a field never runs the
    // end of shift. Enter presses the button that has the focus
    // (eventFilter).
    auto button = [this](const char *name, const char *caption) {
        auto *b = Named(new QPushButton(S(caption), this), name);
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    auto lineEdit = [this](const char *name) { return Named(new QLineEdit(this), name); };
    auto dateEdit = [this](const char *name) {
        auto *d = Named(new QDateEdit(this), name);
        d->setDisplayFormat(S("dd/MM/yyyy"));
        return d;
    };

    Panel2 = MakeRaisedPanel(this, S("Panel2"));
    {
        auto *title = new QVBoxLayout(Panel2);
        QLabel *head = MakeBoldLabel(Panel2, S("Label1"), S("[ EOS ]  POS End of Shift Closing"));
        QFont big = head->font();
        big.setPointSize(big.pointSize() + 4);
        head->setFont(big);
        title->addWidget(head);
        title->addWidget(Named(new QLabel(S("- End of Shift Processing will generate and print the local Terminal "
                                            "Transaction Sales ,"),
                                          Panel2),
                               "Label2"));
        title->addWidget(Named(
            new QLabel(S("Sales Detail, Payment, Miscellaneous and Customer Log Transaction."), Panel2), "Label3"));
    }

    dtpStr1 = dateEdit("dtpStr1");
    dtpStr1->setEnabled(false);
    dtpEnd1 = dateEdit("dtpEnd1");
    dblcStrStore1 = lineEdit("dblcStrStore1");
    dblcEndStore1 = lineEdit("dblcEndStore1");
    dblcStrWork1 = lineEdit("dblcStrWork1");
    dblcEndWork1 = lineEdit("dblcEndWork1");
    for (QLineEdit *fixed : {dblcStrStore1, dblcStrWork1}) fixed->setEnabled(false);

    DBLCShift = Named(new QComboBox(this), "DBLCShift");
    DBLCShift->setEditable(false);
    EditSC = lineEdit("EditSC");
    EditSC->setEchoMode(QLineEdit::Password);
    EditSC->setStyleSheet(S("lineedit-password-character: 42"));
    EditSC->installEventFilter(this);
    EditSC->setPlaceholderText(S("Staff Card"));
    dblcOperID = Named(new QComboBox(this), "dblcOperID");
    dblcOperID->setEditable(true);
    dblcOperID->setInsertPolicy(QComboBox::NoInsert);
    Combobox1 = Named(new QComboBox(this), "Combobox1");
    Combobox1->addItems({S("40 Column"), S("80 Column")});

    cbAllShift = Named(new QCheckBox(S("Select All"), this), "cbAllShift");
    cbAllShift->setChecked(false);
    cbAllOper = Named(new QCheckBox(S("Select All"), this), "cbAllOper");
    cbAllOper->setChecked(true);
    cbPrintEDC = Named(new QCheckBox(S("EDC"), this), "cbPrintEDC");
    CheckBox1 = Named(new QCheckBox(S("Kick Drawer"), this), "CheckBox1");
    CheckBox1->setChecked(true);

    dxButton1 = button("dxButton1", "OK");
    btnCancel = button("btnCancel", "Close");
    dxButton2 = button("dxButton2", "EOS Preview >>");
    dxButton3 = button("dxButton3", "Re-print");
    dxButton3->setEnabled(false);
    Image8 = button("Image8", "Keyboard");
    Image8->setFocusPolicy(Qt::NoFocus);

    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFont(FixedPitchFont());
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    LabelEPAYTRX = label("LabelEPAYTRX");
    LabelEPAYTRX->setFont(FixedPitchFont());
    // The run puts the e-pay line here (40 columns: the label, the count and
    // the amount); its room is kept from the start, so the screen does not
    // change its size under the cashier when the line comes.
    {
        const QFontMetrics fm(LabelEPAYTRX->font());
        LabelEPAYTRX->setMinimumSize(fm.horizontalAdvance(QString(40, QLatin1Char('0'))), fm.height());
    }
    LabelLogFileName = label("LabelLogFileName");
    LabelLogFileName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A home deep in the machine's folders takes a second line (broken
    // after a "/") rather than widening the screen or losing the name.
    LabelLogFileName->setWordWrap(true);

    Panel4 = MakeRaisedPanel(this, S("Panel4"));
    new QVBoxLayout(Panel4);

    auto *grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char *caption, QWidget *from, QWidget *to = nullptr, QCheckBox *all = nullptr,
                      QWidget *beside = nullptr) {
        grid->addWidget(new QLabel(S(caption), this), row, 0);
        if (beside) {
            auto *both = new QHBoxLayout;
            both->addWidget(from, 1);
            both->addWidget(beside, 2);
            grid->addLayout(both, row, 1);
        } else {
            grid->addWidget(from, row, 1);
        }
        if (to) {
            // The range's far end and its "Select All" are kept but never
            // shown: the screen closes its own counter's one shift.
            QLabel *toLabel = new QLabel(S("To"), this);
            toLabel->setVisible(false);
            to->setVisible(false);
            grid->addWidget(toLabel, row, 2);
            grid->addWidget(to, row, 3);
        }
        if (all) {
            all->setVisible(false);
            grid->addWidget(all, row, 4);
        }
        ++row;
    };
    addRow("Date", dtpStr1, dtpEnd1);
    addRow("Store ID", dblcStrStore1, dblcEndStore1);
    addRow("Terminal ID", dblcStrWork1, dblcEndWork1);
    addRow("Enter Shift", DBLCShift, nullptr, cbAllShift);
    // One operator, chosen by swiping the staff card or by the code.
    addRow("Operator ID", EditSC, nullptr, cbAllOper, dblcOperID);
    addRow("Print Format", Combobox1);
    grid->addWidget(CheckBox1, row++, 1);
    grid->addWidget(cbPrintEDC, row++, 1);
    cbPrintEDC->setVisible(false);
    grid->setColumnStretch(1, 1);

    auto *left = new QVBoxLayout;
    m_leftColumn = new QHBoxLayout;
    m_leftColumn->addLayout(grid, 1);
    left->addLayout(m_leftColumn);
    left->addWidget(LabelEPAYTRX);
    left->addWidget(Memo1, 1);
    Memo1->setVisible(false);
    left->addStretch(1);

    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(Panel4, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {dxButton1, dxButton2, dxButton3}) buttons->addWidget(b);
    dxButton2->setVisible(false);
    buttons->addStretch(1);
    buttons->addWidget(Image8);
    buttons->addWidget(btnCancel);

    auto *root = new QVBoxLayout(this);
    root->addWidget(Panel2);
    root->addLayout(middle, 1);
    root->addLayout(buttons);
    root->addWidget(LabelLogFileName);

    auto run = [this](void (TfrmEOSClose::*handler)()) {
        return [this, handler] { ui::RunReportingFailures([this, handler] { (this->*handler)(); }); };
    };
    connect(dxButton1, &QPushButton::clicked, this, run(&TfrmEOSClose::dxButton1Click));
    connect(dxButton2, &QPushButton::clicked, this, run(&TfrmEOSClose::dxButton2Click));
    connect(dxButton3, &QPushButton::clicked, this, run(&TfrmEOSClose::dxButton3Click));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEOSClose::reject);
    connect(Image8, &QPushButton::clicked, this, run(&TfrmEOSClose::Image8Click));
}

// What the end of shift found when it was made: the counter, the shifts and
// users offered, the settings.
void TfrmEOSClose::ShowSelection() {
    LabelEPAYTRX->clear();
    const QDate date = m_eos->ReportDate().isValid() ? m_eos->ReportDate() : Clock::Today();
    dtpStr1->setDate(date);
    dtpEnd1->setDate(date);
    dblcStrStore1->setText(m_eos->StoreCode());
    dblcEndStore1->setText(m_eos->StoreCode());
    dblcStrWork1->setText(m_eos->CounterCode());
    dblcEndWork1->setText(m_eos->CounterCode());

    for (const TEosShift &shift : m_eos->Shifts()) DBLCShift->addItem(shift.Desc, shift.Code);
    const TEosShiftChoice &offered = m_eos->OfferedShift();
    DBLCShift->setCurrentIndex(offered.Index >= 0 && offered.Index < DBLCShift->count()
                                   ? offered.Index
                                   : DBLCShift->findText(offered.Desc, Qt::MatchExactly));
    for (const TEosUser &user : m_eos->Users()) dblcOperID->addItem(user.Code);
    dblcOperID->setCurrentIndex(-1);
    dblcOperID->setEditText(QString());

    const TEndOfShiftSettings &settings = m_eos->Settings();
    Combobox1->setCurrentIndex(settings.print80 ? 1 : 0);
    cbPrintEDC->setChecked(settings.printEdcDetail);
    // Where the shift's reading is kept: the whole path of its file's prefix.
    LabelLogFileName->setText(m_eos->LogFilePrefix());

    if (settings.lockOperatorShift) {
        dblcOperID->setEditText(m_eos->LockedOperator());
        SetOperatorHint(m_eos->UserName(m_eos->LockedOperator()));
        for (QWidget *locked :
             {static_cast<QWidget *>(EditSC), static_cast<QWidget *>(dblcOperID), static_cast<QWidget *>(DBLCShift)})
            locked->setEnabled(false);
    }
    Image8->setVisible(settings.touchScreen);
}

void TfrmEOSClose::BuildDeclaration() {
    const TEndOfShiftSettings &settings = m_eos->Settings();
    m_declaration =
        new TEosDeclarationPanel(m_eos->NewDeclaration(), settings.multiCurrency, settings.multiCurrencyKeys, Panel4);
    Panel4->layout()->addWidget(m_declaration);
    panel_TS_Numpad = m_declaration->panel_TS_Numpad;
    panel_TS_Numpad->setVisible(settings.touchScreen);
    // Under the declaration the pad made the screen too tall for a small
    // touch display (OK and Close scrolled out of reach); beside the
    // selection it takes no height of its own.
    if (settings.touchScreen) m_leftColumn->addWidget(panel_TS_Numpad, 0, Qt::AlignTop);
}

// The keyboard walks the screen as it reads: the choice on the left from
// top to bottom, the counts, then the buttons. Enter in the last count goes
// on to OK.
void TfrmEOSClose::SetKeyboardOrder() {
    std::vector<QWidget *> order{DBLCShift, EditSC, dblcOperID, Combobox1, CheckBox1};
    for (int group = 1; group <= TEosDeclarationPanel::Groups; ++group)
        for (int row = 1; row <= TEosDeclarationPanel::Rows; ++row)
            order.push_back(m_declaration->CountEdit(group, row));
    order.insert(order.end(), {dxButton1, dxButton2, dxButton3, btnCancel});
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    connect(m_declaration, &TEosDeclarationPanel::LastCountEntered, this, [this] {
        if (dxButton1->isEnabled()) dxButton1->setFocus(Qt::TabFocusReason);
    });
}

// ---------------------------------------------------------------- showing

void TfrmEOSClose::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TfrmEOSClose::FormShow() { m_declaration->SetupCurrencyPanels(); }

// ---------------------------------------------------------------- the run

TEndOfShiftChoice TfrmEOSClose::Choice() const {
    TEndOfShiftChoice c;
    c.operatorText = dblcOperID->currentText();
    c.allOperators = cbAllOper->isChecked();
    c.shiftDescription = DBLCShift->currentText();
    c.allShifts = cbAllShift->isChecked();
    c.kickDrawer = CheckBox1->isChecked();
    c.print80 = Combobox1->currentIndex() == 1;
    c.printEdc = cbPrintEDC->isChecked();
    c.declaration = CashDeclarationOf(m_declaration->Declaration());
    return c;
}

void TfrmEOSClose::RunShift(bool preview) {
    if (m_running || m_eos->ShiftClosed()) return;
    m_running = true;
    btnCancel->setEnabled(false);
    TEndOfShiftOutcome outcome = TEndOfShiftOutcome::NotStarted;
    try {
        outcome = m_eos->Run(Choice(), preview);
    } catch (...) {
        m_running = false;
        btnCancel->setEnabled(true);
        throw;
    }
    m_running = false;
    btnCancel->setEnabled(true);
    // The reading holds the counts and the choice it was made with: once a
    // run has gone ahead they stay as they were, so the screen never shows
    // a total the kept reading does not.
    if (outcome != TEndOfShiftOutcome::NotStarted) {
        m_declaration->setEnabled(false);
        panel_TS_Numpad->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{DBLCShift, dblcOperID, EditSC}) w->setEnabled(false);
    }
    // One shift an opening: after the close only Re-print and Close are left.
    if (m_eos->ShiftClosed()) {
        dxButton1->setEnabled(false);
        dxButton2->setEnabled(false);
        dxButton3->setEnabled(true);
    }
}

void TfrmEOSClose::dxButton1Click() { RunShift(false); }

void TfrmEOSClose::dxButton2Click() { RunShift(true); }

void TfrmEOSClose::dxButton3Click() {
    if (m_running) return;
    m_running = true;
    try {
        m_eos->Reprint(CheckBox1->isChecked(), Combobox1->currentIndex() == 1);
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
}

void TfrmEOSClose::EditSCKeyDown() {
    const TEosCardLookup found = LookupEosCard(m_eos->Users(), EditSC->text());
    switch (found.Outcome) {
    case TEosCardLookup::Result::Ignored: return;
    case TEosCardLookup::Result::Found:
        dblcOperID->setEditText(found.OperatorCode);
        SetOperatorHint(m_eos->UserName(found.OperatorCode));
        return;
    case TEosCardLookup::Result::NotFound:
        ui::MessageBox(found.Message, ui::MsgType::Error, ui::mbOK);
        dblcOperID->setEditText(QString());
        SetOperatorHint(QString());
        EditSC->clear();
        EditSC->setFocus();
        return;
    }
}

void TfrmEOSClose::Image8Click() { StartOnScreenKeyboardQuietly(); }

bool TfrmEOSClose::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
        if (watched == EditSC && enter) {
            ui::RunReportingFailures([this] { EditSCKeyDown(); });
            return true;
        }
        // Enter presses the focused button, once: a held Enter that walked
        // the counts onto OK does not run the end of shift by repeating.
        auto *pressed = qobject_cast<QPushButton *>(watched);
        if (pressed && enter) {
            if (!press->isAutoRepeat() && pressed->isEnabled()) pressed->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the view

void TfrmEOSClose::SetEpayLine(const QString &line) { LabelEPAYTRX->setText(line); }

void TfrmEOSClose::SetOperatorHint(const QString &name) { dblcOperID->setToolTip(name); }

void TfrmEOSClose::ShowReading(const QStringList &lines) { Memo1->setPlainText(lines.join(QLatin1Char('\n'))); }

bool TfrmEOSClose::PrintShiftReport80(const QString &path) { return PrintReport80Told(path, true); }

void TfrmEOSClose::EnableButtons(const TEndOfShiftControls &controls) {
    dxButton1->setEnabled(controls.run);
    dxButton2->setEnabled(controls.run);
    btnCancel->setEnabled(controls.close);
    dxButton3->setEnabled(controls.reprint);
}

// ---------------------------------------------------------------- closing

void TfrmEOSClose::reject() {
    if (m_running) return;
    QDialog::reject();
}

void TfrmEOSClose::closeEvent(QCloseEvent *event) {
    // The frame's close is no way out (it has none, but the window system
    // may still ask); a close from the program is Close's.
    if (m_running || event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
