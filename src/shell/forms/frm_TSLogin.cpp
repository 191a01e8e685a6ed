/*
 * Runs the touch login, in which keypad taps, physical keys and card swipes all end up in one
 * hidden input, edInput. With the keypad, AcceptInput takes its text first as the user ID and then
 * as the password; with the card panel up, CardSwiped gets both from one swipe. Both ways end in
 * Proceed, which hands them to TryLogin with the shift shown and closes the dialog on success or
 * once the failure count reaches three. The step and the visible panel decide what the input
 * means, so they are set before edInput is cleared, because clearing a filled input calls
 * EchoInput. ResetLogin brings the start state back when the form is shown, regains activation or
 * leaves the shift list.
 */
#include "shell/forms/frm_TSLogin.h"

#include "shell/CompanionPrograms.h"
#include "shell/forms/ScreenSettings.h"
#include "shell/forms/LoginWidgets.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/DbVersion.h"
#include "shell/dm_SystemLogin.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace {
// Upper-cases what is typed before the echo sees it.
class TUpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place and accepts everything. The constant Acceptable matters for Enter
    // too: QLineEdit holds back returnPressed while its validator finds the text incomplete.
    State validate(QString &input, int &) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Section and key of the stored input mode: SetCardMode writes it and ResetLogin reads it, so both
// must use the same pair.
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kLoginScreen = QStringLiteral("LOGIN_SCREEN");

// The touch form's own error box: the program's box with the "ERROR" caption.
void ErrorBox(const QString &text) { ui::MessageBox(text, ui::MsgType::Error, ui::mbOK, QStringLiteral("ERROR")); }

QPushButton *TouchButton(const QString &text, QWidget *parent, int size = 72) {
    auto *b = new QPushButton(text, parent);
    b->setMinimumSize(size, size);
    // In a QDialog, Enter clicks an auto-default button. Here Enter has to mean only what
    // edInput's returnPressed does with it.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus); // the hidden input keeps the keys
    QFont f = b->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    b->setFont(f);
    return b;
}
} // namespace

// Builds the widgets first, then the login module, the proposed shift and the window placement,
// and connects most signals near the end. ResetLogin comes last because it needs the panels, the
// labels and edInput to exist.
TfrmTSLogin::TfrmTSLogin(QWidget *parent, bool checkGroup) : QDialog(parent), m_checkGroup(checkGroup) {
    InstallFormBehaviour();
    setObjectName(QStringLiteral("frmTSLogin"));
    setWindowTitle(QStringLiteral("Login Screen"));
    auto *v = new QVBoxLayout(this);

    auto *head = new QHBoxLayout();
    lblTitle = new QLabel(QApplication::applicationDisplayName(), this);
    QFont tf = lblTitle->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    lblTitle->setFont(tf);
    // With no Kelv.ini open the setting is not read at all, and the long version text is shown.
    const bool bir = SysSettings().Paths.KelvIniFile && KelvBool(kFrontPos, QStringLiteral("ENABLE_BIR"), false);
    lblVersion = new QLabel(bir ? QStringLiteral("Version 10") : QStringLiteral("Version 10.13.93.3"), this);
    btnExit = TouchButton(QStringLiteral("Exit"), this, 56);
    btnExit->setObjectName(QStringLiteral("imgExit"));
    head->addWidget(lblTitle, 1);
    head->addWidget(lblVersion);
    head->addWidget(btnExit);
    v->addLayout(head);

    auto *body = new QHBoxLayout();
    auto *left = new QVBoxLayout();
    imgPhoto = new QLabel(this);
    imgPhoto->setFixedSize(160, 200);
    imgPhoto->setFrameShape(QFrame::Box);
    imgPhoto->setAlignment(Qt::AlignCenter);
    left->addWidget(imgPhoto);
    auto *shiftRow = new QHBoxLayout();
    lblShift = new QLabel(this);
    lblShift->setObjectName(QStringLiteral("lblShift"));
    btnShiftList = TouchButton(QStringLiteral("Shift"), this, 48);
    shiftRow->addWidget(lblShift, 1);
    shiftRow->addWidget(btnShiftList);
    left->addLayout(shiftRow);
    lblStep = new QLabel(this);
    lblUserEcho = new QLabel(this);
    lblPasswordEcho = new QLabel(this);
    for (QLabel *l : {lblStep, lblUserEcho, lblPasswordEcho}) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() + 4);
        l->setFont(f);
        left->addWidget(l);
    }
    edInput = new QLineEdit(this);
    edInput->setObjectName(QStringLiteral("edInput"));
    edInput->setMaxLength(20);
    edInput->setFrame(false);
    edInput->setFixedSize(1, 1); // out of sight, but it must hold the focus for keys and card swipes
    edInput->setValidator(new TUpperCase(edInput));
    left->addWidget(edInput);
    left->addStretch(1);
    body->addLayout(left);

    pnlKeypad = new QWidget(this);
    auto *grid = new QGridLayout(pnlKeypad);
    for (int d = 0; d < 10; ++d) {
        btnDigit[d] = TouchButton(QString::number(d), pnlKeypad);
        btnDigit[d]->setObjectName(QStringLiteral("imgKey%1").arg(d));
        // Puts 1 to 9 in three rows from the top and 0 in the middle of the fourth. Digit 7 gets
        // place 6, which is row 2, column 0; digit 0 gets place 10, which is row 3, column 1,
        // between C and A.
        const int at = d == 0 ? 10 : d - 1;
        grid->addWidget(btnDigit[d], at / 3, at % 3);
        connect(btnDigit[d], &QPushButton::clicked, this, [this, d] { DigitPressed(d); });
    }
    btnClear = TouchButton(QStringLiteral("C"), pnlKeypad);
    btnAccept = TouchButton(QStringLiteral("A"), pnlKeypad);
    grid->addWidget(btnClear, 3, 0);
    grid->addWidget(btnAccept, 3, 2);
    body->addWidget(pnlKeypad);

    pnlCard = new QWidget(this);
    auto *cv = new QVBoxLayout(pnlCard);
    auto *swipe = new QLabel(QStringLiteral("Please Swipe Your Card"), pnlCard);
    QFont sf = swipe->font();
    sf.setPointSize(sf.pointSize() + 6);
    swipe->setFont(sf);
    cv->addWidget(swipe, 0, Qt::AlignCenter);
    body->addWidget(pnlCard);

    pnlShiftList = new QWidget(this);
    auto *sl = new QVBoxLayout(pnlShiftList);
    lvShift = new QTreeWidget(pnlShiftList);
    lvShift->setColumnCount(2);
    lvShift->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description")});
    lvShift->setRootIsDecorated(false);
    lvShift->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvShift->header()->setStretchLastSection(true);
    lvShift->installEventFilter(this); // Enter takes the chosen shift
    sl->addWidget(lvShift);
    auto *slButtons = new QHBoxLayout();
    btnShiftSelect = TouchButton(QStringLiteral("SELECT"), pnlShiftList, 56);
    btnShiftClose = TouchButton(QStringLiteral("CLOSE"), pnlShiftList, 56);
    slButtons->addWidget(btnShiftSelect);
    slButtons->addWidget(btnShiftClose);
    sl->addLayout(slButtons);
    // Hidden from the start, because changeEvent takes a hidden list as leave to reset the login.
    pnlShiftList->hide();
    body->addWidget(pnlShiftList);
    v->addLayout(body, 1);

    auto *tools = new QHBoxLayout();
    btnKeypadMode = TouchButton(QStringLiteral("Keypad"), this, 56);
    btnCardMode = TouchButton(QStringLiteral("Card"), this, 56);
    btnKeyboard = TouchButton(QStringLiteral("Keyboard"), this, 56);
    tools->addWidget(btnKeypadMode);
    tools->addWidget(btnCardMode);
    tools->addWidget(btnKeyboard);
    tools->addStretch(1);
    v->addLayout(tools);

    // Runs once per tapped digit: the button looks pressed for 100 ms, then FlushKey types the
    // digit and raises the button.
    m_keyTimer = new QTimer(this);
    m_keyTimer->setSingleShot(true);
    m_keyTimer->setInterval(100);
    connect(m_keyTimer, &QTimer::timeout, this, &TfrmTSLogin::FlushKey);

    m_login = new TdmSystemLogin(this);
    // The pointer is null while no system object holds Kelv.ini open; the flag is then not
    // written.
    if (SysSettings().Paths.KelvIniFile)
        SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("EOS"), QStringLiteral("EOS_SHIFT_RESET"), false);
    lblShift->setText(m_login->ProposeShift());
    PlaceFullScreenForm(this, ReadScreenSettings());
    if (DatabaseOutOfDate()) ErrorBox(QStringLiteral("Database found out-date"));

    // Connected only now that m_login exists, since EchoInput leads to ShowPhoto, which reads the
    // user table through it.
    connect(edInput, &QLineEdit::textChanged, this, &TfrmTSLogin::EchoInput);
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while the dialog is not on screen yet.
    connect(edInput, &QLineEdit::returnPressed, this, [this] {
        if (!pnlCard->isHidden())
            CardSwiped();
        else
            AcceptInput();
    });
    // C drops a waiting digit instead of typing it; otherwise the timer would put it into the
    // field just cleared. The buttons are raised here because FlushKey, which normally does it,
    // returns early once no digit is waiting.
    connect(btnClear, &QPushButton::clicked, this, [this] {
        m_keyTimer->stop();
        m_pendingDigit = -1;
        for (QPushButton *b : btnDigit) b->setDown(false);
        edInput->clear();
        edInput->setFocus();
    });
    connect(btnAccept, &QPushButton::clicked, this, &TfrmTSLogin::AcceptInput);
    connect(btnShiftList, &QPushButton::clicked, this, &TfrmTSLogin::ShowShiftList);
    connect(btnShiftSelect, &QPushButton::clicked, this, [this] { CloseShiftList(true); });
    connect(btnShiftClose, &QPushButton::clicked, this, [this] { CloseShiftList(false); });
    connect(lvShift, &QTreeWidget::itemDoubleClicked, this, [this] { CloseShiftList(true); });
    connect(btnCardMode, &QPushButton::clicked, this, [this] { SetCardMode(true, true); });
    connect(btnKeypadMode, &QPushButton::clicked, this, [this] { SetCardMode(false, true); });
    connect(btnKeyboard, &QPushButton::clicked, this, [this] {
        StartCompanionProgram(TCompanion::OnScreenKeyboard);
        edInput->setFocus();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    ResetLogin();
}

TfrmTSLogin::~TfrmTSLogin() = default;

// The reset in the constructor serves only the first showing. This one lets a form that is shown
// again start with no old user ID or password.
void TfrmTSLogin::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    ResetLogin();
}

// Returning true ends the key press here. An Escape passed on would reach the dialog, which closes
// as rejected on that key, so leaving the shift list would cancel the whole login.
bool TfrmTSLogin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lvShift && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CloseShiftList(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseShiftList(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ActivationChange arrives both when the window gains and when it loses activation, and
// isActiveWindow picks out the gain. An open shift list is spared, because ResetLogin would hide
// it under the cashier's hands.
void TfrmTSLogin::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    // Coming back from a message box or another window starts the login over.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && pnlShiftList->isHidden()) ResetLogin();
}

void TfrmTSLogin::ResetLogin() {
    SetStep(Step::UserID);
    pnlShiftList->hide();
    // Read again at each reset, so the mode last stored by a mode button wins. Any value other
    // than "SC" brings up the keypad.
    const QString screen = KelvString(kFrontPos, kLoginScreen, QStringLiteral("SC"));
    SetCardMode(screen == QLatin1String("SC"), false);
}

// The mode buttons pass store as true; ResetLogin passes false, as it has just read the value.
// Without storing, a chosen mode would last only until the next reset.
void TfrmTSLogin::SetCardMode(bool card, bool store) {
    // The panels switch before edInput is cleared below, since EchoInput ignores changes while the
    // card panel is up.
    pnlCard->setVisible(card);
    pnlKeypad->setVisible(!card);
    if (store && SysSettings().Paths.KelvIniFile)
        SysSettings().Paths.KelvIniFile->WriteString(kFrontPos, kLoginScreen,
                                                     card ? QStringLiteral("SC") : QStringLiteral("KB"));
    edInput->clear();
    edInput->setFocus();
}

void TfrmTSLogin::SetStep(Step step) {
    // Set before edInput is cleared at the end: the clearing calls EchoInput, which picks the
    // label to update by this step.
    m_step = step;
    if (step == Step::UserID) {
        // Going back to the user ID forgets both entries, so a failed attempt leaves nothing for
        // the next one. The password step leaves m_typedUser alone.
        m_typedUser.clear();
        m_typedPassword.clear();
        lblUserEcho->clear();
        lblPasswordEcho->clear();
        lblStep->setText(QStringLiteral("User ID"));
        lblUserEcho->show();
        lblPasswordEcho->hide();
    } else {
        lblStep->setText(QStringLiteral("Password"));
        lblUserEcho->hide();
        lblPasswordEcho->show();
    }
    edInput->clear();
    edInput->setFocus();
}

void TfrmTSLogin::EchoInput(const QString &text) {
    // Swiped characters are not echoed, as they may carry the user ID and the password.
    if (!pnlCard->isHidden()) return;
    if (m_step == Step::UserID) {
        lblUserEcho->setText(text);
        ShowPhoto(text);
    } else {
        lblPasswordEcho->setText(QString(text.size(), QLatin1Char('*')));
    }
}

// Runs at each change of the user ID, so typing 12 looks up "1" and then "12". An unknown user, an
// empty photo field and unreadable image data all leave the pixmap null, which clears the frame.
void TfrmTSLogin::ShowPhoto(const QString &userId) {
    QPixmap photo;
    try {
        if (!userId.isEmpty() && m_login->tblUser.Active() && m_login->tblUser.Locate(QStringLiteral("M_CODE"), userId))
            photo.loadFromData(m_login->tblUser.FieldByName(QStringLiteral("M_PHOTO"))->Value().toByteArray());
    } catch (const EPosError &) {
        // A photo that cannot be read leaves the frame empty.
    }
    if (photo.isNull())
        imgPhoto->clear();
    else
        imgPhoto->setPixmap(photo.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmTSLogin::DigitPressed(int digit) {
    // btnDigit has ten entries, and this method is public, so other callers than the keypad can
    // reach it.
    if (digit < 0 || digit > 9) return;
    // A digit still waiting is typed first, so quick taps keep their order.
    FlushKey();
    m_pendingDigit = digit;
    btnDigit[digit]->setDown(true);
    m_keyTimer->start();
}

// Does nothing when no digit waits, so the timer, the next tap and AcceptInput can all call it. If
// 4 and 7 are tapped within 100 ms, the tap on 7 types the 4 at once and the 7 follows when the
// timer runs out, giving "47".
void TfrmTSLogin::FlushKey() {
    m_keyTimer->stop();
    if (m_pendingDigit < 0) return;
    const int digit = m_pendingDigit;
    m_pendingDigit = -1;
    btnDigit[digit]->setDown(false);
    edInput->insert(QString::number(digit));
    edInput->end(false);
    edInput->setFocus();
}

void TfrmTSLogin::AcceptInput() {
    // Without this, an A pressed within 100 ms of the last digit would take the text without that
    // digit.
    FlushKey();
    const QString text = edInput->text().trimmed();
    if (m_step == Step::UserID) {
        // An empty user ID keeps the form at this step, whereas an empty password is passed on to
        // the login below.
        if (text.isEmpty()) return;
        // SetStep empties edInput, so the text had to be copied before this call.
        SetStep(Step::Password);
        m_typedUser = text;
        return;
    }
    m_typedPassword = text;
    Proceed();
}

void TfrmTSLogin::CardSwiped() {
    const TCardLogin found = SwipedCard(edInput);
    // An unrecognised swipe, or one with no user ID, ends here without a login attempt. A good one
    // goes straight to Proceed, whatever the current step.
    if (!found.Found) return;
    m_typedUser = found.UserID;
    m_typedPassword = found.Password;
    if (!m_typedUser.isEmpty()) Proceed();
}

void TfrmTSLogin::Proceed() {
    // Set before the attempt, so BusinessDate gives a date after a failed login too.
    m_businessDate = Clock::Today();
    if (TryLogin(*m_login, m_typedUser, m_typedPassword, m_checkGroup, m_failCount, lblShift->text().trimmed())) {
        accept();
        return;
    }
    // This form never changes m_failCount itself; it passes it to TryLogin and reads it
    // afterwards. Counts 1 and 2 lead back to the user ID, and 3 rejects the dialog.
    if (m_failCount < 3) {
        ErrorBox(QStringLiteral("Invalid Login !"));
        SetStep(Step::UserID);
    } else {
        ErrorBox(QStringLiteral("Access Denied !"));
        reject();
    }
}

void TfrmTSLogin::ShowShiftList() {
    lvShift->clear();
    // After a read error the panel still opens with the rows read so far, and CLOSE leads back to
    // the login.
    try {
        TDataSet &shifts = m_login->tblShift;
        for (shifts.First(); !shifts.Eof(); shifts.Next()) {
            auto *item = new QTreeWidgetItem(lvShift);
            item->setText(0, shifts.FieldByName(QStringLiteral("M_CODE"))->AsString().trimmed());
            item->setText(1, shifts.FieldByName(QStringLiteral("M_DESC"))->AsString().trimmed());
        }
        // Leaves the shared shift table on its first row instead of past its end.
        shifts.First();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    pnlShiftList->show();
    pnlKeypad->hide();
    pnlCard->hide();
    // The shift shown so far is the one chosen, so Enter alone keeps it.
    const auto shown = lvShift->findItems(lblShift->text().trimmed(), Qt::MatchExactly, 1);
    if (!shown.isEmpty())
        lvShift->setCurrentItem(shown.first());
    else if (lvShift->topLevelItemCount() > 0)
        lvShift->setCurrentItem(lvShift->topLevelItem(0));
    // The list needs the focus for eventFilter to see Enter and Escape; CloseShiftList gives it
    // back to edInput through ResetLogin.
    lvShift->setFocus();
}

void TfrmTSLogin::CloseShiftList(bool take) {
    // The label takes the description, not the code, and Proceed passes that text on as the shift.
    // With no current row, the shift shown stays.
    if (take)
        if (QTreeWidgetItem *item = lvShift->currentItem()) lblShift->setText(item->text(1));
    pnlShiftList->hide();
    ResetLogin();
}
