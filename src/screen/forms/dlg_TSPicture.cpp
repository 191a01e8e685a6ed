/*
 * Shows one photo in a frame of fixed size until it is closed; the caller hands the photo over
 * with SetPicture before running the dialog.
 */
#include "screen/forms/dlg_TSPicture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TdlgTSPicture::TdlgTSPicture(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgTSPicture"));
    setWindowTitle(QStringLiteral("Photo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // Scaling fills the whole label without keeping the proportions: a square photo is widened to
    // 480 by 360.
    Image1->setScaledContents(true);
    Image1->setFixedSize(480, 360);
    root->addWidget(Image1, 0, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    root->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// A null pixmap leaves the frame empty, and the window keeps its size because the label's is
// fixed.
void TdlgTSPicture::SetPicture(const QPixmap &picture) { Image1->setPixmap(picture); }
