/*
 * Runs a modal screen that collects a card swipe from a reader typing like a keyboard. Keystrokes
 * gather in a hidden-echo field until Enter; the event filter then passes the text to m_swipe,
 * which judges it and holds the message, card and expiry that the labels are redrawn from. The
 * screen closes with OK when a track brings the Accepted step, and otherwise waits for the next
 * track or Cancel. Focus has to stay in the input field throughout, so the other controls refuse
 * it. SwipeCreditCard wraps all this into one call.
 */
#include "payment/forms/frm_CardSwipe.h"

#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The display fields cut longer text to this many characters; the card held by m_swipe is not
// affected.
constexpr int kDisplayLength = 19;

const QString kCancelReleased = QStringLiteral("QPushButton { background: #1e50a0; color: white; font-weight: bold; }"
                                               "QPushButton:pressed { background: white; color: #1e50a0; }");

// Builds a field that shows text but cannot take focus, so the reader's keystrokes cannot land in
// it.
QLineEdit *DisplayField(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFrame(false);
    e->setMaxLength(kDisplayLength);
    e->setFocusPolicy(Qt::NoFocus);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

} // namespace

TfrmSwipeCard::TfrmSwipeCard(QWidget *parent, const payment::TCardSwipeSettings &settings)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_swipe(settings) {
    setObjectName(QStringLiteral("frmSwipeCard"));
    const QString front = QStringLiteral("FRONT POS SETTING");
    // The lower limits are applied before the cut to the screen, so a small screen wins over both
    // setting and limit. A setting of 1024 by 768 on a screen with 800 by 600 available gives 800
    // by 600.
    int width = qMax(200, KelvInt(front, QStringLiteral("SCREEN_RESOLUTION_WIDTH"), 1024));
    int height = qMax(150, KelvInt(front, QStringLiteral("SCREEN_RESOLUTION_HEIGHT"), 768));
    // The settings name the screen the till was set up for; a smaller one
    // (a kiosk) must still show the Cancel key.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        width = qMin(width, screen->availableGeometry().width());
        height = qMin(height, screen->availableGeometry().height());
    }
    resize(width, height);

    PanelBG = new QFrame(this);
    PanelBG->setObjectName(QStringLiteral("PanelBG"));
    // The panels are sized from the final width and height: at 1024 by 768 the outer one is 1006
    // by 725 and the inner one 984 wide.
    PanelBG->setGeometry(0, 0, width - 18, height - 43);
    auto *bgLayout = new QVBoxLayout(PanelBG);
    PanelInner = new QFrame(PanelBG);
    PanelInner->setObjectName(QStringLiteral("PanelInner"));
    PanelInner->setFixedWidth(width - 40);
    bgLayout->addStretch();
    bgLayout->addWidget(PanelInner, 0, Qt::AlignHCenter);
    bgLayout->addStretch();

    auto *inner = new QVBoxLayout(PanelInner);
    LabelBG = new QLabel(PanelInner);
    LabelBG->setObjectName(QStringLiteral("LabelBG"));
    LabelBG->setAlignment(Qt::AlignCenter);
    QFont big = LabelBG->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    LabelBG->setFont(big);
    inner->addWidget(LabelBG);

    edtInput = new QLineEdit(PanelInner);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    // The reader's tracks hold the whole card number: never on the screen.
    edtInput->setEchoMode(QLineEdit::NoEcho);
    edtInput->setContextMenuPolicy(Qt::NoContextMenu);
    edtInput->setFixedWidth(40);
    edtInput->installEventFilter(this);
    inner->addWidget(edtInput, 0, Qt::AlignHCenter);

    edtCardno = DisplayField(PanelInner, "edtCardno");
    edtName = DisplayField(PanelInner, "edtName");
    edtExpDate = DisplayField(PanelInner, "edtExpDate");
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"Card No", edtCardno}, {"Name", edtName}, {"Expiry Date", edtExpDate}};
    for (const auto &[caption, field] : rows) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromLatin1(caption), PanelInner));
        row->addWidget(field, 1);
        inner->addLayout(row);
        field->installEventFilter(this);
    }

    PanelH2 = new QPushButton(QStringLiteral("Cancel"), PanelInner);
    PanelH2->setObjectName(QStringLiteral("PanelH2"));
    // A button in a QDialog is auto-default unless told otherwise, and Enter, which ends each
    // track, could then press Cancel. Refusing focus keeps the input field active when the key is
    // touched.
    PanelH2->setAutoDefault(false);
    PanelH2->setFocusPolicy(Qt::NoFocus);
    PanelH2->setStyleSheet(kCancelReleased);
    PanelH2->setMinimumHeight(48);
    connect(PanelH2, &QPushButton::clicked, this, &QDialog::reject);
    inner->addWidget(PanelH2, 0, Qt::AlignRight);

    ShowState();
}

// Each showing starts the swipe anew with an empty input field. The centre of the form is taken
// from the centre of the screen to get the top left corner: 800 by 600 on a 1024 by 768 screen at
// the origin goes to 112, 84.
void TfrmSwipeCard::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) move(screen->geometry().center() - rect().center());
    m_swipe.Start();
    edtInput->setEnabled(true);
    edtInput->clear();
    ShowState();
    edtInput->setFocus();
}

void TfrmSwipeCard::ShowState() {
    LabelBG->setText(m_swipe.Message());
    edtCardno->setText(m_swipe.Card().Number);
    edtName->setText(m_swipe.Card().Holder);
    edtExpDate->setText(m_swipe.Expiry());
}

bool TfrmSwipeCard::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edtInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TrackEntered();
            return true;
        }
    } else if (watched != edtInput && event->type() == QEvent::MouseButtonPress) {
        // The display fields only show; a press sends the cashier back to the input.
        edtInput->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSwipeCard::TrackEntered() {
    const QString track = edtInput->text();
    // Each track is taken away as it ends; the next one starts in an empty field.
    edtInput->clear();
    // The labels are redrawn whatever the step was, so the cashier sees the message for a track
    // that did not finish the swipe. Only Accepted closes the screen.
    const payment::TCardSwipe::TStep step = m_swipe.Enter(track);
    ShowState();
    if (step == payment::TCardSwipe::TStep::Accepted) {
        accept();
        return;
    }
    edtInput->setFocus();
}

std::optional<payment::TCardRead> SwipeCreditCard(QString *expiry) {
    TfrmSwipeCard form(QApplication::activeWindow());
    // Both are needed: the screen closed with OK and a card held. The expiry is written on either
    // outcome, so a caller's old text does not survive a cancel.
    const bool ok = form.exec() == QDialog::Accepted && form.Swipe().HasCard();
    if (expiry) *expiry = ok ? form.Swipe().Expiry() : QString();
    if (!ok) return std::nullopt;
    return form.Swipe().Card();
}
