#pragma once
// Template reports: a page layout read from a small text file at every print,
// bands printed over datasets, components the code reaches by name, handlers
// the template names and the code supplies. Painted with QPainter into a PDF
// (QPdfWriter) or onto pictures for a preview; a PDF is printed by handing it
// to the system's print command.
//
// The template format is described in TemplateFormat.md beside this file.
// Fonts are measured and painted through Qt Gui, so a report prints only
// while the program's application object (a QGuiApplication) exists.
#include "platform/Errors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class TDataSet;
class QImage;

namespace report {

// A template that cannot be read or is not well formed: the message names
// the file and the line.
class EReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TComponentKind {
    Label,    // fixed text (Caption)
    DBText,   // a field of a pipeline's current record
    Memo,     // several lines of fixed text (Lines)
    DBMemo,   // a field's text of several lines
    Variable, // a value computed by its OnCalc handler
    SysVar,   // page number, print date and time
    Line,     // a straight line
    Region    // a group of components shown or hidden together
};

class TReportComponent {
public:
    QString Name;
    TComponentKind Kind = TComponentKind::Label;
    bool Visible = true;
    QString Caption;       // Label
    QStringList Lines;     // Memo
    QString Pipeline;      // DBText, DBMemo
    QString DataField;     // DBText, DBMemo
    QString DisplayFormat; // numbers: "#,0.00", "#0" ...; dates: "dd/MM/yyyy hh:mm"
    QVariant Value;        // Variable: what OnCalc set
    QString Parent;        // the region holding it, or empty

    // Handlers, bound by the names the template gives; unset ones do nothing.
    // OnPrint runs before each print of the component (it may hide it, change
    // its caption or lines); OnGetText may replace the text about to print;
    // OnCalc sets a variable's Value.
    std::function<void(TReportComponent &)> OnPrint;
    std::function<void(TReportComponent &, QString &text)> OnGetText;
    std::function<void(TReportComponent &)> OnCalc;
};

class TReport {
public:
    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // Replaces the layout with the file's. Components and bands of the old
    // layout are gone; pipelines and handlers stay. Raises EReportError.
    void LoadFromFile(const QString &path);

    // A data pipeline: the dataset a band or component reads. A detail
    // pipeline follows its master's current record (the dataset's own
    // master-detail link or query parameters do the following; the report
    // only walks it again for each master record).
    void SetPipeline(const QString &name, TDataSet *dataSet, const QString &master = {});
    // Run before a detail pipeline is walked under each record of its
    // master, for a dataset that does not follow its master by itself (one
    // whose query parameters the caller sets and reopens).
    void SetPipelineRefresh(const QString &name, std::function<void()> refresh);

    // Handlers the template binds by name ("OnGetText=DBTChangeGetText").
    // A name the template uses that is not registered is an error at print.
    void RegisterPrintHandler(const QString &name, std::function<void(TReportComponent &)> handler);
    void RegisterTextHandler(const QString &name, std::function<void(TReportComponent &, QString &)> handler);
    void RegisterCalcHandler(const QString &name, std::function<void(TReportComponent &)> handler);
    // Runs after the named band printed one record ("AfterPrint=...").
    void RegisterBandHandler(const QString &name, std::function<void()> handler);

    // Runs once before the report prints (its BeforePrint).
    std::function<void()> BeforePrint;

    // The component of the loaded layout; FindComponent gives null when it
    // is missing, Component raises EReportError naming it.
    TReportComponent *FindComponent(const QString &name) const;
    TReportComponent &Component(const QString &name) const;

    // The loaded template's file, empty before the first load.
    QString FileName() const;

    // Paints every page into a PDF file. Raises EReportError when the file
    // cannot be written or a handler is missing.
    void RenderToPdf(const QString &path);
    // Paints every page into pictures (the preview's pages), at dpi.
    QList<QImage> RenderPages(int dpi = 96);
    // The report's text, page after page, as a reader of the PDF would see
    // it: for tests and logs.
    QStringList PageTexts();

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Where a PDF goes to print: the system's print command (default "lp"),
// started with an argument list: "-d <queue>" when a queue is named,
// "-n <copies>" when more than one, then the file.
struct TPrintTarget {
    QString program = QStringLiteral("lp");
    QString queue; // empty: the system's default printer
    int copies = 1;
    int timeoutMs = 30000;
};
struct TPrintResult {
    bool ok = false;
    QString error; // why it did not print: not started, failed, timed out
};
TPrintResult PrintPdf(const QString &pdfPath, const TPrintTarget &target);

} // namespace report
