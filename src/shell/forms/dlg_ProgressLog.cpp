#include "shell/forms/dlg_ProgressLog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TdlgProgressLog *dlgProgressLog = nullptr;

TdlgProgressLog::TdlgProgressLog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(326, 80);
    auto *lay = new QHBoxLayout(this);
    pnlText = new QLabel(QStringLiteral("Processing ..."), this);
    pnlText->setFrameShape(QFrame::Panel);
    pnlText->setFrameShadow(QFrame::Raised);
    pnlText->setAlignment(Qt::AlignCenter);
    lblMeasure = new QLabel(QStringLiteral("Processing ..."), this);
    lblMeasure->hide();
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    lay->addWidget(pnlText, 1);
    lay->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TdlgProgressLog::~TdlgProgressLog() {
    if (dlgProgressLog == this) dlgProgressLog = nullptr;
}

void TdlgProgressLog::SetText(const QString &text, bool withClose) {
    btnClose->setVisible(withClose);
    pnlText->setText(text);
    lblMeasure->setText(text);
    const int textWidth = lblMeasure->fontMetrics().horizontalAdvance(text);
    resize(textWidth + (withClose ? 147 : 60), height());
    move(0, 98);
}

void ShowProgressLog(const QString &text, bool withClose) {
    QApplication::processEvents();
    if (!dlgProgressLog) dlgProgressLog = new TdlgProgressLog;
    dlgProgressLog->SetText(text, withClose);
    dlgProgressLog->show();
    dlgProgressLog->raise();
    dlgProgressLog->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dlgProgressLog->repaint();
}

void CloseProgressLog() { delete dlgProgressLog; }
