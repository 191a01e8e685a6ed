#include "shell/forms/dlg_MessageDlg.h"

#include "platform/forms/FormRoutines.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

int MessageDlgAnswer = 0;

TdlgMessageDlg::TdlgMessageDlg(QWidget *parent) : QDialog(parent) {
    MessageDlgAnswer = 0;
    InstallFormBehaviour();
    // Enter always means OK here, whichever button has the focus.
    setProperty(kEnterPressesButtonProperty, false);
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(313, 214);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    imgError = new QLabel(this);
    imgConfirm = new QLabel(this);
    for (QLabel *img : {imgError, imgConfirm}) {
        img->setGeometry(16, 16, 48, 48);
        img->hide();
    }
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    imgConfirm->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    lblMessage = new QLabel(this);
    lblMessage->setGeometry(76, 16, 225, 129);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnErrorOK = new QPushButton(QStringLiteral("OK [Esc]"), this);
    btnOK->setGeometry(72, 164, 80, 32);
    btnCancel->setGeometry(164, 164, 80, 32);
    btnErrorOK->setGeometry(116, 164, 80, 32);
    for (QPushButton *b : {btnOK, btnCancel, btnErrorOK}) {
        b->setAutoDefault(false);
        b->hide();
    }
    auto ok = [this] {
        MessageDlgAnswer = 1;
        accept();
    };
    connect(btnOK, &QPushButton::clicked, this, ok);
    connect(btnErrorOK, &QPushButton::clicked, this, ok);
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TdlgMessageDlg::Prepare(const QString &message, const QString &kind) {
    lblMessage->setText(message);
    const QString k = kind.toUpper();
    const bool error = k == QLatin1String("MTERROR");
    const bool confirm = k == QLatin1String("MTCONFIRMATION");
    imgError->setVisible(error);
    btnErrorOK->setVisible(error);
    imgConfirm->setVisible(confirm);
    btnOK->setVisible(confirm);
    btnCancel->setVisible(confirm);
}

int TdlgMessageDlg::Execute(const QString &message, const QString &kind) {
    MessageDlgAnswer = 0;
    Prepare(message, kind);
    exec();
    return MessageDlgAnswer;
}

void TdlgMessageDlg::keyPressEvent(QKeyEvent *e) {
    const int key = e->key();
    // Keypads that send Execute for their Enter key answer OK as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Execute) {
        btnOK->click();
        return;
    }
    if (key == Qt::Key_Escape) {
        (btnErrorOK->isVisible() ? btnErrorOK : btnCancel)->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
