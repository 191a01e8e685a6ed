#include "stock/forms/dlg_Memo.h"

#include "devices/TextPrinter.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMemoCopies = 2;

} // namespace

TdlgMemo::TdlgMemo(const QString &fileName, QWidget *parent) : QDialog(parent), m_fileName(fileName) {
    setObjectName(QStringLiteral("dlgMemo"));
    setWindowTitle(fileName.isEmpty() ? QStringLiteral("Memo") : fileName);
    // No close button: the window system's close is refused until printed.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    auto *v = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly)) Memo->setPlainText(QString::fromUtf8(f.readAll()));
    v->addWidget(Memo);
    auto *row = new QHBoxLayout;
    row->addStretch();
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnPrint->setDefault(true);
    row->addWidget(btnPrint);
    v->addLayout(row);
    connect(btnPrint, &QPushButton::clicked, this, &TdlgMemo::Print);
    resize(480, 560);
}

void TdlgMemo::ShowFile(const QString &fileName, QWidget *parent) {
    auto *memo = new TdlgMemo(fileName, parent);
    memo->setAttribute(Qt::WA_DeleteOnClose);
    memo->exec();
}

void TdlgMemo::Print() {
    m_printed = true;
    btnPrint->setEnabled(false);
    bool all = true;
    for (int copy = 0; copy < kMemoCopies && all; ++copy)
        // As the stock slips print: no re-print or copy heading, no logo, no
        // question; the audit roll keeps it, fed and cut as set up.
        all = devices::PrintTextReceipt(false, m_fileName, true, true, false, QString(), true, true, true, true, false,
                                        0);
    btnPrint->setEnabled(true);
    // A printer that failed has told why; the viewer stays for another try.
    if (all) accept();
}

void TdlgMemo::reject() {
    if (m_printed) QDialog::reject();
}

void TdlgMemo::closeEvent(QCloseEvent *event) {
    if (!m_printed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
