/*
 * Asks for an access code in a modal dialog and answers with a bool. The caller passes in the test
 * for a right code, so the dialog itself knows no code. The edit and the button row are free
 * functions other dialogs can build from. OkClick sets m_matched, which AskPassword returns once
 * the dialog closes.
 */
#include "setup/forms/dlg_Password.h"

#include "platform/forms/TouchDialog.h"
#include "platform/ui/UiService.h"
#include "setup/PosToolsAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QLineEdit *MakeAccessCodeEdit(QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setObjectName(QStringLiteral("edPassword"));
    // textEdited comes only from the user's typing, not from setText, so the rewrite below does
    // not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText moves the cursor to the end; with "aBC" and the cursor after the "a", it goes
        // back to position 1.
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
    return edit;
}

// Hands both buttons back through the references, because Cancel is wired here and OK is not.
void AddOkCancelButtons(QDialog *dialog, QBoxLayout *row, QPushButton *&ok, QPushButton *&cancel) {
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("bbtnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("bbtnCancel"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

TdlgPassword::TdlgPassword(std::function<bool(const QString &)> matches, QWidget *parent)
    : QDialog(parent), m_matches(std::move(matches)) {
    setObjectName(QStringLiteral("dlgPassword"));
    setWindowTitle(QStringLiteral("Password"));
    auto *layout = new QVBoxLayout(this);
    auto *pictures = new QHBoxLayout;
    auto *keyboard = new QToolButton(this);
    keyboard->setObjectName(QStringLiteral("imgKeyboard"));
    keyboard->setText(QStringLiteral("Keyboard"));
    // The keyboard picture never takes the focus from the code.
    keyboard->setFocusPolicy(Qt::NoFocus);
    connect(keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    pictures->addWidget(keyboard);
    pictures->addStretch();
    layout->addLayout(pictures);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Password : "), this));
    edPassword = MakeAccessCodeEdit(this);
    row->addWidget(edPassword);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    QPushButton *ok = nullptr, *cancel = nullptr;
    AddOkCancelButtons(this, buttons, ok, cancel);
    layout->addLayout(buttons);
    // Enter in the edit presses OK, the default button.
    connect(ok, &QPushButton::clicked, this, &TdlgPassword::OkClick);
    // The code is typed at once.
    edPassword->setFocus();
}

void TdlgPassword::OkClick() {
    const QString typed = edPassword->text().trimmed();
    // The empty test comes first, so m_matches never gets an empty text.
    if (!typed.isEmpty() && m_matches(typed)) {
        m_matched = true;
        accept();
        return;
    }
    ui::ShowError(typed.isEmpty() ? QStringLiteral("Access Code Cannot Be Empty !")
                                  : QStringLiteral("Invalid Access Code !"));
    edPassword->clear();
    edPassword->setFocus();
}

bool TdlgPassword::AskPassword() {
    // Cleared before each showing, so Cancel or Escape gives false even after an earlier match.
    m_matched = false;
    exec();
    return m_matched;
}

bool AskPosToolsCode(const TIniFile &kelv, QWidget *parent) {
    // The test holds kelv by reference, which is enough because the dialog ends with this call.
    TdlgPassword dialog([&kelv](const QString &typed) { return PosToolsCodeMatches(kelv, typed); }, parent);
    return dialog.AskPassword();
}
