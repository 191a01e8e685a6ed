#include "shell/forms/dlg_MessageDlg.h"

#include "platform/forms/FormRoutines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

int MessageDlgAnswer = 0;

namespace {

// The box's design: its client area, the place of the message beside the
// picture, and the buttons' size.
constexpr int kWidth = 313, kHeight = 214;
constexpr int kMessageWidth = 225, kMessageHeight = 129;
constexpr int kMargin = 16, kRightMargin = 12, kBottomMargin = 18, kPictureGap = 12, kButtonGap = 19;
constexpr int kButtonWidth = 80, kButtonHeight = 32;
// How wide a long message may make the box: the text then wraps over more
// lines rather than running on.
constexpr int kWideMessageWidth = 420;

} // namespace

TdlgMessageDlg::TdlgMessageDlg(QWidget *parent) : QDialog(parent) {
    MessageDlgAnswer = 0;
    InstallFormBehaviour();
    // Enter always means OK here, whichever button has the focus.
    setProperty(kEnterPressesButtonProperty, false);
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    imgError = new QLabel(this);
    imgConfirm = new QLabel(this);
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    imgConfirm->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    lblMessage = new QLabel(this);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnErrorOK = new QPushButton(QStringLiteral("OK [Esc]"), this);

    // The picture's place keeps its width whether a picture shows or not,
    // so the message stands where it always does.
    auto *picture = new QVBoxLayout;
    picture->setContentsMargins(0, 0, 0, 0);
    for (QLabel *img : {imgError, imgConfirm}) {
        img->setFixedSize(48, 48);
        img->hide();
        picture->addWidget(img);
    }
    picture->addStretch(1);
    auto *pictureSpace = new QWidget(this);
    pictureSpace->setFixedWidth(48);
    pictureSpace->setLayout(picture);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kPictureGap);
    buttons->addStretch(1);
    for (QPushButton *b : {btnOK, btnCancel, btnErrorOK}) {
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setAutoDefault(false);
        b->hide();
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kRightMargin, kBottomMargin);
    grid->setHorizontalSpacing(kPictureGap);
    grid->setVerticalSpacing(kButtonGap);
    grid->addWidget(pictureSpace, 0, 0);
    grid->addWidget(lblMessage, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    FitMessage();

    auto ok = [this] {
        MessageDlgAnswer = 1;
        accept();
    };
    connect(btnOK, &QPushButton::clicked, this, ok);
    connect(btnErrorOK, &QPushButton::clicked, this, ok);
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The message takes the place of the design, 225 by 129, and more where its
// text needs it: as wide as its longest word (a path names a file whole),
// a long text wider still, and as high as its lines; the box grows with it
// and never shrinks below its design size.
void TdlgMessageDlg::FitMessage() {
    // Measured in the font the message shows in, which the style sets.
    ensurePolished();
    lblMessage->ensurePolished();
    const QFontMetrics fm(lblMessage->font());
    int width = kMessageWidth;
    for (const QString &word : lblMessage->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        width = std::max(width, fm.horizontalAdvance(word) + 2);
    if (lblMessage->heightForWidth(width) > kMessageHeight) width = std::max(width, kWideMessageWidth);
    lblMessage->setFixedSize(width, std::max(kMessageHeight, lblMessage->heightForWidth(width)));
    // The buttons the look shows count too: the layout is done again, its
    // rows included, before it is asked.
    layout()->invalidate();
    layout()->activate();
    const QSize needs = layout()->sizeHint();
    setFixedSize(std::max(kWidth, needs.width()), std::max(kHeight, needs.height()));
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
    FitMessage();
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
