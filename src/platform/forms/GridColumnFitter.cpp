#include "platform/forms/GridColumnFitter.h"

#include "platform/data/ColumnFit.h"
#include "platform/data/DataSetModel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

TGridColumnFitter::TGridColumnFitter(QTableView *view, TDataSetModel *model, const QStringList &stretchFields)
    : QObject(view), m_view(view), m_model(model) {
    for (const QString &f : stretchFields) m_stretch << f.toUpper();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->horizontalHeader()->setMinimumSectionSize(8);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // A line added or changed is measured alone; anything else, every line.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        Measure(first, last);
        FitSoon();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        Measure(from.row(), to.row());
        FitSoon();
    });
    auto again = [this] {
        MeasureAll();
        FitSoon();
    };
    connect(model, &QAbstractItemModel::modelReset, this, again);
    connect(model, &QAbstractItemModel::layoutChanged, this, again);
    connect(model, &QAbstractItemModel::rowsRemoved, this, again);
    MeasureAll();
    Fit();
}

void TGridColumnFitter::SetSample(const QString &fieldName, const QString &text) {
    m_samples.insert(fieldName.toUpper(), text);
    FitSoon();
}

void TGridColumnFitter::SetStretchLeast(int characters) {
    m_stretchLeast = characters;
    FitSoon();
}

// A long list (a whole item file) is measured by its first rows only, so
// that opening it stays quick; a search narrows the list and measures its
// rows again.
constexpr int kMeasuredRows = 2000;

void TGridColumnFitter::MeasureAll() {
    m_widest.clear();
    Measure(0, std::min(m_model->rowCount(), kMeasuredRows) - 1);
}

void TGridColumnFitter::Measure(int first, int last) {
    const int columns = m_model->columnCount();
    while (m_widest.size() < columns) m_widest << 0;
    if (m_widest.size() > columns) m_widest.resize(columns);
    for (int r = std::max(first, 0); r <= last && r < m_model->rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            m_widest[c] = std::max(m_widest[c], CellWidth(m_model->index(r, c).data().toString()));
}

int TGridColumnFitter::Widths::Of(const QFont &now, const QString &text) {
    // A whole item file measured keeps no more than a few thousand texts.
    if (now != font || byText.size() > 4096) {
        byText.clear();
        font = now;
    }
    auto it = byText.constFind(text);
    if (it == byText.constEnd()) it = byText.insert(text, QFontMetrics(font).horizontalAdvance(text));
    return it.value();
}

int TGridColumnFitter::CellWidth(const QString &text) const { return m_cellWidths.Of(m_view->font(), text); }

int TGridColumnFitter::TitleWidth(const QString &text) const {
    return m_titleWidths.Of(m_view->horizontalHeader()->font(), text);
}

QList<TGridColumnFitter::Need> TGridColumnFitter::Needs() const {
    const QFontMetrics cell(m_view->font());
    QStyle *style = m_view->style();
    const int headPad = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_view) + 8;
    const int cellPad = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    const QList<TDataSetModel::Column> &columns = m_model->Columns();
    bool anyStretch = false;
    for (const TDataSetModel::Column &c : columns) anyStretch = anyStretch || m_stretch.contains(c.FieldName.toUpper());
    QList<Need> needs;
    for (int i = 0; i < columns.size(); ++i) {
        const TDataSetModel::Column &c = columns[i];
        Need n;
        for (const QString &line : c.Title.split(QLatin1Char('\n')))
            n.title = std::max(n.title, TitleWidth(line) + headPad);
        const QString sample = m_samples.value(c.FieldName.toUpper());
        n.content = std::max(m_widest.value(i), sample.isEmpty() ? 0 : CellWidth(sample)) + cellPad;
        n.stretch = m_stretch.contains(c.FieldName.toUpper());
        const int designed = c.Width > 0 ? c.Width * cell.averageCharWidth() + cellPad : 0;
        // Beside a stretching column the others ask only what they need:
        // their designed widths would be taken from the one that reads.
        n.wanted = std::max({n.title, n.content, n.stretch || !anyStretch ? designed : 0});
        needs << n;
    }
    return needs;
}

int TGridColumnFitter::WantedWidth() const {
    int width = 0;
    const QList<Need> needs = Needs();
    for (int i = 0; i < needs.size(); ++i)
        if (!m_view->isColumnHidden(i)) width += needs[i].wanted;
    return width;
}

void TGridColumnFitter::Fit() {
    m_fitPending = false;
    const QList<Need> needs = Needs();
    const int least = m_stretchLeast * QFontMetrics(m_view->font()).averageCharWidth();
    QList<TColumnFit> fits;
    QList<int> shown;
    for (int i = 0; i < needs.size(); ++i) {
        if (m_view->isColumnHidden(i)) continue;
        const Need &n = needs[i];
        TColumnFit f;
        f.stretch = n.stretch;
        f.least = n.stretch ? std::max(n.title, std::min(n.content, least)) : std::max(n.title, n.content);
        f.wanted = std::max(n.wanted, f.least);
        fits << f;
        shown << i;
    }
    const QList<int> widths = FitColumnWidths(fits, m_view->viewport()->width());
    for (int k = 0; k < widths.size(); ++k)
        if (m_view->columnWidth(shown[k]) != widths[k]) m_view->setColumnWidth(shown[k], widths[k]);
}

// The changes of one step (a line posted, its totals summed) are fitted
// once, when the event loop next runs.
void TGridColumnFitter::FitSoon() {
    if (m_fitPending) return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_fitPending) Fit();
        },
        Qt::QueuedConnection);
}

bool TGridColumnFitter::eventFilter(QObject *watched, QEvent *event) {
    // The event's kind first: the grid's own events also pass here while it
    // is being destroyed, when it is no longer a grid to ask.
    if (event->type() == QEvent::Resize && watched == m_view->viewport()) {
        Fit();
    } else if (event->type() == QEvent::FontChange && watched == m_view) {
        MeasureAll();
        Fit();
    }
    return false;
}
