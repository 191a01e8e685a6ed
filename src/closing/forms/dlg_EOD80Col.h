#pragma once
// The closing reports on an 80-column page printer: the 40-column text of a
// reading (the day's or a shift's) put into the memo of the page template
// Report/Sales/RptClosing.rtm, and a small dialog from which the cashier
// previews it, prints it or opens the template in the report designer.
#include "platform/report/Report.h"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QPushButton;
class QRadioButton;

class TdlgEOD80Col : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEOD80Col(QWidget *parent = nullptr);
    ~TdlgEOD80Col() override;

    // Which reading the dialog shows: its caption, the document offered and
    // the page's report title (the day end's until told otherwise).
    void SetReportTitles(const QString &caption, const QString &document, const QString &reportTitle);

    // Loads the template of the home and fills it with the report's lines
    // (already without the two lines the page's title replaces). Raises
    // report::EReportError when the template cannot be read.
    void LoadReport(const QStringList &lines);

    QGroupBox *rgDocument = nullptr;
    QRadioButton *rbClosingReport = nullptr;
    QPushButton *dxButton1 = nullptr; // "Preview"
    QPushButton *btnCancel = nullptr; // "Print"
    QPushButton *dxButton2 = nullptr; // "Designer"
    QPushButton *dxButton3 = nullptr; // "Close"

    report::TReport rptClosing;

    void bbtnPreviewClick();
    void bbtnPrintClick();
    void bbtnEditClick();

private:
    void FillReport();

    QStringList m_lines;
    QString m_reportTitle;
    bool m_showPrintDialog = true;
    bool m_askPrint = false;
};

// The global of the dialog while PrintClosingReport80 shows it; null
// otherwise.
extern TdlgEOD80Col *dlgEOD80Col;

// The text file (a path relative to the home, "Log/TmpClose.Txt") on the
// page template, without its first two lines and as the receipt paper shows
// it, shown in the dialog until the cashier closes it. Raises
// EPosError when the text file cannot be read and report::EReportError when
// the template cannot.
void PrintClosingReport80(const QString &textFile);
// The same for a shift's reading ("Log/EOSClose.txt", or a full path), as
// the "EOS Closing Report".
void PrintShiftReport80(const QString &textFile);
// Either of them (shift: the shift's reading) for a screen that goes on: a
// failure is shown, and the answer is false when nothing was printed.
bool PrintReport80Told(const QString &textFile, bool shift);

// The closing text of the file (a full path), whole and unwrapped and as
// the receipt paper shows it (without the printer's markers), as a
// PDF at pdfFile: Letter pages with 6.35 mm margins in Courier New 10 pt
// (a fixed-pitch face of the template layer where that is not installed),
// as many pages as the text needs. Raises EPosError when the text cannot be
// read and report::EReportError when the PDF cannot be written.
void WriteClosingReportPdf(const QString &textFile, const QString &pdfFile);

// The template file of the closing report in the home.
QString ClosingReportTemplate();
