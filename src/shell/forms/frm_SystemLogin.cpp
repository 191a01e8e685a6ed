/*
 * Builds the cashier login dialog and runs its attempts. The constructor lays out the fields,
 * fills the shift list from the login data module and checks the database version before the
 * dialog is shown. The OK button, Enter in the password or shift box, and a card swipe all end in
 * OKClick, which hands the entries to TryLogin. The dialog is accepted on success and rejected
 * once the shared failure count reaches three.
 */
#include "shell/forms/frm_SystemLogin.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/DbVersion.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"
#include "platform/forms/FormRoutines.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/LoginWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
} // namespace

TfrmSystemLogin::TfrmSystemLogin(QWidget *parent, bool checkGroup) : QDialog(parent), m_checkGroup(checkGroup) {
    InstallFormBehaviour();
    setObjectName(QStringLiteral("frmSystemLogin"));
    setWindowTitle(QStringLiteral("Security Login"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QApplication::applicationDisplayName(), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    // Without an ini file the flag is false and the longer version text is shown; the pointer test
    // must come first, as it guards the read.
    const bool bir = SysSettings().Paths.KelvIniFile && KelvBool(kFrontPos, QStringLiteral("ENABLE_BIR"), false);
    auto *version = new QLabel(bir ? QStringLiteral("Version 10") : QStringLiteral("Version 10.13.93.3"), this);
    v->addWidget(title);
    v->addWidget(version);

    auto *form = new QFormLayout();
    edCashier = new QLineEdit(this);
    edCashier->setObjectName(QStringLiteral("edCashier"));
    // The limit also holds for text set by code, so a user ID taken from a card is cut to six
    // characters.
    edCashier->setMaxLength(6);
    edCashier->setToolTip(QStringLiteral("Cashier Id"));
    UpperCaseEdit(edCashier);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setToolTip(QStringLiteral("Password"));
    UpperCaseEdit(edPassword);
    cbShift = new QComboBox(this);
    cbShift->setObjectName(QStringLiteral("cbShift"));
    cbShift->setToolTip(QStringLiteral("Select Sales Shift"));
    form->addRow(QStringLiteral("Cashier Id"), edCashier);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(QStringLiteral("Shift"), cbShift);
    v->addLayout(form);

    pnlCard = MakeCardPanel(this, &edCard);
    v->addWidget(pnlCard);

    auto *dateRow = new QHBoxLayout();
    auto *lblDate = new QLabel(QStringLiteral("Business Date"), this);
    dtpBusiness = new QDateEdit(QDate::currentDate(), this);
    dtpBusiness->setCalendarPopup(true);
    dateRow->addWidget(lblDate);
    dateRow->addWidget(dtpBusiness);
    v->addLayout(dateRow);
    // The date row shows only when this setting is on. The date box exists either way, so
    // BusinessDate() can be called in both cases and gives the day the dialog was made if nobody
    // changed it.
    const bool autoEod =
        SysSettings().Paths.KelvIniFile && KelvBool(kFrontPos, QStringLiteral("AUTO_EOD_AFTER_EOS"), false);
    lblDate->setVisible(autoEod);
    dtpBusiness->setVisible(autoEod);

    auto *buttons = new QHBoxLayout();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    auto *btnCard = new QPushButton(QStringLiteral("Card"), this);
    btnUpdate = new QPushButton(QStringLiteral("Update"), this);
    btnUpdate->setEnabled(false);
    for (QPushButton *b : {btnOK, btnClose, btnCard, btnUpdate}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in a line
        // edit would then click one as well as emit returnPressed.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    m_login = new TdmSystemLogin(this);
    // The flag is cleared whenever the dialog is made, whether or not a login follows.
    if (SysSettings().Paths.KelvIniFile)
        SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), false);
    for (m_login->tblShift.First(); !m_login->tblShift.Eof(); m_login->tblShift.Next())
        cbShift->addItem(m_login->tblShift.FieldByName(QStringLiteral("M_DESC"))->AsString());
    // The loop leaves the table past its last record, so it goes back to the first before a shift
    // is proposed.
    m_login->tblShift.First();
    // If the proposed shift is not in the list, findText gives -1 and nothing is selected; OKClick
    // then sends the focus to the shift box.
    cbShift->setCurrentIndex(cbShift->findText(m_login->ProposeShift()));
    edCard->clear();
    if (DatabaseOutOfDate()) {
        ui::ShowError(QStringLiteral("Database found out-date "));
        btnUpdate->setEnabled(true);
    }

    connect(edCashier, &QLineEdit::returnPressed, edPassword, qOverload<>(&QWidget::setFocus));
    connect(edPassword, &QLineEdit::returnPressed, this, &TfrmSystemLogin::OKClick);
    // The shift is the last box of the login: Enter there logs in.
    cbShift->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSystemLogin::OKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCard, &QPushButton::clicked, this, [this] {
        pnlCard->setVisible(!pnlCard->isVisible());
        if (pnlCard->isVisible()) edCard->setFocus();
    });
    connect(edCard, &QLineEdit::returnPressed, this, &TfrmSystemLogin::CardEntered);
    connect(btnUpdate, &QPushButton::clicked, this, [this] {
        // The version is checked again only after a confirmed update that reports success, so the
        // button stays enabled if the cashier backs out.
        if (ui::Confirm(QStringLiteral("Are you sure want to [UPDATE] ?")) && ExecUpdateDialog(this))
            btnUpdate->setEnabled(DatabaseOutOfDate());
    });
}

TfrmSystemLogin::~TfrmSystemLogin() = default;

QDate TfrmSystemLogin::BusinessDate() const { return dtpBusiness->date(); }

void TfrmSystemLogin::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (CardLoginScreen()) {
        pnlCard->setVisible(true);
        edCard->setFocus();
    } else {
        edCashier->setFocus();
    }
}

bool TfrmSystemLogin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == cbShift && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key and the keypad one as different keys. Returning true keeps
        // the press from the combo box and the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSystemLogin::OKClick() {
    QApplication::processEvents();
    // An empty box only takes the focus and returns before TryLogin, so it does not use up an
    // attempt.
    if (cbShift->currentText().trimmed().isEmpty()) {
        cbShift->setFocus();
        return;
    }
    if (edCashier->text().trimmed().isEmpty()) {
        edCashier->setFocus();
        return;
    }
    if (edPassword->text().trimmed().isEmpty()) {
        edPassword->setFocus();
        return;
    }
    if (TryLogin(*m_login, edCashier->text(), edPassword->text(), m_checkGroup, m_failCount, cbShift->currentText())) {
        accept();
        return;
    }
    // The count is read after TryLogin has had it: at 1 or 2 the cashier may try again with the
    // shift kept, at 3 the dialog closes as rejected.
    if (m_failCount < 3) {
        ui::ShowWarning(QStringLiteral("Invalid Login !"));
        edCashier->clear();
        edPassword->clear();
        edCashier->setFocus();
    } else {
        ui::ShowWarning(QStringLiteral("Access Denied !"));
        reject();
    }
}

void TfrmSystemLogin::CardEntered() {
    if (edCard->text().trimmed().isEmpty()) return;
    // Cleared before the lookup, so an unknown card leaves no earlier cashier ID behind.
    edCashier->clear();
    const TCardLogin found = SwipedCard(edCard);
    if (!found.Found) return;
    edCashier->setText(found.UserID);
    edPassword->setText(found.Password);
    // A card login passes the same checks as a typed one, so a shift must be selected here too.
    if (!edCashier->text().isEmpty()) OKClick();
}
