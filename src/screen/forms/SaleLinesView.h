#pragma once
// The grid of a sale's lines. A sale grows a line at a time at its end, and
// a table view lays its items out again on every row added and repaints its
// whole viewport for it: every line in view drawn anew at each scan. This
// view repaints, when rows were only added at the end since its last
// layout, those rows alone; the lines above stay as they were painted, moved
// as a scroll moves them when the grid's rows shift. Anything else (rows
// taken out or moved, a reset, new columns, a new font or style) is laid
// out and repainted whole, as any table view does.
#include <QMetaObject>
#include <QTableView>

class TSaleLinesView : public QTableView {
    Q_OBJECT
public:
    explicit TSaleLinesView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setRootIndex(const QModelIndex &index) override;
    void reset() override;
    void doItemsLayout() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void RowsAdded(const QModelIndex &parent, int first, int last);
    void LayOutWhole() { m_addedFrom = kWhole; }

    static constexpr int kNone = -1, kWhole = -2;
    // The first row added at the end since the last layout; kNone when no
    // row was, kWhole when anything else changed.
    int m_addedFrom = kWhole;
    // The rows the view held after its last layout and the rows added since.
    int m_rows = 0;
    QList<QMetaObject::Connection> m_watch;
};
