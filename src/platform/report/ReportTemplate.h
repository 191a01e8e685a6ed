#pragma once
// The parsed form of a report template (see TemplateFormat.md): the page, the
// bands in file order and, for each component, where and how it prints. The
// components themselves (what the code and the handlers change) are kept by
// the report, which this layout points into.
#include "platform/report/Report.h"

#include <QString>
#include <memory>
#include <vector>

namespace report::detail {

enum class TBandKind { Title, Header, PageHeader, Detail, SubDetail, Summary, PageFooter, Footer };
enum class TAlign { Left, Right, Center };
enum class TSysVarKind { None, Page, Pages, Date, Time };

struct TPageSpec {
    double widthMm = 80;
    double heightMm = 0; // 0: continuous roll
    double marginMm = 3;
    QString fontFamily = QStringLiteral("DejaVu Sans Mono");
    double fontSize = 8;
};

// A length as written: millimetres, character widths or line heights of the
// page font (worked out when the page font is measured).
struct TLength {
    double value = 0;
    enum class TUnit { Mm, Ch, Ln } unit = TUnit::Mm;
    bool given = false;
};

struct TComponentSpec {
    TReportComponent *comp = nullptr; // owned by the report
    int line = 0;
    TLength x, y, w, h;
    TAlign align = TAlign::Left;
    bool bold = false;
    double fontSize = 0; // 0: the page font's
    QString fontFamily;  // empty: the page font's
    TLength thickness;   // lines
    TSysVarKind sysVar = TSysVarKind::None;
    QString onPrint, onGetText, onCalc;
};

struct TBandSpec {
    TBandKind kind = TBandKind::Title;
    int line = 0;
    QString name, pipeline, afterPrint;
    bool printWhenEmpty = false;
    TLength height;
    std::vector<TComponentSpec> components;
};

struct TTemplate {
    QString fileName;
    TPageSpec page;
    std::vector<TBandSpec> bands;
    std::vector<std::unique_ptr<TReportComponent>> components;
};

// Reads a template file. Raises EReportError naming the file (and the line
// for a line that cannot be read).
std::unique_ptr<TTemplate> ParseTemplateFile(const QString &path);
// The same from text already read; fileName only names it in errors.
std::unique_ptr<TTemplate> ParseTemplate(const QString &text, const QString &fileName);

[[noreturn]] void Fail(const QString &message);

} // namespace report::detail
