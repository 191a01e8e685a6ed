/*
 * Shows a closing or shift reading, kept as a text file, as a page report that can be previewed,
 * printed or have its template edited. PrintReport80 reads the file, drops its first two lines and
 * hands the rest to the dialog, which loads the template and puts titles and lines into it. The
 * dialog keeps the lines in m_lines, because loading the template again after the designer means
 * filling it again. WriteClosingReportPdf is a separate path that needs no dialog and writes the
 * whole reading to a PDF with a layout of its own.
 */
#include "closing/forms/dlg_EOD80Col.h"

#include "devices/TextPrinter.h"
#include "payment/Receipt80.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"
#include "shell/RightsCheck.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QVBoxLayout>

// Set only while PrintReport80 has its dialog open, and null otherwise, so users of it have to
// check for null.
TdlgEOD80Col *dlgEOD80Col = nullptr;

namespace {

const QString kReceipt = S("RECEIPT SETTING");

// The file's lines: UTF-8 when it is valid UTF-8, else one character a
// byte; CR LF, LF or CR end a line and a last line break makes no empty line.
QStringList ReadTextLines(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPosError(S("Cannot read the report %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file count as an error as well,
    // instead of being held back for a next call that never comes. Such a file is then read one
    // character a byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // The pairs have to go first. Replacing single CRs before them would turn each CR LF into two
    // line ends and put an empty line after every line.
    text.replace(S("\r\n"), S("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one empty entry is removed. "A\nB\n" splits into A, B and an empty string and gives two
    // lines, while a blank line before the last break is kept. An empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void SetCaption(report::TReport &r, const QString &name, const QString &caption) {
    r.Component(name).Caption = caption;
}

// Keeps the global pointing at the dialog while it is shown, also when the
// showing ends by an error.
struct TShownDialog {
    explicit TShownDialog(TdlgEOD80Col &dlg) { dlgEOD80Col = &dlg; }
    ~TShownDialog() { dlgEOD80Col = nullptr; }
    // A copy would clear the global when it went away, while the dialog was still open.
    TShownDialog(const TShownDialog &) = delete;
    TShownDialog &operator=(const TShownDialog &) = delete;
};

} // namespace

QString ClosingReportTemplate() { return AppFile(S("Report/Sales/RptClosing.rtm")); }

TdlgEOD80Col::TdlgEOD80Col(QWidget *parent) : QDialog(parent) {
    setObjectName(S("dlgEOD80Col"));
    rgDocument = new QGroupBox(this);
    rgDocument->setObjectName(S("rgDocument"));
    rbClosingReport = new QRadioButton(rgDocument);
    rbClosingReport->setChecked(true);
    auto *group = new QVBoxLayout(rgDocument);
    group->addWidget(rbClosingReport);

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them, perhaps starting a print.
        b->setAutoDefault(false);
        return b;
    };
    dxButton1 = button("dxButton1", "Preview");
    // Despite its name, btnCancel is the button that prints; dxButton3 closes the dialog.
    btnCancel = button("btnCancel", "Print");
    dxButton2 = button("dxButton2", "Designer");
    dxButton3 = button("dxButton3", "Close");
    connect(dxButton1, &QPushButton::clicked, this,
            [this] { ui::RunReportingFailures([this] { bbtnPreviewClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { bbtnPrintClick(); }); });
    connect(dxButton2, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { bbtnEditClick(); }); });
    connect(dxButton3, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {dxButton1, btnCancel, dxButton2, dxButton3}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto *root = new QHBoxLayout(this);
    root->addWidget(rgDocument, 1);
    root->addLayout(buttons);

    // Starting titles for the daily closing; PrintReport80 replaces them with those of its caller.
    SetReportTitles(S("EOD Closing Report"), S("EOD Closing Report"), S("DAILY CLOSING REPORT"));
    // Both print settings are read once here, so a change to them counts from the next dialog on.
    m_showPrintDialog = payment::ShowPrintDialogSetting();
    m_askPrint = KelvBool(kReceipt, S("ASKING FOR PRINT RECEIPT"), false);
}

// The report title is only stored here and reaches the page in FillReport, so this has to be
// called before LoadReport.
void TdlgEOD80Col::SetReportTitles(const QString &caption, const QString &document, const QString &reportTitle) {
    setWindowTitle(caption);
    rbClosingReport->setText(document);
    m_reportTitle = reportTitle;
}

TdlgEOD80Col::~TdlgEOD80Col() {
    // The check leaves the global alone when it points to another dialog or has already been
    // cleared.
    if (dlgEOD80Col == this) dlgEOD80Col = nullptr;
}

void TdlgEOD80Col::LoadReport(const QStringList &lines) {
    m_lines = lines;
    rptClosing.LoadFromFile(ClosingReportTemplate());
    FillReport();
}

// Finds the components by name, so a template edited in the designer has to keep lblTitle,
// lblRptTitle and ppMemoTransShift. Without SysUtil the header line is left empty.
void TdlgEOD80Col::FillReport() {
    SetCaption(rptClosing, S("lblTitle"), SysUtil ? SysUtil->ReportHeader : QString());
    SetCaption(rptClosing, S("lblRptTitle"), m_reportTitle);
    rptClosing.Component(S("ppMemoTransShift")).Lines = m_lines;
}

void TdlgEOD80Col::bbtnPreviewClick() { PageReportWindows().Preview(rptClosing); }

// Both questions come before anything is written, so cancelling either one leaves the PDF of the
// previous print in place. A failed print is shown as a message and does not close the dialog, so
// the user can try again.
void TdlgEOD80Col::bbtnPrintClick() {
    if (m_askPrint &&
        ui::MessageBox(S("Print Report ?"), ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return;
    const payment::TPagePrinter printer = payment::TPagePrinter::Read();
    report::TPrintTarget target;
    target.program = printer.Program;
    target.queue = printer.Queue;
    if (m_showPrintDialog && !PageReportWindows().PrintDialog(target)) return;
    // The page goes to the print command as a file of the home's log folder,
    // which stays there until the next closing report is printed.
    const QString folder = AppFile(S("Log"));
    QDir().mkpath(folder);
    const QString pdf = QDir(folder).filePath(S("RptClosing.pdf"));
    rptClosing.RenderToPdf(pdf);
    const report::TPrintResult result = report::PrintPdf(pdf, target);
    if (!result.ok) ui::ShowError(S("The closing report was not printed.\n") + result.error);
}

void TdlgEOD80Col::bbtnEditClick() {
    if (!CheckFunctionAccess(S("SDESIG"), S("Report Designer"), false)) return;
    // The designer works on the template file; the report is read again
    // from it once the designer has closed, so a change shows at once.
    setEnabled(false);
    // The dialog is disabled meanwhile, so the report cannot be previewed or printed while its
    // template is being changed. If the designer did not run, the report already loaded stays in
    // use.
    const bool ran = RunReportDesigner(ClosingReportTemplate());
    setEnabled(true);
    if (!ran) return;
    // The template holds neither the titles nor the lines of this reading, so they have to be
    // filled in again after loading.
    rptClosing.LoadFromFile(ClosingReportTemplate());
    FillReport();
}

namespace {

void PrintReport80(const QString &textFile, const QString &caption, const QString &document,
                   const QString &reportTitle) {
    TdlgEOD80Col dlg;
    dlg.SetReportTitles(caption, document, reportTitle);
    // Declared after dlg and so destroyed before it: the global is cleared while the dialog still
    // exists.
    TShownDialog shown(dlg);
    // The name is resolved through HomePath. A file that cannot be opened throws here, before the
    // dialog appears. Taking off at most as many lines as there are lets a file of one line, or
    // none, through as an empty reading.
    QStringList lines = ReadTextLines(HomePath(textFile));
    // The page's own title stands for the text's title and shop lines.
    lines.erase(lines.begin(), lines.begin() + qMin<qsizetype>(2, lines.size()));
    // The page shows the reading as the receipt paper does, without the
    // receipt printer's markers.
    dlg.LoadReport(devices::PaperLines(lines));
    dlg.exec();
}

} // namespace

void PrintClosingReport80(const QString &textFile) {
    PrintReport80(textFile, S("EOD Closing Report"), S("EOD Closing Report"), S("DAILY CLOSING REPORT"));
}

void PrintShiftReport80(const QString &textFile) {
    PrintReport80(textFile, S("EOS Closing Report"), S("EOS Closing Report"), S("EOS Closing Report"));
}

// Turns the errors of both reports into messages for callers that cannot take an exception. True
// means only that the dialog was shown and closed again, not that something was printed: closing
// it without printing also gives true.
bool PrintReport80Told(const QString &textFile, bool shift) {
    try {
        if (shift)
            PrintShiftReport80(textFile);
        else
            PrintClosingReport80(textFile);
        return true;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// Unlike PrintReport80, this uses the file name as it is given and keeps the first two lines,
// since this layout has no title of its own to stand for them.
void WriteClosingReportPdf(const QString &textFile, const QString &pdfFile) {
    const QStringList lines = devices::PaperLines(ReadTextLines(textFile));
    // The page is the program's own, not a template of the home the shop
    // may edit; the layer reads its layouts from files, so it is given one.
    const QString font = QFontDatabase::hasFamily(S("Courier New")) ? S("Courier New") : S("DejaVu Sans Mono");
    const QString layout = S("page width=215.9 height=279.4 margin=6.35 font=\"%1\" size=10\n"
                             "band summary name=ppDetailBand1\n"
                             "  memo name=ppMemoEOD x=0 y=0\n"
                             "end\n")
                               .arg(font);
    // The folder and the layout in it are deleted when this variable goes out of scope, also when
    // an error is thrown, so it has to outlive the loading below.
    QTemporaryDir work;
    if (!work.isValid())
        throw report::EReportError(S("Cannot write the PDF file %1: %2")
                                       .arg(QDir::toNativeSeparators(pdfFile), work.errorString())
                                       .toStdString());
    const QString layoutFile = work.filePath(S("ZReading.rtm"));
    QFile f(layoutFile);
    // Writes are buffered, so a full disk may show only at the flush, which is why that is checked
    // too. The message names the PDF, the file the caller asked for, and not the temporary layout.
    if (!f.open(QIODevice::WriteOnly) || f.write(layout.toUtf8()) < 0 || !f.flush())
        throw report::EReportError(S("Cannot write the PDF file %1: %2")
                                       .arg(QDir::toNativeSeparators(pdfFile), f.errorString())
                                       .toStdString());
    f.close();
    report::TReport pdf;
    pdf.LoadFromFile(layoutFile);
    pdf.Component(S("ppMemoEOD")).Lines = lines;
    pdf.RenderToPdf(pdfFile);
}
