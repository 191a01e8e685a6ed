#pragma once
// The preview of a template report: its pages one under the other, zoomed to
// the window's width, with "Print" (the PDF handed to the print command) and
// "Save PDF..." (printing to a file, where the caller allows it).
#include "platform/report/Report.h"

#include <QDialog>
#include <QImage>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    // Paints the report's pages at once: raises EReportError when it cannot
    // (a missing handler or pipeline), before any window shows.
    TfrmReportPreview(report::TReport &rep, QWidget *parent, const report::TPrintTarget &target, bool allowPrintToFile,
                      const QString &workFolder);

    int PageCount() const { return int(m_pages.size()); }
    const QList<QImage> &Pages() const { return m_pages; }

    // "Print": the report into a work file under the work folder, handed to
    // the print command; a failure is shown to the cashier. True when it
    // printed.
    bool PrintReport();
    // "Save PDF...": the report into the file; a failure is shown. True when
    // it was written.
    bool SavePdf(const QString &path);

    QPushButton *btnPrint = nullptr, *btnSavePdf = nullptr, *btnClose = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void AskAndSavePdf();
    void FitPagesToWidth();

    report::TReport &m_rep;
    report::TPrintTarget m_target;
    QString m_workFolder;
    QList<QImage> m_pages;
    QList<QLabel *> m_pageLabels;
    QScrollArea *m_scroll = nullptr;
};

// Shows the report's preview modally, maximised and zoomed to the page width.
// Raises EReportError when the report cannot be painted.
void ShowReportPreview(report::TReport &rep, QWidget *parent, const report::TPrintTarget &target, bool allowPrintToFile,
                       const QString &workFolder);
