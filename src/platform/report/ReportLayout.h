#pragma once
// The report laid out on pages: what each page shows and where, in
// millimetres from the page's top left corner. Laying out runs the report's
// handlers and walks its pipelines; painting the result runs nothing, so a
// failure stops a print before any file is written.
#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <vector>

class QPainter;

namespace report::detail {

struct TFontKey {
    QString family;
    double size = 8;
    bool bold = false;
};

struct TDrawItem {
    enum class TKind { Text, Line } kind = TKind::Text;
    double x = 0, y = 0, w = 0, h = 0; // w 0: a text runs from x as far as it goes
    QString text;
    TFontKey font;
    TAlign align = TAlign::Left;
    TSysVarKind sysVar = TSysVarKind::None; // page numbers are known only at the end
    double thickness = 0.2;
};

struct TPageOut {
    std::vector<TDrawItem> items;
    double heightMm = 0;
};

struct TLayoutResult {
    TPageSpec page;
    std::vector<TPageOut> pages;
};

// Font sizes measured once on a fine grid and given in millimetres, so a page
// breaks at the same place in a PDF and in a preview picture.
class TMetrics {
public:
    TMetrics();
    static QFont Font(const TFontKey &key);
    double LineHeight(const TFontKey &key);
    double TextWidth(const TFontKey &key, const QString &text);

private:
    QImage m_ref;
    QHash<QString, double> m_lineHeights;
};

// The text an item shows on a page (page numbers filled in).
QString ItemText(const TDrawItem &item, int pageNo, int pageCount);
// Paints one page onto a painter whose device has the given resolution.
void PaintPage(QPainter &painter, const TPageOut &page, int pageNo, int pageCount, double dpi);
// The page as plain text: one row per line of print, columns by the page
// font's character width.
QString PageText(const TLayoutResult &layout, int pageIndex, TMetrics &metrics);

} // namespace report::detail
