/*
 * Turns a loaded template and the datasets bound to it into pages of positioned draw items, then
 * paints those pages to a PDF or to pictures, or reads their text. A TReport keeps pipelines and
 * handlers by upper-case name; a print hands them to a new TLayouter, which first checks and binds
 * the template's names and then lays out the bands. Bands over datasets are walked as a tree, with
 * subdetail bands repeated under the records of their owner. A band is first laid out relative to
 * its own top and then placed on the page, which may break it. Painting starts after the whole
 * layout is done, because the page count is not known earlier. Layout moves the datasets and runs
 * the handlers, so rendering twice does both twice.
 */
#include "platform/report/Report.h"

#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/money/Currency.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportTemplate.h"
#include "platform/money/NumberPicture.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace report {

using namespace detail;

namespace {

// Tolerance in millimetres for comparing positions: they are sums of doubles, and a band that fits
// exactly must not be pushed to the next page by a rounding error.
constexpr double kEps = 1e-6;

bool IsNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// A value as the report prints it: numbers by the picture, dates by the
// pattern, anything else as its text.
QString FormatValue(const QVariant &v, const QString &format) {
    // Tested before the type, so a null number or date prints as nothing instead of as 0 or a
    // default date.
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<Currency>()) return FormatFloat(format, v.value<Currency>().ToDouble());
    if (IsNumber(v)) return FormatFloat(format, v.toDouble());
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(format.isEmpty() ? S("dd/MM/yyyy") : format);
    case QMetaType::QTime: return v.toTime().toString(format.isEmpty() ? S("HH:mm:ss") : format);
    case QMetaType::QDateTime: return v.toDateTime().toString(format.isEmpty() ? S("dd/MM/yyyy HH:mm:ss") : format);
    case QMetaType::Bool: return v.toBool() ? S("True") : S("False");
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

// The pair "\r\n" is replaced before the single "\r", or it would count as two breaks: "A\r\nB\rC"
// gives A, B, C. Empty text gives no line at all, which lets a memo shrink to nothing, while a
// break at the end of the text adds an empty last line that takes up height.
QStringList SplitLines(const QString &text) {
    if (text.isEmpty()) return {};
    QString t = text;
    t.replace(S("\r\n"), S("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

bool IsTextKind(TComponentKind k) { return k != TComponentKind::Line && k != TComponentKind::Region; }
bool IsMemoKind(TComponentKind k) { return k == TComponentKind::Memo || k == TComponentKind::DBMemo; }
bool Walks(const TBandSpec &b) { return b.kind == TBandKind::Detail || b.kind == TBandKind::SubDetail; }
bool IsPageBand(const TBandSpec &b) { return b.kind == TBandKind::PageHeader || b.kind == TBandKind::PageFooter; }

} // namespace

// What the report holds besides its layout: the pipelines and handlers the
// program gave it, and the components by name.
struct TReportData {
    // The dataset is not owned and must live as long as the report may print. An entry can exist
    // with a null dataset, when only its refresh was set; Check treats that as not set.
    struct TPipe {
        TDataSet *dataSet = nullptr;
        QString master;
        std::function<void()> refresh;
    };

    std::unique_ptr<TTemplate> tmpl;
    QHash<QString, TPipe> pipes; // upper-case name
    // Points into the components owned by tmpl, so the two must be replaced together.
    QHash<QString, TReportComponent *> byName;
    QHash<QString, std::function<void(TReportComponent &)>> printHandlers, calcHandlers;
    QHash<QString, std::function<void(TReportComponent &, QString &)>> textHandlers;
    QHash<QString, std::function<void()>> bandHandlers;
};

// ---------------------------------------------------------------- layout

namespace {

// Neither pointer is owned: the bands belong to the template and the nodes to a list in Run.
struct TNode {
    const TBandSpec *band = nullptr;
    std::vector<TNode *> children;
};

// Made for one print: Check must come before Run, because Run calls band handlers and reads
// datasets without testing that they exist, and Run gives its pages away at the end. It holds a
// reference to the template, so no handler may load another template while it works.
class TLayouter {
public:
    TLayouter(TReportData &d, const TTemplate &t) : m_d(d), m_t(t), m_pg(t.page) {
        m_pageFont = {m_pg.fontFamily, m_pg.fontSize, false};
        m_lineMm = m_metrics.LineHeight(m_pageFont);
        m_chMm = m_metrics.TextWidth(m_pageFont, S("0"));
    }
    void Check();
    TLayoutResult Run(const std::function<void()> &beforePrint);

private:
    struct TBandOut {
        std::vector<TDrawItem> items;
        double height = 0;
    };
    // Ch and Ln are measured in the page font, not in the component's own, so columns and rows
    // stay aligned between components of different sizes. With a page line of 4 mm, 3 Ln is 12 mm.
    double Mm(const TLength &l) const {
        switch (l.unit) {
        case TLength::TUnit::Ch: return l.value * m_chMm;
        case TLength::TUnit::Ln: return l.value * m_lineMm;
        default: return l.value;
        }
    }
    TFontKey FontOf(const TComponentSpec &s) const {
        return {s.fontFamily.isEmpty() ? m_pg.fontFamily : s.fontFamily, s.fontSize > 0 ? s.fontSize : m_pg.fontSize,
                s.bold};
    }
    // Adds an empty entry for an unknown name instead of failing; callers that use the dataset
    // rely on Check having refused such names.
    TReportData::TPipe &Pipe(const QString &name) { return m_d.pipes[name.toUpper()]; }
    bool Shown(const TReportComponent *c) const;
    QStringList TextOf(const TComponentSpec &s);
    TBandOut LayoutBand(const TBandSpec &b);
    void Emit(const TBandSpec &b);
    void Walk(const TNode &n);
    void StartPage();
    void EndPage();
    void Place(TBandOut out);
    double ReservedFooter() const;

    TReportData &m_d;
    const TTemplate &m_t;
    const TPageSpec &m_pg;
    // Mutable so that const methods such as ReservedFooter can measure text.
    mutable TMetrics m_metrics;
    TFontKey m_pageFont;
    double m_lineMm = 0, m_chMm = 0;

    std::vector<TPageOut> m_pages;
    double m_y = 0;          // where the next band goes on the current page
    double m_contentTop = 0; // below the page header
    // On a page without fixed height this is 1e300, a limit no band reaches.
    double m_bottom = 0;     // the lowest a band may reach on a fixed page
};

// Every name the template uses must be known before anything prints, so a
// print either runs whole or not at all.
void TLayouter::Check() {
    auto where = [this](int line) { return S("%1 line %2").arg(m_t.fileName).arg(line); };
    auto pipeKnown = [this](const QString &name) {
        auto it = m_d.pipes.constFind(name.toUpper());
        return it != m_d.pipes.constEnd() && it->dataSet;
    };
    for (const TBandSpec &b : m_t.bands) {
        if (!b.pipeline.isEmpty() && !pipeKnown(b.pipeline))
            Fail(S("%1: the pipeline '%2' is not set").arg(where(b.line), b.pipeline));
        if (!b.afterPrint.isEmpty() && !m_d.bandHandlers.contains(b.afterPrint.toUpper()))
            Fail(S("%1: the handler '%2' is not registered").arg(where(b.line), b.afterPrint));
        for (const TComponentSpec &s : b.components) {
            TReportComponent &c = *s.comp;
            if (!c.Pipeline.isEmpty() && !pipeKnown(c.Pipeline))
                Fail(S("%1: the pipeline '%2' is not set").arg(where(s.line), c.Pipeline));
            // Copies the handler into the component, so one registered again later takes effect at
            // the next print. An empty name leaves the slot as it is, which keeps a handler the
            // program assigned to the component directly.
            auto bind = [&](const QString &name, const auto &table, auto &slot) {
                if (name.isEmpty()) return;
                auto it = table.constFind(name.toUpper());
                if (it == table.constEnd()) Fail(S("%1: the handler '%2' is not registered").arg(where(s.line), name));
                slot = *it;
            };
            bind(s.onPrint, m_d.printHandlers, c.OnPrint);
            bind(s.onGetText, m_d.textHandlers, c.OnGetText);
            bind(s.onCalc, m_d.calcHandlers, c.OnCalc);
        }
    }
}

// A component shows when it and the regions around it are visible. A parent name that is not found
// ends the climb as shown, and the limit of 64 steps ends it when regions name each other in a
// circle.
bool TLayouter::Shown(const TReportComponent *c) const {
    for (int depth = 0; c && depth < 64; ++depth) {
        if (!c->Visible) return false;
        if (c->Parent.isEmpty()) return true;
        c = m_d.byName.value(c->Parent.toUpper());
    }
    return true;
}

QStringList TLayouter::TextOf(const TComponentSpec &s) {
    TReportComponent &c = *s.comp;
    QStringList lines;
    switch (c.Kind) {
    case TComponentKind::Label: lines << c.Caption; break;
    case TComponentKind::Memo: lines = c.Lines; break;
    case TComponentKind::DBText:
    case TComponentKind::DBMemo: {
        TDataSet *ds = Pipe(c.Pipeline).dataSet;
        QString text;
        // A closed or empty dataset gives empty text, and the field name is not looked up then.
        // This is what lets a band with printWhenEmpty print without a record.
        if (ds->Active() && !ds->IsEmpty()) {
            TField *f = ds->FindField(c.DataField);
            if (!f)
                Fail(S("%1 line %2: the pipeline '%3' has no field '%4'")
                         .arg(m_t.fileName)
                         .arg(s.line)
                         .arg(c.Pipeline, c.DataField));
            // The component's own format wins over the field's. With neither, or for a null field,
            // the field's own text is used.
            const QString format = c.DisplayFormat.isEmpty() ? f->DisplayFormat : c.DisplayFormat;
            text = format.isEmpty() || f->IsNull() ? f->AsString() : FormatValue(f->Value(), format);
        }
        if (c.Kind == TComponentKind::DBMemo)
            lines = SplitLines(text);
        else
            lines << text;
        break;
    }
    case TComponentKind::Variable: lines << FormatValue(c.Value, c.DisplayFormat); break;
    case TComponentKind::SysVar:
        if (s.sysVar == TSysVarKind::Date)
            lines << FormatValue(Clock::Today(), c.DisplayFormat);
        else if (s.sysVar == TSysVarKind::Time)
            lines << FormatValue(Clock::Now().time(), c.DisplayFormat);
        else
            lines << QString(); // filled in when the page count is known
        break;
    default: break;
    }
    // The handler sees the lines joined by "\n". Its answer is split again for memos; other kinds
    // keep it as a single line, so they do not grow in height.
    if (c.OnGetText) {
        QString text = lines.join(QLatin1Char('\n'));
        c.OnGetText(c, text);
        lines = IsMemoKind(c.Kind) ? SplitLines(text) : QStringList{text};
    }
    return lines;
}

// Positions in the result count from the top of the band; Place adds the page position. Handlers
// run on each call, so call this once per printed band. The steps build on each other: measure the
// components, span the regions, collect the shifts, then make the draw items.
TLayouter::TBandOut TLayouter::LayoutBand(const TBandSpec &b) {
    // Handlers first, all of them, so one may show or hide the others of
    // the band before anything is measured.
    for (const TComponentSpec &s : b.components)
        if (s.comp->OnCalc) s.comp->OnCalc(*s.comp);
    // A separate loop, so that a print handler can already read the values computed for the whole
    // band.
    for (const TComponentSpec &s : b.components)
        if (s.comp->OnPrint) s.comp->OnPrint(*s.comp);

    struct TGeo {
        // declaredH is the height in the design, h the height with the actual text; their
        // difference is what moves the components below.
        double x = 0, y = 0, w = 0, declaredH = 0, h = 0;
        bool shown = false, placed = false; // placed: no hidden region above it
        QStringList lines;
        TFontKey font;
        double lineH = 0;
    };
    const size_t n = b.components.size();
    std::vector<TGeo> geo(n);
    QHash<const TReportComponent *, size_t> index;
    for (size_t i = 0; i < n; ++i) index.insert(b.components[i].comp, i);

    for (size_t i = 0; i < n; ++i) {
        const TComponentSpec &s = b.components[i];
        TGeo &g = geo[i];
        const TReportComponent &c = *s.comp;
        g.x = Mm(s.x);
        g.y = Mm(s.y);
        g.w = Mm(s.w);
        g.shown = Shown(&c);
        // Looks at the region around the component, not at the component itself: one that is
        // hidden inside a shown region keeps its space, one inside a hidden region takes none.
        g.placed = c.Parent.isEmpty() || Shown(m_d.byName.value(c.Parent.toUpper()));
        g.font = FontOf(s);
        g.lineH = m_metrics.LineHeight(g.font);
        if (c.Kind == TComponentKind::Line) {
            const double t = s.thickness.given ? Mm(s.thickness) : 0.2;
            g.declaredH = g.h = s.h.given ? Mm(s.h) : t;
        } else if (IsTextKind(c.Kind)) {
            g.declaredH = s.h.given ? Mm(s.h) : g.lineH;
            g.h = g.declaredH;
            // Text is fetched for shown components only, so OnGetText does not run for a hidden
            // one.
            if (g.shown) {
                g.lines = TextOf(s);
                if (IsMemoKind(c.Kind)) {
                    const double need = double(g.lines.size()) * g.lineH;
                    // A given height is a minimum; without one the memo follows its text both
                    // ways. At 4 mm a line, three lines need 12 mm: a declared 8 mm grows by 4, an
                    // undeclared height counts as one line and grows by 8. No lines and no given
                    // height shrink it by 4.
                    g.h = s.h.given ? std::max(need, g.declaredH) : need;
                }
            }
        }
    }
    // A region spans its own y and h, or else the components it holds.
    auto holds = [this](const TReportComponent *region, const TReportComponent *c) {
        for (int depth = 0; c && !c->Parent.isEmpty() && depth < 64; ++depth) {
            if (c->Parent.compare(region->Name, Qt::CaseInsensitive) == 0) return true;
            c = m_d.byName.value(c->Parent.toUpper());
        }
        return false;
    };
    for (size_t i = 0; i < n; ++i) {
        const TComponentSpec &s = b.components[i];
        if (s.comp->Kind != TComponentKind::Region) continue;
        // The huge top stands for "nothing found yet" and becomes 0 for a region without
        // components. Two components at 4 and 8 mm, 4 mm high each, give a region from 4 to 12 mm,
        // thus 8 mm high.
        double top = s.y.given ? Mm(s.y) : 1e300, bottom = 0;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || !holds(s.comp, b.components[j].comp)) continue;
            if (!s.y.given) top = std::min(top, geo[j].y);
            bottom = std::max(bottom, geo[j].y + geo[j].declaredH);
        }
        if (top > 1e299) top = 0;
        geo[i].y = top;
        geo[i].declaredH = geo[i].h = s.h.given ? Mm(s.h) : std::max(0.0, bottom - top);
    }

    // What moves the components below: memos that grew or shrank, hidden
    // regions that give up their height.
    struct TShift {
        size_t source;
        double bottom, delta;
    };
    std::vector<TShift> shifts;
    for (size_t i = 0; i < n; ++i) {
        const TReportComponent &c = *b.components[i].comp;
        const TGeo &g = geo[i];
        if (IsMemoKind(c.Kind) && g.shown && std::abs(g.h - g.declaredH) > kEps)
            shifts.push_back({i, g.y + g.declaredH, g.h - g.declaredH});
        // Tests the region's own Visible together with placed, so a hidden region inside another
        // hidden one does not give up its height a second time.
        if (c.Kind == TComponentKind::Region && !c.Visible && g.placed && g.declaredH > kEps)
            shifts.push_back({i, g.y + g.declaredH, -g.declaredH});
    }
    // Sums the shifts of everything that ended, by the design, at or above y; what stands beside a
    // growing memo stays put. A hidden region from 4 to 12 mm gives -8 at 12, so a component
    // designed at 12 prints at 4.
    auto shiftAt = [&](double y, size_t self) {
        double d = 0;
        for (const TShift &sh : shifts)
            if (sh.source != self && sh.bottom <= y + kEps) d += sh.delta;
        return d;
    };

    TBandOut out;
    for (size_t i = 0; i < n; ++i) {
        const TComponentSpec &s = b.components[i];
        const TReportComponent &c = *s.comp;
        const TGeo &g = geo[i];
        if (c.Kind == TComponentKind::Region || !g.placed) continue;
        // Kept from rising above the top of the band when the shifts add up to more than its own
        // position.
        const double y = std::max(0.0, g.y + shiftAt(g.y, i));
        out.height = std::max(out.height, y + (g.shown ? g.h : g.declaredH));
        if (!g.shown) continue;
        const double x = m_pg.marginMm + g.x;
        if (c.Kind == TComponentKind::Line) {
            TDrawItem it;
            it.kind = TDrawItem::TKind::Line;
            it.x = x;
            it.y = y;
            it.w = s.w.given ? g.w : 0;
            it.h = s.h.given ? g.h : 0;
            it.thickness = s.thickness.given ? Mm(s.thickness) : 0.2;
            out.items.push_back(it);
            continue;
        }
        for (qsizetype l = 0; l < g.lines.size(); ++l) {
            TDrawItem it;
            it.x = x;
            // One draw item per line of print, so that Place can cut a long memo between two
            // lines.
            it.y = y + double(l) * g.lineH;
            it.w = s.w.given ? g.w : 0;
            it.h = g.lineH;
            it.text = g.lines[l];
            it.font = g.font;
            it.align = s.align;
            // Date and time are already text by now; only page number and page count stay marked,
            // to be filled in while painting.
            it.sysVar = s.sysVar == TSysVarKind::Page || s.sysVar == TSysVarKind::Pages ? s.sysVar : TSysVarKind::None;
            out.items.push_back(it);
        }
    }
    if (b.height.given) {
        const double h = Mm(b.height);
        // The given height is a minimum that moves with the content: 12 mm with a memo inside that
        // grew by 4 becomes 16. Passing n as self excludes no component from the sum.
        out.height = std::max(out.height, h + shiftAt(h, n));
    }
    return out;
}

// Both Run, for the lowest point of the bands, and EndPage, for the start of the footers, use this
// value, so the two meet at the same line. Visibility is not considered: a hidden component still
// reserves its space.
double TLayouter::ReservedFooter() const {
    // Measured from the design, so a footer's handlers run only where it prints.
    double total = 0;
    for (const TBandSpec &b : m_t.bands) {
        if (b.kind != TBandKind::PageFooter) continue;
        double h = b.height.given ? Mm(b.height) : 0;
        for (const TComponentSpec &s : b.components) {
            double ch = s.h.given ? Mm(s.h) : 0;
            if (!s.h.given && IsTextKind(s.comp->Kind)) ch = m_metrics.LineHeight(FontOf(s)) * 1.0;
            h = std::max(h, Mm(s.y) + ch);
        }
        total += h;
    }
    return total;
}

// Page headers are laid out anew on each page, so their handlers run once per page and their
// fields show the record current at the break.
void TLayouter::StartPage() {
    m_pages.emplace_back();
    m_y = m_pg.marginMm;
    for (const TBandSpec &b : m_t.bands) {
        if (b.kind != TBandKind::PageHeader) continue;
        TBandOut out = LayoutBand(b);
        for (TDrawItem &it : out.items) {
            it.y += m_y;
            m_pages.back().items.push_back(it);
        }
        m_y += out.height;
        if (!b.afterPrint.isEmpty()) m_d.bandHandlers.value(b.afterPrint.toUpper())();
    }
    m_contentTop = m_y;
}

void TLayouter::EndPage() {
    TPageOut &page = m_pages.back();
    const bool fixed = m_pg.heightMm > 0;
    // On a fixed page the footers stand at the bottom: 297 mm high with a margin of 10 and 15 of
    // footers, they start at 272. Without a fixed height they follow the last band directly.
    double y = fixed ? m_pg.heightMm - m_pg.marginMm - ReservedFooter() : m_y;
    for (const TBandSpec &b : m_t.bands) {
        if (b.kind != TBandKind::PageFooter) continue;
        TBandOut out = LayoutBand(b);
        for (TDrawItem &it : out.items) {
            it.y += y;
            page.items.push_back(it);
        }
        y += out.height;
        if (!b.afterPrint.isEmpty()) m_d.bandHandlers.value(b.afterPrint.toUpper())();
    }
    // Without a fixed height the page ends one margin below its content. The lower bound keeps the
    // height positive even for an empty report with no margin.
    page.heightMm = fixed ? m_pg.heightMm : std::max(y + m_pg.marginMm, 2 * m_pg.marginMm + 1);
}

// offset is how much of the band's height earlier pages have taken; subtracting it makes the
// remainder start at the current position of the new page.
void TLayouter::Place(TBandOut out) {
    auto put = [this](const TDrawItem &src, double offset) {
        TDrawItem it = src;
        it.y += m_y - offset;
        m_pages.back().items.push_back(it);
    };
    if (m_pg.heightMm <= 0) {
        for (const TDrawItem &it : out.items) put(it, 0);
        m_y += out.height;
        return;
    }
    // A band that does not fit goes to the next page; one taller than a page
    // is cut between its lines of print.
    double offset = 0;
    std::vector<TDrawItem> rest = std::move(out.items);
    for (int guard = 0; guard < 100000; ++guard) {
        const double room = m_bottom - m_y;
        const double remaining = out.height - offset;
        if (remaining <= room + kEps) {
            for (const TDrawItem &it : rest) put(it, offset);
            m_y += remaining;
            return;
        }
        const bool fresh = m_y <= m_contentTop + kEps;
        // Moves the remainder whole when an empty page can hold it. With content from 20 to 270 mm
        // and m_y at 200, a band of 100 mm goes to the next page, while one of 300 mm is cut here.
        // The test for a fresh page prevents breaking again and again without printing anything.
        if (!fresh && remaining <= m_bottom - m_contentTop + kEps) {
            EndPage();
            StartPage();
            continue;
        }
        // The cut is the top of the highest item that would pass the bottom. With 10 mm of room
        // and lines of 4 mm, those at 0 and 4 fit and the one at 8 would end at 12, so the cut is
        // at 8. If no item passes the bottom, the cut is the end of the band and only blank height
        // is left.
        double cut = out.height;
        for (const TDrawItem &it : rest)
            if (it.y + it.h - offset > room + kEps) cut = std::min(cut, it.y);
        if (cut <= offset + kEps) {
            if (!fresh) {
                EndPage();
                StartPage();
                continue;
            }
            // Taller than a whole page on its own: it prints, cut off below.
            cut = offset + std::max(room, kEps);
            // Takes in the full height of the items at the start of the remainder, so they are put
            // on this page and the offset moves on; otherwise the same item would come back on
            // each new page.
            for (const TDrawItem &it : rest)
                if (it.y <= offset + kEps) cut = std::max(cut, it.y + it.h);
        }
        std::vector<TDrawItem> later;
        for (const TDrawItem &it : rest) {
            if (it.y < cut - kEps)
                put(it, offset);
            else
                later.push_back(it);
        }
        rest = std::move(later);
        offset = cut;
        EndPage();
        StartPage();
    }
    Fail(S("%1: a band cannot be laid out on the page").arg(m_t.fileName));
}

// The band's handler runs after the band is placed, with the dataset still on the printed record
// and before any subdetail bands under it.
void TLayouter::Emit(const TBandSpec &b) {
    Place(LayoutBand(b));
    if (!b.afterPrint.isEmpty()) m_d.bandHandlers.value(b.afterPrint.toUpper())();
}

// The refresh comes first because it may reopen the dataset that is then tested for records. The
// walk leaves the dataset at its end, so a child band needs another dataset than its parent's. Two
// master records with three and no details print as master, three details, master; with
// printWhenEmpty on the detail band, one blank detail follows the second master.
void TLayouter::Walk(const TNode &n) {
    TReportData::TPipe &p = Pipe(n.band->pipeline);
    if (p.refresh) p.refresh();
    TDataSet *ds = p.dataSet;
    if (!ds->Active() || ds->IsEmpty()) {
        if (n.band->printWhenEmpty) Emit(*n.band);
        return;
    }
    ds->First();
    while (!ds->Eof()) {
        Emit(*n.band);
        for (const TNode *child : n.children) Walk(*child);
        ds->Next();
    }
}

TLayoutResult TLayouter::Run(const std::function<void()> &beforePrint) {
    // Each subdetail band belongs to the band above it that walks its
    // master, else to the nearest detail band above it.
    std::vector<std::unique_ptr<TNode>> nodes;
    std::vector<TNode *> top, walking;
    for (const TBandSpec &b : m_t.bands) {
        if (IsPageBand(b)) continue;
        nodes.push_back(std::make_unique<TNode>());
        TNode *node = nodes.back().get();
        node->band = &b;
        if (b.kind == TBandKind::SubDetail) {
            const QString master = Pipe(b.pipeline).master;
            TNode *owner = nullptr;
            // Searched backwards to find the closest band. The owner may itself be a subdetail,
            // which gives deeper nesting.
            for (auto it = walking.rbegin(); it != walking.rend() && !owner; ++it)
                if (!master.isEmpty() && (*it)->band->pipeline.compare(master, Qt::CaseInsensitive) == 0) owner = *it;
            for (auto it = walking.rbegin(); it != walking.rend() && !owner; ++it)
                if ((*it)->band->kind == TBandKind::Detail) owner = *it;
            if (owner)
                owner->children.push_back(node);
            else
                top.push_back(node);
        } else {
            top.push_back(node);
        }
        // Added after the search, so a band cannot be found as its own owner.
        if (Walks(b)) walking.push_back(node);
    }

    // Runs after Check and after the tree is built: a dataset replaced here is used in this print,
    // but a component handler registered here or a changed master waits for the next one.
    if (beforePrint) beforePrint();
    m_bottom = m_pg.heightMm > 0 ? m_pg.heightMm - m_pg.marginMm - ReservedFooter() : 1e300;
    StartPage();
    // Can be tested only after StartPage, since the height of the headers is known once they are
    // laid out. At least one line in the page font must fit.
    if (m_pg.heightMm > 0 && m_bottom - m_contentTop < m_lineMm)
        Fail(S("%1: the page headers and footers leave no room on the page").arg(m_t.fileName));
    for (const TNode *node : top) {
        if (Walks(*node->band))
            Walk(*node);
        else
            Emit(*node->band);
    }
    EndPage();
    TLayoutResult r;
    r.page = m_pg;
    r.pages = std::move(m_pages);
    return r;
}

} // namespace

struct TReport::TImpl : TReportData {
    // The counters a program's handlers keep are not reset here; totals that must start at zero
    // for each rendering belong in BeforePrint.
    TLayoutResult Layout(TReport &report) {
        if (!tmpl) Fail(S("No report template is loaded"));
        TLayouter layouter(*this, *tmpl);
        layouter.Check();
        return layouter.Run(report.BeforePrint);
    }
};

// ---------------------------------------------------------------- TReport

TReport::TReport() : d(std::make_unique<TImpl>()) {}
// Defined here because the unique_ptr needs the complete TImpl to delete it.
TReport::~TReport() = default;

void TReport::LoadFromFile(const QString &path) {
    // The old layout stays until the new one is read whole.
    std::unique_ptr<TTemplate> t = ParseTemplateFile(path);
    QHash<QString, TReportComponent *> names;
    for (const auto &c : t->components) names.insert(c->Name.toUpper(), c.get());
    // Destroys the old components, so pointers from FindComponent and references from Component
    // end here and must be fetched again. If parsing raises an error, this line is not reached and
    // the loaded layout stays usable.
    d->tmpl = std::move(t);
    d->byName = std::move(names);
}

// Calling it again replaces dataset and master but keeps the refresh. A null dataset makes the
// pipeline count as not set at the next print.
void TReport::SetPipeline(const QString &name, TDataSet *dataSet, const QString &master) {
    TImpl::TPipe &p = d->pipes[name.toUpper()];
    p.dataSet = dataSet;
    p.master = master;
}

void TReport::SetPipelineRefresh(const QString &name, std::function<void()> refresh) {
    d->pipes[name.toUpper()].refresh = std::move(refresh);
}

void TReport::RegisterPrintHandler(const QString &name, std::function<void(TReportComponent &)> handler) {
    d->printHandlers.insert(name.toUpper(), std::move(handler));
}

void TReport::RegisterTextHandler(const QString &name, std::function<void(TReportComponent &, QString &)> handler) {
    d->textHandlers.insert(name.toUpper(), std::move(handler));
}

void TReport::RegisterCalcHandler(const QString &name, std::function<void(TReportComponent &)> handler) {
    d->calcHandlers.insert(name.toUpper(), std::move(handler));
}

// Unlike component handlers, band handlers are looked up by name each time the band prints, not
// copied at the check.
void TReport::RegisterBandHandler(const QString &name, std::function<void()> handler) {
    d->bandHandlers.insert(name.toUpper(), std::move(handler));
}

TReportComponent *TReport::FindComponent(const QString &name) const { return d->byName.value(name.toUpper()); }

TReportComponent &TReport::Component(const QString &name) const {
    TReportComponent *c = FindComponent(name);
    if (!c)
        Fail(S("The report template %1 has no component '%2'")
                 .arg(d->tmpl ? d->tmpl->fileName : S("(none loaded)"), name));
    return *c;
}

QString TReport::FileName() const { return d->tmpl ? d->tmpl->fileName : QString(); }

void TReport::RenderToPdf(const QString &path) {
    // Laid out before the writer is created, so a template or handler error leaves an existing
    // file at this path untouched.
    const TLayoutResult layout = d->Layout(*this);
    constexpr int kDpi = 300;
    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setTitle(QFileInfo(FileName()).completeBaseName());
    writer.setCreator(S("Gavo Front POS"));
    // ExactMatch stops Qt from replacing the size with a similar standard one. The margins are
    // zero because the item positions already include the page margin.
    auto pageLayout = [&](const TPageOut &page) {
        return QPageLayout(QPageSize(QSizeF(layout.page.widthMm, page.heightMm), QPageSize::Millimeter, QString(),
                                     QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF());
    };
    // The size must be set before the painter begins, as that opens the first page; for later
    // pages it is set before newPage. A first page exists even without data, since Run starts one
    // before it walks any band.
    writer.setPageLayout(pageLayout(layout.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) Fail(S("Cannot write the PDF file %1").arg(path));
    const int count = int(layout.pages.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayout(layout.pages[size_t(i)]));
            writer.newPage();
        }
        PaintPage(painter, layout.pages[size_t(i)], i + 1, count, kDpi);
    }
    if (!painter.end()) Fail(S("Cannot write the PDF file %1").arg(path));
}

QList<QImage> TReport::RenderPages(int dpi) {
    if (dpi <= 0) dpi = 96;
    const TLayoutResult layout = d->Layout(*this);
    QList<QImage> images;
    const int count = int(layout.pages.size());
    // Dots per metre, so the picture keeps its real size: 96 dpi gives 3780.
    const int dpm = qRound(dpi / 0.0254);
    for (int i = 0; i < count; ++i) {
        const TPageOut &page = layout.pages[size_t(i)];
        // Millimetres to pixels: a width of 80 mm at 96 dpi gives 302. At least one pixel is kept,
        // because an empty picture cannot be painted on.
        QImage img(std::max(1, qRound(layout.page.widthMm / 25.4 * dpi)),
                   std::max(1, qRound(page.heightMm / 25.4 * dpi)), QImage::Format_RGB32);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        // A new QImage holds undefined pixels, so the background must be filled first.
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintPage(painter, page, i + 1, count, dpi);
        // Ended before the picture goes into the list, so that no painter is active on it when its
        // data is shared.
        painter.end();
        images << img;
    }
    return images;
}

// Does a full layout like the painting methods, so handlers run and datasets move here too.
QStringList TReport::PageTexts() {
    const TLayoutResult layout = d->Layout(*this);
    TMetrics metrics;
    QStringList texts;
    for (int i = 0; i < int(layout.pages.size()); ++i) texts << PageText(layout, i, metrics);
    return texts;
}

} // namespace report
