/*
 * Measures report text, paints laid-out pages and renders a page as plain text. TMetrics turns
 * font measurements into millimetres, while PaintPage goes the other way and scales millimetre
 * items to the dots of its painter's device. PaintPage and PageText both take an item's text from
 * ItemText, which needs the final page count, and both leave out text items that come out empty.
 */
#include "platform/report/ReportLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace report::detail {

namespace {

// The grid fonts are measured on: fine enough that rounding to its points
// changes no page break.
constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerInch = 25.4;

// The size is written with six significant digits, so sizes that agree that far share one cached
// height. Bold 8 point gives "family|8|b".
QString Key(const TFontKey &k) {
    return k.family + QLatin1Char('|') + QString::number(k.size) + (k.bold ? QLatin1String("|b") : QLatin1String(""));
}

} // namespace

TMetrics::TMetrics() : m_ref(1, 1, QImage::Format_RGB32) {
    // Qt wants dots per metre: 1200 / 0.0254 rounds to 47244. Font() sizes in points, so this
    // resolution decides how many dots a font measures.
    const int dpm = qRound(kMeasureDpi / (kMmPerInch / 1000.0));
    m_ref.setDotsPerMeterX(dpm);
    m_ref.setDotsPerMeterY(dpm);
}

QFont TMetrics::Font(const TFontKey &key) {
    QFont f(key.family);
    // Another fixed-pitch face stands in when the named one is not installed.
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(key.size);
    f.setBold(key.bold);
    return f;
}

// Looks the height up by Key and measures only on a miss. A height of 150 dots becomes 150 / 1200
// * 25.4 = 3.175 mm.
double TMetrics::LineHeight(const TFontKey &key) {
    const QString k = Key(key);
    auto it = m_lineHeights.constFind(k);
    if (it != m_lineHeights.constEnd()) return *it;
    const double h = QFontMetricsF(Font(key), &m_ref).height() / kMeasureDpi * kMmPerInch;
    m_lineHeights.insert(k, h);
    return h;
}

double TMetrics::TextWidth(const TFontKey &key, const QString &text) {
    return QFontMetricsF(Font(key), &m_ref).horizontalAdvance(text) / kMeasureDpi * kMmPerInch;
}

QString ItemText(const TDrawItem &item, int pageNo, int pageCount) {
    switch (item.sysVar) {
    case TSysVarKind::Page: return QString::number(pageNo);
    case TSysVarKind::Pages: return QString::number(pageCount);
    default: return item.text;
    }
}

void PaintPage(QPainter &painter, const TPageOut &page, int pageNo, int pageCount, double dpi) {
    const double k = dpi / kMmPerInch;
    const double pageRight = painter.device()->width();
    for (const TDrawItem &it : page.items) {
        if (it.kind == TDrawItem::TKind::Line) {
            // A rule is at least one dot thick: 0.2 mm at 96 dpi would be 0.76 dots and is drawn
            // as 1.
            painter.setPen(QPen(Qt::black, std::max(1.0, it.thickness * k), Qt::SolidLine, Qt::FlatCap));
            // The pen is centred on its path, so half the thickness is added to make it.y the top
            // edge of a horizontal rule.
            const double y = (it.y + it.thickness / 2) * k;
            if (it.w > 0)
                painter.drawLine(QPointF(it.x * k, y), QPointF((it.x + it.w) * k, y));
            else
                painter.drawLine(QPointF(it.x * k, it.y * k), QPointF(it.x * k, (it.y + it.h) * k));
            continue;
        }
        const QString text = ItemText(it, pageNo, pageCount);
        if (text.isEmpty()) continue;
        painter.setPen(Qt::black);
        painter.setFont(TMetrics::Font(it.font));
        const double left = it.x * k;
        // Without a width the box runs to the device's right edge, and stays one dot wide when x
        // lies beyond it.
        const double width = it.w > 0 ? it.w * k : std::max(1.0, pageRight - left);
        int flags = Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        flags |= it.align == TAlign::Right    ? Qt::AlignRight
                 : it.align == TAlign::Center ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
        painter.drawText(QRectF(left, it.y * k, width, it.h * k), flags, text);
    }
}

QString PageText(const TLayoutResult &layout, int pageIndex, TMetrics &metrics) {
    // pageIndex counts from 0 and must name an existing page; ItemText is given the number from 1.
    const TPageOut &page = layout.pages[size_t(pageIndex)];
    const int pageCount = int(layout.pages.size());
    const TFontKey pageFont{layout.page.fontFamily, layout.page.fontSize, false};
    const double column = std::max(0.1, metrics.TextWidth(pageFont, QStringLiteral("0")));

    struct Piece {
        double x, y, h;
        QString text;
    };
    std::vector<Piece> pieces;
    for (const TDrawItem &it : page.items) {
        if (it.kind != TDrawItem::TKind::Text) continue;
        const QString text = ItemText(it, pageIndex + 1, pageCount);
        if (text.isEmpty()) continue;
        double x = it.x;
        if (it.align != TAlign::Left && it.w > 0) {
            // A 12 mm text in a 30 mm box leaves 18: right alignment moves it by 18, centring by
            // 9. A text wider than its box gives a negative value and starts left of it.
            const double free = it.w - metrics.TextWidth(it.font, text);
            x += it.align == TAlign::Right ? free : free / 2;
        }
        pieces.push_back({x, it.y, it.h, text});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.y < b.y; });

    QStringList rows;
    size_t i = 0;
    while (i < pieces.size()) {
        // Pieces whose tops lie within half a line of the row's first make one row.
        const double rowTop = pieces[i].y;
        const double reach = rowTop + pieces[i].h / 2;
        size_t j = i;
        while (j < pieces.size() && pieces[j].y < reach) ++j;
        std::vector<Piece> row(pieces.begin() + qsizetype(i), pieces.begin() + qsizetype(j));
        std::stable_sort(row.begin(), row.end(), [](const Piece &a, const Piece &b) { return a.x < b.x; });
        QString line;
        for (const Piece &p : row) {
            // Columns count from the left margin: with a margin of 3 and characters 1.7 mm wide, x
            // = 20 is column 10. Text that starts in the margin goes to column 0. Where the row is
            // already that long, one blank keeps the texts apart and the later one shifts right.
            const int col = std::max(0, int(std::lround((p.x - layout.page.marginMm) / column)));
            if (line.size() < col)
                line += QString(col - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += p.text;
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        rows << line;
        i = j;
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace report::detail
