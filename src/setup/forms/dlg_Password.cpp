#include "setup/forms/dlg_Password.h"

#include "platform/forms/TouchDialog.h"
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
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
    return edit;
}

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
    connect(keyboard, &QToolButton::clicked, this, [] { StartOnScreenKeyboard(); });
    auto *closePicture = new QToolButton(this);
    closePicture->setObjectName(QStringLiteral("imgClose"));
    closePicture->setText(QStringLiteral("Close"));
    connect(closePicture, &QToolButton::clicked, this, &QDialog::reject);
    pictures->addWidget(keyboard);
    pictures->addStretch();
    pictures->addWidget(closePicture);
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
    connect(ok, &QPushButton::clicked, this, &TdlgPassword::OkClick);
    connect(edPassword, &QLineEdit::returnPressed, this, &TdlgPassword::OkClick);
}

void TdlgPassword::OkClick() {
    if (!m_matches(edPassword->text().trimmed())) return;
    m_matched = true;
    accept();
}

bool TdlgPassword::AskPassword() {
    m_matched = false;
    exec();
    return m_matched;
}

bool AskPosToolsCode(const TIniFile &kelv, QWidget *parent) {
    TdlgPassword dialog([&kelv](const QString &typed) { return PosToolsCodeMatches(kelv, typed); }, parent);
    return dialog.AskPassword();
}
