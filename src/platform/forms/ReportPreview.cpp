/*
 * Paints the report's pages to images once, in the constructor, and shows them in a scroll area
 * whose labels are refilled with rescaled copies whenever the dialog is resized or shown. Printing
 * and saving do not use those images: each has the report rendered again, to a PDF. The report is
 * held by reference for this, so it must outlive the dialog.
 */
#include "platform/forms/ReportPreview.h"

#include "platform/Latin1.h"
#include "platform/ui/UiService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {

// Sharp enough for a maximised window on a full-HD screen at page width.
constexpr int kPreviewDpi = 150;

} // namespace

TfrmReportPreview::TfrmReportPreview(report::TReport &rep, QWidget *parent, const report::TPrintTarget &target,
                                     bool allowPrintToFile, const QString &workFolder)
    : QDialog(parent), m_rep(rep), m_target(target), m_workFolder(workFolder) {
    // Comes before any widget is made, so a report that cannot be painted leaves no half-built
    // window. These images stay the source for all later scaling.
    m_pages = m_rep.RenderPages(kPreviewDpi);

    setObjectName(S("frmReportPreview"));
    setWindowTitle(S("Print Preview"));
    auto *lay = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    btnPrint = new QPushButton(S("Print"), this);
    btnPrint->setObjectName(S("btnPrint"));
    btnSavePdf = new QPushButton(S("Save PDF..."), this);
    btnSavePdf->setObjectName(S("btnSavePdf"));
    // The button is made in either case and only hidden, so btnSavePdf is never null for callers.
    btnSavePdf->setVisible(allowPrintToFile);
    btnClose = new QPushButton(S("Close"), this);
    btnClose->setObjectName(S("btnClose"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSavePdf);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(S("scrPages"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto *sheet = new QWidget(m_scroll);
    auto *pagesLay = new QVBoxLayout(sheet);
    pagesLay->setSpacing(12);
    // One label per page in the same order: FitPagesToWidth() relies on m_pageLabels[i] belonging
    // to m_pages[i]. The object names count from 1.
    for (int i = 0; i < m_pages.size(); ++i) {
        auto *label = new QLabel(sheet);
        label->setObjectName(S("lblPage%1").arg(i + 1));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        pagesLay->addWidget(label, 0, Qt::AlignHCenter);
        m_pageLabels << label;
    }
    pagesLay->addStretch(1);
    m_scroll->setWidget(sheet);
    lay->addWidget(m_scroll, 1);

    // A failed print leaves the preview open, so the user can try again or close it.
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        if (PrintReport()) accept();
    });
    connect(btnSavePdf, &QPushButton::clicked, this, [this] { AskAndSavePdf(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(800, 600);
    FitPagesToWidth();
}

void TfrmReportPreview::FitPagesToWidth() {
    // A resize can only be served once the constructor has built the scroll area.
    if (!m_scroll) return;
    // Leaves 12 pixels on each side and the width of a scroll bar: a viewport of 780 with a
    // 16-pixel bar gives 780 - 24 - 16 = 740. The floor of 100 keeps the width positive in a very
    // narrow window.
    const int room = std::max(100, m_scroll->viewport()->width() - 2 * 12 - m_scroll->verticalScrollBar()->width());
    for (int i = 0; i < m_pages.size(); ++i) {
        // Scales from the stored image, not from the pixmap shown before, so repeated resizing
        // does not blur the page further.
        m_pageLabels[i]->setPixmap(QPixmap::fromImage(m_pages[i].scaledToWidth(room, Qt::SmoothTransformation)));
    }
}

void TfrmReportPreview::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    FitPagesToWidth();
}

void TfrmReportPreview::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FitPagesToWidth();
}

bool TfrmReportPreview::PrintReport() {
    // Set only as the last step, so a failure anywhere before it makes the method return false.
    bool printed = false;
    ui::RunReportingFailures([&] {
        if (!QDir().mkpath(m_workFolder))
            throw report::EReportError(S("Cannot create the folder %1").arg(m_workFolder).toStdString());
        // Qt replaces the XXXXXX to make the name unique and deletes the file when this object
        // goes out of scope, so the print call has to be done with it when it returns.
        QTemporaryFile file(QDir(m_workFolder).filePath(S("PrintXXXXXX.pdf")));
        if (!file.open())
            throw report::EReportError(
                S("Cannot create a work file in %1: %2").arg(m_workFolder, file.errorString()).toStdString());
        // Only the name is needed from here on. The closed file stays on disk and is still removed
        // by its object.
        file.close();
        m_rep.RenderToPdf(file.fileName());
        const report::TPrintResult r = report::PrintPdf(file.fileName(), m_target);
        if (!r.ok) throw report::EReportError(r.error.toStdString());
        printed = true;
    });
    return printed;
}

bool TfrmReportPreview::SavePdf(const QString &path) {
    bool saved = false;
    ui::RunReportingFailures([&] {
        m_rep.RenderToPdf(path);
        saved = true;
    });
    return saved;
}

void TfrmReportPreview::AskAndSavePdf() {
    // Suggests the report's own name in the work folder: a report file "Sales.day.rep" gives
    // "Sales.day.pdf". A report without a file name starts in the folder alone.
    QString start = m_workFolder;
    if (!m_rep.FileName().isEmpty())
        start = QDir(m_workFolder).filePath(QFileInfo(m_rep.FileName()).completeBaseName() + S(".pdf"));
    const QString path = QFileDialog::getSaveFileName(this, S("Save PDF"), start, S("PDF files (*.pdf)"));
    if (path.isEmpty()) return;
    // "Daily" becomes "Daily.pdf", while "Daily.PDF" is kept as typed.
    SavePdf(path.endsWith(S(".pdf"), Qt::CaseInsensitive) ? path : path + S(".pdf"));
}

void ShowReportPreview(report::TReport &rep, QWidget *parent, const report::TPrintTarget &target, bool allowPrintToFile,
                       const QString &workFolder) {
    TfrmReportPreview dlg(rep, parent, target, allowPrintToFile, workFolder);
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}
