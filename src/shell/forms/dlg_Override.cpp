/*
 * Gathers a supervisor's ID and password and lets SupervisorApproves decide whether they cover
 * FunctionCode. Enter in the password field, the OK button and a recognised card all end in
 * OKClick, whose verdict closes the dialog or returns the focus to a field. ExecOverrideDialog
 * sets the caption and the code, runs the dialog and hands back the ID; TOverrideDialogForm::Ask
 * is the way in for code that knows just IOverrideDialog.
 */
#include "shell/forms/dlg_Override.h"

#include "platform/forms/FormRoutines.h"
#include "shell/forms/LoginWidgets.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/RightsCheck.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");

} // namespace

TdlgOverride::TdlgOverride(QWidget *parent) : QDialog(parent) {
    InstallFormBehaviour();
    setObjectName(QStringLiteral("dlgOverride"));
    setWindowTitle(QStringLiteral("Supervisor Override"));
    auto *v = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("Supervisor Override ..."), this);
    QFont hf = lblHeading->font();
    hf.setPointSize(hf.pointSize() + 4);
    hf.setBold(true);
    lblHeading->setFont(hf);
    v->addWidget(lblHeading);

    auto *stamp = new QHBoxLayout();
    lblDate = new QLabel(this);
    lblClock = new QLabel(this);
    // KelvBool is called only when KelvIniFile is set; without it bir stays false and the long
    // version text is shown.
    const bool bir = SysSettings().Paths.KelvIniFile && KelvBool(kFrontPos, QStringLiteral("ENABLE_BIR"), false);
    lblVersion = new QLabel(bir ? QStringLiteral("Version 10") : QStringLiteral("Version 10.13.93.3"), this);
    stamp->addWidget(lblDate);
    stamp->addWidget(lblClock);
    stamp->addStretch(1);
    stamp->addWidget(lblVersion);
    v->addLayout(stamp);

    auto *form = new QFormLayout();
    edSupervisor = new QLineEdit(this);
    edSupervisor->setObjectName(QStringLiteral("edSupervisor"));
    UpperCaseEdit(edSupervisor);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Supervisor Id"), edSupervisor);
    form->addRow(QStringLiteral("Password"), edPassword);
    v->addLayout(form);

    pnlCard = MakeCardPanel(this, &edCard);
    v->addWidget(pnlCard);

    auto *buttons = new QHBoxLayout();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnCard = new QPushButton(QStringLiteral("Card"), this);
    // With auto-default on, QDialog would also press a button on Enter, although Enter in the ID
    // field should just move to the password and Enter in the card field should just run
    // CardEntered.
    for (QPushButton *b : {btnOK, btnClose, btnCard}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TdlgOverride::Tick);
    m_clock->start();
    // The timer first fires after a second, so this call fills the date and time before the dialog
    // appears.
    Tick();

    connect(edSupervisor, &QLineEdit::returnPressed, edPassword, qOverload<>(&QWidget::setFocus));
    connect(edPassword, &QLineEdit::returnPressed, this, &TdlgOverride::OKClick);
    connect(btnOK, &QPushButton::clicked, this, &TdlgOverride::OKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCard, &QPushButton::clicked, this, [this] {
        // The panel is switched first, so the visibility test that follows sees the new state and
        // sends the focus to the card field when it opened, to the ID when it closed.
        pnlCard->setVisible(!pnlCard->isVisible());
        (pnlCard->isVisible() ? edCard : edSupervisor)->setFocus();
    });
    connect(edCard, &QLineEdit::returnPressed, this, &TdlgOverride::CardEntered);
}

TdlgOverride::~TdlgOverride() = default;

QString TdlgOverride::SupervisorID() const { return edSupervisor->text().trimmed(); }

// Both labels come from one clock reading, so date and time agree even across midnight.
void TdlgOverride::Tick() {
    const QDateTime now = Clock::Now();
    lblDate->setText(now.toString(QStringLiteral("dd/MM/yyyy")));
    lblClock->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

void TdlgOverride::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (CardLoginScreen()) {
        pnlCard->setVisible(true);
        edCard->setFocus();
    } else {
        edSupervisor->setFocus();
    }
}

// The verdict starts as StayOpen, so an exception leaves the dialog open with its fields as they
// were: EAbort passes silently, EPosError shows its message first.
void TdlgOverride::OKClick() {
    TOverrideVerdict verdict = TOverrideVerdict::StayOpen;
    try {
        verdict = SupervisorApproves(edSupervisor->text(), edPassword->text(), FunctionCode);
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    switch (verdict) {
    case TOverrideVerdict::Approved: accept(); break;
    case TOverrideVerdict::FocusId: edSupervisor->setFocus(); break;
    case TOverrideVerdict::FocusPassword: edPassword->setFocus(); break;
    // A refusal ends the dialog, whereas FocusId and FocusPassword leave it open for another try.
    case TOverrideVerdict::Refused:
        edSupervisor->setFocus();
        reject();
        break;
    case TOverrideVerdict::StayOpen: break;
    }
}

void TdlgOverride::CardEntered() {
    if (edCard->text().trimmed().isEmpty()) return;
    // The old ID goes before the lookup, so after an unknown card it cannot be taken for that
    // card's owner.
    edSupervisor->clear();
    const TCardLogin found = SwipedCard(edCard);
    if (!found.Found) return;
    // Card credentials go through the same fields and the same check as typed ones.
    edSupervisor->setText(found.UserID);
    edPassword->setText(found.Password);
    OKClick();
}

bool TOverrideDialogForm::Ask(const QString &caption, const QString &code, QString &supervisorId) {
    return ExecOverrideDialog(QApplication::activeWindow(), caption, code, supervisorId);
}

bool ExecOverrideDialog(QWidget *parent, const QString &caption, const QString &code, QString &supervisorId) {
    TdlgOverride dlg(parent ? parent : QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    // Must be set before exec, because OKClick passes it to SupervisorApproves.
    dlg.FunctionCode = code;
    const bool ok = dlg.exec() == QDialog::Accepted;
    // The ID goes back refused too: the refusal's log line names it.
    supervisorId = dlg.SupervisorID();
    return ok;
}
