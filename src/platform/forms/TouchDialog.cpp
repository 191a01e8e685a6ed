/*
 * Builds the frame shared by touch dialogs and routes its two panels to the virtual OkClicked()
 * and CancelClicked(), which a derived dialog may override; derived dialogs add their fields to
 * the body layout. The window to cover and the keyboard starter are kept once for the whole
 * program. They are read when a dialog shows or the key is pressed, so they may be set after a
 * dialog was built.
 */
#include "platform/forms/TouchDialog.h"

#include "platform/Latin1.h"
#include "platform/ui/UiService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The static inside the function is made at first use, so it is ready whatever the start-up order.
// The guarded pointer turns null when the window is destroyed, and dialogs then fall back to their
// parent.
QPointer<QWidget> &Cover() {
    static QPointer<QWidget> cover;
    return cover;
}

std::function<void()> &KeyboardStarter() {
    static std::function<void()> starter;
    return starter;
}

// A panel of the dialog: its frame is blue, white while it is pressed.
QPushButton *MakePanel(QWidget *parent, const QString &name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Otherwise QDialog could take the panel as its default button, and Enter in a field would
    // click it.
    b->setAutoDefault(false);
    b->setMinimumSize(110, 60);
    b->setStyleSheet(S("QPushButton{border:3px solid blue;font-weight:bold}"
                       "QPushButton:pressed{border-color:white}"));
    return b;
}

} // namespace

TTouchDialog::TTouchDialog(QWidget *parent, const QString &name, const QString &caption) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    // Without a title bar, the heading label is what shows the caption.
    setWindowFlag(Qt::FramelessWindowHint, true);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Heading = new QLabel(caption, this);
    Heading->setObjectName(S("lblHeading"));
    Heading->setStyleSheet(S("QLabel{background:navy;color:white;font-weight:bold;padding:6px}"));
    top->addWidget(Heading, 1);
    imgKeyboard = new QToolButton(this);
    imgKeyboard->setObjectName(S("imgKeyboard"));
    imgKeyboard->setText(S("Keyboard"));
    // The field being filled in keeps the focus, so what is typed on the on-screen keyboard still
    // goes there. The two panels refuse the focus as well.
    imgKeyboard->setFocusPolicy(Qt::NoFocus);
    connect(imgKeyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    top->addWidget(imgKeyboard);
    root->addLayout(top);
    m_body = new QVBoxLayout;
    // The stretch gives the body all spare height and keeps the panels at the bottom.
    root->addLayout(m_body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pnlOK = MakePanel(this, S("pnlOK"), S("OK\nENTER"));
    pnlCancel = MakePanel(this, S("pnlCancel"), S("Cancel\nESC"));
    pnlOK->setFocusPolicy(Qt::NoFocus);
    pnlCancel->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(pnlOK);
    buttons->addWidget(pnlCancel);
    root->addLayout(buttons);
    // The virtual method is looked up at the click, so an override in a derived dialog is the one
    // that runs.
    connect(pnlOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(pnlCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

// Resizes before the base class handles the show. With neither a cover nor a parent the dialog
// keeps its own size.
void TTouchDialog::showEvent(QShowEvent *event) {
    // Over the sales screen, as large as it is.
    if (QWidget *screen = TouchDialogCover() ? TouchDialogCover() : parentWidget()) resize(screen->size());
    QDialog::showEvent(event);
}

void TTouchDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The buttons come back through the two references and belong to the dialog, so the caller must
// not delete them.
void AddOkCloseButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&close) {
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok = new QPushButton(S("OK"), dialog);
    ok->setObjectName(S("btnOK"));
    ok->setDefault(true);
    close = new QPushButton(S("Close"), dialog);
    close->setObjectName(S("btnClose"));
    // Keeps OK the default even while Close has the focus, so Enter goes on meaning OK.
    close->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}

void SetTouchDialogCover(QWidget *cover) { Cover() = cover; }

QWidget *TouchDialogCover() { return Cover().data(); }

void SetOnScreenKeyboardStarter(std::function<void()> starter) { KeyboardStarter() = std::move(starter); }

void StartOnScreenKeyboard() {
    // Calling an empty std::function would throw, so a missing starter is caught here first.
    if (!KeyboardStarter()) {
        ui::ShowError(S("This program was put together without a way to start the on-screen keyboard."));
        return;
    }
    KeyboardStarter()();
}
