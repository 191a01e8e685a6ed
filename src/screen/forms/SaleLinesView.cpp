#include "screen/forms/SaleLinesView.h"

#include <QEvent>

TSaleLinesView::TSaleLinesView(QWidget *parent) : QTableView(parent) {}

void TSaleLinesView::setModel(QAbstractItemModel *model) {
    for (const QMetaObject::Connection &c : m_watch) disconnect(c);
    m_watch.clear();
    QTableView::setModel(model);
    LayOutWhole();
    m_rows = model ? model->rowCount(rootIndex()) : 0;
    if (!model) return;
    m_watch << connect(model, &QAbstractItemModel::rowsInserted, this, &TSaleLinesView::RowsAdded);
    const auto whole = [this] { LayOutWhole(); };
    m_watch << connect(model, &QAbstractItemModel::rowsRemoved, this, whole)
            << connect(model, &QAbstractItemModel::rowsMoved, this, whole)
            << connect(model, &QAbstractItemModel::columnsInserted, this, whole)
            << connect(model, &QAbstractItemModel::columnsRemoved, this, whole)
            << connect(model, &QAbstractItemModel::columnsMoved, this, whole)
            << connect(model, &QAbstractItemModel::modelReset, this, whole)
            << connect(model, &QAbstractItemModel::layoutChanged, this, whole);
}

void TSaleLinesView::RowsAdded(const QModelIndex &parent, int first, int last) {
    if (parent != rootIndex()) return;
    // Rows added at the end of what the view holds keep every row above
    // where it stands.
    if (m_addedFrom != kWhole && first == m_rows) {
        if (m_addedFrom == kNone) m_addedFrom = first;
        m_rows = last + 1;
    } else {
        LayOutWhole();
    }
}

void TSaleLinesView::setRootIndex(const QModelIndex &index) {
    QTableView::setRootIndex(index);
    LayOutWhole();
}

void TSaleLinesView::reset() {
    QTableView::reset();
    LayOutWhole();
}

void TSaleLinesView::changeEvent(QEvent *event) {
    // A new font, style or direction moves every row. (A new palette, an
    // activation, a change of enabled repaint the whole view anyway.)
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange: LayOutWhole(); break;
    default: break;
    }
    QTableView::changeEvent(event);
}

void TSaleLinesView::doItemsLayout() {
    const int from = m_addedFrom;
    m_addedFrom = kNone;
    QAbstractItemModel *m = model();
    m_rows = m ? m->rowCount(rootIndex()) : 0;
    // A layout asked for by anything but rows added (or one that finds no
    // row added after all) is the table view's own.
    if (from < 0 || !m || from >= m_rows) {
        QTableView::doItemsLayout();
        return;
    }
    // What the table view's layout does but for repainting: the geometries
    // (scroll bars, headers) and the added rows alone.
    const int across = horizontalOffset(), down = verticalOffset();
    updateGeometries();
    if (horizontalOffset() != across) {
        viewport()->update();
        return;
    }
    // The rows may stand higher or lower now (a grid scrolled by whole rows
    // to its end keeps its last row at the bottom, one added or not): what
    // was painted moves with them, as a scroll moves it.
    if (verticalOffset() != down) viewport()->scroll(0, down - verticalOffset());
    const int top = rowViewportPosition(from);
    const int bottom = rowViewportPosition(m_rows - 1) + rowHeight(m_rows - 1);
    const QRect added = QRect(0, top, viewport()->width(), bottom - top) & viewport()->rect();
    if (!added.isEmpty()) viewport()->update(added);
}
